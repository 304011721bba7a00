/*
 * Turns a typed page list into page numbers joined by commas. The text loses its blanks, is
 * compared as a whole with the keywords, and only then is split into items; "Right,Left" holds a
 * comma itself, so the split must come last. Keywords stop at the page count, while ranges stop
 * only at a limit that may lie far above it.
 */
#include "base/page_list.h"

#include "base/number_text.h"
#include "base/text_helpers.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace mergix {

namespace {

// Every `step`-th page from `first` up to the page count.
QStringList pages_up_to(long long first, long long step, long long page_count) {
    QStringList result;
    for (long long page = first; page <= page_count; page += step) {
        result << QString::number(page);
    }
    return result;
}

// One side of a range as a whole page number, never beyond `limit`.
long long range_side(const QString& text, long long limit) {
    // Comparing before the cast keeps a huge number, or one that is not a number, from overflowing
    // the conversion to an integer.
    const double value = std::trunc(read_number(text));
    if (!(value < static_cast<double>(limit))) {
        return limit;
    }
    return std::max(0LL, static_cast<long long>(value));
}

} // namespace

QString expand_page_list(const QString& pages, long long page_count, page_keywords keywords) {
    QString list = pages;
    list.remove(QLatin1Char(' '));
    if (list.isEmpty()) {
        return QString();
    }
    auto is = [&](const char* keyword) { return same_text(list, QLatin1String(keyword)); };
    if (is("Odd")) {
        return pages_up_to(1, 2, page_count).join(QLatin1Char(','));
    }
    if (is("Even")) {
        return pages_up_to(2, 2, page_count).join(QLatin1Char(','));
    }
    if (is("All") || is("Right,Left") || is("Bottom,Top") ||
        (keywords == page_keywords::with_others && is("Others"))) {
        return pages_up_to(1, 1, page_count).join(QLatin1Char(','));
    }

    const long long limit = std::max(range_page_limit, page_count);
    QStringList result;
    for (const QString& item : list.split(QLatin1Char(','))) {
        if (!item.contains(QLatin1Char('-'))) {
            result << item;
            continue;
        }
        // An item holding "-" splits into at least two sides, so both reads are in range; "1-3-9"
        // gives 1,2,3.
        const QStringList sides = item.split(QLatin1Char('-'));
        const long long start = range_side(sides.at(0), limit);
        const long long end = range_side(sides.at(1), limit);
        const long long step = start <= end ? 1 : -1;
        // The end is tested after the page is written, so "3-3" gives one page.
        for (long long page = start;; page += step) {
            result << QString::number(page);
            if (page == end) {
                break;
            }
        }
    }
    return result.join(QLatin1Char(','));
}

} // namespace mergix
