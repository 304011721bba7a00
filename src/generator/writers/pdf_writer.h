// The page rows: "PDF" and "PDF Function" place a page of another PDF file from the template's folder.
//
// The Text cell names the file and, in brackets, the page ("logo.pdf(2)"; page 1 without one). A "PDF" row
// resolves it for each record, so that every card can show another file or page; a "PDF Function" row
// places the page named by the cell as written. The run imports each file and page once and places the same
// form on every card. Width and Height give the placed size (one of them 0: from the other and the page's
// proportions); a "PDF" row whose Font cell is "Y" keeps the page's proportions inside the box. A file that
// is missing or lies outside the template's folder, or a page that cannot be read, is a problem line.
#pragma once

#include "generator/draw_target.h"
#include "generator/writer_context.h"

namespace mergix::generator {

void write_var_pdf(draw_target& target, const writer_context& context);
void write_var_fpdf(draw_target& target, const writer_context& context);

} // namespace mergix::generator
