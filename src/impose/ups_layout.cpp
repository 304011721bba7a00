#include "impose/ups_layout.h"

#include "base/number_text.h"

#include <cmath>
#include <utility>

namespace mergix {

namespace {

// floor(num / den) as a count; a quotient that is no finite number (a zero page with a zero gutter) fits
// nothing.
int fit(double num, double den) {
    const double q = num / den;
    if (!std::isfinite(q)) {
        return 0;
    }
    return whole_int(std::floor(q));
}

bool blank(const QString& text) {
    return text.isEmpty();
}

// The scale fields: one filled field scales both sides in proportion, two set each side on its own.
void scale_page(const ups_settings& s, double& w, double& h) {
    if (!blank(s.scale_x)) {
        if (s.percent) {
            const double f = field_number(s.scale_x) / 100;
            w *= f;
            if (blank(s.scale_y)) {
                h *= f;
            }
        } else {
            const double x = field_length(s.scale_x, s.unit);
            if (blank(s.scale_y) && w != 0) {
                h = x / w * h;
            }
            w = x;
        }
    }
    if (!blank(s.scale_y)) {
        if (s.percent) {
            const double f = field_number(s.scale_y) / 100;
            h *= f;
            if (blank(s.scale_x)) {
                w *= f;
            }
        } else {
            const double y = field_length(s.scale_y, s.unit);
            if (blank(s.scale_x) && h != 0) {
                w = y / h * w;
            }
            h = y;
        }
    }
}

bool too_many(long long cols, long long rows) {
    return cols * rows > max_cells_per_sheet;
}

// A copy scaled to nothing (a scale of 0) would be placed at the page's own proportions instead.
bool no_size(double w, double h) {
    return !(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h));
}

failure no_size_failure() {
    return failure(QStringLiteral("The scaled page has no size: please check Scale X and Scale Y."));
}

failure too_many_copies() {
    return failure(QStringLiteral("Too many copies on one sheet: fewer rows and columns, please."));
}

} // namespace

ups_file_values read_file_values(const ups_settings& s, const ups_page& last, bool auto_allowed) {
    ups_file_values v;
    if (s.cut_marks) {
        v.bl = field_length(s.bleed, s.unit);
        v.bll = field_length(s.bleed_length, s.unit);
        v.blo = field_signed_length(s.bleed_offset, s.unit);
    }
    v.ogx = field_length(s.xg, s.unit);
    v.ogy = field_length(s.yg, s.unit);
    const double m = s.cut_marks && v.bll + v.blo > 0 ? 2 * (v.bll + v.blo) : 0;
    if (s.auto_sheet && auto_allowed) {
        const double c = field_number(s.columns), r = field_number(s.rows);
        v.osx = c * last.w + (c - 1) * v.ogx + m;
        v.osy = r * last.h + (r - 1) * v.ogy + m;
        v.opx = v.osx;
        v.opy = v.osy;
    } else {
        v.osx = field_length(s.sh_wd, s.unit);
        v.osy = field_length(s.sh_ht, s.unit);
        v.opx = field_length(s.prt_wd, s.unit);
        v.opy = field_length(s.prt_ht, s.unit);
    }
    v.opx -= m;
    v.opy -= m;
    return v;
}

result<ups_layout> layout_ups_page(const ups_settings& s, const ups_file_values& file, const ups_page& page) {
    ups_layout l;
    double w = page.w, h = page.h;
    const double gx = field_length(s.xg, s.unit), gy = field_length(s.yg, s.unit);
    const double osx = file.osx, osy = file.osy, opx = file.opx, opy = file.opy;

    if (s.fit_page) {
        if (blank(s.rows) && blank(s.columns)) {
            return failure(QStringLiteral("Please enter the number of rows and/or columns"));
        }
        double sx = 100, sy = 100;
        if (!blank(s.columns)) {
            const double c = field_number(s.columns);
            sx = opx / (c * w + (c - 1) * gx);
        }
        if (!blank(s.rows)) {
            const double r = field_number(s.rows);
            sy = opy / (r * h + (r - 1) * gy);
        }
        const double f = sx <= sy ? sx : sy;
        if (std::isfinite(f)) {
            w *= f;
            h *= f;
        }
    }
    scale_page(s, w, h);
    if (no_size(w, h)) {
        return no_size_failure();
    }

    double ogx = gx, ogy = gy;
    int ocol = blank(s.columns) ? fit(opx + ogx, ogx + w) : field_count(s.columns);
    int orow = blank(s.rows) ? fit(opy + ogy, ogy + h) : field_count(s.rows);
    const int rocol = s.auto_rotate ? fit(opx + ogy, ogy + h) : 0;
    const int rorow = s.auto_rotate ? fit(opy + ogx, ogx + w) : 0;
    if (static_cast<long long>(ocol) * orow >= static_cast<long long>(rocol) * rorow) {
        l.cw = w;
        l.ch = h;
    } else {
        l.turned = true;
        ocol = rocol;
        orow = rorow;
        std::swap(ogx, ogy);
        l.cw = h;
        l.ch = w;
    }
    if (ocol < 1 || orow < 1) {
        return failure(QStringLiteral("Sheet size is small."));
    }
    if (too_many(ocol, orow)) {
        return too_many_copies();
    }
    double plm = (osx - ocol * l.cw - (ocol - 1) * ogx) / 2;
    double pbm = (osy - orow * l.ch - (orow - 1) * ogy) / 2;
    l.total = ocol * orow;

    if (s.mixed) {
        const int cols = fit(opx - ocol * l.cw - (ocol - 1) * ogx, l.ch + ogy);
        if (cols >= 1) {
            l.extra_columns = true;
            l.aocol = cols;
            l.aorow = fit(opy + ogx, ogx + l.cw);
            plm = (osx - ocol * l.cw - (ocol - 1) * ogx - cols * (l.ch + ogy)) / 2;
        } else {
            const int rows = fit(opy - orow * l.ch - (orow - 1) * ogy, l.cw + ogx);
            if (rows >= 1) {
                l.extra_rows = true;
                l.aorow = rows;
                l.aocol = fit(opx + ogy, ogy + l.ch);
                pbm = (osy - orow * l.ch - (orow - 1) * ogy - rows * (l.cw + ogx)) / 2;
            }
        }
        if (l.extra_columns || l.extra_rows) {
            if (l.aocol < 0 || l.aorow < 0) {
                l.aocol = l.aorow = 0;
                l.extra_columns = l.extra_rows = false;
            }
            if (too_many(l.aocol, l.aorow)) {
                return too_many_copies();
            }
            l.total += l.aocol * l.aorow;
        }
    }
    if (!blank(s.left_margin)) {
        plm = field_length(s.left_margin, s.unit);
    }
    if (!blank(s.bottom_margin)) {
        pbm = field_length(s.bottom_margin, s.unit);
    }
    if (s.plate) {
        const double g = field_length(s.pl_g, s.unit);
        if (g + file.bll + file.blo > pbm) {
            pbm = g + file.bll + file.blo;
        }
    }
    // Spreading the main grid over the whole sheet would push a mixed layout's turned block off the sheet:
    // a sheet with such a block keeps its grid together.
    const bool has_block = l.extra_columns || l.extra_rows;
    if (s.centre_page && !has_block) {
        ogx = (osx - ocol * l.cw) / ocol;
        plm = ogx / 2;
        ogy = (osy - orow * l.ch) / orow;
        pbm = ogy / 2;
    }
    if (s.equal_margins && !has_block) {
        ogx = plm = (osx - ocol * l.cw) / (ocol + 1);
        ogy = pbm = (osy - orow * l.ch) / (orow + 1);
    }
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
        return no_size_failure();
    }
    const double ogx = file.ogx, ogy = file.ogy;
    const double osx = file.osx, osy = file.osy, opx = file.opx, opy = file.opy;
    const auto even = [&](int& cols, int& rows) {
        int& n = tumble ? rows : cols;
        if (n % 2 != 0) {
            n -= n > 0 ? 1 : -1;
        }
    };
    int ocol = blank(s.columns) ? fit(opx + ogx, w + ogx) : field_count(s.columns);
    int orow = blank(s.rows) ? fit(opy + ogy, h + ogy) : field_count(s.rows);
    even(ocol, orow);
    t.cw = w;
    t.ch = h;
    if (s.auto_rotate) {
        int rocol = blank(s.columns) ? fit(opx + ogx, h + ogx) : field_count(s.columns);
        int rorow = blank(s.rows) ? fit(opy + ogy, w + ogy) : field_count(s.rows);
        even(rocol, rorow);
        if (static_cast<long long>(ocol) * orow < static_cast<long long>(rocol) * rorow) {
            t.turned = true;
            ocol = rocol;
            orow = rorow;
            t.cw = h;
            t.ch = w;
        }
    }
    if (ocol <= 0 || orow <= 0) {
        return failure(tumble ? QStringLiteral("Cannot voroza for Work and Tumble on this sheet size.")
                              : QStringLiteral("Cannot voroza for Work and Turn on this sheet size."));
    }
    if (too_many(ocol, orow)) {
        return too_many_copies();
    }
    double plm = (osx - ocol * t.cw - (ocol - 1) * ogx) / 2;
    double pbm = (osy - orow * t.ch - (orow - 1) * ogy) / 2;
    if (!blank(s.left_margin)) {
        plm = field_length(s.left_margin, s.unit);
    }
    if (!tumble) {
        if (blank(s.cg)) {
            t.centre_gutter = osx - ocol * t.cw - (ocol - 2) * ogx - 2 * plm;
        } else {
            t.centre_gutter = field_length(s.cg, s.unit);
            plm = (osx - ocol * t.cw - (ocol - 2) * ogx - t.centre_gutter) / 2;
        }
    }
    if (!blank(s.bottom_margin)) {
        pbm = field_length(s.bottom_margin, s.unit);
    }
    if (tumble) {
        if (blank(s.cg)) {
            t.centre_gutter = osy - orow * t.ch - (orow - 2) * ogy - 2 * pbm;
        } else {
            t.centre_gutter = field_length(s.cg, s.unit);
            pbm = (osy - orow * t.ch - (orow - 2) * ogy - t.centre_gutter) / 2;
        }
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
    for (int i = 0; i <= page_count; ++i) {
        t.positions.push_back(i);
    }
    const int rem = page_count % n;
    int k = 1;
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
