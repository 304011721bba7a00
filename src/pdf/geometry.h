// Plain geometry values of the PDF engine. Lengths are points; the origin is the page's lower-left corner
// and y grows upward.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pdf {

struct Rect {
    double left = 0;
    double bottom = 0;
    double right = 0;
    double top = 0;

    double width() const { return right - left; }
    double height() const { return top - bottom; }
    // The same rectangle with left <= right and bottom <= top.
    Rect normalized() const {
        return {std::min(left, right), std::min(bottom, top), std::max(left, right), std::max(bottom, top)};
    }
    bool operator==(const Rect&) const = default;
};

struct Size {
    double w = 0;
    double h = 0;
    bool operator==(const Size&) const = default;
};

// An affine transformation in PDF's row-vector form: a point (x, y) maps to
// (a x + c y + e, b x + d y + f). `m * n` applies m first, then n (as PDF's "m cm" after "n cm" does not:
// concatenating `m cm` onto a current matrix C gives m * C).
struct Matrix {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double e = 0;
    double f = 0;

    Matrix operator*(const Matrix& n) const {
        return {a * n.a + b * n.c, a * n.b + b * n.d,       c * n.a + d * n.c,
                c * n.b + d * n.d, e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
    }
    double determinant() const { return a * d - b * c; }
    bool is_identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
    bool operator==(const Matrix&) const = default;
};

class Document;

// A rectangle of whole units, each value below 10000: the corner nearest the origin, the width and the
// height.
struct WholeRect {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    bool operator==(const WholeRect&) const = default;
};

// Rectangles in units of their own with their path as Document::fill_rect_path writes it, made once, on any
// thread, and filled under any matrix: a bar code's modules encoded away from the thread that draws them.
class RectPath {
public:
    RectPath() = default;
    explicit RectPath(std::vector<Rect> rects);
    // The path of `rects` in place of this one's, in the memory this one holds where it suffices.
    void assign(std::span<const Rect> rects);
    // The same for rectangles of whole units (values of 10000 and more are refused as not finite): the
    // path is the one of the same rectangles given as Rect, byte for byte, written in a fraction of the
    // time.
    void assign(std::span<const WholeRect> rects);

    // Rectangles of whole units below 10000 written one at a time straight into the path, in place of this
    // one's: room for `most` of them from the pointer returned, each written by put_whole_rect
    // (pdf/rect_text.h) and moving the pointer on, and the path ended at the last one, `count` in all. The
    // path is the one of the same rectangles given to assign, byte for byte.
    char* begin_whole(std::size_t most);
    void end_whole(const char* end, std::size_t count);

    // The rectangles, in the order given.
    std::vector<Rect> rects() const;
    bool empty() const { return count_ == 0; }
    // The memory the path holds.
    std::size_t bytes() const {
        return rects_.capacity() * sizeof(Rect) + whole_.capacity() * sizeof(WholeRect) + path_.capacity();
    }

private:
    friend class Document;
    void build();
    char* room(std::size_t most);
    std::vector<Rect> rects_;      // as given as Rect
    std::vector<WholeRect> whole_; // as given as WholeRect
    std::string path_;             // "x y w h re" per rectangle in its first path_size_ bytes
    std::size_t path_size_ = 0;
    std::size_t count_ = 0; // the rectangles
    bool finite_ = true;
};

} // namespace pdf
