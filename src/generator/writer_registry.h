// The writer registry: what the generation run does with a row of each element type.
//
// A type whose writer exists carries it; the clip rows and "Variable" rows are steps of the run itself; a
// type that no writer draws ("Q_Paper") is marked unavailable, and the run writes one problem line per run
// for it, so that a run never drops content silently. The page rows ("Next Page", "Add
// Pages") are handled by the card row pass before any writer and are not in the registry. A new writer is
// its file under writers/, one row of writer_registry.cpp and its test.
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
    unavailable // no writer: a problem line per run
};

using element_writer = std::function<void(draw_target&, const writer_context&)>;
// Reads a row's cells into the writer's own settings, once per run (writer_context::prepared).
using row_reader = std::function<std::any(const writer_context&)>;

struct registry_entry {
    QString name;
    row_step step = row_step::unavailable;
    element_writer writer; // set for row_step::write
    // The writer draws the copies of a step-and-repeat X cell itself. Only a sheet-level row reaches it with
    // one: the run draws the copies of every card row (parse_step_repeat).
    bool repeats_itself = false;
    row_reader prepare; // none: the writer reads the cells on every draw
};

// An entry for every element kind except the page rows, in the kinds' order: those of the type menu, then
// the kinds a stored job may hold that the menu does not offer.
const std::vector<registry_entry>& writer_registry();

// The entry of a type (the Type cell without "H_"), the whole text compared ignoring letter case; null for
// any other text, the empty text included.
const registry_entry* find_writer(const QString& type);

} // namespace mergix::generator
