// Reading a bar code back from a grey picture with ZXing-C++.
#pragma once

#include "pdf/pdf_tools.h"

#include <QString>
#include <cstdint>
#include <vector>

#ifdef MERGIX_HAVE_ZXING
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#endif

namespace mergix_test {

// The decoded text, "<none>" when nothing is found. A picture holding the symbol alone is also read as a
// pure symbol (ZXing's detector misses some large-module Data Matrix symbols otherwise).
inline QString decode_barcode(const std::uint8_t* gray, int width, int height, int stride) {
#ifdef MERGIX_HAVE_ZXING
    const ZXing::ImageView view(gray, width, height, ZXing::ImageFormat::Lum, stride);
    for (const bool pure : {false, true}) {
        ZXing::DecodeHints hints;
        hints.setTryHarder(true);
        hints.setIsPure(pure);
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (result.isValid()) {
            return QString::fromStdString(result.text());
        }
    }
#else
    (void)gray, (void)width, (void)height, (void)stride;
#endif
    return QStringLiteral("<none>");
}

// How read_barcode gives what it read: the symbology ZXing read ("Code128", "EAN-13" ...) and the decoded
// text; or the text as a reader that follows the standard alone reads it: the bytes in the character set
// their ECI names, Latin-1 (the default of QR Code, Data Matrix and PDF 417) when the symbol names none,
// whatever the bytes look like.
enum class reading { with_format, strictly };

// What ZXing reads in the picture, "<none>" when nothing is found.
inline QString read_barcode(const std::uint8_t* gray, int width, int height, int stride, reading how) {
#ifdef MERGIX_HAVE_ZXING
    const ZXing::ImageView view(gray, width, height, ZXing::ImageFormat::Lum, stride);
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        return QStringLiteral("<none>");
    }
    if (how == reading::with_format) {
        return QString::fromLatin1(ZXing::ToString(result.format())) + QLatin1Char(' ') +
               QString::fromStdString(result.text());
    }
    if (result.hasECI()) {
        return QString::fromStdString(result.text());
    }
    const ZXing::ByteArray& bytes = result.bytes();
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<qsizetype>(bytes.size()));
#else
    (void)gray, (void)width, (void)height, (void)stride, (void)how;
    return QStringLiteral("<none>");
#endif
}

inline QString decode_barcode_format(const std::uint8_t* gray, int width, int height, int stride) {
    return read_barcode(gray, width, height, stride, reading::with_format);
}

// The grey levels of a rendered page, one byte a pixel, rows without padding.
inline std::vector<std::uint8_t> gray_levels(const pdftest::Pixmap& page) {
    std::vector<std::uint8_t> gray(static_cast<std::size_t>(page.width) *
                                   static_cast<std::size_t>(page.height));
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            gray[static_cast<std::size_t>(y) * static_cast<std::size_t>(page.width) +
                 static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(page.gray(x, y));
        }
    }
    return gray;
}

} // namespace mergix_test
