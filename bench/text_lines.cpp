// Cost of writing short text lines, and the size of the embedded font subset against the whole font file.
//
// Writes 1,000,000 lines of about 30 characters (70 lines per A4 page; for each line the font is selected,
// the line measured and then written, as the text writers do) into a PDF, and prints lines per second for the
// whole run including the close, which embeds the subset.
#include "bench_util.h"
#include "pdf/document.h"
#include "pdf/internal/font_embed.h"
#include "pdf/internal/font_set.h"
#include "pdf/internal/text_encode.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    const long lines = argc > 1 ? std::stol(argv[1]) : 1000000;
    const std::string path = (std::filesystem::temp_directory_path() / "bench_text_lines.pdf").string();
    auto line_text = [](long i) { return "Record " + std::to_string(i) + " Müller & Söhne, Köln"; };

    pdf::Document doc;
    const auto start = std::chrono::steady_clock::now();
    if (pdf::Status s = doc.create_new_pdf(path); !s) {
        std::printf("create_new_pdf: %s\n", s.message().c_str());
        return 1;
    }
    if (auto f = doc.set_font("Liberation Sans", 0, 10); !f) {
        std::printf("set_font: %s\n", f.status.message().c_str());
        return 1;
    }
    for (long i = 0; i < lines; ++i) {
        const int row = static_cast<int>(i % 70);
        if (row == 0)
            bench::need(doc.append_page(), "append_page");
        // Every text writer selects its font for each row.
        bench::need(doc.set_font("Liberation Sans", 0, 10).status, "set_font");
        const std::string text = line_text(i);
        const double w = doc.text_width(text).value;
        if (pdf::Status s = doc.write_text(555 - w, 800 - row * 11, text); !s) {
            std::printf("write_text: %s\n", s.message().c_str());
            return 1;
        }
    }
    if (pdf::Status s = doc.close_file(); !s) {
        std::printf("close_file: %s\n", s.message().c_str());
        return 1;
    }
    const double seconds = bench::seconds_since(start);
    std::printf("lines written:        %ld\n", lines);
    std::printf("time:                 %.2f s\n", seconds);
    std::printf("lines per second:     %.0f\n", lines / seconds);
    std::printf("output file:          %.1f MB\n", std::filesystem::file_size(path) / 1e6);

    // The same glyphs as the run used, subset the way close_file embeds them.
    pdf::FontSet fonts;
    fonts.begin_document();
    pdf::Result<pdf::FontFace*> face = fonts.select("Liberation Sans", 0);
    for (long i = 0; i < std::min(lines, 10000L); ++i)
        face.value->note_used(face.value->shape(pdf::decode_utf8(line_text(i))));
    const pdf::Result<std::string> subset = pdf::subset_font_program(*face.value);
    std::printf("font file:            %zu bytes (%s)\n", face.value->file_data().size(),
                face.value->source().file.c_str());
    std::printf("embedded subset:      %zu bytes, %zu glyphs (%.1f %% of the file)\n", subset.value.size(),
                face.value->used_glyphs().size() + 1,
                100.0 * subset.value.size() / face.value->file_data().size());
    std::filesystem::remove(path);
    return 0;
}
