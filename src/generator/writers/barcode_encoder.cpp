#include "generator/writers/barcode_encoder.h"

#include <memory>
#include <zint.h>

namespace mergix::generator {

namespace {

using symbol_ptr = std::unique_ptr<zint_symbol, void (*)(zint_symbol*)>;

// Zint's defaults set and the data encoded; zint's status.
int encode_into(zint_symbol& symbol, int symbology, const QByteArray& bytes, int option1, int option3) {
    symbol.symbology = symbology;
    if (option1 != 0) {
        symbol.option_1 = option1;
    }
    if (option3 != 0) {
        symbol.option_3 = option3;
    }
    return ZBarcode_Encode(&symbol, reinterpret_cast<const unsigned char*>(bytes.constData()),
                           static_cast<int>(bytes.size()));
}

// One zint symbol per thread, handed out with zint's defaults each time.
class symbol_store {
public:
    symbol_store()
        : symbol_(ZBarcode_Create(), ZBarcode_Delete), pristine_(ZBarcode_Create(), ZBarcode_Delete) {}

    zint_symbol* fresh() {
        if (!symbol_ || !pristine_) {
            return nullptr;
        }
        ZBarcode_Clear(symbol_.get()); // frees what an output left; the assignment below copies no buffer
        *symbol_ = *pristine_;
        return symbol_.get();
    }

private:
    symbol_ptr symbol_;
    symbol_ptr pristine_;
};

bool dark(const zint_symbol& s, int row, int column) {
    return (s.encoded_data[row][column >> 3] >> (column & 7)) & 1;
}

// The heights of the rows: a row without its own height shares what the fixed ones leave of the symbol's.
std::vector<double> row_heights(const zint_symbol& s) {
    std::vector<double> heights(static_cast<std::size_t>(s.rows));
    double fixed = 0;
    int shared = 0;
    for (int r = 0; r < s.rows; ++r) {
        heights[r] = s.row_height[r];
        if (heights[r] > 0) {
            fixed += heights[r];
        } else {
            ++shared;
        }
    }
    if (shared > 0) {
        const double each = std::max(0.0, (static_cast<double>(s.height) - fixed) / shared);
        for (double& h : heights) {
            if (h <= 0) {
                h = each;
            }
        }
    }
    return heights;
}

// The dark modules as rectangles: runs within a row, grown downward while the next row repeats them.
void read_modules(const zint_symbol& s, barcode_modules& out) {
    out.width = s.width;
    out.height = 0;
    out.first_dark = s.width;
    out.last_dark = 0;
    std::vector<pdf::Rect> rects;
    const std::vector<double> heights = row_heights(s);
    std::vector<std::size_t> open; // rectangles that end at the top of this row, by column
    std::vector<std::size_t> next;
    double top = 0;
    for (int r = 0; r < s.rows; ++r) {
        const double bottom = top + heights[r];
        next.clear();
        std::size_t o = 0;
        for (int c = 0; c < s.width;) {
            if (!dark(s, r, c)) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < s.width && dark(s, r, c)) {
                ++c;
            }
            out.first_dark = std::min(out.first_dark, start);
            out.last_dark = std::max(out.last_dark, c);
            while (o < open.size() && rects[open[o]].left < start) {
                ++o;
            }
            if (o < open.size() && rects[open[o]].left == start && rects[open[o]].right == c) {
                rects[open[o]].top = bottom;
                next.push_back(open[o]);
            } else {
                rects.push_back(pdf::Rect{static_cast<double>(start), top, static_cast<double>(c), bottom});
                next.push_back(rects.size() - 1);
            }
        }
        open.swap(next);
        top = bottom;
    }
    out.height = top;
    out.dark = pdf::RectPath(std::move(rects));
    if (out.last_dark == 0) {
        out.first_dark = 0;
    }
}

} // namespace

encoded_barcode encode_barcode(int symbology, const QString& data, int option1, int option3) {
    const symbol_ptr symbol(ZBarcode_Create(), ZBarcode_Delete);
    encoded_barcode out;
    if (!symbol) {
        out.error = ZINT_ERROR_MEMORY;
        out.error_text = QStringLiteral("Insufficient memory");
        return out;
    }
    out.error = encode_into(*symbol, symbology, data.toUtf8(), option1, option3);
    if (out.error == 0) {
        out.error = ZBarcode_Buffer_Vector(symbol.get(), 0);
    }
    if (out.error != 0) {
        out.error_text = QString::fromUtf8(symbol->errtxt);
        return out;
    }
    const zint_vector* v = symbol->vector;
    out.vector.width = v->width;
    out.vector.height = v->height;
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        out.vector.rects.push_back({r->x, r->y, r->width, r->height});
    }
    for (const zint_vector_circle* c = v->circles; c; c = c->next) {
        out.vector.circles.push_back({c->x, c->y, c->diameter});
    }
    for (const zint_vector_string* s = v->strings; s; s = s->next) {
        out.vector.strings.push_back(QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length));
    }
    return out;
}

bool drawn_from_vector(int symbology) {
    return symbology == BARCODE_EANX || symbology == BARCODE_UPCA;
}

void encode_symbol(const barcode_key& key, barcode_symbol& result) {
    result.from_vector = drawn_from_vector(key.symbology);
    if (result.from_vector) {
        result.encoded = encode_barcode(key.symbology, key.data, key.option1, key.option3);
        result.modules = {};
        return;
    }
    result.encoded = {};
    thread_local symbol_store store;
    barcode_modules& out = result.modules;
    out.error_text.clear();
    out.text.clear();
    zint_symbol* symbol = store.fresh();
    if (!symbol) {
        out.error = ZINT_ERROR_MEMORY;
        out.error_text = QStringLiteral("Insufficient memory");
        out.dark = {};
        return;
    }
    out.error = encode_into(*symbol, key.symbology, key.data.toUtf8(), key.option1, key.option3);
    if (out.error != 0) {
        out.error_text = QString::fromUtf8(symbol->errtxt);
        out.dark = {};
        return;
    }
    read_modules(*symbol, out);
    out.text = QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
}

const barcode_symbol& encode_symbol(const barcode_key& key) {
    thread_local barcode_symbol result;
    encode_symbol(key, result);
    return result;
}

} // namespace mergix::generator
