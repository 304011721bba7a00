// Photo files: which files are photos, reading them into a picture with their resolution, and writing
// pictures as JPEG (with their density in the JFIF segment), PNG or TIFF.
#pragma once

#include "base/result.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

namespace mergix::photos {

enum class photo_format { none, jpeg, png, tiff };

// The format a file's extension names: .jpg, .jpeg, .jpe and .jfif are JPEG, .png PNG, .tif and .tiff TIFF
// (any letter case); anything else none.
photo_format format_of(const QString& path);

inline bool is_photo(const QString& path) {
    return format_of(path) != photo_format::none;
}

// The photos of a folder, in name order, and the photo files in it that no path can name: their names are
// not valid UTF-8 text, so that no file call made with a text reaches them. Those are given as shown, with
// "\uFFFD" for each byte that is not text.
struct folder_photos {
    QStringList photos;
    QStringList unnamed;
};
folder_photos list_folder_photos(const QString& folder);

// The sentence that tells the user of the photos left out of a listing ("1 picture was left out: its name
// is not valid UTF-8 text, ..."), the first ten named; empty when none was.
QString left_out_text(const QStringList& unnamed);

// The photo in `path` as an RGB picture (ARGB where it has transparency), turned upright as its Exif or
// TIFF orientation says (the image of a TIFF, not a thumbnail before it; a PNG whose gAMA marks linear
// light through the sRGB curve), with the file's resolution (72 dpi when it gives none: a JPEG without a JFIF
// density or with its units 0). With `fit` not empty the picture is decoded scaled to fit inside it (for a
// preview), never enlarged. A photo that cannot be decoded to its end (cut short, corrupt data) is refused
// with a message naming it, never taken with what its decoder made up for the rest. A file of a kind that is
// not read (WebP, HEIC, SVG, GIF, BMP, PDF, a 12-bit JPEG ...) is refused saying which, as the designer
// refuses it.
result<QImage> read_photo(const QString& path, QSize fit = {});

// A photo as decoded for a print: `image` has 1/`reduction` of the photo's pixels each way (libjpeg's
// reduced decoding: the full-size picture never exists), upright, with the file's resolution; its top left
// pixel is the photo's pixel `origin` (full-size pixels), where only a part of the photo was decoded.
struct decoded_photo {
    QImage image;
    int reduction = 1;
    QPoint origin;

    // `r`, in the photo's full-size pixels, in the pixels of `image`.
    QRectF on_image(const QRect& r) const {
        const double d = reduction;
        return QRectF((r.left() - origin.x()) / d, (r.top() - origin.y()) / d, r.width() / d, r.height() / d);
    }
};

// The photo in `path` decoded at 1/`reduction` of its size (1, 2, 4 or 8) when it is a JPEG, and of it only
// the blocks that hold `region` (full-size pixels, upright; empty for the whole photo); the data past them
// is still read to its end, so that damage anywhere refuses the photo as read_photo does. PNG, TIFF and a
// file that only its name calls a JPEG are read whole at full size, `reduction` 1.
result<decoded_photo> read_photo_reduced(const QString& path, int reduction, const QRect& region);

// The largest reduction of 1, 2, 4 and 8 at which `crop` (in full-size photo pixels) still has at least
// `print`'s pixels each way.
int print_reduction(QSize crop, QSize print);

// The size read_photo gives for `path` at full size, read from the file's header; empty when it cannot tell.
QSize photo_size(const QString& path);

// The horizontal resolution of `image` in whole dots per inch.
int resolution_of(const QImage& image);

// `image` with its resolution set to `dpi` in both directions.
void set_resolution(QImage& image, int dpi);

// Sets the density of the JPEG in `jpeg` to `dpi` dots per inch in both directions, in its JFIF APP0
// segment, wherever that segment lies among the segments before the image data; a JPEG without one gets one
// after its start marker. False, and nothing changed, for data that is not a JPEG or a density outside
// 1 ... 65535.
bool set_jfif_density(QByteArray& jpeg, int dpi);

// The density that the JFIF segment of `jpeg` gives, in dots per inch; 0 when it has none or gives no unit.
int jfif_density(const QByteArray& jpeg);

// `image` as a file of `format` (JPEG at quality 100) at `dpi`, written into the file open for writing as
// `fd` (a temporary of the output writer, written through the descriptor its create returned), which stays
// open. A failure names `shown` (the final file) and says why the write failed ("Unable to write a.jpg: the
// disk is full.").
result<void> write_photo(int fd, const QImage& image, photo_format format, int dpi, const QString& shown);

// write_photo into the file `path`, made or emptied, and closed.
result<void> write_photo(const QString& path, const QImage& image, photo_format format, int dpi);

} // namespace mergix::photos
