#include "pdf/internal/read_watch.h"

#include "pdf/internal/file_source.h"

#include <cerrno>
#include <limits>
#include <utility>

namespace pdf::internal {

// Each line of a repair costs a search for its end and a block or two: at most two blocks for each two
// bytes of the file (a line is at least a byte and its end), and the objects the open then reads. The
// fixed part lets a small file be read through many times over.
ReadWatch::ReadWatch(std::uintmax_t size, const std::atomic<bool>* stop)
    : bound_(2 * static_cast<std::uint64_t>(size) + (std::uint64_t(1) << 18)), stop_(stop) {}

std::int64_t ReadWatch::take(std::uint64_t blocks) {
    if (!armed_) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (stopped_ == Stop::none) {
        if (stop_ && stop_->load(std::memory_order_relaxed)) {
            stopped_ = Stop::asked;
        } else {
            blocks_ += blocks;
            if (blocks_ > bound_) {
                stopped_ = Stop::too_long;
            } else if (notice_ && blocks_ > bound_ / 8) {
                std::function<void()> notice;
                notice.swap(notice_);
                notice();
            }
        }
    }
    if (stopped_ != Stop::none) {
        throw ReadStopped();
    }
    return check_every;
}

void ReadWatch::note_read_failure(int error) {
    int none = 0;
    read_failure_.compare_exchange_strong(none, error != 0 ? error : EIO, std::memory_order_relaxed);
}

void process_watched(QPDF& qpdf, const std::string& path, const char* bytes, std::size_t size,
                     const std::string& password, const std::shared_ptr<ReadWatch>& watch, std::string tail,
                     bool tail_once) {
    const std::shared_ptr<InputSource> source = file_source(path, bytes, size, std::move(tail), watch);
    qpdf.processInputSource(source, password.c_str());
    if (tail_once) {
        drop_tail(*source);
    }
}

} // namespace pdf::internal
