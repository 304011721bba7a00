// The writer of "Text", "Text Kern" and "Text Fit" rows (a leading "H_" of a sheet-level row ignored).
//
// Columns: X, Y (reference point), Align (first letter C/R/D horizontal, last letter C/B vertical; for
// "Text Kern" the last letter L/C/R also places each character on its pitch), Angle, Max.Wd / Kern / Width,
// Leading ("leading,blank step,separator"), Text, Font ("name*style"), Size ("size+step"), Color.
//
// The text is resolved for the record and cut into lines. "Text" lines wrap or shrink to the maximum
// width and are drawn as marked-up runs; kerned, fitted, size-stepped and random-coloured lines are written
// character by character; a gradient fill clips the characters and paints shadings through them. Every
// line is drawn in its own graphics state and measured once at each size it is drawn or tested at. The
// writer keeps no state between rows and changes no setting of the program.
#pragma once

#include "generator/draw_target.h"
#include "generator/writer_context.h"
#include "generator/writers/text_markup.h"

namespace mergix::generator {

void write_var_text(draw_target& target, const writer_context& context);

// The row's cells as write_var_text reads them, for writer_context::prepared.
std::any prepare_text(const writer_context& context);

// What the older form of the writer measures with, which it does not set itself: the font a "$df" in a
// measured text returns to, and the factor every measured size is multiplied by (one that is not above 0
// counts as 1: nothing would measure at all).
struct text_measure_state {
    font_state defaults;
    double scale = 1.0;
};

// The older form of the same writer, kept beside it; nothing in the program calls it. It measures with
// `left` instead of the row's own font, draws a marked-up line from the font the line's measuring left
// (shrunk there, never scaled afterwards; a "$fs" size stays for the lines after it) with "$df" back to
// that font, places a decimal-aligned line by the width before its first "." alone, writes empty runs,
// takes "In Words" rows as marked-up "Text" and gives other types no leading. All else is write_var_text.
void write_var_text1(draw_target& target, const writer_context& context, const text_measure_state& left);

} // namespace mergix::generator
