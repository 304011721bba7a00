// Damaged and hostile PDFs dropped on the viewer and on the PDF information window: each window ends with
// the file shown, a report, or a message naming the file or the page it cannot show, and stays usable; both
// windows, and the designer's template preview, tell a file they read repaired, once as it opens.
#include "base/program_settings.h"
#include "base/scripted_prompter.h"
#include "designer/variable_data_window.h"
#include "pdf/hostile_pdfs.h"
#include "pdfinfo/pdf_info_window.h"
#include "support/hang_limit.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"
#include "support/wait_for_picture.h"
#include "support/window_picture.h"
#include "viewer/pdf_view_window.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tuple>

using namespace mergix;

namespace {

// Settings the designer's window opens with here: millimetres and a font every machine has.
program_settings designer_settings() {
    program_settings settings;
    settings.pref_unit = "mm";
    settings.font_names = {"Helvetica"};
    settings.font_styles = {"Normal"};
    settings.default_font = "Helvetica";
    return settings;
}

} // namespace

TEST(HostileFilesWindows, TheViewerAndTheInformationWindowShowOrNameEachFile) {
    program_settings settings;
    settings.pref_unit = "mm";
    mergix_test::scripted_prompts scripted;
    scripted_prompter* prompts = scripted.get();
    pdf_view viewer(settings);
    pdf_info info(settings);
    viewer.show();
    info.show();
    // A refusal that stopped working would have a file take the machine's memory: here it runs out first.
    const mergix_test::address_space_limit limit(4LL << 30);
    ASSERT_TRUE(limit.set());
    for (const hostile_pdfs::hostile_file& h : hostile_pdfs::hostile_files()) {
        const std::string folder = mergix_test::output_path(h.name + "/");
        std::filesystem::create_directories(folder);
        const std::string file = folder + h.file_name;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << h.bytes;
        const QString path = QFile::decodeName(QByteArray::fromStdString(file));
        const QString name = QFileInfo(path).fileName();

        prompts->messages.clear();
        viewer.pdf_view_button->dropped({path});
        ASSERT_TRUE(mergix_test::wait_for_picture(viewer.pdf_canvas, mergix_test::hang_limit_ms(1.5)))
            << h.name;
        const QString told = prompts->messages.join(" | ");
        std::cout << h.name << ": viewer: " << viewer.pdf_view_button->text().toStdString() << ": "
                  << told.toStdString() << std::endl;
        if (viewer.view_pdf() == path) {
            EXPECT_TRUE(viewer.pdf_view_button->text().startsWith("PDF Loaded - ")) << h.name;
            EXPECT_TRUE(!viewer.pdf_canvas->picture().isNull() || told.contains("Page 1 ")) << h.name;
            if (h.repaired) {
                EXPECT_EQ(prompts->messages.count("The file " + name + " was damaged and has been repaired."),
                          1)
                    << h.name << ": " << told.toStdString();
            }
        } else {
            EXPECT_TRUE(told.contains(name)) << h.name << ": " << told.toStdString();
        }
        // A page the engine cannot read is named with its file.
        for (const QString& m : prompts->messages) {
            if (m.contains("could not be rendered")) {
                EXPECT_EQ(m, "Page 1 of " + name + " could not be rendered.") << h.name;
            }
        }

        prompts->messages.clear();
        info.action_button->dropped({path});
        ASSERT_TRUE(QTest::qWaitFor([&info] { return !info.analysing(); }, mergix_test::hang_limit_ms(1.5)))
            << h.name;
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

// A repaired file of three pages, paged through with clicks on the page buttons: the viewer and the
// designer's template preview say once that it was repaired, when it opens, and again only when it is
// opened again.
TEST(HostileFilesWindows, ARepairedFileIsToldOnceAsItOpens) {
    program_settings settings = designer_settings();
    mergix_test::scripted_prompts scripted;
    scripted_prompter* prompts = scripted.get();
    const auto files = hostile_pdfs::hostile_files();
    const auto damaged = std::find_if(files.begin(), files.end(), [](const hostile_pdfs::hostile_file& h) {
        return h.name == "broken_xref";
    });
    ASSERT_NE(damaged, files.end());
    const std::string file = mergix_test::output_path("repaired_told_once/xref.pdf");
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged->bytes;
    const QString path = QString::fromStdString(file);
    const QStringList told_once{"The file xref.pdf was damaged and has been repaired."};

    pdf_view viewer(settings);
    variable_data designer(settings);
    designer_template_tab& preview = designer.template_tab();
    struct window {
        const char* name;
        QWidget* shown;
        drop_button* open;
        pdf_canvas_widget* canvas;
        QPushButton *next, *last;
    };
    for (const window& w : {window{"viewer", &viewer, viewer.pdf_view_button, viewer.pdf_canvas,
                                   viewer.next_button, viewer.last_button},
                            window{"designer", &designer, preview.pdf_view_button, preview.pdf_canvas,
                                   preview.next_button, preview.last_button}}) {
        w.shown->show();
        if (w.shown == &designer) {
            designer.TabPanel1->setCurrentWidget(&preview);
        }
        for (int opening = 0; opening < 2; ++opening) {
            prompts->messages.clear();
            prompts->open_answers.push_back({path});
            QTest::mouseClick(w.open, Qt::LeftButton);
            ASSERT_TRUE(mergix_test::wait_for_picture(w.canvas, mergix_test::hang_limit_ms(1.5))) << w.name;
            EXPECT_EQ(w.open->text(), "PDF Loaded - 3 pages") << w.name;
            for (QPushButton* button : {w.next, w.last}) {
                QTest::mouseClick(button, Qt::LeftButton);
                ASSERT_TRUE(mergix_test::wait_for_picture(w.canvas, mergix_test::hang_limit_ms(1.5)))
                    << w.name;
            }
            EXPECT_EQ(w.canvas->picture_page(), 3) << w.name;
            EXPECT_EQ(prompts->messages, told_once) << w.name << " opening " << opening;
        }
        mergix_test::save_window_picture(*w.shown, std::string("repaired_told_once_") + w.name + ".png");
    }
}

// Pages whose fonts or colour profile inflate to 2 GiB, and a file whose object stream does, opened in the
// viewer and (a font and the file) the designer's template preview: each window names the page it cannot
// render, or the file, within seconds, and the program stays well under the memory the streams would take.
TEST(HostileFilesWindows, StreamsThatInflateToGigabytesAreRefusedInSeconds) {
    program_settings settings = designer_settings();
    mergix_test::scripted_prompts scripted;
    scripted_prompter* prompts = scripted.get();
    pdf_view viewer(settings);
    variable_data designer(settings);
    designer_template_tab& preview = designer.template_tab();
    viewer.show();
    designer.show();
    designer.TabPanel1->setCurrentWidget(&preview);
    for (const hostile_pdfs::hostile_file& h : hostile_pdfs::inflating_files(2048)) {
        const std::string file = mergix_test::output_path(h.file_name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << h.bytes;
        const QString path = QString::fromStdString(file);
        const QString name = QFileInfo(path).fileName();
        for (const auto& [window, open, canvas] :
             {std::tuple{"viewer", viewer.pdf_view_button, viewer.pdf_canvas},
              std::tuple{"designer", preview.pdf_view_button, preview.pdf_canvas}}) {
            // The preview draws through the viewer's page view: a font and the file are enough there.
            if (window == std::string("designer") && h.name != "cff_font_bomb" &&
                !h.name.starts_with("object_stream_bomb"))
                continue;
            prompts->messages.clear();
            prompts->open_answers.push_back({path});
            QElapsedTimer clock;
            clock.start();
            QTest::mouseClick(open, Qt::LeftButton);
            ASSERT_TRUE(mergix_test::wait_for_picture(canvas, mergix_test::hang_limit_ms(1.5)))
                << h.name << " in " << window;
            ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts->messages.isEmpty(); },
                                        mergix_test::hang_limit_ms(1.5)))
                << h.name << " in " << window;
            const QString told = prompts->messages.join(" | ");
            std::cout << h.name << " in " << window << ": " << clock.elapsed()
                      << " ms: " << told.toStdString() << std::endl;
            EXPECT_LT(clock.elapsed(), mergix_test::hang_limit_ms(1.5)) << h.name << " in " << window;
            if (h.name.starts_with("object_stream_bomb")) {
                EXPECT_TRUE(told.contains(name + ": the file is damaged")) << told.toStdString();
            } else {
                EXPECT_EQ(prompts->messages, QStringList{"Page 1 of " + name + " could not be rendered."})
                    << h.name << " in " << window;
            }
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss / 1024, 1500) << "MiB at the most";
    mergix_test::save_window_picture(viewer, "inflating_viewer.png");
    mergix_test::save_window_picture(designer, "inflating_designer.png");
}
