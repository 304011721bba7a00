// Layout of formatted paragraph text: wrapping, breaks, alignment and the inline commands.
#include "pdf/internal/paragraph.h"

#include <gtest/gtest.h>
#include <map>

namespace {

class Paragraph : public ::testing::Test {
protected:
    void SetUp() override {
        auto f = fonts.select("DejaVu Sans Mono", 0);
        ASSERT_TRUE(f.ok());
        mono = f.value;
        // At 32 pt every character of the monospaced face is exactly 1233/64 pt wide (no rounding anywhere).
        ASSERT_EQ(mono->units_per_em(), 2048);
        ASSERT_EQ(mono->glyph_advance(mono->glyph_of(U'a')), 1233);
        w = 1233.0 / 64;
    }

    pdf::ParagraphLayout layout(const std::string& text, double width, pdf::Align align = pdf::Align::left,
                                double height = -1) {
        return pdf::layout_paragraph(fonts, {mono, 32, 0}, 0, 0, width, height, align, text);
    }

    // Text of each drawn line, top to bottom.
    static std::vector<std::string> lines(const pdf::ParagraphLayout& p) {
        std::map<double, std::map<double, std::u32string>, std::greater<>> by_line;
        for (const auto& run : p.runs)
            by_line[run.baseline][run.x] += run.text.chars;
        std::vector<std::string> out;
        for (const double b : p.baselines) {
            std::u32string line;
            for (const auto& [x, chars] : by_line[b])
                line += chars;
            out.push_back(pdf::encode_utf8(line));
        }
        return out;
    }

    // Left edge of the first glyph and right edge of the last glyph's advance on line `k`.
    std::pair<double, double> extent(const pdf::ParagraphLayout& p, size_t k) const {
        double left = 1e9, right = -1e9;
        for (const auto& run : p.runs) {
            if (run.baseline != p.baselines[k])
                continue;
            for (size_t g = 0; g < run.glyphs.size(); ++g) {
                left = std::min(left, run.x + run.glyphs[g].x);
                right = std::max(right, run.x + run.glyphs[g].x +
                                            run.face->glyph_advance(run.glyphs[g].gid) * run.size /
                                                run.face->units_per_em());
            }
        }
        return {left, right};
    }

    pdf::FontSet fonts;
    pdf::FontFace* mono = nullptr;
    double w = 0;
};

TEST_F(Paragraph, WrapsWhenTheLineWouldExceedTheBox) {
    struct Case {
        const char* text;
        double width_in_chars;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // Words 4, 5 and 1 characters wide: "aaaa bbbbb" is exactly 10 wide and fits a 10-wide box.
        {"aaaa bbbbb c", 10, {"aaaa bbbbb", "c"}},
        {"aaaa bbbbb c", 9.999, {"aaaa", "bbbbb c"}},
        {"aaaa bbbbb c", 100, {"aaaa bbbbb c"}},
        // Spaces at a soft line end are neither drawn nor carried over.
        {"aaaa    bbbbb", 6, {"aaaa", "bbbbb"}},
        // A word wider than the box is broken between characters.
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        {"xy abcdefgh", 5, {"xy", "abcde", "fgh"}},
        {"abc", 0.5, {"a", "b", "c"}},
        // Hard breaks: CR, LF, CR LF; an empty line keeps its place.
        {"one\rtwo\nthree\r\nfour\r\rsix", 100, {"one", "two", "three", "four", "", "six"}},
        // A tab is four spaces, or as many as \TL says.
        {"a\tb", 100, {"a    b"}},
        {"\\TL[2]a\tb", 100, {"a  b"}},
        // What is not a command prints as it stands.
        {"\\XX[1] \\FS[big] \\ul \\FS[12", 100, {"\\XX[1] \\FS[big] \\ul \\FS[12"}},
    };
    for (const Case& c : cases) {
        const auto p = layout(c.text, c.width_in_chars * w);
        EXPECT_EQ(lines(p), c.lines) << c.text;
    }
}

TEST_F(Paragraph, BaselinesFollowTheAscentAndLeading) {
    const double ascent = mono->ascender() * 32.0 / 2048;
    const auto p = layout("\\LD[40]one\rtwo\\LD[t]\rthree\\FS[64]\rfour", 100 * w);
    ASSERT_EQ(p.baselines.size(), 4u);
    EXPECT_DOUBLE_EQ(p.baselines[0], -ascent); // the box's top edge is y = 0
    EXPECT_DOUBLE_EQ(p.baselines[0] - p.baselines[1], 40);
    const double typographic = std::max(32.0, mono->typographic_line_height() * 32.0 / 2048);
    EXPECT_DOUBLE_EQ(p.baselines[1] - p.baselines[2], typographic);
    EXPECT_DOUBLE_EQ(p.baselines[2] - p.baselines[3], typographic);

    // The first baseline lies below the tallest font of the first line.
    const auto big = layout("small \\FS[64]big", 100 * w);
    EXPECT_DOUBLE_EQ(big.baselines[0], -2 * ascent);
    ASSERT_EQ(big.runs.size(), 2u);
    EXPECT_EQ(big.runs[0].size, 32);
    EXPECT_EQ(big.runs[1].size, 64);
    EXPECT_DOUBLE_EQ(big.runs[1].x, 6 * w);
}

TEST_F(Paragraph, AlignsLines) {
    const double box = 20 * w;
    const auto left = layout("abcd", box, pdf::Align::left);
    EXPECT_DOUBLE_EQ(extent(left, 0).first, 0);
    const auto centre = layout("abcd", box, pdf::Align::center);
    EXPECT_DOUBLE_EQ(extent(centre, 0).first, 8 * w);
    EXPECT_DOUBLE_EQ(extent(centre, 0).second, 12 * w);
    const auto right = layout("abcd", box, pdf::Align::right);
    EXPECT_DOUBLE_EQ(extent(right, 0).second, box);

    // Justified: wrapped lines reach the right edge; the last line of each paragraph stays left.
    const auto just = layout("aa bbb c dddd eeeee ff\rgg hh iii jj kkkk llll mm", box, pdf::Align::justified);
    ASSERT_EQ(lines(just).size(), 4u) << ::testing::PrintToString(lines(just));
    EXPECT_NEAR(extent(just, 0).second, box, 1e-9);
    EXPECT_NEAR(extent(just, 0).first, 0, 1e-9);
    EXPECT_DOUBLE_EQ(extent(just, 1).second, 2 * w); // "ff" ends its paragraph
    EXPECT_NEAR(extent(just, 2).second, box, 1e-9);
    EXPECT_LT(extent(just, 3).second, box - w);

    // An alignment command ends a line holding text, then applies.
    const auto mixed = layout("left\\re#right\\ce#mid", box);
    EXPECT_EQ(lines(mixed), (std::vector<std::string>{"left", "right", "mid"}));
    EXPECT_DOUBLE_EQ(extent(mixed, 0).first, 0);
    EXPECT_DOUBLE_EQ(extent(mixed, 1).second, box);
    EXPECT_DOUBLE_EQ(extent(mixed, 2).first, 8.5 * w);
}

TEST_F(Paragraph, InlineCommandsStyleTheRuns) {
    const auto p =
        layout("a\\CS[2]bc\\CS[0]\\TR[5]d\\TR[0]\\FC[4278190080]e\\ul#f\\ul#g\\st#h\\us#i\\us#j", 100 * w);
    std::map<std::string, const pdf::ParagraphRun*> by_text;
    for (const auto& run : p.runs)
        by_text[pdf::encode_utf8(run.text.chars)] = &run;
    ASSERT_TRUE(by_text.count("bc"));
    // Character spacing after every character.
    EXPECT_DOUBLE_EQ(by_text["bc"]->glyphs[1].x, w + 2);
    EXPECT_DOUBLE_EQ(by_text["d"]->x, 3 * w + 4);
    EXPECT_DOUBLE_EQ(by_text["d"]->rise, 5);
    EXPECT_FALSE(by_text["d"]->fill_color.has_value());
    EXPECT_EQ(by_text["e"]->fill_color, 4278190080u);
    // Underline on "f" and "i", strike-out on "h" and "i", nothing on "g" and "j".
    std::vector<std::pair<double, double>> rules;
    for (const auto& r : p.rules)
        rules.emplace_back(r.left, r.right);
    const double f_x = by_text["f"]->x;
    auto has_rule_at = [&](double x) {
        int n = 0;
        for (const auto& r : rules)
            n += std::abs(r.first - x) < 1e-9 && std::abs(r.second - (x + w)) < 1e-9;
        return n;
    };
    EXPECT_EQ(has_rule_at(f_x), 1);
    EXPECT_EQ(has_rule_at(by_text["g"]->x), 0);
    EXPECT_EQ(has_rule_at(by_text["h"]->x), 1);
    EXPECT_EQ(has_rule_at(by_text["i"]->x), 2);
    EXPECT_EQ(has_rule_at(by_text["j"]->x), 0);
    for (const auto& r : p.rules) {
        EXPECT_GT(r.thickness, 0);
        EXPECT_LT(r.y, p.baselines[0] + 32 * 0.5);
    }
}

TEST_F(Paragraph, FontCommandsChangeTheFace) {
    auto p = layout("mono \\FT[DejaVu Serif: 734003200]serif \\FT[No Such Family: 0]still", 100 * w);
    ASSERT_EQ(p.runs.size(), 2u);
    EXPECT_EQ(p.runs[0].face, mono);
    EXPECT_EQ(p.runs[1].face->postscript_name(), "DejaVuSerif-Bold");
    EXPECT_EQ(pdf::encode_utf8(p.runs[1].text.chars), "serif still");
    EXPECT_EQ(p.font_problem, "No Such Family");
}

TEST_F(Paragraph, LinesBelowTheBoxAreDropped) {
    const auto all = layout("\\LD[40]1\r2\r3\r4", 10 * w);
    ASSERT_EQ(all.baselines.size(), 4u);
    EXPECT_FALSE(all.overflow);
    const double height = -all.baselines[1] + 1;
    const auto cut = layout("\\LD[40]1\r2\r3\r4", 10 * w, pdf::Align::left, height);
    EXPECT_EQ(lines(cut), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(cut.overflow);
}

} // namespace
