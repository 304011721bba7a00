// Fixtures of the tool frame's tests: PDFs made by the engine or re-written by qpdf, and a look at what a
// folder holds (hidden temporary files included).
#pragma once

#include "pdf/document.h"
#include "support/test_paths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <sstream>
#include <string>
#include <vector>

namespace frame_test {

// An empty folder of the current test under build/test-output.
inline std::string fresh_folder(const std::string& name) {
    const std::filesystem::path folder = mergix_test::output_path(name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

// A PDF of `pages` A4 pages, each with a small black square, written by the engine.
inline void make_pdf(const std::string& path, int pages) {
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(path).ok());
    for (int i = 0; i < pages; ++i) {
        ASSERT_TRUE(doc.append_page().ok());
        ASSERT_TRUE(doc.rectangle(72, 72, 20 + i, 20, pdf::fill_mode::fill).ok());
    }
    ASSERT_TRUE(doc.close_file().ok());
}

// `in` written again with 256-bit AES encryption and the user password `user`; with an empty one the file
// opens without a password.
inline void make_encrypted(const std::string& in, const std::string& out, const std::string& user) {
    QPDF q;
    q.processFile(in.c_str());
    QPDFWriter w(q, out.c_str());
    w.setR6EncryptionParameters(user.c_str(), "owner", true, true, true, true, true, true, qpdf_r3p_full,
                                true);
    w.write();
}

// The page count qpdf reads in `path`.
inline int page_count(const std::string& path) {
    QPDF q;
    q.processFile(path.c_str());
    return static_cast<int>(q.getAllPages().size());
}

inline void write_text_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names in `folder`, hidden ones included, sorted.
inline std::vector<std::string> listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace frame_test
