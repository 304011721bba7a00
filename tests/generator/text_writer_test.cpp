/*
 * Checks the text writer and the helpers it draws with, from font words, wrapping and leading up
 * to markup, paint and gradients, against exact numbers and without writing a PDF. The writer
 * tests build a row with text_row, hand it to write_var_text and read back what a recording_target
 * noted: the texts with place, size and font, and the calls as strings in the order they came. The
 * helper tests call their functions directly. Expected places rest on the fake font, where a
 * character at size 10 is 5 wide and a blank 2.5, so a change to that font moves them. Tests with
 * random colours seed their own generator, so their runs repeat.
 */
#include "base/text_helpers.h"
#include "generator/writers/font_style.h"
#include "generator/writers/gradient_fill.h"
#include "generator/writers/paint_colour.h"
#include "generator/writers/text_layout.h"
#include "generator/writers/text_markup.h"
#include "generator/writers/text_writer.h"
#include "recording_target.h"

#include <gtest/gtest.h>

using namespace mergix::generator;
using mergix_test::recording_target;
using mergix_test::written_text;

namespace {

// A text row in points on a 600 x 800 page: type, x, y, align, angle, width, leading, text, font, size,
// colour.
writer_context text_row(const QString& type, const QString& x, const QString& y, const QString& align,
                        const QString& width, const QString& leading, const QString& text,
                        const QString& size = QStringLiteral("10"),
                        const QString& colour = QStringLiteral("0 0 0 1,None,0,100,100,0"),
                        const QString& angle = QStringLiteral("0")) {
    writer_context c;
    // The cells stand in the order the writer reads, which is not the order of the parameters: the
    // angle is the last parameter and may be left out, yet it is the fifth cell. The closing empty
    // cell makes twelve.
    c.row = {type, x, y, align, angle, width, leading, text, QStringLiteral("Sans*Normal"), size, colour, {}};
    c.page_width = 600;
    c.page_height = 800;
    // With points as the unit, a 100 in a cell is a 100 in the expected places; parse_leading
    // shows below how another unit scales a number.
    c.unit = QStringLiteral("pt");
    return c;
}

// Gives "text@x,y" for each text in drawing order, joined by blanks. The size is not part of it,
// so a line drawn at the wrong size but in the right place passes here; tests that care about size
// read it from the texts themselves.
QString positions(const std::vector<written_text>& texts) {
    QStringList out;
    for (const written_text& t : texts) {
        out.append(
            QStringLiteral("%1@%2,%3").arg(t.text, recording_target::n(t.x), recording_target::n(t.y)));
    }
    return out.join(QLatin1Char(' '));
}

// Ten units for each character, blanks included, unlike the fake font of the recording target: "aa
// bb" is 50 wide here.
double measure10(const QString& text) {
    return 10.0 * static_cast<double>(text.size());
}

} // namespace

// The whole word must match, but its case does not matter. An unknown word, a word with a leading
// blank and two words all give 0, the same as "None", so the result alone cannot tell a mistake
// from a wish for no style. The 0x500 of "Normal" is the 1280 seen in the recorded font calls.
TEST(FontStyle, WordsGiveTheEngineFlags) {
    EXPECT_EQ(font_style("Bold"), 0x2BC00000u);
    EXPECT_EQ(font_style("bOLD"), 0x2BC00000u);
    EXPECT_EQ(font_style("BoldItalic"), 0x2BC00001u);
    EXPECT_EQ(font_style("Bold Italic"), 0u);
    EXPECT_EQ(font_style("Normal"), 0x500u);
    EXPECT_EQ(font_style("Regular"), 0x19000000u);
    EXPECT_EQ(font_style("UltraExpanded"), 0x900u);
    EXPECT_EQ(font_style("VerticalMode"), 0x10u);
    EXPECT_EQ(font_style("None"), 0u);
    EXPECT_EQ(font_style(""), 0u);
    EXPECT_EQ(font_style("Heavy"), 0u);
    EXPECT_EQ(font_style(" Bold"), 0u);
}

TEST(TextLayout, WordWrapBreaksWhereTheLineWouldReachTheMaximum) {
    struct wrap_case {
        const char* line;
        double max;
        QStringList expected;
    };
    // Two comparisons differ at the limit. A whole line passes when it is no wider than the
    // maximum, so "aa bb" at 50 stays. Once a line has to be broken, a word joins only while the
    // running width stays below the maximum: in "aa bb cc" at 50, "aa bb" reaches 50 and breaks,
    // while at 51 it holds and only "cc" moves down.
    const wrap_case cases[] = {
        {"aa bb", 50, {"aa bb"}},             // exactly as wide as the maximum: fits, stays whole
        {"aa bb cc", 50, {"aa", "bb", "cc"}}, // running width equal to the maximum starts a new line
        {"aa bb cc", 51, {"aa bb", "cc"}},
        {"a  b c", 45, {"a  b", "c"}},           // two blanks keep an empty word between them
        {" abcdef", 30, {"", "abcdef"}},         // leading blank, first word too wide: empty first line
        {"abcdefgh ij", 40, {"abcdefgh", "ij"}}, // a word wider than the maximum stands alone
        {"ab cd ", 51, {"ab cd"}},               // an empty last word that would start a line is dropped
        {"abc d e ", 51, {"abc d", "e "}},       // the trailing blank stays when the empty word fits
    };
    for (const wrap_case& c : cases) {
        EXPECT_EQ(wrap_line(QString::fromLatin1(c.line), c.max, measure10), c.expected)
            << c.line << " " << c.max;
    }
}

// The size is carried from line to line and can only stay or fall, so one size that fits all the
// lines comes out at the end.
TEST(TextLayout, CommonShrinkMeasuresEachLineAtTheSizeBefore) {
    // Width = size x characters.
    const auto measure = [](double size, const QString& line) {
        return size * static_cast<double>(line.size());
    };
    EXPECT_DOUBLE_EQ(common_shrink({"abcd", "ab"}, 20, 10, measure), 5); // 40 > 20: 10 -> 5; 10 fits
    // "ab" is 20 wide at 10 and leaves the size alone; "abcdefgh" is 80 wide, so 10 x 40 / 80 = 5.
    EXPECT_DOUBLE_EQ(common_shrink({"ab", "abcdefgh"}, 40, 10, measure), 5);
    EXPECT_DOUBLE_EQ(common_shrink({"ab"}, 40, 10, measure), 10);
}

// The cell holds up to three fields parted by commas: leading, step for blank lines and line
// separator, the last being "|" when left out.
TEST(TextLayout, LeadingCellFields) {
    leading_cell l = parse_leading("12", "pt");
    EXPECT_EQ(l.leading, 12);
    EXPECT_FALSE(l.has_blank_step);
    EXPECT_EQ(l.separator, "|");
    // A step of 0 still counts as given, whereas the empty middle field of "12,,/" means there is
    // none. Testing the step's value instead of the flag would mix up the two.
    l = parse_leading("12,0", "pt");
    EXPECT_TRUE(l.has_blank_step);
    l = parse_leading("12,,/", "pt");
    EXPECT_FALSE(l.has_blank_step);
    EXPECT_EQ(l.separator, "/");
    // A millimetre counts as 2.835 points, not 72 / 25.4: the exact ratio would give about 28.3465
    // and miss the tolerance.
    EXPECT_NEAR(parse_leading("10,5", "mm").leading, 28.35, 1e-9);
    // A line of blanks counts as blank just like an empty one, and with the flag off nothing is
    // counted.
    EXPECT_EQ(blank_count({"a", "", "  ", "b"}, true), 2);
    EXPECT_EQ(blank_count({"a", "", "  ", "b"}, false), 0);
}

// Placement of the lines of text rows: each case draws one row and lists where each run or character
// starts on the page (the fake font measures half the size per character, a quarter per blank).
TEST(TextWriter, LinesLandWhereAlignmentWrapAndShrinkPutThem) {
    // Across the page, "Hello" is 25 wide, so centred on 100 it starts at 87.5 and right-aligned
    // at 75. Decimal alignment ends the "." on X: "12." is 15 wide and starts at 85, and "100" is
    // measured as if a "." followed, 20 wide, from 80. A leading minus counts from the right or
    // upper edge, 600 - 20 = 580, and is read from the text of the cell, since "-0" gives 600 and
    // not 0.
    struct placement_case {
        const char* name;
        writer_context row;
        // Runs in the order they are written; an empty string means the row writes no text at all.
        const char* expected;
    };
    // Down the page, a centred block of three lines has its middle line on Y, and a bottom block
    // its last. With "12,6" the empty line takes 6 and is not written, while the line of two
    // blanks is written at 700 - 12 - 6 = 682. In Text Fit, "abcd" is 20 wide, so 45 leaves 25 for
    // three gaps and a pitch of 13.333. In the default leading of the shrunk pair, the common size
    // 5 gives 1.2 x 5 = 6. With "3+-2" the sizes run 3, 1, 1, 1.
    const placement_case cases[] = {
        {"left", text_row("Text", "100", "700", "L", "", "12", "Hello"), "Hello@100,700"},
        {"centred", text_row("Text", "100", "700", "CT", "", "12", "Hello"), "Hello@87.5,700"},
        {"right", text_row("Text", "100", "700", "R", "", "12", "Hello"), "Hello@75,700"},
        {"sheet-level row", text_row("H_Text", "100", "700", "R", "", "12", "Hello"), "Hello@75,700"},
        {"a line that only looks like a code", text_row("Text", "100", "700", "L", "", "12", "$xyz|$5"),
         "$xyz@100,700 $5@100,688"},
        {"a line of codes alone shows nothing", text_row("Text", "100", "700", "L", "", "12", "$fs20|~|ab"),
         "ab@100,676"},
        {"decimal", text_row("Text", "100", "700", "D", "", "12", "12.50|7.5|100"),
         "12.50@85,700 7.5@90,688 100@80,676"},
        {"centred block", text_row("Text", "100", "700", "C", "", "12", "ab|cd|ef"),
         "ab@95,712 cd@95,700 ef@95,688"},
        {"bottom block", text_row("Text", "100", "700", "LB", "", "12", "ab|cd|ef"),
         "ab@100,724 cd@100,712 ef@100,700"},
        {"empty cells: page centre", text_row("Text", "", "", "L", "", "12", "ab"), "ab@300,400"},
        {"from the edges", text_row("Text", "-20", "-30", "L", "", "12", "ab"), "ab@580,770"},
        {"minus zero is the right edge", text_row("Text", "-0", "700", "L", "", "12", "ab"), "ab@600,700"},
        {"negative leading grows upward", text_row("Text", "100", "700", "L", "", "-12", "a|b|c"),
         "a@100,724 b@100,712 c@100,700"},
        {"blank step skips empty lines", text_row("Text", "100", "700", "L", "", "12,6", "a||  |b"),
         "a@100,700   @100,682 b@100,670"},
        {"default leading 1.2 x size", text_row("Text", "100", "700", "L", "", "", "a|b"),
         "a@100,700 b@100,688"},
        {"wrap of one line", text_row("Text", "100", "700", "L", "30", "12", "aaa bb cc"),
         "aaa bb@100,700 cc@100,688"},
        {"wrapped lines go down from Y with a negative leading",
         text_row("Text", "100", "700", "L", "30", "-12", "aaa bb cc"), "aaa bb@100,700 cc@100,688"},
        {"shrink of two lines: each at its own factor, default leading from the common size",
         text_row("Text", "100", "700", "L", "20", "", "abcdefgh|ab"), "abcdefgh@100,700 ab@100,694"},
        {"line separator from the cell", text_row("Text", "100", "700", "L", "", "12,,/", "A|B/C"),
         "A|B@100,700 C@100,688"},
        {"kern centred on the pitch", text_row("Text Kern", "100", "700", "CC", "10", "", "abcde"),
         "a@77.5,700 b@87.5,700 c@97.5,700 d@107.5,700 e@117.5,700"},
        {"kern with one character", text_row("Text Kern", "100", "700", "RR", "10", "", "a"), "a@95,700"},
        {"kern without a placement letter writes nothing",
         text_row("Text Kern", "100", "700", "", "10", "", "ab"), ""},
        {"fit spreads the space left", text_row("Text Fit", "100", "700", "L", "45", "", "abcd"),
         "a@100,700 b@113.333,700 c@126.667,700 d@140,700"},
        {"fit narrower than the text overlaps", text_row("Text Fit", "100", "700", "L", "10", "", "abc"),
         "a@100,700 b@102.5,700 c@105,700"},
        {"size step per character", text_row("Text", "100", "700", "L", "", "30", "abc|ab", "10+2"),
         "a@100,700 b@105,700 c@111,700 a@100,670 b@105,670"},
        {"size step never reaches zero", text_row("Text", "100", "700", "L", "", "12", "abcd", "3+-2"),
         "a@100,700 b@101.5,700 c@102,700 d@102.5,700"},
        {"two lines of kern text on one baseline",
         text_row("Text Kern", "100", "700", "L", "10", "", "ab|cd"),
         "a@100,700 b@110,700 c@100,700 d@110,700"},
    };
    for (const placement_case& c : cases) {
        // Each row needs a fresh target, because texts and calls add up on it.
        recording_target t;
        write_var_text(t, c.row);
        EXPECT_EQ(positions(t.texts), QString::fromLatin1(c.expected)) << c.name;
        // Depth must be back at 0 even for the row that writes nothing, or the state of one row
        // would reach the next.
        EXPECT_EQ(t.depth, 0) << c.name;
    }
}

// On the whole-line path each line is scaled from the element size by itself, so the second line
// does not inherit the 5 of the first. The per-character path behaves differently, as the last
// test shows.
TEST(TextWriter, ShrunkLinesDrawAtTheirFactor) {
    recording_target t;
    write_var_text(t, text_row("Text", "100", "700", "L", "20", "12", "abcdefgh|ab"));
    ASSERT_EQ(t.texts.size(), 2u);
    EXPECT_DOUBLE_EQ(t.texts[0].size, 5);  // 40 wide at 10: scaled to 20
    EXPECT_DOUBLE_EQ(t.texts[1].size, 10); // fits: element size
}

TEST(TextWriter, CentredMarkedUpLineIsCentredOnX) {
    recording_target t;
    write_var_text(
        t, text_row("Text", "300", "400", "CT", "", "12", "AB~$fs20~CD~$cc1 0 0 0~E~$ftBold~F~$dc~G"));
    ASSERT_EQ(t.texts.size(), 5u);
    const written_text& last = t.texts.back();
    // The right edge is rebuilt from the start of the last run and the size it was drawn at. The
    // middle then falls on X only if the width measured before drawing took the same size codes
    // into account as the drawing did.
    const double right = last.x + recording_target::advance(U'G', last.size);
    EXPECT_DOUBLE_EQ((t.texts.front().x + right) / 2, 300);
    EXPECT_DOUBLE_EQ(t.texts[1].size, 20);
    EXPECT_EQ(t.texts[3].style, style_bold);
    EXPECT_TRUE(t.calls.contains("fill 1 0 0 0"));
    EXPECT_EQ(t.calls.filter("fill 0 0 0 1").size(), 2); // element fill, then "$dc"
}

// The width is the sum of the runs between the codes, each at the size in force there: "ab" at 10
// is 10 wide and "cd" at 20 is 20.
TEST(TextMarkup, WidthFollowsTheCodes) {
    recording_target t;
    const font_state element{"Sans", 0, 10};
    EXPECT_EQ(markup_width(t, element, element, 1, ""), 0);
    EXPECT_TRUE(t.calls.isEmpty()); // no run, no font selected
    EXPECT_EQ(markup_width(t, element, element, 1, "~$fs20~~"), 0);
    EXPECT_EQ(markup_width(t, element, element, 1, "ab~$fs20~cd"), 10 + 20);
    // The factor also scales a size set by a code, so the 20 counts as 10 and "cd" is 10 wide.
    EXPECT_EQ(markup_width(t, element, element, 0.5, "ab~$fs20~cd"), 5 + 10);
    EXPECT_EQ(markup_width(t, element, element, 1, "ab~$cc1 0 0 0~cd"), 20);
    // The two font states differ here, one at 30 and one at 10, so the sum shows that "$df"
    // switches between them.
    EXPECT_EQ(markup_width(t, {"Sans", 0, 30}, element, 1, "ab~$df~cd"), 30 + 10);
    // Letters after the number are dropped without converting it: "14mm" is size 14, and "cd" is
    // 14 wide.
    EXPECT_EQ(markup_width(t, element, element, 1, "ab~$fs14mm~cd"), 10 + 14);
    EXPECT_EQ(markup_width(t, element, element, 1, "$xyz"), 20); // not a code: drawn as it stands
}

// A style code replaces the style before it rather than adding to it: italic after bold is italic
// alone. The word is matched without regard to case, and "$fn" changes the family until "$df"
// brings back both family and style.
TEST(TextMarkup, StyleWordsAndFontNames) {
    recording_target t;
    write_var_text(t, text_row("Text", "0", "0", "L", "", "12",
                               "a~$ftBold~b~$ftItalic~c~$ftbolditalic~d~$ftBold Italic~e~$fnMono~f~$df~g"));
    ASSERT_EQ(t.texts.size(), 7u);
    EXPECT_EQ(t.texts[0].style, style_normal);
    EXPECT_EQ(t.texts[1].style, style_bold);
    EXPECT_EQ(t.texts[2].style, style_italic);
    EXPECT_EQ(t.texts[3].style, style_bold_italic);
    EXPECT_EQ(t.texts[4].style, style_bold_italic); // two words: style kept
    EXPECT_EQ(t.texts[5].family, "Mono");
    EXPECT_EQ(t.texts[6].family, "Sans");
    EXPECT_EQ(t.texts[6].style, style_normal);
}

// Text Fit places character by character and does not read codes, so the "~" is written like a
// letter.
TEST(TextWriter, MarkupIsPlainTextOffTheWholeLinePath) {
    recording_target t;
    write_var_text(t, text_row("Text Fit", "0", "0", "L", "100", "", "a~b"));
    EXPECT_EQ(positions(t.texts).count("~"), 1);
}

// The text goes through the variables first and the functions second, and only the result is
// drawn.
TEST(TextWriter, TextIsResolvedForTheRecord) {
    writer_context c = text_row("Text", "0", "0", "L", "", "12", "");
    c.variable_start = "<";
    c.variable_end = ">";
    // The text cell is empty, so the writer asks for the number variable itself, put between the
    // start and end marks of the context: "<$number>".
    c.resolve_variables = [](const QString& text) {
        return text == "<$number>" ? QString("17") : QString("?");
    };
    recording_target t;
    write_var_text(t, c);
    ASSERT_EQ(t.texts.size(), 1u);
    EXPECT_EQ(t.texts[0].text, "17");

    c.row[col_text] = "((code)) @@up{[Name]}";
    // The function below knows only "@@up{x}", so it answers with "X" only if the name inside the
    // braces has been resolved before it is called. Double round brackets come out as square ones.
    c.resolve_variables = [](const QString& text) { return QString(text).replace("[Name]", "x"); };
    c.call_function = [](const QString& text) { return QString(text).replace("@@up{x}", "X"); };
    recording_target t2;
    write_var_text(t2, c);
    ASSERT_EQ(t2.texts.size(), 1u);
    EXPECT_EQ(t2.texts[0].text, "[code] X");

    c.resolve_variables = [](const QString&) { return QString(); }; // unresolved: nothing drawn
    recording_target t3;
    write_var_text(t3, c);
    EXPECT_TRUE(t3.texts.empty());
    // The row is given up before any graphics state is saved, so there is nothing to restore
    // either.
    EXPECT_TRUE(t3.calls_starting("save").isEmpty());
}

// The leading is taken on the page and each line then turns about its own start. Turning the block
// as a whole by 90 degrees would carry the 12 of leading sideways and leave the second line level
// with the first, at Y 700.
TEST(TextWriter, RotatedLinesTurnAboutTheirOwnPoints) {
    recording_target t;
    write_var_text(
        t, text_row("Text", "100", "700", "L", "", "12", "a|b", "10", "0 0 0 1,None,0,100,100,0", "90"));
    ASSERT_EQ(t.texts.size(), 2u);
    EXPECT_NEAR(t.texts[0].x, 100, 1e-9);
    EXPECT_NEAR(t.texts[1].x, 100, 1e-9);
    EXPECT_NEAR(t.texts[1].y, 688, 1e-9);
    EXPECT_NEAR(t.texts[0].angle, 90, 1e-9);
}

// Paint of a line: the calls made for a colour cell, after the first text-frame transform.
TEST(TextPaint, ColourCellsGiveColoursModesAndStates) {
    // The cell fields are fill, stroke, stroke width, fill opacity, stroke opacity and overprint.
    // An unpainted side makes no colour call and shows in the mode: 0 fills, 1 strokes, 2 does
    // both, 3 neither.
    struct paint_case {
        const char* cell;
        QStringList expected; // in order, among the fill/stroke/mode/gstate/width/spot calls
    };
    // In "0 1 0 0,0 0 1 0,1,50,,1" the opacity 50 becomes 0.5, the empty one falls back to 1 and
    // the closing 1 turns overprint on. In the clamped row, 1.5 becomes 1, -1 becomes 0, the
    // missing fourth colour part is 0, and "true" does not count as overprint.
    const paint_case cases[] = {
        {"0 0 0 1,None,0,100,100,0", {"fill 0 0 0 1", "mode 0", "gstate 1 1 0", "width 0"}},
        {"None,1 0 0 0,.5,100,100,0", {"stroke 1 0 0 0", "mode 1", "gstate 1 1 0", "width 0.5"}},
        {"0 1 0 0,0 0 1 0,1,50,,1",
         {"fill 0 1 0 0", "stroke 0 0 1 0", "mode 2", "gstate 0.5 1 1", "width 1"}},
        // Both sides unpainted: invisible rather than painted in what the page holds.
        {"None,None,0,100,100,0", {"mode 3", "gstate 1 1 0", "width 0"}},
        // Missing fields take the defaults; values beyond their range are clamped.
        {"0 0 0 1", {"fill 0 0 0 1", "mode 0", "gstate 1 1 0", "width 0"}},
        {"", {"fill 0 0 0 1", "mode 0", "gstate 1 1 0", "width 0"}},
        {"1.5 -1 0,None,-2,150,-5,true", {"fill 1 0 0 0", "mode 0", "gstate 1 0 0", "width 0"}},
        {"S-Gold,None,0,100,100,0", {"spot space 7", "fill tint 255", "mode 0", "gstate 1 1 0", "width 0"}},
        {"Gradient,None,0,100,100,0", {"fill 0 0 0 0", "mode 0", "gstate 1 1 0", "width 0"}},
    };
    for (const paint_case& c : cases) {
        writer_context row = text_row("Text", "10", "10", "L", "", "12", "ab", "10", c.cell);
        // The lookup gets the name without its "S-", and the comparison ignores case, so "Gold"
        // finds "gold". The 7 returned here is the space in the expected spot call.
        row.spot_color = [](const QString& name) -> std::optional<pdf::ColorSpace> {
            if (mergix::same_text(name, QLatin1String("gold"))) {
                return pdf::ColorSpace{7};
            }
            return std::nullopt;
        };
        recording_target t;
        write_var_text(t, row);
        // Only painting calls are kept, in their order; font choices, transforms and texts are
        // left to other tests.
        const QStringList paint = t.calls.filter(QRegularExpression("^(fill|stroke|mode|gstate|width|spot)"));
        EXPECT_EQ(paint, c.expected) << c.cell;
    }
}

TEST(TextPaint, UnregisteredSpotIsAProblemLineAndTheRunGoesOn) {
    writer_context row = text_row("Text", "10", "10", "L", "", "12", "ab", "10", "S-Gold,None,0,100,100,0");
    row.card = 3;
    row.row_index = 4;
    QStringList problems;
    row.report = [&](const QString& line) { problems.append(line); };
    recording_target t;
    write_var_text(t, row);
    EXPECT_EQ(problems, QStringList{"Card 3 Line 5 : spot colour Gold not registered"});
    EXPECT_EQ(t.texts.size(), 1u);
}

TEST(TextPaint, RandomColoursAreDrawnPerCharacter) {
    std::mt19937_64 random(42);
    writer_context row =
        text_row("Text", "10", "10", "L", "", "12", "a~$fs20~b c", "10", "Random,None,0,100,100,0");
    row.random = &random;
    recording_target t;
    write_var_text(t, row);
    // "a~$fs20~b c" has eleven characters with its codes and its blank, and each is written and
    // coloured by itself.
    EXPECT_EQ(t.texts.size(), 11u); // per-character path: the markup is written as it stands
    const QStringList fills = t.calls.filter(QRegularExpression("^fill "));
    EXPECT_EQ(fills.size(), 11);
    for (const QString& f : fills) {
        // The last of the four colour parts stays at 0.3 or below.
        EXPECT_LE(f.split(' ').back().toDouble(), 0.3) << f.toStdString();
    }
}

// A target that only measures (the look-ahead pass's) may get less drawn, never other random draws: the pass
// keeps in step with the run only while both take the same numbers.
TEST(TextPaint, AMeasuringTargetTakesTheRandomNumbersTheRunTakes) {
    // Records like its base and differs only in saying that it does not draw, which is what the
    // writer can use to leave out work.
    struct measuring_recorder : recording_target {
        bool draws() const override { return false; }
    };
    // No random side, the fill, the stroke, and both: the sides may take numbers separately, so
    // each combination is tried.
    const char* const colours[] = {"0 0 0 1,None,0,100,100,0", "Random,None,0,100,100,0",
                                   "None,Random,0,100,100,0", "Random,Random,0.5,100,100,0"};
    for (const char* colour : colours) {
        const auto after = [&](recording_target& t) {
            std::mt19937_64 random(7);
            writer_context row = text_row("Text", "10", "10", "L", "", "12", "ab|cd", "10", colour);
            row.random = &random;
            write_var_text(t, row);
            // The next number tells how far the generator has moved. Both runs start from seed 7,
            // so one draw more or less in either would give different numbers here.
            return random();
        };
        recording_target drawn;
        measuring_recorder measured;
        EXPECT_EQ(after(measured), after(drawn)) << colour;
    }
}

TEST(GradientFill, SegmentsLieOnTheLineInItsOwnFrame) {
    // The fields are parted by "%", but QString::arg fills only a "%" followed by a digit, so the
    // angle goes into "%1" and the rest stays.
    const QString two =
        "linear@1%radial@0%ang_menu@0%ang_rad@%1%gradient_box@0 0 0 1*0$1 0 0 0*1%text_col@Gradient"
        "%stroke_col@None%stroke_width@0%fill_opacity@100%stroke_opacity@100%over_print@0";
    auto segments = [&](const QString& angle, const QString& stops, bool linear = true) {
        QString spec = two.arg(angle);
        // The stops are swapped by their literal text, so this string must match the one in the
        // template; otherwise each case would silently keep the default stops.
        spec.replace("0 0 0 1*0$1 0 0 0*1", stops);
        if (!linear) {
            spec.replace("linear@1", "linear@0");
        }
        QStringList out;
        // The line is 100 wide and 12 high, and reaches 3 below the baseline; upright gradients
        // therefore run from -3 to 9.
        for (const shading_segment& s : gradient_segments(parse_gradient(spec), 100, 12, 3)) {
            out.append(QStringLiteral("%1,%2 %3,%4 r%5-%6 %7>%8%9")
                           .arg(s.x1)
                           .arg(s.y1)
                           .arg(s.x2)
                           .arg(s.y2)
                           .arg(s.r1)
                           .arg(s.r2)
                           .arg(s.col1, 8, 16, QLatin1Char('0'))
                           .arg(s.col2, 8, 16, QLatin1Char('0'))
                           .arg(s.extend1 ? " extended" : ""));
        }
        return out;
    };
    const QString bk = "0 0 0 1*0$1 0 0 0*1";
    EXPECT_EQ(segments("0", bk), QStringList{"0,0 100,0 r0-0 ff000000>000000ff extended"});
    // Only the distance between the stops counts: .7 - .2 is half of 100, and the segment is laid
    // from 0 to 50, not from 20 to 70.
    EXPECT_EQ(segments("0", "0 0 0 1*.2$1 0 0 0*.7"),
              QStringList{"0,0 50,0 r0-0 ff000000>000000ff extended"});
    // Three stops make two segments, and only the first is extended.
    EXPECT_EQ(segments("0", "0 0 0 1*0$1 0 0 0*.5$0 1 0 0*1"),
              (QStringList{"0,0 50,0 r0-0 ff000000>000000ff extended", "50,0 100,0 r0-0 000000ff>0000ff00"}));
    EXPECT_EQ(segments("90", bk), QStringList{"0,-3 0,9 r0-0 ff000000>000000ff"});
    // The element's own stops, reversed.
    EXPECT_EQ(segments("180", bk), QStringList{"0,0 100,0 r0-0 000000ff>ff000000"});
    // A quarter of the height 12 is 3, so the segment runs from -3 to 0, with the colours swapped.
    EXPECT_EQ(segments("270", "0 0 0 1*0$1 0 0 0*.25"), QStringList{"0,-3 0,0 r0-0 000000ff>ff000000"});
    // Only the four right-angled directions give segments, and the angle is compared as text:
    // "90.0" is not "90". A single stop gives none either.
    EXPECT_TRUE(segments("45", bk).isEmpty());
    EXPECT_TRUE(segments("90.0", bk).isEmpty());
    EXPECT_TRUE(segments("0", "0 0 0 1*0").isEmpty());
    // For a radial gradient the angle field is a factor on the radius: empty leaves half the
    // width, 50, and "2" doubles it to 100. The centre stays in the middle of the line.
    EXPECT_EQ(segments("", bk, false), QStringList{"50,0 50,0 r50-0 ff000000>000000ff"});
    EXPECT_EQ(segments("2", bk, false), QStringList{"50,0 50,0 r100-0 ff000000>000000ff"});
    // The first part lands in the lowest byte and the fourth in the highest. Each is clamped to
    // 0..1, multiplied by 255 and cut off, not rounded: .5 gives 127.5 and so 7f.
    EXPECT_EQ(pack_stop({.5, .25, 0, 1}), 0xff003f7fu);
    EXPECT_EQ(pack_stop({.35, 1.2, 0, 0}), 0x0000ff59u);
}

TEST(GradientFill, LineIsClippedThenPaintedInsideItsFrame) {
    const QString cell =
        "linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@0 0 0 1*0$1 0 0 0*1%text_col@Gradient"
        "%stroke_col@0 0 0 1%stroke_width@0%fill_opacity@50%stroke_opacity@%over_print@0";
    recording_target t;
    write_var_text(t, text_row("Text", "200", "400", "C", "", "12", "MMMM", "10", cell, "30"));
    // The order matters: mode 5 strokes the letters and adds them to the clip, so the shading is
    // applied after the last letter and before the restore that lifts the clip. The line is 20
    // wide, hence the shift by -10 and an axis from 0 to 20, which stays level in the frame
    // already turned by 30.
    const QStringList expected = {"save",        "font Sans 1280 10", "translate 200 400",
                                  "rotate 30",   "translate -10 0",   "stroke 0 0 0 1",
                                  "mode 5",      "gstate 0.5 1 0",    "axial 0 0 20 0 ff000000 000000ff 1 1",
                                  "text 0 0 M",  "text 5 0 M",        "text 10 0 M",
                                  "text 15 0 M", "apply 0",           "restore"};
    // Calls before the first save are skipped; from there on the list must match to its end.
    const qsizetype from = t.calls.indexOf("save");
    EXPECT_EQ(t.calls.mid(from), expected);
}

TEST(TextWriter, DefaultFontCodeTakesTheElementsFont) {
    recording_target t;
    writer_context row = text_row("Text", "0", "0", "L", "", "12", "a~$fnMono~b~$df~c");
    // The cell is family, "*", style. It differs from the Sans*Normal of the other rows, so a
    // fixed default font behind "$df" would show.
    row.row[col_font] = "Courier*Italic";
    write_var_text(t, row);
    ASSERT_EQ(t.texts.size(), 3u);
    EXPECT_EQ(t.texts[2].family, "Courier"); // "$df" is the element's own font
    EXPECT_EQ(t.texts[2].style, style_italic);
}

TEST(TextWriter, ShrinkCarriesToLaterLinesUnlessTheWidthStartsWithMinus) {
    // The per-character path (random colour) draws at the working size the lines before left.
    for (const auto& [width, second_size] : {std::pair{"20", 5.0}, std::pair{"-20", 10.0}}) {
        std::mt19937_64 random(1);
        writer_context row =
            text_row("Text", "0", "100", "L", width, "12", "abcdefgh|ab", "10", "Random,None,0,100,100,0");
        row.random = &random;
        recording_target t;
        write_var_text(t, row);
        ASSERT_EQ(t.texts.size(), 10u);
        EXPECT_DOUBLE_EQ(t.texts.front().size, 5) << width;
        EXPECT_DOUBLE_EQ(t.texts.back().size, second_size) << width;
    }
}
