// The combine tool's layout operations: joined and attached sheet sizes, where each page lands (the labels'
// places read back with pdftotext -bbox), placing on listed pages, and the refusals.
#include "combine_fixtures.h"
#include "pagetools/combine.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace {

using namespace combine_test;
using mergix::combine_operation;
using mergix::combine_settings;
using mergix::join_side;

// Checks that `word` of `source` page `src_page` shows on `out` page `out_page` moved by (dx, dy) and scaled.
void expect_moved(const std::string& source, int src_page, const std::string& out, int out_page,
                  const std::string& word, double dx, double dy, double scale = 1) {
    // A negative x is taken as "word not found", so a missing label stops here with its name and
    // is not compared as a position. The assertion leaves only this helper: the calling test goes
    // on with its next check.
    const spot s = word_at(source, src_page, word);
    const spot o = word_at(out, out_page, word);
    ASSERT_GE(s.x, 0) << word << " not in " << source;
    ASSERT_GE(o.x, 0) << word << " not on page " << out_page << " of " << out;
    // The page is expected to scale about its own lower left corner and then move. At scale 0.5
    // and dx 535, a word at x 20 in the source should show at 545. Both y values count up from the
    // foot of their page, so pages of different heights compare without conversion. The tolerance
    // is in points.
    EXPECT_NEAR(o.x, dx + s.x * scale, 0.6) << word;
    EXPECT_NEAR(o.y, dy + s.y * scale, 0.6) << word;
}

// The tolerance has to cover table values rounded to two decimals: 595.28 + 28.3465 + 419.53 is
// 1043.1565, which a row below gives as 1043.16.
void expect_size(const std::string& out, int page, double w, double h) {
    const page_info i = info(out, page);
    EXPECT_NEAR(i.w, w, 0.01) << "page " << page;
    EXPECT_NEAR(i.h, h, 0.01) << "page " << page;
}

combine_settings joining(join_side side) {
    combine_settings s;
    s.operation = combine_operation::join;
    s.side = side;
    return s;
}

// The two rows for the right side write the same output name, one after the other. Their widths
// differ (695 and 895), so a leftover of the first run would not pass as the result of the second.
TEST(Join, PutsTheJoinedPageOnTheChosenSide) {
    const auto a = labelled("A.pdf", "A", 2);
    const auto strip = labelled("strip.pdf", "J", 1, "[0 0 100 842]");
    const auto band = labelled("band.pdf", "J", 1, "[0 0 595 200]");
    const auto tall = labelled("tall.pdf", "J", 1, "[0 0 300 1000]");
    struct row {
        join_side side;
        std::string joined;
        std::string suffix;
        double w, h;           // the new page
        double ax, ay, jx, jy; // where the input page and the joined page go
    };
    // The new page grows only along the joined side. On the left, 595 + 100 gives 695 and the
    // input moves right by 100; at the bottom, 842 + 200 gives 1042 and the input moves up by 200.
    // The tall file is 1000 high, yet the page keeps the input's height of 842: the joined page
    // stands on the foot and does not stretch the sheet.
    const std::vector<row> rows = {
        {join_side::left, strip, "_Join_left.pdf", 695, 842, 100, 0, 0, 0},
        {join_side::right, strip, "_Join_right.pdf", 695, 842, 0, 0, 595, 0},
        {join_side::bottom, band, "_Join_bottom.pdf", 595, 1042, 0, 200, 0, 0},
        {join_side::top, band, "_Join_top.pdf", 595, 1042, 0, 0, 0, 842},
        {join_side::right, tall, "_Join_right.pdf", 895, 842, 0, 0, 595, 0},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.suffix + " " + rw.joined);
        const auto r = run(mergix::combine_job(joining(rw.side), files({a, rw.joined})));
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const auto out = mergix::combine_output(q(a), q(rw.suffix)).toStdString();
        EXPECT_EQ(r.result.message.toStdString(), "Joined PDF named A" + rw.suffix + " created.");
        ASSERT_EQ(pages_of(out), 2);
        // The joined file has a single page, so its J1 label must turn up on both output pages,
        // beside A1 and then A2.
        for (int p = 1; p <= 2; ++p) {
            expect_size(out, p, rw.w, rw.h);
            expect_moved(a, p, out, p, "A" + std::to_string(p), rw.ax, rw.ay);
            expect_moved(rw.joined, 1, out, p, "J1", rw.jx, rw.jy);
        }
        EXPECT_TRUE(pdftest::qpdf_clean(out));
    }
}

// The last file is the one that gets joined, and each file before it is an input with an output of
// its own. B lies in another folder, which shows that an output goes beside its own input and not
// beside the first one.
TEST(Join, WritesBesideEveryInputButTheLast) {
    const auto a = labelled("A.pdf", "A", 1);
    const auto b = labelled("other/B.pdf", "B", 3);
    const auto j = labelled("J.pdf", "J", 1, "[0 0 100 842]");
    const auto r = run(mergix::combine_job(joining(join_side::right), files({a, b, j})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    // With two outputs, the message of the result names the last one written.
    EXPECT_EQ(r.result.message, "Joined PDF named B_Join_right.pdf created.");
    EXPECT_EQ(r.result.outputs.size(), 2);
    // The page count follows the input: B has three pages, and the one page of J is joined to each
    // of them.
    EXPECT_EQ(pages_of(mergix::combine_output(q(b), "_Join_right.pdf").toStdString()), 3);
    EXPECT_FALSE(std::filesystem::exists(mergix::combine_output(q(j), "_Join_right.pdf").toStdString()));
}

TEST(Join, TurnedInputPagesJoinAsShown) {
    // Media 842 x 595 turned by 90: shown 595 wide and 842 high.
    const auto turned = labelled("turned.pdf", "R", 1, "[0 0 842 595]", "", 90);
    const auto strip = labelled("strip.pdf", "J", 1, "[0 0 100 842]");
    const auto r = run(mergix::combine_job(joining(join_side::left), files({turned, strip})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const auto out = r.result.outputs.front().toStdString();
    // The width comes from the shown size: 595 for the turned page plus 100 for the strip. Taking
    // the media box as it stands would give 842 + 100.
    expect_size(out, 1, 695, 842);
    // The turn has to be part of what is drawn. If the new page still carried a rotation, the
    // joined strip would turn along with the input.
    EXPECT_EQ(info(out, 1).rot, 0);
    // The label reads upright: its text comes out and lies in the input's strip, right of the joined page.
    const spot label = word_at(out, 1, "R1");
    EXPECT_GT(label.x, 100);
}

// The check at the end that no output exists needs a folder without an earlier A_Join_left.pdf, a
// name that the first Join test writes as well.
TEST(Join, RefusesALastFileOfMoreThanOnePage) {
    const auto a = labelled("A.pdf", "A", 1);
    const auto two = labelled("two.pdf", "J", 2);
    const auto r = run(mergix::combine_job(joining(join_side::left), files({a, two})));
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.message, "Last PDF should have only one page.");
    EXPECT_FALSE(std::filesystem::exists(mergix::combine_output(q(a), "_Join_left.pdf").toStdString()));
}

// The gutter is passed as text, as a user would type it, and is read in mm. Left empty it means no
// gap, which the first row of the slot test relies on.
combine_settings attaching(bool horizontal, const QString& gutter = {}, bool reverse = false,
                           bool alternate = false) {
    combine_settings s;
    s.operation = combine_operation::attach;
    s.horizontal = horizontal;
    s.gutter = gutter;
    s.reverse = reverse;
    s.alternate = alternate;
    s.unit = "mm";
    return s;
}

// A gutter that is out of range or no number refuses the run by name, before a file is written.
TEST(Attach, RefusesAGutterThatCannotRun) {
    const auto a = labelled("a.pdf", "A", 1);
    const auto b = labelled("b.pdf", "B", 1);
    // The first value does parse as a number and fails on its size, while the second does not
    // parse at all, so each reaches a different message. The limit is the same length that the
    // Place refusals state in points: 1000000 mm is 2834645.67 pt.
    for (const auto& [gutter, message] :
         {std::pair{"1e300", "Unable to join PDFs: Gutter \"1e300\" is out of range: a length is at most "
                             "1000000.00 mm."},
          std::pair{"x", "Unable to join PDFs: Gutter \"x\" is not a number."}}) {
        const auto r = run(mergix::combine_job(attaching(true, gutter), files({a, b})));
        EXPECT_FALSE(r.result.ok);
        EXPECT_EQ(r.result.message, message);
        EXPECT_TRUE(r.result.outputs.isEmpty());
    }
}

// Each file gets one slot, sized by its own first page, and output page p takes page p of every
// file. The output runs as long as the longer file, hence three pages from inputs of three and
// two.
TEST(Attach, SetsPagesSideBySideInSlotsOfTheFirstPage) {
    const auto a = labelled("a.pdf", "A", 3, "[0 0 595.28 841.89]");
    const auto b = labelled("b.pdf", "B", 2, "[0 0 419.53 595.28]");
    struct row {
        combine_settings settings;
        std::string name;
        double w, h;
        double ax, ay, bx, by;
    };
    // Side by side, the widths add up (595.28 + 419.53 = 1014.81) and the height is that of the
    // taller slot. A gutter of 10 mm is 28.35 pt, so b starts at 623.63. Stacked, the first file
    // is the upper one: a is raised by b's height of 595.28, and the sheet is 841.89 + 595.28 =
    // 1437.17 high. Reversing swaps the slots, which puts a at 419.53 across, or at the foot when
    // stacked.
    const std::vector<row> rows = {
        {attaching(true), "a_Join_Hor.pdf", 1014.81, 841.89, 0, 0, 595.28, 0},
        {attaching(true, "10"), "a_Join_Hor.pdf", 1043.16, 841.89, 0, 0, 623.63, 0},
        {attaching(true, "", true), "a_Join_Hor.pdf", 1014.81, 841.89, 419.53, 0, 0, 0},
        {attaching(false), "a_Join_Ver.pdf", 595.28, 1437.17, 0, 595.28, 0, 0},
        {attaching(false, "", true), "a_Join_Ver.pdf", 595.28, 1437.17, 0, 0, 0, 841.89},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.name + " w " + std::to_string(rw.w) + " ax " + std::to_string(rw.ax));
        const auto r = run(mergix::combine_job(rw.settings, files({a, b})));
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        EXPECT_EQ(r.result.message.toStdString(), "Joined PDF named " + rw.name + " created.");
        const auto out = r.result.outputs.front().toStdString();
        EXPECT_EQ(QFileInfo(q(out)).fileName().toStdString(), rw.name);
        ASSERT_EQ(pages_of(out), 3);
        for (int p = 1; p <= 3; ++p) {
            expect_size(out, p, rw.w, rw.h);
            expect_moved(a, p, out, p, "A" + std::to_string(p), rw.ax, rw.ay);
        }
        // This loop ends at 2 because b has only two pages; looking for a B3 label would fail in
        // the helper.
        for (int p = 1; p <= 2; ++p) {
            expect_moved(b, p, out, p, "B" + std::to_string(p), rw.bx, rw.by);
        }
        EXPECT_EQ(pdftest::page_text(out, 3), "A3"); // b has no third page: its slot stays empty
        EXPECT_TRUE(pdftest::qpdf_clean(out));
    }
}

// Both files have pages of one size, so swapping the slots leaves the sheet alone and only the x
// of the labels tells the order.
TEST(Attach, AlternatesTheOrderOnEvenPages) {
    const auto a = labelled("a.pdf", "A", 4, "[0 0 300 400]");
    const auto b = labelled("b.pdf", "B", 4, "[0 0 300 400]");
    for (const bool reverse : {false, true}) {
        const auto r = run(mergix::combine_job(attaching(true, "", reverse, true), files({a, b})));
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const auto out = r.result.outputs.front().toStdString();
        for (int p = 1; p <= 4; ++p) {
            // The page's parity and the reverse setting combine as an exclusive or. Without
            // reverse, page 1 gives true != false, so a is on the left, and page 2 gives false !=
            // false, so a moves to 300. With reverse, page 1 has a on the right and page 2 has it
            // on the left.
            const bool a_left = (p % 2 == 1) != reverse;
            expect_moved(a, p, out, p, "A" + std::to_string(p), a_left ? 0 : 300, 0);
        }
    }
}

// A single file makes a sheet of one slot. Its two pages come out as two sheets of 300 x 400 and
// are not stacked on one sheet, although the vertical layout is chosen.
TEST(Attach, OneFileFillsItsSlotPageByPage) {
    const auto a = labelled("a.pdf", "A", 2, "[0 0 300 400]");
    const auto r = run(mergix::combine_job(attaching(false), files({a})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    EXPECT_EQ(r.result.message, "Joined PDF named a_Join_Ver.pdf created.");
    const auto out = r.result.outputs.front().toStdString();
    EXPECT_EQ(labels(out), words("A1 A2"));
    expect_size(out, 2, 300, 400);
}

TEST(Attach, APageOfAnotherSizeKeepsItsProportionsCentredInItsSlot) {
    // a: a portrait first page and a landscape second one; its slot is the first page's 300 x 400. The
    // landscape page goes in at 0.75 both ways (300 x 225), 87.5 above the slot's foot.
    std::vector<pdftest::PageSpec> pages(2);
    pages[0].media = "[0 0 300 400]";
    pages[0].content = "BT /F1 24 Tf 20 20 Td (A1) Tj ET";
    // The label starts at the middle of the landscape page, (200, 150). Scaled by 0.75 and raised
    // by 87.5 it lands at (150, 200), the middle of the 300 x 400 slot, so an error in either the
    // scale or the centring shows.
    pages[1].media = "[0 0 400 300]";
    pages[1].content = "BT /F1 24 Tf 200 150 Td (A2) Tj ET";
    const auto a = pdftest::pages_pdf("mixed.pdf", pages);
    const auto b = labelled("b.pdf", "B", 2, "[0 0 300 400]");
    for (const bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal);
        const auto r = run(mergix::combine_job(attaching(horizontal), files({a, b})));
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const auto out = r.result.outputs.front().toStdString();
        const double ay = horizontal ? 0 : 400; // the first file's slot is the upper one
        expect_moved(a, 1, out, 1, "A1", 0, ay);
        expect_moved(a, 2, out, 2, "A2", 0, ay + 87.5, 0.75);
        // The second file's pages match its slot, so they are neither scaled nor centred: b's slot
        // starts at 300 across when side by side, and at the foot when stacked.
        expect_moved(b, 2, out, 2, "B2", horizontal ? 300 : 0, 0);
        EXPECT_TRUE(pdftest::qpdf_clean(out));
    }
}

TEST(Attach, TurnedFirstPageGivesATurnedSlot) {
    const auto turned = labelled("turned.pdf", "R", 1, "[0 0 595.28 841.89]", "", 90);
    const auto b = labelled("b.pdf", "B", 1, "[0 0 100 100]");
    const auto r = run(mergix::combine_job(attaching(true), files({turned, b})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const auto out = r.result.outputs.front().toStdString();
    expect_size(out, 1, 941.89, 595.28);
    expect_moved(b, 1, out, 1, "B1", 841.89, 0);
}

// Position and scale stay text because the text itself carries meaning: an empty position centres
// the anchor, and a leading minus measures from the far edge. An empty page list places on the
// target's own pages.
combine_settings placing(const QString& plx, const QString& ply, const QString& align, const QString& scale,
                         const QString& pages = {}, bool foreground = true) {
    combine_settings s;
    s.operation = combine_operation::place;
    s.plx = plx;
    s.ply = ply;
    s.align = align;
    s.scale = scale;
    s.pages = pages;
    s.foreground = foreground;
    s.unit = "pt";
    return s;
}

TEST(Place, PutsTheLastFileAtTheAnchorAlignmentAndScale) {
    const auto a = labelled("A.pdf", "A", 3, "[0 0 700 900]", "[5 5 600 847]");
    const auto l = labelled("L.pdf", "L", 1, "[0 0 100 50]");
    struct row {
        combine_settings settings;
        std::string unit;
        double x, y, scale;
    };
    // The target counts as 595 x 842, the size of its crop box. Empty positions put the anchor at
    // the middle, and the 100 x 50 page centred on it starts at 297.5 - 50 = 247.5 and 421 - 25 =
    // 396. With "-10" the anchor is at 595 - 10 = 585, and the page at half size ends there, so it
    // starts at 535. "-0" has to differ from "0": its sign alone selects the right or top edge,
    // giving 595 - 100 = 495 and 842 - 50 = 792.
    const std::vector<row> rows = {
        {placing("", "", "Centre Centre", "100"), "pt", 247.5, 396, 1},
        {placing("-10", "10", "Right Bottom", "50"), "pt", 535, 10, 0.5},
        {placing("0", "0", "Left Bottom", "100"), "pt", 0, 0, 1},
        {placing("10", "0", "Left Bottom", "100"), "mm", 28.35, 0, 1},
        {placing("-0", "-0", "Right Top", "100"), "pt", 495, 792, 1},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.settings.align.toStdString() + " " + rw.settings.plx.toStdString());
        // The unit is set on a copy, as the rows are const and the helper always fills in points.
        // The row in mm turns 10 into 28.35 pt.
        combine_settings s = rw.settings;
        s.unit = q(rw.unit);
        const auto r = run(mergix::combine_job(s, files({a, l})));
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        EXPECT_EQ(r.result.message, "Placed PDF named A_Placed.pdf created.");
        const auto out = r.result.outputs.front().toStdString();
        ASSERT_EQ(pages_of(out), 3);
        for (int p = 1; p <= 3; ++p) {
            expect_size(out, p, 595, 842);
            expect_moved(a, p, out, p, "A" + std::to_string(p), -5, -5); // the crop box's corner is (5, 5)
            expect_moved(l, 1, out, p, "L1", rw.x, rw.y, rw.scale);
        }
        EXPECT_TRUE(pdftest::qpdf_clean(out));
    }
}

TEST(Place, ListedPagesTakeThePlacedPagesInTurn) {
    const auto t1 = labelled("T1.pdf", "T", 1, "[0 0 300 300]");
    const auto t2 = labelled("T2.pdf", "T", 2, "[0 0 300 300]");
    const auto t4 = labelled("T4.pdf", "T", 4, "[0 0 300 300]");
    const auto l3 = labelled("L3.pdf", "L", 3, "[0 0 100 50]");
    const auto l5 = labelled("L5.pdf", "L", 5, "[0 0 100 50]");
    const auto l2 = labelled("L2.pdf", "L", 2, "[0 0 100 50]");
    const auto a3 = labelled("A3.pdf", "T", 3, "[0 0 300 300]");
    struct row {
        std::string target, placed, pages;
        std::vector<std::string> expected; // each output page's labels, target's first
    };
    // The output has as many pages as the longer file, and the target's pages repeat to fill it.
    // With no list, only the target's own pages receive something: two target pages and five
    // placed ones give five sheets, but only L1 and L2 are used. Placed pages are dealt out in the
    // order of the list, not by page number, so "2,4" puts L1 on page 2 and L2 on page 4. They
    // start again when they run out, as L1 does on the third page of the third row.
    const std::vector<row> rows = {
        {t1, l3, "", {"T1 L1", "T1", "T1"}},
        {t1, l3, "1-3", {"T1 L1", "T1 L2", "T1 L3"}},
        {a3, l2, "", {"T1 L1", "T2 L2", "T3 L1"}},
        {t4, l3, "2,4", {"T1", "T2 L1", "T3", "T4 L2"}},
        {t2, l5, "", {"T1 L1", "T2 L2", "T1", "T2", "T1"}},
        {t4, l3, "Even", {"T1", "T2 L1", "T3", "T4 L2"}},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.target + " " + rw.placed + " " + rw.pages);
        const auto r = run(mergix::combine_job(placing("", "", "Left Bottom", "100", q(rw.pages)),
                                               files({rw.target, rw.placed})));
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const auto out = r.result.outputs.front().toStdString();
        std::vector<std::string> got;
        for (int p = 1; p <= pages_of(out); ++p) {
            std::string text = pdftest::page_text(out, p);
            // Keep the target's label first whichever order the text comes out in.
            if (text.rfind("L", 0) == 0 && text.find(' ') != std::string::npos) {
                // "L1 T1" is cut at its first space and put back as "T1 L1". Text without a space
                // holds one label and is left as it is.
                text = text.substr(text.find(' ') + 1) + " " + text.substr(0, text.find(' '));
            }
            got.push_back(text);
        }
        // Comparing the whole list also checks the number of output pages.
        EXPECT_EQ(got, rw.expected);
    }
}

// The XObjects a page draws, in drawing order, as their /BBox widths.
std::vector<double> drawn_widths(const std::string& path, int page) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    // Pages are numbered from 1 here and from 0 in the vector; at() throws for a page that does
    // not exist.
    QPDFPageObjectHelper helper(pdf.getAllPages().at(static_cast<std::size_t>(page - 1)));
    // The page helper also finds resources that the page inherits from its parent in the page
    // tree. Passing false reads them without making a private copy for this page.
    auto xobjects = helper.getAttribute("/Resources", false).getKey("/XObject");
    std::string content;
    for (auto& stream : helper.getPageContents()) {
        auto data = stream.getStreamData(qpdf_dl_all);
        content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        // The line break keeps the last token of one content stream apart from the first token of
        // the next, which would otherwise read as one word.
        content += "\n";
    }
    std::vector<double> widths;
    std::istringstream in(content);
    std::string previous;
    // The operand comes before its operator, so when "Do" is read, the previous token is the name
    // of the XObject. It still has its leading slash, which is the form getKey expects. Splitting
    // at white space is enough as long as the name and the operator are written apart.
    for (std::string token; in >> token; previous = token) {
        if (token == "Do") {
            auto bbox = xobjects.getKey(previous).getDict().getKey("/BBox");
            // The width is the right edge less the left edge, so a box of [0 0 100 50] gives 100.
            widths.push_back(bbox.getArrayItem(2).getNumericValue() - bbox.getArrayItem(0).getNumericValue());
        }
    }
    return widths;
}

// Later drawing covers earlier drawing, so the order of the Do operators tells which page lies on
// top. The two pages have different widths, 300 and 100, which is what identifies them in the
// list.
TEST(Place, BackgroundGoesUnderThePage) {
    const auto a = labelled("A.pdf", "A", 1, "[0 0 300 300]");
    const auto l = labelled("L.pdf", "L", 1, "[0 0 100 50]");
    for (const bool fg : {true, false}) {
        const auto r =
            run(mergix::combine_job(placing("", "", "Centre Centre", "100", "", fg), files({a, l})));
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const auto order = drawn_widths(r.result.outputs.front().toStdString(), 1);
        const std::vector<double> expected =
            fg ? std::vector<double>{300, 100} : std::vector<double>{100, 300};
        EXPECT_EQ(order, expected);
    }
}

TEST(Place, TurnedTargetsAnchorOnTheirShownSize) {
    const auto turned = labelled("turned.pdf", "T", 1, "[0 0 595 842]", "", 90);
    const auto l = labelled("L.pdf", "L", 1, "[0 0 100 50]");
    const auto r = run(mergix::combine_job(placing("", "0", "Left Bottom", "100"), files({turned, l})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const auto out = r.result.outputs.front().toStdString();
    expect_size(out, 1, 842, 595);
    // The empty x puts the anchor at half the shown width, 842 / 2 = 421. The alignment is Left,
    // so the placed page starts there instead of being centred on it, which would give 371.
    expect_moved(l, 1, out, 1, "L1", 421, 0);
}

TEST(Place, RefusesBadNumbers) {
    const auto a = labelled("A.pdf", "A", 2);
    const auto l = labelled("L.pdf", "L", 1, "[0 0 100 50]");
    struct row {
        combine_settings settings;
        QString message;
    };
    // An empty scale is refused, whereas an empty position is valid. The length limit applies to
    // the size of the number whatever its sign, so -3e6 fails as well. Page 3 is refused because
    // neither file has a third page; in the test of listed pages, "1-3" runs on a target of one
    // page because the placed file has three.
    const std::vector<row> rows = {
        {placing("", "", "Left Bottom", ""), "Unable to place PDFs: the scale should be more than 0 %."},
        {placing("", "", "Left Bottom", "-50"), "Unable to place PDFs: the scale should be more than 0 %."},
        {placing("abc", "", "Left Bottom", "100"),
         "Unable to place PDFs: the position should be a number, or empty to centre."},
        {placing("1e300", "", "Left Bottom", "100"),
         "Unable to place PDFs: Place X \"1e300\" is out of range: a length is at most 2834645.67 pt."},
        {placing("", "-3e6", "Left Bottom", "100"),
         "Unable to place PDFs: Place Y \"-3e6\" is out of range: a length is at most 2834645.67 pt."},
        {placing("", "", "Left Bottom", "100", "0"), "Unable to place PDFs: Invalid page numbers."},
        {placing("", "", "Left Bottom", "100", "1,3"), "Unable to place PDFs: Invalid page numbers."},
        {placing("", "", "Left Bottom", "100", "1,x"), "Unable to place PDFs: Invalid page numbers."},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.message.toStdString());
        const auto r = run(mergix::combine_job(rw.settings, files({a, l})));
        EXPECT_FALSE(r.result.ok);
        EXPECT_EQ(r.result.message, rw.message);
        EXPECT_FALSE(std::filesystem::exists(mergix::combine_output(q(a), "_Placed.pdf").toStdString()));
    }
}

} // namespace
