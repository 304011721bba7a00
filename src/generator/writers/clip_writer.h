// "Clip" rows: outlines that the next "Set Clip" row turns into the clipping area.
//
// A row adds whole ellipses or pie sectors (shape code "C", one per "|"-separated angle item "a" or
// "start,end"), a rectangle or rounded rectangle ("R"), a triangle standing on its base ("T"), a regular
// polygon ("P": column Width the number of sides, Height the side length) or a free path ("D": items
// "M x y", "L x y", "RM dx dy", "RL dx dy", "AL angle length", "B1 x1 y1 x3 y3", "B2 x2 y2 x3 y3",
// "B3 x1 y1 x2 y2 x3 y3" joined by ","). The outlines are kept apart from the engine's path until "Set
// Clip", so that a row without a following "Set Clip" never reaches another writer's painting.
#pragma once

#include "generator/draw_target.h"
#include "generator/writer_context.h"

#include <array>
#include <vector>

namespace mergix::generator {

struct path_piece {
    enum class kind { move, line, curve, curve_first, curve_second, arc, rectangle, round_rect };
    kind k = kind::move;
    std::array<double, 6> v{};
};

struct clip_outline {
    std::vector<path_piece> pieces;
    bool empty() const { return pieces.empty(); }
};

// The outlines of one "Clip" row, added to `outline`.
void add_clip_outline(const writer_context& context, clip_outline& outline);

// The writer of the registry: adds the row's outlines to the run's pending clip.
void write_var_clip(draw_target& target, const writer_context& context);

// Builds the outlines as the engine's current path (nothing painted).
void build_path(draw_target& target, const clip_outline& outline);

} // namespace mergix::generator
