// Whether memory ran out while a piece of work ran. Reading a PDF, qpdf takes an allocation that fails in
// many of its readers for a damaged object: it warns and goes on with a null, so that a good file under a
// memory limit reads as damaged, or as a file without pages. Every allocation of the program's C++ code
// that fails is counted here (the process's new-handler counts it and then fails it as before), so that a
// caller whose work failed can tell the user that memory ran out, not that the file is bad.
#pragma once

#include <cstdint>

namespace pdf {

class MemoryWatch {
public:
    // Begins to watch; the first watch of the process installs the counting new-handler.
    MemoryWatch();

    // True when an allocation failed for want of memory since the watch began, in any thread.
    bool ran_out() const;

    // Counts an allocation that failed outside operator new: a C library's (poppler's pixels of a page)
    // that reports it with a null pointer rather than through the new-handler.
    static void count_failure();

private:
    std::uint64_t start_ = 0;
};

} // namespace pdf
