/*
 * Joins several PDFs by placing page j of each file on one output page j, in a row or in a column.
 * attach_job fixes the output path and wraps run_attach, which does the work in two passes over
 * the opened files. The first pass measures page 1 of each file to fix the cells, the output page
 * size and the page count; the second builds the output pages. Both passes share the job's one
 * document, whose page calls act on the import file reopened last, so reopen_import_file comes
 * before them each time.
 */
#include "pagetools/attach.h"

#include "base/measure_text.h"
#include "base/number_text.h"
#include "base/units.h"
#include "pagetools/combine_steps.h"

#include <QFileInfo>
#include <algorithm>

namespace mergix {

using namespace combine_steps;

namespace {

// Opening words of the failures reported here, also handed to open_all for its own.
const QString fail = QStringLiteral("Unable to join PDFs");

result<QString> run_attach(job_context& ctx, const combine_settings& s, const QStringList& files,
                           const QString& out) {
    // The gutter is checked before any file is opened, so a refused length costs no work.
    if (const QString refusal = length_refusal(QStringLiteral("Gutter"), s.gutter, s.unit);
        !refusal.isEmpty()) {
        return unable(fail, refusal);
    }
    pdf::Document& doc = ctx.document();
    auto all = open_all(ctx, files, fail);
    if (!all) {
        return failure(all.message());
    }
    const QString joining = QStringLiteral("Joining PDFs");
    ctx.progress(0, 0, joining);
    // The typed gutter is read in its unit and turned into points, the measure the page sizes are
    // added up in.
    const double gutter = read_number(to_points_text(read_length_text(s.gutter, s.unit).value, s.unit));
    // Each file's cell is the shown size of its first page.
    std::vector<pdf::Size> slot_sizes;
    // The longest file sets the number of output pages: files of 3 and 5 pages give 5.
    int pages = 0;
    double width = 0;
    double height = 0;
    for (const opened& o : all.value()) {
        if (auto st = doc.reopen_import_file(o.file); !st) {
            return unable(fail, engine_text(ctx, st, o.path));
        }
        const auto size = doc.displayed_page_size(1);
        if (!size) {
            return unable(fail, engine_text(ctx, size.status, o.path));
        }
        slot_sizes.push_back(size.value);
        pages = std::max(pages, o.pages);
        // Sizes add up along the joining direction and the largest counts across it. Horizontally,
        // cells 600 by 800 and 400 by 900 with a gutter of 10 give a page 1010 wide and 900 high.
        if (s.horizontal) {
            width += size.value.w;
            height = std::max(height, size.value.h);
        } else {
            height += size.value.h;
            width = std::max(width, size.value.w);
        }
    }
    const auto count = static_cast<int>(slot_sizes.size());
    (s.horizontal ? width : height) += (count - 1) * gutter;
    // Tested before start_pdf, so that an impossible page size begins no output.
    if (width <= 0 || height <= 0) {
        return unable(fail, QStringLiteral("the gutter leaves no room for the pages."));
    }
    if (auto st = ctx.outputs().start_pdf(doc, out); !st) {
        return unable(fail, st.message());
    }
    // The first cell lies at the left (horizontal) or at the bottom (vertical); the first listed file's
    // page goes there horizontally, and at the top vertically, unless the order is reversed.
    bool reversed = s.reverse;
    for (int j = 1; j <= pages; ++j) {
        ctx.progress(j, pages, joining);
        // Each step runs only if the one before it succeeded, so st holds the first failure.
        pdf::Status st = doc.append_page();
        if (st) {
            st = doc.set_page_width(width);
        }
        if (st) {
            st = doc.set_page_height(height);
        }
        if (!st) {
            return unable(fail, engine_text(ctx, st, out));
        }
        // Cells are filled upwards or rightwards from the origin, so a vertical join in list order
        // has to run through the files backwards. With three files, not reversed, vertical placing
        // takes 2, 1, 0 and leaves file 0 on top; horizontal placing takes 0, 1, 2.
        const bool forward = reversed != s.horizontal;
        double x = 0;
        double y = 0;
        for (int k = 0; k < count; ++k) {
            const int i = forward ? k : count - 1 - k;
            const opened& o = all->at(static_cast<std::size_t>(i));
            const pdf::Size cell = slot_sizes[static_cast<std::size_t>(i)];
            // A file that has run out of pages leaves its cell empty. The position still moves on
            // by that cell and the gutter, so the other files keep their places.
            if (o.pages >= j) {
                if (auto rs = doc.reopen_import_file(o.file); !rs) {
                    return unable(fail, engine_text(ctx, rs, o.path));
                }
                const auto page = doc.import_page(j);
                const auto size = doc.displayed_page_size(j);
                if (!page || !size) {
                    return unable(fail, engine_text(ctx, page ? size.status : page.status, o.path));
                }
                // A page of another size than its file's first keeps its proportions: scaled alike both
                // ways to fit the cell, and centred in it.
                const pdf::Size shown = size.value;
                // This k is the scale and hides the loop's k inside the block. A page 300 by 200
                // in a cell 600 by 800 gets min(2, 4) = 2, becomes 600 by 400 and sits 200 above
                // the cell's bottom. A page without width or height gets 1, which avoids a
                // division by zero.
                const double k =
                    shown.w > 0 && shown.h > 0 ? std::min(cell.w / shown.w, cell.h / shown.h) : 1;
                const double w = shown.w * k;
                const double h = shown.h * k;
                if (auto ps = doc.place_template(page.value, x + (cell.w - w) / 2, y + (cell.h - h) / 2, w, h,
                                                 pdf::Carry::annotations);
                    !ps) {
                    return unable(fail, engine_text(ctx, ps, out));
                }
            }
            (s.horizontal ? x : y) += (s.horizontal ? cell.w : cell.h) + gutter;
        }
        // The page keeps the label of the first listed file's page it shows.
        for (const opened& o : all.value()) {
            if (o.pages >= j) {
                // The search goes in list order whatever the placing order, so reversing does not
                // change the label. The file is reopened because the placing loop may have left
                // another one current.
                st = doc.reopen_import_file(o.file);
                if (st) {
                    st = doc.label_as_import_page(j);
                }
                if (!st) {
                    return unable(fail, engine_text(ctx, st, o.path));
                }
                break;
            }
        }
        // Flipped after each page: page 1 follows the reverse setting, page 2 its opposite, page 3
        // the setting again.
        if (s.alternate) {
            reversed = !reversed;
        }
        if (ctx.cancelled()) {
            return job_stopped();
        }
    }
    if (auto st = ctx.outputs().finish_pdf(doc); !st) {
        return unable(fail, st.message());
    }
    // The inputs are closed once the output is finished; a failing close still makes the whole job
    // report a failure.
    for (const opened& o : all.value()) {
        if (auto st = doc.close_import_file(o.file); !st) {
            return unable(fail, engine_text(ctx, st, o.path));
        }
    }
    return QStringLiteral("Joined PDF named ") + QFileInfo(out).fileName() + QStringLiteral(" created.");
}

} // namespace

// Needs at least one file, since the output is named after the first. The path is worked out once,
// so the output the job declares and the one it writes are the same; the settings and the list are
// captured by value because the job runs after this call returns.
job attach_job(const combine_settings& settings, const QStringList& files) {
    const QString out = combine_output(files.front(), settings.horizontal ? QStringLiteral("_Join_Hor.pdf")
                                                                          : QStringLiteral("_Join_Ver.pdf"));
    return {files, {out}, [settings, files, out](job_context& ctx) {
                return run_attach(ctx, settings, files, out);
            }};
}

} // namespace mergix
