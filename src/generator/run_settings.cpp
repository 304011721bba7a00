#include "generator/run_settings.h"

#include "base/number_text.h"
#include "generator/run_layout.h"

#include <algorithm>

namespace mergix::generator {

namespace {

bool same(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

sheet_marks sheet_marks_of(const QString& reg_mark) {
    if (same(reg_mark, "Outer Cut")) {
        return sheet_marks::outer_cut;
    }
    if (same(reg_mark, "Cut Marks")) {
        return sheet_marks::cut_marks;
    }
    if (same(reg_mark, "Rectangle")) {
        return sheet_marks::rectangle;
    }
    if (same(reg_mark, "Circle")) {
        return sheet_marks::circle;
    }
    if (same(reg_mark, "Cross Hair")) {
        return sheet_marks::cross_hair;
    }
    return sheet_marks::none;
}

mark_line mark_line_of(const QString& rm_align) {
    if (same(rm_align, "Die Top")) {
        return mark_line::die_top;
    }
    if (same(rm_align, "Design Top")) {
        return mark_line::design_top;
    }
    if (same(rm_align, "Die Bottom")) {
        return mark_line::die_bottom;
    }
    if (same(rm_align, "Design Bottom")) {
        return mark_line::design_bottom;
    }
    return mark_line::none;
}

} // namespace

sheet_corner sheet_corner_of(const QString& start) {
    if (same(start, "BL")) {
        return sheet_corner::bl;
    }
    if (same(start, "BR")) {
        return sheet_corner::br;
    }
    if (same(start, "TL")) {
        return sheet_corner::tl;
    }
    if (same(start, "TR")) {
        return sheet_corner::tr;
    }
    return sheet_corner::none;
}

fill_order fill_order_of(const QString& colrow) {
    return same(colrow, "Row Wise") ? fill_order::row_wise : fill_order::by_columns;
}

run_settings make_run_settings(const job_snapshot& m) {
    run_settings s;
    const QString& u = m.pref_unit;
    s.unit = u;
    const auto p = [&u](const QString& text) { return pt(text, u); };

    s.layout = m.m_layout;
    s.use_as_template = m.m_use_as_template;
    s.place_template = m.m_place_template;
    s.reverse = m.m_reverse;
    s.cut_stack = m.m_cut_stack;
    s.number_selected = m.m_number_selected;
    s.save_number = m.m_save_number;

    s.pg_qty = read_number(m.m_pg_qty);
    s.qty_per_file = read_number(m.m_qty_per_file);
    s.skip = read_number(m.m_skip);
    s.multiples = read_number(m.m_multiples);
    s.quantity_field_named = !m.m_qty_field_name.isEmpty();
    if (s.quantity_field_named) {
        const QStringList& names = m.records.field_names;
        const auto found = std::find_if(names.begin(), names.end(), [&](const QString& f) {
            return f.compare(m.m_qty_field_name, Qt::CaseInsensitive) == 0;
        });
        s.quantity_field = found == names.end() ? -1 : static_cast<int>(found - names.begin());
    }

    s.start = sheet_corner_of(m.m_start);
    s.order = fill_order_of(m.m_colrow);
    s.cols = read_number(m.m_cols);
    s.rows = read_number(m.m_rows);

    s.sheet_w = p(m.m_sheetx);
    s.sheet_h = p(m.m_sheety);
    s.card_w = p(m.m_cardx);
    s.card_h = p(m.m_cardy);
    s.gutter_x = p(m.m_gutterx);
    s.gutter_y = p(m.m_guttery);
    s.margin_l = p(m.m_marginl);
    s.margin_b = p(m.m_marginb);
    s.bleed = p(m.m_bleed);

    s.marks = sheet_marks_of(m.m_reg_mark);
    s.marks_at = mark_line_of(m.m_rm_align);
    s.mark_w = p(m.m_rm_width);
    s.mark_h = p(m.m_rm_height);
    s.mark_offset = p(m.m_rm_offset);
    s.mark_offset_signed = pts(m.m_rm_offset, u);
    s.mark_stroke = m.m_rm_stroke;
    // Sums of lengths are converted as sums: each rounded on its own would not add up to the same points.
    const double rm_width = read_number(m.m_rm_width);
    const double rm_offset = read_number(m.m_rm_offset);
    s.row_width = pt_value(read_number(m.m_cardx) * s.cols + read_number(m.m_gutterx) * (s.cols - 1), u);
    s.mark_reach = pt_value(rm_width + rm_offset, u);
    s.mark_centre = pt_value(rm_width / 2 + rm_offset, u);
    s.mark_half_height = pt_value(read_number(m.m_rm_height) / 2, u);
    return s;
}

} // namespace mergix::generator
