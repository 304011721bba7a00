/*
 * Inflates zlib data with libdeflate into a buffer that doubles until the result fits. The
 * decompressor is made at the first call, and both it and the buffer stay with the object, so
 * calls on one object must not overlap.
 */
#include "pdf/internal/whole_inflater.h"

#include <algorithm>
#include <libdeflate.h>
#include <string>

namespace pdf::internal {

WholeInflater::WholeInflater() = default;
WholeInflater::~WholeInflater() = default;

void WholeInflater::Free::operator()(libdeflate_decompressor* d) const {
    libdeflate_free_decompressor(d);
}

std::optional<std::string_view> WholeInflater::inflate(std::string_view raw, std::size_t most) {
    if (!inflater_) {
        inflater_.reset(libdeflate_alloc_decompressor());
        if (!inflater_) {
            return std::nullopt;
        }
    }
    const auto* in = reinterpret_cast<const unsigned char*>(raw.data());
    // Each retry inflates from the beginning again. The first room is at least 64 KiB: 1000 bytes
    // of input get 65536, 20000 get 160000.
    for (std::size_t room = std::max<std::size_t>(raw.size() * 8, std::size_t(1) << 16);; room *= 2) {
        if (room > most) {
            return std::nullopt;
        }
        // With room for the line end after the data.
        if (room_size_ < room + 1) {
            // Nothing of the old buffer is needed, so it is replaced without copying or clearing.
            room_ = std::make_unique_for_overwrite<char[]>(room + 1);
            room_size_ = room + 1;
        }
        std::size_t used = 0, made = 0;
        const libdeflate_result r =
            libdeflate_zlib_decompress_ex(inflater_.get(), in, raw.size(), room_.get(), room, &used, &made);
        if (r == LIBDEFLATE_INSUFFICIENT_SPACE) {
            continue;
        }
        // qpdf's decoding takes a line end after the data, and warns of anything else there.
        if (r != LIBDEFLATE_SUCCESS || raw.find_first_not_of(" \t\r\n\f", used) != std::string_view::npos) {
            return std::nullopt;
        }
        // `made` is at most `room`, so this stays within the extra byte.
        room_[made] = '\n';
        return std::string_view(room_.get(), made + 1);
    }
}

} // namespace pdf::internal
