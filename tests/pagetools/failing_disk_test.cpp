// The PDF tools on a disk that does not take what it is given, as a USB stick pulled while the kernel writes
// its cache back: each tool says it could not write its output, and the earlier output under that name is
// still whole once the disk is mounted again. Nothing the disk did not take is called done.
#include "../generator/run_test_support.h"
#include "../impose/ups_fixtures.h"
#include "impose/ups_job.h"
#include "page_tools_fixture.h"
#include "pagetools/combine.h"
#include "pagetools/page_tool_job.h"
#include "support/faulty_disk.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

// An earlier output at `path`, which the run replaces.
void write_earlier(const QString& path) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("%PDF-1.4 the earlier output, which the disk holds\n");
}

struct pdf_tool {
    const char* name;
    const char* output;  // the output the run replaces, in the disk's folder
    const char* message; // a pattern of its failure, before "the disk could not be read or written."
    std::function<job(const QString& input)> make;
};

const pdf_tool pdf_tools[] = {
    {"select", "in_Selected.pdf", "Unable to write in_Selected\\.pdf: ",
     [](const QString& in) {
         page_tool_settings s;
         s.pages = QStringLiteral("1-2");
         return page_tool_job(s, {in});
     }},
    {"reverse", "in_Reverse.pdf", "Unable to write in_Reverse\\.pdf: ",
     [](const QString& in) {
         page_tool_settings s;
         s.option = page_option::reverse;
         return page_tool_job(s, {in});
     }},
    {"combine", "in_Combined.pdf", "Unable to combine PDFs: in_Combined\\.pdf: ",
     [](const QString& in) {
         combine_settings s;
         return combine_job(s, {in, in});
     }},
    {"n-up", "in_ups.pdf", "Unable to write in_ups\\.pdf: ",
     [](const QString& in) {
         return ups_job(ups_test::typed(ups_test::pt_settings("600", "400", "580", "380")), {in});
     }},
};

} // namespace

TEST(FailingDisk, APdfTheDiskDidNotTakeIsNeverDone) {
    const std::string source = ups_test::marked_pdf("failing_disk_in.pdf", 4, 200, 150);
    for (const pdf_tool& tool : pdf_tools) {
        SCOPED_TRACE(tool.name);
        const int code =
            mergix_test::checked_on_faulty_stick([&](mergix_test::ext4_disk& disk, const std::string& stick) {
                const QString folder = QString::fromStdString(stick);
                const QString in = QDir(folder).filePath("in.pdf");
                std::filesystem::copy_file(source, in.toStdString());
                write_earlier(QDir(folder).filePath(QString::fromLatin1(tool.output)));
                mergix_test::expect_kept_through_failed_writes(disk, stick, [&] {
                    const auto r = pagetools_test::run_told(tool.make(in));
                    const QString told = (r.told + QStringList{r.result.message}).join(QLatin1Char('\n'));
                    EXPECT_TRUE(QRegularExpression(QString::fromLatin1(tool.message) +
                                                   QStringLiteral("the disk could not be read or written\\."))
                                    .match(told)
                                    .hasMatch())
                        << told.toStdString();
                    EXPECT_FALSE(told.contains(QStringLiteral("created"))) << told.toStdString();
                });
            });
        if (code == mergix_test::no_faulty_disk) {
            GTEST_SKIP() << mergix_test::no_faulty_disk_words;
        }
        EXPECT_EQ(code, 0);
    }
}

// The designer's run the same: its PDF, with and without an error.txt to write.
TEST(FailingDisk, ARunTheDiskDidNotTakeIsNeverDone) {
    const std::string source = runtest::template_pdf("failing_disk_card.pdf", {{200, 100}});
    for (const bool with_log : {false, true}) {
        SCOPED_TRACE(with_log ? "with error.txt" : "without error.txt");
        const int code = mergix_test::checked_on_faulty_stick([&](mergix_test::ext4_disk& disk,
                                                                  const std::string& stick) {
            const QString folder = QString::fromStdString(stick);
            const std::string card = stick + "/card.pdf";
            std::filesystem::copy_file(source, card);
            write_earlier(QDir(folder).filePath(QStringLiteral("card_variable.pdf")));
            mergix::job_snapshot job = runtest::plain_job();
            if (with_log) {
                // The template has one page: a problem line.
                runtest::add_row(job, {"Add Pages", "", "", "", "", "", "", "1-4"});
            }
            mergix_test::expect_kept_through_failed_writes(
                disk, stick,
                [&] {
                    const runtest::run_outcome out = runtest::run_job(job, card);
                    EXPECT_EQ(out.status.job_status, "ERROR") << out.message.toStdString();
                    EXPECT_TRUE(out.message.contains(QStringLiteral("the disk could not be read or written")))
                        << out.message.toStdString();
                },
                {"error.txt"});
        });
        if (code == mergix_test::no_faulty_disk) {
            GTEST_SKIP() << mergix_test::no_faulty_disk_words;
        }
        EXPECT_EQ(code, 0);
    }
}
