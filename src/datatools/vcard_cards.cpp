#include "datatools/vcard_cards.h"

#include "base/number_text.h"
#include "datatools/data_text.h"
#include "print/output_writer.h"

#include <QDir>
#include <QFileInfo>

namespace mergix {

namespace {

enum row_role {
    first_name,
    second_name,
    org,
    title,
    cell,
    home,
    work,
    add1,
    add2,
    add3,
    city,
    pin,
    country,
    email,
    url
};

QString escape_template(const QString& value) {
    QString out;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char('|')) {
            out += QLatin1Char('\\');
        }
        out += c;
    }
    return out;
}

// A text value as vCard 3.0 writes it.
QString escape_value(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(',')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < value.size() && value[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
            out += QStringLiteral("\\n");
        } else {
            out += c;
        }
    }
    return out;
}

int utf8_length(QChar high, QChar low) {
    if (high.isHighSurrogate() && low.isLowSurrogate()) {
        return 4;
    }
    const char16_t u = high.unicode();
    return u < 0x80 ? 1 : (u < 0x800 ? 2 : 3);
}

} // namespace

const std::array<QString, vcard_rows>& vcard_field_names() {
    static const std::array<QString, vcard_rows> names = {
        QStringLiteral("FIRST NAME"), QStringLiteral("SECOND NAME"), QStringLiteral("ORG"),
        QStringLiteral("TITLE"),      QStringLiteral("CELL"),        QStringLiteral("HOME"),
        QStringLiteral("WORK"),       QStringLiteral("ADD 1"),       QStringLiteral("ADD 2"),
        QStringLiteral("ADD 3"),      QStringLiteral("CITY"),        QStringLiteral("PIN"),
        QStringLiteral("COUNTRY"),    QStringLiteral("EMAIL"),       QStringLiteral("URL")};
    return names;
}

QString template_line(const vcard_template& t) {
    QString line;
    for (int r = 0; r < vcard_rows; ++r) {
        if (r > 0) {
            line += QLatin1Char(',');
        }
        line += escape_template(t[r].field_id) + QLatin1Char('|') + escape_template(t[r].description);
    }
    return line;
}

template_read read_template_line(const QString& line, const vcard_template& current) {
    // Split at unescaped "," into items and each item at unescaped "|" into its parts. Only the pairs the
    // writer makes are escapes: any other backslash is the text's own ("C:\Daten", written by hand).
    QList<QStringList> items;
    QStringList parts{QString()};
    const auto escaped = [](QChar c) {
        return c == QLatin1Char('\\') || c == QLatin1Char(',') || c == QLatin1Char('|');
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\\') && i + 1 < line.size() && escaped(line[i + 1])) {
            parts.last() += line[++i];
        } else if (c == QLatin1Char(',')) {
            items << parts;
            parts = QStringList{QString()};
        } else if (c == QLatin1Char('|')) {
            parts << QString();
        } else {
            parts.last() += c;
        }
    }
    items << parts;
    template_read read{current, items.size() > vcard_rows};
    for (qsizetype k = 0; k < items.size() && k < vcard_rows; ++k) {
        read.rows[k].field_id = items[k].value(0);
        read.rows[k].description = items[k].value(1);
    }
    return read;
}

QString row_value(const vcard_template& t, int row, const QStringList& record) {
    const vcard_template_row& r = t[row];
    if (r.field_id.isEmpty()) {
        return r.description;
    }
    const long long index = whole_long(read_number_with_exponent(r.field_id), 1000000000LL);
    if (index < 0 || index >= record.size()) {
        return {};
    }
    return record[static_cast<qsizetype>(index)];
}

QStringList card_lines(const vcard_template& t, const QStringList& record) {
    auto value = [&](int row) { return row_value(t, row, record); };
    QStringList name_parts;
    for (int row : {first_name, second_name}) {
        if (!value(row).isEmpty()) {
            name_parts << value(row);
        }
    }
    if (is_blank(name_parts.join(QLatin1Char(';')))) {
        return {};
    }
    QStringList escaped_parts;
    for (const QString& part : name_parts) {
        escaped_parts << escape_value(part);
    }
    QStringList lines{QStringLiteral("BEGIN:VCARD"), QStringLiteral("VERSION:3.0"),
                      QStringLiteral("N:") + escaped_parts.join(QLatin1Char(';')),
                      QStringLiteral("FN:") + escape_value(name_parts.join(QLatin1Char(' ')))};
    const std::pair<int, const char*> items[] = {{org, "ORG:"},
                                                 {title, "TITLE:"},
                                                 {cell, "TEL;TYPE=CELL,VOICE:"},
                                                 {home, "TEL;TYPE=HOME,VOICE:"},
                                                 {work, "TEL;TYPE=WORK,VOICE:"}};
    for (const auto& [row, label] : items) {
        if (!value(row).isEmpty()) {
            lines << QLatin1String(label) + escape_value(value(row));
        }
    }
    // Post office box; extended address; street; locality; region; postal code; country: each part stays
    // in its own component whichever others are empty.
    QStringList street;
    for (int row : {add1, add2, add3}) {
        if (!value(row).isEmpty()) {
            street << value(row);
        }
    }
    lines << QStringLiteral("ADR;TYPE=WORK:;;") + escape_value(street.join(QStringLiteral(", "))) +
                 QLatin1Char(';') + escape_value(value(city)) + QStringLiteral(";;") +
                 escape_value(value(pin)) + QLatin1Char(';') + escape_value(value(country));
    for (const auto& [row, label] : {std::pair<int, const char*>{email, "EMAIL:"}, {url, "URL:"}}) {
        if (!value(row).isEmpty()) {
            lines << QLatin1String(label) + escape_value(value(row));
        }
    }
    lines << QStringLiteral("END:VCARD");
    return lines;
}

QString one_line_record(const QStringList& lines) {
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            out += QLatin1Char('|');
        }
        // Every backslash of a line already stands in an escape pair, so "\|" cannot be read as one.
        QString line = lines[i];
        line.replace(QLatin1Char('|'), QLatin1String("\\|"));
        out += line;
    }
    return out;
}

QStringList one_line_record_lines(const QString& record) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < record.size(); ++i) {
        const QChar c = record[i];
        if (c == QLatin1Char('\\') && i + 1 < record.size()) {
            const QChar next = record[++i];
            if (next != QLatin1Char('|')) {
                line += c;
            }
            line += next;
        } else if (c == QLatin1Char('|')) {
            lines << line;
            line.clear();
        } else {
            line += c;
        }
    }
    lines << line;
    return lines;
}

QString fold_line(const QString& line) {
    QString out;
    int octets = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        const QChar next = i + 1 < line.size() ? line[i + 1] : QChar();
        const int n = utf8_length(c, next);
        if (octets + n > 75) {
            out += QStringLiteral("\r\n ");
            octets = 1;
        }
        out += c;
        if (n == 4) {
            out += line[++i];
        }
        octets += n;
    }
    return out;
}

result<QStringList> data_file_fields(const QString& path) {
    line_reader in;
    if (auto r = in.open(path); !r) {
        return failure(r.message());
    }
    const QString first = in.next();
    if (in.failed()) {
        return failure(in.failure_message());
    }
    return first.split(QLatin1Char('\t'));
}

namespace {

// The file of record `n` in one file per record.
QString numbered_name(const QString& base, long long n) {
    return base + QLatin1Char('_') + QString::number(n).rightJustified(3, QLatin1Char('0')) +
           QStringLiteral(".txt");
}

// One file per record appears as soon as its card is written, so a name among them that cannot be written
// (past the file system's limit once the numbers grow a digit, a link, a read-only file) is refused before
// the first card: the run never stops with some of its cards written and the rest missing. The records are
// counted as the run reads them.
result<void> check_numbered_names(const vcard_settings& s, const QString& folder, const QString& base) {
    long long records = 1;
    if (!s.data_file.isEmpty()) {
        line_reader in;
        if (auto r = in.open(s.data_file); !r) {
            return failure(r.message());
        }
        if (s.heading) {
            in.next();
        }
        for (records = 0; !in.at_end(); ++records) {
            in.next();
            if (in.failed()) {
                return failure(in.failure_message());
            }
        }
    }
    for (long long n = 1; n <= records; ++n) {
        const QString path = QDir(folder).filePath(numbered_name(base, n));
        if (const QString why = output_name_refusal(path); !why.isEmpty()) {
            return failure(QStringLiteral("Unable to create ") + QDir::toNativeSeparators(path) +
                           QStringLiteral(" : ") + why + QLatin1Char('.'));
        }
    }
    return {};
}

// A run of one file per record that fails keeps the cards it finished before: `message` says which.
QString with_cards_kept(const QString& message, const output_writer& writer) {
    const file_list& kept = writer.completed();
    if (kept.isEmpty()) {
        return message + QStringLiteral(" No card was written.");
    }
    if (kept.size() == 1) {
        return message + QStringLiteral(" The card ") + QFileInfo(kept.first()).fileName() +
               QStringLiteral(" stays.");
    }
    return message + QStringLiteral(" The cards ") + QFileInfo(kept.first()).fileName() +
           QStringLiteral(" to ") + QFileInfo(kept.back()).fileName() + QStringLiteral(" stay.");
}

} // namespace

job vcard_job(const vcard_settings& s, vcard_form form, const QString& chosen) {
    job j;
    if (!s.data_file.isEmpty()) {
        j.inputs = {s.data_file};
    }
    j.run = [s, form, chosen](job_context& ctx) -> result<QString> {
        const QFileInfo info(chosen);
        const QString folder = info.absolutePath();
        const QString base = info.fileName();
        if (!s.single_file) {
            if (auto r = check_numbered_names(s, folder, base); !r) {
                return failure(r.message());
            }
        }
        line_reader in;
        if (!s.data_file.isEmpty()) {
            if (auto r = in.open(s.data_file); !r) {
                return failure(r.message());
            }
            if (s.heading) {
                in.next();
            }
        }
        text_output single;
        long long pass = 0;
        while (s.data_file.isEmpty() ? pass == 0 : !in.at_end()) {
            ++pass;
            const QStringList record =
                s.data_file.isEmpty() ? QStringList{} : in.next().split(QLatin1Char('\t'));
            if (in.failed()) {
                // No card of a record whose text could not be read as it stands.
                return failure(s.single_file ? in.failure_message()
                                             : with_cards_kept(in.failure_message(), ctx.outputs()));
            }
            const QStringList lines = card_lines(s.rows, record);
            QString text;
            if (form == vcard_form::card) {
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    text += fold_line(lines[i]);
                    if (i + 1 < lines.size()) {
                        text += QStringLiteral("\r\n");
                    }
                }
            } else {
                text = one_line_record(lines);
            }
            if (s.single_file) {
                if (pass == 1) {
                    if (auto r =
                            single.start(ctx.outputs(), QDir(folder).filePath(base + QStringLiteral(".txt")));
                        !r) {
                        return failure(r.message());
                    }
                } else {
                    single.line_end();
                    if (form == vcard_form::card) {
                        single.line_end();
                    }
                }
                single.write(text);
            } else {
                const QString name = numbered_name(base, pass);
                text_output one;
                if (auto r = one.start(ctx.outputs(), QDir(folder).filePath(name)); !r) {
                    return failure(with_cards_kept(r.message(), ctx.outputs()));
                }
                one.write(text);
                if (auto r = one.finish(); !r) {
                    return failure(with_cards_kept(r.message(), ctx.outputs()));
                }
                if (auto r = ctx.finish_item(); !r) {
                    return failure(with_cards_kept(r.message(), ctx.outputs()));
                }
            }
            if (ctx.cancelled()) {
                return job_stopped();
            }
            if (pass % 64 == 0) {
                ctx.progress(pass, 0, QStringLiteral("Writing cards."));
            }
        }
        if (in.failed()) {
            return failure(in.failure_message());
        }
        if (pass == 0) {
            return QStringLiteral("No records left in the data file.");
        }
        if (s.single_file) {
            if (auto r = single.finish(); !r) {
                return failure(r.message());
            }
        }
        return QStringLiteral("VCARD Generated");
    };
    return j;
}

} // namespace mergix
