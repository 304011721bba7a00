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

namespace mergix::generator {

void write_var_text(draw_target& target, const writer_context& context);

// The row's cells as write_var_text reads them, for writer_context::prepared.
std::any prepare_text(const writer_context& context);

} // namespace mergix::generator
