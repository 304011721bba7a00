#include "impose/single_writer.h"

#include "base/number_text.h"
#include "base/units.h"
#include "pdf/document.h"
#include "print/marks.h"
#include "print/pdf_drawing.h"

#include <array>
#include <cmath>

namespace mergix {

namespace {

constexpr std::uint32_t normal_style = 0x500; // width class 5, weight 400

double mm(double millimetres) {
    return read_number(mm_to_points_text(millimetres));
}
double length(const QString& text, const QString& unit) {
    return read_number(to_points_abs_text(read_number(text), unit));
}

// Keeps the first failure of a row of engine calls.
struct calls {
    pdf::Status first;
    void operator()(const pdf::Status& s) {
        if (first.ok() && !s.ok()) {
            first = s;
        }
    }
};

std::array<double, 4> colour(const QString& text) {
    const ink_values c = cmyk_of(text);
    return {c.v[0], c.v[1], c.v[2], c.v[3]};
}
constexpr std::array<double, 4> registration{1, 1, 1, 1};
constexpr std::array<double, 4> black{0, 0, 0, 1};
constexpr std::array<double, 4> no_ink{0, 0, 0, 0};

// The stroke colour of the cut marks, the sheet outline and the centre lines: CMYK or a spot colour.
void stroke_in(pdf::Document& d, calls& c, const QString& text, single_inks& inks) {
    if (text.startsWith(QLatin1String("S-"))) {
        const QString name = text.mid(2);
        if (!inks.registry.handle(name)) {
            static_cast<void>(inks.registry.register_colors(inks.spots, pdf_spot_maker(d)));
        }
        if (const auto handle = inks.registry.handle(name)) {
            c(d.set_ext_color_space(pdf::ColorSpace{*handle}));
            const std::uint8_t full[] = {255};
            c(d.set_stroke_color_ex(full));
            return;
        }
    }
    c(d.set_stroke_color(colour(text)));
}

void tick(pdf::Document& d, calls& c, double x1, double y1, double x2, double y2) {
    c(d.move_to(x1, y1));
    c(d.line_to(x2, y2));
}

// The positions of the ticks along one edge of length `edge`: the trim, the folds, the spine.
std::vector<double> edge_ticks(double edge, double bl, int folds, bool spine, double spine_half,
                               double spine_outer) {
    std::vector<double> at{bl, edge - bl};
    const double step = (edge - bl - bl) / (folds + 1);
    double p = bl;
    for (int i = 1; i <= folds; ++i) {
        p += step;
        at.push_back(p);
    }
    if (spine) {
        at.push_back(edge / 2 - spine_half);
        at.push_back(edge / 2 + spine_half);
        at.push_back(edge / 2 - spine_outer);
        at.push_back(edge / 2 + spine_outer);
    }
    return at;
}

// The cut marks of one cell: trim, fold and spine ticks on the cell's outer edges (every edge with
// `inner`), one path stroked in the cut-mark colour with the line width in force.
void draw_cut_marks(pdf::Document& d, calls& c, const single_settings& s, const single_geometry& g,
                    const single_cell& cell, single_inks& inks) {
    stroke_in(d, c, s.cut_mark_color, inks);
    const double spine_value = read_number(s.spine);
    const double spine_half = length(s.spine, s.unit) / 2;
    const double spine_outer = spine_half + mm(8);
    const int height_folds = whole_number(g.turned ? s.fold_h : s.fold_v);
    const int width_folds = whole_number(g.turned ? s.fold_v : s.fold_h);
    const double bl = s.ext_bleed ? 0 : g.bl;
    const double blo = g.blo;
    const double bll = g.bll;
    const bool side_spine = g.turned && spine_value > 0;
    const bool row_spine = !g.turned && spine_value > 0;
    c(d.save_graphic_state());
    c(d.translate(cell.x, cell.y));
    bool drawn = false;
    const auto side_ticks = edge_ticks(g.ch, bl, height_folds, side_spine, spine_half, spine_outer);
    const auto row_ticks = edge_ticks(g.cw, bl, width_folds, row_spine, spine_half, spine_outer);
    if (s.inner || cell.col == 1) {
        drawn = true;
        for (double h : side_ticks) {
            tick(d, c, -blo, h, -blo - bll, h);
        }
    }
    if (s.inner || cell.col == g.ocol) {
        drawn = true;
        for (double h : side_ticks) {
            tick(d, c, g.cw + blo, h, g.cw + blo + bll, h);
        }
    }
    const auto row_edge = [&](bool top) {
        drawn = true;
        for (double w : row_ticks) {
            if (top) {
                tick(d, c, w, g.ch + blo, w, g.ch + blo + bll);
            } else {
                tick(d, c, w, -blo, w, -blo - bll);
            }
        }
    };
    if (s.inner || cell.row == 1) {
        row_edge(s.top_down);
    }
    if (s.inner || cell.row == g.orow) {
        row_edge(!s.top_down);
    }
    if (drawn) {
        c(d.stroke_path());
    }
    c(d.restore_graphic_state());
}

// One side-lay scale at the origin: ticks, base line and slanted line, and its labels.
void side_lay_scale(pdf::Document& d, calls& c, const std::array<const char*, 6>& labels) {
    const double step = mm(1);
    const double shift = mm(0.5);
    const double longer = mm(25);
    const double shorter = mm(20);
    // Ticks at 0.25 and lines at 0.5 are stroked as paths of their own: a width cannot change inside a path.
    c(d.set_line_width(0.25));
    double x = 0;
    for (int k = 1; k <= 9; ++k) {
        const double up = k % 2 == 1 ? longer : shorter;
        tick(d, c, x, 0, x, up);
        tick(d, c, x - shift, 0, x - shift, -up);
        x -= step;
    }
    c(d.stroke_path());
    c(d.set_line_width(0.5));
    tick(d, c, 0, 0, -mm(8.5), 0);
    tick(d, c, -mm(8), longer, -shift, -longer);
    c(d.stroke_path());
    const double clearance = mm(25.5);
    const double xs[6] = {0, -mm(4), -mm(8), -shift, -mm(4.5), -mm(8.5)};
    for (int i = 0; i < 6; ++i) {
        const auto w = d.text_width(labels[static_cast<std::size_t>(i)]);
        c(w.status);
        const double y = i < 3 ? clearance : -clearance - d.ascent();
        c(d.write_text(xs[i] - w.value / 2, y, labels[static_cast<std::size_t>(i)]));
    }
}

void draw_side_lay(pdf::Document& d, calls& c, const single_settings& s, const single_geometry& g) {
    c(d.set_stroke_color(registration));
    c(d.save_graphic_state());
    c(d.translate(mm(4), mm(30) + g.pbm));
    c(d.set_font(s.default_font.toStdString(), normal_style, 5).status);
    side_lay_scale(d, c, {"0.0", "4.0", "8.0", "0.5", "4.5", "8.5"});
    c(d.translate(g.osx, 0));
    side_lay_scale(d, c, {"8.0", "4.0", "0.0", "8.5", "4.5", "0.5"});
    c(d.restore_graphic_state());
}

// The strip, outline, centre lines, registration targets, colour bar and side-lay marks of a side.
void draw_furniture(pdf::Document& d, calls& c, const single_settings& s, const single_geometry& g,
                    const single_side& side, single_inks& inks) {
    if (s.job_color_name.compare(QLatin1String("None"), Qt::CaseInsensitive) != 0 &&
        is_printing_color(s.job_color)) {
        c(d.set_fill_color(colour(s.job_color)));
        c(d.rectangle(g.osx - mm(5), 0, mm(5), g.osy, pdf::fill_mode::fill));
    }
    if (s.sheet_outline) {
        stroke_in(d, c, s.cut_mark_color, inks);
        c(d.rectangle(0, 0, g.osx, g.osy, pdf::fill_mode::stroke));
    }
    if (s.sheet_centre) {
        stroke_in(d, c, s.cut_mark_color, inks);
        for (int k = 1; k < g.ocol; ++k) {
            tick(d, c, k * g.osx / g.ocol, 0, k * g.osx / g.ocol, g.osy);
            c(d.stroke_path());
        }
        for (int k = 1; k < g.orow; ++k) {
            tick(d, c, 0, k * g.osy / g.orow, g.osx, k * g.osy / g.orow);
            c(d.stroke_path());
        }
    }
    if (s.r_mark) {
        const double offset = length(s.r_offset, s.unit);
        const double r = mm(3) / 2;
        const double e = mm(1);
        const double cy = g.osy / 2;
        const double lx = side.left - offset;
        const double rx = side.right + offset;
        c(d.set_stroke_color(registration));
        c(d.set_line_width(0.25));
        c(d.circle(lx, cy, r, pdf::fill_mode::stroke));
        c(d.circle(rx, cy, r, pdf::fill_mode::stroke));
        for (double x : {lx, rx}) {
            tick(d, c, x - r - e, cy, x + r + e, cy);
            tick(d, c, x, cy - (e + r), x, cy + (e + r));
        }
        c(d.stroke_path());
    }
    if (s.top_strip) {
        c(draw_color_bar(d, g.osx / 2, side.top + mm(5), 0, side.left));
    }
    if (s.side_lay) {
        draw_side_lay(d, c, s, g);
    }
}

void draw_job_description(pdf::Document& d, calls& c, const single_settings& s, const single_plan& plan,
                          const single_side& side, const single_texts& texts) {
    const double size = read_number(s.job_desc_size);
    if (s.job_desc.isEmpty() || size <= 0) {
        return;
    }
    const single_geometry& g = plan.geometry;
    const QString text =
        single_description(s.job_desc, texts.file_name, texts.date, side.number,
                           static_cast<int>(plan.sides.size()), side.stack, s.pages_per_stack, false);
    const std::string utf8 = text.toStdString();
    c(d.set_font(s.default_font.toStdString(), normal_style, size).status);
    c(d.save_graphic_state());
    const double away = g.blo + g.bll + size + d.descent_depth();
    if (s.job_location == 0) {
        c(d.translate(side.right + away, side.bottom + away));
        c(d.rotate(90, 0, 0));
    } else {
        const auto w = d.text_width(utf8);
        c(w.status);
        c(d.translate(side.right - g.blo - g.bll - w.value, side.bottom - away));
    }
    c(d.set_fill_color(black));
    c(d.write_text(0, 0, utf8));
    c(d.restore_graphic_state());
}

void draw_plate_description(pdf::Document& d, calls& c, const single_settings& s, const single_plan& plan,
                            const single_side& side, const single_texts& texts) {
    if (s.plate_desc.isEmpty()) {
        return;
    }
    const single_geometry& g = plan.geometry;
    const std::string text =
        single_description(s.plate_desc, texts.file_name, texts.date, side.number,
                           static_cast<int>(plan.sides.size()), side.stack, s.pages_per_stack, true)
            .toStdString();
    const std::string font = s.default_font.toStdString();
    c(d.set_font(font, normal_style, 36).status);
    double x = g.osx / 2 - mm(20);
    const double y = -mm(5);
    const std::array<std::array<double, 4>, 4> inks{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const char* letters[4] = {"C", "M", "Y", "K"};
    for (int i = 0; i < 4; ++i) {
        c(d.set_fill_color(inks[static_cast<std::size_t>(i)]));
        c(d.rectangle(x, y, mm(10), mm(10), pdf::fill_mode::fill));
        c(d.set_fill_color(no_ink));
        const auto w = d.text_width(letters[i]);
        c(w.status);
        c(d.write_text(x + mm(5) - w.value / 2, y, letters[i]));
        x += mm(10);
    }
    const double size = read_number(s.plate_desc_size);
    if (size <= 0) {
        return;
    }
    c(d.set_font(font, normal_style, size).status);
    c(d.set_fill_color(black));
    const auto w = d.text_width(text);
    c(w.status);
    c(d.write_text((g.osx - w.value) / 2, y - 1.2 * size, text));
}

void draw_corner_marks(pdf::Document& d, calls& c, const single_settings& s) {
    const double w = length(s.sh_wd, s.unit);
    const double h = length(s.sh_ht, s.unit);
    const double side = length(s.s_margin, s.unit);
    const double top = length(s.t_margin, s.unit);
    const double r = read_number(to_points_abs_text(read_number(s.opa_dia) / 2, s.unit));
    if (s.opa) {
        c(generator::draw_marks(d, generator::opa_marks(side, top, 2 * r, length(s.w_margin, s.unit), w, h)));
    }
    if (s.lmark) {
        const double arm = 2 * r;
        generator::mark_set m;
        m.line_width = 1;
        m.lines = {{{side + arm, top}, {side, top}, {side, top + arm}},
                   {{w - side - arm, top}, {w - side, top}, {w - side, top + arm}},
                   {{side + arm, h - top}, {side, h - top}, {side, h - top - arm}},
                   {{w - side - arm, h - top}, {w - side, h - top}, {w - side, h - top - arm}}};
        c(generator::draw_marks(d, m));
    }
}

} // namespace

pdf::Status draw_single_side(pdf::Document& d, const single_settings& s, const single_plan& plan,
                             const single_side& side, const single_texts& texts, single_inks& inks) {
    const single_geometry& g = plan.geometry;
    calls c;
    c(d.append_page());
    c(d.set_color_space(pdf::device_space::cmyk));
    if (s.plate) {
        const double p = length(QString::number(s.pl_x), s.unit);
        const double q = length(QString::number(s.pl_y), s.unit);
        c(d.set_page_width(p));
        c(d.set_page_height(q));
        c(d.translate((p - g.osx) / 2, length(QString::number(s.pl_o), s.unit)));
    } else {
        c(d.set_page_width(g.osx));
        c(d.set_page_height(g.osy));
    }
    if (!c.first.ok()) {
        return c.first;
    }
    draw_furniture(d, c, s, g, side, inks);
    draw_job_description(d, c, s, plan, side, texts);
    for (const single_cell& cell : side.cells) {
        if (cell.page > 0) {
            const auto tmpl = d.import_page(cell.page);
            c(tmpl.status);
            if (tmpl.ok()) {
                c(d.save_graphic_state());
                c(d.translate(cell.x, cell.y));
                const double out = g.ebl ? g.bl : 0;
                if (g.ebl) {
                    c(d.rectangle(cell.clip.left, cell.clip.bottom, cell.clip.width(), cell.clip.height(),
                                  pdf::fill_mode::none));
                    c(d.clip_path(pdf::ClipRule::nonzero, pdf::fill_mode::none));
                }
                c(rotate_page_coords(d, cell.turn, g.place_w, g.place_h));
                c(d.place_template(tmpl.value, -out, -out, g.place_w + 2 * out, g.place_h + 2 * out));
                c(d.restore_graphic_state());
            }
        }
        if (s.cut_marks) {
            draw_cut_marks(d, c, s, g, cell, inks);
        }
    }
    if (s.opa || s.lmark) {
        draw_corner_marks(d, c, s);
    }
    draw_plate_description(d, c, s, plan, side, texts);
    return c.first;
}

} // namespace mergix
