// Blank pages in PDFs: "<base>_blank.pdf" beside each input, its pages with blank pages at the start, at
// the end, after listed pages or after every group of pages, and up to a multiple of a number of pages. All
// blank pages of one output take the shown size of the input's last page, but for a blank beside a page
// with a trim or bleed box (a PDF/X file's), which takes that page's boxes as it shows them.
#pragma once

#include "print/job_runner.h"

#include <QString>
#include <QStringList>

namespace mergix {

// The window's fields as typed; each is read as the number its text begins with.
struct blank_page_settings {
    QString fblanks = {}; // blank pages at the start
    QString lblanks = {}; // at the end
    QString ablanks = {}; // after each page of pg_after
    QString pg_after = {};
    QString vblanks = {}; // after every vpage pages
    QString vpage = {};
    QString mblanks = {}; // fill up to a multiple of this
};

QString blank_page_output(const QString& input);

// The batch over `files`. One message at the end for the files written; a file that cannot be read is
// told and skipped; a page count that is no multiple of `vpage` ends the batch.
job blank_page_job(const blank_page_settings& settings, const QStringList& files);

} // namespace mergix
