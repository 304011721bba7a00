#include "pdf/internal/writer.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace pdf::internal {

namespace {
constexpr std::size_t buffer_size = 1 << 20;
} // namespace

struct Writer::Deflater {
    z_stream z{};
    Deflater() { deflateInit(&z, 6); }
    ~Deflater() { deflateEnd(&z); }

    void run(std::string_view data, std::string& out) {
        deflateReset(&z);
        out.resize(deflateBound(&z, static_cast<uLong>(data.size())));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FINISH);
        out.resize(out.size() - z.avail_out);
    }
};

Result<std::unique_ptr<Writer>> Writer::to_file(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return Status(Code::write_failed, path + ": " + std::strerror(errno));
    }
    std::unique_ptr<Writer> writer(new Writer);
    writer->file_ = file;
    std::setvbuf(file, nullptr, _IOFBF, buffer_size);
    writer->put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    return Result<std::unique_ptr<Writer>>(Status(), std::move(writer));
}

std::unique_ptr<Writer> Writer::discarding() {
    std::unique_ptr<Writer> writer(new Writer);
    writer->discard_ = true;
    return writer;
}

Writer::~Writer() {
    abandon();
}

void Writer::abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void Writer::put(std::string_view bytes) {
    if (bytes.empty()) {
        return; // an empty view may hold no pointer, which fwrite must not get
    }
    offset_ += bytes.size();
    if (file_ && !failed_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        failed_ = true;
    }
}

int Writer::reserve_object() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size() - 1);
}

Status Writer::begin(int number) {
    if (number <= 0 || static_cast<std::size_t>(number) >= offsets_.size() || offsets_[number] != 0) {
        return Status(Code::invalid_argument, "object number " + std::to_string(number));
    }
    constexpr std::uint64_t large = 0xFFFFFFFFu;
    const std::uint64_t at = discard_ ? 1 : offset_;
    offsets_[number] = static_cast<std::uint32_t>(std::min(at, large));
    if (at >= large) {
        large_offsets_[number] = at;
    }
    if (!discard_) {
        scratch_ = std::to_string(number);
        scratch_ += " 0 obj\n";
        put(scratch_);
    }
    return {};
}

Status Writer::end_status() {
    if (failed_) {
        return Status(Code::write_failed, std::strerror(errno));
    }
    return {};
}

Status Writer::write_object(int number, std::string_view body) {
    if (Status s = begin(number); !s) {
        return s;
    }
    if (!discard_) {
        put(body);
        put("\nendobj\n");
    }
    return end_status();
}

Status Writer::write_encoded_stream(int number, std::string_view dict_entries, std::string_view data) {
    if (Status s = begin(number); !s) {
        return s;
    }
    if (!discard_) {
        put("<<");
        put(dict_entries);
        scratch_ = " /Length " + std::to_string(data.size()) + " >>\nstream\n";
        put(scratch_);
        put(data);
        put("\nendstream\nendobj\n");
    }
    return end_status();
}

Status Writer::write_stream(int number, std::string_view dict_entries, std::string_view data, bool compress) {
    if (!compress || discard_) {
        return write_encoded_stream(number, dict_entries, discard_ ? std::string_view() : data);
    }
    std::string entries(dict_entries);
    entries += " /Filter /FlateDecode";
    if (!deflater_) {
        deflater_ = std::make_unique<Deflater>();
    }
    deflater_->run(data, compressed_);
    Status s = write_encoded_stream(number, entries, compressed_);
    if (compressed_.capacity() > (4u << 20)) {
        compressed_ = std::string(); // keep no large buffer after a large stream
    }
    return s;
}

std::uint64_t Writer::offset_of(std::size_t number) const {
    const std::uint32_t low = offsets_[number];
    return low == 0xFFFFFFFFu ? large_offsets_.at(static_cast<int>(number)) : low;
}

Status Writer::finish(int root) {
    if (discard_) {
        return {};
    }
    for (std::size_t n = 1; n < offsets_.size(); ++n) {
        if (offsets_[n] == 0) {
            if (Status s = write_object(static_cast<int>(n), "null"); !s) {
                return s;
            }
        }
    }
    const std::uint64_t xref = offset_;
    std::string table = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    char entry[32];
    for (std::size_t n = 1; n < offsets_.size(); ++n) {
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(offsets_[n]));
        table += entry;
        if (table.size() > 65536) {
            put(table);
            table.clear();
        }
    }
    table += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " + std::to_string(root) +
             " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    put(table);
    if (file_) {
        if (std::fflush(file_) != 0 || std::ferror(file_)) {
            failed_ = true;
        }
        if (std::fclose(file_) != 0) {
            failed_ = true;
        }
        file_ = nullptr;
    }
    return end_status();
}

} // namespace pdf::internal
