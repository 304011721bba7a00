// Plain geometry values of the PDF engine. Lengths are points; the origin is the page's lower-left corner
// and y grows upward.
#pragma once

namespace pdf {

struct Rect {
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;

    double width() const { return right - left; }
    double height() const { return top - bottom; }
    bool operator==(const Rect&) const = default;
};

struct Size {
    double w = 0;
    double h = 0;
    bool operator==(const Size&) const = default;
};

} // namespace pdf
