// PDFs for the information tool's tests, written with qpdf: pages with the boxes and /Rotate given, and the
// page data that poppler's pdfinfo reads back from them.
#pragma once

#include "pdf/pdf_tools.h"
#include "print/view_pdf_fixture.h"
#include "support/test_paths.h"

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace mergix_test {

// The pages carry the boxes and /Rotate given; their content is the black square.
using info_page = box_page;

inline std::string make_info_pdf(const std::string& name, const std::vector<info_page>& pages) {
    return write_box_pdf(output_path("pdfinfo/" + name), pages);
}

// What `pdfinfo -box` says of one page.
struct pdfinfo_page {
    double w = 0, h = 0; // "size": the crop box, unturned
    int rot = 0;
    std::map<std::string, std::vector<double>> boxes; // "MediaBox" -> left bottom right top
};

inline std::vector<pdfinfo_page> read_pdfinfo(const std::string& path, int pages) {
    const std::string out =
        pdftest::output_of("pdfinfo -box -f 1 -l " + std::to_string(pages) + " " + pdftest::quoted(path));
    std::vector<pdfinfo_page> result(static_cast<std::size_t>(pages));
    const std::regex size(R"(Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts)");
    const std::regex rot(R"(Page\s+(\d+) rot:\s+(-?\d+))");
    const std::regex box(R"(Page\s+(\d+) (\w+Box):\s+(-?[\d.]+)\s+(-?[\d.]+)\s+(-?[\d.]+)\s+(-?[\d.]+))");
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, size)) {
            auto& p = result.at(std::stoul(m[1]) - 1);
            p.w = std::stod(m[2]);
            p.h = std::stod(m[3]);
        } else if (std::regex_search(line, m, rot)) {
            result.at(std::stoul(m[1]) - 1).rot = std::stoi(m[2]);
        } else if (std::regex_search(line, m, box)) {
            result.at(std::stoul(m[1]) - 1).boxes[m[2]] = {std::stod(m[3]), std::stod(m[4]), std::stod(m[5]),
                                                           std::stod(m[6])};
        }
    }
    return result;
}

} // namespace mergix_test
