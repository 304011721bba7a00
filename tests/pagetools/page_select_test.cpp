// Selecting, reordering and deleting pages: every mode's sequence checked on the written PDF by the labels
// of its pages, with the messages the user reads, and the refusals that write nothing.
#include "page_tools_fixture.h"
#include "pagetools/page_tool_job.h"
#include "pdf/named_links.h"

#include <QFile>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace mergix;
using namespace pagetools_test;

namespace {

// One row of the sequence table. Exactly one of labels and refusal is filled: the loop below looks
// at labels alone, so an empty string there means the run must fail with the refusal text and
// leave no output.
struct sequence_case {
    page_option option;
    int pages;            // of the input
    const char* list;     // the page field
    const char* sections; // inter_pages
    // With this set, select works in pairs of an odd page and the even page after it. "3,8,4" of
    // 10 gives 3,4,7,8: 3 brings 4, 8 brings 7, and the later 4 adds nothing because its pair is
    // already out. An odd last page is paired with a blank, read back as "-", so "9" of 9 gives
    // "9,-".
    bool back;
    // Used by the interleave rows: the last page follows every other page, so 5 pages give
    // 1,5,2,5,3,5,4,5. A single page has no other page to go with, and the run is refused.
    bool last_page;
    const char* labels;  // of the output, or "" when refused
    const char* refusal; // the message before "Unable to ..."
};

// Gives the ending that the output's name takes in place of the input's ".pdf". A mode added to
// the table needs a case here and in the two functions below, since their default is an empty
// string and the expected name or message would then be wrong.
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

// The text starts with a space because the caller appends it directly to the input's file name, as
// in "in6.pdf created with even pages."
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

// The second of the two messages of a refused run. It ends with a space because the file name is
// appended to it, the reverse of done_text.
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
    // Calendar with one section takes pages from both ends inwards: 1,12,2,11 and so on. With two
    // sections it does the same with pairs: 1,2 then 11,12 then 3,4 then 9,10; for 10 pages the
    // middle pair 5,6 comes last on its own. Interleave cuts the input into as many equal runs as
    // there are sections and takes one page of each in turn: 12 pages in 3 runs start at 1, 5 and
    // 9, giving 1,5,9,2,6,10. Ten pages do not divide by 3 and are refused, as are a zero and an
    // empty field.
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
    // Input paths by page count, so rows with the same count share one file. The job must
    // therefore leave its input unchanged, or later rows would read different pages.
    std::map<int, std::string> inputs;
    for (const sequence_case& c : cases) {
        SCOPED_TRACE(std::string(suffix_of(c.option)) + " " + std::to_string(c.pages) + " '" + c.list +
                     "' S=" + c.sections);
        if (!inputs.count(c.pages)) {
            inputs[c.pages] = pdftest::labels_pdf("in" + std::to_string(c.pages) + ".pdf", c.pages);
        }
        // The last four characters, ".pdf", are cut off before the suffix goes on: in6.pdf with
        // remove becomes in6_Deleted.pdf.
        const std::string in = inputs[c.pages];
        const std::string out = in.substr(0, in.size() - 4) + suffix_of(c.option);
        // Rows with the same mode and page count write to the same name. Without this,
        // in9_Selected.pdf from the row "9,2" would still be there when "10" is refused, and the
        // check that no file exists would fail.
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
            // The whole list is compared, so an additional message, such as one about a repair,
            // fails the row too.
            EXPECT_EQ(r.told, QStringList{name + done_text(c.option)});
            EXPECT_EQ(page_labels(out), c.labels);
            EXPECT_TRUE(pdftest::qpdf_clean(out));
        } else {
            // The reason comes first and the "Unable to" line second; the order is part of the
            // check.
            EXPECT_EQ(r.told, (QStringList{c.refusal, failed_text(c.option) + name}));
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }
}

// Page 3 is landscape and is the last, odd page, so its back has to be made up. "3,1" gives page
// 3, its blank, then pages 1 and 2: two sizes of 842 x 595 followed by two of 612 x 792. A blank
// of a fixed size, or one sized after page 1, would show in the second place.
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
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the job opens it.
    std::ofstream(b) << "not a pdf";
    const std::string c = pdftest::labels_pdf("c.pdf", 3);
    page_tool_settings settings;
    settings.option = page_option::even;
    // The unreadable file stands between two good ones, so c.pdf shows that the batch went on, and
    // a.pdf that its output stayed in place.
    const told_run r = run_told(page_tool_job(settings, {q(a), q(b), q(c)}));
    // Four messages for three files: b.pdf gives two, the reason and the "Unable to" line, in its
    // place between the others.
    EXPECT_EQ(r.told,
              (QStringList{"a.pdf created with even pages.", "b.pdf is not a PDF file.",
                           "Unable to extract Even pages in b.pdf", "c.pdf created with even pages."}));
    EXPECT_EQ(page_labels(mergix_test::output_path("a_Even.pdf")), "2,4");
    EXPECT_EQ(page_labels(mergix_test::output_path("c_Even.pdf")), "2");
    EXPECT_FALSE(std::filesystem::exists(mergix_test::output_path("b_Even.pdf")));
    // Only the files written are counted as outputs; b.pdf adds no entry.
    EXPECT_EQ(r.result.outputs.size(), 2);
}

TEST(PageSelect, LinksToNamedDestinationsGoToTheSelectedPages) {
    clean_test_folder();
    const std::string in = pdftest::named_links_pdf(mergix_test::output_path("named.pdf"));
    // Selecting "3,1" both drops page 2 and changes the order, so a link has to follow its page to
    // a new position and cannot keep the old page number.
    const told_run r = run_told(page_tool_job({.option = page_option::select, .pages = "3,1"}, {q(in)}));
    EXPECT_EQ(
        r.told,
        QStringList{"named.pdf created with selected pages. Links of named.pdf to pages the output does "
                    "not hold go nowhere and show no border."});
    const std::string out = mergix_test::output_path("named_Selected.pdf");
    // An assertion and not an expectation, because the link check below reads the same file and
    // would say little about a broken one.
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    // N3 N1: the link to N2 goes nowhere, those to N3 go to the first page.
    EXPECT_EQ(pdftest::link_pages(out), (std::vector<std::vector<int>>{{}, {0, 1, 1, 0}}));
}

// Names are told apart by their bytes, and found however the name tree is sorted; a tree that readers who
// look names up in order would not follow is named as repaired.
TEST(PageSelect, LinksByNameFindTheirPagesByTheNamesBytesInEveryTreeShape) {
    using pages = std::vector<std::vector<int>>;
    // One shape of name tree with the text it adds to the success message. That text starts with a
    // space because it is appended to a finished sentence.
    struct row {
        pdftest::name_tree_shape shape;
        const char* repaired; // what the message adds
    };
    for (const row& c :
         {row{pdftest::name_tree_shape::sorted, ""},
          row{pdftest::name_tree_shape::unsorted, " The file N.pdf was damaged and has been repaired."},
          row{pdftest::name_tree_shape::wrong_limits,
              " The file N.pdf was damaged and has been repaired."}}) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        // Each shape uses the same file names, so the folder is emptied on every pass and an
        // output of the previous shape cannot be taken for this one's.
        clean_test_folder();
        const std::string in = pdftest::byte_names_pdf(mergix_test::output_path("N.pdf"), c.shape);
        const told_run selected =
            run_told(page_tool_job({.option = page_option::select, .pages = "1-6"}, {q(in)}));
        EXPECT_EQ(selected.told, QStringList{"N.pdf created with selected pages." + QString(c.repaired)});
        // One inner list per output page, holding the target of each of its links, counted from 1.
        // All six pages are kept in order here, so the five links on page 1 still lead to pages 2
        // to 6.
        EXPECT_EQ(pdftest::link_pages(mergix_test::output_path("N_Selected.pdf")),
                  (pages{{2, 3, 4, 5, 6}, {}, {}, {}, {}, {}}));
        const told_run split = run_told(page_tool_job({.option = page_option::split, .pages = "3"}, {q(in)}));
        // Stops here when the split failed, and prints its messages, since the checks below open a
        // file that the split has to write.
        ASSERT_TRUE(split.result.ok) << split.told.join('\n').toStdString();
        // Looks for the sentence anywhere in the joined messages and ignores case, as the message
        // may start it with a capital letter.
        EXPECT_TRUE(split.told.join('\n').contains(
            "links of N.pdf to pages the output does not hold go nowhere and show no border.",
            Qt::CaseInsensitive))
            << split.told.join('\n').toStdString();
        const std::string first = mergix_test::output_path("Pages from N/N_1-3.pdf");
        // This part holds pages 1 to 3, so the links to 2 and 3 keep their targets, while those to
        // 4, 5 and 6 read as 0, which stands for a link that goes nowhere.
        EXPECT_EQ(pdftest::link_pages(first), (pages{{2, 3, 0, 0, 0}, {}, {}}));
        // The links that go nowhere show no border; those that go somewhere keep theirs.
        QPDF read;
        // The page and link handles below refer to objects of this QPDF, so it has to live as long
        // as they are used.
        read.processFile(first.c_str());
        std::vector<std::string> borders;
        QPDFObjectHandle page = read.getAllPages()[0];
        for (auto& link : page.getKey("/Annots").aitems()) {
            // A key that is absent reads as a null object. "null" therefore means that the link
            // has no /Border entry, and PDF viewers then use the default border of width 1; "[ 0 0
            // 0 ]" is a border of width zero.
            borders.push_back(link.getKey("/Border").unparse());
        }
        // The order matches the targets above: two links that lead to a page, then three that do
        // not.
        EXPECT_EQ(borders, (std::vector<std::string>{"null", "null", "[ 0 0 0 ]", "[ 0 0 0 ]", "[ 0 0 0 ]"}));
    }
}

namespace {

// A page tree of pages labelled "P1", "P2", ... as a test lays it out: object 1 the catalog, 2 the root
// node, 3 the font the pages share.
struct page_tree {
    // Object n is stored at index n - 1. The second slot stays empty until kids(2, ...) fills in
    // the root, so each tree has to make that call before write().
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    static std::string ref(int object) { return std::to_string(object) + " 0 R"; }
    // Adds two objects, the content stream and then the page dictionary, and returns the number of
    // the dictionary. In a new tree the first page gets content 4 and page 5, the second 6 and 7.
    // The extra entries go into the dictionary as they are, so a test can pass text that does not
    // parse.
    int page(int label, int parent, const std::string& entries = "") {
        objects.push_back(pdftest::stream("BT /F1 48 Tf 72 600 Td (P" + std::to_string(label) + ") Tj ET"));
        // The size is read while this string is built, before the dictionary is added, so it is
        // still the number of the content stream pushed just above.
        objects.push_back("<< /Type /Page /Parent " + ref(parent) +
                          " /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                          ref(static_cast<int>(objects.size())) + entries + " >>");
        return static_cast<int>(objects.size());
    }
    // Reserves an object number with an empty body. Pages name their parent when they are made, so
    // an inner node needs its number before its children exist; kids() writes the body later.
    int node() {
        objects.emplace_back();
        return static_cast<int>(objects.size());
    }
    // Writes the dictionary of a node reserved earlier. A parent of 0 leaves out /Parent, as the
    // root needs, and an empty type leaves out /Type. The list is not checked, which lets a test
    // name a page twice or point back to an ancestor.
    void kids(int node, int parent, const std::vector<int>& list, const std::string& type = " /Type /Pages") {
        std::string text = "<<" + type + " /Kids [";
        for (const int kid : list)
            text += ref(kid) + " ";
        text += "] /Count " + std::to_string(list.size());
        if (parent)
            text += " /Parent " + ref(parent);
        objects[static_cast<std::size_t>(node - 1)] = text + " >>";
    }
    std::string write(const std::string& name) const {
        const std::string path = mergix_test::output_path(name);
        pdftest::write_raw_pdf(path, objects);
        return path;
    }
};

// Four pages straight under the root.
page_tree flat_tree() {
    // Contents and pages alternate from object 4 on, so P1 to P4 are objects 5, 7, 9 and 11. The
    // offset_off case relies on P2 being object 7.
    page_tree t;
    std::vector<int> kids;
    for (int p = 1; p <= 4; ++p)
        kids.push_back(t.page(p, 2));
    t.kids(2, 0, kids);
    return t;
}

// Root [P1 P2 P3] with `entries` added to P2's dictionary.
page_tree three_pages(const std::string& second) {
    page_tree t;
    // The declarators are evaluated from left to right, so the pages are numbered in label order.
    // Only P2 gets the extra entries, which leaves P1 and P3 sound when that text is damaged.
    const int a = t.page(1, 2), b = t.page(2, 2, second), c = t.page(3, 2);
    t.kids(2, 0, {a, b, c});
    return t;
}

// Changes the first match only. The function returns void because ASSERT_NE needs that, and a
// failed assertion leaves this function but not its caller, which goes on with the text unchanged.
void replace_once(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

struct tree_case {
    const char* name;
    // The argument is a bare file name such as "flat.pdf"; the makers pass it to write() or
    // output_path(), which put it in the output folder.
    std::function<std::string(const std::string& path)> make; // writes the input, returns its path
    const char* pages;                                        // the page field
    const char* labels;                                       // of the output
    // QString::arg replaces each occurrence of %1, so the repair text, which names the file twice,
    // needs only one call.
    QStringList told;                                         // %1 stands for the input's name
};

} // namespace

// Trees as files come: sound ones, and the ones whose pages or nodes are listed twice, loop, sit in an object
// stream, lie at an offset the cross-reference does not give, or cannot be read. Each gives the pages its
// tree lists, in its order, and says when the file was mended.
TEST(PageSelect, EveryShapeOfPageTreeGivesItsPagesInOrder) {
    clean_test_folder();
    const QString done = QStringLiteral("%1 created with selected pages.");
    const QString repaired = done + QStringLiteral(" The file %1 was damaged and has been repaired.");
    // The case name is also the stem of the input file and of its output, so names must be unique
    // and valid in a file name.
    const tree_case cases[] = {
        {"flat", [](const std::string& p) { return flat_tree().write(p); }, "4,1,2", "4,1,2", {done}},
        {"nested",
         [](const std::string& p) {
             page_tree t;
             // Three inner nodes, with c inside b, put the pages at different depths. Walking the
             // kids in order gives P1 and P2 from a, then P3 from the root, then P4 through b and
             // c, so "4,1-3" has to give 4,1,2,3.
             const int a = t.node(), b = t.node(), c = t.node();
             const int p1 = t.page(1, a), p2 = t.page(2, a), p3 = t.page(3, 2), p4 = t.page(4, c);
             t.kids(2, 0, {a, p3, b});
             t.kids(a, 2, {p1, p2});
             t.kids(b, 2, {c});
             t.kids(c, b, {p4});
             return t.write(p);
         },
         "4,1-3",
         "4,1,2,3",
         {done}},
        {"node_untyped",
         [](const std::string& p) {
             page_tree t;
             const int a = t.node(), p1 = t.page(1, a), p2 = t.page(2, 2);
             t.kids(2, 0, {a, p2});
             // The empty type leaves this node without /Type. Its page must still be found, and
             // the message must mention a repair.
             t.kids(a, 2, {p1}, "");
             return t.write(p);
         },
         "2,1",
         "2,1",
         {repaired}},
        {"page_listed_twice",
         [](const std::string& p) {
             page_tree t;
             const int p1 = t.page(1, 2), p2 = t.page(2, 2);
             // The tree lists three pages, the third being P1 again. Page 3 of the field is that
             // second listing, so "3,2" gives the labels 1,2.
             t.kids(2, 0, {p1, p2, p1});
             return t.write(p);
         },
         "3,2",
         "1,2",
         {repaired}},
        {"node_loop",
         [](const std::string& p) {
             page_tree t;
             const int a = t.node(), p1 = t.page(1, a), p2 = t.page(2, 2);
             t.kids(2, 0, {a, p2});
             // The node lists object 2, the root, among its own kids. A walk that does not notice
             // this would never end; P1 and P2 are expected once each.
             t.kids(a, 2, {p1, 2});
             return t.write(p);
         },
         "1-2",
         "1,2",
         {repaired}},
        {"literal_string",
         [](const std::string& p) { return three_pages(" /PieceInfo << /A (x) >>").write(p); },
         "3,2",
         "3,2",
         {done}},
        {"object_streams",
         [](const std::string& p) {
             // qpdf reads one file and writes another, so the plain tree goes under a different
             // name and the converted file takes the name that the expected message holds.
             const std::string plain = flat_tree().write("plain_" + p);
             const std::string path = mergix_test::output_path(p);
             pdftest::run("qpdf --object-streams=generate " + pdftest::quoted(plain) + " " +
                          pdftest::quoted(path));
             return path;
         },
         "4,1,2",
         "4,1,2",
         {done}},
        {"offset_off",
         [](const std::string& p) {
             const std::string path = flat_tree().write(p);
             // The bytes are edited in place. Both offsets are printed with ten digits, so the new
             // row is as long as the old one and everything after it stays at its offset.
             std::string bytes = pdftest::read_file(path);
             // Page 2 is object 7: its cross-reference row points one byte into its "7 0 obj".
             const std::size_t at = bytes.find("\n7 0 obj") + 1;
             char row[32];
             std::snprintf(row, sizeof row, "%010zu 00000 n \n", at);
             char off[32];
             std::snprintf(off, sizeof off, "%010zu 00000 n \n", at + 1);
             replace_once(bytes, row, off);
             // Binary mode keeps line ends from being translated, which would shift the offsets,
             // and the temporary stream closes the file before the path is returned.
             std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
             return path;
         },
         "4,1,2",
         "4,1,2",
         {repaired}},
        {"damaged_page_unselected",
         [](const std::string& p) { return three_pages(" /PieceInfo << /A (1 >>").write(p); },
         "3,1",
         "3,1",
         {repaired}},
        // A page dictionary that cannot be read goes out as a page without content.
        {"damaged_page_selected",
         [](const std::string& p) { return three_pages(" /PieceInfo << /A (1 >>").write(p); },
         "2",
         "-",
         {repaired}},
        {"larger_than_held",
         [](const std::string& p) {
             page_tree t = flat_tree();
             // Adds a stream of 33 MiB, 34,603,008 spaces, that no page refers to. The pages and
             // the message have to be the same as for the flat tree, with no mention of a repair.
             t.objects.push_back(pdftest::stream(std::string(std::size_t(33) << 20, ' ')));
             return t.write(p);
         },
         "4,1,2",
         "4,1,2",
         {done}},
    };
    for (const tree_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = c.make(std::string(c.name) + ".pdf");
        const QString name = QString::fromStdString(std::string(c.name) + ".pdf");
        const told_run r =
            run_told(page_tool_job({.option = page_option::select, .pages = c.pages}, {q(in)}));
        QStringList told;
        // Puts the file name into each expected message. The full list is compared below, so a
        // repair notice fails a sound tree, and its absence fails a damaged one.
        for (const QString& t : c.told)
            told << t.arg(name);
        EXPECT_EQ(r.told, told);
        const std::string out = mergix_test::output_path(std::string(c.name) + "_Selected.pdf");
        EXPECT_EQ(page_labels(out), c.labels);
        EXPECT_TRUE(pdftest::qpdf_clean(out));
    }
}
