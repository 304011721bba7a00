/*
 * Pins down how typed measures and plain flags are turned into text and numbers. The measure tests
 * go through fixed tables of input, unit and expected result, so a change in rounding, padding or
 * unit matching shows up as a changed string. Results for people keep a fixed number of decimals,
 * while the points text drops trailing zeros. The last test covers the stricter reading, which
 * tells blank, wrong and too large apart instead of falling back to zero.
 */
#include "base/measure_text.h"
#include "base/text_helpers.h"
#include "base/units.h"

#include <gtest/gtest.h>

using namespace mergix;

TEST(Units, ParseMeasureTable) {
    // The unit is the one wanted; a number typed without its own is taken to be in it already.
    // Reading stops at the first character that does not fit, so "1,5" gives 1.00. Three outcomes
    // without a length differ: empty for a lone unit or an unknown target, "0" for endings such as
    // "12." or "5 ft", and "0.00" for "abc5" and "min".
    struct Case {
        const char* text;
        const char* unit;
        const char* result;
    } cases[] = {
        {"12", "mm", "12.00"},     {"12", "in", "12.00"},   {"-3.5", "mm", "-3.50"}, {"1.2.3", "mm", "1.20"},
        {"1,5", "mm", "1.00"},     {"1,5mm", "mm", "1.00"}, {"abc5", "mm", "0.00"},  {"5mm2", "mm", "5.00"},
        {"mm", "mm", ""},          {" cm ", "mm", ""},      {"10mm", "mm", "10.00"}, {"10 mm", "mm", "10.00"},
        {"10MM", "mm", "10.00"},   {"10 mm", "in", "0.39"}, {"10 mm", "cm", "1.00"}, {"10 mm", "pt", "28.35"},
        {"1in", "mm", "25.40"},    {".5in", "mm", "12.70"}, {"1in", "pt", "72.00"},  {"72pt", "cm", "2.54"},
        {"842pt", "mm", "297.04"}, {"-5mm", "in", "-0.20"}, {"12.", "mm", "0"},      {"12 mm ", "mm", "0"},
        {"abc", "mm", "0"},        {"max", "mm", "0"},      {"5 ft", "mm", "0"},     {"min", "mm", "0.00"},
        {"", "mm", "0"},           {"12mm", "", ""},        {"12mm", "px", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_measure(QString::fromUtf8(c.text), QString::fromUtf8(c.unit)),
                  QString::fromUtf8(c.result))
            << '"' << c.text << "\" in " << c.unit;
    }
    // 595.276 / 72 * 25.4 is 210.0001, so three decimals give the A4 width as 210.000.
    EXPECT_EQ(parse_measure_dec(QStringLiteral("595.276pt"), 3, QStringLiteral("mm")),
              QStringLiteral("210.000"));
    EXPECT_EQ(parse_measure_dec(QStringLiteral("595.276pt"), 3, QStringLiteral("in")),
              QStringLiteral("8.268"));
    EXPECT_EQ(parse_measure_dec(QStringLiteral("595.276pt"), 3, QStringLiteral("cm")),
              QStringLiteral("21.000"));
}

TEST(Units, Conversions) {
    const QString mm = QStringLiteral("mm");
    EXPECT_EQ(to_points_text(10, mm), QStringLiteral("28.35"));
    EXPECT_EQ(to_points_text(-10, mm), QStringLiteral("-28.35"));
    EXPECT_EQ(to_points_text(10, QStringLiteral("cm")), QStringLiteral("283.46"));
    // Units match in any case, and 10 * 72 comes out as "720" without decimals.
    EXPECT_EQ(to_points_text(10, QStringLiteral("IN")), QStringLiteral("720"));
    EXPECT_EQ(to_points_text(10, QStringLiteral("pt")), QStringLiteral("10"));
    EXPECT_EQ(to_points_text(10, QStringLiteral("px")), QString());
    EXPECT_EQ(to_points_abs_text(-10, mm), QStringLiteral("28.35"));
    // The number itself is rounded to two decimals, not just its text: 100 / 72 is 1.3889 and
    // comes back as 1.39.
    EXPECT_DOUBLE_EQ(points_to_unit(100, QStringLiteral("in")), 1.39);
    EXPECT_DOUBLE_EQ(points_to_unit(100, mm), 35.28);
    EXPECT_DOUBLE_EQ(points_to_unit(100, QStringLiteral("cm")), 3.53);
    // An unknown unit gives 0 here, where the text form gives an empty string.
    EXPECT_DOUBLE_EQ(points_to_unit(100, QStringLiteral("px")), 0);
    EXPECT_EQ(points_to_unit_text(72, QStringLiteral("in")), QStringLiteral("1.00"));
    // 3 / 25.4 * 72 is 8.504: this form drops the trailing zero, mm_to_points_format keeps it.
    EXPECT_EQ(mm_to_points_text(3), QStringLiteral("8.5"));
    EXPECT_EQ(mm_to_points_text(4), QStringLiteral("11.34"));
    EXPECT_EQ(mm_to_points_format(3), QStringLiteral("8.50"));
    EXPECT_EQ(mm_to_points_format(-9), QStringLiteral("-25.51"));
}

TEST(Units, NoUnitBeforeStartUpAndTheUnitGiven) {
    EXPECT_EQ(to_points_text(10, QString()), QString()); // no unit before start-up
    EXPECT_EQ(parse_measure(QStringLiteral("1in"), QStringLiteral("mm")), QStringLiteral("25.40"));
}

TEST(Globals, FlagsAndPlaceholders) {
    EXPECT_TRUE(variant_to_bool(QStringLiteral("1")));
    EXPECT_TRUE(variant_to_bool(1));
    EXPECT_FALSE(variant_to_bool(QStringLiteral("0")));
    // Just 1 counts as set, as a number or as text; the word "true" does not.
    EXPECT_FALSE(variant_to_bool(QStringLiteral("true")));
    EXPECT_FALSE(variant_to_bool(QString()));
    EXPECT_FALSE(variant_to_bool(0));
    EXPECT_TRUE(variant_to_bool(bool_to_text(true)));
    EXPECT_FALSE(variant_to_bool(bool_to_text(false)));
    // A placeholder runs from an opening brace to the next closing one, without nesting: "{a{b}c}"
    // loses "{a{b}" and keeps "c}". An opening brace that nothing closes goes alone.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"ab{x}cd", "abcd"}, {"a{b", "ab"}, {"{a{b}c}", "c}"}, {"a}b", "a}b"},
                 {"{x}", ""},         {"", ""},      {"plain", "plain"}};
    for (const auto& c : cases) {
        EXPECT_EQ(expand_placeholders(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
}

// What a run makes of a length field's text: blank, a length, no number, or a number out of range; and what
// leaving a field does to a number no length can be (it stays as typed, for the run to refuse by name).
TEST(LengthText, ReadsALengthOrSaysWhyNot) {
    using kind = mergix::length_reading::kind;
    struct length_case {
        const char* text;
        const char* unit;
        kind state;
        // Stays 0 in each state but length.
        double value;
    };
    const length_case cases[] = {
        {"", "mm", kind::blank, 0},
        {"  ", "mm", kind::blank, 0},
        {"12abc", "mm", kind::length, 12},
        {"-.5", "in", kind::length, -0.5},
        {"1e3", "mm", kind::length, 1000},
        {"1000000", "mm", kind::length, 1e6},
        {"abc", "mm", kind::not_a_number, 0},
        {"-", "mm", kind::not_a_number, 0},
        {"max", "mm", kind::not_a_number, 0},
        {"1000000.01", "mm", kind::out_of_range, 0},
        {"39371", "in", kind::out_of_range, 0},
        {"1e400", "pt", kind::out_of_range, 0},
        {"-1e400", "mm", kind::out_of_range, 0},
        {"1e300", "cm", kind::out_of_range, 0},
    };
    for (const length_case& c : cases) {
        const mergix::length_reading r = mergix::read_length_text(c.text, c.unit);
        EXPECT_EQ(r.state, c.state) << c.text;
        EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
    }
    // The limit is 1,000,000 mm, told in the field's unit: 1000000 / 25.4 is 39370.08.
    EXPECT_EQ(mergix::length_refusal("Bleed", "1e400", "in"),
              "Bleed \"1e400\" is out of range: a length is at most 39370.08 in.");
    EXPECT_TRUE(mergix::length_refusal("Bleed", "", "in").isEmpty());
    for (const char* text : {"1e400", "-1e400", "1e300", "1e400mm"}) {
        EXPECT_EQ(mergix::measure_leaving_text(text, mergix::zero_form::write), text);
    }
    EXPECT_FALSE(mergix::measure_typed_text("1e400mm", "in").has_value());
    // A large but ordinary number is still written out with two decimals on leaving, unlike 1e300
    // above.
    EXPECT_EQ(mergix::measure_leaving_text("2e6", mergix::zero_form::keep), "2000000.00");
}
