// Data deflated without parameters, as nearly every writer stores object streams, inflated whole in one
// call: qpdf's decoding passes it through its pipeline a piece at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

struct libdeflate_decompressor;

namespace pdf::internal {

class WholeInflater {
public:
    WholeInflater();
    ~WholeInflater();
    WholeInflater(const WholeInflater&) = delete;
    WholeInflater& operator=(const WholeInflater&) = delete;

    // The zlib data `raw` inflated, followed by a line end, as decode_content gives a stream of it: valid up
    // to the next call. None where it does not inflate whole within `most` bytes, or anything but blanks
    // follows the deflated data (for qpdf's decoding to tell what it is: qpdf warns of that).
    std::optional<std::string_view> inflate(std::string_view raw, std::size_t most);

private:
    struct Free {
        void operator()(libdeflate_decompressor* d) const;
    };
    std::unique_ptr<libdeflate_decompressor, Free> inflater_;
    std::unique_ptr<char[]> room_; // kept from call to call
    std::size_t room_size_ = 0;
};

} // namespace pdf::internal
