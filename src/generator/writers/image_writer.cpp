/*
 * Draws the picture a row names, once per repeat step. The name is resolved and checked, the file
 * opened and its header read, and the size, alignment and colours are worked out before the target
 * is touched. A failure up to that point therefore leaves the graphics state as it was. Each copy
 * is then clipped, painted and outlined inside its own saved state.
 */
#include "generator/writers/image_writer.h"

#include "generator/writers/paint_colour.h"
#include "generator/writers/writer_cells.h"
#include "pdf/document.h"
#include "pdf/folder_file.h"
#include "print/failure_words.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace mergix::generator {

// Refuses separators of either kind on every platform. "." and ".." are compared with the whole
// name, so "a..b.jpg" passes.
bool plain_file_name(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QStringLiteral("..") && name != QStringLiteral(".") && !QDir::isAbsolutePath(name);
}

namespace {

double round2(double v) {
    return std::round(v * 100) / 100;
}

// "Failed to import image : x.jpg", and for a kind of picture that is not read, which it is:
// " (WebP is not read)"; for a picture whose read failed, " (the disk could not be read)".
QString import_failure(const QString& name, const pdf::Status& status, const std::string& file) {
    // Other codes get the bare line. That includes a header that was read without error but gave a
    // width or height of zero.
    QString line = QStringLiteral("Failed to import image : %1").arg(name);
    if (status.code == pdf::Code::image_unsupported) {
        line += QStringLiteral(" (") + QString::fromStdString(pdf::image_failure_reason(status, file)) +
                QLatin1Char(')');
    } else if (status.code == pdf::Code::read_failed) {
        line += QStringLiteral(" (") + status_words(status) + QLatin1Char(')');
    }
    return line;
}

// "Image x.jpg not found", and why where it is there but not taken: " (it is a link, which is not
// followed)", " (it is not a regular file)"; a file that cannot be opened is an import failure with the
// system's reason.
QString open_failure(const QString& name, const pdf::Status& status, const std::string& file) {
    const QString reason = QString::fromStdString(pdf::image_failure_reason(status, file));
    if (status.code != pdf::Code::file_not_found) {
        return QStringLiteral("Failed to import image : %1 (%2)").arg(name, reason);
    }
    QString line = QStringLiteral("Image %1 not found").arg(name);
    if (!reason.isEmpty()) {
        line += QStringLiteral(" (") + reason + QLatin1Char(')');
    }
    return line;
}

} // namespace

void write_var_image(draw_target& target, const writer_context& context, const image_probe& probe) {
    QString name = context.resolve_vars(context.cell(col_text));
    // An empty field before the extension draws nothing for the record; a path is never silent.
    const bool path_like = name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'));
    // ".jpg" ends here without a word. "./a.jpg" has an empty first field too, but goes on and is
    // reported by the plain_file_name check below.
    if (field(name, QStringLiteral("."), 1).isEmpty() && !path_like) {
        return;
    }
    name = literal_brackets(context.resolve_functions(name));

    // Checked and read through one descriptor: another user who puts a link or another file at the name
    // meanwhile changes nothing of what is drawn.
    if (!plain_file_name(name)) {
        context.problem(QStringLiteral("Image %1 not found").arg(name));
        return;
    }
    const std::string folder = QFile::encodeName(context.image_folder).toStdString();
    const std::string file_name = QFile::encodeName(name).toStdString();
    // A folder_file set in the context takes the place of the direct open. For the header, `probe`
    // comes first, then the context's image_header, then pdf::image_info.
    const pdf::Result<pdf::FolderFile> opened = context.folder_file
                                                    ? context.folder_file(folder, file_name)
                                                    : pdf::FolderFile::open(folder, file_name);
    if (!opened.ok()) {
        context.problem(open_failure(name, opened.status, opened.value.path()));
        return;
    }
    const pdf::FolderFile& file = opened.value;
    const pdf::Result<pdf::ImageInfo> info = probe                  ? probe(file)
                                             : context.image_header ? context.image_header(file)
                                                                    : pdf::image_info(file);
    // Both dimensions must be positive, because the sizing below divides by them.
    if (!info.ok() || info.value.width <= 0 || info.value.height <= 0) {
        context.problem(import_failure(name, info.status, file.path()));
        return;
    }
    const double wpx = info.value.width;
    const double hpx = info.value.height;

    const QString unit = context.unit;
    const QString width_cell = context.cell(col_max_wd);
    const QString height_cell = context.cell(col_leading);
    double w = 0;
    double h = 0;
    // Without size cells the picture gets its natural size, at 72 points to the inch: 300 pixels
    // at a resolution of 150 become 144 points.
    if (width_cell.isEmpty() && height_cell.isEmpty()) {
        w = round2(wpx / info.value.x_resolution * 72);
        h = round2(hpx / info.value.y_resolution * 72);
    } else {
        w = points(value_of(width_cell), unit);
        h = points(value_of(height_cell), unit);
        // A side of 0 follows from the other by the picture's proportions: 400 x 200 pixels with
        // only a width of 100 get a height of 50. If both are 0, both stay 0.
        if (w == 0) {
            w = h / hpx * wpx;
        }
        if (h == 0) {
            h = w / wpx * hpx;
        }
        // Shrinks one side so that the picture keeps its proportions inside the box, and never
        // enlarges either. For 400 x 200 pixels, a 100 x 100 box becomes 100 x 50 and a 100 x 20
        // box becomes 40 x 20.
        if (same_text(context.cell(col_font), QStringLiteral("Y")) /* Pro. */ && w > 0 && h > 0) {
            const double fitted = w / wpx * hpx;
            if (h >= fitted) {
                h = fitted;
            } else {
                w = h / hpx * wpx;
            }
        }
    }

    const QString x_cell = context.cell(col_x);
    // The text before the first "+" is the position; parse_repeat gets the whole cell for the
    // copies.
    const double ref_x = reference_x(field(x_cell, QStringLiteral("+"), 1), context.page_width, unit, false);
    const double ref_y = reference_y(context.cell(col_y), context.page_height, unit, false);
    const repeat_steps steps = parse_repeat(x_cell, unit, step_sign::dropped);

    // x and y are offsets from the reference point, which becomes the origin below. A lone "C"
    // centres both ways, since the same letter is both the first and the last.
    const QString align = context.cell(col_align).toUpper();
    double x = 0;
    double y = 0;
    if (align.startsWith(QLatin1Char('C'))) {
        x = -w / 2;
    } else if (align.startsWith(QLatin1Char('R'))) {
        x = -w;
    }
    if (align.endsWith(QLatin1Char('C'))) {
        y = -h / 2;
    } else if (align.endsWith(QLatin1Char('T'))) {
        y = -h;
    }

    colour_defaults defaults;
    // Unless the colour cell names a stroke, the picture gets no outline.
    defaults.stroke = QStringLiteral("None");
    colour_cell colour = parse_colour_cell(context.cell(col_color), defaults);
    check_spot(colour.stroke, context);
    pdf::ExtGStateSpec state;
    state.fill_alpha = colour.fill_alpha;
    state.stroke_alpha = colour.stroke_alpha;

    const QString shape = context.cell(col_size); // Radius
    const bool circle = same_text(shape, QStringLiteral("C"));
    const bool oval = same_text(shape, QStringLiteral("O"));
    const double radius = points(value_of(shape), unit);

    // Moving before turning makes the reference point the pivot. The copies step inside the turned
    // frame, so a repeated row runs along the rotated axes, not those of the page.
    target.save_graphic_state();
    target.translate(ref_x, ref_y);
    target.rotate(value_of(context.cell(col_angle)));
    for (int copy = 0; copy < steps.count; ++copy) {
        // A clip can only be narrowed, and only a restore undoes it. Without a saved state per
        // copy, the second picture would be cut by the shape of the first.
        target.save_graphic_state();
        // The circle of "C" is the largest one the box holds; clip and outline share it.
        const double d = std::min(w, h);
        const double shape_w = circle ? d : w;
        const double shape_h = circle ? d : h;
        const bool clipped = circle || oval || radius > 0;
        if (circle || oval) {
            target.ellipse(x + w / 2, y + h / 2, shape_w, shape_h, pdf::fill_mode::none);
        } else if (radius > 0) {
            target.round_rect(x, y, w, h, radius, pdf::fill_mode::none);
        }
        if (clipped) {
            target.clip_path(pdf::ClipRule::nonzero, pdf::fill_mode::none);
        }
        target.set_ext_gstate(state);
        const pdf::Status placed = target.insert_image(x, y, w, h, file);
        // Both saves are open here, the copy's and the row's, so both are restored before leaving.
        // The remaining copies are given up, which leaves one problem line for the row.
        if (!placed.ok()) {
            target.restore_graphic_state();
            target.restore_graphic_state();
            context.problem(import_failure(name, placed, file.path()));
            return;
        }
        // The outline comes after the picture so that it lies on top. With a shaped picture the
        // clip is still in force and cuts the line along its middle: of a width of 4, the inner 2
        // show. A plain rectangle has no clip and shows the full width.
        if (colour.stroke.kind != side_kind::none) {
            if (colour.stroke.kind == side_kind::random) {
                target.set_stroke_color(cmyk{});
            } else {
                apply_side(target, context, colour.stroke, false);
            }
            target.set_line_width(colour.line_width);
            if (circle || oval) {
                target.ellipse(x + w / 2, y + h / 2, shape_w, shape_h, pdf::fill_mode::stroke);
            } else if (radius > 0) {
                target.round_rect(x, y, w, h, radius, pdf::fill_mode::stroke);
            } else {
                target.rectangle(x, y, w, h, pdf::fill_mode::stroke);
            }
        }
        target.restore_graphic_state();
        // The step is added outside the copy's saved state to the plain offsets, so it builds up
        // from copy to copy: with dx = 30 the third one lies 60 from the first.
        x += steps.dx;
        y += steps.dy;
    }
    target.restore_graphic_state();
}

} // namespace mergix::generator
