/*
 * Turns the viewer's row text into record numbers, writes edited cells back into the records in
 * memory, and saves the records to a file. The row text is first expanded to a comma-framed list,
 * which is then split and checked against the record count. Saving goes through a temporary file
 * that is committed only after the last block is written, so each earlier failure returns before
 * the target is replaced.
 */
#include "data/data_viewer.h"

#include "base/error_words.h"
#include "base/number_text.h"
#include "base/output_target.h"
#include "base/text_helpers.h"
#include "base/text_lines.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

namespace mergix {

namespace {

// Row numbers typed into the view rows are held here before they are checked against the record count.
constexpr long long view_limit = 1000000000000000LL;

} // namespace

QString expand_view_rows(const QString& view_rows, int count) {
    QString text = view_rows;
    text.remove(QLatin1Char(' '));
    auto every = [count](int from, int step) {
        QString out = QStringLiteral(",");
        for (int n = from; n <= count; n += step) {
            out += QString::number(n) + QLatin1Char(',');
        }
        return out;
    };
    if (same_text(text, QLatin1String("Odd"))) {
        return every(1, 2);
    }
    if (same_text(text, QLatin1String("Even"))) {
        return every(2, 2);
    }
    // The two-word forms have to be matched whole here, before the text is split at its commas;
    // both mean all records.
    if (text.isEmpty() || same_text(text, QLatin1String("All")) ||
        same_text(text, QLatin1String("Right,Left")) || same_text(text, QLatin1String("Bottom,Top"))) {
        return every(1, 1);
    }
    QString out = QStringLiteral(",");
    for (const QString& item : text.split(QLatin1Char(','))) {
        const qsizetype dash = item.indexOf(QLatin1Char('-'));
        if (dash < 0) {
            out += item + QLatin1Char(',');
            continue;
        }
        // A second dash ends the range, so "3-5-9" is read as 3 to 5.
        const qsizetype second = item.indexOf(QLatin1Char('-'), dash + 1);
        const long long from = whole_long(read_number(item.left(dash)), view_limit);
        const long long to =
            whole_long(read_number(item.mid(dash + 1, second < 0 ? -1 : second - dash - 1)), view_limit);
        // A range is only walked as far as it can name records.
        const long long lo = std::max<long long>(std::min(from, to), -1);
        // With 10 records, "8-500" walks 8 to 11 and "50-60" walks nothing, as lo is 50 and hi 11.
        // The surplus 11 stays in the text; view_record_numbers drops it.
        const long long hi = std::min<long long>(std::max(from, to), count + 1LL);
        if (from <= to) {
            for (long long n = lo; n <= hi; ++n) {
                out += QString::number(n) + QLatin1Char(',');
            }
        } else {
            // A falling range keeps its written direction: "5-3" gives 5, 4, 3.
            for (long long n = hi; n >= lo; --n) {
                out += QString::number(n) + QLatin1Char(',');
            }
        }
    }
    return out;
}

QList<int> view_record_numbers(const QString& view_rows, int count) {
    QList<int> numbers;
    if (count <= 0) {
        return numbers;
    }
    QString expanded = expand_view_rows(view_rows, count);
    // Takes off the framing commas, which would otherwise split into an empty piece at each end.
    expanded = expanded.mid(1, expanded.size() - 2);
    for (const QString& piece : expanded.split(QLatin1Char(','))) {
        const double index = std::trunc(read_number(piece) - 1);
        // Compared as a double before the conversion, so a huge number cannot overflow int.
        // Repeats are kept: "2,2" lists record 2 twice.
        if (index >= 0 && index < count) {
            numbers.append(int(index) + 1);
        }
    }
    return numbers;
}

bool update_record(data_records& records, const QString& row_number_text, const QStringList& cells) {
    const double index = std::trunc(read_number(row_number_text) - 1);
    if (index < 0 || index >= double(records.rows.size())) {
        return false;
    }
    const qsizetype at = qsizetype(index);
    // The row is changed as a copy and put back with set() below.
    QStringList row = records.rows[at].to_list();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i < row.size()) {
            row[i] = cells.at(i);
        } else {
            // More cells than the record has fields lengthen the record.
            row.append(cells.at(i));
        }
    }
    records.rows.set(at, row);
    return true;
}

result<void> save_records(const QString& path, const data_records& records, long long* blanked) {
    long long changed_values = 0;
    QSaveFile file(path);
    const auto unable = [&] {
        return failure(QStringLiteral("Unable to write ") + QFileInfo(path).fileName() +
                       QStringLiteral(": ") + error_words_of_text(file.errorString()) + QLatin1Char('.'));
    };
    if (const QString why = output_refusal(path); !why.isEmpty()) {
        return failure(QStringLiteral("Unable to write ") + QFileInfo(path).fileName() +
                       QStringLiteral(": ") + why + QLatin1Char('.'));
    }
    if (!file.open(QIODevice::WriteOnly)) {
        return unable();
    }
    keep_owner(file.handle(), path);
    // Builds one line without its line end and adds to the count of changed values. The heading
    // goes through it too, so a changed field name counts as well.
    auto line_of = [&changed_values](const record_view& fields) {
        QStringList out;
        out.reserve(fields.size());
        for (qsizetype k = 0; k < fields.size(); ++k) {
            bool changed = false;
            out.append(tsv_value(fields.value(k), &changed));
            changed_values += changed ? 1 : 0;
        }
        return out.join(QLatin1Char('\t')).toUtf8();
    };
    // Written in blocks straight to the temporary file, so that a failed write is seen with its errno.
    QByteArray block = line_of(records.field_names) + "\r\n";
    // Holds the errno of the first failed write; once it is set, no further block is written.
    int error = 0;
    for (qsizetype i = 0; i < records.rows.size() && error == 0; ++i) {
        block += line_of(records.rows[i]);
        // The line end goes between records only. Without records the file is the heading and its
        // CR LF.
        if (i + 1 < records.rows.size()) {
            block += "\r\n";
        }
        // Tested after a whole record, so a block may exceed 64 KiB by part of one.
        if (block.size() >= 64 * 1024) {
            error = write_whole(file.handle(), block);
            block.clear();
        }
    }
    if (error == 0) {
        error = write_whole(file.handle(), block);
    }
    if (error != 0) {
        // The blocks went to the file handle directly, so QSaveFile has not noticed the failure
        // itself and must be told to drop the temporary file.
        file.cancelWriting();
        return failure(QStringLiteral("Unable to write ") + QFileInfo(path).fileName() +
                       QStringLiteral(": ") + error_words(error) + QLatin1Char('.'));
    }
    if (const QString why = commit_durably(file, path); !why.isEmpty()) {
        return failure(QStringLiteral("Unable to write ") + QFileInfo(path).fileName() +
                       QStringLiteral(": ") + why + QLatin1Char('.'));
    }
    // Set on success only; after a failure the caller's value is unchanged.
    if (blanked) {
        *blanked = changed_values;
    }
    return {};
}

} // namespace mergix
