// Writing images as PDF image XObjects.
#pragma once

#include "pdf/internal/image_reader.h"
#include "pdf/internal/object_sink.h"

namespace pdf {

// Writes `image` as an image XObject (and its soft mask, when it has one) through `sink` and returns the
// image's object number. JPEG data goes out unchanged as DCTDecode, everything else Flate-compressed.
// Fails only when the sink does (write_failed).
Result<int> write_image(ObjectSink& sink, const ImageData& image);

} // namespace pdf
