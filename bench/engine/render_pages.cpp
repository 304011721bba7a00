// The render the render_pages benchmark times: the pages of a PDF rendered at a resolution as the viewer's
// page view renders them (the file opened for import into a document in memory, each page imported as it is
// shown and rendered at its shown size),
// by the PDF engine alone, as a program of its own as small as the peers' command-line tools.
//
//     bench_render_engine RESOLUTION INPUT [PAGES]
//
// PAGES: how many pages from the first, all when not given.
#include "../bench_util.h"
#include "pdf/document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s RESOLUTION INPUT [PAGES]\n", argv[0]);
        return 2;
    }
    const double scale = std::atof(argv[1]) / 72;
    pdf::Document doc;
    bench::need(doc.create_new_pdf(), "create_new_pdf");
    doc.set_import_flags(0x80000000u);
    doc.set_pages_as_asked(true);
    bench::need(doc.open_import_file(argv[2]).status, "open_import_file");
    const auto count = doc.import_page_count();
    bench::need(count.status, "import_page_count");
    const int last = argc == 4 ? std::min(std::atoi(argv[3]), count.value) : count.value;
    for (int page = 1; page <= last; ++page) {
        const auto shown = doc.displayed_page_size(page);
        bench::need(shown.status, "displayed_page_size");
        bench::need(doc.import_pdf_page(page), "import_pdf_page");
        const auto picture =
            doc.render_page(doc.page_count(), static_cast<int>(std::trunc(scale * shown.value.w)),
                            static_cast<int>(std::trunc(scale * shown.value.h)));
        bench::need(picture.status, "render_page");
    }
    return 0;
}
