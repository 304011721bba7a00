// The writers of "Text Clip", "Text Fill" and "Text Repeat" rows: a text as the clip of the rows that
// follow, a box filled with rows of a repeated text, and a band of a repeated text on a number of lines.
//
// "Text Clip": X, Y (a negative value counts from the right or top edge; "-0" is the left or bottom edge),
// Align (first letter "C" or "R", anything else left), Angle, Leading, Text ("|" separates the lines),
// Font, Size. The glyph outlines of the lines become the clip, which stays in force after the row (with
// the clip text mode) until "End Clip" or the end of the pass; the writer saves no state and undoes its own
// move and turn.
//
// "Text Fill": X, Y (a leading "-" counts from the far edge), Align (first letter "C"/"R", last letter
// "C"/"T"), Angle, Width, Height, Text, Font, Size. The text is repeated along a row to at least the box
// width, and the row set from the box's bottom edge upward one font size apart while below its top edge,
// clipped to the box.
//
// "Text Repeat": as "Text Fill" with Lines (a count) for Height and "size,step" for Size: the repeated
// text on the whole number of Lines, each a step (0: the font size) above the last, clipped to a band of
// Width x size x Lines from the descender line.
//
// A text measuring 0 or a size of 0 draws nothing in "Text Fill" and "Text Repeat".
#pragma once

#include "generator/draw_target.h"
#include "generator/writer_context.h"

namespace mergix::generator {

void write_var_textclip(draw_target& target, const writer_context& context);
void write_var_textfill(draw_target& target, const writer_context& context);
void write_var_textrepeat(draw_target& target, const writer_context& context);

} // namespace mergix::generator
