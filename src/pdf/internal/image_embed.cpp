/*
 * Builds the dictionary of a PDF image from its decoded or JPEG data and hands it with the samples
 * to the sink. A soft mask is written first, as a grey image of the same size, because the main
 * dictionary has to name its object number. The small helpers supply the colour space, component
 * count and palette text.
 */
#include "pdf/internal/image_embed.h"

namespace pdf {

namespace {

const char* space_name(ImageSpace space) {
    switch (space) {
    case ImageSpace::gray:
        return "/DeviceGray";
    case ImageSpace::rgb:
        return "/DeviceRGB";
    default:
        return "/DeviceCMYK";
    }
}

int components(ImageSpace space) {
    switch (space) {
    case ImageSpace::rgb:
        return 3;
    case ImageSpace::cmyk:
        return 4;
    default:
        return 1;
    }
}

// The cast keeps bytes from 0x80 up from becoming negative indexes; 0xA7 gives "A7".
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string size_entries(const ImageData& image) {
    return "/Type /XObject /Subtype /Image /Width " + std::to_string(image.width) + " /Height " +
           std::to_string(image.height);
}

} // namespace

Result<int> write_image(ObjectSink& sink, const ImageData& image) {
    // Zero stands for "no mask" and leaves out the /SMask entry below.
    int mask_object = 0;
    if (!image.mask.empty()) {
        mask_object = sink.reserve_object();
        const std::string dict = size_entries(image) + " /ColorSpace /DeviceGray /BitsPerComponent " +
                                 std::to_string(image.mask_bits);
        if (Status s = sink.write_stream(mask_object, dict, image.mask, true); !s)
            return s;
    }
    std::string dict = size_entries(image) + " /ColorSpace ";
    if (image.space == ImageSpace::indexed) {
        // PDF wants the highest index, not the count: 768 palette bytes are 256 entries, written
        // as 255.
        const std::size_t entries = image.palette.size() / 3;
        dict += "[/Indexed /DeviceRGB " + std::to_string(entries == 0 ? 0 : entries - 1) + " <" +
                hex(image.palette) + ">]";
    } else {
        dict += space_name(image.space);
    }
    dict += " /BitsPerComponent " + std::to_string(image.bits);
    if (image.inverted) {
        dict += " /Decode [";
        // One reversed pair per component, so CMYK gets "1 0 1 0 1 0 1 0".
        for (int c = 0; c < components(image.space); ++c)
            dict += c == 0 ? "1 0" : " 1 0";
        dict += "]";
    }
    if (mask_object)
        dict += " /SMask " + std::to_string(mask_object) + " 0 R";
    if (image.dct)
        dict += " /Filter /DCTDecode";
    const int object = sink.reserve_object();
    // JPEG samples are already compressed and the dictionary names their filter, so the sink is
    // told not to compress them.
    if (Status s = sink.write_stream(object, dict, image.samples, !image.dct); !s)
        return s;
    return object;
}

} // namespace pdf
