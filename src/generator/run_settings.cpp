/*
 * Turns the texts of a job snapshot into the numbers and choices a run works with, in one pass
 * that keeps nothing between calls. Menu texts go through choice_of, counts through read_number
 * with a guard for non-finite values, and lengths through the pt family of run_layout.h, all in
 * the job's one unit. Widths built from several lengths come last, since the row width needs the
 * column count.
 */
#include "generator/run_settings.h"

#include "base/number_text.h"
#include "base/text_helpers.h"
#include "generator/run_layout.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace mergix::generator {

namespace {

// The choice a text names (the whole text, letter case ignored); `otherwise` for any other text.
template <typename Choice>
Choice choice_of(const QString& text, std::initializer_list<std::pair<const char*, Choice>> names,
                 Choice otherwise) {
    for (const auto& [name, choice] : names) {
        if (same_text(text, QLatin1String(name))) {
            return choice;
        }
    }
    return otherwise;
}

} // namespace

sheet_corner sheet_corner_of(const QString& start) {
    return choice_of(start,
                     {{"BL", sheet_corner::bl},
                      {"BR", sheet_corner::br},
                      {"TL", sheet_corner::tl},
                      {"TR", sheet_corner::tr}},
                     sheet_corner::none);
}

// A sheet gets a fill order whatever the text, an empty one included, whereas its start corner can
// be none.
fill_order fill_order_of(const QString& colrow) {
    return choice_of(colrow, {{"Row Wise", fill_order::row_wise}}, fill_order::by_columns);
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

    // Counts past the range of numbers are no counts: read as 0, as an empty field.
    const auto count = [](const QString& text) {
        // An infinity or NaN would spread into every product it enters, such as the row width
        // below. Negative values and fractions pass unchanged, so 2.5 columns stay 2.5.
        const double v = read_number(text);
        return std::isfinite(v) ? v : 0.0;
    };
    s.pg_qty = count(m.m_pg_qty);
    s.qty_per_file = count(m.m_qty_per_file);
    s.skip = count(m.m_skip);
    s.multiples = count(m.m_multiples);
    s.quantity_field_named = !m.m_qty_field_name.isEmpty();
    if (s.quantity_field_named) {
        const QStringList& names = m.records.field_names;
        const auto found = std::find_if(names.begin(), names.end(),
                                        [&](const QString& f) { return same_text(f, m.m_qty_field_name); });
        // The first field wins when names repeat. On -1 quantity_field_named stays true, which
        // tells a name the records lack from a job that names no field; check for -1 before
        // indexing.
        s.quantity_field = found == names.end() ? -1 : static_cast<int>(found - names.begin());
    }

    s.start = sheet_corner_of(m.m_start);
    s.order = fill_order_of(m.m_colrow);
    s.cols = count(m.m_cols);
    s.rows = count(m.m_rows);

    s.sheet_w = p(m.m_sheetx);
    s.sheet_h = p(m.m_sheety);
    s.card_w = p(m.m_cardx);
    s.card_h = p(m.m_cardy);
    s.gutter_x = p(m.m_gutterx);
    s.gutter_y = p(m.m_guttery);
    s.margin_l = p(m.m_marginl);
    s.margin_b = p(m.m_marginb);
    s.bleed = p(m.m_bleed);

    s.marks = choice_of(m.m_reg_mark,
                        {{"Outer Cut", sheet_marks::outer_cut},
                         {"Cut Marks", sheet_marks::cut_marks},
                         {"Rectangle", sheet_marks::rectangle},
                         {"Circle", sheet_marks::circle},
                         {"Cross Hair", sheet_marks::cross_hair}},
                        sheet_marks::none);
    s.marks_at = choice_of(m.m_rm_align,
                           {{"Die Top", mark_line::die_top},
                            {"Design Top", mark_line::design_top},
                            {"Die Bottom", mark_line::die_bottom},
                            {"Design Bottom", mark_line::design_bottom}},
                           mark_line::none);
    s.mark_w = p(m.m_rm_width);
    s.mark_h = p(m.m_rm_height);
    s.mark_offset = p(m.m_rm_offset);
    // The same text as mark_offset, but with its sign kept: -3 points gives 3 there and -3 here.
    s.mark_offset_signed = pts(m.m_rm_offset, u);
    s.mark_stroke = m.m_rm_stroke;
    // Sums of lengths are converted as sums: each rounded on its own would not add up to the same points.
    const double rm_width = length_value(m.m_rm_width, u);
    const double rm_offset = length_value(m.m_rm_offset, u);
    // A row has one gutter fewer than cards: 3 cards of 2 units with gutters of 0.5 make 3 * 2 +
    // 0.5 * 2 = 7 units, converted once.
    s.row_width =
        pt_value(length_value(m.m_cardx, u) * s.cols + length_value(m.m_gutterx, u) * (s.cols - 1), u);
    // For a mark 10 wide with an offset of 4, the reach is 14 and the centre 9, in the job's unit
    // before conversion.
    s.mark_reach = pt_value(rm_width + rm_offset, u);
    s.mark_centre = pt_value(rm_width / 2 + rm_offset, u);
    s.mark_half_height = pt_value(length_value(m.m_rm_height, u) / 2, u);
    return s;
}

} // namespace mergix::generator
