#include "generator/writers/barcode_encoder.h"

#include <memory>
#include <zint.h>

namespace mergix::generator {

encoded_barcode encode_barcode(int symbology, const QString& data, int option1, int option3) {
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    encoded_barcode out;
    if (!symbol) {
        out.error = ZINT_ERROR_MEMORY;
        out.error_text = QStringLiteral("Insufficient memory");
        return out;
    }
    symbol->symbology = symbology;
    if (option1 != 0) {
        symbol->option_1 = option1;
    }
    if (option3 != 0) {
        symbol->option_3 = option3;
    }
    const QByteArray bytes = data.toUtf8();
    out.error = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                static_cast<int>(bytes.size()));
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

} // namespace mergix::generator
