// Pixel tests on rendered pages.
#include "pdf/document.h"

#include <algorithm>

namespace pdf {

// Tests the spread between a pixel's highest and lowest channel: 35, 31, 32 spreads 4, so it
// passes at tolerance 4, not 3.
bool is_gray(const Raster& raster, int tolerance) {
    for (int y = 0; y < raster.height; ++y) {
        for (int x = 0; x < raster.width; ++x) {
            const Rgb p = raster.pixel(x, y);
            if (std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > tolerance)
                return false;
        }
    }
    return true;
}

} // namespace pdf
