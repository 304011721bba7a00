// A generation run that places a different PDF on every record: 2,000 and then 20,000 distinct one-page
// files (placed_run.h).
#include "placed_run.h"

#include <string>

namespace {

// `count` one-page PDFs in `folder`, each with a line of text of its own, written by hand: the engine would
// take longer to write them than the run takes to place them.
void make_files(const std::filesystem::path& folder, long count) {
    for (long i = 0; i < count; ++i) {
        const std::string content = "BT /F1 10 Tf 5 20 Td (Placed file " + std::to_string(i + 1) + ") Tj ET";
        bench::write_pdf(
            (folder / ("p" + std::to_string(i + 1) + ".pdf")).string(),
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 120 40] /Resources << /Font << /F1 5 0 R "
             ">> >> /Contents 4 0 R >>",
             "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
    }
}

} // namespace

int main(int argc, char** argv) {
    return bench::placed::main_of(argc, argv,
                                  {"placed_pdfs",
                                   {"PDF", "10", "10", "LB", "0", "40", "", "[file]", "Y"},
                                   "pdf",
                                   make_files,
                                   "distinct placed PDFs",
                                   "vs 2,000 distinct files"});
}
