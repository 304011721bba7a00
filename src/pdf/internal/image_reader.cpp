/*
 * Opens a picture file, tells its format from its leading bytes and passes it to the JPEG, PNG or
 * TIFF reader, or words the refusal. An ImageFile holds the descriptor, the stamp and the head;
 * sniff looks at the head, and info_of and image_of choose the reader by its answer. The first
 * failed read is kept in the ImageFile and stops the later ones, so a reader just sees its data
 * end; unless_misread then replaces the reader's result with read_failed. It must therefore look
 * at the file after the reader has finished.
 */
#include "pdf/internal/image_reader.h"

#include "pdf/document.h"
#include "pdf/internal/file_source.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <new>
#include <string_view>
#include <unistd.h>

namespace pdf {

namespace {

// other_image is a format that is recognized but refused with a reason of its own; unknown ends as
// "not an image file".
enum class Sniffed { missing, jpeg, png, tiff, other_image, unknown };

struct Sniff {
    Sniffed kind = Sniffed::unknown;
    const char* refusal = nullptr; // for other_image: why the file is not read
};

// Tells the format from the first bytes of the file, and of the kinds that are not read, which one it is.
Sniff sniff(const image_detail::ImageFile& file) {
    if (file.missing())
        return {Sniffed::missing};
    const std::string_view head = file.head();
    const std::size_t n = head.size();
    // The lengths are passed in because several of the signatures hold zero bytes, where strlen
    // would stop. A head too short for a signature does not match it.
    auto starts = [&](const char* magic, std::size_t len, std::size_t at = 0) {
        return n >= at + len && std::memcmp(head.data() + at, magic, len) == 0;
    };
    if (starts("\xFF\xD8\xFF", 3))
        return {Sniffed::jpeg};
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return {Sniffed::png};
    // Both byte orders, each in the classic form (*) and the BigTIFF form (+).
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
    // The signature at offset 8 counts only with RIFF at the start, as other RIFF files are not
    // WebP. The test goes by the offset, so another row placed at 8 would need RIFF as well.
    for (const Kind& k : kinds)
        if (starts(k.magic, k.length, k.at) && (k.at != 8 || starts("RIFF", 4)))
            return {Sniffed::other_image, k.refusal};
    // Searched for anywhere in the head, since an XML declaration or a comment may precede the
    // tag; a tag that comes after the head is not found.
    if (head.find("<svg") != std::string_view::npos)
        return {Sniffed::other_image, "SVG is not read"};
    return {Sniffed::unknown};
}

// The detail is the path alone or begins with the path and ": ", the two forms
// image_failure_reason takes apart.
Status format_error(const Sniff& kind, const std::string& path) {
    if (kind.kind == Sniffed::missing)
        return {Code::file_not_found, path};
    if (kind.kind == Sniffed::other_image)
        return {Code::image_unsupported, path + ": " + kind.refusal};
    return {Code::image_unreadable, path + ": not an image file"};
}

// `r`, or `read_failed` when a read of the file failed as it was read for it: a picture that a read cut
// short is refused as one cut short on the disk would be, and told as the disk's failure.
template <typename R>
R unless_misread(const image_detail::ImageFile& file, R r) {
    if (file.read_failure() != 0)
        return R(Status{Code::read_failed, file.path()});
    return r;
}

Status index_error(const std::string& path, int index) {
    return {Code::image_unreadable, path + ": the file holds no image " + std::to_string(index)};
}

// The header facts of image `index` of a file whose head told `kind`.
Result<ImageInfo> info_of(const image_detail::ImageFile& file, const Sniff& kind, int index) {
    if (index < 1)
        return Status{Code::invalid_argument, "image index " + std::to_string(index)};
    switch (kind.kind) {
    case Sniffed::jpeg:
        return index == 1 ? image_detail::jpeg_info(file)
                          : Result<ImageInfo>(index_error(file.path(), index));
    case Sniffed::png:
        return index == 1 ? image_detail::png_info(file) : Result<ImageInfo>(index_error(file.path(), index));
    case Sniffed::tiff:
        return image_detail::tiff_info(file, index);
    default:
        return format_error(kind, file.path());
    }
}

} // namespace

namespace image_detail {

ImageFile::ImageFile(const std::string& path) : path_(path) {
    // Not blocking, so that a FIFO or a device put at the name cannot hold the open up; it makes no
    // difference to the reads of a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // A regular file that cannot be read is not missing: it tells no format.
        std::error_code ec;
        // A file without read permission thus has an empty head and ends as image_unreadable,
        // while a name that does not exist ends as file_not_found.
        missing_ = !std::filesystem::is_regular_file(path, ec);
        return;
    }
    take(fd);
}

ImageFile::ImageFile(const FolderFile& file) : path_(file.path()) {
    // A duplicate, so that the destructor closes this object's descriptor and leaves the one of
    // `file` open.
    const int fd = file.is_open() ? ::fcntl(file.descriptor(), F_DUPFD_CLOEXEC, 0) : -1;
    if (fd < 0) {
        missing_ = !file.is_open();
        return;
    }
    take(fd);
}

void ImageFile::take(int fd) {
    fd_ = fd;
    stamp_ = descriptor_stamp(fd_);
    // Opening a directory for reading succeeds, so the kind of file is tested here. The stamp is
    // cleared to keep the rule that there is none without a descriptor.
    if (!stamp_.regular()) {
        missing_ = true;
        stamp_ = {};
        ::close(fd_);
        fd_ = -1;
        return;
    }
    head_size_ = read_at(0, head_.data(), head_.size());
}

ImageFile::~ImageFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t ImageFile::read_at(std::uint64_t offset, char* to, std::size_t size) const {
    // A file without a descriptor gives none.
    if (fd_ < 0 || read_failure_ != 0)
        return 0;
    const ssize_t n = internal::read_at(fd_, to, size, static_cast<std::int64_t>(offset));
    if (n < 0) {
        // 0 stands for no failure, so an error that left errno at 0 is noted as EIO.
        read_failure_ = errno != 0 ? errno : EIO;
        return 0;
    }
    return static_cast<std::size_t>(n);
}

std::string ImageFile::read_all() const {
    std::string data(stamp_.size > 0 ? static_cast<std::size_t>(stamp_.size) : 0, '\0');
    std::size_t size = read_at(0, data.data(), data.size());
    data.resize(size);
    // What the file holds past the size it was stamped with, should it have grown since.
    std::array<char, 16 * 1024> more;
    // Stamped at 100 bytes and grown to 120, the file gives 100 above, then 20 here, then 0, which
    // ends the loop. A file that shrank was cut to what was read by the resize above.
    for (std::size_t n; (n = read_at(size, more.data(), more.size())) > 0; size += n)
        data.append(more.data(), n);
    return data;
}

// Moves past the bytes used so far and reads the next block from there. At the end, block_ is
// empty and at_ is 0, so further calls find the end again; a reader of bytes in memory has no file
// and ends after its one block.
bool ByteReader::refill() {
    offset_ += at_;
    at_ = 0;
    block_ = {};
    if (!file_)
        return false;
    // Allocated at the first refill from a file, so bytes in memory need no buffer.
    if (!buffer_)
        buffer_ = std::make_unique_for_overwrite<char[]>(block_size);
    block_ = std::string_view(buffer_.get(), file_->read_at(offset_, buffer_.get(), block_size));
    return !block_.empty();
}

// A skip beyond the block only moves the offset and reads nothing, so going past the end shows at
// the next read. With 536 bytes left at position 65000, a skip of 1000 sets the offset to 66000,
// where the next refill starts.
void ByteReader::skip(std::uint64_t count) {
    if (count <= block_.size() - at_) {
        at_ += static_cast<std::size_t>(count);
        return;
    }
    offset_ += at_ + count;
    at_ = 0;
    block_ = {};
}

// Goes on across blocks until `size` bytes are copied; a smaller count means that the data ended
// or a read failed.
std::size_t ByteReader::read(char* to, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        if (at_ == block_.size() && !refill())
            break;
        const std::size_t n = std::min(size - done, block_.size() - at_);
        std::memcpy(to + done, block_.data() + at_, n);
        at_ += n;
        done += n;
    }
    return done;
}

} // namespace image_detail

namespace {

Result<ImageInfo> info_of(const image_detail::ImageFile& file, int index) {
    // Tested ahead of unless_misread, so that a bad index is told as such even when reading the
    // head has failed.
    if (index < 1)
        return Status{Code::invalid_argument, "image index " + std::to_string(index)};
    return unless_misread(file, info_of(file, sniff(file), index));
}

Result<ImageData> image_of(const image_detail::ImageFile& file, int index) {
    if (index < 1)
        return Status{Code::invalid_argument, "image index " + std::to_string(index)};
    const Sniff kind = sniff(file);
    // Sizes come from the file's header, so an image within the size limit can still ask for more
    // memory than there is. The two exceptions that this raises become a status; others pass
    // through to the caller.
    try {
        switch (kind.kind) {
        case Sniffed::jpeg:
            return unless_misread(file, index == 1 ? image_detail::read_jpeg(file)
                                                   : Result<ImageData>(index_error(file.path(), index)));
        case Sniffed::png:
            return unless_misread(file, index == 1 ? image_detail::read_png(file)
                                                   : Result<ImageData>(index_error(file.path(), index)));
        case Sniffed::tiff:
            return unless_misread(file, image_detail::read_tiff(file, index));
        default:
            return unless_misread(file, Result<ImageData>(format_error(kind, file.path())));
        }
    } catch (const std::bad_alloc&) {
        return Status{Code::image_unsupported, file.path() + ": the image is too large"};
    } catch (const std::length_error&) {
        return Status{Code::image_unsupported, file.path() + ": the image is too large"};
    }
}

} // namespace

Result<ImageInfo> image_info(const std::string& path, int index) {
    return info_of(image_detail::ImageFile(path), index);
}

Result<ImageInfo> image_info(const FolderFile& file, int index) {
    return info_of(image_detail::ImageFile(file), index);
}

Result<ImageData> read_image(const std::string& path, int index, FileStamp* read_from) {
    const image_detail::ImageFile file(path);
    // Set before decoding, so the caller has the stamp even when the image is refused.
    if (read_from)
        *read_from = file.stamp();
    return image_of(file, index);
}

Result<ImageData> read_image(const FolderFile& file, int index) {
    return image_of(image_detail::ImageFile(file), index);
}

// A point (x, y) goes to (a x + c y + e, b x + d y + f), with y upwards; e and f bring the result
// back into the unit square. For 6 that is (y, 1 - x): the stored top left corner (0, 1) lands at
// (1, 1), a quarter turn clockwise. 5 to 8 exchange the axes, and a value outside 2 to 8 leaves
// the picture as stored.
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
    const image_detail::ImageFile file(path);
    const Sniff kind = sniff(file);
    // A JPEG gets a check of its own. For the other formats the header facts must do, so damage in
    // the pixels of a PNG shows first in read_image.
    if (kind.kind == Sniffed::jpeg && index == 1)
        return unless_misread(file, image_detail::jpeg_check(file));
    return unless_misread(file, info_of(file, kind, index).status);
}

// For the path a.png, "a.png: damaged PNG file" gives "damaged PNG file" and "a.png" gives an
// empty string; a detail without the path, such as that of a bad index, is returned whole.
std::string image_failure_reason(const Status& status, const std::string& path) {
    const std::string prefix = path + ": ";
    if (status.detail.compare(0, prefix.size(), prefix) == 0)
        return status.detail.substr(prefix.size());
    return status.detail == path ? std::string() : status.detail;
}

double srgb_encoded(double linear) {
    const double v = std::clamp(linear, 0.0, 1.0);
    // A straight line near black and a power curve above it. 0 and 1 map to themselves, so black
    // and full white are kept; 0.5 gives about 0.735.
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

Result<ImageFileKey> image_file_key(const std::string& path, int index) {
    std::error_code ec;
    // Resolves symbolic links and relative parts, so that different names of one file give the
    // same key. Errors still carry the path as the caller wrote it.
    const std::filesystem::path canonical = std::filesystem::canonical(path, ec);
    if (ec)
        return Status{Code::file_not_found, path};
    ImageFileKey key;
    key.path = canonical.string();
    key.file = file_stamp(key.path);
    if (!key.file.regular())
        return Status{Code::file_not_found, path};
    // Taken as given: whether the file holds such an image is found out when it is read.
    key.index = index;
    return key;
}

} // namespace pdf
