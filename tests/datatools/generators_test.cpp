/*
 * Tests the jobs that write data files: numbers, codes and calendars from number_settings,
 * shuffled sets from scratch_settings, and folder listings. A typical case fills a settings
 * struct, builds a job with an output path and a seed, runs it, and compares the result message
 * and the bytes on disk. Refusals are checked both through the refusal function and through a real
 * run, which must leave an existing file as it was. The later tests watch memory, CPU time,
 * cancelling and file size limits, and expect an ended run to leave nothing in its folder. Fixed
 * seeds keep the statistical checks repeatable.
 */
#include "data/data_file_reader.h"
#include "datatools/folder_listing.h"
#include "datatools/number_generator.h"
#include "datatools/scratch_sets.h"
#include "datatools/unique_draws.h"
#include "datatools_fixture.h"
#include "support/test_scopes.h"

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sys/resource.h>
#include <unistd.h>

using namespace mergix;
using datatools_test::crlf;
using datatools_test::fresh_folder;
using datatools_test::read_file;
using datatools_test::run_with;
using datatools_test::write_file;

namespace {

// One run of generate_job together with everything it must leave behind. The table is read by
// position, so the order of the fields matters to every entry.
struct generate_case {
    const char* name;
    // Receives default settings and changes only what the case is about.
    std::function<void(number_settings&)> set;
    const char* existing; // nullptr: no file before the run
    // Compared byte for byte, so line ends count, and so does the lack of one after the last row.
    QByteArray expected;
    // The message of a successful run. The calendar cases expect an empty one, the others name the
    // created file.
    const char* message;
};

// Fills the three text fields shared by nearly every case and leaves the rest at their defaults.
// It returns a whole struct, so in the tables the assignment from numbers() has to come before the
// other fields are set; the other way round it would wipe them.
number_settings numbers(const char* start, const char* digits, const char* count) {
    number_settings s;
    s.start_num = QString::fromUtf8(start);
    s.no_digits = QString::fromUtf8(digits);
    s.num_count = QString::fromUtf8(count);
    return s;
}

} // namespace

// Repeat and gap values are easy to misread. repeat_each counts extra copies, so 1 writes each
// number twice. repeat_after is the number of rows before the numbering starts over: with both 1
// and 3 set, the rows are 1, 1, 2 and then 1, 1, 2 again.
TEST(number_generator, writes_the_columns_of_each_mode) {
    // Shared by the calendar cases. The numbering of weekdays starts at Sunday with 1, so Friday
    // is 6 and Saturday 7.
    const QByteArray calendar_head = "date\tday\tday_num\tmonth\tmon_num\tyear";
    // A final line end is read differently by mode. Adding a column to "a\nb\rc\r\n" finds three
    // lines, whatever mix of line ends they have, while adding rows to "x\r\n" keeps the empty
    // line after x and writes below it. An empty file still gets one joined row, "\t1", and so
    // does a file that holds a heading only.
    const generate_case cases[] = {
        {"prefix, padding, suffix",
         [](number_settings& s) { s = numbers("7", "3", "3"), s.num_prefix = "A", s.num_suffix = "B"; },
         nullptr, crlf({"A007B", "A008B", "A009B"}), "Data file data.txt created."},
        {"a number longer than its digits", [](number_settings& s) { s = numbers("998", "2", "2"); }, nullptr,
         crlf({"998", "999"}), "Data file data.txt created."},
        {"no digits: the prefix alone",
         [](number_settings& s) { s = numbers("1", "", "2"), s.num_prefix = "X"; }, nullptr, crlf({"X", "X"}),
         "Data file data.txt created."},
        {"repeat each", [](number_settings& s) { s = numbers("1", "1", "5"), s.repeat_each = "1"; }, nullptr,
         crlf({"1", "1", "2", "2", "3"}), "Data file data.txt created."},
        {"repeat after", [](number_settings& s) { s = numbers("1", "1", "7"), s.repeat_after = "3"; },
         nullptr, crlf({"1", "2", "3", "1", "2", "3", "1"}), "Data file data.txt created."},
        {"repeat each and after",
         [](number_settings& s) { s = numbers("1", "1", "6"), s.repeat_each = "1", s.repeat_after = "3"; },
         nullptr, crlf({"1", "1", "2", "1", "1", "2"}), "Data file data.txt created."},
        {"count 0 writes the heading only",
         [](number_settings& s) { s = numbers("1", "1", "0"), s.field_name = "No"; }, nullptr, "No\r\n",
         "Data file data.txt created."},
        {"add column with a field name",
         [](number_settings& s) { s = numbers("1", "1", ""), s.add_column = true, s.field_name = "No"; },
         "a\r\nb\r\nc", crlf({"a\tNo", "b\t1", "c\t2"}), "Data file data.txt created."},
        {"add column without a field name",
         [](number_settings& s) { s = numbers("1", "1", ""), s.add_column = true; }, "a\nb\rc\r\n",
         crlf({"a\t1", "b\t2", "c\t3"}), "Data file data.txt created."},
        {"add to data", [](number_settings& s) { s = numbers("1", "1", ""), s.add_to_data = true; },
         "a\r\nb\r\nc", crlf({"a1", "b2", "c3"}), "Data file data.txt created."},
        {"add column to an empty file",
         [](number_settings& s) { s = numbers("1", "1", ""), s.add_column = true; }, "", "\t1",
         "Data file data.txt created."},
        {"add column to a heading only",
         [](number_settings& s) { s = numbers("1", "1", ""), s.add_column = true, s.field_name = "No"; }, "h",
         crlf({"h\tNo", "\t1"}), "Data file data.txt created."},
        {"add rows after a last line without end",
         [](number_settings& s) { s = numbers("1", "1", "2"), s.add_rows = true; }, "x",
         crlf({"x", "1", "2"}), "Data file data.txt created."},
        {"add rows after a line end",
         [](number_settings& s) { s = numbers("1", "1", "2"), s.add_rows = true; }, "x\r\n",
         crlf({"x", "", "1", "2"}), "Data file data.txt created."},
        {"add rows with a field name",
         [](number_settings& s) { s = numbers("1", "1", "2"), s.add_rows = true, s.field_name = "F"; }, "x",
         crlf({"x", "F", "1", "2"}), "Data file data.txt created."},
        {"digits as columns",
         [](number_settings& s) { s = numbers("12", "3", "1"), s.num_prefix = "A", s.digit_column = true; },
         nullptr, "A\t0\t1\t2", "Data file data.txt created."},
        {"a calendar of one day",
         [](number_settings& s) {
             // A calendar takes its first and last date from the prefix and suffix fields, both
             // included, so equal dates give exactly one row.
             s.calendar = true, s.num_prefix = "01-03-2024", s.num_suffix = "01-03-2024";
         },
         nullptr, calendar_head + "\r\n1\tFriday\t6\tMarch\t3\t2024", ""},
        {"a calendar across the year's end",
         [](number_settings& s) {
             // Day, month and year all roll over inside one run, and the weekday goes from 7 on
             // Saturday back to 1 on Sunday.
             s.calendar = true, s.num_prefix = "30-12-2023", s.num_suffix = "02-01-2024";
         },
         nullptr,
         calendar_head + "\r\n" +
             crlf({"30\tSaturday\t7\tDecember\t12\t2023", "31\tSunday\t1\tDecember\t12\t2023",
                   "1\tMonday\t2\tJanuary\t1\t2024", "2\tTuesday\t3\tJanuary\t1\t2024"}),
         ""},
        {"a leap day",
         [](number_settings& s) { s.calendar = true, s.num_prefix = "28-2-2024", s.num_suffix = "1-3-2024"; },
         nullptr,
         calendar_head + "\r\n" +
             crlf({"28\tWednesday\t4\tFebruary\t2\t2024", "29\tThursday\t5\tFebruary\t2\t2024",
                   "1\tFriday\t6\tMarch\t3\t2024"}),
         ""},
        {"a calendar ending before it starts",
         [](number_settings& s) {
             // An end date before the start is no refusal: the run succeeds with headings and no
             // rows. The field name goes on a line of its own above the column names.
             s.calendar = true, s.num_prefix = "2-1-2024", s.num_suffix = "1-1-2024", s.field_name = "D";
         },
         nullptr, "D\r\n" + calendar_head, ""},
        {"gaps", [](number_settings& s) { s = numbers("1", "1", "20"), s.skip = "2", s.skip_after = "3"; },
         nullptr, crlf({"1", "2", "3", "6", "7", "8", "11", "12", "13", "16", "17", "18"}),
         "Data file data.txt created."},
        {"the last place after a gap",
         [](number_settings& s) { s = numbers("1", "1", "6"), s.skip = "2", s.skip_after = "3"; }, nullptr,
         crlf({"1", "2", "3", "6"}), "Data file data.txt created."},
        {"gaps with prefix and digits",
         [](number_settings& s) {
             // With gaps, the count is the span of numbers covered and not the number of rows. Ten
             // numbers from 5 reach 14; after every two written one is left out, so 7, 10 and 13
             // are missing and seven rows remain.
             s = numbers("5", "3", "10"), s.skip = "1", s.skip_after = "2", s.num_prefix = "N";
         },
         nullptr, crlf({"N005", "N006", "N008", "N009", "N011", "N012", "N014"}),
         "Data file data.txt created."},
        {"no gap falls in the span",
         [](number_settings& s) { s = numbers("1", "1", "4"), s.skip = "2", s.skip_after = "20"; }, nullptr,
         crlf({"1", "2", "3", "4"}), "Data file data.txt created."},
        {"gaps that step back",
         [](number_settings& s) { s = numbers("1", "1", "7"), s.skip = "-1", s.skip_after = "2"; }, nullptr,
         crlf({"1", "2", "2", "3", "3", "4", "4", "5", "5", "6", "6", "7"}), "Data file data.txt created."},
        {"whole numbers past 2^53 stay exact",
         [](number_settings& s) { s = numbers("9007199254740990", "1", "6"); }, nullptr,
         crlf({"9007199254740990", "9007199254740991", "9007199254740992", "9007199254740993",
               "9007199254740994", "9007199254740995"}),
         "Data file data.txt created."},
        {"gaps up to the largest exact number",
         [](number_settings& s) {
             // The span of 8 ends exactly on 9223372036854775807, the largest signed 64-bit value.
             // Stepping past the last number must not overflow: 800 to 802 are written, 803 and
             // 804 skipped, and 805 to 807 written (last three digits).
             s = numbers("9223372036854775800", "1", "8"), s.skip = "2", s.skip_after = "3";
         },
         nullptr,
         crlf({"9223372036854775800", "9223372036854775801", "9223372036854775802", "9223372036854775805",
               "9223372036854775806", "9223372036854775807"}),
         "Data file data.txt created."},
        {"numbers typed with an exponent",
         [](number_settings& s) {
             // Every number field takes exponent notation: start 1000, count 3 and one extra copy
             // of each number. The count limits rows here, so 1001 appears once only.
             s = numbers("1e3", "1", "3E0"), s.repeat_each = "1e0", s.num_prefix = "N";
         },
         nullptr, crlf({"N1000", "N1000", "N1001"}), "Data file data.txt created."},
        {"a fraction counts as typed", [](number_settings& s) { s = numbers("-1.5", "1", "3"); }, nullptr,
         crlf({"-1.5", "-0.5", "0.5"}), "Data file data.txt created."},
        {"a repeating cycle joined to lines",
         [](number_settings& s) {
             // Writing three numbers and then stepping back three gives no progress, so the
             // numbering cycles 1, 2, 3 for good. It is accepted because the seven existing lines
             // end the run; the same skip with a count of its own is refused in the next test.
             s = numbers("1", "1", ""), s.skip = "-3", s.skip_after = "3", s.add_column = true;
         },
         "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng", crlf({"a\t1", "b\t2", "c\t3", "d\t1", "e\t2", "f\t3", "g\t1"}),
         "Data file data.txt created."},
    };
    // Each case gets its own folder, so an existing file or a leftover of one case cannot change
    // the outcome of the next.
    for (const generate_case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = fresh_folder();
        const QString out = QDir(folder).filePath("data.txt");
        // The null check separates a file that is absent from one that is present but empty, which
        // "add column to an empty file" depends on.
        if (c.existing) {
            write_file(folder, "data.txt", c.existing);
        }
        number_settings s;
        c.set(s);
        const auto r = run_with(generate_job(s, out, 1));
        EXPECT_TRUE(r.result.ok) << r.result.message.toStdString();
        EXPECT_EQ(r.result.message, QString::fromUtf8(c.message));
        EXPECT_EQ(read_file(out), c.expected);
        // Hidden files are listed too, so a temporary file left beside the output would fail the
        // case.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"data.txt"});
    }
}

// Each entry pairs settings with the exact text of the refusal. The limits are tested just past
// their edge where that is possible: 11 codes out of 10, 37 different characters out of 36, 1001
// digits where 1000 are allowed.
TEST(number_generator, refuses_runs_that_could_never_end_before_writing) {
    const std::pair<std::function<void(number_settings&)>, const char*> cases[] = {
        {[](number_settings& s) {
             // The later start_num replaces the 1 given to numbers(), so the range is 0 to 9 and
             // holds ten codes, one fewer than asked for.
             s = numbers("1", "1", "11"), s.random_numbers = true, s.unique = true, s.start_num = "0";
         },
         "Only 10 different codes can be made with these settings, and 11 unique codes are asked for."},
        {[](number_settings& s) { s = numbers("9", "1", "2"), s.random_numbers = true, s.unique = true; },
         "Only 1 code can be made with these settings, and 2 unique codes are asked for."},
        {[](number_settings& s) {
             // Only ten digits exist, so an eleventh different one could never be found.
             s = numbers("", "11", "1"), s.random_numbers = true, s.unique_digits = true;
         },
         "A code of different digits can have at most 10 digits."},
        {[](number_settings& s) {
             // Ten digits and 26 letters make 36 characters, so a 37th different one cannot exist.
             s = numbers("", "37", "1"), s.random_alpha = true, s.unique_digits = true;
         },
         "A code of different digits and letters can have at most 36 characters."},
        {[](number_settings& s) { s = numbers("1", "300000000", "1000000"); },
         "Digits can be at most 1000: a longer number or code fits no field a job prints, and every row "
         "would take that many bytes of the file."},
        {[](number_settings& s) { s = numbers("", "1001", "1"), s.random_alpha = true; },
         "Digits can be at most 1000: a longer number or code fits no field a job prints, and every row "
         "would take that many bytes of the file."},
        {[](number_settings& s) { s = numbers("1000", "3", "1"), s.random_numbers = true; },
         "The start number 1000 is above the largest random number of 3 digits (999)."},
        {[](number_settings& s) { s = numbers("1", "", "1"), s.random_numbers = true; },
         "The start number 1 is above the largest random number of 0 digits (0)."},
        {[](number_settings& s) { s = numbers("1", "1", "5"), s.skip = "-3", s.skip_after = "3"; },
         "Skip -3 after 3 never moves the numbering on: the numbers written and skipped must add up to at "
         "least 1."},
        {[](number_settings& s) { s = numbers("9223372036854775800", "1", "9"); },
         "The last number 9223372036854775808 is outside the numbers that can be counted exactly "
         "(-9223372036854775807 to 9223372036854775807)."},
        {[](number_settings& s) {
             // The accepted range is the same on both sides of zero, so the lowest signed 64-bit
             // value, one below -9223372036854775807, is refused although the type could hold it.
             s = numbers("-9223372036854775808", "1", "1"), s.skip = "2", s.skip_after = "1";
         },
         "The Start Number -9223372036854775808 is outside the numbers that can be counted exactly "
         "(-9223372036854775807 to 9223372036854775807)."},
        {[](number_settings& s) { s = numbers("1e19", "1", "1"); },
         "The Start Number 1e19 is outside the numbers that can be counted exactly (-9223372036854775807 to "
         "9223372036854775807)."},
        {[](number_settings& s) { s = numbers("1", "1", "1e20"), s.skip = "1", s.skip_after = "5"; },
         "The Count 1e20 is outside the numbers that can be counted exactly (-9223372036854775807 to "
         "9223372036854775807)."},
        {[](number_settings& s) { s = numbers("0.5", "1", "9007199254740993"); },
         "The Count 9007199254740993 is outside the numbers that can be counted exactly (-9007199254740992 "
         "to "
         "9007199254740992)."},
        {[](number_settings& s) {
             // The text has the right shape but names a day that February lacks, so dates are
             // checked against the calendar and not only for their form.
             s.calendar = true, s.num_prefix = "31-02-2024", s.num_suffix = "1-3-2024";
         },
         "Type the start and end dates as day-month-year, as 05-03-2024."},
        {[](number_settings& s) {
             // A calendar has as many rows as there are days between its dates, so it cannot be
             // joined to the lines of a file.
             s.calendar = true, s.add_column = true, s.num_prefix = "1-1-2024", s.num_suffix = "2-1-2024";
         },
         "A calendar is written as a new file or added as rows: untick Add Column and Add to Data."},
    };
    for (const auto& [set, message] : cases) {
        SCOPED_TRACE(message);
        number_settings s;
        set(s);
        // The refusal is available without starting a job. The run below has to refuse as well, so
        // a caller that skips this check still cannot damage the file.
        EXPECT_EQ(generate_refusal(s), QString::fromUtf8(message));
        const QString folder = fresh_folder();
        const QString out = write_file(folder, "data.txt", "kept");
        const auto r = run_with(generate_job(s, out, 1));
        EXPECT_FALSE(r.result.ok);
        // Refusing must come before the output is opened for writing, or the old content would be
        // lost.
        EXPECT_EQ(read_file(out), "kept");
    }
    // A unique run joined to lines counts the lines it will use.
    const QString folder = fresh_folder();
    // The count is left blank, so it comes from the three lines of the file. One digit starting at
    // 8 allows only the codes 8 and 9, which is one too few.
    const QString out = write_file(folder, "data.txt", "a\r\nb\r\nc");
    number_settings s = numbers("1", "1", "");
    s.random_numbers = true, s.unique = true, s.add_column = true, s.start_num = "8";
    const auto r = run_with(generate_job(s, out, 1));
    EXPECT_EQ(r.result.message,
              "Only 2 different codes can be made with these settings, and 3 unique codes are asked for.");
    EXPECT_EQ(read_file(out), "a\r\nb\r\nc");
}

TEST(number_generator, random_codes_keep_their_rules) {
    std::mt19937_64 rng(7);
    // Builds the rules once per kind of code, so the loop below measures get_number alone. When
    // `numbers` is false the code is drawn from digits and letters.
    auto rules = [](const char* start, const char* digits, bool numbers, bool unique_digits) {
        number_settings s;
        s.start_num = start;
        s.no_digits = digits;
        s.random_numbers = numbers;
        s.random_alpha = !numbers;
        s.unique_digits = unique_digits;
        return code_rules_for(s);
    };
    const code_rules range = rules("1", "3", true, false);
    // Ten different digits must be a rearrangement of 0 to 9, so sorting a code has to give the
    // same string every time. The 36-character code below is checked in the same way.
    const code_rules distinct = rules("", "10", true, true);
    const code_rules alpha = rules("", "6", false, false);
    const code_rules alpha_distinct = rules("", "36", false, true);
    // Counts digits over 2000 codes of six characters, 12000 in all. Picking evenly among 36
    // characters would make about 28 percent of them digits; choosing between digit and letter
    // first makes it half.
    int digits_in_alpha = 0;
    for (int i = 0; i < 2000; ++i) {
        const QString r = get_number(range, rng);
        // Numbers below 100 must be padded with zeros, so the length stays 3 while the value still
        // lies between 1 and 999.
        ASSERT_EQ(r.size(), 3);
        ASSERT_GE(r.toInt(), 1);
        ASSERT_LE(r.toInt(), 999);
        QString d = get_number(distinct, rng);
        std::sort(d.begin(), d.end());
        ASSERT_EQ(d, "0123456789");
        const QString a = get_number(alpha, rng);
        ASSERT_TRUE(QRegularExpression("^[0-9A-Z]{6}$").match(a).hasMatch()) << a.toStdString();
        digits_in_alpha +=
            static_cast<int>(std::count_if(a.begin(), a.end(), [](QChar c) { return c.isDigit(); }));
        QString ad = get_number(alpha_distinct, rng);
        std::sort(ad.begin(), ad.end());
        ASSERT_EQ(ad, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    }
    // Digits and letters come with equal chance.
    EXPECT_NEAR(digits_in_alpha / 12000.0, 0.5, 0.03);
    // Blank digits give an empty code, and a fraction is cut and not rounded, so 4.9 digits make a
    // code of four characters.
    EXPECT_EQ(get_number(rules("", "", false, false), rng), "");
    EXPECT_EQ(get_number(rules("", "4.9", false, false), rng).size(), 4);

    // A unique run over the whole range gives every code once; the same seed gives the same file.
    const QString folder = fresh_folder();
    // Ten unique codes from the ten numbers 0 to 9 leave no choice but to write each once, so the
    // sorted lines are known in advance.
    number_settings s = numbers("0", "1", "10");
    s.random_numbers = true, s.unique = true, s.num_prefix = "P";
    const QString a = QDir(folder).filePath("a.txt");
    const QString b = QDir(folder).filePath("b.txt");
    ASSERT_TRUE(run_with(generate_job(s, a, 42)).result.ok);
    // Same settings and seed as the run before, with a different output path, which must have no
    // influence on the codes.
    ASSERT_TRUE(run_with(generate_job(s, b, 42)).result.ok);
    QStringList lines = QString::fromUtf8(read_file(a)).split("\r\n");
    EXPECT_EQ(read_file(a), read_file(b));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (QStringList{"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"}));
}

// Unique codes of every kind come once each, up to the whole range; every number of a range is as likely
// in every place of the run, also the last ones, picked from the few left free.
TEST(number_generator, unique_codes_never_repeat_and_every_number_is_as_likely) {
    const QString folder = fresh_folder();
    const QString out = QDir(folder).filePath("codes.txt");
    // Runs a job and checks that it wrote `count` lines, all different. The settings are taken by
    // value, so the changes to them stay inside the call. No line end follows the last row, which
    // is why splitting gives exactly `count` pieces.
    const auto unique_run = [&](number_settings s, long long count) {
        s.unique = true;
        s.num_count = QString::number(count);
        const auto r = run_with(generate_job(s, out, 11));
        EXPECT_TRUE(r.result.ok) << r.result.message.toStdString();
        const QStringList lines = QString::fromUtf8(read_file(out)).split("\r\n");
        EXPECT_EQ(lines.size(), count);
        EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), count);
        return lines;
    };
    number_settings whole_range = numbers("0", "4", "");
    whole_range.random_numbers = true;
    QStringList all = unique_run(whole_range, 10000);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all.first(), "0000");
    EXPECT_EQ(all.last(), "9999");
    number_settings wide = numbers("1", "15", ""); // kept in a hash set, not a bitmap of 10^15
    wide.random_numbers = true;
    unique_run(wide, 200000);
    number_settings alpha = numbers("", "2", "");
    alpha.random_alpha = true;
    // 36 * 36 is every code of two characters, so the run has to find the very last free one.
    unique_run(alpha, 36 * 36);
    number_settings long_alpha = numbers("", "14", ""); // told apart by fingerprint
    long_alpha.random_alpha = true;
    unique_run(long_alpha, 20000);
    number_settings distinct_digits = numbers("", "3", "");
    distinct_digits.random_numbers = true, distinct_digits.unique_digits = true;
    // Three different digits can be arranged in 10 * 9 * 8 = 720 ways, so this too uses up every
    // code.
    unique_run(distinct_digits, 720);

    // 100 numbers in 4000 orders: each number takes the first and the last place some 40 times.
    std::vector<int> first(100), last(100);
    // Each seed gives one complete order of 0 to 99. A number is expected first in one order out
    // of 100, so 40 times in 4000, with a usual spread of about 6; the limits of 15 and 70 leave
    // wide room around that.
    for (std::uint64_t seed = 0; seed < 4000; ++seed) {
        std::mt19937_64 rng(seed);
        unique_numbers draws(0, 99, 100);
        std::vector<long long> order;
        // next() returns an empty optional once all the numbers are used, which ends the loop. An
        // order that is too short or too long fails the size check below.
        while (const auto n = draws.next(rng, {})) {
            order.push_back(*n);
        }
        ASSERT_EQ(order.size(), 100u);
        ++first[order.front()];
        ++last[order.back()];
        std::sort(order.begin(), order.end());
        // std::unique needs its input sorted. It returns the end only if no two neighbours are
        // equal, that is, if no number came twice.
        ASSERT_EQ(std::unique(order.begin(), order.end()), order.end());
    }
    for (int n = 0; n < 100; ++n) {
        EXPECT_GT(first[n], 15) << n;
        EXPECT_LT(first[n], 70) << n;
        EXPECT_GT(last[n], 15) << n;
        EXPECT_LT(last[n], 70) << n;
    }
}

// The last free codes of digits and letters are picked, not drawn until they come: every code of four
// characters once takes a few seconds of work, not the minutes of drawing for the last codes of letters
// only; and a code is picked with the chance a draw gives it, a digit in each place as often as a letter.
TEST(number_generator, the_last_codes_of_digits_and_letters_come_at_once_and_as_a_draw_would_bring_them) {
    const QString folder = fresh_folder();
    const QString out = QDir(folder).filePath("codes.txt");
    // 1679616 is 36 to the power of 4, every code of four digits or letters, so the end of the run
    // has almost nothing left to choose from.
    number_settings s = numbers("", "4", "1679616");
    s.random_alpha = true, s.unique = true;
    // Adds user and system time of the whole process, so the bound below measures work done and
    // not time spent waiting for a busy machine.
    const auto cpu_seconds = [] {
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
               static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    };
    const double before = cpu_seconds();
    const auto r = run_with(generate_job(s, out, 9));
    const double spent = cpu_seconds() - before;
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    const QStringList codes = QString::fromUtf8(read_file(out)).split("\r\n");
    EXPECT_EQ(codes.size(), 1679616);
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), 1679616);
    // The last code is among those picked from the remaining free ones, so its form shows that a
    // picked key is turned back into text correctly.
    EXPECT_TRUE(QRegularExpression("^[0-9A-Z]{4}$").match(codes.last()).hasMatch())
        << codes.last().toStdString();
    EXPECT_LT(spent, 12.0);

    // With every code of two characters free, a pick holds two digits, one or none as a draw does: a
    // quarter, a half, a quarter.
    std::vector<std::uint32_t> all(36 * 36);
    std::iota(all.begin(), all.end(), 0u);
    std::mt19937_64 rng(4);
    std::map<int, int> digits;
    for (int i = 0; i < 40000; ++i) {
        // A pick takes its code out of the set, so a new set is made each time to keep all 1296
        // codes free.
        free_codes free(all, 2);
        const auto key = free.pick(rng);
        ASSERT_TRUE(key);
        // A key holds two base-36 places, and a place value below 10 stands for a digit. Key 7 has
        // the places 7 and 0, so two digits; key 100 has 28 and 2, so one digit; key 1295 has 35
        // and 35, so none. An even pick among all keys would give two digits in only 100 of 1296
        // cases, not in a quarter.
        ++digits[(*key % 36 < 10 ? 1 : 0) + (*key / 36 < 10 ? 1 : 0)];
    }
    EXPECT_NEAR(digits[0] / 40000.0, 0.25, 0.02);
    EXPECT_NEAR(digits[1] / 40000.0, 0.5, 0.02);
    EXPECT_NEAR(digits[2] / 40000.0, 0.25, 0.02);
    // Taken out one by one, each comes once.
    free_codes few({7, 100, 1295}, 2);
    std::set<std::uint32_t> picked;
    while (const auto key = few.pick(rng)) {
        picked.insert(*key);
    }
    EXPECT_EQ(picked, (std::set<std::uint32_t>{7, 100, 1295}));
}

// Random numbers of up to 18 digits are whole numbers to their last digit.
TEST(number_generator, long_random_numbers_are_exact) {
    // A double has 53 bits of precision, so close to 10^18 it can only hold multiples of a power
    // of two, and its last digit would always be even. Seeing all ten last digits in 200 draws
    // shows that the numbers never pass through one.
    number_settings s = numbers("1", "18", "");
    s.random_numbers = true;
    const code_rules rules = code_rules_for(s);
    std::mt19937_64 rng(3);
    std::set<QChar> last_digits;
    for (int i = 0; i < 200; ++i) {
        const QString n = get_number(rules, rng);
        ASSERT_EQ(n.size(), 18);
        last_digits.insert(n.back());
    }
    EXPECT_EQ(last_digits.size(), 10u);
}

// What a unique run keeps grows with the codes it writes, a few bytes each, not with how long it has run:
// a million numbers of 8 or 15 digits take some tens of megabytes.
TEST(number_generator, unique_codes_keep_little_memory) {
    const QString folder = fresh_folder();
    const QString out = QDir(folder).filePath("codes.txt");
    // Reads the resident memory of the process in kB from the VmRSS line of Linux's status file.
    // It returns 0 where the file cannot be opened or has no such line, which the test below takes
    // as a reason to skip.
    const auto resident_kb = [] {
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly)) {
            return 0LL;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                return line.mid(6).trimmed().split(' ').first().toLongLong();
            }
        }
        return 0LL;
    };
    // A million codes fill a good part of the 8-digit range but almost nothing of the 15-digit
    // range, so both dense and sparse runs are held to the same bound.
    for (const char* digits : {"8", "15"}) {
        SCOPED_TRACE(digits);
        number_settings s = numbers("1", digits, "1000000");
        s.random_numbers = true, s.unique = true;
        job_runner runner;
        const long long before = resident_kb();
        long long most = before;
        // Memory is sampled at each progress report, since the peak falls during the run and may
        // be gone by its end. The connection is made before the start so that no early report is
        // missed.
        QObject::connect(&runner, &job_runner::progressed,
                         [&](const job_progress&) { most = std::max(most, resident_kb()); });
        QSignalSpy finished(&runner, &job_runner::finished);
        ASSERT_TRUE(runner.start(generate_job(s, out, 5)));
        ASSERT_TRUE(finished.wait(60000));
        EXPECT_TRUE(finished.at(0).at(0).value<job_result>().ok);
        if (before == 0) {
            GTEST_SKIP() << "no /proc/self/status here";
        }
        // Both sides are in kB, so the limit is 64 MB of growth, or about 67 bytes for each of the
        // million codes.
        EXPECT_LT(most - before, 64 * 1024);
    }
}

// Unique numbers of a wide range follow a keyed permutation and keep nothing per number: 10^9 codes of 12
// digits are taken, and under a memory limit they are written until the disk is full, not until memory
// runs out. Codes that are kept to be told apart are refused before the run when they would not fit, with
// the memory they need.
TEST(number_generator, unique_codes_fit_in_memory_or_are_refused_saying_what_they_need) {
    // Every number of a range once, whatever its size; the same seed the same order.
    for (const std::uint64_t n : {1ull, 2ull, 3ull, 5ull, 64ull, 1000ull, 4097ull}) {
        std::mt19937_64 rng(n);
        const keyed_permutation order(n, rng);
        std::set<std::uint64_t> images;
        for (std::uint64_t i = 0; i < n; ++i) {
            images.insert(order(i));
        }
        EXPECT_EQ(images.size(), n);
        EXPECT_LT(*images.rbegin(), n);
    }
    // Takes the first `count` numbers of a run of 10^9 over all numbers of 12 digits. An early end
    // is stored as -1, which then fails the check against the lower end of the range.
    const auto draws = [](std::uint64_t seed, int count) {
        std::mt19937_64 rng(seed);
        unique_numbers numbers(100000000000LL, 999999999999LL, 1000000000);
        EXPECT_FALSE(numbers.drawn());
        std::vector<long long> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(numbers.next(rng, {}).value_or(-1));
        }
        return out;
    };
    const std::vector<long long> first = draws(7, 200000);
    EXPECT_EQ(draws(7, 200000), first);
    // Another seed has to give another order; the first ten numbers are enough to show it.
    EXPECT_NE(draws(8, 10), std::vector<long long>(first.begin(), first.begin() + 10));
    EXPECT_EQ(std::set<long long>(first.begin(), first.end()).size(), first.size());
    // Spread over the range: each tenth of it holds about a tenth of the numbers.
    std::vector<int> tenths(10);
    for (const long long v : first) {
        ASSERT_GE(v, 100000000000LL);
        ASSERT_LE(v, 999999999999LL);
        // The range holds 9 * 10^11 numbers, so a tenth is 9 * 10^10 wide. The lowest number falls
        // in slot 0 and the highest, 999999999999, in slot 9, so the index stays within the
        // vector.
        ++tenths[static_cast<std::size_t>((v - 100000000000LL) / 90000000000LL)];
    }
    for (const int t : tenths) {
        // 200000 numbers over ten slots make 20000 each, with a usual spread of about 134, so 1000
        // is a generous margin.
        EXPECT_NEAR(t, 20000, 1000);
    }

    const QString folder = fresh_folder();
    const QString out = QDir(folder).filePath("codes.txt");
    number_settings wide = numbers("1", "12", "1000000000");
    wide.random_numbers = true, wide.unique = true;
    // A billion codes are accepted here because numbers of a wide range need no memory per code.
    // The letters below ask for the same count and must be refused under the limit.
    EXPECT_EQ(generate_refusal(wide), "");
    number_settings letters = numbers("", "12", "1000000000");
    letters.random_alpha = true, letters.unique = true;
    // The limit of 512 MB applies to a child process, so the rest of the tests are not held to it.
    // Test macros in a child would not report to this process, so each step prints its trouble and
    // returns its own exit code, 1 to 3.
    const int code = mergix_test::in_child_with_memory_limit(std::uint64_t{512} << 20, [&] {
        const QString refusal = generate_refusal(letters);
        if (!refusal.startsWith("Telling 1000000000 unique codes apart takes about 25.8 GB of memory, and "
                                "there is not enough memory: the run can have ")) {
            std::fprintf(stderr, "refusal: %s\n", refusal.toUtf8().constData());
            return 1;
        }
        letters.num_count = "50000000";
        // Fifty million codes still need more than the 512 MB allowed. The estimate must follow
        // the count: 806 MB is about 16 bytes a code, while the larger run above comes to about
        // 26.
        if (!generate_refusal(letters).contains("takes about 806 MB of memory")) {
            std::fprintf(stderr, "refusal: %s\n", generate_refusal(letters).toUtf8().constData());
            return 2;
        }
        // At 12 digits and a line end, 14 bytes a row, 8 MB are full after some 600,000 codes. The
        // run must end on the file size and not on memory, which the message tells apart.
        const mergix_test::file_size_limit full(8 << 20);
        const job_result r = run_job(generate_job(wide, out, 3));
        if (r.message != "Unable to write codes.txt: the file is too large.") {
            std::fprintf(stderr, "run: %s\n", r.message.toUtf8().constData());
            return 3;
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
    // The run in the child ended in an error, so neither the output nor a temporary file may
    // remain.
    EXPECT_TRUE(QDir(folder)
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
    // Without a limit the same letters are refused only where the computer lacks the memory.
    letters.num_count = "1000";
    EXPECT_EQ(generate_refusal(letters), "");
}

// Takes a file through two jobs and then through the reader, so it also covers that both sides
// agree on headings, separators and line ends.
TEST(number_generator, a_generated_file_reads_back_in_the_designer) {
    const QString folder = fresh_folder();
    const QString out = QDir(folder).filePath("codes.txt");
    number_settings s = numbers("1", "4", "250");
    s.field_name = "Code";
    ASSERT_TRUE(run_with(generate_job(s, out, 1)).result.ok);
    // The second job works on the file written by the first. Its count is blank, so it takes the
    // 250 data lines as its count, and the heading line receives the field name and no code.
    s = numbers("", "8", "");
    s.random_alpha = true, s.unique = true, s.add_column = true, s.field_name = "Key";
    ASSERT_TRUE(run_with(generate_job(s, out, 3)).result.ok);
    const data_read_result read = select_datafile(out, {}, [](const QString&) { return true; });
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.records.field_names, (QStringList{"Code", "Key"}));
    // The heading must not be counted as a row, and the lack of a line end after the last row must
    // not lose that row.
    ASSERT_EQ(read.records.rows.size(), 250);
    QSet<QString> keys;
    long long i = 0;
    for (const auto& row : read.records.rows) {
        ++i;
        // Rows keep the order in which they were written, padded to four digits, so row 17 reads
        // 0017. Adding the second column must not have moved or changed them.
        EXPECT_EQ(row.value(0), QString::number(i).rightJustified(4, '0'));
        keys.insert(row.value(1));
    }
    EXPECT_EQ(keys.size(), 250);
}

TEST(scratch_sets, each_set_is_a_new_order_of_the_pool) {
    const QString folder = fresh_folder();
    const QString out = QDir(folder).filePath("data.txt");
    scratch_settings s;
    // Each row is a text and how often it goes into the pool. Counts that are zero, negative or
    // not a number add nothing, and 1.7 is cut to 1. The pool is therefore 2 + 1 + 2 + 1 = 6
    // lines, two of them blank.
    s.rows = {{"A", "2"},    {"B", "1"},    {"", "2"},      {"none", "0"},
              {"neg", "-3"}, {"text", "x"}, {"half", "1.7"}};
    // The set count is cut as well, so 40.5 makes 40 sets and 240 lines.
    s.setcount = "40.5";
    const auto r = run_with(scratch_job(s, out, 5));
    ASSERT_TRUE(r.result.ok);
    EXPECT_EQ(r.result.message, "Data file data.txt created.");
    const QStringList lines = QString::fromUtf8(read_file(out)).split("\r\n");
    ASSERT_EQ(lines.size(), 40 * 6);
    QSet<QString> orders;
    for (int set = 0; set < 40; ++set) {
        // Each block of six lines must hold the complete pool, so sorting removes the order and
        // leaves the same list every time. The unsorted block is noted first, since sorting
        // changes it.
        QStringList block = lines.mid(set * 6, 6);
        orders.insert(block.join('|'));
        std::sort(block.begin(), block.end());
        EXPECT_EQ(block, (QStringList{"", "", "A", "A", "B", "half"}));
    }
    // The pool can be arranged in 6! / (2! * 2!) = 180 different ways. More than five among 40
    // sets is a low bar, meant to catch sets that all come out alike.
    EXPECT_GT(orders.size(), 5);

    EXPECT_EQ(scratch_refusal({{}, "0"}), "Set count should be atleast 1");
    EXPECT_EQ(scratch_refusal({{}, "x"}), "Set count should be atleast 1");
    const QString kept = write_file(folder, "kept.txt", "old");
    // A blank set count is refused like 0 and leaves the old file. An empty pool with a valid
    // count, in the run after it, is no refusal: it replaces the file with an empty one.
    EXPECT_FALSE(run_with(scratch_job({{{"A", "1"}}, ""}, kept, 1)).result.ok);
    EXPECT_EQ(read_file(kept), "old");
    ASSERT_TRUE(run_with(scratch_job({{}, "2"}, kept, 1)).result.ok);
    EXPECT_EQ(read_file(kept), "");
}

TEST(folder_listing, lists_names_with_the_wanted_extensions) {
    const QString folder = fresh_folder("listed");
    for (const char* name : {"a.pdf", "b.jpg", "c.PDF", ".hidden"}) {
        write_file(folder, name, "x");
    }
    QDir(folder).mkdir("sub");
    // Extensions are compared without regard to case, but otherwise exactly as typed. The blank in
    // "pdf, jpg" belongs to the second extension, so b.jpg is not found, and ".pdf" with its dot
    // matches nothing. An empty filter also lists folders, while hidden files stay out.
    const std::pair<const char*, QStringList> cases[] = {
        {"", {"a.pdf", "b.jpg", "c.PDF", "sub"}},
        {"pdf", {"a.pdf", "c.PDF"}},
        {"pdf, jpg", {"a.pdf", "c.PDF"}},
        {"PDF,jpg", {"a.pdf", "b.jpg", "c.PDF"}},
        {".pdf", {}},
    };
    // The output lies outside the listed folder, so files written by one case cannot appear in the
    // list of the next.
    const QString out = QDir(fresh_folder("out")).filePath("data.txt");
    for (const auto& [ftypes, names] : cases) {
        SCOPED_TRACE(ftypes);
        const auto r = run_with(list_folder_job(folder, ftypes, out));
        ASSERT_TRUE(r.result.ok);
        EXPECT_EQ(r.result.message, "data.txt created.");
        EXPECT_EQ(read_file(out), crlf(names));
    }
    // The output inside the listed folder never lists its own temporary file.
    const QString inside = QDir(folder).filePath("list.txt");
    // The list is collected for a folder that the job itself writes into, so list.txt must be
    // missing from its own content as well.
    ASSERT_TRUE(run_with(list_folder_job(folder, "", inside)).result.ok);
    EXPECT_EQ(read_file(inside), crlf({"a.pdf", "b.jpg", "c.PDF", "sub"}));
}

// A name holding a Tab or a line break stays one record of one field: every line after it keeps its place,
// and the closing message says how many names were written with blanks.
TEST(folder_listing, a_name_with_a_tab_or_line_break_stays_one_record) {
    const QString folder = fresh_folder("odd names");
    for (const char* name : {"a\tb.pdf", "c\nd.pdf", "e\rf.pdf", "g.pdf"}) {
        write_file(folder, name, "x");
    }
    const QString out = QDir(fresh_folder("out")).filePath("list.txt");
    const auto r = run_with(list_folder_job(folder, "pdf", out));
    ASSERT_TRUE(r.result.ok);
    EXPECT_EQ(r.result.message,
              "list.txt created.\r3 names holding Tab, CR or LF were written with blanks in their place.");
    const QByteArray written = read_file(out);
    // Splitting at LF alone makes damage visible: an LF kept inside a name would give a fifth
    // line, and a CR kept inside a name would remain in its record after the one at the line end
    // is removed. Splitting at CRLF would hide the first of these.
    const QList<QByteArray> lines = written.split('\n');
    ASSERT_EQ(lines.size(), 4) << written.toStdString();
    QStringList names;
    for (const QByteArray& line : lines) {
        const QString record = QString::fromUtf8(line.endsWith('\r') ? line.chopped(1) : line);
        EXPECT_FALSE(record.contains('\t') || record.contains('\r')) << record.toStdString();
        names << record;
    }
    names.sort();
    EXPECT_EQ(names, QStringList({"a b.pdf", "c d.pdf", "e f.pdf", "g.pdf"}));

    // With two of the odd names gone, one is left, which checks the singular wording of the
    // message. The CR in it separates the two sentences.
    QFile::remove(QDir(folder).filePath("c\nd.pdf"));
    QFile::remove(QDir(folder).filePath("e\rf.pdf"));
    EXPECT_EQ(run_with(list_folder_job(folder, "", out)).result.message,
              "list.txt created.\r1 name holding Tab, CR or LF was written with blanks in their place.");
    EXPECT_EQ(read_file(out), crlf({"a b.pdf", "g.pdf"}));
}

// A file whose name's bytes are no UTF-8 (copied from an older system) is listed all the same, one record,
// and the closing message says that its name is not written as the file is named.
TEST(folder_listing, a_name_that_is_not_utf8_is_told) {
    const QString folder = fresh_folder("latin1 names");
    write_file(folder, "plain.pdf", "x");
    write_file(folder, "caf\u00e9.pdf", "x"); // UTF-8 on disk: written as it is, not counted
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, the e of the name would be read as part of \xdf. The name is built as raw bytes since
    // a QString would be encoded as UTF-8 on its way to the disk.
    const std::string latin1 = QFile::encodeName(folder).toStdString() + "/Gr\xfc\xdf"
                                                                         "e.pdf";
    const int fd = ::open(latin1.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString out = QDir(fresh_folder("out")).filePath("list.txt");
    const auto r = run_with(list_folder_job(folder, "pdf", out));
    ASSERT_TRUE(r.result.ok);
    EXPECT_EQ(r.result.message,
              QString::fromUtf8("list.txt created.\r1 name that is not UTF-8 was written with "
                                "\uFFFD for the bytes that could not be read."));
    const QStringList records = QString::fromUtf8(read_file(out)).split(QStringLiteral("\r\n"));
    // The plain name, the valid UTF-8 name and the unreadable one are each a record. The two bytes
    // that cannot be read become one replacement character each, so the rest of the name keeps its
    // place.
    EXPECT_EQ(records.size(), 3) << records.join('|').toStdString();
    EXPECT_TRUE(records.contains(QString::fromUtf8("caf\u00e9.pdf")));
    EXPECT_TRUE(records.contains(QStringLiteral("plain.pdf")));
    EXPECT_TRUE(records.contains(QString::fromUtf8("Gr\uFFFD\uFFFDe.pdf")));
}

// The output path lies in a folder that does not exist. Each of the three kinds of job must report
// failure, must not claim a created file, and must not create the folder to get its way.
TEST(number_generator, a_failed_write_is_no_success) {
    const QString folder = fresh_folder();
    const QString missing = QDir(folder).filePath("no such folder/data.txt");
    const auto r = run_with(generate_job(numbers("1", "1", "3"), missing, 1));
    EXPECT_FALSE(r.result.ok);
    EXPECT_FALSE(r.result.message.contains("created"));
    const auto s = run_with(scratch_job({{{"A", "1"}}, "1"}, missing, 1));
    EXPECT_FALSE(s.result.ok);
    const auto l = run_with(list_folder_job(folder, "", missing));
    EXPECT_FALSE(l.result.ok);
    EXPECT_FALSE(QFile::exists(missing));
}

namespace {

// CPU time summed over all threads of the process, so it covers the job wherever it runs, and it
// stands still while the process waits.
double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs `j`, stops it once it has done `rows` rows, and returns the CPU time the process spent from the stop
// to the job's end: what the job took to see the stop and clean up, which a loaded machine does not stretch
// as it stretches the wall clock. A job still running after `give_up` seconds of CPU time since the stop
// never looks at the flag and cannot be ended: the test program fails at once.
double cpu_after_stop(const job& j, long long rows, double give_up = 5) {
    job_runner runner;
    // Negative until the stop has been asked for. This also makes sure that later progress reports
    // neither cancel again nor move the starting time.
    double stopped = -1;
    QObject::connect(&runner, &job_runner::progressed, [&](const job_progress& p) {
        if (stopped < 0 && p.done >= rows) {
            runner.cancel();
            stopped = process_cpu_seconds();
        }
    });
    QSignalSpy finished(&runner, &job_runner::finished);
    EXPECT_TRUE(runner.start(j));
    // Waits in slices of 20 ms so that the spent CPU time can be looked at in between. One long
    // wait would hang with a job that never ends.
    while (finished.isEmpty() && !finished.wait(20)) {
        if (stopped >= 0 && process_cpu_seconds() - stopped > give_up) {
            ADD_FAILURE() << "the job still runs " << give_up << " s of CPU time after the stop";
            // _Exit runs no destructors and does not flush the output buffers, so the failure
            // message has to be flushed by hand or it would be lost.
            std::fflush(nullptr);
            std::_Exit(1);
        }
    }
    const auto r = finished.at(0).at(0).value<job_result>();
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.message, stopped_message({}));
    // A job that finished before reaching `rows` was never stopped, and there is no time to
    // report. The -1 then fails the caller's check that the value is at least 0.
    return stopped < 0 ? -1 : process_cpu_seconds() - stopped;
}

} // namespace

// A run of 10^12 rows, or of codes near the last free ones, stops within a second of the stop and leaves
// no file: every loop of the generators looks at the flag. The second is CPU time, which other work on the
// machine does not stretch; a loop that never looks at the flag spends it all the same.
TEST(number_generator, every_loop_stops_within_a_second) {
    const QString folder = fresh_folder();
    const QString out = QDir(folder).filePath("data.txt");
    const auto codes = [](const char* digits, const char* count, bool unique) {
        number_settings s = numbers("", digits, count);
        s.random_numbers = true;
        s.unique = unique;
        return s;
    };
    // With no digits and no prefix each row is only a line end, so almost all the time goes to the
    // loop itself. The skip of 1 after 1 sends the run through the code that handles gaps.
    number_settings skipping = numbers("1", "", "1000000000000");
    skipping.skip = "1";
    skipping.skip_after = "1";
    number_settings calendar;
    calendar.calendar = true;
    // These dates span about 3.3 million days, enough for the calendar to be still running when
    // the stop arrives after its first row.
    calendar.num_prefix = "01-01-1000";
    calendar.num_suffix = "31-12-9999";
    // All 10^8 numbers of eight digits from 0 on are asked for, so this run uses its range to the
    // last code.
    number_settings whole_range = codes("8", "100000000", true);
    whole_range.start_num = "0";
    // Each loop is stopped once it has written `rows` rows: a unique run that has kept millions of codes
    // stops as soon as one that has just begun.
    const struct {
        const char* name;
        job j;
        long long rows;
    } cases[] = {
        {"running numbers", generate_job(numbers("1", "", "1000000000000"), out, 1), 1},
        {"skipped numbers", generate_job(skipping, out, 1), 1},
        {"random codes", generate_job(codes("18", "1000000000000", false), out, 1), 1},
        {"unique codes", generate_job(codes("7", "10000000", true), out, 1), 1},
        {"unique codes after millions", generate_job(codes("12", "100000000000", true), out, 1), 3000000},
        {"unique numbers of a whole range", generate_job(whole_range, out, 1), 1000000},
        {"calendar", generate_job(calendar, out, 1), 1},
        {"scratch sets", scratch_job({{{"WIN", "100000"}, {"LOSE", "100000"}}, "1000000000"}, out, 1), 1},
    };
    // All the jobs share one output path. This works because each must leave the folder empty,
    // which is checked before the next one starts.
    for (const auto& [name, j, rows] : cases) {
        SCOPED_TRACE(name);
        const double cpu = cpu_after_stop(j, rows);
        std::printf("%-34s stopped after %.3f s of CPU time\n", name, cpu);
        EXPECT_GE(cpu, 0);
        EXPECT_LT(cpu, 1.0);
        EXPECT_TRUE(QDir(folder)
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                        .isEmpty());
    }
    // A loop that never looks at the flag fails the bound: this one spends 1.5 s of CPU time after its first
    // row whatever is asked, then ends as stopped.
    job deaf;
    // Reports one row to bring on the stop, then keeps the processor busy without looking at the
    // flag. It returns job_stopped() at the end because cpu_after_stop expects a cancelled result.
    // The 1.5 s stay below that function's limit of 5 s, which would end the whole test program.
    deaf.run = [](job_context& ctx) -> result<QString> {
        ctx.progress(1, 0);
        for (const double from = process_cpu_seconds(); process_cpu_seconds() - from < 1.5;) {
        }
        return job_stopped();
    };
    // The bound is 1.0 and not 1.5 because the clock starts only when the stop is asked for, a
    // little after the busy loop has begun.
    EXPECT_GT(cpu_after_stop(deaf, 1), 1.0);
}

// A full disk ends a run of 10^12 rows at once, with the file named and nothing left of it.
TEST(number_generator, a_full_disk_ends_an_endless_run) {
    const QString folder = fresh_folder();
    const QString out = QDir(folder).filePath("data.txt");
    // Rows of two bytes, only a line end, reach this limit of 1 MB after some 500,000 of the 10^12
    // asked for, so the run can only end through the failed write.
    const mergix_test::file_size_limit full(1 << 20);
    const auto r = run_with(generate_job(numbers("1", "", "1000000000000"), out, 1));
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.message, "Unable to write data.txt: the file is too large.");
    EXPECT_TRUE(QDir(folder)
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
}
