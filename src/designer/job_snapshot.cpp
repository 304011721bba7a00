/*
 * Gathers the job form, the data records and the spot file of the globals into one snapshot.
 * Settings are taken over field by field, menu positions become the texts of their rows, and
 * constants are indexed by case-folded name, the same key the lookup uses. The card orientations
 * come last, since their number depends on the layout switch, the orientation table and the grid
 * size.
 */
#include "designer/job_snapshot.h"

#include "app/globals.h"
#include "app/number_text.h"
#include "designer/job_form.h"

#include <algorithm>
#include <cmath>

namespace mergix {

namespace {

// An index outside the list, such as -1, gives an empty string, because QStringList::value checks
// the range.
QString row_text(const QStringList& rows, int index) {
    return rows.value(index);
}

} // namespace

std::optional<QString> job_snapshot::constant(const QString& name) const {
    const auto it = konstant.find(name.toCaseFolded());
    if (it == konstant.end()) {
        return std::nullopt;
    }
    return it->second.value;
}

job_snapshot load_memory(const job_form& form, const data_records& records) {
    const job_settings& s = form.settings;
    job_snapshot m;
    m.m_num_start = s.num_start;
    m.m_digits = s.digits;
    m.m_skip = s.skip;
    m.m_of_pages = s.of_pages;
    m.m_prefix_text = s.prefix_text;
    m.m_suffix_text = s.suffix_text;
    m.m_number_selected = s.number_selected;
    m.m_save_number = s.save_number;
    m.m_use_as_template = s.use_as_template;
    m.m_place_template = s.place_template;
    m.m_pg_qty = s.pg_qty;
    m.m_qty_per_file = s.qty_per_file;
    m.m_qty_field_name = s.qty_field_name;
    m.m_multiples = s.multiples;
    m.m_start = row_text(start_rows(), s.start);
    m.m_colrow = row_text(colrow_rows(), s.colrow);
    m.m_reverse = s.reverse;
    m.m_pg_no = s.pg_no;
    m.m_filter = s.filter;
    m.m_ang_rad = form.gradient.values.ang_rad;
    m.m_layout = s.layout;
    m.m_sheetx = s.sheetx;
    m.m_sheety = s.sheety;
    m.m_printx = s.printx;
    m.m_printy = s.printy;
    m.m_cols = s.cols;
    m.m_rows = s.rows;
    m.m_cardx = s.cardx;
    m.m_cardy = s.cardy;
    m.m_gutterx = s.gutterx;
    m.m_guttery = s.guttery;
    m.m_marginl = s.marginl;
    m.m_marginb = s.marginb;
    m.m_cut_stack = s.cut_stack;
    m.m_pg_set = s.pg_set;
    m.m_bleed = s.bleed;
    m.m_reg_mark = row_text(reg_mark_rows(), s.reg_mark);
    m.m_rm_width = s.rm_width;
    m.m_rm_height = s.rm_height;
    m.m_rm_offset = s.rm_offset;
    m.m_rm_align = row_text(rm_align_rows(), s.rm_align);
    m.m_rm_stroke = read_number(s.rm_stroke);
    m.m_var_start = s.var_start;
    m.m_var_end = s.var_end;
    m.m_ignore_linebreak = s.ignore_linebreak;
    m.m_missing_glyph = s.missing_glyph;

    m.m_var = form.elements;
    // Holds the index of the last row, not the number of rows: 5 rows give 4 and an empty table
    // gives -1. g_count follows the same rule.
    m.v_count = static_cast<int>(m.m_var.size()) - 1;
    m.m_gbox = form.gradient.values.stops;
    m.g_count = static_cast<int>(m.m_gbox.size()) - 1;
    m.m_linear = form.gradient.values.linear;
    m.m_radial = form.gradient.values.radial;
    m.m_ang_menu = row_text(ang_menu_rows(), form.gradient.values.ang_menu);

    for (const job_constant& k : form.constants) {
        // Names that differ only in letter case share one key, so a later row of the table
        // replaces an earlier one.
        m.konstant[k.name.toCaseFolded()] = k;
    }

    // Without a layout there is a single position at angle 0, and the orientation table is
    // ignored.
    if (!s.layout) {
        m.m_orient.push_back(0);
    } else if (!form.orientation.empty()) {
        for (const QString& angle : form.orientation) {
            m.m_orient.push_back(whole_int(read_number(angle)));
        }
    } else {
        // A grid no sheet can hold (an edited file, a typing slip) gets no more positions than this.
        constexpr double max_card_positions = 1000000;
        // 3 columns by 4 rows give 12 zero angles; 5000 by 5000 would give 25,000,000 and stops at
        // the limit. A product below 1 leaves the list empty.
        const double cards = std::min(read_number(s.cols) * read_number(s.rows), max_card_positions);
        for (int i = 1; i <= cards; ++i) {
            m.m_orient.push_back(0);
        }
    }

    m.records = records;
    m.pref_unit = form.unit;
    m.spot_file = globals().spot_file;
    return m;
}

} // namespace mergix
