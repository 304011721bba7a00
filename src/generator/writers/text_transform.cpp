/*
 * Draws the lines of a text row through a matrix, below one another, shrinking them to a maximum
 * width where one is set. The row is read and its gradient and matrix are checked before anything
 * is drawn; then a common size is fitted and the lines follow one by one. A line goes out as a
 * gradient, as marked-up runs or character by character. All steps share the working size size_,
 * and the target learns of a change just through select(), so that call has to follow before text
 * is measured or written.
 */
#include "generator/writers/text_transform.h"

#include "generator/writers/gradient_fill.h"
#include "generator/writers/text_variant.h"
#include "generator/writers/writer_cells.h"
#include "job/color_cell.h"

#include <optional>

namespace mergix::generator {

namespace {

const QString plus = QStringLiteral("+");

class transform_row {
public:
    transform_row(draw_target& target, const writer_context& context)
        : t_(target), c_(context), paint_(context, context.cell(col_color)) {}

    void draw() {
        read_row();
        if (gradient_ && gradient_items(field(c_.cell(col_color), QStringLiteral(","), 1)).size() < 10) {
            c_.problem(QStringLiteral("gradient description has fewer than 10 items"));
            return;
        }
        if (gradient_ &&
            !gradient_paints(parse_gradient(field(c_.cell(col_color), QStringLiteral(","), 1)), c_)) {
            return;
        }
        // This is the determinant of the matrix 1, t, sk, ht. The cell "2,0.5,1" gives 1 - 2 * 0.5
        // = 0: such a matrix flattens the text to a line, so the row is reported and drawn without
        // it.
        if (has_matrix_ && ht_ - t_value_ * sk_ == 0) {
            c_.problem(QStringLiteral("text matrix %1 has no inverse").arg(c_.cell(col_leading)));
            has_matrix_ = false;
        }
        const QStringList lines = text_lines();
        double y = anchor(c_.cell(col_y), c_.page_height, c_.unit, far_edge::sign_or_dash);
        fit_all(lines);
        // Taken after fit_all, so the spacing follows the common size: 20 shrunk to 15 gives 18.
        // It stays the same for the whole row, even when a single line shrinks further.
        const double leading = lines.isEmpty() ? 0 : 1.2 * size_;
        for (const QString& entry : lines) {
            const QString line = second_pass(entry);
            // A skipped line does not move y, so the next one closes the gap.
            if (skip_empty_ && line.isEmpty()) {
                continue;
            }
            draw_line(line, y);
            y -= leading;
        }
    }

private:
    void read_row() {
        const QString size_cell = c_.cell(col_size);
        // "24+2" starts at 24 and grows by 2 with each character; "24+-2" shrinks instead.
        start_size_ = value_of(field(size_cell, plus, 1));
        step_ = value_of(field(size_cell, plus, 2));
        size_ = start_size_;
        font_ = element_font(c_, size_);
        select();
        const QString m = c_.cell(col_leading);
        const QString comma = QStringLiteral(",");
        t_value_ = value_of(field(m, comma, 1));
        sk_ = value_of(field(m, comma, 2));
        ht_ = value_of(field(m, comma, 3));
        // The sign is a switch, not part of the distance: "-50" means a maximum of 50 with the
        // size starting afresh on each line.
        max_width_ = std::abs(points(value_of(c_.cell(col_max_wd)), c_.unit));
        per_line_fit_ = c_.cell(col_max_wd).startsWith(QLatin1Char('-'));
        skip_empty_ = c_.cell(col_text).startsWith(QStringLiteral("-|"));
        gradient_ = is_gradient_cell(c_.cell(col_color));
    }

    void select() { select_font(t_, font_.family, font_.style, size_); }

    QStringList text_lines() const {
        const QString cell = c_.cell(col_text);
        if (cell.isEmpty()) {
            return {running_number(c_)};
        }
        // Variables are resolved before the split, so a "|" inside a field's value breaks the line
        // as well.
        QString text = c_.resolve_vars(cell);
        if (c_.has_records) {
            // With data records, blank lines at the start and between lines go (a field left empty).
            while (text.startsWith(QLatin1Char('|'))) {
                text.remove(0, 1);
            }
            while (text.contains(QStringLiteral("||"))) {
                text.replace(QStringLiteral("||"), QStringLiteral("|"));
            }
        }
        QStringList lines = text.split(QLatin1Char('|'));
        for (QString& line : lines) {
            // Functions are resolved after the split, so a "|" in their result stays within its
            // line.
            if (line.contains(QStringLiteral("@@"))) {
                line = c_.resolve_functions(line);
            }
        }
        // Removes the "-" of the leading "-|", which is a mark and not a line of text.
        if (skip_empty_ && !lines.isEmpty()) {
            lines.removeFirst();
        }
        return lines;
    }

    // Used both for fitting and for drawing, so that a line is measured with the same replacements
    // it is drawn with.
    QString second_pass(const QString& entry) const { return literal_brackets(c_.resolve_vars(entry)); }

    double measure(const QString& text) {
        return markup_width(t_, {font_.family, font_.style, size_}, font_, 1.0, text);
    }

    // The size at which every line fits the maximum width, each measured at the size the lines before it
    // left.
    void fit_all(const QStringList& lines) {
        if (max_width_ <= 0) {
            return;
        }
        size_ = start_size_;
        select();
        for (const QString& entry : lines) {
            const double w = measure(second_pass(entry));
            if (w > max_width_) {
                size_ *= max_width_ / w;
                select();
            }
        }
    }

    // The line's width at the working size, which shrinks it when it is too wide; the runs as measured
    // stay for drawing at the size they were measured at.
    double measure_line(const QString& line) {
        measured_.reset();
        if (step_ == 0) {
            measured_ = measure_markup(t_, {font_.family, font_.style, size_}, font_, 1.0, line);
            double w = measured_->width;
            if (max_width_ > 0 && w > max_width_) {
                // The measured runs hold the old size, so they are dropped; draw_runs then
                // measures again from base_.
                measured_.reset();
                size_ *= max_width_ / w;
                select();
                w = width_of(t_, line);
            }
            return w;
        }
        double w = 0;
        for (const QString& ch : characters(t_, c_, line)) {
            w += width_of(t_, ch);
            // The step is left out when it would bring the size to 0 or below: 5 with a step of -2
            // runs 5, 3, 1, 1. draw_characters uses the same condition and has to change along
            // with this one.
            if (size_ + step_ > 0) {
                size_ += step_;
            }
            select();
        }
        size_ = start_size_;
        select();
        return w;
    }

    void draw_line(const QString& line, double y) {
        const double x = anchor(c_.cell(col_x), c_.page_width, c_.unit, far_edge::sign_or_dash);
        if (per_line_fit_) {
            // Without this, a size left by an earlier line, through shrinking or a size code,
            // carries on into this one.
            size_ = start_size_;
        }
        font_ = element_font(c_, size_);
        select();
        const double width = measure_line(line);
        // Taken after measuring, because measure_line may have shrunk the size.
        base_ = {font_.family, font_.style, size_};
        t_.save_graphic_state();
        if (gradient_) {
            draw_gradient(line, x, y, width);
        } else if (!paint_.random_fill() && !paint_.random_stroke() && step_ == 0) {
            draw_runs(line, x, y, width);
        } else {
            draw_characters(line, x, y, width);
        }
        t_.restore_graphic_state();
    }

    void place(double x, double y, double width) {
        t_.translate(x, y);
        t_.rotate(value_of(c_.cell(col_angle)));
        const QString align = c_.cell(col_align);
        if (starts_with_text(align, QStringLiteral("C"))) {
            t_.translate(-width / 2, 0);
        } else if (starts_with_text(align, QStringLiteral("R"))) {
            t_.translate(-width, 0);
        }
    }

    void matrix() {
        if (has_matrix_) {
            t_.concat_matrix(1, t_value_, sk_, ht_, 0, 0);
        }
    }

    void draw_runs(const QString& line, double x, double y, double width) {
        const colour_cell& colour = paint_.colour();
        paint_.fixed(t_);
        // Kept for the fill callback, which sets these values again when the line holds "$dc".
        if (colour.fill.kind == side_kind::process) {
            saved_fill_ = colour.fill.values;
        }
        place(x, y, width);
        paint_.mode(t_);
        paint_.state(t_);
        const auto fill = [this] { t_.set_fill_color(saved_fill_); };
        const auto write = [this](double pen, const QString& run) {
            // Each run gets the matrix inside its own save and restore; otherwise it would
            // multiply from run to run. Font and colour are set before the save and so outlast it.
            t_.save_graphic_state();
            matrix();
            write_string(t_, pen, 0, run);
            t_.restore_graphic_state();
        };
        const auto spot = [this](const QString& name) {
            apply_side(t_, c_, {side_kind::spot, name, {}}, true);
        };
        // Just the size of the end state is kept. After "$fs8" the next line starts at 8 unless
        // lines are fitted singly, while family and style return to the element's.
        size_ = (measured_ ? draw_measured(t_, *measured_, fill, write, nullptr, spot)
                           : draw_markup(t_, base_, 1.0, line, fill, write, spot))
                    .size;
    }

    void draw_characters(const QString& line, double x, double y, double width) {
        place(x, y, width);
        const colour_cell& colour = paint_.colour();
        // Fixed sides are set once for the line; a random side gets its colour in the loop, anew
        // for each character.
        if (!paint_.random_fill()) {
            apply_side(t_, c_, colour.fill, true);
        }
        if (!paint_.random_stroke()) {
            apply_side(t_, c_, colour.stroke, false);
        }
        paint_.mode(t_);
        paint_.state(t_);
        row_random random(c_);
        t_.save_graphic_state();
        // One matrix serves the whole line here, so the pen positions are slanted with the
        // characters.
        matrix();
        double pen = 0;
        for (const QString& ch : characters(t_, c_, line)) {
            paint_.random_colours(t_, random.generator());
            if (step_ != 0) {
                select();
            }
            write_string(t_, pen, 0, ch);
            pen += width_of(t_, ch);
            if (step_ != 0 && size_ + step_ > 0) {
                size_ += step_;
            }
        }
        t_.restore_graphic_state();
    }

    void draw_gradient(const QString& line, double x, double y, double width) {
        // A local copy of the description, so the changed radius factor stays with this line.
        gradient_spec spec = parse_gradient(field(c_.cell(col_color), QStringLiteral(","), 1));
        // The rings close in from half the line width, whatever item 3 holds.
        spec.radius_factor = 1;
        // Read while the line's font and size are selected, since the segments are built from both
        // the size and this depth.
        const double descent = t_.descent_depth();
        place(x, y, width);
        colour_side stroke = parse_side(spec.stroke);
        check_spot(stroke, c_);
        set_gradient_text(t_, c_, stroke, spec);
        // Shadings made in the placed line's frame, before the matrix: they lie on the line unslanted.
        const std::vector<pdf::Shading> shadings =
            create_shadings(t_, gradient_segments(spec, width, size_, descent));
        t_.save_graphic_state();
        matrix();
        double pen = 0;
        for (const QString& ch : characters(t_, c_, line)) {
            write_string(t_, pen, 0, ch);
            pen += width_of(t_, ch);
        }
        for (const pdf::Shading shading : shadings) {
            t_.apply_shading(shading);
        }
        t_.restore_graphic_state();
    }

    draw_target& t_;
    const writer_context& c_;
    const variant_paint paint_;
    font_state font_;
    font_state base_;
    std::optional<measured_markup> measured_; // the line at base_, measured for its width
    double start_size_ = 0;
    // The working size: fitting, stepping and size codes all change it, while start_size_ keeps
    // the cell's value to return to.
    double size_ = 0;
    double step_ = 0;
    double t_value_ = 0;
    double sk_ = 0;
    double ht_ = 0;
    // Stays true until the determinant test fails, and is then off for the whole row.
    bool has_matrix_ = true;
    double max_width_ = 0;
    bool per_line_fit_ = false;
    bool skip_empty_ = false;
    bool gradient_ = false;
    cmyk saved_fill_{};
};

} // namespace

void write_var_text_transform(draw_target& target, const writer_context& context) {
    transform_row(target, context).draw();
}

} // namespace mergix::generator
