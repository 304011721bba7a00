// Shared pieces of the page tools' tests: labelled input PDFs, the labels of an output's pages, and a job
// run that records what the user was told.
#pragma once

#include "pdf/pdf_tools.h"
#include "print/job_runner.h"
#include "support/qt_print.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace pagetools_test {

// Empties the current test's output folder, so that no file of an earlier run counts.
inline void clean_test_folder() {
    const std::filesystem::path folder = std::filesystem::path(mergix_test::output_path("x")).parent_path();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

// The names of the entries of `folder`, sorted.
inline std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The labels ("P3" -> "3") of every page of `path`, joined by ",". Pages without a label give "-".
inline std::string page_labels(const std::string& path) {
    const std::string text = pdftest::run_command("pdftotext -q " + pdftest::quoted(path) + " -").output;
    std::string out;
    std::size_t start = 0;
    for (std::size_t ff = text.find('\f'); ff != std::string::npos; ff = text.find('\f', start)) {
        std::string page = text.substr(start, ff - start);
        start = ff + 1;
        std::string label;
        for (char ch : page) {
            if (ch >= '0' && ch <= '9')
                label += ch;
        }
        out += (out.empty() ? "" : ",") + (label.empty() ? std::string("-") : label);
    }
    return out;
}

// Page sizes "w x h" of every page (crop boxes, unrotated) as pdfinfo reads them, joined by ",".
inline std::string page_sizes(const std::string& path) {
    std::istringstream info(
        pdftest::run_command("pdfinfo -f 1 -l 9999 " + pdftest::quoted(path) + " 2>/dev/null").output);
    std::string out;
    for (std::string line; std::getline(info, line);) {
        const std::size_t at = line.find(" size:");
        if (line.rfind("Page", 0) != 0 || at == std::string::npos) {
            continue;
        }
        std::string size = line.substr(at + 6, line.find(" pts") - at - 6);
        size.erase(0, size.find_first_not_of(' '));
        out += (out.empty() ? "" : ",") + size;
    }
    return out;
}

// What a job told and returned.
struct told_run {
    mergix::job_result result;
    QStringList told;
};

inline told_run run_told(const mergix::job& j, std::deque<bool> answers = {}) {
    told_run r;
    mergix::job_handlers handlers;
    handlers.tell = [&r](const QString& m) { r.told << m; };
    handlers.ask_yes_no = [&r, &answers](const QString& q) {
        r.told << q;
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    };
    r.result = mergix::run_job(j, handlers);
    return r;
}

inline QString q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace pagetools_test
