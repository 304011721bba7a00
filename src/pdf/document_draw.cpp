// Paths, shapes, clipping, graphics state, transformations, colour, extended graphics states and shadings.
#include "pdf/internal/engine.h"
#include "pdf/rect_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace pdf {

using internal::all_writable;
using internal::append_matrix;
using internal::append_number;
using internal::append_numbers;
using internal::Engine;
using internal::pdf_number;

namespace {

Status bad_number() {
    return Status(Code::invalid_argument, "number out of range");
}

// The check before a drawing call: every number finite, then a page that can be drawn on.
Status drawable_with(const Engine& e, std::initializer_list<double> values) {
    if (!all_writable(values)) {
        return bad_number();
    }
    return e.drawable();
}

// This range is what makes paints[mode] a valid index in paint and clip_path. A mode added to the
// table needs the upper bound raised with it.
bool valid_mode(int mode) {
    return mode >= 0 && mode <= 11;
}

// The same for a shape call, whose paint mode is checked between the numbers and the page.
Status shape_drawable_with(const Engine& e, std::initializer_list<double> values, int mode) {
    // The arguments are checked before the page, so a bad number or mode is reported as such even
    // when there is nothing to draw on. Shape calls can then build their path knowing that no
    // later step will refuse the mode.
    if (!all_writable(values)) {
        return bad_number();
    }
    if (!valid_mode(mode)) {
        return Status(Code::invalid_argument, "fill mode " + std::to_string(mode));
    }
    return e.drawable();
}

std::string point(double x, double y) {
    std::string text;
    append_numbers(text, {x, y});
    return text;
}

// Writes the six matrix values in operand order, without the "cm", so the caller adds the operator
// itself.
std::string matrix_text(const Matrix& m) {
    std::string text;
    append_matrix(text, m);
    return text;
}

// Returns nothing for a matrix that cannot be undone, which apply_shading turns into an error. For
// {2, 0, 0, 4, 10, 20} the determinant is 8 and the result is {0.5, 0, 0, 0.25, -5, -5}: the point
// (10, 20) goes back to (0, 0).
std::optional<Matrix> inverse(const Matrix& m) {
    const double det = m.determinant();
    // The finite test catches a product that overflowed although each of the six values was
    // finite. Dividing by it would give zeros or NaN instead of an inverse.
    if (det == 0 || !std::isfinite(det)) {
        return std::nullopt;
    }
    return Matrix{m.d / det,
                  -m.b / det,
                  -m.c / det,
                  m.a / det,
                  (m.c * m.f - m.d * m.e) / det,
                  (m.b * m.e - m.a * m.f) / det};
}

// Painting by fill mode: the operators after a path, and when clipping the closing "h" and the operator after
// W / W*.
struct Paint {
    const char* op;
    bool clip_close;
    const char* clip_op;
};
// Indexed directly by the fill mode, so the order of the entries is part of the interface.
// Clipping splits the closing from the painting because W has to stand between the finished path
// and the painting operator: mode 4 is "s" when painting, but "h", then W, then "S" when clipping.
// Modes 10 and 11 paint nothing, and "n" ends the path for them.
constexpr Paint paints[] = {{"f", false, "f"},    {"S", false, "S"},  {"B", false, "B"},
                            {"h f", true, "f"},   {"s", true, "S"},   {"b", true, "B"},
                            {"h f*", true, "f*"}, {"b*", true, "B*"}, {"f*", false, "f*"},
                            {"B*", false, "B*"},  {"", false, "n"},   {"", true, "n"}};

// cos and sin of an angle in degrees, exact for multiples of 90.
std::pair<double, double> cos_sin(double degrees) {
    // fmod keeps the sign of its first argument, so turn lies between -360 and 360, both excluded,
    // and may be negative.
    const double turn = std::fmod(degrees, 360.0);
    if (std::fmod(turn, 90.0) == 0) {
        // Adding 4 before the second remainder brings negative quarters into the range of the
        // tables. For -90 degrees the quotient is -1, the index 3, and the result is cos 0 and sin
        // -1; 450 degrees becomes 90 and index 1.
        const int quarter = (static_cast<int>(turn / 90.0) % 4 + 4) % 4;
        static const double c[] = {1, 0, -1, 0};
        static const double s[] = {0, 1, 0, -1};
        return {c[quarter], s[quarter]};
    }
    const double radians = degrees * std::numbers::pi / 180.0;
    return {std::cos(radians), std::sin(radians)};
}

// Unpacks in the byte order of pack_cmyk, lowest byte first, so the text comes out as C M Y K.
// Each byte is scaled to 0...1: 0x000000FF gives 1 for cyan and 0 for the other three.
std::string packed_components(std::uint32_t packed) {
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) {
        if (shift) {
            text += ' ';
        }
        text += pdf_number(static_cast<double>((packed >> shift) & 0xFF) / 255.0);
    }
    return text;
}

// The flag is set but not reset here, so one flag can collect the outcome of several calls. NaN
// fails both comparisons and would be returned unchanged, which is why the callers test their
// numbers first.
double clamp01(double v, bool& clamped) {
    if (v < 0 || v > 1) {
        clamped = true;
        return std::clamp(v, 0.0, 1.0);
    }
    return v;
}

} // namespace

// Each part is limited to 0...255 before it is shifted, since a larger or negative value would
// spill into its neighbours' bytes. For example (255, 0, 128, 0) gives 0x008000FF, and 300 counts
// as 255.
std::uint32_t pack_cmyk(int c, int m, int y, int k) {
    auto part = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    return part(c) | part(m) << 8 | part(y) << 16 | part(k) << 24;
}

// An angle that is not a multiple of 90 becomes 0 rather than being rounded. The others are
// brought into 0...270: 450 gives 90, and -90 gives 270 because 360 is added before the second
// remainder.
int normalize_rotation(int rotation) {
    if (rotation % 90 != 0) {
        return 0;
    }
    return ((rotation % 360) + 360) % 360;
}

namespace internal {

void Engine::put_state(std::string_view ops) {
    // Allowed both inside and outside a text object, so an open one stays open.
    doc->page->content += ops;
}

// Turns a public handle into a position in one of the document's lists, or -1 when there is no
// document or the handle lies outside that list. With a base of 100 and three entries, 100 to 102
// are accepted and become 0 to 2. The list's size is passed in because the same numbering is used
// for colour spaces, graphics states and shadings, so the kind of a handle is not checked here.
int Engine::index_of(int id, std::size_t size) const {
    if (!doc || id < doc->handle_base) {
        return -1;
    }
    const int index = id - doc->handle_base;
    return index < static_cast<int>(size) ? index : -1;
}

} // namespace internal

// ---- Paths
// --------------------------------------------------------------------------------------------------

namespace {

// Begins a subpath. px and py follow the current point, while sx and sy remember where the subpath
// began, so that close_subpath can return there. Path text is collected in page.path and reaches
// the page content only when it is painted or used for clipping.
void start(internal::PageState& page, double x, double y) {
    append_numbers(page.path, {x, y});
    page.path += " m\n";
    page.has_point = true;
    page.px = page.sx = x;
    page.py = page.sy = y;
}

// Expects a current point; callers test has_point first or have just begun a subpath. Only px and
// py move, the start of the subpath stays.
void to(internal::PageState& page, double x, double y) {
    append_numbers(page.path, {x, y});
    page.path += " l\n";
    page.px = x;
    page.py = y;
}

void curve(internal::PageState& page, double x1, double y1, double x2, double y2, double x3, double y3) {
    append_numbers(page.path, {x1, y1, x2, y2, x3, y3});
    page.path += " c\n";
    page.px = x3;
    page.py = y3;
}

// After "h" the current point is the start of the subpath, in PDF as in px and py. A line or arc
// added next goes on from there, and has_point stays true.
void close_subpath(internal::PageState& page) {
    page.path += "h\n";
    page.px = page.sx;
    page.py = page.sy;
}

// Appends an elliptical arc; joined to the current point by a line, or started there without one.
void add_arc(internal::PageState& page, double cx, double cy, double rx, double ry, double start_deg,
             double sweep_deg) {
    // More than one turn adds nothing to the outline, so the sweep is cut to a single turn in its
    // own direction: 0 to 800 is drawn as 0 to 360.
    if (std::abs(sweep_deg) >= 360) {
        sweep_deg = sweep_deg > 0 ? 360 : -360;
    }
    auto [c0, s0] = cos_sin(start_deg);
    const double x0 = cx + rx * c0;
    const double y0 = cy + ry * s0;
    // The tolerance absorbs rounding in the computed start point. In round_rect each corner begins
    // where the side before it ended, and an exact comparison could add a tiny extra line there.
    if (!page.has_point) {
        start(page, x0, y0);
    } else if (std::abs(page.px - x0) > 1e-9 || std::abs(page.py - y0) > 1e-9) {
        to(page, x0, y0);
    }
    // A cubic curve follows an ellipse closely only over a short angle, so each piece covers at
    // most about 90 degrees: a sweep of 100 becomes two pieces of 50. Subtracting 1e-9 stops a
    // sweep that rounding left just above 90 from getting a second piece.
    const int segments = static_cast<int>(std::ceil(std::abs(sweep_deg) / 90.0 - 1e-9));
    // A sweep of 0 has no segments; the test avoids a division by zero, and only the start point
    // is added to the path.
    const double step = segments ? sweep_deg / segments : 0;
    // Length of the control arms relative to the radius, about 0.5523 for a 90 degree piece. A
    // negative step gives a negative k, which turns the arms round, so the same formula serves
    // clockwise arcs.
    const double k = 4.0 / 3.0 * std::tan(step * std::numbers::pi / 180.0 / 4.0);
    double a = start_deg;
    for (int i = 0; i < segments; ++i) {
        // The last piece ends at the exact end angle instead of a sum of steps. Rounding errors
        // therefore do not add up, and a full circle made of right angles returns to its start
        // through the exact values of cos_sin.
        const double b = (i + 1 == segments) ? start_deg + sweep_deg : a + step;
        auto [ca, sa] = cos_sin(a);
        auto [cb, sb] = cos_sin(b);
        curve(page, cx + rx * ca - k * rx * sa, cy + ry * sa + k * ry * ca, cx + rx * cb + k * rx * sb,
              cy + ry * sb - k * ry * cb, cx + rx * cb, cy + ry * sb);
        a = b;
    }
}

} // namespace

namespace internal {

// Paints the current path of a shape or of stroke_path by `mode`; 10 and 11 leave it in place.
static void paint(Engine& e, int mode) {
    PageState& page = *e.doc->page;
    if (mode == fill_mode::none || mode == fill_mode::close) {
        close_subpath(page);
        return;
    }
    // An open text object has to end first, because path operators are not allowed inside one.
    e.close_text();
    std::string& content = page.content;
    // The whole collected path is written together with its painting operator. PDF does not allow
    // general state operators between the two, so a colour set while the path was being built is
    // already in the content, ahead of it. Subpaths left by earlier calls are painted along with
    // the newest shape.
    content += page.path;
    content += paints[mode].op;
    content += '\n';
    page.path.clear();
    page.has_point = false;
}

// A curve with one given control point: "y" takes it as the first one (the second is the end point), "v" as
// the second one (the first is the current point). Without a current point the curve starts at it.
static Status short_curve(Engine& e, double xc, double yc, double x3, double y3, char op) {
    if (Status s = drawable_with(e, {xc, yc, x3, y3}); !s) {
        return s;
    }
    PageState& page = *e.doc->page;
    // Both operators need a current point. After this start the given control point and the
    // current point coincide, so 'y' and 'v' have a defined beginning.
    if (!page.has_point) {
        start(page, xc, yc);
    }
    append_numbers(page.path, {xc, yc, x3, y3});
    page.path += ' ';
    page.path += op;
    page.path += '\n';
    page.px = x3;
    page.py = y3;
    return {};
}

} // namespace internal

Status Document::move_to(double x, double y) {
    if (Status s = drawable_with(*engine_, {x, y}); !s) {
        return s;
    }
    start(*engine_->doc->page, x, y);
    return {};
}

Status Document::line_to(double x, double y) {
    if (Status s = drawable_with(*engine_, {x, y}); !s) {
        return s;
    }
    // Without a current point the first line_to only places one, so a polyline can be drawn with
    // line_to alone: (0, 0), (5, 0), (5, 5) gives one "m" and two "l".
    auto& page = *engine_->doc->page;
    if (!page.has_point) {
        start(page, x, y);
    } else {
        to(page, x, y);
    }
    return {};
}

Status Document::curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
    if (Status s = drawable_with(*engine_, {x1, y1, x2, y2, x3, y3}); !s) {
        return s;
    }
    auto& page = *engine_->doc->page;
    // The missing start point is taken from the first control point, so the curve leaves its start
    // towards the second one.
    if (!page.has_point) {
        start(page, x1, y1);
    }
    curve(page, x1, y1, x2, y2, x3, y3);
    return {};
}

Status Document::curve_to_first(double x1, double y1, double x3, double y3) {
    return internal::short_curve(*engine_, x1, y1, x3, y3, 'y');
}

Status Document::curve_to_second(double x2, double y2, double x3, double y3) {
    return internal::short_curve(*engine_, x2, y2, x3, y3, 'v');
}

Status Document::arc(double cx, double cy, double width, double height, double start_angle,
                     double end_angle) {
    if (Status s = drawable_with(*engine_, {cx, cy, width, height, start_angle, end_angle}); !s) {
        return s;
    }
    // Width and height are full diameters, while add_arc takes radii. The sign of the angle
    // difference gives the direction: 0 to 90 runs counter-clockwise, 90 to 0 clockwise. Nothing
    // is painted until stroke_path or another painting call.
    add_arc(*engine_->doc->page, cx, cy, width / 2, height / 2, start_angle, end_angle - start_angle);
    return {};
}

Status Document::rectangle(double x, double y, double width, double height, int mode) {
    if (Status s = shape_drawable_with(*engine_, {x, y, width, height}, mode); !s) {
        return s;
    }
    auto& page = *engine_->doc->page;
    append_numbers(page.path, {x, y, width, height});
    page.path += " re\n";
    page.has_point = true;
    // "re" leaves the current point at the corner it was given, and these fields must agree with
    // that for a line or arc that follows.
    page.px = page.sx = x;
    page.py = page.sy = y;
    if (mode == fill_mode::none || mode == fill_mode::close) {
        return {}; // a rectangle is closed already
    }
    internal::paint(*engine_, mode);
    return {};
}

namespace {

// The digits of a whole number below 10000, as most rectangles of bar code modules have for every value.
char* put_small_whole(char* p, unsigned n) {
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    if (n < 10) {
        *p = static_cast<char>('0' + n);
        return p + 1;
    }
    if (n < 100) {
        std::memcpy(p, pairs + 2 * n, 2);
        return p + 2;
    }
    if (n < 1000) {
        *p = static_cast<char>('0' + n / 100);
        std::memcpy(p + 1, pairs + 2 * (n % 100), 2);
        return p + 3;
    }
    std::memcpy(p, pairs + 2 * (n / 100), 2);
    std::memcpy(p + 2, pairs + 2 * (n % 100), 2);
    return p + 4;
}

bool small_whole(double v) {
    // The range is tested before the conversion because turning a negative, huge or NaN value into
    // unsigned is undefined. 12 passes, 12.5 does not since it comes back as 12.
    return v >= 0 && v < 10000 && v == static_cast<double>(static_cast<unsigned>(v));
}

} // namespace

RectPath::RectPath(std::vector<Rect> rects) : rects_(std::move(rects)) {
    build();
}

void RectPath::assign(std::span<const Rect> rects) {
    // The whole-number copy must go, or a later rects() on an empty or replaced list could still
    // find the old one.
    whole_.clear();
    rects_.assign(rects.begin(), rects.end());
    build();
}

void RectPath::assign(std::span<const WholeRect> rects) {
    rects_.clear();
    whole_.assign(rects.begin(), rects.end());
    // room() must come before the writing loop: it makes the buffer large enough for every
    // rectangle, so p stays valid throughout. It also sets finite_ back to true after an earlier
    // refusal.
    char* p = room(whole_.size());
    count_ = whole_.size();
    for (const WholeRect& r : whole_) {
        // put_small_whole copes with four digits at most, and the buffer is sized for that. A
        // single larger value refuses the whole list: finite_ turns false, no path text counts,
        // and fill_rect_path then reports an error.
        if (r.x >= 10000 || r.y >= 10000 || r.width >= 10000 || r.height >= 10000) {
            finite_ = false;
            path_size_ = 0;
            return;
        }
        p = put_whole_rect(p, r.x, r.y, r.width, r.height);
    }
    end_whole(p, whole_.size());
}

// Starts writing by a caller that places the rectangles itself. The pointer is good for at most
// `most` rectangles and until the path is next resized or rebuilt; end_whole has to follow, since
// the size and count keep their earlier values until then.
char* RectPath::begin_whole(std::size_t most) {
    whole_.clear(); // read back from the path when asked for
    return room(most);
}

char* RectPath::room(std::size_t most) {
    rects_.clear();
    finite_ = true;
    // Each rectangle takes at most four numbers of four digits, their blanks and "re\n", and eight bytes
    // past its end are written over. The string only grows, so that text is not cleared before it is
    // written.
    constexpr std::size_t longest = 4 * 5 + 3;
    // 23 bytes for each rectangle plus the 8 spare ones: two rectangles need 54. Because the
    // string may be longer than its text, path_size_ and not path_.size() tells where the path
    // ends.
    const std::size_t room = most * longest + 8;
    if (path_.size() < room) {
        path_.resize(room);
    }
    return path_.data();
}

char* rect_text::put_long_rect(char* p, unsigned x, unsigned y, unsigned width, unsigned height) {
    for (const unsigned v : {x, y, width, height}) {
        p = put_small_whole(p, v);
        *p++ = ' ';
    }
    // Copies four bytes, the terminating zero included, but counts only three. The next rectangle
    // overwrites the extra byte, and after the last one it falls into the spare bytes that room()
    // adds.
    std::memcpy(p, "re\n", 4);
    return p + 3;
}

// The end pointer must come from writing into this object's own buffer, as the size is its
// distance from the start. Only now do the new text and count become visible to rects() and
// fill_rect_path.
void RectPath::end_whole(const char* end, std::size_t count) {
    path_size_ = static_cast<std::size_t>(end - path_.data());
    count_ = count;
}

std::vector<Rect> RectPath::rects() const {
    // The source list is returned when there is one. Otherwise the rectangles come from the
    // whole-number copy or, if begin_whole dropped that, from the path text.
    if (!rects_.empty() || count_ == 0) {
        return rects_;
    }
    std::vector<Rect> out;
    out.reserve(count_);
    const auto add = [&out](unsigned x, unsigned y, unsigned w, unsigned h) {
        // The path holds width and height while Rect holds edges, so the size is added back to the
        // corner.
        out.push_back({double(x), double(y), double(x + w), double(y + h)});
    };
    if (!whole_.empty()) {
        for (const WholeRect& r : whole_) {
            add(r.x, r.y, r.width, r.height);
        }
        return out;
    }
    // Written one at a time: the path's own numbers, four whole ones and "re" to a line.
    unsigned v[4] = {};
    int n = 0;
    for (std::size_t i = 0; i < path_size_; ++i) {
        // For "10 20 3 4 re" the digits build up 10, 20, 3 and 4, and the first three blanks move
        // on to the next number. The blank after the fourth is ignored because n is already 3, as
        // are the letters, and the line end stores the edges 10, 20, 13, 24.
        const char c = path_[i];
        if (c >= '0' && c <= '9') {
            v[n] = v[n] * 10 + static_cast<unsigned>(c - '0');
        } else if (c == ' ' && n < 3) {
            ++n;
        } else if (c == '\n') {
            add(v[0], v[1], v[2], v[3]);
            v[0] = v[1] = v[2] = v[3] = 0;
            n = 0;
        }
    }
    return out;
}

void RectPath::build() {
    finite_ = true;
    count_ = rects_.size();
    path_.clear();
    path_size_ = 0;
    path_.reserve(rects_.size() * 16);
    // The operators are written into a block here and handed on to the path a block at a time.
    constexpr std::size_t line_room = 4 * internal::put_number_room + 4;
    char block[4096];
    char* p = block;
    for (const Rect& r : rects_) {
        // The block is emptied while there is still room for one rectangle at its longest, so
        // nothing inside the loop needs a check of its own.
        if (p + line_room > block + sizeof block) {
            path_.append(block, static_cast<std::size_t>(p - block));
            p = block;
        }
        // "re" takes a corner and a size, so the edges are turned into differences: left 10 and
        // right 13 give a width of 3. Edges in reverse order give a negative size, which goes to
        // put_number instead of the short form.
        const double v[4] = {r.left, r.bottom, r.right - r.left, r.top - r.bottom};
        // The quick test comes first and needs no check for finite corners: an infinite or NaN
        // corner cannot produce four small whole values.
        if (small_whole(v[0]) && small_whole(v[1]) && small_whole(v[2]) && small_whole(v[3])) {
            for (const double x : v) {
                p = put_small_whole(p, static_cast<unsigned>(x));
                *p++ = ' ';
            }
        } else if (!all_writable({r.left, r.bottom, r.right, r.top})) {
            // One bad corner discards the path as a whole, including blocks already appended.
            // path_size_ is still 0 from the beginning, and finite_ tells fill_rect_path to refuse
            // the object.
            finite_ = false;
            path_.clear();
            return;
        } else {
            // Writable corners keep every value, a width or height too, within put_number's range.
            static_assert(2 * internal::max_writable < internal::put_number_limit);
            for (const double x : v) {
                p = internal::put_number(p, x);
                *p++ = ' ';
            }
        }
        std::memcpy(p, "re\n", 3);
        p += 3;
    }
    path_.append(block, static_cast<std::size_t>(p - block));
    path_size_ = path_.size();
}

Status Document::fill_rects(const Matrix& to_page, std::span<const Rect> rects) {
    // Builds the path text for a single use. For rectangles drawn repeatedly, a RectPath that is
    // kept and passed to fill_rect_path saves formatting them again.
    return fill_rect_path(to_page, RectPath(std::vector<Rect>(rects.begin(), rects.end())));
}

Status Document::fill_rect_path(const Matrix& to_page, const RectPath& rects) {
    const Matrix& m = to_page;
    if (Status s = drawable_with(*engine_, {m.a, m.b, m.c, m.d, m.e, m.f}); !s) {
        return s;
    }
    if (m.determinant() == 0) {
        return Status(Code::invalid_argument, "singular matrix");
    }
    // Tested before the empty case, so a refused list, whose path holds no text, is reported as an
    // error and does not pass for a list with nothing to draw.
    if (!rects.finite_) {
        return bad_number();
    }
    if (rects.empty()) {
        return {};
    }
    engine_->close_text();
    std::string& ops = engine_->doc->page->content;
    // Symbols of one size at one place on their cards are placed by the same matrix: its text is kept.
    thread_local Matrix last_matrix;
    thread_local std::string last_matrix_text;
    // An empty text marks the first use on this thread. After that the text starts with "q", so it
    // is reused exactly when the matrix is equal.
    if (last_matrix_text.empty() || !(m == last_matrix)) {
        last_matrix_text = "q\n";
        append_matrix(last_matrix_text, m);
        last_matrix_text += " cm\n";
        last_matrix = m;
    }
    ops += last_matrix_text;
    // Only the first path_size_ bytes belong to the path; the string may hold older text behind
    // them. The q before and the Q after confine the matrix to these rectangles, so the page's own
    // record of the transformation needs no change. A path being collected in page.path is
    // untouched.
    ops.append(rects.path_, 0, rects.path_size_);
    ops += "f\nQ\n";
    return {};
}

Status Document::round_rect(double x, double y, double width, double height, double r, int mode) {
    if (Status s = shape_drawable_with(*engine_, {x, y, width, height, r}, mode); !s) {
        return s;
    }
    // The radius is limited to half the shorter side so that opposite corners cannot overlap: 10
    // by 4 with radius 5 is drawn with radius 2. A size of 0 or a radius not above 0 falls back to
    // the plain rectangle.
    r = std::min(r, std::min(std::abs(width), std::abs(height)) / 2);
    if (r <= 0) {
        return rectangle(x, y, width, height, mode);
    }
    auto& page = *engine_->doc->page;
    // Normalised corners so that the outline runs counter-clockwise.
    const double l = std::min(x, x + width), rgt = std::max(x, x + width);
    const double b = std::min(y, y + height), t = std::max(y, y + height);
    page.has_point = false;
    start(page, l + r, b);
    to(page, rgt - r, b);
    add_arc(page, rgt - r, b + r, r, r, 270, 90);
    to(page, rgt, t - r);
    add_arc(page, rgt - r, t - r, r, r, 0, 90);
    to(page, l + r, t);
    add_arc(page, l + r, t - r, r, r, 90, 90);
    to(page, l, b + r);
    add_arc(page, l + r, b + r, r, r, 180, 90);
    close_subpath(page);
    if (mode != fill_mode::none && mode != fill_mode::close) {
        internal::paint(*engine_, mode);
    }
    return {};
}

Status Document::circle(double cx, double cy, double r, int mode) {
    // A full turn starts and ends at the rightmost point, so the closing line of the chord has no
    // visible length and the outline is a circle of four curves.
    return chord(cx, cy, 2 * r, 2 * r, 0, 360, mode);
}

Status Document::chord(double cx, double cy, double width, double height, double start_angle,
                       double end_angle, int mode) {
    if (Status s = shape_drawable_with(*engine_, {cx, cy, width, height, start_angle, end_angle}, mode); !s) {
        return s;
    }
    auto& page = *engine_->doc->page;
    // Clearing the flag makes add_arc begin a new subpath; otherwise a line would join the shape
    // to the last point of an earlier path. Closing it then draws the straight edge from the end
    // of the arc back to its start.
    page.has_point = false;
    add_arc(page, cx, cy, width / 2, height / 2, start_angle, end_angle - start_angle);
    close_subpath(page);
    if (mode != fill_mode::none && mode != fill_mode::close) {
        internal::paint(*engine_, mode);
    }
    return {};
}

Status Document::stroke_path() {
    if (Status s = engine_->drawable(); !s) {
        return s;
    }
    // With nothing collected the call succeeds and writes nothing, as a painting operator without
    // a path would be meaningless.
    if (!engine_->doc->page->path.empty()) {
        internal::paint(*engine_, fill_mode::stroke_open);
    }
    return {};
}

Status Document::discard_path() {
    if (Status s = engine_->drawable(); !s) {
        return s;
    }
    auto& page = *engine_->doc->page;
    // The path has not reached the page content yet, so dropping the text here leaves no trace of
    // it on the page.
    page.path.clear();
    page.has_point = false;
    return {};
}

Status Document::clip_path(ClipRule rule, int mode) {
    if (!valid_mode(mode) || (rule != ClipRule::even_odd && rule != ClipRule::nonzero)) {
        return Status(Code::invalid_argument, "clip mode");
    }
    if (Status s = engine_->drawable(); !s) {
        return s;
    }
    auto& page = *engine_->doc->page;
    if (page.path.empty()) {
        return Status(Code::invalid_argument, "empty path");
    }
    const Paint& p = paints[mode];
    // The order is fixed by PDF: path, optional closing, clipping operator, painting operator.
    // Mode 4 with the even-odd rule ends in "h", "W*", "S"; mode 10 with the nonzero rule ends in
    // "W", "n" and clips without painting.
    std::string ops = std::move(page.path);
    if (p.clip_close) {
        ops += "h\n";
    }
    ops += rule == ClipRule::even_odd ? "W*\n" : "W\n";
    ops += p.clip_op;
    ops += '\n';
    // A string that was moved from holds an unspecified value, so it is cleared explicitly before
    // the next path is collected in it.
    page.path.clear();
    page.has_point = false;
    engine_->put(ops);
    return {};
}

// ---- Graphics state and transformation
// -------------------------------------------------------------------------

Status Document::save_graphic_state() {
    if (Status s = engine_->drawable(); !s) {
        return s;
    }
    auto& page = *engine_->doc->page;
    engine_->put("q\n");
    // The recorded state is stacked along with the "q". It includes the transformation and the
    // selected colour spaces, which later calls rely on to know what the content already says.
    page.stack.push_back(page.gs);
    return {};
}

Status Document::restore_graphic_state() {
    if (Status s = engine_->drawable(); !s) {
        return s;
    }
    auto& page = *engine_->doc->page;
    // Refuses a restore that has no matching save, so no unpaired "Q" is written.
    if (page.stack.empty()) {
        return Status(Code::stack_empty);
    }
    engine_->put("Q\n");
    // Without this copy the record would describe the state before the "Q". spot_color could then
    // take its colour space as still selected and leave out an operator that is needed.
    page.gs = page.stack.back();
    page.stack.pop_back();
    return {};
}

Status Document::translate(double x, double y) {
    if (Status s = drawable_with(*engine_, {x, y}); !s) {
        return s;
    }
    engine_->transform({1, 0, 0, 1, x, y});
    return {};
}

Status Document::rotate(double degrees, double ox, double oy) {
    if (Status s = drawable_with(*engine_, {degrees, ox, oy}); !s) {
        return s;
    }
    auto [c, s] = cos_sin(degrees);
    // The rotated axes get their origin at (ox, oy). For 90 degrees the matrix is {0, 1, -1, 0,
    // ox, oy}, with exact zeros thanks to cos_sin.
    engine_->transform({c, s, -s, c, ox, oy});
    return {};
}

Status Document::concat_matrix(double a, double b, double c, double d, double e, double f) {
    if (!all_writable({a, b, c, d, e, f})) {
        return bad_number();
    }
    // A singular matrix would flatten everything drawn after it and could not be undone, and
    // apply_shading needs the inverse of the page's transformation.
    if (a * d - b * c == 0) {
        return Status(Code::invalid_argument, "singular matrix");
    }
    if (Status s = engine_->drawable(); !s) {
        return s;
    }
    engine_->transform({a, b, c, d, e, f});
    return {};
}

Status Document::set_line_width(double width) {
    // NaN is not below 0, so the finite test is needed as well. A width of 0 is let through; PDF
    // takes it as the thinnest line the device can draw.
    if (!all_writable({width}) || width < 0) {
        return Status(Code::invalid_argument, "line width");
    }
    if (Status s = engine_->drawable(); !s) {
        return s;
    }
    std::string& ops = engine_->doc->page->content; // a state operator: inside a text object too
    append_number(ops, width);
    ops += " w\n";
    return {};
}

Status Document::set_line_dash(std::span<const double> dashes, double phase) {
    if (!all_writable({phase}) ||
        !std::all_of(dashes.begin(), dashes.end(), [](double v) { return all_writable({v}); })) {
        return bad_number();
    }
    const bool negative = std::any_of(dashes.begin(), dashes.end(), [](double v) { return v < 0; });
    const bool all_zero =
        !dashes.empty() && std::all_of(dashes.begin(), dashes.end(), [](double v) { return v == 0; });
    // A single zero is allowed, as in {0, 3}; only a pattern made entirely of zeros is refused,
    // because it would never advance along the line. An empty pattern means a solid line.
    if (negative || all_zero) {
        return Status(Code::invalid_argument, "dash pattern");
    }
    if (Status s = engine_->drawable(); !s) {
        return s;
    }
    std::string ops = "[";
    for (std::size_t i = 0; i < dashes.size(); ++i) {
        ops += (i ? " " : "") + pdf_number(dashes[i]);
    }
    // The phase has no meaning without a pattern, so a solid line is always written with phase 0.
    // Dashes {3, 1} with phase 2 give "[3 1] 2 d".
    ops += "] " + pdf_number(dashes.empty() ? 0 : phase) + " d\n";
    engine_->put_state(ops);
    return {};
}

Status Document::set_text_draw_mode(int mode) {
    if (mode < 0 || mode > 7) {
        return Status(Code::invalid_argument, "text draw mode " + std::to_string(mode));
    }
    if (Status s = engine_->drawable(); !s) {
        return s;
    }
    // One character is enough since the mode has a single digit. The array has no terminating
    // zero, so its length is passed along with it.
    const char ops[] = {static_cast<char>('0' + mode), ' ', 'T', 'r', '\n'};
    engine_->put_state(std::string_view(ops, sizeof ops));
    return {};
}

// ---- Colour
// ---------------------------------------------------------------------------------------------------

Status Document::set_color_space(int code) {
    if (code < 0 || code > 2) {
        return Status(Code::invalid_argument, "colour space " + std::to_string(code));
    }
    if (Status s = engine_->drawable(); !s) {
        return s;
    }
    // Nothing is written here. The code only chooses which operator and how many values
    // device_color uses next, and it is saved and restored with the rest of the graphics state.
    engine_->doc->page->gs.device_space = code;
    return {};
}

int Document::color_space() const {
    const Engine& e = *engine_;
    return e.doc && e.doc->page ? e.doc->page->gs.device_space : device_space::cmyk;
}

namespace {

Status device_color(Engine& e, std::span<const double> values, bool fill) {
    // Every value given is checked, including those beyond the number the colour space uses.
    for (const double v : values) {
        if (!std::isfinite(v) || std::abs(v) > internal::max_writable) { // as all_writable
            return bad_number();
        }
    }
    if (Status s = e.drawable(); !s) {
        return s;
    }
    auto& gs = e.doc->page->gs;
    // The three tables share the index device_space: 0 takes three values, 1 four and 2 one.
    static const int counts[] = {3, 4, 1};
    static const char* fill_ops[] = {"rg", "k", "g"};
    static const char* stroke_ops[] = {"RG", "K", "G"};
    const int n = counts[gs.device_space];
    bool clamped = false;
    // The operator is made in a buffer and added to the content at once: values from 0 to 1 always fit
    // put_number's range.
    char text[4 * (internal::put_number_room + 1) + 4];
    char* p = text;
    for (int i = 0; i < n; ++i) {
        // Missing values count as 0 and surplus ones are left out, so {0.5} in space 0 is written
        // as 0.5, 0, 0.
        const double v = i < static_cast<int>(values.size()) ? values[i] : 0.0;
        p = internal::put_number(p, clamp01(v, clamped));
        *p++ = ' ';
    }
    const char* op = fill ? fill_ops[gs.device_space] : stroke_ops[gs.device_space];
    while (*op) {
        *p++ = *op++;
    }
    *p++ = '\n';
    // State operators: allowed inside a text object too.
    e.doc->page->content.append(text, static_cast<std::size_t>(p - text));
    (fill ? gs.fill_space : gs.stroke_space) = -1;
    // The colour has been written even when this reports clamped. These operators also select a
    // device colour space in PDF, which is why the recorded space was set to -1: the next
    // spot_color must name its space again.
    return clamped ? Status(Code::clamped, "colour value outside 0...1") : Status();
}

bool reserved_colorant(std::string_view name) {
    return name.empty() || name == "All" || name == "None";
}

} // namespace

Status Document::set_fill_color(std::span<const double> values) {
    return device_color(*engine_, values, true);
}

Status Document::set_stroke_color(std::span<const double> values) {
    return device_color(*engine_, values, false);
}

Result<ColorSpace> Document::create_devicen_color_space(const std::vector<std::string>& names,
                                                        std::string_view tint_function, Alternate alternate) {
    Engine& e = *engine_;
    if (!e.doc) {
        return Status(Code::no_document);
    }
    if (alternate != Alternate::cmyk || names.empty()) {
        return Status(Code::invalid_argument, "DeviceN colour space");
    }
    std::string key;
    std::string names_text;
    for (const auto& name : names) {
        if (reserved_colorant(name)) {
            return Status(Code::invalid_argument, "colorant name \"" + name + "\"");
        }
        // The zero byte after each name keeps lists apart that would otherwise read alike, such as
        // {"ab", "c"} and {"a", "bc"}. The order of the names counts too.
        key += name + '\0';
        names_text += (names_text.empty() ? "" : " ") + internal::pdf_name(name);
    }
    if (Status s = check_tint_function(tint_function, static_cast<int>(names.size())); !s) {
        return s;
    }
    auto& d = *e.doc;
    if (const auto it = d.devicen_by_name.find(key); it != d.devicen_by_name.end()) {
        return ColorSpace{d.handle_base + it->second};
    }
    const int function = d.writer->reserve_object();
    std::string domain;
    // One 0...1 range for each colorant, so two names give "0 1 0 1". The fixed output range below
    // has four pairs, one for each CMYK component.
    for (std::size_t i = 0; i < names.size(); ++i) {
        domain += i ? " 0 1" : "0 1";
    }
    if (Status s = d.writer->write_stream(
            function, " /FunctionType 4 /Domain [" + domain + "] /Range [0 1 0 1 0 1 0 1]", tint_function,
            false);
        !s) {
        return s;
    }
    internal::ColorSpaceData cs;
    cs.devicen = true;
    cs.name = names_text;
    cs.components = static_cast<int>(names.size());
    // Only the object number is taken here. The entry stays in the list with its data, so
    // attach_separations can still add colorants to it.
    cs.object = d.writer->reserve_object();
    cs.function = std::to_string(function) + " 0 R";
    d.color_spaces.push_back(std::move(cs));
    const int index = static_cast<int>(d.color_spaces.size() - 1);
    d.devicen_by_name.emplace(key, index);
    return ColorSpace{d.handle_base + index};
}

Result<ColorSpace> Document::create_separation_color_space(std::string_view name, Alternate alternate,
                                                           std::uint32_t packed_cmyk) {
    Engine& e = *engine_;
    if (!e.doc) {
        return Status(Code::no_document);
    }
    if (alternate != Alternate::cmyk || name.empty()) {
        return Status(Code::invalid_argument, "Separation colour space");
    }
    auto& d = *e.doc;
    // An exponent of 1 makes the tint linear between no ink and the packed colour: a tint of 0.5
    // gives half of each component. The function is kept inline as a dictionary, unlike that of a
    // DeviceN space, which is a reference to its own object.
    const std::string function =
        "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [" + packed_components(packed_cmyk) + "] /N 1 >>";
    // The function text carries the colour, so the same name with another CMYK value becomes a
    // separate space, while an exact repeat returns the earlier handle.
    const std::string key = std::string(name) + '\0' + function;
    if (const auto it = d.separation_by_text.find(key); it != d.separation_by_text.end()) {
        return ColorSpace{d.handle_base + it->second};
    }
    internal::ColorSpaceData cs;
    cs.name = std::string(name);
    cs.object = d.writer->reserve_object();
    cs.function = function;
    d.color_spaces.push_back(std::move(cs));
    const int index = static_cast<int>(d.color_spaces.size() - 1);
    d.separation_by_text.emplace(key, index);
    return ColorSpace{d.handle_base + index};
}

Status Document::attach_separations(ColorSpace devicen, const std::vector<std::string>& names,
                                    const std::vector<ColorSpace>& separations) {
    Engine& e = *engine_;
    if (!e.doc) {
        return Status(Code::no_document);
    }
    auto& spaces = e.doc->color_spaces;
    const int dn = e.index_of(devicen.id, spaces.size());
    if (dn < 0 || !spaces[dn].devicen) {
        return Status(Code::invalid_handle, "DeviceN colour space");
    }
    if (names.size() != separations.size()) {
        return Status(Code::invalid_argument, "names and separations differ in number");
    }
    // All pairs are checked and collected before the colour space is changed, so an error at a
    // later pair does not leave the earlier ones attached.
    std::vector<std::pair<std::string, int>> added;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int sep = e.index_of(separations[i].id, spaces.size());
        if (sep < 0 || spaces[sep].devicen) {
            return Status(Code::invalid_handle, "Separation colour space");
        }
        if (reserved_colorant(names[i])) {
            return Status(Code::invalid_argument, "colorant name \"" + names[i] + "\"");
        }
        added.emplace_back(names[i], spaces[sep].object);
    }
    for (auto& entry : added) {
        auto& list = spaces[dn].colorants;
        // The first entry for a name stays. A repeat, from an earlier call or within this one, is
        // skipped without an error.
        if (std::none_of(list.begin(), list.end(), [&](const auto& c) { return c.first == entry.first; })) {
            list.push_back(entry);
        }
    }
    return {};
}

Status Document::set_ext_color_space(ColorSpace space) {
    Engine& e = *engine_;
    if (Status s = e.drawable(); !s) {
        return s;
    }
    const int index = e.index_of(space.id, e.doc->color_spaces.size());
    if (index < 0) {
        return Status(Code::invalid_handle, "colour space");
    }
    // Selecting a space writes no operator; spot_color does that once a tint is set, separately
    // for filling and stroking.
    e.doc->page->gs.ext_space = index;
    return {};
}

namespace {

Status spot_color(Engine& e, std::span<const std::uint8_t> tints, bool fill) {
    if (Status s = e.drawable(); !s) {
        return s;
    }
    auto& gs = e.doc->page->gs;
    if (gs.ext_space < 0) {
        return Status(Code::invalid_handle, "no colour space selected");
    }
    const auto& cs = e.doc->color_spaces[gs.ext_space];
    if (static_cast<int>(tints.size()) != cs.components) {
        return Status(Code::invalid_argument, "tint count differs from the colour space's components");
    }
    int& side = fill ? gs.fill_space : gs.stroke_space;
    std::string ops;
    // The space is named only when this side does not use it yet. A second fill colour in the same
    // space therefore writes just the tints and "scn"; a tint of 51 is written as 0.2.
    if (side != gs.ext_space) {
        ops += "/" + e.resource("ColorSpace", cs.object) + (fill ? " cs\n" : " CS\n");
    }
    for (const std::uint8_t t : tints) {
        append_number(ops, t / 255.0);
        ops += ' ';
    }
    ops += fill ? "scn\n" : "SCN\n";
    // Recorded for this side alone, because the fill and stroke colour spaces are independent in
    // PDF.
    side = gs.ext_space;
    e.put_state(ops);
    return {};
}

} // namespace

Status Document::set_fill_color_ex(std::span<const std::uint8_t> tints) {
    return spot_color(*engine_, tints, true);
}

Status Document::set_stroke_color_ex(std::span<const std::uint8_t> tints) {
    return spot_color(*engine_, tints, false);
}

// ---- Extended graphics state
// ------------------------------------------------------------------------------------

Result<ExtGState> Document::create_ext_gstate(const ExtGStateSpec& spec) {
    Engine& e = *engine_;
    if (!e.doc) {
        return Status(Code::no_document);
    }
    if (!all_writable({spec.fill_alpha, spec.stroke_alpha})) {
        return bad_number();
    }
    // A repeat of the latest request returns its stored result, status included, so a
    // specification with clamped values reports that each time.
    if (e.doc->last_ext_gstate && e.doc->last_ext_gstate->first == spec) {
        return e.doc->last_ext_gstate->second;
    }
    bool clamped = false;
    const double ca = clamp01(spec.fill_alpha, clamped);
    const double CA = clamp01(spec.stroke_alpha, clamped);
    int mode = spec.overprint_mode;
    if (mode != 0 && mode != 1) {
        mode = std::clamp(mode, 0, 1);
        clamped = true;
    }
    const std::string text = "<< /Type /ExtGState /ca " + pdf_number(ca) + " /CA " + pdf_number(CA) +
                             " /op " + (spec.overprint_fill ? "true" : "false") + " /OP " +
                             (spec.overprint_stroke ? "true" : "false") + " /OPM " + std::to_string(mode) +
                             " >>";
    auto& d = *e.doc;
    int index;
    // Looked up by the text after clamping, so a fill alpha of 1.5 shares the object of an alpha
    // of 1 when the rest is equal. The list gets an entry only after the object has been written
    // successfully.
    if (const auto it = d.ext_gstate_by_text.find(text); it != d.ext_gstate_by_text.end()) {
        index = it->second;
    } else {
        const int object = d.writer->reserve_object();
        if (Status s = d.writer->write_object(object, text); !s) {
            return s;
        }
        d.ext_gstates.push_back(object);
        index = static_cast<int>(d.ext_gstates.size() - 1);
        d.ext_gstate_by_text.emplace(text, index);
    }
    Result<ExtGState> result(ExtGState{d.handle_base + index});
    if (clamped) {
        result.status = Status(Code::clamped, "graphics state value outside its range");
    }
    d.last_ext_gstate.emplace(spec, result);
    return result;
}

Status Document::set_ext_gstate(ExtGState state) {
    Engine& e = *engine_;
    if (Status s = e.drawable(); !s) {
        return s;
    }
    const int index = e.index_of(state.id, e.doc->ext_gstates.size());
    if (index < 0) {
        return Status(Code::invalid_handle, "graphics state");
    }
    const std::string name = e.resource("ExtGState", e.doc->ext_gstates[index]);
    std::string& ops = e.doc->page->content; // a state operator: inside a text object too
    ops += '/';
    ops += name;
    ops += " gs\n";
    return {};
}

// ---- Shadings
// ---------------------------------------------------------------------------------------------------

namespace {

Result<Shading> make_shading(Engine& e, const std::string& text) {
    auto& d = *e.doc;
    int object;
    if (const auto it = d.shading_by_text.find(text); it != d.shading_by_text.end()) {
        object = it->second;
    } else {
        object = d.writer->reserve_object();
        if (Status s = d.writer->write_object(object, text); !s) {
            return s;
        }
        d.shading_by_text.emplace(text, object);
    }
    // Equal shadings share one object, but each call gets its own entry because the transformation
    // in force at creation is part of it. apply_shading uses that matrix to place the coordinates
    // where they were meant.
    const Matrix ctm = d.page ? d.page->gs.ctm : Matrix();
    d.shadings.push_back({object, ctm});
    return Shading{d.handle_base + static_cast<int>(d.shadings.size() - 1)};
}

// `center` becomes the exponent of the blend. At the middle of the axis, 1 gives an even mix of
// both colours, while 2 gives 0.5 * 0.5 = 0.25 of the way to the second, so larger values keep the
// first colour longer.
std::string shading_function(double center, std::uint32_t col1, std::uint32_t col2) {
    return "<< /FunctionType 2 /Domain [0 1] /C0 [" + packed_components(col1) + "] /C1 [" +
           packed_components(col2) + "] /N " + pdf_number(center) + " >>";
}

} // namespace

Result<Shading> Document::create_axial_shading(double x1, double y1, double x2, double y2, double center,
                                               std::uint32_t col1, std::uint32_t col2, bool extend1,
                                               bool extend2) {
    if (!all_writable({x1, y1, x2, y2, center})) {
        return bad_number();
    }
    if (!engine_->doc) {
        return Status(Code::no_document);
    }
    if (x1 == x2 && y1 == y2) {
        return Status(Code::invalid_argument, "axis of length 0");
    }
    // The value is used as an exponent on a position that starts at 0, where a negative power is
    // undefined, so only values above 0 are taken.
    if (center <= 0) {
        return Status(Code::invalid_argument, "blend centre");
    }
    const std::string text = "<< /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [" + point(x1, y1) + " " +
                             point(x2, y2) + "] /Function " + shading_function(center, col1, col2) +
                             " /Extend [" + (extend1 ? "true" : "false") + " " +
                             (extend2 ? "true" : "false") + "] >>";
    return make_shading(*engine_, text);
}

Result<Shading> Document::create_radial_shading(double x1, double y1, double r1, double x2, double y2,
                                                double r2, double center, std::uint32_t col1,
                                                std::uint32_t col2, bool extend1, bool extend2) {
    if (!all_writable({x1, y1, r1, x2, y2, r2, center})) {
        return bad_number();
    }
    if (!engine_->doc) {
        return Status(Code::no_document);
    }
    // One radius may be 0, which gives a blend starting or ending in a point. Two zero radii would
    // leave no circle to blend between.
    if (r1 < 0 || r2 < 0 || (r1 == 0 && r2 == 0)) {
        return Status(Code::invalid_argument, "radii");
    }
    if (center <= 0) {
        return Status(Code::invalid_argument, "blend centre");
    }
    const std::string text = "<< /ShadingType 3 /ColorSpace /DeviceCMYK /Coords [" + point(x1, y1) + " " +
                             pdf_number(r1) + " " + point(x2, y2) + " " + pdf_number(r2) + "] /Function " +
                             shading_function(center, col1, col2) + " /Extend [" +
                             (extend1 ? "true" : "false") + " " + (extend2 ? "true" : "false") + "] >>";
    return make_shading(*engine_, text);
}

Status Document::apply_shading(Shading shading) {
    Engine& e = *engine_;
    if (Status s = e.drawable(); !s) {
        return s;
    }
    const int index = e.index_of(shading.id, e.doc->shadings.size());
    if (index < 0) {
        return Status(Code::invalid_handle, "shading");
    }
    const auto& data = e.doc->shadings[index];
    const auto now = inverse(e.doc->page->gs.ctm);
    if (!now) {
        return Status(Code::invalid_argument, "singular transformation");
    }
    // Undoes the present transformation and puts back the one from the shading's creation. If it
    // was created without any transformation and the page has since been moved by (10, 20), the
    // result is a move by (-10, -20). When nothing has changed in between, the "cm" can be left
    // out.
    const Matrix m = data.created * *now;
    std::string ops = "q\n";
    if (!m.is_identity()) {
        ops += matrix_text(m) + " cm\n";
    }
    // "sh" fills the whole current clipping area, so the shape of a blend comes from a clip set
    // beforehand. The surrounding q and Q limit the matrix to this operator, so the page's
    // recorded transformation stays right.
    ops += "/" + e.resource("Shading", data.object) + " sh\nQ\n";
    e.put(ops);
    return {};
}

} // namespace pdf
