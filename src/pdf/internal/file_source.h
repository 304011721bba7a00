// How qpdf reads a user's file: through a reader of our own that reads the file a window at a time, or the
// bytes of it held in memory, with a section of our own after its end where one is given, each read counted
// for a watch (read_watch.h). qpdf's own file reader seeks and reads again for every few bytes it parses
// (each line of a cross-reference table, each token of an object), two system calls a step: a file of
// 100,000 pages took seconds in them alone. Ours answers most reads from the bytes it already holds, without
// a call to anything else.
#pragma once

#include "pdf/file_stamp.h"
#include "pdf/folder_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <qpdf/InputSource.hh>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>

namespace pdf::internal {

class ReadWatch;

// A file that the engine's readers read, told in what they say of it by its path: through the descriptor
// of the open file it was made of (FolderFile), which each copy keeps open, so that every read is of the
// file that was checked whatever is put at its name meanwhile; else opened by its path for each reader.
class SourceFile {
public:
    // A file named by its path: every place that names one by a string names such a file.
    SourceFile(std::string path) : path_(std::move(path)) {}
    explicit SourceFile(FolderFile file) : path_(file.path()), file_(std::move(file)) {}

    const std::string& path() const { return path_; }
    // Read through the descriptor of an open file, never by its path.
    bool is_open() const { return file_.is_open(); }
    // A descriptor of the caller's own (which it closes) to read the file through: a copy of the open
    // file's, else its path opened for reading, not blocking; -1 with errno set when none can be had.
    int open_descriptor() const;
    // The file as it now is: the open file's, else what its path names.
    FileStamp stamp() const;

private:
    std::string path_;
    FolderFile file_;
};

// A descriptor of a SourceFile's own, read at offsets, closed when it goes: none until opened.
class SourceDescriptor {
public:
    SourceDescriptor() = default;
    ~SourceDescriptor();
    SourceDescriptor(const SourceDescriptor&) = delete;
    SourceDescriptor& operator=(const SourceDescriptor&) = delete;

    // SourceFile::open_descriptor; not open when none can be had.
    void open(const SourceFile& file);
    bool is_open() const { return fd_ >= 0; }
    // The file's size now, 0 when not open or not known.
    std::size_t size() const;
    // Up to `length` bytes from `offset` (read_at), fewer where the file ends; none when not open or a
    // read fails.
    std::size_t read(char* into, std::size_t length, std::int64_t offset) const;

private:
    int fd_ = -1;
};

// What qpdf reads of `file`: its `size` bytes at `bytes` when they are held in memory, else the
// file itself, read a window at a time. With a `tail`, the first `size` bytes (given for a file read from
// disk too) followed by it: a file read with a section of our own after its end (object_index.h); a file
// that ends before `size` ends there. With a `watch`, each read is counted and may be stopped as
// ReadWatch::take says.
//
// A file is read as qpdf's own file reader reads it, with the same positions and results, and bytes in
// memory without a tail as qpdf's own buffer reader reads them. The file is never mapped into memory (a
// file cut short by another program meanwhile reads as ending where it now ends, rather than stopping the
// program). Throws what qpdf's reader throws when the file cannot be opened or read; a read that fails is
// noted on the watch (ReadWatch::note_read_failure), and every read after it fails too.
std::shared_ptr<InputSource> file_source(const SourceFile& file, const char* bytes, std::size_t size,
                                         std::string tail = {}, std::shared_ptr<ReadWatch> watch = {});

// Lets go of the tail of a source file_source made, which then ends where the file's bytes do: for a tail
// that qpdf reads once, as it opens the file (a cross-reference section of our own), and never again.
void drop_tail(InputSource& source);

// The file at `path`, read a window at a time, as it now is.
std::shared_ptr<InputSource> windowed_file_source(const std::string& path);

// True when `head`, a file's first bytes, begins with a header as qpdf takes one: "%PDF-", digits, "." and a
// digit. qpdf counts every offset in a file from the first header it takes within the first 1024 bytes,
// without a word: only a file that begins with one has its offsets counted from its first byte.
bool header_at_start(std::string_view head);

// Up to `length` bytes of the file open as `fd` from `offset` into `into`, fewer only where the file ends;
// -1 with errno set when a read fails, whatever came before it: bytes that could not be read are never
// taken for the file's end.
ssize_t read_at(int fd, char* into, std::size_t length, std::int64_t offset);

} // namespace pdf::internal
