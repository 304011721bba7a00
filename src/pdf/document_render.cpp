// Rendering and text extraction of pdf::Document (not built yet: every call reports not_supported).
#include "pdf/document.h"

namespace pdf {

Result<Raster> Document::render_page(int, int, int) {
    return Status(Code::not_supported, "rendering");
}

Result<Raster> Document::render_page(int) {
    return Status(Code::not_supported, "rendering");
}

Result<std::string> Document::extract_text(int, Rect) {
    return Status(Code::not_supported, "text extraction");
}

bool is_gray(const Raster&, int) {
    return false;
}

} // namespace pdf
