// Hostile texts through the number, measurement, page-list and pref.txt readers: every call returns, and
// what comes back is a usable value (finite numbers, number texts that read back, bounded page lists).
#include "base/number_text.h"
#include "base/page_list.h"
#include "base/program_settings.h"
#include "base/units.h"
#include "shell/startup.h"
#include "support/robust_texts.h"

#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

using namespace mergix;
using mergix_test::hostile_texts;

namespace {

// A number text as the fixed form writes it: optional "-", digits, optional "." and digits.
bool is_number_text(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return form.match(text).hasMatch();
}

} // namespace

// Never NaN; a run of digits past the range of double is infinite, so that no check takes it for a number.
TEST(RobustNumbers, ReadNumberIsANumberOrOutOfRange) {
    for (const QString& text : hostile_texts()) {
        const double v = read_number(text);
        EXPECT_FALSE(std::isnan(v)) << text.left(40).toStdString();
        if (!std::isfinite(v)) {
            EXPECT_GT(text.size(), 308) << text.left(40).toStdString();
        }
        // With an exponent, and taken exactly: the same number wherever the double can tell.
        const double e = read_number_with_exponent(text);
        EXPECT_FALSE(std::isnan(e)) << text.left(40).toStdString();
        const exact_number exact = read_exact_number(text);
        EXPECT_EQ(exact.approximate, e) << text.left(40).toStdString();
        if (exact.whole) {
            EXPECT_EQ(static_cast<double>(exact.value), e) << text.left(40).toStdString();
        }
    }
}

TEST(RobustNumbers, FixedAndPlainFormsOfExtremeValuesAreNumbers) {
    const double values[] = {0,      -0.0,   1e300, -1e300, 1.7976931348623157e308, -1.7976931348623157e308,
                             1e-300, 5e-324, 1e21,  1e16,   std::nan(""),           INFINITY};
    for (const double v : values) {
        for (const int places : {0, 2, 4, 20}) {
            EXPECT_TRUE(is_number_text(fixed_qtext(v, places))) << v << " " << places;
        }
        EXPECT_TRUE(is_number_text(plain_qtext(v))) << v;
        EXPECT_TRUE(std::isfinite(round_to(v, 2)) || !std::isfinite(v)) << v;
    }
    // A value too large to carry decimals keeps its digits.
    EXPECT_EQ(fixed_text(1e308, 2).substr(0, 4), "1000");
    EXPECT_EQ(round_to(1e308, 2), 1e308);
    EXPECT_EQ(round_to(2.5, 400), 2.5);
}

TEST(RobustUnits, MeasureTextGivesANumberTextOrNothing) {
    for (const QString& unit : {QStringLiteral("mm"), QStringLiteral("in"), QStringLiteral("pt"),
                                QStringLiteral("cm"), QStringLiteral("xx")}) {
        for (const QString& base : hostile_texts(7, 100)) {
            for (const QString& text : {base, base + QStringLiteral("mm"), base + QStringLiteral(" in")}) {
                const QString out = parse_measure(text, unit);
                EXPECT_TRUE(out.isEmpty() || is_number_text(out))
                    << text.left(40).toStdString() << " -> " << out.left(40).toStdString();
            }
            const double v = read_number(base);
            const QString points = to_points_text(v, unit);
            EXPECT_TRUE(points.isEmpty() || is_number_text(points)) << points.left(40).toStdString();
        }
    }
}

TEST(RobustPageList, HostileListsStayBounded) {
    QStringList lists = hostile_texts(11, 200);
    lists << QStringLiteral("5-") << QStringLiteral("-") << QStringLiteral("1--3")
          << QStringLiteral("999999999999999999999") << QStringLiteral("1-999999999999999999999")
          << QStringLiteral("-999999999999999999999-5")
          << QString(400, QLatin1Char('9')) + QStringLiteral("-1") << QStringLiteral("1-1e400")
          << QStringLiteral(",,,,") << QStringLiteral("odd,even");
    for (const long long pages : {0LL, 1LL, 5LL}) {
        for (const QString& list : lists) {
            const QString out = expand_page_list(list, pages);
            // Every item gives at most the pages up to the fixed bound, none of them above it.
            const qsizetype items = list.count(QLatin1Char(',')) + 1;
            EXPECT_LE(out.count(QLatin1Char(',')) + 1, items * (range_page_limit + 1))
                << list.left(40).toStdString();
            EXPECT_LE(out.size(), items * range_page_limit * 7 + list.size()) << list.left(40).toStdString();
        }
    }
    const QString huge = expand_page_list(QStringLiteral("1-999999999999999999999"), 3);
    EXPECT_EQ(huge.count(QLatin1Char(',')) + 1, range_page_limit);
    EXPECT_TRUE(huge.startsWith(QStringLiteral("1,2,3,4,5,")) && huge.endsWith(QStringLiteral(",100000")));
    EXPECT_EQ(expand_page_list(QStringLiteral("1--3"), 5), QStringLiteral("1,0"));
}

TEST(RobustPrefLine, HostileLinesLeaveAKnownUnit) {
    program_settings settings;
    settings.pref_unit = QStringLiteral("mm");
    for (const QString& line : hostile_texts(13, 200)) {
        apply_pref_line(settings, line);
        apply_pref_line(settings, QStringLiteral("pref_unit~") + line);
        EXPECT_TRUE(is_unit_word(settings.pref_unit)) << line.left(40).toStdString();
    }
}
