// A page in layers laid out on sheets shows as its file shows it: a layer that is off stays off on the
// sheet, and so does an annotation in it that prints.
#include "impose/single_fixtures.h"
#include "impose/single_job.h"
#include "impose/ups_fixtures.h"
#include "impose/ups_job.h"
#include "pdf/layered_pdfs.h"

#include <gtest/gtest.h>

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Pixels of the render of the first page of `path` that are pure red, and pure blue.
std::pair<int, int> red_and_blue(const std::string& path) {
    const pdftest::Pixmap p = pdftest::render(path, 1);
    std::pair<int, int> count;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const int r = p.channel(x, y, 0), g = p.channel(x, y, 1), b = p.channel(x, y, 2);
            count.first += r > 200 && g < 80 && b < 80;
            count.second += b > 200 && r < 80 && g < 80;
        }
    }
    return count;
}

} // namespace

TEST(Layers, SheetsShowTheLayersAndAnnotationsAsTheFileSetsThem) {
    const std::string folder = single_test::fresh_folder("layers");
    const std::string in = pdftest::base_state_pdf(folder + "/A.pdf", "A1");
    mergix::ups_form ups = ups_test::pt_settings("620", "220", "620", "220");
    const mergix::job_result nup = mergix::run_job(mergix::ups_job(ups_test::typed(ups), {q(in)}));
    ASSERT_TRUE(nup.ok) << nup.message.toStdString();

    mergix::single_form single;
    single.unit = QStringLiteral("pt");
    single.default_font = QStringLiteral("DejaVu Sans");
    single.sh_wd = single.prt_wd = QStringLiteral("620");
    single.sh_ht = single.prt_ht = QStringLiteral("220");
    single.rows = QStringLiteral("1");
    single.columns = QStringLiteral("2");
    single.repeat = QStringLiteral("Repeat Off");
    single.auto_rotate = single.cut_marks = single.duplex = single.cut_stack = false;
    QStringList told;
    mergix::job_handlers handlers;
    handlers.tell = [&](const QString& m) { told << m; };
    handlers.ask_yes_no = [&](const QString& m) {
        told << m;
        return true;
    };
    const mergix::job_result one =
        mergix::run_job(mergix::single_job(single_test::typed(single), {q(in)}), handlers);
    ASSERT_TRUE(one.ok) << told.join('\n').toStdString();

    for (const auto& [out, cells] : {std::pair{mergix::ups_output(q(in)).toStdString(), 2},
                                     std::pair{mergix::single_output(q(in)).toStdString(), 1}}) {
        SCOPED_TRACE(out);
        ASSERT_TRUE(pdftest::qpdf_clean(out));
        const pdftest::layer_settings read = pdftest::read_layers(out);
        EXPECT_EQ(read.off, std::set<std::string>{"Proof"});
        EXPECT_EQ(read.usage, (std::map<std::string, std::set<std::string>>{{"/Print", {"Screen"}}}));
        const auto [red, blue] = red_and_blue(out);
        EXPECT_EQ(red, 0); // neither the square nor the annotation of layer Proof
        EXPECT_GT(blue, 9000 * cells);
        // Turned on, the layer shows both again: the annotation is in it, not left out.
        const std::string on = out + ".on.pdf";
        QPDF pdf;
        pdf.processFile(out.c_str());
        pdf.getRoot().getKey("/OCProperties").getKey("/D").removeKey("/OFF");
        QPDFWriter w(pdf, on.c_str());
        w.write();
        EXPECT_GT(red_and_blue(on).first, (10000 + 4000) * cells - 500);
    }
}
