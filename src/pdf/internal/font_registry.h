// The installed fonts the engine can use, and the choice of a face for a family and style.
//
// The registry is read from fontconfig once per process and never changes afterwards, so it may be read
// from any thread. It lists every scalable face with TrueType or CFF outlines; the same list decides which
// family names `select_face` accepts, so every listed family can be selected and embedded.
#pragma once

#include "pdf/status.h"
#include "pdf/types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

// Every usable installed face, sorted by family (case-insensitive), weight, width class, italic.
const std::vector<SystemFont>& system_font_list();

// What a style-flags value asks for (weight in bits 20-31, width class in bits 8-11, italic bit 0; 0 means
// "unspecified" and is taken as 400 and 5).
struct StyleRequest {
    int weight = 400;
    int width_class = 5;
    bool italic = false;
    // Whether the flags name a weight, and a width class other than normal.
    bool weight_asked = false;
    bool width_asked = false;
};
StyleRequest style_request(std::uint32_t style_flags);

// The style words of a request, as a font cell writes them ("Bold Italic", "Condensed", "Regular").
std::string style_words(const StyleRequest& style);

// The outcome of selecting a face.
struct FaceChoice {
    const SystemFont* font = nullptr;
    // The family is not installed and another one was taken (fontconfig's substitute).
    bool substituted = false;
    // The substitute is only fontconfig's general default, not an alias of the requested family.
    bool general_fallback = false;
    // The family is installed but has no face of the weight, width class or slant asked: a weight 100 or
    // more away, another width class, an upright face for italic.
    bool other_style = false;
};

// Selects the face for `family` (compared case-insensitively, with every family name of a face) nearest to
// `style`: weight first, then width class, then italic. A family that is not installed, or with
// `other_family` any family but this one, is replaced by fontconfig's substitute (its metric-compatible
// aliases for Helvetica, Arial, Times, Courier, ...). Fails with font_not_found when no usable face can be
// found at all.
Result<FaceChoice> select_face(std::string_view family, const StyleRequest& style, bool other_family = false);

} // namespace pdf
