#include "base/spot_file.h"

#include "base/color_text.h"
#include "base/text_helpers.h"
#include "base/text_lines.h"

#include <QFile>

namespace mergix {

std::array<double, 4> spot_line::components() const {
    return cmyk_fractions_of(cmyk);
}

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
    if (holds_any_of(name, u"|:\r\n")) {
        return QStringLiteral("A color name cannot hold \"|\", \":\" or a line break.");
    }
    return {};
}

QStringList read_spot_lines(const QString& path, bool* readable) {
    const text_file_read file = read_text_file(path);
    if (readable) {
        *readable = !file.exists || file.ok;
    }
    return file.ok ? split_lines(file.text, final_line_end::ends_last_line) : QStringList();
}

QString spot_text(const std::vector<spot_row>& rows) {
    QStringList lines;
    for (const spot_row& row : rows) {
        lines << row.name + QLatin1Char('|') + row.value;
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString write_spot_file(const QString& path, const std::vector<spot_row>& rows) {
    if (rows.empty()) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            return QStringLiteral("the file cannot be removed");
        }
        return QString();
    }
    return write_text_file(path, spot_text(rows));
}

} // namespace mergix
