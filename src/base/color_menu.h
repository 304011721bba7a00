// The rows of the colour pop-up menus: named colours, "Custom", and the custom colours of spot.txt.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace mergix {

struct color_row {
    QString name;  // what the menu shows
    QString value; // the colour string it stands for
};

enum class color_menu_kind {
    full,  // with "Gradient" and "Random" (imposition and defaults windows)
    light, // without them (the designer's style panel)
};

// The built-in rows followed by one row per line of spot.txt, inserted before the last built-in row, in
// file order. A process colour (flag "0") shows its name and stands for its CMYK text; any other line
// is a spot colour shown and valued as "S-" plus its name.
std::vector<color_row> color_menu_rows(color_menu_kind kind, const QStringList& spot_lines);

// The name of the row that opens the CMYK entry instead of having a fixed value.
QString custom_color_name();

} // namespace mergix
