// Selecting, reordering and deleting pages: every mode's sequence checked on the written PDF by the labels
// of its pages, with the messages the user reads, and the refusals that write nothing.
#include "page_tools_fixture.h"
#include "pagetools/page_tool_job.h"
#include "pdf/named_links.h"

#include <QFile>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

using namespace mergix;
using namespace pagetools_test;

namespace {

struct sequence_case {
    page_option option;
    int pages;            // of the input
    const char* list;     // the page field
    const char* sections; // inter_pages
    bool back;
    bool last_page;
    const char* labels;  // of the output, or "" when refused
    const char* refusal; // the message before "Unable to ..."
};

const char* suffix_of(page_option o) {
    switch (o) {
    case page_option::select:
        return "_Selected.pdf";
    case page_option::even:
        return "_Even.pdf";
    case page_option::odd:
        return "_Odd.pdf";
    case page_option::reverse:
        return "_Reverse.pdf";
    case page_option::interleave:
        return "_Interleave.pdf";
    case page_option::remove:
        return "_Deleted.pdf";
    case page_option::calendar:
        return "_Calendar.pdf";
    default:
        return "";
    }
}

const char* done_text(page_option o) {
    switch (o) {
    case page_option::select:
        return " created with selected pages.";
    case page_option::even:
        return " created with even pages.";
    case page_option::odd:
        return " created with odd pages.";
    case page_option::reverse:
        return " created with pages in reverse order.";
    case page_option::interleave:
        return " created with interleaved pages.";
    case page_option::remove:
        return " created with pages deleted.";
    case page_option::calendar:
        return " created with re-ordered pages.";
    default:
        return "";
    }
}

const char* failed_text(page_option o) {
    switch (o) {
    case page_option::select:
        return "Unable to select pages in ";
    case page_option::even:
        return "Unable to extract Even pages in ";
    case page_option::odd:
        return "Unable to extract Odd pages in ";
    case page_option::reverse:
        return "Unable to reverse pages in ";
    case page_option::interleave:
        return "Unable to interleave pages in ";
    case page_option::remove:
        return "Unable to delete pages in ";
    case page_option::calendar:
        return "Unable to re-order pages in calendar format in ";
    default:
        return "";
    }
}

} // namespace

TEST(PageSelect, SequencesOfEveryModeOnTheWrittenPages) {
    clean_test_folder();
    using o = page_option;
    const sequence_case cases[] = {
        {o::calendar, 12, "", "1", false, false, "1,12,2,11,3,10,4,9,5,8,6,7", ""},
        {o::calendar, 12, "", "2", false, false, "1,2,11,12,3,4,9,10,5,6,7,8", ""},
        {o::calendar, 24, "", "1", false, false,
         "1,24,2,23,3,22,4,21,5,20,6,19,7,18,8,17,9,16,10,15,11,14,12,13", ""},
        {o::calendar, 24, "", "2", false, false,
         "1,2,23,24,3,4,21,22,5,6,19,20,7,8,17,18,9,10,15,16,11,12,13,14", ""},
        {o::calendar, 10, "", "2", false, false, "1,2,9,10,3,4,7,8,5,6", ""},
        {o::calendar, 11, "", "1", false, false, "", "Insufficient number of pages."},
        {o::calendar, 12, "", "3", false, false, "", "Sectons should be 1 or 2"},
        {o::calendar, 12, "", "0", false, false, "", "Sectons should be 1 or 2"},
        {o::calendar, 12, "", "", false, false, "", "Sectons should be 1 or 2"},
        {o::select, 6, "5-3,1", "", false, false, "5,4,3,1", ""},
        {o::select, 6, "1,1,1", "", false, false, "1,1,1", ""},
        {o::select, 10, "12", "", false, false, "", "Invalid page numbers."},
        {o::select, 10, "1,,3", "", false, false, "", "Invalid page numbers."},
        {o::select, 10, "0", "", false, false, "", "Invalid page numbers."},
        {o::select, 10, "", "", false, false, "", "No pages to write."},
        {o::select, 10, "Odd", "", false, false, "1,3,5,7,9", ""},
        {o::select, 10, "3,8,4", "", true, false, "3,4,7,8", ""},
        {o::select, 10, "2,1", "", true, false, "1,2", ""},
        {o::select, 9, "9", "", true, false, "9,-", ""},
        {o::select, 9, "9,2", "", true, false, "9,-,1,2", ""},
        {o::select, 9, "10", "", true, false, "", "Invalid page numbers."},
        {o::remove, 6, "5,2", "", false, false, "1,3,4,6", ""},
        {o::remove, 6, "5,5", "", false, false, "1,2,3,4,6", ""},
        {o::remove, 6, "", "", false, false, "1,2,3,4,5,6", ""},
        {o::remove, 6, "1-6", "", false, false, "", "No pages to write."},
        {o::remove, 6, "7", "", false, false, "", "Invalid page numbers."},
        {o::interleave, 5, "", "2", false, true, "1,5,2,5,3,5,4,5", ""},
        {o::interleave, 1, "", "2", false, true, "", "No pages to write."},
        {o::interleave, 12, "", "3", false, false, "1,5,9,2,6,10,3,7,11,4,8,12", ""},
        {o::interleave, 12, "", "2", false, false, "1,7,2,8,3,9,4,10,5,11,6,12", ""},
        {o::interleave, 12, "", "1", false, false, "1,2,3,4,5,6,7,8,9,10,11,12", ""},
        {o::interleave, 10, "", "3", false, false, "", "Insufficient number of pages."},
        {o::interleave, 10, "", "0", false, false, "", "Insufficient number of pages."},
        {o::interleave, 10, "", "", false, false, "", "Insufficient number of pages."},
        {o::even, 6, "", "", false, false, "2,4,6", ""},
        {o::even, 1, "", "", false, false, "", "No pages to write."},
        {o::odd, 5, "", "", false, false, "1,3,5", ""},
        {o::reverse, 3, "", "", false, false, "3,2,1", ""},
    };
    std::map<int, std::string> inputs;
    for (const sequence_case& c : cases) {
        SCOPED_TRACE(std::string(suffix_of(c.option)) + " " + std::to_string(c.pages) + " '" + c.list +
                     "' S=" + c.sections);
        if (!inputs.count(c.pages)) {
            inputs[c.pages] = pdftest::labels_pdf("in" + std::to_string(c.pages) + ".pdf", c.pages);
        }
        const std::string in = inputs[c.pages];
        const std::string out = in.substr(0, in.size() - 4) + suffix_of(c.option);
        std::filesystem::remove(out);
        page_tool_settings settings;
        settings.option = c.option;
        settings.pages = c.list;
        settings.sections = c.sections;
        settings.back = c.back;
        settings.last_page = c.last_page;
        const told_run r = run_told(page_tool_job(settings, {q(in)}));
        const QString name = QString::fromStdString(std::filesystem::path(in).filename().string());
        if (*c.labels) {
            EXPECT_EQ(r.told, QStringList{name + done_text(c.option)});
            EXPECT_EQ(page_labels(out), c.labels);
            EXPECT_TRUE(pdftest::qpdf_clean(out));
        } else {
            EXPECT_EQ(r.told, (QStringList{c.refusal, failed_text(c.option) + name}));
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }
}

TEST(PageSelect, TheBlankBackOfAnOddLastPageTakesItsSize) {
    clean_test_folder();
    std::vector<pdftest::PageSpec> pages(3);
    pages[2].media = "[0 0 842 595]";
    const std::string in = pdftest::pages_pdf("odd.pdf", pages);
    page_tool_settings settings;
    settings.option = page_option::select;
    settings.pages = "3,1";
    settings.back = true;
    const told_run r = run_told(page_tool_job(settings, {q(in)}));
    EXPECT_EQ(r.told, QStringList{"odd.pdf created with selected pages."});
    const std::string out = mergix_test::output_path("odd_Selected.pdf");
    EXPECT_EQ(page_sizes(out), "842 x 595,842 x 595,612 x 792,612 x 792");
    EXPECT_TRUE(pdftest::qpdf_clean(out));
}

TEST(PageSelect, BatchGoesOnPastAFailedFileAndTellsEachInTurn) {
    clean_test_folder();
    const std::string a = pdftest::labels_pdf("a.pdf", 4);
    const std::string b = mergix_test::output_path("b.pdf");
    std::ofstream(b) << "not a pdf";
    const std::string c = pdftest::labels_pdf("c.pdf", 3);
    page_tool_settings settings;
    settings.option = page_option::even;
    const told_run r = run_told(page_tool_job(settings, {q(a), q(b), q(c)}));
    EXPECT_EQ(r.told,
              (QStringList{"a.pdf created with even pages.", "b.pdf is not a PDF file.",
                           "Unable to extract Even pages in b.pdf", "c.pdf created with even pages."}));
    EXPECT_EQ(page_labels(mergix_test::output_path("a_Even.pdf")), "2,4");
    EXPECT_EQ(page_labels(mergix_test::output_path("c_Even.pdf")), "2");
    EXPECT_FALSE(std::filesystem::exists(mergix_test::output_path("b_Even.pdf")));
    EXPECT_EQ(r.result.outputs.size(), 2);
}

TEST(PageSelect, LinksToNamedDestinationsGoToTheSelectedPages) {
    clean_test_folder();
    const std::string in = pdftest::named_links_pdf(mergix_test::output_path("named.pdf"));
    const told_run r = run_told(page_tool_job({.option = page_option::select, .pages = "3,1"}, {q(in)}));
    EXPECT_EQ(r.told, QStringList{"named.pdf created with selected pages."});
    const std::string out = mergix_test::output_path("named_Selected.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    // N3 N1: the link to N2 goes nowhere, those to N3 go to the first page.
    EXPECT_EQ(pdftest::link_pages(out), (std::vector<std::vector<int>>{{}, {0, 1, 1, 0}}));
}
