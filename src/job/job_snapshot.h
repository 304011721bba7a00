// The run snapshot: a copy of every setting, the element table, the gradient stops, the constants, the
// per-card rotations and the data records, taken when a generation run starts. The run and the element
// writers read the job from it alone, so edits made in the window meanwhile reach only the next run.
#pragma once

#include "data/data_records.h"
#include "job/color_cell.h"
#include "job/element_table.h"

#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace mergix {

struct job_snapshot {
    // Settings: texts as the fields show them (lengths in `pref_unit`), pop-ups as their row's text.
    QString m_num_start, m_digits, m_skip;
    bool m_of_pages = false;
    QString m_prefix_text, m_suffix_text;
    bool m_number_selected = false, m_save_number = false, m_use_as_template = false,
         m_place_template = false;
    QString m_pg_qty, m_qty_per_file, m_qty_field_name, m_multiples, m_start, m_colrow;
    bool m_reverse = false;
    QString m_pg_no, m_filter, m_ang_rad;
    bool m_layout = false;
    QString m_sheetx, m_sheety, m_printx, m_printy, m_cols, m_rows, m_cardx, m_cardy;
    QString m_gutterx, m_guttery, m_marginl, m_marginb;
    bool m_cut_stack = false;
    QString m_pg_set, m_bleed, m_reg_mark, m_rm_width, m_rm_height, m_rm_offset, m_rm_align;
    double m_rm_stroke = 0; // the one setting copied as a number (points)
    QString m_var_start, m_var_end;
    bool m_ignore_linebreak = false;
    QString m_missing_glyph;

    element_table m_var;
    int v_count = -1; // index of the last element row
    std::vector<gradient_stop> m_gbox;
    int g_count = -1; // index of the last gradient stop
    bool m_linear = false, m_radial = false;
    QString m_ang_menu; // the angle menu's row text

    std::vector<int> m_orient; // rotation of each card position

    data_records records;
    QString pref_unit;
    QString spot_file; // the colour list, read anew for each output page

    // The constants, names compared without letter case; a later row of a name replaces an earlier one.
    std::map<QString, job_constant> konstant;
    std::optional<QString> constant(const QString& name) const;
};

} // namespace mergix
