#include "generator/writers/pdf_writer.h"

#include "generator/run_layout.h"
#include "generator/writers/image_writer.h"
#include "generator/writers/writer_cells.h"
#include "pdf/document.h"
#include "pdf/folder_file.h"

#include <QFile>

namespace mergix::generator {

namespace {

void report(const writer_context& c, const QString& what) {
    if (c.report) {
        c.report(QStringLiteral("Card ") + QString::number(c.card) + QStringLiteral(" : PDF ") + what);
    }
}

// Places the page by the row's cells: the size from Width and Height (both 0: the page's own size), the
// anchor, the align code's first and last letters, the angle and a sheet row's own copies.
void place(draw_target& t, const writer_context& c, const placed_page& page, bool keep_proportions) {
    const double w = page.width, h = page.height;
    double W = abs_points(value_of(c.cell(col_max_wd)), c.unit);
    double H = abs_points(value_of(c.cell(col_leading)), c.unit);
    if (W == 0 && h > 0) {
        W = H / h * w;
    }
    if (H == 0 && w > 0) {
        H = W / w * h;
    }
    if (keep_proportions && W > 0 && H > 0 && w > 0 && h > 0) {
        const double t_h = W / w * h;
        if (t_h <= H) {
            H = t_h;
        } else {
            W = H / h * w;
        }
    }
    const double x = reference_x(field(c.cell(col_x), QStringLiteral("+"), 1), c.page_width, c.unit, true);
    const double y = reference_y(c.cell(col_y), c.page_height, c.unit, true);
    const QString align = c.cell(col_align);
    const QString first = align.left(1), last = align.right(1);
    double ox = same_text(first, QStringLiteral("C"))   ? -W / 2
                : same_text(first, QStringLiteral("R")) ? -W
                                                        : 0;
    double oy = same_text(last, QStringLiteral("C")) ? -H / 2 : same_text(last, QStringLiteral("T")) ? -H : 0;
    const repeat_steps steps = parse_repeat(c.cell(col_x), c.unit, step_sign::dropped);
    t.save_graphic_state();
    t.translate(x, y);
    const double angle = value_of(c.cell(col_angle));
    if (angle != 0) {
        t.rotate(angle);
    }
    for (int i = 0; i < steps.count; ++i) {
        t.place_template(page.tmpl, ox, oy, W, H);
        ox += steps.dx;
        oy += steps.dy;
    }
    t.restore_graphic_state();
}

// The file of a reference inside the template's folder and its page, imported; none (with its problem
// line) when the file is missing or the page cannot be read. The file is checked and read through one
// descriptor: another user who puts a link or another file at its name meanwhile changes nothing of what
// is placed. Why a file that is there is not taken follows "not found": " (it is a link, which is not
// followed)", " (it is not a regular file)"; why one that cannot be opened follows "cannot be placed".
std::optional<placed_page> page_of(const writer_context& c, const QString& reference) {
    const placed_pdf_key k = parse_placed_pdf_key(reference);
    const QString cannot_place =
        k.file + QStringLiteral(" page ") + QString::number(k.page) + QStringLiteral(" cannot be placed");
    if (!plain_file_name(k.file)) {
        report(c, k.file + QStringLiteral(" not found"));
        return std::nullopt;
    }
    const std::string folder = QFile::encodeName(c.image_folder).toStdString();
    const std::string name = QFile::encodeName(k.file).toStdString();
    const pdf::Result<pdf::FolderFile> opened =
        c.folder_file ? c.folder_file(folder, name) : pdf::FolderFile::open(folder, name);
    if (!opened.ok()) {
        const QString reason =
            QString::fromStdString(pdf::image_failure_reason(opened.status, opened.value.path()));
        const QString why = reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')');
        report(c, (opened.status.code == pdf::Code::file_not_found ? k.file + QStringLiteral(" not found")
                                                                   : cannot_place) +
                      why);
        return std::nullopt;
    }
    std::optional<placed_page> placed =
        c.placed_pdf_page ? c.placed_pdf_page(opened.value, k.page) : std::nullopt;
    if (!placed) {
        report(c, cannot_place);
    }
    return placed;
}

} // namespace

void write_var_pdf(draw_target& t, const writer_context& c) {
    const QString reference = literal_brackets(c.resolved(c.cell(col_text)));
    if (field(reference, QStringLiteral("."), 1).isEmpty()) {
        return;
    }
    if (const std::optional<placed_page> page = page_of(c, reference)) {
        place(t, c, *page, same_text(c.cell(col_font), QStringLiteral("Y")));
    }
}

void write_var_fpdf(draw_target& t, const writer_context& c) {
    // The page the cell names as written: the same for every record, imported when the run starts.
    const QString written = c.cell(col_text);
    if (written.trimmed().isEmpty()) {
        return;
    }
    if (const std::optional<placed_page> page = page_of(c, written)) {
        place(t, c, *page, false);
    }
}

} // namespace mergix::generator
