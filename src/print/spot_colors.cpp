/*
 * Turns the lines of the user's colour list into colour records and makes the spot colours among
 * them colour spaces of the output document. The registry decides which colours still need a space
 * and passes each to a maker, which does the engine work and returns a handle. The registry then
 * keeps that handle under the case-folded name for drawing to look up. Handles belong to one
 * document, so begin_document has to run before colours are registered in a new one.
 */
#include "print/spot_colors.h"

#include "base/spot_file.h"
#include "pdf/document.h"

#include <algorithm>
#include <cmath>

namespace mergix {

spot_color spot_color_from_line(const QString& line) {
    const spot_line s = parse_spot_line(line);
    const std::array<double, 4> v = s.components();
    return {s.name, !s.is_process(), s.cmyk.simplified(), v[0], v[1], v[2], v[3]};
}

std::vector<spot_color> read_spot_colors(const QString& path, QStringList* faults) {
    std::vector<spot_color> colors;
    for (const QString& line : read_spot_lines(path, nullptr, faults)) {
        colors.push_back(spot_color_from_line(line));
    }
    return colors;
}

// For example 0.35 gives 89.25 and so 89, 1.2 gives 306 and is limited to 255, and -0.1 ends at 0.
int cmyk_component(double fraction) {
    // Limited before the conversion, so that no fraction can overflow the int.
    return static_cast<int>(std::clamp(std::trunc(fraction * 255), 0.0, 255.0));
}

std::uint32_t packed_cmyk(const std::array<double, 4>& fractions) {
    return pdf::pack_cmyk(cmyk_component(fractions[0]), cmyk_component(fractions[1]),
                          cmyk_component(fractions[2]), cmyk_component(fractions[3]));
}

spot_space_maker pdf_spot_maker(pdf::Document& document) {
    // The document is captured by reference, so it must outlive the maker.
    return [&document](const spot_color& color, const QString& tint) {
        const std::string name = color.name.toStdString();
        const pdf::Result<pdf::ColorSpace> devicen =
            document.create_devicen_color_space({name}, tint.toStdString(), pdf::Alternate::cmyk);
        if (!devicen.ok() || !devicen.value.valid()) {
            // register_colors takes a negative handle as a refusal.
            return -1;
        }
        const std::uint32_t packed = packed_cmyk({color.c, color.m, color.y, color.k});
        const pdf::Result<pdf::ColorSpace> separation =
            document.create_separation_color_space(name, pdf::Alternate::cmyk, packed);
        // The separation only helps viewers preview the ink; the DeviceN space works without it.
        if (separation.ok()) {
            static_cast<void>(document.attach_separations(devicen.value, {name}, {separation.value}));
        }
        return devicen.value.id;
    };
}

void spot_registry::begin_document() {
    handles_.clear();
}

QStringList spot_registry::register_colors(const std::vector<spot_color>& colors,
                                           const spot_space_maker& make) {
    QStringList refused;
    for (const spot_color& color : colors) {
        // Names compare without letter case, as every text comparison of the program does.
        const QString key = color.name.toCaseFolded();
        // Because the key is tested before the maker runs, a later line of the same name costs no
        // engine call.
        if (!color.is_spot || handles_.count(key) != 0) {
            continue;
        }
        const int h = make(color, tint_function({color.c, color.m, color.y, color.k}));
        if (h < 0) {
            refused << color.name;
            continue;
        }
        handles_.emplace(key, h);
    }
    return refused;
}

std::optional<int> spot_registry::handle(const QString& name) const {
    const auto it = handles_.find(name.toCaseFolded());
    if (it == handles_.end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace mergix
