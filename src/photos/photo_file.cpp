#include "photos/photo_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <cmath>
#include <tiffio.h>
#include <vector>

namespace mergix::photos {

namespace {

QString unable_read(const QString& path) {
    return QStringLiteral("Unable to read the photo ") + QFileInfo(path).fileName() + QStringLiteral(".");
}

QString unable_write(const QString& path) {
    return QStringLiteral("Unable to write ") + QFileInfo(path).fileName() + QStringLiteral(".");
}

void quiet_tiff() {
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
}

result<QImage> read_tiff(const QString& path) {
    quiet_tiff();
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif) {
        return failure(unable_read(path));
    }
    uint32_t w = 0;
    uint32_t h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    uint16_t extra = 0;
    uint16_t* extra_types = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extra_types);
    if (w == 0 || h == 0 || w > 65535 || h > 65535) {
        TIFFClose(tif);
        return failure(unable_read(path));
    }
    std::vector<uint32_t> raster(size_t(w) * h);
    if (!TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
        TIFFClose(tif);
        return failure(unable_read(path));
    }
    QImage image(int(w), int(h), extra > 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (uint32_t y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        const uint32_t* in = raster.data() + size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = in[x];
            line[x] = qRgba(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)), int(TIFFGetA(p)));
        }
    }
    float xres = 0;
    uint16_t unit = RESUNIT_INCH;
    int dpi = 72;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && xres > 0) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        dpi = int(std::lround(unit == RESUNIT_CENTIMETER ? xres * 2.54 : xres));
    }
    TIFFClose(tif);
    set_resolution(image, std::max(1, dpi));
    return image;
}

result<void> write_tiff(const QString& path, const QImage& source, int dpi) {
    quiet_tiff();
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif) {
        return failure(unable_write(path));
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpi));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    bool ok = true;
    for (int y = 0; y < image.height() && ok; ++y) {
        ok = TIFFWriteScanline(tif, const_cast<uchar*>(image.constScanLine(y)), uint32_t(y), 0) >= 0;
    }
    TIFFClose(tif);
    if (!ok) {
        return failure(unable_write(path));
    }
    return {};
}

// The offset of the JFIF APP0 segment's marker in `jpeg`, or -1: segments are walked from the start marker
// up to the image data, so an Exif or other segment before it is never taken for it.
qsizetype find_jfif(const QByteArray& jpeg) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(jpeg[i]); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) {
        return -1;
    }
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && byte(at) == 0xFF) {
        const int marker = byte(at + 1);
        if (marker == 0xDA || marker == 0xD9) {
            break;
        }
        const qsizetype length = (qsizetype(byte(at + 2)) << 8) | byte(at + 3);
        if (length < 2 || at + 2 + length > jpeg.size()) {
            break;
        }
        if (marker == 0xE0 && length >= 16 && jpeg.mid(at + 4, 5) == QByteArray("JFIF\0", 5)) {
            return at;
        }
        at += 2 + length;
    }
    return -1;
}

} // namespace

photo_format format_of(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe") ||
        suffix == QLatin1String("jfif")) {
        return photo_format::jpeg;
    }
    if (suffix == QLatin1String("png")) {
        return photo_format::png;
    }
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) {
        return photo_format::tiff;
    }
    return photo_format::none;
}

result<QImage> read_photo(const QString& path, QSize fit) {
    QImage image;
    if (format_of(path) == photo_format::tiff) {
        auto tiff = read_tiff(path);
        if (!tiff) {
            return tiff;
        }
        image = std::move(tiff).value();
        if (fit.isValid() && (image.width() > fit.width() || image.height() > fit.height())) {
            const int dpi = resolution_of(image);
            image = image.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            set_resolution(image, dpi);
        }
        return image;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    int dpi = 0;
    if (fit.isValid()) {
        const QSize size = reader.size();
        if (size.isValid() && (size.width() > fit.width() || size.height() > fit.height())) {
            reader.setScaledSize(size.scaled(fit, Qt::KeepAspectRatio));
        }
    }
    if (!reader.read(&image) || image.isNull()) {
        return failure(unable_read(path));
    }
    dpi = resolution_of(image);
    if (image.hasAlphaChannel()) {
        image = image.convertToFormat(QImage::Format_ARGB32);
    } else if (image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    set_resolution(image, dpi > 0 ? dpi : 72);
    return image;
}

QSize photo_size(const QString& path) {
    if (format_of(path) == photo_format::tiff) {
        quiet_tiff();
        TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
        if (!tif) {
            return {};
        }
        uint32_t w = 0;
        uint32_t h = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
        TIFFClose(tif);
        return QSize(int(w), int(h));
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) {
        size.transpose();
    }
    return size;
}

int resolution_of(const QImage& image) {
    return int(std::lround(image.dotsPerMeterX() * 0.0254));
}

void set_resolution(QImage& image, int dpi) {
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
}

bool set_jfif_density(QByteArray& jpeg, int dpi) {
    if (dpi < 1 || dpi > 65535 || jpeg.size() < 4 || static_cast<unsigned char>(jpeg[0]) != 0xFF ||
        static_cast<unsigned char>(jpeg[1]) != 0xD8) {
        return false;
    }
    qsizetype at = find_jfif(jpeg);
    if (at < 0) {
        static const char segment[] = {'\xFF', '\xE0', 0, 16, 'J', 'F', 'I', 'F', 0,
                                       1,      1,      1, 0,  0,   0,   0,   0,   0};
        jpeg.insert(2, segment, sizeof segment);
        at = 2;
    }
    jpeg[at + 11] = 1; // dots per inch
    jpeg[at + 12] = char((dpi >> 8) & 0xFF);
    jpeg[at + 13] = char(dpi & 0xFF);
    jpeg[at + 14] = char((dpi >> 8) & 0xFF);
    jpeg[at + 15] = char(dpi & 0xFF);
    return true;
}

int jfif_density(const QByteArray& jpeg) {
    const qsizetype at = find_jfif(jpeg);
    if (at < 0 || jpeg[at + 11] != 1) {
        return 0;
    }
    return (int(static_cast<unsigned char>(jpeg[at + 12])) << 8) | static_cast<unsigned char>(jpeg[at + 13]);
}

result<void> write_photo(const QString& path, const QImage& source, photo_format format, int dpi) {
    if (format == photo_format::tiff) {
        return write_tiff(path, source, dpi);
    }
    QImage image = source;
    set_resolution(image, dpi);
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format == photo_format::jpeg ? "jpeg" : "png");
        if (format == photo_format::jpeg) {
            writer.setQuality(100);
            if (image.hasAlphaChannel()) {
                // JPEG has no transparency: what is clear prints as paper.
                QImage flat(image.size(), QImage::Format_RGB32);
                flat.fill(Qt::white);
                QPainter(&flat).drawImage(0, 0, image);
                image = flat;
                set_resolution(image, dpi);
            }
        }
        if (!writer.write(image)) {
            return failure(unable_write(path));
        }
    }
    if (format == photo_format::jpeg && !set_jfif_density(bytes, dpi)) {
        return failure(unable_write(path));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.flush()) {
        return failure(unable_write(path));
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        return failure(unable_write(path));
    }
    return {};
}

} // namespace mergix::photos
