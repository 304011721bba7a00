#include "base/measure_text.h"
#include "ui/common/measure_widget.h"
#include "ui_common_fixture.h"

#include <QTest>

using namespace mergix;
using mergix_test::ui_common_test;

TEST_F(ui_common_test, MeasureConvertsWhileTyping) {
    struct Case {
        const char* unit;
        const char* typed;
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
    field.finish_editing();
    EXPECT_EQ(field.text(), "5.00");
}

TEST(MeasureText, LeavingTheField) {
    struct Case {
        const char* text;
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
