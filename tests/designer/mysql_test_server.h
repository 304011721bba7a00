// The private MySQL server of the test script: its socket, and set-up statements run as its root.
#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <mysql.h>
#include <string>
#include <vector>

inline QString server_socket() {
    return qEnvironmentVariable("MERGIX_TEST_MYSQL_SOCKET");
}

// The database a test names `base`: the window tests' second run, on a desktop with other fonts, runs beside
// the first on the same server and keeps to databases of its own.
inline std::string test_database(const std::string& base) {
    return qEnvironmentVariableIsSet("MERGIX_TEST_OTHER_DESKTOP") ? base + "_other" : base;
}

inline void run_sql(const std::vector<std::string>& statements) {
    MYSQL* db = mysql_init(nullptr);
    mysql_optionsv(db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray socket = server_socket().toUtf8();
    ASSERT_TRUE(mysql_real_connect(db, "localhost", "root", "", nullptr, 0, socket.constData(), 0))
        << mysql_error(db);
    for (const std::string& s : statements) {
        EXPECT_EQ(mysql_real_query(db, s.data(), s.size()), 0) << s << ": " << mysql_error(db);
    }
    mysql_close(db);
}
