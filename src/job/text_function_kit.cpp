/*
 * Writes numbers as the texts the function families put out, and holds the limit and comparison
 * rules they share. A comparison takes two steps: text_order or number_order reduces two operands
 * to an order around 0, and relation_holds tests that order, so one set of relations serves texts
 * and numbers. Reports and random draws go through the caller's function_context.
 */
#include "job/text_function_kit.h"

#include "base/randomizer.h"

#include <algorithm>
#include <cmath>

namespace mergix {

std::mt19937_64& function_context::generator() const {
    return random ? *random : randomizer();
}

namespace text_functions {

QString number_value(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    }
    return plain_qtext(value);
}

QString pattern_value(double value, long long whole_digits, long long decimals, bool point, bool sign) {
    // Padding works on digits, so NaN and the infinities leave here, without zero filling or a
    // point.
    if (!std::isfinite(value)) {
        return number_value(value);
    }
    // Past 300 places a double has no digit left to round; the rest are zeros.
    const long long wanted = std::clamp<long long>(decimals, 0, max_function_digits);
    const int places = static_cast<int>(std::min<long long>(wanted, 300));
    QString text = fixed_qtext(value, places);
    if (wanted > places) {
        text += QString(qsizetype(wanted - places), QLatin1Char('0'));
    }
    // The minus comes off before the zeros go in and returns last: -5 with 3 whole digits becomes
    // 5, then 005, then -005.
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) {
        text.remove(0, 1);
    }
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    if (whole_digits > whole.size()) {
        whole = whole.rightJustified(qsizetype(whole_digits), QLatin1Char('0'));
    }
    QString out = whole;
    if (point) {
        out += QLatin1Char('.') + fraction;
    }
    return negative && sign ? QLatin1Char('-') + out : out;
}

// Only the upper side is cut: a negative count passes through unchanged and unreported, so callers
// must cope with one.
long long bounded(long long count, long long limit, const QString& what, const function_context& context) {
    if (count <= limit) {
        return count;
    }
    context.report(QStringLiteral("%1 %2 above %3, %3 used").arg(what).arg(count).arg(limit));
    return limit;
}

int text_order(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive);
}

int number_order(double a, double b) {
    // With NaN on either side both tests fail and the order is 0, as for equal numbers.
    return a < b ? -1 : a > b ? 1 : 0;
}

bool relation_holds(relation r, int order) {
    switch (r) {
    case relation::equal:
        return order == 0;
    case relation::differ:
        return order != 0;
    case relation::above:
        return order > 0;
    case relation::below:
        return order < 0;
    case relation::at_least:
        return order >= 0;
    case relation::at_most:
        return order <= 0;
    }
    return false;
}

} // namespace text_functions
} // namespace mergix
