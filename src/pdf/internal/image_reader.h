// Reading image files for placement in PDF pages.
//
// The engine embeds JPEG, PNG and TIFF files. The format is told by the file's content, not its name.
// JPEG files are passed through unchanged (DCTDecode); PNG and TIFF files are decoded into samples that
// keep the file's own colour space (grey, RGB, palette, CMYK) and bit depth, with any alpha channel split
// off as a separate grey mask. Nothing is converted to another colour space or resampled; embedded ICC
// profiles are not used. Every other format gives image_unsupported, a damaged file or one that is not an
// image gives image_unreadable, a missing file file_not_found, a file whose read fails (the disk, not the
// bytes it holds) read_failed.
//
// `index` counts the images of a file from 1: the TIFF directories that are not reduced-resolution copies
// (thumbnails), and for JPEG and PNG only 1.
#pragma once

#include "pdf/file_stamp.h"
#include "pdf/folder_file.h"
#include "pdf/status.h"
#include "pdf/types.h"

#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
    // Pixels per inch of the picture as stored (not turned by its orientation); 72 when the file states
    // none.
    double x_resolution = 72;
    double y_resolution = 72;
};

// The placing matrix (a b c d e f) that shows the unit square of a picture stored as it is, as orientation
// `orientation` says it is shown.
std::array<double, 6> orientation_matrix(int orientation);

// Reads image `index` of the file, ready to embed, and with `read_from` the stamp of the file its bytes
// came from (FileStamp{} when it could not be opened).
Result<ImageData> read_image(const std::string& path, int index = 1, FileStamp* read_from = nullptr);
// The same of the file open as `file`, read through its descriptor.
Result<ImageData> read_image(const FolderFile& file, int index = 1);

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

namespace image_detail {

// An image file open for one look at it: its header, its samples and its stamp all come through the one
// descriptor, so that they are of the same file even when another is put at its name meanwhile, and the
// file is opened once for them.
class ImageFile {
public:
    // A file that is not there, or not a regular file, is missing; one that is there but cannot be read
    // has no descriptor and no head.
    explicit ImageFile(const std::string& path);
    // The file open as `file`, read through a descriptor of its own on the same open file.
    explicit ImageFile(const FolderFile& file);
    ~ImageFile();
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    const std::string& path() const { return path_; }
    bool missing() const { return missing_; }
    int descriptor() const { return fd_; }
    // As the descriptor gives it; FileStamp{} without one.
    const FileStamp& stamp() const { return stamp_; }
    // The first bytes of the file (up to 256), which tell its format.
    std::string_view head() const { return {head_.data(), head_size_}; }
    // Up to `size` bytes from `offset`: fewer at the end of the file, none when a read fails (noted).
    std::size_t read_at(std::uint64_t offset, char* to, std::size_t size) const;
    // The whole file, as far as it can be read.
    std::string read_all() const;
    // The error of the first read of the file that failed, 0 while none has: what the readers made of
    // the bytes it did not give (a picture cut short) is no picture, nor a damaged one.
    int read_failure() const { return read_failure_; }

private:
    // Keeps `fd` when it is open on a regular file, which is missing otherwise.
    void take(int fd);

    std::string path_;
    int fd_ = -1;
    bool missing_ = false;
    FileStamp stamp_;
    std::array<char, 256> head_{};
    std::size_t head_size_ = 0;
    mutable int read_failure_ = 0;
};

// Reads a file from its start a block at a time, or bytes already in memory, as a byte stream.
class ByteReader {
public:
    explicit ByteReader(const ImageFile& file) : file_(&file) {}
    explicit ByteReader(std::string_view bytes) : block_(bytes) {}

    // The next byte, or -1 at the end.
    int get() {
        if (at_ == block_.size() && !refill())
            return -1;
        return static_cast<unsigned char>(block_[at_++]);
    }
    void skip(std::uint64_t count);
    // Up to `size` bytes: fewer at the end.
    std::size_t read(char* to, std::size_t size);

private:
    static constexpr std::size_t block_size = 64 * 1024;
    bool refill();
    const ImageFile* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::string_view block_;
    std::uint64_t offset_ = 0; // where block_ starts in the file
    std::size_t at_ = 0;
};

// The format readers behind image_info and read_image; the format has been told from the file's head.
Result<ImageInfo> jpeg_info(const ImageFile& file);
Status jpeg_check(const ImageFile& file);
Result<ImageData> read_jpeg(const ImageFile& file);
Result<ImageInfo> png_info(const ImageFile& file);
Result<ImageData> read_png(const ImageFile& file);
Result<ImageInfo> tiff_info(const ImageFile& file, int index);
Result<ImageData> read_tiff(const ImageFile& file, int index);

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
