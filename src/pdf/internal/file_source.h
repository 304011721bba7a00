// How qpdf reads a user's file: through a reader of our own that reads the file a window at a time, or the
// bytes of it held in memory, with a section of our own after its end where one is given, each read counted
// for a watch (read_watch.h). qpdf's own file reader seeks and reads again for every few bytes it parses
// (each line of a cross-reference table, each token of an object), two system calls a step: a file of
// 100,000 pages took seconds in them alone. Ours answers most reads from the bytes it already holds, without
// a call to anything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <qpdf/InputSource.hh>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace pdf::internal {

class ReadWatch;

// What qpdf reads of the file at `path`: its `size` bytes at `bytes` when they are held in memory, else the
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
std::shared_ptr<InputSource> file_source(const std::string& path, const char* bytes, std::size_t size,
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
