/*
 * Derives and previews the markers around a variable field, and reads a data file's first line
 * through data_text_input.
 */
#include "data/constants_markers.h"

#include "data/data_text_input.h"

#include <algorithm>

namespace mergix {

QString derive_end_marker(const QString& start_marker) {
    QString end = start_marker;
    std::reverse(end.begin(), end.end());
    // Only opening brackets are turned; a closing one in the start marker stays as it is.
    end.replace(QLatin1Char('('), QLatin1Char(')'));
    end.replace(QLatin1Char('{'), QLatin1Char('}'));
    end.replace(QLatin1Char('['), QLatin1Char(']'));
    return end;
}

QString marker_hint(const QString& v_start, const QString& v_end) {
    return QStringLiteral("ABC ") + v_start + QStringLiteral("Var. Field") + v_end;
}

bool read_first_line(const QString& path, const QString& encoding, QString& line, QString& error) {
    data_text_input input;
    line.clear();
    if (!input.open(path, encoding)) {
        error = input.error();
        return false;
    }
    input.read_line(line);
    // The error text, not read_line's result, decides failure, so an empty file still succeeds.
    if (!input.error().isEmpty()) {
        error = input.error();
        return false;
    }
    if (line.startsWith(QChar(0xFEFF))) {
        line.remove(0, 1);
    }
    return true;
}

} // namespace mergix
