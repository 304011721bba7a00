/*
 * Turns a mode, its options and a page count into the ordered list of input pages that make up an
 * output. It works on numbers alone and opens no PDF. page_sequence picks the rule for the mode:
 * the page list goes through listed_pages, and interleaving and calendar order have helpers that
 * first check whether the page count divides suitably. Failures travel up as messages, and a
 * result without pages becomes a failure in one place, at the end.
 */
#include "pagetools/page_select.h"

#include "base/number_text.h"
#include "base/page_list.h"

#include <algorithm>
#include <set>

namespace mergix {

QString select_suffix(select_mode mode) {
    switch (mode) {
    case select_mode::select:
        return QStringLiteral("_Selected.pdf");
    case select_mode::even:
        return QStringLiteral("_Even.pdf");
    case select_mode::odd:
        return QStringLiteral("_Odd.pdf");
    case select_mode::reverse:
        return QStringLiteral("_Reverse.pdf");
    case select_mode::interleave:
        return QStringLiteral("_Interleave.pdf");
    case select_mode::calendar:
        return QStringLiteral("_Calendar.pdf");
    case select_mode::remove:
        return QStringLiteral("_Deleted.pdf");
    }
    return {};
}

QString select_caption(select_mode mode) {
    switch (mode) {
    case select_mode::select:
        return QStringLiteral("Extracting Selected pages");
    case select_mode::even:
        return QStringLiteral("Extracting Even pages");
    case select_mode::odd:
        return QStringLiteral("Extracting Odd pages");
    case select_mode::reverse:
        return QStringLiteral("Reversing Page order");
    case select_mode::interleave:
        return QStringLiteral("Interleaving pages");
    case select_mode::calendar:
        return QStringLiteral("Re-ordering pages in calendar format");
    case select_mode::remove:
        return QStringLiteral("Deleting Selected pages");
    }
    return {};
}

result<QList<int>> listed_pages(const QString& list, int page_count) {
    QList<int> pages;
    const QString expanded = expand_page_list(list, page_count);
    // An empty list is a success here; page_sequence decides what it means. Select then fails for
    // want of pages, while remove keeps the whole file.
    if (expanded.isEmpty()) {
        return pages;
    }
    for (const QString& entry : expanded.split(QLatin1Char(','))) {
        // An empty item, a word or a page below 1 would reach the engine as no page at all.
        const double value = read_number(entry);
        // The first test is negated so that a NaN, for which every comparison is false, is refused
        // as well. The upper bound is page_count + 1, not page_count, so 10.5 passes for a file of
        // 10 pages while 11 does not.
        if (!(value >= 1) || value >= page_count + 1.0) {
            return failure(invalid_pages_text);
        }
        pages << whole_int(value);
    }
    return pages;
}

namespace {

// Each selected page with the other side of its sheet, the odd (front) side first.
QList<int> with_backs(const QList<int>& listed) {
    // Pages enter in pairs, so a page already present has its other side there too and can be
    // skipped. The list 5, 2, 6 gives 5, 6, 1, 2: repeats vanish, and sheets keep the order in
    // which they were first named.
    QList<int> pages;
    for (int p : listed) {
        if (pages.contains(p)) {
            continue;
        }
        if (p % 2 == 1) {
            pages << p;
            if (!pages.contains(p + 1)) {
                pages << p + 1;
            }
        } else {
            if (!pages.contains(p - 1)) {
                pages << p - 1;
            }
            pages << p;
        }
    }
    return pages;
}

result<QList<int>> interleaved(const select_options& options, int n) {
    QList<int> pages;
    // With 4 pages this gives 1 4 2 4 3 4. A file of one page gives an empty list, which
    // page_sequence reports as a failure.
    if (options.last_page) {
        for (int p = 1; p < n; ++p) {
            pages << p << n;
        }
        return pages;
    }
    const int s = whole_number(options.sections);
    // The test for s < 1 must come first, as it keeps a zero away from the remainder.
    if (s < 1 || n % s != 0) {
        return failure(insufficient_pages_text);
    }
    // The file is taken as s sections of r pages, and one page of each is drawn in turn. Six pages
    // in 2 sections have r = 3 and come out as 1 4 2 5 3 6.
    const int r = n / s;
    for (int m = 1; m <= r; ++m) {
        for (int k = 0; k < s; ++k) {
            pages << m + k * r;
        }
    }
    return pages;
}

result<QList<int>> calendar(const select_options& options, int n) {
    if (n % 2 != 0) {
        return failure(insufficient_pages_text);
    }
    const int s = whole_number(options.sections);
    if (s != 1 && s != 2) {
        return failure(calendar_sections_text);
    }
    QList<int> pages;
    // f walks forward from the front and b backward from the end, in blocks of s pages. Eight
    // pages give 1 8 2 7 3 6 4 5 with s = 1, and 1 2 7 8 3 4 5 6 with s = 2.
    for (int f = 1, b = n - s + 1; f <= n / 2; f += s, b -= s) {
        for (int i = 0; i < s; ++i) {
            pages << f + i;
        }
        // Skips the back block once the two blocks meet. With 6 pages and s = 2, the second round
        // has f = 3 and b = 3, so pages 3 and 4 would otherwise be written twice: the result is 1
        // 2 5 6 3 4.
        if (f + s - 1 < b) {
            for (int i = 0; i < s; ++i) {
                pages << b + i;
            }
        }
    }
    return pages;
}

} // namespace

result<QList<int>> page_sequence(select_mode mode, const select_options& options, int n) {
    QList<int> pages;
    switch (mode) {
    case select_mode::select: {
        auto listed = listed_pages(options.pages, n);
        if (!listed) {
            return listed;
        }
        // The last page of an odd file is the front of a sheet whose back is blank.
        pages = options.back ? with_backs(*listed) : *listed;
        break;
    }
    case select_mode::even:
    case select_mode::odd:
        for (int p = mode == select_mode::even ? 2 : 1; p <= n; p += 2) {
            pages << p;
        }
        break;
    case select_mode::reverse:
        for (int p = n; p >= 1; --p) {
            pages << p;
        }
        break;
    case select_mode::interleave: {
        auto r = interleaved(options, n);
        if (!r) {
            return r;
        }
        pages = *r;
        break;
    }
    case select_mode::calendar: {
        auto r = calendar(options, n);
        if (!r) {
            return r;
        }
        pages = *r;
        break;
    }
    case select_mode::remove: {
        auto listed = listed_pages(options.pages, n);
        if (!listed) {
            return listed;
        }
        // Each listed page goes once, however often it is listed.
        const std::set<int> gone(listed->begin(), listed->end());
        for (int p = 1; p <= n; ++p) {
            if (!gone.count(p)) {
                pages << p;
            }
        }
        break;
    }
    }
    // Reached by an empty selection, by deleting all pages, and by asking for even pages of a
    // one-page file.
    if (pages.isEmpty()) {
        return failure(no_pages_text);
    }
    return pages;
}

} // namespace mergix
