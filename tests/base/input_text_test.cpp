/*
 * Checks three text helpers: bracket counting, replacing a selected range, and {name} variables,
 * where the names that template_variables finds are the keys under which fill_template puts the
 * values in.
 */
#include "base/input_text.h"
#include "ui_common/ui_common_fixture.h"

using namespace mergix;

TEST(InputText, BracketCount) {
    // Only the numbers of "(" and ")" are compared: their order does not matter, and square and
    // curly brackets do not count.
    EXPECT_TRUE(brackets_balanced(")("));
    EXPECT_TRUE(brackets_balanced("a [ {"));
    EXPECT_FALSE(brackets_balanced("((a)"));
}

TEST(InputText, ReplaceSelection) {
    EXPECT_EQ(replace_selection("abcdef", 2, 2, "P"), "abPef");
    EXPECT_EQ(replace_selection("abcdef", 6, 0, "P"), "abcdefP");
    EXPECT_EQ(replace_selection("abcdef", 0, 6, "P"), "P");
    EXPECT_EQ(replace_selection("abcdef", 0, 0, "P"), "Pabcdef");
}

TEST(InputText, TemplateVariables) {
    struct Case {
        const char* text;
        QStringList names;
        QStringList values;
        const char* filled;
    } cases[] = {
        {"Job {n} of {total}", {"n", "total"}, {"3", "10"}, "Job 3 of 10"},
        {"{a}-{a}", {"a"}, {"x"}, "x-x"},
        {"[{}]", {""}, {"v"}, "[v]"},
        {"{Name}/{NAME}", {"Name"}, {"N"}, "N/N"},
        {"{a}{b}", {"a", "b"}, {"", "2"}, "2"},
        {"x } {a} tail", {"a"}, {"1"}, "x } 1 tail"},
        {"{a{b}", {"a{b"}, {"z"}, "z"},
        {"{a} {open", {"a"}, {"1"}, "1 {open"},
        {"plain", {}, {}, "plain"},
    };
    // A name runs from "{" to the next "}", so "{a{b}" holds the single name "a{b"; a repeat in
    // another letter case adds no second name.
    for (const Case& c : cases) {
        EXPECT_EQ(template_variables(c.text), c.names) << c.text;
        EXPECT_EQ(fill_template(c.text, c.names, c.values), QString::fromUtf8(c.filled)) << c.text;
    }
}
