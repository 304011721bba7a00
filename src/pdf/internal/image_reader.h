// Reading image files for placement in PDF pages.
//
// The engine embeds JPEG, PNG and TIFF files. The format is told by the file's content, not its name.
// JPEG files are passed through unchanged (DCTDecode); PNG and TIFF files are decoded into samples that
// keep the file's own colour space (grey, RGB, palette, CMYK) and bit depth, with any alpha channel split
// off as a separate grey mask. Nothing is converted to another colour space or resampled; embedded ICC
// profiles are not used. Every other format gives image_unsupported, a damaged file or one that is not an
// image gives image_unreadable, a missing file file_not_found.
//
// `index` counts the images of a file from 1: the TIFF directories that are not reduced-resolution copies
// (thumbnails), and for JPEG and PNG only 1.
#pragma once

#include "pdf/file_stamp.h"
#include "pdf/status.h"
#include "pdf/types.h"

#include <array>
#include <compare>
#include <cstdint>
#include <string>

namespace pdf {

// image_info(path, index), declared in document.h, reads the header of image `index`: sizes, resolution,
// components, alpha, format. It reads headers only, so it is cheap enough to call for every placement.

// Colour space of decoded samples.
enum class ImageSpace { gray, rgb, cmyk, indexed };

// One image ready to embed.
struct ImageData {
    int width = 0;
    int height = 0;
    ImageSpace space = ImageSpace::gray;
    int bits = 8; // bits per component: 1, 2, 4, 8 or 16
    // When set, `samples` is a JPEG stream to embed unchanged as DCTDecode.
    bool dct = false;
    // Samples run from 1 down to 0 (/Decode [1 0 ...]): min-is-white TIFFs and Adobe (inverted) CMYK JPEGs.
    bool inverted = false;
    // Indexed images: the palette as R, G, B bytes per entry (at most 256 entries).
    std::string palette;
    // Rows top to bottom, each padded to a whole byte, 16-bit samples big-endian: the layout of a PDF
    // image stream.
    std::string samples;
    // The soft mask: grey samples of `mask_bits` bits in the same layout, 0 transparent. Empty when the
    // image is opaque.
    std::string mask;
    int mask_bits = 8;
    // How the stored picture is shown (ImageInfo::orientation): the placement turns it, the samples stay
    // as stored.
    int orientation = 1;
};

// The placing matrix (a b c d e f) that shows the unit square of a picture stored as it is, as orientation
// `orientation` says it is shown.
std::array<double, 6> orientation_matrix(int orientation);

// Reads image `index` of the file, ready to embed.
Result<ImageData> read_image(const std::string& path, int index = 1);

// What makes two placements the same image: the file (its canonical path and its stamp) and the index. A
// file changed on disk, or another put at its name with the old one's size and time of change, gets a new
// key.
struct ImageFileKey {
    std::string path;
    FileStamp file;
    int index = 1;
    auto operator<=>(const ImageFileKey&) const = default;
};

Result<ImageFileKey> image_file_key(const std::string& path, int index = 1);

// The format readers behind image_info and read_image; the format has been told from the content.
namespace image_detail {
Result<ImageInfo> jpeg_info(const std::string& path);
Status jpeg_check(const std::string& path);
Result<ImageData> read_jpeg(const std::string& path);
Result<ImageInfo> png_info(const std::string& path);
Result<ImageData> read_png(const std::string& path);
Result<ImageInfo> tiff_info(const std::string& path, int index);
Result<ImageData> read_tiff(const std::string& path, int index);

// The sample of `bits` bits at position `i` of a packed row.
inline unsigned sample_at(const unsigned char* row, std::size_t i, int bits) {
    switch (bits) {
    case 16:
        return (unsigned(row[2 * i]) << 8) | row[2 * i + 1];
    case 8:
        return row[i];
    default: {
        const std::size_t bit = i * bits;
        const unsigned shift = 8 - bits - unsigned(bit % 8);
        return (row[bit / 8] >> shift) & ((1u << bits) - 1);
    }
    }
}

// Stores a sample of `bits` bits at position `i` of a packed row that starts zeroed.
inline void put_sample(unsigned char* row, std::size_t i, int bits, unsigned value) {
    switch (bits) {
    case 16:
        row[2 * i] = static_cast<unsigned char>(value >> 8);
        row[2 * i + 1] = static_cast<unsigned char>(value);
        break;
    case 8:
        row[i] = static_cast<unsigned char>(value);
        break;
    default: {
        const std::size_t bit = i * bits;
        const unsigned shift = 8 - bits - unsigned(bit % 8);
        row[bit / 8] |= static_cast<unsigned char>((value & ((1u << bits) - 1)) << shift);
    }
    }
}

// Bytes of one packed row.
inline std::size_t row_bytes(int width, int components, int bits) {
    return (static_cast<std::size_t>(width) * components * bits + 7) / 8;
}

// Decoded images above this size are refused (image_unsupported) before anything is allocated, so that
// a header claiming absurd dimensions cannot exhaust the memory.
inline constexpr std::uint64_t max_decoded_bytes = std::uint64_t(2) << 30;

inline bool too_large(std::uint64_t width, std::uint64_t height, int samples, int bits) {
    return (width * samples * bits + 7) / 8 * height > max_decoded_bytes;
}
} // namespace image_detail

} // namespace pdf
