// Damaged and hostile PDFs for the tests that open them in a tool: cut short, a cross-reference that is
// not where the file says, page trees that loop, nest deeply or have no array of kids, pages without a
// usable media box or with odd rotations, content that says it is deflated but is not, passwords, files
// that are empty or no PDF, a file without pages, names that are not UTF-8 and 20,000 tiny pages.
#pragma once

#include "pdf/pdf_tools.h"
#include "support/test_paths.h"

#include <fstream>
#include <string>
#include <vector>

namespace hostile_pdfs {

struct hostile_file {
    std::string name;  // the case
    std::string bytes; // the file's contents
    std::string file_name = name + ".pdf";
    bool repaired = false;     // an output made from it says the file was repaired
    bool as_it_stands = false; // content that cannot be decoded goes out as it stands, which qpdf reports
};

inline std::string file_bytes(const std::string& path) {
    return pdftest::read_file(path);
}

// A PDF of `objects` as pdftest::write_raw_pdf makes it, as bytes.
inline std::string raw(const std::vector<std::string>& objects) {
    const std::string path = mergix_test::output_path("raw.pdf");
    pdftest::write_raw_pdf(path, objects);
    return file_bytes(path);
}

// One page with Helvetica text "P1" whose page dictionary holds `page_entries` in place of a media box, and
// whose page tree node holds `node_entries`.
inline std::string one_page(const std::string& page_entries, const std::string& node_entries = "") {
    return raw({"<< /Type /Catalog /Pages 2 0 R >>",
                "<< /Type /Pages /Kids [3 0 R] /Count 1" + node_entries + " >>",
                "<< /Type /Page /Parent 2 0 R" + page_entries +
                    " /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                pdftest::stream("BT /F1 48 Tf 72 600 Td (P1) Tj ET")});
}

inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

inline std::string encrypted(const std::string& plain, const std::string& user, const std::string& owner) {
    const std::string in = mergix_test::output_path("plain.pdf");
    const std::string out = mergix_test::output_path("encrypted.pdf");
    std::ofstream(in, std::ios::binary | std::ios::trunc) << plain;
    pdftest::run("qpdf --encrypt " + pdftest::quoted(user) + " " + pdftest::quoted(owner) + " 256 -- " +
                 pdftest::quoted(in) + " " + pdftest::quoted(out));
    return file_bytes(out);
}

inline std::vector<hostile_file> hostile_files() {
    std::vector<hostile_file> files;
    const std::string good = file_bytes(pdftest::labels_pdf("three.pdf", 3));
    for (const double at : {0.1, 0.5, 0.9}) {
        files.push_back({"cut_at_" + std::to_string(static_cast<int>(at * 100)),
                         good.substr(0, static_cast<std::size_t>(static_cast<double>(good.size()) * at))});
    }
    files.push_back({"cut_before_eof", good.substr(0, good.size() - 7)});
    files.push_back({"broken_xref", file_bytes(pdftest::damaged_labels_pdf("xref.pdf", 3, 0, true))});
    files.back().repaired = true;
    files.push_back({"not_deflated", file_bytes(pdftest::damaged_labels_pdf("deflate.pdf", 3, 2, false))});
    files.back().as_it_stands = true;
    files.push_back({"page_tree_loop", raw({"<< /Type /Catalog /Pages 2 0 R >>",
                                            "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>",
                                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"})});
    files.back().repaired = true;
    {
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
        const int depth = 3000;
        for (int i = 0; i < depth; ++i) {
            const int self = static_cast<int>(objects.size()) + 1;
            objects.push_back("<< /Type /Pages /Kids [" + std::to_string(self + 1) + " 0 R] /Count 1" +
                              (i ? " /Parent " + std::to_string(self - 1) + " 0 R" : std::string()) + " >>");
        }
        objects.push_back("<< /Type /Page /Parent " + std::to_string(objects.size()) +
                          " 0 R /MediaBox [0 0 612 792] >>");
        files.push_back({"deep_page_tree", raw(objects)});
    }
    files.push_back(
        {"kids_not_array", replaced(one_page(" /MediaBox [0 0 612 792]"), "/Kids [3 0 R]", "/Kids 3 0 R")});
    files.push_back({"no_media_box", one_page("")});
    files.push_back({"media_strings", one_page(" /MediaBox [(0) (0) (612) (792)]")});
    files.push_back({"media_huge", one_page(" /MediaBox [0 0 1e300 1e300]")});
    files.push_back({"media_huge_int", one_page(" /MediaBox [0 0 99999999999999999999999 792]")});
    files.push_back({"media_zero", one_page(" /MediaBox [0 0 0 0]")});
    files.push_back({"media_line", one_page(" /MediaBox [0 0 612 0]")});
    files.push_back({"media_negative", one_page(" /MediaBox [0 0 -612 -792]")});
    files.push_back({"rotate_45", one_page(" /MediaBox [0 0 612 792] /Rotate 45")});
    files.push_back({"rotate_1e30", one_page(" /MediaBox [0 0 612 792] /Rotate 1e30")});
    files.push_back({"user_password", encrypted(good, "secret", "owner")});
    files.push_back({"owner_password_only", encrypted(good, "", "owner")});
    files.push_back({"zero_bytes", ""});
    files.push_back({"not_a_pdf", "Name,Address\nA,B\n"});
    files.push_back(
        {"no_pages", raw({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"})});
    files.push_back({"names_not_utf8",
                     one_page(" /MediaBox [0 0 612 792] /Caf\xe9 /\xff\xfe#80 /PieceInfo << /\xc3 1 >>")});
    // A page object that ends in an unclosed string: qpdf finds it only when the pages are read.
    files.push_back({"page_unreadable", one_page(" /MediaBox [0 0 612 792] /PieceInfo << /A (1 >>")});
    files.back().repaired = true;
    {
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
        std::string kids;
        const int count = 20000;
        for (int i = 0; i < count; ++i) {
            kids += std::to_string(objects.size() + 1) + " 0 R ";
            objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] >>");
        }
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
        files.push_back({"pages_20000", raw(objects)});
    }
    // A good file whose name is not UTF-8.
    files.push_back({"name_not_utf8", good, "caf\xe9 \xff.pdf"});
    return files;
}

} // namespace hostile_pdfs
