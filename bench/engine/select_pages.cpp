// The page tool's selection of every other page as its job makes it, by the PDF engine alone, as a program
// of its own as small as the peers' command-line tools, for page_tools to start as ours.
//
//     bench_select_pages OUTPUT INPUT
#include "../bench_util.h"
#include "pdf/document.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT INPUT\n", argv[0]);
        return 2;
    }
    pdf::Document doc;
    doc.set_import_flags(pdf::import_everything | pdf::import_as_page);
    const auto file = doc.open_import_file(argv[2]);
    if (!file || !bench::check(doc.create_new_pdf(argv[1]), "create_new_pdf")) {
        std::fprintf(stderr, "%s cannot be read\n", argv[2]);
        return 1;
    }
    const auto pages = doc.import_page_count();
    for (int page = 1; page <= pages.value; page += 2) {
        if (!bench::check(doc.reopen_import_file(file.value), "reopen_import_file") ||
            !bench::check(doc.import_pdf_page(page), "import_pdf_page")) {
            return 1;
        }
    }
    return bench::check(doc.close_file(), "close_file") && doc.close_import_file(file.value) ? 0 : 1;
}
