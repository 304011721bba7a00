#include "pagetools/blank_page.h"

#include "base/number_text.h"
#include "base/page_list.h"
#include "base/page_list_text.h"
#include "pagetools/page_tool_job.h"
#include "pdf/document.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>
#include <vector>

namespace mergix {

QString blank_page_output(const QString& input) {
    return page_output(input, QStringLiteral("_blank.pdf"));
}

namespace {

// A count of pages: the whole part of the field's number, none when it is not above 0.
int count_of(const QString& text) {
    const double value = read_number(text);
    return value > 0 ? whole_int(value) : 0;
}

// What the page loops end with when the job is being stopped; the job then returns job_stopped().
pdf::Status stopped_status() {
    return {pdf::Code::invalid_argument, "stopped"};
}

// The boxes of a page as it shows them: turned clockwise by its /Rotate about its media box, whose
// lower-left corner lands on (0, 0), and in points.
std::vector<std::pair<pdf::Box, pdf::Rect>> shown_boxes(const pdf::Document::PageInfo& page) {
    const pdf::Rect m = page.media->normalized();
    pdf::Matrix turn{1, 0, 0, 1, -m.left, -m.bottom};
    switch (pdf::normalize_rotation(page.rotation)) {
    case 90:
        turn = {0, -1, 1, 0, -m.bottom, m.right};
        break;
    case 180:
        turn = {-1, 0, 0, -1, m.right, m.top};
        break;
    case 270:
        turn = {0, 1, -1, 0, m.top, -m.left};
        break;
    default:
        break;
    }
    const auto shown = [&](const pdf::Rect& r) {
        const double x0 = turn.a * r.left + turn.c * r.bottom + turn.e,
                     y0 = turn.b * r.left + turn.d * r.bottom + turn.f;
        const double x1 = turn.a * r.right + turn.c * r.top + turn.e,
                     y1 = turn.b * r.right + turn.d * r.top + turn.f;
        const double u = page.user_unit;
        return pdf::Rect{u * std::min(x0, x1), u * std::min(y0, y1), u * std::max(x0, x1),
                         u * std::max(y0, y1)};
    };
    std::vector<std::pair<pdf::Box, pdf::Rect>> boxes{{pdf::Box::media, shown(m)}};
    for (const auto& [box, rect] :
         {std::pair{pdf::Box::crop, page.crop}, std::pair{pdf::Box::bleed, page.bleed},
          std::pair{pdf::Box::trim, page.trim}, std::pair{pdf::Box::art, page.art}}) {
        if (rect) {
            boxes.emplace_back(box, shown(*rect));
        }
    }
    return boxes;
}

// `count` blank pages beside page `neighbour` of the input: `size` big, or, where that page carries a trim
// or bleed box (as a PDF/X file's pages do, each with a trim box), with its boxes as it shows them, so that
// the blank stands on a press sheet as its neighbour does.
pdf::Status add_blanks(job_context& ctx, const pdf_input& in, int count, pdf::Size size, int neighbour) {
    pdf::Document& doc = ctx.document();
    if (count <= 0) {
        return {};
    }
    std::vector<std::pair<pdf::Box, pdf::Rect>> boxes;
    pdf::Status s = doc.reopen_import_file(in.file);
    if (s.ok()) {
        s = doc.read_page_info(neighbour, neighbour, [&](int, const pdf::Document::PageInfo& page) {
            if (page.trim || page.bleed) {
                boxes = shown_boxes(page);
            }
            return true;
        });
    }
    if (!s.ok()) {
        return s;
    }
    if (boxes.empty()) {
        boxes = {{pdf::Box::media, {0, 0, size.w, size.h}}, {pdf::Box::crop, {0, 0, size.w, size.h}}};
    }
    for (int i = 0; i < count; ++i) {
        if (ctx.cancelled()) {
            return stopped_status();
        }
        s = doc.append_page();
        if (s.ok())
            s = doc.set_color_space(pdf::device_space::cmyk);
        for (std::size_t b = 0; b < boxes.size() && s.ok(); ++b) {
            s = doc.set_page_box(boxes[b].first, boxes[b].second);
        }
        if (!s.ok()) {
            return s;
        }
    }
    return {};
}

pdf::Status import_page(job_context& ctx, const pdf_input& in, int page) {
    if (ctx.cancelled()) {
        return stopped_status();
    }
    pdf::Status s = ctx.document().reopen_import_file(in.file);
    return s.ok() ? ctx.document().import_pdf_page(page) : s;
}

// The pages of one output. Fails with the message of a failed engine call.
pdf::Status fill(job_context& ctx, const blank_page_settings& settings, const pdf_input& in, pdf::Size size) {
    pdf::Document& doc = ctx.document();
    const int n = in.pages;
    pdf::Status s = add_blanks(ctx, in, count_of(settings.fblanks), size, 1);
    if (!s.ok())
        return s;
    if (const int after = count_of(settings.ablanks); after > 0) {
        const QString listed = page_list_pages(settings.pg_after, n);
        for (int p = 1; p <= n && s.ok(); ++p) {
            s = import_page(ctx, in, p);
            if (s.ok() && listed.contains(QLatin1Char(',') + QString::number(p) + QLatin1Char(','))) {
                s = add_blanks(ctx, in, after, size, p);
            }
        }
    } else if (const int every = count_of(settings.vblanks); every > 0) {
        const int group = count_of(settings.vpage);
        for (int p = 1; p <= n && s.ok();) {
            for (int i = 0; i < group && p <= n && s.ok(); ++i, ++p) {
                s = import_page(ctx, in, p);
            }
            if (s.ok())
                s = add_blanks(ctx, in, every, size, p - 1);
        }
    } else {
        s = doc.reopen_import_file(in.file);
        if (s.ok())
            s = doc.import_pdf_file(doc.page_count() + 1);
    }
    if (!s.ok())
        return s;
    s = add_blanks(ctx, in, count_of(settings.lblanks), size, n);
    if (!s.ok())
        return s;
    // The output's page count is made a multiple: the blank pages the other rules added count too.
    if (const int m = count_of(settings.mblanks); m > 0 && doc.page_count() % m > 0) {
        s = add_blanks(ctx, in, m - doc.page_count() % m, size, n);
    }
    return s;
}

} // namespace

job blank_page_job(const blank_page_settings& settings, const QStringList& files) {
    job j = per_file_job(files, blank_page_output);
    j.run = [settings, files](job_context& ctx) -> result<QString> {
        // A group of no pages would never end.
        if (count_of(settings.vblanks) > 0 && count_of(settings.vpage) < 1) {
            return failure(QStringLiteral("Please enter the number of pages after which blank pages go."));
        }
        // A slip of the finger must not write millions of pages.
        for (const QString* field : {&settings.fblanks, &settings.lblanks, &settings.ablanks,
                                     &settings.vblanks, &settings.mblanks}) {
            if (count_of(*field) > range_page_limit) {
                return failure(QStringLiteral("Please enter at most %1 blank pages.").arg(range_page_limit));
            }
        }
        pdf::Document& doc = ctx.document();
        doc.set_import_flags(pdf::import_everything | pdf::import_as_page);
        QStringList written;
        for (const QString& file : files) {
            if (ctx.cancelled()) {
                return job_stopped();
            }
            ctx.set_item(QFileInfo(file).fileName());
            const auto in = ctx.open_input(file);
            if (!in) {
                ctx.tell(in.message());
                continue;
            }
            const double group = read_number(settings.vpage);
            if (group > 0 && whole_int(group) != 0 && in->pages % whole_int(group) != 0) {
                // Ends the batch: the files written before stay, and nothing is opened.
                return failure(QStringLiteral("Number of pages not multiples of ") + settings.vpage);
            }
            const auto size = doc.displayed_page_size(in->pages);
            const QString out = blank_page_output(file);
            pdf::Status status = size.status;
            result<void> done;
            if (status.ok() && !(size.value.w > 0 && size.value.h > 0)) {
                // The blank pages take the last page's size: a page of none gives them none to take.
                ctx.tell(
                    QStringLiteral("Unable to add blank pages to %1: its last page, page %2, has no size.")
                        .arg(QFileInfo(file).fileName())
                        .arg(in->pages));
                static_cast<void>(doc.free_pdf());
                continue;
            }
            if (status.ok()) {
                done = ctx.outputs().start_pdf(doc, out);
                if (done) {
                    status = fill(ctx, settings, in.value(), size.value);
                    if (status.ok()) {
                        done = ctx.outputs().finish_pdf(doc);
                    } else {
                        ctx.outputs().abandon_pdf(doc);
                    }
                }
            }
            if (!status.ok()) {
                done = failure(engine_message(status, out));
            }
            if (done) {
                done = ctx.finish_item();
            }
            if (done) {
                written << out;
            } else {
                ctx.discard_unfinished();
                ctx.tell(done.message());
            }
            static_cast<void>(doc.free_pdf());
        }
        if (ctx.cancelled()) {
            return job_stopped();
        }
        if (written.isEmpty()) {
            return failure(QString());
        }
        if (written.size() == 1) {
            return QFileInfo(written.first()).fileName() + QStringLiteral(" file created with blank pages.");
        }
        return QString::number(written.size()) + QStringLiteral(" files created with blank pages.");
    };
    return j;
}

} // namespace mergix
