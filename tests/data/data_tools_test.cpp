// The data check before a run, sorting, the viewer's rows, the row editor and the markers.
#include "data/constants_markers.h"
#include "data/data_file_reader.h"
#include "data/data_sort.h"
#include "data/data_viewer.h"
#include "job/data_check.h"
#include "support/hang_limit.h"
#include "support/qt_print.h"
#include "support/test_paths.h"

#include <QFile>
#include <chrono>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

// Decodes each literal as UTF-8, so letters beyond ASCII arrive as the right characters as long as
// the compiler stores its literals in UTF-8.
QStringList fields(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* s : list) {
        out.append(QString::fromUtf8(s));
    }
    return out;
}

} // namespace

TEST(DataCheck, TextsThatNeedData) {
    struct Case {
        const char* text;
        bool needs;
    } cases[] = {
        {"plain", false},
        {"[Name]", true},
        {"[$card] [$page] [$infile] [$counter=5] [$number+1] [$CARD]", false},
        {"[$pagefb]", true},
        {"[price]", false}, // a constant
        {"price [", false},
        {"a ] b [ c", true},
        {"[$number+1", false},
    };
    // The text under test stands second, after a plain one, so 1 means that it was found and 0
    // would mean that "first" was. "[$pagefb]" needs data although it begins like "$page", and
    // "[$number+1" does not, as its end marker is absent.
    for (const Case& c : cases) {
        data_check_input in;
        in.texts = {QStringLiteral("first"), QString::fromUtf8(c.text)};
        in.var_start = QStringLiteral("[");
        in.var_end = QStringLiteral("]");
        // Spelled with a capital while the case says "[price]", so the match has to ignore case.
        in.constant_names = {QStringLiteral("Price")};
        EXPECT_EQ(first_text_needing_data(in), c.needs ? 1 : -1) << c.text;
    }
    // The markers come from the input: with braces "[Name]" is plain text and gives -1, while
    // "{Name}" gives 0, the index of the single text.
    data_check_input braces;
    braces.texts = {QStringLiteral("[Name]")};
    braces.var_start = QStringLiteral("{");
    braces.var_end = QStringLiteral("}");
    EXPECT_EQ(first_text_needing_data(braces), -1);
    braces.texts = {QStringLiteral("{Name}")};
    EXPECT_EQ(first_text_needing_data(braces), 0);
}

// The older run's list: "$number" whole but neither "$card" nor the counters.
TEST(DataCheck, OlderNamesOfSystemVariables) {
    struct Case {
        const char* text;
        bool needs;
    } cases[] = {
        {"[$infile] [$number] [$number+5] [$number-1] [$restore] [$EAUTO]", false},
        {"[$card]", true},
        {"[$counter]", true},
        {"[price]", false}, // a constant
    };
    for (const Case& c : cases) {
        data_check_input in;
        in.texts = {QString::fromUtf8(c.text)};
        in.var_start = QStringLiteral("[");
        in.var_end = QStringLiteral("]");
        in.constant_names = {QStringLiteral("Price")};
        // Switches the list of system names. "[$card]" passes without data in the test above but
        // needs it here, and "$number-1" still counts as known.
        in.older_names = true;
        EXPECT_EQ(first_text_needing_data(in), c.needs ? 0 : -1) << c.text;
    }
}

// The names a run refuses before it starts: written as they stand, innermost, and none of the known ones, the
// system variables or a name built from other references; a text of a million end markers is read at once.
TEST(DataCheck, TheFirstNameNothingHolds) {
    // "1" is a known name like the others, so "[1]" passes while "[2]" is reported; digits alone
    // do not make a reference valid.
    const QStringList known = {"Name", "qty", "1"};
    struct Case {
        QStringList texts;
        int text; // -1: every name known
        const char* name;
    } cases[] = {
        {{"[name] [QTY] [$card] [$number+2]", "[1]"}, -1, ""},
        {{"[name]", "x [2] [city]"}, 1, "2"},
        {{"[no[qty]] ]] [] [ ]"}, -1, ""}, // built from a reference, or empty
        {{"[a[b]]"}, 0, "b"},
        {{"", "@@right{[Name][City]~3}"}, 1, "City"},
    };
    // In "[no[qty]]" the inner name is known and the outer one is built from it, so nothing is
    // reported; in "[a[b]]" the inner "b" is unknown and is the name returned. The empty text in
    // the last case still counts, which makes the index 1.
    for (const Case& c : cases) {
        const std::optional<unknown_reference> u = first_unknown_reference(c.texts, "[", "]", known);
        ASSERT_EQ(u.has_value(), c.text >= 0) << c.texts.join("|").toStdString();
        if (u) {
            EXPECT_EQ(u->text, c.text);
            EXPECT_EQ(u->name, QString::fromLatin1(c.name));
        }
    }
    // Without a start marker nothing can be a reference, so even the unknown "x" is not reported.
    EXPECT_FALSE(first_unknown_reference({"[x]"}, "", "]", known));
    // The clock covers two shapes: end markers with no start before them, and one start followed
    // by a million ends, where the first pair encloses an empty name.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(
        first_unknown_reference({QString(1000000, ']'), "[" + QString(1000000, ']')}, "[", "]", known));
    // Linear in the text; a scan that went back over it for each bracket would take hours.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
              mergix_test::hang_limit_seconds(0.1));
}

TEST(DataCheck, AsksOnlyWithoutADataFile) {
    QStringList asked;
    // Each question takes one answer off this list. Just two are provided, so a third question
    // would find the list empty; the later calls must therefore not ask.
    QList<bool> answers = {false, true};
    const auto ask = [&](const QString& question) {
        asked.append(question);
        return answers.takeFirst();
    };
    data_check_input in;
    in.texts = {QStringLiteral("[Name]"), QStringLiteral("[City]")};
    in.var_start = QStringLiteral("[");
    in.var_end = QStringLiteral("]");
    EXPECT_FALSE(check_data(in, ask));
    EXPECT_TRUE(check_data(in, ask));
    // Both texts need data, yet each call asks once: two calls, two questions. The answer given
    // becomes the result of the check.
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("Data file not selected. Proceed ?")));
    // With a file chosen the same texts raise no question, so the count stays at 2.
    in.data_file_chosen = true;
    EXPECT_TRUE(check_data(in, ask));
    EXPECT_EQ(asked.size(), 2);
    // No file again, but no text that needs one either, so the check passes silently.
    in.texts.clear();
    in.data_file_chosen = false;
    EXPECT_TRUE(check_data(in, ask));
}

TEST(DataSort, KeysFillsAndTheSortColumn) {
    struct Case {
        const char* sort_fields;
        std::vector<QStringList> rows;
        std::vector<QStringList> sorted; // without the key field
    } cases[] = {
        {"2,0;1",
         {fields({"B", "7"}), fields({"A", "12"}), fields({"C", "7"})},
         {fields({"B", "7"}), fields({"C", "7"}), fields({"A", "12"})}},
        {"2", {fields({"a", "9"}), fields({"b", "10"})}, {fields({"b", "10"}), fields({"a", "9"})}},
        {"2, ", {fields({"a", "10"}), fields({"b", "9"})}, {fields({"b", "9"}), fields({"a", "10"})}},
        {"1", {fields({"b"}), fields({"A"}), fields({"a"})}, {fields({"A"}), fields({"a"}), fields({"b"})}},
        {"", {fields({"b"}), fields({"a"})}, {fields({"b"}), fields({"a"})}},
    };
    // Keys compare as text. In "2,0;1" field 2 is filled with "0" on the left, so "7" becomes "07"
    // and sorts before "12"; plain "2" puts "10" before "9"; "2, " fills with a blank, and " 9"
    // comes before "10". Empty sort fields leave the order alone.
    for (const Case& c : cases) {
        data_records records;
        records.field_names = {QStringLiteral("f1"), QStringLiteral("f2")};
        records.rows = c.rows;
        sort_records(records, QString::fromUtf8(c.sort_fields));
        ASSERT_EQ(records.rows.size(), c.sorted.size());
        for (size_t i = 0; i < c.sorted.size(); ++i) {
            // The sort appends its key to each row, so the last field is cut off before comparing.
            EXPECT_EQ(records.rows[qsizetype(i)].to_list().mid(0, records.rows[qsizetype(i)].size() - 1),
                      c.sorted[i])
                << c.sort_fields << " " << i;
        }
        // Checked for each case, so the column is named even when the sort fields are empty.
        EXPECT_EQ(records.field_names.last(), QStringLiteral("sort_column"));
    }
    data_records records;
    records.rows = {fields({"B", "7"}), fields({"A", "12"})};
    sort_records(records, QStringLiteral("2,0;1"));
    // The key itself: field 2 filled to two characters, then field 1, with nothing between them.
    EXPECT_EQ(records.rows[0], fields({"B", "7", "07B"}));
    EXPECT_EQ(records.rows[1], fields({"A", "12", "12A"}));
}

TEST(DataViewer, RowsNamedByDataRows) {
    struct Case {
        const char* rows;
        QList<int> expected;
    } cases[] = {
        {"1-5", {1, 2, 3, 4, 5}},
        {"All", {1, 2, 3, 4, 5}},
        {"", {1, 2, 3, 4, 5}},
        {"Odd", {1, 3, 5}},
        {"Even", {2, 4}},
        {"4-2", {4, 3, 2}},
        {"2,2", {2, 2}},
        {"3,9", {3}},
        {"5-", {5, 4, 3, 2, 1}},
        {"-2", {1, 2}},
        {"1 - 2", {1, 2}},
        {"x,0,2.7", {2}},
        {"1-99999999", {1, 2, 3, 4, 5}},
    };
    // Five records stand behind each case. A missing end of a range counts as 1, so "5-" runs down
    // from 5 to 1 and "-2" gives 1, 2. Repeats are kept, numbers outside 1 to 5 are dropped, "2.7"
    // is cut to 2, and the huge range stops at the last record.
    for (const Case& c : cases) {
        EXPECT_EQ(view_record_numbers(QString::fromUtf8(c.rows), 5), c.expected) << c.rows;
    }
    EXPECT_TRUE(view_record_numbers(QStringLiteral("All"), 0).isEmpty());
}

TEST(DataViewer, UpdateKeepsFieldsThatAreNotShown) {
    data_records records;
    records.rows = {fields({"a", "b", "c", "d"}), fields({"x"})};
    // Record numbers are texts counted from 1. Two values for a row of four replace the first two
    // and leave "c" and "d".
    EXPECT_TRUE(update_record(records, QStringLiteral("1"), fields({"A", "B"})));
    EXPECT_EQ(records.rows[0], fields({"A", "B", "c", "d"}));
    // More values than the row has fields make the row longer, also when the added values are
    // empty.
    EXPECT_TRUE(update_record(records, QStringLiteral("2"), fields({"X", "", ""})));
    EXPECT_EQ(records.rows[1], fields({"X", "", ""}));
    for (const char* bad : {"0", "3", "x", ""}) {
        EXPECT_FALSE(update_record(records, QString::fromLatin1(bad), fields({"z"}))) << bad;
    }
}

TEST(DataViewer, SaveWritesValuesAsTheyAreAndReadsBack) {
    data_records records;
    records.field_names = {QStringLiteral("Name"), QStringLiteral("City")};
    records.rows = {fields({"a[1]b", "K\u00f6ln"}), fields({"two\nlines", ""}), fields({"x", "y"})};
    const QString path = QString::fromStdString(mergix_test::output_path("data/saved.txt"));
    ASSERT_TRUE(save_records(path, records).ok());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A line break inside a value becomes one blank, so that a record stays on one line; "a[1]b"
    // keeps its brackets. Lines are parted by CR LF, with none after the last record.
    EXPECT_EQ(f.readAll(), QByteArray("Name\tCity\r\na[1]b\tK\xC3\xB6ln\r\ntwo lines\t\r\nx\ty"));
    const data_read_result back = select_datafile(path, {}, [](const QString&) { return true; });
    EXPECT_EQ(back.records.field_names, records.field_names);
    // The first row is compared whole; the second could not match, as its line break was written
    // as a blank.
    EXPECT_EQ(back.records.rows[0], records.rows[0]);
    EXPECT_EQ(back.records.rows.size(), 3u);
    const result<void> failed = save_records(QStringLiteral("/nonexistent/dir/x.txt"), records);
    EXPECT_FALSE(failed.ok());
    // The message names the file without its directory.
    EXPECT_TRUE(failed.message().startsWith(QStringLiteral("Unable to write x.txt: ")))
        << failed.message().toStdString();
}

TEST(ConstantsMarkers, EndMarkerHintAndFirstLine) {
    struct Case {
        const char* start;
        const char* end;
    } cases[] = {{"[", "]"},   {"[[", "]]"}, {"{(", ")}"}, {"%[", "]%"},
                 {"<<", "<<"}, {"#", "#"},   {"", ""},     {"<%", "%<"}};
    // The end marker is the start marker reversed, with square, round and curly brackets turned:
    // "{(" gives ")}". Angle brackets are reversed in order but not turned, so "<%" gives "%<".
    for (const Case& c : cases) {
        EXPECT_EQ(derive_end_marker(QString::fromUtf8(c.start)), QString::fromUtf8(c.end)) << c.start;
    }
    EXPECT_EQ(marker_hint(QStringLiteral("{("), QStringLiteral(")}")), QStringLiteral("ABC {(Var. Field)}"));

    const QString path = QString::fromStdString(mergix_test::output_path("data/first_line.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The literal is split after the byte-order mark because "C", "a" and "f" are hex digits:
    // joined, "\xBF" would swallow them into one escape.
    f.write("\xEF\xBB\xBF"
            "Caf\xC3\xA9 line\r\nsecond\nthird\n");
    f.close();
    QString line, error;
    ASSERT_TRUE(read_first_line(path, QStringLiteral("UTF8"), line, error));
    // Neither the byte-order mark nor the CR before the line feed belongs to the line.
    EXPECT_EQ(line, QStringLiteral("Caf\u00e9 line"));
    // The byte-order mark says the file is UTF-8, whatever encoding is chosen.
    ASSERT_TRUE(read_first_line(path, QStringLiteral("WindowsLatin1"), line, error));
    EXPECT_EQ(line, QStringLiteral("Caf\u00e9 line"));
    EXPECT_FALSE(read_first_line(QStringLiteral("/nonexistent/x.txt"), QStringLiteral("UTF8"), line, error));
    EXPECT_FALSE(error.isEmpty());
}
