// The page sequences of the page tool: which input pages, in which order, make the output of selecting,
// extracting even or odd pages, reversing, interleaving, calendar order and deleting pages.
#pragma once

#include "base/result.h"

#include <QList>
#include <QString>

namespace mergix {

// The page tool's ways of making one output PDF from one input, with their letters.
enum class select_mode { select, even, odd, reverse, interleave, calendar, remove };

// What the modes read of the window.
struct select_options {
    QString pages;                          // the page list of select and remove
    bool back = false;                      // select: each page brings the other side of its sheet
    bool last_page = false;                 // interleave: the last page after every other page
    QString sections = QStringLiteral("2"); // interleave and calendar: the number of sections
};

// The output name's suffix ("_Selected.pdf") and the busy caption of `mode`.
QString select_suffix(select_mode mode);
QString select_caption(select_mode mode);

// Messages of the page sequences.
inline const QString invalid_pages_text = QStringLiteral("Invalid page numbers.");
inline const QString insufficient_pages_text = QStringLiteral("Insufficient number of pages.");
inline const QString calendar_sections_text = QStringLiteral("Sectons should be 1 or 2");
inline const QString no_pages_text = QStringLiteral("No pages to write.");

// The input pages of the output of `mode` for an input of `page_count` pages, in output order (pages may
// repeat). For remove, the pages that stay. Every page lies in 1 ... page_count but, with `back`, the back
// of an odd last page: page_count + 1, a blank page, so that every sheet keeps its two sides. The list is
// never empty; otherwise the message that says why.
result<QList<int>> page_sequence(select_mode mode, const select_options& options, int page_count);

// The pages a page list names, in the order and with the repeats of the list; an empty list names none.
// Fails with "Invalid page numbers." for an entry that is not a page of 1 ... page_count.
result<QList<int>> listed_pages(const QString& list, int page_count);

} // namespace mergix
