/*
 * Splits a line into runs of one direction in visual order, with FriBidi giving each character an
 * embedding level and the reordering done here on whole runs. The cheaper questions beside it,
 * whether a line can reorder at all and which way its paragraph starts, need only character types
 * and stop at the first character that settles them. The test for characters that draw nothing
 * stands alone, on a sorted table.
 */
#include "pdf/internal/bidi.h"

#include <algorithm>
#include <fribidi.h>

namespace pdf {
namespace {

// Below the Hebrew block no character is right to left and none is an explicit direction mark.
constexpr char32_t first_reordering = 0x0590;

bool reorders(char32_t c) {
    const FriBidiCharType t = fribidi_get_bidi_type(c);
    return FRIBIDI_IS_RTL(t) || FRIBIDI_IS_ARABIC(t) || FRIBIDI_IS_EXPLICIT(t) || FRIBIDI_IS_ISOLATE(t);
}

struct LevelRun {
    std::size_t begin = 0;
    std::size_t end = 0;
    FriBidiLevel level = 0;
};

} // namespace

bool may_reorder(std::u32string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char32_t c) { return c >= first_reordering && reorders(c); });
}

bool starts_right_to_left(std::u32string_view text) {
    // Digits, blanks and punctuation are no letters and are passed over: a line of "12 " and then
    // a Hebrew letter starts right to left.
    for (const char32_t c : text) {
        const FriBidiCharType t = fribidi_get_bidi_type(c);
        if (FRIBIDI_IS_LETTER(t))
            return FRIBIDI_IS_RTL(t);
    }
    return false;
}

void visual_runs(std::u32string_view text, TextDirection base, std::vector<DirectionRun>& out) {
    out.clear();
    const std::size_t n = text.size();
    if (n == 0)
        return;
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    const auto length = static_cast<FriBidiStrIndex>(n);
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n);
    fribidi_get_bidi_types(chars, length, types.data());
    fribidi_get_bracket_types(chars, length, types.data(), brackets.data());
    FriBidiParType direction = base == TextDirection::automatic       ? FRIBIDI_PAR_ON
                               : base == TextDirection::right_to_left ? FRIBIDI_PAR_RTL
                                                                      : FRIBIDI_PAR_LTR;
    // Zero means failure: the whole line then becomes one run in written order, right to left only
    // where the caller asked for it, so automatic counts as left to right.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            levels.data()) == 0) {
        out.push_back({0, n, base == TextDirection::right_to_left});
        return;
    }
    std::vector<LevelRun> runs;
    FriBidiLevel highest = 0;
    // Starts above every level that can occur, so that a line without an odd level skips the
    // reversal below.
    FriBidiLevel lowest_odd = FRIBIDI_BIDI_MAX_EXPLICIT_LEVEL + 2;
    for (std::size_t i = 0; i < n; ++i) {
        if (runs.empty() || runs.back().level != levels[i])
            runs.push_back({i, i + 1, levels[i]});
        else
            runs.back().end = i + 1;
        highest = std::max(highest, levels[i]);
        if (levels[i] % 2 == 1)
            lowest_odd = std::min(lowest_odd, levels[i]);
    }
    // From the highest level down to the lowest odd one, every stretch of runs at that level or higher is
    // reversed.
    for (int level = highest; level >= lowest_odd && level > 0; --level) {
        for (auto it = runs.begin(); it != runs.end();) {
            if (it->level < level) {
                ++it;
                continue;
            }
            auto stretch_end =
                std::find_if(it, runs.end(), [&](const LevelRun& r) { return r.level < level; });
            std::reverse(it, stretch_end);
            it = stretch_end;
        }
    }
    out.reserve(runs.size());
    for (const LevelRun& r : runs)
        out.push_back({r.begin, r.end, r.level % 2 == 1});
}

bool is_default_ignorable(char32_t c) {
    if (c < 0xAD)
        return false;
    static constexpr std::pair<char32_t, char32_t> ranges[] = {
        {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
        {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
        {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    // The ranges must stay ascending and apart, since the first one that begins beyond `c` ends
    // the search: U+2010 passes 200B to 200F and stops at 202A.
    for (const auto& [first, last] : ranges) {
        if (c < first)
            return false;
        if (c <= last)
            return true;
    }
    return false;
}

} // namespace pdf
