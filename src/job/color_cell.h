// The colour cell of an element row (column Color): the element's paint as one text that the designer writes
// from its style panel and every element writer of the run reads.
//
// Plain form: six fields joined by ",": fill colour, stroke colour, line width (points), fill opacity (%),
// stroke opacity (%), overprint "1"/"0". Gradient form: a gradient description in place of the fill colour,
// alone or followed by the five other fields. A reader takes the text before the first ","; when it begins
// with "linear" (letter case ignored) it is the description, otherwise the cell is plain.
//
// Description: eleven items "key@value" joined by "%", always in this order, which the writers rely on:
// linear, radial, ang_menu, ang_rad, gradient_box, text_col ("Gradient"), stroke_col, stroke_width,
// fill_opacity, stroke_opacity, over_print. gradient_box holds the stops "colour*position" joined by "$".
//
// The builders copy the control texts as they are: nothing is formatted, trimmed or validated.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace mergix {

// The style panel's values that a colour cell is built from.
struct style_values {
    QString text_col = QStringLiteral("0 0 0 1");
    QString stroke_col = QStringLiteral("None");
    QString stroke_width = QStringLiteral(".25");
    QString fill_opacity = QStringLiteral("100");
    QString stroke_opacity = QStringLiteral("100");
    bool over_print = false;
    bool operator==(const style_values&) const = default;
};

struct gradient_stop {
    QString color;
    QString position;
    bool operator==(const gradient_stop&) const = default;
};

// The gradient editor's values that a description is built from.
struct gradient_values {
    bool linear = false;
    bool radial = false;
    int ang_menu = 0; // row of the angle menu "0", "90", "180", "270"; -1 for none
    QString ang_rad;  // angle of a linear gradient or radius of a radial one
    std::vector<gradient_stop> stops;
    bool operator==(const gradient_values&) const = default;
};

// The gradient description of the editor and the style panel.
QString gradient_spec(const gradient_values& gradient, const style_values& style);

// The whole cell as the style panel writes it: the first field is the description when `gradient_fill`
// (the fill picker shows "Gradient"), else the fill colour; then the other five fields.
QString build_color_cell(const style_values& style, const gradient_values& gradient, bool gradient_fill);

// The six fields of a cell in the plain form, as written (nothing trimmed): a missing field is empty, fields
// after the sixth are ignored. The style panel shows them as they are; the element writers put their own
// defaults in place of blank ones.
struct color_cell_fields {
    QString fill;
    QString stroke;
    QString line_width;
    QString fill_opacity;
    QString stroke_opacity;
    QString over_print;
};
color_cell_fields split_color_cell(const QString& cell);

// The text before the cell's first "," (the whole cell without one).
QString color_cell_head(const QString& cell);

// True when the cell (or its first field) is in a gradient form: it begins with "linear", letter case
// ignored. The style panel, the job script and the element writers all decide by it.
bool is_gradient_cell(const QString& cell);

// The items of a gradient description cut at every "%", in the order they stand: the key (before the first
// "@") and the value (between the first and second "@"; empty for an item without "@"). The style panel
// takes them by key, the element writers by position.
struct gradient_item {
    QString key;
    QString value;
};
std::vector<gradient_item> gradient_items(const QString& spec);

// The stops of a gradient_box value cut at every "$" (none for an empty value): colour before the first
// "*", position between the first and second "*".
std::vector<gradient_stop> parse_gradient_stops(const QString& value);

// The positions the gradient editor writes for `n` stops: "0.00", evenly spaced two-decimal fractions, and
// for the last stop "1" after an addition or "1.00" after a deletion. Fewer than two stops get no positions.
QStringList gradient_positions(int n, bool after_delete);

} // namespace mergix
