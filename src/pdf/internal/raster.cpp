// Pixel tests on rendered pages.
#include "pdf/document.h"

#include <algorithm>

namespace pdf {

bool is_gray(const Raster& raster, int tolerance) {
    for (std::size_t at = 0; at + 2 < raster.data.size(); at += 3) {
        const std::uint8_t r = raster.data[at], g = raster.data[at + 1], b = raster.data[at + 2];
        if (std::max({r, g, b}) - std::min({r, g, b}) > tolerance)
            return false;
    }
    return true;
}

} // namespace pdf
