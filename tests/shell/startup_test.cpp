/*
 * Runs the program's start, run_startup, on a folder made for each test, and checks the three
 * things that come out of it: the files in the data folder, the settings it fills in and the
 * messages it returns. The fixture empties a folder named after the test and points the program's
 * data folder into it; a test then puts its own files there before it starts the program. The
 * pref.txt parser, the font list and the choice of default font are also called directly, without
 * a start. Settings outlive a single start within a test, so a test that goes through several
 * cases assigns fresh ones before each start.
 */
#include "base/data_folder.h"
#include "base/product.h"
#include "base/program_settings.h"
#include "base/scripted_prompter.h"
#include "base/spot_file.h"
#include "pdf/internal/font_registry.h"
#include "print/system_fonts.h"
#include "settings/defaults_file.h"
#include "settings/secret_store.h"
#include "settings/settings_fixture.h"
#include "shell/startup.h"
#include "support/faulty_disk.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
// qpdf's headers read this macro as they are parsed, so it has to stand before the first of them.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

using namespace mergix;
namespace fs = std::filesystem;

namespace {

class Startup : public ::testing::Test {
protected:
    // Filled in by run_startup and read by the checks. GoogleTest builds a new fixture for each
    // test, so nothing here carries over from one test to the next, but two starts in one test
    // share it.
    mergix::program_settings settings;

    // The test's name keeps the folders apart, as in startup/PrefLines, and removing the folder
    // first clears what an earlier run left. Only the parent is made: the data folder itself,
    // mergix below it, does not exist until the start or write_data_file makes it, which the
    // first-launch test relies on.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = QString::fromStdString(mergix_test::output_path(std::string("startup/") + info->name()));
        fs::remove_all(root_.toStdString());
        fs::create_directories(root_.toStdString());
        use_data_folder(root_ + QStringLiteral("/mergix"));
    }
    // The path the checks use and the path the program is given change together here. Setting one
    // alone would have a test look into a folder the start never touched.
    void use_data_folder(const QString& path) {
        data_ = path;
        data_dir_.set(path);
    }

    // Makes the data folder if need be and replaces a file of that name. The file is opened
    // without text mode, so a bare \r or a \r\n reaches the disk exactly as the test spells it.
    // The file closes at the end of the function, which puts its bytes on disk before a start
    // reads them.
    void write_data_file(const char* name, const QByteArray& content) {
        QDir().mkpath(data_);
        QFile file(data_ + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Declared before prompter_, which is initialised from it: members are built in the order of
    // their declaration.
    mergix_test::scripted_prompts prompts_;
    scripted_prompter* prompter_ = prompts_.get();
    mergix_test::data_dir_setting data_dir_;
    QString root_;
    QString data_;
};

} // namespace

TEST_F(Startup, FirstLaunchMakesTheDataFolderAndTheStartPdf) {
    ASSERT_FALSE(QFileInfo::exists(data_));
    const startup_result result = run_startup(settings);
    ASSERT_TRUE(result.installed);
    EXPECT_TRUE(QFileInfo(data_).isDir());
    EXPECT_TRUE(result.messages.isEmpty());

    const QString start_pdf = data_ + QStringLiteral("/start_pdfo.pdf");
    QFile file(start_pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The size, the table's position and the number after startxref depend on each other: the
    // cross-reference table begins at byte 194 of 334, and startxref must name that same 194. A
    // change that makes an object before the table longer moves all three.
    EXPECT_EQ(bytes.size(), 334);
    EXPECT_EQ(bytes, start_pdf_bytes());
    EXPECT_TRUE(bytes.startsWith("%PDF-1.5\r1 0 obj\r"));
    EXPECT_TRUE(bytes.endsWith("startxref\r194\r%%EOF"));
    EXPECT_EQ(bytes.indexOf("xref\r0 4\n"), 194);

    // An outside reader's opinion besides the byte comparison. If qpdf is not installed the
    // process never starts, waitForFinished returns false and the test stops here. Exit code 0
    // rules out warnings as well as errors.
    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), start_pdf});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();

    QPDF pdf;
    pdf.processFile(start_pdf.toStdString().c_str());
    const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    ASSERT_EQ(pages.size(), 1U);
    // The width and height are taken as differences, so the box need not begin at 0. They are A4
    // in points: 210 / 25.4 * 72 = 595.28 and 297 / 25.4 * 72 = 841.89.
    const QPDFObjectHandle::Rectangle box =
        QPDFPageObjectHelper(pages.front()).getMediaBox().getArrayAsRectangle();
    EXPECT_DOUBLE_EQ(box.urx - box.llx, 595.28);
    EXPECT_DOUBLE_EQ(box.ury - box.lly, 841.89);

    const program_settings& g = settings;
    EXPECT_EQ(g.pref_unit, QStringLiteral("mm"));
    EXPECT_FALSE(g.view_vorozad);
    // No value means that pref.txt had no such item, which is not the same as an item that says 0.
    EXPECT_FALSE(result.ignore_bookmarks.has_value());
    EXPECT_EQ(g.units_list.join(QLatin1Char(',')), QStringLiteral("mm,in,cm,pt"));
    EXPECT_EQ(g.font_styles.join(QLatin1Char(',')), QStringLiteral("Normal,Bold,Italic,BoldItalic"));
    EXPECT_EQ(g.defaults_file, data_ + QStringLiteral("/defaults.txt"));
    EXPECT_EQ(g.pref_file, data_ + QStringLiteral("/pref.txt"));
    EXPECT_EQ(g.spot_file, data_ + QStringLiteral("/spot.txt"));
    EXPECT_FALSE(g.description_file.isEmpty());
    EXPECT_EQ(product_name(), QStringLiteral("mergix"));
    EXPECT_EQ(launcher_title(), QStringLiteral("mergix Utilities - Version : 1.0.0 - 64 Bit"));
    EXPECT_EQ(launcher_title(2), QStringLiteral("mergix Utilities - Beta Version : 1.0.0 - 64 Bit"));
    EXPECT_FALSE(copyright_text().isEmpty());

    // The fonts come from the system, each family once, none hidden; the default falls back to one of them.
    EXPECT_FALSE(g.font_names.isEmpty());
    EXPECT_FALSE(g.default_font.isEmpty());
    // Names are compared without regard to case: were both Arial and arial in the list, the set
    // would hold one entry for the two and the sizes would differ.
    QSet<QString> folded;
    for (const QString& name : g.font_names) {
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
        folded.insert(name.toCaseFolded());
    }
    EXPECT_EQ(folded.size(), g.font_names.size());
}

// The SQL line decides the connection: with it the password comes from the secret store, without it the
// built-in connection has an empty password even though the store still holds one.
TEST_F(Startup, SqlPasswordFollowsTheSqlLine) {
    // The fake store works on this map through a pointer, so the test can look into it afterwards.
    // The map has to outlive the store's time as the installed one.
    std::map<QString, QString> secrets{{sql_password_key(), QStringLiteral("stored")}};
    std::unique_ptr<secret_store> before =
        install_secret_store(std::make_unique<mergix_test::fake_secret_store>(&secrets));
    // The SQL line ends in an empty field after its last comma, so the password "stored" can only
    // have come from the secret store.
    write_data_file("defaults.txt", "default_font~Arial,Normal,10\r\ndefault_sql~h,3307,d,u,\r\n");
    ASSERT_TRUE(run_startup(settings).installed);
    EXPECT_EQ(settings.sql_connection.password, "stored");

    // The same settings go into the second start while they still hold "stored". The empty
    // password below therefore shows that a start without the SQL line sets the connection back,
    // rather than leaving the former one.
    write_data_file("defaults.txt", "default_font~Arial,Normal,10\r\nA4:type:sheet\r\n");
    ASSERT_TRUE(run_startup(settings).installed);
    EXPECT_EQ(settings.sql_connection.host, default_sql_host());
    EXPECT_EQ(settings.sql_connection.port, "3306");
    EXPECT_EQ(settings.sql_connection.user, "");
    EXPECT_EQ(settings.sql_connection.password, "");
    EXPECT_EQ(secrets[sql_password_key()], "stored");
    // Puts the former store back before the map that the fake one points to goes out of scope.
    install_secret_store(std::move(before));
}

// The file's presence decides, not its content: even bytes that are no PDF are kept.
TEST_F(Startup, AnExistingStartPdfIsLeftAsItIs) {
    write_data_file("start_pdfo.pdf", "not a pdf");
    ASSERT_TRUE(run_startup(settings).installed);
    QFile file(data_ + QStringLiteral("/start_pdfo.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a pdf"));
}

// A start file that cannot be written whole (past the file-size limit, as on a full disk) is not left
// short for every later launch to keep: the start says it cannot install, and a later one writes it whole.
TEST_F(Startup, AStartPdfThatCannotBeWrittenWholeIsNotLeft) {
    // The folder is made beforehand, so that the failure below comes from writing the file and not
    // from making the folder.
    QDir().mkpath(data_);
    {
        // The start file takes 334 bytes and cannot fit within 100. The limit lasts to the end of
        // this block, so the second start below writes without it.
        const mergix_test::file_size_limit full(100);
        const startup_result result = run_startup(settings);
        EXPECT_FALSE(result.installed);
        EXPECT_EQ(result.messages, QStringList{QStringLiteral("Unable to install application.")});
    }
    EXPECT_FALSE(QFileInfo::exists(data_ + QStringLiteral("/start_pdfo.pdf")));
    ASSERT_TRUE(run_startup(settings).installed);
    QFile file(data_ + QStringLiteral("/start_pdfo.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), start_pdf_bytes());
}

TEST_F(Startup, ADataFolderThatCannotBeMadeEndsTheStart) {
    // An ordinary file in the place of a parent folder: no folder can be made below it, whatever
    // rights the test runs with.
    QFile blocker(root_ + QStringLiteral("/a_file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    use_data_folder(root_ + QStringLiteral("/a_file/mergix"));
    const startup_result result = run_startup(settings);
    EXPECT_FALSE(result.installed);
    EXPECT_EQ(result.messages, QStringList{QStringLiteral("Unable to install application.")});
    EXPECT_FALSE(QFileInfo::exists(data_));
    // The start gave up before it came to the fonts.
    EXPECT_TRUE(settings.font_names.isEmpty());
}

// Items are parted by | and a name from its value by ~. The last item of a name wins even if its
// value is unknown, so in followed by inch gives mm, not in. Text after a second ~ is dropped,
// names and units are matched in any case, and only the value 1 turns view_vorozad on.
TEST_F(Startup, PrefLines) {
    const struct {
        const char* line;
        const char* unit;
        bool view;
        int ignore_bookmarks; // -1: no item
    } cases[] = {
        {"pref_unit~in|view_vorozad~1", "in", true, -1},
        {"PREF_UNIT~in", "in", false, -1},
        {"pref_unit~in|pref_unit~cm", "cm", false, -1},
        {"pref_unit~", "mm", false, -1},
        {"pref_unit~in~x", "in", false, -1},
        {"pref_unit~PT", "pt", false, -1},
        {"pref_unit~px", "mm", false, -1}, // an unknown unit falls back to mm
        {"pref_unit~in|pref_unit~inch", "mm", false, -1},
        {"view_vorozad~true", "mm", false, -1},
        {"view_vorozad~0", "mm", false, -1},
        {"view_vorozad~1|view_vorozad~0", "mm", false, -1},
        {"ignore_bookmarks~1", "mm", false, 1},
        {"ignore_bookmarks~0|other~5|pref_unit", "mm", false, 0},
        {"", "mm", false, -1},
    };
    for (const auto& c : cases) {
        program_settings fresh;
        // No start has run here to set the unit, and the rows without a usable one expect to find
        // mm.
        fresh.pref_unit = QStringLiteral("mm");
        // The unit and the view flag go into the settings, while the bookmark choice comes back as
        // the return value, empty if the line has no such item.
        const std::optional<bool> ignore = apply_pref_line(fresh, QString::fromLatin1(c.line));
        EXPECT_EQ(fresh.pref_unit, QString::fromLatin1(c.unit)) << c.line;
        EXPECT_EQ(fresh.view_vorozad, c.view) << c.line;
        EXPECT_EQ(ignore.has_value() ? int(*ignore) : -1, c.ignore_bookmarks) << c.line;
    }
}

TEST_F(Startup, OnlyTheFirstLineOfPrefTxtCounts) {
    // The bare \r ends the first line. Otherwise cm would be read as well, or the value 1 of
    // ignore_bookmarks would run on into the next line's text.
    write_data_file("pref.txt", "pref_unit~IN|view_vorozad~1|ignore_bookmarks~1\rpref_unit~cm\r\n");
    const startup_result result = run_startup(settings);
    EXPECT_EQ(settings.pref_unit, QStringLiteral("in"));
    EXPECT_TRUE(settings.view_vorozad);
    EXPECT_EQ(result.ignore_bookmarks, std::optional<bool>(true));

    // Without fresh settings, the in and the true of the first start could be mistaken for results
    // of the second.
    settings = program_settings();
    write_data_file("pref.txt", "");
    run_startup(settings);
    EXPECT_EQ(settings.pref_unit, QStringLiteral("mm"));
    EXPECT_FALSE(settings.view_vorozad);
}

// A file of the data folder that is a named pipe is told as unreadable, as a damaged one is: the program
// starts, and a colour menu opens, rather than waiting for ever for something to write into the pipe.
TEST_F(Startup, DataFilesThatArePipesAreToldNotWaitedFor) {
    const struct {
        const char* name;
        // How the start's one message begins. It is empty for spot.txt, which the start does not
        // report; read_spot_lines tells of that one through its flag.
        QString told;
    } cases[] = {
        {"pref.txt", QStringLiteral("Unable to read ")},
        {"defaults.txt", QStringLiteral("Unable to open defaults folder")},
        {"spot.txt", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the pipe of the case before, so that one file at a time is a pipe and a
        // single message is expected.
        fs::remove_all(data_.toStdString());
        QDir().mkpath(data_);
        const std::string pipe = (data_ + QLatin1Char('/') + QLatin1String(c.name)).toStdString();
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
        settings = program_settings();
        const startup_result result = run_startup(settings);
        EXPECT_TRUE(result.installed);
        if (!c.told.isEmpty()) {
            ASSERT_EQ(result.messages.size(), 1);
            EXPECT_TRUE(result.messages[0].startsWith(c.told)) << result.messages[0].toStdString();
        }
        EXPECT_EQ(settings.pref_unit, QStringLiteral("mm"));
        // An empty list alone does not tell a file without spots from one that cannot be read. The
        // flag begins as true, so a false must have been set by the call.
        bool readable = true;
        EXPECT_TRUE(read_spot_lines(settings.spot_file, &readable).isEmpty());
        EXPECT_EQ(readable, std::string(c.name) != "spot.txt");
        EXPECT_TRUE(fs::is_fifo(pipe)); // and left as it is
    }
}

TEST(SystemFonts, FamiliesOnceWithoutHiddenOnes) {
    EXPECT_EQ(font_names_from({QStringLiteral("Arial"), QStringLiteral("arial"), QStringLiteral(".Hidden")}),
              QStringList{QStringLiteral("Arial")});
    // The first spelling of a family stays and the order given is kept, not sorted; an empty name
    // is dropped.
    EXPECT_EQ(font_names_from(
                  {QStringLiteral("Zapf"), QString(), QStringLiteral("DejaVu Sans"), QStringLiteral("ZAPF")}),
              (QStringList{QStringLiteral("Zapf"), QStringLiteral("DejaVu Sans")}));
}

// A stored name is returned untouched, installed or not. With none stored, the well-known families
// are looked for in any case and returned in their usual spelling, so arial gives Arial; Helvetica
// wins over Courier though it stands later in the list. After them comes the first font of the
// list, and with no fonts at all Helvetica.
TEST(SystemFonts, DefaultFontFallback) {
    const QStringList arial_courier{QStringLiteral("arial"), QStringLiteral("Courier")};
    EXPECT_EQ(default_font_for(QString(), arial_courier), QStringLiteral("Arial"));
    EXPECT_EQ(default_font_for(QString(), {QStringLiteral("Courier"), QStringLiteral("HELVETICA")}),
              QStringLiteral("Helvetica"));
    EXPECT_EQ(default_font_for(QString(), {QStringLiteral("DejaVu Sans"), QStringLiteral("courier")}),
              QStringLiteral("Courier"));
    EXPECT_EQ(default_font_for(QString(), {QStringLiteral("DejaVu Sans"), QStringLiteral("Lohit Tamil")}),
              QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(default_font_for(QStringLiteral("Not Installed"), arial_courier),
              QStringLiteral("Not Installed"));
    EXPECT_EQ(default_font_for(QString(), {}), QStringLiteral("Helvetica"));

    // Without the three families, the face made to Helvetica's metrics comes before the first font.
    const auto helvetica = pdf::select_face("Helvetica", pdf::StyleRequest{});
    ASSERT_TRUE(helvetica.ok());
    // With a general fallback the family would be no match for Helvetica's metrics, and the last
    // check would prove nothing.
    ASSERT_FALSE(helvetica.value.general_fallback) << "setup installs the URW and Liberation fonts";
    const QString stand_in = QString::fromStdString(helvetica.value.font->family);
    EXPECT_EQ(default_font_for(QString(), {QStringLiteral("C059"), stand_in}), stand_in);
}

// The data folder's files as a hand or an editor leaves them: read as written (UTF-16 after its byte-order
// mark, blanks around a pref.txt value), or the line and the value told and left out, the rest read.
TEST_F(Startup, StoredFilesAreReadAsWrittenOrTold) {
    const auto utf16 = [](const QString& text, bool little) {
        QByteArray bytes = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (const QChar c : text) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            bytes.append(little ? lo : hi).append(little ? hi : lo);
        }
        return bytes;
    };
    const QString head = QStringLiteral("default_font~Arial,Bold,11\r\ndefault_sql~h,3307,d,u,\r\n");
    const QString a4 = QStringLiteral("A4:type:sheet\rA4:pref_unit:mm\rA4:sh_wd:210.00\rA4:sh_ht:297.00\r\n");
    const auto big = [](const char* line) {
        return QStringLiteral("Big:type:sheet\rBig:pref_unit:mm\r") + QString::fromUtf8(line) +
               QStringLiteral("\rBig:sh_ht:475.00\r\n");
    };
    const struct {
        const char* what;
        QByteArray defaults;
        QByteArray pref;
        // The presets expected to remain, in file order. A damaged preset is dropped whole, while
        // those before and after it are still read.
        QStringList sheets;
        const char* unit;
        QString told; // the start's one message, empty for none
    } cases[] = {
        {"UTF-16LE",
         utf16(head + QStringLiteral("B\u00F6gen A3:type:sheet\r\n"), true),
         {},
         {QStringLiteral("B\u00F6gen A3")},
         "mm",
         {}},
        {"UTF-16BE", utf16(head + a4, false), utf16(QStringLiteral("pref_unit~cm"), true), {"A4"}, "cm", {}},
        {"Windows-1252",
         (head + a4).toUtf8() + "B\xF6gen A3:type:sheet\r\n",
         {},
         {"A4"},
         "mm",
         QStringLiteral("Line 7 of defaults.txt holds bytes that are no text: preset B\uFFFDgen A3 was left "
                        "out.")},
        {"a comma decimal",
         (head + a4 + big("Big:sh_wd:320,5")).toUtf8(),
         {},
         {"A4"},
         "mm",
         QStringLiteral("Line 9 of defaults.txt holds no number for sh_wd (\"320,5\"): preset Big was left "
                        "out.")},
        {"a unit suffix",
         (head + big("Big:sh_wd:12.6in") + a4).toUtf8(),
         {},
         {"A4"},
         "mm",
         QStringLiteral("Line 5 of defaults.txt holds no number for sh_wd (\"12.6in\")")},
        {"nan",
         (head + big("Big:sh_wd:nan")).toUtf8(),
         {},
         {},
         "mm",
         QStringLiteral("Line 5 of defaults.txt holds no number for sh_wd (\"nan\")")},
        {"max",
         (head + big("Big:sh_wd:max")).toUtf8(),
         {},
         {},
         "mm",
         QStringLiteral("Line 5 of defaults.txt holds no number for sh_wd (\"max\")")},
        {"an unknown unit",
         (head + a4 + QStringLiteral("P:type:sheet\rP:pref_unit:inch\r\n")).toUtf8(),
         {},
         {"A4"},
         "mm",
         QStringLiteral("Line 8 of defaults.txt holds no unit (mm, in, cm or pt) for pref_unit (\"inch\")")},
        {"a size past any sheet",
         (head + big("Big:sh_wd:1e30") + a4).toUtf8(),
         {},
         {"A4"},
         "mm",
         QStringLiteral("Line 5 of defaults.txt holds a length out of range for sh_wd (\"1e30\")")},
        {"a type line not first",
         (head + QStringLiteral("X:pref_unit:mm\rX:type:sheet\rX:sh_wd:1\r\n") + a4).toUtf8(),
         {},
         {"A4"},
         "mm",
         QStringLiteral(
             "Line 4 of defaults.txt holds the type line after other lines of the preset: preset X "
             "was left out.")},
        {"a font size that is no number",
         "default_font~Courier,Bold,nan\r\n" + a4.toUtf8(),
         {},
         {"A4"},
         "mm",
         QStringLiteral(
             "Line 1 of defaults.txt holds no number for the font size (\"nan\"): the default font "
             "was not read.")},
        {"a blank after the unit", {}, "pref_unit~in |view_vorozad~1", {}, "in", {}},
        {"an unknown pref unit",
         {},
         "pref_unit~inch",
         {},
         "mm",
         QStringLiteral(
             "Line 1 of pref.txt holds no unit (mm, in, cm or pt) for pref_unit (\"inch\"): the unit "
             "is mm.")},
        {"pref.txt in Windows-1252",
         {},
         "pref_unit~in|x~\xE9",
         {},
         "mm",
         QStringLiteral(
             "Line 1 of pref.txt holds bytes that are no text (UTF-8, or UTF-16 after a byte-order "
             "mark): the unit is mm.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A row with empty content for a file means that the file does not exist, so nothing of
        // the row before may stay.
        fs::remove_all(data_.toStdString());
        if (!c.defaults.isEmpty()) {
            write_data_file("defaults.txt", c.defaults);
        }
        if (!c.pref.isEmpty()) {
            write_data_file("pref.txt", c.pref);
        }
        settings = program_settings();
        const startup_result result = run_startup(settings);
        ASSERT_TRUE(result.installed);
        EXPECT_EQ(settings.sheet_presets.names, c.sheets);
        // Names and blocks are parallel lists; a preset that is left out must be missing from
        // both, or later names would point at the wrong block.
        EXPECT_EQ(settings.sheet_presets.names.size(), settings.sheet_presets.blocks.size());
        EXPECT_EQ(settings.pref_unit, c.unit);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(result.messages.isEmpty()) << result.messages.join('|').toStdString();
        } else {
            ASSERT_EQ(result.messages.size(), 1);
            // Searched for within the message, since some rows give only its beginning.
            EXPECT_TRUE(result.messages.first().contains(c.told)) << result.messages.first().toStdString();
        }
        // For the UTF-16 rows, the font and the port show that the lines before the preset were
        // decoded too.
        if (c.defaults.startsWith("\xFF\xFE") || c.defaults.startsWith("\xFE\xFF")) {
            EXPECT_EQ(settings.default_font, "Arial");
            EXPECT_EQ(settings.sql_connection.port, "3307");
        }
    }
}

// A read of pref.txt or defaults.txt that fails on the disk is told at the start, not taken for no file.
TEST_F(Startup, AFailedReadOfADataFileIsTold) {
    const QString folder = root_ + QStringLiteral("/disk");
    ASSERT_TRUE(QDir().mkpath(folder));
    const int code =
        mergix_test::checked_on_faulty_disk(folder.toStdString(), [&](mergix_test::faulty_disk& disk) {
            // The data folder lies inside the folder handed to the faulty disk, so that the reads
            // of the start meet its failures.
            use_data_folder(folder + QStringLiteral("/mergix"));
            write_data_file("pref.txt", "pref_unit~in");
            write_data_file("defaults.txt", "default_font~Arial,Normal,10\r\nA4:type:sheet\r\n");
            for (const char* name : {"pref.txt", "defaults.txt"}) {
                SCOPED_TRACE(name);
                // Ends the failure set in the round before. Without it pref.txt would still fail
                // in the second round, giving a second message and the unit mm instead of in.
                disk.heal();
                disk.fail("read", name);
                settings = program_settings();
                const startup_result result = run_startup(settings);
                ASSERT_TRUE(result.installed);
                ASSERT_EQ(result.messages.size(), 1);
                if (std::string(name) == "pref.txt") {
                    EXPECT_EQ(result.messages.first(), "Unable to read " +
                                                           QDir::toNativeSeparators(data_ + "/pref.txt") +
                                                           ": the unit is mm.");
                    // The other file is still read: a failed pref.txt does not cost the presets,
                    // nor a failed defaults.txt the unit.
                    EXPECT_EQ(settings.sheet_presets.names, QStringList{"A4"});
                } else {
                    EXPECT_EQ(result.messages.first(), "Unable to open defaults folder");
                    EXPECT_EQ(settings.pref_unit, "in");
                }
            }
        });
    // Asked before the code is compared with 0, so that a machine which cannot provide such a disk
    // skips the test instead of failing it.
    if (code == mergix_test::no_faulty_disk) {
        GTEST_SKIP() << mergix_test::no_faulty_disk_words;
    }
    EXPECT_EQ(code, 0);
}
