// Text written through the document: measured widths against drawn positions, embedded fonts, text copied
// back out, glyph clips, and formatted paragraphs, checked with poppler's tools, qpdf and renders.
#include "pdf/document.h"
#include "pdf_tools.h"
#include "support/test_paths.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

void expect_valid(const std::string& path) {
    EXPECT_EQ(pdftest::output_of("qpdf --check '" + path + "' 2>&1 | grep -ci warning; true"), "0\n") << path;
    EXPECT_EQ(pdftest::output_of("qpdf --check '" + path + "' >/dev/null 2>&1; echo $?"), "0\n") << path;
}

struct Word {
    std::string text;
    double x_min, y_min, x_max, y_max;
};

// Words with their boxes, y measured upward from the page's lower edge.
std::vector<Word> words(const std::string& path, double page_height = 841.89) {
    std::vector<Word> out;
    const std::string html = pdftest::output_of("pdftotext -bbox '" + path + "' -");
    const std::regex re(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back({(*it)[5], std::stod((*it)[1]), page_height - std::stod((*it)[4]), std::stod((*it)[3]),
                       page_height - std::stod((*it)[2])});
    return out;
}

const Word* find_word(const std::vector<Word>& ws, const std::string& text, int nth = 0) {
    for (const Word& w : ws) {
        if (w.text == text && nth-- == 0)
            return &w;
    }
    return nullptr;
}

struct Picture : pdftest::Pixmap {
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    bool white(int x, int y) const { return at(x, y)[0] > 250 && at(x, y)[1] > 250 && at(x, y)[2] > 250; }
    int darkness(int x, int y) const { return 765 - at(x, y)[0] - at(x, y)[1] - at(x, y)[2]; }
};

// Page `page` rendered by pdftoppm at 72 dpi with its anti-aliasing: one pixel per point, row 0 at the top.
Picture render(const std::string& path, int page) {
    const std::string base = path + "-render";
    pdftest::output_of("pdftoppm -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                       " -singlefile '" + path + "' '" + base + "'");
    return {pdftest::read_ppm(base + ".ppm")};
}

// The marked content that gives a viewer `text` (UTF-8) as the exact text of the glyphs inside it.
std::string actual_text(const std::string& text) {
    // qpdf --qdf writes the hex strings of content streams in small letters.
    std::string out = "/ActualText <feff";
    char hex[8];
    for (const char32_t c : pdf::decode_utf8(text)) {
        const auto unit = [&](unsigned u) {
            std::snprintf(hex, sizeof hex, "%04x", u);
            out += hex;
        };
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out + ">";
}

class DocumentText : public ::testing::Test {
protected:
    void start(const std::string& name) {
        path = mergix_test::output_path(name);
        ASSERT_TRUE(doc.create_new_pdf(path).ok());
        ASSERT_TRUE(doc.append_page().ok());
    }
    void finish() {
        ASSERT_TRUE(doc.close_file().ok());
        expect_valid(path);
    }
    void font(const std::string& family, std::uint32_t flags, double size,
              pdf::Code expected = pdf::Code::ok) {
        const pdf::Result<pdf::Font> f = doc.set_font(family, flags, size);
        ASSERT_TRUE(f.ok()) << family << ": " << f.status.message();
        EXPECT_EQ(f.status.code, expected) << family << ": " << f.status.message();
    }
    double width(const std::string& text) { return doc.text_width(text).value; }

    pdf::Document doc;
    std::string path;
};

TEST_F(DocumentText, MeasuredWidthIsTheDrawnAdvance) {
    start("text_widths.pdf");
    struct Line {
        const char* family;
        std::uint32_t flags;
        double size;
        const char* text;
        double x, y;
    };
    const Line lines[] = {
        {"DejaVu Sans", 0, 12, "Measured", 72, 780},
        {"Liberation Serif", 0x2BC00000, 17.5, "Wolkenkratzer", 90.25, 740},
        {"Helvetica", 0, 9, "AVAVAV", 300, 700},
        {"Liberation Sans", 1, 30, "Typography", 50, 640},
        {"Lohit Tamil", 0, 20, "தமிழ்", 100, 600},
    };
    std::vector<double> widths;
    for (const Line& l : lines) {
        font(l.family, l.flags, l.size,
             std::string(l.family) == "Helvetica" ? pdf::Code::substituted : pdf::Code::ok);
        widths.push_back(width(l.text));
        ASSERT_TRUE(doc.write_text(l.x, l.y, l.text).ok());
    }
    // A line centred by its measured width is centred on the page.
    font("DejaVu Serif", 0, 24);
    const double centred = width("Centred");
    ASSERT_TRUE(doc.write_text((595.276 - centred) / 2, 500, "Centred").ok());
    finish();

    const auto ws = words(path);
    for (size_t i = 0; i < std::size(lines); ++i) {
        const Word* w = find_word(ws, lines[i].text);
        ASSERT_NE(w, nullptr) << lines[i].text;
        EXPECT_NEAR(w->x_min, lines[i].x, 0.01) << lines[i].text;
        EXPECT_NEAR(w->x_max - w->x_min, widths[i], 0.01) << lines[i].text;
        EXPECT_LT(w->y_min, lines[i].y);
        EXPECT_GT(w->y_max, lines[i].y + lines[i].size / 2);
    }
    const Word* c = find_word(ws, "Centred");
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR((c->x_min + c->x_max) / 2, 595.276 / 2, 0.01);
}

TEST_F(DocumentText, FontsAreEmbeddedSubsetsAndTextCopiesOut) {
    start("text_fonts.pdf");
    struct Line {
        const char* family;
        std::uint32_t flags;
        const char* text;
    };
    const Line lines[] = {
        {"DejaVu Sans", 0, "The quick brown fox jumps over the lazy dog"},
        {"DejaVu Sans", 0x2BC00000, "Bold line"},
        {"Liberation Serif", 1, "Größenänderung: Ærø, Œuvre, naïve café, ¡Olé! ¿Qué? 12 € £ ©"},
        {"Times", 0x2BC00001, "Times bold italic"},
        {"Lohit Tamil", 0, "வணக்கம் தமிழ் மொழி கொடு"},
    };
    double y = 800;
    for (const Line& l : lines) {
        font(l.family, l.flags, 12,
             std::string(l.family) == "Times" ? pdf::Code::substituted : pdf::Code::ok);
        ASSERT_TRUE(doc.write_text(72, y, l.text).ok());
        y -= 30;
    }
    // The same face at another size and in a later page shares the font.
    font("DejaVu Sans", 0, 20);
    ASSERT_TRUE(doc.append_page().ok());
    ASSERT_TRUE(doc.write_text(72, 700, "Second page").ok());
    // Characters the face lacks draw as .notdef and still copy out as themselves.
    ASSERT_TRUE(doc.write_text(72, 650, "x\xEE\x80\x80y\xEE\x80\x81z").ok());
    finish();

    std::istringstream table(pdftest::output_of("pdffonts '" + path + "'"));
    std::string row;
    std::vector<std::string> names;
    const std::regex font_row(
        R"(^([A-Z]{6}\+\S+)\s+(CID TrueType|CID Type 0C)\s+Identity-H\s+yes\s+yes\s+yes\s)");
    while (std::getline(table, row)) {
        if (row.rfind("name", 0) == 0 || row.rfind("----", 0) == 0)
            continue;
        std::smatch m;
        EXPECT_TRUE(std::regex_search(row, m, font_row)) << row;
        names.push_back(m.size() > 1 ? m[1].str() : row);
    }
    ASSERT_EQ(names.size(), 5u) << pdftest::output_of("pdffonts '" + path + "'");
    auto has = [&](const std::string& ps) {
        return std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return n.substr(7, ps.size()) == ps && (n.size() == 7 + ps.size() || n[7 + ps.size()] == '-');
        });
    };
    EXPECT_TRUE(has("DejaVuSans"));
    EXPECT_TRUE(has("DejaVuSans-Bold"));
    EXPECT_TRUE(has("LiberationSerif-Italic"));
    EXPECT_TRUE(has("Lohit-Tamil"));

    const std::string page1 = pdftest::output_of("pdftotext -f 1 -l 1 '" + path + "' -");
    std::istringstream extracted(page1);
    for (const Line& l : lines) {
        std::string got;
        std::getline(extracted, got);
        while (got.empty() && extracted)
            std::getline(extracted, got);
        EXPECT_EQ(got, l.text);
    }
    EXPECT_EQ(pdftest::output_of("pdftotext -f 2 -l 2 '" + path + "' - | head -3"),
              "Second page\nx\xEE\x80\x80y\xEE\x80\x81z\n\n");
}

TEST_F(DocumentText, MetricsAndGlyphTest) {
    EXPECT_EQ(doc.text_width("x").status.code, pdf::Code::no_font);
    EXPECT_EQ(doc.ascent(), 0);
    const pdf::Result<pdf::Font> f = doc.set_font("DejaVu Sans", 0, 20);
    ASSERT_TRUE(f.ok());

    FT_Library lib;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    const auto& fonts = pdf::system_fonts();
    const auto it = std::find_if(fonts.begin(), fonts.end(), [](const pdf::SystemFont& s) {
        return s.family == "DejaVu Sans" && s.weight == 400 && s.width == 5 && !s.italic;
    });
    ASSERT_NE(it, fonts.end());
    ASSERT_EQ(FT_New_Face(lib, it->file.c_str(), it->face_index, &face), 0);
    EXPECT_DOUBLE_EQ(doc.ascent(), face->ascender * 20.0 / face->units_per_EM);
    EXPECT_DOUBLE_EQ(doc.descent_depth(), -face->descender * 20.0 / face->units_per_EM);
    EXPECT_GT(doc.descent_depth(), 0);
    long advance = 0;
    for (char c : std::string("Width, measured.")) {
        FT_Load_Glyph(face, FT_Get_Char_Index(face, static_cast<unsigned char>(c)), FT_LOAD_NO_SCALE);
        advance += face->glyph->advance.x;
    }
    EXPECT_DOUBLE_EQ(width("Width, measured."), advance * 20.0 / face->units_per_EM);
    EXPECT_DOUBLE_EQ(width("Width,\r measured.\n"), width("Width, measured."));
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    EXPECT_EQ(doc.test_glyphs(f.value, "abc\rdéf ghi"), -1);
    EXPECT_EQ(doc.test_glyphs(f.value, "ab\xC3\xA9\xEE\x80\x80x"), 3); // U+E000 after "abé"
    EXPECT_EQ(doc.test_glyphs(pdf::Font{99}, "abc"), -2);
    EXPECT_EQ(doc.test_glyphs(pdf::Font{}, "abc"), -2);

    EXPECT_EQ(doc.set_font("DejaVu Sans", 0, -1).status.code, pdf::Code::invalid_argument);
    EXPECT_EQ(doc.set_font("No Such Family", 0, 10).status.code, pdf::Code::substituted);
    EXPECT_EQ(doc.set_font("DejaVu Sans", 0, 0).status.code, pdf::Code::ok);
    EXPECT_EQ(width("anything"), 0);
}

TEST_F(DocumentText, GlyphClipShowsTheShadingOnlyInsideTheLetters) {
    start("text_clip.pdf");
    // Page 1: "MOW" filled black, as the reference of where the glyphs are.
    font("DejaVu Sans", 0x2BC00000, 72);
    const std::string letters = "MOW";
    auto write_per_character = [&] {
        double pen = 200;
        for (char c : letters) {
            const std::string s(1, c);
            ASSERT_TRUE(doc.write_text(pen, 400, s).ok());
            pen += width(s);
        }
    };
    write_per_character();
    // Page 2: the same letters, one call each, as a clip; then a cyan-to-magenta gradient over the page.
    ASSERT_TRUE(doc.append_page().ok());
    ASSERT_TRUE(doc.save_graphic_state().ok());
    ASSERT_TRUE(doc.set_text_draw_mode(7).ok());
    write_per_character();
    const auto shading =
        doc.create_axial_shading(200, 0, 200 + width(letters), 0, 1.0, pdf::pack_cmyk(255, 0, 0, 0),
                                 pdf::pack_cmyk(0, 255, 0, 0), true, true);
    ASSERT_TRUE(shading.ok()) << shading.status.message();
    ASSERT_TRUE(doc.apply_shading(shading.value).ok());
    ASSERT_TRUE(doc.restore_graphic_state().ok());
    finish();

    const Picture reference = render(path, 1);
    const Picture clipped = render(path, 2);
    ASSERT_EQ(reference.width, clipped.width);
    // Pixels well inside a glyph (ink 2 px around) and well outside (no ink 2 px around); edges are skipped
    // because filling and clipping anti-alias differently.
    auto all_around = [&](int x, int y, auto test) {
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int px = std::clamp(x + dx, 0, reference.width - 1);
                const int py = std::clamp(y + dy, 0, reference.height - 1);
                if (!test(px, py))
                    return false;
            }
        }
        return true;
    };
    auto ink = [&](int x, int y) { return reference.darkness(x, y) > 600; };
    auto paper = [&](int x, int y) { return reference.white(x, y); };
    int inside = 0, outside = 0;
    int left_x = reference.width, left_y = 0, right_x = -1, right_y = 0;
    for (int y = 0; y < reference.height; ++y) {
        for (int x = 0; x < reference.width; ++x) {
            if (all_around(x, y, ink)) {
                EXPECT_FALSE(clipped.white(x, y)) << x << "," << y;
                ++inside;
                if (x < left_x)
                    left_x = x, left_y = y;
                if (x > right_x)
                    right_x = x, right_y = y;
            } else if (all_around(x, y, paper)) {
                EXPECT_TRUE(clipped.white(x, y)) << x << "," << y;
                ++outside;
            }
        }
    }
    EXPECT_GT(inside, 1000);
    EXPECT_GT(outside, 100000);
    // Cyan at the left stem of "M", magenta at the right end of "W": one gradient through all the glyphs.
    const unsigned char* left = clipped.at(left_x, left_y);
    const unsigned char* right = clipped.at(right_x, right_y);
    EXPECT_TRUE(left[0] < 80 && left[1] > 120 && left[2] > 180)
        << int(left[0]) << " " << int(left[1]) << " " << int(left[2]);
    EXPECT_TRUE(right[0] > 180 && right[1] < 80)
        << int(right[0]) << " " << int(right[1]) << " " << int(right[2]);
}

TEST_F(DocumentText, ParagraphWrapsAndAligns) {
    start("text_paragraph.pdf");
    // Monospaced characters 1233/2048 em wide: at 16.6099... pt each one is 10 pt.
    const double size = 10.0 * 2048 / 1233;
    font("DejaVu Sans Mono", 0, size);
    const double top = 800;
    // Words 40, 50 and 10 wide in a 100 pt box: "aaaa bbbbb" is exactly 100 wide and stays together.
    ASSERT_TRUE(doc.write_paragraph(50, top, 100.001, -1, pdf::Align::left, "aaaa bbbbb c").ok());
    ASSERT_TRUE(doc.write_paragraph(50, 700, 99.9, -1, pdf::Align::left, "dddd eeeee f").ok());
    // Justified: wrapped lines end at the box's right edge, the paragraph's last line is set left.
    ASSERT_TRUE(doc.write_paragraph(300, top, 200, -1, pdf::Align::justified,
                                    "\\LD[20]jj kkk ll mmmm nn ooo pp qqq rrrrr ss tt uuu\rvv ww")
                    .ok());
    // Commands: size, underline, alignment, face.
    ASSERT_TRUE(doc.write_paragraph(50, 500, 400, -1, pdf::Align::left,
                                    "\\LD[40]plain \\FS[30]large\\FS[16.6099]\r\\ul#under\\ul# not\r"
                                    "\\re#right\\ce#\rcentre\r\\FT[DejaVu Serif: 734003200]serif")
                    .ok());
    finish();

    const auto ws = words(path);
    auto word = [&](const std::string& t) {
        const Word* w = find_word(ws, t);
        EXPECT_NE(w, nullptr) << t;
        return w ? *w : Word{};
    };
    EXPECT_NEAR(word("aaaa").x_min, 50, 0.01);
    EXPECT_NEAR(word("bbbbb").x_min, 100, 0.01);
    EXPECT_NEAR(word("c").x_min, 50, 0.01);
    EXPECT_LT(word("c").y_max, word("aaaa").y_min);
    EXPECT_NEAR(word("dddd").x_min, 50, 0.01);
    EXPECT_NEAR(word("eeeee").x_min, 50, 0.01);
    EXPECT_NEAR(word("f").x_min, 110, 0.01);
    EXPECT_NEAR(word("eeeee").y_min, word("f").y_min, 0.01);

    // Each wrapped justified line ends at 500, the last line of a paragraph does not.
    std::map<long, double> right_by_line;
    for (const Word& w : ws) {
        if (w.x_min >= 300 && w.y_min > 600)
            right_by_line[std::lround(w.y_min)] = std::max(right_by_line[std::lround(w.y_min)], w.x_max);
    }
    ASSERT_GE(right_by_line.size(), 3u);
    int ends_at_edge = 0;
    for (const auto& [line, right] : right_by_line) {
        if (std::abs(right - 500) < 0.5)
            ++ends_at_edge;
    }
    EXPECT_EQ(ends_at_edge,
              static_cast<int>(right_by_line.size()) - 2); // "ss tt uuu" and "vv ww" end paragraphs
    EXPECT_NEAR(word("vv").x_min, 300, 0.01);
    EXPECT_NEAR(word("jj").y_min - word("ll").y_min, 0, 0.01);

    EXPECT_GT(word("large").y_max - word("large").y_min, 1.5 * (word("plain").y_max - word("plain").y_min));
    EXPECT_NEAR(word("plain").y_min - word("under").y_min, 40, 0.5);
    EXPECT_NEAR(word("right").x_max, 450, 0.01);
    EXPECT_NEAR((word("centre").x_min + word("centre").x_max) / 2, 250, 0.01);
    EXPECT_NE(pdftest::output_of("pdffonts '" + path + "'").find("DejaVuSerif-Bold"), std::string::npos);

    // The underline: dark pixels just below the baseline under "under", none under "not".
    const Picture page = render(path, 1);
    auto dark_below = [&](const Word& w) {
        int n = 0;
        const int baseline_row = static_cast<int>(std::lround(841.89 - (w.y_min + size * 0.236)));
        for (int x = static_cast<int>(w.x_min) + 1; x < static_cast<int>(w.x_max) - 1; ++x) {
            for (int y = baseline_row; y < baseline_row + 4; ++y)
                n += page.darkness(x, y) > 300;
        }
        return n;
    };
    EXPECT_GT(dark_below(word("under")), 40);
    EXPECT_EQ(dark_below(word("not")), 0);
}

TEST_F(DocumentText, TransformationsInsideATextObjectMoveTheFollowingGlyphs) {
    start("text_transform.pdf");
    font("DejaVu Sans", 0, 20);
    ASSERT_TRUE(doc.write_text(50, 780, "Flat").ok());
    // Given while the text object is open: folded into the glyphs that follow, then kept for later drawing.
    ASSERT_TRUE(doc.save_graphic_state().ok());
    ASSERT_TRUE(doc.write_text(50, 740, "Before").ok());
    ASSERT_TRUE(doc.translate(300, 400).ok());
    ASSERT_TRUE(doc.rotate(90).ok());
    const double w = width("Upward");
    ASSERT_TRUE(doc.write_text(0, 0, "Upward").ok());
    ASSERT_TRUE(doc.concat_matrix(1, 0, 0, 1, w + 10, 0).ok());
    ASSERT_TRUE(doc.write_text(0, 0, "Next").ok());
    ASSERT_TRUE(doc.restore_graphic_state().ok());
    ASSERT_TRUE(doc.write_text(50, 100, "Back").ok());
    finish();

    const auto ws = words(path);
    const Word* up = find_word(ws, "Upward");
    const Word* next = find_word(ws, "Next");
    const Word* back = find_word(ws, "Back");
    ASSERT_TRUE(up && next && back);
    // Turned counter-clockwise about (300, 400): the line runs upward from there, its glyphs left of x = 300.
    EXPECT_NEAR(up->y_min, 400, 0.01);
    EXPECT_NEAR(up->y_max, 400 + w, 0.01);
    EXPECT_LT(up->x_min, 300 - 10);
    EXPECT_GT(up->x_max, 300);
    EXPECT_LT(up->x_max, 300 + 6);
    EXPECT_NEAR(next->y_min, 400 + w + 10, 0.01);
    EXPECT_NEAR(back->x_min, 50, 0.01);
}

TEST_F(DocumentText, StyleFlagsDrawUnderlineAndStrikeOut) {
    start("text_decorations.pdf");
    struct Case {
        std::uint32_t flags;
        double y;
        bool under, middle;
    };
    const Case cases[] = {
        {0, 700, false, false}, {4, 600, true, false}, {8, 500, false, true}, {0x20, 400, true, false}};
    for (const Case& c : cases) {
        font("DejaVu Sans", c.flags, 40);
        ASSERT_TRUE(doc.write_text(100, c.y, "ooooo").ok());
    }
    finish();
    const Picture page = render(path, 1);
    font("DejaVu Sans", 0, 40);
    const double w = width("ooooo");
    // Ink in a row band across the whole word, between the letters' own strokes: only a rule gives that.
    auto full_row = [&](double y_from, double y_to) {
        for (int row = static_cast<int>(841.89 - y_to); row <= static_cast<int>(841.89 - y_from); ++row) {
            bool all = true;
            for (int x = 102; x < static_cast<int>(100 + w) - 2 && all; ++x)
                all = page.darkness(x, row) > 300;
            if (all)
                return true;
        }
        return false;
    };
    for (const Case& c : cases) {
        if (c.flags == 0)
            continue;
        EXPECT_EQ(full_row(c.y - 10, c.y - 1), c.under) << c.flags;
        EXPECT_EQ(full_row(c.y + 8, c.y + 20), c.middle) << c.flags;
    }
    EXPECT_FALSE(full_row(700 - 10, 700 - 1));
    EXPECT_FALSE(full_row(700 + 8, 700 + 20));
}

TEST_F(DocumentText, RefusedCallsWriteNothing) {
    start("text_refused.pdf");
    EXPECT_EQ(doc.write_text(10, 10, "no font yet").code, pdf::Code::no_font);
    font("DejaVu Sans", 0, 12);
    EXPECT_EQ(doc.write_text(std::nan("1"), 10, "nan").code, pdf::Code::invalid_argument);
    EXPECT_EQ(doc.write_paragraph(10, 10, 0, -1, pdf::Align::left, "zero width").code,
              pdf::Code::invalid_argument);
    EXPECT_EQ(doc.write_paragraph(10, 800, 100, 20, pdf::Align::left, "one\rtwo\rthree").code,
              pdf::Code::substituted);
    finish();
    const std::string text = pdftest::output_of("pdftotext '" + path + "' -");
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("zero"), std::string::npos);
    EXPECT_NE(text.find("one"), std::string::npos);
    EXPECT_EQ(text.find("three"), std::string::npos);
}

} // namespace

// A text drawn again, once its glyphs are in the document, shows the same glyph codes and adjustments as
// the first time, in every kind of text: plain letters and digits, accented ones, long lines whose widths
// drift far enough to be corrected, marks that shaping places, and control characters.
TEST_F(DocumentText, TextDrawnAgainShowsWhatItShowedFirst) {
    start("text_drawn_again.pdf");
    const std::string many_i(400, 'i');
    struct Line {
        const char* family;
        std::uint32_t flags;
        double size;
        const char* text;
    };
    const Line lines[] = {
        {"DejaVu Sans", 0x2BC00000, 11, "Ann Lee"},
        {"DejaVu Sans", 0, 9, "No. 000123"},
        {"Liberation Serif", 0, 3, many_i.c_str()},
        {"Liberation Sans", 1, 7.77, "Wolkenkratzer AVAVAV Typography 0123456789 .,;:!?()"},
        {"DejaVu Serif", 0, 10.5, "Zo\u00eb \u00c5ngstr\u00f6m-\u0141ukasz \u00c7elik"},
        {"DejaVu Sans", 0, 12, "Re\u0301sume\u0301"},
        {"DejaVu Sans", 0, 12, "tab\there"},
    };
    double y = 800;
    for (const Line& l : lines) {
        font(l.family, l.flags, l.size);
        for (int time = 0; time < 2; ++time) {
            ASSERT_TRUE(doc.write_text(40, y, l.text).ok()) << l.text;
            y -= 20;
        }
    }
    finish();

    const std::string content = pdftest::qdf_text(path);
    std::vector<std::string> shown;
    const std::regex tj(R"(\[[^\]\n]*\] TJ)");
    for (auto it = std::sregex_iterator(content.begin(), content.end(), tj); it != std::sregex_iterator();
         ++it)
        shown.push_back(it->str());
    ASSERT_EQ(shown.size(), 2 * std::size(lines));
    bool adjusted = false;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        EXPECT_EQ(shown[2 * i + 1], shown[2 * i]) << lines[i].text;
        adjusted = adjusted || std::regex_search(shown[2 * i], std::regex(R"(>-?[0-9.]+<)"));
    }
    EXPECT_TRUE(adjusted) << "no line needed its position corrected";
    const std::string text = pdftest::output_of("pdftotext -layout '" + path + "' -");
    EXPECT_NE(text.find("Zo\u00eb \u00c5ngstr\u00f6m-\u0141ukasz \u00c7elik"), std::string::npos) << text;
}

// Hebrew and Arabic lines with digits, numbers and Latin words: drawn in their reading order (the glyphs
// from left to right, as read back through the font's Unicode map alone), measured as drawn, and copied out
// as written.
TEST_F(DocumentText, RightToLeftLinesKeepNumbersAndLatinInTheirOrder) {
    struct Line {
        const char* text;
        const char* seen; // left to right
    };
    const Line lines[] = {
        {"\u05E9\u05DC\u05D5\u05DD 123 \u05E2\u05D5\u05DC\u05DD (\u05D0) ABC 2024",
         "ABC 2024 (\u05D0) \u05DD\u05DC\u05D5\u05E2 123 \u05DD\u05D5\u05DC\u05E9"},
        {"\u0647\u0627\u062A\u0641 0123456789 \u0631\u0642\u0645 12.50",
         "12.50 \u0645\u0642\u0631 0123456789 \u0641\u062A\u0627\u0647"},
        {"\u0662\u0660\u0662\u0664", "\u0662\u0660\u0662\u0664"},
        // After a Hebrew word the number belongs to it: read right to left with it.
        {"Total: \u05E9\u05DC\u05D5\u05DD 42", "Total: 42 \u05DD\u05D5\u05DC\u05E9"},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.text);
        start("text_right_to_left.pdf");
        font("DejaVu Sans", 0, 14);
        const double w = width(l.text);
        ASSERT_TRUE(doc.write_text(560 - w, 700, l.text).ok());
        finish();
        EXPECT_EQ(pdftest::shown_glyph_text(path), l.seen);
        if (l.seen != std::string(l.text)) {
            EXPECT_NE(pdftest::qdf_text(path).find(actual_text(l.text)), std::string::npos);
        }
        const auto ws = words(path);
        ASSERT_FALSE(ws.empty());
        double right = 0;
        for (const Word& word : ws)
            right = std::max(right, word.x_max);
        EXPECT_NEAR(right, 560, 0.5);
    }
}

// Characters that draw nothing (soft hyphen, direction marks, zero-width characters, word joiner, byte-order
// mark) take no glyph, so the blank keeps its own Unicode entry on every line; the lines that hold them copy
// out as written. A glyph that two characters share (the blank and the no-break space of Liberation Sans)
// copies out as each of them.
TEST_F(DocumentText, InvisibleCharactersAndSharedGlyphsCopyOutAsWritten) {
    const char* const lines[] = {
        "Haus\u00ADt\u00FCr und Garten", "left\u200E mark here", "zero\u200Bwidth space", "\uFEFFbyte order",
        "word\u2060joiner too",          "one\u200Dtwo three",
    };
    start("text_invisible.pdf");
    font("DejaVu Sans", 0, 12);
    double y = 800;
    for (const char* line : lines) {
        ASSERT_TRUE(doc.write_text(40, y, line).ok()) << line;
        y -= 20;
        ASSERT_TRUE(doc.write_text(40, y, "plain blanks here").ok());
        y -= 20;
    }
    finish();
    const std::string shown = pdftest::shown_glyph_text(path);
    EXPECT_EQ(pdftest::count_of(shown, "plain blanks here"), static_cast<int>(std::size(lines))) << shown;
    for (const char* invisible : {"\u00AD", "\u200E", "\u200B", "\uFEFF", "\u2060", "\u200D"})
        EXPECT_EQ(shown.find(invisible), std::string::npos) << shown;
    const std::string qdf = pdftest::qdf_text(path);
    for (const char* line : lines)
        EXPECT_NE(qdf.find(actual_text(line)), std::string::npos) << line;

    start("text_shared_glyph.pdf");
    font("Liberation Sans", 0, 12);
    for (const char* line : {"no\u00A0break", "plain blanks here", "plain blanks here"})
        ASSERT_TRUE(doc.write_text(40, y -= 20, line).ok());
    finish();
    EXPECT_EQ(pdftest::count_of(pdftest::qdf_text(path), actual_text("plain blanks here")), 2);
}

// A Hebrew paragraph is set right to left, line by line: its first word at the right, numbers read left to
// right, justified lines filling the box from edge to edge in that order.
TEST_F(DocumentText, RightToLeftParagraphsRunFromTheRight) {
    start("text_paragraph_right_to_left.pdf");
    font("DejaVu Sans", 0, 12);
    ASSERT_TRUE(doc.write_paragraph(100, 800, 400, -1, pdf::Align::right,
                                    "\u05E9\u05DC\u05D5\u05DD 123 \u05E2\u05D5\u05DC\u05DD 12.50")
                    .ok());
    ASSERT_TRUE(doc.write_paragraph(100, 700, 150, -1, pdf::Align::justified,
                                    "\u05D0 111 \u05D1 222 \u05D2 333 \u05D3 444 \u05D4 555 \u05D5 666 "
                                    "\u05D6 777 \u05D7 888")
                    .ok());
    finish();
    const std::string shown = pdftest::shown_glyph_text(path);
    EXPECT_EQ(shown.rfind("12.50 \u05DD\u05DC\u05D5\u05E2 123 \u05DD\u05D5\u05DC\u05E9", 0), 0u) << shown;
    EXPECT_LT(shown.find("222"), shown.find("111"));
    EXPECT_LT(shown.find("888"), shown.find("777"));
    // Each line copies out as one piece of exact text: its extent is the line's.
    std::map<long, std::pair<double, double>> lines;
    for (const Word& w : words(path))
        lines[std::lround(w.y_min)] = {w.x_min, w.x_max};
    ASSERT_EQ(lines.size(), 3u);
    auto line = lines.begin(); // from the lowest line up
    // The justified paragraph: its last line starts at the right, its wrapped line fills the box.
    EXPECT_GT(line->second.first, 101);
    EXPECT_NEAR(line->second.second, 250, 0.5);
    ++line;
    EXPECT_NEAR(line->second.first, 100, 0.5);
    EXPECT_NEAR(line->second.second, 250, 0.5);
    ++line;
    EXPECT_NEAR(line->second.second, 500, 0.5);
}
