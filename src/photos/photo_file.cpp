#include "photos/photo_file.h"

#include "base/error_words.h"
#include "base/message_text.h"
#include "base/text_lines.h"
#include "pdf/document.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <jpeglib.h>
// after jpeglib.h, which it needs
#include <jerror.h>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>
#include <vector>

namespace mergix::photos {

namespace {

QString unable_read(const QString& path) {
    return QStringLiteral("Unable to read the photo ") + QFileInfo(path).fileName() + QStringLiteral(".");
}

QString disk_unreadable(const QString& path) {
    return QStringLiteral("Unable to read the photo ") + QFileInfo(path).fileName() +
           QStringLiteral(": the disk could not be read.");
}

QString cut_short(const QString& path) {
    return QStringLiteral("Unable to read the photo ") + QFileInfo(path).fileName() +
           QStringLiteral(" to its end: the file is cut short or damaged.");
}

// The facts the image engine reads from the photo's headers, which the designer places it by: its size as
// shown, its orientation, the TIFF directory of the image, its gAMA.
pdf::Result<pdf::ImageInfo> header_of(const QString& path) {
    return pdf::image_info(QFile::encodeName(path).toStdString());
}

// The refusal of a photo of a kind that is not read (a WebP, a 12-bit JPEG, a PDF under a photo's name),
// saying which, as the designer refuses it; nothing for a photo of a kind that is read.
std::optional<QString> kind_refusal(const QString& path) {
    const std::string file = QFile::encodeName(path).toStdString();
    const pdf::Status kind = pdf::image_kind_check(file);
    if (kind.code != pdf::Code::image_unsupported) {
        return std::nullopt;
    }
    return QStringLiteral("Unable to read the photo ") + QFileInfo(path).fileName() + QStringLiteral(": ") +
           QString::fromStdString(pdf::image_failure_reason(kind, file)) + QLatin1Char('.');
}

// The turn that shows a picture stored as `orientation` (Exif or TIFF, 1 to 8) says: mirrored first, then a
// quarter turn clockwise.
QImageIOHandler::Transformations transformation_of(int orientation) {
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

void upright(QImage& image, QImageIOHandler::Transformations t);

// The most a picture of a photo may take: 4096 MB, a 32000 x 32000 photo.
constexpr size_t max_photo_bytes = size_t(4096) << 20;

QString too_large(const QString& path, QSize size) {
    return QStringLiteral("Unable to read the photo ") + QFileInfo(path).fileName() +
           QStringLiteral(": its ") + QString::number(size.width()) + QStringLiteral(" x ") +
           QString::number(size.height()) + QStringLiteral(" pixels need more memory than is free.");
}

// A header that claims more pixels than any picture of a photo may hold: refused from the header, before a
// decoder spends seconds and hundreds of megabytes on a photo it would refuse in the end.
bool claims_too_many_pixels(QSize size) {
    return size.isValid() && size_t(size.width()) * size_t(size.height()) > max_photo_bytes / 4;
}

// "Unable to write <name>: <why>." for the errno `error`; without a reason when it is 0 (the encoder failed).
failure unable_write(const QString& path, int error = 0) {
    if (error == 0) {
        return failure(QStringLiteral("Unable to write ") + QFileInfo(path).fileName() + QStringLiteral("."));
    }
    return failure(QStringLiteral("Unable to write ") + QFileInfo(path).fileName() + QStringLiteral(": ") +
                   error_words(error) + QLatin1Char('.'));
}

void quiet_tiff() {
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
}

// The density a TIFF's resolution tags give. A resolution without a unit (ResolutionUnit 1) is only an
// aspect ratio: such a photo, like one without a resolution, counts as 72 dpi.
int tiff_dpi(TIFF* tif) {
    float xres = 0;
    uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && xres > 0) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        const double per_inch = unit == RESUNIT_CENTIMETER ? xres * 2.54 : unit == RESUNIT_INCH ? xres : 0;
        if (per_inch >= 0.5 && per_inch < 65535.5) {
            return int(std::lround(per_inch));
        }
    }
    return 72;
}

// A TIFF of 16 bits a sample in CMYK (which libtiff's RGBA reader does not take), ink by ink in one plane,
// in strips, rows as stored, turned into RGB as the 8-bit ones are: each ink taken away from white, black
// over all. Nothing when `tif` is not such a TIFF; a failure naming the photo when its data ends early.
std::optional<result<QImage>> read_cmyk16_tiff(TIFF* tif, uint32_t w, uint32_t h, const QString& path) {
    uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG, ink_set = INKSET_CMYK;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &ink_set);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_SEPARATED ||
        bits != 16 || samples < 4 || planar != PLANARCONFIG_CONTIG || ink_set != INKSET_CMYK ||
        TIFFIsTiled(tif)) {
        return std::nullopt;
    }
    const tmsize_t line_size = TIFFScanlineSize(tif);
    if (line_size < tmsize_t(w) * samples * 2) {
        return std::nullopt;
    }
    QImage image;
    if (size_t(w) * h <= max_photo_bytes / 4) {
        image = QImage(int(w), int(h), QImage::Format_RGB32);
    }
    std::unique_ptr<uint16_t[]> line(new (std::nothrow) uint16_t[size_t(line_size) / 2 + 1]);
    if (image.isNull() || !line) {
        return result<QImage>(failure(too_large(path, QSize(int(w), int(h)))));
    }
    for (uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(tif, line.get(), y, 0) < 0) {
            return result<QImage>(failure(cut_short(path)));
        }
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        const uint16_t* in = line.get();
        for (uint32_t x = 0; x < w; ++x, in += samples) {
            const int k = 255 - (in[3] >> 8);
            out[x] = qRgb(k * (255 - (in[0] >> 8)) / 255, k * (255 - (in[1] >> 8)) / 255,
                          k * (255 - (in[2] >> 8)) / 255);
        }
    }
    return result<QImage>(std::move(image));
}

// libtiff reads the photo through a file of ours, whose error tells a read that failed from data that ends
// early, which libtiff's own reader takes it for.
tmsize_t tiff_read(thandle_t file, void* to, tmsize_t size) {
    return tmsize_t(static_cast<QFile*>(file)->read(static_cast<char*>(to), qint64(size)));
}

tmsize_t tiff_write(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t tiff_seek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<QFile*>(handle);
    const qint64 base = whence == SEEK_END ? file->size() : whence == SEEK_CUR ? file->pos() : 0;
    return file->seek(base + qint64(offset)) ? toff_t(file->pos()) : toff_t(-1);
}

int tiff_close(thandle_t) {
    return 0;
}

toff_t tiff_size(thandle_t file) {
    return toff_t(static_cast<QFile*>(file)->size());
}

int tiff_map(thandle_t, void**, toff_t*) {
    return 0;
}

void tiff_unmap(thandle_t, void*, toff_t) {}

result<QImage> read_tiff_file(const QString& path, QFile& file) {
    quiet_tiff();
    const auto header = header_of(path);
    TIFF* tif = TIFFClientOpen(QFile::encodeName(path).constData(), "rm", &file, tiff_read, tiff_write, tiff_seek,
                               tiff_close, tiff_size, tiff_map, tiff_unmap);
    if (!tif) {
        return failure(unable_read(path));
    }
    // The image, not a thumbnail before it; its rows as stored, turned upright below.
    if (!header.ok() || !TIFFSetDirectory(tif, tdir_t(header.value.directory))) {
        TIFFClose(tif);
        return failure(unable_read(path));
    }
    const QImageIOHandler::Transformations turn = transformation_of(header.value.orientation);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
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
    // A kind of TIFF the RGBA reader does not take (16 bits per ink of CMYK, say) is said as such, not
    // taken for a damaged file.
    char why[1024] = {};
    TIFFRGBAImage reader{};
    if (!TIFFRGBAImageOK(tif, why) || !TIFFRGBAImageBegin(&reader, tif, 1, why)) {
        if (auto deep = read_cmyk16_tiff(tif, w, h, path)) {
            const int dpi = tiff_dpi(tif);
            TIFFClose(tif);
            if (!*deep) {
                return failure(deep->message());
            }
            QImage image = std::move(*deep).value();
            upright(image, turn);
            if (image.isNull()) {
                return failure(too_large(path, QSize(int(w), int(h))));
            }
            set_resolution(image, dpi);
            return image;
        }
        uint16_t bits = 0;
        uint16_t photometric = 0;
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFClose(tif);
        const QString model = photometric == PHOTOMETRIC_SEPARATED ? QStringLiteral("CMYK")
                              : photometric == PHOTOMETRIC_RGB     ? QStringLiteral("RGB")
                              : photometric <= PHOTOMETRIC_MINISBLACK
                                  ? QStringLiteral("grey")
                                  : QStringLiteral("colour model ") + QString::number(photometric);
        return failure(QStringLiteral("Unable to read the photo ") + QFileInfo(path).fileName() +
                       QStringLiteral(": it is a kind of TIFF (") + model + QStringLiteral(", ") +
                       QString::number(bits) + QStringLiteral(" bits a sample) that cannot be read."));
    }
    reader.req_orientation = ORIENTATION_TOPLEFT;
    // The raster and the picture take 4 bytes a pixel each; a size that the memory cannot hold (a header
    // may claim any size) is refused, never left to end the program.
    const size_t pixels = size_t(w) * h;
    std::unique_ptr<uint32_t[]> raster(pixels <= max_photo_bytes / 4 ? new (std::nothrow) uint32_t[pixels]
                                                                     : nullptr);
    QImage image;
    if (raster) {
        image = QImage(int(w), int(h), extra > 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
    if (!raster || image.isNull()) {
        TIFFRGBAImageEnd(&reader);
        TIFFClose(tif);
        return failure(too_large(path, QSize(int(w), int(h))));
    }
    // Stopping at the first strip or tile that cannot be read: a picture missing part of its pixels is never
    // taken for the photo.
    const int got = TIFFRGBAImageGet(&reader, raster.get(), w, h);
    TIFFRGBAImageEnd(&reader);
    if (!got) {
        TIFFClose(tif);
        return failure(cut_short(path));
    }
    for (uint32_t y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        const uint32_t* in = raster.get() + size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = in[x];
            line[x] = qRgba(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)), int(TIFFGetA(p)));
        }
    }
    const int dpi = tiff_dpi(tif);
    TIFFClose(tif);
    raster.reset();
    upright(image, turn);
    if (image.isNull()) {
        return failure(too_large(path, QSize(int(w), int(h))));
    }
    set_resolution(image, dpi);
    return image;
}

result<QImage> read_tiff(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return failure(unable_read(path));
    }
    result<QImage> image = read_tiff_file(path, file);
    if (file.error() == QFileDevice::ReadError) {
        return failure(disk_unreadable(path));
    }
    return image;
}

result<void> write_tiff(int fd, const QImage& source, int dpi, const QString& shown) {
    quiet_tiff();
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    // The library closes what it is given: a copy of the caller's descriptor.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        return unable_write(shown, errno);
    }
    errno = 0;
    TIFF* tif = TIFFFdOpen(own, QFile::encodeName(shown).constData(), "w");
    if (!tif) {
        const int error = errno;
        ::close(own);
        return unable_write(shown, error);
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
    // The last strip and the directory are written by the flush; TIFFClose would drop its failure.
    ok = ok && TIFFFlush(tif) == 1;
    const int error = ok ? 0 : errno;
    TIFFClose(tif);
    if (!ok) {
        return unable_write(shown, error);
    }
    return {};
}

// libjpeg's fatal errors jump back to the decoder. Of its warnings, those that say the data ends early or is
// corrupt mark the photo damaged: libjpeg would go on and give grey for what it could not decode.
struct jpeg_failure {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    bool damaged = false;
};

[[noreturn]] void jpeg_fail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<jpeg_failure*>(info->err)->back, 1);
}

void jpeg_warning(j_common_ptr info, int level) {
    if (level >= 0) {
        return; // trace messages
    }
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL:
        reinterpret_cast<jpeg_failure*>(info->err)->damaged = true;
        break;
    default:
        break;
    }
}

// The file's bytes reach libjpeg in large blocks: its fast Huffman decoder runs only while a few kilobytes
// are buffered, which the 4 kB of its own file reader seldom are.
struct jpeg_file_source {
    jpeg_source_mgr manager;
    FILE* file;
    std::vector<JOCTET> buffer;
    bool read_failed = false; // a read of the file failed: what libjpeg made of the rest is no photo
};

void source_start(j_decompress_ptr) {}

boolean source_fill(j_decompress_ptr info) {
    auto* src = reinterpret_cast<jpeg_file_source*>(info->src);
    size_t n = src->read_failed ? 0 : std::fread(src->buffer.data(), 1, src->buffer.size(), src->file);
    if (n < src->buffer.size() && std::ferror(src->file)) {
        src->read_failed = true;
        n = 0;
    }
    if (n == 0) {
        // A file cut short ends as if its end marker came, and is told, as libjpeg's own reader does.
        WARNMS(info, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->manager.next_input_byte = src->buffer.data();
    src->manager.bytes_in_buffer = n;
    return TRUE;
}

void source_skip(j_decompress_ptr info, long count) {
    auto* src = reinterpret_cast<jpeg_file_source*>(info->src);
    while (count > long(src->manager.bytes_in_buffer)) {
        count -= long(src->manager.bytes_in_buffer);
        source_fill(info);
    }
    if (count > 0) {
        src->manager.next_input_byte += count;
        src->manager.bytes_in_buffer -= size_t(count);
    }
}

void source_end(j_decompress_ptr) {}

// Where the pixels `r` of a picture stored `file` large lie once it is turned upright by `t`: mirrored
// first, then a quarter turn clockwise; and back.
QRect upright_rect(QRect r, QSize file, QImageIOHandler::Transformations t) {
    if (t & QImageIOHandler::TransformationMirror) {
        r.moveLeft(file.width() - r.left() - r.width());
    }
    if (t & QImageIOHandler::TransformationFlip) {
        r.moveTop(file.height() - r.top() - r.height());
    }
    if (t & QImageIOHandler::TransformationRotate90) {
        r = QRect(file.height() - r.top() - r.height(), r.left(), r.height(), r.width());
    }
    return r;
}

QRect stored_rect(QRect r, QSize file, QImageIOHandler::Transformations t) {
    if (t & QImageIOHandler::TransformationRotate90) {
        r = QRect(r.top(), file.height() - r.left() - r.width(), r.height(), r.width());
    }
    if (t & QImageIOHandler::TransformationMirror) {
        r.moveLeft(file.width() - r.left() - r.width());
    }
    if (t & QImageIOHandler::TransformationFlip) {
        r.moveTop(file.height() - r.top() - r.height());
    }
    return r;
}

struct jpeg_decode {
    jpeg_file_source source;
    int reduction = 1;
    QImageIOHandler::Transformations turn;
    QRect region;  // the part wanted, upright, in full-size pixels; empty for all
    QRect covered; // the part decoded, as stored, in full-size pixels
    QSize stored;  // the picture's size as stored
    QImage image;
    std::vector<JSAMPLE> cmyk; // one line of a CMYK photo
    std::vector<JSAMPLE> rest; // a line past the part wanted
    int dpi = 0;
    int exif_dpi = 0;       // the density the Exif segment gives, 0 for none
    bool damaged = false;   // the data ends early or is corrupt
    bool too_large = false; // the memory holds no picture of the size wanted
};

// The rows and columns (first, end) of the output of libjpeg that `d` needs.
struct jpeg_window {
    JDIMENSION left, width, top, bottom;
};

jpeg_window wanted(const jpeg_decode& d, JDIMENSION output_width, JDIMENSION output_height) {
    jpeg_window w{0, output_width, 0, output_height};
    if (d.region.isEmpty()) {
        return w;
    }
    const QRect r = stored_rect(d.region, d.stored, d.turn).intersected(QRect(QPoint(), d.stored));
    if (r.isEmpty()) {
        return w;
    }
    const auto first = [&](int at) { return JDIMENSION(at / d.reduction); };
    const auto end = [&](int at, JDIMENSION most) {
        return std::min(most, JDIMENSION((at + d.reduction - 1) / d.reduction));
    };
    w.left = first(r.left());
    w.width = end(r.left() + r.width(), output_width) - w.left;
    w.top = first(r.top());
    w.bottom = end(r.top() + r.height(), output_height);
    return w;
}

// The horizontal resolution in dots per inch that an Exif segment's first image directory gives: its
// XResolution in the ResolutionUnit (inches, the default, or centimetres); 0 when it gives none or only
// an aspect ratio.
int exif_dpi(const unsigned char* data, size_t size) {
    if (size < 6 + 8 || std::memcmp(data, "Exif\0\0", 6) != 0) {
        return 0;
    }
    const unsigned char* tiff = data + 6;
    const size_t n = size - 6;
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) {
        return 0;
    }
    const auto u16 = [&](size_t at) -> unsigned {
        return big ? unsigned(tiff[at]) << 8 | tiff[at + 1] : unsigned(tiff[at + 1]) << 8 | tiff[at];
    };
    const auto u32 = [&](size_t at) -> size_t {
        return big ? size_t(u16(at)) << 16 | u16(at + 2) : size_t(u16(at + 2)) << 16 | u16(at);
    };
    const size_t directory = u32(4);
    if (u16(2) != 42 || directory > n || n - directory < 2) {
        return 0;
    }
    double resolution = 0;
    unsigned unit = 2;
    const unsigned entries = u16(directory);
    for (unsigned i = 0; i < entries; ++i) {
        const size_t at = directory + 2 + size_t(i) * 12;
        if (at + 12 > n) {
            break;
        }
        const unsigned tag = u16(at), type = u16(at + 2);
        if (tag == 0x011A && type == 5) { // XResolution, a rational
            const size_t value = u32(at + 8);
            if (value <= n && n - value >= 8 && u32(value + 4) != 0) {
                resolution = double(u32(value)) / double(u32(value + 4));
            }
        } else if (tag == 0x0128 && type == 3) { // ResolutionUnit, a short
            unit = u16(at + 8);
        }
    }
    if (unit == 3) {
        resolution *= 2.54;
    } else if (unit != 2) {
        return 0;
    }
    const long dpi = std::lround(resolution);
    return dpi >= 1 && dpi <= 65535 ? int(dpi) : 0;
}

// Decodes `d.file` at 1/`d.reduction` into `d.image`. Kept apart from anything with a destructor, since a
// libjpeg error leaves it by a long jump.
bool decode_jpeg(jpeg_decode& d) {
    jpeg_decompress_struct info;
    jpeg_failure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpeg_fail;
    failure.manager.emit_message = jpeg_warning;
    jpeg_create_decompress(&info);
    if (setjmp(failure.back)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    d.source.manager.init_source = source_start;
    d.source.manager.fill_input_buffer = source_fill;
    d.source.manager.skip_input_data = source_skip;
    d.source.manager.resync_to_restart = jpeg_resync_to_restart;
    d.source.manager.term_source = source_end;
    d.source.manager.next_input_byte = nullptr;
    d.source.manager.bytes_in_buffer = 0;
    info.src = &d.source.manager;
    // The Exif segment gives the density of a photo whose JFIF segment gives none (a camera's).
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    // Read now: the saved segments go with the decoding's end.
    for (jpeg_saved_marker_ptr m = info.marker_list; m && d.exif_dpi == 0; m = m->next) {
        if (m->marker == JPEG_APP0 + 1) {
            d.exif_dpi = exif_dpi(m->data, m->data_length);
        }
    }
    info.scale_num = 1;
    info.scale_denom = unsigned(d.reduction);
    info.dct_method = JDCT_ISLOW;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    d.stored = QSize(int(info.image_width), int(info.image_height));
    jpeg_window w = wanted(d, info.output_width, info.output_height);
    if (w.width < info.output_width) {
        // Whole blocks: libjpeg widens the columns to its block boundaries.
        jpeg_crop_scanline(&info, &w.left, &w.width);
    }
    if (size_t(w.width) * (w.bottom - w.top) <= max_photo_bytes / 4) {
        d.image = QImage(int(w.width), int(w.bottom - w.top), QImage::Format_RGB32);
    }
    if (d.image.isNull()) {
        d.too_large = true;
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (cmyk) {
        d.cmyk.resize(size_t(w.width) * 4);
    }
    if (w.top > 0) {
        jpeg_skip_scanlines(&info, w.top);
    }
    while (info.output_scanline < w.bottom) {
        const int y = int(info.output_scanline - w.top);
        JSAMPROW row = cmyk ? d.cmyk.data() : reinterpret_cast<JSAMPROW>(d.image.scanLine(y));
        if (jpeg_read_scanlines(&info, &row, 1) != 1) {
            break;
        }
        if (cmyk) {
            // Inverted CMYK, as Qt's reader takes it.
            auto* line = reinterpret_cast<QRgb*>(d.image.scanLine(y));
            const JSAMPLE* in = d.cmyk.data();
            for (JDIMENSION x = 0; x < w.width; ++x, in += 4) {
                const int k = in[3];
                line[x] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
            }
        }
    }
    // Lines libjpeg gave none for are paper.
    for (int y = int(info.output_scanline - w.top); y < d.image.height(); ++y) {
        std::fill_n(reinterpret_cast<QRgb*>(d.image.scanLine(y)), d.image.width(), qRgb(255, 255, 255));
    }
    // The data past the part wanted is read too, to its end marker, so that a photo cut short or corrupt
    // below the crop is told as well. Skipping to the very end would not read it: the last line is decoded.
    if (info.output_scanline < info.output_height) {
        if (info.output_scanline + 1 < info.output_height) {
            jpeg_skip_scanlines(&info, info.output_height - 1 - info.output_scanline);
        }
        d.rest.resize(size_t(info.output_width) * size_t(info.output_components));
        JSAMPROW row = d.rest.data();
        jpeg_read_scanlines(&info, &row, 1);
    }
    if (info.output_scanline == info.output_height) {
        jpeg_finish_decompress(&info);
    }
    if (info.density_unit == 1) {
        d.dpi = info.X_density;
    } else if (info.density_unit == 2) {
        d.dpi = int(std::lround(info.X_density * 2.54));
    } else {
        d.dpi = d.exif_dpi;
    }
    d.covered = QRect(int(w.left) * d.reduction, int(w.top) * d.reduction, int(w.width) * d.reduction,
                      int(w.bottom - w.top) * d.reduction)
                    .intersected(QRect(QPoint(), d.stored));
    d.damaged = failure.damaged;
    jpeg_destroy_decompress(&info);
    return true;
}

// Turns `image` upright as the photo's Exif orientation `t` says: mirrored first, then a quarter turn.
void upright(QImage& image, QImageIOHandler::Transformations t) {
    if (t & (QImageIOHandler::TransformationMirror | QImageIOHandler::TransformationFlip)) {
        image = std::move(image).mirrored(bool(t & QImageIOHandler::TransformationMirror),
                                          bool(t & QImageIOHandler::TransformationFlip));
    }
    if (t & QImageIOHandler::TransformationRotate90) {
        image = image.transformed(QTransform().rotate(90));
    }
}

// A JPEG decoded by libjpeg at 1/`reduction`, upright, no more of it than `region` needs; a failure naming
// the photo when its data ends early or is corrupt; nothing when libjpeg cannot read it at all.
std::optional<result<decoded_photo>> read_jpeg(const QString& path, int reduction, const QRect& region) {
    jpeg_decode d;
    d.reduction = reduction;
    const auto header = header_of(path);
    d.turn = transformation_of(header.ok() ? header.value.orientation : 1);
    d.region = region;
    d.source.file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!d.source.file) {
        return std::nullopt;
    }
    constexpr size_t block = 256 * 1024;
    d.source.buffer.resize(block);
    const bool ok = decode_jpeg(d);
    std::fclose(d.source.file);
    if (d.source.read_failed) {
        return result<decoded_photo>(failure(disk_unreadable(path)));
    }
    if (d.too_large) {
        return result<decoded_photo>(failure(too_large(path, d.stored)));
    }
    if (!ok) {
        return std::nullopt;
    }
    if (d.damaged) {
        return result<decoded_photo>(failure(cut_short(path)));
    }
    const int dpi = d.dpi > 0 ? d.dpi : 72;
    upright(d.image, d.turn);
    if (d.image.isNull()) {
        // No memory left for the turned copy.
        return result<decoded_photo>(failure(too_large(path, d.stored)));
    }
    set_resolution(d.image, dpi);
    return result<decoded_photo>(
        decoded_photo{std::move(d.image), reduction, upright_rect(d.covered, d.stored, d.turn).topLeft()});
}

// Photos are larger than the picture Qt's reader allows by default (128 MB: a 7000 x 5000 photo is 140 MB).
void allow_large_photos() {
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr int photo_limit_mb = 4096;
        const int now = QImageReader::allocationLimit();
        if (now > 0 && now < photo_limit_mb) {
            QImageReader::setAllocationLimit(photo_limit_mb);
        }
    });
}

// The density in dots per inch that the PNG in `path` gives: its pHYs chunk in pixels per metre before the
// image data, 0 when it has none (Qt's reader would leave such a picture at the screen's resolution, which
// is no property of the photo). Read from the file, since Qt's reader scales the density of a picture it
// reads scaled. The chunks are walked by their lengths, so that text or a colour profile before it, however
// long, is passed over. Nothing for a file that is no PNG.
std::optional<int> png_dpi(const QString& path) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(signature.size()) != signature) {
        return std::nullopt;
    }
    const auto number = [](const QByteArray& b, qsizetype i) {
        const auto byte = [&](qsizetype k) { return quint32(static_cast<unsigned char>(b[i + k])); };
        return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    };
    qint64 at = signature.size();
    while (file.seek(at)) {
        const QByteArray header = file.read(8 + 9);
        if (header.size() < 8) {
            return 0;
        }
        const quint32 length = number(header, 0);
        const QByteArray type = header.mid(4, 4);
        if (type == "pHYs") {
            if (length < 9 || header.size() < 8 + 9 || header[8 + 8] != 1) {
                return 0;
            }
            const long dpi = std::lround(number(header, 8) * 0.0254);
            return dpi >= 1 && dpi <= 65535 ? int(dpi) : 0;
        }
        if (type == "IDAT" || type == "IEND") {
            return 0;
        }
        at += 12 + qint64(length);
    }
    return 0;
}

// The colours of `image` (32-bit pixels) from linear light through the sRGB curve, alpha kept.
void encode_srgb(QImage& image) {
    std::array<int, 256> curve{};
    for (int v = 0; v < 256; ++v) {
        curve[size_t(v)] = int(std::lround(pdf::srgb_encoded(v / 255.0) * 255));
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] =
                qRgba(curve[size_t(qRed(p))], curve[size_t(qGreen(p))], curve[size_t(qBlue(p))], qAlpha(p));
        }
    }
}

// The photo in `path` through Qt's reader, upright, scaled to fit inside `fit` when that is valid.
result<QImage> read_with_qt(const QString& path, QSize fit) {
    allow_large_photos();
    // Read through a file of our own, whose error tells a read that failed from a picture cut short.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return failure(unable_read(path));
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    if (fit.isValid()) {
        const QSize size = reader.size();
        if (size.isValid() && (size.width() > fit.width() || size.height() > fit.height())) {
            reader.setScaledSize(size.scaled(fit, Qt::KeepAspectRatio));
        }
    }
    QImage image;
    const QSize size = reader.size();
    const bool read = reader.read(&image);
    if (file.error() == QFileDevice::ReadError) {
        return failure(disk_unreadable(path));
    }
    if (!read || image.isNull()) {
        const QSize wanted = fit.isValid() && size.isValid() ? size.scaled(fit, Qt::KeepAspectRatio) : size;
        if (wanted.isValid() && (size_t(wanted.width()) * size_t(wanted.height()) > max_photo_bytes / 4 ||
                                 QImage(wanted, QImage::Format_RGB32).isNull())) {
            return failure(too_large(path, size));
        }
        return failure(unable_read(path));
    }
    const std::optional<int> png = png_dpi(path);
    const int dpi = png ? *png : resolution_of(image);
    if (image.hasAlphaChannel()) {
        image = image.convertToFormat(QImage::Format_ARGB32);
    } else if (image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    if (const auto header = header_of(path); header.ok() && header.value.linear) {
        encode_srgb(image);
    }
    set_resolution(image, dpi > 0 ? dpi : 72);
    return image;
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

folder_photos list_folder_photos(const QString& folder) {
    folder_photos found;
    // Name order, so that a folder lists the same way on every system.
    for (const QFileInfo& item : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        // A name that is no text comes back from Qt as one that names no file.
        if (is_photo(item.filePath()) && item.exists()) {
            found.photos << item.filePath();
        }
    }
    const QByteArray encoded = QFile::encodeName(folder);
    DIR* listing = ::opendir(encoded.constData());
    if (listing == nullptr) {
        return found;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray raw(entry->d_name);
        const QString name = QFile::decodeName(raw);
        if (QFile::encodeName(name) == raw || !is_photo(name)) {
            continue;
        }
        struct stat st {};
        if (::fstatat(::dirfd(listing), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) {
            found.unnamed << name;
        }
    }
    ::closedir(listing);
    std::sort(found.unnamed.begin(), found.unnamed.end());
    return found;
}

QString left_out_text(const QStringList& unnamed) {
    if (unnamed.isEmpty()) {
        return {};
    }
    const QString names = names_and_more(unnamed, 10);
    if (unnamed.size() == 1) {
        return QStringLiteral("1 picture was left out: its name is not valid UTF-8 text, so it cannot be "
                              "opened (%1). Rename it to take it up.")
            .arg(names);
    }
    return QStringLiteral(
               "%1 pictures were left out: their names are not valid UTF-8 text, so they cannot be "
               "opened (%2). Rename them to take them up.")
        .arg(unnamed.size())
        .arg(names);
}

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
    if (not_a_file(path)) {
        return failure(unable_read(path));
    }
    if (const auto refusal = kind_refusal(path)) {
        return failure(*refusal);
    }
    if (const QSize claimed = photo_size(path); claims_too_many_pixels(claimed)) {
        return failure(too_large(path, claimed));
    }
    if (!fit.isValid()) {
        auto full = read_photo_reduced(path, 1, {});
        if (!full) {
            return failure(full.message());
        }
        return std::move(full->image);
    }
    if (format_of(path) == photo_format::jpeg) {
        // The reduced decoding of the print, so that a preview reads the same density and refuses the same
        // damaged files; then scaled the rest of the way.
        const QSize size = photo_size(path);
        if (size.isValid() && !size.isEmpty()) {
            const QSize shown = size.width() > fit.width() || size.height() > fit.height()
                                    ? size.scaled(fit, Qt::KeepAspectRatio)
                                    : size;
            auto jpeg = read_jpeg(path, print_reduction(size, shown), {});
            if (jpeg && !*jpeg) {
                return failure(jpeg->message());
            }
            if (jpeg) {
                QImage image = std::move(jpeg->value().image);
                if (image.size() != shown) {
                    const int dpi = resolution_of(image);
                    image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                    set_resolution(image, dpi);
                }
                return image;
            }
        }
    }
    if (format_of(path) == photo_format::tiff) {
        auto tiff = read_tiff(path);
        if (!tiff) {
            return tiff;
        }
        QImage image = std::move(tiff).value();
        if (image.width() > fit.width() || image.height() > fit.height()) {
            const int dpi = resolution_of(image);
            image = image.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            set_resolution(image, dpi);
        }
        return image;
    }
    return read_with_qt(path, fit);
}

result<decoded_photo> read_photo_reduced(const QString& path, int reduction, const QRect& region) {
    if (not_a_file(path)) {
        return failure(unable_read(path));
    }
    if (const auto refusal = kind_refusal(path)) {
        return failure(*refusal);
    }
    if (const QSize claimed = photo_size(path); claims_too_many_pixels(claimed)) {
        return failure(too_large(path, claimed));
    }
    const photo_format format = format_of(path);
    if (format == photo_format::jpeg) {
        // A margin of two blocks keeps libjpeg's smoothing of colour at the part's edges out of the crop.
        constexpr int margin = 32;
        const QRect part = region.isEmpty() ? QRect() : region.adjusted(-margin, -margin, margin, margin);
        if (auto jpeg = read_jpeg(path, reduction, part)) {
            return std::move(*jpeg);
        }
        // Not a JPEG libjpeg can read at all: Qt's reader may know what the file really is.
    }
    auto image = format == photo_format::tiff ? read_tiff(path) : read_with_qt(path, {});
    if (!image) {
        return failure(image.message());
    }
    return decoded_photo{std::move(image).value(), 1, {}};
}

int print_reduction(QSize crop, QSize print) {
    int reduction = 1;
    while (reduction < 8 && crop.width() >= print.width() * reduction * 2 &&
           crop.height() >= print.height() * reduction * 2) {
        reduction *= 2;
    }
    return reduction;
}

QSize photo_size(const QString& path) {
    const auto header = header_of(path);
    return header.ok() ? QSize(header.value.width, header.value.height) : QSize();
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

namespace {

// `image` (opaque) as a JPEG at quality 100 with full colour resolution: every sample of both colour
// channels kept (4:4:4), where the usual 4:2:0 halves them each way and blurs the colour edges of a print.
// Grey pictures stay grey. Nothing when libjpeg fails.
std::optional<QByteArray> encode_jpeg(const QImage& source, int dpi) {
    const bool grey = source.format() == QImage::Format_Grayscale8 ||
                      (source.format() == QImage::Format_Indexed8 && source.isGrayscale());
    // Pictures of 32-bit pixels (what the prints are) go to libjpeg a row at a time, without a copy of the
    // whole picture; others are converted first.
    const bool rgb32 =
        !grey && (source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32 ||
                  source.format() == QImage::Format_ARGB32_Premultiplied);
    const QImage image =
        rgb32 ? source : source.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (image.isNull()) {
        return std::nullopt;
    }
    std::vector<JSAMPLE> line(rgb32 ? size_t(image.width()) * 3 : 0);
    jpeg_compress_struct info;
    jpeg_failure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpeg_fail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_create_compress(&info);
    if (setjmp(failure.back)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return std::nullopt;
    }
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    info.write_JFIF_header = TRUE;
    info.density_unit = 1;
    info.X_density = UINT16(std::clamp(dpi, 1, 65535));
    info.Y_density = info.X_density;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(info.next_scanline)));
        if (rgb32) {
            const auto* pixels = reinterpret_cast<const QRgb*>(row);
            for (int x = 0; x < image.width(); ++x) {
                line[size_t(x) * 3] = JSAMPLE(qRed(pixels[x]));
                line[size_t(x) * 3 + 1] = JSAMPLE(qGreen(pixels[x]));
                line[size_t(x) * 3 + 2] = JSAMPLE(qBlue(pixels[x]));
            }
            row = line.data();
        }
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

} // namespace

result<void> write_photo(const QString& path, const QImage& image, photo_format format, int dpi) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return unable_write(path, errno);
    }
    result<void> written = write_photo(fd, image, format, dpi, path);
    if (::close(fd) != 0 && written) {
        written = unable_write(path, errno);
    }
    return written;
}

result<void> write_photo(int fd, const QImage& source, photo_format format, int dpi, const QString& shown) {
    if (format == photo_format::tiff) {
        return write_tiff(fd, source, dpi, shown);
    }
    QImage image = source;
    set_resolution(image, dpi);
    QByteArray bytes;
    if (format == photo_format::jpeg) {
        if (image.hasAlphaChannel()) {
            // JPEG has no transparency: what is clear prints as paper.
            QImage flat(image.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter(&flat).drawImage(0, 0, image);
            image = flat;
        }
        auto jpeg = encode_jpeg(image, dpi);
        if (!jpeg || !set_jfif_density(*jpeg, dpi)) {
            return unable_write(shown);
        }
        bytes = std::move(*jpeg);
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image)) {
            return unable_write(shown);
        }
    }
    if (const int error = write_whole(fd, bytes); error != 0) {
        return unable_write(shown, error);
    }
    return {};
}

} // namespace mergix::photos
