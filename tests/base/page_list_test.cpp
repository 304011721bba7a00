#include "base/page_list.h"

#include <gtest/gtest.h>

using namespace mergix;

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
        {"9-7", "6"}, // both sides past the count: the first page past it
        {"3-3", "3"},
        {"1,3-5,2", "1,3,4,5,2"},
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
    EXPECT_EQ(expand_page_list(QStringLiteral("Even"), 1), QString());
    EXPECT_EQ(expand_page_list(QStringLiteral("Odd"), 1), QStringLiteral("1"));
}

// A range never runs past the first page the document lacks, however large its sides, so the caller still
// sees an unusable page and no huge text is built.
TEST(PageList, RangesStopPastThePageCount) {
    EXPECT_EQ(expand_page_list(QStringLiteral("5-7"), 5), QStringLiteral("5,6"));
    EXPECT_EQ(expand_page_list(QStringLiteral("1-3"), 0), QStringLiteral("1"));
    EXPECT_EQ(expand_page_list(QStringLiteral("1-2000000000"), 3), QStringLiteral("1,2,3,4"));
    EXPECT_EQ(expand_page_list(QStringLiteral("2000000000-2"), 3), QStringLiteral("4,3,2"));
    EXPECT_EQ(expand_page_list(QStringLiteral("1-99999999999999999999999"), 2), QStringLiteral("1,2,3"));
    EXPECT_TRUE(
        expand_page_list(QStringLiteral("1-2000000000"), 100000).endsWith(QStringLiteral(",100000,100001")));
}
