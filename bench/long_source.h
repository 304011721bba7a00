// The long files of the reading benchmarks: a long run's output as the engine writes it, A4 pages each with a
// line of text ("Record N") and a stroked box.
#pragma once

#include "bench_util.h"
#include "pdf/document.h"

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// scratch(name) with `pages` such pages; with `boxes`, each also has a bleed and a trim box.
inline std::string long_source(const std::string& name, int pages, bool boxes) {
    const double black[] = {0, 0, 0, 1};
    const std::string path = scratch(name);
    pdf::Document doc;
    need(doc.create_new_pdf(path), "create_new_pdf");
    for (int page = 0; page < pages; ++page) {
        need(doc.append_page(), "append_page");
        if (boxes) {
            need(doc.set_page_box(pdf::Box::bleed, {6, 6, 589.28, 835.89}), "set_page_box");
            need(doc.set_page_box(pdf::Box::trim, {9, 9, 586.28, 832.89}), "set_page_box");
        }
        need(doc.set_fill_color(black), "set_fill_color");
        need(doc.set_font("DejaVu Sans", 0, 12).status, "set_font");
        need(doc.write_text(40, 780, "Record " + std::to_string(page + 1)), "write_text");
        need(doc.rectangle(40, 400, 300, 200, pdf::fill_mode::stroke), "rectangle");
    }
    need(doc.close_file(), "close_file");
    return path;
}

// How a long file's page tree is built: every page with its own /MediaBox and /Resources under one node;
// the same attributes on the root alone, the pages under it inheriting them; or the same in a balanced tree
// of 10 kids a node, as most producers write a long file.
enum class tree_shape { flat, inherited, balanced };

// scratch(name) with `pages` A4 pages in the tree `shape`, each with a line of text in Helvetica ("Record N")
// and a stroked box, written by hand (the engine writes every tree flat) and quickly: a million pages take
// seconds. Written once: a file already there is taken as it is (it is written under another name and
// renamed when whole).
inline std::string shaped_source(const std::string& name, int pages, tree_shape shape) {
    const std::string path = scratch(name);
    if (std::filesystem::exists(path)) {
        return path;
    }
    const std::string part = path + ".part";
    const std::string attributes = "/MediaBox [0 0 595.28 841.89] /Resources << /Font << /F0 3 0 R >> >>";
    // Objects 1 to 3 the catalog, the root node and the font; page i (from 0) 4 + 2i, its content 5 + 2i;
    // the nodes between the root and the pages after them, level by level from the pages up.
    const auto page_number = [](int i) { return 4 + 2 * i; };
    struct node {
        std::vector<int> kids;
        int count = 0;
        int number = 0, parent = 0;
    };
    std::vector<std::vector<node>> levels; // levels[0] lists the pages' parents
    std::vector<int> below, counts;
    for (int i = 0; i < pages; ++i) {
        below.push_back(page_number(i));
        counts.push_back(1);
    }
    int next = 4 + 2 * pages;
    const std::size_t fanout = shape == tree_shape::balanced ? 10 : below.size() + 1;
    do {
        std::vector<node> level;
        for (std::size_t i = 0; i < below.size(); i += fanout) {
            node n;
            for (std::size_t k = i; k < std::min(below.size(), i + fanout); ++k) {
                n.kids.push_back(below[k]);
                n.count += counts[k];
            }
            level.push_back(std::move(n));
        }
        below.clear();
        counts.clear();
        for (node& n : level) {
            n.number = level.size() == 1 ? 2 : next++;
            below.push_back(n.number);
            counts.push_back(n.count);
        }
        levels.push_back(std::move(level));
    } while (below.size() > 1);
    for (std::size_t l = 0; l + 1 < levels.size(); ++l) {
        for (std::size_t i = 0; i < levels[l].size(); ++i) {
            levels[l][i].parent = levels[l + 1][i / fanout].number;
        }
    }
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::vector<long> offsets(static_cast<std::size_t>(next));
    long at = 0;
    std::string text;
    const auto object = [&](int number, const std::string& body) {
        offsets[static_cast<std::size_t>(number)] = at;
        text = std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
        std::fwrite(text.data(), 1, text.size(), out);
        at += static_cast<long>(text.size());
    };
    const std::string header = "%PDF-1.7\n";
    std::fwrite(header.data(), 1, header.size(), out);
    at = static_cast<long>(header.size());
    object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    const auto write_node = [&](const node& n) {
        std::string body = "<< /Type /Pages /Count " + std::to_string(n.count) + " /Kids [";
        for (const int kid : n.kids) {
            body += std::to_string(kid) + " 0 R ";
        }
        body += "]";
        if (n.parent != 0) {
            body += " /Parent " + std::to_string(n.parent) + " 0 R";
        } else if (shape != tree_shape::flat) {
            body += " " + attributes;
        }
        object(n.number, body + " >>");
    };
    write_node(levels.back().front());
    object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (int i = 0; i < pages; ++i) {
        const int parent = levels.front()[static_cast<std::size_t>(i) / fanout].number;
        object(page_number(i), "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R " +
                                   (shape == tree_shape::flat ? attributes + " " : std::string()) +
                                   "/Contents " + std::to_string(page_number(i) + 1) + " 0 R >>");
        const std::string content =
            "BT /F0 12 Tf 40 780 Td (Record " + std::to_string(i + 1) + ") Tj ET 40 400 300 200 re S\n";
        object(page_number(i) + 1,
               "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    for (std::size_t l = 0; l + 1 < levels.size(); ++l) {
        for (const node& n : levels[l]) {
            write_node(n);
        }
    }
    text = "xref\n0 " + std::to_string(next) + "\n0000000000 65535 f \n";
    std::fwrite(text.data(), 1, text.size(), out);
    for (int number = 1; number < next; ++number) {
        char line[32];
        std::snprintf(line, sizeof line, "%010ld 00000 n \n", offsets[static_cast<std::size_t>(number)]);
        std::fwrite(line, 1, 20, out);
    }
    text = "trailer\n<< /Size " + std::to_string(next) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(at) +
           "\n%%EOF\n";
    std::fwrite(text.data(), 1, text.size(), out);
    if (std::fclose(out) != 0 || std::rename(part.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

} // namespace bench
