// The settings of a generation run as numbers and choices, read once from the job's texts when the run
// starts, so that no card or sheet reads a text again. Lengths are points, converted as the run has always
// converted them: the text's number in the job's unit, rounded to two decimals.
#pragma once

#include "job/job_snapshot.h"

#include <QString>

namespace mergix::generator {

// The start corner of a sheet ("BL", "BR", "TL", "TR", letter case ignored); none for another text.
enum class sheet_corner { none, bl, br, tl, tr };
sheet_corner sheet_corner_of(const QString& start);

// The fill order of a sheet: "Row Wise" (letter case ignored) or by columns.
enum class fill_order { by_columns, row_wise };
fill_order fill_order_of(const QString& colrow);

// The marks of a sheet ("Registration Mark"): none for "None" and any text the menu does not have.
enum class sheet_marks { none, outer_cut, cut_marks, rectangle, circle, cross_hair };

// Where registration marks stand on a row of cards; none draws none.
enum class mark_line { none, die_top, design_top, die_bottom, design_bottom };

struct run_settings {
    QString unit;

    bool layout = false;
    bool use_as_template = false;
    bool place_template = false;
    bool reverse = false;
    bool cut_stack = false;
    bool number_selected = false;
    bool save_number = false;

    double pg_qty = 0;
    double qty_per_file = 0;
    double skip = 0;
    double multiples = 0;
    bool quantity_field_named = false;
    int quantity_field = -1; // the named field's index in the records; -1 when they have none of the name

    sheet_corner start = sheet_corner::none;
    fill_order order = fill_order::by_columns;
    double cols = 0; // as typed: a fraction stays one
    double rows = 0;

    double sheet_w = 0, sheet_h = 0;
    double card_w = 0, card_h = 0;
    double gutter_x = 0, gutter_y = 0;
    double margin_l = 0, margin_b = 0;
    double bleed = 0;

    sheet_marks marks = sheet_marks::none;
    mark_line marks_at = mark_line::none;
    double mark_w = 0, mark_h = 0;
    double mark_offset = 0;        // without its sign
    double mark_offset_signed = 0; // the gap of cut marks
    double mark_stroke = 0;
    double row_width = 0;   // a row of cards with its gutters
    double mark_reach = 0;  // mark width and offset: the left rectangle's distance
    double mark_centre = 0; // half the mark width and the offset: a round mark's centre
    double mark_half_height = 0;
};

run_settings make_run_settings(const job_snapshot& job);

} // namespace mergix::generator
