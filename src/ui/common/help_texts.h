// The help of the tools: one fixed text for each help window, with the window's name and title.
//
// A text is plain text with "\n" line ends and no tabs, no line longer than 87 characters: the heading
// "USES :", then "HOW TO", each followed by a blank line and its numbered items, a blank line after every
// item, and no line end after the last one.
#pragma once

#include <QString>
#include <array>

namespace mergix {

// Which tool's help a window shows. The designer and the PDF viewer share `variable_data`.
enum class help_kind {
    page,
    data_generator,
    single,
    ups,
    blank,
    combine,
    pdf_info,
    defaults,
    variable_data,
    blank_pdf
};

inline constexpr std::array<help_kind, 10> help_kinds = {
    help_kind::page,          help_kind::data_generator, help_kind::single,   help_kind::ups,
    help_kind::blank,         help_kind::combine,        help_kind::pdf_info, help_kind::defaults,
    help_kind::variable_data, help_kind::blank_pdf};

// The window's name, "help_page" for `page`.
QString help_name(help_kind kind);
// The window's title, "PAGES - Help" for `page`.
QString help_title(help_kind kind);
QString help_text(help_kind kind);

} // namespace mergix
