/*
 * Builds a job that reads a text file line by line and reshapes it: lines joined into
 * Tab-separated rows, rows split into one value per line, or each line followed by its characters
 * as columns. The input opens before the output starts, so an unreadable file fails before any
 * output is begun. Each pass of the main loop writes one row or set, and only the finish call
 * after the loop commits the result.
 */
#include "datatools/line_conversions.h"

#include "base/number_text.h"
#include "datatools/data_text.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace mergix {

QString conversion_output(conversion kind, const QString& input) {
    const QString suffix =
        kind == conversion::tab_to_line ? QStringLiteral("_line.txt") : QStringLiteral("_tab.txt");
    return QFileInfo(input).absoluteDir().filePath(base_name_to_first_dot(input) + suffix);
}

job conversion_job(conversion kind, const conversion_settings& s, const QString& input) {
    job j;
    j.inputs = {input};
    j.outputs = {conversion_output(kind, input)};
    // The settings and path are captured by copy, since the job runs after this function has
    // returned.
    j.run = [kind, s, input](job_context& ctx) -> result<QString> {
        const QString output = conversion_output(kind, input);
        line_reader in;
        if (auto r = in.open(input); !r) {
            return failure(r.message());
        }
        text_output out;
        if (auto r = out.start(ctx.outputs(), output); !r) {
            return failure(r.message());
        }
        long long rows = 0;
        long long widest = 0;
        long long max_lines = 1;
        long long done = 0;
        const long long n = whole_long(read_number_with_exponent(s.num_line), 1000000000LL);
        while (!in.at_end()) {
            if (kind == conversion::line_to_tab) {
                QString row;
                long long values = 0;
                // With n = 2, five lines a to e give "a Tab b", "c Tab d" and a short last row
                // "e". With n = 0 a blank line is consumed as a row end; with n above 0 it stays
                // as an empty cell.
                for (;;) {
                    const QString line = in.next();
                    if (n == 0 && is_blank(line)) {
                        break;
                    }
                    if (values > 0) {
                        row += QLatin1Char('\t');
                    }
                    row += line;
                    ++values;
                    // Without blank lines and with n = 0 the whole file is one row, so a stop must
                    // be noticed here too.
                    if (in.at_end() || (n > 0 && values == n) || ctx.cancelled()) {
                        break;
                    }
                }
                out.record(row);
                ++rows;
                widest = std::max(widest, values);
            } else if (kind == conversion::tab_to_line) {
                const QStringList values = in.next().split(QLatin1Char('\t'));
                ++rows;
                // Line ends go before a set, not after it, so the file does not end with one.
                if (rows > 1) {
                    out.line_end();
                    if (s.line_separator) {
                        out.line_end();
                    }
                }
                long long written = 0;
                for (const QString& value : values) {
                    if (!is_blank(value) || s.blanks) {
                        if (written > 0) {
                            out.line_end();
                        }
                        out.write(value);
                        ++written;
                    }
                }
                // A set whose values are all skipped counts 0 lines here, yet still counts as a
                // set.
                max_lines = std::max(max_lines, written);
            } else {
                const QString line = in.next();
                // "123" becomes "123", "1", "2", "3": four columns, hence chars + 1 below.
                QString row = line;
                long long chars = 0;
                for (qsizetype i = 0; i < line.size(); ++i) {
                    row += QLatin1Char('\t');
                    row += line[i];
                    // A surrogate pair is one character and must share a column.
                    if (line[i].isHighSurrogate() && i + 1 < line.size()) {
                        row += line[++i];
                    }
                    ++chars;
                }
                out.record(row);
                ++rows;
                widest = std::max(widest, chars + 1);
            }
            if (ctx.cancelled()) {
                return job_stopped();
            }
            if (++done % 4096 == 0) {
                ctx.progress(done, 0, QStringLiteral("Converting."));
            }
        }
        // A failed read also ends the loop, so without this check a cut-short output would be
        // committed.
        if (in.failed()) {
            return failure(in.failure_message());
        }
        if (auto r = out.finish(); !r) {
            return failure(r.message());
        }
        const QString name = file_name_of(output);
        if (kind == conversion::tab_to_line) {
            return name + QStringLiteral(" : Created with ") + QString::number(rows) +
                   QStringLiteral(" sets of data.\rMaximum lines : ") + QString::number(max_lines);
        }
        return name + QStringLiteral(" : Created with ") + QString::number(rows) +
               QStringLiteral(" rows and ") + QString::number(widest) + QStringLiteral(" columns.");
    };
    return j;
}

} // namespace mergix
