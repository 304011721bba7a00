// Where the writer's indirect objects go.
//
// The document writer streams objects to its file as they are finished; parts of the engine that make
// objects of their own (font subsets, images) write them through this interface so that they need not know
// how the file is laid out. Object numbers are reserved first and may be referred to ("12 0 R") before the
// object itself is written.
#pragma once

#include "pdf/status.h"

#include <string>
#include <string_view>

namespace pdf {

class ObjectSink {
public:
    virtual ~ObjectSink() = default;

    // A new object number, not yet written.
    virtual int reserve_object() = 0;

    // Writes object `number` with `body` as its whole value ("<< /Type /Font ... >>", "[1 2 3]").
    virtual Status write_object(int number, std::string_view body) = 0;

    // Writes object `number` as a stream. `dict_entries` are the dictionary's entries without the "<<" ">>"
    // and without /Length and /Filter, which the sink adds. With `compress` the data is Flate-encoded.
    virtual Status write_stream(int number, std::string_view dict_entries, std::string_view data,
                                bool compress) = 0;
};

} // namespace pdf
