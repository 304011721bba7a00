#include "datatools/collate_data.h"

#include "base/number_text.h"
#include "datatools/data_text.h"
#include "datatools/number_generator.h"

#include <cmath>
#include <vector>

namespace mergix {

namespace {
// Bounds the grid held in memory for one set; the refusal text below repeats the number and must
// change with it.
constexpr long long largest_set = 1000000;
} // namespace

QString field_names_question(const QString& first_line) {
    return first_line + QLatin1Char('\r') + QStringLiteral("Are these field names ?");
}

// Returns an empty text when the settings can be used. The job asks again before it opens a file,
// and its grid size and its division by `c` rely on both numbers being at least 1.
QString collate_refusal(const collate_settings& s) {
    const long long c = whole_long(read_number_with_exponent(s.cards_page), 1000000000LL);
    const long long p = whole_long(read_number_with_exponent(s.pages_set), 1000000000LL);
    if (c < 1 || p < 1) {
        return QStringLiteral("Cards / Page and Pages / Set must be at least 1.");
    }
    if (c * p > largest_set) {
        return QStringLiteral("A set of Cards / Page x Pages / Set can hold at most 1000000 cards.");
    }
    return {};
}

job collate_job(const collate_settings& s, const QString& input, const QString& output) {
    job j;
    j.inputs = {input};
    j.outputs = {output};
    // The settings and paths are captured by value, so the job can run after the caller's own are
    // gone.
    j.run = [s, input, output](job_context& ctx) -> result<QString> {
        if (const QString refusal = collate_refusal(s); !refusal.isEmpty()) {
            return failure(refusal);
        }
        line_reader in;
        if (auto r = in.open(input); !r) {
            return failure(r.message());
        }
        text_output out;
        if (auto r = out.start(ctx.outputs(), output); !r) {
            return failure(r.message());
        }
        const QString first = in.next();
        if (in.failed()) {
            // Asked of a line that is no text, the question would show U+FFFD for its letters.
            return failure(in.failure_message());
        }
        // On yes, the first line is written as the heading and reading goes on with the second. On
        // no, the input is opened again so that the first line is read as a card.
        if (ctx.ask_yes_no(field_names_question(first))) {
            out.write(first);
            out.line_end();
        } else if (auto r = in.open(input); !r) {
            return failure(r.message());
        }
        const long long c = whole_long(read_number_with_exponent(s.cards_page), 1000000000LL);
        const double p_typed = read_number_with_exponent(s.pages_set);
        long long written = 0;
        QString warning;
        // slot (card, page) at card * P + page, both from 0
        std::vector<QString> grid;
        std::vector<QString> list;
        for (long long set = 1; !in.at_end(); ++set) {
            long long p = whole_long(p_typed, 1000000000LL);
            // The page loop writes no line end after a set's last page, so it is added here, once
            // another set is known to follow.
            if (set > 1 && s.page_wise) {
                out.line_end();
            }
            grid.assign(static_cast<std::size_t>(c * p), QString());
            list.clear();
            for (long long card = 0; card < c && !in.at_end(); ++card) {
                for (long long page = 0; page < p && !in.at_end(); ++page) {
                    grid[static_cast<std::size_t>(card * p + page)] = in.next();
                    // Keeps the lines in reading order too, in case a short last set has to be
                    // laid out again.
                    list.push_back(grid[static_cast<std::size_t>(card * p + page)]);
                }
            }
            if (in.at_end()) {
                const long long r = static_cast<long long>(list.size());
                // With 2 cards, 3 pages and 3 lines left, this gives ceil(3 / 2) = 2 pages. The
                // list is padded to 4 and the grid refilled, so the output is 1, 3, 2 and an empty
                // record. With 5 lines left all 3 pages are needed, and the grid stays as filled.
                const long long short_p = static_cast<long long>(std::ceil(static_cast<double>(r) / c));
                if (p_typed > short_p) {
                    p = short_p;
                    warning = QStringLiteral("\rWarning : Last set has only ") + QString::number(short_p) +
                              QStringLiteral(" pages.");
                    while (list.size() % static_cast<std::size_t>(c) != 0) {
                        list.emplace_back();
                    }
                    grid.assign(static_cast<std::size_t>(c * p), QString());
                    std::size_t t = 0;
                    for (long long card = 0; card < c; ++card) {
                        for (long long page = 0; page < p && t < list.size(); ++page) {
                            grid[static_cast<std::size_t>(card * p + page)] = list[t++];
                        }
                    }
                }
            }
            for (long long page = 0; page < p; ++page) {
                if (s.page_wise) {
                    QString line;
                    for (long long card = 0; card < c; ++card) {
                        if (card > 0) {
                            line += QLatin1Char('\t');
                        }
                        line += grid[static_cast<std::size_t>(card * p + page)];
                    }
                    out.write(line);
                    if (page + 1 < p) {
                        out.line_end();
                    }
                } else {
                    for (long long card = 0; card < c; ++card) {
                        // `written` counts across sets, so line ends fall only between records and
                        // none follows the last.
                        if (written > 0) {
                            out.line_end();
                        }
                        out.write(grid[static_cast<std::size_t>(card * p + page)]);
                        ++written;
                    }
                }
            }
            ctx.progress(set, 0, QStringLiteral("Collating."));
            if (ctx.cancelled()) {
                return job_stopped();
            }
        }
        // Checked before finish(), so a read failure is returned without completing the output.
        if (in.failed()) {
            return failure(in.failure_message());
        }
        if (auto r = out.finish(); !r) {
            return failure(r.message());
        }
        return data_file_created(output) + warning;
    };
    return j;
}

} // namespace mergix
