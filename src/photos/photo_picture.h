// What the photo resizer does to a picture in memory: the tonal maps, the touch-up dab, turning, and drawing
// the crop into the print.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <array>

namespace mergix::photos {

// A 256-entry map of 8-bit colour levels.
using level_map = std::array<int, 256>;

level_map brightness_map(int b);  // i + b, held to 0 ... 255
level_map contrast_map(int c);    // (i - 128) x F + 128 cut to a whole number, F = 259(c+255) / (255(259-c))
level_map invert_map();           // 255 - i
level_map offset_map(int offset); // as brightness_map, for one colour channel

// Applies `red`, `green` and `blue` to the colour components of every pixel of `image` (alpha kept).
void apply_maps(QImage& image, const level_map& red, const level_map& green, const level_map& blue);
inline void apply_map(QImage& image, const level_map& map) {
    apply_maps(image, map, map, map);
}

// Paints every pixel within `radius` of `centre` (i^2 + j^2 <= r^2) in `colour`; a radius below 1 paints the
// centre alone. Pixels outside the picture are skipped. Returns the number of pixels painted.
int paint_dab(QImage& image, QPoint centre, int radius, QColor colour);

// `image` turned clockwise (as seen on the screen) by `degrees`; a negative angle turns counter-clockwise.
// Quarter turns move every pixel exactly; other angles give the turned picture's bounding box, the corners
// white. The resolution is kept.
QImage turned(const QImage& image, double degrees);

// The print: a `size` picture, white, with the `crop` rectangle of `photo` stretched over the whole of it;
// the part of the crop outside the photo stays white. The photo's resolution is kept. The crop is in the
// photo's pixels and may fall between them (a photo decoded reduced): the part drawn starts and ends at the
// nearest whole pixels.
QImage draw_print(const QImage& photo, const QRectF& crop, QSize size);

} // namespace mergix::photos
