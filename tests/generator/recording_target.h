// A drawing target for writer tests: it measures every character as half the font size wide (a blank a
// quarter), follows the transformations, and records each call and each written text with its page
// position.
#pragma once

#include "generator/draw_target.h"
#include "pdf/geometry.h"
#include "support/qt_print.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

// Readable QStringList values in test failures (QString: support/qt_print.h).
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace mergix_test {

// One entry for a written text or a paragraph. The font fields are copies of the target's state at
// the moment of the call, so a later font change leaves earlier entries as they were.
struct written_text {
    QString text;
    double x = 0; // page position of the start of the baseline
    double y = 0;
    double size = 0;
    QString family;
    std::uint32_t style = 0;
    // Taken from the matrix with atan2, so it lies between -180 and 180: after a turn of 270
    // degrees it reads -90.
    double angle = 0; // of the baseline, degrees
};

// The overridden hooks change the small state at the end of the class (matrix, font) and hand one
// line to log(). A call that is refused returns its error before the line is added, so a refusal
// shows in the status and not in `calls`.
class recording_target : public mergix::generator::draw_target {
public:
    // The lines hold the arguments as the writer passed them, in user space and rounded by n().
    // Page positions are in `texts`, `paragraphs` and `rects`.
    QStringList calls;
    std::vector<written_text> texts;
    // Saves less restores. A restore without a save is refused before the count changes, so a
    // depth of 0 does not rule out a stray restore; the status has to be looked at too.
    int depth = 0;
    // The number of shadings made so far and also the id of the next one. Axial and radial
    // shadings share it, so an id names one shading of either kind.
    int shadings = 0;

    // With size 12 a letter is 6 wide and a blank 3, so "ab c" measures 6 + 6 + 3 + 6 = 21.
    static double advance(char32_t c, double size) { return c == U' ' ? size / 4 : size / 2; }

    pdf::Status do_save_graphic_state() override {
        // The stack holds the matrix alone: the family, style and size set between a save and its
        // restore stay in force after it.
        stack_.push_back(ctm_);
        ++depth;
        return log(QStringLiteral("save"));
    }
    pdf::Status do_restore_graphic_state() override {
        // back() and pop_back() on an empty vector are undefined, so the unmatched restore ends
        // here with the matrix, the depth and the calls untouched.
        if (stack_.empty()) {
            return pdf::Status(pdf::Code::stack_empty);
        }
        ctm_ = stack_.back();
        stack_.pop_back();
        --depth;
        return log(QStringLiteral("restore"));
    }
    pdf::Status do_translate(double x, double y) override {
        // The new step stands to the left of ctm_: a point passes through the newest
        // transformation first and the older ones after it. A translate by (10, 0) that follows a
        // rotate by 90 therefore moves the origin to (0, 10) on the page.
        ctm_ = pdf::Matrix{1, 0, 0, 1, x, y} * ctm_;
        return log(QStringLiteral("translate %1 %2").arg(n(x), n(y)));
    }
    pdf::Status do_rotate(double degrees) override {
        // The standard functions take radians. Positive angles turn counter-clockwise: 90 gives a
        // = 0 and b = 1, so the point (1, 0) lands on (0, 1).
        const double r = degrees * M_PI / 180;
        ctm_ = pdf::Matrix{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0} * ctm_;
        return log(QStringLiteral("rotate %1").arg(n(degrees)));
    }
    pdf::Status do_set_color_space(int code) override { return log(QStringLiteral("space %1").arg(code)); }
    pdf::Status do_set_fill_color(std::span<const double> v) override {
        return log(QStringLiteral("fill ") + list(v));
    }
    pdf::Status do_set_stroke_color(std::span<const double> v) override {
        return log(QStringLiteral("stroke ") + list(v));
    }
    pdf::Status do_set_ext_color_space(pdf::ColorSpace s) override {
        return log(QStringLiteral("spot space %1").arg(s.id));
    }
    // The first tint stands for the whole list in the record, so the span must hold at least one
    // value.
    pdf::Status do_set_fill_color_ex(std::span<const std::uint8_t> t) override {
        return log(QStringLiteral("fill tint %1").arg(t[0]));
    }
    pdf::Status do_set_stroke_color_ex(std::span<const std::uint8_t> t) override {
        return log(QStringLiteral("stroke tint %1").arg(t[0]));
    }
    pdf::Status do_set_line_width(double w) override { return log(QStringLiteral("width %1").arg(n(w))); }
    pdf::Status do_set_ext_gstate(const pdf::ExtGStateSpec& s) override {
        return log(
            QStringLiteral("gstate %1 %2 %3").arg(n(s.fill_alpha), n(s.stroke_alpha)).arg(s.overprint_fill));
    }
    pdf::Status do_set_font(std::string_view family, std::uint32_t style, double size) override {
        // A string_view need not end in a zero byte, so its length is passed along. The QString
        // owns its characters and stays valid after the caller's buffer is gone.
        family_ = QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size()));
        style_ = style;
        size_ = size;
        return log(QStringLiteral("font %1 %2 %3").arg(family_).arg(style).arg(n(size)));
    }
    // Works with the size of the last do_set_font, and gives 0 before a font is set. The matrix
    // plays no part: the width is in user space, like the coordinates the writer passes.
    double do_text_width(std::string_view text) override {
        double w = 0;
        // Counted in code points: a character outside the 16-bit range is two units in a QString
        // and would otherwise measure twice as wide.
        for (char32_t c : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4()) {
            w += advance(c, size_);
        }
        return w;
    }
    // Ascent and descent add up to the font size: 9 and 3 at size 12. Expected baselines can be
    // worked out from that by hand.
    double do_ascent() override { return size_ * 0.75; }
    double do_descent_depth() override { return size_ * 0.25; }
    pdf::Status do_write_text(double x, double y, std::string_view text, pdf::TextDirection) override {
        const QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        const double px = x * ctm_.a + y * ctm_.c + ctm_.e;
        const double py = x * ctm_.b + y * ctm_.d + ctm_.f;
        // The entry takes the page position while the logged line keeps the user space one: under
        // a translate by (100, 50), a text at (10, 5) is logged as "text 10 5" and stored at (110,
        // 55).
        texts.push_back({t, px, py, size_, family_, style_, std::atan2(ctm_.b, ctm_.a) * 180 / M_PI});
        // The three values go in with one arg() call, so a "%1" inside the text stays as it is and
        // is not taken for a place to fill.
        return log(QStringLiteral("text %1 %2 %3").arg(n(x), n(y), t));
    }
    pdf::Status do_set_text_draw_mode(int mode) override { return log(QStringLiteral("mode %1").arg(mode)); }
    // Every code point a step, as the engine gives them without a font.
    character_steps do_text_steps(std::string_view text) override {
        character_steps out;
        for (const char32_t c :
             QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4()) {
            // Given back as UTF-8, so a step can be longer than one byte. A combining mark is a
            // code point of its own and makes a separate step.
            out.steps.push_back(QString::fromUcs4(&c, 1).toStdString());
        }
        return out;
    }
    // The result counts code points, not bytes: with "é" in missing_glyphs, the text "aéb" gives 1
    // and "éa" gives 0. -1 means that no character is missing, which is the answer for any text
    // while missing_glyphs is empty.
    int do_first_missing_glyph(std::string_view text) override {
        const QList<uint> cps = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4();
        for (qsizetype i = 0; i < cps.size(); ++i) {
            if (missing_glyphs.toUcs4().contains(cps[i])) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Nothing is wrapped here. The whole text becomes one entry in `paragraphs` and none in
    // `texts`; the box size and the alignment are found in the logged line alone.
    pdf::Status do_write_paragraph(double x, double y, double w, double h, pdf::Align align,
                                   std::string_view text) override {
        const QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        paragraphs.push_back({t, x * ctm_.a + y * ctm_.c + ctm_.e, x * ctm_.b + y * ctm_.d + ctm_.f, size_,
                              family_, style_, std::atan2(ctm_.b, ctm_.a) * 180 / M_PI});
        return log(QStringLiteral("paragraph %1 %2 %3 %4 %5 %6")
                       .arg(n(x), n(y), n(w), n(h))
                       .arg(static_cast<int>(align))
                       .arg(t));
    }
    pdf::Status do_concat_matrix(double a, double b, double c, double d, double e, double f) override {
        // A determinant of 0 flattens the plane onto a line or a point, as 1 2 2 4 does: 1 * 4 - 2
        // * 2 = 0. Such a matrix is refused before ctm_ changes, so the positions that follow are
        // still worked out with the last usable one. The comparison is exact; a nearly flat matrix
        // passes.
        if (a * d - b * c == 0) {
            return pdf::Status(pdf::Code::invalid_argument);
        }
        ctm_ = pdf::Matrix{a, b, c, d, e, f} * ctm_;
        return log(QStringLiteral("matrix %1 %2 %3 %4 %5 %6").arg(n(a), n(b), n(c), n(d), n(e), n(f)));
    }
    pdf::Status do_rectangle(double x, double y, double w, double h, int mode) override {
        // Plain rectangles are the one shape kept as page boxes. Round rectangles, ellipses,
        // circles and paths leave a logged line and do not count in rect_union().
        rects.push_back(page_box(x, y, w, h));
        return log(QStringLiteral("rect %1 %2 %3 %4 %5").arg(n(x), n(y), n(w), n(h)).arg(mode));
    }
    pdf::Status do_round_rect(double x, double y, double w, double h, double r, int mode) override {
        return log(QStringLiteral("roundrect %1 %2 %3 %4 %5 %6").arg(n(x), n(y), n(w), n(h), n(r)).arg(mode));
    }
    pdf::Status do_ellipse(double cx, double cy, double w, double h, int mode) override {
        return log(QStringLiteral("ellipse %1 %2 %3 %4 %5").arg(n(cx), n(cy), n(w), n(h)).arg(mode));
    }
    pdf::Status do_circle(double cx, double cy, double r, int mode) override {
        return log(QStringLiteral("circle %1 %2 %3 %4").arg(n(cx), n(cy), n(r)).arg(mode));
    }
    pdf::Status do_move_to(double x, double y) override {
        return log(QStringLiteral("move %1 %2").arg(n(x), n(y)));
    }
    pdf::Status do_line_to(double x, double y) override {
        return log(QStringLiteral("line %1 %2").arg(n(x), n(y)));
    }
    pdf::Status do_curve_to(double x1, double y1, double x2, double y2, double x3, double y3) override {
        return log(QStringLiteral("curve %1 %2 %3 %4 %5 %6").arg(n(x1), n(y1), n(x2), n(y2), n(x3), n(y3)));
    }
    pdf::Status do_curve_to_second(double x2, double y2, double x3, double y3) override {
        return log(QStringLiteral("curve2 %1 %2 %3 %4").arg(n(x2), n(y2), n(x3), n(y3)));
    }
    pdf::Status do_arc(double cx, double cy, double w, double h, double start, double end) override {
        return log(QStringLiteral("arc %1 %2 %3 %4 %5 %6").arg(n(cx), n(cy), n(w), n(h), n(start), n(end)));
    }
    pdf::Status do_stroke_path() override { return log(QStringLiteral("strokepath")); }
    pdf::Status do_discard_path() override { return log(QStringLiteral("discard")); }
    pdf::Status do_set_line_dash(std::span<const double> dashes, double phase) override {
        return log(QStringLiteral("dash [%1] %2").arg(list(dashes), n(phase)));
    }
    pdf::Status do_place_template(pdf::Template t, double x, double y, double w, double h) override {
        return log(QStringLiteral("place %1 %2 %3 %4 %5").arg(t.id).arg(n(x), n(y), n(w), n(h)));
    }
    // The page position of a point of the current user space.
    std::pair<double, double> on_page(double x, double y) const {
        return {x * ctm_.a + y * ctm_.c + ctm_.e, x * ctm_.b + y * ctm_.d + ctm_.f};
    }
    pdf::Status do_clip_path(pdf::ClipRule rule, int mode) override {
        return log(QStringLiteral("clip %1 %2").arg(static_cast<int>(rule)).arg(mode));
    }
    pdf::Result<pdf::Shading> do_create_axial_shading(double x1, double y1, double x2, double y2,
                                                      std::uint32_t c1, std::uint32_t c2, bool e1,
                                                      bool e2) override {
        calls.append(QStringLiteral("axial %1 %2 %3 %4 %5 %6 %7 %8")
                         .arg(n(x1), n(y1), n(x2), n(y2))
                         .arg(c1, 8, 16, QLatin1Char('0'))
                         .arg(c2, 8, 16, QLatin1Char('0'))
                         .arg(e1)
                         .arg(e2));
        // The id is taken before the count goes up, so the first shading is 0 and `apply 0` in the
        // calls refers to it.
        return pdf::Shading{shadings++};
    }
    pdf::Result<pdf::Shading> do_create_radial_shading(double x1, double y1, double r1, double x2, double y2,
                                                       double r2, std::uint32_t, std::uint32_t, bool e1,
                                                       bool e2) override {
        // The two colours are not part of this line, unlike the axial one; a test that compares
        // radial lines compares geometry and extension flags.
        calls.append(QStringLiteral("radial %1 %2 %3 %4 %5 %6 %7 %8")
                         .arg(n(x1), n(y1), n(r1), n(x2), n(y2), n(r2))
                         .arg(e1)
                         .arg(e2));
        return pdf::Shading{shadings++};
    }
    pdf::Status do_apply_shading(pdf::Shading s) override {
        return log(QStringLiteral("apply %1").arg(s.id));
    }
    pdf::Status do_insert_image(double x, double y, double w, double h,
                                const pdf::FolderFile& file) override {
        // With the switch on, an image call fails and carries the file's path in its status, so a
        // test can follow the writer's error path without a damaged file on disk.
        if (fail_images) {
            return pdf::Status(pdf::Code::image_unreadable, file.path());
        }
        return log(QStringLiteral("image %1 %2 %3 %4 %5")
                       .arg(n(x), n(y), n(w), n(h),
                            QString::fromStdString(file.path()).section(QLatin1Char('/'), -1)));
    }

    // May be switched between calls; the image hook reads it anew at each call.
    bool fail_images = false;
    QString missing_glyphs;               // the characters the fonts have no glyph for
    std::vector<written_text> paragraphs; // each paragraph's text and the page position of its box corner
    std::vector<pdf::Rect> rects;         // every rectangle drawn, as its box on the page

    // The union of the rectangles' boxes.
    pdf::Rect rect_union() const {
        // Starts from the first box and not from an empty one, which would pull the origin into
        // the union. Without rectangles the result is a default Rect.
        pdf::Rect u = rects.empty() ? pdf::Rect{} : rects.front();
        for (const pdf::Rect& r : rects) {
            u = {std::min(u.left, r.left), std::min(u.bottom, r.bottom), std::max(u.right, r.right),
                 std::max(u.top, r.top)};
        }
        return u;
    }

    // The calls that start with `prefix`.
    QStringList calls_starting(const QString& prefix) const {
        // The prefix becomes part of a regular expression, so characters such as "(" or "." in it
        // have their pattern meaning. "curve" also finds the "curve2" lines; "curve " with the
        // blank does not.
        return calls.filter(QRegularExpression("^" + prefix));
    }

    // Rounds to three decimals so that expected lines do not depend on the last bits of a sine or
    // cosine. The test for 0 turns a negative zero into a plain one: -0.0004 rounds to -0 and is
    // written "0", not "-0".
    static QString n(double v) {
        const double r = std::round(v * 1000) / 1000;
        return QString::number(r == 0 ? 0 : r, 'g', 10);
    }

protected:
    // The page box of a rectangle in the current user space.
    pdf::Rect page_box(double x, double y, double w, double h) const {
        double xs[4], ys[4];
        // All four corners are mapped, since a turn changes which of them is lowest or leftmost. A
        // box 10 wide and 20 high at the origin, turned by 90 degrees, spans -20 to 0 across and 0
        // to 10 up. A negative width or height also comes out in order.
        const double cx[4] = {x, x + w, x, x + w};
        const double cy[4] = {y, y, y + h, y + h};
        for (int i = 0; i < 4; ++i) {
            xs[i] = cx[i] * ctm_.a + cy[i] * ctm_.c + ctm_.e;
            ys[i] = cx[i] * ctm_.b + cy[i] * ctm_.d + ctm_.f;
        }
        return {*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
                *std::max_element(ys, ys + 4)};
    }

    // Reached by the hooks once a call is accepted; the default Status it returns is what they
    // pass on as success.
    pdf::Status log(const QString& call) {
        calls.append(call);
        return {};
    }
    static QString list(std::span<const double> v) {
        QStringList parts;
        for (double x : v) {
            parts.append(n(x));
        }
        return parts.join(QLatin1Char(' '));
    }

    // Maps user space to the page. Translate, rotate and concat put their step in front of it, and
    // restore replaces it with the saved one.
    pdf::Matrix ctm_;
    std::vector<pdf::Matrix> stack_;
    // The font in force, set together by do_set_font and read by the width, ascent, text and
    // paragraph hooks.
    QString family_;
    std::uint32_t style_ = 0;
    double size_ = 0;
};

} // namespace mergix_test
