/*
 * Builds the rows of a colour menu from a fixed list, two extra rows for the full kind, and the
 * parsed lines of the spot file. The order of these steps decides where the custom colours land.
 */
#include "base/color_menu.h"

#include "base/spot_file.h"

namespace mergix {

std::vector<color_row> color_menu_rows(color_menu_kind kind, const QStringList& spot_lines) {
    auto row = [](const char* name, const char* value) {
        return color_row{QString::fromLatin1(name), QString::fromLatin1(value)};
    };
    std::vector<color_row> rows = {
        row("None", "None"),      row("Black", "0 0 0 1"),   row("White", "0 0 0 0"),
        row("Red", "0 1 1 0"),    row("Green", "1 0 1 0"),   row("Blue", "1 1 0 0"),
        row("Cyan", "1 0 0 0"),   row("Magenta", "0 1 0 0"), row("Yellow", "0 0 1 0"),
        row("Custom", "0 0 0 0"),
    };
    if (kind == color_menu_kind::full) {
        rows.push_back(row("Gradient", "Gradient"));
        rows.push_back(row("Random", "Random"));
    }
    for (const QString& line : spot_lines) {
        const spot_line s = parse_spot_line(line);
        color_row r;
        if (s.is_process()) {
            // Blanks between the values are one gap, as every reader of a colour string takes one.
            r = {s.name, s.cmyk.simplified()};
        } else {
            r.name = QStringLiteral("S-") + s.name;
            r.value = r.name;
        }
        // Inserting before the last row keeps file order and leaves that row last. In the light
        // menu the colours come just before "Custom"; in the full one they stand between
        // "Gradient" and "Random".
        rows.insert(rows.end() - 1, r);
    }
    return rows;
}

QString custom_color_name() {
    return QStringLiteral("Custom");
}

} // namespace mergix
