// Paths, shapes, clipping, graphics state and transformations, read back through qpdf and poppler.
#include "pdf/document.h"
#include "pdf_tools.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>

using mergix_test::output_path;
using pdf::Code;
namespace fm = pdf::fill_mode;

namespace {

// A document with one page of w x h; `draw` fills it; the file is closed and checked.
template <typename F>
std::string drawn(const std::string& name, double w, double h, F draw) {
    const std::string out = output_path(name);
    pdf::Document doc;
    EXPECT_TRUE(doc.create_new_pdf(out));
    EXPECT_TRUE(doc.append_page());
    EXPECT_TRUE(doc.set_page_width(w));
    EXPECT_TRUE(doc.set_page_height(h));
    draw(doc);
    EXPECT_TRUE(doc.close_file());
    EXPECT_TRUE(pdftest::qpdf_clean(out));
    return out;
}

// Gray level at page point (x, y) (y up) of a 72 dpi render.
int gray_at(const pdftest::Pixmap& p, double x, double y) {
    return p.gray(static_cast<int>(x), p.height - 1 - static_cast<int>(y));
}

const double black[] = {0, 0, 0, 1};

} // namespace

TEST(PdfDraw, PathOperatorsFollowTheFillModes) {
    const std::string out = drawn("draw_ops.pdf", 300, 300, [](pdf::Document& d) {
        EXPECT_TRUE(d.rectangle(10, 10, 20, 20, fm::fill));
        EXPECT_TRUE(d.rectangle(40, 10, 20, 20, fm::stroke));
        EXPECT_TRUE(d.rectangle(70, 10, 20, 20, fm::fill_stroke));
        EXPECT_TRUE(d.move_to(10, 100));
        EXPECT_TRUE(d.curve_to(20, 120, 30, 120, 40, 100));
        EXPECT_TRUE(d.curve_to_first(50, 120, 60, 100));
        EXPECT_TRUE(d.curve_to_second(70, 80, 80, 100));
        EXPECT_TRUE(d.stroke_path());
        EXPECT_TRUE(d.stroke_path()); // empty: nothing
        EXPECT_TRUE(d.circle(150, 150, 20, fm::none));
        EXPECT_TRUE(d.clip_path(pdf::ClipRule::nonzero, fm::none));
        EXPECT_EQ(d.clip_path(pdf::ClipRule::nonzero, fm::none).code, Code::invalid_argument); // empty path
        EXPECT_EQ(d.rectangle(0, 0, 1, 1, 12).code, Code::invalid_argument);
    });
    const std::string content = pdftest::qdf_text(out);
    for (const char* op :
         {" re\nh f\n", " re\ns\n", " re\nb\n", " c\n", " y\n", " v\n", " v\nS\n", "h\nW\nn\n"}) {
        EXPECT_NE(content.find(op), std::string::npos) << op;
    }
}

TEST(PdfDraw, ShapesCoverTheirArea) {
    const std::string out = drawn("draw_shapes.pdf", 400, 200, [](pdf::Document& d) {
        EXPECT_TRUE(d.circle(50, 150, 30, fm::fill));
        EXPECT_TRUE(d.chord(150, 150, 80, 40, 0, 360, fm::fill)); // ellipse 80 x 40
        EXPECT_TRUE(d.round_rect(10, 10, 80, 60, 20, fm::fill));
        // A 30 degree sector joined from the centre, filled while it clips.
        EXPECT_TRUE(d.save_graphic_state());
        EXPECT_TRUE(d.move_to(150, 20));
        EXPECT_TRUE(d.arc(150, 20, 160, 160, 0, 30));
        EXPECT_TRUE(d.line_to(150, 20));
        EXPECT_TRUE(d.clip_path(pdf::ClipRule::nonzero, fm::fill));
        EXPECT_TRUE(d.restore_graphic_state());
        // Two overlapping rectangles: one path, nonzero (left) and even-odd (right).
        EXPECT_TRUE(d.rectangle(250, 120, 40, 40, fm::none));
        EXPECT_TRUE(d.rectangle(270, 140, 40, 40, fm::fill));
        EXPECT_TRUE(d.rectangle(320, 20, 40, 40, fm::none));
        EXPECT_TRUE(d.rectangle(340, 40, 40, 40, fm::fill_even_odd));
    });
    const auto p = pdftest::render(out, 1);
    struct Probe {
        double x, y;
        bool ink;
    };
    const double r15 = 15 * M_PI / 180, r45 = 45 * M_PI / 180;
    const Probe probes[] = {{50, 150, true},
                            {50 + 26, 150, true},
                            {50 + 34, 150, false},
                            {50 + 22, 150 + 22, false}, // circle
                            {150 + 36, 150, true},
                            {150, 150 + 17, true},
                            {150, 150 + 23, false},
                            {150 + 30, 150 + 15, false},
                            {50, 40, true},
                            {12, 12, false},
                            {15, 40, true},
                            {88, 68, false}, // round rect
                            {150 + 50 * std::cos(r15), 20 + 50 * std::sin(r15), true},
                            {150 + 50 * std::cos(r45), 20 + 50 * std::sin(r45), false},
                            {150 + 30, 15, false},
                            {280, 150, true},
                            {315, 30, false},
                            {330, 30, true},
                            {350, 50, false},
                            {370, 70, true}};
    for (const Probe& probe : probes) {
        EXPECT_EQ(gray_at(p, probe.x, probe.y) < 128, probe.ink) << probe.x << ", " << probe.y;
    }
}

TEST(PdfDraw, ClipsLastUntilTheRestore) {
    const std::string out = drawn("draw_clip.pdf", 300, 200, [](pdf::Document& d) {
        EXPECT_TRUE(d.save_graphic_state());
        EXPECT_TRUE(d.circle(60, 100, 40, fm::none));
        EXPECT_TRUE(d.clip_path(pdf::ClipRule::nonzero, fm::none));
        EXPECT_TRUE(d.rectangle(0, 0, 150, 200, fm::fill)); // shows only inside the circle
        EXPECT_TRUE(d.restore_graphic_state());
        EXPECT_TRUE(d.rectangle(0, 0, 20, 20, fm::fill)); // whole again
        EXPECT_TRUE(d.save_graphic_state());
        EXPECT_TRUE(d.chord(200, 100, 80, 60, 0, 360, fm::none));
        EXPECT_TRUE(d.chord(240, 100, 80, 60, 0, 360, fm::none));
        EXPECT_TRUE(d.clip_path(pdf::ClipRule::even_odd, fm::none)); // overlapping ellipses: a hole
        EXPECT_TRUE(d.rectangle(150, 0, 150, 200, fm::fill));
        EXPECT_TRUE(d.restore_graphic_state());
    });
    const auto p = pdftest::render(out, 1);
    EXPECT_LT(gray_at(p, 60, 100), 128);
    EXPECT_GT(gray_at(p, 60, 150), 128);  // outside the circle
    EXPECT_GT(gray_at(p, 130, 100), 128); // outside the circle, inside the rectangle
    EXPECT_LT(gray_at(p, 10, 10), 128);
    EXPECT_LT(gray_at(p, 175, 100), 128);
    EXPECT_GT(gray_at(p, 220, 100), 128); // the hole
    EXPECT_LT(gray_at(p, 265, 100), 128);
}

TEST(PdfDraw, ClipWithFillAndStrokePaintsTheOutlineToo) {
    const double cyan[] = {1, 0, 0, 0};
    const double magenta[] = {0, 1, 0, 0};
    const std::string out = drawn("draw_clip_paint.pdf", 200, 200, [&](pdf::Document& d) {
        EXPECT_TRUE(d.save_graphic_state());
        EXPECT_TRUE(d.set_fill_color(cyan));
        EXPECT_TRUE(d.set_stroke_color(magenta));
        EXPECT_TRUE(d.set_line_width(8));
        EXPECT_TRUE(d.circle(100, 100, 60, fm::none));
        EXPECT_TRUE(d.clip_path(pdf::ClipRule::nonzero, fm::fill_stroke));
        EXPECT_TRUE(d.restore_graphic_state());
    });
    const auto p = pdftest::render(out, 1);
    auto rgb = [&](int x, int y) {
        const int row = p.height - 1 - y;
        return std::array<int, 3>{p.channel(x, row, 0), p.channel(x, row, 1), p.channel(x, row, 2)};
    };
    const auto centre = rgb(100, 100);
    EXPECT_LT(centre[0], 100); // cyan: little red
    EXPECT_GT(centre[2], 150);
    const auto outline = rgb(100 + 61, 100);
    EXPECT_GT(outline[0], 150); // magenta on the outline, outside the fill too
    EXPECT_LT(outline[1], 100);
    EXPECT_GT(rgb(100 + 70, 100)[1], 200); // white beyond the stroke
}

TEST(PdfDraw, GraphicsStateStaysBalancedPerPage) {
    const std::string out = output_path("draw_balance.pdf");
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(out));
    EXPECT_EQ(doc.rectangle(0, 0, 1, 1, fm::fill).code, Code::no_page);
    ASSERT_TRUE(doc.append_page());
    EXPECT_EQ(doc.restore_graphic_state().code, Code::stack_empty);
    ASSERT_TRUE(doc.save_graphic_state());
    ASSERT_TRUE(doc.save_graphic_state());
    ASSERT_TRUE(doc.set_line_width(2.5));
    const double dash[] = {3, 2};
    ASSERT_TRUE(doc.set_line_dash(dash, 1));
    const double zeros[] = {0, 0};
    const double negative[] = {3, -1};
    EXPECT_EQ(doc.set_line_dash(zeros, 0).code, Code::invalid_argument);
    EXPECT_EQ(doc.set_line_dash(negative, 0).code, Code::invalid_argument);
    EXPECT_EQ(doc.set_line_width(-1).code, Code::invalid_argument);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(doc.move_to(nan, 1).code, Code::invalid_argument);
    EXPECT_EQ(doc.rectangle(1, std::numeric_limits<double>::infinity(), 1, 1, fm::fill).code,
              Code::invalid_argument);
    EXPECT_EQ(doc.concat_matrix(1, 2, 2, 4, 0, 0).code, Code::invalid_argument); // singular
    // Numbers no reader takes: the call fails and writes nothing.
    EXPECT_EQ(doc.rectangle(1e23, 1, 1, 1, fm::fill).code, Code::invalid_argument);
    EXPECT_EQ(doc.translate(0, -3e9).code, Code::invalid_argument);
    EXPECT_EQ(doc.concat_matrix(1e12, 0, 0, 1, 0, 0).code, Code::invalid_argument);
    EXPECT_EQ(doc.set_line_width(5e9).code, Code::invalid_argument);
    ASSERT_TRUE(doc.rectangle(10, 10, 10, 10, fm::stroke));
    ASSERT_TRUE(doc.append_page()); // two saves left open
    ASSERT_TRUE(doc.save_graphic_state());
    ASSERT_TRUE(doc.end_page());
    ASSERT_TRUE(doc.end_page()); // no page: fine
    EXPECT_EQ(doc.edit_page(3).code, Code::page_out_of_range);
    ASSERT_TRUE(doc.edit_page(1));
    EXPECT_EQ(doc.rectangle(0, 0, 1, 1, fm::fill).code, Code::not_supported);
    ASSERT_TRUE(doc.close_file());
    ASSERT_TRUE(pdftest::qpdf_clean(out));
    const std::string content = pdftest::qdf_text(out);
    EXPECT_EQ(pdftest::count_of(content, "q\n"), pdftest::count_of(content, "Q\n"));
    EXPECT_EQ(pdftest::count_of(content, "q\n"), 3);
    EXPECT_NE(content.find("2.5 w\n"), std::string::npos);
    EXPECT_NE(content.find("[3 2] 1 d\n"), std::string::npos);
    EXPECT_EQ(content.find("nan"), std::string::npos);
    EXPECT_EQ(content.find("inf"), std::string::npos);
}

TEST(PdfDraw, TransformationsTurnAndSlant) {
    // The marker drawn at the origin of a system turned by (90, h, 0) lands in the lower-right corner of an
    // h x w page; (180, w, h) in the upper right of w x h; (270, 0, w) in the upper left of h x w.
    struct Case {
        double degrees, ox, oy, pw, ph, px, py;
    };
    const double w = 200, h = 100;
    const Case cases[] = {
        {90, h, 0, h, w, h - 5, 15}, {180, w, h, w, h, w - 15, h - 5}, {270, 0, w, h, w, 5, w - 15}};
    for (const Case& c : cases) {
        const std::string out = drawn("draw_turn" + std::to_string(static_cast<int>(c.degrees)) + ".pdf",
                                      c.pw, c.ph, [&](pdf::Document& d) {
                                          EXPECT_TRUE(d.rotate(c.degrees, c.ox, c.oy));
                                          EXPECT_TRUE(d.rectangle(0, 0, 20, 10, fm::fill));
                                      });
        const auto p = pdftest::render(out, 1);
        EXPECT_LT(gray_at(p, c.px, c.py), 128) << c.degrees;
        EXPECT_GT(gray_at(p, c.pw / 2, c.ph / 2), 128) << c.degrees;
    }
    const std::string slant = drawn("draw_slant.pdf", 200, 200, [](pdf::Document& d) {
        EXPECT_TRUE(d.translate(50, 50));
        EXPECT_TRUE(d.concat_matrix(1, 0.5, 0, 1, 0, 0)); // (u, v) -> (u, 0.5 u + v)
        EXPECT_TRUE(d.rectangle(0, 0, 100, 10, fm::fill));
    });
    const auto p = pdftest::render(slant, 1);
    EXPECT_LT(gray_at(p, 140, 50 + 45 + 5), 128);
    EXPECT_GT(gray_at(p, 140, 55), 128);
}

// Rectangles in units of their own under one matrix: one path, filled where the matrix places it, and the
// matrix gone after it; refusals change nothing.
TEST(PdfDraw, FilledRectanglesUnderTheirOwnMatrix) {
    const std::string out = drawn("draw_fill_rects.pdf", 200, 200, [](pdf::Document& d) {
        EXPECT_TRUE(d.set_fill_color(black));
        // Two 1 x 1 units and a 2 x 1 one at 10 pt a unit, y downward from 150.
        const pdf::Rect units[] = {{0, 0, 1, 1}, {2, 0, 3, 1}, {0, 2, 2, 3}};
        EXPECT_TRUE(d.fill_rects({10, 0, 0, -10, 20, 150}, units));
        EXPECT_TRUE(d.fill_rects({10, 0, 0, 10, 0, 0}, {}));
        EXPECT_EQ(d.fill_rects({0, 0, 0, 10, 0, 0}, units).code, Code::invalid_argument);
        const pdf::Rect bad[] = {{0, 0, std::numeric_limits<double>::infinity(), 1}};
        EXPECT_EQ(d.fill_rects({1, 0, 0, 1, 0, 0}, bad).code, Code::invalid_argument);
        EXPECT_TRUE(d.rectangle(150, 10, 20, 20, fm::fill)); // untouched by the matrix above
    });
    EXPECT_NE(
        pdftest::qdf_text(out).find("q\n10 0 0 -10 20 150 cm\n0 0 1 1 re\n2 0 1 1 re\n0 2 2 1 re\nf\nQ\n"),
        std::string::npos);
    const auto p = pdftest::render(out, 1);
    EXPECT_LT(gray_at(p, 25, 145), 128); // unit (0, 0)
    EXPECT_GT(gray_at(p, 35, 145), 128); // the gap
    EXPECT_LT(gray_at(p, 45, 145), 128); // unit (2, 0)
    EXPECT_LT(gray_at(p, 35, 125), 128); // the wide one
    EXPECT_GT(gray_at(p, 45, 125), 128);
    EXPECT_LT(gray_at(p, 160, 20), 128); // after the Q
}

// A long path of whole, fractional and large numbers says what its rectangles, filled one at a time, say.
TEST(PdfDraw, ALongRectanglePathSaysWhatItsRectanglesSayOneByOne) {
    std::vector<pdf::Rect> rects;
    for (int i = 0; i < 1500; ++i) {
        const double x = i % 5 == 0 ? i * 0.25 : i % 97 == 0 ? 12345.5 : i % 211 == 0 ? 1.5e9 : i % 40;
        rects.push_back({x, double(i % 29), x + 1 + i % 3, double(i % 29) + 2});
    }
    const auto path_lines = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.size() > 3 && line.compare(line.size() - 3, 3, " re") == 0)
                lines.push_back(line);
        return lines;
    };
    const std::string whole = drawn("draw_long_path.pdf", 200, 200, [&](pdf::Document& d) {
        EXPECT_TRUE(d.fill_rects({0.01, 0, 0, 0.01, 0, 0}, rects));
    });
    const std::string single = drawn("draw_long_path_by_one.pdf", 200, 200, [&](pdf::Document& d) {
        for (const pdf::Rect& r : rects)
            EXPECT_TRUE(d.fill_rects({0.01, 0, 0, 0.01, 0, 0}, std::span<const pdf::Rect>(&r, 1)));
    });
    const std::vector<std::string> one_path = path_lines(pdftest::qdf_text(whole));
    EXPECT_EQ(one_path.size(), rects.size());
    EXPECT_EQ(one_path, path_lines(pdftest::qdf_text(single)));
}

// Rectangles of whole units write the path the same rectangles write as Rect, at every length of number;
// a value past what the whole form holds is refused as a bad number, and nothing is drawn.
TEST(PdfDraw, WholeRectanglesWriteThePathOfTheSameRects) {
    const std::uint16_t values[] = {0, 1, 9, 10, 42, 99, 100, 512, 999, 1000, 4096, 9999};
    std::vector<pdf::WholeRect> whole;
    std::vector<pdf::Rect> rects;
    for (std::size_t i = 0; i < 200; ++i) {
        const pdf::WholeRect w{values[i % 12], values[(i / 12) % 12], values[(i * 7) % 12],
                               values[(i * 5) % 12]};
        whole.push_back(w);
        rects.push_back({double(w.x), double(w.y), double(w.x + w.width), double(w.y + w.height)});
    }
    pdf::RectPath from_whole;
    from_whole.assign(std::span<const pdf::WholeRect>(whole));
    EXPECT_EQ(from_whole.rects(), rects);
    const pdf::RectPath from_rects(rects);
    pdf::RectPath too_large;
    const pdf::WholeRect large[] = {{1, 2, 3, 4}, {10000, 0, 1, 1}};
    too_large.assign(std::span<const pdf::WholeRect>(large));
    const std::string a = drawn("draw_whole_rects.pdf", 200, 200, [&](pdf::Document& d) {
        EXPECT_TRUE(d.fill_rect_path({0.01, 0, 0, 0.01, 0, 0}, from_whole));
        EXPECT_EQ(d.fill_rect_path({0.01, 0, 0, 0.01, 0, 0}, too_large).code, Code::invalid_argument);
    });
    const std::string b = drawn("draw_whole_rects_as_rects.pdf", 200, 200, [&](pdf::Document& d) {
        EXPECT_TRUE(d.fill_rect_path({0.01, 0, 0, 0.01, 0, 0}, from_rects));
    });
    // The files alike but for the /ID qpdf makes of each file's own bytes and name.
    const auto without_id = [](std::string text) {
        const std::size_t at = text.find("/ID [");
        return at == std::string::npos ? text : text.erase(at, text.find('\n', at) - at);
    };
    EXPECT_EQ(without_id(pdftest::qdf_text(a)), without_id(pdftest::qdf_text(b)));
    EXPECT_NE(pdftest::qdf_text(a).find("\n9999 0 99 512 re\n"), std::string::npos);
}
