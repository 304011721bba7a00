// Rendered page pictures.
//
// A Raster is a plain picture of width x height pixels, 8-bit R, G, B each, stored row by row from the top
// (origin top-left, y downward). The engine's renderer makes them; the user interface turns them into
// images, and tools look at their pixels (colour picking, the grey test).
#pragma once

#include <cstdint>
#include <vector>

namespace pdf {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

struct Raster {
    int width = 0;
    int height = 0;
    // width * height * 3 bytes: R, G, B of each pixel, rows top to bottom, no padding.
    std::vector<std::uint8_t> data;

    // The pixel at column x, row y (0, 0 is the top-left pixel). Outside the picture: black.
    Rgb pixel(int x, int y) const;
};

// True when every pixel is grey: max(R, G, B) - min(R, G, B) <= tolerance. An empty raster is grey.
bool is_gray(const Raster& raster, int tolerance);

} // namespace pdf
