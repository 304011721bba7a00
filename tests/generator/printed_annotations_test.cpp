// What a template's annotations print (a stamp, a stamp shown on no screen, a filled field) is on every card
// the run makes of it, as on every copy the imposition tools make: drawn as part of the page, each in its own
// ink, with no annotation left on the cards.
#include "impose/single_job.h"
#include "impose/ups_job.h"
#include "print/job_runner.h"
#include "run_test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace runtest;

struct printed_mark {
    const char* ink;
    pdf::Rect rect; // on the 300 x 200 page
};

// A printing stamp, a printing stamp that no screen shows (NoView) and a filled printing text field, each
// an appearance that fills its rectangle in a spot colour of its own.
const printed_mark marks[] = {
    {"StampInk", {20, 120, 100, 180}},
    {"NoViewInk", {120, 120, 200, 180}},
    {"FieldInk", {20, 20, 200, 60}},
};

// An empty folder `name` of the test's own, with a slash after it: no plate of an earlier run is left to be
// read for one that is missing.
std::string fresh_folder(const std::string& name) {
    const std::string folder = mergix_test::output_path(name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder + "/";
}

// A spot colour space filling a `w` x `h` appearance of `ink`.
std::string spot_appearance(const std::string& ink, double w, double h) {
    const std::string size = std::to_string(w) + " " + std::to_string(h);
    return pdftest::stream("/CS0 cs 1 scn 0 0 " + size + " re f",
                           " /Type /XObject /Subtype /Form /BBox [0 0 " + size +
                               "] /Resources << /ColorSpace << /CS0 [/Separation /" + ink +
                               " /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 1 0] "
                               "/N 1 >>] >> >>");
}

// The 300 x 200 page with the three annotations; `with_missing` adds a printing stamp without an
// appearance.
std::string annotated_pdf(const std::string& path, bool with_missing = false) {
    const auto rect = [](const pdf::Rect& r) {
        return "[" + std::to_string(r.left) + " " + std::to_string(r.bottom) + " " + std::to_string(r.right) +
               " " + std::to_string(r.top) + "]";
    };
    pdftest::write_raw_pdf(
        path,
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [7 0 R] >> >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R /Annots [5 0 R 6 0 R 7 0 R" +
             std::string(with_missing ? " 11 0 R" : "") + "] >>",
         pdftest::stream("0 0 0 1 K 1 w 1 1 298 198 re S"),
         "<< /Type /Annot /Subtype /Stamp /F 4 /Rect " + rect(marks[0].rect) + " /AP << /N 8 0 R >> >>",
         "<< /Type /Annot /Subtype /Stamp /F 36 /Rect " + rect(marks[1].rect) + " /AP << /N 9 0 R >> >>",
         "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Filled) /F 4 /Rect " + rect(marks[2].rect) +
             " /P 3 0 R /AP << /N 10 0 R >> >>",
         spot_appearance(marks[0].ink, 80, 60), spot_appearance(marks[1].ink, 80, 60),
         spot_appearance(marks[2].ink, 180, 40),
         "<< /Type /Annot /Subtype /Stamp /F 4 /Rect [220 20 280 80] >>"});
    return path;
}

// Every card of page 1 (the boxes its forms cover) shows each mark on its own plate, full, and no other
// mark's plate there; the page holds no annotation.
void expect_marks_on_cards(const std::string& pdf, std::size_t cards) {
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    EXPECT_EQ(pdftest::objects_with(pdf, "/Type", "/Annot"), 0);
    EXPECT_EQ(pdftest::qdf_text(pdf).find("/Annots"), std::string::npos);
    const std::vector<page_facts> pages = read_pages(pdf);
    ASSERT_FALSE(pages.empty());
    // The cards are the forms 300 x 200 in shape (a "PDF" row's page inside a card of another size).
    std::vector<pdf::Rect> boxes;
    for (const placement& f : pages[0].forms) {
        if (near(f.box.width() * 2, f.box.height() * 3, 0.05)) {
            boxes.push_back(f.box);
        }
    }
    ASSERT_EQ(boxes.size(), cards);
    const std::string plates = pdftest::separate(pdf);
    for (const printed_mark& mark : marks) {
        SCOPED_TRACE(mark.ink);
        const pdftest::Plate plate = pdftest::plate(plates, mark.ink);
        ASSERT_GT(plate.width, 0);
        for (const pdf::Rect& card : boxes) {
            const double scale = card.width() / 300;
            for (const printed_mark& other : marks) {
                const int x = static_cast<int>(card.left + scale * (other.rect.left + other.rect.right) / 2);
                const int y = static_cast<int>(
                    pages[0].height - (card.bottom + scale * (other.rect.bottom + other.rect.top) / 2));
                EXPECT_EQ(plate.at(x, y), &other == &mark ? 255 : 0) << other.ink << " at " << x << "," << y;
            }
        }
    }
}

} // namespace

TEST(PrintedAnnotations, OnEveryCardOfTheTemplateOfAPdfRowAndOfASheet) {
    struct scenario {
        const char* name;
        bool template_annotated; // else the page is placed by a "PDF" row
        bool layout;
        std::size_t cards;
    };
    for (const scenario& c : {scenario{"template", true, false, 1}, scenario{"pdf_row", false, false, 1},
                              scenario{"layout", true, true, 2}}) {
        SCOPED_TRACE(c.name);
        const std::string folder = fresh_folder(c.name);
        const std::string annotated = annotated_pdf(folder + "annot.pdf");
        mergix::job_snapshot job = plain_job();
        job.m_pg_qty = "2";
        std::string tpl = annotated;
        if (!c.template_annotated) {
            tpl = template_pdf(std::string(c.name) + "/card.pdf", {{400, 300}});
            add_row(job, {"PDF", "50", "40", "LB", "0", "150", "", "annot.pdf"});
        }
        if (c.layout) {
            job.m_layout = true;
            job.m_sheetx = "640";
            job.m_sheety = "220";
            job.m_cols = "2";
            job.m_rows = "1";
            job.m_cardx = "300";
            job.m_cardy = "200";
            job.m_gutterx = "20";
            job.m_orient = std::vector<int>(2, 0);
        }
        const run_outcome out = run_job(job, tpl);
        const std::string pdf =
            in_folder(tpl, c.template_annotated ? "annot_variable.pdf" : "card_variable.pdf");
        EXPECT_EQ(out.message.toStdString(),
                  QFileInfo(QString::fromStdString(pdf)).fileName().toStdString() + " created.");
        EXPECT_EQ(out.status.error_count, 0);
        expect_marks_on_cards(pdf, c.cards);
    }
}

// A printing annotation without an appearance cannot be drawn: the run says so, for the template and for
// a "PDF" row alike, and prints the others.
TEST(PrintedAnnotations, OneWithoutAnAppearanceIsTold) {
    for (const bool row : {false, true}) {
        SCOPED_TRACE(row ? "pdf row" : "template");
        const std::string folder = fresh_folder(row ? "row" : "template");
        const std::string annotated = annotated_pdf(folder + "annot.pdf", true);
        mergix::job_snapshot job = plain_job();
        std::string tpl = annotated;
        if (row) {
            tpl = template_pdf("row/card.pdf", {{400, 300}});
            add_row(job, {"PDF", "0", "0", "LB", "0", "300", "", "annot.pdf"});
        }
        const run_outcome out = run_job(job, tpl);
        EXPECT_EQ(
            out.message.toStdString(),
            std::string(row ? "card" : "annot") +
                "_variable.pdf created. Annotations on page 1 of annot.pdf that print have no appearance "
                "that can be drawn and were not printed.");
        expect_marks_on_cards(in_folder(tpl, row ? "card_variable.pdf" : "annot_variable.pdf"), 1);
    }
}

// The same page through the n-up (two copies) and the single copy: every copy prints what the cards print.
TEST(PrintedAnnotations, TheSameOnEveryCopyOfTheImpositionTools) {
    const std::string folder = fresh_folder("impose");
    const QString in = QString::fromStdString(annotated_pdf(folder + "annot.pdf"));
    mergix::ups_form ups;
    ups.unit = QStringLiteral("pt");
    ups.default_font = QStringLiteral("DejaVu Sans");
    ups.auto_sheet = true;
    ups.columns = QStringLiteral("2");
    ups.rows = QStringLiteral("1");
    ups.cut_marks = ups.auto_rotate = ups.duplex = false;
    mergix::single_form single;
    single.unit = QStringLiteral("pt");
    single.default_font = QStringLiteral("DejaVu Sans");
    single.sh_wd = single.sh_ht = single.prt_wd = single.prt_ht = QStringLiteral("400");
    single.rows = single.columns = QStringLiteral("1");
    single.auto_rotate = single.cut_marks = single.duplex = single.cut_stack = false;
    const auto ups_settings = mergix::read_ups_settings(ups);
    const auto single_settings = mergix::read_single_settings(single);
    ASSERT_TRUE(ups_settings && single_settings);
    for (const auto& [j, out, copies] :
         {std::tuple{mergix::ups_job(*ups_settings, {in}), mergix::ups_output(in), std::size_t(2)},
          std::tuple{mergix::single_job(*single_settings, {in}), mergix::single_output(in),
                     std::size_t(1)}}) {
        SCOPED_TRACE(out.toStdString());
        const mergix::job_result r = mergix::run_job(j);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        expect_marks_on_cards(out.toStdString(), copies);
    }
}
