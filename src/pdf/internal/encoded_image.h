// What the encoded data of an image stream says of its size, read before anything decodes it.
#pragma once

#include <cstddef>
#include <optional>
#include <qpdf/QPDFObjectHandle.hh>
#include <string_view>

namespace pdf::internal {

// The pixels (width times height) that the data of image stream `image` decodes to by the header of its
// JPEG (DCTDecode), JPEG 2000 (JPXDecode) or JBIG2 (JBIG2Decode) data: their decoders make an image of
// the size their header gives, whatever the stream's /Width and /Height say. None for another filter, a
// filter that comes after another, and a header that cannot be read.
std::optional<double> encoded_pixels(QPDFObjectHandle image);

// The headers sit at the start of the data: this much of it is read, however large the image.
inline constexpr std::size_t encoded_header_bytes = 64 * 1024;

// The same from the first bytes `head` of the data (up to encoded_header_bytes), encoded with the filter
// `filter` (its name, or the abbreviation an inline image uses: /DCT).
std::optional<double> encoded_pixels(std::string_view filter, std::string_view head);

} // namespace pdf::internal
