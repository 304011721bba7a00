/*
 * Checks how a typed page list becomes a comma-separated list of page numbers. A keyword that
 * makes up the whole text is expanded from the page count; otherwise the items between the commas
 * are handled one by one, and ranges are written out. get_page_list follows the same rules and
 * adds one more keyword, so the last test compares the two functions directly.
 */
#include "base/page_list.h"

#include <gtest/gtest.h>

using namespace mergix;

// Blanks are removed first, so "1 2" becomes 12. An item without "-" passes through as text,
// whether it is "007", "x" or empty. In a range, each side is read as a number and cut to a whole
// one: "a-2" starts at 0, and "2.9-4" gives 2,3,4. A range may run downwards, and "1-2-3" uses
// only its first two parts.
TEST(PageList, WorkedTableForFivePages) {
    struct Case {
        const char* list;
        const char* result;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"Odd", "1,3,5"},
        {"Even", "2,4"},
        {"All", "1,2,3,4,5"},
        {"Right,Left", "1,2,3,4,5"},
        {"Right, Left", "1,2,3,4,5"},
        {"right , left", "1,2,3,4,5"},
        {"Bottom,Top", "1,2,3,4,5"},
        {"odd", "1,3,5"},
        {"1,3,5", "1,3,5"},
        {"1, 3 ,5", "1,3,5"},
        {"2-4", "2,3,4"},
        {"4-2", "4,3,2"},
        {"9-7", "9,8,7"},
        {"3-3", "3"},
        {"1,3-5,2", "1,3,4,5,2"},
        {"5-7", "5,6,7"}, // pages past the count pass through
        {"7", "7"},
        {"0", "0"},
        {"1,1", "1,1"},
        {"007", "007"},
        {"1 2", "12"},
        {"x", "x"},
        {"a-2", "0,1,2"},
        {"-2", "0,1,2"},
        {"3-", "3,2,1,0"},
        {"-", "0"},
        {"1-2-3", "1,2"},
        {"2.9-4", "2,3,4"},
        {"2.9-4.9", "2,3,4"},
        {"1,,3", "1,,3"},
        {"1,", "1,"},
        {",1", ",1"},
        {"Odd,Even", "Odd,Even"},
        {"Odd,3", "Odd,3"},
        {"Others", "Others"},
    };
    // Keywords work only as the whole text: "Odd" expands, but "Odd,3" comes back unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(expand_page_list(QString::fromUtf8(c.list), 5), QString::fromUtf8(c.result))
            << '"' << c.list << '"';
    }
}

TEST(PageList, KeywordsNeedPages) {
    EXPECT_EQ(expand_page_list(QStringLiteral("Odd"), 0), QString());
    EXPECT_EQ(expand_page_list(QStringLiteral("Even"), 0), QString());
    EXPECT_EQ(expand_page_list(QStringLiteral("All"), 0), QString());
    EXPECT_EQ(expand_page_list(QStringLiteral("All"), -3), QString());
    // A single page has no even one, so the result is empty although there is a page.
    EXPECT_EQ(expand_page_list(QStringLiteral("Even"), 1), QString());
    EXPECT_EQ(expand_page_list(QStringLiteral("Odd"), 1), QStringLiteral("1"));
}

TEST(PageList, RangesWithoutPagesAndTheirBound) {
    // A range needs no page count: its numbers come from the text, even when the count is 0.
    EXPECT_EQ(expand_page_list(QStringLiteral("1-3"), 0), QStringLiteral("1,2,3"));
    // A side past the fixed bound stops there, so a slip of the keyboard builds no huge text ...
    const QString huge = expand_page_list(QStringLiteral("1-2000000000"), 3);
    // There is one comma fewer than there are pages, hence the + 1.
    EXPECT_EQ(huge.count(QLatin1Char(',')) + 1, range_page_limit);
    EXPECT_TRUE(huge.endsWith(QStringLiteral(",99999,100000")));
    EXPECT_EQ(expand_page_list(QStringLiteral("1-99999999999999999999999"), 2), huge);
    // The bound holds for the first side too: 2000000000 becomes 100000, and the range counts down
    // from there to 99998.
    EXPECT_TRUE(expand_page_list(QStringLiteral("2000000000-99998"), 3) ==
                QStringLiteral("100000,99999,99998"));
    // ... while a document with more pages than the bound reaches every one of them.
    EXPECT_TRUE(expand_page_list(QStringLiteral("1-2000000000"), 150000).endsWith(QStringLiteral(",150000")));
}

// The launcher's variant takes "Others" for every page and agrees with expand_page_list on every other
// text.
TEST(PageList, GetPageListIsExpandPageListWithOthers) {
    EXPECT_EQ(get_page_list(QStringLiteral("Others"), 4), QStringLiteral("1,2,3,4"));
    // Blanks and letter case are ignored for this keyword as for the others.
    EXPECT_EQ(get_page_list(QStringLiteral(" ot HERS "), 4), QStringLiteral("1,2,3,4"));
    EXPECT_EQ(get_page_list(QStringLiteral("Others"), 0), QString());
    EXPECT_EQ(expand_page_list(QStringLiteral("Others"), 4), QStringLiteral("Others"));
    // "Others,1", "Other" and "Otherss" are near misses of the keyword and must be treated as
    // plain items by both functions.
    const char* texts[] = {"",     " ",   "Odd",   "even", "All",      "Right, Left", "Bottom,Top", "1,3-5,2",
                           "9-7",  "5-7", "007",   "1 2",  "a-2",      "3-",          "-",          "1-2-3",
                           "1,,3", ",1",  "Odd,3", "x",    "Others,1", "Other",       "Otherss"};
    for (const char* text : texts) {
        // The counts cover no pages, a single page, and an odd and an even last page, where the
        // keywords differ.
        for (const long long count : {0LL, 1LL, 5LL, 12LL}) {
            EXPECT_EQ(get_page_list(QString::fromUtf8(text), count),
                      expand_page_list(QString::fromUtf8(text), count))
                << '"' << text << "\" " << count;
        }
    }
}
