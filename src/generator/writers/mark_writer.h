// The printer's mark rows: "OPA", "L MARK" and "TOYO" corner marks of the area drawn on (the card, or the
// sheet for an "H_" row) and the "VERTEX" frame of registration marks. The marks are black (and white)
// whatever the colour cell holds, except VERTEX, whose colour cell gives the marks and their surrounds;
// each row draws in its own saved graphics state, so no colour or width it sets reaches the next row.
#pragma once

#include "generator/draw_target.h"
#include "generator/writer_context.h"

namespace mergix::generator {

void draw_opa(draw_target& target, const writer_context& context);
void draw_lmark(draw_target& target, const writer_context& context);
void draw_toyo(draw_target& target, const writer_context& context);
void draw_vertex(draw_target& target, const writer_context& context);

} // namespace mergix::generator
