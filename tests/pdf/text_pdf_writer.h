// A small PDF writer for the font and text tests: one page whose content the test gives, fonts embedded
// through the engine's ObjectSink interface. Streams are written uncompressed so that tests can read them.
#pragma once

#include "pdf/internal/document_internal.h"
#include "pdf/internal/font_set.h"
#include "pdf/internal/object_sink.h"
#include "pdf/internal/text_encode.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace mergix_test {

// Keeps each PDF object as finished text under its number and joins them into one file at the end.
// A test builds page content with text_line or glyph_run, which also record the glyphs and fonts
// used, then hands the joined content to finish. There the fonts are embedded through this same
// sink, the page objects are written, and the file is laid out with its cross-reference table.
// Runs must therefore be made before finish, or their fonts miss the page's resources.
class TextPdfWriter : public pdf::ObjectSink {
public:
    TextPdfWriter() { fonts.begin_document(); }

    int reserve_object() override { return next_++; }

    pdf::Status write_object(int number, std::string_view body) override {
        objects_[number] = std::to_string(number) + " 0 obj\n" + std::string(body) + "\nendobj\n";
        return {};
    }

    pdf::Status write_stream(int number, std::string_view dict, std::string_view data, bool) override {
        // /Length counts the data alone: 5 bytes give /Length 5, without the newline put before
        // endstream.
        objects_[number] = std::to_string(number) + " 0 obj\n<< " + std::string(dict) + " /Length " +
                           std::to_string(data.size()) + " >>\nstream\n" + std::string(data) +
                           "\nendstream\nendobj\n";
        return {};
    }

    // Content that shows `text` in `face` at `size` with the left end of its baseline at (x, y).
    std::string text_line(pdf::FontFace* face, double size, double x, double y, std::string_view text) {
        const pdf::ShapedText shaped = face->shape(pdf::drawable_chars(pdf::decode_utf8(text)));
        return glyph_run(face, size, x, y, shaped, pdf::place_glyphs(*face, shaped, size, 0));
    }

    std::string glyph_run(pdf::FontFace* face, double size, double x, double y, const pdf::ShapedText& shaped,
                          const std::vector<pdf::PlacedGlyph>& glyphs) {
        face->note_used(shaped);
        const int object = fonts.font_object(face, *this);
        // Keyed by the name the Tf operator below uses, so a face shown in several runs is listed
        // once in /Resources.
        used_objects_[fonts.resource_name(face)] = object;
        std::string out = "BT /" + fonts.resource_name(face) + " " + pdf::internal::pdf_number(size) +
                          " Tf 1 0 0 1 " + pdf::internal::pdf_number(x) + " " + pdf::internal::pdf_number(y) +
                          " Tm\n";
        // Where glyphs and characters do not pair off one to one, the run carries its characters
        // as actual text for extraction. The same test closes it below, which keeps the marks
        // balanced.
        if (!shaped.maps_one_to_one)
            out += pdf::begin_actual_text(shaped.chars);
        out += pdf::show_glyphs(*face, size, glyphs);
        if (!shaped.maps_one_to_one)
            out += pdf::end_actual_text();
        return out + "ET\n";
    }

    // Writes the page with `content` and every font used to `path`.
    pdf::Status finish(const std::string& path, const std::string& content, double width = 595,
                       double height = 842) {
        const int catalog = reserve_object();
        const int pages = reserve_object();
        const int page = reserve_object();
        const int contents = reserve_object();
        std::string resources = "<< /Font <<";
        for (const auto& [name, object] : used_objects_)
            resources += " /" + name + " " + std::to_string(object) + " 0 R";
        resources += " >> >>";
        // Embedding may reserve more numbers, so it has to come before next_ is used for the
        // table's size.
        if (pdf::Status s = fonts.embed_used(*this); !s)
            return s;
        const std::string page_dict = "<< /Type /Page /Parent " + std::to_string(pages) +
                                      " 0 R /MediaBox [0 0 " + pdf::internal::pdf_number(width) + " " +
                                      pdf::internal::pdf_number(height) + "] /Resources " + resources +
                                      " /Contents " + std::to_string(contents) + " 0 R >>";
        // All four writes run, in order, before the first status is looked at.
        for (pdf::Status s :
             {write_object(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>"),
              write_object(pages, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>"),
              write_object(page, page_dict), write_stream(contents, "", content, false)}) {
            if (!s)
                return s;
        }
        std::string file = "%PDF-1.7\n";
        // next_ is one past the last number, so it also counts object 0, the head of the free
        // list: objects 1 to 7 give "0 8".
        std::string xref = "xref\n0 " + std::to_string(next_) + "\n0000000000 65535 f \n";
        for (int i = 1; i < next_; ++i) {
            char entry[32];
            // An entry must be exactly 20 bytes, hence the space before the newline. The offset is
            // taken before the object is appended: object 1 starts at 9, the length of the header
            // line.
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", file.size());
            xref += entry;
            file += objects_[i];
        }
        const size_t xref_at = file.size();
        file += xref + "trailer\n<< /Size " + std::to_string(next_) + " /Root " + std::to_string(catalog) +
                " 0 R >>\nstartxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
        // Binary mode keeps newlines at one byte; a widened newline would shift every offset in
        // the table.
        std::ofstream out(path, std::ios::binary);
        out << file;
        return out ? pdf::Status() : pdf::Status(pdf::Code::write_failed, path);
    }

    pdf::FontSet fonts;

private:
    int next_ = 1;
    std::map<int, std::string> objects_;
    std::map<std::string, int> used_objects_;
};

} // namespace mergix_test
