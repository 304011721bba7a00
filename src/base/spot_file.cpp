/*
 * Reads, checks and writes a file of named colors, one "name|flag-fractions" line each. Reading
 * splits the text into lines, parses each and keeps those without a fault as their original text,
 * describing the others for the caller. Writing joins the rows into one text, and an empty set of
 * rows removes the file.
 */
#include "base/spot_file.h"

#include "base/number_text.h"
#include "base/text_helpers.h"
#include "base/text_lines.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace mergix {

std::array<double, 4> spot_line::components() const {
    const QStringList fields = cmyk.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::array<double, 4> v{};
    for (int i = 0; i < 4; ++i) {
        // value() gives an empty text past the last field, so a short list leaves the missing
        // components at 0.
        v[i] = read_number(fields.value(i));
    }
    return v;
}

// "Gold|1-0 0.2 0.6 0.1" gives the name "Gold", the flag "1" and the fractions "0 0.2 0.6 0.1".
// Missing parts come out empty, and nothing is checked here; spot_line_fault does that.
spot_line parse_spot_line(const QString& line) {
    spot_line s;
    const QStringList bars = line.split(QLatin1Char('|'));
    s.name = bars.value(0);
    s.value = bars.value(1);
    const QStringList dashes = s.value.split(QLatin1Char('-'));
    s.flag = dashes.value(0);
    s.cmyk = dashes.value(1);
    return s;
}

QString spot_name_refusal(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("Please enter a name for the color.");
    }
    // A "|" would end the name early when the line is parsed again, and a line break would cut the
    // entry in two.
    if (holds_any_of(name, u"|:\r\n")) {
        return QStringLiteral("A color name cannot hold \"|\", \":\" or a line break.");
    }
    if (name.toUtf8().size() > max_spot_name_bytes) {
        return QStringLiteral("A color name can hold at most %1 bytes (in UTF-8); this one holds %2.")
            .arg(max_spot_name_bytes)
            .arg(name.toUtf8().size());
    }
    return {};
}

QString spot_line_fault(const spot_line& line) {
    // Takes "1", "1.", "0.5" and ".5", but no sign or exponent, so only the upper bound is left to
    // test.
    static const QRegularExpression fraction(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    const QStringList fields = line.cmyk.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The dash count is taken on the whole value because parsing drops what follows a second "-":
    // "1-0 0 0 1-x" would otherwise pass as "0 0 0 1".
    const bool reads = (line.flag == QStringLiteral("0") || line.flag == QStringLiteral("1")) &&
                       line.value.count(QLatin1Char('-')) == 1 && fields.size() == 4 &&
                       std::all_of(fields.begin(), fields.end(), [](const QString& f) {
                           return fraction.match(f).hasMatch() && read_number(f) <= 1;
                       });
    if (reads) {
        return {};
    }
    return QStringLiteral("holds no color value (a flag 0 or 1, \"-\", four fractions from 0 to 1) (\"") +
           line.value + QStringLiteral("\")");
}

QStringList read_spot_lines(const QString& path, bool* readable, QStringList* faults) {
    const text_file_read file = read_text_file(path);
    // A file that does not exist counts as readable; only one that is there but could not be read
    // does not.
    if (readable) {
        *readable = !file.exists || file.ok;
    }
    if (!file.ok) {
        return {};
    }
    const QString name = QFileInfo(path).fileName();
    QStringList lines;
    const QStringList all = split_lines(file.text, final_line_end::ends_last_line);
    for (qsizetype i = 0; i < all.size(); ++i) {
        QString fault;
        // Undecodable lines are numbered from 1, hence i + 1. An empty line gets no fault and
        // stays in the result.
        if (file.undecodable_lines.contains(i + 1)) {
            fault = QStringLiteral("holds bytes that are no text");
        } else if (!all.at(i).isEmpty()) {
            fault = spot_line_fault(parse_spot_line(all.at(i)));
        }
        if (fault.isEmpty()) {
            lines << all.at(i);
        } else if (faults) {
            *faults << QStringLiteral("Line %1 of %2 ").arg(i + 1).arg(name) + fault;
        }
    }
    return lines;
}

QString spot_text(const std::vector<spot_row>& rows) {
    QStringList lines;
    for (const spot_row& row : rows) {
        lines << row.name + QLatin1Char('|') + row.value;
    }
    // The separator stands between rows only, so the text has no line end after the last one.
    return lines.join(QStringLiteral("\r\n"));
}

QString write_spot_file(const QString& path, const std::vector<spot_row>& rows) {
    // With no rows, a file that is already absent is a success, reported as the empty text.
    if (rows.empty()) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            return QStringLiteral("the file cannot be removed");
        }
        return QString();
    }
    return write_text_file(path, spot_text(rows));
}

} // namespace mergix
