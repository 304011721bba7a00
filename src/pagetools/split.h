// Splitting one PDF into several: by a number of pages per file, by page ranges, into sections that undo an
// interleaving, or into its portrait and its landscape pages. The files go into the folder
// "Pages from <name>" beside the input.
#pragma once

#include "base/result.h"
#include "print/job_runner.h"

#include <QList>
#include <QString>

namespace mergix {

// One file of a split: the end of its name after "<base>_" and before ".pdf", and its input pages.
struct split_piece {
    QString name;
    QList<int> pages;
    QString caption = QStringLiteral("Splitting pages"); // the busy caption while it is written
};

// A split by page count, ranges or sections lists its files; a split by orientation has none here, since
// the pages' sizes decide it.
struct split_plan {
    bool by_orientation = false;
    QList<split_piece> pieces;
};

inline const QString split_count_text = QStringLiteral("Please specify number of pages in each file");

// The files that the split text `text` makes of an input of `page_count` pages, or the message that refuses
// it. Checked whole before anything is written.
result<split_plan> plan_split(const QString& text, int page_count);

// "Pages from <base>" beside `input`.
QString split_folder(const QString& input);

// Splits `input` as `text` says. Asks before it replaces an existing split folder; the refusals it tells
// itself. An orientation without pages gets no file; the result is what the closing message adds for it
// (" <name> has no Landscape pages: <base>_Landscape.pdf was not written."), else empty. Fails with an
// empty message when it has told the user why, or with the message to show.
result<QString> split_file(job_context& ctx, const QString& input, const QString& text);

} // namespace mergix
