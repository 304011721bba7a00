// The steps the text variants share ("Text Circle", "Text Swing", "Text Split", "Text Random", "Text
// Vertical", "Text Para", "Text Clip", "Text Fill", "Text Repeat", "Text Transform"): where the anchor lies,
// the element's font, the row's text, the random generator and the paint of the colour cell.
//
// A variant draws its characters as they stand: inline markup counts only where a writer measures with
// markup_width, and no variant turns a non-finite number into a drawing call.
#pragma once

#include "generator/draw_target.h"
#include "generator/writer_context.h"
#include "generator/writers/paint_colour.h"
#include "generator/writers/text_markup.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <random>

namespace mergix::generator {

// When an X or Y cell counts back from the right or top edge: a negative value or a leading "-" (so
// "-0" is the far edge), a negative value only ("-0" stays at the near edge), or a leading "-" only.
enum class far_edge { sign_or_dash, sign, dash };

// The anchor of an X (Y) cell on an extent of `extent` points: its middle for an empty cell, else the
// cell's length in points, counted from the far edge by `rule`.
double anchor(const QString& cell, double extent, const QString& unit, far_edge rule);

// The element's font from the Font cell ("name*style", one style word as font_style maps it) at `size`.
font_state element_font(const writer_context& context, double size);

// The job's running number, which an empty Text cell stands for.
QString running_number(const writer_context& context);

// The Text cell resolved for the record (variables, then text functions) with literal brackets.
QString resolved_text(const writer_context& context);

// The Text cell resolved as a whole, cut at "|", and each line given its text functions (and the
// variables these produce) and literal brackets; an empty cell is the running number.
QStringList resolved_lines(const writer_context& context);

// The first and the last character of an Align cell in upper case; none for an empty cell.
QChar first_letter(const QString& align);
QChar last_letter(const QString& align);

// The steps of a line set one character at a time in the font selected on `target`: what a reader sees as
// one character (a letter with its marks, a conjunct), in visual order from left to right. A line whose
// letters join (Arabic) cannot be set a step at a time: it gives no step, and the row's problem line says
// so, once per card.
QStringList characters(draw_target& target, const writer_context& context, const QString& text);

// Writes a text with the left end of its baseline at (x, y).
void write_string(draw_target& target, double x, double y, const QString& text);

// The generator of a row's random colours, turns and shifts: the run's when it gives one, else the row's
// own.
class row_random {
public:
    explicit row_random(const writer_context& context);

    std::mt19937_64& generator() { return *g_; }
    // A whole number from `a` to `b` inclusive; reversed bounds are taken in order.
    int in_range(int a, int b);

private:
    std::optional<std::mt19937_64> own_;
    std::mt19937_64* g_ = nullptr;
};

// The paint of a text variant from its colour cell (plain form): the fixed colours, the text draw mode,
// opacity with overprint, the line width and the random colours. A spot colour that is not registered is
// reported once and painted as "None".
class variant_paint {
public:
    variant_paint(const writer_context& context, const QString& colour_cell_text);

    // Fill, then stroke; "None" and "Random" set nothing.
    void fixed(draw_target& target) const;
    // 0 fill, 1 stroke, 2 both ("Random" is a colour); 3 (invisible) when both are "None", so that no
    // mode an earlier row left (a text clip's 7) paints this text.
    void mode(draw_target& target) const;
    // Opacity, overprint and line width.
    void state(draw_target& target) const;
    // The three above in that order.
    void all(draw_target& target) const;
    // New random colours for the "Random" sides: fill first, then stroke.
    void random_colours(draw_target& target, std::mt19937_64& random) const;

    bool random_fill() const { return colour_.fill.kind == side_kind::random; }
    bool random_stroke() const { return colour_.stroke.kind == side_kind::random; }
    const colour_cell& colour() const { return colour_; }

private:
    const writer_context& c_;
    colour_cell colour_;
};

} // namespace mergix::generator
