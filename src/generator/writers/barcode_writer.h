// The writer of the eight bar code rows: "Code 128", "EAN 13", "UPC A", "Code 39", "Code i25", "QR Code",
// "Data Matrix" and "PDF 417".
//
// Columns: X ("x+n,dx,dy" repeats the symbol), Y, Align (first letter L/C/R, second T/C/B; EAN 13 and
// UPC A hang their bars from the point), Angle, Width (QR Code: width and height), Height (Data Matrix: 0
// any size, else square; QR Code: the error-correction level 1-4; PDF 417: unused), Text (the data, "|" a
// line feed in QR Code and Data Matrix), Font (of the human-readable text), "S,B,G" (text size in points,
// box margin, text gap), Color (background box, bar colour, -, fill and stroke opacity %, overprint).
//
// The symbol comes from zint's module data: its dark modules are drawn as one filled path in module units
// under one matrix that scales it to the element's size (EAN 13 and UPC A: filled rectangles as zint's
// vector output places them, for the guard bars that reach below the others), and the human-readable text
// is set under (EAN 13, UPC A: around) the bars. Data the encoder refuses is a problem line and draws
// nothing.
#pragma once

#include "generator/draw_target.h"
#include "generator/writer_context.h"

#include <QString>

namespace mergix::generator {

// Zint's symbology of a bar code element type (letter case ignored, "H_" dropped); 0 for any other type.
int barcode_symbology(const QString& type);

void write_var_barcode(draw_target& target, const writer_context& context, int symbology);

// The row's cells as write_var_barcode reads them, for writer_context::prepared.
std::any prepare_barcode(const writer_context& context, int symbology);

} // namespace mergix::generator
