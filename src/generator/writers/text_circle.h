// The writers of "Text Circle", "Text Swing" and "Text Split" rows (a leading "H_" of a sheet-level row
// ignored): texts set character by character along a circle, jittered on a baseline, or across the seam
// of the right and left page edges.
//
// "Text Circle": X, Y the centre, Align the whole cell ("C", "R", else left on the top of the circle),
// Angle, Radius, "Dir,Ang" (direction "C" reads clockwise outside the circle, anything else
// counter-clockwise inside; a spread angle above 0 spaces the characters over exactly that angle). Each
// further line lies on a circle 1.2 font sizes smaller. A line that has no finite angle (radius 0, a line
// measuring 0) is left out.
//
// "Text Swing": X, Y, Align (first letter), Angle, Max.Wd (shrinks a wider line), "Ang.Var" (each
// character turned by a whole number of degrees up to Ang and shifted by whole points up to Var). All lines
// share one baseline.
//
// "Text Split": Bleed (X cell), Y, Angle, Leading (negative raises the block so its last line sits at Y).
// Each line is set with its middle on the right trim line (page width - bleed), of which only the
// characters up to half its width, and again whole with its middle on the left trim line (bleed); a
// "Random" character has one colour in both copies.
#pragma once

#include "generator/draw_target.h"
#include "generator/writer_context.h"

namespace mergix::generator {

void write_var_ctext(draw_target& target, const writer_context& context);
void write_var_stext(draw_target& target, const writer_context& context);
void write_var_sptext(draw_target& target, const writer_context& context);

} // namespace mergix::generator
