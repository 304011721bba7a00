#include "pdf/internal/object_copier.h"

#include "pdf/internal/byte_classes.h"
#include "pdf/internal/document_internal.h"
#include "pdf/internal/string_sink.h"

#include <algorithm>
#include <qpdf/Buffer.hh>

namespace pdf::internal {

// qpdf writes a name holding '#' back as it is ("/C#D"), which readers take for a broken escape; our
// writer escapes it ("/C#23D") with every other character a name cannot hold.
std::string name_text(const std::string& name) {
    std::string out;
    append_name(out, name);
    return out;
}

void append_name(std::string& out, const std::string& name) {
    // Nearly every name needs no escape (each byte printable, no blank, no delimiter, no '#'): it is
    // written as qpdf holds it, without a copy.
    const bool plain = std::all_of(name.begin() + (name.empty() ? 0 : 1), name.end(), [](char c) {
        return !is_class(c, byte_class::blank | byte_class::delimiter | byte_class::odd);
    });
    if (plain && !name.empty() && name[0] == '/') {
        out += name;
        return;
    }
    std::string bytes = name.substr(name.empty() ? 0 : 1);
    std::erase(bytes, '\0'); // what qpdf makes of a stray '#'; no name can hold it
    out += pdf_name(bytes);
}

bool is_layer(QPDFObjectHandle object) {
    static const std::string type_key = "/Type";
    return object.isDictionary() && object.getKey(type_key).isNameAndEquals("/OCG");
}

ObjectCopier::ObjectCopier(Writer& out, PageLookup pages, CopiedHook copied, MendHook mend)
    : out_(out), pages_(std::move(pages)), copied_(std::move(copied)), mend_(std::move(mend)) {}

ObjectCopier::ObjectCopier(ObjectCopier& base, PageLookup pages, MendHook mend)
    : out_(base.out_), base_(&base), pages_(std::move(pages)), copied_(base.copied_), mend_(std::move(mend)) {
}

std::optional<int> ObjectCopier::number(QPDFObjGen id) const {
    const auto it = map_.find(id);
    if (it == map_.end()) {
        return std::nullopt;
    }
    return it->second;
}

int ObjectCopier::reference(QPDFObjectHandle object) {
    if (base_ && (object.isStream() || is_layer(object))) {
        return base_->reference(object);
    }
    const QPDFObjGen id = object.getObjGen();
    if (const auto it = map_.find(id); it != map_.end()) {
        return it->second;
    }
    const int number = out_.reserve_object();
    map_.emplace(id, number);
    queue_.push_back({object, number, id});
    if (copied_) {
        copied_(object, number);
    }
    return number;
}

int ObjectCopier::reference_replaced(QPDFObjectHandle original, QPDFObjectHandle replacement) {
    const int number = out_.reserve_object();
    map_[original.getObjGen()] = number;
    queue_.push_back({replacement, number, original.getObjGen()});
    return number;
}

std::string ObjectCopier::text(QPDFObjectHandle value) {
    std::string out;
    append(out, value);
    return out;
}

void ObjectCopier::append_text(std::string& out, QPDFObjectHandle value) {
    append(out, value);
}

void ObjectCopier::append(std::string& out, QPDFObjectHandle& value, bool top) {
    if (!top && value.isIndirect()) {
        if (auto page = pages_ ? pages_(value.getObjGen()) : std::nullopt) {
            out += *page;
            return;
        }
        if (value.isNull()) {
            out += "null";
            return;
        }
        static const std::string type_key = "/Type";
        if (value.isDictionary() && value.getKey(type_key).isNameAndEquals("/Pages")) {
            out += "null"; // never pull in the source's page tree
            return;
        }
        out += std::to_string(reference(value));
        out += " 0 R";
        return;
    }
    if (value.isArray()) {
        out += '[';
        bool first = true;
        for (auto& item : value.getArrayAsVector()) {
            if (!first) {
                out += ' ';
            }
            first = false;
            append(out, item);
        }
        out += ']';
    } else if (value.isDictionary()) {
        // One copy of the entries: iterating the dictionary's items would copy its keys twice and look
        // each one up again.
        out += "<<";
        for (auto& [key, item] : value.getDictAsMap()) {
            if (item.isNull()) {
                continue;
            }
            out += ' ';
            append_name(out, key);
            out += ' ';
            append(out, item);
        }
        out += " >>";
    } else if (value.isName()) {
        append_name(out, value.getName());
    } else {
        out += value.unparseResolved();
    }
}

Status ObjectCopier::flush() {
    Status result;
    std::string body;
    while (!queue_.empty()) {
        auto batch = std::move(queue_);
        queue_.clear();
        for (auto& [object, number, original] : batch) {
            body.clear();
            if (object.isStream()) {
                std::map<std::string, QPDFObjectHandle> dict = object.getDict().getDictAsMap();
                for (auto& [key, item] : dict) {
                    if (key == "/Length" || item.isNull()) {
                        continue;
                    }
                    body += ' ';
                    append_name(body, key);
                    body += ' ';
                    append(body, item);
                }
                // A /Filter that is no name nor array of names leaves the data unreadable to everyone.
                const auto at = dict.find("/Filter");
                QPDFObjectHandle filter = at == dict.end() ? QPDFObjectHandle::newNull() : at->second;
                bool filter_ok = filter.isNull() || filter.isName() || filter.isArray();
                if (filter.isArray()) {
                    for (auto& item : filter.aitems()) {
                        filter_ok = filter_ok && item.isName();
                    }
                }
                // The raw data goes through one buffer kept from stream to stream; qpdf's own reading
                // would allocate, fill and copy a buffer for each.
                std::string_view bytes;
                bool readable = false;
                const auto type = dict.find("/Type");
                const bool locked = embedded_files_locked_ && type != dict.end() &&
                                    type->second.isNameAndEquals("/EmbeddedFile");
                if (locked) {
                    result = Status(Code::repaired, "an attachment is encrypted");
                } else if (filter_ok) {
                    raw_.clear();
                    StringSink sink(raw_);
                    bool threw = false;
                    try {
                        readable = object.pipeStreamData(&sink, nullptr, 0, qpdf_dl_none);
                    } catch (std::exception& e) {
                        result = Status(Code::repaired, e.what());
                        threw = true;
                    }
                    if (!readable && !threw) {
                        try {
                            // What qpdf says of data it cannot read.
                            const std::shared_ptr<Buffer> data = object.getRawStreamData();
                            raw_.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
                            readable = true;
                        } catch (std::exception& e) {
                            result = Status(Code::repaired, e.what());
                        }
                    }
                } else {
                    result = Status(Code::repaired, "stream filter is not a name");
                }
                if (readable) {
                    bytes = raw_;
                } else {
                    body.clear(); // unreadable: an empty stream without filters
                    if (left_empty_) {
                        left_empty_(locked ? RepairKind::attachments_left_empty
                                           : RepairKind::data_left_empty);
                    }
                }
                const Status written = out_.write_encoded_stream(number, body, bytes);
                if (raw_.capacity() > (std::size_t(16) << 20)) {
                    std::string().swap(raw_); // no large buffer kept after a large stream
                }
                if (!written) {
                    return written;
                }
            } else {
                if (mend_ && object.isDictionary()) {
                    mend_(original, object);
                }
                append(body, object, true);
                if (Status s = out_.write_object(number, body); !s) {
                    return s;
                }
            }
        }
    }
    return result;
}

} // namespace pdf::internal
