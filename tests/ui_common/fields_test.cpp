/*
 * Types into measure fields key by key and checks the text while typing and again after
 * finish_editing. A number followed by a unit is converted to the field's own unit, with two
 * decimals, as soon as the suffix is complete. Text without a suffix stays as typed until the
 * field is left, when measure_leaving_text's rules for words, zeros and trailing letters matter.
 */
#include "base/measure_text.h"
#include "base/units.h"
#include "ui/common/measure_widget.h"
#include "ui_common_fixture.h"

#include <QLocale>
#include <QTest>
#include <clocale>
#include <string>

using namespace mergix;
using mergix_test::ui_common_test;

TEST_F(ui_common_test, MeasureConvertsWhileTyping) {
    struct Case {
        const char* unit;
        const char* typed;
        // The text after the last key. "5min" ends in the suffix "in" and starts with 5, giving 5
        // * 25.4 = 127.00, while "min" alone has no number and stays a word. "5mm " is converted
        // at the second m, and the blank is then added to "5.00".
        const char* shown;
    } cases[] = {
        {"mm", "1in", "25.40"},    {"mm", "72pt", "25.40"},  {"mm", "2cm", "20.00"}, {"mm", "-2cm", "-20.00"},
        {"mm", "1.5 in", "38.10"}, {"in", "25.4mm", "1.00"}, {"cm", "10mm", "1.00"}, {"pt", "1in", "72.00"},
        {"mm", "12mm", "12.00"},   {"mm", "10MM", "10.00"},  {"mm", " mm", ""},      {"mm", "min", "min"},
        {"mm", "MAX", "MAX"},      {"mm", "5min", "127.00"}, {"mm", "1i", "1i"},     {"mm", "5mm ", "5.00 "},
    };
    for (const Case& c : cases) {
        measure field;
        field.set_unit(QString::fromLatin1(c.unit));
        QTest::keyClicks(&field, c.typed);
        EXPECT_EQ(field.text(), QString::fromLatin1(c.shown)) << c.typed << " in " << c.unit;
    }
    measure field;
    field.set_unit("mm");
    field.setText("abcmm"); // pasted
    EXPECT_EQ(field.text(), "0.00");
    field.setText("5mm7"); // pasted: the suffix is not at the end // pasted: the suffix is not at the end
    EXPECT_EQ(field.text(), "5mm7");
    // Leaving the field reads the number at the start and drops the rest, so "5mm7" becomes 5.00.
    field.finish_editing();
    EXPECT_EQ(field.text(), "5.00");
}

TEST(MeasureText, LeavingTheField) {
    struct Case {
        const char* text;
        // The two forms differ where the text reads as zero: keep leaves it as typed, write turns
        // it into 0.00, or -0.00 after a minus sign. Empty text, min and max stay in both.
        const char* keep;
        const char* write;
    } cases[] = {
        {"max", "max", "max"},    {"Min", "Min", "Min"},       {"", "", ""},        {"12", "12.00", "12.00"},
        {"-3", "-3.00", "-3.00"}, {"12abc", "12.00", "12.00"}, {"-", "-", "-0.00"}, {"-0", "-0", "-0.00"},
        {"0", "0", "0.00"},       {"abc", "abc", "0.00"},      {"[", "[", "0.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(measure_leaving_text(c.text, zero_form::keep), QString::fromLatin1(c.keep)) << c.text;
        EXPECT_EQ(measure_leaving_text(c.text, zero_form::write), QString::fromLatin1(c.write)) << c.text;
    }
}

// A length typed with an exponent is read as the number fields read it, in any user locale: "1e3mm" is a
// metre, never 1.00 and never written with a decimal comma.
TEST_F(ui_common_test, MeasureReadsAnExponentInAnyLocale) {
    // Copied into a string, since the pointer setlocale returns may be invalid after the next
    // call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const QLocale saved_locale;
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        const char* unit;
        const char* typed;
        const char* shown; // as typed, when the suffix converts it
        // An unfinished exponent is dropped: "1e" leaves as 1.00. A suffix applies after the
        // exponent: 2.54E1 mm is 25.4 mm, or 1.00 in.
        const char* left;  // after leaving the field
    } cases[] = {
        {"mm", "1e3mm", "1000.00", "1000.00"}, {"in", "2.54E1mm", "1.00", "1.00"},
        {"mm", "2.5e-1cm", "2.50", "2.50"},    {"mm", "1e3", "1e3", "1000.00"},
        {"mm", "-1.5E2", "-1.5E2", "-150.00"}, {"mm", "1e", "1e", "1.00"},
        {"mm", "1e+2", "1e+2", "100.00"},      {"pt", "5e-1in", "36.00", "36.00"},
    };
    for (const Case& c : cases) {
        measure field;
        field.set_unit(QString::fromLatin1(c.unit));
        QTest::keyClicks(&field, c.typed);
        EXPECT_EQ(field.text(), QString::fromLatin1(c.shown)) << c.typed << " in " << c.unit;
        field.finish_editing();
        EXPECT_EQ(field.text(), QString::fromLatin1(c.left)) << c.typed << " in " << c.unit;
    }
    EXPECT_EQ(parse_measure("1e3mm", "cm"), "100.00");
    EXPECT_EQ(parse_measure_dec("1.2e1", 3, "mm"), "12.000");
    // Both locales are process-wide and would carry over into later tests. The checks above are
    // EXPECTs, so a failure still reaches this restore.
    QLocale::setDefault(saved_locale);
    std::setlocale(LC_ALL, saved.c_str());
    if (!german) {
        GTEST_SKIP() << "no German locale installed: read in the C locale only";
    }
}

// The two field types differ in the zero form: measure_n writes zeros out, measure keeps them as
// typed.
TEST_F(ui_common_test, MeasureNWritesZeroOnLeaving) {
    measure_n field;
    field.setText("-0");
    field.finish_editing();
    EXPECT_EQ(field.text(), "-0.00");
    measure plain;
    plain.setText("0");
    plain.finish_editing();
    EXPECT_EQ(plain.text(), "0");
}
