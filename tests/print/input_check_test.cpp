// The input check as a job meets it: the message for each kind of file a tool cannot use, and the files
// it can (an empty user password included).
#include "print/frame_fixtures.h"
#include "print/job_runner.h"
#include "support/qt_print.h"

#include <QString>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace mergix;

namespace {

// The job's answer for `path`: its page count, or the check's message.
QString check(const std::string& path, const input_texts& texts = {}) {
    job j;
    j.run = [path = QString::fromStdString(path), texts](job_context& ctx) -> result<QString> {
        const result<pdf_input> in = ctx.open_input(path, texts);
        if (!in) {
            return failure(in.message());
        }
        return QString::number(in->pages) + QStringLiteral(" pages");
    };
    return run_job(j).message;
}

} // namespace

TEST(InputCheck, EachUnusableFileHasItsMessage) {
    const std::string folder = frame_test::fresh_folder("inputs");
    const std::string valid = folder + "/valid.pdf";
    frame_test::make_pdf(valid, 3);
    frame_test::make_pdf(folder + "/empty.pdf", 0);
    frame_test::make_encrypted(valid, folder + "/locked.pdf", "secret");
    frame_test::make_encrypted(valid, folder + "/open.pdf", "");
    frame_test::write_text_file(folder + "/notes.pdf", "Dear printer,\nplease print this.\n");
    frame_test::write_text_file(folder + "/broken.pdf", "%PDF-1.7\n1 0 obj\n<< /Type /Catalog >>\n");
    // Whole PDFs whose page tree holds no page: no /Pages at all, a tree without /Kids, and one without
    // the header line.
    const std::string trailer = "trailer << /Root 1 0 R /Size 3 >>\n%%EOF\n";
    frame_test::write_text_file(folder + "/no_tree.pdf",
                                "%PDF-1.7\n1 0 obj\n<< /Type /Catalog >>\nendobj\n" + trailer);
    frame_test::write_text_file(folder + "/no_kids.pdf",
                                "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n"
                                "<< /Type /Pages /Count 0 >>\nendobj\n" +
                                    trailer);
    frame_test::write_text_file(
        folder + "/headless.pdf",
        "% written without a header\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n2 0 obj\n"
        "<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n" +
            trailer);

    const struct {
        const char* file;
        const char* expected;
    } cases[] = {
        {"missing.pdf", "PDF missing.pdf not found"},
        {"notes.pdf", "notes.pdf is not a PDF file."},
        {"locked.pdf", "locked.pdf is protected by a password."},
        {"empty.pdf", "empty.pdf has no pages."},
        {"no_tree.pdf", "no_tree.pdf has no pages."},
        {"no_kids.pdf", "no_kids.pdf has no pages."},
        {"headless.pdf", "headless.pdf has no pages."},
        {"broken.pdf", "Unable to read broken.pdf: the file is damaged."},
        {"valid.pdf", "3 pages"},
        {"open.pdf", "3 pages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(check(folder + "/" + c.file), c.expected);
    }

    // A tool with texts of its own.
    input_texts own;
    own.missing = QStringLiteral("Unable to find %1");
    EXPECT_EQ(check(folder + "/missing.pdf", own), "Unable to find missing.pdf");
}

// A file that is there but cannot be named as the program holds its name is told as what it is, never as
// missing: a folder named like a PDF, a path past the system's 4096 bytes, a name whose bytes are not UTF-8.
TEST(InputCheck, AFileThatIsThereButCannotBeNamedIsToldAsSuch) {
    const std::string folder = frame_test::fresh_folder("unnamed");
    std::filesystem::create_directory(folder + "/x.pdf");
    frame_test::make_pdf(folder + "/\xff\xfe.pdf", 1);
    // Twenty folders of 200 bytes each, made one inside the other by handle: no path names the last whole.
    std::string deep = folder;
    int at = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 21; ++i) {
        const std::string step(200, static_cast<char>('a' + i));
        ASSERT_EQ(::mkdirat(at, step.c_str(), 0755), 0);
        const int inner = ::openat(at, step.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(at);
        at = inner;
        deep += "/" + step;
    }
    const int made = ::openat(at, "deep.pdf", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(made, 0);
    ::close(made);
    ::close(at);
    const struct {
        std::string path;
        const char* expected;
    } cases[] = {
        {folder + "/x.pdf", "Unable to read x.pdf: a folder has that name."},
        {deep + "/deep.pdf",
         "Unable to read deep.pdf: its path is longer than the system takes (4096 bytes)."},
        {folder + "/\xff\xfe.pdf",
         "Unable to read \xef\xbf\xbd\xef\xbf\xbd.pdf: its name holds bytes that are "
         "not UTF-8 text; rename the file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(check(c.path).toStdString(), c.expected);
    }
}
