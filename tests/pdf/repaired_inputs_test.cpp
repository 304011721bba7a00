// Damaged PDFs that qpdf reads and copies: a file without its header, a page tree whose kids loop back, and
// object numbers that leave qpdf no room for the pages it has to make. Each opens as a repaired document,
// its page is placed, and the output passes qpdf --check; a file that qpdf cannot read stays refused. A
// repair that would read a file over and over is given up, or stopped when asked.
#include "pdf/document.h"
#include "pdf/hostile_pdfs.h"
#include "pdf/internal/render.h"
#include "pdf_tools.h"
#include "support/hang_limit.h"
#include "support/test_paths.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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

// Pages 100 to 129 under nodes 10, 11 and 12, ten each; node 11 also lists the root, node 12 node 10.
object_list thirty_pages_loop() {
    object_list objects = {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                           {2, "<< /Type /Pages /Kids [10 0 R 11 0 R 12 0 R] /Count 30 >>"},
                           {4, content}};
    for (int node = 10; node <= 12; ++node) {
        std::string kids;
        for (int page = 100 + (node - 10) * 10; page < 110 + (node - 10) * 10; ++page) {
            objects.push_back({page, "<< /Type /Page /Parent " + std::to_string(node) +
                                         " 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>"});
            kids += std::to_string(page) + " 0 R ";
        }
        kids += node == 11 ? "2 0 R" : node == 12 ? "10 0 R" : "";
        objects.push_back({node, "<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count 10 >>"});
    }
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
        {"no_header_no_xref.pdf", pdf_text(with_pages(one), "GARBAGE\n", false), 1},
        {"no_header_binary.pdf", pdf_text(with_pages(one), "\x89\x01\xff\n", true), 1},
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
        // A node listed twice, a kid that is its grandparent, two nodes that list each other, and 30 pages
        // under three nodes of which one lists the root and one its sibling again, counted 30: the pages
        // poppler and mupdf list.
        {"thirty_pages_loop.pdf", pdf_text(thirty_pages_loop(), "%PDF-1.4\n", true), 30},
        {"node_twice.pdf",
         pdf_text(with_pages("<< /Type /Pages /Kids [5 0 R 5 0 R] /Count 2 >>",
                             {{5, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 >>"}}),
                  "%PDF-1.4\n", true),
         2},
        {"kid_is_grandparent.pdf",
         pdf_text({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                   {2, "<< /Type /Pages /Kids [5 0 R] /Count 1 >>"},
                   {3, "<< /Type /Page /Parent 6 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>"},
                   {4, content},
                   {5, "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R] /Count 1 >>"},
                   {6, "<< /Type /Pages /Parent 5 0 R /Kids [3 0 R 2 0 R] /Count 1 >>"}},
                  "%PDF-1.4\n", true),
         1},
        {"nodes_list_each_other.pdf",
         pdf_text({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                   {2, "<< /Type /Pages /Kids [5 0 R] /Count 1 >>"},
                   {3, "<< /Type /Page /Parent 5 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>"},
                   {4, content},
                   {5, "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 3 0 R] /Count 1 >>"},
                   {6, "<< /Type /Pages /Parent 5 0 R /Kids [5 0 R] /Count 1 >>"}},
                  "%PDF-1.4\n", true),
         1},
        // Kids that are null (the word, a stray token read as null) list no page, as poppler reads them: the
        // pages beside them open, where qpdf's own listing of the pages stops at one.
        {"null_kids.pdf",
         pdf_text(
             with_pages("<< /Type /Pages /Kids [null 3 0 R ) 5 0 R } null] /Count 2 >>",
                        {{5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>"}}),
             "%PDF-1.4\n", true),
         2},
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

    // Nodes that each list the next twice, 40 deep, would list 2^40 pages: counted 1, each is read once,
    // and the page the last lists twice is two pages.
    {
        object_list doubling = {{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
        for (int i = 0; i < 40; ++i) {
            const std::string next = std::to_string(i + 3) + " 0 R ";
            doubling.push_back({i + 2, "<< /Type /Pages /Kids [" + next + next + "] /Count 1 >>"});
        }
        doubling.push_back({42, "<< /Type /Page /MediaBox [0 0 200 200] >>"});
        pdf::Document doc;
        const pdf::Result<pdf::ImportFile> file =
            doc.open_import_file(write("doubling.pdf", pdf_text(doubling, "%PDF-1.4\n", true)));
        EXPECT_EQ(file.status.code, Code::repaired) << file.status.message();
        EXPECT_EQ(doc.import_page_count().value, 2);
    }

    // What qpdf cannot read as a PDF is still no PDF.
    pdf::Document doc;
    const std::string text = write("words.pdf", "Just a few words, no objects at all.\n");
    EXPECT_EQ(doc.open_import_file(text).status.code, Code::not_a_pdf);
}

// qpdf's repair of a file of 100,000 lines of a comment each reads on through all the lines after each:
// minutes. The open and the renderer give it up in seconds, and an open asked to stop when the repair is
// told stops at once; a repair of the shortest lines a sound file has (2 MB of them) still opens.
TEST(RepairedInputs, ARepairThatRereadsTheFileIsGivenUpOrStopped) {
    const std::string slow = write("comment_lines.pdf", hostile_pdfs::lines_before_xref(100000, "%\n"));
    const auto seconds_since = [](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    };
    {
        pdf::Document doc;
        const auto start = std::chrono::steady_clock::now();
        const pdf::Result<pdf::ImportFile> file = doc.open_import_file(slow);
        EXPECT_LT(seconds_since(start), mergix_test::hang_limit_seconds(2));
        EXPECT_EQ(file.status.code, Code::stopped);
        EXPECT_EQ(file.status.detail, slow + ": repairing the file would take longer than its size warrants");
        pdf::PageRenderer renderer;
        const auto raster = renderer.render(slow, 1, 50, 50);
        EXPECT_EQ(raster.status.code, Code::stopped) << raster.status.message();
    }
    {
        pdf::Document doc;
        std::atomic<bool> stop{false};
        std::string told;
        doc.set_stop_flag(&stop);
        doc.when_repair_takes_long([&](const std::string& path) {
            told = path;
            stop = true;
        });
        const pdf::Result<pdf::ImportFile> file = doc.open_import_file(slow);
        EXPECT_EQ(told, slow);
        EXPECT_EQ(file.status.code, Code::stopped);
        EXPECT_EQ(file.status.detail, slow);
    }
    std::string lines;
    for (int i = 0; i < 500000; ++i) {
        lines += "q\nQ\n";
    }
    const std::string sound =
        write("short_lines.pdf", pdf_text(with_pages("<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                                     {{5, "<< /Length " + std::to_string(lines.size()) +
                                                              " >>\nstream\n" + lines + "\nendstream"}}),
                                          "%PDF-1.4\n", false));
    pdf::Document doc;
    const pdf::Result<pdf::ImportFile> file = doc.open_import_file(sound);
    EXPECT_EQ(file.status.code, Code::repaired) << file.status.message();
    EXPECT_EQ(doc.import_page_count().value, 1);
    pdf::PageRenderer renderer;
    const auto raster = renderer.render(sound, 1, 50, 50);
    EXPECT_TRUE(raster.ok()) << raster.status.message();
}

// Runs of lines of blanks alone cost a repair one reading: a file without a cross-reference whose image is
// 3 MB of NULs with a line end every 200 to 1,000 bytes (as pdftoppm draws it at once), and 100,000 blank
// lines before a misplaced table, open in moments, show their page and are copied to a clean file.
TEST(RepairedInputs, LinesOfBlanksAloneAreRepairedInOneReading) {
    const int width = 1000, height = 3000;
    std::string pixels;
    for (int line = 0; pixels.size() < std::size_t(width) * height; ++line) {
        pixels += std::string(200 + line * 337 % 801, '\0') + "\n";
    }
    pixels.resize(std::size_t(width) * height);
    const std::string image = pdf_text(
        {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
         {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
         {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im 5 0 R >> >>"
             " /Contents 4 0 R >>"},
         {4, "<< /Length 29 >>\nstream\nq 200 0 0 200 0 0 cm /Im Do Q\nendstream"},
         {5, "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                 std::to_string(height) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " +
                 std::to_string(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream"}},
        "%PDF-1.4\n", false);
    const struct {
        const char* name;
        std::string text;
        bool dark; // the page is covered by the black image
    } cases[] = {
        {"nul_image.pdf", image, true},
        {"blank_lines.pdf", hostile_pdfs::lines_before_xref(100000, " \n"), false},
    };
    for (const auto& c : cases) {
        const std::string input = write(c.name, c.text);
        const std::string output = mergix_test::output_path(std::string("repaired_inputs/out_") + c.name);
        const auto start = std::chrono::steady_clock::now();
        pdf::Document doc;
        ASSERT_TRUE(doc.create_new_pdf(output)) << c.name;
        const pdf::Result<pdf::ImportFile> file = doc.open_import_file(input);
        ASSERT_TRUE(file.ok()) << c.name << ": " << file.status.message();
        EXPECT_EQ(file.status.code, Code::repaired) << c.name;
        ASSERT_EQ(doc.import_page_count().value, 1) << c.name;
        const pdf::Result<pdf::Template> t = doc.import_page(1);
        ASSERT_TRUE(t.ok()) << c.name << ": " << t.status.message();
        ASSERT_TRUE(doc.append_page());
        ASSERT_TRUE(doc.place_template(t.value, 0, 0, 200, 200));
        ASSERT_TRUE(doc.close_file()) << c.name;
        pdf::PageRenderer renderer;
        const auto raster = renderer.render(input, 1, 50, 50);
        ASSERT_TRUE(raster.ok()) << c.name << ": " << raster.status.message();
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  mergix_test::hang_limit_seconds(2))
            << c.name;
        EXPECT_TRUE(pdftest::qpdf_clean(output)) << c.name;
        const pdf::Rgb middle = raster.value.pixel(25, 25);
        EXPECT_EQ(middle.r < 16 && middle.g < 16 && middle.b < 16, c.dark)
            << c.name << ": " << int(middle.r) << " " << int(middle.g) << " " << int(middle.b);
    }
}

// A file whose attachments alone are encrypted (its streams and strings under the identity filter, the
// embedded files under a filter of their own) needs no password to show its pages: it opens, its page is
// copied and rendered, and its attachment, which cannot be read, is written empty rather than as what
// another key would make of it, which the document tells. A file whose streams are encrypted too still asks
// for its password.
TEST(RepairedInputs, AFileWhoseAttachmentsAloneAreEncryptedOpens) {
    const auto hex = [](char c, std::size_t n) { return "<" + std::string(2 * n, c) + ">"; };
    const std::string v4 =
        "/V 4 /R 4 /Length 128 /CF << /StdCF << /CFM /AESV2 /AuthEvent /EFOpen /Length 16 >> >>"
        " /O " +
        hex('1', 32) + " /U " + hex('2', 32) + " /P -4";
    const std::string v5 =
        "/V 5 /R 6 /Length 256 /CF << /StdCF << /CFM /AESV3 /AuthEvent /EFOpen /Length 32 >> >>"
        " /O " +
        hex('1', 48) + " /U " + hex('2', 48) + " /OE " + hex('3', 32) + " /UE " + hex('4', 32) + " /Perms " +
        hex('5', 16) + " /P -4";
    const std::string attachment(48,
                                 '\x9c'); // what AES made of the attached file, to a reader without its key
    const struct {
        const char* name;
        std::string encryption;
        Code code;
    } cases[] = {
        {"attachments_v4.pdf", v4 + " /StmF /Identity /StrF /Identity /EFF /StdCF", Code::ok},
        {"attachments_v5.pdf", v5 + " /StmF /Identity /StrF /Identity /EFF /StdCF", Code::ok},
        {"streams_too.pdf", v4 + " /StmF /StdCF /StrF /Identity /EFF /StdCF", Code::password_required},
    };
    for (const auto& c : cases) {
        std::string text = pdf_text(
            {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
             {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
             {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [6 0 R] >>"},
             {4, content},
             {5, "<< /Filter /Standard " + c.encryption + " >>"},
             {6, "<< /Type /Annot /Subtype /FileAttachment /Rect [150 150 170 170] /Contents (a note) /FS 7 "
                 "0 R >>"},
             {7, "<< /Type /Filespec /F (prices.txt) /EF << /F 8 0 R >> >>"},
             {8, "<< /Type /EmbeddedFile /Length 48 >>\nstream\n" + attachment + "\nendstream"}},
            "%PDF-1.7\n", true);
        text.replace(text.find("/Root 1 0 R"), 11,
                     "/Root 1 0 R /Encrypt 5 0 R /ID [" + hex('a', 16) + " " + hex('a', 16) + "]");
        const std::string input = write(c.name, text);
        pdf::PageRenderer renderer;
        const auto raster = renderer.render(input, 1, 50, 50);
        EXPECT_EQ(raster.status.code, c.code) << c.name << ": " << raster.status.message();
        pdf::Document doc;
        const std::string output = mergix_test::output_path(std::string("repaired_inputs/out_") + c.name);
        ASSERT_TRUE(doc.create_new_pdf(output));
        const pdf::Result<pdf::ImportFile> file = doc.open_import_file(input);
        ASSERT_EQ(file.status.code, c.code) << c.name << ": " << file.status.message();
        if (!file.ok()) {
            continue;
        }
        EXPECT_EQ(raster.value.pixel(8, 42), (pdf::Rgb{0, 0, 0})) << c.name; // the page's square
        ASSERT_EQ(doc.import_page_count().value, 1);
        ASSERT_TRUE(doc.import_pdf_file(1));
        ASSERT_TRUE(doc.close_file());
        // The attachment left empty is told, once, of the whole file.
        const std::vector<pdf::Repair> repairs = doc.take_repairs();
        EXPECT_EQ(std::count_if(repairs.begin(), repairs.end(),
                                [&](const pdf::Repair& r) {
                                    return r.kind == pdf::RepairKind::attachments_left_empty &&
                                           r.file == input && r.page == 0;
                                }),
                  1)
            << c.name;
        EXPECT_TRUE(pdftest::qpdf_clean(output)) << c.name;
        EXPECT_EQ(pdftest::objects_with(output, "/Subtype", "/FileAttachment"), 1) << c.name;
        EXPECT_EQ(pdftest::attachment_sizes(output), std::vector<std::size_t>{0}) << c.name;
    }
}
