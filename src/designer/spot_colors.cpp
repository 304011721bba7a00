/*
 * Turns the lines of a spot color file into color records and keeps the handle made for each spot
 * name. Process colors are passed over and get no handle. begin_document empties the table, so it
 * has to come before a document's own registrations.
 */
#include "designer/spot_colors.h"

#include "settings/spot_file.h"

namespace mergix {

spot_color spot_color_from_line(const QString& line) {
    const spot_line s = parse_spot_line(line);
    const std::array<double, 4> c = s.components();
    return spot_color{s.name, !s.is_process(), c[0], c[1], c[2], c[3]};
}

std::vector<spot_color> read_spot_colors(const QString& path) {
    std::vector<spot_color> colors;
    for (const QString& line : read_spot_lines(path)) {
        colors.push_back(spot_color_from_line(line));
    }
    return colors;
}

int cmyk_component(double fraction) {
    // The cast drops the fraction: 0.5 gives 127.5 and so 127, 1.0 gives 255.
    return static_cast<int>(fraction * 255);
}

void spot_registry::begin_document() {
    handles_.clear();
}

QStringList spot_registry::register_colors(const std::vector<spot_color>& colors,
                                           const spot_space_maker& make) {
    QStringList refused;
    for (const spot_color& color : colors) {
        // The first color of a name wins. A refused name is not stored, so a later duplicate is
        // tried again.
        if (!color.is_spot || handles_.count(color.name) != 0) {
            continue;
        }
        const int h = make(color, tint_function({color.c, color.m, color.y, color.k}));
        if (h < 0) {
            refused << color.name;
            continue;
        }
        handles_.emplace(color.name, h);
    }
    return refused;
}

std::optional<int> spot_registry::handle(const QString& name) const {
    const auto it = handles_.find(name);
    if (it == handles_.end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace mergix
