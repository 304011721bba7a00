// The single-copy imposition plan: every page of an input once on press sheets in a repeat order, as data.
//
// From the settings and the input's page sizes the plan works out the sheet, the print area, the placed
// size, the grid (upright or quarter-turned cells), the margins and gutters, the order of the pages on the
// sides of the sheets (repeat orders, duplex backs, cut and stack) and, for each side, each cell's page,
// place, turn and bleed clip, the grid's extent and the stack file it goes into. The writer
// (single_writer.h) draws a plan; nothing here touches a PDF. Lengths are points, origin at the sheet's
// lower-left corner, y upward.
#pragma once

#include "base/result.h"
#include "impose/impose_pages.h"
#include "impose/single_settings.h"
#include "pdf/geometry.h"

#include <functional>
#include <vector>

namespace mergix {

using single_page = shown_page;

// Where the grid of a run sits and how big its cells are.
struct single_geometry {
    double bl = 0, bll = 0, blo = 0; // bleed, cut-mark length and offset (0 without cut marks)
    bool ebl = false;                // the input pages carry their bleed
    double osx = 0, osy = 0;         // sheet
    double opx = 0, opy = 0;         // print area, less the cut-mark allowance
    double place_w = 0, place_h = 0; // every page is placed at this size
    int ocol = 0, orow = 0;
    bool turned = false;      // the grid of quarter-turned pages was chosen ("l")
    bool forced_turn = false; // "Rotate": every page turned a quarter turn in an upright grid
    double cw = 0, ch = 0;    // cell
    double ogx = 0, ogy = 0;  // uniform gaps
    std::vector<double> gax;  // gap after each column, when the gutter field holds a list
    std::vector<double> gay;  // gap after each row
    double plm = 0, plmb = 0; // left edge of the grid on fronts and on backs
    double pbm = 0;           // bottom edge of the grid
    double fit_percent = -1;  // the scale a fit to sheets chose (-1: none)
};

// The page order of one side: the page of each cell, row by row (row 1 is the first row filled), 0 for a
// blank cell.
struct single_side_pages {
    std::vector<int> pages;
    bool back = false;
};

struct single_cell {
    int page = 0; // 0: blank
    int col = 1, row = 1;
    double x = 0, y = 0; // lower-left corner on the sheet
    int turn = 0;        // counter-clockwise quarter turns of the placed page, degrees
    pdf::Rect clip;      // with ext bleed: what shows, in the cell's coordinates
};

struct single_side {
    int number = 1; // 1-based over the whole run
    bool back = false;
    int stack = 1;                                   // the stack file (1-based) that holds the side
    double left = 0, right = 0, bottom = 0, top = 0; // the grid's extent on this side
    std::vector<single_cell> cells;
};

struct single_plan {
    single_geometry geometry;
    std::vector<single_side> sides;
    int stack_count = 0; // stack files; 0 outside cut and stack, where one file is written
};

// Asks the user a Yes/No question; true for Yes.
using single_question = std::function<bool(const QString& question)>;

// Phase by phase, each testable alone. A failure carries the user's message; an empty message means the
// user declined a question and nothing more is to be said.
result<single_geometry> single_layout(const single_settings& s, const std::vector<single_page>& pages);
result<std::vector<single_side_pages>> single_sequence(const single_settings& s, const single_geometry& g,
                                                       int page_count, const single_question& ask);
single_plan single_place(const single_settings& s, const single_geometry& g,
                         const std::vector<single_side_pages>& order);

// The whole plan. Fails on pages of different sizes, a sheet too small, a declined question and the other
// refusals of the phases.
result<single_plan> make_single_plan(const single_settings& s, const std::vector<single_page>& pages,
                                     const single_question& ask);

// The description text with its placeholders filled for side `side` of `side_count`: "[pagefb]" (unless
// `plate`), "[filename]", "[date]", "[page]", "[pageof]", "[stack]", "[stackpage]", letter case ignored.
QString single_description(const QString& text, const QString& file_name, const QString& date, int side,
                           int side_count, int stack, double pages_per_stack, bool plate);

} // namespace mergix
