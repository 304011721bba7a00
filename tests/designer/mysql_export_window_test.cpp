/*
 * Drives the SQL-to-TSV window as a user would: fills its fields, presses its buttons, and checks
 * the button states, the messages and the bytes of the saved file. A scripted prompter takes the
 * place of the dialogs, so a test queues its answer before a click and reads the messages after
 * it. use_database builds tables as root and then changes the fixture's settings, so it has to run
 * before the window is made from them. Tests that need a server skip when no socket is set; the
 * field checks run without one.
 */
#include "base/program_settings.h"
#include "base/scripted_prompter.h"
#include "designer/mysql_export_window.h"
#include "mysql_test_server.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"
#include "support/window_picture.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

using namespace mergix;

namespace {

// gtest builds a new fixture for each test, so settings changed by use_database do not reach the
// next test.
class MysqlExportWindow : public ::testing::Test {
protected:
    mergix_test::scripted_prompts prompts;
    // Taken from prompts, so it has to be declared after it: members are initialised in the order
    // of declaration.
    scripted_prompter* prompter = prompts.get();
    sql_settings defaults;
    const std::string db = test_database("mergix_window");

    void SetUp() override {
        sql_settings& d = defaults;
        // Without the private server the field checks still need a host.
        d.host = server_socket().isEmpty() ? QStringLiteral("localhost") : server_socket();
        d.port = QStringLiteral("3306");
        d.database = QString::fromStdString(db);
        d.user = QStringLiteral("mergix_w");
        // Left empty so that a new window starts with Connect disabled; use_database fills it in
        // for the tests that connect.
        d.password = QString();
    }

    // Makes the database `name` afresh with what `statements` make in it, lets the window's user read it,
    // and points the window's settings at it with that user's password; its name as the server knows it.
    std::string use_database(const char* name, const std::vector<std::string>& statements) {
        const std::string made = test_database(name);
        // Dropping first keeps tables of an earlier run out of the window's list, whose length and
        // rows the tests check.
        std::vector<std::string> all = {"DROP DATABASE IF EXISTS " + made,
                                        "CREATE DATABASE " + made + " CHARACTER SET utf8mb4", "USE " + made};
        // These may name tables without a database, because run_sql sends the whole list over one
        // connection and the USE before them still holds.
        all.insert(all.end(), statements.begin(), statements.end());
        // Accounts belong to the server, not to a database, so the user may already exist from
        // another test.
        all.push_back("CREATE USER IF NOT EXISTS 'mergix_w'@'localhost' IDENTIFIED BY 'pw'");
        all.push_back("GRANT SELECT ON " + made + ".* TO 'mergix_w'@'localhost'");
        run_sql(all);
        defaults.database = QString::fromStdString(made);
        defaults.password = QStringLiteral("pw");
        return made;
    }
};

} // namespace

TEST_F(MysqlExportWindow, ConnectNeedsEveryField) {
    get_sql w(defaults);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("SQL to TSV"));
    EXPECT_EQ(w.sql_user->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.sql_pass->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(w.connect_button->isEnabled()); // the default password is empty
    EXPECT_FALSE(w.convert_button->isEnabled());
    EXPECT_FALSE(w.disconnect_button->isEnabled());
    w.sql_pass->setText(QStringLiteral("pw"));
    EXPECT_TRUE(w.connect_button->isEnabled());
    w.sql_db->clear();
    EXPECT_FALSE(w.connect_button->isEnabled());
}

TEST_F(MysqlExportWindow, ConnectChooseConvertDisconnect) {
    if (server_socket().isEmpty()) {
        GTEST_SKIP() << "no private MySQL server";
    }
    // The doubled backslashes reach the server as \t and \n, which it turns into a real Tab and
    // line feed inside the third item.
    use_database("mergix_window",
                 {"CREATE TABLE `order lines` (no INT PRIMARY KEY, item TEXT)",
                  "INSERT INTO `order lines` VALUES (1, 'Pen'), (2, 'Ink'), (3, 'Red\\tpen\\nblue')",
                  "CREATE TABLE stock (k INT)"});
    get_sql w(defaults);
    ASSERT_TRUE(w.connect_button->isEnabled());

    w.sql_pass->setText(QStringLiteral("wrong"));
    w.connect_button->click();
    // The failed login must give exactly one message; the assertion also guards the index below.
    ASSERT_EQ(prompter->messages.size(), 1);
    EXPECT_TRUE(prompter->messages[0].startsWith(QStringLiteral("Error in Database connection : ")));
    // The password typed must not show up in the error text.
    EXPECT_FALSE(prompter->messages[0].contains(QStringLiteral("wrong")));
    EXPECT_EQ(w.sql_table->count(), 0);

    w.sql_pass->setText(QStringLiteral("pw"));
    w.connect_button->click();
    EXPECT_EQ(prompter->messages.last(), QStringLiteral("Database Connected"));
    // Two tables and the "Select a Table" entry at row 0, which is no table and so leaves Convert
    // disabled.
    ASSERT_EQ(w.sql_table->count(), 3);
    EXPECT_EQ(w.sql_table->itemText(0), QStringLiteral("Select a Table"));
    EXPECT_EQ(w.sql_table->itemText(1), QStringLiteral("order lines"));
    EXPECT_FALSE(w.convert_button->isEnabled());
    EXPECT_TRUE(w.disconnect_button->isEnabled());
    w.sql_table->setCurrentIndex(1);
    EXPECT_TRUE(w.convert_button->isEnabled());

    const QString path = QString::fromStdString(mergix_test::output_path("data/order lines.txt"));
    // Only one answer is queued, so the second Convert below finds none and counts as cancelled.
    prompter->save_answers = {path};
    w.convert_button->click();
    // The note counts values, not characters: the third item holds both a Tab and a line feed but
    // counts once.
    EXPECT_EQ(prompter->messages.last(),
              QStringLiteral("Tab Separated Vaule file named order lines.txt created.\r1 value holding Tab, "
                             "CR or LF was written with blanks in their place."));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Column names come first, CR LF stands between lines, and none follows the last row. The file
    // is opened without text mode, so these are the bytes as written.
    EXPECT_EQ(f.readAll(), QByteArray("no\titem\r\n1\tPen\r\n2\tInk\r\n3\tRed pen blue"));
    EXPECT_TRUE(w.grab().save(QString::fromStdString(mergix_test::output_path("sql_to_tsv.png"))));
    EXPECT_TRUE(w.connected());

    // A cancelled save closes the connection; a later Convert says so.
    w.convert_button->click();
    EXPECT_FALSE(w.connected());
    // Only the number of messages is compared. As click() does nothing on a disabled button, one
    // more message also shows that Convert stayed enabled after the connection closed.
    const qsizetype before = prompter->messages.size();
    w.convert_button->click();
    EXPECT_EQ(prompter->messages.size(), before + 1);

    w.sql_table->setCurrentIndex(0);
    EXPECT_FALSE(w.convert_button->isEnabled());
    // The connection is already closed here, yet Disconnect must still work to empty the table
    // list and enable Connect again.
    w.disconnect_button->click();
    EXPECT_EQ(w.sql_table->count(), 0);
    EXPECT_TRUE(w.connect_button->isEnabled());
    EXPECT_FALSE(w.disconnect_button->isEnabled());
}

TEST_F(MysqlExportWindow, ConvertTellsOfBinaryValues) {
    if (server_socket().isEmpty()) {
        GTEST_SKIP() << "no private MySQL server";
    }
    // The picture of row a holds 0D and 0A, which are CR and LF, and starts with 89, which cannot
    // begin a UTF-8 character, so this one value is counted in both notes. The NULL of row b adds
    // to neither.
    use_database("mergix_window_bin", {"CREATE TABLE logos (name TEXT, picture BLOB)",
                                       "INSERT INTO logos VALUES ('a', x'89504E470D0A1A0A'), ('b', NULL)"});
    get_sql w(defaults);
    w.connect_button->click();
    ASSERT_EQ(prompter->messages.last(), QStringLiteral("Database Connected"));
    w.sql_table->setCurrentIndex(1);
    const QString path = QString::fromStdString(mergix_test::output_path("data/logos.txt"));
    prompter->save_answers = {path};
    w.convert_button->click();
    EXPECT_EQ(
        prompter->messages.last(),
        QString::fromUtf8("Tab Separated Vaule file named logos.txt created.\r1 value holding Tab, CR or LF "
                          "was written with blanks in their place.\r1 value that is no UTF-8 text (binary "
                          "data) was written with \uFFFD in place of its bytes. Binary columns: picture."));
}

// While the server makes the export wait (a table another client has locked), the window goes on
// repainting and takes no clicks nor a close; the export ends once the lock goes.
TEST_F(MysqlExportWindow, TheWindowKeepsRunningWhileALockedTableIsExported) {
    if (server_socket().isEmpty()) {
        GTEST_SKIP() << "no private MySQL server";
    }
    // The name is kept because the LOCK statement below needs it as the server knows it, with any
    // suffix from test_database.
    const std::string lock = use_database("mergix_window_lock", {"CREATE TABLE stock (k INT)"});
    get_sql w(defaults);
    w.show();
    w.connect_button->click();
    ASSERT_EQ(prompter->messages.last(), QStringLiteral("Database Connected"));
    w.sql_table->setCurrentIndex(w.sql_table->findText(QStringLiteral("stock")));
    MYSQL* locker = mysql_init(nullptr);
    const QByteArray socket = server_socket().toUtf8();
    ASSERT_TRUE(mysql_real_connect(locker, "localhost", "root", "", nullptr, 0, socket.constData(), 0));
    // A WRITE lock keeps other sessions from reading the table, so the export has to wait until
    // this connection unlocks it.
    ASSERT_EQ(mysql_query(locker, ("LOCK TABLES " + lock + ".stock WRITE").c_str()), 0)
        << mysql_error(locker);
    // Both start at the opposite of what is expected, so the checks fail if the timer never fires.
    bool waited_enabled = true;
    bool waited_visible = false;
    // Set before the click, it can fire during the export only if the window keeps handling
    // events. The unlock is in here too, so without event handling the export would go on waiting
    // for the lock.
    QTimer::singleShot(500, &w, [&] {
        waited_enabled = w.isEnabled();
        w.close();
        waited_visible = w.isVisible();
        mergix_test::save_window_picture(w, "sql_to_tsv_exporting.png");
        // Comes last, so that the state, the refused close and the picture above are all taken
        // while the export still waits.
        EXPECT_EQ(mysql_query(locker, "UNLOCK TABLES"), 0);
    });
    const QString path = QString::fromStdString(mergix_test::output_path("data/stock.txt"));
    prompter->save_answers = {path};
    w.convert_button->click();
    mysql_close(locker);
    EXPECT_FALSE(waited_enabled);
    EXPECT_TRUE(waited_visible);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(prompter->messages.last(), QStringLiteral("Tab Separated Vaule file named stock.txt created."));
}

// A table's name may hold "/" and "\": the save dialog proposes a name in the folder it opens in, never a
// path that leads out of it.
TEST_F(MysqlExportWindow, ProposesTheLastPartOfATableNameOnly) {
    if (server_socket().isEmpty()) {
        GTEST_SKIP() << "no private MySQL server";
    }
    use_database("mergix_window_names", {"CREATE TABLE `../../evil` (k INT)", "CREATE TABLE `..\\x` (k INT)",
                                         "CREATE TABLE `a/..` (k INT)"});
    get_sql w(defaults);
    const std::pair<const char*, const char*> cases[] = {
        {"../../evil", "evil.txt"},
        {"..\\x", "x.txt"},
        {"a/..", ""},
    };
    for (const auto& [table, proposed] : cases) {
        w.connect_button->click(); // each time: a cancelled save closes the connection
        ASSERT_EQ(prompter->messages.last(), QStringLiteral("Database Connected"));
        const int row = w.sql_table->findText(QString::fromUtf8(table));
        // Rules out both -1, for a name not found, and row 0, the "Select a Table" entry.
        ASSERT_GT(row, 0) << table;
        w.sql_table->setCurrentIndex(row);
        // No save answer is queued, so each save is cancelled, but the prompter still records the
        // name proposed.
        w.convert_button->click();
        ASSERT_FALSE(prompter->dialogs.empty());
        EXPECT_EQ(prompter->dialogs.back().proposed, QString::fromUtf8(proposed)) << table;
    }
}
