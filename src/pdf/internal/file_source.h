// How qpdf reads a user's file that is not held in memory: through a reader of our own that reads the file a
// window at a time. qpdf's own file reader seeks and reads again for every few bytes it parses (each line of
// a cross-reference table, each token of an object), two system calls a step: a file of 100,000 pages took
// seconds in them alone.
#pragma once

#include <cstdint>
#include <memory>
#include <qpdf/InputSource.hh>
#include <string>

namespace pdf::internal {

// The file at `path` read as qpdf's own file reader reads it, with the same positions and results, but
// from windows of it kept in memory: a read falls within one of them mostly, and a window is filled by one
// read at its offset. The file is never mapped into memory (a file cut short by another program meanwhile
// reads as ending where it now ends, rather than stopping the program). Throws what qpdf's reader throws
// when the file cannot be opened or read.
std::shared_ptr<InputSource> windowed_file_source(const std::string& path);

// The first `size` bytes of `source` followed by `tail`, as one source: a file read with a section of
// our own after its end (object_index.h). A source that ends before `size` ends there.
std::shared_ptr<InputSource> with_tail(std::shared_ptr<InputSource> source, qpdf_offset_t size,
                                       std::string tail);

// A file's size and time of change as one stat of it gives them: what tells that another program cut it
// short or wrote it anew since. A file that cannot be looked at has size -1.
struct FileStamp {
    std::int64_t size = -1;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp file_stamp(const std::string& path);

} // namespace pdf::internal
