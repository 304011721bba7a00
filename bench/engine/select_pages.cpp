// The page tool's selection of every other page as its job makes it, by the PDF engine alone, as a program
// of its own as small as the peers' command-line tools, for page_tools to start as ours.
//
//     bench_select_pages OUTPUT INPUT
#include "../bench_util.h"
#include "pdf/document.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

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
    std::vector<int> selected;
    for (int page = 1; page <= pages.value; page += 2) {
        selected.push_back(page);
    }
    // As the page tool's job does: the pages to come read together, 256 at a time.
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const int page = selected[i];
        if (i % 256 == 0 &&
            !bench::check(doc.read_pages_ahead({selected.begin() + static_cast<std::ptrdiff_t>(i),
                                                selected.begin() + static_cast<std::ptrdiff_t>(
                                                                       std::min(i + 256, selected.size()))}),
                          "read_pages_ahead")) {
            return 1;
        }
        if (!bench::check(doc.reopen_import_file(file.value), "reopen_import_file") ||
            !bench::check(doc.import_pdf_page(page), "import_pdf_page")) {
            return 1;
        }
    }
    return bench::check(doc.close_file(), "close_file") && doc.close_import_file(file.value) ? 0 : 1;
}
