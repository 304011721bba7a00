#include "pdf/internal/file_source.h"

#include "pdf/internal/read_watch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QUtil.hh>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pdf::internal {

namespace {

constexpr qpdf_offset_t no_limit = std::numeric_limits<qpdf_offset_t>::max();

bool is_eol(char c) {
    return c == '\n' || c == '\r';
}

// White space other than a line end, as qpdf's tokenizer skips it between tokens.
bool is_blank(char c) {
    return c == '\0' || c == ' ' || c == '\t' || c == '\f';
}

// The first CR or LF from `p` on, `end` when none comes before it. A line of a cross-reference table is 20
// bytes: they are looked at eight at a time, each word's bytes that are CR or LF marked at once (the lowest
// mark is exact, which is all that is asked).
[[gnu::always_inline]] inline const char* find_eol(const char* p, const char* end) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    const auto zero_bytes = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t marks = zero_bytes(word ^ (ones * '\n')) | zero_bytes(word ^ (ones * '\r'));
            if (marks != 0) {
                return p + std::countr_zero(marks) / 8;
            }
            p += 8;
        }
    }
    while (p != end && !is_eol(*p)) {
        ++p;
    }
    return p;
}

[[gnu::always_inline]] inline const char* skip_eols(const char* p, const char* end) {
    while (p != end && is_eol(*p)) {
        ++p;
    }
    return p;
}

// The bytes qpdf reads (file_source.h). A read mostly falls within the run of bytes the last one read from
// (a window of the file, the bytes in memory, the tail) and is answered from it at once; the rest of the
// work, a window to fill or a move to the tail, is done apart.
class Source final : public InputSource {
public:
    // The file open as `fd`, or `size` bytes at `bytes` when `fd` is -1; with `tailed`, the first `size`
    // bytes followed by `tail`.
    Source(std::string name, int fd, const char* bytes, std::size_t size, bool tailed, std::string tail,
           std::shared_ptr<ReadWatch> watch)
        : name_(std::move(name)), fd_(fd), bytes_(bytes), size_(static_cast<qpdf_offset_t>(size)),
          limit_(tailed ? size_ : no_limit), tail_(std::move(tail)), buffer_rules_(fd < 0 && !tailed),
          watch_(std::move(watch)) {
        if (!watch_) {
            granted_ = credit_ = std::numeric_limits<std::int64_t>::max();
        }
        if (fd_ < 0 && size_ > 0) {
            span_ = {bytes_, 0, size_};
        }
    }
    ~Source() override {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // The tail let go: the source ends where the file's bytes do.
    void drop_tail() {
        if (span_.data == tail_.data() && !tail_.empty()) {
            span_ = {};
        }
        std::string().swap(tail_);
    }

    std::string const& getName() const override { return name_; }
    qpdf_offset_t tell() override { return at_; }
    void rewind() override {
        rebuild_ = Rebuild::none;
        at_ = 0;
    }

    void seek(qpdf_offset_t offset, int whence) override {
        if (rebuild_ == Rebuild::found) {
            rebuild_ = whence == SEEK_SET && offset == found_from_ ? Rebuild::back : Rebuild::none;
        }
        if (whence == SEEK_SET && offset >= 0) {
            at_ = offset;
            return;
        }
        seek_elsewhere(offset, whence);
    }

    size_t read(char* buffer, size_t length) override {
        if (rebuild_ == Rebuild::found) {
            rebuild_ = Rebuild::none;
        }
        charge(static_cast<std::int64_t>(length / 128 + (length % 128 != 0)));
        if (at_ >= span_.at && at_ < span_.end && static_cast<std::uint64_t>(span_.end - at_) >= length) {
            last_offset = at_;
            std::memcpy(buffer, span_.data + (at_ - span_.at), length);
            at_ += static_cast<qpdf_offset_t>(length);
            return length;
        }
        return read_across(buffer, length);
    }

    void unreadCh(char) override {
        if (rebuild_ == Rebuild::found) {
            rebuild_ = Rebuild::none;
        }
        if (at_ > 0) {
            --at_;
        }
    }

    // Past the next end of line and any that follow it; where the first of them lies (where the source
    // ends when no line ends before it).
    //
    // qpdf rebuilds a cross-reference by taking each line from its start: it reads the line's first token,
    // which may lie lines further on, and takes it only when it lies on that line. A line of blanks is never
    // taken, but the token read from it is the next one in the file: a run of blank lines was read again
    // for every line in it. While a rebuild goes, the lines of blanks after the next line end are passed
    // over at once: qpdf takes the same tokens at the same offsets, from the start of the first line that
    // holds more than blanks.
    qpdf_offset_t findAndSkipNextEOL() override {
        const bool rebuilding = rebuild_ == Rebuild::back && at_ == found_to_;
        found_from_ = at_;
        const qpdf_offset_t eol = find_next_eol();
        if (rebuilding) {
            at_ = past_blank_lines(at_);
        }
        found_to_ = at_;
        rebuild_ = Rebuild::found;
        return eol;
    }

private:
    static constexpr std::size_t window_size = std::size_t(64) << 10;
    static constexpr std::size_t window_count = 4;

    // The source's bytes from `at` to `end` lie at `data` on: empty at the source's end.
    struct Span {
        const char* data = nullptr;
        qpdf_offset_t at = 0, end = 0;
    };

    struct Window {
        std::unique_ptr<char[]> data;
        qpdf_offset_t at = -1;
        size_t length = 0;
        std::uint64_t used = 0;
    };

    // qpdf's steps in a rebuild of the cross-reference: a search for the next line (found), a seek back to
    // where it began (back), then the search from the line it found.
    enum class Rebuild { none, found, back };

    qpdf_offset_t find_next_eol() {
        charge(1);
        if (at_ >= span_.at && at_ < span_.end) {
            const char* const end = span_.data + (span_.end - span_.at);
            const char* const eol = find_eol(span_.data + (at_ - span_.at), end);
            const char* const next = eol == end ? end : skip_eols(eol + 1, end);
            if (next != end) {
                at_ = span_.at + (next - span_.data);
                return span_.at + (eol - span_.data);
            }
        }
        return find_across();
    }

    // From the line that starts at `line`, past each line of blanks alone that ends: the start of the first
    // line that holds more, or that the source ends within. Each line passed counts as a search.
    qpdf_offset_t past_blank_lines(qpdf_offset_t line) {
        qpdf_offset_t at = line;
        for (;;) {
            const Span& s = span(at);
            if (s.at == s.end) {
                return line;
            }
            const char* const end = s.data + (s.end - s.at);
            const char* p = s.data + (at - s.at);
            while (p != end && is_blank(*p)) {
                ++p;
            }
            at = s.at + (p - s.data);
            if (p == end) {
                continue;
            }
            if (!is_eol(*p)) {
                return line;
            }
            charge(1);
            at = line = past_eols(at + 1);
        }
    }

    // Past the line ends from `at` on.
    qpdf_offset_t past_eols(qpdf_offset_t at) {
        for (;;) {
            const Span& s = span(at);
            const char* const stop = s.data + (s.end - s.at);
            const char* const next = skip_eols(s.data + (at - s.at), stop);
            at = s.at + (next - s.data);
            if (s.at == s.end || next != stop) {
                return at;
            }
        }
    }

    // Counts `blocks` on the watch, which is asked only when the blocks it granted are used up.
    void charge(std::int64_t blocks) {
        credit_ -= blocks;
        if (credit_ <= 0) [[unlikely]] {
            settle();
        }
    }

    void settle() {
        const std::int64_t used = granted_ - credit_;
        granted_ = credit_ = 0; // a throw leaves the next read to ask again, and to be refused
        if (failure_ != 0) {
            throw_read_failure();
        }
        if (!watch_) {
            granted_ = credit_ = std::numeric_limits<std::int64_t>::max();
            return;
        }
        granted_ = credit_ = watch_->take(static_cast<std::uint64_t>(used));
    }

    void seek_elsewhere(qpdf_offset_t offset, int whence) {
        if (buffer_rules_) {
            // As qpdf's buffer reader: the offset is taken, and refused after.
            at_ = offset + (whence == SEEK_END ? size_ : whence == SEEK_CUR ? at_ : 0);
            if (whence != SEEK_SET && whence != SEEK_END && whence != SEEK_CUR) {
                throw std::logic_error("INTERNAL ERROR: invalid argument to BufferInputSource::seek");
            }
            if (at_ < 0) {
                throw std::runtime_error(name_ + ": seek before beginning of buffer");
            }
            return;
        }
        qpdf_offset_t to = offset;
        if (whence == SEEK_CUR) {
            to += at_;
        } else if (whence == SEEK_END) {
            to += end();
        }
        if (to < 0) {
            throw std::runtime_error("seek to " + name_ + ", offset " + std::to_string(offset) + " (whence " +
                                     std::to_string(whence) + "): Invalid argument");
        }
        at_ = to;
    }

    // Where the source ends now.
    qpdf_offset_t end() {
        if (limit_ != no_limit) {
            return limit_ + static_cast<qpdf_offset_t>(tail_.size());
        }
        if (fd_ < 0) {
            return size_;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            fail(errno);
        }
        return st.st_size;
    }

    size_t read_across(char* buffer, size_t length) {
        if (buffer_rules_) {
            if (at_ < 0) {
                throw std::logic_error("INTERNAL ERROR: BufferInputSource offset < 0");
            }
            if (at_ >= size_) {
                last_offset = size_;
                return 0;
            }
            last_offset = at_;
            const auto n = std::min(static_cast<size_t>(size_ - at_), length);
            std::memcpy(buffer, bytes_ + at_, n);
            at_ += static_cast<qpdf_offset_t>(n);
            return n;
        }
        last_offset = at_;
        size_t done = 0;
        while (done < length) {
            if (fd_ >= 0 && at_ < limit_ && length - done >= window_size) {
                // A stream's data: read straight into place, past the windows.
                const auto wanted = static_cast<size_t>(
                    std::min<qpdf_offset_t>(static_cast<qpdf_offset_t>(length - done), limit_ - at_));
                const size_t n = read_file(buffer + done, wanted, at_);
                done += n;
                at_ += static_cast<qpdf_offset_t>(n);
                if (n < wanted) {
                    break; // the file ends here
                }
                continue;
            }
            const Span& s = span(at_);
            if (s.at == s.end) {
                break;
            }
            const size_t n = std::min(static_cast<size_t>(s.end - at_), length - done);
            std::memcpy(buffer + done, s.data + (at_ - s.at), n);
            done += n;
            at_ += static_cast<qpdf_offset_t>(n);
        }
        if (done == 0 && length > 0) {
            // As qpdf's file reader: a read that finds nothing leaves the source at its end.
            last_offset = at_ = end();
        }
        return done;
    }

    qpdf_offset_t find_across() {
        if (buffer_rules_) {
            if (at_ < 0) {
                throw std::logic_error("INTERNAL ERROR: BufferInputSource offset < 0");
            }
            if (at_ >= size_) {
                last_offset = at_ = size_;
                return size_;
            }
            const char* const end = bytes_ + size_;
            const char* const eol = find_eol(bytes_ + at_, end);
            if (eol == end) {
                at_ = size_;
                return size_;
            }
            at_ = skip_eols(eol + 1, end) - bytes_;
            return eol - bytes_;
        }
        for (;;) {
            const Span& s = span(at_);
            if (s.at == s.end) {
                last_offset = at_ = end();
                return at_;
            }
            const char* const end = s.data + (s.end - s.at);
            const char* const eol = find_eol(s.data + (at_ - s.at), end);
            if (eol == end) {
                at_ = s.end;
                continue;
            }
            const qpdf_offset_t found = s.at + (eol - s.data);
            at_ = past_eols(found + 1);
            return found;
        }
    }

    // The run of the source's bytes that holds `offset`, as span_, read into a window first when the
    // file's bytes at `offset` are not in one yet; empty where the source ends.
    const Span& span(qpdf_offset_t offset) {
        if (offset >= span_.at && offset < span_.end) {
            return span_;
        }
        if (offset >= limit_) {
            const qpdf_offset_t in_tail = offset - limit_;
            if (in_tail < static_cast<qpdf_offset_t>(tail_.size())) {
                span_ = {tail_.data(), limit_, limit_ + static_cast<qpdf_offset_t>(tail_.size())};
            } else {
                span_ = {nullptr, offset, offset};
            }
            return span_;
        }
        if (fd_ < 0) {
            span_ = offset < size_ ? Span{bytes_, 0, size_} : Span{nullptr, offset, offset};
            return span_;
        }
        const Window& w = window(offset - offset % static_cast<qpdf_offset_t>(window_size));
        const qpdf_offset_t end = std::min(w.at + static_cast<qpdf_offset_t>(w.length), limit_);
        span_ = offset < end ? Span{w.data.get(), w.at, end} : Span{nullptr, offset, offset};
        return span_;
    }

    // The window of the file from `start`, filled when none holds it yet.
    const Window& window(qpdf_offset_t start) {
        if (current_) {
            current_->used = ++clock_; // its bytes were read until now
        }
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
            span_ = {};
            w->length = read_file(w->data.get(), window_size, start);
            w->at = start;
        }
        w->used = ++clock_;
        current_ = w;
        return *w;
    }

    // Up to `length` bytes of the file from `offset`, fewer only where it ends.
    // Reading the disk costs far more than asking the watch: a stop is looked at before each read of it,
    // so that none goes to the disk once the flag is raised, however slow the disk.
    size_t read_file(char* into, size_t length, qpdf_offset_t offset) {
        if (watch_ || failure_ != 0) {
            settle();
        }
        const ssize_t n = read_at(fd_, into, length, offset);
        if (n < 0) {
            fail(errno);
        }
        return static_cast<size_t>(n);
    }

    // A read of the file failed with `error`. qpdf takes what it cannot read for damage: it reads a null
    // object, or rebuilds the cross-reference from what it can read. The failure is noted on the watch,
    // and every read from now on fails as this one did, before it answers from the bytes held or goes to
    // the disk, so that nothing qpdf goes on to make of the file rests on it.
    [[noreturn]] void fail(int error) {
        failure_ = error != 0 ? error : EIO;
        if (watch_) {
            watch_->note_read_failure(failure_);
        }
        granted_ = credit_ = 0;
        throw_read_failure();
    }

    [[noreturn]] void throw_read_failure() const {
        throw QPDFExc(qpdf_e_system, name_, "", last_offset, std::string("read: ") + std::strerror(failure_));
    }

    std::string name_;
    int fd_;
    const char* bytes_;
    qpdf_offset_t size_;
    qpdf_offset_t limit_; // where the tail begins
    std::string tail_;
    bool buffer_rules_;
    std::shared_ptr<ReadWatch> watch_;
    std::int64_t granted_ = 0, credit_ = 0;
    int failure_ = 0; // the error of the read that failed, 0 while none has
    qpdf_offset_t at_ = 0;
    Span span_;
    std::array<Window, window_count> windows_;
    Window* current_ = nullptr;
    std::uint64_t clock_ = 0;
    Rebuild rebuild_ = Rebuild::none;
    qpdf_offset_t found_from_ = -1, found_to_ = -1; // where the last search for a line began and ended
};

int open_file(const SourceFile& file) {
    const int fd = file.open_descriptor();
    if (fd < 0) {
        QUtil::throw_system_error("open " + file.path());
    }
    return fd;
}

} // namespace

int SourceFile::open_descriptor() const {
    if (file_.is_open()) {
        return ::fcntl(file_.descriptor(), F_DUPFD_CLOEXEC, 0);
    }
    return ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

FileStamp SourceFile::stamp() const {
    return file_.is_open() ? descriptor_stamp(file_.descriptor()) : file_stamp(path_);
}

SourceDescriptor::~SourceDescriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void SourceDescriptor::open(const SourceFile& file) {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = file.open_descriptor();
}

std::size_t SourceDescriptor::size() const {
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

std::size_t SourceDescriptor::read(char* into, std::size_t length, std::int64_t offset) const {
    const ssize_t n = fd_ >= 0 ? read_at(fd_, into, length, offset) : -1;
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::shared_ptr<InputSource> file_source(const SourceFile& file, const char* bytes, std::size_t size,
                                         std::string tail, std::shared_ptr<ReadWatch> watch) {
    const bool tailed = !tail.empty();
    const int fd = bytes ? -1 : open_file(file);
    return std::make_shared<Source>(file.path(), fd, bytes, size, tailed, std::move(tail), std::move(watch));
}

void drop_tail(InputSource& source) {
    if (auto* ours = dynamic_cast<Source*>(&source)) {
        ours->drop_tail();
    }
}

std::shared_ptr<InputSource> windowed_file_source(const std::string& path) {
    return file_source(path, nullptr, 0);
}

bool header_at_start(std::string_view head) {
    if (!head.starts_with("%PDF-")) {
        return false;
    }
    const auto digit = [&](std::size_t at) { return at < head.size() && head[at] >= '0' && head[at] <= '9'; };
    std::size_t at = 5;
    if (!digit(at)) {
        return false;
    }
    while (digit(at)) {
        ++at;
    }
    return at < head.size() && head[at] == '.' && digit(at + 1);
}

ssize_t read_at(int fd, char* into, std::size_t length, std::int64_t offset) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, into + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

} // namespace pdf::internal
