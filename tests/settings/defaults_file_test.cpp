/*
 * Checks that the text of defaults.txt and of the exchange file is built exactly and is parsed
 * back to the same font, connection and presets. The plain tests work on strings alone, while
 * those on the shared fixture write a real file, load or save it through the fixture's settings,
 * and then look at the settings, the bytes on disk, the secret store and the messages. A record is
 * one string of name:key:value lines joined by CR, and records are separated by CR LF; many
 * expected values rest on that difference. Several tests load and save in turn, so a later check
 * depends on what the earlier steps left behind.
 */
#include "base/spot_file.h"
#include "settings/defaults_file.h"
#include "settings/presets.h"
#include "settings_fixture.h"

#include <QFileInfo>

using namespace mergix;
using mergix_test::settings_test;

namespace {

// Leaves the four plate lengths unset, so their lines come out with empty values. The type is just
// one more line value here: "plate" gives a plate record that still carries the A4 sheet lengths.
// Both arguments are read as Latin-1.
QString a4_record(const char* name = "A4", const char* type = "sheet") {
    preset_fields f;
    f.name = QString::fromLatin1(name);
    f.type = QString::fromLatin1(type);
    f.pref_unit = QStringLiteral("mm");
    f.sh_wd = QStringLiteral("210.00");
    f.sh_ht = QStringLiteral("297.00");
    f.prt_wd = QStringLiteral("210.00");
    f.prt_ht = QStringLiteral("297.00");
    f.bleed = QStringLiteral("0.00");
    f.bleed_length = QStringLiteral("1.00");
    f.bleed_offset = QStringLiteral("1.00");
    f.cut_mark_color = QStringLiteral("Black");
    return build_preset_record(f);
}

} // namespace

// The type line has to lead, because a record that does not start with one is read as a plate.
// Splitting at CR alone also shows that no LF sits inside a record.
TEST(DefaultsFile, RecordHasFourteenLinesInKeyOrder) {
    const QString record = a4_record();
    EXPECT_EQ(record.split(QLatin1Char('\r')),
              (QStringList{"A4:type:sheet", "A4:pref_unit:mm",
                           "A4:pl_wd:", "A4:pl_ht:", "A4:pl_o:", "A4:pl_g:", "A4:sh_wd:210.00",
                           "A4:sh_ht:297.00", "A4:prt_wd:210.00", "A4:prt_ht:297.00", "A4:bleed:0.00",
                           "A4:bleed_length:1.00", "A4:bleed_offset:1.00", "A4:cut_mark_color:Black"}));
}

TEST(DefaultsFile, WrittenTextIsExact) {
    preset_list sheets, plates;
    sheets.names << "A4";
    sheets.blocks << "A4:type:sheet\rA4:pref_unit:mm";
    plates.names << "P1";
    plates.blocks << "P1:type:plate";
    sql_settings sql{"db.local", "3306", "jobs", "anna", "secret"};
    // Sheets come before plates, and CR LF ends each record whatever stands inside it. The
    // connection holds a password, yet its place after the last comma of the SQL line stays empty.
    // Sizes are written without padding: 10.5 as it is, and 10 without decimals below.
    EXPECT_EQ(defaults_text({"Arial", "Bold", 10.5}, sql, sheets, plates),
              QStringLiteral("default_font~Arial,Bold,10.5\r\n"
                             "default_sql~db.local,3306,jobs,anna,\r\n"
                             "A4:type:sheet\rA4:pref_unit:mm\r\n"
                             "P1:type:plate\r\n"));
    EXPECT_EQ(defaults_text({"Arial", "Normal", 10}, sql, {}, {}),
              QStringLiteral("default_font~Arial,Normal,10\r\ndefault_sql~db.local,3306,jobs,anna,\r\n"));
}

// Hand-written files in the stored format, and what reading makes of them.
TEST(DefaultsFile, ParsesHandWrittenFiles) {
    {
        // The SQL line has four values here, without the trailing comma of the written form, and
        // the password then reads as empty. "Sheet" is recognised in spite of its capital and
        // keeps its spelling in the block. B separates its lines with a bare LF, which comes back
        // as CR.
        const defaults_contents c = parse_defaults_text(
            "default_font~Arial,Bold,12\r\ndefault_sql~h,1,d,u\r\nA4:type:Sheet\rA4:pref_unit:mm\r\n"
            "B:type:plate\nB:pl_wd:10\r\n");
        EXPECT_TRUE(c.has_font_line);
        EXPECT_EQ(c.font.font, "Arial");
        EXPECT_EQ(c.font.style, "Bold");
        EXPECT_EQ(c.font.size, 12);
        EXPECT_EQ(c.sql.host, "h");
        EXPECT_EQ(c.sql.user, "u");
        EXPECT_EQ(c.sql.password, "");
        EXPECT_EQ(c.sheets.names, QStringList{"A4"});
        EXPECT_EQ(c.sheets.blocks, QStringList{"A4:type:Sheet\rA4:pref_unit:mm"});
        EXPECT_EQ(c.plates.names, QStringList{"B"});
        EXPECT_EQ(c.plates.blocks, QStringList{"B:type:plate\rB:pl_wd:10"});
    }
    {
        // A second line that is not the SQL line: built-in connection, and the line is a preset's first.
        const defaults_contents c =
            parse_defaults_text("default_font~Arial\r\nA4:type:sheet\r\nA4:sh_wd:1\r\n");
        EXPECT_FALSE(c.has_sql_line);
        EXPECT_EQ(c.sql.host, default_sql_host());
        // The port is the built-in one as well. A font line that stops after the font name gives
        // an empty style and size 0, not the values a new window shows.
        EXPECT_EQ(c.sql.port, "3306");
        EXPECT_EQ(c.font.style, "");
        EXPECT_EQ(c.font.size, 0);
        ASSERT_EQ(c.sheets.names, QStringList{"A4"});
        EXPECT_EQ(c.sheets.blocks.first(), "A4:type:sheet\rA4:sh_wd:1");
    }
    {
        // No font line: every line is a preset line; a record without a type line first is a plate.
        const defaults_contents c = parse_defaults_text("X:pref_unit:mm\r\nX:pl_wd:5\r\n:type:sheet\r\n");
        EXPECT_FALSE(c.has_font_line);
        EXPECT_EQ(c.plates.names, QStringList{"X"});
        // An empty name is a name of its own: the line does not join the X record before it but
        // starts a sheet preset stored under "".
        EXPECT_EQ(c.sheets.names, QStringList{""});
        EXPECT_EQ(c.sheets.blocks, QStringList{":type:sheet"});
    }
    {
        // Neighbouring lines a4 and A4 are one record; the same name further on is another preset; a sheet
        // and a plate of one name that follow each other stay two.
        const defaults_contents c = parse_defaults_text("a4:type:sheet\rA4:sh_wd:1\r\nB:type:sheet\r\na4:"
                                                        "type:sheet\r\nS:type:sheet\r\nS:type:plate\r\n\r\n");
        // The list holds a4 twice, so a name is no unique key. Names and blocks belong together by
        // position only, which is why their sizes are compared below. The blank line at the end
        // adds no preset.
        EXPECT_EQ(c.sheets.names, (QStringList{"a4", "B", "a4", "S"}));
        EXPECT_EQ(c.sheets.blocks.first(), "a4:type:sheet\rA4:sh_wd:1");
        EXPECT_EQ(c.plates.names, QStringList{"S"});
        EXPECT_EQ(c.sheets.names.size(), c.sheets.blocks.size());
        EXPECT_EQ(c.plates.names.size(), c.plates.blocks.size());
    }
    EXPECT_TRUE(parse_defaults_text(QString()).sheets.names.isEmpty());
}

TEST_F(settings_test, StartUpReadingFillsTheGlobals) {
    write_file("defaults.txt",
               "default_font~Helvetica,Bold,11\r\ndefault_sql~sql.example,3307,jobs,anna,\r\n" +
                   a4_record().toUtf8() + "\r\n" + a4_record("P", "plate").toUtf8() + "\r\n");
    // Has to be in the store before the load: the password field of the file is empty, and the
    // password is then taken from here.
    secrets[sql_password_key()] = "from-store";
    EXPECT_TRUE(load_defaults_file(settings).ok());
    const program_settings& g = settings;
    EXPECT_EQ(g.default_font, "Helvetica");
    EXPECT_EQ(g.sql_connection.host, "sql.example");
    EXPECT_EQ(g.sql_connection.port, "3307");
    EXPECT_EQ(g.sql_connection.database, "jobs");
    EXPECT_EQ(g.sql_connection.user, "anna");
    EXPECT_EQ(g.sql_connection.password, "from-store");
    EXPECT_EQ(g.sheet_presets.names, QStringList{"A4"});
    // The block is the record as built, with CR between its lines and without the CR LF that ended
    // it in the file.
    EXPECT_EQ(g.sheet_presets.blocks, QStringList{a4_record()});
    EXPECT_EQ(g.plate_presets.names, QStringList{"P"});
    EXPECT_TRUE(prompter->messages.isEmpty());
}

// Three kinds of file load without an error but leave different states. A missing file changes
// nothing, an empty one blanks the font name, and one that holds only a preset fills the presets.
// The connection survives all three, since none of them has an SQL line.
TEST_F(settings_test, StartUpReadingOfMissingEmptyAndFontlessFiles) {
    settings.sql_connection.host = "kept";
    settings.default_font = "Old";
    EXPECT_TRUE(load_defaults_file(settings).ok());
    EXPECT_EQ(settings.default_font, "Old");
    write_file("defaults.txt", "");
    EXPECT_TRUE(load_defaults_file(settings).ok());
    EXPECT_EQ(settings.default_font, "");
    EXPECT_EQ(settings.sql_connection.host, "kept");
    write_file("defaults.txt", "A4:type:sheet\r\n");
    EXPECT_TRUE(load_defaults_file(settings).ok());
    EXPECT_EQ(settings.sheet_presets.names, QStringList{"A4"});
    EXPECT_EQ(settings.sql_connection.host, "kept");
    EXPECT_TRUE(prompter->messages.isEmpty());
}

TEST_F(settings_test, UnreadableDefaultsFileIsReported) {
    QDir().mkpath(path("defaults.txt")); // a folder in the file's place cannot be read as a file
    settings.default_font = "Old";
    // The failure comes back as the result and nothing is prompted. The font checked next shows
    // that a failed read leaves the settings alone, where an empty file would have blanked the
    // font.
    EXPECT_EQ(load_defaults_file(settings).message(), "Unable to open defaults folder");
    EXPECT_EQ(settings.default_font, "Old");
    EXPECT_EQ(reread_defaults_file(settings).message(), "Unable to open defaults folder");
    EXPECT_TRUE(prompter->messages.isEmpty()); // the launcher shows it
}

// The order of load, save and load shows the move. The first load takes the password from the
// file, the save puts it into the store and writes its field empty, and the second load can then
// get it only from outside the file.
TEST_F(settings_test, ClearPasswordOfAnOldFileMovesIntoTheStore) {
    write_file("defaults.txt", "default_font~Arial,Normal,10\r\ndefault_sql~h,3306,d,u,hunter2\r\n");
    EXPECT_TRUE(load_defaults_file(settings).ok());
    EXPECT_EQ(settings.sql_connection.password, "hunter2");
    sql_settings sql = settings.sql_connection;
    const defaults_save saved = save_defaults_file(settings, {"Arial", "Normal", 10}, sql);
    EXPECT_TRUE(saved.written);
    EXPECT_TRUE(saved.messages.isEmpty());
    EXPECT_EQ(secrets[sql_password_key()], "hunter2");
    const QByteArray written = read_file("defaults.txt");
    EXPECT_FALSE(written.contains("hunter2"));
    EXPECT_EQ(written, "default_font~Arial,Normal,10\r\ndefault_sql~h,3306,d,u,\r\n");
    EXPECT_TRUE(load_defaults_file(settings).ok());
    EXPECT_EQ(settings.sql_connection.password, "hunter2");
}

// With the store stopped, the password goes neither there nor into the file, and the load at the
// end must not wipe the one in use. Only the first of the two saves tells about the missing store,
// so that the user does not get the message at each save.
TEST_F(settings_test, WithoutASecretStoreThePasswordStaysForTheSession) {
    store->running = false;
    sql_settings sql{"h", "3306", "d", "u", "hunter2"};
    const defaults_save first = save_defaults_file(settings, {"Arial", "Normal", 10}, sql);
    const defaults_save second = save_defaults_file(settings, {"Arial", "Normal", 10}, sql);
    EXPECT_TRUE(first.written && second.written);
    EXPECT_EQ(first.messages, QStringList{no_secret_store_message()});
    EXPECT_TRUE(second.messages.isEmpty());
    EXPECT_FALSE(read_file("defaults.txt").contains("hunter2"));
    EXPECT_TRUE(load_defaults_file(settings).ok());
    EXPECT_EQ(settings.sql_connection.password, "hunter2");
}

TEST_F(settings_test, FailedWriteIsReportedAndKeepsTheOldFile) {
    write_file("defaults.txt", "default_font~Arial,Normal,10\r\n");
    // The folder does not exist and a save does not create it, so the write has to fail.
    settings.defaults_file = path("missing-folder/defaults.txt");
    const defaults_save saved = save_defaults_file(settings, {"Arial", "Normal", 10}, {});
    EXPECT_FALSE(saved.written);
    ASSERT_EQ(saved.messages.size(), 1);
    EXPECT_TRUE(saved.messages.first().startsWith("Unable to write defaults.txt: "))
        << saved.messages.first().toStdString();
    EXPECT_EQ(read_file("defaults.txt"), "default_font~Arial,Normal,10\r\n");
}

// defaults.txt kept elsewhere behind a link (in a folder the user backs up) is saved through the link, which
// stays; a defaults.txt made read-only is not replaced, and the save says why.
TEST_F(settings_test, DefaultsBehindALinkAreSavedThereAndReadOnlyOnesAreKept) {
    write_file("kept.txt", "default_font~Arial,Normal,10\r\n");
    ASSERT_TRUE(QFile::link(path("kept.txt"), path("defaults.txt")));
    ASSERT_TRUE(save_defaults_file(settings, {"Courier", "Bold", 12}, {}).written);
    // Renaming a finished file over this path would turn the link into a plain file. The link
    // still being there, with the new text in kept.txt, shows that the target was written.
    EXPECT_TRUE(QFileInfo(path("defaults.txt")).isSymLink());
    EXPECT_TRUE(read_file("kept.txt").startsWith("default_font~Courier,Bold,12\r\n"));

    // Removes the link and not kept.txt, so that the next line creates a plain file instead of
    // writing through the link.
    QFile::remove(path("defaults.txt"));
    write_file("defaults.txt", "default_font~Arial,Normal,10\r\n");
    QFile::setPermissions(path("defaults.txt"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const defaults_save saved = save_defaults_file(settings, {"Courier", "Bold", 12}, {});
    // The folder itself is still writable, so replacing the file by a rename would go through. The
    // refusal has to come from the permissions of the file.
    EXPECT_FALSE(saved.written);
    EXPECT_EQ(saved.messages, QStringList{"Unable to write defaults.txt: the file is read-only."});
    EXPECT_EQ(read_file("defaults.txt"), "default_font~Arial,Normal,10\r\n");
}

// The two leading lines are kept as the file has them. Where the file starts with a preset there
// is nothing to keep, and the result is empty.
TEST_F(settings_test, ClearingKeepsTheFontAndSqlLines) {
    write_file("defaults.txt",
               "default_font~Arial,Normal,10\r\ndefault_sql~h,1,d,u,\r\n" + a4_record().toUtf8() + "\r\n");
    EXPECT_TRUE(clear_defaults_file(settings).ok());
    EXPECT_EQ(read_file("defaults.txt"), "default_font~Arial,Normal,10\r\ndefault_sql~h,1,d,u,\r\n");
    write_file("defaults.txt", a4_record().toUtf8() + "\r\n");
    EXPECT_TRUE(clear_defaults_file(settings).ok());
    EXPECT_EQ(read_file("defaults.txt"), "");
}

TEST(ExchangeFile, RoundTripAndHandWrittenFiles) {
    preset_list sheets, plates;
    sheets.names << "A4"
                 << "B";
    sheets.blocks << a4_record() << a4_record("B");
    plates.names << "P";
    // left_margin is not among the fourteen lines the record builder writes; it has to travel with
    // the block all the same.
    plates.blocks << a4_record("P", "plate") + "\rP:left_margin:5";
    const QString text = exchange_text({"Arial", "Bold", 10.5}, sheets, plates);
    // The number after the second ~ counts the preset lines of all blocks: 14 for A4, 14 for B and
    // 15 for P with its extra line make 43.
    EXPECT_TRUE(text.startsWith("ORVANE PLAXON Defaults\r\ndefault_font~Arial,Bold,10.5~43\r\n"));
    const exchange_contents c = parse_exchange_text(text);
    ASSERT_TRUE(c.valid);
    EXPECT_EQ(c.font.font, "Arial");
    EXPECT_EQ(c.font.style, "Bold");
    EXPECT_EQ(c.font.size, 10.5);
    EXPECT_EQ(c.sheets.names, sheets.names);
    EXPECT_EQ(c.sheets.blocks, sheets.blocks);
    EXPECT_EQ(c.plates.names, plates.names);
    EXPECT_EQ(c.plates.blocks, plates.blocks);

    EXPECT_EQ(exchange_text({"Arial", "Normal", 10}, {}, {}),
              "ORVANE PLAXON Defaults\r\ndefault_font~Arial,Normal,10~0\r\n");
    EXPECT_FALSE(parse_exchange_text("defaults\r\n").valid);
    // The heading is matched without regard to case, a bare LF ends a line as well, and the font
    // line may be absent.
    const exchange_contents lower =
        parse_exchange_text("orvane plaxon defaults\nX:type:sheet\r\nX:sh_wd:3\n");
    ASSERT_TRUE(lower.valid);
    EXPECT_FALSE(lower.has_font_line);
    EXPECT_EQ(lower.sheets.blocks, QStringList{"X:type:sheet\rX:sh_wd:3"});
    // The heading alone is enough for the parser, though the window's import turns away a file
    // that holds no preset.
    EXPECT_TRUE(parse_exchange_text("ORVANE PLAXON Defaults").valid);
}

// Every preset name, colour name and SQL value that is not refused reads back the same from the files,
// and every one that is refused would not.
TEST(DefaultsFile, WhatIsNotRefusedReadsBackTheSame) {
    const QStringList texts = {"Job A",      " Ünïcödé ",  "x|y",      "a~b,c",      "-",
                               "S-Gold",     "Job:A",      "Red|Spot", "sales,2024", "ann~x",
                               "two\rlines", "two\nlines", ""};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        preset_fields f;
        f.name = text;
        f.type = QStringLiteral("sheet");
        f.sh_wd = QStringLiteral("1.00");
        f.cut_mark_color = text;
        preset_list sheets;
        store_preset(sheets, f.name, build_preset_record(f));
        const exchange_contents x = parse_exchange_text(exchange_text({}, sheets, {}));
        // An empty name reads back, but it names nothing the window lets the user choose.
        const bool name_back = x.sheets.names == sheets.names;
        EXPECT_EQ(preset_name_refusal(text).isEmpty(), name_back && !text.isEmpty());

        // Stays empty when the name was lost, since the block read back then belongs to some other
        // name.
        std::vector<preset_line> lines;
        if (name_back) {
            lines = preset_record_lines(x.sheets.blocks.value(0));
        }
        // A colour name has to survive two formats: as the value of cut_mark_color, which must be
        // the last line of the record, and as the name before the bar in spot.txt. "Red|Spot"
        // fails because of the second.
        const bool colour_back =
            !lines.empty() && lines.back().value == text &&
            parse_spot_line(spot_text({{text, QStringLiteral("1-0 0 0 1")}})).name == text;
        // Texts that already fail as a preset name, such as "Job:A", are left out: colour_back is
        // false for them for a reason that has nothing to do with the colour.
        if (name_back) {
            EXPECT_EQ(spot_name_refusal(text).isEmpty(), colour_back && !text.isEmpty());
        }

        // One text fills all four fields, so a single field that does not come back makes the
        // whole a refusal. Unlike a name, an empty value is accepted here.
        sql_settings sql{text, text, text, text, QString()};
        const defaults_contents d = parse_defaults_text(defaults_text({}, sql, {}, {}));
        const bool sql_back =
            d.sql.host == text && d.sql.port == text && d.sql.database == text && d.sql.user == text;
        EXPECT_EQ(sql_settings_refusal(sql).isEmpty(), sql_back);
    }
    EXPECT_EQ(preset_name_refusal(""), "Please enter a name for the preset.");
    EXPECT_EQ(spot_name_refusal(""), "Please enter a name for the color.");
    EXPECT_EQ(sql_settings_refusal({"h", "3306", "sales,2024", "ann", ""}),
              "The Database cannot hold \",\", \"~\" or a line break.");
    EXPECT_EQ(sql_settings_refusal({"h", "3306", "sales", "ann~x", ""}),
              "The Username cannot hold \",\", \"~\" or a line break.");
}
