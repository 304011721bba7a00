// The writer of "Text Transform" rows (a leading "H_" of a sheet-level row ignored): lines of text placed
// like "Text" lines and written through a text matrix (1, T, Sk., Ht., 0, 0) that tilts the baseline by
// T, slants by Sk. and scales heights by Ht.
//
// Columns: X, Y (first baseline), Align (first letter "C"/"R"), Angle, Max.Wd (the lines shrink to it
// together; a leading "-" fits each line on its own), "T,Sk.,Ht.", Text ("|" separates lines; a leading
// "-|" leaves out lines that resolve to nothing), Font, Size ("size+step": each character one step larger),
// Color. The lines stand 1.2 font sizes apart. A plain colour draws the line's inline markup runs, each
// through its own matrix; "Random" colours or a size step draw it character by character; a gradient
// description clips the characters and paints the gradient through them.
//
// A matrix without an inverse (Ht. = T x Sk., e.g. a cell without Ht.) would flatten the text to a line:
// the row writes a problem line and its lines are written without the matrix. A gradient description with
// fewer than ten items is a problem line and the row is not drawn.
#pragma once

#include "generator/draw_target.h"
#include "generator/writer_context.h"

namespace mergix::generator {

void write_var_text_transform(draw_target& target, const writer_context& context);

} // namespace mergix::generator
