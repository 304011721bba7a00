/*
 * Enlarges the pages of the listed files, all but the last, by the single page of that last file
 * and writes one output per input. join_job works out the output names in advance and hands over a
 * closure; run_join imports the shared page once, then places the same template beside page after
 * page, output after output. Both take names from combine_output and join_suffix, so the announced
 * outputs and the written ones agree. The first failure ends the whole run, not only the file it
 * met.
 */
#include "pagetools/join.h"

#include "pagetools/combine_steps.h"

#include <QFileInfo>

namespace mergix {

using namespace combine_steps;

namespace {

const QString fail = QStringLiteral("Unable to join PDFs");

// Needs at least two files: the shared page comes from files.back(), and the closing message reads
// written.back(), which exists only once an output has been finished.
result<QString> run_join(job_context& ctx, join_side side, const QStringList& files) {
    pdf::Document& doc = ctx.document();
    prepare_import(doc);
    ctx.progress(0, 0, QStringLiteral("Reading PDF"));
    const QString joined_path = files.back();
    auto joined = ctx.open_input(joined_path);
    if (!joined) {
        return unable(fail, joined.message());
    }
    if (joined->pages != 1) {
        return failure(QStringLiteral("Last PDF should have only one page."));
    }
    // Import and size are taken while the last file is the input just opened. These calls carry
    // only a page number, so after the next open_input the same numbers mean pages of another
    // file.
    const auto joined_page = doc.import_page(1);
    const auto joined_size = doc.displayed_page_size(1);
    if (!joined_page || !joined_size) {
        return unable(fail,
                      engine_text(ctx, joined_page ? joined_size.status : joined_page.status, joined_path));
    }
    const pdf::Size j = joined_size.value;
    const QString merging = QStringLiteral("Merging PDFs");
    QStringList written;
    for (int row = 0; row + 1 < files.size(); ++row) {
        const QString& path = files[row];
        const QString out = combine_output(path, join_suffix(side));
        // The row counts as taken up even when its output turns out to be written already. For
        // a.pdf, b.pdf, a.pdf and last.pdf, the third row is marked and then skipped, because its
        // output name equals the first row's.
        ctx.mark_inputs(row + 1);
        if (written.contains(out)) {
            continue;
        }
        ctx.set_item(QFileInfo(path).fileName());
        auto in = ctx.open_input(path);
        if (!in) {
            return unable(fail, in.message());
        }
        if (auto st = ctx.outputs().start_pdf(doc, out); !st) {
            return unable(fail, st.message());
        }
        for (int p = 1; p <= in->pages; ++p) {
            ctx.progress(p, in->pages, merging);
            const auto page = doc.import_page(p);
            const auto size = doc.displayed_page_size(p);
            if (!page || !size) {
                return unable(fail, engine_text(ctx, page ? size.status : page.status, path));
            }
            const pdf::Size s = size.value;
            // Only the dimension along the join grows. A 600 x 800 page and a 100 x 800 joined
            // page give 700 x 800 for left and right, 600 x 1600 for top and bottom.
            const bool wide = side == join_side::left || side == join_side::right;
            pdf::Status st = doc.append_page();
            if (st) {
                st = doc.set_page_width(wide ? s.w + j.w : s.w);
            }
            if (st) {
                st = doc.set_page_height(wide ? s.h : s.h + j.h);
            }
            if (st) {
                // Positions count from the bottom left corner, so the part that lies left or below
                // goes to 0, 0 and the other is shifted by its size. With the sizes above, left
                // puts the input page at x = 100, and top puts the joined page at y = 800.
                switch (side) {
                case join_side::left:
                    st = doc.place_template(joined_page.value, 0, 0, j.w, j.h, pdf::Carry::annotations);
                    if (st) {
                        st = doc.place_template(page.value, j.w, 0, s.w, s.h, pdf::Carry::annotations);
                    }
                    break;
                case join_side::right:
                    st = doc.place_template(page.value, 0, 0, s.w, s.h, pdf::Carry::annotations);
                    if (st) {
                        st = doc.place_template(joined_page.value, s.w, 0, j.w, j.h, pdf::Carry::annotations);
                    }
                    break;
                case join_side::top:
                    st = doc.place_template(page.value, 0, 0, s.w, s.h, pdf::Carry::annotations);
                    if (st) {
                        st = doc.place_template(joined_page.value, 0, s.h, j.w, j.h, pdf::Carry::annotations);
                    }
                    break;
                case join_side::bottom:
                    st = doc.place_template(joined_page.value, 0, 0, j.w, j.h, pdf::Carry::annotations);
                    if (st) {
                        st = doc.place_template(page.value, 0, j.h, s.w, s.h, pdf::Carry::annotations);
                    }
                    break;
                }
            }
            if (st) {
                st = doc.label_as_import_page(p);
            }
            if (!st) {
                return unable(fail, engine_text(ctx, st, out));
            }
            if (ctx.cancelled()) {
                return job_stopped();
            }
        }
        // The file's own fields and form entries go in first: they keep their names and the form's /DA, and
        // the joined page's copies are the ones renamed.
        if (auto st = doc.close_import_file(in->file); !st) {
            return unable(fail, engine_text(ctx, st, path));
        }
        if (auto st = ctx.outputs().finish_pdf(doc); !st) {
            return unable(fail, st.message());
        }
        // Added only after finish_pdf has succeeded, so the closing message names a completed
        // output; of several it names the last.
        written << out;
    }
    return QStringLiteral("Joined PDF named ") + QFileInfo(written.back()).fileName() +
           QStringLiteral(" created.");
}

} // namespace

QString join_suffix(join_side side) {
    switch (side) {
    case join_side::left:
        return QStringLiteral("_Join_left.pdf");
    case join_side::right:
        return QStringLiteral("_Join_right.pdf");
    case join_side::top:
        return QStringLiteral("_Join_top.pdf");
    // Leaves the switch for the return below, which gives the function a value on every path.
    case join_side::bottom:
        break;
    }
    return QStringLiteral("_Join_bottom.pdf");
}

job join_job(const combine_settings& settings, const QStringList& files) {
    QStringList outs;
    for (qsizetype row = 0; row + 1 < files.size(); ++row) {
        outs << combine_output(files[row], join_suffix(settings.side));
    }
    const join_side side = settings.side;
    // Repeated names are dropped here just as run_join skips an output it has already written.
    outs = distinct(outs);
    // Side and files are captured by value, since the closure outlives this call and the settings
    // reference.
    return {files, outs, [side, files](job_context& ctx) { return run_join(ctx, side, files); }};
}

} // namespace mergix
