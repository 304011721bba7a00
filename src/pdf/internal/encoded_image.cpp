/*
 * Finds an encoded image's pixel count by walking or searching its header bytes, without running a
 * decoder. The stream overload settles the filter, pipes the raw data into a sink that breaks off
 * with an exception once its buffer is full, and passes the bytes to the overload that picks the
 * parser. The parsers share no state and check the remaining length before they read a field. JPEG
 * stops at the first frame header; the other two keep the largest size met.
 */
#include "pdf/internal/encoded_image.h"

#include <cstdint>
#include <qpdf/Pipeline.hh>
#include <string>
#include <string_view>

namespace pdf::internal {

namespace {

// Not derived from std::exception, so the caller can tell a full buffer from a failed read.
struct Enough {};

// Keeps the first header_bytes of what passes, then stops the reading.
class HeadSink final : public Pipeline {
public:
    explicit HeadSink(std::string& out) : Pipeline("head", nullptr), out_(out) {}
    void write(unsigned char const* data, size_t len) override {
        // The subtraction cannot wrap, since a full buffer throws at once: with 60,000 bytes held
        // and 10,000 coming, 5,536 are kept.
        out_.append(reinterpret_cast<const char*>(data), std::min(len, encoded_header_bytes - out_.size()));
        if (out_.size() >= encoded_header_bytes) {
            throw Enough{};
        }
    }
    void finish() override {}

private:
    std::string& out_;
};

// Big-endian, at most 4 bytes; the caller must have checked that they lie within `d`.
std::uint32_t be(std::string_view d, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v = (v << 8) | static_cast<unsigned char>(d[at + i]);
    }
    return v;
}

// The frame size of a JPEG stream: its first start-of-frame marker's lines and samples per line.
std::optional<double> jpeg_pixels(std::string_view d) {
    std::size_t at = 2;
    if (d.size() < 4 || be(d, 0, 2) != 0xFFD8) {
        return std::nullopt;
    }
    while (at + 4 <= d.size()) {
        if (static_cast<unsigned char>(d[at]) != 0xFF) {
            return std::nullopt;
        }
        const unsigned marker = static_cast<unsigned char>(d[at + 1]);
        if (marker == 0xFF) {
            ++at; // fill bytes
            continue;
        }
        const std::uint32_t length = be(d, at + 2, 2);
        // C4, C8 and CC lie in the range of the frame markers but start other segments.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > d.size()) {
                return std::nullopt;
            }
            return double(be(d, at + 5, 2)) * double(be(d, at + 7, 2));
        }
        // After DA comes entropy-coded data, which cannot be walked by lengths.
        if (marker == 0xDA || length < 2) {
            return std::nullopt;
        }
        // The length counts its own two bytes but not the marker's: from 2, a length of 16 leads
        // to 20.
        at += 2 + length;
    }
    return std::nullopt;
}

// The image size of a JPEG 2000 stream (a codestream, or one in a JP2 file): the reference grid of its SIZ
// marker less its offset, and the JP2 header's size, whichever is larger.
std::optional<double> jpx_pixels(std::string_view d) {
    std::optional<double> pixels;
    const auto larger = [&](double p) { pixels = pixels ? std::max(*pixels, p) : p; };
    if (const std::size_t siz = d.find("\xFF\x4F\xFF\x51");
        siz != std::string_view::npos && siz + 24 <= d.size()) {
        const double x = be(d, siz + 8, 4), y = be(d, siz + 12, 4), x0 = be(d, siz + 16, 4),
                     y0 = be(d, siz + 20, 4);
        // Each side is held at 0, or two negative differences would multiply to a positive size.
        larger(std::max(0.0, x - x0) * std::max(0.0, y - y0));
    }
    if (const std::size_t ihdr = d.find("ihdr"); ihdr != std::string_view::npos && ihdr + 12 <= d.size()) {
        larger(double(be(d, ihdr + 4, 4)) * double(be(d, ihdr + 8, 4)));
    }
    return pixels;
}

// The page size of a JBIG2 stream (embedded: no file header), from its page information segments.
std::optional<double> jbig2_pixels(std::string_view d) {
    std::optional<double> pixels;
    std::size_t at = 0;
    while (at + 6 <= d.size()) {
        const std::uint32_t number = be(d, at, 4);
        const unsigned flags = static_cast<unsigned char>(d[at + 4]);
        at += 5;
        const unsigned first = static_cast<unsigned char>(d[at]);
        std::uint64_t referred = first >> 5;
        if (referred == 7) {
            if (at + 4 > d.size()) {
                break;
            }
            referred = be(d, at, 4) & 0x1FFFFFFF;
            // The long form has a 4-byte count, then one bit per referred segment plus one,
            // rounded up to bytes: 8 segments take 2.
            at += 4 + (referred + 8) / 8;
        } else {
            at += 1;
        }
        const int ref_size = number <= 256 ? 1 : number <= 65536 ? 2 : 4;
        // Segment 300 referring to 3 others skips 3 * 2 bytes, then 1 or 4 for the page number.
        at += referred * ref_size + ((flags & 0x40) ? 4 : 1);
        if (at + 4 > d.size()) {
            break;
        }
        const std::uint32_t length = be(d, at, 4);
        at += 4;
        if ((flags & 0x3F) == 48 && at + 8 <= d.size()) {
            const double p = double(be(d, at, 4)) * double(be(d, at + 4, 4));
            pixels = pixels ? std::max(*pixels, p) : p;
        }
        // An unknown length hides where the next segment starts; a size already found stands.
        if (length == 0xFFFFFFFF) {
            break;
        }
        at += length;
    }
    return pixels;
}

} // namespace

std::optional<double> encoded_pixels(QPDFObjectHandle image) {
    QPDFObjectHandle filter = image.getDict().getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1) {
        filter = filter.getArrayItem(0);
    }
    if (!filter.isName()) {
        return std::nullopt;
    }
    const std::string name = filter.getName();
    if (name != "/DCTDecode" && name != "/JPXDecode" && name != "/JBIG2Decode") {
        return std::nullopt;
    }
    std::string head;
    HeadSink sink(head);
    try {
        // qpdf_dl_none leaves the image filter's encoding in place, which the parsers need.
        image.pipeStreamData(&sink, 0, qpdf_dl_none);
    } catch (const Enough&) {
        // the header is in
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return encoded_pixels(name, head);
}

// A head cut short is allowed: the parser stops at the cut.
std::optional<double> encoded_pixels(std::string_view filter, std::string_view head) {
    if (filter == "/DCTDecode" || filter == "/DCT") {
        return jpeg_pixels(head);
    }
    if (filter == "/JPXDecode") {
        return jpx_pixels(head);
    }
    if (filter == "/JBIG2Decode") {
        return jbig2_pixels(head);
    }
    return std::nullopt;
}

} // namespace pdf::internal
