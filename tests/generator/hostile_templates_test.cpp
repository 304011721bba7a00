// Damaged and hostile PDFs as the designer's template: the run and the card size the layout reads from the
// template's first page. Each ends with a message naming the file, a template that opened repaired is
// told, an output the run reports is a PDF qpdf and pdftotext read, and nothing is left under its name when
// the run fails.
#include "designer/sheet_layout.h"
#include "generator/run_test_support.h"
#include "pdf/hostile_pdfs.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace runtest;

TEST(HostileTemplates, TheRunAndTheCardSizeNameTheFileOrTellItsRepair) {
    mergix::job_snapshot job = plain_job();
    add_row(job, text_row("10", "20", "x"));
    for (const hostile_pdfs::hostile_file& h : hostile_pdfs::hostile_files()) {
        const std::string folder = mergix_test::output_path(h.name + "/");
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string file = folder + h.file_name;
        std::ofstream(file, std::ios::binary) << h.bytes;
        const QString path = QFile::decodeName(QByteArray::fromStdString(file));
        const std::string name = QFileInfo(path).fileName().toStdString();

        const run_outcome out = run_job(job, path.toStdString());
        const std::string message = out.message.toStdString();
        const std::string output = in_folder(file, QFileInfo(path).completeBaseName() + "_variable.pdf");
        std::cout << h.name << ": " << out.status.job_status.toStdString() << ": " << message << std::endl;
        if (out.status.job_status == "ERROR") {
            EXPECT_NE(message.find(name), std::string::npos) << h.name << ": " << message;
            EXPECT_FALSE(fs::exists(output)) << h.name;
        } else {
            EXPECT_EQ(out.status.job_status, "END") << h.name;
            EXPECT_TRUE(fs::exists(output)) << h.name << ": " << message;
            EXPECT_EQ(hostile_pdfs::output_fault(h, output), "") << h.name;
            if (h.repaired) {
                EXPECT_NE(message.find(name + " was damaged and has been repaired"), std::string::npos)
                    << h.name << ": " << message;
            }
        }
        for (const auto& e : fs::directory_iterator(folder)) {
            EXPECT_EQ(e.path().filename().string().find("mergix-tmp"), std::string::npos) << h.name;
        }

        const mergix::result<pdf::Size> size = mergix::read_card_size(path);
        if (size) {
            EXPECT_TRUE(std::isfinite(size->w) && std::isfinite(size->h) && size->w > 0 && size->h > 0)
                << h.name << ": " << size->w << " x " << size->h;
        } else {
            EXPECT_NE(size.message().toStdString().find(name), std::string::npos)
                << h.name << ": " << size.message().toStdString();
        }
    }
}
