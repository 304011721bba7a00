// Bar code symbols through libzint: the symbol as vector output (filled rectangles and circles in the
// encoder's units, y downward from the symbol's top, and the human-readable strings), never drawn by zint.
#pragma once

#include <QString>
#include <vector>

namespace mergix::generator {

struct vector_rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

struct vector_circle {
    float x = 0; // centre
    float y = 0;
    float diameter = 0;
};

struct barcode_vector {
    float width = 0; // the whole symbol, quiet zones and text included
    float height = 0;
    std::vector<vector_rect> rects;     // in the encoder's order
    std::vector<vector_circle> circles; // dot symbologies only
    std::vector<QString> strings;       // human-readable texts in the encoder's order
};

struct encoded_barcode {
    int error = 0;      // 0 on success; warnings (1...4) and errors (5 and up) as zint reports them
    QString error_text; // zint's message when error != 0
    barcode_vector vector;
};

// Encodes UTF-8 `data` with zint symbology `symbology` (BARCODE_...). `option1` and `option3` go to zint's
// option_1 and option_3 when not 0; everything else keeps zint's defaults.
encoded_barcode encode_barcode(int symbology, const QString& data, int option1 = 0, int option3 = 0);

} // namespace mergix::generator
