/*
 * Looks up single pixels and tests for grey in the packed RGB bytes.
 */
#include "pdf/raster.h"

#include <algorithm>
#include <cstddef>

namespace pdf {

Rgb Raster::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {};
    // Widened before multiplying, so a large picture does not overflow int. With width 4, pixel
    // (1, 2) starts at (2 * 4 + 1) * 3 = 27.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
    if (at + 2 >= data.size())
        return {};
    return {data[at], data[at + 1], data[at + 2]};
}

bool is_gray(const Raster& raster, int tolerance) {
    for (std::size_t at = 0; at + 2 < raster.data.size(); at += 3) {
        const std::uint8_t r = raster.data[at], g = raster.data[at + 1], b = raster.data[at + 2];
        if (std::max({r, g, b}) - std::min({r, g, b}) > tolerance)
            return false;
    }
    return true;
}

} // namespace pdf
