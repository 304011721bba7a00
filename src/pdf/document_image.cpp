// Images of pdf::Document (not built yet: every call reports not_supported).
#include "pdf/document.h"

namespace pdf {

struct MediaState {};

void MediaStateDeleter::operator()(MediaState* state) const {
    delete state;
}

Result<Image> Document::insert_image(double, double, double, double, const std::string&, int) {
    return Status(Code::not_supported, "images");
}

Result<ImageInfo> image_info(const std::string&, int) {
    return Status(Code::not_supported, "images");
}

} // namespace pdf
