// The one writer of n-up sheet plans: each plan becomes the next page of the open output document, its
// copies placed from the templates of the current import file. A page's template is made once per output
// document (one form XObject), however many cells and sheets show it.
#pragma once

#include "impose/ups_plan.h"
#include "pdf/status.h"

#include <string>

namespace pdf {
class Document;
}

namespace mergix {

// Appends `sheet` to the open document of `doc` and draws it; texts are set in `font`. The first failing
// engine call is returned (the sheet is then incomplete and the document must not be kept).
pdf::Status write_sheet(pdf::Document& doc, const ups_sheet& sheet, const std::string& font);

} // namespace mergix
