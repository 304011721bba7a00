// The single-copy imposition tool's settings: what its window holds when a run starts, as the controls hold
// it (lengths as text in the preferred unit, counts as text, ticks), so that a run reads them exactly as the
// user typed them. Hidden controls of the window are plain members with the values the window gives them.
#pragma once

#include "base/result.h"
#include "print/spot_colors.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace mergix {

struct single_settings {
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

    // OPA dots and L marks.
    bool opa = false;
    bool lmark = false;
    QString opa_dia = QStringLiteral("4.00");
    QString s_margin = QStringLiteral("3.00");
    QString t_margin = QStringLiteral("12.50");
    QString w_margin = QStringLiteral("2.00");

    // Descriptions.
    QString job_desc;
    QString job_desc_size = QStringLiteral("10");
    int job_location = 0; // 0 "Right Bottom", 1 "Bottom Right"
    QString plate_desc;
    QString plate_desc_size = QStringLiteral("36");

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

// The checks made once before a batch, with their messages: sheet and print sizes (or rows and columns for
// an automatic sheet), the print area within the sheet, a cut-mark colour that prints, a usable sheet count
// to fit to and stack size.
result<void> check_single_settings(const single_settings& s);

// The four numbers of a CMYK colour text ("0 0 0 1"), fields split at single blanks, a missing or unreadable
// field 0.
struct ink_values {
    double v[4] = {0, 0, 0, 0};
};
ink_values cmyk_of(const QString& text);

// True for a CMYK colour text: one to four numbers of 0 to 1 (not "None", "Gradient", "Random", a spot
// colour's "S-" name or the empty text a cancelled entry leaves).
bool is_printing_color(const QString& text);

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
