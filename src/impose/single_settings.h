// The single-copy imposition tool's settings: the texts of its window as the user typed them
// (`single_form`; hidden controls of the window are plain members with the values the window gives them),
// and the settings a run works with (`single_settings`), read from those texts once, before any file of a
// batch is touched, by `read_single_settings` with the tool's messages. Lengths of the settings are points,
// counts whole numbers, colours four ink fractions or a spot colour; the plan and the writer never read a
// text.
#pragma once

#include "base/result.h"
#include "impose/impose_fields.h"
#include "print/spot_colors.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace mergix {

struct single_form : corner_mark_texts, description_texts {
    QString unit = QStringLiteral("mm"); // the preferred unit of every length text
    QString default_font;
    QString spot_file; // the colour list, for cut marks in a spot colour ("S-" + name)

    // Sheet and print area.
    QString sh_wd = QStringLiteral("320.00");
    QString sh_ht = QStringLiteral("475.00");
    QString prt_wd = QStringLiteral("315.00");
    QString prt_ht = QStringLiteral("450.00");
    bool auto_sheet = false; // grow the sheet from rows and columns

    // Grid, fit and scale.
    QString rows;
    QString columns;
    bool fit_to_page = false;
    bool fit_page = false; // fit to `no_pg` sheets
    QString no_pg;
    QString scale_x;
    QString scale_y;
    bool percent = false;
    bool auto_rotate = true;
    QString auto_rotate_caption = QStringLiteral("Auto Rotate"); // or "Rotate"

    // Gutters and margins.
    QString xg;
    QString yg;
    QString left_margin;
    QString bottom_margin;
    bool centre_page = false;
    bool equal_margins = false;

    // Bleed and cut marks.
    QString bleed = QStringLiteral("0.00");
    bool ext_bleed = false;
    QString bleed_length = QStringLiteral("1.00");
    QString bleed_offset = QStringLiteral("0.00");
    QString spine = QStringLiteral("0");
    QString fold_h = QStringLiteral("0");
    QString fold_v = QStringLiteral("0");
    bool cut_marks = true;
    bool inner = false;
    bool top_down = true;
    QString cut_mark_color = QStringLiteral("0 0 0 1");

    // Sheet furniture.
    bool sheet_centre = false;
    bool sheet_outline = false;
    bool r_mark = false;
    QString r_offset = QStringLiteral("3.00");
    bool top_strip = false;
    bool side_lay = false;
    QString job_color_name = QStringLiteral("None"); // the row shown by the job colour picker
    QString job_color = QStringLiteral("None");

    // OPA dots, L marks and descriptions are those of the bases.
    int job_location = 0; // 0 "Right Bottom", 1 "Bottom Right"

    // Plate: chosen when `plate` is set; lengths in the preferred unit.
    bool plate = false;
    double pl_x = 0;
    double pl_y = 0;
    double pl_o = 0;
    double pl_g = 0;

    // Page order.
    QString repeat = QStringLiteral("Repeat Off");
    bool duplex = true;
    bool flip_back = false;
    bool cut_stack = true;
    QString pages_per_stack; // any text: cut-and-stack files
};

// The page orders of the "Repeat" menu; a text that is none of them fills sheets as "Repeat On" does.
enum class repeat_order { off, on, page_wise, column_wise, row_wise };
repeat_order repeat_order_of(const QString& text);

// "Auto Rotate" turns the grid when more pages fit turned; "Rotate" turns every page in an upright grid.
enum class rotate_mode { none, automatic, every_page };

// With the corner marks, the sheet furniture and the descriptions of their bases.
struct single_settings : corner_marks, sheet_furniture, descriptions {
    std::string font; // of every text on the sheets

    // Sheet and print area; with `auto_sheet` they are grown from rows and columns of the file's pages.
    double sheet_w = 0, sheet_h = 0, print_w = 0, print_h = 0;
    bool auto_sheet = false;

    // Grid, fit and scale. Rows and columns keep a fraction as typed (a fit uses it, the grid its whole
    // part); the scale is two percentages or two lengths; `fit_sheets` above 0 fits the pages to so many
    // sheets.
    std::optional<double> rows, columns;
    bool fit_to_page = false;
    int fit_sheets = 0;
    std::optional<double> scale_x, scale_y;
    bool percent = false;
    rotate_mode rotate = rotate_mode::automatic;

    // Gutters (one for every gap, or a list whose last item repeats) and margins.
    double gutter_x = 0, gutter_y = 0;
    std::vector<double> gutter_list_x, gutter_list_y; // empty unless the field holds a list ("5,8")
    std::optional<double> left_margin, bottom_margin;
    bool centre_page = false;
    bool equal_margins = false;

    // Bleed and cut marks: bleed, marks' length and offset (sign kept) 0 without cut marks; a spine with
    // its sign (above 0 marks one).
    double bleed = 0, mark_length = 0, mark_offset = 0;
    bool ext_bleed = false;
    double spine = 0;
    int folds_h = 0, folds_v = 0;
    bool cut_marks = false;
    bool inner = false;
    bool top_down = true;
    cmyk_color cut_color{0, 0, 0, 1};
    std::optional<spot_color> cut_spot; // the marks in this spot colour instead

    int job_location = 0; // 0 "Right Bottom", 1 "Bottom Right"

    std::optional<impose_plate> plate;

    // Page order. `stack_files` writes one file per stack of `pages_per_stack` sides (0: all in one).
    repeat_order repeat = repeat_order::off;
    bool duplex = false;
    bool flip_back = false;
    bool cut_stack = false;
    bool stack_files = false;
    double pages_per_stack = 0;
};

// The settings of `form`, or the message that refuses them: sheet and print sizes (or rows and columns for
// an automatic sheet), the print area within the sheet, a cut-mark colour that prints, a usable sheet
// count to fit to and stack size (with duplex an even one, so that a stack holds whole sheets), a text size
// for a description.
result<single_settings> read_single_settings(const single_form& form);

// The spot colour of the list in `spot_file` that an "S-" colour text names; none for another text or a
// name the list does not hold as a spot colour.
std::optional<spot_color> spot_of(const QString& text, const QString& spot_file);

// The outputs of `input`: "<name>_single.pdf" beside it, the cut-and-stack folder "Variable Pages from
// <name>" and the stack file `n` in it. <name> is the input's name without its final ".pdf".
QString single_base_name(const QString& input);
QString single_output(const QString& input);
QString single_stack_folder(const QString& input);
QString single_stack_file(const QString& input, int n);

} // namespace mergix
