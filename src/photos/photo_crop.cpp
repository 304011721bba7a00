/*
 * Computes a photo's crop, the preview card's shape and the print's pixel size by arithmetic
 * alone, without touching a picture. crop_rect settles the crop's size first, then its place from
 * anchor and offsets, and last the limits, since each step needs the one before.
 */
#include "photos/photo_crop.h"

#include "base/units.h"

#include <algorithm>
#include <cmath>

namespace mergix::photos {

QRect crop_rect(const crop_settings& s) {
    const long long W = s.photo.width();
    const long long H = s.photo.height();
    if (W < 1 || H < 1) {
        return {};
    }
    const double cw = std::max(1, s.card.width());
    const double ch = std::max(1, s.card.height());
    // Zoom 100 gives a factor of 2 and half the sides; the floor of -99 gives 0.01, which keeps
    // the divisions below away from zero.
    const double f = 1.0 + std::max(s.zoom, min_zoom) / 100.0;
    const double rp = double(H) / double(W);
    const double ro = double(s.print_height) / double(s.print_width);
    // Automatic mode fits by height when the print is relatively at least as tall as the photo.
    const bool by_height = (ro >= rp && s.mode == fit_mode::automatic) || s.mode == fit_mode::height;
    long long cpw = 0;
    long long cph = 0;
    // A 4000 x 3000 photo with a 200 x 250 card, a 20 x 25 print and no zoom: 1.25 is above 0.75,
    // so the height is kept at 3000 and the width is 3000 / 250 x 200 = 2400. Centred, its left
    // edge is at 800.
    if (by_height) {
        cph = static_cast<long long>(std::trunc(double(H) / f));
        cpw = static_cast<long long>(std::trunc(double(H) / ch * cw / f));
    } else {
        cpw = static_cast<long long>(std::trunc(double(W) / f));
        cph = static_cast<long long>(std::trunc(double(W) / cw * ch / f));
    }
    cpw = std::max(1LL, cpw);
    cph = std::max(1LL, cph);
    long long cpl = 0;
    switch (s.column) {
    case 1:
        cpl = -s.hor;
        break;
    case 3:
        cpl = W - cpw - s.hor;
        break;
    default:
        cpl = static_cast<long long>(std::trunc(double(W - cpw) / 2.0 - s.hor));
        break;
    }
    // Right limit first, left limit last: a crop wider than the photo ends up starting at 0.
    if (W < cpl + cpw) {
        cpl = W - cpw;
    }
    if (cpl < 0) {
        cpl = 0;
    }
    long long cpt = 0;
    switch (s.row) {
    case 1:
        cpt = s.ver;
        break;
    case 3:
        cpt = H - cph + s.ver;
        break;
    default:
        cpt = static_cast<long long>(std::trunc(s.ver + double(H - cph) / 2.0));
        break;
    }
    // The vertical limits run in the opposite order: a crop taller than the photo ends at its bottom edge.
    if (cpt < 0) {
        cpt = 0;
    }
    if (H < cpt + cph) {
        cpt = H - cph;
    }
    return QRect(int(cpl), int(cpt), int(cpw), int(cph));
}

result<QSize> card_size(int width, int height) {
    if (width < 1 || height < 1) {
        return failure(QStringLiteral("Width and height must be at least 1 mm."));
    }
    const double r = double(width) / double(height);
    // 0.8 is 200 / 250. A 300 x 200 print has 1.5 and gets a card of 200 x 133.
    if (r > 0.8) {
        return QSize(200, std::max(1, int(std::trunc(200.0 / width * height))));
    }
    return QSize(std::max(1, int(std::trunc(250.0 / height * width))), 250);
}

int position_limit(int pixels) {
    return int(std::trunc(pixels / 2.0));
}

result<QSize> output_size(double width_mm, double height_mm, int resolution) {
    if (resolution < 1 || resolution > 65535) {
        return failure(QStringLiteral("Resolution must be between 1 and 65535 dpi."));
    }
    const double w = std::trunc(width_mm / 25.4 * resolution);
    const double h = std::trunc(height_mm / 25.4 * resolution);
    // Negated so that a NaN is refused as well.
    if (!(w >= 1 && h >= 1)) {
        return failure(
            QStringLiteral("The print size is less than one pixel: enter a larger width, height or "
                           "resolution."));
    }
    if (w > max_output_side || h > max_output_side) {
        return failure(QStringLiteral("The print is larger than %1 pixels on a side: enter a smaller size or "
                                      "resolution.")
                           .arg(max_output_side));
    }
    return QSize(int(w), int(h));
}

QString print_size_text(const QString& text) {
    const QString end = text.right(2).toLower();
    if (text.size() < 2 ||
        (end != QLatin1String("in") && end != QLatin1String("cm") && end != QLatin1String("mm"))) {
        return text;
    }
    return parse_measure_dec(text, 2, QStringLiteral("mm"));
}

} // namespace mergix::photos
