// The source file of the combine benchmarks: every page holds 200 filled and stroked CMYK rectangles.
#pragma once

#include "bench_util.h"
#include "pdf/document.h"

#include <string>

namespace bench {

// scratch(name) with `pages` such pages.
inline std::string combine_source(const std::string& name, int pages) {
    const std::string path = scratch(name);
    pdf::Document doc;
    need(doc.create_new_pdf(path), "create_new_pdf");
    for (int page = 0; page < pages; ++page) {
        need(doc.append_page(), "append_page");
        for (int i = 0; i < 200; ++i) {
            const double c[] = {0.1 * (i % 10), 0.5, 0.02 * page, 0.1};
            need(doc.set_fill_color(c), "set_fill_color");
            need(doc.rectangle(20 + (i % 20) * 27, 40 + (i / 20) * 70, 25, 60, pdf::fill_mode::fill_stroke),
                 "rectangle");
        }
    }
    need(doc.close_file(), "close_file");
    return path;
}

} // namespace bench
