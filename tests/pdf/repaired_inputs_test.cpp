// Damaged PDFs that qpdf reads and copies: a file without its header, a page tree whose kids loop back, and
// object numbers that leave qpdf no room for the pages it has to make. Each opens as a repaired document,
// its page is placed, and the output passes qpdf --check; a file that qpdf cannot read stays refused.
#include "pdf/document.h"
#include "pdf/internal/render.h"
#include "pdf_tools.h"
#include "support/test_paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>

using pdf::Code;

namespace {

using object_list = std::vector<std::pair<long long, std::string>>;

const std::string content = "<< /Length 20 >>\nstream\n0 g 10 10 50 50 re f\nendstream";

// A file of `objects`; with `xref` a cross-reference table, without one a file qpdf has to reconstruct.
std::string pdf_text(const object_list& objects, const std::string& head, bool xref) {
    std::string out = head;
    std::map<long long, std::size_t> offsets;
    for (const auto& [number, body] : objects) {
        offsets[number] = out.size();
        out += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    const long long size = offsets.rbegin()->first + 1;
    const std::size_t start = out.size();
    if (xref) {
        out += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
        for (long long n = 1; n < size; ++n) {
            char line[24];
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets.count(n) ? offsets[n] : 0);
            out += offsets.count(n) ? std::string(line) : std::string("0000000000 65535 f \n");
        }
    }
    out += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R >>\n";
    if (xref) {
        out += "startxref\n" + std::to_string(start) + "\n";
    }
    return out + "%%EOF\n";
}

std::string write(const std::string& name, const std::string& text) {
    const std::string path = mergix_test::output_path("repaired_inputs/" + name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

object_list with_pages(const std::string& pages, const object_list& more = {}) {
    object_list objects = {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                           {2, pages},
                           {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>"},
                           {4, content}};
    objects.insert(objects.end(), more.begin(), more.end());
    return objects;
}

} // namespace

TEST(RepairedInputs, WhatQpdfCanCopyOpensAsRepaired) {
    const std::string one = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    const object_list highest = {{2147483647, "(last)"}};
    const struct {
        const char* name;
        std::string text;
        int pages;
    } cases[] = {
        {"no_header.pdf", pdf_text(with_pages(one), "%XYZ-1.4\n", true), 1},
        {"late_header.pdf", std::string(2000, 'x') + pdf_text(with_pages(one), "%PDF-1.4\n", true), 1},
        {"loop.pdf",
         pdf_text(with_pages("<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 1 >>"), "%PDF-1.4\n", true), 1},
        {"loop_below.pdf",
         pdf_text({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                   {2, "<< /Type /Pages /Kids [5 0 R] /Count 1 >>"},
                   {3, "<< /Type /Page /Parent 5 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>"},
                   {4, content},
                   {5, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R 2 0 R] /Count 1 >>"}},
                  "%PDF-1.4\n", true),
         1},
        // A page whose own /Kids lead back up the tree, typed /Page or holding content: one page, as qpdf,
        // poppler and mupdf read it; a node that holds only the loop adds none.
        {"page_kids_loop.pdf",
         pdf_text(
             {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
              {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
              {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Kids [2 0 R] >>"},
              {4, content}},
             "%PDF-1.4\n", true),
         1},
        // ... and one whose /Kids lead back up through a node of their own.
        {"page_kids_loop_through_node.pdf",
         pdf_text(
             {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
              {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
              {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Kids [5 0 R] >>"},
              {4, content},
              {5, "<< /Type /Pages /Parent 3 0 R /Kids [2 0 R] /Count 1 >>"}},
             "%PDF-1.4\n", true),
         1},
        {"page_own_kid.pdf",
         pdf_text(
             {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
              {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
              {3, "<< /Type /Pages /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Kids [3 0 R] >>"},
              {4, content}},
             "%PDF-1.4\n", true),
         1},
        {"node_only_loop.pdf",
         pdf_text(with_pages("<< /Type /Pages /Kids [5 0 R 3 0 R] /Count 1 >>",
                             {{5, "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 0 >>"}}),
                  "%PDF-1.4\n", true),
         1},
        {"no_room_twice.pdf",
         pdf_text(with_pages("<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>", highest), "%PDF-1.4\n",
                  false),
         2},
        {"no_room_direct.pdf",
         pdf_text(
             with_pages("<< /Type /Pages /Kids [<< /Type /Page /MediaBox [0 0 100 100] >> 3 0 R] /Count 2 >>",
                        highest),
             "%PDF-1.4\n", false),
         2},
    };
    for (const auto& c : cases) {
        const std::string input = write(c.name, c.text);
        const std::string output = mergix_test::output_path(std::string("repaired_inputs/out_") + c.name);
        pdf::Document doc;
        ASSERT_TRUE(doc.create_new_pdf(output)) << c.name;
        const pdf::Result<pdf::ImportFile> file = doc.open_import_file(input);
        ASSERT_TRUE(file.ok()) << c.name << ": " << file.status.message();
        EXPECT_EQ(file.status.code, Code::repaired) << c.name;
        ASSERT_EQ(doc.import_page_count().value, c.pages) << c.name;
        EXPECT_EQ(pdftest::output_of("qpdf --show-npages " + pdftest::quoted(input) + " 2>/dev/null"),
                  std::to_string(c.pages) + "\n")
            << c.name;
        for (int page = 1; page <= c.pages; ++page) {
            const pdf::Result<pdf::Template> t = doc.import_page(page);
            ASSERT_TRUE(t.ok()) << c.name << " page " << page << ": " << t.status.message();
            ASSERT_TRUE(doc.append_page());
            ASSERT_TRUE(doc.place_template(t.value, 0, 0, 200, 200));
        }
        ASSERT_TRUE(doc.close_file()) << c.name;
        EXPECT_TRUE(pdftest::qpdf_clean(output)) << c.name;
        // The preview's renderer reads them too.
        pdf::PageRenderer renderer;
        EXPECT_TRUE(renderer.render(input, c.pages, 50, 50).ok()) << c.name;
    }

    // What qpdf cannot read as a PDF is still no PDF.
    pdf::Document doc;
    const std::string text = write("words.pdf", "Just a few words, no objects at all.\n");
    EXPECT_EQ(doc.open_import_file(text).status.code, Code::not_a_pdf);
}
