/*
 * Draws one side of an imposed sheet into a PDF document from a finished plan. draw_single_side
 * opens the page and calls the helpers in painting order: furniture and job text first, then each
 * cell's page with its cut marks, then corner marks and plate text, so later items lie over
 * earlier ones. Coordinates are points from the sheet's lower left corner. The helpers share one
 * `calls` object, which lets drawing go on after a failure and keeps the first failed status as
 * the result. Colours and line widths set outside a save and restore stay in force for the helpers
 * that follow.
 */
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

// Converts by way of the points text, so the result has that text's precision; 5 mm gives about
// 14.17 points.
double mm(double millimetres) {
    return read_number(mm_to_points_text(millimetres));
}

// Keeps the first failure of a row of engine calls.
struct calls {
    // Has to start out ok, because a failure is recorded only while this is ok. The wrapped call
    // has already run by then, so a failure does not skip the calls after it.
    pdf::Status first;
    void operator()(const pdf::Status& s) {
        if (first.ok() && !s.ok()) {
            first = s;
        }
    }
};

// Full strength in the four process inks, so that the marks show on each of their separations.
constexpr std::array<double, 4> registration{1, 1, 1, 1};
constexpr std::array<double, 4> black{0, 0, 0, 1};
constexpr std::array<double, 4> no_ink{0, 0, 0, 0};

// The stroke colour of the cut marks, the sheet outline and the centre lines: CMYK or a spot colour.
void stroke_in(pdf::Document& d, calls& c, const single_settings& s, single_inks& inks) {
    if (s.cut_spot) {
        const QString& name = s.cut_spot->name;
        // Registers the spot colours on the first miss and then asks again by name. The second
        // lookup decides, so the result of the registration can be dropped; with no handle the
        // CMYK cut colour is used instead.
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
    c(d.set_stroke_color(s.cut_color));
}

// Adds to the current path without painting it; the caller strokes once for a group of ticks.
void tick(pdf::Document& d, calls& c, double x1, double y1, double x2, double y2) {
    c(d.move_to(x1, y1));
    c(d.line_to(x2, y2));
}

// The positions of the ticks along one edge of length `edge`: the trim, the folds, the spine.
std::vector<double> edge_ticks(double edge, double bl, int folds, bool spine, double spine_half,
                               double spine_outer) {
    std::vector<double> at{bl, edge - bl};
    // Folds divide the trimmed length evenly. With edge 220, bleed 10 and 3 folds the step is 200
    // / 4 = 50, giving ticks at 60, 110 and 160 between the trim ticks at 10 and 210.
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
    // Set before the save, so the colour outlasts the restore at the end.
    stroke_in(d, c, s, inks);
    const double spine_half = std::abs(s.spine) / 2;
    // Half the spine's width to each side of the middle, and an outer pair 8 mm beyond: a spine of
    // 10 points gives 5 and about 27.7. The sign only decides whether the ticks are drawn.
    const double spine_outer = spine_half + mm(8);
    // A turned page lies on its side, so its folds and spine change from the cell's width to its
    // height.
    const int height_folds = g.turned ? s.folds_h : s.folds_v;
    const int width_folds = g.turned ? s.folds_v : s.folds_h;
    // With Ext. Bleed the trim ticks stand at the cell's corners, 0 and the full edge.
    const double bl = s.ext_bleed ? 0 : g.bl;
    const double blo = g.blo;
    const double bll = g.bll;
    const bool side_spine = g.turned && s.spine > 0;
    const bool row_spine = !g.turned && s.spine > 0;
    c(d.save_graphic_state());
    c(d.translate(cell.x, cell.y));
    bool drawn = false;
    const auto side_ticks = edge_ticks(g.ch, bl, height_folds, side_spine, spine_half, spine_outer);
    const auto row_ticks = edge_ticks(g.cw, bl, width_folds, row_spine, spine_half, spine_outer);
    // Without `inner` only cells on the rim of the grid get ticks. They start `blo` outside the
    // edge and run `bll` further: 3 and 6 give a line from -3 to -9.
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
    // Row 1 is the top row when filling top down and the bottom row otherwise, so it takes the
    // matching edge and the last row the opposite one.
    if (s.inner || cell.row == 1) {
        row_edge(s.top_down);
    }
    if (s.inner || cell.row == g.orow) {
        row_edge(!s.top_down);
    }
    // A cell in the middle of the grid may have added no ticks, as column 2, row 2 of a 3 by 3
    // grid without `inner`; then there is no path to stroke.
    if (drawn) {
        c(d.stroke_path());
    }
    c(d.restore_graphic_state());
}

// The strip, outline, centre lines, registration targets, colour bar and side-lay marks of a side.
void draw_furniture(pdf::Document& d, calls& c, const single_settings& s, const single_geometry& g,
                    const single_side& side, single_inks& inks) {
    if (s.job_color) {
        c(d.set_fill_color(*s.job_color));
        c(d.rectangle(g.osx - mm(5), 0, mm(5), g.osy, pdf::fill_mode::fill));
    }
    if (s.sheet_outline) {
        stroke_in(d, c, s, inks);
        c(d.rectangle(0, 0, g.osx, g.osy, pdf::fill_mode::stroke));
    }
    if (s.sheet_centre) {
        stroke_in(d, c, s, inks);
        // Lines at equal parts of the sheet: a width of 900 with 3 columns gives 300 and 600, a
        // single column none.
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
        const double offset = s.r_offset;
        // The circle's radius is 1.5 mm and the cross reaches 1 mm past it, 2.5 mm from the
        // centre.
        const double r = mm(3) / 2;
        const double e = mm(1);
        const double cy = g.osy / 2;
        const double lx = side.left - offset;
        const double rx = side.right + offset;
        c(d.set_stroke_color(registration));
        // Not restored in this function, so this width stays in force until another call changes
        // it.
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
        c(generator::side_lay_marks(d, g.osx, g.pbm, registration, s.font));
    }
}

void draw_job_description(pdf::Document& d, calls& c, const single_settings& s, const single_plan& plan,
                          const single_side& side, const single_texts& texts) {
    const double size = s.job_desc_size;
    if (s.job_desc.isEmpty()) {
        return;
    }
    const single_geometry& g = plan.geometry;
    const QString text =
        single_description(s.job_desc, texts.file_name, texts.date, side.number,
                           static_cast<int>(plan.sides.size()), side.stack, s.pages_per_stack, false);
    const std::string utf8 = text.toStdString();
    // The font must be set first: the descent and the text width below are measured in the font in
    // force.
    c(d.set_font(s.font, normal_style, size).status);
    c(d.save_graphic_state());
    // Clears the cut marks: offset 3, mark length 6, text size 10 and descent 2 put the baseline
    // 21 points from the pages.
    const double away = g.blo + g.bll + size + d.descent_depth();
    if (s.job_location == 0) {
        c(d.translate(side.right + away, side.bottom + away));
        c(d.rotate(90, 0, 0));
    } else {
        // The width is subtracted so that the line ends at the right side, short of the marks'
        // offset and length.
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
    const std::string& font = s.font;
    c(d.set_font(font, normal_style, 36).status);
    // Four squares of 10 mm make 40 mm, so starting 20 mm left of the middle centres them. Below 0
    // is the strip under the sheet that the plate's offset opens.
    double x = g.osx / 2 - mm(20);
    const double y = -mm(5);
    const std::array<std::array<double, 4>, 4> inks{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const char* letters[4] = {"C", "M", "Y", "K"};
    for (int i = 0; i < 4; ++i) {
        c(d.set_fill_color(inks[static_cast<std::size_t>(i)]));
        c(d.rectangle(x, y, mm(10), mm(10), pdf::fill_mode::fill));
        // The letter is painted without ink over its square, centred by its measured width.
        c(d.set_fill_color(no_ink));
        const auto w = d.text_width(letters[i]);
        c(w.status);
        c(d.write_text(x + mm(5) - w.value / 2, y, letters[i]));
        x += mm(10);
    }
    const double size = s.plate_desc_size;
    // The font is set again because the letters used size 36 and the text has to be measured at
    // its own size.
    c(d.set_font(font, normal_style, size).status);
    c(d.set_fill_color(black));
    const auto w = d.text_width(text);
    c(w.status);
    c(d.write_text((g.osx - w.value) / 2, y - 1.2 * size, text));
}

void draw_corner_marks(pdf::Document& d, calls& c, const single_settings& s, const single_geometry& g) {
    const double w = g.osx;
    const double h = g.osy;
    const double side = s.side_margin;
    const double top = s.top_margin;
    const double r = s.opa_radius;
    if (s.opa) {
        c(generator::draw_marks(d, generator::opa_marks(side, top, 2 * r, s.white_margin, w, h)));
    }
    if (s.lmark) {
        // Arms are as long as an OPA dot is wide and point into the sheet: margins 10 and 20 with
        // radius 3 give the corner (10, 20) with ends at (16, 20) and (10, 26).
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

// Returns the first failure, or ok. Only a failure in setting up the page ends the work early;
// later ones leave the rest of the side drawn. The page is not closed here.
pdf::Status draw_single_side(pdf::Document& d, const single_settings& s, const single_plan& plan,
                             const single_side& side, const single_texts& texts, single_inks& inks) {
    const single_geometry& g = plan.geometry;
    calls c;
    c(d.append_page());
    c(d.set_color_space(pdf::device_space::cmyk));
    if (s.plate) {
        const double p = s.plate->width;
        const double q = s.plate->height;
        c(d.set_page_width(p));
        c(d.set_page_height(q));
        // Not saved or undone, so everything after it can keep using sheet coordinates. A plate
        // 1000 wide and a sheet 900 wide shift it by 50.
        c(d.translate((p - g.osx) / 2, s.plate->offset));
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
        // Page 0 marks an empty cell: nothing is placed, but its cut marks are still drawn below.
        if (cell.page > 0) {
            const auto tmpl = d.import_page(cell.page);
            c(tmpl.status);
            if (tmpl.ok()) {
                c(d.save_graphic_state());
                c(d.translate(cell.x, cell.y));
                // With `ebl` the page is placed larger by the bleed on each side and then clipped
                // to the cell's share: width 200 and bleed 10 run from -10 over 220.
                const double out = g.ebl ? g.bl : 0;
                if (g.ebl) {
                    c(d.rectangle(cell.clip.left, cell.clip.bottom, cell.clip.width(), cell.clip.height(),
                                  pdf::fill_mode::none));
                    c(d.clip_path(pdf::ClipRule::nonzero, pdf::fill_mode::none));
                }
                // Turned after clipping, because the clip rectangle is given in the cell's upright
                // coordinates.
                c(rotate_page_coords(d, cell.turn, g.place_w, g.place_h));
                c(d.place_template(tmpl.value, -out, -out, g.place_w + 2 * out, g.place_h + 2 * out,
                                   pdf::Carry::printed));
                // Lifts the clip as well, which would otherwise cut off the marks and the next
                // cells.
                c(d.restore_graphic_state());
            }
        }
        if (s.cut_marks) {
            draw_cut_marks(d, c, s, g, cell, inks);
        }
    }
    if (s.opa || s.lmark) {
        draw_corner_marks(d, c, s, g);
    }
    draw_plate_description(d, c, s, plan, side, texts);
    return c.first;
}

} // namespace mergix
