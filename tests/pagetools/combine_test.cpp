// The combine tool's operations on small labelled PDFs: page order, names, messages, blank pages, boxes,
// rotation, form fields and links, and the refusals; every output re-read with poppler and qpdf.
#include "combine_fixtures.h"
#include "pagetools/combine.h"
#include "pdf/named_links.h"
#include "print/frame_fixtures.h"
#include "support/small_disk.h"

#include <QFileInfo>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <random>

namespace {

using namespace combine_test;
using mergix::combine_operation;
using mergix::combine_settings;

// Only the operation is set; the other fields keep their defaults until a test fills in what it
// needs, such as add_blank, multiples, after or replace_page.
combine_settings op(combine_operation o) {
    combine_settings s;
    s.operation = o;
    return s;
}

// The expected path comes from combine_output itself, so the tests look for an output where the
// job puts it: beside the input it is named after, with the suffix, extension included, in place
// of ".pdf".
std::string out_of(const std::string& input, const std::string& suffix) {
    return mergix::combine_output(q(input), QString::fromStdString(suffix)).toStdString();
}

// Every output of a finished job passes qpdf --check.
void expect_clean(const mergix::job_result& r) {
    // A result without outputs passes here with nothing checked, so callers assert the result or
    // the page labels as well.
    for (const QString& o : r.outputs) {
        EXPECT_TRUE(pdftest::qpdf_clean(o.toStdString()));
    }
}

// The first file is listed twice and the second lies in another folder. The output takes its name
// from the first entry, and the message counts entries, not different files: A, B, A gives 3.
TEST(Combine, AppendsEveryFileInListOrder) {
    const auto a = labelled("A.pdf", "A", 3);
    const auto b = labelled("sub/B.pdf", "B", 2);
    const auto r = run(mergix::combine_job(op(combine_operation::combine), files({a, b, a})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    EXPECT_EQ(r.result.message, "3 PDFs combined in A_Combined.pdf");
    const auto out = out_of(a, "_Combined.pdf");
    EXPECT_EQ(r.result.outputs, QStringList{q(out)});
    EXPECT_EQ(labels(out), words("A1 A2 A3 B1 B2 A1 A2 A3"));
    expect_clean(r.result);
}

TEST(Combine, FillsEachInputUpToTheMultiple) {
    struct row {
        // The multiple as the user would type it, so it may be empty, a decimal or no number at
        // all.
        std::string multiples;
        std::vector<int> counts;
        // The page labels in order; words() turns each "_" into the empty text that a blank page
        // reads as.
        std::string expected;
    };
    // Each input is filled on its own, not the output as a whole. With 4, the 5 pages of C get 3
    // blanks to reach 8, the 8 of D get none and the 1 of E gets 3, 20 pages in all. "3.7" is cut
    // to 3, so 2 pages get one blank; rounding to 4 would give two. The values 1, 0, empty and "x"
    // add nothing and are no error.
    const std::vector<row> rows = {
        {"4", {5, 8, 1}, "C1 C2 C3 C4 C5 _ _ _ D1 D2 D3 D4 D5 D6 D7 D8 E1 _ _ _"},
        {"2", {3, 3}, "C1 C2 C3 _ D1 D2 D3 _"},
        {"3.7", {2}, "C1 C2 _"},
        {"1", {3}, "C1 C2 C3"},
        {"0", {3}, "C1 C2 C3"},
        {"", {1, 1}, "C1 D1"},
        {"x", {1}, "C1"},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE("multiples " + rw.multiples);
        QStringList list;
        for (std::size_t i = 0; i < rw.counts.size(); ++i) {
            // The letter follows the position in the list, C for the first file, D for the second
            // and E for the third, which is what ties the counts of a row to its expected labels.
            const std::string prefix(1, static_cast<char>('C' + i));
            list << q(labelled(prefix + ".pdf", prefix, rw.counts[i]));
        }
        combine_settings s = op(combine_operation::combine);
        s.add_blank = true;
        s.multiples = QString::fromStdString(rw.multiples);
        // No answers are passed, so a question from the job would be answered No; padding has to
        // go through without one.
        const auto r = run(mergix::combine_job(s, list));
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        EXPECT_EQ(labels(r.result.outputs.front().toStdString()), words(rw.expected));
        expect_clean(r.result);
    }
}

TEST(Combine, BlankPagesTakeTheShownSizeOfTheLastPage) {
    // Last page: crop box 200 x 300 turned by 90; blanks are 300 x 200, unturned.
    const auto turned = labelled("turned.pdf", "T", 1, "[0 0 595 842]", "[10 10 210 310]", 90);
    // A crop box under 1 pt wide gives way to the media box.
    const auto thin = labelled("thin.pdf", "N", 1, "[0 0 400 500]", "[0 0 0.5 300]");
    combine_settings s = op(combine_operation::combine);
    s.add_blank = true;
    s.multiples = "2";
    // Two files of one page filled to a multiple of 2 give four pages: the turned page, its blank,
    // the thin page, its blank. So pages 2 and 4 are the ones to measure.
    const auto r = run(mergix::combine_job(s, files({turned, thin})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const auto out = r.result.outputs.front().toStdString();
    ASSERT_EQ(pages_of(out), 4);
    const page_info first = info(out, 1);
    EXPECT_EQ(first.rot, 90);
    EXPECT_NEAR(first.w, 200, 0.01); // kept as it was: crop box and rotation
    // The crop box runs from 10 to 210 and from 10 to 310, so it is 200 by 300; shown turned by 90
    // its sides swap. The blank has that shown size as its real size and needs no rotation of its
    // own.
    const page_info blank = info(out, 2);
    EXPECT_NEAR(blank.w, 300, 0.01);
    EXPECT_NEAR(blank.h, 200, 0.01);
    EXPECT_EQ(blank.rot, 0);
    // The blank after the thin page: its crop box is 0.5 pt wide, so the size comes from the 400
    // by 500 media box instead.
    const page_info media = info(out, 4);
    EXPECT_NEAR(media.w, 400, 0.01);
    EXPECT_NEAR(media.h, 500, 0.01);
    expect_clean(r.result);
}

TEST(Combine, PagesShowAsTheirSourcesDo) {
    // Turned and cropped pages, and pages whose media box comes from the page tree.
    const auto turned = labelled("turned.pdf", "T", 2, "[0 0 400 600]", "[20 30 380 560]", 270);
    std::vector<pdftest::PageSpec> specs(2);
    // The two pages differ in label and in the colour and place of a rectangle, blue at (100, 100)
    // and red at (200, 300), so a swapped, shifted or wrongly scaled page shows up in the pixel
    // comparison.
    specs[0].content = "BT /F1 30 Tf 40 40 Td (I1) Tj ET 0 0 1 rg 100 100 50 80 re f";
    specs[1].content = "BT /F1 30 Tf 40 40 Td (I2) Tj ET 1 0 0 rg 200 300 50 80 re f";
    const auto inherited = pdftest::pages_pdf("inherited.pdf", specs, "[0 0 300 500]");
    // Both files have two pages, so interleaving has no shorter file to ask about and the run
    // needs no answers.
    for (combine_operation o : {combine_operation::combine, combine_operation::interleave}) {
        const auto r = run(mergix::combine_job(op(o), files({turned, inherited})));
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        const auto out = r.result.outputs.front().toStdString();
        // The source page expected at each output position: file after file for combine, and in
        // turns, first pages before second pages, for interleave.
        const std::vector<std::pair<std::string, int>> sources =
            o == combine_operation::combine ? std::vector<std::pair<std::string, int>>{{turned, 1},
                                                                                       {turned, 2},
                                                                                       {inherited, 1},
                                                                                       {inherited, 2}}
                                            : std::vector<std::pair<std::string, int>>{
                                                  {turned, 1}, {inherited, 1}, {turned, 2}, {inherited, 2}};
        for (std::size_t i = 0; i < sources.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const auto expected = pdftest::render(sources[i].first, sources[i].second);
            const auto got = pdftest::render(out, static_cast<int>(i) + 1);
            // An empty picture would make the comparison below say nothing, so the source has to
            // have been rendered first.
            ASSERT_GT(expected.width, 0);
            // No tolerance: the copied page must give the very same pixels as its source.
            EXPECT_EQ(pdftest::mismatch(expected, got), 0.0);
        }
    }
}

TEST(Combine, RefusesAMultipleOutOfBounds) {
    const auto a = labelled("A.pdf", "A", 3);
    // One below the lower bound, one above the upper bound, and a number far past it. These are
    // refused, unlike the empty or unreadable text that another test shows to mean no filling.
    for (const char* m : {"-1", "1001", "99999999"}) {
        combine_settings s = op(combine_operation::combine);
        s.add_blank = true;
        s.multiples = m;
        const auto r = run(mergix::combine_job(s, files({a})));
        EXPECT_FALSE(r.result.ok) << m;
        EXPECT_EQ(r.result.message,
                  "Unable to combine PDFs: the page count multiple should be a number from 0 to 1000.");
        EXPECT_FALSE(std::filesystem::exists(out_of(a, "_Combined.pdf")));
    }
}

TEST(Combine, InterleavesAndRepeatsShorterFilesAfterYes) {
    struct row {
        std::vector<int> counts;
        // Given to the job's questions in order; once they run out, the answer is No.
        std::vector<bool> answers;
        // How many questions the job must have asked, which also shows that it stops asking after
        // a No.
        int questions;
        std::string expected; // empty: refused
    };
    // The longest file sets the number of rounds, and a shorter one starts again at its first
    // page. With 3 and 5 pages, rounds four and five take A1 B4 and A2 B5. Two short files need
    // not mean two questions: counts 2, 2, 3 ask once, while 5, 3, 4 ask twice, and a No to either
    // question refuses the whole job.
    const std::vector<row> rows = {
        {{4, 4}, {}, 0, "A1 B1 A2 B2 A3 B3 A4 B4"},
        {{3, 5}, {true}, 1, "A1 B1 A2 B2 A3 B3 A1 B4 A2 B5"},
        {{2, 2, 3}, {true}, 1, "A1 B1 C1 A2 B2 C2 A1 B1 C3"},
        {{5, 3, 4}, {true, false}, 2, ""},
        {{5, 3, 4}, {false}, 1, ""},
        {{3}, {}, 0, "A1 A2 A3"}, // one listed file: copied page for page
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.expected);
        QStringList list;
        for (std::size_t i = 0; i < rw.counts.size(); ++i) {
            const std::string prefix(1, static_cast<char>('A' + i));
            list << q(labelled(prefix + ".pdf", prefix, rw.counts[i]));
        }
        const auto out = out_of(list.front().toStdString(), "_Combined.pdf");
        // All rows write to the same name. Without this, the output of an earlier row would still
        // be there when a refused row checks that nothing was written.
        std::filesystem::remove(out);
        const auto r = run(mergix::combine_job(op(combine_operation::interleave), list), rw.answers);
        EXPECT_EQ(r.questions, rw.questions);
        if (rw.expected.empty()) {
            EXPECT_FALSE(r.result.ok);
            EXPECT_EQ(r.result.message, "Unable to interleave PDFs");
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        EXPECT_EQ(r.result.message, "Interleaved PDF named A_Combined.pdf created.");
        EXPECT_EQ(labels(out), words(rw.expected));
        expect_clean(r.result);
    }
}

// Each file but the last is combined with the last one and gets an output named after itself in
// its own folder, so B's lies in "other". The last file gets none.
TEST(Combine, EachFileWithTheLast) {
    const auto a = labelled("A.pdf", "A", 2);
    const auto b = labelled("other/B.pdf", "B", 1);
    const auto l = labelled("L.pdf", "L", 2);
    const auto r = run(mergix::combine_job(op(combine_operation::each_with_last), files({a, b, a, l})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    // Every file but the last counts, A twice, though its one output is written once.
    EXPECT_EQ(r.result.message, "3 combined PDFs created.");
    EXPECT_EQ(labels(out_of(a, "_Combined.pdf")), words("A1 A2 L1 L2"));
    EXPECT_EQ(labels(out_of(b, "_Combined.pdf")), words("B1 L1 L2"));
    EXPECT_FALSE(std::filesystem::exists(out_of(l, "_Combined.pdf")));
    expect_clean(r.result);

    struct row {
        QStringList list;
        QString message;
    };
    // An empty list or a single file is no error here: there is nothing to pair, so the job
    // succeeds with a count of 0. Two entries of A count as 2 but share one output name, hence one
    // output.
    const std::vector<row> rows = {
        {files({l}), "0 combined PDFs created."},
        {{}, "0 combined PDFs created."},
        {files({a, a, l}), "2 combined PDFs created."},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.message.toStdString());
        // Removed before each row so that the check after the loop reads what the last row wrote.
        // That row has to stay the one that makes an output.
        std::filesystem::remove(out_of(a, "_Combined.pdf"));
        const auto again = run(mergix::combine_job(op(combine_operation::each_with_last), rw.list));
        EXPECT_TRUE(again.result.ok);
        EXPECT_EQ(again.result.message, rw.message);
        EXPECT_EQ(again.result.outputs.size(), rw.list.size() > 1 ? 1 : 0);
    }
    EXPECT_EQ(labels(out_of(a, "_Combined.pdf")), words("A1 A2 L1 L2"));
    EXPECT_FALSE(std::filesystem::exists(out_of(l, "_Combined.pdf")));
}

TEST(Combine, InsertsAndReplacesPages) {
    const auto t10 = labelled("T.pdf", "T", 10);
    const auto s3 = labelled("S.pdf", "S", 3);
    struct row {
        combine_operation operation;
        // The text of the page field. For an insert it is the page to insert after: empty means
        // before the first page, 10 of 10 means at the end, and "2.7" is cut to 2. 11 and -1 are
        // not in the file and are refused.
        std::string field;
        std::string expected; // empty: refused with `message`
        std::string message;
    };
    // A replace keeps the pages before the first number, then puts the new ones, then the pages
    // after the second number. So "5-3" keeps T1 to T4, adds S1 to S3 and goes on from T4, which
    // comes twice. In "3-" the missing end counts as 0, so the whole file follows the new pages. A
    // start of 0, which is also what an empty field gives, is refused, as is an end past the last
    // page.
    const std::vector<row> rows = {
        {combine_operation::insert, "4", "T1 T2 T3 T4 S1 S2 S3 T5 T6 T7 T8 T9 T10", ""},
        {combine_operation::insert, "", "S1 S2 S3 T1 T2 T3 T4 T5 T6 T7 T8 T9 T10", ""},
        {combine_operation::insert, "10", "T1 T2 T3 T4 T5 T6 T7 T8 T9 T10 S1 S2 S3", ""},
        {combine_operation::insert, "2.7", "T1 T2 S1 S2 S3 T3 T4 T5 T6 T7 T8 T9 T10", ""},
        {combine_operation::insert, "11", "",
         "Unable to insert pages PDF: Page 11 is not in T.pdf, which has 10 pages."},
        {combine_operation::insert, "-1", "",
         "Unable to insert pages PDF: Page -1 is not in T.pdf, which has 10 pages."},
        {combine_operation::replace, "5", "T1 T2 T3 T4 S1 S2 S3 T6 T7 T8 T9 T10", ""},
        {combine_operation::replace, "3-8", "T1 T2 S1 S2 S3 T9 T10", ""},
        {combine_operation::replace, "1-10", "S1 S2 S3", ""},
        {combine_operation::replace, "5-3", "T1 T2 T3 T4 S1 S2 S3 T4 T5 T6 T7 T8 T9 T10", ""},
        {combine_operation::replace, "3-", "T1 T2 S1 S2 S3 T1 T2 T3 T4 T5 T6 T7 T8 T9 T10", ""},
        {combine_operation::replace, "0-4", "",
         "Unable to replace pages in PDF: Page 0 is not in T.pdf, which has 10 pages."},
        {combine_operation::replace, "", "",
         "Unable to replace pages in PDF: Page 0 is not in T.pdf, which has 10 pages."},
        {combine_operation::replace, "9-12", "",
         "Unable to replace pages in PDF: Page 12 is not in T.pdf, which has 10 pages."},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.field);
        combine_settings s = op(rw.operation);
        (rw.operation == combine_operation::insert ? s.after : s.replace_page) = q(rw.field);
        // Also picks the suffix and the word in the message; in this table an operation that is
        // not insert is a replace.
        const bool insert = rw.operation == combine_operation::insert;
        const auto out = out_of(t10, insert ? "_Inserted.pdf" : "_Replaced.pdf");
        std::filesystem::remove(out);
        // The order of the two files matters: the first is changed and gives the output its name,
        // the second supplies the new pages.
        const auto r = run(mergix::combine_job(s, files({t10, s3})));
        if (rw.expected.empty()) {
            EXPECT_FALSE(r.result.ok);
            EXPECT_EQ(r.result.message.toStdString(), rw.message);
            EXPECT_FALSE(std::filesystem::exists(out));
            continue;
        }
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        EXPECT_EQ(r.result.message.toStdString(), std::string(insert ? "Inserted" : "Replaced") +
                                                      " PDF named T" + (insert ? "_Inserted" : "_Replaced") +
                                                      ".pdf created.");
        EXPECT_EQ(labels(out), words(rw.expected));
        expect_clean(r.result);
    }
}

TEST(Combine, FileCountsAreCheckedWhenTheActionRuns) {
    const auto a = labelled("A.pdf", "A", 1);
    const auto b = labelled("B.pdf", "B", 1);
    struct row {
        combine_operation operation;
        QStringList list;
        QString message;
    };
    // The files are sound, so their number is the one reason to refuse. Insert and replace want
    // exactly two, join, attach and place at least two, and combine and interleave at least one.
    // The messages are compared letter for letter, the differing "Atleast" and "At least"
    // included. Each-with-last has no row because it accepts short lists.
    const std::vector<row> rows = {
        {combine_operation::combine, {}, "Unable to combine PDFs"},
        {combine_operation::interleave, {}, "Unable to interleave PDFs"},
        {combine_operation::insert, files({a}), "Two files should be selected."},
        {combine_operation::replace, files({a, b, a}), "Two files should be selected."},
        {combine_operation::join, files({a}), "Atleast two files should be selected."},
        {combine_operation::attach, {}, "Atleast two files should be selected."},
        {combine_operation::place, files({b}), "At least two files should be selected."},
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.message.toStdString());
        const auto r = run(mergix::combine_job(op(rw.operation), rw.list));
        EXPECT_FALSE(r.result.ok);
        EXPECT_EQ(r.result.message, rw.message);
        EXPECT_TRUE(r.result.outputs.isEmpty());
    }
}

TEST(Combine, BadInputsGiveTheirMessageAndNoOutput) {
    const auto a = labelled("A.pdf", "A", 2);
    const std::string folder = std::filesystem::path(a).parent_path().string();
    const std::string text = folder + "/notes.pdf";
    // Plain text under a .pdf name: the content decides whether a file is a PDF, not its
    // extension.
    frame_test::write_text_file(text, "just some words\n");
    const std::string locked = folder + "/locked.pdf";
    frame_test::make_encrypted(a, locked, "secret");
    const std::string broken = folder + "/broken.pdf";
    // Starts as a real PDF, but the page's stream breaks off, there is no cross-reference table or
    // trailer, and the page names a content object 9 that does not exist. It is thus told as
    // damaged, not as "not a PDF file".
    frame_test::write_text_file(broken,
                                "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                                "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                                "3 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 9 0 R >>\nstream\n(x");
    const std::string missing = folder + "/gone.pdf";
    struct row {
        std::string file;
        std::string reason;
    };
    const std::vector<row> rows = {
        {text, "notes.pdf is not a PDF file."},
        {locked, "locked.pdf is protected by a password."},
        {missing, "PDF gone.pdf not found"},
    };
    for (combine_operation o :
         {combine_operation::combine, combine_operation::interleave, combine_operation::each_with_last,
          combine_operation::insert, combine_operation::join, combine_operation::attach,
          combine_operation::place}) {
        for (const row& rw : rows) {
            SCOPED_TRACE(rw.file);
            const auto before = frame_test::listing(folder);
            // The sound file comes first, so the job fails on a later input, when it could already
            // have begun an output. The Yes keeps a first question from being the reason for the
            // refusal.
            const auto r = run(mergix::combine_job(op(o), files({a, rw.file})), {true});
            EXPECT_FALSE(r.result.ok);
            // Each operation opens its message with its own words, so only the common beginning
            // and the reason at the end are compared.
            EXPECT_TRUE(r.result.message.endsWith(QString::fromStdString(rw.reason)))
                << r.result.message.toStdString();
            EXPECT_TRUE(r.result.message.startsWith("Unable to")) << r.result.message.toStdString();
            EXPECT_EQ(frame_test::listing(folder), before); // no output, no temporary file
        }
    }
    // A damaged file: its message, and nothing written.
    const auto before = frame_test::listing(folder);
    const auto r = run(mergix::combine_job(op(combine_operation::combine), files({a, broken})));
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.message.toStdString(), "Unable to combine PDFs: broken.pdf: the file is damaged.");
    EXPECT_EQ(frame_test::listing(folder), before);
}

TEST(Combine, RefusesToWriteOverAnInput) {
    const auto a = labelled("A.pdf", "A", 2);
    // The name the output for A would take. The file put there is then listed as the second input,
    // so writing the output would destroy a source.
    const auto earlier = out_of(a, "_Combined.pdf");
    std::filesystem::copy_file(labelled("B.pdf", "B", 1), earlier,
                               std::filesystem::copy_options::overwrite_existing);
    // The bytes are kept for comparison to the end of the test; the proof and the read-only file
    // made below are copies of the same content.
    const std::string before = pdftest::read_file(earlier);
    for (combine_operation o :
         {combine_operation::combine, combine_operation::interleave, combine_operation::each_with_last}) {
        // The Yes shows that the refusal does not depend on the user's answer: agreeing to a
        // question does not let an input be overwritten.
        const auto r = run(mergix::combine_job(op(o), files({a, earlier})), {true});
        EXPECT_FALSE(r.result.ok);
        EXPECT_TRUE(r.result.message.contains("A_Combined.pdf")) << r.result.message.toStdString();
        EXPECT_EQ(pdftest::read_file(earlier), before);
    }
    // Nor over a proof kept elsewhere that the output's name links to, nor over one made read-only.
    const std::string proof = mergix_test::output_path("elsewhere/proof.pdf");
    std::filesystem::create_directories(std::filesystem::path(proof).parent_path());
    std::filesystem::copy_file(earlier, proof, std::filesystem::copy_options::overwrite_existing);
    // The name must be free before the link is made, since create_symlink fails on an existing
    // one. From here A is the sole input, so it is the link that causes the refusal, not the rule
    // about inputs.
    std::filesystem::remove(earlier);
    std::filesystem::create_symlink(proof, earlier);
    auto r = run(mergix::combine_job(op(combine_operation::combine), files({a})), {true});
    EXPECT_EQ(r.result.message.toStdString(),
              "Unable to write A_Combined.pdf: it is a link to " + proof + ".");
    // Removes the link and leaves the proof it points to, which is then copied back as an ordinary
    // file under the output's name.
    std::filesystem::remove(earlier);
    std::filesystem::copy_file(proof, earlier);
    std::filesystem::permissions(earlier, std::filesystem::perms::owner_read);
    r = run(mergix::combine_job(op(combine_operation::combine), files({a})), {true});
    EXPECT_EQ(r.result.message.toStdString(), "Unable to write A_Combined.pdf: the file is read-only.");
    EXPECT_EQ(pdftest::read_file(earlier), before);
    EXPECT_EQ(pdftest::read_file(proof), before);
    // Leaves no read-only file behind under a name that other tests write to.
    std::filesystem::remove(earlier);
}

// A page with a text field, a link and an outline entry.
std::string forms_pdf(const std::string& name) {
    const std::string path = mergix_test::output_path(name);
    // The objects are numbered by their place in this list, from 1: the field is 5, the link 6,
    // the outline 7 and 8, the font 9. The references inside them count on that order, so a new
    // object belongs at the end.
    pdftest::write_raw_pdf(
        path,
        {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> /Outlines 7 0 R >>",
         "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [5 0 R 6 0 R] /Contents 4 0 R "
         "/Resources << /Font << /F1 9 0 R >> >> >>",
         pdftest::stream("BT /F1 24 Tf 20 20 Td (F1) Tj ET"),
         "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ann) /Rect [50 200 250 230] /P 3 0 R >>",
         "<< /Type /Annot /Subtype /Link /Rect [50 100 250 130] /Border [0 0 0] /A << /S /URI /URI "
         "(https://example.org/) >> >>",
         "<< /Type /Outlines /First 8 0 R /Last 8 0 R /Count 1 >>",
         "<< /Title (Form page) /Parent 7 0 R /Dest [3 0 R /Fit] >>",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
    return path;
}

TEST(Combine, KeepsFormFieldsLinksAndOutlines) {
    const auto f = forms_pdf("forms.pdf");
    // The same file twice makes the field names clash. Fields of one name in a PDF are one field
    // with one value, so filling in one copy would change the other unless the names are made
    // different.
    const auto r = run(mergix::combine_job(op(combine_operation::combine), files({f, f})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const std::string out = r.result.outputs.front().toStdString();
    expect_clean(r.result);
    QPDF pdf;
    pdf.processFile(out.c_str());
    auto pages = pdf.getAllPages();
    ASSERT_EQ(pages.size(), 2u);
    std::vector<std::string> names;
    for (auto& page : pages) {
        auto annots = page.getKey("/Annots");
        ASSERT_TRUE(annots.isArray());
        int links = 0;
        for (auto& a : annots.aitems()) {
            // Each page has one link and one form field, so an annotation that is not a link is
            // taken to be the field and its name is collected.
            if (a.getKey("/Subtype").getName() == "/Link") {
                ++links;
            } else {
                names.push_back(a.getKey("/T").getUTF8Value());
            }
        }
        EXPECT_EQ(links, 1);
    }
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]); // the copies stay two fields
    // The annotations on the pages are not enough: a viewer finds the form through the catalog, so
    // both copies must be listed there too.
    auto fields = pdf.getRoot().getKey("/AcroForm").getKey("/Fields");
    ASSERT_TRUE(fields.isArray());
    EXPECT_EQ(fields.getArrayNItems(), 2);
    EXPECT_TRUE(pdf.getRoot().getKey("/Outlines").isDictionary());
}

TEST(Combine, LinksToNamedDestinationsGoToTheirPagesInEveryOperation) {
    const auto n = pdftest::named_links_pdf(mergix_test::output_path("N.pdf"));
    const auto b = labelled("B.pdf", "B", 2);
    using pages = std::vector<std::vector<int>>;
    struct row {
        combine_operation operation;
        std::string suffix;
        pages links; // of the output, page by page: the page each link of N1 goes to (0: none)
    };
    // The links of N1 lead to N2, N3, N3 and nowhere, and must follow those pages to their new
    // places. Inserting two pages after page 1 moves N2 to 4 and N3 to 5. Replacing page 2 drops
    // N2, so the first link has no page left and gives 0, while N3 is now page 4. With two files,
    // each-with-last gives the same pages as combine.
    const std::vector<row> rows = {
        {combine_operation::combine, "_Combined.pdf", {{2, 3, 3, 0}, {}, {}, {}, {}}},
        {combine_operation::interleave,
         "_Combined.pdf",
         {{3, 5, 5, 0}, {}, {}, {}, {}, {}}}, // N1 B1 N2 B2 N3 B1
        {combine_operation::each_with_last, "_Combined.pdf", {{2, 3, 3, 0}, {}, {}, {}, {}}},
        {combine_operation::insert, "_Inserted.pdf", {{4, 5, 5, 0}, {}, {}, {}, {}}}, // N1 B1 B2 N2 N3
        {combine_operation::replace, "_Replaced.pdf", {{0, 4, 4, 0}, {}, {}, {}}},    // N1 B1 B2 N3
    };
    for (const row& rw : rows) {
        SCOPED_TRACE(rw.suffix);
        combine_settings s = op(rw.operation);
        // Both fields are filled in for each row; the insert row shows the effect of the first and
        // the replace row that of the second.
        s.after = "1";
        s.replace_page = "2";
        // The Yes is for interleave, where B with its two pages is shorter than N with three and
        // has to be repeated.
        const auto r = run(mergix::combine_job(s, files({n, b})), {true});
        ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
        expect_clean(r.result);
        EXPECT_EQ(pdftest::link_pages(out_of(n, rw.suffix)), rw.links);
    }
}

TEST(Combine, APageWhoseKidsLeadBackUpTheTreeIsCombinedAsThePageItIs) {
    // qpdf, pdfinfo and mutool read one page here.
    const std::string loop = mergix_test::output_path("loop.pdf");
    // Object 3 is a page by its type but has a /Kids entry naming its own parent, object 2. A walk
    // that went by /Kids alone would go round between the two without end.
    pdftest::write_raw_pdf(
        loop, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R /Kids [2 0 R] "
               "/Resources << /Font << /F1 5 0 R >> >> >>",
               pdftest::stream("BT /F1 24 Tf 20 20 Td (Loop) Tj ET"),
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
    const auto a = labelled("A.pdf", "A", 1);
    const auto r = run(mergix::combine_job(op(combine_operation::combine), files({loop, a})));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    EXPECT_EQ(labels(out_of(loop, "_Combined.pdf")), words("Loop A1"));
    expect_clean(r.result);
}

} // namespace

// A disk that fills while the inputs are copied into the combined file: the message names the output and
// says why in the user's words, and nothing but the inputs is left.
TEST(Combine, AFullDiskNamesTheOutputNotAnInput) {
    const std::string disk = mergix_test::output_path("disk");
    // Anything left from an earlier run would upset the count of files below.
    std::filesystem::remove_all(disk);
    std::filesystem::create_directories(disk);
    // Pages whose content does not shrink when deflated: two inputs of some 45 KB each on a disk of 128 KB.
    std::mt19937 random(7);
    std::vector<std::string> sources;
    for (const std::string name : {"A", "B"}) {
        // Nine pages of 5000 random characters make about 45,000 bytes a file. Both inputs take
        // some 90,000 of the 131,072 bytes on the disk, which leaves too little for an output that
        // holds the same content again. The fixed seed gives the same files on each run.
        std::vector<pdftest::PageSpec> pages(9);
        for (pdftest::PageSpec& p : pages) {
            std::string noise(5000, ' ');
            for (char& c : noise) {
                c = "0123456789abcdef"[random() % 16];
            }
            // The percent sign makes the noise a comment in the page's content: it takes up space
            // but draws nothing. The line break ends the comment.
            p.content = "BT /F1 24 Tf 20 20 Td (" + name + ") Tj ET\n%" + noise + "\n";
        }
        sources.push_back(pdftest::pages_pdf("full_" + name + ".pdf", pages));
    }
    // The inputs are made outside and copied in here, where the small disk is in place. The body
    // reports through stderr and its return value, compared with 0 at the end, not through gtest
    // checks.
    const int code = mergix_test::in_small_file_system(disk, "128k", [&] {
        QStringList inputs;
        for (const std::string& source : sources) {
            const std::string in = disk + "/" + std::filesystem::path(source).filename().string();
            std::filesystem::copy_file(source, in);
            inputs << q(in);
        }
        const auto r = run(mergix::combine_job(op(combine_operation::combine), inputs)).result;
        // The message gives the bare file name, so the folder is taken off the expected path.
        const QString out =
            QFileInfo(mergix::combine_output(inputs.first(), QStringLiteral("_Combined.pdf"))).fileName();
        int failed = 0;
        // The cause once, with the file it concerns.
        if (r.ok || r.message != "Unable to combine PDFs: " + out + ": the disk is full.") {
            std::fprintf(stderr, "message: %s\n", r.message.toUtf8().constData());
            failed = 1;
        }
        // Just the two inputs may remain; a half-written output or a temporary file would make it
        // three.
        std::size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(disk)) {
            static_cast<void>(e);
            ++files;
        }
        if (files != 2) {
            std::fprintf(stderr, "%zu files on the disk\n", files);
            failed = 1;
        }
        return failed;
    });
    // Comes before the comparison with 0, so that a machine that cannot mount the disk skips the
    // test and does not fail it.
    if (code == mergix_test::no_small_disk) {
        GTEST_SKIP() << "no small file system can be mounted here (no mount namespace)";
    }
    EXPECT_EQ(code, 0);
}

// An input that opened repaired, among clean ones: the closing message names it after its usual words.
TEST(Combine, ARepairedInputIsToldAfterTheUsualMessage) {
    const auto a = labelled("told/A.pdf", "A", 2);
    // The damaged file comes second, so its pages P1 and P2 must still follow those of A, and the
    // output keeps the name of the sound first file.
    const auto b = pdftest::damaged_labels_pdf("told/B.pdf", 2, 0, true);
    const auto r = run(mergix::combine_job(op(combine_operation::combine), files({a, b}))).result;
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message,
              "2 PDFs combined in A_Combined.pdf. The file B.pdf was damaged and has been repaired.");
    EXPECT_EQ(labels(r.outputs.first().toStdString()), (std::vector<std::string>{"A1", "A2", "P1", "P2"}));
    // A run with sound files alone gets the plain message again: the remark about the repair
    // belongs to one run and does not carry over to the next.
    EXPECT_EQ(run(mergix::combine_job(op(combine_operation::combine), files({a, a}))).result.message,
              "2 PDFs combined in A_Combined.pdf");
}

// An input's attachment that cannot be read is written empty, and the closing message says so once, naming
// the file: the attachments of a file read without the password they alone are encrypted with, and one
// whose filter no reader knows. The output is otherwise whole.
TEST(Combine, AnAttachmentWrittenEmptyIsToldAfterTheUsualMessage) {
    // Writes n equal bytes as a PDF hex string, two digits a byte: hex('a', 16) is 32 letters
    // between angle brackets.
    const auto hex = [](char c, std::size_t n) { return "<" + std::string(2 * n, c) + ">"; };
    const std::string locked = "/Encrypt 9 0 R /ID [" + hex('a', 16) + " " + hex('a', 16) + "]";
    // Two ways to make an attachment unreadable: the first file encrypts it, the second gives a
    // number as its filter, where a PDF expects a name. The messages differ in the cause and agree
    // on the rest.
    const struct {
        const char* name;
        std::string trailer; // more of the trailer: object 9, the encryption, is named by locked.pdf's alone
        const char* filter;  // of the attachment
        const char* told;
    } cases[] = {
        {"locked.pdf", locked, "",
         "The embedded files of locked.pdf cannot be read without its password and were left empty. The "
         "pages of locked.pdf carry embedded files into the output."},
        {"unknown.pdf", "", " /Filter 5",
         "Part of the data of unknown.pdf cannot be read and was left empty. The pages of unknown.pdf carry "
         "embedded files into the output."},
    };
    // Listed first in both cases, so the output has the same name and the message the same
    // beginning.
    const auto a = labelled("emptied/A.pdf", "A", 1);
    for (const auto& c : cases) {
        const std::string path = mergix_test::output_path(std::string("emptied/") + c.name);
        // In the encryption dictionary, /StmF and /StrF are /Identity, which leaves page contents
        // and strings in the clear, while /EFF puts embedded files under AES. So the label B1 can
        // be read without a password and the attachment cannot. The /Length of 48 must match the
        // 48 bytes written as its data.
        pdftest::write_raw_pdf(
            path,
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources << /Font << /F1 5 0 R >> >> "
             "/Contents 4 0 R /Annots [6 0 R] >>",
             pdftest::stream("BT /F1 24 Tf 20 20 Td (B1) Tj ET"),
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
             "<< /Type /Annot /Subtype /FileAttachment /Rect [250 350 270 370] /FS 7 0 R >>",
             "<< /Type /Filespec /F (prices.txt) /EF << /F 8 0 R >> >>",
             std::string("<< /Type /EmbeddedFile") + c.filter + " /Length 48 >>\nstream\n" +
                 std::string(48, '\x9c') + "\nendstream",
             "<< /Filter /Standard /V 4 /R 4 /Length 128 /CF << /StdCF << /CFM /AESV2 /AuthEvent /EFOpen "
             "/Length 16 >> >> /O " +
                 hex('1', 32) + " /U " + hex('2', 32) +
                 " /P -4 /StmF /Identity /StrF /Identity /EFF /StdCF >>"});
        std::string text = pdftest::read_file(path);
        // Puts the extra entries right after the /Root entry, whose text is the 11 characters
        // replaced. If that text were absent, replace would throw and the test would fail. The
        // second case adds just a space.
        text.replace(text.find("/Root 1 0 R"), 11, "/Root 1 0 R " + c.trailer);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the job opens it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

        const auto r = run(mergix::combine_job(op(combine_operation::combine), files({a, path}))).result;
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(r.message, QStringLiteral("2 PDFs combined in A_Combined.pdf. ") + c.told);
        const std::string out = r.outputs.first().toStdString();
        EXPECT_EQ(labels(out), (std::vector<std::string>{"A1", "B1"})) << c.name;
        expect_clean(r);
        // The attachment is emptied, not dropped: its annotation is still on the page, and the one
        // embedded file in the output has a size of 0.
        EXPECT_EQ(pdftest::objects_with(out, "/Subtype", "/FileAttachment"), 1) << c.name;
        EXPECT_EQ(pdftest::attachment_sizes(out), std::vector<std::size_t>{0}) << c.name;
    }
}
