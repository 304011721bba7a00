#include "pdf/internal/image_reader.h"

#include "pdf/document.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

namespace pdf {

namespace {

enum class Sniffed { missing, jpeg, png, tiff, other_image, unknown };

// Tells the format from the first bytes of the file.
Sniffed sniff(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return Sniffed::missing;
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 12> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    const auto n = static_cast<std::size_t>(in.gcount());
    auto starts = [&](const char* magic, std::size_t len, std::size_t at = 0) {
        return n >= at + len && std::memcmp(head.data() + at, magic, len) == 0;
    };
    if (starts("\xFF\xD8\xFF", 3))
        return Sniffed::jpeg;
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return Sniffed::png;
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
        return Sniffed::tiff;
    if (starts("GIF8", 4) || starts("BM", 2) || starts("8BPS", 4) || starts("\0\0\0\x0CjP  ", 8) ||
        starts("\xFF\x4F\xFF\x51", 4) || (starts("RIFF", 4) && starts("WEBP", 4, 8)) || starts("%!PS", 4) ||
        starts("\xC5\xD0\xD3\xC6", 4) || starts("ftypheic", 8, 4) || starts("ftypavif", 8, 4))
        return Sniffed::other_image;
    return Sniffed::unknown;
}

Status format_error(Sniffed kind, const std::string& path) {
    if (kind == Sniffed::missing)
        return {Code::file_not_found, path};
    if (kind == Sniffed::other_image)
        return {Code::image_unsupported, path + ": only JPEG, PNG and TIFF images can be placed"};
    return {Code::image_unreadable, path + ": not an image file"};
}

Status index_error(const std::string& path, int index) {
    return {Code::image_unreadable, path + ": the file holds no image " + std::to_string(index)};
}

} // namespace

Result<ImageInfo> image_info(const std::string& path, int index) {
    if (index < 1)
        return Status{Code::invalid_argument, "image index " + std::to_string(index)};
    const Sniffed kind = sniff(path);
    switch (kind) {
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
    const Sniffed kind = sniff(path);
    try {
        switch (kind) {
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

Result<ImageFileKey> image_file_key(const std::string& path, int index) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::canonical(path, ec);
    if (ec || !std::filesystem::is_regular_file(canonical, ec))
        return Status{Code::file_not_found, path};
    ImageFileKey key;
    key.path = canonical.string();
    key.size = std::filesystem::file_size(canonical, ec);
    if (ec)
        return Status{Code::file_not_found, path};
    const auto modified = std::filesystem::last_write_time(canonical, ec);
    if (ec)
        return Status{Code::file_not_found, path};
    key.modified = modified.time_since_epoch().count();
    key.index = index;
    return key;
}

} // namespace pdf
