// The older form of the generation run beside the current one: the rows it does not know, its clips, its
// "Variable" rows, and the same files wherever the two share the rules.
#include "run_test_support.h"

#include <gtest/gtest.h>

using namespace runtest;

namespace {

run_outcome run_older(const mergix::job_snapshot& job, const std::string& template_path,
                      const QString& data_file = {}) {
    mergix::run_status status;
    status.start();
    mergix::generator::old_run({job, QString::fromStdString(template_path), data_file, 1, 5u}, status);
    run_outcome out;
    out.status = status.read();
    out.message = mergix::thread_timer_tick(status).message;
    return out;
}

// What a written file shows: its text and its drawing per page, and error.txt.
struct written {
    run_outcome outcome;
    std::vector<std::string> texts;
    std::vector<page_facts> pages;
    QStringList problems;
};

// The runs of these tests name a data file beside the template: "list.txt" (its records are the job's).
const QString data_name = QStringLiteral("list.txt");

written read_back(const run_outcome& out, const std::string& tpl) {
    written w;
    w.outcome = out;
    const std::string pdf = in_folder(tpl, "card_list_variable.pdf");
    EXPECT_TRUE(pdftest::qpdf_clean(pdf));
    w.pages = read_pages(pdf);
    for (int page = 1; page <= static_cast<int>(w.pages.size()); ++page) {
        w.texts.push_back(pdftest::page_text(pdf, page));
    }
    w.problems = lines_of(in_folder(tpl, "error.txt"));
    return w;
}

// A data file holds a record at least (the current form refuses one without): a job without records is
// given the one blank record of a file of one empty line.
mergix::job_snapshot with_a_record(mergix::job_snapshot job) {
    if (job.records.rows.empty()) {
        job.records.field_names = {"1"};
        job.records.rows = {{QString()}};
    }
    return job;
}

written current_of(const mergix::job_snapshot& job, const std::string& tpl) {
    return read_back(run_job(with_a_record(job), tpl, folder_of(tpl) + "/" + data_name, 1, 5u), tpl);
}

written older_of(const mergix::job_snapshot& job, const std::string& tpl) {
    return read_back(run_older(with_a_record(job), tpl, folder_of(tpl) + "/" + data_name), tpl);
}

mergix::data_records names(const std::vector<QStringList>& rows) {
    mergix::data_records r;
    r.field_names = {"name", "qty"};
    r.rows = rows;
    return r;
}

const QString black = "0 0 0 1,None,0,100,100,0";

} // namespace

// A sheet of cards with sheet-level rows, data, shapes, a clip that one row closes, cut marks and a
// reference nothing resolves (a name built from the record, which no check before the run can know): the
// same file, page for page, and the same problem lines.
TEST(OldRun, WritesWhatTheCurrentRunWritesWhereTheyShareTheRules) {
    const std::string tpl = template_pdf("card.pdf", {{100, 50}});
    mergix::job_snapshot job = plain_job();
    job.m_layout = true;
    job.m_pg_qty = "3";
    job.m_cols = "2";
    job.m_rows = "1";
    job.m_sheetx = "220";
    job.m_sheety = "70";
    job.m_gutterx = "10";
    job.m_marginl = "5";
    job.m_marginb = "10";
    job.m_cardx = "100";
    job.m_cardy = "50";
    job.m_reg_mark = "Cut Marks";
    job.m_rm_width = "4";
    job.m_rm_offset = "2";
    job.m_orient = std::vector<int>(2, 0);
    job.records = names({{"Ann", "1"}, {"Bob", "2"}, {"Cy", "1"}});
    add_row(job, {"H_Text", "5", "-8", "L", "0", "", "", "sheet [$page]", "DejaVu Sans", "6", black});
    add_row(job, text_row("5", "30", "[name] has [qty]"));
    add_row(job, {"Text Kern", "5", "15", "LL", "0", "6", "", "[qty]0", "DejaVu Sans", "8", black});
    add_row(job, {"Start Clip"});
    add_row(job, {"Clip", "0", "0", "LB", "", "50", "50", "", "", "R"});
    add_row(job, {"Set Clip"});
    add_row(job, {"Rectangle", "40", "0", "LB", "0", "20", "10", "", "", "", black});
    add_row(job, text_row("60", "5", "[no[qty]]"));

    const written current = current_of(job, tpl);
    const written older = older_of(job, tpl);
    ASSERT_EQ(current.outcome.status.job_status, "END") << current.outcome.message.toStdString();
    EXPECT_EQ(older.outcome.message, current.outcome.message);
    EXPECT_EQ(older.texts, current.texts);
    ASSERT_EQ(older.pages.size(), current.pages.size());
    ASSERT_EQ(current.pages.size(), 2u);
    for (std::size_t i = 0; i < current.pages.size(); ++i) {
        EXPECT_EQ(older.pages[i].forms.size(), current.pages[i].forms.size()) << i;
        ASSERT_EQ(older.pages[i].paths.size(), current.pages[i].paths.size()) << i;
        for (std::size_t k = 0; k < current.pages[i].paths.size(); ++k) {
            EXPECT_EQ(older.pages[i].paths[k].points, current.pages[i].paths[k].points) << i << " " << k;
        }
        EXPECT_TRUE(older.pages[i].balanced) << i;
    }
    EXPECT_EQ(older.problems, current.problems);
    EXPECT_FALSE(current.problems.isEmpty());
}

// Rows of the types the older form does not know draw nothing there and cost no problem line.
TEST(OldRun, RowsOfTypesItDoesNotKnowDrawNothing) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    add_row(job, text_row("10", "80", "plain"));
    add_row(job, {"Text Fit", "10", "60", "L", "0", "80", "", "FITTED", "DejaVu Sans", "10", black});
    add_row(job, {"Tick", "100", "20", "LB", "0", "30", "10", "1", "", "", "0 0 0 1,0 0 0 1,1,100,100,0"});
    add_row(job, {"VERTEX", "10", "10", "", "", "10", "0", "2x2", "", "R", "0 0 0 1,0 0 0 0"});
    add_row(job, {"End Clip"});
    add_row(job, {"Q_Paper", "10", "40", "LT", "0", "30", "4", "PAPER", "DejaVu Sans", "10,L", black});

    const written current = current_of(job, tpl);
    const written older = older_of(job, tpl);
    ASSERT_EQ(older.outcome.status.job_status, "END") << older.outcome.message.toStdString();
    EXPECT_EQ(older.outcome.message, "card_list_variable.pdf created.");
    EXPECT_EQ(current.problems, QStringList{"Card 1 : Q_Paper not available"});
    ASSERT_EQ(older.texts.size(), 1u);
    EXPECT_EQ(older.texts[0], "plain");
    EXPECT_EQ(current.texts[0], "plain F I T T E D"); // spread over its width
    EXPECT_TRUE(older.pages[0].paths.empty());
    EXPECT_FALSE(current.pages[0].paths.empty()); // the tick and the vertex marks
    EXPECT_TRUE(older.problems.isEmpty());
}

// A clip that "Start Clip" opens holds for the one row after "Set Clip" there; the current run keeps it to
// "End Clip" or the end of the pass.
TEST(OldRun, AClipHoldsForTheNextRowAlone) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    add_row(job, {"Start Clip"});
    add_row(job, {"Clip", "0", "0", "LB", "", "50", "100", "", "", "R"});
    add_row(job, {"Set Clip"});
    add_row(job, {"Rectangle", "0", "0", "LB", "0", "200", "100", "", "", "", black});
    add_row(job, {"Rectangle", "100", "0", "LB", "0", "20", "20", "", "", "", black});
    // A clip left waiting at the end of the pass is lifted there.
    add_row(job, {"Start Clip"});
    add_row(job, {"Clip", "0", "0", "LB", "", "10", "10", "", "", "R"});
    add_row(job, {"Set Clip"});

    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_EQ(run_job(job, tpl).status.job_status, "END");
    const pdftest::Pixmap current = pdftest::render(pdf, 1, 72);
    EXPECT_TRUE(read_pages(pdf)[0].balanced);
    ASSERT_EQ(run_older(job, tpl).status.job_status, "END");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    const pdftest::Pixmap older = pdftest::render(pdf, 1, 72);
    EXPECT_TRUE(read_pages(pdf)[0].balanced);

    for (const pdftest::Pixmap* p : {&current, &older}) {
        EXPECT_LT(p->gray(25, 50), 60);  // the first rectangle inside the clip
        EXPECT_GT(p->gray(75, 50), 200); // and outside it
    }
    EXPECT_GT(current.gray(110, 90), 200); // the small rectangle: still clipped
    EXPECT_LT(older.gray(110, 90), 60);    // the clip was lifted after the first rectangle
}

// "Variable" rows keep no value in the older form: a reference to one is data not found.
TEST(OldRun, VariableRowsKeepNoValue) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    add_row(job, {"Variable", "greeting", "", "", "", "", "", "hello"});
    add_row(job, text_row("10", "50", "[greeting] there"));
    add_row(job, text_row("10", "20", "after"));

    const written current = current_of(job, tpl);
    const written older = older_of(job, tpl);
    EXPECT_EQ(current.texts[0], "hello there after");
    EXPECT_TRUE(current.problems.isEmpty());
    EXPECT_EQ(older.texts[0], "after");
    EXPECT_EQ(older.problems, QStringList{"Card 1 Line 2 : Variable data not found"});
    EXPECT_EQ(older.outcome.message,
              "card_list_variable.pdf created with 1 errors. Please check error.txt for details.");
}

// On a card a "Text Clip" joins the waiting clip: the row after it is clipped to both, the row after that
// to nothing in the older form.
TEST(OldRun, ATextClipOnACardJoinsTheWaitingClip) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    add_row(job, {"Start Clip"});
    add_row(job, {"Text Clip", "0", "10", "L", "0", "", "", "MM", "DejaVu Sans", "40", ""});
    add_row(job, {"Rectangle", "0", "0", "LB", "0", "200", "100", "", "", "", black});
    add_row(job, {"Rectangle", "150", "80", "LB", "0", "20", "20", "", "", "", black});

    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_EQ(run_job(job, tpl).status.job_status, "END");
    const pdftest::Pixmap current = pdftest::render(pdf, 1, 72);
    ASSERT_EQ(run_older(job, tpl).status.job_status, "END");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    EXPECT_TRUE(read_pages(pdf)[0].balanced);
    const pdftest::Pixmap older = pdftest::render(pdf, 1, 72);

    for (const pdftest::Pixmap* p : {&current, &older}) {
        EXPECT_LT(p->gray(5, 80), 60);    // the full rectangle shows through the first stem of an "M"
        EXPECT_GT(p->gray(100, 10), 200); // and nowhere beside the letters
    }
    EXPECT_GT(current.gray(160, 10), 200); // the small rectangle: still clipped to the letters
    EXPECT_LT(older.gray(160, 10), 60);    // unclipped: the clip ended after the full rectangle
}

// The older form refuses by itself a job whose texts need data when none is chosen; the current run
// leaves that question to the designer.
TEST(OldRun, RefusesATextThatNeedsDataWithoutADataFile) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    add_row(job, text_row("10", "50", "[name] [$number]"));
    QFile::remove(QString::fromStdString(in_folder(tpl, "card_variable.pdf")));
    const run_outcome older = run_older(job, tpl);
    EXPECT_EQ(older.status.job_status, "ERROR");
    EXPECT_EQ(older.message, "Please select Data file.");
    EXPECT_FALSE(exists(in_folder(tpl, "card_variable.pdf")));
    EXPECT_EQ(run_job(job, tpl).status.job_status, "END");

    job.konstant["name"] = {"Name", "Ann"};
    EXPECT_EQ(run_older(job, tpl).status.job_status, "END"); // a constant is no data
}

// The unique random values of the older form stay unique over the whole run, not within a card.
TEST(OldRun, UniqueValuesStayUniqueOverTheRun) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "3";
    add_row(job, text_row("10", "50", "@@randomr{1~1~u}"));
    const written current = current_of(job, tpl);
    const written older = older_of(job, tpl);
    EXPECT_TRUE(current.problems.isEmpty());
    EXPECT_EQ(older.problems, QStringList({"Card 2 Line 1 : no unique value left for @@randomr{1~1~u}",
                                           "Card 3 Line 1 : no unique value left for @@randomr{1~1~u}"}));
    ASSERT_EQ(older.texts.size(), 3u);
    EXPECT_EQ(current.texts, std::vector<std::string>(3, "1 P1"));
    EXPECT_EQ(older.texts[0], "1 P1");
}

// On many threads the older form writes what it writes on one, clips and unique values included.
TEST(OldRun, ManyThreadsWriteWhatOneWrites) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_pg_qty = "6";
    add_row(job, text_row("10", "80", "@@randomr{1~4~u}"));
    add_row(job, {"Start Clip"});
    add_row(job, {"Clip", "0", "0", "LB", "", "100", "100", "", "", "R"});
    add_row(job, {"Set Clip"});
    add_row(job, {"QR Code", "5", "5", "LB", "0", "60", "2", "@@randomr{1~4~u}-[$number]", "DejaVu Sans",
                  "0,0,0", "None,0 0 0 1"});
    add_row(job, {"Code 128", "110", "30", "LB", "0", "80", "15", "[$number]", "DejaVu Sans", "6,0,1",
                  "None,0 0 0 1"});
    const QString pdf = QString::fromStdString(in_folder(tpl, "card_variable.pdf"));
    const QString log = QString::fromStdString(in_folder(tpl, "error.txt"));
    auto run_on = [&](int threads) {
        mergix::run_status status;
        status.start();
        mergix::generator::old_run({job, QString::fromStdString(tpl), {}, threads, 11u}, status);
        EXPECT_EQ(status.read().job_status, "END") << status.read().m_message.toStdString();
        QFile p(pdf), l(log);
        EXPECT_TRUE(p.open(QIODevice::ReadOnly));
        static_cast<void>(l.open(QIODevice::ReadOnly));
        return std::pair{p.readAll(), l.readAll()};
    };
    const auto one = run_on(1);
    const auto many = run_on(6);
    EXPECT_FALSE(one.first.isEmpty());
    EXPECT_TRUE(one.first == many.first);
    EXPECT_EQ(one.second, many.second);
    EXPECT_TRUE(one.second.contains("no unique value left")); // four values for twelve draws
}

// On the sheet level a "Text Clip" is a row after the clip: the older form lifts its clip at once.
TEST(OldRun, ASheetLevelTextClipEndsTheWaitingClip) {
    const std::string tpl = template_pdf("card.pdf", {{200, 100}});
    mergix::job_snapshot job = plain_job();
    job.m_place_template = false;
    add_row(job, {"H_Start Clip"});
    add_row(job, {"H_Text Clip", "0", "10", "L", "0", "", "", "MM", "DejaVu Sans", "40", ""});
    add_row(job, {"H_Rectangle", "0", "0", "LB", "0", "200", "100", "", "", "", black});

    const std::string pdf = in_folder(tpl, "card_variable.pdf");
    ASSERT_EQ(run_job(job, tpl).status.job_status, "END");
    const pdftest::Pixmap current = pdftest::render(pdf, 1, 72);
    ASSERT_EQ(run_older(job, tpl).status.job_status, "END");
    ASSERT_TRUE(pdftest::qpdf_clean(pdf));
    EXPECT_TRUE(read_pages(pdf)[0].balanced);
    const pdftest::Pixmap older = pdftest::render(pdf, 1, 72);

    EXPECT_LT(current.gray(5, 80), 60);    // inside the first stem of an "M"
    EXPECT_GT(current.gray(100, 10), 200); // clipped to the letters
    EXPECT_LT(older.gray(100, 10), 60);    // the whole rectangle
}
