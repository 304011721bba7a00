// JPEG files: the header is read by walking the markers; the file itself is embedded unchanged.
#include "pdf/internal/image_reader.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <optional>
// jpeglib.h needs <cstdio> before it; jerror.h needs jpeglib.h.
#include <jerror.h>

namespace pdf::image_detail {

namespace {

// What the Exif block contributes: a resolution in dots per inch, empty unless both axes are
// usable, and an orientation from 1 to 8, where 1 means upright.
struct ExifFacts {
    std::optional<std::pair<double, double>> resolution;
    int orientation = 1;
};

struct JpegHeader {
    ImageInfo info;
    bool adobe = false;
    bool frame = false;
    int precision = 8;
    int frame_marker = 0;
};

// Reads a big-endian 16-bit value without a bounds check, so callers test the segment size first.
// The casts stop bytes from 0x80 up from being sign-extended; 0x01 0x2C gives 300.
unsigned be16(const std::string& s, std::size_t at) {
    return (unsigned(static_cast<unsigned char>(s[at])) << 8) | static_cast<unsigned char>(s[at + 1]);
}

// Resolution (XResolution, YResolution, ResolutionUnit) and Orientation from the first directory of an Exif
// block.
ExifFacts exif_facts(const std::string& tiff) {
    ExifFacts facts;
    // A TIFF header is eight bytes: the byte order ("II" little-endian, "MM" big-endian), a check
    // number and the offset of the first directory.
    if (tiff.size() < 8 || (tiff.compare(0, 2, "II") != 0 && tiff.compare(0, 2, "MM") != 0))
        return facts;
    const bool little = tiff[0] == 'I';
    // Reads past the end give 0 instead of failing. The bytes 01 02 are 513 in a little-endian
    // block and 258 in a big-endian one.
    auto u16 = [&](std::size_t at) -> unsigned {
        if (at + 2 > tiff.size())
            return 0;
        const auto a = static_cast<unsigned char>(tiff[at]), b = static_cast<unsigned char>(tiff[at + 1]);
        return little ? (b << 8 | a) : (a << 8 | b);
    };
    auto u32 = [&](std::size_t at) -> std::uint32_t {
        return little ? (std::uint32_t(u16(at + 2)) << 16 | u16(at))
                      : (std::uint32_t(u16(at)) << 16 | u16(at + 2));
    };
    // Offsets count from the start of the TIFF header, which is why the caller strips the six-byte
    // Exif prefix.
    const std::uint32_t ifd = u32(4);
    // Widened to 64 bits so that an offset near the 32-bit limit cannot wrap around and pass the
    // test.
    if (std::uint64_t(ifd) + 2 > tiff.size())
        return facts;
    const unsigned entries = u16(ifd);
    double x = 0, y = 0;
    // Inches are assumed when the block states no unit.
    unsigned unit = 2;
    for (unsigned e = 0; e < entries; ++e) {
        // The directory is a two-byte count followed by 12-byte entries: tag, type, count, value.
        // With the directory at 8, entry 1 starts at 8 + 2 + 12 = 22.
        const std::size_t at = ifd + 2 + 12 * std::size_t(e);
        // A count larger than the data ends the loop here; the entries already read still apply.
        if (at + 12 > tiff.size())
            break;
        const unsigned tag = u16(at), type = u16(at + 2);
        if ((tag == 0x011A || tag == 0x011B) && type == 5) {
            // A rational takes eight bytes and does not fit the four-byte value field, so the
            // field holds an offset to numerator and denominator.
            const std::uint32_t off = u32(at + 8);
            if (std::uint64_t(off) + 8 > tiff.size())
                continue;
            const std::uint32_t num = u32(off), den = u32(off + 4);
            // A zero denominator becomes 0, which the final check treats as no resolution.
            const double value = den ? double(num) / den : 0;
            (tag == 0x011A ? x : y) = value;
        } else if (tag == 0x0128 && type == 3) {
            unit = u16(at + 8);
        } else if (tag == 0x0112 && type == 3) {
            // A 16-bit value sits in the first two bytes of the value field, in either byte order.
            const unsigned orientation = u16(at + 8);
            facts.orientation = orientation >= 1 && orientation <= 8 ? int(orientation) : 1;
        }
    }
    // A resolution needs both axes and a real unit: 2 is inches, 3 is centimetres. For example,
    // 118 per centimetre becomes 299.72 per inch. Any other unit gives only a ratio and is
    // dropped.
    if (x > 0 && y > 0 && (unit == 2 || unit == 3)) {
        const double factor = unit == 3 ? 2.54 : 1;
        facts.resolution = std::make_pair(x * factor, y * factor);
    }
    return facts;
}

// Walks the segments from the start of the file up to the first scan, so the compressed picture
// data is not parsed here. Running out of data ends the walk without an error of its own; the
// result then depends on whether a frame was recorded by that point.
Result<JpegHeader> parse_header(ByteReader& in, const std::string& path) {
    auto byte = [&]() -> int { return in.get(); };
    if (byte() != 0xFF || byte() != 0xD8)
        return Status{Code::image_unreadable, path + ": not a JPEG file"};
    JpegHeader h;
    std::optional<std::pair<double, double>> jfif;
    ExifFacts exif;
    bool exif_seen = false;
    for (;;) {
        int c = byte();
        if (c == EOF)
            break;
        if (c != 0xFF)
            return Status{Code::image_unreadable, path + ": damaged JPEG header"};
        // Any number of 0xFF fill bytes may precede the marker code.
        while (c == 0xFF)
            c = byte();
        if (c == EOF)
            break;
        const int marker = c;
        // These markers (TEM and the restart markers) stand alone; reading a length after them
        // would lose the position in the file.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        // End of image or start of scan: entropy-coded data follows a scan header and has no
        // segment structure to walk.
        if (marker == 0xD9 || marker == 0xDA)
            break;
        const int hi = byte(), lo = byte();
        if (lo == EOF)
            break;
        // The stored length counts its own two bytes, so 0x0010 leaves 14 bytes of content, and a
        // stored 0 or 1 is damage.
        const int length = (hi << 8 | lo) - 2;
        if (length < 0)
            return Status{Code::image_unreadable, path + ": damaged JPEG header"};
        // 0xC4, 0xC8 and 0xCC lie within the range of the frame markers but do not start a frame,
        // so they are skipped like other unneeded segments.
        const bool wanted =
            marker == 0xE0 || marker == 0xE1 || marker == 0xEE ||
            (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC);
        if (!wanted) {
            in.skip(std::uint64_t(length));
            continue;
        }
        std::string seg(std::size_t(length), '\0');
        if (in.read(seg.data(), seg.size()) != seg.size())
            break;
        // The length is passed explicitly because the identifier contains a zero byte, where a
        // plain literal would end. Twelve bytes reach just past the vertical density at offsets 10
        // and 11.
        if (marker == 0xE0 && seg.size() >= 12 && seg.compare(0, 5, std::string("JFIF\0", 5)) == 0) {
            const int units = static_cast<unsigned char>(seg[7]);
            const double x = be16(seg, 8), y = be16(seg, 10);
            // Unit 0 states only an aspect ratio and is ignored; unit 2 is dots per centimetre and
            // is converted to inches.
            if ((units == 1 || units == 2) && x > 0 && y > 0)
                jfif = std::make_pair(units == 2 ? x * 2.54 : x, units == 2 ? y * 2.54 : y);
        } else if (marker == 0xE1 && !exif_seen && seg.size() > 6 &&
                   seg.compare(0, 6, std::string("Exif\0\0", 6)) == 0) {
            // Set before parsing, so a later Exif block cannot replace the first one, even if that
            // gave nothing.
            exif_seen = true;
            exif = exif_facts(seg.substr(6));
        } else if (marker == 0xEE && seg.size() >= 12 && seg.compare(0, 5, "Adobe") == 0) {
            h.adobe = true;
        } else if (marker >= 0xC0 && !h.frame) {
            if (seg.size() < 6)
                return Status{Code::image_unreadable, path + ": damaged JPEG header"};
            h.frame = true;
            h.frame_marker = marker;
            h.precision = static_cast<unsigned char>(seg[0]);
            h.info.height = int(be16(seg, 1));
            h.info.width = int(be16(seg, 3));
            h.info.components = static_cast<unsigned char>(seg[5]);
        }
    }
    if (!h.frame)
        return Status{Code::image_unreadable, path + ": damaged JPEG header"};
    // The JFIF density wins over Exif when both are usable. With neither, the resolution fields
    // keep their defaults.
    if (const auto res = jfif ? jfif : exif.resolution) {
        h.info.x_resolution = res->first;
        h.info.y_resolution = res->second;
    }
    h.info.orientation = exif.orientation;
    h.info.format = ImageFormat::jpeg;
    h.info.bits_per_component = h.precision;
    return h;
}

// Extended sequential and progressive frames with arithmetic coding; the lossless and hierarchical
// arithmetic kinds are refused by `check_supported`.
bool arithmetic(const JpegHeader& h) {
    return h.frame_marker == 0xC9 || h.frame_marker == 0xCA;
}

// What is read: Huffman-coded frames (baseline, extended, progressive), which are embedded as they are,
// and arithmetic-coded ones, which are decoded; 8-bit, with one, three or four components and a stated
// height.
Status check_supported(const JpegHeader& h, const std::string& path) {
    const int m = h.frame_marker;
    if (m == 0xC3 || m == 0xCB)
        return {Code::image_unsupported, path + ": lossless JPEG is not read"};
    if (m == 0xC5 || m == 0xC6 || m == 0xC7 || m == 0xCD || m == 0xCE || m == 0xCF)
        return {Code::image_unsupported, path + ": hierarchical JPEG is not read"};
    if (h.precision != 8)
        return {Code::image_unsupported, path + ": " + std::to_string(h.precision) + "-bit JPEG is not read"};
    if (h.info.components != 1 && h.info.components != 3 && h.info.components != 4)
        return {Code::image_unsupported,
                path + ": a JPEG with " + std::to_string(h.info.components) + " components is not read"};
    // JPEG allows a height of 0 in the frame header, with the real one given after the first scan;
    // such files are refused here.
    if (h.info.width < 1 || h.info.height < 1)
        return {Code::image_unsupported, path + ": a JPEG without a stated height is not read"};
    return {};
}

// `mgr` has to stay the first member: libjpeg hands back only a pointer to it, and the callbacks
// cast that pointer to the whole struct.
struct ErrorManager {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    bool truncated;
};

// libjpeg requires that this handler does not return, and its default one ends the process. The
// jump lands in the `setjmp` branch of the function that is decoding.
void on_error(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// When the data runs out, libjpeg only warns, supplies an end marker and carries on, so the flag
// is what reveals a cut-off file. Other warnings and trace messages are dropped.
void on_message(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager*>(cinfo->err)->truncated = true;
}

// Runs the whole entropy-coded data through libjpeg (at 1/8 scale, which skips most of the work) so that
// a damaged or cut-off file is refused instead of being embedded.
bool decodes(const std::string& data) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.mgr);
    // The overrides have to follow `jpeg_std_error`, which fills in every handler.
    err.mgr.error_exit = on_error;
    err.mgr.emit_message = on_message;
    err.truncated = false;
    JSAMPARRAY row = nullptr;
    // Armed before the first libjpeg call that can fail, since the error handler jumps here.
    // Destroying the object also frees its memory pools.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    // The scale has to be set between reading the header and starting decompression; an 800-pixel
    // row then comes out 100 pixels wide.
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    // The pixels are thrown away, so the faster, coarser transform and upsampling cost nothing.
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    // A single row, overwritten by each read and owned by libjpeg's image pool, so no code here
    // frees it.
    row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                     cinfo.output_width * cinfo.output_components, 1);
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, row, 1);
    // Reads on to the end marker, so a file cut off after its last row sets `truncated` as well.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return !err.truncated;
}

// Decodes the whole picture into `samples` (rows of `row` bytes, in the file's own space: grey, RGB, or CMYK
// as stored), for frames that are not embedded as they are. False for damaged or cut-off data. Kept apart
// from anything with a destructor, since a libjpeg error leaves it by a long jump.
bool decode_samples(const std::string& data, int components, char* samples, std::size_t row) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = on_error;
    err.mgr.emit_message = on_message;
    err.truncated = false;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Three-component data is converted to RGB and four-component data to CMYK; a conversion
    // libjpeg does not offer ends in the error branch.
    cinfo.out_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != components) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each row is decoded straight into its place in the caller's buffer, so there is no copy.
        JSAMPROW line = reinterpret_cast<JSAMPROW>(samples + cinfo.output_scanline * row);
        jpeg_read_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return !err.truncated;
}

} // namespace

// Reads only the header, so a file that passes can still be refused by `read_jpeg` for damaged
// picture data.
Status jpeg_check(const ImageFile& file) {
    ByteReader in(file);
    auto header = parse_header(in, file.path());
    if (!header)
        return header.status;
    return check_supported(header.value, file.path());
}

Result<ImageInfo> jpeg_info(const ImageFile& file) {
    // The facts as the header states them, also for frames that cannot be embedded.
    ByteReader in(file);
    auto header = parse_header(in, file.path());
    if (!header)
        return header.status;
    ImageInfo info = header.value.info;
    // Gives the size as displayed: 4000 by 3000 on its side is reported as 3000 by 4000, with the
    // resolutions following their axes. `read_jpeg` keeps the stored size and passes the
    // orientation on instead.
    if (turns_sides(info.orientation)) {
        std::swap(info.width, info.height);
        std::swap(info.x_resolution, info.y_resolution);
    }
    return info;
}

Result<ImageData> read_jpeg(const ImageFile& file) {
    const std::string& path = file.path();
    // The file is read once, and the header walk, the decoding check and the embedding all work on
    // these same bytes.
    std::string data = file.read_all();
    ByteReader in(data);
    auto header = parse_header(in, path);
    if (!header)
        return header.status;
    if (Status supported = check_supported(header.value, path); !supported)
        return supported;
    ImageData image;
    image.width = header.value.info.width;
    image.height = header.value.info.height;
    image.orientation = header.value.info.orientation;
    image.x_resolution = header.value.info.x_resolution;
    image.y_resolution = header.value.info.y_resolution;
    const int components = header.value.info.components;
    image.space = components == 1 ? ImageSpace::gray : components == 3 ? ImageSpace::rgb : ImageSpace::cmyk;
    image.bits = 8;
    // Image editors store CMYK JPEGs with an Adobe marker inverted (0 = full ink); libjpeg gives the
    // samples of a decoded one as stored, so the decode array undoes it either way.
    image.inverted = components == 4 && header.value.adobe;
    if (arithmetic(header.value)) {
        // Checked before the sample buffer is allocated, because a tiny file can state huge
        // dimensions.
        if (too_large(std::uint64_t(image.width), std::uint64_t(image.height), components, 8))
            return Status{Code::image_unsupported, path + ": the image is too large"};
        const std::size_t row = row_bytes(image.width, components, 8);
        image.samples.assign(row * std::size_t(image.height), '\0');
        if (!decode_samples(data, components, image.samples.data(), row))
            return Status{Code::image_unreadable, path + ": damaged JPEG data"};
        return image;
    }
    // A trial decode whose pixels are discarded; only its verdict counts, as the original bytes
    // are what gets embedded.
    if (!decodes(data))
        return Status{Code::image_unreadable, path + ": damaged JPEG data"};
    image.dct = true;
    // The move comes last, after the header walk and the trial decode have finished with `data`.
    image.samples = std::move(data);
    return image;
}

} // namespace pdf::image_detail
