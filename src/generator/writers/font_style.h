// Style words of a font cell ("Arial*Bold") as the engine's style flags: weight x 2^20, width class x 256,
// 1 italic, 4 underlined, 8 struck through, 16 vertical, 32 double underline.
#pragma once

#include <QString>
#include <cstdint>

namespace mergix::generator {

inline constexpr std::uint32_t style_normal = 0x500;
inline constexpr std::uint32_t style_bold = 0x2BC00000;
inline constexpr std::uint32_t style_italic = 0x1;
inline constexpr std::uint32_t style_bold_italic = 0x2BC00001;

// The flags of one style word, letter case ignored, untrimmed; 0 for "None", the empty text and any word
// not in the table (words are never combined).
std::uint32_t font_style(const QString& word);

} // namespace mergix::generator
