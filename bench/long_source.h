// The long files of the reading benchmarks: a long run's output as the engine writes it, A4 pages each with a
// line of text ("Record N") and a stroked box.
#pragma once

#include "bench_util.h"
#include "pdf/document.h"

#include <string>

namespace bench {

// scratch(name) with `pages` such pages; with `boxes`, each also has a bleed and a trim box.
inline std::string long_source(const std::string& name, int pages, bool boxes) {
    const double black[] = {0, 0, 0, 1};
    const std::string path = scratch(name);
    pdf::Document doc;
    need(doc.create_new_pdf(path), "create_new_pdf");
    for (int page = 0; page < pages; ++page) {
        need(doc.append_page(), "append_page");
        if (boxes) {
            need(doc.set_page_box(pdf::Box::bleed, {6, 6, 589.28, 835.89}), "set_page_box");
            need(doc.set_page_box(pdf::Box::trim, {9, 9, 586.28, 832.89}), "set_page_box");
        }
        need(doc.set_fill_color(black), "set_fill_color");
        need(doc.set_font("DejaVu Sans", 0, 12).status, "set_font");
        need(doc.write_text(40, 780, "Record " + std::to_string(page + 1)), "write_text");
        need(doc.rectangle(40, 400, 300, 200, pdf::fill_mode::stroke), "rectangle");
    }
    need(doc.close_file(), "close_file");
    return path;
}

} // namespace bench
