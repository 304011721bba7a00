// Inline text markup: a line cut at "~" into pieces; a piece starting with one of the codes changes the
// state of the following text runs, every other non-empty piece is a run.
//
//   $fn<name>  font name          $fs<size>  size in points      $ft<word>  Normal, Bold, Italic, BoldItalic
//   $df        the element's font, style and size                 $cc<c m y k> fill colour
//   $dc        the element's fill colour                          $ccS-<name>  fill in a spot colour
//
// A line is measured once into its pieces (each run with the font it is drawn in and its width) and drawn
// from those measures, so it draws exactly as wide as it measures.
#pragma once

#include "generator/draw_target.h"
#include "generator/writers/paint_colour.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace mergix::generator {

struct font_state {
    QString family;
    std::uint32_t style = 0;
    double size = 0;
};

// Selects a font on the target (UTF-8 family).
void select_font(draw_target& target, const QString& family, std::uint32_t style, double size);

// The target's width of a text (UTF-8).
double width_of(draw_target& target, const QString& text);

// Writes a text (UTF-8) with the left end of its baseline at (x, y).
void write_text_at(draw_target& target, double x, double y, const QString& text);

// Whether a marked-up line is one run of text in the font it starts in: not empty, no "~", no code.
bool single_run(const QString& line);

// A marked-up text measured: its text runs and colour codes in order, each run with the font it is drawn
// in (its size multiplied by the scale) and its width.
struct markup_piece {
    enum class kind : char { run, colour, element_colour, spot_colour };
    kind what = kind::run;
    QString text;    // a run's text, or a spot colour's name
    font_state font; // a run's font
    double width = 0;
    cmyk colour{}; // a "$cc" code's colour
};
struct measured_markup {
    std::vector<markup_piece> pieces;
    double width = 0; // the runs' widths added
    font_state end;   // the font state the codes end in, unscaled
};

// A marked-up text started in `start`, every size multiplied by `scale`; "$df" returns to `element`. Its
// pieces alone, every width 0: what a line needs that no width places. With `empty_runs` an empty piece is
// a run of no text (it applies the changes pending before it) instead of nothing.
measured_markup split_markup(const font_state& start, const font_state& element, double scale,
                             const QString& text, bool empty_runs = false);
// The same into `out`, whose memory serves again.
void split_markup(measured_markup& out, const font_state& start, const font_state& element, double scale,
                  const QString& text, bool empty_runs = false);

// The same with every run measured. Selects fonts on the target as it measures; a text without runs
// selects none and measures 0.
measured_markup measure_markup(draw_target& target, const font_state& start, const font_state& element,
                               double scale, const QString& text, bool empty_runs = false);

// The width of the same.
double markup_width(draw_target& target, const font_state& start, const font_state& element, double scale,
                    const QString& text);

// Draws a measured line on the baseline y = 0 from x = 0 (a split one when it has one run at most). "$dc"
// calls `element_fill` to set the element's fill colour again. Each run is written by `write_run` at its pen
// position when one is given (fonts and colours already set), else on the baseline. `selected`, when given,
// is the font the target holds already. Returns the font state the line's codes end in.
// A "$ccS-<name>" code calls `spot_fill` with the name to set the fill to that spot colour (or tell why it
// cannot); without one it sets nothing.
using run_writer = std::function<void(double pen, const QString& run)>;
using spot_filler = std::function<void(const QString& name)>;
font_state draw_measured(draw_target& target, const measured_markup& line,
                         const std::function<void()>& element_fill, const run_writer& write_run = {},
                         const font_state* selected = nullptr, const spot_filler& spot_fill = {});

// Measures a marked-up line started in the element's font at `scale` and draws it.
font_state draw_markup(draw_target& target, const font_state& element, double scale, const QString& line,
                       const std::function<void()>& element_fill, const run_writer& write_run = {},
                       const spot_filler& spot_fill = {});

} // namespace mergix::generator
