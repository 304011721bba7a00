#include "generator/writers/shape_writer.h"

#include "generator/writers/font_style.h"
#include "generator/writers/gradient_fill.h"
#include "generator/writers/paint_colour.h"
#include "generator/writers/writer_cells.h"

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace mergix::generator {

namespace {

bool letter(const QString& text, const char* l) {
    return same_text(text, QLatin1String(l));
}

// Where a copy's box lies from its anchor point, in the turned frame: the offset of its lower-left corner.
// The first letter of the align code places it across (L, C, R), the rest of the code up (B, C, T).
// `centre_otherwise`: a letter that is none of these centres the box (circles) instead of putting its
// left or bottom edge on the anchor.
struct box_offset {
    double x = 0;
    double y = 0;
};

box_offset offset_of(const QString& align, double w, double h, bool centre_otherwise) {
    const QString across = align.left(1);
    const QString up = align.mid(1);
    const double other_x = centre_otherwise ? -w / 2 : 0;
    const double other_y = centre_otherwise ? -h / 2 : 0;
    box_offset o;
    o.x = letter(across, "L") ? 0 : letter(across, "C") ? -w / 2 : letter(across, "R") ? -w : other_x;
    o.y = letter(up, "B") ? 0 : letter(up, "C") ? -h / 2 : letter(up, "T") ? -h : other_y;
    return o;
}

// The width of a text in the row's font (Font "family*style", first field of Size), resolved for the record.
double text_width(draw_target& t, const writer_context& c, const QString& text) {
    if (text.isEmpty()) {
        return 0;
    }
    const QString font = c.cell(col_font);
    t.set_font(field(font, QStringLiteral("*"), 1).toStdString(),
               font_style(field(font, QStringLiteral("*"), 2)),
               value_of(field(c.cell(col_size), QStringLiteral(","), 1)));
    return t.text_width(literal_brackets(c.resolved(text)).toStdString());
}

} // namespace

// What every shape row shares, read once per run: its anchor point, copies, angle and paint. A card row
// with copies is drawn with the run's moved X and Y cells, so its place is read for each copy.
struct shape_settings {
    bool fixed_place = false;
    edge_offset x, y;
    repeat_steps steps;
    double angle = 0;
    colour_cell colour;
    gradient_spec gradient;
    colour_side gradient_stroke;
};

namespace {

void read_place(shape_settings& s, const writer_context& c) {
    s.x = read_edge_offset(field(c.cell(col_x), QStringLiteral("+"), 1), c.unit, true);
    s.y = read_edge_offset(c.cell(col_y), c.unit, true);
    s.steps = parse_repeat(c.cell(col_x), c.unit, step_sign::kept);
}

} // namespace

std::any prepare_shape(const writer_context& c) {
    shape_settings s;
    read_place(s, c);
    s.fixed_place = !c.cell(col_x).contains(QLatin1Char('+'));
    s.angle = value_of(c.cell(col_angle));
    s.colour = parse_colour_cell(c.cell(col_color));
    if (s.colour.gradient()) {
        s.gradient = parse_gradient(s.colour.fill_text);
        s.gradient_stroke = parse_side(s.gradient.stroke);
    }
    return s;
}

namespace {

const shape_settings& settings_of(const writer_context& c, std::any& own) {
    if (const shape_settings* prepared = std::any_cast<shape_settings>(&c.prepared)) {
        return *prepared;
    }
    own = prepare_shape(c);
    return std::any_cast<const shape_settings&>(own);
}

// A shape row being drawn on its page: its settings, the spot colours the page lacks turned off.
class shape_row {
public:
    shape_row(draw_target& t, const writer_context& c)
        : t_(t), c_(c), own_(std::random_device{}()), random_(c.random ? *c.random : own_) {
        const shape_settings& s = settings_of(c, own_settings_);
        shape_settings place;
        if (!s.fixed_place) {
            read_place(place, c);
        }
        const shape_settings& p = s.fixed_place ? s : place;
        x_ = p.x.at(c.page_width);
        y_ = p.y.at(c.page_height);
        steps_ = p.steps;
        angle_ = s.angle;
        colour_ = s.colour;
        gradient_ = &s.gradient;
        if (colour_.gradient()) {
            gradient_stroke_ = s.gradient_stroke;
            check_spot(gradient_stroke_, c);
        } else {
            check_spot(colour_.fill, c);
            check_spot(colour_.stroke, c);
        }
    }

    bool gradient() const { return colour_.gradient(); }
    std::size_t gradient_items() const { return gradient_->items; }
    const colour_cell& colour() const { return colour_; }
    bool fills() const { return colour_.fill.kind != side_kind::none; }
    bool strokes() const { return colour_.stroke.kind != side_kind::none; }

    // Each copy in its own saved state, the anchor moved on by the steps in page directions.
    void each_copy(const std::function<void()>& draw) {
        if (gradient() && !gradient_paints(*gradient_, c_)) {
            return;
        }
        double x = x_, y = y_;
        for (int k = 0; k < steps_.count; ++k) {
            cx_ = x;
            cy_ = y;
            t_.save_graphic_state();
            draw();
            t_.restore_graphic_state();
            x += steps_.dx;
            y += steps_.dy;
        }
    }

    // The copy's frame: origin on the anchor point, turned, then moved by the box offset.
    void place(const box_offset& o) {
        t_.translate(cx_, cy_);
        if (angle_ != 0) {
            t_.rotate(angle_);
        }
        if (o.x != 0 || o.y != 0) {
            t_.translate(o.x, o.y);
        }
    }

    void paint_colours() {
        paint_side(t_, c_, colour_.fill, true, random_);
        paint_side(t_, c_, colour_.stroke, false, random_);
    }

    void plain_state() {
        t_.set_ext_gstate(colour_.state());
        t_.set_line_width(colour_.line_width);
    }

    // A gradient over the w x h box of the placed frame: the outline that `outline` builds becomes the clip
    // (stroked first when the gradient names an outline colour) and the shadings paint inside it.
    void gradient_fill(double w, double h, const box_offset& o, const std::function<void()>& outline,
                       bool with_overprint, bool with_stroke, radial_reach reach) {
        t_.set_ext_gstate(gradient_->state(with_overprint));
        outline();
        if (with_stroke && gradient_stroke_.kind != side_kind::none) {
            paint_side(t_, c_, gradient_stroke_, false, random_);
            t_.clip_path(pdf::ClipRule::nonzero, pdf::fill_mode::stroke);
        } else {
            t_.clip_path(pdf::ClipRule::nonzero, pdf::fill_mode::none);
        }
        for (const pdf::Shading s :
             create_shadings(t_, box_gradient_segments(*gradient_, w, h, -o.x, reach))) {
            t_.apply_shading(s);
        }
    }

private:
    draw_target& t_;
    const writer_context& c_;
    std::mt19937_64 own_;
    std::mt19937_64& random_;
    std::any own_settings_; // outside a run: the settings this draw read itself
    double x_ = 0, y_ = 0, cx_ = 0, cy_ = 0;
    repeat_steps steps_;
    double angle_ = 0;
    colour_cell colour_;
    const gradient_spec* gradient_ = nullptr;
    colour_side gradient_stroke_;
};

// The three straight sides of a w x h box without `open`, as one open path.
bool open_outline(draw_target& t, const QString& open, double w, double h) {
    struct corners {
        const char* side;
        double p[8];
    };
    const corners table[] = {{"T", {0, h, 0, 0, w, 0, w, h}},
                             {"B", {0, 0, 0, h, w, h, w, 0}},
                             {"L", {0, 0, w, 0, w, h, 0, h}},
                             {"R", {w, 0, 0, 0, 0, h, w, h}}};
    for (const corners& c : table) {
        if (letter(open, c.side)) {
            t.move_to(c.p[0], c.p[1]);
            for (int i = 2; i < 8; i += 2) {
                t.line_to(c.p[i], c.p[i + 1]);
            }
            t.stroke_path();
            return true;
        }
    }
    return false;
}

// The dash of a line's "D G,S" cell: dash D, gap G ("?" for the page height less two dashes), phase S.
// No dash, or one that is no valid pattern (all zero, a negative gap), is a solid line.
std::vector<double> dash_of(const QString& cell, double page_height, const QString& unit, double& phase) {
    phase = 0;
    if (cell.trimmed().isEmpty()) {
        return {};
    }
    const QString pattern = field(cell, QStringLiteral(","), 1);
    const double dash = abs_points(value_of(field(pattern, QStringLiteral(" "), 1)), unit);
    const QString gap_text = field(pattern, QStringLiteral(" "), 2);
    const double gap =
        gap_text == QStringLiteral("?") ? page_height - 2 * dash : abs_points(value_of(gap_text), unit);
    if (gap < 0 || (dash == 0 && gap == 0)) {
        return {};
    }
    phase = std::trunc(abs_points(value_of(field(cell, QStringLiteral(","), 2)), unit));
    return {dash, gap};
}

} // namespace

void write_var_rect(draw_target& t, const writer_context& c) {
    shape_row row(t, c);
    const QString text_cell = c.cell(col_text);
    const QString open =
        text_cell.contains(QLatin1Char('~')) ? field(text_cell, QStringLiteral("~"), 2) : QString();
    const QString text = field(text_cell, QStringLiteral("~"), 1);
    const double w = points(value_of(c.cell(col_max_wd)), c.unit) + text_width(t, c, text);
    const double h = points(value_of(c.cell(col_leading)), c.unit);
    const double r = points(value_of(field(c.cell(col_size), QStringLiteral(","), 2)), c.unit);
    const box_offset o = offset_of(c.cell(col_align), w, h, false);
    row.each_copy([&] {
        if (row.gradient()) {
            row.place(o);
            row.gradient_fill(
                w, h, o, [&] { t.round_rect(0, 0, w, h, r, pdf::fill_mode::none); }, true, true,
                radial_reach::half_width);
            return;
        }
        row.paint_colours();
        row.place(o);
        row.plain_state();
        if (row.fills()) {
            t.round_rect(0, 0, w, h, r, pdf::fill_mode::fill);
        }
        if (row.strokes()) {
            if (open.isEmpty()) {
                t.round_rect(0, 0, w, h, r, pdf::fill_mode::stroke);
            } else {
                open_outline(t, open, w, h);
            }
        }
    });
}

void write_var_circle(draw_target& t, const writer_context& c) {
    shape_row row(t, c);
    const double w = points(value_of(c.cell(col_max_wd)), c.unit);
    const double h = points(value_of(c.cell(col_leading)), c.unit);
    const box_offset o = offset_of(c.cell(col_align), w, h, true);
    row.each_copy([&] {
        if (row.gradient()) {
            row.place(o);
            row.gradient_fill(
                w, h, o, [&] { t.ellipse(w / 2, h / 2, w, h, pdf::fill_mode::none); }, false, true,
                radial_reach::half_width);
            return;
        }
        row.paint_colours();
        row.place(o);
        row.plain_state();
        if (row.fills() || row.strokes()) {
            const int mode = !row.strokes() ? pdf::fill_mode::fill
                             : !row.fills() ? pdf::fill_mode::stroke
                                            : pdf::fill_mode::fill_stroke;
            t.ellipse(w / 2, h / 2, w, h, mode);
        }
    });
}

void write_var_line(draw_target& t, const writer_context& c) {
    shape_row row(t, c);
    const double length = points(value_of(c.cell(col_max_wd)), c.unit) + text_width(t, c, c.cell(col_text));
    const double band = points(value_of(c.cell(col_leading)), c.unit);
    const double r = points(value_of(field(c.cell(col_size), QStringLiteral(","), 2)), c.unit);
    const QString align = c.cell(col_align);
    double phase = 0;
    const std::vector<double> dash = dash_of(c.cell(col_leading), c.page_height, c.unit, phase);
    row.each_copy([&] {
        if (row.gradient()) {
            box_offset o = offset_of(align, length, band, false);
            row.place(o);
            if (length != 0 && band != 0) {
                row.gradient_fill(
                    length, band, o, [&] { t.round_rect(0, 0, length, band, r, pdf::fill_mode::none); },
                    false, true, radial_reach::half_diagonal);
            }
            return;
        }
        row.paint_colours();
        row.place(offset_of(align.left(1), length, 0, false));
        t.set_ext_gstate(row.colour().state());
        if (!row.strokes()) {
            return;
        }
        t.move_to(0, 0);
        t.line_to(length, 0);
        t.set_line_width(row.colour().line_width);
        if (!dash.empty()) {
            t.set_line_dash(dash, phase);
        }
        t.stroke_path();
    });
}

void write_var_tick(draw_target& t, const writer_context& c) {
    shape_row row(t, c);
    const double w = points(value_of(c.cell(col_max_wd)), c.unit);
    const double h = points(value_of(c.cell(col_leading)), c.unit);
    const double r = points(value_of(field(c.cell(col_size), QStringLiteral(","), 2)), c.unit);
    const QString code = c.cell(col_text);
    const box_offset o = offset_of(c.cell(col_align), w, h, false);
    // A tick's gradient reads its items by place, up to the overprint item.
    constexpr std::size_t tick_gradient_items = 11;
    if (row.gradient() && row.gradient_items() < tick_gradient_items) {
        c.problem(QStringLiteral("Not drawn as set: a gradient needs %1 items, the colour cell has %2")
                      .arg(tick_gradient_items)
                      .arg(row.gradient_items()));
        return;
    }
    row.each_copy([&] {
        if (row.gradient()) {
            row.place(o);
            row.gradient_fill(
                w, h, o, [&] { t.round_rect(0, 0, w, h, r, pdf::fill_mode::none); }, true, false,
                radial_reach::half_width);
            return;
        }
        row.paint_colours();
        row.place(o);
        row.plain_state();
        if (letter(code, "R")) {
            if (row.fills()) {
                t.rectangle(0, 0, w, h, pdf::fill_mode::fill);
            }
        } else if (letter(code, "C")) {
            if (row.fills()) {
                t.circle(w / 2, h / 2, w / 2, pdf::fill_mode::fill);
            }
        } else if (row.strokes()) {
            if (letter(code, "X")) {
                t.move_to(0, 0);
                t.line_to(w, h);
                t.move_to(0, h);
                t.line_to(w, 0);
            } else {
                t.move_to(0, w / 2);
                t.line_to(w / 3, 0);
                t.line_to(w, h);
            }
            t.stroke_path();
        }
    });
}

} // namespace mergix::generator
