/*
 * Runs the n-up batch one file at a time. For each input the job opens the file, reads its page
 * sizes, starts the output, lets write_ups or write_turn append the sheets, then finishes the
 * output before going on. The writers take their positions from the layout functions, turn them
 * into a planned sheet and hand that to write_sheet, so no geometry is worked out here. A failure
 * at any step returns at once and ends the batch. Cancelling is polled before each file and each
 * sheet.
 */
#include "impose/ups_job.h"

#include "base/text_helpers.h"
#include "impose/impose_pages.h"
#include "impose/ups_layout.h"
#include "impose/ups_plan.h"
#include "impose/ups_writer.h"
#include "pdf/document.h"
#include "print/failure_words.h"

#include <QFileInfo>
#include <vector>

namespace mergix {

namespace {

// What one file's writer leaves for the batch's summary.
struct file_grid {
    // The grid of the last page laid out, without the turned copies of a mixed layout; only total
    // counts those too.
    int ocol = 0;
    int orow = 0;
    int total = 0;
};

// Shows the output's name without its folder, followed by the engine's reason.
failure sheet_failure(const QString& output, const pdf::Status& status) {
    return failure(QStringLiteral("Unable to write %1: %2")
                       .arg(QFileInfo(output).fileName(), status_words(status) + QLatin1Char('.')));
}

QString different_sizes(int a, int b) {
    return QStringLiteral("Pages %1 and %2 are of different sizes.").arg(a).arg(b);
}

// A file of a batch that its settings cannot lay out ends the batch: the message names it.
failure refused(const QString& name, const QString& message) {
    return failure(name + QStringLiteral(": ") + message);
}

// One file as n-up sheets: one sheet per page.
result<file_grid> write_ups(job_context& ctx, const ups_settings& s, const std::vector<ups_page>& pages,
                            const QString& name, const QString& output) {
    pdf::Document& doc = ctx.document();
    if (s.duplex) {
        // Pages pair up as 1 and 2, 3 and 4, and so on; k is the zero-based index of the second of
        // a pair, so k and k + 1 are their page numbers. With five pages, page 5 has no partner
        // and is not compared.
        for (std::size_t k = 1; k < pages.size(); k += 2) {
            if (!same_length(pages[k].w, pages[k - 1].w) || !same_length(pages[k].h, pages[k - 1].h)) {
                return refused(name, different_sizes(static_cast<int>(k), static_cast<int>(k + 1)));
            }
        }
    }
    const int n = static_cast<int>(pages.size());
    // An automatic sheet size is allowed here and comes from the last page, so all sheets of the
    // file share one size even when its pages differ.
    const ups_file_values file = read_file_values(s, pages.back(), true);
    const QString date = today_text();
    file_grid grid;
    ctx.progress(0, n, QStringLiteral("Laying out pages."));
    for (int i = 1; i <= n; ++i) {
        if (ctx.cancelled()) {
            return job_stopped();
        }
        ctx.progress(i, n);
        // Laid out afresh for each page, as pages of different sizes can give different grids on
        // the same sheet.
        const result<ups_layout> layout = layout_ups_page(s, file, pages[static_cast<std::size_t>(i - 1)]);
        if (!layout) {
            return refused(name, layout.message());
        }
        const ups_sheet sheet = plan_ups_sheet(s, file, *layout, {name, date, i, n});
        if (const pdf::Status st = write_sheet(doc, sheet, s.font); !st.ok()) {
            return sheet_failure(output, st);
        }
        // Overwritten on each pass, so the summary reports the grid of the last page.
        grid = {layout->ocol, layout->orow, layout->total};
    }
    return grid;
}

// One file as work-and-turn or work-and-tumble sheets: fronts and backs side by side.
result<file_grid> write_turn(job_context& ctx, const ups_settings& s, const std::vector<ups_page>& pages,
                             const QString& name, const QString& output, bool tumble) {
    const int n = static_cast<int>(pages.size());
    // Pages are used as front and back pairs, so an odd count would leave a front without its
    // back.
    if (n % 2 == 1) {
        return refused(name, QStringLiteral("Page count is not even."));
    }
    // Every page must match page 1, since one layout serves the whole file. The message can name
    // the neighbours i - 1 and i because the earlier pages have already matched page 1.
    for (int i = 2; i <= n; ++i) {
        const ups_page& p = pages[static_cast<std::size_t>(i - 1)];
        if (!same_length(p.w, pages.front().w) || !same_length(p.h, pages.front().h)) {
            return refused(name, different_sizes(i - 1, i));
        }
    }
    // The automatic sheet size is switched off here: the sheet and print area are the ones in the
    // settings.
    const ups_file_values file = read_file_values(s, pages.front(), false);
    const result<turn_layout> layout = layout_turn(s, file, pages.front(), n, tumble);
    if (!layout) {
        return refused(name, layout.message());
    }
    const int sheets = static_cast<int>(layout->sheets.size());
    const QString date = today_text();
    ctx.progress(0, sheets, QStringLiteral("Laying out pages."));
    for (int i = 0; i < sheets; ++i) {
        if (ctx.cancelled()) {
            return job_stopped();
        }
        ctx.progress(i + 1, sheets);
        // The plan takes the zero-based sheet index, while the sheet text and the progress count
        // from 1.
        const ups_sheet sheet = plan_turn_sheet(s, file, *layout, i, tumble, {name, date, i + 1, sheets});
        if (const pdf::Status st = write_sheet(ctx.document(), sheet, s.font); !st.ok()) {
            return sheet_failure(output, st);
        }
    }
    return file_grid{layout->ocol, layout->orow, layout->ocol * layout->orow};
}

} // namespace

job ups_job(const ups_settings& settings, const QStringList& files) {
    job j = per_file_job(files, ups_output);
    // Settings and file list are captured by value, so the job does not depend on the caller's
    // objects when it runs later.
    j.run = [settings, files](job_context& ctx) -> result<QString> {
        pdf::Document& doc = ctx.document();
        const ups_writer_kind kind = writer_kind(settings);
        file_grid last;
        for (const QString& file : files) {
            if (ctx.cancelled()) {
                return job_stopped();
            }
            const QString name = QFileInfo(file).fileName();
            const QString output = ups_output(file);
            ctx.set_item(name);
            ctx.progress(0, 0, QStringLiteral("Reading page sizes."));
            const result<pdf_input> input = ctx.open_input(file);
            if (!input) {
                return failure(input.message());
            }
            const result<std::vector<ups_page>> pages =
                read_shown_pages(doc, input->pages, name, [&ctx](int) { return !ctx.cancelled(); });
            if (!pages) {
                return failure(pages.message());
            }
            if (auto s = ctx.outputs().start_pdf(doc, output); !s) {
                return failure(s.message());
            }
            // Only the sheets kind goes to write_ups; the other kinds share write_turn and differ
            // in the tumble flag.
            const result<file_grid> grid =
                kind == ups_writer_kind::sheets
                    ? write_ups(ctx, settings, *pages, name, output)
                    : write_turn(ctx, settings, *pages, name, output, kind == ups_writer_kind::tumble);
            if (!grid) {
                return failure(grid.message());
            }
            ctx.progress(0, 0,
                         kind == ups_writer_kind::tumble ? QStringLiteral("Writing PDF")
                                                         : QStringLiteral("Writing PDF."));
            if (auto s = ctx.outputs().finish_pdf(doc); !s) {
                return failure(s.message());
            }
            // Done after finish_pdf, so the input stays open as long as its output is being
            // written. The status is dropped on purpose: failing to close does not fail the batch.
            static_cast<void>(doc.close_import_file(input->file));
            if (auto s = ctx.finish_item(); !s) {
                return failure(s.message());
            }
            last = *grid;
        }
        if (files.size() > 1) {
            return QString::number(files.size()) + QStringLiteral(" files vorozad.");
        }
        // value(0) yields an empty name for an empty list, where indexing would be out of range.
        const QString out = QFileInfo(ups_output(files.value(0))).fileName();
        // Work and turn and work and tumble ignore the mixed setting, so they report columns and
        // rows even when it is on.
        if (settings.mixed && kind == ups_writer_kind::sheets) {
            return out + QStringLiteral(" file created with ") + QString::number(last.total) +
                   QStringLiteral(" cards.");
        }
        return out + QStringLiteral(" file created with ") + QString::number(last.ocol) +
               QStringLiteral(" columns and ") + QString::number(last.orow) + QStringLiteral(" rows.");
    };
    return j;
}

} // namespace mergix
