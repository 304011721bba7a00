#include "generator/writers/text_writer.h"

#include "generator/writers/font_style.h"
#include "generator/writers/gradient_fill.h"
#include "generator/writers/paint_colour.h"
#include "generator/writers/text_layout.h"
#include "generator/writers/text_markup.h"
#include "generator/writers/writer_cells.h"
#include "job/element_table.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace mergix::generator {

namespace {

enum class text_kind { text, kern, fit };

// The characters of a line (code points), each as its own text.
QStringList characters(const QString& line) {
    QStringList out;
    for (char32_t c : line.toUcs4()) {
        out.append(QString::fromUcs4(&c, 1));
    }
    return out;
}

void write_at(draw_target& target, double x, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    target.write_text(x, 0, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

// One row being drawn: its cells read once, the working values of the line loop.
class text_row {
public:
    text_row(draw_target& target, const writer_context& context) : t_(target), c_(context) {}

    void draw() {
        read_row();
        if (lines_.isEmpty()) {
            return;
        }
        y_ = reference_y(c_.cell(col_y), c_.page_height, c_.unit, true);
        blanks_ = blank_count(lines_, leading_.has_blank_step);
        double lead = leading_.leading;
        if (lead < 0) {
            lead = std::abs(lead);
            y_ += static_cast<double>(lines_.size() - 1 - blanks_) * lead;
        }
        if (kind_ == text_kind::text) {
            fit_before_drawing(lead);
            if (lead == 0) {
                lead = 1.2 * working_;
            }
        }
        lead_ = lead;
        for (const QString& line : std::as_const(lines_)) {
            if (leading_.has_blank_step && line.isEmpty()) {
                y_ -= leading_.blank_step;
                continue;
            }
            draw_line(line);
            y_ -= lead_;
        }
    }

private:
    void read_row() {
        const QString type = writer_type(c_.cell(col_type));
        kind_ = same_text(type, QStringLiteral("Text Kern"))  ? text_kind::kern
                : same_text(type, QStringLiteral("Text Fit")) ? text_kind::fit
                                                              : text_kind::text;
        const QString size_cell = c_.cell(col_size);
        element_.size = value_of(field(size_cell, QStringLiteral("+"), 1));
        size_step_ = value_of(field(size_cell, QStringLiteral("+"), 2));
        element_.family = font_cell_name(c_.cell(col_font));
        element_.style = font_style(font_cell_style(c_.cell(col_font)));
        working_ = element_.size;
        select_font(t_, element_.family, element_.style, working_);

        leading_ = parse_leading(c_.cell(col_leading), c_.unit);
        const QString text_cell = c_.cell(col_text);
        if (text_cell.isEmpty()) {
            lines_ = {c_.resolve_vars(c_.variable_start + QStringLiteral("$number") + c_.variable_end)};
        } else if (const std::optional<QString> known = c_.resolve_known_vars(text_cell); !known) {
            c_.problem(QStringLiteral("Variable data not found")); // nothing is drawn for the text
        } else {
            QString text = c_.resolve_functions(*known);
            text.replace(QStringLiteral("(("), QStringLiteral("["));
            text.replace(QStringLiteral("))"), QStringLiteral("]"));
            if (!text.isEmpty()) {
                lines_ = text.split(leading_.separator);
            }
        }
        width_cell_ = c_.cell(col_max_wd);
        max_width_ = std::abs(points(value_of(width_cell_), c_.unit));
        pitch_ = abs_points(value_of(width_cell_), c_.unit);
        align_ = c_.cell(col_align).toUpper();
        angle_ = value_of(c_.cell(col_angle));
        colour_ = parse_colour_cell(c_.cell(col_color));
        if (colour_.gradient()) {
            gradient_ = parse_gradient(colour_.fill_text);
            gradient_stroke_ = parse_side(gradient_.stroke);
        }
        if (!lines_.isEmpty()) {
            check_spot(colour_.fill, c_);
            check_spot(colour_.stroke, c_);
            check_spot(gradient_stroke_, c_);
        }
    }

    double measure(double size, const QString& text) {
        return markup_width(t_, {element_.family, element_.style, size}, element_, 1.0, text);
    }

    void fit_before_drawing(double lead) {
        if (max_width_ <= 0) {
            return;
        }
        if (lines_.size() == 1 && lead > 0) {
            lines_ = wrap_line(lines_.front(), max_width_,
                               [this](const QString& text) { return measure(working_, text); });
        } else {
            working_ = common_shrink(lines_, max_width_, working_, [this](double size, const QString& text) {
                return measure(size, text);
            });
        }
    }

    QChar first_align() const { return align_.isEmpty() ? QChar() : align_.front(); }
    QChar last_align() const { return align_.isEmpty() ? QChar() : align_.back(); }

    double block_height() const { return static_cast<double>(lines_.size() - 1 - blanks_) * lead_; }

    // Line width by type, measured before the line's frame opens; shrinks a too wide "Text" line.
    double measure_line(const QString& line) {
        switch (kind_) {
        case text_kind::kern:
            return pitch_ * static_cast<double>(std::max<qsizetype>(0, characters(line).size() - 1));
        case text_kind::fit:
            return pitch_;
        case text_kind::text:
            break;
        }
        if (size_step_ != 0) {
            double width = 0;
            for (const QString& ch : characters(line)) {
                width += width_of(t_, ch);
                if (working_ + size_step_ > 0) {
                    working_ += size_step_;
                }
                select_font(t_, element_.family, element_.style, working_);
            }
            working_ = element_.size;
            select_font(t_, element_.family, element_.style, working_);
            return width;
        }
        double width = measure(working_, line);
        if (max_width_ > 0 && width > max_width_) {
            working_ = max_width_ / width * working_;
            select_font(t_, element_.family, element_.style, working_);
            width = width_of(t_, line);
        }
        return width;
    }

    void draw_line(const QString& line) {
        x_ = reference_x(c_.cell(col_x), c_.page_width, c_.unit, true);
        if (width_cell_.startsWith(QLatin1Char('-'))) {
            working_ = element_.size;
        }
        size_step_ = value_of(field(c_.cell(col_size), QStringLiteral("+"), 2));
        select_font(t_, element_.family, element_.style, working_);
        const double width = measure_line(line);

        t_.save_graphic_state();
        if (colour_.gradient()) {
            draw_gradient_line(line, width);
        } else if (kind_ == text_kind::text && colour_.fill.kind != side_kind::random &&
                   colour_.stroke.kind != side_kind::random && size_step_ == 0) {
            draw_whole_line(line);
        } else {
            draw_per_character(line, width);
        }
        t_.restore_graphic_state();
    }

    void frame() {
        t_.translate(x_, y_);
        t_.rotate(angle_);
    }

    void shift_horizontal(double width) {
        if (first_align() == QLatin1Char('C')) {
            t_.translate(-width / 2, 0);
        } else if (first_align() == QLatin1Char('R')) {
            t_.translate(-width, 0);
        }
    }

    void shift_vertical() {
        if (last_align() == QLatin1Char('C')) {
            t_.translate(0, block_height() / 2);
        } else if (last_align() == QLatin1Char('B')) {
            t_.translate(0, block_height());
        }
    }

    void set_paint() {
        const bool fill = colour_.fill.kind != side_kind::none;
        const bool stroke = colour_.stroke.kind != side_kind::none;
        // Unpainted on both sides: invisible rather than painted in whatever the page holds.
        t_.set_text_draw_mode(fill && stroke ? 2 : fill ? 0 : stroke ? 1 : 3);
        t_.set_ext_gstate(colour_.state());
        t_.set_line_width(colour_.line_width);
    }

    void set_colours() {
        apply_side(t_, c_, colour_.fill, true);
        apply_side(t_, c_, colour_.stroke, false);
    }

    void draw_whole_line(const QString& line) {
        set_colours();
        frame();
        working_ = element_.size;
        double scale = 1.0;
        double width = measure(element_.size, line);
        if (max_width_ > 0 && width > max_width_) {
            scale = max_width_ / width;
            width = markup_width(t_, element_, element_, scale, line);
        }
        if (first_align() == QLatin1Char('D')) {
            const qsizetype dot = line.indexOf(QLatin1Char('.'));
            const QString head = (dot < 0 ? line : line.left(dot)) + QLatin1Char('.');
            t_.translate(-markup_width(t_, element_, element_, scale, head), 0);
        } else {
            shift_horizontal(width);
        }
        shift_vertical();
        set_paint();
        draw_markup(t_, element_, scale, line, [this] { apply_side(t_, c_, colour_.fill, true); });
    }

    void draw_per_character(const QString& line, double width) {
        frame();
        shift_horizontal(width);
        shift_vertical();
        set_colours();
        set_paint();
        std::mt19937_64 own(std::random_device{}());
        std::mt19937_64& random = c_.random ? *c_.random : own;
        select_font(t_, element_.family, element_.style, working_);
        write_characters(line, [&] {
            if (colour_.fill.kind == side_kind::random) {
                t_.set_fill_color(random_cmyk(random));
            }
            if (colour_.stroke.kind == side_kind::random) {
                t_.set_stroke_color(random_cmyk(random));
            }
        });
    }

    void draw_gradient_line(const QString& line, double width) {
        // The glyphs are the clip of the shading: a line without any would leave it painting whatever the
        // page's clip leaves open.
        if (std::all_of(line.begin(), line.end(), [](QChar ch) { return ch.isSpace(); })) {
            return;
        }
        const gradient_spec& spec = gradient_;
        select_font(t_, element_.family, element_.style, working_);
        const double descent = t_.descent_depth();
        frame();
        shift_horizontal(width);
        set_gradient_text(t_, c_, gradient_stroke_, spec);
        const std::vector<pdf::Shading> shadings =
            create_shadings(t_, gradient_segments(spec, width, working_, descent));
        write_characters(line, [] {});
        for (const pdf::Shading shading : shadings) {
            t_.apply_shading(shading);
        }
    }

    // Writes the line one character at a time by the rule of its type, from pen position 0.
    template <typename before_each>
    void write_characters(const QString& line, before_each&& before) {
        const QStringList chars = characters(line);
        const double gap = kind_ == text_kind::fit && chars.size() > 1
                               ? (pitch_ - width_of(t_, line)) / static_cast<double>(chars.size() - 1)
                               : 0;
        double pen = 0;
        for (const QString& ch : chars) {
            before();
            if (kind_ == text_kind::text && size_step_ != 0) {
                select_font(t_, element_.family, element_.style, working_);
            }
            const double w = width_of(t_, ch);
            switch (kind_) {
            case text_kind::kern: {
                const QChar place = last_align();
                if (place == QLatin1Char('L')) {
                    write_at(t_, pen, ch);
                } else if (place == QLatin1Char('C')) {
                    write_at(t_, pen - w / 2, ch);
                } else if (place == QLatin1Char('R')) {
                    write_at(t_, pen - w, ch);
                }
                pen += pitch_;
                break;
            }
            case text_kind::fit:
                write_at(t_, pen, ch);
                pen += w + gap;
                break;
            case text_kind::text:
                write_at(t_, pen, ch);
                pen += w;
                if (size_step_ != 0 && working_ + size_step_ > 0) {
                    working_ += size_step_;
                }
                break;
            }
        }
    }

    draw_target& t_;
    const writer_context& c_;
    text_kind kind_ = text_kind::text;
    font_state element_;
    double working_ = 0;
    double size_step_ = 0;
    leading_cell leading_;
    QStringList lines_;
    QString width_cell_;
    double max_width_ = 0;
    double pitch_ = 0;
    QString align_;
    double angle_ = 0;
    colour_cell colour_;
    gradient_spec gradient_;
    colour_side gradient_stroke_;
    double x_ = 0;
    double y_ = 0;
    double lead_ = 0;
    int blanks_ = 0;
};

} // namespace

void write_var_text(draw_target& target, const writer_context& context) {
    text_row(target, context).draw();
}

} // namespace mergix::generator
