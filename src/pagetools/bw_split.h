// Separating the black-and-white pages of a PDF from its colour pages: "<base>_Black.pdf" and
// "<base>_Color.pdf" beside the input, each in the input's page order.
//
// A page is black-and-white when what it prints is neutral. Its content settles it where it paints neutral
// colours only (pdf::Document::import_page_ink: device grey, equal RGB, black ink alone, a spot named Black,
// grey images), annotations that do not print counting for nothing. Any other page is rendered as it prints
// (pdf::Document::render_page_inks) at a low resolution and is black-and-white when every pixel is grey:
// colour clipped away, painted over, off the shown box or in a layer that is off shows no pixel, and
// colour that prints, however faint its cyan, magenta, yellow or spot ink, shows as full red.
#pragma once

#include "base/result.h"
#include "print/job_runner.h"

#include <QList>
#include <QString>
#include <functional>

namespace pdf {
class Document;
}

namespace mergix {

// For each page of the document's current import file (the `pdf_input` `in`), whether it is
// black-and-white. Uses an in-memory document of `doc`; none may be open. `step` is called before each
// page; when it returns false (the job is being stopped) the test ends with job_stopped().
result<QList<bool>> gray_pages(pdf::Document& doc, const pdf_input& in,
                               const std::function<bool(int page)>& step = {});

// Which pages go to the black-and-white file: each by its own test, or with `back` by sheets (pages 1 and
// 2, 3 and 4, ...), a sheet going whole to colour as soon as one side has colour.
QList<bool> black_white_sides(const QList<bool>& gray, bool back);

// Writes the two files of `input`; a side without pages is not written. The result is what the closing
// message adds: for each side not written, " <name> has no B&W pages: <base>_Black.pdf was not written."
// (or "Color" and "_Color.pdf"), else empty; where a file of that name is there from an earlier run, it is
// left as it is and the sentence ends "...was not written; the <base>_Black.pdf beside it is from an
// earlier run and does not match <name>.". Fails with an empty message when it has told the user why.
result<QString> bw_split_file(job_context& ctx, const QString& input, bool back);

} // namespace mergix
