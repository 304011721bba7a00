// How the imposition tools read the texts of their windows' fields, the one place where a text becomes a
// number: lengths in the preferred unit become points rounded to two decimals, counts drop their fraction,
// colour texts become four ink fractions. The settings readers of both tools use these and nothing else.
#pragma once

#include "base/result.h"

#include <QString>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace mergix {

using cmyk_color = std::array<double, 4>;

// A field is blank when its text is empty (a text of blanks is not).
// The number in a field: its leading number with its exponent ("1e3" is 1000), 0 when it has none.
double field_number(const QString& text);
// The length in a field (read_length_text) in `unit` as points, rounded to two decimals, made positive; 0
// for a text that holds none (check_lengths refuses such a text first).
double field_length(const QString& text, const QString& unit);
// The same with the sign kept.
double field_signed_length(const QString& text, const QString& unit);
// The count in a field: its number truncated toward zero.
int field_count(const QString& text);
// The length fields a run reads, each as its caption and its text: the refusal of the first that holds no
// length or one out of range (length_refusal: `Margin Left "1e400" is out of range: ...`), before the run
// writes anything. A blank field passes.
struct named_length {
    QString caption;
    QString text;
};
result<void> check_lengths(const std::vector<named_length>& fields, const QString& unit);

// The length fields that both tools read for every run: the sheet, the print area, the margins and,
// where they are ticked, the cut marks and the OPA or L marks.
struct common_length_texts {
    const QString &sh_wd, &sh_ht, &prt_wd, &prt_ht, &left_margin, &bottom_margin;
    bool cut_marks;
    const QString &bleed, &bleed_length, &bleed_offset;
    bool corner_marks;
    const QString &opa_dia, &s_margin, &t_margin, &w_margin;
};
std::vector<named_length> common_length_fields(const common_length_texts& t);

// A field that may be left blank: none when blank, else its number or its length.
std::optional<double> given_number(const QString& text);
std::optional<double> given_length(const QString& text, const QString& unit);

// The four inks of a colour text, cyan, magenta, yellow and black; a missing field is 0.
cmyk_color color_of(const QString& colour);

// True for a CMYK colour text that puts ink on the sheet: one to four numbers of 0 to 1, not all 0 (not
// "None", "Gradient", "Random", White, a spot colour's "S-" name or the empty text a cancelled entry
// leaves).
bool is_printing_color(const QString& text);

// The checks of the sheet and print area before a batch: the four sizes given ("Please specify Sheet size
// and Print area"), the print area within the sheet ("Improper Print area"); with an automatic sheet,
// rows and columns instead.
struct sheet_texts {
    const QString& sh_wd;
    const QString& sh_ht;
    const QString& prt_wd;
    const QString& prt_ht;
    bool auto_sheet;
    const QString& rows;
    const QString& columns;
};
result<void> check_sheet_texts(const sheet_texts& t);

// The OPA dots or L marks at the corners of a sheet, as the window holds them (lengths in the preferred
// unit) and as a run draws them (points).
struct corner_mark_texts {
    bool opa = false;
    bool lmark = false;
    QString opa_dia = QStringLiteral("4"), s_margin = QStringLiteral("3"), t_margin = QStringLiteral("12.5"),
            w_margin = QStringLiteral("2");
};
struct corner_marks {
    bool opa = false;
    bool lmark = false;
    double opa_radius = 0, side_margin = 0, top_margin = 0, white_margin = 0;
};
corner_marks read_corner_marks(const corner_mark_texts& t, const QString& unit);

// The marks about a sheet that both tools draw as the window ticks them: the sheet's centre and outline, the
// registration marks (at `r_offset` points), the colour strip at the top, the side-lay marks and the job-ID
// bar (none without a colour). `read_sheet_furniture` reads them from a window's form, the offset in `unit`.
struct sheet_furniture {
    bool sheet_centre = false;
    bool sheet_outline = false;
    bool r_mark = false;
    double r_offset = 0;
    bool top_strip = false;
    bool side_lay = false;
    std::optional<cmyk_color> job_color;
};
template <class Form>
sheet_furniture read_sheet_furniture(const Form& f, const QString& unit,
                                     std::optional<cmyk_color> job_color) {
    return {f.sheet_centre, f.sheet_outline, f.r_mark, field_length(f.r_offset, unit),
            f.top_strip,    f.side_lay,      job_color};
}

// The job and plate descriptions (empty: none), their placeholders still in them, with their text sizes.
struct description_texts {
    QString job_desc, job_desc_size = QStringLiteral("10");
    QString plate_desc, plate_desc_size = QStringLiteral("36");
};
struct descriptions {
    QString job_desc;
    double job_desc_size = 10;
    QString plate_desc;
    double plate_desc_size = 36;
};
// A size is read as its magnitude; a description of no size is refused.
result<descriptions> read_descriptions(const description_texts& t);

// `text` with each placeholder of `values` (such as "[filename]") replaced by its value, letter case
// ignored, in one pass: what a value brings in (a file named "job[page].pdf") stays as it is.
QString fill_placeholders(const QString& text, const std::vector<std::pair<QString, QString>>& values);

// A printing plate that carries the sheet, in points.
struct impose_plate {
    double width = 0, height = 0;
    double offset = 0;  // the sheet's bottom edge above the plate's
    double gripper = 0; // the grid keeps this (and the cut marks) clear of the sheet's bottom edge
};

// The refusals of a grid that no sheet can hold: a given grid ("fewer rows and columns"), or pages scaled
// so small that the grid would.
constexpr int max_cells_per_sheet = 10000;
QString too_many_given_cells();
QString too_many_scaled_cells();
// A scale that leaves the page no size.
QString no_scaled_size();
// No copy fits on the sheet, or a given grid (or its cut marks) is larger than the sheet.
QString sheet_too_small();
// Margins or gutters put copies past an edge of the sheet.
QString copies_off_sheet();
// Margins, gutters or the cut marks' length and offset put cut marks past an edge of the sheet.
QString cut_marks_off_sheet();

} // namespace mergix
