// The type dispatch of the generation run: one table keyed by every element type name, telling what the
// run does with a row of that type.
//
// A type whose writer exists carries it; the clip rows and "Variable" rows are steps of the run itself; a
// type whose writer is not part of the program yet is marked unavailable, and the run writes one problem
// line per card for it, so that a run never drops content silently. "Next Page" and "Add Pages" are
// handled by the card row pass before the dispatch and are not in the table.
#pragma once

#include "generator/draw_target.h"
#include "generator/writer_context.h"

#include <QString>
#include <functional>
#include <vector>

namespace mergix::generator {

enum class row_step {
    write,      // the writer draws the row
    variable,   // the resolved Text cell becomes the value of the name in the X cell
    start_clip, // saves the graphics state
    set_clip,   // the current path becomes the clip (even-odd)
    end_clip,   // restores the state the last "Start Clip" saved
    unavailable // no writer yet: a problem line per card
};

using element_writer = std::function<void(draw_target&, const writer_context&)>;

struct element_type {
    QString name;
    row_step step = row_step::unavailable;
    element_writer writer; // set for row_step::write
};

// Every element type, in the order of the element catalogue.
const std::vector<element_type>& element_types();

// The entry of a type (the Type cell without "H_"), the whole text compared ignoring letter case; null for
// any other text, the empty text included.
const element_type* find_element_type(const QString& type);

} // namespace mergix::generator
