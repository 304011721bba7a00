// The text variants on a recording target: where each character lands, at which size and turn, for the
// worked cases of each type (the fake font measures half the size per character, a quarter per blank).
#include "generator/writer_registry.h"
#include "generator/writers/text_circle.h"
#include "generator/writers/text_clip.h"
#include "generator/writers/text_grid.h"
#include "generator/writers/text_para.h"
#include "generator/writers/text_transform.h"
#include "recording_target.h"

#include <QSet>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace mergix::generator;
using mergix_test::recording_target;
using mergix_test::written_text;

namespace {

// A cell value with a minus sign is taken from the opposite edge in several tests, so this size
// enters their expected numbers: Y "-100" in points becomes 800 - 100 = 700.
constexpr double page_w = 600;
constexpr double page_h = 800;

// A row in points on a 600 x 800 page: the cells from Type on, with a seeded generator and problems
// collected.
struct variant_row {
    // The context handed to a writer. It keeps a pointer to `random` and a callback bound to this
    // object, so a row has to stay where it was built for as long as its context is used; a copy
    // would still point at the old one.
    writer_context c;
    // The fixed seed makes each test draw the same turns, colours and grid cells on every run, and
    // a new row starts the sequence afresh.
    std::mt19937_64 random{7};
    QStringList problems;

    explicit variant_row(QStringList cells, const QString& unit = QStringLiteral("pt")) {
        // Tests give just the leading cells. Padding to 12 lets a writer read a later column as an
        // empty cell instead of running past the end of the list.
        while (cells.size() < 12) {
            cells.append(QString());
        }
        c.row = cells;
        c.page_width = page_w;
        c.page_height = page_h;
        c.unit = unit;
        c.card = 3;
        c.row_index = 4;
        c.random = &random;
        c.report = [this](const QString& line) { problems.append(line); };
        c.resolve_variables = [](const QString& text) {
            // `replace` edits in place, hence the copy of the argument. Text without this one
            // variable comes back unchanged.
            return QString(text).replace(QStringLiteral("[$number]"), QStringLiteral("0042"));
        };
    }
};

const QString black = QStringLiteral("0 0 0 1,None,0,100,100,0");
const QString font = QStringLiteral("Sans*Normal");

QString at(const written_text& t) {
    return QStringLiteral("%1@%2,%3").arg(t.text, recording_target::n(t.x), recording_target::n(t.y));
}

// Joined in the order of writing, so a comparison checks the sequence of the drawing calls as well
// as their places.
QString positions(const std::vector<written_text>& texts) {
    QStringList out;
    for (const written_text& t : texts) {
        out.append(at(t));
    }
    return out.join(QLatin1Char(' '));
}

// No drawing call carries a number that is not finite.
bool all_finite(const QStringList& calls) {
    for (const QString& call : calls) {
        // The search covers the whole call, including any text it carries, so test texts used with
        // this check must not contain these letter sequences, in either case.
        if (call.contains(QStringLiteral("nan"), Qt::CaseInsensitive) ||
            call.contains(QStringLiteral("inf"), Qt::CaseInsensitive)) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(TextVariants, EveryVariantHasItsWriter) {
    for (const char* name : {"Text Circle", "Text Swing", "Text Split", "Text Random", "Text Vertical",
                             "Text Para", "Text Clip", "Text Fill", "Text Repeat", "Text Transform"}) {
        const registry_entry* entry = find_writer(QString::fromLatin1(name));
        // Must stop the test on a null entry, since the next line dereferences it.
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->step, row_step::write) << name;
    }
}

// Angles of the characters on the circle: the baseline angle of each character and its distance from the
// centre. A line of 5 characters at size 25.12 measures 62.8 pt, which on a radius of 100 spans 36
// degrees.
TEST(TextCircle, CharactersFollowTheCircleByTheirWidth) {
    // `dir_ang` holds the direction letter and, after a comma, the angle to spread the line over.
    // Angles are in degrees, 0 at the top of the circle and falling as an outside line runs on.
    struct circle_case {
        const char* name;
        const char* align;
        const char* dir_ang;
        const char* radius;
        double first_angle;
        double second_angle;
        double distance;
    };
    // Each character is 12.56 pt wide, or 7.2 degrees, so the centred line starts at 36 / 2 = 18
    // and goes on at 10.8. Spread over 90, the four gaps share 90 - 36 = 54, 13.5 each, and the
    // second character lies at 45 - 7.2 - 13.5 = 24.3. The tolerance of 1e-6 needs the
    // circumference taken with 3.14: 62.8 / 628 is exactly a tenth of a turn, while a finer pi
    // gives about 35.98 degrees.
    const circle_case cases[] = {
        {"centred outside: first character 18 degrees before the top", "C", "C", "100", 18, 10.8, 100},
        {"left starts on the top", "L", "C", "100", 0, -7.2, 100},
        {"right ends on the top", "R", "c", "100", 36, 28.8, 100},
        {"spread 90: gap of 13.5 degrees", "C", "C,90", "100", 45, 24.3, 100},
        {"inside, counter-clockwise, upside down", "C", "", "100", 180 - 18, 180 - 10.8, 100},
        {"negative radius", "L", "C", "-100", 0, 7.2, 100},
    };
    for (const circle_case& k : cases) {
        recording_target t;
        variant_row r(
            {"Text Circle", "300", "400", k.align, "0", k.radius, k.dir_ang, "ABCDE", font, "25.12", black});
        write_var_ctext(t, r.c);
        ASSERT_EQ(t.texts.size(), 5u) << k.name;
        EXPECT_NEAR(t.texts[0].angle, k.first_angle, 1e-6) << k.name;
        EXPECT_NEAR(t.texts[1].angle, k.second_angle, 1e-6) << k.name;
        // The distance stays positive for radius "-100" too: the sign turns the direction of
        // travel, not the size of the circle.
        EXPECT_NEAR(std::hypot(t.texts[0].x - 300, t.texts[0].y - 400), k.distance, 1e-6) << k.name;
        // A depth of 0 means that every saved graphics state was restored, so nothing of this
        // row's placement leaks into the next one.
        EXPECT_EQ(t.depth, 0) << k.name;
    }
}

TEST(TextCircle, FurtherLinesLieOnSmallerCircles) {
    recording_target t;
    // Each line lies 1.2 x 10 = 12 pt further in than the one before: 50, 38, 26. The empty middle
    // line writes no text but still uses up its circle, so index 2 is already the "c".
    variant_row r({"Text Circle", "300", "400", "L", "0", "50", "C", "ab||cd", font, "10", black});
    write_var_ctext(t, r.c);
    ASSERT_EQ(t.texts.size(), 4u);
    EXPECT_NEAR(std::hypot(t.texts[0].x - 300, t.texts[0].y - 400), 50, 1e-6);
    EXPECT_NEAR(std::hypot(t.texts[2].x - 300, t.texts[2].y - 400), 26, 1e-6); // the empty line took 38
}

// No finite angle: nothing of the line is drawn and no number that is not finite reaches the target.
TEST(TextCircle, LinesWithoutAFiniteAngleAreLeftOut) {
    for (const QStringList& cells : {
             // A radius of 0 gives a circumference of 0 to divide by; the second case holds only a
             // size code and so has no character to place.
             QStringList{"Text Circle", "300", "400", "C", "0", "0", "C", "ABC", font, "10", black},
             QStringList{"Text Circle", "300", "400", "C", "0", "100", "C", "~$fs12~", font, "10", black},
         }) {
        recording_target t;
        variant_row r(cells);
        write_var_ctext(t, r.c);
        EXPECT_TRUE(t.texts.empty()) << cells.join(',').toStdString();
        EXPECT_TRUE(all_finite(t.calls)) << t.calls.join('\n').toStdString();
    }
    recording_target t;
    // One character has no gaps to spread over, and 90 / (1 - 1) must not be computed. It stands
    // at the start of the spread, 90 / 2 = 45.
    variant_row one({"Text Circle", "300", "400", "C", "0", "100", "C,90", "A", font, "10", black});
    write_var_ctext(t, one.c);
    ASSERT_EQ(t.texts.size(), 1u);
    EXPECT_NEAR(t.texts[0].angle, 45, 1e-6);
    EXPECT_TRUE(all_finite(t.calls));
}

TEST(TextSwing, TurnsAndShiftsAreWholeNumbersWithinTheLimits) {
    recording_target t;
    // The limits are cut to whole numbers, not rounded: 2.9 allows turns from -2 to 2 and 1.5
    // allows shifts from -1 to 1. With 2.9 rounded to 3, a turn of 3 could appear.
    variant_row r({"Text Swing", "100", "500", "C", "0", "", "2.9,1.5", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", font,
                   "10", black});
    write_var_stext(t, r.c);
    ASSERT_EQ(t.texts.size(), 26u);
    QSet<int> turns;
    for (std::size_t i = 0; i < t.texts.size(); ++i) {
        const double turn = t.texts[i].angle;
        EXPECT_EQ(turn, std::round(turn));
        EXPECT_LE(std::abs(turn), 2);
        // The line is 26 x 5 = 130 pt wide, so it starts 65 left of X. Turns do not change the
        // spacing, which is why x can be compared exactly while y has three allowed values.
        turns.insert(static_cast<int>(turn));
        // Centred on X, spaced by the characters' own widths; shifted by -1, 0 or 1 point.
        EXPECT_NEAR(t.texts[i].x, 100 - 65 + 5.0 * static_cast<double>(i), 1e-9);
        EXPECT_TRUE(std::abs(t.texts[i].y - 500) < 1e-9 || std::abs(std::abs(t.texts[i].y - 500) - 1) < 1e-9)
            << t.texts[i].y;
    }
    // At least three of the five possible turns must occur, which a writer that ignores the
    // generator would not reach.
    EXPECT_GT(turns.size(), 2);
}

TEST(TextSwing, MaximumWidthShrinksALineAndLinesShareTheBaseline) {
    recording_target t;
    // Limits of "0,0" switch off the random turns and shifts, so the positions are fixed. At half
    // size a character is 2.5 pt wide, which puts the eighth at 100 + 7 x 2.5 = 117.5.
    variant_row r({"Text Swing", "100", "500", "L", "0", "20", "0,0", "abcdefgh|ab", font, "10", black});
    write_var_stext(t, r.c);
    ASSERT_EQ(t.texts.size(), 10u);
    EXPECT_EQ(t.texts[0].size, 5);  // 40 pt shrunk to 20
    EXPECT_EQ(t.texts[8].size, 10); // the next line starts again from the row's size
    EXPECT_EQ(positions({t.texts[7], t.texts[8], t.texts[9]}), "h@117.5,500 a@100,500 b@105,500");
}

TEST(TextSplit, EachLineSitsOnBothTrimLines) {
    // Bleed 10, "ABCD" 20 pt wide: the right copy starts at 600 - 10 - 10 and holds the characters up to
    // the one that passes half the width; the left copy, whole, starts at 10 - 10.
    recording_target t;
    variant_row r({"Text Split", "10", "400", "", "0", "", "", "ABCD", font, "10", black});
    write_var_sptext(t, r.c);
    // The widths add up to 5, 10, 15 and half the line is 10. B only reaches the half, so the
    // right copy goes on to C, the first to pass it. The right copy is written before the left
    // one.
    EXPECT_EQ(positions(t.texts), "A@580,400 B@585,400 C@590,400 A@0,400 B@5,400 C@10,400 D@15,400");
    EXPECT_EQ(t.depth, 0);
}

TEST(TextSplit, LeadingRunsDownOrRaisesTheBlock) {
    struct split_case {
        const char* y;
        const char* leading;
        const char* unit;
        const char* baselines;
    };
    // Lengths are rounded to two decimals before they are added: 100 mm is 283.46 and 5 mm is
    // 14.17, so the raised block starts at 283.46 + 2 x 14.17 = 311.8 and its last line sits on Y.
    // "-0" is the top edge and differs from "0"; "-20" gives 800 - 56.69 = 743.31; an empty Y
    // means the middle of the page, 400.
    const split_case cases[] = {
        {"100", "5", "mm", "283.46 269.29 255.12"}, {"100", "-5", "mm", "311.8 297.63 283.46"},
        {"100", "0", "mm", "283.46 283.46 283.46"}, {"-0", "5", "mm", "800 785.83 771.66"},
        {"-20", "0", "mm", "743.31 743.31 743.31"}, {"", "12", "pt", "400 388 376"},
    };
    for (const split_case& k : cases) {
        recording_target t;
        variant_row r({"Text Split", "0", k.y, "", "0", "", k.leading, "a|b|c", font, "10", black}, k.unit);
        write_var_sptext(t, r.c);
        QStringList ys;
        // A line of one character is written once in each copy, so the texts come in pairs and
        // every second one gives the baseline of a new line.
        for (std::size_t i = 0; i < t.texts.size(); i += 2) {
            ys.append(recording_target::n(t.texts[i].y));
        }
        EXPECT_EQ(ys.join(' '), QString::fromLatin1(k.baselines)) << k.y << " " << k.leading;
    }
}

TEST(TextSplit, ARandomCharacterHasOneColourInBothCopies) {
    recording_target t;
    variant_row r({"Text Split", "0", "400", "", "0", "", "", "ABCD", font, "10", "Random,None,0,100,100,0"});
    write_var_sptext(t, r.c);
    const QStringList fills = t.calls_starting("fill ");
    // Three characters in the right copy, four in the left. The first three colours must repeat in
    // the same order, so a character's colour has to be drawn once and kept for both copies;
    // drawing it again for the left copy would leave the halves mismatched at the trim.
    ASSERT_EQ(fills.size(), 3 + 4);
    EXPECT_EQ(fills.mid(0, 3), fills.mid(3, 3));
    EXPECT_TRUE(t.calls.contains("mode 0"));
}

// The grid of "Text Random": capacity, cells in reading order, and the overflow line.
TEST(TextRandom, CharactersFillTheGridCells) {
    recording_target t;
    variant_row r({"Text Random", "100", "200", "LB", "0", "120", "90", "abcdef", font, "20", black});
    write_var_rtext(t, r.c);
    // Cells of 60 x 30: 2 columns, 3 rows; x at the cell's middle, y at its middle less half the ascent 15.
    EXPECT_EQ(positions(t.texts), "a@130,267.5 b@190,267.5 c@130,237.5 d@190,237.5 e@130,207.5 f@190,207.5");
    EXPECT_TRUE(r.problems.isEmpty());
}

TEST(TextRandom, TextsLongerThanTheGridAreReported) {
    struct capacity_case {
        const char* grid;
        const char* size;
        const char* text;
        const char* problem; // empty: drawn
    };
    // The grid cell holds the turn, then columns x rows, then "R" for random order. Counts are cut
    // before they are multiplied: 2.5x4 is 2 x 4 = 8, not 10. A size of 0, a count without "x" and
    // a negative count all give a capacity of 0, so even one character is too long.
    const capacity_case cases[] = {
        {"0", "20", "abcdefg", "Card 3 Line 5 : Text length exceeds 6"},
        {"0,2x3,R", "20", "abcdef", ""},
        {"0,2x3", "20", "abcdefg", "Card 3 Line 5 : Text length exceeds 6"},
        {"0,2.5x4,R", "20", "abcdefgh", ""}, // counts cut to whole cells: 8, and every one can be found
        {"0,2.5x4,R", "20", "abcdefghi", "Card 3 Line 5 : Text length exceeds 8"},
        {"0,5", "20", "a", "Card 3 Line 5 : Text length exceeds 0"},
        {"0", "0", "a", "Card 3 Line 5 : Text length exceeds 0"},
        {"0,-2x3", "20", "a", "Card 3 Line 5 : Text length exceeds 0"},
    };
    for (const capacity_case& k : cases) {
        recording_target t;
        variant_row r({"Text Random", "100", "200", "", k.grid, "120", "90", k.text, font, k.size, black});
        write_var_rtext(t, r.c);
        if (*k.problem) {
            EXPECT_EQ(r.problems, QStringList{k.problem}) << k.grid;
            // A text that is too long is left out as a whole; the part that would fit is not
            // drawn.
            EXPECT_TRUE(t.texts.empty()) << k.grid;
        } else {
            EXPECT_TRUE(r.problems.isEmpty()) << k.grid;
            // With "R" the order of the cells is not fixed, so the test counts distinct places
            // instead of comparing positions: two characters in one cell would make the set
            // smaller than the text.
            QSet<QString> cells;
            for (const written_text& w : t.texts) {
                cells.insert(recording_target::n(w.x) + "," + recording_target::n(w.y));
            }
            EXPECT_EQ(cells.size(), QString::fromLatin1(k.text).size())
                << k.grid << " each character its own cell";
        }
        EXPECT_EQ(t.depth, 0);
    }
}

TEST(TextRandom, BoxAlignsOnTheAnchor) {
    recording_target t;
    // Empty X and Y with "CC" mean the page's middle, 300,400; the single cell is the whole box,
    // so the baseline is 400 - 7.5 = 392.5.
    variant_row r({"Text Random", "", "", "CC", "0,1x1", "120", "90", "a", font, "20", black});
    write_var_rtext(t, r.c);
    EXPECT_EQ(positions(t.texts), "a@300,392.5"); // the box centred on the page, its one cell's middle
    recording_target rt;
    // With "RT" the anchor is the box's top right corner: it spans 80 to 200 and 210 to 300, its
    // middle is 140,255, and the baseline lies 7.5 lower.
    variant_row top({"Text Random", "200", "300", "RT", "0,1x1", "120", "90", "a", font, "20", black});
    write_var_rtext(rt, top.c);
    EXPECT_EQ(positions(rt.texts), "a@140,247.5");
}

TEST(TextVertical, ColumnsShrinkToTheirHeightLimit) {
    struct vertical_case {
        const char* name;
        const char* align;
        const char* max_ht;
        const char* kern;
        const char* leading;
        const char* text;
        const char* expected;
        double size;
    };
    // Ten characters at 12 pt need 120 pt, so a limit of 60 halves both size and step. In the
    // right block the last column starts one character width before the anchor, 100 - 5 = 95, and
    // the first 15 before that. In the centred block the column middles are 90 and 110, each less
    // half a character, 2.5. A bottom column ends on Y, so its first character is one step above.
    // Without a leading the step is the size, 10.
    const vertical_case cases[] = {
        {"ten characters, L 12, H 60: factor 0.5", "LT", "60", "", "12", "abcdefghij",
         "a@100,500 b@100,494 c@100,488 d@100,482 e@100,476 f@100,470 g@100,464 h@100,458 i@100,452 "
         "j@100,446",
         10},
        {"no limit", "LT", "", "", "12", "ab", "a@100,500 b@100,488", 10},
        {"columns Kern apart", "LT", "", "15", "", "ab|cd", "a@100,500 b@100,490 c@115,500 d@115,490", 10},
        {"right block, right characters", "RT", "", "15", "", "ab|cd", "a@80,500 b@80,490 c@95,500 d@95,490",
         10},
        {"centred block, bottom column", "CB", "", "20", "10", "ab|cd",
         "a@87.5,510 b@87.5,500 c@107.5,510 d@107.5,500", 10},
        {"a decimal align code places the characters as left", "D", "", "", "10", "abc",
         "a@100,500 b@100,490 c@100,480", 10},
        {"negative leading raises the block", "LT", "", "15", "-10", "a|b", "a@100,510 b@115,510", 10},
    };
    for (const vertical_case& k : cases) {
        recording_target t;
        // The "+3" of the size cell has no effect on the first character's size or on the step
        // between characters here.
        variant_row r({"Text Vertical", "100", "500", k.align, k.max_ht, k.kern, k.leading, k.text, font,
                       "10+3", black});
        write_var_vtext(t, r.c);
        EXPECT_EQ(positions(t.texts), QString::fromLatin1(k.expected)) << k.name;
        ASSERT_FALSE(t.texts.empty());
        // The expected size hangs on the case's name: one containing "0.5" expects 5 in place of
        // its `size` field. Keep that in mind when renaming or adding cases.
        EXPECT_EQ(t.texts.front().size, std::string(k.name).find("0.5") != std::string::npos ? 5 : k.size)
            << k.name;
        EXPECT_EQ(t.depth, 0);
    }
}

TEST(TextClip, GlyphsBecomeTheClipWithoutASavedState) {
    recording_target t;
    variant_row r({"Text Clip", "-0", "400", "C", "0", "", "5", "ab|cdef", font, "10", black}, "mm");
    write_var_textclip(t, r.c);
    // "-0" stays on the left edge; the second baseline 14.17 pt (5 mm) below the first.
    EXPECT_EQ(positions(t.texts), "ab@-5,1133.86 cdef@-10,1119.69");
    EXPECT_TRUE(t.calls.contains("mode 7"));
    // A restore would drop the clip together with the saved state, and the clip has to outlive
    // this row to act on the rows after it. The writer therefore saves nothing and takes its
    // translation back by hand, which is why the last call is the reverse translate.
    EXPECT_TRUE(t.calls_starting("save").isEmpty());
    EXPECT_TRUE(t.calls_starting("fill").isEmpty());
    EXPECT_EQ(t.calls.last(), "translate 0 -1133.86"); // the placement undone
    recording_target d;
    variant_row decimal({"Text Clip", "100", "400", "D", "0", "", "", "ab", font, "10", black});
    write_var_textclip(d, decimal.c);
    EXPECT_EQ(positions(d.texts), "ab@100,400"); // an unknown letter clips like "L" rather than to nothing
}

TEST(TextFill, CopiesAndRowsFillTheBox) {
    struct fill_case {
        const char* width;
        const char* height;
        const char* text;
        int copies;
        int rows;
    };
    // "abcde" at size 12 is 30 pt wide.
    const fill_case cases[] = {
        {"100", "20", "abcde", 4, 2}, {"100", "24", "abcde", 4, 2}, {"100", "24.01", "abcde", 4, 3},
        {"20", "12", "abcde", 1, 1},  {"0", "24", "abcde", 0, 0},   {"100", "0", "abcde", 0, 0},
    };
    for (const fill_case& k : cases) {
        recording_target t;
        variant_row r({"Text Fill", "100", "200", "LB", "0", k.width, k.height, k.text, font, "12", black});
        write_var_textfill(t, r.c);
        ASSERT_EQ(static_cast<int>(t.texts.size()), k.rows) << k.width << " x " << k.height;
        for (std::size_t i = 0; i < t.texts.size(); ++i) {
            EXPECT_EQ(t.texts[i].text, QString::fromLatin1(k.text).repeated(k.copies));
            // The rows stack upwards from the box's bottom edge, one text size apart.
            EXPECT_NEAR(t.texts[i].y, 200 + 12.0 * static_cast<double>(i), 1e-9);
            EXPECT_NEAR(t.texts[i].x, 100, 1e-9);
        }
        if (k.rows > 0) {
            // Rounding up overshoots the box, here by 4 x 30 - 100 = 20 pt, so the box is also set
            // as the clip. Its rectangle starts at 0 0 because it is given in the already placed
            // frame.
            EXPECT_TRUE(t.calls.contains(QStringLiteral("rect 0 0 %1 %2 10").arg(k.width, k.height)));
            EXPECT_TRUE(t.calls.contains("clip 0 10"));
        }
        EXPECT_EQ(t.depth, 0);
    }
}

TEST(TextFill, ANothingWideTextOrASizeOfZeroDrawsNothing) {
    for (const char* size : {"12", "0", ""}) {
        recording_target t;
        variant_row r({"Text Fill", "100", "200", "CC", "0", "100", "50", "[empty]", font, size, black});
        // The cell itself is not empty but its text resolves to nothing, so the writer must test
        // the resolved text. A width of 0 would otherwise be the divisor for the number of copies.
        r.c.resolve_variables = [](const QString&) { return QString(); };
        write_var_textfill(t, r.c);
        EXPECT_TRUE(t.texts.empty()) << size;
        EXPECT_TRUE(all_finite(t.calls)) << size;
        EXPECT_EQ(t.depth, 0);
    }
}

TEST(TextRepeat, LinesStepUpInAClippedBand) {
    struct repeat_case {
        const char* size;
        const char* lines;
        const char* baselines;
        double band;
    };
    // The second number of the size cell is the distance between lines; the band ignores it and
    // stays lines x size, so "12,20" still gives 3 x 12 = 36. With 2.5 lines two are written, but
    // the band is 2.5 x 12 = 30 high. Zero or fewer lines write nothing.
    const repeat_case cases[] = {
        {"12", "3", "200 212 224", 36},
        {"12,20", "3", "200 220 240", 36},
        {"12", "2.5", "200 212", 30},
        {"12", "0", "", 0},
        {"12", "-2", "", 0},
    };
    for (const repeat_case& k : cases) {
        recording_target t;
        variant_row r({"Text Repeat", "100", "200", "R", "0", "100", k.lines, "abcde", font, k.size, black});
        write_var_textrepeat(t, r.c);
        QStringList ys;
        for (const written_text& w : t.texts) {
            ys.append(recording_target::n(w.y));
            EXPECT_EQ(w.text, QStringLiteral("abcde").repeated(4));
            EXPECT_NEAR(w.x, 0, 1e-9); // the band ends on the anchor
        }
        EXPECT_EQ(ys.join(' '), QString::fromLatin1(k.baselines)) << k.size << " " << k.lines;
        if (k.band > 0) {
            // The band starts 3 pt below the first baseline, a quarter of the size, to leave room
            // for descenders. It runs from -100 to 0 since the row is aligned right.
            EXPECT_TRUE(t.calls.contains(QStringLiteral("rect -100 -3 100 %1 10").arg(k.band)))
                << t.calls.join('\n').toStdString();
        }
    }
}

// Text Transform sizes: the shared fitting, per-line fitting and size steps (16 and 24 characters are 80
// and 120 pt wide at size 10).
TEST(TextTransform, SizesFitAndStep) {
    const QString line80 = QString(16, QLatin1Char('a'));
    const QString line120 = QString(24, QLatin1Char('b'));
    struct transform_case {
        const char* name;
        QString max_wd;
        QString size;
        QString text;
        QString colour;
        std::vector<double> sizes; // of the written texts, in order
        std::vector<double> baselines;
    };
    // A positive limit fits all lines by the widest: 10 x 50 / 120 = 4.1667. A negative one fits
    // each alone, so the first gets 10 x 50 / 80 = 6.25. The second baseline is 1.2 x 4.1667 = 5
    // lower in both. With "4+-1.5" the sizes fall to 2.5 and 1; the next would be -0.5, so the
    // last good size is kept. `$fs20` holds until `$df` brings back the row's size.
    const transform_case cases[] = {
        {"shared fitting", "50", "10", line80 + "|" + line120, black, {4.1667, 4.1667}, {500, 495}},
        {"each line on its own", "-50", "10", line80 + "|" + line120, black, {6.25, 4.1667}, {500, 495}},
        {"size step", "", "10+1", "abc", black, {10, 11, 12}, {500, 500, 500}},
        {"size step that would reach 0", "", "4+-1.5", "abcd", black, {4, 2.5, 1, 1}, {500, 500, 500, 500}},
        {"inline size code", "", "10", "a~$fs20~b~$df~c", black, {10, 20, 10}, {500, 500, 500}},
        {"random colours per character", "", "10", "ab", "Random,None,0,100,100,0", {10, 10}, {500, 500}},
    };
    for (const transform_case& k : cases) {
        recording_target t;
        variant_row r(
            {"Text Transform", "100", "500", "L", "0", k.max_wd, "0,0,1", k.text, font, k.size, k.colour});
        write_var_text_transform(t, r.c);
        // The count also checks how the line is split: a fixed size and colour stay one text,
        // while a size step or random colours need a text for each character.
        ASSERT_EQ(t.texts.size(), k.sizes.size()) << k.name;
        for (std::size_t i = 0; i < k.sizes.size(); ++i) {
            EXPECT_NEAR(t.texts[i].size, k.sizes[i], 1e-4) << k.name << " " << i;
            EXPECT_NEAR(t.texts[i].y, k.baselines[i], 1e-9) << k.name << " " << i;
        }
        EXPECT_TRUE(r.problems.isEmpty()) << k.name;
        EXPECT_EQ(t.depth, 0) << k.name;
    }
}

TEST(TextTransform, EveryRunIsWrittenThroughTheMatrix) {
    recording_target t;
    variant_row r(
        {"Text Transform", "100", "500", "C", "0", "", "0.5,0.25,2", "ab~$cc0 1 1 0~cd", font, "10", black});
    write_var_text_transform(t, r.c);
    // The colour code splits the line into two runs, and each is written under its own matrix. The
    // cell's three values follow a fixed leading 1.
    EXPECT_EQ(t.calls_starting("matrix").size(), 2);
    EXPECT_EQ(t.calls_starting("matrix").front(), "matrix 1 0.5 0.25 2 0 0");
    // Centred by the measured width of "abcd" (20): the second run 10 along the line, lifted by T x 10.
    EXPECT_EQ(positions(t.texts), "ab@90,500 cd@100,505");
    EXPECT_TRUE(t.calls.contains("fill 0 1 1 0"));
    EXPECT_EQ(t.depth, 0);
}

TEST(TextTransform, FaultyCellsAreProblemLines) {
    recording_target t;
    // A single value leaves the matrix 1 0.2 0 0, whose determinant is 0.
    variant_row flat({"Text Transform", "100", "500", "L", "0", "", "0.2", "ab", font, "10", black});
    write_var_text_transform(t, flat.c);
    EXPECT_EQ(flat.problems, QStringList{"Card 3 Line 5 : text matrix 0.2 has no inverse"});
    EXPECT_EQ(t.texts.size(), 1u); // written without the matrix
    EXPECT_TRUE(t.calls_starting("matrix").isEmpty());

    recording_target g;
    // Three items separated by "%" where at least ten are needed. Unlike the matrix fault above,
    // this one keeps the text from being drawn, as there is no colour to draw it in.
    variant_row short_gradient({"Text Transform", "100", "500", "L", "0", "", "0,0,1", "ab", font, "10",
                                "linear@1%radial@0%ang_menu@0"});
    write_var_text_transform(g, short_gradient.c);
    EXPECT_EQ(short_gradient.problems,
              QStringList{"Card 3 Line 5 : gradient description has fewer than 10 items"});
    EXPECT_TRUE(g.texts.empty());
}

TEST(TextTransform, GradientPaintsThroughTheGlyphsOnTheLine) {
    const QString gradient =
        "linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@0 0 0 1*0.00$1 0 0 0*0.50$0 1 0 0*1.00"
        "%text_col@Gradient%stroke_col@None%stroke_width@0%fill_opacity@50%stroke_opacity@100"
        "%over_print@0";
    recording_target t;
    variant_row r(
        {"Text Transform", "100", "200", "C", "0", "", "0,0,1", "abcdefghijklmnop", font, "10", gradient});
    write_var_text_transform(t, r.c);
    // 80 pt wide, centred: the shadings in the placed line's frame run from its start over half its width
    // each, the first extended.
    EXPECT_EQ(t.calls_starting("axial"),
              (QStringList{"axial 0 0 40 0 ff000000 000000ff 1 1", "axial 40 0 80 0 000000ff 0000ff00 0 0"}));
    // The glyphs are added to the clip and the shadings then painted through them. The fill
    // opacity of 50 becomes 0.5 in the graphics state.
    EXPECT_TRUE(t.calls.contains("mode 7"));
    EXPECT_TRUE(t.calls.contains("gstate 0.5 1 0"));
    EXPECT_EQ(t.calls_starting("apply").size(), 2);
    EXPECT_EQ(t.texts.size(), 16u);
    EXPECT_NEAR(t.texts.front().x, 60, 1e-9);
}

TEST(TextPara, CodesBecomeEngineCommands) {
    struct code_case {
        const char* text;
        const char* expected;
    };
    // An empty font name falls back to the one passed in, "Cell". A style is matched exactly:
    // "Normal" and " Bold" with its leading blank are not known, so the font change is dropped and
    // only the size stays, while a size of 0 drops the size command. Command names are accepted in
    // lower case. A command without its closing bracket gets an empty argument, and its text is
    // kept behind it.
    const code_case cases[] = {
        {"\\FT(Helvetica,Regular,18)x", "\\FT[Helvetica: 0]\\FS[18]x"},
        {"\\FT(,Bold,14)x", "\\FT[Cell: 734003200]\\FS[14]x"},
        {"\\ft(Serif,BoldItalic,0)x", "\\FT[Serif: 734003201]x"},
        {"\\FT(Serif,Normal,12)x", "\\FS[12]x"},
        {"\\FT(Serif, Bold,12)x", "\\FS[12]x"},
        {"a\\CS(2)b\\LD(t)c\\FC(100)d\\fs(9)e\\TL(5)f\\TR(3)g",
         "a\\CS[2]b\\LD[t]c\\FC[100]d\\FS[9]e\\TL[5]f\\TR[3]g"},
        {"\\le#\\ul#keep", "\\le#\\ul#keep"},
        {"open \\CS(2", "open \\CS[]2"},
    };
    for (const code_case& k : cases) {
        EXPECT_EQ(paragraph_commands(QString::fromLatin1(k.text), "Cell"), QString::fromLatin1(k.expected))
            << k.text;
    }
}

TEST(TextPara, TheParagraphGoesToTheEngineWithItsLeadingAndAlignment) {
    struct para_case {
        const char* leading;
        const char* size_align;
        const char* text;
        const char* call;
    };
    // An empty leading becomes 1.2 x 10 = 12, and a negative one loses its sign. "|" turns into a
    // carriage return, which starts a new paragraph, and doubled round brackets become square
    // ones. The fifth number is the alignment: 0 left, 1 centred, 2 right, 3 justified. Even an
    // empty text is sent, with its leading alone.
    const para_case cases[] = {
        {"", "10,J", "a|b", "paragraph 0 0 200 -1 3 \\LD[12]a\rb"},
        {"-14", "10,c", "((x))", "paragraph 0 0 200 -1 1 \\LD[14][x]"},
        {"", "10,R", "a", "paragraph 0 0 200 -1 2 \\LD[12]a"},
        {"", "10", "a", "paragraph 0 0 200 -1 0 \\LD[12]a"}, // no letter: left rather than nothing
        {"", "10,L", "", "paragraph 0 0 200 -1 0 \\LD[12]"},
    };
    for (const para_case& k : cases) {
        recording_target t;
        variant_row r({"Text Para", "100", "-100", "", "0", "200", k.leading, k.text, "Sans*Bold",
                       k.size_align, black});
        write_var_ptext(t, r.c);
        EXPECT_EQ(t.calls_starting("paragraph"), QStringList{k.call}) << k.text;
        ASSERT_EQ(t.paragraphs.size(), 1u);
        EXPECT_EQ(recording_target::n(t.paragraphs[0].x), "100");
        // The negative Y counts down from the top edge, 800 - 100. The call itself says 0 0
        // because the position is set by the frame around it.
        EXPECT_EQ(recording_target::n(t.paragraphs[0].y), "700");
        EXPECT_EQ(t.depth, 0);
    }
}

// A character past ASCII is named by its code point, with the character itself.
TEST(TextPara, AMissingCharacterIsNamedByItsCodePoint) {
    EXPECT_EQ(missing_glyph_problems(U"\u0532a\U0001F600\u0532", QStringLiteral("Sans")),
              (QStringList{"U+0532 Glyph missing in Sans: \"\u0532\", 2 times",
                           "ASCII 97 Glyph missing in Sans: \"a\" (U+0061)",
                           "U+1F600 Glyph missing in Sans: \"\U0001F600\""}));
}

TEST(TextPara, MissingGlyphsAreReplacedAndReportedOnce) {
    recording_target t;
    // Has to be set before the writer runs, since it decides which characters the recorder reports
    // as lacking.
    t.missing_glyphs = QStringLiteral("#%");
    variant_row r({"Text Para", "100", "700", "", "0", "200", "", "a#b%#c", "Sans*Normal", "10,L", black});
    r.c.missing_glyph = QStringLiteral("%#?"); // holds missing characters itself: the test must still end
    write_var_ptext(t, r.c);
    // The counts are those of the original text, "#" twice and "%" once, although the replacements
    // bring in more of both.
    EXPECT_EQ(r.problems,
              (QStringList{"Card 3 Line 5 : ASCII 35 Glyph missing in Sans: \"#\" (U+0023), 2 times",
                           "Card 3 Line 5 : ASCII 37 Glyph missing in Sans: \"%\" (U+0025)"}));
    // The replacement is put in once for each missing character and not searched again. Replacing
    // until nothing is missing would never finish here.
    EXPECT_EQ(t.calls_starting("paragraph"), QStringList{"paragraph 0 0 200 -1 0 \\LD[12]a%#?b%#?%#?c"});
}
