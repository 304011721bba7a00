#include "pdf/internal/read_watch.h"

#include "pdf/internal/file_source.h"

#include <cerrno>
#include <exception>
#include <limits>
#include <qpdf/QPDFExc.hh>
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

bool process_watched(std::unique_ptr<QPDF>& qpdf, const SourceFile& file, const char* bytes, std::size_t size,
                     const std::string& password, const std::shared_ptr<ReadWatch>& watch, std::string tail,
                     bool tail_once) {
    const bool tailed = !tail.empty();
    std::exception_ptr refused;
    try {
        const std::shared_ptr<InputSource> source = file_source(file, bytes, size, std::move(tail), watch);
        qpdf->processInputSource(source, password.c_str());
        if (tail_once) {
            drop_tail(*source);
        }
        return false;
    } catch (QPDFExc& e) {
        if (e.getErrorCode() != qpdf_e_password || tailed) {
            throw;
        }
        refused = std::current_exception();
    }
    // qpdf takes the password for the key itself and checks it against nothing; a key of 32 bytes serves
    // every method, and decrypts nothing here but what the file filter covers.
    auto keyless = std::make_unique<QPDF>();
    keyless->setSuppressWarnings(true);
    keyless->setPasswordIsHexKey(true);
    keyless->processInputSource(file_source(file, bytes, size, {}, watch), std::string(64, '0').c_str());
    int revision = 0;
    int permissions = 0;
    int version = 0;
    QPDF::encryption_method_e streams = QPDF::e_unknown;
    QPDF::encryption_method_e strings = QPDF::e_unknown;
    QPDF::encryption_method_e files = QPDF::e_unknown;
    if (!keyless->isEncrypted(revision, permissions, version, streams, strings, files) ||
        streams != QPDF::e_none || strings != QPDF::e_none) {
        std::rethrow_exception(refused);
    }
    qpdf = std::move(keyless);
    return true;
}

} // namespace pdf::internal
