// The pages of a plainly sound page tree, listed without having qpdf read the page objects or the nodes
// above them: qpdf parses an object in full when it is first resolved, and keeps a handle for each object a
// node's /Kids name; for a file of thousands of pages of which a few are shown or copied, that parsing is
// most of the time the file takes to open and those handles most of its memory.
#include "pdf/internal/document_import.h"
#include "pdf/internal/page_tree.h"
#include "pdf/internal/string_sink.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <fstream>
#include <libdeflate.h>
#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pdf::internal {

namespace {

// What the bytes at a kid's offset show it to be.
enum class Kid {
    plain_page, // "N G obj", one dictionary the strict reading below accepts, /Type /Page, "endobj"
    plain_node, // the same with /Type /Pages and /Kids, an array of references alone (when asked for)
    other,      // anything else: qpdf reads it
    cut_short,  // the bytes end before it does
};

// A key of a page dictionary and the text of its value, within the bytes read.
using PageValue = std::pair<std::string_view, std::string_view>;

// What a strict reading found of a page tree's node: its kids in order, its /Parent, and whether it holds
// an attribute its pages inherit.
struct NodeFacts {
    std::vector<QPDFObjGen> kids;
    QPDFObjGen parent;       // when read as a reference
    bool has_parent = false; // any /Parent that is not null
    bool bequeaths = false;  // /MediaBox, /CropBox, /Rotate or /Resources that is not null
};

// A strict reading of one object: only what qpdf parses without a word of warning, and nothing that could
// make the object anything but a page or, with `node`, a node of the page tree (a stream, a literal string
// that could hide "endobj", /Kids of anything but references). With `values`, the entries of the page's
// dictionary are noted there; with `node`, what a node holds is noted there.
class PlainPageReader {
public:
    // `keys`: room for the keys of the dictionaries read, kept from one reader to the next.
    PlainPageReader(std::string_view text, std::vector<std::string_view>& keys,
                    std::vector<PageValue>* values = nullptr, NodeFacts* node = nullptr)
        : text_(text), keys_(keys), values_(values), node_(node) {
        keys_.clear();
        if (node_) {
            node_->kids.clear();
            node_->parent = QPDFObjGen();
            node_->has_parent = node_->bequeaths = false;
        }
    }

    // The object `id` as the file holds it: "N G obj", the dictionary, "endobj".
    Kid read(QPDFObjGen id) {
        if (values_) {
            values_->clear();
        }
        if (!number(id.getObj()) || !blank() || !number(id.getGen()) || !blank() || !word("obj")) {
            return result();
        }
        if (!page_dictionary()) {
            return result();
        }
        skip_blanks();
        if (!word("endobj")) {
            return result();
        }
        return kind();
    }

    // An object as an object stream holds it: the dictionary alone, all of the text but blanks.
    Kid read_contained() {
        if (values_) {
            values_->clear();
        }
        if (!page_dictionary()) {
            return Kid::other;
        }
        skip_blanks();
        return at_ == text_.size() ? kind() : Kid::other;
    }

    // The page's /Parent, when read as a reference (else none).
    QPDFObjGen parent() const { return parent_; }

private:
    static constexpr int max_nesting = 32;
    static constexpr std::size_t max_keys = 256; // in one dictionary, each checked against the others

    Kid result() const { return short_ ? Kid::cut_short : Kid::other; }
    Kid kind() const {
        if (type_ == Type::page && !kids_) {
            return Kid::plain_page;
        }
        return type_ == Type::node && kids_ ? Kid::plain_node : Kid::other;
    }

    bool page_dictionary() {
        skip_blanks();
        if (!starts("<<")) {
            return false;
        }
        at_ += 2;
        return dictionary(0);
    }

    // What each byte is to the reading: one look-up in place of a comparison with each blank and delimiter.
    enum Class : unsigned char {
        regular,   // in a name or a number
        space,     // ends a token
        delimiter, // ends a token and starts another
        unusual,   // one qpdf may warn of in a name: an escape or a byte outside the printable ones
    };
    static constexpr std::array<Class, 256> classes = [] {
        std::array<Class, 256> c{};
        for (int b = 0; b < 256; ++b) {
            c[static_cast<std::size_t>(b)] = b < 0x21 || b > 0x7e || b == '#' ? unusual : regular;
        }
        for (const char b : std::string_view(" \n\r\t\f")) {
            c[static_cast<unsigned char>(b)] = space;
        }
        for (const char b : std::string_view("()<>[]{}/%")) {
            c[static_cast<unsigned char>(b)] = delimiter;
        }
        return c;
    }();
    static Class class_of(char c) { return classes[static_cast<unsigned char>(c)]; }
    static bool is_blank(char c) { return class_of(c) == space; }
    static bool ends_token(char c) { return class_of(c) == space || class_of(c) == delimiter; }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    static bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    // The character at `at_`, or none when the bytes end there (noted: more bytes may tell).
    bool peek(char& c) {
        if (at_ >= text_.size()) {
            short_ = true;
            return false;
        }
        c = text_[at_];
        return true;
    }
    bool starts(std::string_view s) {
        if (text_.size() - at_ < s.size()) {
            short_ = true;
            return false;
        }
        return text_.compare(at_, s.size(), s) == 0;
    }
    // A token ends at a blank or a delimiter; the bytes must show which.
    bool token_ends() {
        char c;
        return peek(c) && ends_token(c);
    }
    bool blank() {
        char c;
        if (!peek(c) || !is_blank(c)) {
            return false;
        }
        skip_blanks();
        return true;
    }
    // The loops below run on locals: a store to at_ could otherwise be taken to change text_'s size.
    void skip_blanks() {
        std::size_t at = at_;
        const std::size_t size = text_.size();
        while (at < size && is_blank(text_[at])) {
            ++at;
        }
        at_ = at;
    }
    bool word(std::string_view w) {
        if (!starts(w)) {
            return false;
        }
        at_ += w.size();
        return token_ends();
    }
    // Unsigned digits with the value `expected`.
    bool number(long long expected) {
        long long value = 0;
        const std::size_t from = at_;
        char c;
        while (peek(c) && is_digit(c) && at_ - from < 12) {
            value = value * 10 + (c - '0');
            ++at_;
        }
        return at_ > from && value == expected && token_ends();
    }
    // Unsigned digits that fit in an object number; their count, 0 when there are none.
    std::size_t digits(long long& value) {
        long long v = 0;
        const std::size_t from = at_, end = std::min(text_.size(), from + 10);
        std::size_t at = from;
        while (at < end && is_digit(text_[at])) {
            v = v * 10 + (text_[at] - '0');
            ++at;
        }
        value = v;
        at_ = at;
        return at - from;
    }

    bool name(std::string_view& out) {
        const std::size_t from = at_ + 1; // past the slash
        const std::size_t size = text_.size();
        std::size_t at = from;
        while (at < size && class_of(text_[at]) == regular) {
            ++at;
        }
        at_ = at;
        if (at == size) {
            short_ = true;
            return false;
        }
        // An escaped or unprintable character is one qpdf may warn of.
        if (class_of(text_[at]) == unusual || at == from) {
            return false;
        }
        out = text_.substr(from - 1, at - from + 1);
        return true;
    }

    // An integer, a real, or an indirect reference "N G R".
    bool number_or_reference() {
        const std::size_t from = at_;
        if (text_[at_] == '+' || text_[at_] == '-') {
            ++at_;
        }
        long long whole = 0;
        const std::size_t whole_digits = digits(whole);
        bool fraction = false;
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            long long part = 0;
            fraction = true;
            if (digits(part) == 0 && whole_digits == 0) {
                return false;
            }
        } else if (whole_digits == 0) {
            return false;
        }
        if (at_ < text_.size() && is_digit(text_[at_])) {
            return false; // longer than any number a page needs
        }
        if (!token_ends()) {
            return false;
        }
        if (fraction || text_[from] == '+' || text_[from] == '-') {
            return true;
        }
        // "N G R": the next two tokens decide, without being taken when they are not that.
        const std::size_t after = at_;
        skip_blanks();
        long long generation = 0;
        if (at_ < text_.size() && is_digit(text_[at_]) && digits(generation) > 0 && token_ends()) {
            skip_blanks();
            if (starts("R")) {
                ++at_;
                if (!token_ends() || whole <= 0 || whole > INT_MAX || generation > 65535) {
                    return false;
                }
                reference_ = QPDFObjGen(static_cast<int>(whole), static_cast<int>(generation));
                return true;
            }
        }
        if (short_) {
            return false;
        }
        at_ = after;
        return true;
    }

    // A node's /Kids: "[", references alone, "]".
    bool kids() {
        skip_blanks();
        if (!starts("[")) {
            return false;
        }
        ++at_;
        for (;;) {
            skip_blanks();
            char c;
            if (!peek(c)) {
                return false;
            }
            if (c == ']') {
                ++at_;
                return true;
            }
            reference_ = QPDFObjGen();
            if (!is_digit(c) || !number_or_reference() || reference_ == QPDFObjGen()) {
                return false;
            }
            node_->kids.push_back(reference_);
        }
    }

    bool hex_string() {
        ++at_;
        char c;
        while (peek(c) && c != '>') {
            if (!is_hex(c) && !is_blank(c)) {
                return false;
            }
            ++at_;
        }
        if (short_) {
            return false;
        }
        ++at_;
        return true;
    }

    bool value(int depth) {
        skip_blanks();
        char c;
        if (!peek(c)) {
            return false;
        }
        if (c == '/') {
            std::string_view ignored;
            return name(ignored);
        }
        if (is_digit(c) || c == '+' || c == '-' || c == '.') {
            return number_or_reference();
        }
        if (c == '[') {
            return array(depth + 1);
        }
        if (c == '<') {
            if (starts("<<")) {
                at_ += 2;
                return dictionary(depth + 1);
            }
            return !short_ && hex_string();
        }
        return word("true") || word("false") || word("null");
    }

    bool array(int depth) {
        if (depth > max_nesting) {
            return false;
        }
        ++at_;
        for (;;) {
            skip_blanks();
            char c;
            if (!peek(c)) {
                return false;
            }
            if (c == ']') {
                ++at_;
                return true;
            }
            if (!value(depth)) {
                return false;
            }
        }
    }

    // Past the "<<": the entries up to ">>". Depth 0 is the page's own.
    bool dictionary(int depth) {
        if (depth > max_nesting) {
            return false;
        }
        // This dictionary's keys follow those of the dictionaries it lies in, and go as it ends.
        struct Keys {
            std::vector<std::string_view>& all;
            const std::size_t from = all.size();
            ~Keys() { all.resize(from); }
            bool has(std::string_view key) const {
                return std::find(all.begin() + static_cast<std::ptrdiff_t>(from), all.end(), key) !=
                       all.end();
            }
            std::size_t size() const { return all.size() - from; }
        } keys{keys_};
        for (;;) {
            skip_blanks();
            char c;
            if (!peek(c)) {
                return false;
            }
            if (c == '>') {
                if (!starts(">>")) {
                    return false;
                }
                at_ += 2;
                return true;
            }
            std::string_view key;
            if (c != '/' || keys.size() == max_keys || !name(key) || keys.has(key)) {
                return false;
            }
            keys_.push_back(key);
            if (key == "/Kids") {
                if (depth > 0 || !node_ || !kids()) {
                    return false;
                }
                kids_ = true;
                continue;
            }
            if (depth == 0 && key == "/Type") {
                skip_blanks();
                std::string_view type;
                if (!starts("/") || !name(type)) {
                    return false;
                }
                type_ = type == "/Page" ? Type::page : type == "/Pages" ? Type::node : Type::other;
                continue;
            }
            const std::size_t from = at_;
            reference_ = QPDFObjGen();
            if (!value(depth)) {
                return false;
            }
            if (depth == 0) {
                note(key, text_.substr(from, at_ - from));
            }
        }
    }

    // An entry of the object's own dictionary, `text` its value with the blanks before it.
    void note(std::string_view key, std::string_view text) {
        if (values_) {
            values_->emplace_back(key, text);
        }
        while (is_blank(text.front())) {
            text.remove_prefix(1);
        }
        // A reference itself, not one within an array or a dictionary.
        if (key == "/Parent" && is_digit(text.front())) {
            parent_ = reference_;
        }
        if (!node_ || text == "null") {
            return; // qpdf takes an entry of null for none
        }
        if (key == "/Parent") {
            node_->has_parent = true;
            node_->parent = parent_;
        } else if (key == "/MediaBox" || key == "/CropBox" || key == "/Rotate" || key == "/Resources") {
            node_->bequeaths = true;
        }
    }

    enum class Type { other, page, node };

    std::string_view text_;
    std::vector<std::string_view>& keys_;
    std::vector<PageValue>* values_;
    NodeFacts* node_;
    std::size_t at_ = 0;
    bool short_ = false;
    Type type_ = Type::other;
    bool kids_ = false;             // a /Kids was read
    QPDFObjGen reference_, parent_; // the last reference read; the object's /Parent
};

// The bytes of the file from an offset on: from the copy held in memory, or read from the file.
class FileBytes {
public:
    FileBytes(const char* bytes, std::size_t size, const std::string& path) : bytes_(bytes), size_(size) {
        if (!bytes_) {
            file_.open(path, std::ios::binary);
        }
    }

    // What the object `id` at `offset` is; `values` (when given) holds the entries of a plain page's
    // dictionary, valid up to the next reading, `parent` (when given) its /Parent, and `node` (when given)
    // what a plain node holds.
    Kid read_kid(QPDFObjGen id, qpdf_offset_t offset, std::vector<PageValue>* values = nullptr,
                 QPDFObjGen* parent = nullptr, NodeFacts* node = nullptr) {
        if (offset <= 0) {
            return Kid::other;
        }
        const auto at = static_cast<std::size_t>(offset);
        const auto read = [&](std::string_view text) {
            PlainPageReader reader(text, keys_, values, node);
            const Kid kid = reader.read(id);
            if (parent) {
                *parent = reader.parent();
            }
            return kid;
        };
        if (bytes_) {
            return at < size_ ? read(std::string_view(bytes_ + at, size_ - at)) : Kid::other;
        }
        // Pages mostly follow each other through the file: the bytes are read a window at a time, and a
        // page is read from the window that holds it, anew from its offset when it runs past the window's
        // end, in windows four times as long each time up to the longest object read (a node's /Kids of a
        // million pages). A page before the window, as pages listed in the reverse of their order in the
        // file come, is read from a window that ends a little past it, so that the pages before it are in
        // it too.
        for (std::size_t again = 0;; again = std::max(again * 4, max_window)) {
            if (at < window_at_ || at >= window_at_ + window_length_ || again > 0) {
                const std::size_t length = std::max(again, window);
                const std::size_t start =
                    again > 0 || at >= window_at_ ? at : at - std::min(at, window - room_after);
                if (window_.size() < length) {
                    window_.resize(length);
                }
                file_.clear();
                file_.seekg(static_cast<std::streamoff>(start));
                file_.read(window_.data(), static_cast<std::streamsize>(length));
                window_length_ = static_cast<std::size_t>(file_.gcount());
                window_at_ = start;
                full_ = window_length_ == length;
            }
            const std::size_t from = at - window_at_;
            if (from > window_length_) {
                return Kid::other; // past the end of the file
            }
            const Kid kid = read(std::string_view(window_.data() + from, window_length_ - from));
            if (kid != Kid::cut_short) {
                return kid;
            }
            if (!full_ || again >= longest_object) {
                return Kid::other;
            }
        }
    }

private:
    static constexpr std::size_t window = std::size_t(256) << 10;
    static constexpr std::size_t max_window = std::size_t(1) << 20;
    static constexpr std::size_t longest_object = std::size_t(64) << 20;
    static constexpr std::size_t room_after = std::size_t(16) << 10; // for a page read backwards

    const char* bytes_;
    std::size_t size_;
    std::ifstream file_;
    std::vector<char> window_;           // its first window_length_ bytes are the file's from window_at_
    std::vector<std::string_view> keys_; // see PlainPageReader
    std::size_t window_at_ = 0, window_length_ = 0;
    bool full_ = false; // the window was read to its length: the file goes on past it
};

// The objects of the file's object streams, one stream held at a time: inflated whole as the engine
// inflates content (within its size limit, each stream's size noted in `limit` as it is inflated), its
// header of object numbers and offsets read, and each object read from there. A stream once left is not
// inflated again: pages that go back and forth between streams are for qpdf to read.
class ObjectStreams {
public:
    // `limit`: none when every object stream was checked already.
    ObjectStreams(QPDF& qpdf, const XRefTable& table, ObjectStreamLimit* limit)
        : qpdf_(qpdf), table_(table), limit_(limit) {}

    // What the object `id`, which `entry` places in an object stream, is; as FileBytes::read_kid.
    Kid read_kid(QPDFObjGen id, const QPDFXRefEntry& entry, std::vector<PageValue>* values,
                 QPDFObjGen* parent, NodeFacts* node) {
        const int number = entry.getObjStreamNumber();
        if (id.getGen() != 0 || (number != number_ && !load(number))) {
            return Kid::other;
        }
        const int index = entry.getObjStreamIndex();
        if (index < 0 || static_cast<std::size_t>(index) >= objects_.size() ||
            objects_[static_cast<std::size_t>(index)].first != id.getObj()) {
            return Kid::other;
        }
        const auto next = static_cast<std::size_t>(index) + 1;
        const std::size_t from = objects_[next - 1].second;
        const std::size_t to = next < objects_.size() ? objects_[next].second : data_.size();
        PlainPageReader reader(std::string_view(data_).substr(from, to - from), keys_, values, node);
        const Kid kid = reader.read_contained();
        if (parent) {
            *parent = reader.parent();
        }
        return kid;
    }

    // Has qpdf hold every object that the object stream `number` holds for it, but the nodes of the page
    // tree, parsed as qpdf parses them there. qpdf parses all objects of a stream as soon as one of them is
    // read, and the one of them that lists a long file's pages alone takes most of that time and a handle for
    // each of its kids; given all the others, qpdf reads a node only when it is asked for one, as it reads
    // an object of the file's own. (qpdf reading a node later parses the stream anew, each object the same
    // again.) Nothing is given when the stream is not one this reads plainly (see load) or qpdf warns of
    // any of its objects; true when they were, `wanted` among them.
    bool give_all_but_nodes(int number, QPDFObjGen wanted) {
        if (number != number_ && !load(number)) {
            return false;
        }
        // qpdf's reading: each object from its offset in the stream's bytes (without the line end that
        // decode_content adds), by qpdf's parser with the tokenizer qpdf reads files with.
        Buffer bytes(reinterpret_cast<unsigned char*>(data_.data()), data_.size() - 1);
        auto input = std::make_shared<BufferInputSource>(
            qpdf_.getFilename() + " object stream " + std::to_string(number), &bytes);
        QPDFTokenizer tokenizer;
        tokenizer.allowEOF();
        const std::size_t warnings = qpdf_.numWarnings();
        std::vector<std::pair<QPDFObjGen, QPDFObjectHandle>> given;
        NodeFacts node;
        try {
            for (std::size_t i = 0; i < objects_.size(); ++i) {
                const QPDFObjGen id(objects_[i].first, 0);
                // qpdf takes from the stream only what the cross-reference places there.
                const auto entry = table_.find(id);
                if (entry == table_.end() || entry->second.getType() != 2 ||
                    entry->second.getObjStreamNumber() != number) {
                    continue;
                }
                const std::size_t from = objects_[i].second;
                const std::size_t to = i + 1 < objects_.size() ? objects_[i + 1].second : data_.size();
                PlainPageReader reader(std::string_view(data_).substr(from, to - from), keys_, nullptr,
                                       &node);
                if (reader.read_contained() == Kid::plain_node) {
                    continue;
                }
                input->seek(static_cast<qpdf_offset_t>(from), SEEK_SET);
                bool empty = false;
                QPDFObjectHandle object = QPDFObjectHandle::parse(
                    input, "object " + std::to_string(id.getObj()) + " 0", tokenizer, empty, nullptr, &qpdf_);
                if (empty) {
                    return false; // qpdf warns of it
                }
                given.emplace_back(id, object);
            }
        } catch (std::exception&) {
            return false;
        }
        if (qpdf_.numWarnings() != warnings) {
            return false;
        }
        bool found = false;
        for (auto& [id, object] : given) {
            qpdf_.replaceObject(id, object);
            found = found || id == wanted;
        }
        return found;
    }

private:
    // Inflates the object stream `number` and reads its header; false when it is not plainly one that
    // qpdf reads without a word (each object then for qpdf to read).
    bool load(int number) {
        // Refused again, a stream left before leaves the one held as it is, for the kids still to come.
        if (!loaded_.insert(number).second) {
            return false;
        }
        number_ = number;
        objects_.clear();
        data_.clear();
        // An object stream held in another would be read by inflating that one.
        const auto own = table_.find(QPDFObjGen(number, 0));
        if (own == table_.end() || own->second.getType() != 1) {
            return false;
        }
        QPDFObjectHandle stream = qpdf_.getObjectByID(number, 0);
        if (!stream.isStream()) {
            return false;
        }
        QPDFObjectHandle dict = stream.getDict();
        QPDFObjectHandle count = dict.getKey("/N"), first = dict.getKey("/First");
        if (!dict.getKey("/Type").isNameAndEquals("/ObjStm") || !count.isInteger() || !first.isInteger()) {
            return false;
        }
        const Decoded decoded =
            inflated_plainly(stream, dict) ? Decoded::ok : decode_content(qpdf_, stream, data_);
        if (limit_) {
            limit_->inflated(number, decoded != Decoded::too_large);
        }
        if (decoded != Decoded::ok) {
            data_.clear();
            return false;
        }
        const long long n = count.getIntValue(), start = first.getIntValue();
        // Each entry takes four bytes at the least ("1 0 ").
        if (n <= 0 || start < 0 || static_cast<unsigned long long>(start) > data_.size() ||
            static_cast<unsigned long long>(n) > data_.size() / 4) {
            return sound(false);
        }
        const auto header_end = static_cast<std::size_t>(start);
        std::size_t at = 0;
        const auto blanks = [&] {
            while (at < header_end && (data_[at] == ' ' || data_[at] == '\n' || data_[at] == '\r' ||
                                       data_[at] == '\t' || data_[at] == '\f')) {
                ++at;
            }
        };
        const auto integer = [&](long long& value) {
            blanks();
            const std::size_t from = at;
            value = 0;
            while (at < header_end && at - from < 10 && data_[at] >= '0' && data_[at] <= '9') {
                value = value * 10 + (data_[at++] - '0');
            }
            const std::size_t length = at - from;
            blanks();
            return length > 0 && (at > from + length || at == header_end);
        };
        objects_.reserve(static_cast<std::size_t>(n));
        std::vector<int> numbers;
        numbers.reserve(static_cast<std::size_t>(n));
        for (long long i = 0; i < n; ++i) {
            long long object = 0, offset = 0;
            if (!integer(object) || !integer(offset) || object <= 0 || object > INT_MAX || object == number ||
                offset > static_cast<long long>(data_.size() - header_end) ||
                (!objects_.empty() &&
                 header_end + static_cast<std::size_t>(offset) <= objects_.back().second)) {
                return sound(false);
            }
            objects_.emplace_back(static_cast<int>(object), header_end + static_cast<std::size_t>(offset));
            numbers.push_back(static_cast<int>(object));
        }
        // qpdf takes the last of an object listed twice, and warns of nothing else it skips.
        std::sort(numbers.begin(), numbers.end());
        return sound(at == header_end && std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end());
    }

    // The stream's data as decode_content gives it, for data deflated without parameters (as nearly every
    // writer stores an object stream) that inflates whole within the size limit: inflated from its raw
    // bytes in one call, where qpdf's decoding would pass it through its pipeline a piece at a time. False
    // for any other (for qpdf's decoding to tell what it is).
    bool inflated_plainly(QPDFObjectHandle stream, QPDFObjectHandle dict) {
        QPDFObjectHandle filter = dict.getKey("/Filter");
        if (filter.isArray() && filter.getArrayNItems() == 1) {
            filter = filter.getArrayItem(0);
        }
        if (!filter.isNameAndEquals("/FlateDecode") || !dict.getKey("/DecodeParms").isNull()) {
            return false;
        }
        raw_.clear();
        StringSink sink(raw_);
        const std::size_t warnings = qpdf_.numWarnings();
        try {
            if (!stream.pipeStreamData(&sink, nullptr, 0, qpdf_dl_none) || qpdf_.numWarnings() != warnings) {
                return false;
            }
        } catch (std::exception&) {
            return false;
        }
        if (!inflater_) {
            inflater_.reset(libdeflate_alloc_decompressor());
            if (!inflater_) {
                return false;
            }
        }
        // Past 16 MB (far more than any object stream a writer makes holds, and far less than the size
        // limit), qpdf's decoding counts the size, as it does for a stream that inflates to gigabytes.
        constexpr std::size_t most = std::size_t(16) << 20;
        const auto* in = reinterpret_cast<const unsigned char*>(raw_.data());
        for (std::size_t room = std::max<std::size_t>(raw_.size() * 8, std::size_t(1) << 16);; room *= 2) {
            if (room > most) {
                return false;
            }
            if (inflated_size_ < room) {
                inflated_ = std::make_unique_for_overwrite<char[]>(room);
                inflated_size_ = room;
            }
            std::size_t used = 0, made = 0;
            const libdeflate_result r = libdeflate_zlib_decompress_ex(inflater_.get(), in, raw_.size(),
                                                                      inflated_.get(), room, &used, &made);
            if (r == LIBDEFLATE_INSUFFICIENT_SPACE) {
                continue;
            }
            // qpdf's decoding takes a line end after the data, and warns of anything else there.
            if (r != LIBDEFLATE_SUCCESS || raw_.find_first_not_of(" \t\r\n\f", used) != std::string::npos) {
                return false;
            }
            data_.assign(inflated_.get(), made);
            data_ += '\n';
            return true;
        }
    }

    bool sound(bool yes) {
        if (!yes) {
            objects_.clear();
            data_.clear();
        }
        return yes;
    }

    QPDF& qpdf_;
    const XRefTable& table_;
    ObjectStreamLimit* limit_;
    int number_ = 0;                                   // the stream held, 0 for none
    std::string data_;                                 // its bytes, inflated
    std::vector<std::pair<int, std::size_t>> objects_; // its objects, each with its offset in `data_`
    std::set<int> loaded_;
    std::vector<std::string_view> keys_; // see PlainPageReader
    std::string raw_;                    // the raw data of the stream inflated last, kept for its room
    struct FreeInflater {
        void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
    };
    std::unique_ptr<libdeflate_decompressor, FreeInflater> inflater_;
    std::unique_ptr<char[]> inflated_; // room for the inflated data, kept from stream to stream
    std::size_t inflated_size_ = 0;
};

// The bytes of the objects the cross-reference places in the file or in its object streams.
class PageBytes {
public:
    PageBytes(QPDF& qpdf, const XRefTable& table, const char* bytes, std::size_t size,
              const std::string& path, ObjectStreamLimit* limit)
        : table_(table), file_(bytes, size, path), streams_(qpdf, table, limit) {}

    // What the object `id` is; see FileBytes::read_kid.
    Kid read_kid(QPDFObjGen id, std::vector<PageValue>* values = nullptr, QPDFObjGen* parent = nullptr,
                 NodeFacts* node = nullptr) {
        const auto entry = table_.find(id);
        if (entry == table_.end()) {
            return Kid::other;
        }
        switch (entry->second.getType()) {
        case 1:
            return file_.read_kid(id, entry->second.getOffset(), values, parent, node);
        case 2:
            return streams_.read_kid(id, entry->second, values, parent, node);
        default:
            return Kid::other;
        }
    }

    ObjectStreams& streams() { return streams_; }

private:
    const XRefTable& table_;
    FileBytes file_;
    ObjectStreams streams_;
};

// What qpdf reads of the node `id`, for a node the strict reading does not take: false when it is no
// plain node (not a /Pages dictionary with an array of /Kids, or a kid that is not an indirect object).
bool qpdf_node(QPDF& qpdf, QPDFObjGen id, NodeFacts& node) {
    QPDFObjectHandle object = qpdf.getObject(id);
    if (!object.isDictionary() || !object.getKey("/Type").isNameAndEquals("/Pages")) {
        return false;
    }
    QPDFObjectHandle kids = object.getKey("/Kids");
    if (!kids.isArray()) {
        return false;
    }
    node.kids.clear();
    for (const QPDFObjectHandle& kid : kids.aitems()) {
        if (!kid.isIndirect()) {
            return false;
        }
        node.kids.push_back(kid.getObjGen());
    }
    QPDFObjectHandle parent = object.getKey("/Parent");
    node.has_parent = object.hasKey("/Parent");
    node.parent = parent.isIndirect() ? parent.getObjGen() : QPDFObjGen();
    node.bequeaths = false;
    for (const char* key : {"/MediaBox", "/CropBox", "/Rotate", "/Resources"}) {
        node.bequeaths = node.bequeaths || object.hasKey(key);
    }
    return true;
}

} // namespace

std::optional<PlainPages> plain_page_list(QPDF& qpdf, const XRefTable& table, const char* bytes,
                                          std::size_t size, const std::string& path,
                                          ObjectStreamLimit& limit) {
    if (qpdf.isEncrypted()) {
        return std::nullopt; // strings are encrypted: qpdf reads what it must decrypt
    }
    PageBytes file(qpdf, table, bytes, size, path, &limit);
    // A catalog in an object stream is given to qpdf with the other objects there, but the nodes: the
    // stream that holds it mostly holds the root node too. Any other is read by qpdf, once every object
    // stream is known to inflate within the limit.
    QPDFObjectHandle catalog = qpdf.getTrailer().getKey("/Root");
    bool given = false;
    if (catalog.isIndirect()) {
        const auto entry = table.find(catalog.getObjGen());
        if (entry != table.end() && entry->second.getType() == 2) {
            given =
                file.streams().give_all_but_nodes(entry->second.getObjStreamNumber(), catalog.getObjGen());
        }
    }
    if (!given && !limit.within()) {
        return std::nullopt;
    }
    QPDFObjectHandle root = qpdf.getRoot().getKey("/Pages");
    if (!root.isIndirect()) {
        return std::nullopt;
    }
    PlainPages list;
    // Each node is read strictly from its bytes, or else by qpdf.
    NodeFacts node;
    const auto read_node = [&](QPDFObjGen id) {
        return file.read_kid(id, nullptr, nullptr, &node) == Kid::plain_node ||
               (limit.within() && qpdf_node(qpdf, id, node));
    };
    const QPDFObjGen root_id = root.getObjGen();
    if (!read_node(root_id) || node.has_parent) {
        return std::nullopt;
    }
    list.inherit = node.bequeaths;
    std::set<QPDFObjGen> nodes = {root_id};
    struct Level {
        std::vector<QPDFObjGen> kids;
        std::size_t next;
        QPDFObjGen node;
    };
    std::vector<Level> levels;
    levels.push_back({std::move(node.kids), 0, root_id});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.kids.size()) {
            levels.pop_back();
            continue;
        }
        // Kids lie one deeper than the levels above them.
        if (static_cast<int>(levels.size()) > max_page_tree_depth) {
            return std::nullopt;
        }
        const QPDFObjGen id = level.kids[level.next++];
        const QPDFObjGen listing = level.node;
        QPDFObjGen parent;
        const Kid kid = file.read_kid(id, nullptr, &parent, &node);
        if (kid == Kid::plain_page) {
            // A page inherits along its /Parent, whichever node lists it.
            list.inherit = list.inherit || parent != listing;
            list.pages.push_back(id);
            // More pages than the file has objects: one is listed twice (found here, not after the
            // reading of millions of kids that name one page).
            if (list.pages.size() > table.size()) {
                return std::nullopt;
            }
        } else if ((kid == Kid::plain_node || (limit.within() && qpdf_node(qpdf, id, node))) &&
                   nodes.insert(id).second) {
            // So does a node, whose attributes its pages take.
            list.inherit = list.inherit || node.bequeaths || (node.has_parent && node.parent != listing);
            levels.push_back({std::move(node.kids), 0, id});
        } else {
            return std::nullopt;
        }
    }
    // qpdf makes a page listed twice a page of its own.
    std::vector<QPDFObjGen> sorted = list.pages;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        return std::nullopt;
    }
    return list;
}

void read_plain_pages(QPDF& qpdf, const std::vector<QPDFObjGen>& ids, int first, int last, const char* bytes,
                      std::size_t size, const std::string& path, const std::vector<std::string>& keys,
                      const std::function<bool(int, QPDFObjectHandle)>& each) {
    const XRefTable table = qpdf.getXRefTable();
    PageBytes file(qpdf, table, bytes, size, path, nullptr);
    std::vector<PageValue> values;
    std::string kept, last_kept;
    QPDFObjectHandle last_page;
    for (int index = first; index < last; ++index) {
        const QPDFObjGen id = ids[static_cast<std::size_t>(index)];
        QPDFObjectHandle page;
        if (file.read_kid(id, &values) == Kid::plain_page) {
            // The entries kept, parsed as one dictionary: qpdf takes "N G R" for a reference only within one.
            kept = "<<";
            for (const auto& [key, text] : values) {
                if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
                    kept.append(key).append(text).push_back(' ');
                }
            }
            kept += ">>";
            // The pages of a long run mostly hold the same entries: they are parsed once.
            if (!last_page.isInitialized() || kept != last_kept) {
                last_page = QPDFObjectHandle::parse(&qpdf, kept);
                last_kept.swap(kept);
            }
            page = last_page;
        }
        if (!each(index, page)) {
            return;
        }
    }
}

} // namespace pdf::internal
