// The combine the combine_files benchmark times: the inputs imported whole, one after another, into one
// output, by the PDF engine alone, as a program of its own as small as the peers' command-line tools.
//
//     bench_combine_pdfs OUTPUT INPUT...
#include "../bench_util.h"
#include "pdf/document.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT INPUT...\n", argv[0]);
        return 2;
    }
    pdf::Document doc;
    if (!bench::check(doc.create_new_pdf(argv[1]), "create_new_pdf")) {
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const auto file = doc.open_import_file(argv[i]);
        if (!file || !doc.import_pdf_file(doc.page_count() + 1) || !doc.close_import_file(file.value)) {
            std::fprintf(stderr, "import of %s failed\n", argv[i]);
            return 1;
        }
    }
    return bench::check(doc.close_file(), "close_file") ? 0 : 1;
}
