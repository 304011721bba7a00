// The uninstaller on data folders as users leave them: every program file, a user's extra file, a folder
// that refuses removals, links pointing out of the folder; and its window.
#include "base/data_folder.h"
#include "base/program_settings.h"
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
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace mergix;

namespace {

class Uninstall : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("mergix"));

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder)); }

    void write(const QString& path, const QByteArray& bytes = "x") {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    void write_program_files() {
        for (const QString& name : data_file_names()) {
            write(folder + QLatin1Char('/') + name);
        }
    }
};

// Everything start-up writes into the data folder is on the uninstaller's list.
TEST_F(Uninstall, KnowsEveryFileTheProgramWrites) {
    const QByteArray saved = qgetenv("MERGIX_DATA_DIR");
    qputenv("MERGIX_DATA_DIR", folder.toUtf8());
    program_settings settings;
    ASSERT_TRUE(run_startup(settings).installed);
    for (const QString& file :
         {settings.defaults_file, settings.pref_file, settings.spot_file, settings.description_file}) {
        EXPECT_TRUE(data_file_names().contains(QFileInfo(file).fileName())) << file.toStdString();
        EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(folder).absoluteFilePath());
    }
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
    EXPECT_EQ(r.message, "mergix Uninstalled.");
    EXPECT_EQ(r.removed, data_file_names());
    EXPECT_FALSE(QFileInfo::exists(folder));

    const uninstall_report again = uninstall_data_folder(folder, QStringLiteral("mergix"));
    EXPECT_EQ(again.result, uninstall_report::outcome::not_found);
    EXPECT_EQ(again.message, "mergix installation files not found.");
}

TEST_F(Uninstall, SomeFilesMissingStillUninstalls) {
    write(folder + QStringLiteral("/spot.txt"));
    write(folder + QStringLiteral("/start_pdfo.pdf"));
    const uninstall_report r = uninstall_data_folder(folder, QStringLiteral("mergix"));
    EXPECT_EQ(r.message, "mergix Uninstalled.");
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(Uninstall, LeavesAUsersFileAndSaysSo) {
    write_program_files();
    write(folder + QStringLiteral("/my notes.txt"), "keep me");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/jobs")));
    const uninstall_report r = uninstall_data_folder(folder, QStringLiteral("mergix"));
    EXPECT_EQ(r.result, uninstall_report::outcome::incomplete);
    EXPECT_EQ(r.message, "mergix was not completely uninstalled. Its data folder is kept:\n" + folder +
                             "\nNot written by mergix, left in place: jobs, my notes.txt");
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"jobs", "my notes.txt"}));
}

TEST_F(Uninstall, ReportsFilesThatCannotBeRemoved) {
    write_program_files();
    const file_remover refuse_spot = [](const QString& path, QString& error) {
        if (path.endsWith(QStringLiteral("/spot.txt"))) {
            error = QStringLiteral("Permission denied");
            return false;
        }
        return QFile::remove(path);
    };
    const uninstall_report r = uninstall_data_folder(folder, QStringLiteral("mergix"), refuse_spot);
    EXPECT_EQ(r.result, uninstall_report::outcome::incomplete);
    EXPECT_EQ(r.message, "mergix was not completely uninstalled. Its data folder is kept:\n" + folder +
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
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const uninstall_report r = uninstall_data_folder(folder, QStringLiteral("mergix"));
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
    const int code = mergix_test::in_small_file_system(data, "1m", [&] {
        write_program_files();
        if (::mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return mergix_test::no_small_disk;
        }
        const uninstall_report r = uninstall_data_folder(folder, QStringLiteral("mergix"));
        QStringList failed;
        for (const QString& name : data_file_names()) {
            failed << name + QStringLiteral(" (the disk is read-only)");
        }
        const bool told = r.result == uninstall_report::outcome::incomplete &&
                          r.message == "mergix was not completely uninstalled. Its data folder is kept:\n" +
                                           folder + "\nCould not be removed: " + failed.join(", ");
        if (!told) {
            std::fprintf(stderr, "%s\n", qPrintable(r.message));
        }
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
    QFile::remove(folder + QStringLiteral("/spot.txt"));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/spot.txt"), folder + QStringLiteral("/spot.txt")));
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/shared")));

    const uninstall_report r = uninstall_data_folder(folder, QStringLiteral("mergix"));
    EXPECT_EQ(r.result, uninstall_report::outcome::incomplete);
    EXPECT_EQ(r.message, "mergix was not completely uninstalled. Its data folder is kept:\n" + folder +
                             "\nNot written by mergix, left in place: shared, spot.txt");
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), (QStringList{"defaults.txt", "spot.txt"}));
    QFile kept(outside + QStringLiteral("/spot.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the user's colours");

    // A data folder that is itself a link is not followed at all.
    const QString linked = root.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(outside, linked));
    const uninstall_report l = uninstall_data_folder(linked, QStringLiteral("mergix"));
    EXPECT_EQ(l.result, uninstall_report::outcome::incomplete);
    EXPECT_EQ(l.message, "mergix was not uninstalled: its data folder " + linked + " is a link to " +
                             outside + ", which is left as it is.");
    EXPECT_EQ(QDir(outside).entryList(QDir::Files), (QStringList{"defaults.txt", "spot.txt"}));
}

class UninstallWindow : public Uninstall {
protected:
    mergix_test::scripted_prompts prompts;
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
    EXPECT_EQ(shown.pixelColor(300, 47), QColor(Qt::white));
    EXPECT_LT(shown.pixelColor(300, 47 - 5).lightness(), 60);

    w->uninstall_app->setChecked(true);
    QPointer<uninstall_window> open(w);
    QTest::mouseClick(w->PushButton2, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(open.isNull()) << "the window has closed";
    EXPECT_TRUE(prompts.get()->messages.isEmpty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), data_file_names().size());
}

TEST_F(UninstallWindow, YesUnticked_ClosesAndKeepsEverything) {
    write_program_files();
    uninstall_window* w = uninstall_instance();
    QPointer<uninstall_window> open(w);
    QTest::mouseClick(w->PushButton1, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(open.isNull()) << "the window has closed";
    EXPECT_TRUE(prompts.get()->messages.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/defaults.txt")));
}

TEST_F(UninstallWindow, YesTickedUninstallsAndSaysSoThenNotFound) {
    write_program_files();
    for (const QString& expected :
         {QStringLiteral("mergix Uninstalled."), QStringLiteral("mergix installation files not found.")}) {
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

} // namespace
