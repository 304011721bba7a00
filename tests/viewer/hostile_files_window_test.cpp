// Damaged and hostile PDFs dropped on the viewer and on the PDF information window: each window ends with
// the file shown, a report, or a message naming the file or the page it cannot show, and stays usable; the
// information window tells a file it read repaired.
#include "base/program_settings.h"
#include "base/scripted_prompter.h"
#include "pdf/hostile_pdfs.h"
#include "pdfinfo/pdf_info_window.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"
#include "support/wait_for_picture.h"
#include "support/window_picture.h"
#include "viewer/pdf_view_window.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace mergix;

TEST(HostileFilesWindows, TheViewerAndTheInformationWindowShowOrNameEachFile) {
    program_settings settings;
    settings.pref_unit = "mm";
    mergix_test::scripted_prompts scripted;
    scripted_prompter* prompts = scripted.get();
    pdf_view viewer(settings);
    pdf_info info(settings);
    viewer.show();
    info.show();
    for (const hostile_pdfs::hostile_file& h : hostile_pdfs::hostile_files()) {
        const std::string folder = mergix_test::output_path(h.name + "/");
        std::filesystem::create_directories(folder);
        const std::string file = folder + h.file_name;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << h.bytes;
        const QString path = QFile::decodeName(QByteArray::fromStdString(file));
        const QString name = QFileInfo(path).fileName();

        prompts->messages.clear();
        viewer.pdf_view_button->dropped({path});
        ASSERT_TRUE(mergix_test::wait_for_picture(viewer.pdf_canvas, 30000)) << h.name;
        const QString told = prompts->messages.join(" | ");
        std::cout << h.name << ": viewer: " << viewer.pdf_view_button->text().toStdString() << ": "
                  << told.toStdString() << std::endl;
        if (viewer.view_pdf() == path) {
            EXPECT_TRUE(viewer.pdf_view_button->text().startsWith("PDF Loaded - ")) << h.name;
            EXPECT_TRUE(!viewer.pdf_canvas->picture().isNull() || told.contains("Page 1 ")) << h.name;
        } else {
            EXPECT_TRUE(told.contains(name)) << h.name << ": " << told.toStdString();
        }

        prompts->messages.clear();
        info.action_button->dropped({path});
        ASSERT_TRUE(QTest::qWaitFor([&info] { return !info.analysing(); }, 30000)) << h.name;
        const QString info_told = prompts->messages.join(" | ");
        std::cout << h.name << ": information: " << info_told.toStdString() << " / "
                  << info.content->toPlainText().left(120).toStdString() << std::endl;
        // A file read shows its report; one refused is named, and the report is empty.
        const QString report = info.content->toPlainText();
        if (report.isEmpty()) {
            EXPECT_TRUE(info_told.contains(name)) << h.name << ": " << info_told.toStdString();
        } else {
            EXPECT_TRUE(report.startsWith("Page Size : ")) << h.name;
        }
        if (h.repaired) {
            EXPECT_TRUE(info_told.contains(name + " was damaged and has been repaired"))
                << h.name << ": " << info_told.toStdString();
        }
    }
    mergix_test::save_window_picture(viewer, "hostile_viewer.png");
    mergix_test::save_window_picture(info, "hostile_information.png");
}
