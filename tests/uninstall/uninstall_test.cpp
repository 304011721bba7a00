// The uninstaller on data folders as users leave them: every program file, a user's extra file, a folder
// that refuses removals, links pointing out of the folder; and its window.
#include "base/data_folder.h"
#include "base/program_settings.h"
#include "base/spot_file.h"
#include "base/text_lines.h"
#include "settings/defaults_file.h"
#include "shell/startup.h"
#include "support/qt_print.h"
#include "support/small_disk.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"
#include "uninstall/uninstall_folder.h"
#include "uninstall/uninstall_window.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace mergix;

namespace {

// Gives a test its own data folder one level below a temporary root. The folder itself can then be
// removed, and a test can put neighbours such as "outside" and "linked" beside it, while the root
// still clears up whatever is left.
class Uninstall : public ::testing::Test {
protected:
    QTemporaryDir root;
    // Built from root, so root has to stay declared before it: members are initialised in the
    // order of their declaration.
    QString folder = root.filePath(QStringLiteral("mergix"));

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder)); }

    // Replaces the whole file if it exists, and writes through a link to the link's target. A
    // failed open ends only this helper, not the test that called it.
    void write(const QString& path, const QByteArray& bytes = "x") {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Each of the program's files in the form the program writes it.
    void write_program_files() {
        // The name alone does not make a file the program's: the uninstaller also looks at the
        // form of the contents, so these samples must keep to it or the files would be left in
        // place as a user's.
        const QMap<QString, QByteArray> contents{
            {QStringLiteral("defaults.txt"), "default_font~Arial,Normal,10\r\ndefault_sql~localhost,3306,,,"
                                             "\r\nA4:type:sheet\rA4:sh_wd:210\r\n"},
            {QStringLiteral("pref.txt"), "pref_unit~mm|view_vorozad~0"},
            {QStringLiteral("spot.txt"), "Gold|1-0 .2 .8 0\r\nGrey|0-0 0 0 .5"},
            {QStringLiteral("start_pdfo.pdf"), start_pdf_bytes()},
            {QStringLiteral("description.txt"), "Job [date]|Plate 1"},
            {QStringLiteral("defaults_not_saved.txt"), ""},
        };
        // Goes by the uninstaller's own list, so a name added there is written here too. Without
        // an entry in the map it gets an empty file, because value() then returns no bytes.
        for (const QString& name : data_file_names()) {
            write(folder + QLatin1Char('/') + name, contents.value(name));
        }
    }

    // Counts hidden entries and subfolders too, so a test that compares the result also notices
    // things the program would not normally show.
    QStringList entries() const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The whole text for a complete removal, with the names in the order of data_file_names(). It
    // fits only when none of the files was missing beforehand.
    QString uninstalled_message() const {
        return "mergix Uninstalled.\nRemoved: " + data_file_names().join(", ") + " and the folder " + folder +
               ".";
    }
};

// Everything start-up writes into the data folder is on the uninstaller's list.
TEST_F(Uninstall, KnowsEveryFileTheProgramWrites) {
    const QByteArray saved = qgetenv("MERGIX_DATA_DIR");
    // Start-up takes its data folder from this variable, so it has to be set before run_startup is
    // called.
    qputenv("MERGIX_DATA_DIR", folder.toUtf8());
    program_settings settings;
    ASSERT_TRUE(run_startup(settings).installed);
    // First direction: the paths start-up put into the settings have listed names and lie directly
    // in the data folder, not in a subfolder.
    for (const QString& file :
         {settings.defaults_file, settings.pref_file, settings.spot_file, settings.description_file}) {
        EXPECT_TRUE(data_file_names().contains(QFileInfo(file).fileName())) << file.toStdString();
        EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(folder).absoluteFilePath());
    }
    // Second direction: whatever is really on disk must be listed. This also catches a file that
    // has no path in the settings, hidden ones included.
    for (const QString& entry :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        EXPECT_TRUE(data_file_names().contains(entry)) << entry.toStdString();
    }
    qputenv("MERGIX_DATA_DIR", saved);
}

TEST_F(Uninstall, RemovesEveryProgramFileAndTheFolder) {
    write_program_files();
    const uninstall_report r = uninstall_data_folder(folder, QStringLiteral("mergix"));
    EXPECT_EQ(r.result, uninstall_report::outcome::uninstalled);
    EXPECT_EQ(r.message, uninstalled_message());
    // The comparison is sensitive to order, so the files must also be reported in the order of the
    // list.
    EXPECT_EQ(r.removed, data_file_names());
    EXPECT_FALSE(QFileInfo::exists(folder));

    // The folder is gone after the first run, which is an outcome of its own, neither a success
    // nor an incomplete removal.
    const uninstall_report again = uninstall_data_folder(folder, QStringLiteral("mergix"));
    EXPECT_EQ(again.result, uninstall_report::outcome::not_found);
    EXPECT_EQ(again.message, "mergix installation files not found.");
}

TEST_F(Uninstall, SomeFilesMissingStillUninstalls) {
    write_program_files();
    // A file that is already missing counts as neither removed nor failed: of the six names three
    // are deleted here, and the message names just the other three.
    for (const char* name : {"defaults.txt", "pref.txt", "description.txt"}) {
        ASSERT_TRUE(QFile::remove(folder + QLatin1Char('/') + QLatin1String(name)));
    }
    const uninstall_report r = uninstall_data_folder(folder, QStringLiteral("mergix"));
    EXPECT_EQ(
        r.message,
        "mergix Uninstalled.\nRemoved: spot.txt, start_pdfo.pdf, defaults_not_saved.txt and the folder " +
            folder + ".");
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(Uninstall, LeavesAUsersFileAndSaysSo) {
    write_program_files();
    write(folder + QStringLiteral("/my notes.txt"), "keep me");
    // An empty subfolder is enough to keep the data folder. In the message it comes before the
    // notes, as the kept entries are listed by name.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/jobs")));
    const uninstall_report r = uninstall_data_folder(folder, QStringLiteral("mergix"));
    EXPECT_EQ(r.result, uninstall_report::outcome::incomplete);
    EXPECT_EQ(r.message, "mergix was not completely uninstalled. Its data folder is kept:\n" + folder +
                             "\nRemoved: " + data_file_names().join(", ") +
                             "\nNot written by mergix, left in place: jobs, my notes.txt");
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"jobs", "my notes.txt"}));
}

TEST_F(Uninstall, ReportsFilesThatCannotBeRemoved) {
    write_program_files();
    // Stands in for the real removal, so the failure also happens for root, whom permissions would
    // not stop. The text put into error is what the message shows in brackets after the file name.
    const file_remover refuse_spot = [](const QString& path, QString& error) {
        if (path.endsWith(QStringLiteral("/spot.txt"))) {
            error = QStringLiteral("Permission denied");
            return false;
        }
        return QFile::remove(path);
    };
    const uninstall_report r = uninstall_data_folder(folder, QStringLiteral("mergix"), refuse_spot);
    EXPECT_EQ(r.result, uninstall_report::outcome::incomplete);
    // One refusal does not end the run: start_pdfo.pdf and the names after it come later in the
    // list than spot.txt and are still removed.
    EXPECT_EQ(
        r.message,
        "mergix was not completely uninstalled. Its data folder is kept:\n" + folder +
            "\nRemoved: defaults.txt, pref.txt, start_pdfo.pdf, description.txt, defaults_not_saved.txt" +
            "\nCould not be removed: spot.txt (Permission denied)");
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/spot.txt")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/defaults.txt")));
}

TEST_F(Uninstall, ReadOnlyFolderIsReportedNotUninstalled) {
    if (geteuid() == 0) {
        GTEST_SKIP()
            << "root removes files from a read-only folder; ReportsFilesThatCannotBeRemoved covers it";
    }
    write_program_files();
    // Deleting a file needs write permission on its folder, not on the file. Read and search
    // permission stay, so the contents can still be listed and opened.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const uninstall_report r = uninstall_data_folder(folder, QStringLiteral("mergix"));
    // Given back before the checks, so that the temporary root can be cleared however they turn
    // out.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(r.result, uninstall_report::outcome::incomplete);
    EXPECT_TRUE(r.message.contains("Could not be removed: defaults.txt (permission denied)"))
        << r.message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder));
}

// On a disk that became read-only the uninstaller removes nothing and says so for each of its files, in the
// words every failed write uses; the folder and what it holds stay.
TEST_F(Uninstall, ADiskMadeReadOnlyIsToldForEveryFile) {
    const std::string data = QFile::encodeName(folder).toStdString();
    // The body reports by its return value instead of by EXPECT: 0 when everything held, 1 when
    // something did not, and no_small_disk when the remount was refused, which becomes a skip
    // below.
    const int code = mergix_test::in_small_file_system(data, "1m", [&] {
        write_program_files();
        // The files have to be written first, while the disk still takes them; only then is the
        // same mount turned read-only. A remount needs neither a source nor a file system type,
        // hence the null pointers.
        if (::mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return mergix_test::no_small_disk;
        }
        const uninstall_report r = uninstall_data_folder(folder, QStringLiteral("mergix"));
        QStringList failed;
        // The expected message has no "Removed:" part, since nothing was removed, and gives the
        // same reason after each name.
        for (const QString& name : data_file_names()) {
            failed << name + QStringLiteral(" (the disk is read-only)");
        }
        const bool told = r.result == uninstall_report::outcome::incomplete &&
                          r.message == "mergix was not completely uninstalled. Its data folder is kept:\n" +
                                           folder + "\nCould not be removed: " + failed.join(", ");
        if (!told) {
            // The return value cannot say what differed, so the message itself is printed.
            std::fprintf(stderr, "%s\n", qPrintable(r.message));
        }
        // The condition covers both parts: 0 is returned only if the message was right and the
        // number of files is unchanged.
        return told && QDir(folder).entryList(QDir::Files).size() == data_file_names().size() ? 0 : 1;
    });
    if (code == mergix_test::no_small_disk) {
        GTEST_SKIP() << "no small file system can be mounted here";
    }
    EXPECT_EQ(code, 0);
}

TEST_F(Uninstall, FollowsNoLinkOutOfTheFolder) {
    const QString outside = root.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    write(outside + QStringLiteral("/spot.txt"), "the user's colours");
    write(outside + QStringLiteral("/defaults.txt"), "elsewhere");
    write_program_files();
    // The plain file must go first, because QFile::link does not replace an existing name. The
    // links are made after write_program_files, which would otherwise write through spot.txt into
    // the user's file.
    QFile::remove(folder + QStringLiteral("/spot.txt"));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/spot.txt"), folder + QStringLiteral("/spot.txt")));
    // The second link leads to a folder and has a name that is not on the list, so both a listed
    // and an unlisted name are tried.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/shared")));

    const uninstall_report r = uninstall_data_folder(folder, QStringLiteral("mergix"));
    EXPECT_EQ(r.result, uninstall_report::outcome::incomplete);
    // A link under a listed name is treated like a user's file: spot.txt appears among the things
    // left in place, and the link itself is not deleted either.
    EXPECT_EQ(
        r.message,
        "mergix was not completely uninstalled. Its data folder is kept:\n" + folder +
            "\nRemoved: defaults.txt, pref.txt, start_pdfo.pdf, description.txt, defaults_not_saved.txt" +
            "\nNot written by mergix, left in place: shared, spot.txt");
    // The names show that nothing was deleted through the links; the bytes read below show that
    // the colours were not overwritten or emptied.
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), (QStringList{"defaults.txt", "spot.txt"}));
    QFile kept(outside + QStringLiteral("/spot.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the user's colours");

    // A data folder that is itself a link is not followed at all.
    const QString linked = root.filePath(QStringLiteral("linked"));
    // The target holds files named defaults.txt and spot.txt, so the refusal has to come from the
    // folder being a link, before its contents matter. The message says "not uninstalled" here,
    // not "not completely".
    ASSERT_TRUE(QFile::link(outside, linked));
    const uninstall_report l = uninstall_data_folder(linked, QStringLiteral("mergix"));
    EXPECT_EQ(l.result, uninstall_report::outcome::incomplete);
    EXPECT_EQ(l.message, "mergix was not uninstalled: its data folder " + linked + " is a link to " +
                             outside + ", which is left as it is.");
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), (QStringList{"defaults.txt", "spot.txt"}));
}

// A user's file that has the name of one of the program's but not its form is the user's: it stays, and
// so does the folder.
TEST_F(Uninstall, LeavesAUsersFileOfAProgramFilesName) {
    // Contents that come close without having the form: the colours have no "|" between name and
    // values, and the PDF starts like one but differs from start_pdf_bytes(). The empty
    // defaults_not_saved.txt has no case here.
    const std::pair<const char*, QByteArray> cases[] = {
        {"defaults.txt", "My default answers for the printer\n"},
        {"pref.txt", "Preferences: tea, no sugar\nA second line"},
        {"spot.txt", "the colours of the wedding: gold and grey"},
        {"start_pdfo.pdf", "%PDF-1.4 a user's own start page"},
        {"description.txt", "What this folder is for\n|a second line|\n"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Run again in every round, since the round before removed the other files. It also
        // overwrites the file kept last time, so there is exactly one user's file per round.
        write_program_files();
        write(folder + '/' + name, bytes);
        const uninstall_report r = uninstall_data_folder(folder, QStringLiteral("mergix"));
        EXPECT_EQ(r.result, uninstall_report::outcome::incomplete);
        EXPECT_EQ(r.left, QStringList{name});
        EXPECT_TRUE(r.message.endsWith(QStringLiteral("\nNot written by mergix, left in place: ") + name))
            << r.message.toStdString();
        // The five other files are gone although one was kept: a foreign file stops the removal of
        // the folder, not that of the program's own files.
        EXPECT_EQ(entries(), QStringList{name});
        QFile kept(folder + '/' + name);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
    }
}

// What the program itself writes (its start-up, a save of the defaults and of the colours) is all removed.
TEST_F(Uninstall, RemovesWhatTheProgramWrote) {
    mergix_test::data_dir_setting data;
    data.set(folder);
    program_settings settings;
    ASSERT_TRUE(run_startup(settings).installed);
    // Unlike the samples of write_program_files, these bytes come from the program's own writers,
    // so a change of format that the uninstaller does not recognise fails here. Both writers
    // return an error text that is empty on success.
    ASSERT_TRUE(write_text_file(settings.defaults_file,
                                defaults_text({"Arial", "Normal", 10}, {}, settings.sheet_presets, {}))
                    .isEmpty());
    ASSERT_TRUE(write_spot_file(settings.spot_file, {{"Gold", "1-0 .2 .8 0"}}).isEmpty());
    const uninstall_report r = uninstall_data_folder(folder, QStringLiteral("mergix"));
    EXPECT_EQ(r.result, uninstall_report::outcome::uninstalled) << r.message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A data folder that is plainly not the program's own is refused before anything is removed.
TEST_F(Uninstall, RefusesAFolderThatIsNotItsOwn) {
    // The folder is filled with removable files, so that a refusal can only come from what the
    // folder is, not from what it holds.
    write_program_files();
    const QByteArray home = qgetenv("HOME");
    // Expects a refusal of data for the given reason. The last check counts the files in the
    // test's own folder, even when data is another one such as "/".
    const auto refused = [this](const QString& data, const QString& reason) {
        const uninstall_report r = uninstall_data_folder(data, QStringLiteral("mergix"));
        EXPECT_EQ(r.result, uninstall_report::outcome::incomplete);
        EXPECT_EQ(r.message, "mergix was not uninstalled: its data folder " + data + " is " + reason +
                                 ", not a folder of its own. Nothing was removed.");
        EXPECT_TRUE(r.removed.isEmpty());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), data_file_names().size()); // all still there
    };
    // The folder is made the home folder itself, then, with HOME one level deeper, a folder that
    // contains it.
    qputenv("HOME", folder.toUtf8());
    refused(folder, "a home folder");
    qputenv("HOME", (folder + "/ann").toUtf8());
    ASSERT_TRUE(QDir().mkpath(folder + "/ann"));
    refused(folder, "a folder that holds the home folder " + folder + "/ann");
    // The extra subfolder is removed and HOME put back before the next cases, so that these are
    // refused for their own reasons.
    ASSERT_TRUE(QDir().rmdir(folder + "/ann"));
    qputenv("HOME", home);
    refused(QStringLiteral("/"), "the root folder");
    // Only root can give a folder away, so root hands the test folder to another user and takes it
    // back afterwards. Anyone else tries a system folder that belongs to root.
    if (geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        refused(folder, "owned by another user (nobody)");
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, 0), 0);
    } else {
        refused(QStringLiteral("/usr/lib"), "owned by another user (root)");
    }
}

// A folder full of a user's files still gives a message that fits the screen.
TEST_F(Uninstall, CutsALongListOfKeptFiles) {
    write_program_files();
    for (int i = 0; i < 40; ++i) {
        // The number is padded to two digits, so that order by name is also order by number: "file
        // 09" comes before "file 10".
        write(folder + QStringLiteral("/file %1.txt").arg(i, 2, 10, QLatin1Char('0')));
    }
    const uninstall_report r = uninstall_data_folder(folder, QStringLiteral("mergix"));
    // Only the message is shortened: the report still holds all 40 names, of which the text shows
    // the first ten and counts the other 30.
    EXPECT_EQ(r.left.size(), 40);
    EXPECT_TRUE(
        r.message.endsWith("left in place: file 00.txt, file 01.txt, file 02.txt, file 03.txt, file "
                           "04.txt, file 05.txt, file 06.txt, file 07.txt, file 08.txt, file 09.txt and "
                           "30 more"))
        << r.message.toStdString();
}

// Adds what the window needs: the variable that leads it to the test's folder, and a scripted
// prompter that records its messages instead of opening a box.
class UninstallWindow : public Uninstall {
protected:
    mergix_test::scripted_prompts prompts;
    // Read when the fixture is constructed, which is before SetUp changes the variable. TearDown
    // puts it back even when an ASSERT has ended the test early.
    QByteArray saved = qgetenv("MERGIX_DATA_DIR");
    void SetUp() override {
        Uninstall::SetUp();
        qputenv("MERGIX_DATA_DIR", folder.toUtf8());
    }
    void TearDown() override { qputenv("MERGIX_DATA_DIR", saved); }
};

TEST_F(UninstallWindow, OpensWithTheProductNameAndQuitDeletesNothing) {
    write_program_files();
    uninstall_window* w = uninstall_instance();
    // Asking again while the window exists gives the same one, not a second.
    EXPECT_EQ(uninstall_instance(), w);
    w->show();
    EXPECT_EQ(w->windowTitle(), "mergix Unistaller");
    EXPECT_EQ(w->size(), QSize(600, 400));
    EXPECT_EQ(w->minimumSize(), QSize(64, 64));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w->uninstall_app->text(), "Uninstall mergix");
    EXPECT_FALSE(w->uninstall_app->isChecked());
    EXPECT_EQ(w->Canvas1->geometry(), QRect(275, 22, 50, 50));
    EXPECT_EQ(w->PushButton1->geometry(), QRect(314, 221, 80, 44));
    EXPECT_EQ(w->PushButton2->geometry(), QRect(207, 221, 80, 44));
    EXPECT_EQ(w->uninstall_app->geometry(), QRect(210, 119, 200, 20));
    EXPECT_EQ(w->PushButton1->text(), "YES");
    EXPECT_TRUE(w->PushButton2->font().bold());
    QTest::qWait(20);
    const QImage shown = w->grab().toImage();
    EXPECT_TRUE(shown.save(QString::fromStdString(mergix_test::output_path("uninstaller.png"))));
    // The aster logo in the canvas: its cyan top petal and its white heart in a black ring.
    const QColor petal = shown.pixelColor(300, 22 + 8);
    EXPECT_GT(petal.blue(), 200);
    EXPECT_LT(petal.red(), 60);
    // The canvas starts at 275, 22 and is 50 wide and high, so its middle is at 300, 47. The petal
    // is taken 8 below the top edge, and the ring 5 above the middle.
    EXPECT_EQ(shown.pixelColor(300, 47), QColor(Qt::white));
    EXPECT_LT(shown.pixelColor(300, 47 - 5).lightness(), 60);

    // Ticked on purpose: Quit must delete nothing even when the box says to uninstall.
    w->uninstall_app->setChecked(true);
    // Becomes null when the window is deleted, which is how the test sees that it has closed; w
    // itself must not be used after the click.
    QPointer<uninstall_window> open(w);
    QTest::mouseClick(w->PushButton2, Qt::LeftButton);
    // The closed window is deleted by a posted event. No event loop runs here to deliver it, so it
    // is sent by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(open.isNull()) << "the window has closed";
    EXPECT_TRUE(prompts.get()->messages.isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), data_file_names().size());
}

TEST_F(UninstallWindow, YesUnticked_ClosesAndKeepsEverything) {
    write_program_files();
    uninstall_window* w = uninstall_instance();
    QPointer<uninstall_window> open(w);
    // The box starts unticked, so YES on its own closes the window without uninstalling and
    // without a message.
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(open.isNull()) << "the window has closed";
    EXPECT_TRUE(prompts.get()->messages.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/defaults.txt")));
}

TEST_F(UninstallWindow, YesTickedUninstallsAndSaysSoThenNotFound) {
    write_program_files();
    // The first round removes the folder and the second finds nothing there. Each opens a new
    // window, as the one before has been deleted, and looks at the last message because they add
    // up over the rounds.
    for (const QString& expected :
         {uninstalled_message(), QStringLiteral("mergix installation files not found.")}) {
        uninstall_window* w = uninstall_instance();
        w->uninstall_app->setChecked(true);
        QPointer<uninstall_window> open(w);
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(open.isNull()) << "the window has closed";
        EXPECT_EQ(prompts.get()->messages.last(), expected);
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A relative MERGIX_DATA_DIR names the folder under the current one, and the message shows it whole.
TEST_F(UninstallWindow, ARelativeDataFolderIsShownWhole) {
    write_program_files();
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    // The leading "./" and the closing slash must both be gone from the resolved path, which is
    // compared with the absolute folder.
    qputenv("MERGIX_DATA_DIR", "./mergix/");
    EXPECT_EQ(data_folder_path(), folder);
    uninstall_window* w = uninstall_instance();
    w->uninstall_app->setChecked(true);
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Changed back only after the click, because the relative name is resolved against the current
    // folder. It is done before the check, so later tests start from the usual place.
    QDir::setCurrent(previous);
    EXPECT_EQ(prompts.get()->messages.value(0), uninstalled_message());
}

// A MERGIX_DATA_DIR that is not UTF-8 is told; neither the program nor the uninstaller makes, uses or
// empties another folder in its place.
TEST_F(UninstallWindow, ADataFolderNameNotInUtf8IsRefused) {
    write_program_files();
    // The byte 0xff never occurs in UTF-8. The name is put together from bytes, since a QString
    // could not carry it unchanged.
    const QByteArray name = QFile::encodeName(root.path()) + QByteArray("/mergix\xff");
    qputenv("MERGIX_DATA_DIR", name);
    ASSERT_EQ(qgetenv("MERGIX_DATA_DIR"), name);
    // In the message the undecodable byte appears as the replacement character U+FFFD. Start-up
    // and the uninstaller give the same reason, each after its own opening words.
    const QString reason = "MERGIX_DATA_DIR names the data folder " + root.path() +
                           "/mergix\uFFFD, whose name holds a byte that is not UTF-8; no other folder is "
                           "used in its place.";
    program_settings settings;
    const startup_result start = run_startup(settings);
    EXPECT_FALSE(start.installed);
    EXPECT_EQ(start.messages, QStringList{"Unable to install application: " + reason});

    uninstall_window* w = uninstall_instance();
    w->uninstall_app->setChecked(true);
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(prompts.get()->messages.value(0), "mergix was not uninstalled: " + reason);
    // Neither a folder with the raw byte nor one with the replacement character has been made; the
    // only entry is the "mergix" folder from the set-up.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"mergix"});
    // That folder's name is just one byte shorter than the refused one, so its files show that the
    // name was not simply cut at the bad byte.
    EXPECT_EQ(entries().size(), data_file_names().size());
}

} // namespace
