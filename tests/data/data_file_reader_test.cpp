#include "data/data_file_reader.h"
#include "data/data_text_input.h"
#include "support/qt_print.h"
#include "support/test_paths.h"

#include <QFile>
#include <algorithm>
#include <ctime>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

// Named after the test too: the tests of this program run side by side in separate processes.
QString write_fixture(const std::string& name, const QByteArray& bytes) {
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const QString path = QString::fromStdString(mergix_test::output_path("data/" + test + "_" + name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

heading_question answer(bool yes, QString* shown = nullptr) {
    return [yes, shown](const QString& line) {
        if (shown) {
            *shown = line;
        }
        return yes;
    };
}

data_read_result read_with(const QByteArray& bytes, data_read_settings settings, bool heading,
                           QString* shown = nullptr) {
    static int n = 0;
    // Tests run in parallel processes: each names its files after itself.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const QString path = write_fixture(test + "_" + std::to_string(++n) + ".txt", bytes);
    return read_data_file(path, settings, answer(heading, shown));
}

QStringList fields(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* s : list) {
        out.append(QString::fromUtf8(s));
    }
    return out;
}

} // namespace

TEST(DataFileReader, EveryEncodingWithAndWithoutByteOrderMark) {
    const QString name = QStringLiteral("Name");
    struct Case {
        const char* encoding;
        QByteArray bytes;
        QString value; // field 2 of the first record
    } cases[] = {
        {"UTF8", QByteArray("\xEF\xBB\xBFName\tCity\nJos\xC3\xA9\tK\xC3\xB6ln\n"),
         QStringLiteral("K\u00F6ln")},
        {"UTF8", QByteArray("Name\tCity\r\nJos\xC3\xA9\t\xE2\x82\xAC 5\r\n"), QStringLiteral("\u20AC 5")},
        {"UTF16", QByteArray("\xFF\xFEN\0a\0m\0e\0\t\0C\0i\0t\0y\0\n\0J\0o\0\t\0\xB6\x00\n\0", 32),
         QStringLiteral("\u00B6")},
        {"UTF16", QByteArray("\xFE\xFF\0N\0a\0m\0e\0\t\0C\0i\0t\0y\0\n\0J\0o\0\t\x20\xAC\0\n", 32),
         QStringLiteral("\u20AC")},
        // Without a mark UTF-16 reads little-endian.
        {"UTF16", QByteArray("N\0a\0m\0e\0\t\0C\0i\0t\0y\0\r\0\n\0J\0o\0\t\0x\0", 30), QStringLiteral("x")},
        {"ASCII", QByteArray("Name\tCity\nJo\tParis\n"), QStringLiteral("Paris")},
        {"ASCII", QByteArray("Name\tCity\nJo\tPar\xEDs\n"), QStringLiteral("Par\uFFFDs")},
        {"MacRoman", QByteArray("Name\tCity\nJo\t\x8E\xA5\xDB\n"), QStringLiteral("\u00E9\u2022\u20AC")},
        {"WindowsLatin1", QByteArray("Name\tCity\nJo\t\x80\xE9\x9C\n"), QStringLiteral("\u20AC\u00E9\u0153")},
    };
    for (const Case& c : cases) {
        data_read_settings s;
        s.encoding = QString::fromLatin1(c.encoding);
        QString shown;
        const data_read_result r = read_with(c.bytes, s, true, &shown);
        ASSERT_TRUE(r.ok) << c.encoding << " " << r.message.toStdString();
        EXPECT_EQ(shown, QStringLiteral("Name\tCity")) << c.encoding;
        EXPECT_EQ(r.records.field_names, fields({"Name", "City"})) << c.encoding;
        ASSERT_EQ(r.records.rows.size(), 1u) << c.encoding;
        EXPECT_EQ(r.records.rows[0].value(1), c.value) << c.encoding;
        EXPECT_EQ(r.records.field_names.first(), name);
    }
}

// A byte-order mark says what the file is, whatever the encoding menu shows: UTF-16 chosen as UTF8 (or
// any other) is read as UTF-16, a UTF-8 mark under a single-byte encoding as UTF-8, and nothing is told.
TEST(DataFileReader, AByteOrderMarkDecidesTheEncoding) {
    const QByteArray le("\xFF\xFEN\0a\0m\0e\0\t\0C\0i\0t\0y\0\n\0J\0o\0\t\0\xAC\x20\n\0", 32);
    const QByteArray be("\xFE\xFF\0N\0a\0m\0e\0\t\0C\0i\0t\0y\0\n\0J\0o\0\t\x20\xAC\0\n", 32);
    const QByteArray utf8("\xEF\xBB\xBFName\tCity\nJo\t\xE2\x82\xAC\n");
    for (const char* encoding : {"UTF8", "ASCII", "MacRoman", "WindowsLatin1", "UTF16"}) {
        for (const QByteArray& bytes : {le, be, utf8}) {
            data_read_settings s;
            s.encoding = QString::fromLatin1(encoding);
            const data_read_result r = read_with(bytes, s, true);
            ASSERT_TRUE(r.ok) << encoding;
            EXPECT_EQ(r.records.field_names, fields({"Name", "City"})) << encoding;
            ASSERT_EQ(r.records.rows.size(), 1u) << encoding;
            EXPECT_EQ(r.records.rows[0], fields({"Jo", "\u20AC"})) << encoding;
            EXPECT_TRUE(r.message.isEmpty()) << encoding << " " << r.message.toStdString();
        }
    }
}

TEST(DataFileReader, ByteOrderMarkNeverReachesNamesOrFields) {
    for (bool heading : {true, false}) {
        const data_read_result r = read_with(QByteArray("\xEF\xBB\xBF"
                                                        "A\tB\nc\td\n"),
                                             {}, heading);
        const QString first = heading ? r.records.field_names[0] : r.records.rows[0][0];
        EXPECT_EQ(first, QStringLiteral("A")) << heading;
    }
    // In UTF-16 too, and a CSV first field in quotes still reads as one quoted field.
    data_read_settings csv;
    csv.field_sep = QStringLiteral(",");
    csv.text_sep = QStringLiteral("\"");
    const data_read_result r = read_with(QByteArray("\xEF\xBB\xBF\"a,b\",c\n"), csv, false);
    EXPECT_EQ(r.records.rows[0], fields({"a,b", "c"}));
}

TEST(DataFileReader, Separators) {
    struct Case {
        const char* field_sep;
        const char* line;
        QStringList expected;
    } cases[] = {
        {"", "a\tb\t\tc", fields({"a", "b", "", "c"})}, {"", "a;b", fields({"a;b"})},
        {";", "a;b;;c", fields({"a", "b", "", "c"})},   {"::", "a::b:c::d", fields({"a", "b:c", "d"})},
        {";", "a;b\tc", fields({"a", "b", "c"})}, // a Tab always splits
        {"|", " a | b ", fields({" a ", " b "})}, // fields are not trimmed
    };
    for (const Case& c : cases) {
        data_read_settings s;
        s.field_sep = QString::fromUtf8(c.field_sep);
        const data_read_result r = read_with(QByteArray(c.line) + "\n", s, false);
        ASSERT_EQ(r.records.rows.size(), 1u) << c.line;
        EXPECT_EQ(r.records.rows[0], c.expected) << c.field_sep << " " << c.line;
    }
}

TEST(DataFileReader, CsvAsRfc4180) {
    struct Case {
        const char* text_sep;
        const char* line;
        QStringList expected;
    } cases[] = {
        {"\"", "\"Smith, John\",42", fields({"Smith, John", "42"})},
        {"\"", "a,\"b\"", fields({"a", "b"})},
        {"\"", "\"x\"\"y\",z", fields({"x\"y", "z"})}, // a doubled quote is one quote
        {"\"", "\"\"\"\",z", fields({"\"", "z"})},
        {"\"", "\"unclosed,rest", fields({"\"unclosed,rest"})}, // a quote never closed is a character
        {"\"", "a,b,", fields({"a", "b", ""})},                 // the empty last field counts
        {"\"", "a,,", fields({"a", "", ""})},
        {"\"", ",a", fields({"", "a"})},
        {"\"", " \"a\",b", fields({" \"a\"", "b"})}, // a quote after a blank is text
        {"\"", "\"a\"x,b", fields({"ax", "b"})},
        {"\"", "\"\",\"\"", fields({"", ""})},
        {"\"", "", fields({""})},
        {"", "'a,b',c", fields({"a,b", "c"})}, // without a quote setting the apostrophe quotes
        {"", "\"a,b\",c", fields({"\"a", "b\"", "c"})},
        {"'", "'it''s',x", fields({"it's", "x"})},
        {"\"", "\"a\tb\",c", fields({"a", "b", "c"})}, // a Tab splits even inside quotes
    };
    for (const Case& c : cases) {
        data_read_settings s;
        s.field_sep = QStringLiteral(",");
        s.text_sep = QString::fromUtf8(c.text_sep);
        const data_read_result r = read_with(QByteArray(c.line) + "\n", s, false);
        ASSERT_EQ(r.records.rows.size(), 1u) << c.line;
        EXPECT_EQ(r.records.rows[0], c.expected) << c.line;
    }
}

// Fields are held Tab-separated, so a Tab inside a CSV field parts it; the reader says where it first did,
// since the fields after it move one place on, as it says where a quote was never closed.
TEST(DataFileReader, ATabInsideACsvFieldIsTold) {
    data_read_settings s;
    s.field_sep = QStringLiteral(",");
    s.text_sep = QStringLiteral("\"");
    const QString told = QStringLiteral(
        "Line 3 : a field holds a Tab, which separates fields; the fields after it move one place on.");
    const struct {
        const char* file;
        QString message;
    } cases[] = {
        {"name,qty\nAnn,2\n\"Bob\tJr\",3\nCy\t,4\n", told},
        {"name,qty\nAnn,2\n\"Bob\nJr\tSr\",3\n", told},  // the record's first line is named
        {"name,qty\nAnn,2\n\"Bob\nJr\",3\n", QString()}, // a line break is no Tab
    };
    for (const auto& c : cases) {
        const data_read_result r = read_with(QByteArray(c.file), s, true);
        ASSERT_TRUE(r.ok) << c.file;
        EXPECT_EQ(r.message, c.message) << c.file;
    }
}

// A quoted field runs on over line breaks until its closing quote, as spreadsheets write it; only a quote
// that nothing closes before the end of the file is a character, its field ending with its line, and the
// reader says so. Grouping counts records, however many lines they span.
TEST(DataFileReader, CsvQuotedFieldsRunOverLineBreaks) {
    const char* address = "Ann,\"12 High St\r\nLeeds\"\r\nBob,\"Oak Rd\"\r\n";
    const QString unclosed = QStringLiteral("Line 1 : a quote is never closed; it is read as a character.");
    struct Case {
        const char* text_sep;
        const char* group;
        const char* file;
        std::vector<QStringList> rows;
        QString message;
    } cases[] = {
        {"",
         "1",
         "'tis the season,2\nb,3\nc,4\n",
         {fields({"'tis the season,2"}), fields({"b", "3"}), fields({"c", "4"})},
         unclosed},
        {"\"", "1", address, {fields({"Ann", "12 High St\nLeeds"}), fields({"Bob", "Oak Rd"})}, {}},
        {"\"", "2", address, {fields({"Ann", "12 High St\nLeeds", "Bob", "Oak Rd"})}, "Maximum Lines : 2"},
        {"\"",
         "2",
         "\"open,a\nb,c\nd,e\n",
         {fields({"\"open,a", "b", "c"}), fields({"d", "e"})},
         "Maximum Lines : 2\r" + unclosed},
        {"\"",
         "1",
         "a,\"x\ny\",1\nb,\"never\nc,2\n",
         {fields({"a", "x\ny", "1"}), fields({"b", "\"never"}), fields({"c", "2"})},
         "Line 3 : a quote is never closed; it is read as a character."},
    };
    for (const Case& c : cases) {
        data_read_settings s;
        s.field_sep = QStringLiteral(",");
        s.text_sep = QString::fromUtf8(c.text_sep);
        s.group = QString::fromUtf8(c.group);
        const data_read_result r = read_with(QByteArray(c.file), s, false);
        EXPECT_EQ(r.records.rows, c.rows) << c.file;
        EXPECT_EQ(r.message, c.message) << c.file;
    }

    // A spreadsheet's export of four records whose addresses span lines: four records, columns in place.
    data_read_settings s;
    s.field_sep = QStringLiteral(",");
    s.text_sep = QStringLiteral("\"");
    const QString path = write_fixture("export.csv", "Name,Address,City\r\n"
                                                     "Ann,\"12 High St\r\nFlat 2\r\nBack door\",Leeds\r\n"
                                                     "Bob,\"Oak Rd\",York\r\n"
                                                     "Cy,\"1 \"\"The Mews\"\"\r\nEast\",Hull\r\n"
                                                     "Di,\"Mill Ln\r\n\",Ripon\r\n");
    const data_read_result r = read_data_file(path, s, answer(true));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.records.field_names, fields({"Name", "Address", "City"}));
    EXPECT_EQ(r.records.rows,
              (std::vector<QStringList>{fields({"Ann", "12 High St\nFlat 2\nBack door", "Leeds"}),
                                        fields({"Bob", "Oak Rd", "York"}),
                                        fields({"Cy", "1 \"The Mews\"\nEast", "Hull"}),
                                        fields({"Di", "Mill Ln\n", "Ripon"})}));
    EXPECT_TRUE(r.message.isEmpty());
}

TEST(DataFileReader, HeadingAndGeneratedNames) {
    QString shown;
    const QByteArray file("  Name \t City\nAnn\t Leeds \nBob\tYork\textra\n");
    data_read_result r = read_with(file, {}, true, &shown);
    EXPECT_EQ(shown, QStringLiteral("  Name \t City"));
    EXPECT_EQ(r.records.field_names, fields({"Name", "City"}));
    ASSERT_EQ(r.records.rows.size(), 2u);
    EXPECT_EQ(r.records.rows[0], fields({"Ann", " Leeds "})); // data keeps its blanks
    EXPECT_EQ(r.records.rows[1].size(), 3);

    r = read_with(file, {}, false);
    EXPECT_EQ(r.records.rows.size(), 3u);
    EXPECT_EQ(r.records.field_names, fields({"1", "2", "3"})); // up to the widest record

    // A heading alone: no record, the heading's names.
    r = read_with("Name\tCity\n", {}, true);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.records.rows.empty());
    EXPECT_EQ(r.records.field_names, fields({"Name", "City"}));

    // Empty lines are empty records; brackets are held as written.
    r = read_with("a[1]b\n\nc\n", {}, false);
    ASSERT_EQ(r.records.rows.size(), 3u);
    EXPECT_EQ(r.records.rows[0], fields({"a[1]b"}));
    EXPECT_EQ(r.records.rows[1], fields({""}));

    r = read_with("", {}, false);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.records.rows.empty());
}

TEST(DataFileReader, LinesPerRecord) {
    const QByteArray five("1\ta\n2\tb\n3\tc\n4\td\n5\te\n");
    data_read_settings s;
    s.group = QStringLiteral("2");
    data_read_result r = select_datafile(write_fixture("five.txt", five), s, answer(false));
    ASSERT_EQ(r.records.rows.size(), 3u);
    EXPECT_EQ(r.records.rows[0], fields({"1", "a", "2", "b"}));
    EXPECT_EQ(r.records.rows[2], fields({"5", "e"}));
    EXPECT_EQ(r.records.field_names, fields({"1", "2", "3", "4"}));

    // A value below 1 reads as one line per record instead of never reaching the end.
    for (const char* group : {"0", "", "x", "-3"}) {
        s.group = QString::fromLatin1(group);
        r = select_datafile(write_fixture("five.txt", five), s, answer(false));
        EXPECT_EQ(r.records.rows.size(), 5u) << group;
    }
}

TEST(DataFileReader, ReaderForGroupText) {
    struct Case {
        const char* group;
        data_reader_kind kind;
    } cases[] = {
        {"1", data_reader_kind::plain},          {"3", data_reader_kind::grouped},
        {"3*1", data_reader_kind::grouped},      {"3*Name", data_reader_kind::grouped},
        {"3*1*x", data_reader_kind::grouped},    {"01", data_reader_kind::grouped},
        {"3*", data_reader_kind::invalid_group}, {"*2", data_reader_kind::invalid_group},
        {"*", data_reader_kind::invalid_group},  {" 1", data_reader_kind::grouped},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader_for_group(QString::fromLatin1(c.group)), c.kind) << c.group;
    }
    data_read_settings s;
    s.group = QStringLiteral("3*");
    const data_read_result r = read_with("a\n", s, false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Invalid group info"));
}

TEST(DataFileReader, Grouping) {
    struct Case {
        const char* group;
        bool heading;
        QByteArray file;
        std::vector<QStringList> rows;
        int longest;
        QStringList names;
    } cases[] = {
        {"3",
         false,
         "a\nb\nc\nd\ne\nf\ng\n",
         {fields({"a", "b", "c"}), fields({"d", "e", "f"}), fields({"g"})},
         3,
         fields({"Fld1(1)", "Fld1(2)", "Fld1(3)"})},
        {"5",
         true,
         "N\tC\na\t1\nb\t2\nc\t3\n",
         {fields({"a", "1", "b", "2", "c", "3"})},
         3,
         fields({"N(1)", "C(1)", "N(2)", "C(2)", "N(3)", "C(3)", "N(4)", "C(4)", "N(5)", "C(5)"})},
        {"2*1",
         false,
         "A\t1\nA\t2\nA\t3\nB\t4\n",
         {fields({"A", "1", "A", "2"}), fields({"A", "3"}), fields({"B", "4"})},
         2,
         fields({"Fld1(1)", "Fld2(1)", "Fld1(2)", "Fld2(2)"})},
        {"0*1",
         false,
         "a\t1\nA\t2\nb\t3\n",
         {fields({"a", "1", "A", "2"}), fields({"b", "3"})},
         2,
         fields({"Fld1(1)", "Fld2(1)", "Fld1(2)", "Fld2(2)"})},
        // The only group ends with the file: the fields per line come from an empty line, one empty field.
        {"x*1",
         false,
         "a\t1\na\t2\na\t3\n",
         {fields({"a", "1", "a", "2", "a", "3"})},
         3,
         fields({"Fld1(1)", "Fld1(2)", "Fld1(3)"})},
        {"0", false, "a\nb\nc\n", {fields({"a", "b", "c"})}, 3, fields({"Fld1(1)", "Fld1(2)", "Fld1(3)"})},
        {"01", false, "a\nb\n", {fields({"a"}), fields({"b"})}, 1, fields({"Fld1(1)"})},
        {"9*code",
         true,
         " Name \tCODE\nx\tk1\ny\tK1\nz\tk2\n",
         {fields({"x", "k1", "y", "K1"}), fields({"z", "k2"})},
         2,
         fields({"Name(1)", "CODE(1)", "Name(2)", "CODE(2)", "Name(3)", "CODE(3)", "Name(4)", "CODE(4)",
                 "Name(5)", "CODE(5)", "Name(6)", "CODE(6)", "Name(7)", "CODE(7)", "Name(8)", "CODE(8)",
                 "Name(9)", "CODE(9)"})},
    };
    for (const Case& c : cases) {
        data_read_settings s;
        s.group = QString::fromLatin1(c.group);
        const data_read_result r = read_with(c.file, s, c.heading);
        ASSERT_TRUE(r.ok) << c.group << r.message.toStdString();
        EXPECT_EQ(r.records.rows, c.rows) << c.group;
        EXPECT_EQ(r.longest_group, c.longest) << c.group;
        EXPECT_EQ(r.message, QStringLiteral("Maximum Lines : ") + QString::number(c.longest)) << c.group;
        EXPECT_EQ(r.records.field_names, c.names) << c.group;
    }
}

TEST(DataFileReader, GroupingByUnknownNameIsRefused) {
    data_read_settings s;
    s.group = QStringLiteral("2*Name");
    data_read_result r = read_with("Name\tC\na\t1\n", s, false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Invalid field name"));
    EXPECT_TRUE(r.records.rows.empty());
    r = read_with("Name\tC\na\t1\n", s, true);
    EXPECT_TRUE(r.ok);
    // A heading line alone gives no record and no names.
    r = read_with("Name\tC\n", s, true);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.records.rows.empty());
    EXPECT_TRUE(r.records.field_names.empty());
    EXPECT_TRUE(r.message.isEmpty());
}

// A line too long for any card to print, a 10 MB line without a separator (the wrong separator set, or a
// file that is no list), is read as it stands, and the reader says which line it is and what it holds.
TEST(DataFileReader, LinesTooLongToPrintAreTold) {
    const QByteArray huge(10 << 20, 'x');
    const QByteArray field(1048577, 'y');
    const QByteArray fits(1048576, 'z');
    const struct {
        const char* separator;
        const char* group;
        QByteArray file;
        QString message;
    } cases[] = {
        {"", "1", "Name\r\n" + huge + "\r\nAnn\r\n",
         "Line 2 : 10,485,760 characters with no field separator; no card prints a field of more than "
         "1,048,576 characters."},
        {",", "1", "Name,City\r\nAnn,Leeds\r\nBob," + field + "\r\n" + huge + "\r\n",
         "Line 3 : a field of 1,048,577 characters; no card prints a field of more than 1,048,576 "
         "characters."},
        {"", "2", "Name\r\nAnn\r\n" + huge + "\r\n",
         "Maximum Lines : 2\rLine 3 : 10,485,760 characters with no field separator; no card prints a field "
         "of more than 1,048,576 characters."},
        {"", "1", "Name\tCity\r\n" + fits + "\tLeeds\r\n", {}},
    };
    for (const auto& c : cases) {
        data_read_settings s;
        s.field_sep = QString::fromUtf8(c.separator);
        s.group = QString::fromUtf8(c.group);
        const data_read_result r = read_with(c.file, s, true);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.message, c.message);
        qsizetype longest = 0;
        for (qsizetype i = 0; i < r.records.rows.size(); ++i) {
            const record_view row = r.records.rows[i];
            for (qsizetype k = 0; k < row.size(); ++k) {
                longest = std::max(longest, row[k].size());
            }
        }
        EXPECT_EQ(longest, c.message.isEmpty() ? fits.size() : huge.size()); // nothing cut or lost
    }
}

// A file read in an encoding it is not written in: the first line with bytes that encoding cannot read
// is told, so that a Windows export read as UTF8 is not printed with replacement characters unnoticed.
// The records are read all the same; a file the encoding reads whole is told nothing.
TEST(DataFileReader, BytesTheEncodingCannotReadAreTold) {
    const QByteArray cp1252 = "Name\tCity\r\nAnn\tLeeds\r\nM\xFCller\tK\xF6ln\r\nBob\tYork";
    QByteArray past_first_block = "A\r\n"; // the bad bytes past the first megabyte read
    for (int i = 0; i < 300000; ++i) {
        past_first_block += "okay\r\n";
    }
    past_first_block += "Caf\xE9\r\n";
    const struct {
        const char* encoding;
        const char* separator; // "," with the double quote
        QByteArray file;
        QString message;
        qsizetype rows;
    } cases[] = {
        {"UTF8", "", cp1252,
         "Line 3 : bytes that are no UTF8 text are read as \uFFFD; is the file in another encoding?", 3},
        {"UTF8", ",", "A,B\n\"x\ny\",1\n\"p\xE9\",2\n",
         "Line 4 : bytes that are no UTF8 text are read as \uFFFD; is the file in another encoding?", 2},
        {"UTF8", "", past_first_block,
         "Line 300002 : bytes that are no UTF8 text are read as \uFFFD; is the file in another encoding?",
         300001},
        {"ASCII", "", cp1252,
         "Line 3 : bytes that are no ASCII text are read as \uFFFD; is the file in another encoding?", 3},
        {"WindowsLatin1", "", "A\nok \x81\n",
         "Line 2 : bytes that are no WindowsLatin1 text are read as \uFFFD; is the file in another encoding?",
         1},
        {"WindowsLatin1", "", cp1252, {}, 3},
        // A Latin-1 letter as the file's last byte starts a UTF-8 sequence that never ends: told, not
        // dropped; likewise half a UTF-16 unit at the end.
        {"UTF8", "", "A\nok\nCaf\xE9",
         "Line 3 : bytes that are no UTF8 text are read as \uFFFD; is the file in another encoding?", 2},
        {"UTF8", "", "A\nok\n\xE2\x82",
         "Line 3 : bytes that are no UTF8 text are read as \uFFFD; is the file in another encoding?", 2},
        {"UTF8", "", "A\nok\n\xE2\x82\xAC", {}, 2},
        // UTF-16 without its mark reads as letters and NULs, or as other letters in the wrong byte order.
        {"UTF8", "", QByteArray("A\0\n\0o\0k\0", 8),
         "Line 1 : the file looks like UTF-16 text without its byte-order mark; is it in another encoding "
         "than UTF8?",
         1},
        {"UTF16", "", QByteArray("\0A\0\n\0o\0k", 8),
         "Line 1 : the file looks like big-endian UTF-16 text without its byte-order mark, which is read "
         "little-endian; save it with the mark.",
         0},
        {"UTF16", "", QByteArray("A\0\n\0o\0k\0", 8), {}, 1},
        // A surrogate without its partner (a broken export) is no text either; a pair is one character.
        {"UTF16", "",
         QByteArray("\xFF\xFE"
                    "A\0\n\0o\0k\0\n\0\x3D\xD8\x00\xDEx\0\n\0\x00\xDE",
                    22),
         "Line 4 : bytes that are no UTF16 text are read as \uFFFD; is the file in another encoding?", 3},
        {"UTF16", "",
         QByteArray("\xFF\xFE"
                    "A\0\n\0o\0k\0\n\0x",
                    13),
         "Line 3 : bytes that are no UTF16 text are read as \uFFFD; is the file in another encoding?", 2},
        {"UTF8", "", "A\n\xEF\xBF\xBD written as such\n\xC3\xBC\n", {}, 2},
    };
    for (const auto& c : cases) {
        data_read_settings s;
        s.encoding = QString::fromUtf8(c.encoding);
        s.field_sep = QString::fromUtf8(c.separator);
        s.text_sep = QStringLiteral("\"");
        const data_read_result r = read_with(c.file, s, true);
        ASSERT_TRUE(r.ok) << c.encoding;
        EXPECT_EQ(r.message, c.message) << c.encoding;
        EXPECT_EQ(r.records.rows.size(), c.rows) << c.encoding;
    }
}

TEST(DataFileReader, MissingFileIsReportedNotRead) {
    const data_read_result r =
        select_datafile(QStringLiteral("/nonexistent/folder/data.txt"), {}, answer(true));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Unable to read data.txt"))) << r.message.toStdString();
}

TEST(DataTextInput, LineEndsAndBlockBoundaries) {
    // Lines longer than one read block, CR LF split across blocks, lone CR and a last line without an end.
    QByteArray big(1 << 20, 'x');
    big.chop(1);
    const QByteArray bytes = big + "\r\nsecond\rthird\n\nlast";
    const QString path = write_fixture("blocks.txt", bytes);
    data_text_input in;
    ASSERT_TRUE(in.open(path, QStringLiteral("UTF8")));
    QString line;
    QStringList lines;
    while (in.read_line(line)) {
        lines.append(line);
    }
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0].size(), big.size());
    EXPECT_EQ(lines.mid(1), fields({"second", "third", "", "last"}));
    EXPECT_EQ(decode_data_text("caf\xC3\xA9", QStringLiteral("UTF8")), QStringLiteral("caf\u00E9"));
    // A surrogate pair, or a UTF-8 sequence, that a block boundary cuts in two is still one whole character.
    const QString emoji = QString::fromUtf8("a\xF0\x9F\x96\xA8"
                                            "b");
    const QByteArray utf16 =
        QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(emoji.utf16()), emoji.size() * 2);
    for (const auto& [encoding, file] : {std::pair{"UTF16", utf16}, std::pair{"UTF8", emoji.toUtf8()}}) {
        for (qsizetype block = 4; block <= 8; ++block) {
            SCOPED_TRACE(std::string(encoding) + " " + std::to_string(block));
            ASSERT_TRUE(in.open(write_fixture("pair.txt", file), QString::fromLatin1(encoding), block));
            ASSERT_TRUE(in.read_line(line));
            EXPECT_EQ(line, emoji);
            EXPECT_EQ(in.first_undecodable_line(), 0);
        }
    }
}

// A line is looked through once however many blocks it spans: a line of 4 MB read 4 kB at a time takes about
// what as many bytes of short lines take, where a reader that searched each line again from its start for
// every block added would take some hundred times as long. The CPU time of this thread, best of three, so
// that a busy machine slows both readings alike.
TEST(DataTextInput, ALongLineIsReadInTimeOfItsLength) {
    constexpr qsizetype size = 4 << 20;
    QByteArray short_lines;
    short_lines.reserve(size);
    while (short_lines.size() < size) {
        short_lines += "Customer 1234\tTown 567\r\n";
    }
    const QString long_path = write_fixture("long.txt", "Name\r\n" + QByteArray(size, 'x') + "\r\nlast");
    const QString short_path = write_fixture("short.txt", short_lines);
    const auto cpu_seconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    const auto best_reading = [&](const QString& path, qsizetype& longest) {
        double best = 1e9;
        for (int round = 0; round < 3; ++round) {
            data_text_input in;
            EXPECT_TRUE(in.open(path, QStringLiteral("UTF8"), 4096));
            const double from = cpu_seconds();
            QStringView line;
            longest = 0;
            while (in.read_line(line)) {
                longest = std::max(longest, line.size());
            }
            best = std::min(best, cpu_seconds() - from);
        }
        return best;
    };
    qsizetype longest = 0;
    const double short_time = best_reading(short_path, longest);
    const double long_time = best_reading(long_path, longest);
    EXPECT_EQ(longest, size);
    EXPECT_LT(long_time, 10 * short_time + 0.02)
        << long_time << " s for one line, " << short_time << " s for short lines";
}
