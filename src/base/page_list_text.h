// The rules of the page-list field (page_list_widget.h), apart from the widget.
#pragma once

#include <QString>
#include <optional>

namespace mergix {

// The text a key replaces the field's text with: "o" "Odd", "e" "Even", "r" "Right,Left", "b"
// "Bottom,Top" (either letter case); nothing for any other key.
std::optional<QString> page_list_shortcut(const QString& key);

// The membership text of a page list for `page_count` pages: "," followed by every selected entry and a
// "," after each (",1,3,5,"), so that page n is selected when the text holds "," n ",". An empty list
// selects every page. Entries follow expand_page_list (app/page_list.h): single items pass as typed,
// ranges are expanded.
QString page_list_pages(const QString& text, long long page_count);

} // namespace mergix
