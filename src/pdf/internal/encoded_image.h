// What the encoded data of an image stream says of its size, read before anything decodes it.
#pragma once

#include <optional>
#include <qpdf/QPDFObjectHandle.hh>

namespace pdf::internal {

// The pixels (width times height) that the data of image stream `image` decodes to by the header of its
// JPEG (DCTDecode), JPEG 2000 (JPXDecode) or JBIG2 (JBIG2Decode) data: their decoders make an image of
// the size their header gives, whatever the stream's /Width and /Height say. None for another filter, a
// filter that comes after another, and a header that cannot be read.
std::optional<double> encoded_pixels(QPDFObjectHandle image);

} // namespace pdf::internal
