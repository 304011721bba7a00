/*
 * Builds 256-entry level tables and works on QImages with them: a tonal change is computed once
 * per level, then looked up for each pixel's red, green and blue. apply_maps and paint_dab change
 * the image they are given, while turned and draw_print leave theirs alone and return a new one.
 * The functions share no state, so the caller decides the order, and tones laid on after a dab
 * would also change the dab's colour.
 */
#include "photos/photo_picture.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace mergix::photos {

// Levels pushed past an end merge there: with b = 100, levels 155 to 255 all become 255, so a
// later map of -100 can't bring them back.
level_map brightness_map(int b) {
    level_map m{};
    for (int i = 0; i < 256; ++i) {
        m[size_t(i)] = std::clamp(i + b, 0, 255);
    }
    return m;
}

level_map offset_map(int offset) {
    return brightness_map(offset);
}

// Level 128 is the fixed point. c = 0 gives f = 1 and changes nothing, c = -255 gives f = 0 and
// turns every level into 128, and c = 255 gives f = 129.5, which sends 127 to 0 and 129 to 255. c
// must stay below 259, where the divisor becomes 0.
level_map contrast_map(int c) {
    const double f = (259.0 * (c + 255)) / (255.0 * (259 - c));
    level_map m{};
    for (int i = 0; i < 256; ++i) {
        const double v = std::trunc((i - 128) * f + 128);
        m[size_t(i)] = int(std::clamp(v, 0.0, 255.0));
    }
    return m;
}

level_map invert_map() {
    level_map m{};
    for (int i = 0; i < 256; ++i) {
        m[size_t(i)] = 255 - i;
    }
    return m;
}

// The loop reads each line as 32-bit QRgb values, so other formats are converted first, and the
// caller's image may come back in a new format. scanLine detaches the image, so copies that share
// its pixels keep their old ones.
void apply_maps(QImage& image, const level_map& red, const level_map& green, const level_map& blue) {
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) {
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] =
                qRgba(red[size_t(qRed(p))], green[size_t(qGreen(p))], blue[size_t(qBlue(p))], qAlpha(p));
        }
    }
}

int paint_dab(QImage& image, QPoint centre, int radius, QColor colour) {
    const QRgb rgb = colour.rgb();
    int painted = 0;
    const auto put = [&](int x, int y) {
        if (image.rect().contains(x, y)) {
            image.setPixel(x, y, rgb);
            ++painted;
        }
    };
    if (radius < 1) {
        put(centre.x(), centre.y());
        return painted;
    }
    for (int i = -radius; i <= radius; ++i) {
        // Half the height of the disc's column i: with radius 5, column 3 reaches 4 pixels up and
        // down and column 5 reaches 0. The products are taken as double, so a large radius doesn't
        // overflow an int.
        const int reach = int(std::trunc(std::sqrt(double(radius) * radius - double(i) * i)));
        for (int j = -reach; j <= reach; ++j) {
            put(centre.x() + i, centre.y() + j);
        }
    }
    return painted;
}

QImage turned(const QImage& image, double degrees) {
    double a = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its argument, so -90 stays -90 and becomes 270 here, where the
    // quarter-turn test recognises it.
    if (a < 0) {
        a += 360.0;
    }
    const int dpmx = image.dotsPerMeterX();
    const int dpmy = image.dotsPerMeterY();
    QImage out;
    if (a == 0 || a == 90 || a == 180 || a == 270) {
        // Qt moves the pixels of a quarter turn without resampling.
        out = a == 0 ? image.copy() : image.transformed(QTransform().rotate(a));
    } else {
        const QTransform turn = QTransform().rotate(a);
        // Only the size of the box is used, since the photo is drawn around the centre of the new
        // picture. A 100 x 100 photo turned by 45 degrees needs 142 x 142. If that picture can't
        // be allocated, a null image is returned, which the caller has to test.
        const QRect box = turn.mapRect(QRectF(image.rect())).toAlignedRect();
        out = QImage(box.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(out.width() / 2.0, out.height() / 2.0);
        painter.rotate(a);
        painter.drawImage(QPointF(-image.width() / 2.0, -image.height() / 2.0), image);
    }
    // A quarter turn swaps the axes, so the horizontal and vertical resolutions change places with
    // them.
    if (!(a == 90 || a == 270)) {
        out.setDotsPerMeterX(dpmx);
        out.setDotsPerMeterY(dpmy);
    } else {
        out.setDotsPerMeterX(dpmy);
        out.setDotsPerMeterY(dpmx);
    }
    return out;
}

QImage draw_print(const QImage& photo, const QRectF& crop, QSize size) {
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    out.setDotsPerMeterX(photo.dotsPerMeterX());
    out.setDotsPerMeterY(photo.dotsPerMeterY());
    const QRectF on_photo = crop.intersected(QRectF(photo.rect()));
    // Leaves the print white when the crop misses the photo, and keeps the divisions by the crop's
    // size below from dividing by 0.
    if (on_photo.isEmpty() || crop.isEmpty()) {
        return out;
    }
    // Whole pixels of the photo: a crop in the pixels of a photo decoded reduced may fall between them.
    const int part_left = int(std::lround(on_photo.left()));
    const int part_top = int(std::lround(on_photo.top()));
    // Both edges are rounded, not the width, so the part can't run past the photo: edges 0.4 and
    // 10.4 give pixels 0 to 9, ten in all.
    const QRect part(part_left, part_top, int(std::lround(on_photo.right())) - part_left,
                     int(std::lround(on_photo.bottom())) - part_top);
    if (part.isEmpty()) {
        return out;
    }
    const double sx = double(size.width()) / crop.width();
    const double sy = double(size.height()) / crop.height();
    // Places the part by its distance from the crop's corner. With a crop 100 wide starting at -10
    // and a print 200 wide, sx is 2 and the photo starts at 20, after a white strip.
    const int left = int(std::lround((part.left() - crop.left()) * sx));
    const int top = int(std::lround((part.top() - crop.top()) * sy));
    const int right = int(std::lround((part.left() + part.width() - crop.left()) * sx));
    const int bottom = int(std::lround((part.top() + part.height() - crop.top()) * sy));
    // At least one pixel each way, because scaling to a size of 0 gives a null image and a very
    // thin part would vanish.
    const QSize target(std::max(1, right - left), std::max(1, bottom - top));
    // The part is read in place, without a copy of the photo's pixels.
    const QImage source = photo.format() == QImage::Format_RGB32 || photo.format() == QImage::Format_ARGB32
                              ? QImage(photo.constScanLine(part.top()) + part.left() * 4, part.width(),
                                       part.height(), photo.bytesPerLine(), photo.format())
                              : photo.copy(part);
    const QImage scaled = source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&out);
    painter.drawImage(left, top, scaled);
    return out;
}

} // namespace mergix::photos
