// One imported page placed as a template on 100,000 output pages: pages per second, output size and peak
// memory after 10,000 and after 100,000 pages (memory must not grow with the pages).
#include "bench_util.h"
#include "pdf/document.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// A card-sized source page with some artwork.
std::string make_source() {
    const std::string path = bench::scratch("template_source.pdf");
    pdf::Document doc;
    bench::need(doc.create_new_pdf(path), "create_new_pdf");
    bench::need(doc.append_page(), "append_page");
    bench::need(doc.set_page_width(243), "set_page_width");
    bench::need(doc.set_page_height(153), "set_page_height");
    for (int i = 0; i < 40; ++i) {
        // The divisor is a double; with integer 40 each quotient would be 0. The component runs
        // from 0 to 0.975.
        const double c[] = {i / 40.0, 0.2, 0.6, 0};
        bench::need(doc.set_fill_color(c), "set_fill_color");
        bench::need(doc.circle(20 + i * 5, 76, 10 + i, pdf::fill_mode::stroke), "circle");
    }
    bench::need(doc.close_file(), "close_file");
    return path;
}

} // namespace

int main() {
    constexpr int total = 100000;
    // Must lie between 1 and total, otherwise the mark is never reached and the rates and ratio
    // below divide by zero.
    constexpr int first_mark = 10000;
    const std::string source = make_source();
    const std::string out = bench::scratch("template_pages.pdf");
    pdf::Document doc;
    const auto file = doc.open_import_file(source);
    if (!bench::check(file.status, "open") || !bench::check(doc.create_new_pdf(out), "create")) {
        return 1;
    }
    // Imported once and before the clock starts, so the loop times only the placing of the
    // template, whose handle each page reuses.
    const auto tmpl = doc.import_page(1);
    if (!bench::check(tmpl.status, "import")) {
        return 1;
    }
    const double black[] = {0, 0, 0, 1};
    long peak_first = 0;
    double time_first = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int page = 1; page <= total; ++page) {
        // The page has to exist before it is sized and drawn on, and the first step that fails
        // ends the run. The bar is page % 200 wide, so neighbouring pages differ: 199 on page 199,
        // 0 on page 200, 1 on page 201.
        if (!bench::check(doc.append_page(), "append") || !bench::check(doc.set_page_width(243), "width") ||
            !bench::check(doc.set_page_height(153), "height") ||
            !bench::check(doc.place_template(tmpl.value, 0, 0, 0, 0), "place") ||
            !bench::check(doc.set_fill_color(black), "colour") ||
            !bench::check(doc.rectangle(10, 10, page % 200, 5, pdf::fill_mode::fill), "rectangle")) {
            return 1;
        }
        if (page == first_mark) {
            // Page 10,000 is ended before the readings, so that they cover whole pages; the next
            // turn appends a new page as usual.
            bench::need(doc.end_page(), "end_page");
            peak_first = bench::peak_kb();
            time_first = bench::seconds_since(start);
        }
    }
    if (!bench::check(doc.close_file(), "close")) {
        return 1;
    }
    // Taken after the close, so the overall rate includes finishing the file, while the rate at
    // the first mark does not.
    const double time_all = bench::seconds_since(start);
    const long peak_all = bench::peak_kb();
    std::printf("template on %d pages\n", total);
    std::printf("  pages per second : %.0f (first %d: %.0f)\n", total / time_all, first_mark,
                first_mark / time_first);
    std::printf("  output bytes     : %llu\n",
                static_cast<unsigned long long>(std::filesystem::file_size(out)));
    // A peak cannot fall, so the ratio is at least 1; a value near 1 means that the 90,000 pages
    // after the mark needed hardly any more memory.
    std::printf("  peak memory      : %ld kB at %d pages, %ld kB at %d pages (ratio %.3f)\n", peak_first,
                first_mark, peak_all, total, static_cast<double>(peak_all) / peak_first);
    const int check = std::system(("qpdf --check '" + out + "' > /dev/null").c_str());
    std::printf("  qpdf --check     : %s\n", check == 0 ? "passed" : "FAILED");
    // The output goes whether or not the check passed, which is why its size is printed and qpdf
    // run before this.
    std::filesystem::remove(out);
    return check == 0 ? 0 : 1;
}
