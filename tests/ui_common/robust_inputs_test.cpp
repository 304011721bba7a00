/*
 * Builds page lists from generated hostile texts and hand-picked odd ranges, then runs them
 * through page_list_pages with four page counts and checks the form and length of the answer.
 */
#include "base/page_list.h"
// Hostile page lists through the page-list field's rules: the membership text always opens and closes
// with "," and stays bounded, whatever was typed.
#include "base/page_list_text.h"
#include "support/robust_texts.h"

#include <gtest/gtest.h>

using namespace mergix;
using mergix_test::hostile_texts;

TEST(RobustPageListField, MembershipTextOfAnyList) {
    QStringList lists = hostile_texts(41, 200);
    lists << QStringLiteral("5-") << QStringLiteral("-") << QStringLiteral("1--3")
          << QStringLiteral("999999999999999999999") << QStringLiteral("1-999999999999999999999")
          << QStringLiteral("-999999999999999999999");
    for (const long long pages : {-1LL, 0LL, 3LL, 1000LL}) {
        for (const QString& list : lists) {
            const QString out = page_list_pages(list, pages);
            ASSERT_FALSE(out.isEmpty());
            EXPECT_TRUE(out.startsWith(QLatin1Char(',')) && out.endsWith(QLatin1Char(',')));
            // The "+ 1" leaves an empty list room for its answer; an entry as long as "100000,"
            // takes seven characters.
            EXPECT_LE(out.size(), (list.size() + 1) * range_page_limit * 7 + 16)
                << list.left(40).toStdString();
        }
    }
    // The end is cut to 100000, not to the 3 pages given.
    const QString huge = page_list_pages(QStringLiteral("2-999999999999999999999"), 3);
    EXPECT_TRUE(huge.startsWith(QStringLiteral(",2,3,4,5,")) &&
                huge.endsWith(QStringLiteral(",99999,100000,")));
    // An open end counts down to 0, here past the 3 pages.
    EXPECT_EQ(page_list_pages(QStringLiteral("5-"), 3), QStringLiteral(",5,4,3,2,1,0,"));
}
