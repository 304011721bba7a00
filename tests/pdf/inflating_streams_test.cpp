// Pages whose fonts or colour profile inflate to gigabytes, and a file whose object stream does: the engine
// refuses them within seconds and a few megabytes, and whatever poppler throws while it draws a page comes
// back as a page that cannot be rendered.
#include "pdf/document.h"
#include "pdf/hostile_pdfs.h"
#include "support/child_process.h"
#include "support/hang_limit.h"
#include "support/test_paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::string written(const hostile_pdfs::hostile_file& h) {
    const std::string path = mergix_test::output_path(h.file_name);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << h.bytes;
    return path;
}

// Opens the file, imports its page and renders it (at 72 dpi and at a size) and reads its text; what came
// back other than `damaged`, or "opened" when the file was expected refused as it opens.
std::string read_page(const std::string& path, bool refused_as_it_opens) {
    pdf::Document doc;
    const auto opened = doc.open_import_file(path);
    if (refused_as_it_opens)
        return opened.status.code == pdf::Code::damaged ? std::string()
                                                        : "opened: " + opened.status.message();
    if (!opened || !doc.create_new_pdf() || !doc.import_pdf_page(1))
        return "import failed";
    std::string found;
    const auto note = [&found](const char* what, const pdf::Status& s) {
        if (s.code != pdf::Code::damaged)
            found += std::string(what) + ": " + (s.ok() ? "ok" : s.message()) + "\n";
    };
    note("render", doc.render_page(1).status);
    note("render at a size", doc.render_page(1, 300, 400).status);
    note("text", doc.extract_text(1, {0, 0, 612, 792}).status);
    return found;
}

} // namespace

TEST(PdfInflatingStreams, PagesAndFilesThatInflateToGigabytesAreRefusedInSeconds) {
    for (const hostile_pdfs::hostile_file& h : hostile_pdfs::inflating_files(2048)) {
        SCOPED_TRACE(h.name);
        const std::string path = written(h);
        const auto o = mergix_test::run_in_child(
            [&] { return read_page(path, h.name.starts_with("object_stream_bomb")); },
            static_cast<int>(mergix_test::hang_limit_seconds(2)));
        std::cout << h.name << ": " << o.seconds << " s, " << o.peak_mib << " MiB" << std::endl;
        EXPECT_EQ(o.how, mergix_test::child_outcome::ended) << "signal " << o.signal;
        EXPECT_EQ(o.output, "");
        EXPECT_LT(o.seconds, mergix_test::hang_limit_seconds(1.5));
        EXPECT_LT(o.peak_mib, 1500);
    }
}

// The same through the other streams a page's drawing reads whole: a Type 3 glyph, a shading's function and
// a mesh's vertices, a spot colour's tint transform, an image's profile, and fonts that only an annotation's
// appearance or a tiling pattern sets text in.
TEST(PdfInflatingStreams, EveryStreamThePageDrawsCountsWithItsContent) {
    using hostile_pdfs::page_with;
    const std::string bomb = hostile_pdfs::inflating_bomb(2048, '\0');
    const auto stream = [&bomb](const std::string& entries) {
        return "<< /Length " + std::to_string(bomb.size()) + " /Filter /FlateDecode" + entries +
               " >>\nstream\n" + bomb + "\nendstream";
    };
    // A TrueType font (object 8) whose program (object 10) is the bomb; object 9 is its descriptor.
    const std::vector<std::string> font = {
        "<< /Type /Font /Subtype /TrueType /BaseFont /Cut /FirstChar 32 /LastChar 126 /FontDescriptor 9 0 R "
        ">>",
        "<< /Type /FontDescriptor /FontName /Cut /Flags 32 /FontBBox [0 -200 1000 900] /ItalicAngle 0 "
        "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 10 0 R >>",
        stream("")};
    const auto with_font = [&](std::vector<std::string> objects) {
        objects.insert(objects.end(), font.begin(), font.end());
        return objects;
    };
    const std::string text = "BT /F9 24 Tf 10 10 Td (x) Tj ET";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"type3_glyph",
         page_with(
             "", "",
             {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
              "/CharProcs << /a 7 0 R >> /Encoding << /Differences [65 /a] >> /FirstChar 65 /LastChar 65 "
              "/Widths [1000] /Resources << >> >>",
              stream("")},
             "BT /F2 48 Tf 72 600 Td (A) Tj ET", "<< /Font << /F1 4 0 R /F2 6 0 R >> >>")},
        {"shading_function",
         page_with(
             "", "",
             {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 600 0] /Function 7 0 R >>",
              stream(" /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [4096] /BitsPerSample 8")},
             "/Sh0 sh", "<< /Shading << /Sh0 6 0 R >> >>")},
        {"mesh_vertices",
         page_with("", "",
                   {stream(" /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 32 /BitsPerComponent 8 "
                           "/BitsPerFlag 8 /Decode [0 612 0 792 0 1 0 1 0 1]")},
                   "/Sh0 sh", "<< /Shading << /Sh0 6 0 R >> >>")},
        {"tint_transform",
         page_with("", "",
                   {"[/Separation /Spot /DeviceCMYK 7 0 R]",
                    stream(" /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]")},
                   "/CS0 cs 1 sc 100 100 200 200 re f", "<< /ColorSpace << /CS0 6 0 R >> >>")},
        {"image_profile",
         page_with("", "",
                   {pdftest::stream(std::string("\x80\x80\x80", 3),
                                    " /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace "
                                    "[/ICCBased 7 0 R] /BitsPerComponent 8"),
                    stream(" /N 3")},
                   "q 100 0 0 100 100 100 cm /Im0 Do Q", "<< /XObject << /Im0 6 0 R >> >>")},
        {"appearance_font",
         page_with(
             " /Annots [6 0 R]", "",
             with_font({"<< /Type /Annot /Subtype /FreeText /Rect [0 0 300 300] /F 4 /AP << /N 7 0 R >> >>",
                        pdftest::stream(text, " /Type /XObject /Subtype /Form /BBox [0 0 300 300] "
                                              "/Resources << /Font << /F9 8 0 R >> >>")}))},
        {"pattern_font",
         page_with(
             "", "",
             with_font({pdftest::stream(text, " /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 "
                                              "/BBox [0 0 50 50] /XStep 50 /YStep 50 /Resources << /Font "
                                              "<< /F9 8 0 R >> >>"),
                        "<< >>"}),
             "/Pattern cs /P0 scn 0 0 600 600 re f", "<< /Pattern << /P0 6 0 R >> >>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = written({c.name, c.bytes});
        const auto o = mergix_test::run_in_child([&] { return read_page(path, false); },
                                                 static_cast<int>(mergix_test::hang_limit_seconds(4)));
        std::cout << c.name << ": " << o.seconds << " s, " << o.peak_mib << " MiB" << std::endl;
        EXPECT_EQ(o.how, mergix_test::child_outcome::ended) << "signal " << o.signal;
        EXPECT_EQ(o.output, "");
        // The glyph is lexed up to the cap of content: a few seconds.
        EXPECT_LT(o.seconds, mergix_test::hang_limit_seconds(3));
        EXPECT_LT(o.peak_mib, 1500);
    }
}

// Fonts and a profile of 300 MiB are within the caps, and poppler takes them into memory whole; with less
// memory than that its allocation throws, and the page is refused as one that cannot be rendered.
TEST(PdfInflatingStreams, WhatTheRendererThrowsIsAPageThatCannotBeRendered) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const std::uint64_t in_use =
        static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    for (const hostile_pdfs::hostile_file& h : hostile_pdfs::inflating_files(300)) {
        if (h.name.starts_with("object_stream_bomb"))
            continue;
        SCOPED_TRACE(h.name);
        const std::string path = written(h);
        const auto o = mergix_test::run_in_child([&] { return read_page(path, false); },
                                                 static_cast<int>(mergix_test::hang_limit_seconds(2)),
                                                 in_use + (std::uint64_t{200} << 20));
        EXPECT_EQ(o.how, mergix_test::child_outcome::ended) << "signal " << o.signal;
        EXPECT_EQ(o.output, "");
    }
}
