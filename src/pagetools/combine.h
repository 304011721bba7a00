// The combine tool's logic: an ordered list of PDF files and the operations on it.
//
// The window reads its controls into one combine_settings and hands it, with the listed files in list
// order, to combine_job. The job checks the list and the numbers against the chosen operation when it runs
// (the list may have changed since an option was ticked), opens every input through the input check, and
// writes each output beside the input it is named after ("<name>_Combined.pdf", ...). Pages are copied
// whole, never re-encoded, with their boxes, rotation, annotations, links and form fields.
//
// Its message on success and on failure is the tool's own text: "2 PDFs combined in a_Combined.pdf",
// "Unable to combine PDFs: PDF b.pdf not found". A job that writes several outputs (each with the last,
// join, place) writes all of them or none.
#pragma once

#include "print/job_runner.h"

#include <QString>
#include <QStringList>

namespace mergix {

// What the action does; the window's option boxes choose it.
enum class combine_operation {
    combine,        // all pages of every file into one (optionally padded with blank pages)
    interleave,     // one page of each file in turn
    each_with_last, // every file but the last, followed by the last
    insert,         // the second file after a page of the first
    replace,        // the second file in place of a page or page range of the first
    join,           // the one-page last file on a side of every page of the others
    attach,         // the pages of all files side by side
    place,          // pages of the last file placed on listed pages of the others
};

enum class join_side { left, right, top, bottom };

struct combine_settings {
    combine_operation operation = combine_operation::combine;

    // combine: fill every input up to a multiple of `multiples` pages with blank pages.
    bool add_blank = false;
    QString multiples;

    // insert: the page after which the second file goes; replace: "5" or "10-15".
    QString after;
    QString replace_page;

    // join
    join_side side = join_side::left;

    // attach: horizontal ("Join PDFs Hor.") or vertical; gutter in `unit`.
    bool horizontal = true;
    bool alternate = false;
    bool reverse = false;
    QString gutter;

    // place: anchor texts in `unit` (empty centres, a leading "-" measures from the right or top), the
    // alignment words ("Centre Top"), scale in per cent, in front of or behind the page, the page list.
    QString plx;
    QString ply;
    QString align = QStringLiteral("Left Bottom");
    QString scale = QStringLiteral("100");
    bool foreground = true;
    QString pages;

    // The preferred unit of the length fields.
    QString unit = QStringLiteral("mm");
};

// The operation's job over `files` (full paths, in list order; the same file may appear more than once).
job combine_job(const combine_settings& settings, const QStringList& files);

// The output the operation writes for `file`: in its folder, its name without the extension followed by
// `suffix` ("_Combined.pdf").
QString combine_output(const QString& file, const QString& suffix);

// The largest page-count multiple that blank pages may fill up to.
constexpr int max_blank_multiple = 1000;

} // namespace mergix
