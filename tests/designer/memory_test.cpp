// The designer short of memory: a data file and a job file larger than the memory left, and a preview page
// whose pixels it cannot hold. Select Data File, Load and the preview say that memory ran out and keep the
// job as it was, and the program goes on, where the failed allocation ended it (or the page was "not
// rendered" without a reason). Run under a limit of the address space, the window made before it.
#include "base/scripted_prompter.h"
#include "designer/variable_data_window.h"
#include "designer_window_support.h"
#include "pdf/pdf_tools.h"
#include "support/qt_print.h"
#include "support/test_scopes.h"
#include "support/wait_for_picture.h"
#include "support/window_click.h"
#include "support/window_picture.h"

#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

// A file of `megabytes` of Tab-separated lines after `first` (a heading line, a job's first line).
QString large_file(const char* name, const std::string& first, const std::string& line, int megabytes) {
    const std::string path = mergix_test::output_path(name);
    std::ofstream out(path, std::ios::binary);
    out << first;
    std::string block;
    while (block.size() < (std::size_t{1} << 20)) {
        block += line;
    }
    for (int i = 0; i < megabytes; ++i) {
        out << block;
    }
    return QString::fromStdString(path);
}

TEST(DesignerMemory, AFileLargerThanTheMemoryLeftIsToldAndTheJobStays) {
    const mergix_test::scripted_prompts prompts;
    program_settings settings = mergix_test::designer_test_settings();
    variable_data w(settings);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QString data = large_file("big.tsv", "Name\tCity\n", "Anna Bell\tChennai\n", 96);
    // A job whose rows alone take more than the memory left once read as text.
    const QString job =
        large_file("big_job.txt", "variable_data\nvariable_box~", "Text\tHelvetica\t12\tABC\t10\t10#", 96);
    pdftest::PageSpec wide;
    wide.media = "[0 0 14400 14400]";
    wide.content = "0.5 g 0 0 14400 14400 re f";
    const QString pdf = QString::fromStdString(pdftest::pages_pdf("wide.pdf", {wide}));
    const struct {
        const char* what;
        int tab;
        QWidget* button;
        QString file;
        QString told;
        int megabytes; // the memory left
    } cases[] = {
        {"Select Data File", 2, w.data_tab().data_file->data_button, data,
         "Unable to read big.tsv: there is not enough memory.", 64},
        {"Load", 0, w.elements_tab().load_settings, job,
         "Unable to load big_job.txt : there is not enough memory. The job was left as it was.", 64},
        {"the preview", 1, w.template_tab().pdf_view_button, pdf,
         "Page 1 of wide.pdf could not be rendered: there is not enough memory.", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w.TabPanel1->setCurrentIndex(c.tab);
        QCoreApplication::processEvents();
        prompts.get()->messages.clear();
        prompts.get()->open_answers.push_back({c.file});
        prompts.get()->yes_no_answers.push_back(true);
        {
            const mergix_test::address_space_limit limit(std::uint64_t(c.megabytes) << 20);
            ASSERT_TRUE(limit.set());
            EXPECT_EQ(mergix_test::click_in_window(c.button), c.button);
            EXPECT_TRUE(mergix_test::wait_for_picture(w.template_tab().pdf_canvas));
        }
        // After the heading question of a data file.
        ASSERT_FALSE(prompts.get()->messages.isEmpty());
        EXPECT_EQ(prompts.get()->messages.last(), c.told) << qPrintable(prompts.get()->messages.join(" | "));
        EXPECT_EQ(w.data().data_file, QString());
        EXPECT_EQ(w.data_tab().data_file->datafile_name->text(), "None");
        EXPECT_TRUE(w.form().job.elements.empty());
    }
    mergix_test::save_window_picture(w, "designer_memory.png");
}

} // namespace
