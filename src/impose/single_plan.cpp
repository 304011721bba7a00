/*
 * Turns settings and page sizes into a plan of press sheets held purely as numbers.
 * make_single_plan runs three phases in a fixed order: single_layout settles scale, grid, margins
 * and gaps, single_sequence uses the grid's counts to deal page numbers onto sides, and
 * single_place gives each number a position, a turn and a clip. The geometry of the first phase is
 * read by the other two and changed by neither. The first phase that fails ends the run, and its
 * message is passed up as it stands.
 */
#include "impose/single_plan.h"

#include "base/number_text.h"
#include "base/text_helpers.h"
#include "base/units.h"
#include "impose/impose_pages.h"

#include <algorithm>
#include <cmath>

namespace mergix {

namespace {

// One gutter for each of `gaps` gaps from the items of a list field, its last item repeated; none without a
// list.
std::vector<double> gap_list(const std::vector<double>& items, int gaps) {
    std::vector<double> list;
    if (items.empty()) {
        return list;
    }
    for (int i = 0; i < gaps; ++i) {
        list.push_back(items[std::min<std::size_t>(static_cast<std::size_t>(i), items.size() - 1)]);
    }
    return list;
}

double sum(const std::vector<double>& v) {
    double total = 0;
    for (double x : v) {
        total += x;
    }
    return total;
}

// The fit-to-sheets search: grow one direction a cell at a time until `sheets` sheets hold `need` cells.
// Without a step the pages are scaled to fill the print area in the direction that limits them.
double fit_search(bool by_columns, int sheets, double need, const single_geometry& g) {
    int cols = 1;
    int rows = 1;
    double factor = 0;
    bool stepped = false;
    // A cell count beyond any press sheet ends the search rather than the run.
    while (sheets * static_cast<double>(cols) * rows < need && cols < 100000 && rows < 100000) {
        stepped = true;
        if (by_columns) {
            ++cols;
            // The new column count fixes the scale at which columns and gutters span the print
            // width, and the rows follow from it. With a print area of 400 by 600, pages of 200 by
            // 300, no gutters, two sheets and a need of 8, the second column gives factor 1 and
            // two rows, so 2 * 2 * 2 cells end the search.
            factor = (g.opx - (cols - 1) * g.ogx) / cols / g.place_w;
            rows = whole_quotient(g.opy + g.ogy, factor * g.place_h + g.ogy);
        } else {
            ++rows;
            factor = (g.opy - (rows - 1) * g.ogy) / rows / g.place_h;
            cols = whole_quotient(g.opx + g.ogx, factor * g.place_w + g.ogx);
        }
        // Here the gutters have used up the whole print length. The caller takes the larger result
        // of its two searches, so the other direction can still win.
        if (factor <= 0) {
            break;
        }
    }
    if (!stepped) {
        factor = std::min(g.opx / g.place_w, g.opy / g.place_h);
    }
    return factor;
}

// The scale fields: one given field scales both sides in proportion, two set each side on its own.
void apply_scale(std::optional<double> scale_x, std::optional<double> scale_y, bool percent,
                 single_geometry& g) {
    if (scale_x) {
        if (percent) {
            const double f = *scale_x / 100;
            g.place_w *= f;
            if (!scale_y) {
                g.place_h *= f;
            }
        } else {
            const double x = *scale_x;
            // The height is worked out from the old width, so it must be set before the width is
            // overwritten: 200 by 300 with Scale X 100 becomes 150 high, then 100 wide.
            if (!scale_y && g.place_w != 0) {
                g.place_h = x / g.place_w * g.place_h;
            }
            g.place_w = x;
        }
    }
    if (scale_y) {
        if (percent) {
            const double f = *scale_y / 100;
            g.place_h *= f;
            if (!scale_x) {
                g.place_w *= f;
            }
        } else {
            const double y = *scale_y;
            if (!scale_x && g.place_h != 0) {
                g.place_w = y / g.place_h * g.place_w;
            }
            g.place_h = y;
        }
    }
}

// A row of n items has only n - 1 gaps, so one gap is added to the room and each item is counted
// with its own. Room 430, gap 10 and size 100 give 440 / 110 = 4. A negative gutter as large as
// the size leaves no positive step, and then nothing fits.
int count_fitting(double room, double gap, double size) {
    const double step = gap + size;
    if (step <= 0) {
        return 0;
    }
    return whole_quotient(room + gap, step);
}

} // namespace

result<single_geometry> single_layout(const single_settings& s, const std::vector<single_page>& pages) {
    if (pages.empty()) {
        return failure(QStringLiteral("The PDF has no pages."));
    }
    for (const single_page& p : pages) {
        if (!same_length(p.w, pages.front().w) || !same_length(p.h, pages.front().h)) {
            return failure(
                QStringLiteral("Cannot voroza pages with different page sizes. Please use Scale of "
                               "Resize module to set it right."));
        }
    }
    single_geometry g;
    g.bl = s.bleed;
    g.bll = s.mark_length;
    g.blo = s.mark_offset;
    g.ebl = s.ext_bleed;
    const double read_w = pages.front().w;
    const double read_h = pages.front().h;
    double page_w = read_w;
    double page_h = read_h;
    // Pages that carry their bleed are placed at the trimmed size: 220 wide with a bleed of 10
    // leaves 200. The automatic sheet below still counts with the full size as read.
    if (g.ebl) {
        page_w -= 2 * g.bl;
        page_h -= 2 * g.bl;
    }
    g.ogx = s.gutter_x;
    g.ogy = s.gutter_y;

    const double m = g.bll + g.blo;
    const bool with_marks = s.cut_marks && m > 0;
    if (s.auto_sheet) {
        const double c = s.columns.value_or(0);
        const double r = s.rows.value_or(0);
        g.osx = c * read_w + (c - 1) * g.ogx;
        g.osy = r * read_h + (r - 1) * g.ogy;
        if (with_marks) {
            g.osx += 2 * m;
            g.osy += 2 * m;
        }
        g.opx = g.osx;
        g.opy = g.osy;
    } else {
        g.osx = s.sheet_w;
        g.osy = s.sheet_h;
        g.opx = s.print_w;
        g.opy = s.print_h;
    }
    if (with_marks) {
        g.opx -= m;
        g.opy -= m;
    }
    g.place_w = page_w;
    g.place_h = page_h;

    // Fit to page: the given columns (rows) with their gutters, which keep their size, span the print area.
    if (s.fit_to_page && (s.rows || s.columns)) {
        // These are factors, and 100 is a start high enough that a direction without a count
        // normally loses to the other. Three columns with gutters of 10 across 620 and pages 100
        // wide give sx = 600 / 300 = 2. The smaller factor scales both sides, so the pages keep
        // their proportions.
        double sx = 100;
        double sy = 100;
        if (s.columns) {
            const double c = *s.columns;
            sx = (g.opx - (c - 1) * g.ogx) / (c * g.place_w);
        }
        if (s.rows) {
            const double r = *s.rows;
            sy = (g.opy - (r - 1) * g.ogy) / (r * g.place_h);
        }
        const double f = sy >= sx ? sx : sy;
        g.place_w *= f;
        g.place_h *= f;
    }

    const int sides = s.duplex ? 2 : 1;
    if (s.fit_sheets > 0) {
        // The need is counted in cells, and a duplex cell takes two pages: 9 pages need 4.5 cells,
        // so on one sheet the search goes on until at least five fit.
        const double need = static_cast<double>(pages.size()) / sides;
        const double by_columns = fit_search(true, s.fit_sheets, need, g);
        const double by_rows = fit_search(false, s.fit_sheets, need, g);
        // Rounding down to a whole percent, 0.678 to 67, keeps the cells inside the room the
        // search measured. The typed scale fields are not used in this branch.
        g.fit_percent = std::floor(100 * std::max(by_columns, by_rows));
        apply_scale(g.fit_percent, std::nullopt, true, g);
    } else {
        apply_scale(s.scale_x, s.scale_y, s.percent, g);
    }
    // The negated test also refuses NaN, for which every comparison is false; infinity, as from a
    // division by zero, needs the separate check.
    if (!(g.place_w > 0 && g.place_h > 0 && std::isfinite(g.place_w) && std::isfinite(g.place_h))) {
        return failure(no_scaled_size());
    }

    // "Rotate" turns every page in its cell: the counts not given are those of the turned cells.
    g.forced_turn = s.rotate == rotate_mode::every_page;
    const double across = g.forced_turn ? g.place_h : g.place_w;
    const double up = g.forced_turn ? g.place_w : g.place_h;
    g.ocol = s.columns ? whole_int(*s.columns) : count_fitting(g.opx, g.ogx, across);
    g.orow = s.rows ? whole_int(*s.rows) : count_fitting(g.opy, g.ogy, up);

    const bool auto_turn = s.rotate == rotate_mode::automatic;
    int tcol = 0;
    int trow = 0;
    if (auto_turn) {
        // A turned cell is place_h wide and its gutters turn with it, hence ogy across and ogx up.
        // On a print area of 800 by 600 without gutters, pages of 300 by 400 give 2 * 1 cells
        // upright but 2 * 2 turned, so the turned grid is taken.
        tcol = count_fitting(g.opx, g.ogy, g.place_h);
        trow = count_fitting(g.opy, g.ogx, g.place_w);
    }
    bool given = s.columns && s.rows;
    // A tie keeps the upright grid. A fuller turned grid replaces even typed counts, so given is
    // cleared and a refusal below speaks of the scale instead of the typed grid. The products use
    // long long because two int counts can overflow an int.
    if (static_cast<long long>(tcol) * trow <= static_cast<long long>(g.ocol) * g.orow) {
        g.cw = g.place_w;
        g.ch = g.place_h;
    } else {
        g.turned = true;
        given = false;
        g.ocol = tcol;
        g.orow = trow;
        std::swap(g.ogx, g.ogy);
        g.cw = g.place_h;
        g.ch = g.place_w;
    }
    if (g.forced_turn) {
        g.cw = g.place_h;
        g.ch = g.place_w;
    }
    if (g.ocol <= 0 || g.orow <= 0) {
        return failure(sheet_too_small());
    }
    // A typed grid is not checked against the sheet, but no press sheet holds more cells than this.
    if (static_cast<long long>(g.ocol) * g.orow > max_cells_per_sheet) {
        return failure(given ? too_many_given_cells() : too_many_scaled_cells());
    }

    // Margins, centring and gutters.
    const auto free_x = [&](double gaps) { return g.osx - g.ocol * g.cw - gaps; };
    g.plm = free_x((g.ocol - 1) * g.ogx) / 2;
    g.pbm = (g.osy - g.orow * g.ch - (g.orow - 1) * g.ogy) / 2;
    if (s.left_margin) {
        g.plm = *s.left_margin;
    }
    // Turning the sheet over swaps left and right, so the back's left margin is what the front
    // leaves on its right. On a sheet of 700 with a grid of 600 and a left margin of 30, the back
    // starts at 70 and both grids cover the same paper.
    g.plmb = s.duplex ? free_x((g.ocol - 1) * g.ogx) - g.plm : g.plm;
    if (s.bottom_margin) {
        g.pbm = *s.bottom_margin;
    }
    if (s.plate) {
        const double grip = s.plate->gripper;
        // The margin is only raised here: a grip of 30 with marks of 15 at offset 5 lifts a margin
        // of 40 to 50, while one of 60 stays.
        if (grip + g.bll + g.blo > g.pbm) {
            g.pbm = grip + g.bll + g.blo;
        }
    }
    if (s.centre_page) {
        // Each cell sits in the middle of an equal share of the sheet, so the margins are half a
        // gap: two cells of 300 on 700 leave gaps of 50 and margins of 25.
        g.ogx = (g.osx - g.ocol * g.cw) / g.ocol;
        g.plm = g.plmb = g.ogx / 2;
        g.ogy = (g.osy - g.orow * g.ch) / g.orow;
        g.pbm = g.ogy / 2;
    }
    if (s.equal_margins) {
        // One more share than there are cells makes margins and gaps equal: two cells of 300 on
        // 690 leave 90, or three times 30. Coming after the centring, this wins when both are set.
        g.ogx = (g.osx - g.ocol * g.cw) / (g.ocol + 1);
        g.plm = g.plmb = g.ogx;
        g.ogy = (g.osy - g.orow * g.ch) / (g.orow + 1);
        g.pbm = g.ogy;
    }
    g.gax = gap_list(s.gutter_list_x, g.ocol - 1);
    // Listed gaps change the free space, so the margins are measured again; a typed left margin is
    // kept, and the duplex back follows from it.
    if (!s.gutter_list_x.empty()) {
        const double gutter_x = sum(g.gax);
        if (!s.left_margin) {
            g.plm = free_x(gutter_x) / 2;
        }
        g.plmb = s.duplex ? free_x(gutter_x) - g.plm : g.plm;
    }
    g.gay = gap_list(s.gutter_list_y, g.orow - 1);
    if (!s.gutter_list_y.empty() && !s.bottom_margin) {
        g.pbm = (g.osy - g.orow * g.ch - sum(g.gay)) / 2;
    }

    // Every copy on the sheet with its cut marks, on fronts and on backs, which stand at their own margin.
    const double grid_w = g.ocol * g.cw + (g.gax.empty() ? (g.ocol - 1) * g.ogx : sum(g.gax));
    const double grid_h = g.orow * g.ch + (g.gay.empty() ? (g.orow - 1) * g.ogy : sum(g.gay));
    const double reach = s.cut_marks && g.bll > 0 ? g.blo + g.bll : 0;
    std::vector<pdf::Rect> grids{{g.plm, g.pbm, g.plm + grid_w, g.pbm + grid_h}};
    if (s.duplex) {
        grids.push_back({g.plmb, g.pbm, g.plmb + grid_w, g.pbm + grid_h});
    }
    if (auto placed = check_on_sheet(grids, reach, g.osx, g.osy); !placed) {
        return failure(placed.message());
    }
    if (auto clear = check_corner_marks(s, grids, g.osx, g.osy); !clear) {
        return failure(clear.message());
    }
    return g;
}

// First p_p becomes the run of page numbers, 0 for a blank, topped up to fill whole sheets; then
// the sides are read out of it by position. Its entry 0 is a filler, so page i starts out at index
// i. The page count must be at least 1, because the cycles divide by it; single_layout sees to
// that by refusing an empty input.
result<std::vector<single_side_pages>> single_sequence(const single_settings& s, const single_geometry& g,
                                                       int n, const single_question& ask) {
    const int cells = g.ocol * g.orow;
    const int sides = s.duplex ? 2 : 1;
    const int per_sheet = cells * sides;
    std::vector<int> p_p{0};
    for (int i = 1; i <= n; ++i) {
        p_p.push_back(i);
    }
    const auto append_cycle = [&](long long count) {
        for (long long i = 0; i < count; ++i) {
            p_p.push_back(static_cast<int>(i % n) + 1);
        }
    };
    const auto entry = [&](long long i) {
        return i >= 0 && i < static_cast<long long>(p_p.size()) ? p_p[static_cast<std::size_t>(i)] : 0;
    };
    // A back side lists each row from its last column, so that each back cell lies behind its front cell.
    const auto mirrored = [&](const std::vector<int>& side) {
        std::vector<int> out;
        for (int r = 0; r < g.orow; ++r) {
            for (int c = g.ocol - 1; c >= 0; --c) {
                out.push_back(side[static_cast<std::size_t>(r * g.ocol + c)]);
            }
        }
        return out;
    };

    std::vector<single_side_pages> order;
    const bool by_column = s.repeat == repeat_order::column_wise;
    const bool by_row = s.repeat == repeat_order::row_wise;
    if (by_column || by_row) {
        // One column (or row) repeats one page, so line is how many places a side offers. The
        // least common multiple gives the fewest sheets on which all pages come out equally often:
        // 4 pages over 3 columns need 12 places, so 4 sheets read 1 2 3, 4 1 2, 3 4 1 and 2 3 4.
        // These two orders return early, and cut and stack does not affect them.
        const int line = by_column ? g.ocol : g.orow;
        const long long pairs = n / sides;
        const long long common = least_common_multiple(line, pairs);
        long long sheets = line > 0 ? common / line : 0;
        long long extra = sheets * line * sides - n;
        if ((s.duplex && n % 2 == 1) || extra < 0 || sheets == 0) {
            // An odd duplex page count: the last page is a pair of its own with nothing behind it, and the
            // lines of the last sheet that are left take the pairs again from the first, so that every front
            // keeps its own back and no sheet is left blank.
            sheets = (n / sides + line) / line;
            const long long cycle = n + 1;
            for (long long i = 0; i < sheets * line * sides - n; ++i) {
                const long long k = i % cycle;
                p_p.push_back(k == 0 ? 0 : static_cast<int>(k));
            }
        } else {
            append_cycle(extra);
        }
        for (long long i = 1; i <= sheets; ++i) {
            const long long base = (i - 1) * line * sides;
            std::vector<int> front;
            std::vector<int> back;
            for (int r = 1; r <= g.orow; ++r) {
                for (int c = 1; c <= g.ocol; ++c) {
                    const int k = by_column ? c : r;
                    front.push_back(entry(base + 1 + (k - 1) * sides));
                    back.push_back(entry(base + 2 + (k - 1) * sides));
                }
            }
            order.push_back({front, false});
            if (s.duplex) {
                // All rows of a column-wise side are alike, so reversing the whole list just
                // mirrors the columns. In a row-wise side each row holds one page, and mirroring
                // would change nothing.
                if (by_column) {
                    std::reverse(back.begin(), back.end());
                }
                order.push_back({back, true});
            }
        }
        return order;
    }

    // Pages that fill whole sheets skip the repeat options below, page wise included, and are
    // placed once each.
    const int rest = n % per_sheet;
    if (rest > 0) {
        const int need = per_sheet - rest;
        if (s.repeat == repeat_order::off) {
            if (!ask || !ask(QStringLiteral("Add ") + QString::number(need) +
                             QStringLiteral(" pages at end and proceed ?"))) {
                return failure(QString());
            }
            p_p.insert(p_p.end(), static_cast<std::size_t>(need), 0);
        } else if (per_sheet < n && s.repeat == repeat_order::page_wise) {
            return failure(QStringLiteral("Invalid Repeat option"));
        } else if (s.repeat == repeat_order::page_wise) {
            // Page wise rebuilds the list for a single sheet: each page gets per_sheet / n places
            // in a row and the last page takes the remainder, so 3 pages on 8 places give 1 1 2 2
            // 3 3 3 3. In duplex whole pairs repeat, 1 2 1 2 3 0 3 0, and as per_sheet is then
            // even, left ends at exactly 0.
            p_p.assign(1, 0);
            const int reps = std::max(1, per_sheet / n);
            int page = 1;
            int left = per_sheet;
            while (left > 0) {
                for (int i = 0; i < reps && left > 0; ++i) {
                    p_p.push_back(page);
                    --left;
                    if (s.duplex) {
                        // An odd last page has nothing behind it.
                        p_p.push_back(page + 1 <= n ? page + 1 : 0);
                        --left;
                    }
                }
                page += sides;
                if (page > n) {
                    page -= sides;
                }
            }
        } else if (s.duplex && n % 2 == 1) {
            // An odd last page gets a blank behind it, and the pairs start again from the first: every
            // front keeps its own back.
            for (int i = 0; i < need; ++i) {
                // The cycle is one longer than the page count and starts with the blank: 3 pages
                // on 8 places are followed by 0, 1, 2, 3, 0.
                const int k = i % (n + 1);
                p_p.push_back(k == 0 ? 0 : k);
            }
        } else {
            append_cycle(need);
        }
    }
    const long long total = static_cast<long long>(p_p.size()) - 1;

    if (!s.cut_stack) {
        for (long long base = 0; base < total; base += per_sheet) {
            std::vector<int> front;
            std::vector<int> back;
            for (int j = 0; j < cells; ++j) {
                front.push_back(entry(base + 1 + static_cast<long long>(j) * sides));
                back.push_back(entry(base + 2 + static_cast<long long>(j) * sides));
            }
            order.push_back({front, false});
            if (s.duplex) {
                order.push_back({mirrored(back), true});
            }
        }
        return order;
    }

    const long long all = total / cells;
    long long per_stack = s.stack_files ? whole_int(s.pages_per_stack) : all;
    if (per_stack <= 0) {
        per_stack = all;
    }
    const long long full = all / per_stack;
    const long long left_over = all % per_stack;
    const long long stacks = full + (left_over > 0 ? 1 : 0);
    for (long long q = 0; q < stacks; ++q) {
        const long long offset = q * per_stack * cells;
        const long long t = q < full ? per_stack : left_over;
        for (long long f = 1; f <= t; ++f) {
            std::vector<int> side;
            for (int j = 0; j < cells; ++j) {
                // Neighbouring cells are t entries apart, so the cut piles laid on one another run
                // in order. Eight pages in two cells give the sides 1 5, 2 6, 3 7, 4 8 as one
                // stack; at two sides per stack they are 1 3, 2 4, then 5 7, 6 8. A shorter last
                // stack steps by its own t and so has no holes.
                side.push_back(entry(offset + f + j * t));
            }
            // Front and back alternate from the first side of every stack, in the order and in the placing.
            const bool back = s.duplex && f % 2 == 0;
            order.push_back({back ? mirrored(side) : side, back});
        }
    }
    return order;
}

single_plan single_place(const single_settings& s, const single_geometry& g,
                         const std::vector<single_side_pages>& order) {
    single_plan plan;
    plan.geometry = g;
    const int side_count = static_cast<int>(order.size());
    const bool stacks = s.stack_files;
    const double per_stack = s.pages_per_stack;
    const int k = whole_int(per_stack);
    // Ten sides at 4 per stack make 3 files, the last with 2 sides. A size of 0 leaves the count
    // at 0.
    if (stacks && k > 0) {
        plan.stack_count = static_cast<int>(std::ceil(side_count / per_stack));
    }
    const auto gap_x = [&](int c, bool back) {
        if (g.gax.empty()) {
            return g.ogx;
        }
        // A back reads the list from its far end, so gaps of 5 and 8 become 8 and 5 and lie behind
        // those of the front.
        return back ? g.gax[static_cast<std::size_t>(g.ocol - c - 1)]
                    : g.gax[static_cast<std::size_t>(c - 1)];
    };
    const auto gap_y = [&](int r) { return g.gay.empty() ? g.ogy : g.gay[static_cast<std::size_t>(r - 1)]; };
    double rows_height = g.orow * g.ch;
    for (int r = 1; r < g.orow; ++r) {
        rows_height += gap_y(r);
    }

    int stack = 1;
    for (int n = 1; n <= side_count; ++n) {
        const single_side_pages& pages = order[static_cast<std::size_t>(n - 1)];
        single_side side;
        side.number = n;
        side.back = pages.back;
        side.stack = stack;
        side.left = pages.back ? g.plmb : g.plm;
        side.bottom = g.pbm;
        side.top = g.pbm + rows_height;
        double width = g.ocol * g.cw;
        for (int c = 1; c < g.ocol; ++c) {
            width += gap_x(c, pages.back);
        }
        side.right = side.left + width;

        const int turn = side_turn(g.forced_turn ? 90 : g.turned ? 270 : 0, pages.back, s.flip_back);

        // The top row's y counts each row's own gap, so the lowest row stays on the bottom margin.
        double y = s.top_down ? side.top - g.ch : g.pbm;
        std::size_t index = 0;
        for (int r = 1; r <= g.orow; ++r) {
            double x = side.left;
            const bool top_row = s.top_down ? r == 1 : r == g.orow;
            const bool bottom_row = s.top_down ? r == g.orow : r == 1;
            for (int c = 1; c <= g.ocol; ++c) {
                single_cell cell;
                cell.page = index < pages.pages.size() ? pages.pages[index] : 0;
                ++index;
                cell.col = c;
                cell.row = r;
                cell.x = x;
                cell.y = y;
                cell.turn = turn;
                // The bleed shows on the grid's outer edges only, whatever the turn of the page.
                pdf::Rect clip{0, 0, g.cw, g.ch};
                if (c == 1) {
                    clip.left -= g.bl;
                }
                if (c == g.ocol) {
                    clip.right += g.bl;
                }
                if (top_row) {
                    clip.top += g.bl;
                }
                if (bottom_row) {
                    clip.bottom -= g.bl;
                }
                cell.clip = clip;
                side.cells.push_back(cell);
                // Gaps exist only between columns. Asking for one after the last column would read
                // outside gax.
                if (c < g.ocol) {
                    x += g.cw + gap_x(c, pages.back);
                }
            }
            if (r < g.orow) {
                y += s.top_down ? -(g.ch + gap_y(r)) : g.ch + gap_y(r);
            }
        }
        plan.sides.push_back(std::move(side));

        // Testing k == 0 first avoids a remainder by zero. At 4 sides per stack, sides 4 and 8
        // close their stacks; the limit stops the number from passing stack_count.
        if (stacks && (k == 0 || n % k == 0) && stack + 1 <= plan.stack_count) {
            ++stack;
        }
    }
    return plan;
}

result<single_plan> make_single_plan(const single_settings& s, const std::vector<single_page>& pages,
                                     const single_question& ask) {
    const result<single_geometry> g = single_layout(s, pages);
    if (!g) {
        return failure(g.message());
    }
    const auto order = single_sequence(s, *g, static_cast<int>(pages.size()), ask);
    if (!order) {
        return failure(order.message());
    }
    return single_place(s, *g, *order);
}

QString single_description(const QString& text, const QString& file_name, const QString& date, int side,
                           int side_count, int stack, double pages_per_stack, bool plate) {
    std::vector<std::pair<QString, QString>> values;
    if (!plate) {
        // Two sides share a sheet number: side 3 gives "2 Front" and side 4 "2 Back".
        values.push_back({QStringLiteral("[pagefb]"),
                          QString::number((side + 1) / 2) +
                              (side % 2 == 1 ? QStringLiteral(" Front") : QStringLiteral(" Back"))});
    }
    const int k = whole_int(pages_per_stack);
    // The place within the stack, 0 standing for its last side: at 4 per stack side 5 gives 1,
    // while side 8 gives 0 and [stackpage] shows the stack size, 4. Without a stack size it
    // becomes empty text.
    const int m = k == 0 ? 0 : side % k;
    values.insert(values.end(),
                  {{QStringLiteral("[filename]"), file_name},
                   {QStringLiteral("[date]"), date},
                   {QStringLiteral("[page]"), QString::number(side)},
                   {QStringLiteral("[pageof]"),
                    QString::number(side) + QStringLiteral(" of ") + QString::number(side_count)},
                   {QStringLiteral("[stack]"), QString::number(stack)},
                   {QStringLiteral("[stackpage]"), m > 0                 ? QString::number(m)
                                                   : pages_per_stack > 0 ? QString::number(pages_per_stack)
                                                                         : QString()}});
    return fill_placeholders(text, values);
}

} // namespace mergix
