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

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using namespace mergix;

namespace {

std::map<std::string, std::string> entries_of(const QString& folder) {
    std::map<std::string, std::string> found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(folder)");
        found[QDir(folder).relativeFilePath(path).toStdString()] =
            QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString() + ", " +
            std::to_string(bytes.size()) + " bytes";
    }
    return found;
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
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath("stick");
        ASSERT_TRUE(QDir().mkdir(folder));
        const int code =
            mergix_test::checked_on_faulty_ext4(folder.toStdString(), [&](mergix_test::ext4_disk& disk) {
                const QString in = QDir(folder).filePath("in.pdf");
                std::filesystem::copy_file(source, in.toStdString());
                const QByteArray earlier = "%PDF-1.4 the earlier output, which the disk holds\n";
                {
                    QFile out(QDir(folder).filePath(QString::fromLatin1(tool.output)));
                    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                    out.write(earlier);
                }
                const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
                ASSERT_EQ(::syncfs(fd), 0);
                ::close(fd);
                const auto before = entries_of(folder);
                disk.layer.fail("write", "disk.img");
                const auto r = pagetools_test::run_told(tool.make(in));
                const QString told = (r.told + QStringList{r.result.message}).join(QLatin1Char('\n'));
                EXPECT_TRUE(QRegularExpression(QString::fromLatin1(tool.message) +
                                               QStringLiteral("the disk could not be read or written\\."))
                                .match(told)
                                .hasMatch())
                    << told.toStdString();
                EXPECT_FALSE(told.contains(QStringLiteral("created"))) << told.toStdString();
                disk.layer.heal();
                ASSERT_TRUE(disk.remount());
                // The disk holds what it held before the run: the earlier output whole, no temporary.
                EXPECT_EQ(entries_of(folder), before);
            });
        if (code == mergix_test::no_faulty_disk) {
            GTEST_SKIP() << mergix_test::no_faulty_disk_words;
        }
        EXPECT_EQ(code, 0);
    }
}

// The designer's run the same: its PDF and its error.txt.
TEST(FailingDisk, ARunTheDiskDidNotTakeIsNeverDone) {
    const std::string source = runtest::template_pdf("failing_disk_card.pdf", {{200, 100}});
    for (const bool with_log : {false, true}) {
        SCOPED_TRACE(with_log ? "with error.txt" : "without error.txt");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath("stick");
        ASSERT_TRUE(QDir().mkdir(folder));
        const int code =
            mergix_test::checked_on_faulty_ext4(folder.toStdString(), [&](mergix_test::ext4_disk& disk) {
                const std::string card = folder.toStdString() + "/card.pdf";
                std::filesystem::copy_file(source, card);
                const QByteArray earlier = "%PDF-1.4 the earlier run, which the disk holds\n";
                for (const char* name : {"card_variable.pdf", "error.txt"}) {
                    QFile out(QDir(folder).filePath(QString::fromLatin1(name)));
                    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                    out.write(earlier);
                }
                const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
                ASSERT_EQ(::syncfs(fd), 0);
                ::close(fd);
                mergix::job_snapshot job = runtest::plain_job();
                if (with_log) {
                    // The template has one page: a problem line.
                    runtest::add_row(job, {"Add Pages", "", "", "", "", "", "", "1-4"});
                }
                disk.layer.fail("write", "disk.img");
                const runtest::run_outcome out = runtest::run_job(job, card);
                EXPECT_EQ(out.status.job_status, "ERROR") << out.message.toStdString();
                EXPECT_TRUE(out.message.contains(QStringLiteral("the disk could not be read or written")))
                    << out.message.toStdString();
                disk.layer.heal();
                ASSERT_TRUE(disk.remount());
                QFile kept(QDir(folder).filePath(QStringLiteral("card_variable.pdf")));
                ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
                EXPECT_EQ(kept.readAll(), earlier);
            });
        if (code == mergix_test::no_faulty_disk) {
            GTEST_SKIP() << mergix_test::no_faulty_disk_words;
        }
        EXPECT_EQ(code, 0);
    }
}
