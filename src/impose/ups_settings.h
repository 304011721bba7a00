// The n-up tool's settings: the texts of its window as the user typed them (`ups_form`), and the settings
// a run works with (`ups_settings`), read from those texts once, before any file of a batch is touched, by
// `read_ups_settings` with the tool's messages. Lengths of the settings are points, counts whole numbers,
// colours four ink fractions; the layout, the sheet plans and the writer never read a text.
#pragma once

#include "base/result.h"
#include "impose/impose_fields.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace mergix {

// The window's fields as texts, lengths in `unit`.
struct ups_form : corner_mark_texts, description_texts {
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
    bool side_lay = false;
    QString job_color_picker = QStringLiteral("None"); // the chosen row's name; "None" draws no job-ID bar
    QString job_color = QStringLiteral("0 0 0 1");

    // A printing plate that carries the sheet: its width, height, offset and gripper.
    bool plate = false;
    QString pl_x, pl_y, pl_o, pl_g;
};

// With the corner marks, the sheet furniture and the descriptions of their bases.
struct ups_settings : corner_marks, sheet_furniture, descriptions {
    std::string font; // of every text on the sheets

    // Sheet and print area. With `auto_sheet` they are worked out for each file from its last page.
    double sheet_w = 0, sheet_h = 0, print_w = 0, print_h = 0;
    bool auto_sheet = false;

    // Cut marks: the bleed, the marks' length and their offset from the trim (sign kept), all 0 without.
    bool cut_marks = false;
    bool inner = false;
    double bleed = 0, mark_length = 0, mark_offset = 0;
    int folds_h = 0, folds_v = 0;
    cmyk_color cut_color{0, 0, 0, 1};

    // Grid, scale, gutters and margins; a blank field has no value. Rows and columns keep a fraction as
    // typed (a fit to the page uses it, the grid its whole part); the scale is two percentages or two
    // lengths.
    std::optional<double> rows, columns;
    std::optional<double> scale_x, scale_y;
    bool percent = false;
    double gutter_x = 0, gutter_y = 0;
    std::optional<double> centre_gutter;
    std::optional<double> left_margin, bottom_margin;
    bool centre_page = false;
    bool equal_margins = false;
    bool fit_page = false;
    bool auto_rotate = false;

    // Layout modes.
    bool mixed = false;
    bool duplex = false;
    bool flip_back = false;
    bool head = false;
    bool turn = false;
    bool tumble = false;
    bool fill_blanks = false;

    std::optional<impose_plate> plate;
};

// The settings of `form`, or the message that refuses them: the four sizes must be non-zero ("Please
// specify Sheet size and Print area"), the print area no wider or higher than the sheet ("Improper Print
// area"); with Auto Sheet Size, rows and columns must both be given instead; Fit to Page needs rows or
// columns; a description needs a text size.
result<ups_settings> read_ups_settings(const ups_form& form);

// The n-up output of `input`: "<name>_ups.pdf" in the input's folder, where a final ".pdf" (any letter
// case) is taken off the name; a name without one is taken whole.
QString ups_output(const QString& input);

// The sheet writer a batch uses for every file.
enum class ups_writer_kind { sheets, turn, tumble };
ups_writer_kind writer_kind(const ups_settings& settings);

} // namespace mergix
