// Layers keep the state their files give them through the page tools: a layer off by /BaseState or by
// /OFF stays off when rendered, and the settings around it (order, radio-button groups, locks, print
// states, other configurations) stay with the layers of their own file.
#include "combine_fixtures.h"
#include "page_tools_fixture.h"
#include "pagetools/combine.h"
#include "pagetools/page_tool_job.h"
#include "pdf/layered_pdfs.h"

#include <gtest/gtest.h>

namespace {

using pagetools_test::q;
using pdftest::layer_settings;

// Pixels of the render of `page` of `path` that are clearly of colour `channel` (0 red, 1 green, 2 blue).
int coloured_pixels(const std::string& path, int page, int channel) {
    const pdftest::Pixmap p = pdftest::render(path, page);
    int count = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            bool only = p.channel(x, y, channel) > 200;
            for (int c = 0; c < 3; ++c) {
                only = only && (c == channel || p.channel(x, y, c) < 80);
            }
            count += only;
        }
    }
    return count;
}

int black_pixels(const std::string& path, int page) {
    const pdftest::Pixmap p = pdftest::render(path, page);
    int count = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            count += p.gray(x, y) < 60;
        }
    }
    return count;
}

} // namespace

TEST(Layers, CombineKeepsEachFilesLayersAsItSetsThem) {
    pagetools_test::clean_test_folder();
    const std::string a = pdftest::base_state_pdf(mergix_test::output_path("A.pdf"), "A1");
    const std::string b = pdftest::off_list_pdf(mergix_test::output_path("B.pdf"), "B1");
    const auto r =
        combine_test::run(mergix::combine_job(mergix::combine_settings{}, combine_test::files({a, b})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string out = mergix_test::output_path("A_Combined.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_EQ(pagetools_test::page_labels(out), "1,1");

    const layer_settings read = pdftest::read_layers(out);
    EXPECT_EQ(read.layers, (std::set<std::string>{"Proof", "Art", "Screen", "Notes", "Shown"}));
    EXPECT_EQ(read.off, (std::set<std::string>{"Proof", "Notes"}));
    EXPECT_EQ(read.order, "[(Artwork) Art [Proof]] Screen Notes Shown");
    EXPECT_EQ(read.rbgroups, (std::vector<std::set<std::string>>{{"Proof", "Art"}}));
    EXPECT_EQ(read.locked, std::set<std::string>{"Art"});
    EXPECT_EQ((read.usage), (std::map<std::string, std::set<std::string>>{{"/Print", {"Screen"}}}));
    // A's "All" turns A's layers on and leaves B's as B's default has them.
    EXPECT_EQ(read.configs, (std::map<std::string, std::set<std::string>>{{"All", {"Notes"}}}));

    // As a viewer shows it: no red (Proof's square and its annotation), no green (Notes); black and blue on.
    EXPECT_EQ(coloured_pixels(out, 1, 0), 0);
    EXPECT_GT(coloured_pixels(out, 1, 2), 9000);
    EXPECT_EQ(coloured_pixels(out, 2, 1), 0);
    EXPECT_GT(black_pixels(out, 2), 9000);
    EXPECT_EQ(coloured_pixels(a, 1, 0), 0); // the input as poppler shows it
}

TEST(Layers, SelectAndSplitKeepALayerOffByBaseState) {
    pagetools_test::clean_test_folder();
    const std::string a = pdftest::base_state_pdf(mergix_test::output_path("A.pdf"), "A1");
    struct row {
        mergix::page_option option;
        const char* pages;
        const char* output;
    };
    for (const row& c : {row{mergix::page_option::select, "1", "A_Selected.pdf"},
                         row{mergix::page_option::split, "1", "Pages from A/A_1-1.pdf"}}) {
        SCOPED_TRACE(c.output);
        mergix::page_tool_settings settings;
        settings.option = c.option;
        settings.pages = q(c.pages);
        const auto r = pagetools_test::run_told(mergix::page_tool_job(settings, {q(a)}));
        ASSERT_TRUE(r.result.ok) << r.told.join('\n').toStdString();
        const std::string out = mergix_test::output_path(c.output);
        ASSERT_TRUE(pdftest::qpdf_clean(out));
        EXPECT_EQ(pdftest::read_layers(out).off, std::set<std::string>{"Proof"});
        EXPECT_EQ(coloured_pixels(out, 1, 0), 0);
    }
}

// The split judges a page by what shows of it, and writes it showing the same.
TEST(Layers, BlackAndWhiteSplitJudgesAndWritesUnderTheFilesStates) {
    pagetools_test::clean_test_folder();
    const std::string hidden_green = pdftest::off_list_pdf(mergix_test::output_path("notes.pdf"), "N1");
    const std::string shown_blue = pdftest::base_state_pdf(mergix_test::output_path("screen.pdf"), "S1");
    mergix::page_tool_settings settings;
    settings.option = mergix::page_option::black_white;
    const auto r =
        pagetools_test::run_told(mergix::page_tool_job(settings, {q(hidden_green), q(shown_blue)}));
    EXPECT_EQ(r.told, (QStringList{"notes.pdf separated into B&W and Color pages. notes.pdf has no Color "
                                   "pages: notes_Color.pdf was not written.",
                                   "screen.pdf separated into B&W and Color pages. screen.pdf has no B&W "
                                   "pages: screen_Black.pdf was not written."}));
    const std::string black = mergix_test::output_path("notes_Black.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(black));
    EXPECT_EQ(coloured_pixels(black, 1, 1), 0);
    EXPECT_EQ(pdftest::read_layers(black).off, std::set<std::string>{"Notes"});
    const std::string colour = mergix_test::output_path("screen_Color.pdf");
    ASSERT_TRUE(pdftest::qpdf_clean(colour));
    EXPECT_EQ(coloured_pixels(colour, 1, 0), 0);
    EXPECT_GT(coloured_pixels(colour, 1, 2), 9000);
}
