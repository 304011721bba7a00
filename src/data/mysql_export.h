// Exporting a MySQL table to a Tab-separated data file, through MariaDB Connector/C.
//
// The file has the form the designer reads as a data file: a heading line of the column names, then one line
// per row, fields joined by Tab, lines ended by CR LF, no line end after the last line, UTF-8 without a
// byte-order mark, NULL as an empty field. So that every row stays one line with the right number of fields,
// a Tab, CR or LF inside a value is written as a blank; every other character, a backslash included, is
// written as it is, so the designer reads the value back as the table holds it. A value whose bytes are no
// UTF-8 text (a binary column) cannot be a data file's text: its undecodable bytes are written as U+FFFD
// and counted, so that the user is told.
//
// Table names reach the server only as quoted identifiers. The password is handed to the client library
// and to nothing else: it is never logged, shown or kept by this class.
#pragma once

#include <QString>
#include <QStringList>

struct st_mysql;

namespace mergix {

// `name` as a quoted MySQL identifier: in backquotes, every backquote inside doubled.
QString quote_identifier(const QString& name);

// The connection as the export window takes it from its fields. A host that is an absolute path names the
// server's local socket; "localhost" with a port reaches the server on that port by TCP.
struct mysql_connection_params {
    QString host;
    QString port;
    QString database;
    QString user;
    QString password;
    // How long connecting, each wait for the server's answer and a wait for another client's lock on the
    // table may take before the connection or the export fails.
    int timeout_seconds = 15;
};

struct mysql_export_result {
    bool ok = false;
    QString error; // the server's error text when not ok, or why the file failed in error_words' words
    bool file_failed = false;   // the file could not be written (rather than the table read)
    qint64 rows = 0;            // rows written
    qint64 blanked = 0;         // values whose Tab, CR or LF were written as blanks
    qint64 not_text = 0;        // values whose bytes are no UTF-8 text (binary data), written with U+FFFD
    QStringList binary_columns; // the columns of binary strings (BINARY, VARBINARY, BLOB), in column order
};

// The file name the export window proposes for `table`: the last part of its name after any "/" or "\\"
// (a table may be named "../../evil"), with ".txt"; empty when nothing of it is left to name a file.
QString proposed_file_name(const QString& table);

// What the export window tells of a failed export to `path`: "Unable to write members.txt: the disk is
// full." when the file failed, the server's error after "Unable to write members.txt : " when the table
// could not be read.
QString export_failure_message(const QString& path, const mysql_export_result& r);

// What the export window adds to its message when values were no text: "1 value that is no UTF-8 text
// (binary data) was written with \uFFFD in place of its bytes." (or "3 values ... were written ..."), and
// with `columns` (binary columns) " Binary columns: picture, hash.".
QString not_text_note(qint64 count, const QStringList& columns = {});

class mysql_session {
public:
    mysql_session() = default;
    ~mysql_session();
    mysql_session(const mysql_session&) = delete;
    mysql_session& operator=(const mysql_session&) = delete;

    // Connects, replacing an earlier connection. False with error() set on failure; a port outside 0 to
    // 65535 is refused before any connection is tried.
    bool connect(const mysql_connection_params& params);
    void close();
    bool connected() const { return db_ != nullptr; }

    // The error text of the last failed call.
    const QString& error() const { return error_; }

    // The tables of the database, in the server's order. False with error() set on failure.
    bool tables(QStringList& names);

    // The columns of `table`, in column order. False with error() set on failure.
    bool columns(const QString& table, QStringList& names);

    // Writes the whole of `table` to `path` (see the file form above). The file appears only when complete;
    // on failure nothing is left behind and an existing file keeps its content.
    mysql_export_result export_table(const QString& table, const QString& path);

private:
    bool query(const QString& sql);
    bool check_character_set();
    // The first column of every row that `sql` returns, in the server's order.
    bool first_column(const QString& sql, QStringList& values);
    void set_error();

    st_mysql* db_ = nullptr;
    QString error_;
};

} // namespace mergix
