// Fonts and text of pdf::Document (not built yet: every call reports not_supported).
#include "pdf/document.h"

namespace pdf {

struct TextState {};

void TextStateDeleter::operator()(TextState* state) const {
    delete state;
}

Result<Font> Document::set_font(std::string_view, std::uint32_t, double, bool, int) {
    return Status(Code::not_supported, "text");
}

Result<double> Document::text_width(std::string_view) const {
    return Status(Code::not_supported, "text");
}

double Document::ascent() const {
    return 0;
}

double Document::descent_depth() const {
    return 0;
}

int Document::test_glyphs(Font, std::string_view) const {
    return -2;
}

Status Document::write_text(double, double, std::string_view) {
    return Status(Code::not_supported, "text");
}

Status Document::write_paragraph(double, double, double, double, Align, std::string_view) {
    return Status(Code::not_supported, "text");
}

const std::vector<SystemFont>& system_fonts() {
    static const std::vector<SystemFont> none;
    return none;
}

} // namespace pdf
