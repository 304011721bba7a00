#include "pdf/internal/image_reader.h"

#include "pdf/document.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string_view>

namespace pdf {

namespace {

enum class Sniffed { missing, jpeg, png, tiff, other_image, unknown };

struct Sniff {
    Sniffed kind = Sniffed::unknown;
    const char* refusal = nullptr; // for other_image: why the file is not read
};

// Tells the format from the first bytes of the file, and of the kinds that are not read, which one it is.
Sniff sniff(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return {Sniffed::missing};
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 256> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    const auto n = static_cast<std::size_t>(in.gcount());
    auto starts = [&](const char* magic, std::size_t len, std::size_t at = 0) {
        return n >= at + len && std::memcmp(head.data() + at, magic, len) == 0;
    };
    if (starts("\xFF\xD8\xFF", 3))
        return {Sniffed::jpeg};
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return {Sniffed::png};
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
        return {Sniffed::tiff};
    struct Kind {
        const char* magic;
        std::size_t length;
        std::size_t at;
        const char* refusal;
    };
    static const Kind kinds[] = {{"GIF8", 4, 0, "GIF is not read"},
                                 {"BM", 2, 0, "BMP is not read"},
                                 {"8BPS", 4, 0, "Photoshop (PSD) is not read"},
                                 {"\0\0\0\x0CjP  ", 8, 0, "JPEG 2000 is not read"},
                                 {"\xFF\x4F\xFF\x51", 4, 0, "JPEG 2000 is not read"},
                                 {"WEBP", 4, 8, "WebP is not read"},
                                 {"%PDF", 4, 0, "the file is a PDF"},
                                 {"%!PS", 4, 0, "PostScript is not read"},
                                 {"\xC5\xD0\xD3\xC6", 4, 0, "PostScript is not read"},
                                 {"ftypheic", 8, 4, "HEIC is not read"},
                                 {"ftypheix", 8, 4, "HEIC is not read"},
                                 {"ftypmif1", 8, 4, "HEIC is not read"},
                                 {"ftypavif", 8, 4, "AVIF is not read"}};
    for (const Kind& k : kinds)
        if (starts(k.magic, k.length, k.at) && (k.at != 8 || starts("RIFF", 4)))
            return {Sniffed::other_image, k.refusal};
    const std::string_view text(reinterpret_cast<const char*>(head.data()), n);
    if (text.find("<svg") != std::string_view::npos)
        return {Sniffed::other_image, "SVG is not read"};
    return {Sniffed::unknown};
}

Status format_error(const Sniff& kind, const std::string& path) {
    if (kind.kind == Sniffed::missing)
        return {Code::file_not_found, path};
    if (kind.kind == Sniffed::other_image)
        return {Code::image_unsupported, path + ": " + kind.refusal};
    return {Code::image_unreadable, path + ": not an image file"};
}

Status index_error(const std::string& path, int index) {
    return {Code::image_unreadable, path + ": the file holds no image " + std::to_string(index)};
}

} // namespace

Result<ImageInfo> image_info(const std::string& path, int index) {
    if (index < 1)
        return Status{Code::invalid_argument, "image index " + std::to_string(index)};
    const Sniff kind = sniff(path);
    switch (kind.kind) {
    case Sniffed::jpeg:
        return index == 1 ? image_detail::jpeg_info(path) : Result<ImageInfo>(index_error(path, index));
    case Sniffed::png:
        return index == 1 ? image_detail::png_info(path) : Result<ImageInfo>(index_error(path, index));
    case Sniffed::tiff:
        return image_detail::tiff_info(path, index);
    default:
        return format_error(kind, path);
    }
}

Result<ImageData> read_image(const std::string& path, int index) {
    if (index < 1)
        return Status{Code::invalid_argument, "image index " + std::to_string(index)};
    const Sniff kind = sniff(path);
    try {
        switch (kind.kind) {
        case Sniffed::jpeg:
            return index == 1 ? image_detail::read_jpeg(path) : Result<ImageData>(index_error(path, index));
        case Sniffed::png:
            return index == 1 ? image_detail::read_png(path) : Result<ImageData>(index_error(path, index));
        case Sniffed::tiff:
            return image_detail::read_tiff(path, index);
        default:
            return format_error(kind, path);
        }
    } catch (const std::bad_alloc&) {
        return Status{Code::image_unsupported, path + ": the image is too large"};
    } catch (const std::length_error&) {
        return Status{Code::image_unsupported, path + ": the image is too large"};
    }
}

std::array<double, 6> orientation_matrix(int orientation) {
    switch (orientation) {
    case 2:
        return {-1, 0, 0, 1, 1, 0};
    case 3:
        return {-1, 0, 0, -1, 1, 1};
    case 4:
        return {1, 0, 0, -1, 0, 1};
    case 5:
        return {0, -1, -1, 0, 1, 1};
    case 6:
        return {0, -1, 1, 0, 0, 1};
    case 7:
        return {0, 1, 1, 0, 0, 0};
    case 8:
        return {0, 1, -1, 0, 1, 0};
    default:
        return {1, 0, 0, 1, 0, 0};
    }
}

Status image_kind_check(const std::string& path, int index) {
    if (sniff(path).kind == Sniffed::jpeg && index == 1)
        return image_detail::jpeg_check(path);
    return image_info(path, index).status;
}

std::string image_failure_reason(const Status& status, const std::string& path) {
    const std::string prefix = path + ": ";
    if (status.detail.compare(0, prefix.size(), prefix) == 0)
        return status.detail.substr(prefix.size());
    return status.detail == path ? std::string() : status.detail;
}

double srgb_encoded(double linear) {
    const double v = std::clamp(linear, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

Result<ImageFileKey> image_file_key(const std::string& path, int index) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::canonical(path, ec);
    if (ec)
        return Status{Code::file_not_found, path};
    ImageFileKey key;
    key.path = canonical.string();
    key.file = file_stamp(key.path);
    if (!key.file.regular())
        return Status{Code::file_not_found, path};
    key.index = index;
    return key;
}

} // namespace pdf
