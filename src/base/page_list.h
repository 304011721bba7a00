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
// A range side above the page count is taken as the first page past the count, so "5-7" in a 5-page
// document gives "5,6" and "1-2000000000" stays short; the caller still finds a page it cannot use.
QString expand_page_list(const QString& pages, long long page_count);

} // namespace mergix
