// The reading order of a line: the Unicode bidirectional algorithm (GNU FriBidi) splits a line into runs of
// one direction and orders them as a reader sees them, left to right. Numbers and Latin words inside Hebrew
// or Arabic text keep their own order.
#pragma once

#include "pdf/types.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace pdf {

// Characters [begin, end) of a line, of one direction.
struct DirectionRun {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool right_to_left = false;
};

// Whether the bidirectional algorithm can show `text` otherwise than in its written order: it holds a
// right-to-left letter, an Arabic digit or an explicit direction mark. Most lines answer false at once.
bool may_reorder(std::u32string_view text);

// The direction of the paragraph `text`: that of its first strong letter, left to right when it has none.
bool starts_right_to_left(std::u32string_view text);

// The runs of `text` in visual order, left to right, for a paragraph of direction `base` (automatic: that of
// its first strong letter). Runs of one direction are never split.
void visual_runs(std::u32string_view text, TextDirection base, std::vector<DirectionRun>& out);

// Whether `c` is a default-ignorable character (soft hyphen, zero-width characters, direction marks, word
// joiner, byte-order mark, variation selectors, ...): it draws nothing.
bool is_default_ignorable(char32_t c);

} // namespace pdf
