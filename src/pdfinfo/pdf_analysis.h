// The PDF information tool's logic: reading a PDF's page count, page boxes and rotations, the summary report
// of its page sizes and orientations, and the table of page boxes.
//
// Sizes in the report are the sizes a viewer shows (pdf::Document::displayed_page_size: the crop box within
// the media box, or the media box when there is no crop box or that part of it is less than 1 pt wide,
// turned by the page's rotation), and rotations are as they show (0, 90, 180 or 270, "450" is 90); the box
// table shows the boxes as the pages store them, unrotated.
#pragma once

#include "base/result.h"
#include "pdf/geometry.h"
#include "print/job_runner.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pdf {
class Document;
}

namespace mergix {

// A page's boxes as written, in points: their numbers times the page's /UserUnit.
struct page_boxes {
    std::optional<pdf::Rect> media, crop, art, trim, bleed;
};

struct pdf_analysis {
    int pc = 0;                     // pages
    std::vector<double> pg_w, pg_h; // displayed width and height of page n at n - 1, points
    std::vector<int> pg_r;          // /Rotate of page n as shown: 0, 90, 180 or 270
    std::vector<page_boxes> boxes;
    double min_wd = 0, min_ht = 0, max_wd = 0, max_ht = 0; // widths and heights taken independently
    bool diff_size = false;                                // a page's size differs from page 1's
    bool diff_rot = false;                                 // a page shows turned otherwise than page 1
};

// Reads every page of the document's current import file. `go_on` is asked before each page; false (the
// job is being stopped) ends the reading with job_stopped().
result<pdf_analysis> analyze_pages(const pdf::Document& doc, const std::function<bool()>& go_on = {});

// The job of one analysis of `path`: it opens the file through the input check, and on success `out` holds
// what it read. Its message is empty on success.
job analysis_job(const QString& path, std::shared_ptr<pdf_analysis> out);

// The summary report, lines ended by CR, in the unit. Empty for an analysis without pages.
QString pages_report(const pdf_analysis& a, const QString& unit);

// The box table's rows for `page_text` (empty: every page): per page its media, crop, art, trim and bleed
// box as present (name, page, left, bottom, width, height in the unit; a box written with its corners
// swapped counts as the same box with positive sizes), then an empty row. A page the analysis does not have
// is refused with a message.
result<std::vector<QStringList>> box_rows(const pdf_analysis& a, const QString& page_text,
                                          const QString& unit);

} // namespace mergix
