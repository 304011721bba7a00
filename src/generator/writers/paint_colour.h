// The colour cell of an element row and how a writer paints with it.
//
// A cell holds six fields cut at ",": fill colour, stroke colour, line width (points), fill opacity (%),
// stroke opacity (%) and overprint ("1" on). A colour is "None", "Random", "S-" and a spot colour name, or
// a process colour of four blank-separated fractions C M Y K. A fill field starting with "Linear" holds a
// gradient description instead (gradient_fill.h). A field that is missing or blank takes the writer's
// default, so a short cell still paints; fractions and opacities are clamped to 0...1.
#pragma once

#include "generator/draw_target.h"
#include "generator/writer_context.h"

#include <QString>
#include <array>

namespace mergix::generator {

using cmyk = std::array<double, 4>;

enum class side_kind { none, random, spot, process };

struct colour_side {
    side_kind kind = side_kind::none;
    QString spot_name; // for spot
    cmyk values{};     // for process, each clamped to 0...1
};

// One colour text. A word that is none of the forms is a process colour (its numbers, missing ones 0).
colour_side parse_side(const QString& text);

// Four blank-separated fractions, missing or non-numeric ones 0, clamped to 0...1.
cmyk parse_cmyk(const QString& text);

// What a missing or blank field of the cell becomes.
struct colour_defaults {
    QString fill = QStringLiteral("0 0 0 1");
    QString stroke = QStringLiteral("None");
    QString line_width = QStringLiteral("0");
    QString fill_opacity = QStringLiteral("100");
    QString stroke_opacity = QStringLiteral("100");
    QString overprint = QStringLiteral("0");
};

struct colour_cell {
    QString fill_text; // field 1 as written (or its default)
    colour_side fill;
    colour_side stroke;
    double line_width = 0; // points, never negative
    double fill_alpha = 1; // 0...1
    double stroke_alpha = 1;
    bool overprint = false;

    bool gradient() const;
    pdf::ExtGStateSpec state() const;
};

colour_cell parse_colour_cell(const QString& cell, const colour_defaults& defaults = {});

// Opacity in percent as an alpha, clamped to 0...1.
double alpha_of(const QString& percent);

// Sets the fill (or stroke) of the target to a side; "None" and "Random" set nothing. A spot colour that is
// not registered writes a problem line, sets nothing and returns false (check_spot avoids it).
bool apply_side(draw_target& target, const writer_context& context, const colour_side& side, bool fill);

// A spot side whose colour is not registered on this page becomes "None", with one problem line.
void check_spot(colour_side& side, const writer_context& context);

// Sets the fill (or stroke) to a side, a random side drawn anew from `random`; "None" sets nothing. Each
// call selects its own colour space: a process colour after a spot colour is process again.
void paint_side(draw_target& target, const writer_context& context, const colour_side& side, bool fill,
                std::mt19937_64& random);

// A process colour drawn at random: C, M, Y in tenths 0...1, K in tenths 0...0.3, in that order.
cmyk random_cmyk(std::mt19937_64& random);

} // namespace mergix::generator
