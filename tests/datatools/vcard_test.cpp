/*
 * Checks how records of a tab-separated data file become vCards, from the saved template through
 * to the files on disk. The small helpers build a template and a record by row number, so a test
 * can call `card_lines` directly and compare plain lists of lines. The larger tests write a data
 * file into a fresh folder, fill a `vcard_settings`, run the job through `run_with` and then look
 * at the message, the files and their bytes. Two of them also pass the result to a separate Python
 * reader, so that writer and checker do not share the same misreading of the format. The last
 * tests stop a run part-way or refuse it, and check what stays in the folder.
 */
#include "datatools/vcard_cards.h"
#include "datatools_fixture.h"
#include "print/frame_fixtures.h"
#include "support/small_disk.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

using namespace mergix;
using datatools_test::crlf;
using datatools_test::fresh_folder;
using datatools_test::read_file;
using datatools_test::run_with;
using datatools_test::write_file;

namespace {

// Every row takes the data field of its own position.
vcard_template by_position() {
    vcard_template t;
    for (int r = 0; r < vcard_rows; ++r) {
        // Field IDs are texts counted from zero, so row 4 asks for "4", the fifth field of a
        // record. This is what lets a test name a row and a field by the same number.
        t[r].field_id = QString::number(r);
        t[r].description = vcard_field_names()[r];
    }
    return t;
}

// Builds a full-length record from row and text pairs, such as {4, "C"}. Rows not named stay
// empty. The list has its final size from the start and is not grown, so a row must lie between 0
// and `vcard_rows` - 1.
QStringList record(std::initializer_list<std::pair<int, const char*>> values) {
    QStringList r(vcard_rows);
    for (const auto& [row, text] : values) {
        r[row] = QString::fromUtf8(text);
    }
    return r;
}

// The cards of `path` as an independent vCard reader gives them back.
QJsonArray parsed_cards(const QString& path) {
    // The file is opened with newline="" so that Python hands over CRLF and folded lines
    // unchanged. `validate` raises on a malformed card, which ends the script with a non-zero exit
    // code. `json.dumps` escapes non-ASCII letters, so the Tamil and accented names come through
    // whatever the locale of the process.
    const char* script = R"PY(
import json, sys, vobject
out = []
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    for card in vobject.readComponents(f.read()):
        card.validate()
        c = {"fn": card.fn.value, "family": card.n.value.family, "given": card.n.value.given}
        for key in ("org", "title", "email", "url"):
            if key in card.contents:
                v = card.contents[key][0].value
                c[key] = v if isinstance(v, str) else v
        c["tel"] = [[",".join(t.params["TYPE"]), t.value] for t in card.contents.get("tel", [])]
        a = card.adr.value
        c["adr"] = [a.box, a.extended, a.street, a.city, a.region, a.code, a.country]
        out.append(c)
print(json.dumps(out))
)PY";
    QProcess p;
    p.start("/usr/bin/python3", {"-c", script, path});
    EXPECT_TRUE(p.waitForFinished(60000));
    // A Python exception shows up here with its traceback. The function still returns, then with
    // an empty array, so callers assert the number of cards before they index into it.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

} // namespace

// An empty template is still written in full: one "|" for each of the 15 rows, joined by commas.
// The position of an item is thus the only thing that tells its row.
TEST(vcard_template, saves_and_loads_every_value) {
    vcard_template t;
    EXPECT_EQ(template_line(t), "|,|,|,|,|,|,|,|,|,|,|,|,|,|,|");
    t[0] = {"0", "First"};
    // Comma, bar and backslash all have a meaning in the saved line or its escapes, so this value
    // survives the round trip only if writing and reading agree on how they are escaped.
    t[2] = {"", "Sales, North | A\\B"};
    t[14] = {"", "https://x.example/a,b"};
    const template_read back = read_template_line(template_line(t), {});
    EXPECT_EQ(back.rows, t);
    EXPECT_FALSE(back.extra_items);

    vcard_template current;
    current[5] = {"9", "kept"};
    // Two items for 15 rows. "3|Org|dropped" fills row 0 and loses its third part, "x" has no bar
    // and so gives a field ID with an empty description, and the rows after them keep what
    // `current` held, as row 5 shows.
    const template_read short_line = read_template_line("3|Org|dropped,x", current);
    EXPECT_EQ(short_line.rows[0], (vcard_template_row{"3", "Org"}));
    EXPECT_EQ(short_line.rows[1], (vcard_template_row{"x", ""}));
    EXPECT_EQ(short_line.rows[5], (vcard_template_row{"9", "kept"}));
    // Twenty "|," and a last "|" make 21 items, six more than there are rows, which must be
    // reported through `extra_items`.
    const template_read long_line = read_template_line(QString("|,").repeated(20) + "|", {});
    EXPECT_TRUE(long_line.extra_items);
}

TEST(vcard_cards, builds_each_card_line) {
    const vcard_template t = by_position();
    // Rows 7, 10, 11 and 12 land in the street, city, postal code and country places of ADR. The
    // box, extended address and region places stay empty but keep their semicolons, because a
    // reader finds the parts by counting them.
    EXPECT_EQ(
        card_lines(t, record({{0, "A"}, {1, "B"}, {4, "C"}, {7, "D"}, {10, "E"}, {11, "F"}, {12, "G"}})),
        (QStringList{"BEGIN:VCARD", "VERSION:3.0", "N:A;B", "FN:A B", "TEL;TYPE=CELL,VOICE:C",
                     "ADR;TYPE=WORK:;;D;E;;F;G", "END:VCARD"}));
    // With the first name empty, N and FN hold the second name alone, without a leading semicolon
    // or space. Row 9 goes into the street place, just as row 7 does.
    EXPECT_EQ(
        card_lines(t, record({{1, "B"}, {9, "x"}})),
        (QStringList{"BEGIN:VCARD", "VERSION:3.0", "N:B", "FN:B", "ADR;TYPE=WORK:;;x;;;;", "END:VCARD"}));
    // A name of blanks counts as no name, and a record without a name gives no card even when
    // other rows, here the organisation, are filled.
    EXPECT_TRUE(card_lines(t, record({{0, "  "}, {2, "Org"}})).isEmpty());
    EXPECT_TRUE(card_lines(t, record({})).isEmpty());
    // A Field ID outside the record gives the empty text; a fixed text stands for every record.
    vcard_template fixed;
    fixed[0] = {"-1", ""};
    fixed[1] = {"", "Shop"};
    fixed[2] = {"40", ""};
    // Index 2 is the N line, after BEGIN and VERSION. `value` returns an empty string if the list
    // is shorter, so a missing card fails the comparison instead of stopping the program.
    EXPECT_EQ(card_lines(fixed, {}).value(2), "N:Shop");
    EXPECT_EQ(fold_line(QString(80, 'a')), QString(75, 'a') + "\r\n " + QString(5, 'a'));
    // Folding never cuts a character: 37 two-octet letters fill 74 octets.
    EXPECT_EQ(fold_line(QString(38, QChar(0xE9))), QString(37, QChar(0xE9)) + "\r\n " + QChar(0xE9));
}

TEST(vcard_cards, an_independent_reader_gets_every_field_back) {
    const QString folder = fresh_folder();
    // The title has 156 characters (12 + 8 × 17 + 8), well past the 75 octets of one line, so the
    // reader must unfold it to give it back.
    const QString long_title =
        QString("Director of ") + QString("very long titles ").repeated(8) + "and more";
    const QStringList records = {
        "First\tSecond\tOrg\tTitle\tCell\tHome\tWork\tAdd1\tAdd2\tAdd3\tCity\tPin\tCountry\tEmail\tUrl",
        "Ana\tMüller\tSales; North, Ltd\tHead \\ Chief\t+49 1\t\t+49 3\t12 Main St\t\tBlock "
        "B\tKöln\t50667\tGermany\t"
        "ana@x.example\thttps://x.example/a,b",
        "\t\tSkipped Org",
        "Élodie\t\t\t" + long_title + "\t\t\t\t\t\t\t\t560001\t\t\t",
        "முருகன்\tகு\tதமிழ்\t\t\t\t\t\t\tFloor 2\tChennai\t\tIndia",
    };
    const QString data = write_file(folder, "people.txt", crlf(records));
    vcard_settings s;
    s.rows = by_position();
    s.data_file = data;
    // The first of the five lines is a heading and makes no card. Of the four records left one has
    // no name, which gives the three cards expected below.
    s.heading = true;
    s.single_file = true;
    const QString chosen = QDir(folder).filePath("address");
    auto r = run_with(vcard_job(s, vcard_form::card, chosen));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    EXPECT_EQ(r.result.message, "VCARD Generated");
    const QString out = QDir(folder).filePath("address.txt");
    const QByteArray bytes = read_file(out);
    EXPECT_TRUE(bytes.endsWith("END:VCARD"));
    EXPECT_TRUE(bytes.contains("END:VCARD\r\n\r\n\r\n\r\nBEGIN:VCARD")); // the skipped record keeps its gap
    for (const QByteArray& line : bytes.split('\n')) {
        // Splitting at the line feed leaves the carriage return on the line, so 75 octets of text
        // and one "\r" make 76.
        EXPECT_LE(line.size(), 76) << line.toStdString();
    }

    const QJsonArray cards = parsed_cards(out);
    ASSERT_EQ(cards.size(), 3);
    const QJsonObject ana = cards[0].toObject();
    EXPECT_EQ(ana["family"].toString(), "Ana");
    EXPECT_EQ(ana["given"].toString(), "Müller");
    EXPECT_EQ(ana["fn"].toString(), "Ana Müller");
    // The reader splits an organisation into units at bare semicolons. One item in the array shows
    // that the semicolon inside the value was escaped.
    EXPECT_EQ(ana["org"].toArray(), (QJsonArray{"Sales; North, Ltd"}));
    EXPECT_EQ(ana["title"].toString(), "Head \\ Chief");
    // The home number is empty in the record, so there is no TEL line for it, rather than one with
    // an empty value.
    EXPECT_EQ(ana["tel"].toArray(),
              (QJsonArray{QJsonArray{"CELL,VOICE", "+49 1"}, QJsonArray{"WORK,VOICE", "+49 3"}}));
    // The street joins only the filled address rows: rows 7 and 9 give "12 Main St, Block B", with
    // no second comma for the empty row 8.
    EXPECT_EQ(ana["adr"].toArray(),
              (QJsonArray{"", "", "12 Main St, Block B", "Köln", "", "50667", "Germany"}));
    EXPECT_EQ(ana["email"].toString(), "ana@x.example");
    EXPECT_EQ(ana["url"].toString(), "https://x.example/a,b");
    const QJsonObject elodie = cards[1].toObject();
    EXPECT_EQ(elodie["fn"].toString(), "Élodie");
    EXPECT_EQ(elodie["title"].toString(), long_title);
    EXPECT_EQ(elodie["adr"].toArray(), (QJsonArray{"", "", "", "", "", "560001", ""}));
    const QJsonObject tamil = cards[2].toObject();
    EXPECT_EQ(tamil["fn"].toString(), "முருகன் கு");
    EXPECT_EQ(tamil["org"].toArray(), (QJsonArray{"தமிழ்"}));
    EXPECT_EQ(tamil["adr"].toArray(), (QJsonArray{"", "", "Floor 2", "Chennai", "", "", "India"}));

    // A second run reads the data file again from its start.
    const QByteArray first = bytes;
    r = run_with(vcard_job(s, vcard_form::card, chosen));
    EXPECT_EQ(r.result.message, "VCARD Generated");
    // Equal bytes also show that the second run replaced the file: appended cards would have made
    // it longer.
    EXPECT_EQ(read_file(out), first);
}

// File numbers follow the records, not the cards: the blank second record uses up 002, so C and D
// go to 003. The ending is added to the chosen name, not put in place of ".vcf".
TEST(vcard_cards, writes_numbered_files_and_one_line_texts) {
    const QString folder = fresh_folder();
    const QString data = write_file(folder, "d.txt", crlf({"A\tB", "", "C\tD"}));
    vcard_settings s;
    s.rows[0] = {"0", ""};
    s.rows[1] = {"1", ""};
    s.data_file = data;
    const QString chosen = QDir(folder).filePath("out.vcf");
    ASSERT_TRUE(run_with(vcard_job(s, vcard_form::text, chosen)).result.ok);
    EXPECT_EQ(read_file(QDir(folder).filePath("out.vcf_001.txt")),
              "BEGIN:VCARD|VERSION:3.0|N:A;B|FN:A B|ADR;TYPE=WORK:;;;;;;|END:VCARD");
    EXPECT_EQ(read_file(QDir(folder).filePath("out.vcf_002.txt")), "");
    EXPECT_EQ(read_file(QDir(folder).filePath("out.vcf_003.txt")),
              "BEGIN:VCARD|VERSION:3.0|N:C;D|FN:C D|ADR;TYPE=WORK:;;;;;;|END:VCARD");
    s.single_file = true;
    ASSERT_TRUE(run_with(vcard_job(s, vcard_form::text, chosen)).result.ok);
    // In the single file the blank record leaves an empty line, hence two line breaks between the
    // cards. Nothing follows the last card.
    EXPECT_EQ(read_file(QDir(folder).filePath("out.vcf.txt")),
              "BEGIN:VCARD|VERSION:3.0|N:A;B|FN:A B|ADR;TYPE=WORK:;;;;;;|END:VCARD\r\n\r\n"
              "BEGIN:VCARD|VERSION:3.0|N:C;D|FN:C D|ADR;TYPE=WORK:;;;;;;|END:VCARD");
    // Only a heading left: nothing written, and the user is told so.
    const QString head_only = write_file(folder, "h.txt", "First\tSecond\r\n");
    s.data_file = head_only;
    s.heading = true;
    const auto r = run_with(vcard_job(s, vcard_form::card, QDir(folder).filePath("none")));
    EXPECT_EQ(r.result.message, "No records left in the data file.");
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("none.txt")));
    EXPECT_EQ(data_file_fields(data).value(), (QStringList{"A", "B"}));
}

// A "|" inside a value is written as "\\|": each line of the one-line file splits back into the card's lines,
// which a vCard reader takes with every value as the data file held it.
TEST(vcard_cards, a_bar_inside_a_value_reads_back_as_written) {
    const QString folder = fresh_folder();
    // The hard cases are a backslash directly before a bar, in the title, and a URL ending in a
    // backslash. There the bar that joins the next line follows at once, and a simple search for
    // "\\|" would take the pair for an escaped bar.
    const QString first_record = "Ann|Lee\tx\tSales | North\tHead\\|of\t\t\t\tA|1\t\t\t\t\t\ta@b.example\t"
                                 "https://x.example/?a|b\\";
    const QString data = write_file(folder, "d.txt", crlf({first_record, "Bo\tKim"}));
    vcard_settings s;
    s.rows = by_position();
    s.data_file = data;
    s.single_file = true;
    const QString chosen = QDir(folder).filePath("out.vcf");
    ASSERT_TRUE(run_with(vcard_job(s, vcard_form::text, chosen)).result.ok);
    const QList<QByteArray> records = read_file(QDir(folder).filePath("out.vcf.txt")).split('\n');
    ASSERT_EQ(records.size(), 2);
    QByteArray cards;
    for (const QByteArray& record : records) {
        // The split leaves "\r" on the first record but not on the last, which has no line break
        // after it, so it is cut off only where it is present.
        const QString text = QString::fromUtf8(record.endsWith('\r') ? record.chopped(1) : record);
        const QStringList lines = one_line_record_lines(text);
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines.first(), "BEGIN:VCARD");
        EXPECT_EQ(lines.last(), "END:VCARD");
        // Joining the lines again must give the same text, so splitting and joining undo each
        // other in both directions.
        EXPECT_EQ(one_line_record(lines), text);
        // Puts the lines back into ordinary vCard form with CRLF, since the reader does not know
        // the one-line form.
        cards += lines.join("\r\n").toUtf8() + "\r\n";
    }
    EXPECT_EQ(one_line_record_lines(QString::fromUtf8(records[0].chopped(1))),
              card_lines(s.rows, first_record.split('\t')));
    const QString joined = write_file(folder, "cards.vcf", cards);
    const QJsonArray parsed = parsed_cards(joined);
    ASSERT_EQ(parsed.size(), 2);
    const QJsonObject first = parsed[0].toObject();
    EXPECT_EQ(first["family"].toString(), "Ann|Lee");
    EXPECT_EQ(first["email"].toString(), "a@b.example");
    EXPECT_EQ(first["org"].toArray()[0].toString(), "Sales | North");
    EXPECT_EQ(first["title"].toString(), "Head\\|of");
    EXPECT_EQ(first["adr"].toArray()[2].toString(), "A|1");
    EXPECT_EQ(first["url"].toString(), "https://x.example/?a|b\\");
    EXPECT_EQ(parsed[1].toObject()["family"].toString(), "Bo");
}

TEST(vcard_cards, a_killed_run_leaves_no_file_the_next_run_keeps) {
    const QString folder = fresh_folder();
    QStringList records;
    for (int i = 1; i <= 5000; ++i) {
        records << QString("Name %1\tSurname\tPrint Shop, Ltd").arg(i);
    }
    vcard_settings s;
    s.rows = by_position();
    s.data_file = write_file(folder, "people.txt", crlf(records));
    s.single_file = true;
    const QString chosen = QDir(folder).filePath("address");
    const QString out = QDir(folder).filePath("address.txt");
    write_file(folder, "address.txt", "the cards of an earlier run");

    // Killed after 128 cards: the earlier file stays as it was, beside the killed run's hidden temporary.
    ASSERT_TRUE(frame_test::kill_midway(vcard_job(s, vcard_form::card, chosen), 2));
    EXPECT_EQ(read_file(out), "the cards of an earlier run");
    // The three files are the data file, the earlier output and the temporary. Without
    // QDir::Hidden the temporary would not be counted.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);

    const auto r = run_with(vcard_job(s, vcard_form::card, chosen));
    ASSERT_TRUE(r.result.ok) << r.result.message.toStdString();
    // The next run has to clear away the temporary of the killed one as well as its own, so just
    // two names are left.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"address.txt", "people.txt"}));
    EXPECT_EQ(read_file(out).count("BEGIN:VCARD"), 5000);
}

// With one file per record each file appears as its card is written: a name that cannot be written, even the
// last one's, stops the run before the first card, with the name and why.
TEST(vcard_cards, a_numbered_name_that_cannot_be_written_is_refused_before_the_first_card) {
    struct refused_case {
        const char* what;
        QString base;
        int records;
        QString refused; // the numbered file named in the message
        const char* why;
    };
    // 247 bytes: "_999.txt" keeps the name within 255 bytes, "_1000.txt" takes it past them.
    const QString long_base(247, QLatin1Char('n'));
    // `why` is only the start of the reason: for the link, the message goes on with its target.
    // The number has at least three digits and grows to four at 1000, which is why the first case
    // needs 1000 records.
    const refused_case cases[] = {
        {"a thousandth name past the limit", long_base, 1000, long_base + "_1000.txt",
         "the name is too long"},
        {"a link among the names", "linked", 3, "linked_002.txt", "it is a link to "},
        {"a folder among the names", "foldered", 3, "foldered_003.txt", "a folder has that name"},
    };
    for (const refused_case& c : cases) {
        const QString folder = fresh_folder();
        QStringList records;
        for (int i = 1; i <= c.records; ++i) {
            records << QString("Name %1\tSurname").arg(i);
        }
        vcard_settings s;
        s.rows = by_position();
        s.data_file = write_file(folder, "people.txt", crlf(records));
        const QString elsewhere = write_file(folder, "kept.txt", "a file of the user's");
        // Each case gets both the link and the folder, but they clash only with the base name that
        // matches them. The long-name case is not affected by either.
        ASSERT_TRUE(QFile::link(elsewhere, QDir(folder).filePath("linked_002.txt")));
        ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath("foldered_003.txt")));
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);
        const auto r = run_with(vcard_job(s, vcard_form::card, QDir(folder).filePath(c.base)));
        EXPECT_FALSE(r.result.ok) << c.what;
        EXPECT_TRUE(r.result.message.startsWith("Unable to create " + QDir(folder).filePath(c.refused) +
                                                " : " + c.why))
            << c.what << ": " << r.result.message.toStdString();
        EXPECT_TRUE(r.result.message.endsWith('.')) << c.what;
        // In all three cases file 001 could have been created, so an unchanged listing shows that
        // the names were checked before any card was written.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden), before) << c.what;
        // Writing to the linked name would have gone through the link and overwritten this file.
        EXPECT_EQ(read_file(elsewhere), "a file of the user's") << c.what;
    }
}

// A disk that fills up while the cards are written ends the run with the disk's words and the cards that
// stay named; the card it was writing is not left half-written.
TEST(vcard_cards, a_full_disk_says_which_cards_stay) {
    const QString folder = fresh_folder();
    QStringList records;
    for (int i = 1; i <= 400; ++i) {
        // With 300 letters in every record, 400 cards need more than 120,000 bytes, so a 64k disk
        // fills up part-way through the run.
        records << QString("Name %1\tSurname\t%2").arg(i).arg(QString(300, QLatin1Char('x')));
    }
    vcard_settings s;
    s.rows = by_position();
    s.rows[2].field_id = "2"; // ORG: a long value
    const QByteArray data = crlf(records);
    const QString cards = QDir(folder).filePath("cards");
    QDir().mkpath(cards);
    std::string told;
    const int code = mergix_test::in_small_file_system(cards.toStdString(), "64k", [&] {
        // The data file goes beside the small disk, not onto it; it is itself larger than 64k.
        s.data_file = write_file(folder, "people.txt", data);
        const auto r = run_with(vcard_job(s, vcard_form::card, QDir(cards).filePath("B")));
        // Numbers padded to three digits sort by name in the order they were written, so the last
        // entry is the highest card and must be the one the message names.
        const QStringList left =
            QDir(cards).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        // Every card left is whole and named in the message; no temporary file stays.
        const QRegularExpression kept(
            "^Unable to write B_\\d{3}\\.txt: the disk is full\\. The cards B_001\\.txt to "
            "(B_\\d{3}\\.txt) stay\\.$");
        const auto m = kept.match(r.result.message);
        // The outcome is passed on as the return value: 1 for a message or listing that does not
        // fit, 2 for a card without its end, 0 when all is well. The details go to stderr.
        if (r.result.ok || !m.hasMatch() || left.isEmpty() || left.last() != m.captured(1)) {
            std::fprintf(stderr, "%s / %s\n", r.result.message.toUtf8().constData(),
                         left.join(' ').toUtf8().constData());
            return 1;
        }
        for (const QString& name : left) {
            if (!read_file(QDir(cards).filePath(name)).endsWith("END:VCARD")) {
                return 2;
            }
        }
        return 0;
    });
    // Has to come before the check for 0, or a machine that cannot mount the disk would report a
    // failure instead of a skipped test.
    if (code == mergix_test::no_small_disk) {
        GTEST_SKIP() << "no small file system can be mounted here";
    }
    EXPECT_EQ(code, 0);
}
