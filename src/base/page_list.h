// Page lists: the text a user types to choose pages of a PDF ("1,3-5,8", "Odd", "All").
#pragma once

#include <QString>

namespace mergix {

// The pages a page list stands for in a document of `page_count` pages, joined by "," with no comma at
// either end; an empty list gives the empty text.
//
// Blanks are removed first. The whole list compared without letter case may be a keyword: "Odd", "Even",
// "All", "Right,Left" or "Bottom,Top" (the last three select every page). Otherwise each comma item that
// holds "-" is a range: its two sides (text before the first "-" and between the first and second) are
// read as numbers (0 when a side holds none), truncated, and the pages between them written in the
// range's direction, so "4-2" gives "4,3,2". Any other item, empty items included, is copied as typed.
//
// Pages are neither sorted nor checked against the count: callers split the result and check every page.
// A range side is bounded by range_page_limit (or by the page count, when that is higher), so "5-7" in a
// 5-page document gives "5,6,7" while "1-2000000000" stays a text of bounded length.
//
// With page_keywords::with_others the keyword "Others" selects every page as "All" does.
enum class page_keywords { standard, with_others };
QString expand_page_list(const QString& pages, long long page_count,
                         page_keywords keywords = page_keywords::standard);

// The highest page a range side reaches in a document of fewer pages.
constexpr long long range_page_limit = 100000;

// The launcher's page-list expansion: expand_page_list that also takes "Others" for every page.
inline QString get_page_list(const QString& pages, long long page_count) {
    return expand_page_list(pages, page_count, page_keywords::with_others);
}

} // namespace mergix
