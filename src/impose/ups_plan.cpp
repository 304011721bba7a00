/*
 * Turns a finished grid into the list of items that make up one sheet: placed pages, strokes, mark
 * sets and texts. The n-up planner repeats one input page over the main grid and any turned extra
 * copies, while the turn planner looks up a page for each cell. Both append to sheet.items in
 * drawing order, so a later item lies over an earlier one. Positions are points from the sheet's
 * lower-left corner, and sheet.origin alone carries the shift onto a plate.
 */
#include "impose/ups_plan.h"

#include "base/number_text.h"
#include "base/units.h"

namespace mergix {

namespace {

constexpr cmyk_color black{0, 0, 0, 1};
constexpr cmyk_color no_ink{0, 0, 0, 0};
// Full ink in the four process colours, so that a target shows on each of their separations and
// the register can be compared.
constexpr cmyk_color registration{1, 1, 1, 1};

double mm(double v) {
    return read_number(mm_to_points_text(v));
}

pdf::Matrix translation(double x, double y) {
    return {1, 0, 0, 1, x, y};
}

// The text of a job description: upwards along the grid's right edge, from (x, y).
ups_text upward_text(const QString& text, double size, double x, double y) {
    return {text, size, pdf::Matrix{0, 1, -1, 0, x, y}, black, false};
}

// The corner marks of the sheet: OPA dots or L marks, sized from the window's fields.
void plan_corner_marks(const ups_settings& s, const ups_file_values& f, double line_width,
                       std::vector<ups_item>& items) {
    if (!s.opa && !s.lmark) {
        return;
    }
    const double w = f.osx, h = f.osy;
    const double side = s.side_margin, top = s.top_margin;
    const double r = s.opa_radius;
    if (s.opa) {
        items.push_back(generator::opa_marks(side, top, 2 * r, s.white_margin, w, h));
    }
    if (s.lmark) {
        const double l = 2 * r;
        ups_strokes st{black, line_width, {}, {}, {}};
        // Two arms per corner, pointing into the sheet. The top margin is measured from the lower
        // edge as well as from the upper one.
        st.lines = {{side, top, side + l, top},
                    {side, top, side, top + l},
                    {w - side, top, w - side - l, top},
                    {w - side, top, w - side, top + l},
                    {side, h - top, side + l, h - top},
                    {side, h - top, side, h - top - l},
                    {w - side, h - top, w - side - l, h - top},
                    {w - side, h - top, w - side, h - top - l}};
        items.push_back(std::move(st));
    }
}

// The cut marks of one cell's box, when it gets any.
void cell_marks(const ups_settings& s, const ups_file_values& f, double line_width, double x, double y,
                double w, double h, generator::mark_sides sides, int side_folds, int end_folds,
                std::vector<ups_item>& items) {
    if (!sides.any()) {
        return;
    }
    ups_strokes st{s.cut_color, line_width, {}, {}, {}};
    // The offset goes before the length here, although the struct lists the length first.
    st.lines = generator::crop_mark_lines(x, y, w, h, f.bl, f.blo, f.bll, sides, side_folds, end_folds);
    items.push_back(std::move(st));
}

} // namespace

// The turn about the page's own corner swings it out of the box, and the last two numbers bring it
// back. With w 100, h 50 and the box at (10, 20), a quarter turn sends the page's origin to (60,
// 20) and its far corner to (10, 120).
pdf::Matrix turned_box(int turn, double w, double h, double x, double y) {
    // The remainder keeps the sign in C++, so 360 is added before the second one: -90 becomes 270,
    // and a sum of 630 from the turn planner also becomes 270.
    switch (((turn % 360) + 360) % 360) {
    case 90:
        return {0, 1, -1, 0, x + h, y};
    case 180:
        return {-1, 0, 0, -1, x + w, y + h};
    case 270:
        return {0, -1, 1, 0, x, y + w};
    default:
        return translation(x, y);
    }
}

QString expand_description(const QString& text, const QString& file_name, const QString& date, int page,
                           int page_count) {
    return fill_placeholders(text,
                             {{QStringLiteral("[filename]"), file_name},
                              {QStringLiteral("[date]"), date},
                              {QStringLiteral("[page]"), QString::number(page)},
                              {QStringLiteral("[pageof]"), QString::number(page) + QStringLiteral(" of ") +
                                                               QString::number(page_count)}});
}

// An odd texts.page is a front. In a duplex job an even one is a back, whose x positions are
// mirrored across the sheet while its y positions stay.
ups_sheet plan_ups_sheet(const ups_settings& s, const ups_file_values& f, const ups_layout& l,
                         const ups_sheet_texts& texts) {
    ups_sheet sheet;
    const double osx = f.osx, osy = f.osy;
    if (s.plate) {
        sheet.width = s.plate->width;
        sheet.height = s.plate->height;
        // Centred across the plate and raised by the offset: a sheet 900 wide on a plate of 1000
        // starts at x 50.
        sheet.origin = translation((sheet.width - osx) / 2, s.plate->offset);
    } else {
        sheet.width = osx;
        sheet.height = osy;
    }
    auto& items = sheet.items;
    const cmyk_color cut_color = s.cut_color;
    // The registration targets lower this to 0.25, and the cut and corner marks read it
    // afterwards, so moving that block changes their thickness.
    double line_width = 1;
    const double ocol = l.ocol, orow = l.orow, cw = l.cw, ch = l.ch, ogx = l.ogx, ogy = l.ogy;
    const double plm = l.plm, pbm = l.pbm;
    // The main grid's edges on this side: a back (an even page of a duplex job) is laid from the right,
    // mirroring its front, so the targets and the job text beside the grid stand beside the back's own grid.
    const bool back = s.duplex && texts.page % 2 == 0;
    // Three columns of 100 with gaps of 10 are 320 wide. On a sheet of 400 with a left margin of
    // 20 they span 20 to 340 on a front and 60 to 380 on a back, so the two coincide when the
    // paper is turned over.
    const double grid_w = ocol * cw + (ocol - 1) * ogx;
    const double grid_left = back ? osx - plm - grid_w : plm;
    const double grid_right = grid_left + grid_w;

    // Sheet marks.
    if (s.job_color) {
        items.push_back(generator::mark_set{{{*s.job_color, {{false, osx - mm(5), 0, mm(5), osy}}}}, 0, {}});
    }
    if (s.sheet_outline) {
        items.push_back(ups_strokes{cut_color, line_width, {}, {}, {pdf::Rect{0, 0, osx, osy}}});
    }
    if (s.sheet_centre) {
        ups_strokes st{cut_color, line_width, {}, {}, {}};
        for (int i = 1; i < l.ocol; ++i) {
            st.lines.push_back({osx / ocol * i, 0, osx / ocol * i, osy});
        }
        for (int i = 1; i < l.orow; ++i) {
            st.lines.push_back({0, osy / orow * i, osx, osy / orow * i});
        }
        if (!st.lines.empty()) {
            items.push_back(std::move(st));
        }
    }
    if (s.r_mark) {
        // The circle's radius is 1.5 mm and the cross reaches 1 mm beyond it, so a target is 5 mm
        // across, centred r_offset outside the grid.
        const double d = s.r_offset, r = mm(3) / 2, yc = osy / 2, e = mm(1);
        const double xl = grid_left - d, xr = grid_right + d;
        line_width = 0.25;
        ups_strokes st{registration, line_width, {}, {{xl, yc, r}, {xr, yc, r}}, {}};
        st.lines = {{xl + r + e, yc, xl - r - e, yc},
                    {xl, yc - (e + r), xl, yc + (e + r)},
                    {xr - r - e, yc, xr + r + e, yc},
                    {xr, yc - (e + r), xr, yc + (e + r)}};
        items.push_back(std::move(st));
    }
    if (s.top_strip) {
        items.push_back(ups_color_bar{osx / 2, orow * ch + pbm + (orow - 1) * ogy + mm(5), plm});
    }
    if (s.side_lay) {
        items.push_back(ups_side_lay{osx, pbm, cut_color});
    }
    if (!s.job_desc.isEmpty()) {
        const QString t =
            expand_description(s.job_desc, texts.file_name, texts.date, texts.page, texts.count);
        items.push_back(upward_text(t, s.job_desc_size, grid_right + mm(5), mm(5) + pbm));
    }

    // The copies: a back is laid from the right, mirroring its front.
    const int side_folds = l.turned ? s.folds_h : s.folds_v;
    const int end_folds = l.turned ? s.folds_v : s.folds_h;
    double y = pbm;
    for (int row = 1; row <= l.orow; ++row) {
        // Column 1 of a back is the rightmost: on a sheet of 400 with margin 20, cells of 100 and
        // gaps of 10, the copies start at 280, 170 and 60.
        double x = back ? osx - plm - cw : plm;
        for (int col = 1; col <= l.ocol; ++col) {
            // Head to head turns every second row (every second column of turned copies) upside down.
            const bool head_turned = s.head && (l.turned ? col : row) % 2 == 0;
            const int turn = side_turn((l.turned ? 90 : 0) + (head_turned ? 180 : 0), back, s.flip_back);
            items.push_back(ups_placed_page{texts.page, turned_box(turn, l.w, l.h, x, y), l.w, l.h});
            if (s.cut_marks) {
                // The order is left, right, bottom, top. Without inner marks only the rim of the
                // grid is marked, and a back's column 1 takes the right side because it is counted
                // from there.
                const generator::mark_sides sides{s.inner || (!back && col == 1) || (back && col == l.ocol),
                                                  s.inner || (!back && col == l.ocol) || (back && col == 1),
                                                  s.inner || row == 1, s.inner || row == l.orow};
                cell_marks(s, f, line_width, x, y, cw, ch, sides, side_folds, end_folds, items);
            }
            x += back ? -(ogx + cw) : cw + ogx;
        }
        y += ch + ogy;
    }

    // The turned copies of a mixed layout: boxes ch wide and cw high, gutters turned with them.
    const int extra_turn = side_turn(90, back, s.flip_back);
    const int extra_side_folds = l.turned ? s.folds_v : s.folds_h;
    const int extra_end_folds = l.turned ? s.folds_h : s.folds_v;
    if (l.extra_columns) {
        // On a back the columns stand behind the front's, mirrored: left of the grid from where the front's
        // last column ends, seen from the other edge (the left margin itself when the layout is centred).
        const double block_w = l.aocol * ch + (l.aocol - 1) * ogy;
        // With a sheet of 500, margin 20, a grid of 320, gaps of 10 and two columns of 50, the
        // block takes 350 to 460 on a front and 40 to 150 on a back.
        double x = back ? osx - (plm + grid_w + ogy) - block_w : grid_right + ogy;
        for (int i = 1; i <= l.aocol; ++i) {
            double yy = (osy - l.aorow * cw - (l.aorow - 1) * ogx) / 2;
            for (int j = 1; j <= l.aorow; ++j) {
                items.push_back(
                    ups_placed_page{texts.page, turned_box(extra_turn, l.w, l.h, x, yy), l.w, l.h});
                if (s.cut_marks) {
                    // Fronts and backs both run left to right here, unlike the main grid, so the
                    // outer column is the last on a front and the first on a back.
                    const generator::mark_sides sides{s.inner || (back && i == 1),
                                                      s.inner || (!back && i == l.aocol), s.inner || j == 1,
                                                      s.inner || j == l.aorow};
                    cell_marks(s, f, line_width, x, yy, ch, cw, sides, extra_side_folds, extra_end_folds,
                               items);
                }
                yy += cw + ogx;
            }
            x += ch + ogy;
        }
    }
    if (l.extra_rows) {
        double yy = orow * ch + pbm + (orow - 1) * ogy + ogx;
        for (int i = 1; i <= l.aorow; ++i) {
            // Laid and numbered from the right on a back, like the main grid, so that the outer ends
            // of the row get the marks.
            const double m = (osx - l.aocol * ch - (l.aocol - 1) * ogy) / 2;
            double x = back ? osx - m - ch : m;
            for (int j = 1; j <= l.aocol; ++j) {
                items.push_back(
                    ups_placed_page{texts.page, turned_box(extra_turn, l.w, l.h, x, yy), l.w, l.h});
                if (s.cut_marks) {
                    // The bottom side faces the main grid or the extra row below, so it is marked
                    // only with inner marks on.
                    const generator::mark_sides sides{s.inner || (!back && j == 1) || (back && j == l.aocol),
                                                      s.inner || (!back && j == l.aocol) || (back && j == 1),
                                                      s.inner, s.inner || i == l.aorow};
                    cell_marks(s, f, line_width, x, yy, ch, cw, sides, extra_side_folds, extra_end_folds,
                               items);
                }
                x += back ? -(ogy + ch) : ch + ogy;
            }
            yy += cw + ogx;
        }
    }
    plan_corner_marks(s, f, line_width, items);

    // The plate description under the sheet, with its four process-colour patches.
    if (!s.plate_desc.isEmpty()) {
        const QString t =
            expand_description(s.plate_desc, texts.file_name, texts.date, texts.page, texts.count);
        // Four patches of 10 mm, starting 20 mm left of the middle, make a row centred across the
        // sheet.
        double x0 = osx / 2 - mm(20);
        const double y0 = -mm(5), side = mm(10);
        const std::pair<QString, cmyk_color> patches[] = {{QStringLiteral("C"), {1, 0, 0, 0}},
                                                          {QStringLiteral("M"), {0, 1, 0, 0}},
                                                          {QStringLiteral("Y"), {0, 0, 1, 0}},
                                                          {QStringLiteral("K"), {0, 0, 0, 1}}};
        for (const auto& [label, colour] : patches) {
            items.push_back(generator::mark_set{{{colour, {{false, x0, y0, side, side}}}}, 0, {}});
            items.push_back(ups_text{label, 36, translation(x0 + mm(5), y0), no_ink, true});
            x0 += side;
        }
        items.push_back(ups_text{t, s.plate_desc_size, translation(osx / 2, -mm(20)), black, true});
    }
    return sheet;
}

// Each cell takes two lookups: the sheet's list gives a position, and l.positions gives the page
// there. The index must lie within l.sheets. The gutters come from the file values, since the
// layout holds just the centre one.
ups_sheet plan_turn_sheet(const ups_settings& s, const ups_file_values& f, const turn_layout& l, int index,
                          bool tumble, const ups_sheet_texts& texts) {
    ups_sheet sheet;
    const double osx = f.osx, osy = f.osy;
    sheet.width = osx;
    sheet.height = osy;
    auto& items = sheet.items;
    const double cw = l.cw, ch = l.ch, ogx = f.ogx, ogy = f.ogy;
    const double line_width = 1;

    if (s.sheet_centre) {
        ups_strokes st{s.cut_color, line_width, {}, {}, {}};
        st.lines.push_back(tumble ? generator::mark_segment{0, osy / 2, osx, osy / 2}
                                  : generator::mark_segment{osx / 2, 0, osx / 2, osy});
        items.push_back(std::move(st));
    }
    if (!s.job_desc.isEmpty()) {
        const QString t =
            expand_description(s.job_desc, texts.file_name, texts.date, texts.page, texts.count);
        const double size = tumble ? 10 : s.job_desc_size;
        items.push_back(
            upward_text(t, size, l.plm + l.ocol * cw + (l.ocol - 1) * ogx + mm(5), l.pbm + mm(5)));
    }

    const std::vector<int>& cells = l.sheets[static_cast<std::size_t>(index)];
    const int side_folds = l.turned ? s.folds_h : s.folds_v;
    const int end_folds = l.turned ? s.folds_v : s.folds_h;
    std::size_t k = 0;
    // The counter moves on even for an empty cell, so the loops below must visit cells in the
    // order in which l.sheets lists them. A missing entry, a position out of range or page 0
    // leaves the cell blank.
    const auto cell = [&](double x, double y, int col, int row) {
        const int position = k < cells.size() ? cells[k] : 0;
        ++k;
        const int page = position > 0 && position < static_cast<int>(l.positions.size())
                             ? l.positions[static_cast<std::size_t>(position)]
                             : 0;
        if (page <= 0) {
            return;
        }
        int turn = 0;
        if (!tumble) {
            // With four columns, 3 and 4 are the back half. Turned copies stand at 90 in front and
            // 270 behind, exchanged by head, and upright ones at 0, before flip_back adds 180.
            const bool back_half = 2 * col > l.ocol;
            turn = (l.turned ? (s.head ? 270 : 90) : 0) + (back_half && l.turned ? 180 : 0) +
                   (back_half && s.flip_back ? 180 : 0);
        } else {
            // Here upright copies get the half turn: with four rows, rows 3 and 4 stand at 180,
            // while turned copies keep 90 in both halves, again before flip_back.
            const bool back_half = 2 * row > l.orow;
            turn = (l.turned ? 90 : 0) + (back_half && !l.turned ? 180 : 0) +
                   (back_half && s.flip_back ? 180 : 0);
        }
        items.push_back(ups_placed_page{page, turned_box(turn, l.w, l.h, x, y), l.w, l.h});
        if (s.cut_marks) {
            const generator::mark_sides sides{s.inner || col == 1, s.inner || col == l.ocol,
                                              s.inner || row == 1, s.inner || row == l.orow};
            cell_marks(s, f, line_width, x, y, cw, ch, sides, side_folds, end_folds, items);
        }
    };
    if (!tumble) {
        double y = l.pbm;
        for (int row = 1; row <= l.orow; ++row) {
            double x = l.plm;
            for (int col = 1; col <= l.ocol; ++col) {
                cell(x, y, col, row);
                // With four columns the gaps are ogx, centre gutter, ogx. An odd count never meets
                // this test, so the halves have to be equal.
                x += cw + (2 * col == l.ocol ? l.centre_gutter : ogx);
            }
            y += ch + ogy;
        }
    } else {
        double x = l.plm;
        for (int col = 1; col <= l.ocol; ++col) {
            double y = l.pbm;
            for (int row = 1; row <= l.orow; ++row) {
                cell(x, y, col, row);
                y += ch + (2 * row == l.orow ? l.centre_gutter : ogy);
            }
            x += cw + ogx;
        }
    }
    plan_corner_marks(s, f, line_width, items);
    return sheet;
}

} // namespace mergix
