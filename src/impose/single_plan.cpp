#include "impose/single_plan.h"

#include "base/number_text.h"
#include "base/text_helpers.h"
#include "base/units.h"

#include <algorithm>
#include <cmath>

namespace mergix {

namespace {

// A length typed in the preferred unit as points, rounded to two decimals as every length of a run is.
double length(const QString& text, const QString& unit) {
    return read_number(to_points_abs_text(read_number(text), unit));
}
double signed_length(const QString& text, const QString& unit) {
    return read_number(to_points_text(read_number(text), unit));
}

// The per-gap gutters of a list field ("5,8"): one per gap, the last item repeated.
std::vector<double> gap_list(const QString& text, int gaps, const QString& unit) {
    std::vector<double> list;
    if (!text.contains(QLatin1Char(','))) {
        return list;
    }
    const QStringList items = text.split(QLatin1Char(','));
    for (int i = 0; i < gaps; ++i) {
        list.push_back(length(items[std::min<qsizetype>(i, items.size() - 1)], unit));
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
            factor = (g.opx - (cols - 1) * g.ogx) / cols / g.place_w;
            rows = static_cast<int>(std::floor((g.opy + g.ogy) / (factor * g.place_h + g.ogy)));
        } else {
            ++rows;
            factor = (g.opy - (rows - 1) * g.ogy) / rows / g.place_h;
            cols = static_cast<int>(std::floor((g.opx + g.ogx) / (factor * g.place_w + g.ogx)));
        }
        if (factor <= 0) {
            break;
        }
    }
    if (!stepped) {
        factor = std::min(g.opx / g.place_w, g.opy / g.place_h);
    }
    return factor;
}

void apply_scale(const single_settings& s, single_geometry& g) {
    const bool has_x = !s.scale_x.isEmpty();
    const bool has_y = !s.scale_y.isEmpty();
    if (has_x) {
        if (s.percent) {
            const double f = read_number(s.scale_x) / 100;
            g.place_w *= f;
            if (!has_y) {
                g.place_h *= f;
            }
        } else {
            const double x = length(s.scale_x, s.unit);
            if (!has_y && g.place_w != 0) {
                g.place_h = x / g.place_w * g.place_h;
            }
            g.place_w = x;
        }
    }
    if (has_y) {
        if (s.percent) {
            const double f = read_number(s.scale_y) / 100;
            g.place_h *= f;
            if (!has_x) {
                g.place_w *= f;
            }
        } else {
            const double y = length(s.scale_y, s.unit);
            if (!has_x && g.place_h != 0) {
                g.place_w = y / g.place_h * g.place_w;
            }
            g.place_h = y;
        }
    }
}

int count_fitting(double room, double gap, double size) {
    const double step = gap + size;
    if (step <= 0) {
        return 0;
    }
    return whole_int(std::floor((room + gap) / step));
}

} // namespace

result<single_geometry> single_layout(const single_settings& s, const std::vector<single_page>& pages) {
    if (pages.empty()) {
        return failure(QStringLiteral("The PDF has no pages."));
    }
    for (const single_page& p : pages) {
        if (p.w != pages.front().w || p.h != pages.front().h) {
            return failure(
                QStringLiteral("Cannot voroza pages with different page sizes. Please use Scale of "
                               "Resize module to set it right."));
        }
    }
    const QString& u = s.unit;
    single_geometry g;
    if (s.cut_marks) {
        g.bl = length(s.bleed, u);
        g.bll = length(s.bleed_length, u);
        g.blo = signed_length(s.bleed_offset, u);
    }
    g.ebl = s.ext_bleed;
    const double read_w = pages.front().w;
    const double read_h = pages.front().h;
    double page_w = read_w;
    double page_h = read_h;
    if (g.ebl) {
        page_w -= 2 * g.bl;
        page_h -= 2 * g.bl;
    }
    g.ogx = length(s.xg, u);
    g.ogy = length(s.yg, u);

    const double m = g.bll + g.blo;
    const bool with_marks = s.cut_marks && m > 0;
    if (s.auto_sheet) {
        const double c = read_number(s.columns);
        const double r = read_number(s.rows);
        g.osx = c * read_w + (c - 1) * g.ogx;
        g.osy = r * read_h + (r - 1) * g.ogy;
        if (with_marks) {
            g.osx += 2 * m;
            g.osy += 2 * m;
        }
        g.opx = g.osx;
        g.opy = g.osy;
    } else {
        g.osx = length(s.sh_wd, u);
        g.osy = length(s.sh_ht, u);
        g.opx = length(s.prt_wd, u);
        g.opy = length(s.prt_ht, u);
    }
    if (with_marks) {
        g.opx -= m;
        g.opy -= m;
    }
    g.place_w = page_w;
    g.place_h = page_h;

    if (s.fit_to_page) {
        if (s.rows.isEmpty() && s.columns.isEmpty()) {
            return failure(QStringLiteral("Please enter the number of rows and/or columns"));
        }
        double sx = 100;
        double sy = 100;
        if (!s.columns.isEmpty()) {
            const double c = read_number(s.columns);
            sx = g.opx / (c * g.place_w + (c - 1) * g.ogx);
        }
        if (!s.rows.isEmpty()) {
            const double r = read_number(s.rows);
            sy = g.opy / (r * g.place_h + (r - 1) * g.ogy);
        }
        const double f = sy >= sx ? sx : sy;
        g.place_w *= f;
        g.place_h *= f;
    }

    const int sides = s.duplex ? 2 : 1;
    single_settings scaled = s;
    if (s.fit_page) {
        const int sheets = whole_number(s.no_pg);
        if (sheets < 1) {
            return failure(QStringLiteral("Please enter the number of sheets to fit to."));
        }
        const double need = static_cast<double>(pages.size()) / sides;
        const double by_columns = fit_search(true, sheets, need, g);
        const double by_rows = fit_search(false, sheets, need, g);
        g.fit_percent = std::floor(100 * std::max(by_columns, by_rows));
        scaled.scale_x = QString::number(static_cast<long long>(g.fit_percent));
        scaled.percent = true;
    }
    apply_scale(scaled, g);

    g.ocol = s.columns.isEmpty() ? count_fitting(g.opx, g.ogx, g.place_w) : whole_number(s.columns);
    g.orow = s.rows.isEmpty() ? count_fitting(g.opy, g.ogy, g.place_h) : whole_number(s.rows);

    const bool auto_turn = s.auto_rotate && s.auto_rotate_caption == QLatin1String("Auto Rotate");
    g.forced_turn = s.auto_rotate && s.auto_rotate_caption == QLatin1String("Rotate");
    int tcol = 0;
    int trow = 0;
    if (auto_turn) {
        tcol = count_fitting(g.opx, g.ogy, g.place_h);
        trow = count_fitting(g.opy, g.ogx, g.place_w);
    }
    if (static_cast<long long>(tcol) * trow <= static_cast<long long>(g.ocol) * g.orow) {
        g.cw = g.place_w;
        g.ch = g.place_h;
    } else {
        g.turned = true;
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
    if (g.ocol <= 0 || g.orow <= 0 || g.place_w <= 0 || g.place_h <= 0) {
        return failure(QStringLiteral("Sheet size is small."));
    }
    // A typed grid is not checked against the sheet, but no press sheet holds more cells than this.
    if (static_cast<long long>(g.ocol) * g.orow > 10000) {
        return failure(
            QStringLiteral("Please enter fewer rows and columns: a sheet holds 10000 pages at most."));
    }

    // Margins, centring and gutters.
    const auto free_x = [&](double gaps) { return g.osx - g.ocol * g.cw - gaps; };
    g.plm = free_x((g.ocol - 1) * g.ogx) / 2;
    g.pbm = (g.osy - g.orow * g.ch - (g.orow - 1) * g.ogy) / 2;
    if (!s.left_margin.isEmpty()) {
        g.plm = length(s.left_margin, u);
    }
    g.plmb = s.duplex ? free_x((g.ocol - 1) * g.ogx) - g.plm : g.plm;
    if (!s.bottom_margin.isEmpty()) {
        g.pbm = length(s.bottom_margin, u);
    }
    if (s.plate) {
        const double grip = length(QString::number(s.pl_g), u);
        if (grip + g.bll + g.blo > g.pbm) {
            g.pbm = grip + g.bll + g.blo;
        }
    }
    if (s.centre_page) {
        g.ogx = (g.osx - g.ocol * g.cw) / g.ocol;
        g.plm = g.plmb = g.ogx / 2;
        g.ogy = (g.osy - g.orow * g.ch) / g.orow;
        g.pbm = g.ogy / 2;
    }
    if (s.equal_margins) {
        g.ogx = (g.osx - g.ocol * g.cw) / (g.ocol + 1);
        g.plm = g.plmb = g.ogx;
        g.ogy = (g.osy - g.orow * g.ch) / (g.orow + 1);
        g.pbm = g.ogy;
    }
    g.gax = gap_list(s.xg, g.ocol - 1, u);
    if (s.xg.contains(QLatin1Char(','))) {
        const double gutter_x = sum(g.gax);
        if (s.left_margin.isEmpty()) {
            g.plm = free_x(gutter_x) / 2;
        }
        g.plmb = s.duplex ? free_x(gutter_x) - g.plm : g.plm;
    }
    g.gay = gap_list(s.yg, g.orow - 1, u);
    if (s.yg.contains(QLatin1Char(',')) && s.bottom_margin.isEmpty()) {
        g.pbm = (g.osy - g.orow * g.ch - sum(g.gay)) / 2;
    }
    return g;
}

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
    const QString& repeat = s.repeat;
    const bool by_column = repeat == QLatin1String("Column Wise");
    const bool by_row = repeat == QLatin1String("Row Wise");
    if (by_column || by_row) {
        const int line = by_column ? g.ocol : g.orow;
        long long pairs = n / sides;
        long long common = least_common_multiple(line, pairs);
        long long sheets = line > 0 ? common / line : 0;
        long long extra = sheets * line * sides - n;
        bool blanks = false;
        if (extra < 0 || sheets == 0) {
            // An odd page count whose half the lines divide: count the last page as a pair of its own.
            pairs = (n + sides - 1) / sides;
            common = least_common_multiple(line, pairs);
            sheets = common / line;
            extra = sheets * line * sides - n;
            blanks = true;
        }
        if (blanks) {
            p_p.insert(p_p.end(), static_cast<std::size_t>(extra), 0);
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
                if (by_column) {
                    std::reverse(back.begin(), back.end());
                }
                order.push_back({back, true});
            }
        }
        return order;
    }

    const int rest = n % per_sheet;
    if (rest > 0) {
        const int need = per_sheet - rest;
        if (repeat == QLatin1String("Repeat Off")) {
            if (!ask || !ask(QStringLiteral("Add ") + QString::number(need) +
                             QStringLiteral(" pages at end and proceed ?"))) {
                return failure(QString());
            }
            p_p.insert(p_p.end(), static_cast<std::size_t>(need), 0);
        } else if (per_sheet < n && repeat == QLatin1String("Page Wise")) {
            return failure(QStringLiteral("Invalid Repeat option"));
        } else if (repeat == QLatin1String("Page Wise")) {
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
    long long per_stack = s.pages_per_stack.isEmpty() ? all : whole_number(s.pages_per_stack);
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
    const bool stacks = !s.pages_per_stack.isEmpty();
    const double per_stack = read_number(s.pages_per_stack);
    const int k = whole_int(per_stack);
    if (stacks && k > 0) {
        plan.stack_count = static_cast<int>(std::ceil(side_count / per_stack));
    }
    const auto gap_x = [&](int c, bool back) {
        if (g.gax.empty()) {
            return g.ogx;
        }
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

        int turn = g.forced_turn ? 90 : 0;
        if (!g.turned) {
            turn += pages.back && s.flip_back ? 180 : 0;
        } else if (!pages.back) {
            turn += 270;
        } else {
            turn += s.flip_back ? 270 : 90;
        }
        turn %= 360;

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
                if (c < g.ocol) {
                    x += g.cw + gap_x(c, pages.back);
                }
            }
            if (r < g.orow) {
                y += s.top_down ? -(g.ch + gap_y(r)) : g.ch + gap_y(r);
            }
        }
        plan.sides.push_back(std::move(side));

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
                           int side_count, int stack, const QString& pages_per_stack, bool plate) {
    QString out = text;
    const auto replace = [&out](const char* key, const QString& value) {
        out.replace(QLatin1String(key), value, Qt::CaseInsensitive);
    };
    if (!plate && out.contains(QLatin1String("[pagefb]"), Qt::CaseInsensitive)) {
        replace("[pagefb]", QString::number((side + 1) / 2) +
                                (side % 2 == 1 ? QStringLiteral(" Front") : QStringLiteral(" Back")));
    }
    replace("[filename]", file_name);
    replace("[date]", date);
    replace("[page]", QString::number(side));
    replace("[pageof]", QString::number(side) + QStringLiteral(" of ") + QString::number(side_count));
    replace("[stack]", QString::number(stack));
    const int k = whole_number(pages_per_stack);
    const int m = k == 0 ? 0 : side % k;
    replace("[stackpage]", m > 0 ? QString::number(m) : pages_per_stack);
    return out;
}

} // namespace mergix
