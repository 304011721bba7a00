// The plan of an n-up sheet as data: the page size, the origin of the sheet on it and, in drawing order,
// the placed copies (each a page shown at its placed size under a matrix), the strokes and fills of the
// marks, the texts, the colour strip and the side-lay marks. One writer (ups_writer.h) draws any plan; the
// tests read the plans as numbers, without a PDF.
#pragma once

#include "impose/ups_layout.h"
#include "impose/ups_settings.h"
#include "pdf/geometry.h"
#include "print/marks.h"

#include <QString>
#include <array>
#include <variant>
#include <vector>

namespace mergix {

// Page `page` of the input, shown as a viewer shows it, w x h, with its lower-left corner at the origin of
// `matrix` (which turns and moves it onto the sheet).
struct ups_placed_page {
    int page = 0;
    pdf::Matrix matrix;
    double w = 0, h = 0;
};

// One stroked path: lines, circles (centre x, y and radius) and rectangles, in one colour and line width.
struct ups_strokes {
    cmyk_color color{0, 0, 0, 1};
    double line_width = 1;
    std::vector<generator::mark_segment> lines;
    std::vector<std::array<double, 3>> circles;
    std::vector<pdf::Rect> rects;
};

// One line of text whose baseline starts at the origin of `matrix` (or, `centred`, is centred on it).
struct ups_text {
    QString text;
    double size = 0;
    pdf::Matrix matrix;
    cmyk_color color{0, 0, 0, 1};
    bool centred = false;
};

// The colour control strip centred on (x, y), within `margin` of its centre.
struct ups_color_bar {
    double x = 0, y = 0, margin = 0;
};

// The side-lay marks of a sheet `sheet_width` wide whose grid stands `bottom` above its lower edge.
struct ups_side_lay {
    double sheet_width = 0, bottom = 0;
    cmyk_color color{0, 0, 0, 1};
};

using ups_item =
    std::variant<ups_placed_page, ups_strokes, generator::mark_set, ups_text, ups_color_bar, ups_side_lay>;

struct ups_sheet {
    double width = 0, height = 0; // the output page
    pdf::Matrix origin;           // the sheet's lower-left corner on the page (a plate carries the sheet)
    std::vector<ups_item> items;
};

// The matrix that shows a w x h page turned counter-clockwise by `turn` degrees (0, 90, 180, 270) inside
// the box at (x, y) that the turned page covers.
pdf::Matrix turned_box(int turn, double w, double h, double x, double y);

// The description placeholders filled in, letter case ignored, in this order: "[filename]", "[date]",
// "[page]" and "[pageof]" ("3 of 12").
QString expand_description(const QString& text, const QString& file_name, const QString& date, int page,
                           int page_count);

// What a sheet's texts show.
struct ups_sheet_texts {
    QString file_name; // the input's name with its extension
    QString date;      // DD-MM-YYYY
    int page = 0;      // this sheet's page (n-up) or sheet number (work and turn), from 1
    int count = 0;     // the input's pages (n-up) or the sheets (work and turn)
};

// The sheet of input page `texts.page` laid out by `layout`.
ups_sheet plan_ups_sheet(const ups_settings& settings, const ups_file_values& file, const ups_layout& layout,
                         const ups_sheet_texts& texts);

// Sheet `index` (from 0) of a work-and-turn or work-and-tumble layout.
ups_sheet plan_turn_sheet(const ups_settings& settings, const ups_file_values& file,
                          const turn_layout& layout, int index, bool tumble, const ups_sheet_texts& texts);

} // namespace mergix
