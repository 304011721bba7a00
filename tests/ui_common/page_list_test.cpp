/*
 * Checks how a page list text becomes a comma-framed list of pages, and how single keys fill the
 * field with ready words.
 */
#include "base/page_list_text.h"
#include "ui/common/page_list_widget.h"
#include "ui_common_fixture.h"

#include <QTest>

using namespace mergix;

TEST(PageListField, MembershipText) {
    struct Case {
        // A range counts down when its start is larger: "5-3" gives 5, 4, 3. An absent end counts
        // as 0, fractions are cut ("2.9-4" starts at 2), and single entries are copied as written,
        // even 9 of 5 pages.
        const char* text;
        long long count;
        const char* result;
    } cases[] = {
        {"Odd", 5, ",1,3,5,"},       {"Even", 5, ",2,4,"},     {"odd", 6, ",1,3,5,"},
        {"All", 5, ",1,2,3,4,5,"},   {"", 3, ",1,2,3,"},       {"Right, Left", 3, ",1,2,3,"},
        {"Bottom,Top", 2, ",1,2,"},  {"All", 0, ","},          {"Odd", 0, ","},
        {"1-3, 7", 10, ",1,2,3,7,"}, {"5-3", 10, ",5,4,3,"},   {"3-3", 10, ",3,"},
        {"2,2,1", 10, ",2,2,1,"},    {"9", 5, ",9,"},          {"03", 5, ",03,"},
        {"abc", 5, ",abc,"},         {"1,,2", 5, ",1,,2,"},    {"1,", 5, ",1,,"},
        {"-3", 5, ",0,1,2,3,"},      {"4-", 5, ",4,3,2,1,0,"}, {"2.9-4", 5, ",2,3,4,"},
        {"1-3-5", 5, ",1,2,3,"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(page_list_pages(c.text, c.count), QString::fromLatin1(c.result))
            << c.text << " / " << c.count;
    }
}

TEST(PageListField, ShortcutKeysReplaceTheText) {
    page_list field;
    field.setText("1-3");
    QTest::keyClick(&field, Qt::Key_O);
    EXPECT_EQ(field.text(), "Odd");
    QTest::keyClick(&field, Qt::Key_B, Qt::ShiftModifier);
    EXPECT_EQ(field.text(), "Bottom,Top");
    field.clear();
    // A is no shortcut, unlike O and B, and is typed as a letter.
    QTest::keyClick(&field, Qt::Key_A);
    EXPECT_EQ(field.text(), "a");
    field.setText("Even");
    EXPECT_EQ(field.pages(4), ",2,4,");
}
