#include "data/data_file_reader.h"

#include "base/number_text.h"
#include "base/text_helpers.h"
#include "data/data_text_input.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <deque>

namespace mergix {

namespace {

constexpr char16_t bom = 0xFEFF;

void append_split_at_tab(QStringList& out, QStringView text) {
    out.reserve(out.size() + text.count(u'\t') + 1);
    qsizetype from = 0;
    for (;;) {
        const qsizetype tab = text.indexOf(u'\t', from);
        if (tab < 0) {
            out.append(text.mid(from).toString());
            return;
        }
        out.append(text.mid(from, tab - from).toString());
        from = tab + 1;
    }
}

bool is_empty_line(const QStringList& fields) {
    return fields.isEmpty() || (fields.size() == 1 && fields.front().isEmpty());
}

void strip_bom(QStringList& fields) {
    if (!fields.isEmpty() && fields.front().startsWith(QChar(bom))) {
        fields.front().remove(0, 1);
    }
}

// The separators a file is read with: a file named "*.csv" is CSV with the double quote when no separator
// is set, since the designer keeps its separator fields hidden.
data_read_settings separators_for(const QString& path, data_read_settings settings) {
    if (settings.field_sep.isEmpty() && path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        settings.field_sep = QStringLiteral(",");
        settings.text_sep = QStringLiteral("\"");
    }
    return settings;
}

// One record of the file read and split into fields by the separator setting. A quoted CSV field runs on
// over line breaks until its closing quote; a quote that no later quote closes before the end of the file is
// an ordinary character of a field that ends with its line, and the lines read ahead in search of its close
// are read again as records of their own.
class field_source {
public:
    explicit field_source(const data_read_settings& settings)
        : sep_(settings.field_sep), quote_(csv_quote(settings.text_sep)) {}

    bool open(const QString& path, const QString& encoding, QString& error) {
        pending_.clear();
        line_no_ = 0;
        unclosed_from_ = -1;
        first_unclosed_ = 0;
        first_tab_ = 0;
        first_long_ = 0;
        if (!input_.open(path, encoding)) {
            error = input_.error();
            return false;
        }
        return true;
    }

    bool at_end() { return pending_.empty() && input_.at_end(); }
    QString error() const { return input_.error(); }
    // The line of the first quote that was never closed; 0 when every quote closed.
    qsizetype first_unclosed() const { return first_unclosed_; }
    // The first CSV record with a Tab inside a field, which splits the field in two (0 for none).
    qsizetype first_tab() const { return first_tab_; }
    // The first line with a field longer than a run prints (0 for none), that field's length and whether
    // the line held a field separator.
    qsizetype first_long() const { return first_long_; }
    qsizetype first_long_length() const { return first_long_length_; }
    // The first line with bytes the encoding cannot read (0 for none).
    qsizetype first_undecodable() const { return input_.first_undecodable_line(); }
    bool unmarked_utf16() const { return input_.unmarked_utf16(); }
    // The encoding the file is read in (its byte-order mark's, when it has one).
    const QString& encoding() const { return input_.encoding(); }
    bool first_long_separated() const { return first_long_separated_; }

    // The next record's fields; `strip_bom_first` removes a leading U+FEFF from its line before it is split.
    bool next(QStringList& fields, bool strip_bom_first = false) {
        fields.clear();
        QString line;
        if (!read_line(line)) {
            return false;
        }
        if (strip_bom_first && line.startsWith(QChar(bom))) {
            line.remove(0, 1);
        }
        const qsizetype line_no = line_no_;
        if (sep_.isEmpty()) {
            append_split_at_tab(fields, line);
        } else if (sep_ == QLatin1String(",")) {
            split_csv(fields, line);
        } else {
            qsizetype from = 0;
            for (;;) {
                const qsizetype at = line.indexOf(sep_, from);
                if (at < 0) {
                    append_split_at_tab(fields, QStringView(line).mid(from));
                    break;
                }
                append_split_at_tab(fields, QStringView(line).mid(from, at - from));
                from = at + sep_.size();
            }
        }
        if (first_long_ == 0 && line.size() > longest_printed_text) {
            for (const QString& f : fields) {
                if (f.size() > longest_printed_text) {
                    first_long_ = line_no;
                    first_long_length_ = f.size();
                    first_long_separated_ = fields.size() > 1;
                    break;
                }
            }
        }
        return true;
    }

private:
    bool read_line(QString& line) {
        if (!pending_.empty()) {
            line = std::move(pending_.front());
            pending_.pop_front();
        } else if (!input_.read_line(line)) {
            return false;
        }
        ++line_no_;
        return true;
    }

    void split_csv(QStringList& fields, const QString& line) {
        const qsizetype start = line_no_;
        std::deque<QString> ahead;
        bool unclosed = false;
        // Past a quote that was never closed no later quote closes either: no need to read ahead again.
        const bool look_ahead = unclosed_from_ < 0 || start < unclosed_from_;
        const QStringList csv = csv_fields(line, quote_, [&](QString& more) {
            if (!look_ahead) {
                unclosed = true;
                return false;
            }
            if (!pending_.empty()) {
                more = std::move(pending_.front());
                pending_.pop_front();
            } else if (!input_.read_line(more)) {
                unclosed = true;
                return false;
            }
            ahead.push_back(more);
            return true;
        });
        if (!unclosed) {
            line_no_ += static_cast<qsizetype>(ahead.size());
            for (const QString& f : csv) {
                append_split_at_tab(fields, f);
            }
            if (first_tab_ == 0 && fields.size() > csv.size()) {
                first_tab_ = start;
            }
            return;
        }
        if (first_unclosed_ == 0) {
            first_unclosed_ = start;
        }
        if (look_ahead) {
            unclosed_from_ = start;
        }
        for (auto it = ahead.rbegin(); it != ahead.rend(); ++it) {
            pending_.push_front(std::move(*it));
        }
        const QStringList alone = csv_fields(line, quote_);
        for (const QString& f : alone) {
            append_split_at_tab(fields, f);
        }
        if (first_tab_ == 0 && fields.size() > alone.size()) {
            first_tab_ = start;
        }
    }

    data_text_input input_;
    QString sep_;
    QChar quote_;
    std::deque<QString> pending_; // lines read ahead, to be read again
    qsizetype line_no_ = 0;       // of the last line read
    qsizetype unclosed_from_ = -1;
    qsizetype first_unclosed_ = 0;
    qsizetype first_tab_ = 0;
    qsizetype first_long_ = 0;
    qsizetype first_long_length_ = 0;
    bool first_long_separated_ = false;
};

// The message of a file with a quote that was never closed.
QString unclosed_quote_message(qsizetype line) {
    return QStringLiteral("Line ") + QString::number(line) +
           QStringLiteral(" : a quote is never closed; it is read as a character.");
}

// 10485760 as "10,485,760".
QString grouped_digits(qsizetype n) {
    QString digits = QString::number(n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, QLatin1Char(','));
    }
    return digits;
}

// Adds the unclosed-quote message, the message of a line with a field too long to print and that of a line
// with bytes the encoding cannot read to what the reader tells the user.
void tell_unclosed(data_read_result& result, const field_source& source) {
    const QString& encoding = source.encoding();
    const auto add = [&result](const QString& m) {
        result.message = result.message.isEmpty() ? m : result.message + QLatin1Char('\r') + m;
    };
    if (source.first_unclosed() > 0) {
        add(unclosed_quote_message(source.first_unclosed()));
    }
    // Fields are held Tab-separated, so a Tab inside a CSV field parts it: the fields after it move one
    // place on, and a card would print them under the wrong names.
    if (source.first_tab() > 0) {
        add(QStringLiteral("Line ") + QString::number(source.first_tab()) +
            QStringLiteral(" : a field holds a Tab, which separates fields; the fields after it move one "
                           "place on."));
    }
    if (source.first_long() > 0) {
        static_assert(longest_printed_text == 1048576, "the words below name the limit");
        const QString length = grouped_digits(source.first_long_length());
        add(QStringLiteral("Line ") + QString::number(source.first_long()) + QStringLiteral(" : ") +
            (source.first_long_separated()
                 ? QStringLiteral("a field of %1 characters").arg(length)
                 : QStringLiteral("%1 characters with no field separator").arg(length)) +
            QStringLiteral("; no card prints a field of more than 1,048,576 characters."));
    }
    if (source.unmarked_utf16()) {
        add(encoding == QLatin1String("UTF16")
                ? QStringLiteral("Line 1 : the file looks like big-endian UTF-16 text without its byte-order "
                                 "mark, which is read little-endian; save it with the mark.")
                : QStringLiteral("Line 1 : the file looks like UTF-16 text without its byte-order mark; is "
                                 "it in another encoding than %1?")
                      .arg(encoding));
    }
    if (source.first_undecodable() > 0) {
        add(QStringLiteral("Line ") + QString::number(source.first_undecodable()) +
            QStringLiteral(
                " : bytes that are no %1 text are read as \uFFFD; is the file in another encoding?")
                .arg(encoding));
    }
}

QString file_label(const QString& path) {
    return QFileInfo(path).fileName();
}

data_read_result open_failure(const QString& path, const QString& error) {
    data_read_result r;
    r.message = QStringLiteral("Unable to read ") + file_label(path) + QStringLiteral(" : ") + error;
    return r;
}

// Opens the file and asks the heading question on its first line. On Yes the heading fields are returned
// and the source stands on the second line; on No the source is opened again and stands on the first line.
bool open_with_heading(field_source& source, const QString& path, const data_read_settings& settings,
                       const heading_question& is_heading, QStringList& heading, data_read_result& failure) {
    QString error;
    heading.clear();
    if (!source.open(path, settings.encoding, error)) {
        failure = open_failure(path, error);
        return false;
    }
    QStringList first;
    source.next(first, true);
    if (is_heading && is_heading(first.join(QLatin1Char('\t')))) {
        heading = first;
        return true;
    }
    if (!source.open(path, settings.encoding, error)) {
        failure = open_failure(path, error);
        return false;
    }
    return true;
}

} // namespace

data_reader_kind reader_for_group(const QString& group) {
    if (group == QLatin1String("1")) {
        return data_reader_kind::plain;
    }
    if (group.contains(QLatin1Char('*'))) {
        const QStringList pieces = group.split(QLatin1Char('*'));
        if (pieces.at(0).isEmpty() || pieces.at(1).isEmpty()) {
            return data_reader_kind::invalid_group;
        }
    }
    return data_reader_kind::grouped;
}

QString heading_question_text(const QString& first_line) {
    return first_line + QLatin1Char('\r') + QStringLiteral("Is this a heading ?");
}

QChar csv_quote(const QString& text_sep) {
    return text_sep == QLatin1String("\"") ? QLatin1Char('"') : QLatin1Char('\'');
}

QString generated_field_name(int number) {
    return QString::number(number);
}

QStringList csv_fields(QStringView line, QChar quote, const std::function<bool(QString&)>& more) {
    QStringList fields;
    QString owned; // holds a continuation line once the field runs past the first line
    qsizetype i = 0;
    for (;;) {
        QString field;
        if (i < line.size() && line[i] == quote) {
            const qsizetype opened = i;
            bool continued = false;
            ++i;
            bool closed = false;
            for (;;) {
                const qsizetype q = line.indexOf(quote, i);
                if (q >= 0) {
                    field += line.mid(i, q - i);
                    if (q + 1 < line.size() && line[q + 1] == quote) {
                        field += quote;
                        i = q + 2;
                        continue;
                    }
                    i = q + 1;
                    closed = true;
                    break;
                }
                field += line.mid(i);
                QString next;
                if (more && more(next)) {
                    field += QLatin1Char('\n');
                    owned = std::move(next);
                    line = owned;
                    i = 0;
                    continued = true;
                    continue;
                }
                if (!continued) {
                    field = line.mid(opened).toString(); // the quote is a character of its own
                }
                i = line.size();
                break;
            }
            if (closed) {
                // Text between the closing quote and the next comma is kept as it stands.
                const qsizetype comma = line.indexOf(QLatin1Char(','), i);
                field += line.mid(i, comma < 0 ? -1 : comma - i);
                fields.append(field);
                if (comma < 0) {
                    return fields;
                }
                i = comma + 1;
                continue;
            }
            fields.append(field);
            return fields;
        }
        const qsizetype comma = line.indexOf(QLatin1Char(','), i);
        if (comma < 0) {
            fields.append(line.mid(i).toString());
            return fields;
        }
        fields.append(line.mid(i, comma - i).toString());
        i = comma + 1;
    }
}

data_read_result select_datafile(const QString& path, const data_read_settings& chosen,
                                 const heading_question& is_heading) {
    data_read_result result;
    const data_read_settings settings = separators_for(path, chosen);
    field_source source(settings);
    QStringList heading;
    if (!open_with_heading(source, path, settings, is_heading, heading, result)) {
        return result;
    }
    for (QString& name : heading) {
        name = name.trimmed();
    }
    // A lines-per-record value below 1 would read no line per record; one line is the least a record holds.
    const int lines_per_record = std::max(1, whole_number(settings.group));
    qsizetype widest = 0;
    QStringList line;
    while (!source.at_end()) {
        QStringList record;
        // A record of several lines counts records of the file, however many lines a quoted field spans.
        for (int used = 0; used < lines_per_record; ++used) {
            if (!source.next(line)) {
                break;
            }
            if (used == 0) {
                strip_bom(line);
                record = line;
            } else {
                record += line;
            }
            if (source.at_end() || is_empty_line(line)) {
                break;
            }
        }
        widest = std::max(widest, record.size());
        result.records.rows.push_back(record);
    }
    if (!source.error().isEmpty()) {
        return open_failure(path, source.error());
    }
    tell_unclosed(result, source);
    result.records.field_names = heading;
    if (!result.records.rows.empty() && (heading.isEmpty() || lines_per_record > 1)) {
        result.records.field_names.clear();
        for (int n = 1; n <= widest; ++n) {
            result.records.field_names.append(generated_field_name(n));
        }
    }
    result.ok = true;
    return result;
}

data_read_result group_datafile(const QString& path, const data_read_settings& chosen,
                                const heading_question& is_heading) {
    data_read_result result;
    const data_read_settings settings = separators_for(path, chosen);
    field_source source(settings);
    QStringList heading;
    if (!open_with_heading(source, path, settings, is_heading, heading, result)) {
        return result;
    }

    const QString& group = settings.group;
    const qsizetype star = group.indexOf(QLatin1Char('*'));
    int size_limit = whole_number(star < 0 ? group : group.left(star));
    qsizetype key_field = 0;
    if (star >= 0) {
        QString key_text = group.mid(star + 1);
        const qsizetype second = key_text.indexOf(QLatin1Char('*'));
        if (second >= 0) {
            key_text.truncate(second);
        }
        if (read_number(key_text) > 0) {
            key_field = whole_number(key_text);
        } else {
            const auto found = std::find_if(heading.begin(), heading.end(),
                                            [&](const QString& h) { return same_text(h, key_text); });
            if (found == heading.end()) {
                result.message = QStringLiteral("Invalid field name");
                return result;
            }
            key_field = (found - heading.begin()) + 1;
        }
    }
    auto key_of = [key_field](const QStringList& fields) {
        return key_field >= 1 && key_field <= fields.size() ? fields.at(key_field - 1) : QString();
    };
    auto store = [&](const QStringList& record) {
        result.records.rows.push_back(record.isEmpty() ? QStringList{QString()} : record);
    };

    qsizetype fields_per_line = 0;
    QStringList current;
    bool first_group = true;
    while (!source.at_end()) {
        if (first_group) {
            source.next(current, true);
        }
        const QString key = key_of(current);
        QStringList record;
        int count = 0;
        for (;;) {
            if (!same_text(key_of(current), key) || (size_limit > 0 && count == size_limit)) {
                break;
            }
            if (is_empty_line(record)) {
                record = current;
            } else {
                record += current;
            }
            ++count;
            if (source.at_end()) {
                current.clear();
                break;
            }
            source.next(current);
        }
        result.longest_group = std::max(result.longest_group, count);
        store(record);
        if (first_group) {
            fields_per_line = std::max<qsizetype>(1, current.size());
            first_group = false;
        }
    }
    if (!is_empty_line(current)) {
        if (result.records.rows.empty()) {
            fields_per_line = current.size();
        }
        store(current);
    }
    if (!source.error().isEmpty()) {
        return open_failure(path, source.error());
    }
    if (!result.records.rows.empty()) {
        // Name blocks past the longest group name lines that no record holds: a group size beyond any file
        // (a typing slip, "999999999") adds no more of them than some 10000 names of 1M characters.
        qsizetype names_per_block = std::max<qsizetype>(1, fields_per_line);
        qsizetype block_chars = names_per_block * 16;
        if (!heading.isEmpty()) {
            names_per_block = heading.size();
            block_chars = 0;
            for (const QString& h : heading) {
                block_chars += h.size() + 16;
            }
        }
        const qsizetype spare = std::min<qsizetype>(10000 / names_per_block, (1 << 20) / block_chars);
        const int blocks = size_limit > result.longest_group
                               ? int(std::min<qsizetype>(size_limit, result.longest_group + spare))
                               : result.longest_group;
        result.message = QStringLiteral("Maximum Lines : ") + QString::number(result.longest_group);
        tell_unclosed(result, source);
        for (int i = 1; i <= blocks; ++i) {
            const QString suffix = QLatin1Char('(') + QString::number(i) + QLatin1Char(')');
            if (!heading.isEmpty()) {
                for (const QString& h : heading) {
                    result.records.field_names.append(h.trimmed() + suffix);
                }
            } else {
                for (qsizetype j = 1; j <= fields_per_line; ++j) {
                    result.records.field_names.append(QStringLiteral("Fld") + QString::number(j) + suffix);
                }
            }
        }
    }
    result.ok = true;
    return result;
}

data_read_result read_data_file(const QString& path, const data_read_settings& settings,
                                const heading_question& is_heading) {
    switch (reader_for_group(settings.group)) {
    case data_reader_kind::plain:
        return select_datafile(path, settings, is_heading);
    case data_reader_kind::grouped:
        return group_datafile(path, settings, is_heading);
    case data_reader_kind::invalid_group:
        break;
    }
    data_read_result r;
    r.message = QStringLiteral("Invalid group info");
    return r;
}

} // namespace mergix
