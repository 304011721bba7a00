/*
 * Turns the typed width, height and page count into a job that writes a PDF of empty pages, and
 * measures the first page of an existing PDF for the same size fields. The early check and the job
 * both go through one parser, so a message shown beforehand and the job's own refusal agree. The
 * job keeps copies of its settings, parses them when it runs, then starts the output, appends and
 * sizes the pages one at a time and finishes the file.
 */
#include "pagetools/blank_pdf.h"

#include "base/measure_text.h"
#include "base/number_text.h"
#include "base/page_list.h"
#include "base/units.h"
#include "pagetools/page_tool_job.h"
#include "pdf/document.h"

#include <QFileInfo>
#include <utility>

namespace mergix {

namespace {

struct blank_pdf_pages {
    double width = 0;
    double height = 0;
    int count = 0;
};

// The page size and count the fields give, or the message that says what is wrong with them.
result<blank_pdf_pages> read_pages(const blank_pdf_settings& settings) {
    // Both texts must pass length_refusal before the conversion below, which takes .value from
    // read_length_text without testing it.
    for (const auto& [caption, text] : {std::pair{QStringLiteral("Width"), settings.width},
                                        std::pair{QStringLiteral("Height"), settings.height}}) {
        if (const QString refusal = length_refusal(caption, text, settings.unit); !refusal.isEmpty()) {
            return failure(refusal);
        }
    }
    const auto side = [&settings](const QString& text) {
        return read_number(to_points_abs_text(read_length_text(text, settings.unit).value, settings.unit));
    };
    const double w = side(settings.width);
    const double h = side(settings.height);
    // The negated comparisons refuse NaN as well as 0.
    if (!(w > 0) || !(h > 0)) {
        return failure(QStringLiteral("Please enter a page width and height greater than 0."));
    }
    // The limit is kept in points but shown in the user's unit: in mm the message gives 5080
    // rather than 14400.
    if (w > max_page_side || h > max_page_side) {
        return failure(QStringLiteral("Please enter a page width and height of at most %1 %2.")
                           .arg(fixed_qtext(points_to_unit(max_page_side, settings.unit)), settings.unit));
    }
    const double count = read_number(settings.pages);
    if (!(count >= 1)) {
        return failure(QStringLiteral("Please enter a number of pages of at least 1."));
    }
    // The count is still a double, so the bound is the limit plus one: a value such as the limit
    // plus 0.5 passes here and is left to whole_int.
    if (count >= range_page_limit + 1) {
        return failure(QStringLiteral("Please enter at most %1 pages.").arg(range_page_limit));
    }
    return blank_pdf_pages{w, h, whole_int(count)};
}

} // namespace

QString blank_pdf_refusal(const blank_pdf_settings& settings) {
    const auto pages = read_pages(settings);
    return pages ? QString() : pages.message();
}

job blank_pdf_job(const blank_pdf_settings& settings, const QString& out) {
    job j;
    j.outputs << out;
    // Settings and path are captured by value, because the job may run after the caller's
    // temporaries are gone.
    j.run = [settings, out](job_context& ctx) -> result<QString> {
        const auto read = read_pages(settings);
        if (!read) {
            return failure(read.message());
        }
        const double w = read->width;
        const double h = read->height;
        pdf::Document& doc = ctx.document();
        if (auto s = ctx.outputs().start_pdf(doc, out); !s) {
            return failure(s.message());
        }
        const int pages = read->count;
        for (int p = 1; p <= pages; ++p) {
            if (ctx.cancelled()) {
                return job_stopped();
            }
            ctx.progress(p - 1, pages);
            pdf::Status s = doc.append_page();
            // Each call runs only if the one before succeeded, so s holds the first failure and
            // one test below covers all four. The setters take no page number and therefore follow
            // append_page directly.
            if (s.ok())
                s = doc.set_color_space(pdf::device_space::cmyk);
            if (s.ok())
                s = doc.set_page_width(w);
            if (s.ok())
                s = doc.set_page_height(h);
            if (!s.ok()) {
                ctx.outputs().abandon_pdf(doc);
                return failure(engine_message(s, out));
            }
        }
        if (auto s = ctx.outputs().finish_pdf(doc); !s) {
            return failure(s.message());
        }
        return QStringLiteral("PDF ") + QFileInfo(out).fileName() + QStringLiteral(" file created.");
    };
    return j;
}

QString with_pdf_suffix(const QString& name) {
    return name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".pdf");
}

result<measured_size> first_page_size(const QString& path, const QString& unit) {
    // A document of its own keeps the measuring apart from any document a job has open.
    pdf::Document doc;
    const auto in = open_pdf_input(doc, path);
    if (!in) {
        return failure(in.message());
    }
    const auto size = doc.displayed_page_size(1);
    if (!size.ok()) {
        return failure(
            QStringLiteral("Unable to read %1: the file is damaged.").arg(QFileInfo(path).fileName()));
    }
    // Returned as text in the unit, ready for the fields: 595.28 points wide gives 210.00 in mm.
    return measured_size{fixed_qtext(points_to_unit(size.value.w, unit)),
                         fixed_qtext(points_to_unit(size.value.h, unit))};
}

} // namespace mergix
