// Bar code symbols through libzint, never drawn by zint.
//
// `encode_symbol` gives what the bar code writer draws: for most symbologies zint's own module data, the
// dark modules as rectangles in module units (x to the right, y downward from the symbol's top; horizontal
// runs merged, and runs that repeat in the next row merged with them), the symbol's size in modules and its
// human-readable text; for EAN and UPC symbols, `encode_guarded`. It reuses one zint symbol per thread, and
// depends on nothing but its key, so any thread may encode a symbol for another to draw. `encode_barcode`
// returns zint's vector output instead (rectangles and circles in the encoder's units, and the human-readable
// strings). `encode_guarded` gives EAN and UPC symbols, whose guard and add-on bars reach further than the
// others, as the vector output places them, from the module data.
#pragma once

#include "pdf/geometry.h"

#include <QString>
#include <cstddef>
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

struct barcode_modules {
    int error = 0; // as in encoded_barcode
    QString error_text;
    int width = 0;      // in modules
    double height = 0;  // in modules: the rows' heights added
    int first_dark = 0; // the column of the first dark module (0 when there is none)
    int last_dark = 0;  // one past the column of the last dark one
    pdf::RectPath dark; // left, bottom = top edge, right, top = bottom edge (y downward)
    QString text;       // zint's human-readable text
};

// EAN and UPC: the rectangles of `encode_barcode` and its strings joined into one, from zint's module
// data. Every symbol of one form (the symbology, the width in modules and the shape of the text: EAN-13,
// EAN-8, an add-on alone, UPC-A, each with or without an add-on) has the same bars in the same order (the
// guards, two for each digit, the add-on's); the first symbol of each form on a thread is read from the
// vector output, and the later ones take the top and height of its bar of the same order. A form whose
// vector output the module data do not give back exactly keeps the vector output. The result stays valid
// until the next call on the same thread.
const encoded_barcode& encode_guarded(int symbology, const QString& data, int option1 = 0, int option3 = 0);

// What a bar code element encodes: zint's symbology, the UTF-8 data and the options of encode_barcode.
struct barcode_key {
    int symbology = 0;
    QString data;
    int option1 = 0;
    int option3 = 0;
    bool operator==(const barcode_key&) const = default;
};

// True for the symbologies drawn as zint's vector output places them (EAN and UPC).
bool drawn_from_vector(int symbology);

// A symbol as the writer draws it: `encoded` (`encode_guarded`) for EAN and UPC, `modules` for every other
// symbology.
struct barcode_symbol {
    bool from_vector = false;
    encoded_barcode encoded;
    barcode_modules modules;

    // zint's status and message for the part that was encoded.
    int error() const { return from_vector ? encoded.error : modules.error; }
    const QString& error_text() const { return from_vector ? encoded.error_text : modules.error_text; }
    // About the memory the symbol holds.
    std::size_t bytes() const {
        return sizeof(*this) + modules.dark.bytes() + encoded.vector.rects.capacity() * sizeof(vector_rect) +
               encoded.vector.circles.capacity() * sizeof(vector_circle);
    }
};

// The symbol of `key` into `out`, whose buffers it reuses.
void encode_symbol(const barcode_key& key, barcode_symbol& out);
// The same into a symbol of the calling thread's own, valid until its next call.
const barcode_symbol& encode_symbol(const barcode_key& key);

} // namespace mergix::generator
