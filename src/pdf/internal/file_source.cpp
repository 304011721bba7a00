#include "pdf/internal/file_source.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QUtil.hh>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pdf::internal {

namespace {

class WindowedFileSource final : public InputSource {
public:
    explicit WindowedFileSource(const std::string& path) : name_(path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            QUtil::throw_system_error("open " + path);
        }
    }
    ~WindowedFileSource() override { ::close(fd_); }
    WindowedFileSource(const WindowedFileSource&) = delete;
    WindowedFileSource& operator=(const WindowedFileSource&) = delete;

    std::string const& getName() const override { return name_; }
    qpdf_offset_t tell() override { return at_; }
    void rewind() override { at_ = 0; }

    void seek(qpdf_offset_t offset, int whence) override {
        qpdf_offset_t to = offset;
        if (whence == SEEK_CUR) {
            to += at_;
        } else if (whence == SEEK_END) {
            struct stat st {};
            if (::fstat(fd_, &st) != 0) {
                QUtil::throw_system_error("seek to the end of " + name_);
            }
            to += st.st_size;
        }
        if (to < 0) {
            throw std::runtime_error("seek to " + name_ + ", offset " + std::to_string(offset) + " (whence " +
                                     std::to_string(whence) + "): Invalid argument");
        }
        at_ = to;
    }

    size_t read(char* buffer, size_t length) override {
        last_offset = at_;
        size_t done = 0;
        while (done < length) {
            if (length - done >= window_size) {
                // A stream's data: read straight into place, past the windows.
                const ssize_t n = read_at(buffer + done, length - done, at_);
                if (n <= 0) {
                    break;
                }
                done += static_cast<size_t>(n);
                at_ += n;
                continue;
            }
            const auto [bytes, available] = bytes_at(at_);
            if (available == 0) {
                break;
            }
            const size_t n = std::min(available, length - done);
            std::memcpy(buffer + done, bytes, n);
            done += n;
            at_ += static_cast<qpdf_offset_t>(n);
        }
        return done;
    }

    void unreadCh(char) override {
        if (at_ > 0) {
            --at_;
        }
    }

    // Past the next end of line and any that follow it; where the first of them lies (where the file ends
    // when no line ends before it).
    qpdf_offset_t findAndSkipNextEOL() override {
        for (;;) {
            const auto [bytes, available] = bytes_at(at_);
            if (available == 0) {
                last_offset = at_;
                return at_;
            }
            const char* const end = bytes + available;
            const char* const eol = std::find_if(bytes, end, [](char c) { return c == '\r' || c == '\n'; });
            if (eol == end) {
                at_ += static_cast<qpdf_offset_t>(available);
                continue;
            }
            const qpdf_offset_t found = at_ + (eol - bytes);
            at_ = found + 1;
            for (;;) {
                const auto [more, left] = bytes_at(at_);
                const char* const stop =
                    std::find_if(more, more + left, [](char c) { return c != '\r' && c != '\n'; });
                at_ += stop - more;
                if (left == 0 || stop != more + left) {
                    return found;
                }
            }
        }
    }

private:
    static constexpr size_t window_size = size_t(64) << 10;
    static constexpr size_t window_count = 4;

    struct Window {
        std::unique_ptr<char[]> data;
        qpdf_offset_t at = -1;
        size_t length = 0;
        std::uint64_t used = 0;
    };

    // Up to `length` bytes from `offset`, fewer only where the file ends; -1 when it cannot be read.
    ssize_t read_at(char* into, size_t length, qpdf_offset_t offset) {
        size_t done = 0;
        while (done < length) {
            const ssize_t n = ::pread(fd_, into + done, length - done, offset + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                if (done > 0) {
                    break;
                }
                throw QPDFExc(qpdf_e_system, name_, "", last_offset,
                              "read " + std::to_string(length) + " bytes: " + std::strerror(errno));
            }
            if (n == 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(done);
    }

    // The bytes from `offset` to the end of the window that holds them, filled when none does yet: none
    // past the file's end.
    std::pair<const char*, size_t> bytes_at(qpdf_offset_t offset) {
        const qpdf_offset_t start = offset - offset % static_cast<qpdf_offset_t>(window_size);
        Window* w = nullptr;
        for (Window& candidate : windows_) {
            if (candidate.at == start) {
                w = &candidate;
                break;
            }
        }
        if (!w) {
            w = &*std::min_element(windows_.begin(), windows_.end(),
                                   [](const Window& a, const Window& b) { return a.used < b.used; });
            if (!w->data) {
                w->data = std::make_unique_for_overwrite<char[]>(window_size);
            }
            w->at = -1;
            w->length = static_cast<size_t>(read_at(w->data.get(), window_size, start));
            w->at = start;
        }
        w->used = ++clock_;
        const auto from = static_cast<size_t>(offset - start);
        if (from >= w->length) {
            return {nullptr, 0};
        }
        return {w->data.get() + from, w->length - from};
    }

    std::string name_;
    int fd_ = -1;
    qpdf_offset_t at_ = 0;
    std::array<Window, window_count> windows_;
    std::uint64_t clock_ = 0;
};

class TailedSource final : public InputSource {
public:
    TailedSource(std::shared_ptr<InputSource> source, qpdf_offset_t size, std::string tail)
        : source_(std::move(source)), size_(size), tail_(std::move(tail)) {}

    std::string const& getName() const override { return source_->getName(); }
    qpdf_offset_t tell() override { return at_; }
    void rewind() override { at_ = 0; }

    void seek(qpdf_offset_t offset, int whence) override {
        const qpdf_offset_t to =
            offset + (whence == SEEK_CUR   ? at_
                      : whence == SEEK_END ? size_ + static_cast<qpdf_offset_t>(tail_.size())
                                           : 0);
        if (to < 0) {
            throw std::runtime_error("seek to " + getName() + ", offset " + std::to_string(offset) +
                                     " (whence " + std::to_string(whence) + "): Invalid argument");
        }
        at_ = to;
    }

    size_t read(char* buffer, size_t length) override {
        last_offset = at_;
        size_t done = 0;
        if (at_ < size_) {
            source_->seek(at_, SEEK_SET);
            const auto wanted = static_cast<size_t>(std::min<qpdf_offset_t>(size_ - at_, length));
            const size_t n = source_->read(buffer, wanted);
            done += n;
            at_ += static_cast<qpdf_offset_t>(n);
            if (n < wanted) {
                return done;
            }
        }
        const qpdf_offset_t in_tail = at_ - size_;
        if (done < length && in_tail < static_cast<qpdf_offset_t>(tail_.size())) {
            const size_t n = std::min(length - done, tail_.size() - static_cast<size_t>(in_tail));
            std::memcpy(buffer + done, tail_.data() + in_tail, n);
            done += n;
            at_ += static_cast<qpdf_offset_t>(n);
        }
        return done;
    }

    void unreadCh(char) override {
        if (at_ > 0) {
            --at_;
        }
    }

    // As the windowed source's: past the next end of line and those that follow it.
    qpdf_offset_t findAndSkipNextEOL() override {
        const auto eol = [](char c) { return c == '\r' || c == '\n'; };
        std::array<char, 256> block{};
        qpdf_offset_t found = -1;
        for (;;) {
            const qpdf_offset_t start = at_;
            const size_t n = read(block.data(), block.size());
            if (n == 0) {
                last_offset = at_;
                return found < 0 ? at_ : found;
            }
            const char* const end = block.data() + n;
            const char* p = block.data();
            if (found < 0) {
                p = std::find_if(p, end, eol);
                if (p == end) {
                    continue;
                }
                found = start + (p - block.data());
            }
            p = std::find_if_not(p, end, eol);
            if (p != end) {
                at_ = start + (p - block.data());
                return found;
            }
        }
    }

private:
    std::shared_ptr<InputSource> source_;
    qpdf_offset_t size_;
    std::string tail_;
    qpdf_offset_t at_ = 0;
};

} // namespace

std::shared_ptr<InputSource> with_tail(std::shared_ptr<InputSource> source, qpdf_offset_t size,
                                       std::string tail) {
    return std::make_shared<TailedSource>(std::move(source), size, std::move(tail));
}

std::shared_ptr<InputSource> windowed_file_source(const std::string& path) {
    return std::make_shared<WindowedFileSource>(path);
}

FileStamp file_stamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return {};
    }
    return {static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

} // namespace pdf::internal
