/*
 * Reads the Leading cell and fits lines of text to a width. The wrapping and shrinking take their
 * widths from a caller's function and keep no state between calls.
 */
#include "generator/writers/text_layout.h"

#include "generator/writers/writer_cells.h"

namespace mergix::generator {

leading_cell parse_leading(const QString& cell, const QString& unit) {
    leading_cell l;
    const QString comma = QStringLiteral(",");
    l.leading = points(value_of(field(cell, comma, 1)), unit);
    const QString step = field(cell, comma, 2);
    // Presence is judged by the field's text, not its value, so a step written as "0" still counts
    // as given.
    l.has_blank_step = !step.isEmpty();
    l.blank_step = points(value_of(step), unit);
    const QString separator = field(cell, comma, 3);
    if (!separator.isEmpty()) {
        l.separator = separator;
    }
    return l;
}

int blank_count(const QStringList& lines, bool has_blank_step) {
    if (!has_blank_step) {
        return 0;
    }
    int n = 0;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty()) {
            ++n;
        }
    }
    return n;
}

QStringList wrap_line(const QString& line, double max_width,
                      const std::function<double(const QString&)>& measure) {
    if (measure(line) <= max_width) {
        return {line};
    }
    const QStringList words = line.split(QLatin1Char(' '));
    const double space = measure(QStringLiteral(" "));
    QString current = words.front();
    double width = measure(current);
    QStringList lines;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& word = words.at(i);
        const double w = measure(word);
        // With a maximum of 100, a width of 60, a blank of 5 and a word of 35, the sum is exactly
        // 100 and the word starts a new line.
        if (max_width > width + space + w) {
            current += QLatin1Char(' ') + word;
            width += space + w;
        } else {
            lines.append(current);
            current = word;
            width = w;
        }
    }
    // A trailing blank splits off an empty last word; when that no longer fits, it is dropped
    // here.
    if (!current.isEmpty()) {
        lines.append(current);
    }
    return lines;
}

double common_shrink(const QStringList& lines, double max_width, double size,
                     const std::function<double(double, const QString&)>& measure) {
    for (const QString& line : lines) {
        const double w = measure(size, line);
        if (w > max_width) {
            size *= max_width / w;
        }
    }
    return size;
}

} // namespace mergix::generator
