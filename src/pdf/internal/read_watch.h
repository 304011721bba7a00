// qpdf's reading of a file, watched: a read that the caller asks to stop, or a repair that runs past the
// work a file of its size can need, ends within a few hundred blocks read (microseconds) instead of holding
// the caller for minutes.
//
// qpdf rebuilds a damaged cross-reference by reading the file line by line. For a line that holds no
// token it reads on to the next token, wherever that is: a file of many lines of a comment has it read the
// rest of the file again for every line, two minutes for 200 KB (runs of lines of blanks alone our source
// passes over at once, file_source.cpp). A sound repair reads each line a block or two at a time, so the
// bound below holds it with room to spare.
#pragma once

#include "pdf/internal/file_source.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <qpdf/QPDF.hh>
#include <string>

namespace pdf::internal {

class ReadWatch {
public:
    enum class Stop { none, asked, too_long };

    // A watch of the reading of a file of `size` bytes; `stop`, when given, is the caller's flag.
    ReadWatch(std::uintmax_t size, const std::atomic<bool>* stop);

    // Counts `blocks` more blocks read (a read of n bytes is n / 128 blocks rounded up, a search for a line
    // end one). Throws ReadStopped once the flag is raised or the bound passed, and on every call after
    // that, so that whatever qpdf makes of the first throw it gets no further in the file. Otherwise says
    // how many blocks may be read before the next call: a source counts its reads itself and calls this
    // only that often, so that the flag is looked at every few hundred blocks rather than on every read
    // (a stop still ends a read within microseconds), and the bound is passed by no more than that.
    std::int64_t take(std::uint64_t blocks);

    // The blocks a source may read between two calls to take.
    static constexpr std::int64_t check_every = 256;

    // The reads from now on are neither counted nor stopped.
    void disarm() { armed_ = false; }

    Stop stopped() const { return stopped_; }

    // Called once, on the reading thread, when the reading has taken an eighth of its bound: a repair
    // that takes long is under way.
    void when_long(std::function<void()> notice) { notice_ = std::move(notice); }

    // Notes that a read of the file failed with `error` (an errno value other than the file's end): what
    // qpdf made of the bytes it did not get (a null object, a rebuilt cross-reference) is no repair of a
    // damaged file. The first failure is kept, armed or not.
    void note_read_failure(int error);

    // The error of the first read that failed, 0 while none has.
    int read_failure() const { return read_failure_.load(std::memory_order_relaxed); }

private:
    std::uint64_t bound_;
    std::uint64_t blocks_ = 0;
    const std::atomic<bool>* stop_;
    std::function<void()> notice_;
    bool armed_ = true;
    Stop stopped_ = Stop::none;
    std::atomic<int> read_failure_ = 0;
};

// Disarms the watch it is given when it goes, however the open it guards ends: the reads after an open go
// unwatched.
class WatchDisarm {
public:
    explicit WatchDisarm(ReadWatch& watch) : watch_(watch) {}
    ~WatchDisarm() { watch_.disarm(); }
    WatchDisarm(const WatchDisarm&) = delete;
    WatchDisarm& operator=(const WatchDisarm&) = delete;

private:
    ReadWatch& watch_;
};

// What a watched read throws when it stops.
struct ReadStopped : std::exception {
    const char* what() const noexcept override { return "the reading of the file was stopped"; }
};

// The detail of a status for a repair that was given up.
inline constexpr const char* repair_too_long = "repairing the file would take longer than its size warrants";

// Has `qpdf` read `file` (its `size` bytes at `bytes` when they are held in memory, else from
// the file) through `watch`, which must outlive `qpdf`'s reading while it is armed. With a `tail`, qpdf
// reads the file's first `size` bytes (given for a file read from disk too) followed by it; with
// `tail_once`, a tail that qpdf reads only as it opens the file, which is let go of once it has (from then
// on the source ends where the file's bytes do). Throws what qpdf throws, and ReadStopped.
// A file whose encryption covers its attachments alone (its streams and strings under the identity filter)
// needs no password to show its pages: where the password does not open it (and no tail is given), `qpdf`
// is made anew and reads it without one, and true says that its attachments cannot be read.
bool process_watched(std::unique_ptr<QPDF>& qpdf, const SourceFile& file, const char* bytes, std::size_t size,
                     const std::string& password, const std::shared_ptr<ReadWatch>& watch,
                     std::string tail = {}, bool tail_once = false);

} // namespace pdf::internal
