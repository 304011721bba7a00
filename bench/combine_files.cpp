// Combining 100 copies of a 50-page PDF by whole-file import, against qpdf --empty --pages ... -- on the same
// files in the same run.
#include "bench_util.h"
#include "combine_source.h"
#include "pdf/document.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

int main() {
    constexpr int copies = 100;
    const std::string source = bench::combine_source("combine_source.pdf", 50);
    std::vector<std::string> inputs;
    for (int i = 0; i < copies; ++i) {
        inputs.push_back(bench::scratch("combine_in_" + std::to_string(i) + ".pdf"));
        std::filesystem::copy_file(source, inputs.back(), std::filesystem::copy_options::overwrite_existing);
    }
    const std::string ours = bench::scratch("combine_ours.pdf");
    const std::string theirs = bench::scratch("combine_qpdf.pdf");

    const auto start = std::chrono::steady_clock::now();
    pdf::Document doc;
    if (!doc.create_new_pdf(ours)) {
        return 1;
    }
    for (const auto& input : inputs) {
        const auto file = doc.open_import_file(input);
        if (!file || !doc.import_pdf_file(doc.page_count() + 1) || !doc.close_import_file(file.value)) {
            std::fprintf(stderr, "import of %s failed\n", input.c_str());
            return 1;
        }
    }
    if (!doc.close_file()) {
        return 1;
    }
    const double our_time = bench::seconds_since(start);

    std::string command = "qpdf --empty --pages";
    for (const auto& input : inputs) {
        command += " '" + input + "'";
    }
    command += " -- '" + theirs + "'";
    const auto qpdf_start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "qpdf failed\n");
        return 1;
    }
    const double qpdf_time = bench::seconds_since(qpdf_start);

    std::printf("combining %d copies of a 50-page PDF\n", copies);
    std::printf("  ours : %.3f s, %llu bytes\n", our_time,
                static_cast<unsigned long long>(std::filesystem::file_size(ours)));
    std::printf("  qpdf : %.3f s, %llu bytes\n", qpdf_time,
                static_cast<unsigned long long>(std::filesystem::file_size(theirs)));
    std::printf("  ratio ours / qpdf: %.3f\n", our_time / qpdf_time);
    for (const auto& input : inputs) {
        std::filesystem::remove(input);
    }
    return std::system(("qpdf --check '" + ours + "' > /dev/null").c_str()) == 0 ? 0 : 1;
}
