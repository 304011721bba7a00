#include "data/mysql_export.h"

#include "base/error_words.h"
#include "base/number_text.h"
#include "base/output_target.h"
#include "base/text_helpers.h"
#include "base/text_lines.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>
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
    // A host that never answers (a wrong address, a port no server listens on behind a firewall) is told
    // within seconds, not after the system's own wait of minutes with the window frozen.
    const unsigned timeout = params.timeout_seconds > 0 ? unsigned(params.timeout_seconds) : 0;
    if (timeout > 0) {
        mysql_optionsv(db_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    }
    const unsigned port = port_value > 0 && port_value < 65536 ? unsigned(port_value) : 0;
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

} // namespace

QString export_failure_message(const QString& path, const mysql_export_result& r) {
    return QStringLiteral("Unable to write ") + QFileInfo(path).fileName() +
           (r.file_failed ? QStringLiteral(": ") + r.error + QLatin1Char('.')
                          : QStringLiteral(" : ") + r.error);
}

QString not_text_note(qint64 count) {
    return QString::number(count) +
           (count == 1
                ? QStringLiteral(
                      " value that is no UTF-8 text (binary data) was written with \uFFFD in place "
                      "of its bytes.")
                : QStringLiteral(" values that are no UTF-8 text (binary data) were written with \uFFFD in "
                                 "place of their bytes."));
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

    if (!query(QStringLiteral("SELECT * FROM ") + quote_identifier(table))) {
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
    // Each heading column is looked up in the result by its name.
    const unsigned field_count = mysql_num_fields(result);
    const MYSQL_FIELD* fields = mysql_fetch_fields(result);
    QHash<QString, unsigned> index_of;
    for (unsigned i = 0; i < field_count; ++i) {
        const QString name = QString::fromUtf8(fields[i].name, qsizetype(fields[i].name_length));
        if (!index_of.contains(name)) {
            index_of.insert(name, i);
        }
    }
    std::vector<int> column_index;
    for (const QString& name : heading) {
        const auto it = index_of.constFind(name);
        column_index.push_back(it == index_of.constEnd() ? -1 : int(*it));
    }
    QByteArray line;
    while (write_error == 0) {
        const MYSQL_ROW row = mysql_fetch_row(result);
        if (!row) {
            break;
        }
        const unsigned long* lengths = mysql_fetch_lengths(result);
        line = "\r\n";
        for (size_t c = 0; c < column_index.size(); ++c) {
            if (c > 0) {
                line += '\t';
            }
            const int i = column_index[c];
            if (i < 0 || !row[i]) {
                continue;
            }
            bool changed = false;
            bool not_text = false;
            line += tsv_value(value_text(row[i], lengths[i], not_text), &changed).toUtf8();
            r.blanked += changed ? 1 : 0;
            r.not_text += not_text ? 1 : 0;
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
    if (!file.commit()) {
        r.error = error_words_of_text(file.errorString());
        r.file_failed = true;
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace mergix
