// Layout of formatted paragraph text: inline commands, wrapping, alignment and lines, as positioned runs.
//
// The layout works in the coordinates of the box: (x, y) is its top-left corner and lines flow downward.
// It draws nothing; the document turns the runs and rules into content. Inline commands:
//   \FT[family: flags]  font family and style flags at the size in force
//   \FS[size]           font size in points (> 0)
//   \LD[v]              leading in points (> 0), or "t"/"T" for the font's typographic leading
//   \CS[v]              character spacing in points after every character
//   \FC[v]              packed fill colour of the following text
//   \TL[n]              tab length in spaces (1 ... 255)
//   \TR[v]              text rise in points (-1000 ... 1000)
//   \le# \ce# \re# \ju# alignment from here (a line holding text is ended first)
//   \ul# \st# \us#      underline / strike-out / both, on or off again
// CR, LF and CR LF end a line. Anything else starting with a backslash is printed as it stands.
#pragma once

#include "pdf/internal/font_set.h"
#include "pdf/internal/text_encode.h"
#include "pdf/types.h"

#include <optional>
#include <string_view>
#include <vector>

namespace pdf {

// The font in force when the paragraph starts.
struct ParagraphFont {
    FontFace* face = nullptr;
    double size = 0;
    std::uint32_t style_flags = 0; // underline (4, 32) and strike-out (8) start switched on
};

// Glyphs of one font, size and colour on one line, placed from (x, baseline).
struct ParagraphRun {
    FontFace* face = nullptr;
    double size = 0;
    double x = 0;
    double baseline = 0;
    double rise = 0;
    std::optional<std::uint32_t> fill_color; // packed colour from \FC; none: the colour in force
    ShapedText text;
    std::vector<PlacedGlyph> glyphs;
};

// An underline or strike-out: a filled band from left to right centred on y.
struct ParagraphRule {
    double left = 0;
    double right = 0;
    double y = 0;
    double thickness = 0;
    std::optional<std::uint32_t> fill_color;
};

struct ParagraphLayout {
    std::vector<ParagraphRun> runs;
    std::vector<ParagraphRule> rules;
    std::vector<double> baselines; // of the lines drawn
    bool overflow = false;         // lines fell below the box and were dropped
    std::string font_problem;      // an \FT family that was not found (the font in force was kept)
};

// Lays out `text` (UTF-8) in the box at (x, y) of `width` (> 0) and `height` (<= 0: no limit).
ParagraphLayout layout_paragraph(FontSet& fonts, const ParagraphFont& start, double x, double y, double width,
                                 double height, Align align, std::string_view text);

} // namespace pdf
