// The shape writers: "Rectangle", "Circle", "Line" and "Tick" rows.
//
// Each copy of a shape (one, or the count of a sheet row's "x+n,dx,dy" X cell) is drawn in its own saved
// graphics state: placed on its anchor point by the align code, turned by the Angle cell about that point,
// and painted by the colour cell with plain colours (fill, stroke, line width, opacity, overprint) or with a
// gradient clipped to the shape. A side of "None" paints nothing; a spot colour that is not registered on
// the page is a problem line and that side is left unpainted.
#pragma once

#include "generator/draw_target.h"
#include "generator/writer_context.h"

namespace mergix::generator {

// A rectangle of Width x Height (grown by the width of the Text cell's text before any "~"), corners rounded
// by the second field of the Size cell; a stroked rectangle whose Text cell ends in "~T", "~B", "~L" or
// "~R" leaves that side open.
void write_var_rect(draw_target& target, const writer_context& context);

// An ellipse filling the Width x Height box.
void write_var_circle(draw_target& target, const writer_context& context);

// A stroked line of Width (grown by the width of its text) from its anchor point, with the dash "D G,S" of
// column Leading; with a gradient, a band as thick as D filled with it.
void write_var_line(draw_target& target, const writer_context& context);

// A mark in a Width x Height box: Text "X" a cross, "R" a filled box, "C" a filled circle, anything else a
// tick; with a gradient the box itself, rounded by the Size cell's second field, filled with it.
void write_var_tick(draw_target& target, const writer_context& context);

// What the four shape writers read of a row's cells alike, for writer_context::prepared.
std::any prepare_shape(const writer_context& context);

} // namespace mergix::generator
