/*
 * Works out where the copies of a page go on a sheet, without drawing anything. read_file_values
 * comes first: it fixes the sheet size and the printable area, less the room for cut marks, and
 * both layout functions build on its result. layout_ups_page repeats one page in a grid,
 * optionally turned or with a block of turned copies added; layout_turn arranges a whole file so
 * that backs land behind fronts when the sheet is turned over. Both scale the page, count the
 * copies, set margins and gutters, and then refuse a result that leaves the sheet or holds too
 * many cells.
 */
#include "impose/ups_layout.h"

#include "base/number_text.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mergix {

namespace {

// floor(num / den) as a count, a quotient within rounding of a whole number counting as that number; a
// quotient that is no finite number (a zero page with a zero gutter) fits nothing.
int fit(double num, double den) {
    return whole_quotient(num, den);
}

// The scale fields: one given field scales both sides in proportion, two set each side on its own.
void scale_page(const ups_settings& s, double& w, double& h) {
    if (s.scale_x) {
        if (s.percent) {
            const double f = *s.scale_x / 100;
            w *= f;
            if (!s.scale_y) {
                h *= f;
            }
        } else {
            const double x = *s.scale_x;
            if (!s.scale_y && w != 0) {
                // Needs the old width, so it comes before w is replaced. A 100 by 200 page given a
                // width of 80 becomes 80 by 160.
                h = x / w * h;
            }
            w = x;
        }
    }
    if (s.scale_y) {
        if (s.percent) {
            const double f = *s.scale_y / 100;
            h *= f;
            if (!s.scale_x) {
                w *= f;
            }
        } else {
            const double y = *s.scale_y;
            if (!s.scale_x && h != 0) {
                w = y / h * w;
            }
            h = y;
        }
    }
}

// The whole part of a given count.
int count_of(double typed) {
    return whole_int(typed);
}

// Takes long long so that the product of two large int counts does not overflow before it is
// compared.
bool too_many(long long cols, long long rows) {
    return cols * rows > max_cells_per_sheet;
}

// A copy scaled to nothing (a scale of 0) would be placed at the page's own proportions instead.
bool no_size(double w, double h) {
    // The comparisons are negated as a whole so that a size that is not a number also counts as no
    // size.
    return !(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h));
}

} // namespace

ups_file_values read_file_values(const ups_settings& s, const ups_page& last, bool auto_allowed) {
    ups_file_values v;
    v.bl = s.bleed;
    v.bll = s.mark_length;
    v.blo = s.mark_offset;
    v.ogx = s.gutter_x;
    v.ogy = s.gutter_y;
    // Room for a mark and its offset on both sides: length 3 and offset 2 take 10 from each
    // direction.
    const double m = s.cut_marks && v.bll + v.blo > 0 ? 2 * (v.bll + v.blo) : 0;
    if (s.auto_sheet && auto_allowed) {
        const double c = s.columns.value_or(0), r = s.rows.value_or(0);
        // The sheet is made just large enough for the grid and its marks. Three columns of 90 with
        // gutters of 5 and 10 for marks give 270 + 10 + 10 = 290; taking the marks off below
        // leaves a printable width of 280, exactly the grid.
        v.osx = c * last.w + (c - 1) * v.ogx + m;
        v.osy = r * last.h + (r - 1) * v.ogy + m;
        v.opx = v.osx;
        v.opy = v.osy;
    } else {
        v.osx = s.sheet_w;
        v.osy = s.sheet_h;
        v.opx = s.print_w;
        v.opy = s.print_h;
    }
    v.opx -= m;
    v.opy -= m;
    return v;
}

result<ups_layout> layout_ups_page(const ups_settings& s, const ups_file_values& file, const ups_page& page) {
    ups_layout l;
    double w = page.w, h = page.h;
    const double gx = s.gutter_x, gy = s.gutter_y;
    const double osx = file.osx, osy = file.osy, opx = file.opx, opy = file.opy;

    if (s.fit_page && (s.rows || s.columns)) {
        double sx = 100, sy = 100;
        if (s.columns) {
            const double c = *s.columns;
            sx = opx / (c * w + (c - 1) * gx);
        }
        if (s.rows) {
            const double r = *s.rows;
            sy = opy / (r * h + (r - 1) * gy);
        }
        const double f = sx <= sy ? sx : sy;
        // A zero grid length makes the factor infinite or not a number; the page then keeps its
        // size.
        if (std::isfinite(f)) {
            w *= f;
            h *= f;
        }
    }
    // Applied after fitting, so a percentage multiplies the fitted size and a given length
    // replaces it.
    scale_page(s, w, h);
    if (no_size(w, h)) {
        return failure(no_scaled_size());
    }

    double ogx = gx, ogy = gy;
    // n copies have only n - 1 gutters, so one gutter is added to the area and one to each copy. A
    // width of 210 with copies of 50 and gutters of 3 gives 213 / 53, so 4 copies, which take 209.
    int ocol = s.columns ? count_of(*s.columns) : fit(opx + ogx, ogx + w);
    int orow = s.rows ? count_of(*s.rows) : fit(opy + ogy, ogy + h);
    // The turned grid is counted from the printable area even when rows and columns are given.
    // Each gutter stays with its page side, so the vertical gutter now runs across the sheet.
    const int rocol = s.auto_rotate ? fit(opx + ogy, ogy + h) : 0;
    const int rorow = s.auto_rotate ? fit(opy + ogx, ogx + w) : 0;
    bool given = s.columns && s.rows;
    // A tie keeps the page upright. If the turned grid wins, its fitted counts replace the given
    // ones, so given is cleared and a too-large grid gets the message for scaled cells.
    if (static_cast<long long>(ocol) * orow >= static_cast<long long>(rocol) * rorow) {
        l.cw = w;
        l.ch = h;
    } else {
        l.turned = true;
        given = false;
        ocol = rocol;
        orow = rorow;
        std::swap(ogx, ogy);
        l.cw = h;
        l.ch = w;
    }
    if (ocol < 1 || orow < 1) {
        return failure(sheet_too_small());
    }
    if (too_many(ocol, orow)) {
        return failure(given ? too_many_given_cells() : too_many_scaled_cells());
    }
    const double grid_w = ocol * l.cw + (ocol - 1) * ogx;
    const double grid_h = orow * l.ch + (orow - 1) * ogy;
    // A grid given by rows and columns may be larger than the sheet: its copies cannot all be printed.
    if (!on_sheet(0, grid_w, osx) || !on_sheet(0, grid_h, osy)) {
        return failure(sheet_too_small());
    }
    double plm = (osx - grid_w) / 2;
    double pbm = (osy - grid_h) / 2;
    l.total = ocol * orow;

    if (s.mixed) {
        // A mixed layout first tries turned columns to the right of the grid. Each needs its own
        // width plus the gutter before it, hence no extra gutter is added to the free space. Rows
        // above the grid are tried only when not even one column fits.
        const int cols = fit(opx - grid_w, l.ch + ogy);
        if (cols >= 1) {
            l.extra_columns = true;
            l.aocol = cols;
            // Turned copies carry their gutters with them: ogx separates them up the sheet and ogy
            // across it.
            l.aorow = fit(opy + ogx, ogx + l.cw);
            plm = (osx - grid_w - cols * (l.ch + ogy)) / 2;
        } else {
            const int rows = fit(opy - grid_h, l.cw + ogx);
            if (rows >= 1) {
                l.extra_rows = true;
                l.aorow = rows;
                l.aocol = fit(opx + ogy, ogy + l.ch);
                pbm = (osy - grid_h - rows * (l.cw + ogx)) / 2;
            }
        }
        if (l.extra_columns || l.extra_rows) {
            if (l.aocol < 1 || l.aorow < 1) {
                l.aocol = l.aorow = 0;
                l.extra_columns = l.extra_rows = false;
            }
            if (too_many(l.aocol, l.aorow)) {
                return failure(too_many_scaled_cells());
            }
            l.total += l.aocol * l.aorow;
        }
    }
    // From here on later steps win: given margins replace the centred ones, the plate may raise
    // the bottom margin, and the spreading modes below replace both margins and gutters.
    if (s.left_margin) {
        plm = *s.left_margin;
    }
    if (s.bottom_margin) {
        pbm = *s.bottom_margin;
    }
    if (s.plate) {
        const double g = s.plate->gripper;
        // The grid's lower cut marks must clear the gripper: a gripper of 10 with marks of 3 and
        // an offset of 2 needs a bottom margin of at least 15.
        if (g + file.bll + file.blo > pbm) {
            pbm = g + file.bll + file.blo;
        }
    }
    // Spreading the main grid over the whole sheet would push a mixed layout's turned block off the sheet:
    // a sheet with such a block keeps its grid together.
    const bool has_block = l.extra_columns || l.extra_rows;
    if (s.centre_page && !has_block) {
        // Each copy is centred in an equal share of the sheet, so outer margins are half a gutter.
        // Three copies of 90 on 330 leave 60: gutters of 20 and margins of 10.
        ogx = (osx - ocol * l.cw) / ocol;
        plm = ogx / 2;
        ogy = (osy - orow * l.ch) / orow;
        pbm = ogy / 2;
    }
    if (s.equal_margins && !has_block) {
        // Margins and gutters all become equal: the same 60 is split into four gaps of 15. This
        // replaces the result of centre_page when both are set.
        ogx = plm = (osx - ocol * l.cw) / (ocol + 1);
        ogy = pbm = (osy - orow * l.ch) / (orow + 1);
    }
    // The grid, and the copies beside it (their column centred up the sheet) or above it (their row centred
    // across it), on the sheet with their cut marks.
    const double right = plm + ocol * l.cw + (ocol - 1) * ogx;
    const double top = pbm + orow * l.ch + (orow - 1) * ogy;
    std::vector<pdf::Rect> grids{{plm, pbm, right, top}};
    if (l.extra_columns) {
        const double high = l.aorow * l.cw + (l.aorow - 1) * ogx;
        // Each extra column brings its gutter in front, so the block starts ogy past the grid and
        // ends after aocol steps of ch + ogy.
        grids.push_back({right + ogy, (osy - high) / 2, right + l.aocol * (l.ch + ogy), (osy + high) / 2});
    }
    if (l.extra_rows) {
        const double wide = l.aocol * l.ch + (l.aocol - 1) * ogy;
        grids.push_back({(osx - wide) / 2, top + ogx, (osx + wide) / 2, top + l.aorow * (l.cw + ogx)});
    }
    const double reach = s.cut_marks && file.bll > 0 ? file.blo + file.bll : 0;
    if (auto placed = check_on_sheet(grids, reach, osx, osy); !placed) {
        return failure(placed.message());
    }
    if (auto clear = check_corner_marks(s, grids, osx, osy); !clear) {
        return failure(clear.message());
    }
    // The scaled page size as it is before turning; cw and ch hold the size a cell takes on the
    // sheet.
    l.w = w;
    l.h = h;
    l.ogx = ogx;
    l.ogy = ogy;
    l.ocol = ocol;
    l.orow = orow;
    l.plm = plm;
    l.pbm = pbm;
    return l;
}

result<turn_layout> layout_turn(const ups_settings& s, const ups_file_values& file, const ups_page& first,
                                int page_count, bool tumble) {
    turn_layout t;
    double w = first.w, h = first.h;
    scale_page(s, w, h);
    if (no_size(w, h)) {
        return failure(no_scaled_size());
    }
    const double ogx = file.ogx, ogy = file.ogy;
    const double osx = file.osx, osy = file.osy, opx = file.opx, opy = file.opy;
    // Fronts and backs need equal halves, so the count across the turning direction is rounded
    // towards zero to an even number: 5 becomes 4, and 1 becomes 0, which is refused below.
    const auto even = [&](int& cols, int& rows) {
        int& n = tumble ? rows : cols;
        if (n % 2 != 0) {
            n -= n > 0 ? 1 : -1;
        }
    };
    int ocol = s.columns ? count_of(*s.columns) : fit(opx + ogx, w + ogx);
    int orow = s.rows ? count_of(*s.rows) : fit(opy + ogy, h + ogy);
    even(ocol, orow);
    bool given = s.columns && s.rows;
    t.cw = w;
    t.ch = h;
    if (s.auto_rotate) {
        // Given counts hold for the turned page too, so with both given the products are equal and
        // the page is never turned. The gutters also stay with the sheet's directions here, unlike
        // in layout_ups_page.
        int rocol = s.columns ? count_of(*s.columns) : fit(opx + ogx, h + ogx);
        int rorow = s.rows ? count_of(*s.rows) : fit(opy + ogy, w + ogy);
        even(rocol, rorow);
        if (static_cast<long long>(ocol) * orow < static_cast<long long>(rocol) * rorow) {
            t.turned = true;
            ocol = rocol;
            orow = rorow;
            t.cw = h;
            t.ch = w;
        }
    }
    const QString cannot = tumble ? QStringLiteral("Cannot voroza for Work and Tumble on this sheet size.")
                                  : QStringLiteral("Cannot voroza for Work and Turn on this sheet size.");
    if (ocol <= 0 || orow <= 0) {
        return failure(cannot);
    }
    if (too_many(ocol, orow)) {
        return failure(given ? too_many_given_cells() : too_many_scaled_cells());
    }
    double plm = (osx - ocol * t.cw - (ocol - 1) * ogx) / 2;
    double pbm = (osy - orow * t.ch - (orow - 1) * ogy) / 2;
    // Margins are still the centred ones here, so a negative one means that the grid is larger
    // than the sheet.
    if (plm < -sheet_tolerance || pbm < -sheet_tolerance) {
        return failure(cannot);
    }
    if (s.left_margin) {
        plm = *s.left_margin;
    }
    if (!tumble) {
        // The centre gutter takes up what equal margins on both sides leave, which keeps the
        // halves mirrored about the sheet's middle. Four columns of 70 with gutters of 4 on 320
        // and a left margin of 10 give 320 - 280 - 8 - 20 = 12. A given centre gutter instead sets
        // plm, replacing even a given left margin.
        if (!s.centre_gutter) {
            t.centre_gutter = osx - ocol * t.cw - (ocol - 2) * ogx - 2 * plm;
        } else {
            t.centre_gutter = *s.centre_gutter;
            plm = (osx - ocol * t.cw - (ocol - 2) * ogx - t.centre_gutter) / 2;
        }
    }
    if (s.bottom_margin) {
        pbm = *s.bottom_margin;
    }
    // The same along the height: a tumble sheet has its centre gutter between the lower and upper
    // halves, so this must follow the bottom margin.
    if (tumble) {
        if (!s.centre_gutter) {
            t.centre_gutter = osy - orow * t.ch - (orow - 2) * ogy - 2 * pbm;
        } else {
            t.centre_gutter = *s.centre_gutter;
            pbm = (osy - orow * t.ch - (orow - 2) * ogy - t.centre_gutter) / 2;
        }
    }
    // Of the ocol - 1 gaps, one is the centre gutter on a turn sheet and an ordinary gutter on a
    // tumble sheet.
    const double across = ocol * t.cw + (ocol - 2) * ogx + (tumble ? ogx : t.centre_gutter);
    const double up = orow * t.ch + (orow - 2) * ogy + (tumble ? t.centre_gutter : ogy);
    if (t.centre_gutter < -sheet_tolerance || !on_sheet(plm, across, osx) || !on_sheet(pbm, up, osy)) {
        return failure(copies_off_sheet());
    }
    // The margins set the centre gutter, and so the grid's width: only margins can put its marks off the
    // sheet.
    const double reach = std::max(s.cut_marks && file.bll > 0 ? file.blo + file.bll : 0, 0.0);
    if (!on_sheet(plm - reach, across + 2 * reach, osx) || !on_sheet(pbm - reach, up + 2 * reach, osy)) {
        return failure(cut_marks_off_sheet());
    }
    const std::vector<pdf::Rect> grid{{plm, pbm, plm + across, pbm + up}};
    if (auto clear = check_corner_marks(s, grid, osx, osy); !clear) {
        return failure(clear.message());
    }
    t.w = w;
    t.h = h;
    t.ocol = ocol;
    t.orow = orow;
    t.plm = plm;
    t.pbm = pbm;

    // Positions: the pages, then the blanks of the last sheet (empty, or the pages again from page 1).
    const int n = ocol * orow;
    t.positions.reserve(static_cast<std::size_t>(page_count) + n + 1);
    // Entry 0 is a filler so that positions count from 1 and position i holds page i.
    for (int i = 0; i <= page_count; ++i) {
        t.positions.push_back(i);
    }
    const int rem = page_count % n;
    int k = 1;
    // Pads the list to a whole number of sheets. Ten pages at 8 a sheet leave 2, so 6 blanks
    // follow; a file with fewer pages than blanks starts again at page 1.
    for (int b = rem > 0 ? n - rem : 0; b > 0; --b) {
        t.positions.push_back(s.fill_blanks ? k : 0);
        if (++k > page_count) {
            k = 1;
        }
    }
    // Each line (a row of a turn sheet, a column of a tumble sheet) holds fronts in its first half and
    // their backs, mirrored, in its second.
    const int count = static_cast<int>(t.positions.size()) - 1;
    const int lines = tumble ? ocol : orow;
    const int pairs = (tumble ? orow : ocol) / 2;
    // The padded count is a multiple of n and each pass takes n positions, so the loop ends on a
    // full sheet. The entries are indexes into positions, not page numbers. With two pairs a line,
    // the first line is 1, 3, 4, 2: back 2 mirrors front 1 at the outer edges.
    for (int p = 1; p <= count;) {
        std::vector<int> sheet;
        sheet.reserve(static_cast<std::size_t>(n));
        for (int line = 0; line < lines; ++line) {
            std::vector<int> fronts, backs;
            for (int c = 0; c < pairs; ++c) {
                fronts.push_back(p);
                backs.insert(backs.begin(), p + 1);
                p += 2;
            }
            sheet.insert(sheet.end(), fronts.begin(), fronts.end());
            sheet.insert(sheet.end(), backs.begin(), backs.end());
        }
        t.sheets.push_back(std::move(sheet));
    }
    return t;
}

} // namespace mergix
