// What the page tools' outputs carry of their inputs besides the pages: the page labels every tool keeps
// (read back from qpdf's JSON), the target's bookmarks of insert and replace, and the sentence that tells
// of an input's owner restrictions the output does not carry.
#include "combine_fixtures.h"
#include "page_tools_fixture.h"
#include "pagetools/blank_page.h"
#include "pagetools/bw_split.h"
#include "pagetools/combine.h"
#include "pagetools/page_tool_job.h"
#include "pdf/page_labels.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

using combine_test::labelled;
using combine_test::q;
using mergix::combine_operation;
using mergix::combine_settings;
using mergix::page_option;
using mergix::page_tool_settings;
using pdftest::page_labels;
using strings = std::vector<std::string>;

// Eight pages "F1" ... "F8" labelled i, ii, iii, X-1, X-2, Z, AA, Cover by a tree of two leaves under an
// intermediate node.
std::string front_matter(const std::string& name) {
    const std::string path = labelled(name, "F", 8);
    pdftest::set_page_labels(path, "<< /Kids [#3] >>",
                             {"<< /Limits [0 3] /Nums [0 << /S /r >> 3 << /S /D /P (X-) >>] >>",
                              "<< /Limits [5 7] /Nums [5 << /S /A /St 26 >> 7 << /P (Cover) >>] >>",
                              "<< /Limits [0 7] /Kids [#1 #2] >>"});
    return path;
}
const strings front = {"i", "ii", "iii", "X-1", "X-2", "Z", "AA", "Cover"};

// Four pages "G1" ... "G4" labelled IV, V, a, b.
std::string appendix(const std::string& name) {
    const std::string path = labelled(name, "G", 4);
    pdftest::set_page_labels(path, "<< /Nums [0 << /S /R /St 4 >> 2 << /S /a >>] >>");
    return path;
}

strings cat(std::initializer_list<strings> parts) {
    strings out;
    for (const strings& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

void expect_clean(const mergix::job_result& r) {
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_FALSE(r.outputs.isEmpty());
    for (const QString& o : r.outputs) {
        EXPECT_TRUE(pdftest::qpdf_clean(o.toStdString()));
    }
}

combine_settings op(combine_operation o) {
    combine_settings s;
    s.operation = o;
    return s;
}

TEST(PageLabels, CombineToolsGiveEachPartTheLabelsOfItsFile) {
    const auto f = front_matter("F.pdf");
    const auto g = appendix("G.pdf");
    const auto u = labelled("U.pdf", "U", 3); // no labels: its pages show their numbers
    ASSERT_EQ(page_labels(f), front);
    ASSERT_EQ(page_labels(g), (strings{"IV", "V", "a", "b"}));
    combine_settings blanks = op(combine_operation::combine);
    blanks.add_blank = true;
    blanks.multiples = "3";
    combine_settings insert = op(combine_operation::insert);
    insert.after = "2";
    combine_settings replace = op(combine_operation::replace);
    replace.replace_page = "4-5";
    combine_settings place = op(combine_operation::place);
    place.pages = "1-8";
    const auto one = labelled("one.pdf", "O", 1);
    pdftest::set_page_labels(one, "<< /Nums [0 << /P (Logo) >>] >>");
    struct row {
        const char* what;
        combine_settings settings;
        QStringList files;
        strings expected;
    };
    const std::vector<row> rows = {
        {"combine",
         op(combine_operation::combine),
         {q(f), q(g), q(u)},
         cat({front, {"IV", "V", "a", "b"}, {"1", "2", "3"}})},
        // A blank page is numbered by its place in the output: it takes no label of a page it follows.
        {"combine with blanks",
         blanks,
         {q(f), q(g)},
         cat({front, {"9"}, {"IV", "V", "a", "b"}, {"14", "15"}})},
        {"interleave",
         op(combine_operation::interleave),
         {q(f), q(g)},
         {"i", "IV", "ii", "V", "iii", "a", "X-1", "b", "X-2", "IV", "Z", "V", "AA", "a", "Cover", "b"}},
        {"each with the last",
         op(combine_operation::each_with_last),
         {q(f), q(g)},
         cat({front, {"IV", "V", "a", "b"}})},
        {"insert",
         insert,
         {q(f), q(g)},
         {"i", "ii", "IV", "V", "a", "b", "iii", "X-1", "X-2", "Z", "AA", "Cover"}},
        {"replace", replace, {q(f), q(g)}, {"i", "ii", "iii", "IV", "V", "a", "b", "Z", "AA", "Cover"}},
        // Each page of F with the one page of G's copy beside it, or on it.
        {"join", op(combine_operation::join), {q(f), q(one)}, front},
        {"place", place, {q(f), q(one)}, front},
        // Side by side: the first listed file's page, and where it has no more pages, the next file's.
        {"attach",
         op(combine_operation::attach),
         {q(g), q(f)},
         {"IV", "V", "a", "b", "X-2", "Z", "AA", "Cover"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto run = combine_test::run(mergix::combine_job(r.settings, r.files), {true});
        expect_clean(run.result);
        EXPECT_EQ(page_labels(run.result.outputs.front().toStdString()), r.expected);
    }
}

TEST(PageLabels, PageToolsKeepTheLabelOfEveryPageTheyTake) {
    pagetools_test::clean_test_folder();
    const auto f = front_matter("F.pdf");
    struct row {
        page_option option;
        QString pages;
        std::vector<strings> expected; // of each output
    };
    const std::vector<row> rows = {
        {page_option::select, "6,1-2", {{"Z", "i", "ii"}}},
        {page_option::even, "", {{"ii", "X-1", "Z", "Cover"}}},
        {page_option::reverse, "", {{"Cover", "AA", "Z", "X-2", "X-1", "iii", "ii", "i"}}},
        {page_option::remove, "2-3", {{"i", "X-1", "X-2", "Z", "AA", "Cover"}}},
        {page_option::split, "1-3,4-8", {{"i", "ii", "iii"}, {"X-1", "X-2", "Z", "AA", "Cover"}}},
        // Every page is upright: all go to the portrait file, which is written first.
        {page_option::split, "PL", {front}},
        {page_option::calendar, "", {{"i", "ii", "AA", "Cover", "iii", "X-1", "X-2", "Z"}}},
        // All its pages print black: they all go to the black file.
        {page_option::black_white, "", {front}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.option));
        page_tool_settings settings;
        settings.option = r.option;
        settings.pages = r.pages;
        const auto run = pagetools_test::run_told(mergix::page_tool_job(settings, {q(f)}), {true});
        // The outputs with pages (the black-and-white split has no colour pages to write).
        strings outputs;
        for (const QString& o : run.result.outputs) {
            EXPECT_TRUE(pdftest::qpdf_clean(o.toStdString()));
            if (combine_test::pages_of(o.toStdString()) > 0) {
                outputs.push_back(o.toStdString());
            }
        }
        ASSERT_EQ(outputs.size(), r.expected.size()) << run.told.join('\n').toStdString();
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            EXPECT_EQ(page_labels(outputs[i]), r.expected[i]) << outputs[i];
        }
    }
}

TEST(PageLabels, TheOrientationSplitKeepsTheLabelsOfThePagesItTurns) {
    pagetools_test::clean_test_folder();
    // Page 2 is turned by its /Rotate, so it shows as a landscape page and is laid out upright.
    std::vector<pdftest::PageSpec> pages(3);
    pages[1].rotate = 90;
    const std::string in = pdftest::pages_pdf("O.pdf", pages);
    pdftest::set_page_labels(in, "<< /Nums [0 << /S /A /P (Plate ) >>] >>");
    page_tool_settings settings;
    settings.option = page_option::split;
    settings.pages = "PL";
    const auto run = pagetools_test::run_told(mergix::page_tool_job(settings, {q(in)}));
    expect_clean(run.result);
    ASSERT_EQ(run.result.outputs.size(), 2);
    EXPECT_EQ(page_labels(run.result.outputs[0].toStdString()), (strings{"Plate A", "Plate C"}));
    EXPECT_EQ(page_labels(run.result.outputs[1].toStdString()), (strings{"Plate B"}));
}

TEST(PageLabels, BlankPagesGetNumbersNoOtherPageShowsAndFilesWithoutLabelsStayWithout) {
    pagetools_test::clean_test_folder();
    const auto f = front_matter("F.pdf");
    // i, ii, then 1 to 5 after the front matter.
    const auto b = labelled("B.pdf", "B", 7);
    pdftest::set_page_labels(b, "<< /Nums [0 << /S /r >> 2 << /S /D >>] >>");
    const auto u = labelled("U.pdf", "U", 3);
    mergix::blank_page_settings s;
    s.fblanks = "1";
    s.ablanks = "1";
    s.pg_after = "3";
    const auto run = pagetools_test::run_told(mergix::blank_page_job(s, {q(f), q(b), q(u)}));
    expect_clean(run.result);
    ASSERT_EQ(run.result.outputs.size(), 3);
    // By their place in the output, which no page of F shows.
    EXPECT_EQ(page_labels(run.result.outputs[0].toStdString()),
              (strings{"1", "i", "ii", "iii", "5", "X-1", "X-2", "Z", "AA", "Cover"}));
    // Places 1 and 5 are labels of B's pages: the blank pages are numbered on from its last, 5.
    EXPECT_EQ(page_labels(run.result.outputs[1].toStdString()),
              (strings{"6", "i", "ii", "1", "7", "2", "3", "4", "5"}));
    // No /PageLabels at all: a viewer numbers the pages as before.
    EXPECT_EQ(page_labels(run.result.outputs[2].toStdString()), strings(5, ""));
}

TEST(PageLabels, DamagedLabelTreesLeaveThePagesNumbered) {
    pagetools_test::clean_test_folder();
    struct row {
        const char* what;
        std::string tree;
        strings nodes;
        strings expected;
    };
    const std::vector<row> rows = {
        {"kids that loop", "<< /Kids [#1] >>", {"<< /Kids [#1] >>"}, {"", "", ""}},
        {"keys out of order and past the end",
         "<< /Nums [2 << /S /r >> 0 << /S /D /St -4 >> 9 << /S /A >>] >>",
         {},
         {"1", "2", "i"}},
        {"a range that is no dictionary", "<< /Nums [0 (x) 1 << /S /Q /P (p) >>] >>", {}, {"1", "p", "p"}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto in = labelled("D.pdf", "D", 3);
        pdftest::set_page_labels(in, r.tree, r.nodes);
        page_tool_settings settings;
        settings.option = page_option::select;
        settings.pages = "1-3";
        const auto run = pagetools_test::run_told(mergix::page_tool_job(settings, {q(in)}));
        expect_clean(run.result);
        EXPECT_EQ(page_labels(run.result.outputs.front().toStdString()), r.expected);
    }
}

TEST(Outlines, InsertAndReplaceKeepTheTargetsEntriesToThePagesThatStay) {
    const auto t = labelled("T.pdf", "T", 6);
    pdftest::set_outline(t, {{"One", 1, {{"Two", 2, {}}}},
                             {"Three", 3, {}},
                             {"Four", 4, {{"Five", 5, {}}, {"Six", 6, {}}}},
                             {"Five", 5, {}},
                             {"Nowhere", 0, {}}});
    const auto s = labelled("S.pdf", "S", 2);
    pdftest::set_outline(s, {{"S one", 1, {{"S two", 2, {}}}}});
    combine_settings insert = op(combine_operation::insert);
    insert.after = "4";
    combine_settings replace = op(combine_operation::replace);
    replace.replace_page = "4-5";
    combine_settings twice = op(combine_operation::replace);
    twice.replace_page = "5-3"; // T1 ... T4, S, T4 ... T6: the entry to page 4 goes to its first copy
    struct row {
        const char* what;
        combine_settings settings;
        std::string expected;
    };
    const std::vector<row> rows = {
        {"insert", insert, "One:1 [Two:2] Three:3 Four:4 [Five:7 Six:8] S one:5 [S two:6] Five:7"},
        // Four's page is gone, but Six stays below it; the second Five and the entry to no page go.
        {"replace", replace, "One:1 [Two:2] Three:3 S one:4 [S two:5] Four:0 [Six:6]"},
        {"replace 5-3", twice, "One:1 [Two:2] Three:3 Four:4 [Five:8 Six:9] S one:5 [S two:6] Five:8"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto run = combine_test::run(mergix::combine_job(r.settings, {q(t), q(s)}));
        expect_clean(run.result);
        EXPECT_EQ(pdftest::outline_text(run.result.outputs.front().toStdString()), r.expected);
    }
    // Combine keeps each file's entries whole, one file after the other.
    const auto run = combine_test::run(mergix::combine_job(op(combine_operation::combine), {q(s), q(t)}));
    expect_clean(run.result);
    EXPECT_EQ(pdftest::outline_text(run.result.outputs.front().toStdString()),
              "S one:1 [S two:2] One:3 [Two:4] Three:5 Four:6 [Five:7 Six:8] Five:7 Nowhere:0");
}

TEST(Outlines, DeletingPagesKeepsTheEntriesToThePagesThatStay) {
    pagetools_test::clean_test_folder();
    const auto in = labelled("in.pdf", "P", 6);
    pdftest::set_outline(
        in,
        {{"One", 1, {{"Two", 2, {}}}}, {"Three", 3, {{"Four", 4, {}}}}, {"Five", 5, {}}, {"Nowhere", 0, {}}});
    mergix::page_tool_settings settings;
    settings.option = mergix::page_option::remove;
    settings.pages = "2,3,5";
    const auto run = pagetools_test::run_told(mergix::page_tool_job(settings, {q(in)}));
    ASSERT_TRUE(run.result.ok) << run.told.join("|").toStdString();
    const std::string out = run.result.outputs.front().toStdString();
    EXPECT_TRUE(pdftest::qpdf_clean(out));
    EXPECT_EQ(pagetools_test::page_labels(out), "1,4,6");
    // Two and Five go with their pages; Three's page is gone, but Four stays below it.
    EXPECT_EQ(pdftest::outline_text(out), "One:1 Three:0 [Four:2]");
}

// Each entry's title with its /Count where it has entries below it ("Part:3 [Ch1:1 [S1] Ch2:-1 [S2]]"),
// after the root's /Count.
std::string outline_counts(const std::string& path) {
    QPDF pdf;
    pdf.processFile(path.c_str());
    std::function<std::string(QPDFObjectHandle)> list = [&](QPDFObjectHandle parent) {
        std::string out;
        for (QPDFObjectHandle item = parent.getKey("/First"); item.isDictionary();
             item = item.getKey("/Next")) {
            out += (out.empty() ? "" : " ") + item.getKey("/Title").getUTF8Value();
            if (item.getKey("/First").isDictionary()) {
                out += ":" + std::to_string(item.getKey("/Count").getIntValue()) + " [" + list(item) + "]";
            }
        }
        return out;
    };
    QPDFObjectHandle root = pdf.getRoot().getKey("/Outlines");
    return std::to_string(root.getKey("/Count").getIntValue()) + " " + list(root);
}

TEST(Outlines, CountsTellHowManyEntriesAViewerShowsOpenAndClosed) {
    const auto t = labelled("T.pdf", "T", 6);
    pdftest::set_outline(
        t, {{"Part", 1, {{"Ch1", 2, {{"S1", 3, {}}}}, {"Ch2", 4, {{"S2", 5, {}}}}}}, {"End", 6, {}}});
    {
        // Ch2 shown closed.
        QPDF pdf;
        pdf.processFile(t.c_str());
        QPDFObjectHandle ch2 = pdf.getRoot().getKey("/Outlines").getKey("/First").getKey("/Last");
        ch2.replaceKey("/Count", QPDFObjectHandle::newInteger(-1));
        QPDFWriter w(pdf, (t + ".tmp").c_str());
        w.write();
        std::filesystem::rename(t + ".tmp", t);
    }
    const auto s = labelled("S.pdf", "S", 2);
    pdftest::set_outline(s, {{"S one", 1, {{"S two", 2, {}}}}});
    combine_settings insert = op(combine_operation::insert);
    insert.after = "6";
    for (const combine_settings& settings : {insert, op(combine_operation::combine)}) {
        const auto run = combine_test::run(mergix::combine_job(settings, {q(t), q(s)}));
        expect_clean(run.result);
        // Part shows Ch1, S1 and the closed Ch2; the root Part and its three, End, S one and S two.
        EXPECT_EQ(outline_counts(run.result.outputs.front().toStdString()),
                  "7 Part:3 [Ch1:1 [S1] Ch2:-1 [S2]] End S one:1 [S two]");
    }
}

// An input whose owner password forbids printing and changes, opened with the empty user password.
std::string locked(const std::string& name, const std::string& permissions) {
    const std::string plain = labelled("plain-" + name, "L", 2);
    const std::string path = mergix_test::output_path(name);
    const auto r = pdftest::run("qpdf --encrypt '' owner 256 " + permissions + " -- " +
                                pdftest::quoted(plain) + " " + pdftest::quoted(path));
    EXPECT_EQ(r.code, 0) << r.output;
    return path;
}

TEST(Permissions, EveryToolThatCopiesPagesTellsOfTheRestrictionsItsOutputDoesNotCarry) {
    pagetools_test::clean_test_folder();
    const auto l = locked("locked.pdf", "--print=none --modify=none");
    const auto c = locked("nocopy.pdf", "--extract=n");
    const auto a = labelled("A.pdf", "A", 2);
    const QString one = QStringLiteral("The owner password of locked.pdf forbids printing and changes; the "
                                       "pages copied from it carry no such "
                                       "restriction.");
    {
        const auto run = combine_test::run(mergix::combine_job(op(combine_operation::combine), {q(a), q(l)}));
        expect_clean(run.result);
        EXPECT_EQ(run.result.message, "2 PDFs combined in A_Combined.pdf. " + one);
        // The output is not encrypted, and nothing is lost of the pages.
        EXPECT_EQ(pdftest::run("qpdf --show-encryption " +
                               pdftest::quoted(run.result.outputs.front().toStdString()))
                      .output.find("File is not encrypted"),
                  0u);
        EXPECT_EQ(combine_test::labels(run.result.outputs.front().toStdString()),
                  (strings{"A1", "A2", "L1", "L2"}));
    }
    {
        const auto run =
            combine_test::run(mergix::combine_job(op(combine_operation::combine), {q(l), q(c), q(l)}));
        expect_clean(run.result);
        EXPECT_EQ(
            run.result.message,
            "3 PDFs combined in locked_Combined.pdf. The owner password of locked.pdf forbids printing and "
            "changes; the owner password of nocopy.pdf forbids copying; the pages copied from them carry no "
            "such restriction.");
    }
    {
        // Printing at low quality is allowed: the sentence says what is not.
        const auto low = locked("low.pdf", "--print=low");
        const auto run =
            combine_test::run(mergix::combine_job(op(combine_operation::combine), {q(a), q(low)}));
        expect_clean(run.result);
        EXPECT_EQ(run.result.message,
                  "2 PDFs combined in A_Combined.pdf. The owner password of low.pdf forbids "
                  "printing at full quality; the pages copied from it carry no such "
                  "restriction.");
    }
    {
        // Laid out on new pages by the join.
        combine_settings join = op(combine_operation::join);
        const auto run = combine_test::run(mergix::combine_job(join, {q(l), q(labelled("one.pdf", "O", 1))}));
        expect_clean(run.result);
        EXPECT_TRUE(run.result.message.endsWith(one)) << run.result.message.toStdString();
    }
    {
        // A batch tool tells it with the file's own message.
        page_tool_settings settings;
        settings.option = page_option::odd;
        const auto run = pagetools_test::run_told(mergix::page_tool_job(settings, {q(a), q(l)}));
        ASSERT_TRUE(run.result.ok);
        EXPECT_EQ(run.told, (QStringList{"A.pdf created with odd pages.",
                                         "locked.pdf created with odd pages. " + one}));
    }
}

} // namespace

// An outline whose last entry's /Next leads back to the first (qpdf lists its four entries), and one whose
// entry's /First leads back to it: combine, insert and delete keep each entry once, stopping at the first
// seen again, and say that the file was repaired.
TEST(Outlines, AnOutlineThatLoopsKeepsEachEntryOnceAndIsToldAsARepair) {
    const auto looped = [](const std::string& name, bool through_kid) {
        const auto path = labelled(name, "L", 4);
        pdftest::set_outline(
            path, {{"One", 1, {}}, {"Two", 2, {}}, {"Three", 3, {}}, {"Four", 4, {{"Five", 4, {}}}}});
        QPDF pdf;
        pdf.processFile(path.c_str());
        QPDFObjectHandle root = pdf.getRoot().getKey("/Outlines");
        QPDFObjectHandle last = root.getKey("/Last");
        if (through_kid)
            last.getKey("/First").replaceKey("/First", last);
        else
            last.replaceKey("/Next", root.getKey("/First"));
        const std::string out = path + ".tmp";
        QPDFWriter w(pdf, out.c_str());
        w.write();
        std::filesystem::rename(out, path);
        return path;
    };
    const auto sibling = looped("sibling.pdf", false);
    EXPECT_EQ(pdftest::outline_text(sibling), "One:1 Two:2 Three:3 Four:4 [Five:4]");
    const auto kid = looped("kid.pdf", true);
    const auto s = labelled("S.pdf", "S", 2);
    combine_settings insert = op(combine_operation::insert);
    insert.after = "2";
    page_tool_settings remove;
    remove.option = page_option::remove;
    remove.pages = "2";
    for (const std::string& in : {sibling, kid}) {
        const std::string name = std::filesystem::path(in).filename().string();
        SCOPED_TRACE(name);
        struct row {
            const char* what;
            mergix::job job;
            std::string expected;
        };
        const std::vector<row> rows = {
            {"combine", mergix::combine_job(op(combine_operation::combine), {q(in), q(s)}),
             "One:1 Two:2 Three:3 Four:4 [Five:4]"},
            {"insert", mergix::combine_job(insert, {q(in), q(s)}), "One:1 Two:2 Three:5 Four:6 [Five:6]"},
            {"delete", mergix::page_tool_job(remove, {q(in)}), "One:1 Three:2 Four:3 [Five:3]"},
        };
        for (const row& r : rows) {
            SCOPED_TRACE(r.what);
            const auto run = pagetools_test::run_told(r.job);
            expect_clean(run.result);
            EXPECT_EQ(pdftest::outline_text(run.result.outputs.front().toStdString()), r.expected);
            const QString told = run.told.join(" | ") + " | " + run.result.message;
            EXPECT_TRUE(told.contains(QString::fromStdString(name + " was damaged and has been repaired")))
                << told.toStdString();
        }
    }
}
