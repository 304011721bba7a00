// The n-up tool's settings as its window holds them, the one way they are read as numbers and lengths, the
// output name of an input and the checks made before a batch starts.
//
// The settings keep the texts of the window's fields as typed (lengths in `unit`), so that the reading
// rules below decide what a blank field, a leading number or a unit mean, for the window, the tests and the
// bench alike.
#pragma once

#include "base/result.h"

#include <QString>
#include <QStringList>
#include <array>

namespace mergix {

struct ups_settings {
    QString unit = QStringLiteral("mm"); // the preferred unit of every length text
    QString default_font;

    // Sheet and print area, cut marks.
    QString sh_wd, sh_ht, prt_wd, prt_ht;
    bool cut_marks = true;
    bool inner = false;
    QString bleed, bleed_length, bleed_offset; // bleed_offset keeps its sign
    QString fold_h = QStringLiteral("0"), fold_v = QStringLiteral("0");
    QString cut_mark_color = QStringLiteral("0 0 0 1");

    // Grid, scale, gutters and margins.
    QString rows, columns;
    QString scale_x, scale_y;
    bool percent = false;
    QString xg, yg, cg;
    QString left_margin, bottom_margin;
    bool centre_page = false;
    bool equal_margins = false;
    bool auto_sheet = false;
    bool fit_page = false;
    bool auto_rotate = true;

    // Layout modes.
    bool mixed = false;
    bool duplex = true;
    bool flip_back = false;
    bool head = false;
    bool turn = false;
    bool tumble = false;
    bool fill_blanks = false;

    // Sheet marks.
    bool sheet_centre = false;
    bool sheet_outline = false;
    bool r_mark = false;
    QString r_offset;
    bool top_strip = false;
    QString job_color_picker = QStringLiteral("None"); // the chosen row's name; "None" draws no job-ID bar
    QString job_color = QStringLiteral("0 0 0 1");
    bool opa = false;
    bool lmark = false;
    QString opa_dia = QStringLiteral("4"), s_margin = QStringLiteral("3"), t_margin = QStringLiteral("12.5"),
            w_margin = QStringLiteral("2");

    // Descriptions.
    QString job_desc, job_desc_size = QStringLiteral("10");
    QString plate_desc, plate_desc_size = QStringLiteral("36");

    // A printing plate that carries the sheet: its width, height, offset and gripper.
    bool plate = false;
    QString pl_x, pl_y, pl_o, pl_g;
};

// The reading rules of the fields. A field is blank when its text is empty (a text of blanks is not).
// The number in a field: its leading number, 0 when it has none.
double field_number(const QString& text);
// The length in a field: its number in `unit` as points, rounded to two decimals, made positive.
double field_length(const QString& text, const QString& unit);
// The same with the sign kept.
double field_signed_length(const QString& text, const QString& unit);
// The count in a field: its number truncated toward zero.
int field_count(const QString& text);

// The four inks of a colour text, cyan, magenta, yellow and black; a missing field is 0.
std::array<double, 4> color_of(const QString& colour);

// The n-up output of `input`: "<name>_ups.pdf" in the input's folder, where a final ".pdf" (any letter
// case) is taken off the name; a name without one is taken whole.
QString ups_output(const QString& input);

// The checks before any file of a batch is touched: the four sizes must be non-zero ("Please specify Sheet
// size and Print area"), the print area no wider or higher than the sheet ("Improper Print area"); with
// Auto Sheet Size, rows and columns must both be given instead.
result<void> check_ups_settings(const ups_settings& settings);

// The sheet writer a batch uses for every file.
enum class ups_writer_kind { sheets, turn, tumble };
ups_writer_kind writer_kind(const ups_settings& settings);

} // namespace mergix
