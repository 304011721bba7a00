// The writers of "Text Random" and "Text Vertical" rows: characters set one by one into the cells of a
// grid, or stacked upright in columns.
//
// "Text Random": X, Y and Align place a box of Width x Height (first letter "C"/"R" horizontally, last
// letter "C"/"T" vertically); "Ang,Gr,R" gives the largest turn of a character in whole degrees, the grid
// as rows "x" columns (empty: cells of 3 x 1.5 font sizes from the box's lower-left corner) and "R" for a
// random cell order (only with a grid). Each character, blanks and "|" included, takes a cell of its own,
// starting at the cell's horizontal middle. A text with more characters than whole cells draws nothing and
// writes "Text length exceeds <cells>".
//
// "Text Vertical": each line of the text is a column of upright characters, Leading apart (empty: the font
// size), the columns Kern apart (signed). Align's first letter places the block of columns and each
// character (left, centre, right; any other letter as left), its last letter the column ("T" top, "C"
// middle, "B" bottom). A column taller than Max.Ht. (empty or 0: the page height) is drawn smaller.
#pragma once

#include "generator/draw_target.h"
#include "generator/writer_context.h"

namespace mergix::generator {

void write_var_rtext(draw_target& target, const writer_context& context);
void write_var_vtext(draw_target& target, const writer_context& context);

} // namespace mergix::generator
