// A qpdf pipeline that appends what it is given to a string of the caller's, so that stream data lands in a
// buffer kept from stream to stream rather than in one qpdf allocates for each.
#pragma once

#include <qpdf/Pipeline.hh>
#include <string>

namespace pdf::internal {

class StringSink final : public Pipeline {
public:
    explicit StringSink(std::string& out) : Pipeline("string", nullptr), out_(out) {}
    void write(unsigned char const* data, size_t len) override {
        out_.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}

private:
    std::string& out_;
};

} // namespace pdf::internal
