// The layouts of the n-up tool, as numbers: the values read once per file (sheet, print area, gutters, cut
// marks), the grid of one page's sheet (fit, scale, rotation, mixed layout, margins, centring) and the grid
// and page order of work-and-turn and work-and-tumble sheets. Lengths are points.
#pragma once

#include "base/result.h"
#include "impose/impose_pages.h"
#include "impose/ups_settings.h"

#include <vector>

namespace mergix {

using ups_page = shown_page;

// The values of a file: bleed, cut-mark length and offset (0 without cut marks), gutters, sheet and print
// area (less the room that the cut marks need around the grid).
struct ups_file_values {
    double bl = 0, bll = 0, blo = 0;
    double ogx = 0, ogy = 0;
    double osx = 0, osy = 0;
    double opx = 0, opy = 0;
};

// The file values. With Auto Sheet Size (and `auto_allowed`) the sheet and print area are those of the
// given columns and rows of `last_page`, the file's last page.
ups_file_values read_file_values(const ups_settings& settings, const ups_page& last_page, bool auto_allowed);

// The grid of one page's sheet.
struct ups_layout {
    double w = 0, h = 0;     // the size at which every copy is placed
    double ogx = 0, ogy = 0; // gaps between columns and between rows of the main grid
    int ocol = 0, orow = 0;
    bool turned = false;     // every copy a quarter turn: the cell is h wide and w high
    double cw = 0, ch = 0;   // the cell
    double plm = 0, pbm = 0; // the grid's lower-left corner
    // Mixed layout: turned copies beside the grid (columns of aorow cells) or above it (rows of aocol).
    bool extra_columns = false, extra_rows = false;
    int aocol = 0, aorow = 0;
    int total = 0; // copies on the sheet
};

// The grid of the sheet of `page`. Fails with "Sheet size is small." when no copy fits or when the copies
// of a given grid would not all lie on the sheet, with another message when the margins typed put copies
// off the sheet, the scale leaves the page no size or the sheet would hold an impossible number of copies.
result<ups_layout> layout_ups_page(const ups_settings& settings, const ups_file_values& file,
                                   const ups_page& page);

// The grid and page order of work-and-turn (fronts left, backs right in every row) or work-and-tumble
// (fronts below, backs above in every column) sheets.
struct turn_layout {
    double w = 0, h = 0;
    int ocol = 0, orow = 0;
    bool turned = false;
    double cw = 0, ch = 0;
    double plm = 0, pbm = 0;
    double centre_gutter = 0;             // between the two halves
    std::vector<int> positions;           // page of each position (index 0 unused), 0 for an empty cell
    std::vector<std::vector<int>> sheets; // the positions of each sheet's cells in the order they are filled
};

// The layout of a file of `page_count` pages whose pages all show `first`'s size. Fails with "Cannot
// voroza for Work and Turn on this sheet size." (or "... Work and Tumble ...") when no cell fits.
result<turn_layout> layout_turn(const ups_settings& settings, const ups_file_values& file,
                                const ups_page& first, int page_count, bool tumble);

} // namespace mergix
