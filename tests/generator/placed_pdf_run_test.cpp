// A "PDF" row's file and the template, in a folder shared with another user: each is read from the one open
// file the run checked, so that a link the other user puts at its name afterwards never brings the user's
// private pages onto the cards.
#include "pdf/folder_file.h"
#include "run_test_support.h"
#include "support/other_user.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace runtest;
namespace fs = std::filesystem;

namespace {

// A PDF of one page 200 x 100 at `path` that shows `word`; with `long_file`, one past 8 MB (a content
// stream of comment lines), which the engine reads from the file as it goes rather than whole.
void word_pdf(const std::string& path, const std::string& word, bool long_file) {
    pdftest::PageSpec page;
    page.media = "[0 0 200 100]";
    page.content = "BT /F1 12 Tf 10 40 Td (" + word + ") Tj ET\n";
    if (long_file) {
        const std::string line = "%" + std::string(62, '.') + "\n";
        page.content.reserve(page.content.size() + line.size() * 150'000);
        for (int i = 0; i < 150'000; ++i) {
            page.content += line;
        }
    }
    fs::copy_file(pdftest::pages_pdf("placed_pdf_run/" + word + ".pdf", {page}), path,
                  fs::copy_options::overwrite_existing);
    ASSERT_EQ(long_file, fs::file_size(path) > (std::uintmax_t(8) << 20));
}

// In a folder shared with another user (0777, not sticky), once the run has checked the template or a
// "PDF" row's file, the other user puts a link to the user's private 0600 PDF at its name: the cards show
// the file that was checked (the template on every card; the row's file on the card it was checked for,
// and the cards after tell the link), and no page shows the private one. Files read whole and files read
// as they go alike.
TEST(PlacedPdfRun, AFileSwappedForALinkAfterItsCheckIsNeverThePrivateOne) {
    if (!mergix_test::can_act_as_other_user()) {
        GTEST_SKIP() << "another user can be taken only by the administrator";
    }
    struct Case {
        const char* what;
        bool template_swapped; // else the row's file
        bool long_file;
    };
    const Case cases[] = {
        {"a placed PDF read whole", false, false},
        {"a placed PDF read as it goes", false, true},
        {"a template read whole", true, false},
        {"a template read as it goes", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const std::string root = scratch.path().toStdString();
        const std::string shared = root + "/shared", vault = root + "/private";
        fs::create_directories(shared);
        fs::create_directories(vault);
        ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(vault.c_str(), 0700), 0);
        const std::string tpl = shared + "/card.pdf", logo = shared + "/logo.pdf";
        const std::string secret = vault + "/secret.pdf";
        word_pdf(tpl, "TEMPLATE", c.template_swapped && c.long_file);
        word_pdf(logo, "CHECKED", !c.template_swapped && c.long_file);
        word_pdf(secret, "SECRET", c.long_file);
        ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);

        const std::string swapped_name = c.template_swapped ? tpl : logo;
        bool swapped = false;
        swap_for_link_once_checked(swapped_name, secret, swapped);
        mergix::job_snapshot job = plain_job();
        job.m_pg_qty = "3";
        add_row(job, {"PDF", "0", "0", "LB", "0", "200", "", "logo.pdf"});
        const run_outcome outcome = run_job(job, tpl);
        pdf::on_folder_file_checked({});
        ASSERT_TRUE(swapped);

        const std::string pdf = in_folder(tpl, "card_variable.pdf");
        ASSERT_TRUE(pdftest::qpdf_clean(pdf));
        if (c.template_swapped) {
            EXPECT_EQ(outcome.message, "card_variable.pdf created.");
            EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")), QStringList());
        } else {
            EXPECT_EQ(outcome.message,
                      "card_variable.pdf created with 2 errors. Please check error.txt for details.");
            const QString why = " : PDF logo.pdf not found (it is a link, which is not followed)";
            EXPECT_EQ(lines_of(in_folder(tpl, "error.txt")), (QStringList{"Card 2" + why, "Card 3" + why}));
        }
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE(page);
            const std::string text = pdftest::page_text(pdf, page);
            EXPECT_NE(text.find("TEMPLATE"), std::string::npos) << text;
            EXPECT_EQ(text.find("CHECKED") != std::string::npos, c.template_swapped || page == 1) << text;
            EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
        }
    }
}

} // namespace
