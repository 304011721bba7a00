// Reading the cells of an element row the way every element writer reads them.
//
// Field n of a text cut at a separator counts from 1; a field that does not exist is the empty text. A
// number is the leading number of a text with its exponent (0 when there is none). Length cells are in the
// job's unit and become points rounded to two decimals, as the stored values were made.
#pragma once

#include "base/text_helpers.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace mergix::generator {

// Field `n` (from 1) of `text` cut at `separator`; empty when the text has fewer fields.
QString field(const QString& text, const QString& separator, int n);

// The leading number of a text with its exponent ("12.5mm" gives 12.5, "1e3" 1000, "x" 0), as the
// measurement fields read it (read_number_with_exponent). A number past the range of double is infinity
// with its sign, which the drawing calls refuse as a problem line of the card.
double value_of(const QString& text);

// "((" becomes "[" and then "))" becomes "]": doubled brackets, the form in which a record's brackets and
// a cell's literal ones come out of the resolution, print single and name files and bar code data as
// written.
QString literal_brackets(QString text);

// A length in `unit` as points, two decimals, sign kept (0 for an unknown unit).
double points(double value, const QString& unit);
// The same without its sign.
double abs_points(double value, const QString& unit);

// Angles of the Angle cells: sin_deg and cos_deg (app/text_helpers.h, the program's short pi, 4 decimals).

// The element type of a type cell without the sheet-level prefix "H_" (letter case ignored, as every type
// test of the writers).
QString writer_type(const QString& type_cell);

// The length cells of an element row (its position, sizes and distances, columns X to Leading by their
// captions for the type) with every number written with a unit suffix ("25.4mm", "2 in", "10pt") given in
// `unit` instead, as the length fields take such a number: "25.4mm" is "1" in an inch job. Other cells
// (texts, font sizes in points, angles, counts) and numbers without a suffix stay as they are, and so does a
// number past the range of double, which the run refuses as typed.
QStringList cells_in_unit(const QStringList& cells, const QString& unit);

// A position measured from the centre of the page: "C" and a length, signed by "-" alone ("C5", "c-2.5"), as
// the designer's "++" writes the copies of a centred row (one of blank X or Y). The length in the unit; none
// for any other cell. `x_cell` may carry a step-and-repeat part ("C5+3,10,0"), which stays with the cell.
std::optional<double> centre_offset(const QString& cell);
// `cell` with a centre offset written as the plain position it stands for on an extent of `extent` points
// (the rest of the cell kept); any other cell as it is.
QString from_centre(const QString& cell, double extent, const QString& unit);

// A coordinate of a reference point as its cell gives it, read once for any page: the page's centre for
// an empty cell, the centre and its length for a centre offset, else the cell's length, measured back from
// the far edge when the cell starts with "-" or, with `negative_from_edge`, when its value is below 0.
struct edge_offset {
    bool centre = true;
    bool from_far_edge = false;
    double length = 0; // points
    double at(double extent) const {
        return centre ? extent / 2 + length : from_far_edge ? extent + length : length;
    }
};
edge_offset read_edge_offset(const QString& cell, const QString& unit, bool negative_from_edge);

// The x of a reference point from an X cell (already cut before any "+") on a page `page_width` wide, by
// read_edge_offset.
double reference_x(const QString& cell, double page_width, const QString& unit, bool negative_from_edge);
// The y of a reference point from a Y cell, measured from the top edge in the same cases.
double reference_y(const QString& cell, double page_height, const QString& unit, bool negative_from_edge);

// A step-and-repeat position "x+n,dx,dy" as a writer draws it itself (the X cell of a sheet-level row; a
// card row reaches the writer with the run's copies already made): `count` copies (n truncated, none below
// 1) each `dx`, `dy` points further on. The shapes keep the steps' sign; the placed pages, images and bar
// codes drop it. A cell without "+" is one copy.
enum class step_sign { kept, dropped };
struct repeat_steps {
    int count = 1;
    double dx = 0;
    double dy = 0;
};
repeat_steps parse_repeat(const QString& x_cell, const QString& unit, step_sign sign);

// More copies than any sheet can show (a slip like "x+999999999") are cut to max_copies, so that such a row
// cannot keep a run drawing for hours; the run writes a problem line for each cut.
constexpr int max_copies = 10000;
// The copy count of a writer's own repetition, cut to max_copies.
int repeat_count(const QString& x_cell);
// True when the copies a writer's own repetition asks for pass max_copies.
bool repeat_count_cut(const QString& x_cell);

} // namespace mergix::generator
