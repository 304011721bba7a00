// The writer of "Text Para" rows: a paragraph set into a box Width wide whose top-left corner is the
// anchor (X, Y), turned by Angle, through the engine's formatted paragraph text.
//
// Columns: Leading (0: 1.2 font sizes), Text ("|" breaks the line unless the job keeps it as a character),
// Font, "S,Align" (the size and "L", "C", "R" or "J"; any other letter sets the paragraph left), Outline
// (the colour cell). The paragraph codes written with round brackets ("\FT(name,style,size)", "\CS(",
// "\LD(", "\FC(", "\FS(", "\TL(", "\TR(") become the engine's commands; its own commands pass unchanged.
// Every character the element's font has no glyph for is replaced by the job's replacement text, with one
// problem line per such character (missing_glyph_problems).
#pragma once

#include "generator/draw_target.h"
#include "generator/writer_context.h"

#include <QString>
#include <QStringList>
#include <string_view>

namespace mergix::generator {

void write_var_ptext(draw_target& target, const writer_context& context);

// The round-bracket paragraph codes of a text as the engine's commands; `font_name` stands in for an
// empty font name of "\FT(". A code without its ")" takes an empty argument.
QString paragraph_commands(QString text, const QString& font_name);

// The problem lines of the characters a row's font lacks, one per character in the order first met:
// "ASCII <code> Glyph missing in <font>: "<character>" (U+<hex>)" for a code below 128, else "U+<hex> Glyph
// missing in <font>: "<character>"", with ", <n> times" after it when the character is missing more than
// once.
QStringList missing_glyph_problems(std::u32string_view missing, const QString& font_name);

} // namespace mergix::generator
