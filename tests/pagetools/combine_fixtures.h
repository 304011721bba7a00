// Fixtures of the combine tool's tests: PDFs whose pages carry their label ("A1", "A2", ...) as text, and
// readers of what an output holds (labels per page, sizes and rotation by pdfinfo, word places by
// pdftotext -bbox).
#pragma once

#include "pdf/pdf_tools.h"
#include "print/job_runner.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace combine_test {

// `count` pages labelled prefix1 ... prefixN, each its label at (20, 20) in 24 pt, with the boxes and
// rotation given.
inline std::string labelled(const std::string& name, const std::string& prefix, int count,
                            const std::string& media = "[0 0 595 842]", const std::string& crop = "",
                            int rotate = 0) {
    std::vector<pdftest::PageSpec> pages;
    for (int i = 1; i <= count; ++i) {
        pdftest::PageSpec p;
        p.media = media;
        p.crop = crop;
        p.rotate = rotate;
        p.content = "BT /F1 24 Tf 20 20 Td (" + prefix + std::to_string(i) + ") Tj ET";
        pages.push_back(p);
    }
    const std::filesystem::path parent = std::filesystem::path(mergix_test::output_path(name)).parent_path();
    std::filesystem::create_directories(parent);
    return pdftest::pages_pdf(name, pages);
}

inline int pages_of(const std::string& path) {
    const std::string info = pdftest::output_of("pdfinfo " + pdftest::quoted(path) + " 2>/dev/null");
    std::smatch m;
    return std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

// The text of every page, in order ("" for a blank page).
inline std::vector<std::string> labels(const std::string& path) {
    std::vector<std::string> out;
    for (int p = 1, n = pages_of(path); p <= n; ++p) {
        out.push_back(pdftest::page_text(path, p));
    }
    return out;
}

// "A1 A2 B1" as a list.
inline std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        out.push_back(w == "_" ? "" : w);
    }
    return out;
}

struct page_info {
    double w = 0;
    double h = 0;
    int rot = 0;
};

// Size (as pdfinfo shows it: the crop box, unrotated) and rotation of page `page`.
inline page_info info(const std::string& path, int page) {
    const std::string text = pdftest::output_of("pdfinfo -f " + std::to_string(page) + " -l " +
                                                std::to_string(page) + " " + pdftest::quoted(path));
    page_info i;
    std::smatch m;
    if (std::regex_search(text, m, std::regex("size:\\s+([\\d.]+) x ([\\d.]+) pts"))) {
        i.w = std::stod(m[1]);
        i.h = std::stod(m[2]);
    }
    if (std::regex_search(text, m, std::regex("rot:\\s+(-?\\d+)"))) {
        i.rot = std::stoi(m[1]);
    }
    return i;
}

// Where a word lies on a page: its left edge and its bottom edge measured up from the page's lower edge
// (pdftotext -bbox); nothing found gives {-1, -1}.
struct spot {
    double x = -1;
    double y = -1;
};

inline spot word_at(const std::string& path, int page, const std::string& word) {
    const std::string html = pdftest::output_of("pdftotext -q -bbox -f " + std::to_string(page) + " -l " +
                                                std::to_string(page) + " " + pdftest::quoted(path) + " -");
    std::smatch m;
    std::regex page_re("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\"");
    if (!std::regex_search(html, m, page_re)) {
        return {};
    }
    const double height = std::stod(m[2]);
    std::regex word_re("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">" + word +
                       "<");
    if (!std::regex_search(html, m, word_re)) {
        return {};
    }
    return {std::stod(m[1]), height - std::stod(m[4])};
}

inline QString q(const std::string& s) {
    return QString::fromStdString(s);
}

inline QStringList files(std::initializer_list<std::string> paths) {
    QStringList out;
    for (const auto& p : paths) {
        out << q(p);
    }
    return out;
}

// Runs the job answering its questions from `answers` (then No) and counting them.
struct run_record {
    mergix::job_result result;
    int questions = 0;
};

inline run_record run(const mergix::job& j, std::vector<bool> answers = {}) {
    run_record r;
    mergix::job_handlers h;
    h.ask_yes_no = [&](const QString&) {
        const bool yes = r.questions < static_cast<int>(answers.size()) && answers[r.questions];
        ++r.questions;
        return yes;
    };
    r.result = mergix::run_job(j, h);
    return r;
}

} // namespace combine_test
