// The MySQL export against a private server started by the test script (MERGIX_TEST_MYSQL_SOCKET).
#include "base/text_helpers.h"
#include "data/data_file_reader.h"
#include "data/mysql_export.h"
#include "designer/mysql_test_server.h"
#include "support/qt_print.h"
#include "support/test_paths.h"
#include "support/test_scopes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace mergix;

namespace {

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Builds a fresh database for each test, with a plain table, one whose names need quoting and an
// empty one. The account the sessions use is granted nothing but SELECT on it, so the tests that
// need more tables make them through run_sql.
class MysqlExport : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so the bodies can rely on a
        // server being there.
        if (server_socket().isEmpty()) {
            GTEST_SKIP() << "no private MySQL server (MERGIX_TEST_MYSQL_SOCKET is not set)";
        }
        db_ = test_database(std::string("mergix_") +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The database is dropped first, because nothing removes it after a test and an earlier
        // run may have left one of the same name.
        run_sql({
            "DROP DATABASE IF EXISTS " + db_ + "",
            "CREATE DATABASE " + db_ + " CHARACTER SET utf8mb4",
            "CREATE TABLE " + db_ + ".people (id INT PRIMARY KEY, name VARCHAR(40) NULL)",
            "INSERT INTO " + db_ + ".people VALUES (1, 'Ann'), (2, NULL), (3, 'J\xC3\xBCrgen')",
            "CREATE TABLE " + db_ + ".`odd ``name`` x` (`a b` TEXT, `c``d` TEXT)",
            "INSERT INTO " + db_ +
                ".`odd ``name`` x` VALUES ('tab\there', 'line\r\nbreak'), "
                "('back\\\\slash', 'lf\\nonly')",
            "CREATE TABLE " + db_ + ".empty_one (k INT, v TEXT)",
            "CREATE USER IF NOT EXISTS 'mergix'@'localhost' IDENTIFIED BY 's3cr,et'",
            "GRANT SELECT ON " + db_ + ".* TO 'mergix'@'localhost'",
        });
    }

    std::string db_; // one database per test: the tests run in parallel

    // The host field carries the path of the socket, and the port "0" goes with it. Tests that
    // want TCP, a wrong password or a short time limit change a copy of these values.
    mysql_connection_params params() const {
        return {server_socket(), QStringLiteral("0"), QString::fromStdString(db_), QStringLiteral("mergix"),
                QStringLiteral("s3cr,et")};
    }
};

} // namespace

TEST_F(MysqlExport, QuotedIdentifiersAndValues) {
    EXPECT_EQ(quote_identifier(QStringLiteral("people")), QStringLiteral("`people`"));
    // A backquote inside a name is doubled, which is how MySQL keeps it from ending the quoted
    // name.
    EXPECT_EQ(quote_identifier(QStringLiteral("a`b")), QStringLiteral("`a``b`"));
    // Starts as true so that the check for false below proves that the function also writes the
    // flag when it changes nothing.
    bool changed = true;
    // The literal holds a backslash and the letter n, two ordinary characters and no line break,
    // so the value stays as it is.
    EXPECT_EQ(tsv_value(QStringLiteral("plain \\n"), &changed), QStringLiteral("plain \\n"));
    EXPECT_FALSE(changed);
    // One blank for each character replaced: the tab gives one, CR LF gives two, and the backslash
    // is kept.
    EXPECT_EQ(tsv_value(QStringLiteral("a\tb\r\nc\\d"), &changed), QStringLiteral("a b  c\\d"));
    EXPECT_TRUE(changed);
}

TEST_F(MysqlExport, TablesAndColumns) {
    mysql_session session;
    ASSERT_TRUE(session.connect(params())) << session.error().toStdString();
    QStringList tables;
    ASSERT_TRUE(session.tables(tables));
    // Names come back sorted and as they really are: the backquotes doubled in the CREATE
    // statement are single here.
    EXPECT_EQ(tables, (QStringList{QStringLiteral("empty_one"), QStringLiteral("odd `name` x"),
                                   QStringLiteral("people")}));
    QStringList columns;
    ASSERT_TRUE(session.columns(QStringLiteral("people"), columns));
    EXPECT_EQ(columns, (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
    // The list still holds the columns of "people" from the call before; the expected result shows
    // that it is replaced, not added to.
    ASSERT_TRUE(session.columns(QStringLiteral("odd `name` x"), columns));
    EXPECT_EQ(columns, (QStringList{QStringLiteral("a b"), QStringLiteral("c`d")}));
}

TEST_F(MysqlExport, WholeTableToTabSeparatedFile) {
    mysql_session session;
    ASSERT_TRUE(session.connect(params()));
    const QString path = QString::fromStdString(mergix_test::output_path("data/people.txt"));
    const mysql_export_result r = session.export_table(QStringLiteral("people"), path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Counts the records without the line of column names.
    EXPECT_EQ(r.rows, 3);
    // The NULL name of record 2 is written as an empty field, with its tab still in place, and no
    // line end follows the last record.
    EXPECT_EQ(file_bytes(path), QByteArray("id\tname\r\n1\tAnn\r\n2\t\r\n3\tJ\xC3\xBCrgen"));

    const QString empty = QString::fromStdString(mergix_test::output_path("data/empty_one.txt"));
    ASSERT_TRUE(session.export_table(QStringLiteral("empty_one"), empty).ok);
    // A table without rows still gives its column names, so the file is usable as a data file with
    // no records.
    EXPECT_EQ(file_bytes(empty), QByteArray("k\tv"));
}

TEST_F(MysqlExport, ValuesWithTabsAndLineBreaksKeepOneRecordPerLine) {
    mysql_session session;
    ASSERT_TRUE(session.connect(params()));
    const QString path = QString::fromStdString(mergix_test::output_path("data/odd.txt"));
    const mysql_export_result r = session.export_table(QStringLiteral("odd `name` x"), path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Counts values, not characters: the tab, the CR LF and the lone line feed sit in three
    // values, and CR LF counts once although it leaves two blanks. The value with the backslash is
    // unchanged and not counted.
    EXPECT_EQ(r.blanked, 3);
    EXPECT_EQ(file_bytes(path), QByteArray("a b\tc`d\r\ntab here\tline  break\r\nback\\slash\tlf only"));
    // The designer reads it back as two records of two fields, each value as the table holds it but for
    // the blanks.
    const data_read_result back = select_datafile(path, {}, [](const QString&) { return true; });
    ASSERT_EQ(back.records.rows.size(), 2u);
    EXPECT_EQ(back.records.rows[0], (QStringList{QStringLiteral("tab here"), QStringLiteral("line  break")}));
    EXPECT_EQ(back.records.rows[1], (QStringList{QStringLiteral("back\\slash"), QStringLiteral("lf only")}));
}

TEST_F(MysqlExport, FailuresAreReportedAndLeaveNoFile) {
    mysql_session session;
    mysql_connection_params wrong = params();
    wrong.password = QStringLiteral("not-the-password");
    EXPECT_FALSE(session.connect(wrong));
    EXPECT_FALSE(session.error().isEmpty());
    // Error texts are shown to people, so the password must not appear in them.
    EXPECT_FALSE(session.error().contains(QStringLiteral("not-the-password")));
    EXPECT_FALSE(session.connected());

    // The same session connects after its failed attempt, so a failure does not spoil the object
    // for a second try.
    ASSERT_TRUE(session.connect(params()));
    // A name that tries to end the statement is only ever a (missing) table name.
    const QString path = QString::fromStdString(mergix_test::output_path("data/hostile.txt"));
    // A file left by an earlier run would make the check for its absence below fail.
    QFile::remove(path);
    // With its backquote doubled the whole text is one identifier, so the server looks for a table
    // of that odd name and finds none.
    const mysql_export_result r =
        session.export_table(QStringLiteral("people`; DROP TABLE people; --"), path);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    QStringList tables;
    // The session still answers after the failed export.
    ASSERT_TRUE(session.tables(tables));
    EXPECT_TRUE(tables.contains(QStringLiteral("people")));
    // An unwritable output is reported.
    EXPECT_FALSE(session.export_table(QStringLiteral("people"), QStringLiteral("/nonexistent/dir/p.txt")).ok);
}

TEST_F(MysqlExport, HostileNamesAndValuesRoundTripThroughTheDataFile) {
    // Reserved words, quotes, a backquote, blanks and letters beyond ASCII as names; quotes, backslashes,
    // a NUL and a long text as values. None can change a statement, and each comes back as the table holds
    // it when the designer reads the file.
    const std::string long_text(3'000'000, 'x');
    run_sql({
        "CREATE TABLE " + db_ +
            ".`select` (`from` TEXT, `na\"me'` TEXT, `\xC3\xBC ``b`` \xE0\xAE\xA4` LONGTEXT)",
        "INSERT INTO " + db_ +
            ".`select` VALUES ('a''b\\\\c\\\\', 'nul\\0x', REPEAT('x', 3000000)), "
            "('\\'; DROP TABLE people; --', NULL, "
            "'\xE0\xAE\xA4\xE0\xAE\xAE\xE0\xAE\xBF\xE0\xAE\xB4\xF0\x9F\x96\xA8')",
    });
    mysql_session session;
    ASSERT_TRUE(session.connect(params()));
    const QString path = QString::fromStdString(mergix_test::output_path("data/select.txt"));
    const mysql_export_result r = session.export_table(QStringLiteral("select"), path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Quotes, backslashes and the NUL are written unchanged; blanks replace tabs and line breaks,
    // and these values have none.
    EXPECT_EQ(r.blanked, 0);
    // A NUL is valid UTF-8, so it does not make a value binary.
    EXPECT_EQ(r.not_text, 0);
    const data_read_result back = select_datafile(path, {}, [](const QString&) { return true; });
    EXPECT_EQ(back.records.field_names,
              (QStringList{"from", "na\"me'", QString::fromUtf8("\xC3\xBC `b` \xE0\xAE\xA4")}));
    // Stops the test before the rows are indexed if the long value or the NUL had broken the
    // records apart.
    ASSERT_EQ(back.records.rows.size(), 2);
    // The NUL is joined in as a QChar because a string built from a plain literal would end at it.
    EXPECT_EQ(back.records.rows[0].to_list(),
              (QStringList{"a'b\\c\\", QString("nul") + QChar(0) + "x", QString::fromStdString(long_text)}));
    // The NULL comes back as an empty text; the file has no way to tell the two apart.
    EXPECT_EQ(
        back.records.rows[1].to_list(),
        (QStringList{"'; DROP TABLE people; --", "",
                     QString::fromUtf8("\xE0\xAE\xA4\xE0\xAE\xAE\xE0\xAE\xBF\xE0\xAE\xB4\xF0\x9F\x96\xA8")}));
    QStringList tables;
    ASSERT_TRUE(session.tables(tables));
    EXPECT_TRUE(tables.contains(QStringLiteral("people")));
}

TEST_F(MysqlExport, BinaryValuesAreToldNotPassedOffAsText) {
    run_sql({
        "CREATE TABLE " + db_ + ".pictures (name TEXT, picture BLOB)",
        "INSERT INTO " + db_ + ".pictures VALUES ('a', x'FF00FE'), ('b', 'plain'), ('c', x'89504E47')",
    });
    mysql_session session;
    ASSERT_TRUE(session.connect(params()));
    const QString path = QString::fromStdString(mergix_test::output_path("data/pictures.txt"));
    const mysql_export_result r = session.export_table(QStringLiteral("pictures"), path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Told by the column's type: a binary value that happens to be text is binary data all the same.
    EXPECT_EQ(r.not_text, 3);
    EXPECT_EQ(r.binary_columns, QStringList{QStringLiteral("picture")});
    EXPECT_EQ(not_text_note(r.not_text, r.binary_columns),
              QString::fromUtf8("3 values that are no UTF-8 text (binary data) were written with \uFFFD in "
                                "place of their bytes. Binary columns: picture."));
}

TEST_F(MysqlExport, PortsOutsideTheRangeAreRefusedNotTakenAsTheDefault) {
    struct port_case {
        const char* port;
        const char* error; // empty: the client tries the port (and finds no server on it)
    };
    // 65536 is the first number above the range. Port 1 is inside it, so that case must get as far
    // as a real attempt, whose error names the host.
    const port_case cases[] = {
        {"99999", "The port 99999 is not a port number (1 to 65535)."},
        {"65536", "The port 65536 is not a port number (1 to 65535)."},
        {"-5", "The port -5 is not a port number (1 to 65535)."},
        {"1", ""},
    };
    for (const port_case& c : cases) {
        SCOPED_TRACE(c.port);
        mysql_connection_params p = params();
        // An address instead of the socket path of the fixture, so that the port matters.
        p.host = QStringLiteral("127.0.0.1");
        p.port = QString::fromLatin1(c.port);
        mysql_session session;
        EXPECT_FALSE(session.connect(p));
        // Looks at the first character: an empty text marks the case where the port is accepted.
        if (*c.error) {
            EXPECT_EQ(session.error(), QString::fromLatin1(c.error));
        } else {
            EXPECT_TRUE(session.error().contains(QStringLiteral("127.0.0.1")))
                << session.error().toStdString();
        }
        // The start of the password is enough to search for, as it would also show a password cut
        // at its comma.
        EXPECT_FALSE(session.error().contains(QStringLiteral("s3cr")));
    }
}

// A connection that fails names where it was looked for: the socket, or the host and the port, also those
// the client library takes when none is typed.
TEST(MysqlConnect, AFailedConnectionNamesWhereItTried) {
    // The client library takes its default socket and port from these two variables. Pointing them
    // at a missing file and at port 1 keeps the cases without a port from reaching a real server
    // on the machine.
    const mergix_test::environment_variable socket("MYSQL_UNIX_PORT", "/nonexistent/default.sock");
    const mergix_test::environment_variable port("MYSQL_TCP_PORT", "1");
    const struct {
        const char* host;
        const char* port;
        const char* tried;
    } cases[] = {
        {"localhost", "1", "(tried localhost, port 1)"},
        {"localhost", "", "(tried the socket /nonexistent/default.sock)"},
        {"/nonexistent/mysqld.sock", "", "(tried the socket /nonexistent/mysqld.sock)"},
        {"127.0.0.1", "", "(tried 127.0.0.1, port 1)"},
    };
    // "localhost" goes by TCP when a port is typed and by the socket when none is; a host that is
    // a path is itself the socket; an address without a port takes port 1 from the environment.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        mysql_connection_params p{QString::fromLatin1(c.host), QString::fromLatin1(c.port),
                                  QStringLiteral("db"), QStringLiteral("user"), QStringLiteral("pw")};
        p.timeout_seconds = 2;
        mysql_session session;
        EXPECT_FALSE(session.connect(p));
        // Compares just the end, since the client library's own words before it can differ.
        EXPECT_TRUE(session.error().endsWith(QLatin1String(c.tried))) << session.error().toStdString();
    }
}

// A host that takes the connection but never answers (a wrong address behind a firewall, a port of
// something else) fails within the connection's time limit, not after minutes of a frozen window.
TEST(MysqlConnect, AServerThatNeverAnswersFailsWithinTheTimeLimit) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Zeroed, so the port is 0 and the kernel picks a free one at bind; tests running side by side
    // cannot collide on it.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0); // the kernel takes the connection; nothing ever answers
    // Reads back the port chosen by bind, so it has to come after it; the port is in network byte
    // order until ntohs turns it.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The numeric address makes the client use TCP; "localhost" could lead it to a socket file
    // instead.
    mysql_connection_params p{QStringLiteral("127.0.0.1"), QString::number(ntohs(address.sin_port)),
                              QStringLiteral("db"), QStringLiteral("user"), QStringLiteral("s3cr,et")};
    p.timeout_seconds = 2;
    mysql_session session;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(session.connect(p));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(listener);
    // Well above the limit of 2 seconds, for a slow machine, yet below the default of 15, so a
    // session that ignored the value set here would fail.
    EXPECT_LT(seconds, 10.0);
    EXPECT_FALSE(session.error().isEmpty());
    EXPECT_FALSE(session.error().contains(QStringLiteral("s3cr")));
    EXPECT_EQ(mysql_connection_params{}.timeout_seconds, 15);
}

namespace {

// A connection of the server's root of its own, for what another client does meanwhile.
struct other_client {
    MYSQL* db = mysql_init(nullptr);
    other_client() {
        // Kept in a variable because the pointer passed to the connect call points into it.
        const QByteArray socket = server_socket().toUtf8();
        // EXPECT and not ASSERT: the latter returns from the function, which a constructor does
        // not allow.
        EXPECT_TRUE(mysql_real_connect(db, "localhost", "root", "", nullptr, 0, socket.constData(), 0));
    }
    ~other_client() { mysql_close(db); }
    // After a statement that returns rows the caller must fetch and free the result before the
    // next run, or the client library refuses that statement as out of sync.
    void run(const std::string& sql) { EXPECT_EQ(mysql_query(db, sql.c_str()), 0) << mysql_error(db); }
};

} // namespace

TEST_F(MysqlExport, ALockedTableEndsInWordsAndKeepsTheEarlierFile) {
    const QString path = QString::fromStdString(mergix_test::output_path("data/locked.txt"));
    // Puts known content at the target, so that the end of the test can tell whether the failed
    // export touched it.
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier export");
    earlier.close();
    // Lives to the end of the test, so the lock is held during the whole export.
    other_client locker;
    locker.run("LOCK TABLES " + db_ + ".people WRITE");
    mysql_connection_params p = params();
    // Set before connecting. MySQL by default waits a year for a locked table, so the end within
    // 30 seconds below depends on a shorter wait for this session.
    p.timeout_seconds = 2;
    mysql_session session;
    ASSERT_TRUE(session.connect(p)) << session.error().toStdString();
    const auto start = std::chrono::steady_clock::now();
    const mysql_export_result r = session.export_table(QStringLiteral("people"), path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("Lock wait timeout"))) << r.error.toStdString();
    EXPECT_LT(seconds, 30.0);
    EXPECT_EQ(file_bytes(path), QByteArray("the earlier export"));
    // The pattern also matches names that go on after "locked.txt", so a half-written file left
    // beside the target under such a name would show.
    EXPECT_EQ(
        QDir(QFileInfo(path).path()).entryList({QStringLiteral("locked.txt*")}, QDir::Files | QDir::Hidden),
        QStringList{QStringLiteral("locked.txt")});
}

TEST_F(MysqlExport, InvisibleBitAndBinaryColumnsAsTheyAre) {
    // An INVISIBLE column is left out by SELECT *, so it reaches the file if the columns are asked
    // for by name. The wide value is 2^64 - 1, each of its 64 bits set, which a signed number
    // could not hold.
    run_sql({
        "CREATE TABLE " + db_ +
            ".cards (name TEXT, code INT INVISIBLE, flag BIT(1), letter BIT(8), "
            "wide BIT(64), tag BINARY(4), hash VARBINARY(8))",
        "INSERT INTO " + db_ +
            ".cards (name, code, flag, letter, wide, tag, hash) VALUES ('Ann', 7, 1, 65, "
            "18446744073709551615, 'ab', x'FF00'), ('Bob', 8, 0, 0, 0, NULL, NULL)",
    });
    mysql_session session;
    ASSERT_TRUE(session.connect(params())) << session.error().toStdString();
    const QString path = QString::fromStdString(mergix_test::output_path("data/cards.txt"));
    const mysql_export_result r = session.export_table(QStringLiteral("cards"), path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Splitting at the line feed leaves the CR on each line but the last: hence the "\r" in the
    // expected names and none after Bob's record.
    const QList<QByteArray> lines = file_bytes(path).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "name\tcode\tflag\tletter\twide\ttag\thash\r");
    // BIT values are written as numbers, so the letter column gives 65 and not "A". Just the start
    // is compared, because BINARY(4) fills 'ab' up with two zero bytes and the hash is no text.
    EXPECT_TRUE(lines[1].startsWith("Ann\t7\t1\t65\t18446744073709551615\tab")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "Bob\t8\t0\t0\t0\t\t");
    // Ann's tag and hash; Bob's NULLs are empty fields and not counted, and BIT columns do not
    // count as binary.
    EXPECT_EQ(r.not_text, 2);
    EXPECT_EQ(r.binary_columns, (QStringList{QStringLiteral("tag"), QStringLiteral("hash")}));
    EXPECT_TRUE(not_text_note(r.not_text, r.binary_columns).endsWith(" Binary columns: tag, hash."));
}

TEST_F(MysqlExport, LocalhostWithAPortGoesByTcp) {
    // The port is read from a file named "port" in the directory of the socket; a server without
    // one skips the test.
    QFile port_file(QFileInfo(server_socket()).dir().filePath(QStringLiteral("port")));
    if (!port_file.open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "the private server has no TCP port";
    }
    const QString port = QString::fromLatin1(port_file.readAll().trimmed());
    mysql_connection_params p = params();
    p.host = QStringLiteral("localhost");
    p.port = port;
    mysql_session session;
    ASSERT_TRUE(session.connect(p)) << session.error().toStdString();
    QStringList tables;
    ASSERT_TRUE(session.tables(tables));
    EXPECT_TRUE(tables.contains(QStringLiteral("people")));
    // A port no server listens on fails naming the host, never falls back on the default socket.
    p.port = QStringLiteral("1");
    // A second session, so that the failure cannot be mistaken for something left over from the
    // open connection.
    mysql_session wrong;
    EXPECT_FALSE(wrong.connect(p));
    // A failed try by socket names "the socket" in its error, so the absence of that word shows
    // that TCP was used.
    EXPECT_FALSE(wrong.error().contains(QStringLiteral("socket"))) << wrong.error().toStdString();
}

TEST_F(MysqlExport, AForcedLatin1ConnectionKeepsEveryCharacter) {
    // The server runs init_connect for each new client without administrative rights, so the
    // session below starts out in latin1. The two characters stored do not exist there and would
    // come back as question marks if the session left it so.
    run_sql({
        "CREATE TABLE " + db_ + ".names (name VARCHAR(20)) CHARACTER SET utf8mb4",
        "INSERT INTO " + db_ + ".names VALUES ('\xE5\x8C\x97\xE4\xBA\xAC')",
        "SET GLOBAL init_connect = 'SET NAMES latin1'",
    });
    mysql_session session;
    // Kept in a variable instead of asserted: an ASSERT would leave the test here, with the
    // setting still in force for the whole server.
    const bool connected = session.connect(params());
    const QString path = QString::fromStdString(mergix_test::output_path("data/names.txt"));
    const mysql_export_result r =
        connected ? session.export_table(QStringLiteral("names"), path) : mysql_export_result{};
    // Put back before the first check that can end the test.
    run_sql({"SET GLOBAL init_connect = ''"});
    ASSERT_TRUE(connected) << session.error().toStdString();
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(file_bytes(path), QByteArray("name\r\n\xE5\x8C\x97\xE4\xBA\xAC"));
}

// A column dropped between the column list and the rows fails the export with the server's words; the
// table is locked meanwhile so that the drop comes while the export waits for its rows.
TEST_F(MysqlExport, AColumnDroppedDuringTheExportFailsWithTheServersWords) {
    const QString path = QString::fromStdString(mergix_test::output_path("data/dropped.txt"));
    QFile::remove(path);
    other_client changer;
    // Taken before the export starts, so that its reading of the rows has to wait.
    changer.run("LOCK TABLES " + db_ + ".people WRITE");
    mysql_session session;
    ASSERT_TRUE(session.connect(params())) << session.error().toStdString();
    mysql_export_result r;
    // The thread works on r, session and path by reference, so this function leaves them alone
    // until the join.
    std::thread exporter([&] { r = session.export_table(QStringLiteral("people"), path); });
    // Once the export waits for the lock, its column list is made.
    const std::string waiting = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE LIKE "
                                "'Waiting for table metadata lock' AND DB = '" +
                                db_ + "'";
    bool waits = false;
    // Up to 600 looks, 50 milliseconds apart: about 30 seconds before giving up.
    for (int i = 0; i < 600 && !waits; ++i) {
        changer.run(waiting);
        MYSQL_RES* result = mysql_store_result(changer.db);
        const MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr;
        // The count comes as text, so it is compared with "0", and it must be read before the
        // result is freed.
        waits = row && row[0] && std::string(row[0]) != "0";
        mysql_free_result(result);
        if (!waits) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // The connection that holds the write lock may alter the table, while the export goes on
    // waiting until the unlock that follows. Unlocking first would let it read the rows with the
    // column still there.
    changer.run("ALTER TABLE " + db_ + ".people DROP COLUMN name");
    changer.run("UNLOCK TABLES");
    // Joined before the first ASSERT that follows: leaving the function with the thread still
    // joinable would end the whole program. It also makes r ready to read.
    exporter.join();
    // If the wait was never seen, the drop may have come before the column list was made, and the
    // checks below would prove nothing.
    ASSERT_TRUE(waits);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("Unknown column"))) << r.error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}
