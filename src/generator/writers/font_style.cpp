/*
 * Finds a style word by a linear scan of a fixed name table, ignoring letter case, and returns the
 * flags of the first match.
 */
#include "generator/writers/font_style.h"

#include "base/text_helpers.h"

#include <array>
#include <utility>

namespace mergix::generator {

std::uint32_t font_style(const QString& word) {
    // The array size must follow the number of entries. A weight entry reads as 700 x 2^20 for
    // "Bold", a width entry as 3 x 256 for "Condensed".
    static const std::array<std::pair<const char*, std::uint32_t>, 25> table{{
        {"Black", 0x38400000},     {"Bold", style_bold},      {"BoldItalic", style_bold_italic},
        {"Condensed", 0x300},      {"DbUnderline", 0x20},     {"DemiBold", 0x25800000},
        {"Expanded", 0x700},       {"ExtraBold", 0x32000000}, {"ExtraCondensed", 0x200},
        {"ExtraExpanded", 0x800},  {"ExtraLight", 0xC800000}, {"Italic", style_italic},
        {"Light", 0x12C00000},     {"Medium", 0x1F400000},    {"Normal", style_normal},
        {"Regular", 0x19000000},   {"SemiCondensed", 0x400},  {"SemiExpanded", 0x600},
        {"Striked", 0x8},          {"Thin", 0x6400000},       {"UltraBlack", 0x3E800000},
        {"UltraCondensed", 0x100}, {"UltraExpanded", 0x900},  {"Underlined", 0x4},
        {"VerticalMode", 0x10},
    }};
    for (const auto& [name, flags] : table) {
        if (same_text(word, QLatin1String(name))) {
            return flags;
        }
    }
    // Differs from "Normal", which returns style_normal, not 0.
    return 0;
}

} // namespace mergix::generator
