// Blank pages: where each rule puts them, the size they take from the input's last page, the end message
// counting the files written, and the refusals (a group size of no pages, a page count no multiple of it).
// Blank PDFs: page count and size, refusals, and the measuring of a first page.
#include "page_tools_fixture.h"
#include "pagetools/blank_page.h"
#include "pagetools/blank_pdf.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace mergix;
using namespace pagetools_test;

// Counts are typed text: fractions are cut off, so 2.7 adds two pages, and negative or unreadable
// counts add none. An empty pg_after means after every page, and a page past the end matches
// nothing. When ablanks and vblanks are both set, only ablanks takes effect.
TEST(BlankPages, EachRulePutsItsPagesInPlace) {
    clean_test_folder();
    struct blank_case {
        int pages;
        // mblanks fills the file up to a multiple after the other rules have added their pages.
        // With 5 pages and one blank in front, a multiple of 4 needs 8 - 6 = 2 more, and a
        // multiple of 2 needs none.
        blank_page_settings fields;
        const char* labels; // "-" for a blank page
    } cases[] = {
        {5, {}, "1,2,3,4,5"},
        {5, {.fblanks = "2"}, "-,-,1,2,3,4,5"},
        {5, {.fblanks = "2.7"}, "-,-,1,2,3,4,5"},
        {5, {.fblanks = "0.5"}, "1,2,3,4,5"},
        {5, {.fblanks = "-3"}, "1,2,3,4,5"},
        {5, {.fblanks = "abc"}, "1,2,3,4,5"},
        {4, {.lblanks = "3"}, "1,2,3,4,-,-,-"},
        {5, {.ablanks = "1", .pg_after = "2,4"}, "1,2,-,3,4,-,5"},
        {3, {.ablanks = "1"}, "1,-,2,-,3,-"},
        {5, {.ablanks = "2", .pg_after = "5"}, "1,2,3,4,5,-,-"},
        {5, {.ablanks = "2", .pg_after = "9"}, "1,2,3,4,5"},
        {6, {.vblanks = "1", .vpage = "2"}, "1,2,-,3,4,-,5,6,-"},
        {5, {.mblanks = "4"}, "1,2,3,4,5,-,-,-"},
        {8, {.mblanks = "4"}, "1,2,3,4,5,6,7,8"},
        {5, {.fblanks = "1", .mblanks = "4"}, "-,1,2,3,4,5,-,-"},
        {5, {.fblanks = "1", .mblanks = "2"}, "-,1,2,3,4,5"},
        {3, {.lblanks = "1", .ablanks = "1", .pg_after = "1", .mblanks = "4"}, "1,-,2,3,-,-,-,-"},
        {4, {.vblanks = "1", .vpage = "2", .mblanks = "3"}, "1,2,-,3,4,-"},
        {4, {.ablanks = "1", .pg_after = "1", .vblanks = "2", .vpage = "2"}, "1,-,2,3,4"},
        {4, {.fblanks = "1", .lblanks = "1", .vpage = "0.5"}, "-,1,2,3,4,-"},
    };
    for (const blank_case& c : cases) {
        // Each input page carries its number as a label, so the labels read back from the output
        // show both the order of the pages and the places of the blanks.
        const std::string in = pdftest::labels_pdf("in.pdf", c.pages);
        const std::string out = mergix_test::output_path("in_blank.pdf");
        SCOPED_TRACE(c.labels);
        const told_run r = run_told(blank_page_job(c.fields, {q(in)}));
        EXPECT_TRUE(r.told.isEmpty());
        EXPECT_EQ(r.result.message, "in_blank.pdf file created with blank pages.");
        EXPECT_EQ(page_labels(out), c.labels);
        EXPECT_TRUE(pdftest::qpdf_clean(out));
    }
}

// The size is the one a reader sees, not the one stored. A last page of 595 x 842 turned by 90
// degrees gives an upright blank page of 842 x 595, and one measured in units of 2 pt gives a
// blank page with its size doubled.
TEST(BlankPages, TakeTheShownSizeOfTheLastPage) {
    clean_test_folder();
    std::vector<pdftest::PageSpec> rotated(2);
    rotated[1].media = "[0 0 595 842]";
    rotated[1].rotate = 90;
    std::vector<pdftest::PageSpec> mixed(3);
    mixed[2].media = "[0 0 842 595]";
    std::vector<pdftest::PageSpec> narrow(1);
    narrow[0].media = "[0 0 400 300]";
    // A crop box half a point wide is too narrow to use as a page size, so the blank page falls
    // back to the media box, 400 x 300.
    narrow[0].crop = "[0 0 0.5 300]";
    std::vector<pdftest::PageSpec> units(1); // drawn in units of 2 pt: 600 x 842 pt
    units[0].media = "[0 0 300 421]";
    units[0].extra = " /UserUnit 2";
    struct size_case {
        std::vector<pdftest::PageSpec> pages;
        const char* sizes;
    } cases[] = {
        {rotated, "612 x 792,595 x 842,842 x 595"},
        {mixed, "842 x 595,612 x 792,612 x 792,842 x 595,842 x 595"},
        {narrow, "0.5 x 300,400 x 300"},
        {units, "300 x 421,600 x 842"},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.sizes);
        const std::string in = pdftest::pages_pdf("in.pdf", c.pages);
        blank_page_settings fields;
        fields.lblanks = "1";
        // Only the mixed case has three pages. Its extra blank page in front shows that leading
        // blanks also take the size of the last page, not of the page they precede.
        if (c.pages.size() == 3) {
            fields.fblanks = "1";
        }
        run_told(blank_page_job(fields, {q(in)}));
        const std::string out = mergix_test::output_path("in_blank.pdf");
        EXPECT_EQ(page_sizes(out), c.sizes);
        // A blank page's crop box is its media box, and it stands upright.
        const std::string info =
            pdftest::output_of("pdfinfo -box -f " + std::to_string(c.pages.size() + 1) + " -l " +
                               std::to_string(c.pages.size() + 1) + " " + pdftest::quoted(out));
        EXPECT_NE(info.find("rot:   0"), std::string::npos) << info;
    }
}

// An unreadable input is reported and passed over, and the batch goes on. A page count that does
// not fit the group size ends the batch at that file and keeps what was already written.
TEST(BlankPages, BatchMessagesAndRefusals) {
    clean_test_folder();
    const std::string a = pdftest::labels_pdf("a.pdf", 6);
    const std::string b = pdftest::labels_pdf("b.pdf", 4);
    const std::string c = pdftest::labels_pdf("c.pdf", 2);
    const std::string broken = mergix_test::output_path("broken.pdf");
    // The unnamed stream is closed at the end of this statement, so the bytes are on disk before
    // the batch reads them.
    std::ofstream(broken) << "%PDF-1.4 nothing";

    told_run r = run_told(blank_page_job({.lblanks = "1"}, {q(a), q(broken), q(b), q(c)}));
    EXPECT_EQ(r.told, QStringList{"Unable to read broken.pdf: the file is damaged."});
    EXPECT_EQ(r.result.message, "3 files created with blank pages.");
    EXPECT_EQ(r.result.outputs.size(), 3);

    // 4 pages are no multiple of... a group of 4 only in the second file, which ends the batch.
    for (const char* name : {"a_blank.pdf", "b_blank.pdf", "c_blank.pdf"}) {
        // The run above wrote these files. Left in place, they would make the checks below see old
        // output.
        std::filesystem::remove(mergix_test::output_path(name));
    }
    // 6 pages are two groups of 3, so a is written; 4 are not, so the batch stops at b and never
    // reaches c. The check applies although vblanks is empty.
    r = run_told(blank_page_job({.vpage = "3"}, {q(a), q(b), q(c)}));
    EXPECT_TRUE(r.told.isEmpty());
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.message, "Number of pages not multiples of 3");
    EXPECT_TRUE(std::filesystem::exists(mergix_test::output_path("a_blank.pdf")));
    EXPECT_FALSE(std::filesystem::exists(mergix_test::output_path("b_blank.pdf")));
    EXPECT_FALSE(std::filesystem::exists(mergix_test::output_path("c_blank.pdf")));

    r = run_told(blank_page_job({.lblanks = "100000000"}, {q(c)}));
    EXPECT_EQ(r.result.message, "Please enter at most 100000 blank pages.");

    // A group of no pages would add blank pages for ever.
    for (const char* group : {"", "0", "0.5", "-2"}) {
        // All four values come to no whole page. They are refused only because vblanks asks for
        // pages; the first test passes 0.5 without vblanks and gets its file.
        r = run_told(blank_page_job({.vblanks = "1", .vpage = group}, {q(c)}));
        EXPECT_FALSE(r.result.ok) << group;
        EXPECT_EQ(r.result.message, "Please enter the number of pages after which blank pages go.");
    }
}

// Sizes are converted to points, 72 to the inch: 210 mm is 210 / 25.4 * 72 = 595.28. A minus sign
// on a side is ignored, and 2.7 pages make 2.
TEST(BlankPdf, PagesOfTheTypedSize) {
    clean_test_folder();
    struct pdf_case {
        blank_pdf_settings fields;
        const char* sizes;
    } cases[] = {
        {{"210", "297", "3", "mm"}, "595.28 x 841.89,595.28 x 841.89,595.28 x 841.89"},
        {{"-210", "297", "1", "mm"}, "595.28 x 841.89"},
        {{"8.5", "11", "2.7", "in"}, "612 x 792,612 x 792"},
    };
    for (const pdf_case& c : cases) {
        SCOPED_TRACE(c.sizes);
        const std::string out = mergix_test::output_path("Untitled.pdf");
        const told_run r = run_told(blank_pdf_job(c.fields, q(out)));
        EXPECT_EQ(r.result.message, "PDF Untitled.pdf file created.");
        EXPECT_EQ(page_sizes(out), c.sizes);
        EXPECT_TRUE(pdftest::qpdf_clean(out));
    }
    // An empty or unreadable side, or a page count of zero or nothing, is refused before a file
    // appears.
    for (const blank_pdf_settings& bad :
         {blank_pdf_settings{"", "297", "1"}, blank_pdf_settings{"210", "x", "1"},
          blank_pdf_settings{"210", "297", "0"}, blank_pdf_settings{"210", "297", ""}}) {
        const std::string out = mergix_test::output_path("bad.pdf");
        const told_run r = run_told(blank_pdf_job(bad, q(out)));
        EXPECT_FALSE(r.result.ok);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // A side a PDF cannot hold (more than 200 in) is refused in the user's unit; 200 in is written.
    struct side_case {
        blank_pdf_settings fields;
        const char* message;
    } sides[] = {
        {{"5080.01", "297", "1", "mm"}, "Please enter a page width and height of at most 5080.00 mm."},
        {{"8.5", "-200.01", "1", "in"}, "Please enter a page width and height of at most 200.00 in."},
        {{"14400", "200", "1", "pt"}, "PDF bad.pdf file created."},
    };
    for (const side_case& c : sides) {
        const std::string out = mergix_test::output_path("bad.pdf");
        // All rows use the same name, so the file of an earlier row has to go before its existence
        // can say anything about this one.
        std::filesystem::remove(out);
        const told_run r = run_told(blank_pdf_job(c.fields, q(out)));
        EXPECT_EQ(r.result.message, c.message);
        EXPECT_EQ(std::filesystem::exists(out), r.result.ok);
    }
    // This reads the file of the last row, the only one accepted. A refused row placed after it
    // would remove the file and break this check.
    EXPECT_EQ(page_sizes(mergix_test::output_path("bad.pdf")), "14400 x 200");
}

// The size comes back as text with two decimals in the asked unit. A quarter turn either way swaps
// the sides, and a crop box that is absent or too narrow gives way to the media box. A unit of 2
// doubles the size: 297.64 becomes 595.28 pt, or 210.00 mm.
TEST(BlankPdf, MeasuresTheShownFirstPage) {
    clean_test_folder();
    struct measure_case {
        const char* crop;
        int rotate;
        const char* unit;
        const char* width;
        const char* height;
        const char* extra; // more entries of the page
    } cases[] = {
        {"[0 0 595.28 841.89]", 0, "mm", "210.00", "297.00", ""},
        {"[0 0 595.28 841.89]", 90, "mm", "297.00", "210.00", ""},
        {"[0 0 595.28 841.89]", -90, "mm", "297.00", "210.00", ""},
        {"[0 0 595.28 841.89]", 0, "in", "8.27", "11.69", ""},
        {"[0 0 0.5 841.89]", 0, "pt", "700.00", "900.00", ""},
        {"", 0, "pt", "700.00", "900.00", ""},
        {"[0 0 297.64 420.94]", 0, "mm", "210.00", "297.00", " /UserUnit 2"},
    };
    for (const measure_case& c : cases) {
        SCOPED_TRACE(c.width);
        std::vector<pdftest::PageSpec> pages(2);
        pages[0].media = "[0 0 700 900]"; // the crop box lies within it
        pages[0].crop = c.crop;
        pages[0].rotate = c.rotate;
        pages[0].extra = c.extra;
        // The second page has a size of its own, so measuring the wrong page would show.
        pages[1].media = "[0 0 100 100]";
        const std::string in = pdftest::pages_pdf("in.pdf", pages);
        const auto size = first_page_size(q(in), c.unit);
        // This has to stop the test on failure, because the next lines read the value through
        // size.
        ASSERT_TRUE(size.ok());
        EXPECT_EQ(size->width, c.width);
        EXPECT_EQ(size->height, c.height);
    }
    const std::string broken = mergix_test::output_path("broken.pdf");
    std::ofstream(broken) << "not a pdf";
    // A file without a PDF header gets this message, unlike the one in the batch test that starts
    // with a header and is reported as damaged.
    EXPECT_EQ(first_page_size(q(broken), "mm").message(), "broken.pdf is not a PDF file.");
}
