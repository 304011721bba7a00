// The page tools on a disk that takes two spellings of a name for one file (exFAT, as on a USB stick): an
// output that is an input under another spelling is refused as on any other disk, and a split never
// replaces a folder that holds one of its inputs, however the folder is spelt.
#include "combine_fixtures.h"
#include "page_tools_fixture.h"
#include "pagetools/combine.h"
#include "pagetools/page_tool_job.h"
#include "support/exfat_disk.h"
#include "support/test_paths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace mergix;
using namespace pagetools_test;
namespace fs = std::filesystem;

namespace {

// A new, empty folder for the test's exFAT disk.
std::string stick() {
    clean_test_folder();
    const std::string disk = mergix_test::output_path("stick");
    fs::create_directories(disk);
    return disk;
}

std::string put(const std::string& made, const std::string& at) {
    fs::copy_file(made, at);
    return at;
}

} // namespace

TEST(CaseInsensitiveDisk, AnOutputThatIsAnInputUnderAnotherSpellingIsRefused) {
    const std::string disk = stick();
    const std::string three = pdftest::labels_pdf("three.pdf", 3);
    const std::string two = pdftest::labels_pdf("two.pdf", 2);
    const int code = mergix_test::checked_on_exfat(disk, [&] {
        const std::string in = put(two, disk + "/in.pdf");
        const std::string kept = put(three, disk + "/IN_SELECTED.PDF");
        const told_run select =
            run_told(page_tool_job({.option = page_option::select, .pages = "1-2"}, {q(in), q(kept)}));
        EXPECT_EQ(select.told.join("|").toStdString(),
                  "Unable to write in_Selected.pdf: it is the input file " + kept +
                      ".|Unable to select pages in in.pdf|IN_SELECTED.PDF created with selected pages.");
        EXPECT_EQ(page_labels(kept), "1,2,3");

        const std::string a = put(two, disk + "/a.pdf");
        const std::string combined = put(three, disk + "/A_COMBINED.PDF");
        combine_settings settings;
        settings.operation = combine_operation::combine;
        const auto combine = combine_test::run(combine_job(settings, combine_test::files({a, combined})));
        EXPECT_FALSE(combine.result.ok);
        EXPECT_EQ(combine.result.message.toStdString(),
                  "Unable to write a_Combined.pdf: it is the input file " + combined + ".");
        EXPECT_EQ(page_labels(combined), "1,2,3");
        EXPECT_EQ(names_in(disk), (std::vector<std::string>{"A_COMBINED.PDF", "IN_SELECTED.PDF",
                                                            "IN_SELECTED_Selected.pdf", "a.pdf", "in.pdf"}));
    });
    if (code == mergix_test::no_exfat_disk) {
        GTEST_SKIP() << mergix_test::no_exfat_words;
    }
    EXPECT_EQ(code, 0);
}

TEST(CaseInsensitiveDisk, ASplitNeverReplacesAFolderThatHoldsAnInputUnderAnotherSpelling) {
    const std::string disk = stick();
    const std::string two = pdftest::labels_pdf("two.pdf", 2);
    const int code = mergix_test::checked_on_exfat(disk, [&] {
        const std::string a = put(two, disk + "/a.pdf");
        fs::create_directory(disk + "/Pages from a");
        const std::string x = put(two, disk + "/Pages from a/x.pdf");
        std::ofstream(disk + "/Pages from a/notes.txt") << "the user's notes\n";
        const told_run r = run_told(page_tool_job({.option = page_option::split, .pages = "1"},
                                                  {q(a), q(disk + "/pages from a/x.pdf")}),
                                    {true, true});
        ASSERT_FALSE(r.told.isEmpty());
        EXPECT_EQ(r.told.front().toStdString(),
                  "Unable to delete " + disk + "/Pages from a: it holds an input of this run.");
        for (const QString& m : r.told) {
            EXPECT_FALSE(m.startsWith("Over write")) << m.toStdString();
        }
        EXPECT_EQ(page_labels(x), "1,2");
        EXPECT_TRUE(fs::exists(disk + "/Pages from a/notes.txt"));
    });
    if (code == mergix_test::no_exfat_disk) {
        GTEST_SKIP() << mergix_test::no_exfat_words;
    }
    EXPECT_EQ(code, 0);
}

// exFAT counts a name in UTF-16 units, 255 at most, not in bytes: a name of 213 units in 413 bytes is
// written, one past 255 units is refused before anything is written, as it would be on any disk.
TEST(CaseInsensitiveDisk, ANameIsMeasuredInTheUnitsTheDiskCounts) {
    const std::string disk = stick();
    const std::string two = pdftest::labels_pdf("two.pdf", 2);
    const int code = mergix_test::checked_on_exfat(disk, [&] {
        std::string accents;
        for (int i = 0; i < 200; ++i) {
            accents += "\xC3\xA9"; // e acute: two bytes, one unit
        }
        const std::string fits = put(two, disk + "/" + accents + ".pdf");
        const told_run written =
            run_told(page_tool_job({.option = page_option::select, .pages = "2"}, {q(fits)}));
        EXPECT_EQ(written.told.join("|").toStdString(), accents + ".pdf created with selected pages.");
        EXPECT_EQ(page_labels(disk + "/" + accents + "_Selected.pdf"), "2");

        const std::string longer = put(two, disk + "/" + accents + std::string(50, 'x') + ".pdf");
        const told_run refused =
            run_told(page_tool_job({.option = page_option::select, .pages = "2"}, {q(longer)}));
        EXPECT_EQ(refused.told.join("|").toStdString(),
                  "Unable to write " + accents + std::string(50, 'x') +
                      "_Selected.pdf: the name is too long.|Unable to select "
                      "pages in " +
                      accents + std::string(50, 'x') + ".pdf");
        EXPECT_EQ(names_in(disk).size(), 3u);
    });
    if (code == mergix_test::no_exfat_disk) {
        GTEST_SKIP() << mergix_test::no_exfat_words;
    }
    EXPECT_EQ(code, 0);
}
