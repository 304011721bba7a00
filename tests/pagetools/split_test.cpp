// Splitting into files: the Parts' file names and page counts, the refusals that write nothing (and make no
// folder), a split folder replaced only after Yes, and rotated pages landing upright by their shown size.
#include "page_tools_fixture.h"
#include "pagetools/page_tool_job.h"
#include "pagetools/split.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace mergix;
using namespace pagetools_test;

namespace {

// The files of the split folder of `in` with the labels of their pages, "name:labels;" each, by name.
std::string split_listing(const std::string& in) {
    const std::string folder = split_folder(q(in)).toStdString();
    if (!std::filesystem::exists(folder)) {
        return "no folder";
    }
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) {
        const std::string path = folder + "/" + n;
        EXPECT_TRUE(pdftest::qpdf_clean(path));
        out += n + ":" + page_labels(path) + ";";
    }
    return out;
}

told_run split(const std::string& in, const char* text, std::deque<bool> answers = {}) {
    page_tool_settings settings;
    settings.option = page_option::split;
    settings.pages = text;
    return run_told(page_tool_job(settings, {q(in)}), answers);
}

} // namespace

TEST(Split, FileNamesAndPagesOfEachForm) {
    clean_test_folder();
    struct split_case {
        int pages;
        const char* text;
        const char* files;
    } cases[] = {
        {65, "30",
         "in_1-30.pdf:1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30;"
         "in_31-60.pdf:31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,"
         "57,58,59,60;in_61-65.pdf:61,62,63,64,65;"},
        {5, "30", "in_1-5.pdf:1,2,3,4,5;"},
        {3, "1", "in_1-1.pdf:1;in_2-2.pdf:2;in_3-3.pdf:3;"},
        {3, "1-20", "in_1-1.pdf:1;in_2-2.pdf:2;in_3-3.pdf:3;"},
        {6, "1-3,2-5", "in_1-3.pdf:1,2,3;in_2-5.pdf:2,3,4,5;"},
        {10, "1-5, 8-9", "in_1-5.pdf:1,2,3,4,5;in_8-9.pdf:8,9;"},
        {10, "S2", "in_1.pdf:1,3,5,7,9;in_2.pdf:2,4,6,8,10;"},
        {12, "s3", "in_1.pdf:1,4,7,10;in_2.pdf:2,5,8,11;in_3.pdf:3,6,9,12;"},
        {4, "S1", "in_1.pdf:1,2,3,4;"},
        {4, "PL", "in_Landscape.pdf:;in_Portrait.pdf:1,2,3,4;"},
    };
    for (const split_case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string in = pdftest::labels_pdf("in.pdf", c.pages);
        std::filesystem::remove_all(split_folder(q(in)).toStdString());
        const told_run r = split(in, c.text);
        EXPECT_EQ(r.told,
                  QStringList{"in.pdf split and saved as separated PDFs in a folder named 'Pages from in'"});
        EXPECT_EQ(split_listing(in), c.files);
    }
}

TEST(Split, RefusedTextsWriteNothingAndMakeNoFolder) {
    clean_test_folder();
    struct refusal {
        int pages;
        const char* text;
        const char* message;
    } cases[] = {
        {10, "0", "Please specify number of pages in each file"},
        {10, "abc", "Please specify number of pages in each file"},
        {10, "", "Please specify number of pages in each file"},
        {10, "-3", "Please specify number of pages in each file"},
        {50, "1-20,35-60", "Invalid page numbers."},
        {50, "20-10,30-40", "Invalid page numbers."},
        {50, "1-4,7", "Invalid page numbers."},
        {50, "1-5,,8-9", "Invalid page numbers."},
        {50, "-5,1-2", "Invalid page numbers."},
        {10, "S3", "Insufficient number of pages."},
        {10, "S", "Insufficient number of pages."},
        {10, "S-2", "Insufficient number of pages."},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string in = pdftest::labels_pdf("in.pdf", c.pages);
        const told_run r = split(in, c.text);
        EXPECT_EQ(r.told, (QStringList{c.message, "Unable to split pages in in.pdf"}));
        EXPECT_EQ(split_listing(in), "no folder");
    }
}

TEST(Split, NamesFromTheTextStayInTheFolderAndNeverRepeat) {
    clean_test_folder();
    const std::string in = pdftest::labels_pdf("in.pdf", 10);
    told_run r = split(in, "1-5/x,6-7");
    ASSERT_EQ(r.told.size(), 2);
    EXPECT_EQ(r.told[1], "Unable to split pages in in.pdf");
    EXPECT_EQ(split_listing(in), "no folder");

    r = split(in, "1-3,1-3");
    ASSERT_EQ(r.told.size(), 2);
    EXPECT_TRUE(r.told[0].contains("in_1-3.pdf")) << r.told[0].toStdString();
    EXPECT_EQ(split_listing(in), "no folder");
}

TEST(Split, AnExistingFolderIsReplacedOnlyAfterYes) {
    clean_test_folder();
    const std::string in = pdftest::labels_pdf("in.pdf", 4);
    const std::string folder = split_folder(q(in)).toStdString();
    std::filesystem::create_directories(folder + "/inner");
    std::ofstream(folder + "/inner/old.txt") << "old";
    const std::string question = "Over write " + std::filesystem::absolute(folder).string() + " ?";

    told_run r = split(in, "2", {false});
    EXPECT_EQ(r.told, (QStringList{q(question), "Unable to split pages in in.pdf"}));
    EXPECT_TRUE(std::filesystem::exists(folder + "/inner/old.txt"));

    r = split(in, "2", {true});
    EXPECT_EQ(r.told, (QStringList{q(question), "in.pdf split and saved as separated PDFs in a folder named "
                                                "'Pages from in'"}));
    EXPECT_EQ(split_listing(in), "in_1-2.pdf:1,2;in_3-4.pdf:3,4;");
}

TEST(Split, OrientationGoesByTheShownSizeAndKeepsPagesUpright) {
    clean_test_folder();
    std::vector<pdftest::PageSpec> pages(5);
    for (int i = 0; i < 5; ++i) {
        pages[i].content = "BT /F1 48 Tf 72 300 Td (P" + std::to_string(i + 1) + ") Tj ET";
    }
    pages[1].media = "[0 0 792 612]"; // landscape
    pages[2].rotate = 90;             // shown 792 x 612
    pages[3].media = "[0 0 500 500]"; // square: portrait
    pages[4].crop = "[0 0 0.5 900]";  // too narrow: the media box counts
    const std::string in = pdftest::pages_pdf("in.pdf", pages);
    const told_run r = split(in, "Portrait");
    ASSERT_EQ(r.told.size(), 1) << r.told.join("|").toStdString();
    EXPECT_EQ(split_listing(in), "in_Landscape.pdf:2,3;in_Portrait.pdf:1,4,5;");
    const std::string folder = split_folder(q(in)).toStdString();
    EXPECT_EQ(page_sizes(folder + "/in_Landscape.pdf"), "792 x 612,792 x 612");
    EXPECT_EQ(page_sizes(folder + "/in_Portrait.pdf"), "612 x 792,500 x 500,612 x 792");
    // The rotated page looks as a viewer shows the input: turned, not stretched.
    const pdftest::Pixmap shown = pdftest::render(in, 3, 36);
    const pdftest::Pixmap placed = pdftest::render(folder + "/in_Landscape.pdf", 2, 36);
    ASSERT_EQ(shown.width, placed.width);
    ASSERT_EQ(shown.height, placed.height);
    EXPECT_LT(pdftest::mismatch(shown, placed), 0.01);
}
