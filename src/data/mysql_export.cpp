#include "data/mysql_export.h"

#include "base/error_words.h"
#include "base/number_text.h"
#include "base/output_target.h"
#include "base/text_helpers.h"
#include "base/text_lines.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <mysql.h>

namespace mergix {

QString quote_identifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

mysql_session::~mysql_session() {
    close();
}

void mysql_session::close() {
    if (db_) {
        mysql_close(db_);
        db_ = nullptr;
    }
}

void mysql_session::set_error() {
    error_ = db_ ? QString::fromUtf8(mysql_error(db_)) : QStringLiteral("Not connected to a database");
}

bool mysql_session::connect(const mysql_connection_params& params) {
    close();
    error_.clear();
    const double port_value = std::trunc(read_number(params.port));
    const bool local_socket = params.host.startsWith(QLatin1Char('/'));
    // A port past the range is never quietly taken as the client's default port (that could reach
    // another server than the one named); a text without a number asks for the default.
    if (!local_socket && (port_value < 0 || port_value > 65535 || !std::isfinite(port_value))) {
        error_ = QStringLiteral("The port ") + params.port.trimmed() +
                 QStringLiteral(" is not a port number (1 to 65535).");
        return false;
    }
    db_ = mysql_init(nullptr);
    if (!db_) {
        error_ = QStringLiteral("Out of memory");
        return false;
    }
    mysql_optionsv(db_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // A host that never answers (a wrong address, a port no server listens on behind a firewall), and a
    // server that stops answering once connected, are told within seconds, not after the system's own
    // wait of minutes with the window frozen.
    const unsigned timeout = params.timeout_seconds > 0 ? unsigned(params.timeout_seconds) : 0;
    if (timeout > 0) {
        mysql_optionsv(db_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
        // The lock wait below and as long again (ten seconds at the least, for a busy server's answer), so
        // that a lock ends in the server's words, not a lost connection.
        const unsigned answer = timeout + std::max(timeout, 10U);
        mysql_optionsv(db_, MYSQL_OPT_READ_TIMEOUT, &answer);
        mysql_optionsv(db_, MYSQL_OPT_WRITE_TIMEOUT, &answer);
    }
    const unsigned port = port_value > 0 && port_value < 65536 ? unsigned(port_value) : 0;
    // "localhost" would make the client library take its default socket and ignore the port: a port
    // typed with it reaches the server listening on that port, by TCP.
    if (!local_socket && port > 0 &&
        params.host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        const unsigned tcp = MYSQL_PROTOCOL_TCP;
        mysql_optionsv(db_, MYSQL_OPT_PROTOCOL, &tcp);
    }
    const QByteArray host = local_socket ? QByteArray("localhost") : params.host.toUtf8();
    const QByteArray socket = local_socket ? params.host.toUtf8() : QByteArray();
    const QByteArray user = params.user.toUtf8();
    QByteArray password = params.password.toUtf8();
    const QByteArray database = params.database.toUtf8();
    MYSQL* ok =
        mysql_real_connect(db_, host.constData(), user.constData(), password.constData(),
                           database.constData(), port, local_socket ? socket.constData() : nullptr, 0);
    password.fill('\0');
    if (!ok) {
        set_error();
        close();
        return false;
    }
    // A lock another client holds on the table ends the export with the server's words within the time
    // limit; the server's own wait is a day.
    if (timeout > 0 &&
        !query(QStringLiteral("SET SESSION lock_wait_timeout = %1, innodb_lock_wait_timeout = %1")
                   .arg(timeout))) {
        close();
        return false;
    }
    return check_character_set();
}

bool mysql_session::check_character_set() {
    // A server may set another character set on every connection (init_connect "SET NAMES latin1"), which
    // would turn every character outside it into "?": the one asked for is set again, and a connection
    // that still has another is refused.
    QStringList sets;
    if (mysql_set_character_set(db_, "utf8mb4") != 0 ||
        !first_column(
            QStringLiteral("SELECT CONCAT_WS(' ', @@character_set_client, @@character_set_connection, "
                           "@@character_set_results)"),
            sets)) {
        set_error();
        close();
        return false;
    }
    const QStringList used = sets.value(0).split(QLatin1Char(' '));
    for (const QString& set : used) {
        if (set != QLatin1String("utf8mb4")) {
            error_ = QStringLiteral("The server gives the connection the character set ") + set +
                     QStringLiteral(", not utf8mb4: values would lose their characters.");
            close();
            return false;
        }
    }
    return true;
}

bool mysql_session::query(const QString& sql) {
    if (!db_) {
        set_error();
        return false;
    }
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(db_, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        set_error();
        return false;
    }
    return true;
}

bool mysql_session::first_column(const QString& sql, QStringList& values) {
    values.clear();
    if (!query(sql)) {
        return false;
    }
    MYSQL_RES* result = mysql_store_result(db_);
    if (!result) {
        set_error();
        return false;
    }
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        values.append(QString::fromUtf8(row[0], row[0] ? qsizetype(lengths[0]) : 0));
    }
    mysql_free_result(result);
    return true;
}

bool mysql_session::tables(QStringList& names) {
    return first_column(QStringLiteral("SHOW TABLES"), names);
}

bool mysql_session::columns(const QString& table, QStringList& names) {
    return first_column(QStringLiteral("SHOW COLUMNS FROM ") + quote_identifier(table), names);
}

namespace {

// A value as the client delivered it, read as UTF-8; `not_text` is set when its bytes are no UTF-8 (a
// binary column), which come out as U+FFFD.
QString value_text(const char* bytes, unsigned long length, bool& not_text) {
    const QByteArrayView view(bytes, qsizetype(length));
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(view);
    not_text = decoder.hasError();
    return text;
}

enum class column_kind { text, bit, binary };

column_kind kind_of(const MYSQL_FIELD& field) {
    if (field.type == MYSQL_TYPE_BIT) {
        return column_kind::bit;
    }
    constexpr unsigned binary_charset = 63;
    const bool string_type = field.type == MYSQL_TYPE_STRING || field.type == MYSQL_TYPE_VAR_STRING ||
                             field.type == MYSQL_TYPE_VARCHAR || field.type == MYSQL_TYPE_TINY_BLOB ||
                             field.type == MYSQL_TYPE_BLOB || field.type == MYSQL_TYPE_MEDIUM_BLOB ||
                             field.type == MYSQL_TYPE_LONG_BLOB;
    return string_type && field.charsetnr == binary_charset ? column_kind::binary : column_kind::text;
}

// A BIT value as the client delivers it (its bytes, most significant first) as its number.
quint64 bit_value(const char* bytes, unsigned long length) {
    quint64 value = 0;
    for (unsigned long i = 0; i < length; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

} // namespace

QString export_failure_message(const QString& path, const mysql_export_result& r) {
    return QStringLiteral("Unable to write ") + QFileInfo(path).fileName() +
           (r.file_failed ? QStringLiteral(": ") + r.error + QLatin1Char('.')
                          : QStringLiteral(" : ") + r.error);
}

QString not_text_note(qint64 count, const QStringList& columns) {
    return QString::number(count) +
           (count == 1
                ? QStringLiteral(
                      " value that is no UTF-8 text (binary data) was written with \uFFFD in place "
                      "of its bytes.")
                : QStringLiteral(" values that are no UTF-8 text (binary data) were written with \uFFFD in "
                                 "place of their bytes.")) +
           (columns.isEmpty() ? QString()
                              : QStringLiteral(" Binary columns: ") + columns.join(QStringLiteral(", ")) +
                                    QLatin1Char('.'));
}

mysql_export_result mysql_session::export_table(const QString& table, const QString& path) {
    mysql_export_result r;
    QStringList heading;
    if (!columns(table, heading)) {
        r.error = error_;
        return r;
    }
    if (const QString why = output_refusal(path); !why.isEmpty()) {
        r.error = why;
        r.file_failed = true;
        return r;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        r.error = error_words_of_text(file.errorString());
        r.file_failed = true;
        return r;
    }
    keep_owner(file.handle(), path);
    QStringList written_heading;
    for (const QString& name : heading) {
        bool changed = false;
        written_heading.append(tsv_value(name, &changed));
        r.blanked += changed ? 1 : 0;
    }
    // Written in blocks straight to the temporary file, so that a failed write is seen with its errno.
    QByteArray block = written_heading.join(QLatin1Char('\t')).toUtf8();
    int write_error = 0;

    // The columns as listed, by their quoted names: an invisible column's values come too, and a column
    // dropped since fails with the server's words rather than leaving a column empty.
    QStringList selected;
    for (const QString& name : heading) {
        selected.append(quote_identifier(name));
    }
    if (!query(QStringLiteral("SELECT ") + selected.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
               quote_identifier(table))) {
        r.error = error_;
        file.cancelWriting();
        return r;
    }
    MYSQL_RES* result = mysql_use_result(db_);
    if (!result) {
        set_error();
        r.error = error_;
        file.cancelWriting();
        return r;
    }
    const unsigned field_count = mysql_num_fields(result);
    const MYSQL_FIELD* fields = mysql_fetch_fields(result);
    if (field_count != unsigned(heading.size())) {
        mysql_free_result(result);
        r.error = QStringLiteral("The table's columns changed during the export.");
        file.cancelWriting();
        return r;
    }
    // Told by the field's type: BIT is a number, binary strings (the binary character set) no text.
    std::vector<column_kind> kinds;
    for (unsigned i = 0; i < field_count; ++i) {
        kinds.push_back(kind_of(fields[i]));
        if (kinds.back() == column_kind::binary) {
            r.binary_columns.append(heading[qsizetype(i)]);
        }
    }
    QByteArray line;
    while (write_error == 0) {
        const MYSQL_ROW row = mysql_fetch_row(result);
        if (!row) {
            break;
        }
        const unsigned long* lengths = mysql_fetch_lengths(result);
        line = "\r\n";
        for (unsigned i = 0; i < field_count; ++i) {
            if (i > 0) {
                line += '\t';
            }
            if (!row[i]) {
                continue;
            }
            if (kinds[i] == column_kind::bit) {
                line += QByteArray::number(bit_value(row[i], lengths[i]));
                continue;
            }
            bool changed = false;
            bool not_text = false;
            line += tsv_value(value_text(row[i], lengths[i], not_text), &changed).toUtf8();
            r.blanked += changed ? 1 : 0;
            r.not_text += not_text || kinds[i] == column_kind::binary ? 1 : 0;
        }
        block += line;
        if (block.size() >= 64 * 1024) {
            write_error = write_whole(file.handle(), block);
            block.clear();
        }
        ++r.rows;
    }
    const bool fetch_failed = mysql_errno(db_) != 0;
    if (fetch_failed) {
        set_error();
    }
    mysql_free_result(result); // reads what the server still sends when the file failed
    if (!fetch_failed && write_error == 0) {
        write_error = write_whole(file.handle(), block);
    }
    if (write_error != 0) {
        r.error = error_words(write_error);
        r.file_failed = true;
        file.cancelWriting();
        return r;
    }
    if (fetch_failed) {
        r.error = error_;
        file.cancelWriting();
        return r;
    }
    if (const QString why = commit_durably(file, path); !why.isEmpty()) {
        r.error = why;
        r.file_failed = true;
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace mergix
