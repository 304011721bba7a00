/*
 * Packs a text style, with either a plain colour or a gradient, into one cell of text and takes
 * such a cell apart again. Four separators nest inside the comma-separated cell, and none is
 * escaped, so names and values must not contain them. The writing and reading functions must
 * change together.
 */
#include "job/color_cell.h"

#include "base/number_text.h"
#include "base/text_helpers.h"

namespace mergix {

// "%" parts the items, "@" a key from its value, "$" the stops and "*" a colour from its position:
// Red at 0 and Blue at 1 give "gradient_box@Red*0$Blue*1". "linear" must stay first, as
// is_gradient_cell() looks for it.
QString gradient_spec(const gradient_values& gradient, const style_values& style) {
    QStringList stops;
    for (const gradient_stop& s : gradient.stops) {
        stops << s.color + QLatin1Char('*') + s.position;
    }
    QStringList items;
    items << QStringLiteral("linear@") + bool_to_text(gradient.linear)
          << QStringLiteral("radial@") + bool_to_text(gradient.radial)
          << QStringLiteral("ang_menu@") + QString::number(gradient.ang_menu)
          << QStringLiteral("ang_rad@") + gradient.ang_rad
          << QStringLiteral("gradient_box@") + stops.join(QLatin1Char('$'))
          << QStringLiteral("text_col@Gradient") << QStringLiteral("stroke_col@") + style.stroke_col
          << QStringLiteral("stroke_width@") + style.stroke_width
          << QStringLiteral("fill_opacity@") + style.fill_opacity
          << QStringLiteral("stroke_opacity@") + style.stroke_opacity
          << QStringLiteral("over_print@") + bool_to_text(style.over_print);
    return items.join(QLatin1Char('%'));
}

QString build_color_cell(const style_values& style, const gradient_values& gradient, bool gradient_fill) {
    // A gradient takes the text colour's place in the first field; the stroke, opacity and
    // overprint values are then in the cell twice, in the spec and in their own fields.
    const QString first = gradient_fill ? gradient_spec(gradient, style) : style.text_col;
    return QStringList{first,
                       style.stroke_col,
                       style.stroke_width,
                       style.fill_opacity,
                       style.stroke_opacity,
                       bool_to_text(style.over_print)}
        .join(QLatin1Char(','));
}

color_cell_fields split_color_cell(const QString& cell) {
    const QStringList f = cell.split(QLatin1Char(','));
    // value() gives an empty string for a missing field, so a short cell is no error: "Black,None"
    // fills two fields and leaves four empty.
    return {f.value(0), f.value(1), f.value(2), f.value(3), f.value(4), f.value(5)};
}

QString color_cell_head(const QString& cell) {
    return cell.section(QLatin1Char(','), 0, 0);
}

bool is_gradient_cell(const QString& cell) {
    return starts_with_text(cell, QLatin1String("linear"));
}

std::vector<gradient_item> gradient_items(const QString& spec) {
    std::vector<gradient_item> items;
    for (const QString& item : spec.split(QLatin1Char('%'))) {
        // An item without "@" gets an empty value, and an empty spec gives one item with both
        // parts empty.
        items.push_back({item.section(QLatin1Char('@'), 0, 0), item.section(QLatin1Char('@'), 1, 1)});
    }
    return items;
}

std::vector<gradient_stop> parse_gradient_stops(const QString& value) {
    std::vector<gradient_stop> stops;
    // split() on an empty text returns one empty part, which would become a stop without colour or
    // position.
    if (value.isEmpty()) {
        return stops;
    }
    for (const QString& stop : value.split(QLatin1Char('$'))) {
        stops.push_back({stop.section(QLatin1Char('*'), 0, 0), stop.section(QLatin1Char('*'), 1, 1)});
    }
    return stops;
}

QStringList gradient_positions(int n, bool after_delete) {
    QStringList positions;
    // Fewer than two stops have no spacing, and n = 1 would divide by zero below.
    if (n < 2) {
        return positions;
    }
    const double step = 1.0 / (n - 1);
    double value = 0;
    for (int i = 0; i < n - 1; ++i) {
        positions << fixed_qtext(value, 2);
        value += step;
    }
    // The end is written as text, not summed, so rounding cannot miss it. Three stops give a step
    // of 0.5 and the positions 0.00, 0.50 and 1, or 1.00 after a deletion.
    positions << (after_delete ? QStringLiteral("1.00") : QStringLiteral("1"));
    return positions;
}

} // namespace mergix
