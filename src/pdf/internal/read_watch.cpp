#include "pdf/internal/read_watch.h"

#include "pdf/internal/file_source.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <utility>

namespace pdf::internal {

namespace {

// qpdf's tokenizer reads a file in blocks of this size.
constexpr std::uint64_t block = 128;

// A source of qpdf's whose reads the watch counts, reading through `inner`.
class Watched final : public InputSource {
public:
    Watched(std::shared_ptr<ReadWatch> watch, std::shared_ptr<InputSource> inner)
        : watch_(std::move(watch)), inner_(std::move(inner)) {}

    size_t read(char* buffer, size_t length) override {
        watch_->count(length);
        const size_t n = inner_->read(buffer, length);
        last_offset = inner_->getLastOffset();
        return n;
    }
    // One search for a line end counts once, however the source reads on to find it.
    qpdf_offset_t findAndSkipNextEOL() override {
        watch_->count(1);
        return inner_->findAndSkipNextEOL();
    }
    std::string const& getName() const override { return inner_->getName(); }
    qpdf_offset_t tell() override { return inner_->tell(); }
    void seek(qpdf_offset_t offset, int whence) override { inner_->seek(offset, whence); }
    void rewind() override { inner_->rewind(); }
    void unreadCh(char ch) override { inner_->unreadCh(ch); }

private:
    std::shared_ptr<ReadWatch> watch_;
    std::shared_ptr<InputSource> inner_;
};

} // namespace

// Each line of a repair costs a search for its end and a block or two: at most two blocks for each two
// bytes of the file (a line is at least a byte and its end), and the objects the open then reads. The
// fixed part lets a small file be read through many times over.
ReadWatch::ReadWatch(std::uintmax_t size, const std::atomic<bool>* stop)
    : bound_(2 * static_cast<std::uint64_t>(size) + (std::uint64_t(1) << 18)), stop_(stop) {}

void ReadWatch::count(std::size_t bytes) {
    if (!armed_) {
        return;
    }
    if (stopped_ == Stop::none) {
        if (stop_ && stop_->load(std::memory_order_relaxed)) {
            stopped_ = Stop::asked;
        } else {
            blocks_ += (bytes + block - 1) / block;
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
}

void process_watched(QPDF& qpdf, const std::string& path, const char* bytes, std::size_t size,
                     const std::string& password, const std::shared_ptr<ReadWatch>& watch, std::string tail) {
    std::shared_ptr<InputSource> inner;
    if (bytes) {
        // The buffer object is the source's, its memory the caller's.
        inner = std::make_shared<BufferInputSource>(
            path, new Buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes)), size), true);
    } else {
        inner = windowed_file_source(path);
    }
    if (!tail.empty()) {
        inner = with_tail(std::move(inner), static_cast<qpdf_offset_t>(size), std::move(tail));
    }
    const auto source = std::make_shared<Watched>(watch, std::move(inner));
    qpdf.processInputSource(source, password.c_str());
}

} // namespace pdf::internal
