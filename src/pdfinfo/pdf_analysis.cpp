/*
 * Turns the page geometry of an open PDF into figures, and those figures into text. analyze_pages
 * fills a pdf_analysis in one pass over the pages, and analysis_job wraps that pass as a job whose
 * result reaches the caller only on success. pages_report and box_rows work on the figures alone,
 * so they can be called again for another unit or page without the document. The per-page vectors
 * run in step, page n at index n - 1, and lengths stay in points until text is made.
 */
#include "pdfinfo/pdf_analysis.h"

#include "base/number_text.h"
#include "base/units.h"
#include "pdf/document.h"
#include "print/failure_words.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mergix {

namespace {

// A length in points as the unit with three decimals, no "-0.000".
QString report_length(double points, const QString& unit) {
    // Points in one unit, so that dividing converts: at 72 points to the inch, 612 points are 8.5
    // inches.
    const double per_unit = unit_to_points(1, unit);
    // A unit without a positive length cannot be divided by; the length is then an empty text.
    if (per_unit <= 0) {
        return {};
    }
    // Anything nearer to zero than half a thousandth shows as zero at three decimals; -0.0003
    // would keep its minus sign, so a plain 0.0 replaces it.
    const double v = points / per_unit;
    return fixed_qtext(std::abs(v) < 0.0005 ? 0.0 : v, 3);
}

QString size_text(double w, double h, const QString& unit) {
    return report_length(w, unit) + QStringLiteral(" x ") + report_length(h, unit);
}

// The pages of no width or height, in the viewer's words: "Page 3 has no size.", "Pages 2-4 and 7 have no
// size."; empty when every page has a size.
QString no_size_text(const pdf_analysis& a) {
    QStringList runs;
    int pages = 0;
    for (int n = 1; n <= a.pc; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        // Asked as "greater than zero", so that a NaN counts as no size too.
        if (a.pg_w[i] > 0 && a.pg_h[i] > 0) {
            continue;
        }
        // `last` is a page number, but used as an index it points at the page after it. With pages
        // 2, 3, 4 and 7 lacking a size, n = 2 moves `last` to 4, which gives the run "2-4" and
        // adds 3 to `pages`.
        int last = n;
        while (last < a.pc &&
               !(a.pg_w[static_cast<std::size_t>(last)] > 0 && a.pg_h[static_cast<std::size_t>(last)] > 0)) {
            ++last;
        }
        runs << (last == n ? QString::number(n) : QString::number(n) + '-' + QString::number(last));
        pages += last - n + 1;
        // The loop's own step then goes on behind the run, so no page is listed twice.
        n = last;
    }
    if (runs.isEmpty()) {
        return {};
    }
    // Decided by pages, not runs: "2-4" is a single run but needs the plural.
    if (pages == 1) {
        return QStringLiteral("Page ") + runs.front() + QStringLiteral(" has no size.");
    }
    // The final run is split off to stand after "and": "1", "3" and "5-6" become "1, 3 and 5-6",
    // while a lone "2-4" stands by itself.
    const QString last = runs.takeLast();
    return QStringLiteral("Pages ") +
           (runs.isEmpty() ? last : runs.join(QStringLiteral(", ")) + " and " + last) +
           QStringLiteral(" have no size.");
}

} // namespace

result<pdf_analysis> analyze_pages(const pdf::Document& doc, const std::function<bool()>& go_on) {
    const auto count = doc.import_page_count();
    if (!count.ok() || count.value < 1) {
        return failure(QStringLiteral("The PDF has no pages."));
    }
    pdf_analysis a;
    a.pc = count.value;
    a.pg_w.reserve(static_cast<std::size_t>(a.pc));
    a.pg_h.reserve(static_cast<std::size_t>(a.pc));
    a.pg_r.reserve(static_cast<std::size_t>(a.pc));
    a.boxes.reserve(static_cast<std::size_t>(a.pc));
    bool stopped = false;
    const pdf::Status read = doc.read_page_info(1, a.pc, [&](int n, const pdf::Document::PageInfo& info) {
        // An empty `go_on` is not called, and the reading then runs to its end.
        if (go_on && !go_on()) {
            stopped = true;
            return false;
        }
        // In points, as the sizes: a page drawn in units of 2 pt has boxes twice the size of their numbers.
        const double u = info.user_unit;
        const auto in_points = [u](const std::optional<pdf::Rect>& box) -> std::optional<pdf::Rect> {
            if (!box) {
                return std::nullopt;
            }
            return pdf::Rect{box->left * u, box->bottom * u, box->right * u, box->top * u};
        };
        a.boxes.push_back({in_points(info.media), in_points(info.crop), in_points(info.art),
                           in_points(info.trim), in_points(info.bleed)});
        // The size a viewer shows, by the engine's one rule for every tool: the crop box within the media
        // box (the media box when there is no crop box or that part of it is less than 1 pt wide), turned by
        // the page's rotation. The rotation is listed as it shows: 0, 90, 180 or 270.
        const double w = info.displayed.w;
        const double h = info.displayed.h;
        const int r = pdf::normalize_rotation(info.rotation);
        // Page 1 sets both ends of the ranges. Left at their initial 0, the minimums could never
        // rise to a real page's size.
        if (n == 1) {
            a.min_wd = a.max_wd = w;
            a.min_ht = a.max_ht = h;
        } else {
            // The sizes are compared exactly with page 1's, and a flag once set stays set. front()
            // needs page 1 in the vectors already, which is why the first page takes the other
            // branch.
            a.diff_size = a.diff_size || w != a.pg_w.front() || h != a.pg_h.front();
            a.diff_rot = a.diff_rot || r != a.pg_r.front();
            // Width and height are tracked apart: pages of 200 x 300 and 300 x 200 give a minimum
            // of 200 x 200 and a maximum of 300 x 300, sizes that neither page has.
            a.max_wd = std::max(a.max_wd, w);
            a.max_ht = std::max(a.max_ht, h);
            a.min_wd = std::min(a.min_wd, w);
            a.min_ht = std::min(a.min_ht, h);
        }
        a.pg_w.push_back(w);
        a.pg_h.push_back(h);
        a.pg_r.push_back(r);
        return true;
    });
    // Asked before the status, so that a reading ended by the caller is told as a stop and not as
    // an unreadable page.
    if (stopped) {
        return job_stopped();
    }
    if (const QString changed = input_read_message(read); !changed.isEmpty()) {
        return failure(changed);
    }
    if (!read.ok()) {
        // The pages before it were handed on.
        return failure(QStringLiteral("Unable to read page %1 of the PDF.").arg(a.pg_w.size() + 1));
    }
    return a;
}

job analysis_job(const QString& path, std::shared_ptr<pdf_analysis> out) {
    job j;
    j.inputs = QStringList{path};
    // Both captures are copies: the function may run after analysis_job has returned, and its
    // share of `out` keeps the target alive until then.
    j.run = [path, out](job_context& ctx) -> result<QString> {
        const auto input = ctx.open_input(path);
        if (!input) {
            return failure(input.message());
        }
        auto read = analyze_pages(ctx.document(), [&ctx] { return !ctx.cancelled(); });
        if (!read) {
            return failure(read.message());
        }
        *out = std::move(read).value();
        return QString();
    };
    return j;
}

QString pages_report(const pdf_analysis& a, const QString& unit) {
    if (a.pc < 1) {
        return {};
    }
    const QChar cr(13);
    // A page that no viewer can show is named below the sizes, after an empty line.
    const QString no_size = no_size_text(a);
    // With all pages alike the minimum equals the maximum, so one size and page 1's rotation speak
    // for the whole document.
    if (!a.diff_size && !a.diff_rot) {
        QString text = QStringLiteral("Page Size : ") + size_text(a.max_wd, a.max_ht, unit) + ' ' + unit +
                       QStringLiteral("     Rotation : ") + QString::number(a.pg_r.front()) + cr + cr +
                       QStringLiteral("Page Count : ") + QString::number(a.pc);
        if (!no_size.isEmpty()) {
            text += QString(cr) + cr + no_size;
        }
        return text;
    }
    QString text = QStringLiteral("Page Size - Min : ") + size_text(a.min_wd, a.min_ht, unit) + ' ' + unit +
                   QStringLiteral("     Max : ") + size_text(a.max_wd, a.max_ht, unit) + ' ' + unit + cr +
                   QStringLiteral("Page Count : ") + QString::number(a.pc);
    if (a.diff_rot) {
        text += QStringLiteral("     Different Page Orientation");
    }
    text += QString(cr) + cr + QStringLiteral("Page\tSize (") + unit + ')';
    if (a.diff_rot) {
        text += QStringLiteral(" & Orientation");
    }
    text += cr;
    for (int n = 1; n <= a.pc; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        text += QString::number(n) + QStringLiteral("\t\t") + size_text(a.pg_w[i], a.pg_h[i], unit);
        if (a.diff_rot) {
            text += '\t' + QString::number(a.pg_r[i]);
        }
        text += cr;
    }
    // Each table row has already ended its line, so one more CR makes the empty line; the short
    // report above needs two.
    if (!no_size.isEmpty()) {
        text += cr + no_size + cr;
    }
    return text;
}

result<std::vector<QStringList>> box_rows(const pdf_analysis& a, const QString& page_text,
                                          const QString& unit) {
    if (a.pc < 1) {
        return failure(QStringLiteral("No PDF has been analysed yet."));
    }
    int first = 1, last = a.pc;
    if (!page_text.isEmpty()) {
        const double n = std::trunc(read_number(page_text));
        // Checked while still a double, since a huge number would not fit the int it is converted
        // to below. The fraction is already cut off: 2.9 means page 2, and 0.5 becomes 0 and is
        // refused.
        if (n < 1 || n > a.pc) {
            return failure(QStringLiteral("There is no page %1 in this PDF: it has %2.")
                               .arg(plain_qtext(n),
                                    a.pc == 1 ? QStringLiteral("1 page") : QString::number(a.pc) + " pages"));
        }
        first = last = static_cast<int>(n);
    }
    const auto length = [&unit](double points) { return points_to_unit_text(points, unit); };
    std::vector<QStringList> rows;
    for (int n = first; n <= last; ++n) {
        const page_boxes& b = a.boxes[static_cast<std::size_t>(n - 1)];
        // The order here is the order of the rows in the table.
        const std::pair<const char*, const std::optional<pdf::Rect>*> named[] = {{"Media Box", &b.media},
                                                                                 {"Crop Box", &b.crop},
                                                                                 {"Art Box", &b.art},
                                                                                 {"Trim Box", &b.trim},
                                                                                 {"Bleed Box", &b.bleed}};
        for (const auto& [name, box] : named) {
            if (*box) {
                const pdf::Rect r = (*box)->normalized();
                rows.push_back({QLatin1String(name), QString::number(n), length(r.left), length(r.bottom),
                                length(r.width()), length(r.height())});
            }
        }
        // Closes the page's group, even when the page has no box or is the only one asked for.
        rows.push_back({});
    }
    return rows;
}

} // namespace mergix
