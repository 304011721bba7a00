// Damaged and hostile PDFs as the designer's template: the run and the card size the layout reads from the
// template's first page. Each ends with a message naming the file, a template that opened repaired is
// told, an output the run reports is a PDF qpdf and pdftotext read, and nothing is left under its name when
// the run fails.
#include "designer/sheet_layout.h"
#include "generator/run_test_support.h"
#include "pdf/hostile_pdfs.h"
#include "support/child_process.h"
#include "support/hang_limit.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdint>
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

namespace {

// Each of `files` as the template of a run of one text row: the run ends with a message naming the file,
// within seconds and in little memory.
void run_ends_naming_the_file(const std::vector<hostile_pdfs::hostile_file>& files) {
    mergix::job_snapshot job = plain_job();
    add_row(job, text_row("10", "20", "x"));
    for (const hostile_pdfs::hostile_file& h : files) {
        SCOPED_TRACE(h.name);
        const std::string file = mergix_test::output_path(h.file_name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << h.bytes;
        const auto o = mergix_test::run_in_child(
            [&] {
                const run_outcome out = run_job(job, file);
                return out.status.job_status.toStdString() + ": " + out.message.toStdString();
            },
            static_cast<int>(mergix_test::hang_limit_seconds(1)), std::uint64_t(2) << 30);
        EXPECT_EQ(o.how, mergix_test::child_outcome::ended);
        EXPECT_TRUE(o.output.starts_with("ERROR: ") && o.output.find(h.file_name) != std::string::npos)
            << o.output;
        EXPECT_LT(o.seconds, mergix_test::hang_limit_seconds(0.5));
        EXPECT_LT(o.peak_mib, 500);
    }
}

} // namespace

// Templates of a few kilobytes whose object stream's objects overlap, which qpdf would parse again for each
// object (the run took 20 s and 8 GB to place one).
TEST(HostileTemplates, ObjectsThatOverlapInTheirStreamEndTheRunNamingTheFile) {
    run_ends_naming_the_file(hostile_pdfs::overlapping_files());
}

// Templates of some 300 KB whose object stream holds one array of 256 MiB of zeros, for which qpdf would
// hold some 30 GB once the page is placed, and one of 85 KB whose four streams each hold an array of
// 20 MiB (12 GB together).
TEST(HostileTemplates, AnObjectStreamHoldingOneLongArrayEndsTheRunNamingTheFile) {
    run_ends_naming_the_file(hostile_pdfs::long_array_files());
}
