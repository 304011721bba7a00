/*
 * Lays pages of one PDF over or under the pages of others. place_job works out the output names in
 * advance and wraps run_place, which checks the settings, opens all the files and takes the last
 * as the one to place. Each output page is then built from two imported templates, the target's
 * page and the placed page, drawn in the order that puts the right one in front. The engine reads
 * from one current import file at a time, so the code switches between target and placed file
 * within each page.
 */
#include "pagetools/place.h"

#include "base/measure_text.h"
#include "base/number_text.h"
#include "base/page_list_text.h"
#include "base/units.h"
#include "pagetools/combine_steps.h"

#include <QFileInfo>
#include <algorithm>

namespace mergix {

using namespace combine_steps;

namespace {

const QString fail = QStringLiteral("Unable to place PDFs");

// Empty text passes because anchor reads it as the centre.
bool is_number_or_empty(const QString& text) {
    const QString t = text.trimmed();
    bool ok = t.isEmpty();
    if (!ok) {
        static_cast<void>(t.toDouble(&ok));
    }
    return ok;
}

// The anchor on a page `extent` long: empty centres, a leading "-" measures back from the far edge.
double anchor(const QString& text, double extent, const QString& unit) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return extent / 2;
    }
    const double v = read_number(to_points_text(read_length_text(t, unit).value, unit));
    // On a page 600 points wide, "50" gives 50, "-50" gives 550 and empty text gives 300. The sign
    // is taken from the text, not from the value, so "-0" means the far edge itself.
    return t.startsWith(QLatin1Char('-')) ? extent + v : v;
}

// The placed page's lower-left corner for the alignment words ("Left Bottom" ... "Right Top").
pdf::Size corner(const QString& align, double ax, double ay, double w, double h) {
    // The anchor is the point where the named corner or centre of the placed page lands, with y
    // growing upwards. For "Right Top" at (600, 800) and a placed page of 100 by 50, the
    // lower-left corner is (500, 750). Left and Bottom need no shift, and a word not recognized is
    // treated like them.
    const QString across = align.section(QLatin1Char(' '), 0, 0);
    const QString up = align.section(QLatin1Char(' '), 1, 1);
    double x = ax;
    double y = ay;
    if (across == QLatin1String("Centre")) {
        x -= w / 2;
    } else if (across == QLatin1String("Right")) {
        x -= w;
    }
    if (up == QLatin1String("Centre")) {
        y -= h / 2;
    } else if (up == QLatin1String("Top")) {
        y -= h;
    }
    return {x, y};
}

// The membership text of `list` for a target of `pages` pages, or a refusal when an entry is not an output
// page from 1 to `count`.
result<QString> listed_pages(const QString& list, int pages, int count) {
    // The list is expanded against the target's own pages, but entries are checked against the
    // output's count. With a target of 3 pages and a placed file of 5, page 5 is accepted and page
    // 6 refused.
    const QString membership = page_list_pages(list, pages);
    for (const QString& item : membership.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int page = item.toInt(&ok);
        if (!ok || page < 1 || page > count) {
            return failure(QStringLiteral("Invalid page numbers."));
        }
    }
    return membership;
}

result<QString> run_place(job_context& ctx, const combine_settings& s, const QStringList& files) {
    const double scale = read_number(s.scale) / 100;
    // Written as a negation so that a value that is not a number is refused along with zero and
    // negative scales.
    if (!(scale > 0)) {
        return unable(fail, QStringLiteral("the scale should be more than 0 %."));
    }
    if (!is_number_or_empty(s.plx) || !is_number_or_empty(s.ply)) {
        return unable(fail, QStringLiteral("the position should be a number, or empty to centre."));
    }
    for (const auto& [caption, text] :
         {std::pair{QStringLiteral("Place X"), s.plx}, std::pair{QStringLiteral("Place Y"), s.ply}}) {
        if (const QString refusal = length_refusal(caption, text, s.unit); !refusal.isEmpty()) {
            return unable(fail, refusal);
        }
    }
    pdf::Document& doc = ctx.document();
    auto all = open_all(ctx, files, fail);
    if (!all) {
        return failure(all.message());
    }
    const opened& placed = all->back();
    const QString merging = QStringLiteral("Merging PDFs");
    QStringList written;
    // Stops before the last file, which is the one being placed and gets no output of its own.
    for (std::size_t row = 0; row + 1 < all->size(); ++row) {
        const opened& target = all->at(row);
        const QString out = combine_output(target.path, QStringLiteral("_Placed.pdf"));
        ctx.mark_inputs(static_cast<int>(row) + 1);
        // Rows that lead to the same output name, such as one file listed twice, are written once;
        // the first row wins.
        if (written.contains(out)) {
            continue;
        }
        ctx.set_item(QFileInfo(target.path).fileName());
        const int n = target.pages;
        const int q = placed.pages;
        const int total = std::max(n, q);
        const auto listed = listed_pages(s.pages, n, total);
        if (!listed) {
            return unable(fail, listed.message());
        }
        const QString& membership = listed.value();
        if (auto st = ctx.outputs().start_pdf(doc, out); !st) {
            return unable(fail, st.message());
        }
        // Counts the listed pages done so far in this target, not the output pages. With 2 placed
        // pages and 1, 3 and 5 listed, those get placed pages 1, 2 and 1.
        int next_placed = 0;
        for (int l = 1; l <= total; ++l) {
            ctx.progress(l, total, merging);
            // A target shorter than the output starts over: with 3 pages, output page 4 shows page
            // 1 again.
            const int t = (l - 1) % n + 1;
            const int p = next_placed % q + 1;
            if (auto st = doc.reopen_import_file(target.file); !st) {
                return unable(fail, engine_text(ctx, st, target.path));
            }
            const auto page = doc.import_page(t);
            const auto size = doc.displayed_page_size(t);
            if (!page || !size) {
                return unable(fail, engine_text(ctx, page ? size.status : page.status, target.path));
            }
            // The target's template and size have to be fetched before this switch, since page
            // numbers refer to the current import file.
            if (auto st = doc.reopen_import_file(placed.file); !st) {
                return unable(fail, engine_text(ctx, st, placed.path));
            }
            const auto over = doc.import_page(p);
            const auto over_size = doc.displayed_page_size(p);
            if (!over || !over_size) {
                return unable(fail, engine_text(ctx, over ? over_size.status : over.status, placed.path));
            }
            const pdf::Size page_size = size.value;
            const double pw = over_size.value.w * scale;
            const double ph = over_size.value.h * scale;
            // The anchor is worked out for each page from its own shown size, so centred and
            // far-edge positions follow targets with mixed page sizes.
            const pdf::Size at = corner(s.align, anchor(s.plx, page_size.w, s.unit),
                                        anchor(s.ply, page_size.h, s.unit), pw, ph);
            // The commas on both sides keep page 1 from matching inside 11 or 21.
            const bool is_listed =
                membership.contains(QLatin1Char(',') + QString::number(l) + QLatin1Char(','));
            // From here each step runs only if the one before succeeded, so st carries the first
            // failure down to the single check below.
            pdf::Status st = doc.append_page();
            if (st) {
                st = doc.set_page_width(page_size.w);
            }
            if (st) {
                st = doc.set_page_height(page_size.h);
            }
            // What is drawn first lies behind, so a background page goes in before the target's
            // page and a foreground page after it.
            if (st && is_listed && !s.foreground) {
                st = doc.place_template(over.value, at.w, at.h, pw, ph, pdf::Carry::annotations);
            }
            if (st) {
                st = doc.place_template(page.value, 0, 0, page_size.w, page_size.h, pdf::Carry::annotations);
            }
            if (st && is_listed && s.foreground) {
                st = doc.place_template(over.value, at.w, at.h, pw, ph, pdf::Carry::annotations);
            }
            // The page keeps the label of the target's page it shows.
            if (st) {
                // The placed file is still the current import file at this point, and the label
                // has to come from the target.
                st = doc.reopen_import_file(target.file);
            }
            if (st) {
                st = doc.label_as_import_page(t);
            }
            if (!st) {
                return unable(fail, engine_text(ctx, st, out));
            }
            if (is_listed) {
                ++next_placed;
            }
            // A stop takes effect between pages, before finish_pdf, so the current output is left
            // unfinished while those of earlier targets are already complete.
            if (ctx.cancelled()) {
                return job_stopped();
            }
        }
        if (auto st = ctx.outputs().finish_pdf(doc); !st) {
            return unable(fail, st.message());
        }
        written << out;
    }
    // Closed only after the last target, because the placed file is read again for each one.
    for (const opened& o : all.value()) {
        if (auto st = doc.close_import_file(o.file); !st) {
            return unable(fail, engine_text(ctx, st, o.path));
        }
    }
    return QStringLiteral("Placed PDF named ") + QFileInfo(written.back()).fileName() +
           QStringLiteral(" created.");
}

} // namespace

job place_job(const combine_settings& settings, const QStringList& files) {
    QStringList outs;
    // Must name the outputs just as run_place does, and distinct matches its skipping of repeated
    // names. With fewer than two files the list stays empty.
    for (qsizetype row = 0; row + 1 < files.size(); ++row) {
        outs << combine_output(files[row], QStringLiteral("_Placed.pdf"));
    }
    outs = distinct(outs);
    // The settings and files are captured by value, so the job does not depend on the caller's
    // objects still existing when it runs.
    return {files, outs, [settings, files](job_context& ctx) { return run_place(ctx, settings, files); }};
}

} // namespace mergix
