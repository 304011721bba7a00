#include "pdf/internal/object_index.h"

#include "pdf/internal/byte_classes.h"
#include "pdf/internal/document_import.h"
#include "pdf/internal/file_source.h"
#include "pdf/internal/whole_inflater.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace pdf::internal {

namespace {

// Blank to qpdf's tokenizer: the blanks and NUL.
bool is_blank(char c) {
    return is_class(c, byte_class::blank | byte_class::nul);
}
bool is_delimiter(char c) {
    return is_class(c, byte_class::delimiter);
}
bool is_digit(char c) {
    return is_class(c, byte_class::digit);
}
bool is_hex(char c) {
    return is_class(c, byte_class::hex_digit);
}

// Unsigned digits that fit in an object number or an offset.
bool unsigned_integer(std::string_view text, long long& value) {
    if (text.empty() || text.size() > 12) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        if (!is_digit(c)) {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return true;
}

// A reference an object holds, with the key of the object's own dictionary it lies under (empty outside
// one).
struct Reference {
    QPDFObjGen id;
    std::string_view key;
};

// What reading one object's bytes told.
enum class Read {
    plain,     // one object qpdf reads without a word, its references noted
    doubtful,  // anything else
    cut_short, // the bytes end before the object does: more of them may tell
};

// One object as the file holds it, "N G obj", the object, "endobj" (or, for a stream, its dictionary up
// to "stream": the data holds no references qpdf would follow). Tokens as qpdf's tokenizer takes them;
// anything it would warn of (a keyword it does not know, a reference with a sign, a bad hex string, a
// dictionary with a key left without a value) makes the object doubtful.
class ObjectReader {
public:
    ObjectReader(std::string_view text, std::vector<Reference>& references)
        : text_(text), references_(references) {
        references_.clear();
    }

    Read read(QPDFObjGen id) {
        QPDFObjGen found;
        return read_object(&id, found);
    }

    // As read, for whichever object the bytes hold: its number and generation in `id`.
    Read read_any(QPDFObjGen& id) { return read_object(nullptr, id); }

    // One object as an object stream holds it, from the start of the text: no "obj" and no "endobj" around
    // it, and it ends where its last token does (a number or a keyword alone is the whole object).
    Read read_contained() {
        int items = 0;
        while (items == 0 || !levels_.empty()) {
            const Token t = next();
            if (t.kind == Kind::end || t.kind == Kind::bad || !take(t, items)) {
                return Read::doubtful;
            }
        }
        return Read::plain;
    }

    // The next token as an unsigned integer (reading an object stream's header).
    bool integer(long long& value) {
        const Token t = next();
        return t.kind == Kind::word && unsigned_integer(t.text, value);
    }

    // Typed /Page or /Pages in its own dictionary: a page or a node of the page tree.
    bool page_or_node() const { return type_ == "/Page" || type_ == "/Pages"; }

    // After read: whether the object is a stream, the text of its own dictionary, where its reading ended
    // (past "stream" for a stream), the value of an entry of its dictionary that is a name, a number, an
    // array or a dictionary (empty for any other), the keys of that dictionary in their order, and the
    // object itself when it is a number or a keyword.
    bool stream() const { return stream_; }
    std::string_view dictionary() const {
        return text_.substr(dictionary_from_, dictionary_to_ - dictionary_from_);
    }
    std::size_t end() const { return at_; }
    std::string_view value(std::string_view key) const {
        for (const auto& [k, v] : values_) {
            if (k == key) {
                return v;
            }
        }
        return {};
    }
    const std::vector<std::string_view>& keys() const { return keys_; }
    // Whether a key of that dictionary holds a '#': qpdf reads "#xx" as the character it stands for, so
    // such a key may be one (/Prev, /Encrypt, /Index) that its text here is not.
    bool escaped_key() const {
        return std::any_of(keys_.begin(), keys_.end(),
                           [](std::string_view key) { return key.find('#') != std::string_view::npos; });
    }
    std::string_view word() const { return word_; }

private:
    enum class Kind {
        end,
        bad,
        open_array,
        close_array,
        open_dictionary,
        close_dictionary,
        name,
        word,
        string
    };
    struct Token {
        Kind kind;
        std::string_view text;
    };
    // An open array or dictionary, and how many objects it holds so far.
    struct Level {
        bool dictionary;
        int items = 0;
    };

    Read fail() const { return short_ ? Read::cut_short : Read::doubtful; }

    // The object from its "N G obj", which must be `*expected` where that is given.
    Read read_object(const QPDFObjGen* expected, QPDFObjGen& id) {
        long long number = 0, generation = 0;
        if (!integer(number) || !integer(generation) || !keyword("obj") || number > INT_MAX ||
            generation > INT_MAX) {
            return fail();
        }
        id = QPDFObjGen(static_cast<int>(number), static_cast<int>(generation));
        if (expected && id != *expected) {
            return fail();
        }
        int items = 0; // of the object itself: one when it is whole
        for (;;) {
            const Token t = next();
            if (t.kind == Kind::end || t.kind == Kind::bad) {
                return fail();
            }
            if (t.kind == Kind::word && (t.text == "endobj" || t.text == "stream") && levels_.empty()) {
                stream_ = t.text == "stream";
                if (items != 1 || (stream_ && !top_dictionary_)) {
                    return Read::doubtful;
                }
                return Read::plain;
            }
            if (!take(t, items)) {
                return fail();
            }
        }
    }

    void skip_blanks() {
        for (;;) {
            while (at_ < text_.size() && is_blank(text_[at_])) {
                ++at_;
            }
            if (at_ >= text_.size() || text_[at_] != '%') {
                return;
            }
            while (at_ < text_.size() && text_[at_] != '\r' && text_[at_] != '\n') {
                ++at_;
            }
        }
    }

    Token next() {
        skip_blanks();
        if (at_ >= text_.size()) {
            short_ = true;
            return {Kind::end, {}};
        }
        const std::size_t from = at_;
        const char c = text_[at_++];
        const auto more = [&] {
            if (at_ >= text_.size()) {
                short_ = true;
                return false;
            }
            return true;
        };
        switch (c) {
        case '[':
            return {Kind::open_array, {}};
        case ']':
            return {Kind::close_array, {}};
        case '<':
            if (!more()) {
                return {Kind::end, {}};
            }
            if (text_[at_] == '<') {
                ++at_;
                return {Kind::open_dictionary, {}};
            }
            while (more() && text_[at_] != '>') {
                if (!is_hex(text_[at_]) && !is_blank(text_[at_])) {
                    return {Kind::bad, {}};
                }
                ++at_;
            }
            if (short_) {
                return {Kind::end, {}};
            }
            ++at_;
            return {Kind::string, {}};
        case '>':
            if (!more()) {
                return {Kind::end, {}};
            }
            if (text_[at_] != '>') {
                return {Kind::bad, {}};
            }
            ++at_;
            return {Kind::close_dictionary, {}};
        case '(': {
            int depth = 1;
            while (more()) {
                const char s = text_[at_++];
                if (s == '\\') {
                    if (!more()) {
                        break;
                    }
                    ++at_;
                } else if (s == '(') {
                    ++depth;
                } else if (s == ')' && --depth == 0) {
                    return {Kind::string, {}};
                }
            }
            return {Kind::end, {}};
        }
        case ')':
        case '{':
        case '}':
            return {Kind::bad, {}};
        default:
            break;
        }
        // A name (from its slash) or a word: up to a blank or a delimiter, which the bytes must show.
        while (more() && !is_blank(text_[at_]) && !is_delimiter(text_[at_])) {
            ++at_;
        }
        if (short_) {
            return {Kind::end, {}};
        }
        const std::string_view text = text_.substr(from, at_ - from);
        if (c == '/') {
            return {Kind::name, text};
        }
        return {Kind::word, text};
    }

    bool keyword(std::string_view word) {
        const Token t = next();
        return t.kind == Kind::word && t.text == word;
    }

    static bool number(std::string_view text) {
        std::size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
        bool digits = false, point = false;
        for (; i < text.size(); ++i) {
            if (is_digit(text[i])) {
                digits = true;
            } else if (text[i] == '.' && !point) {
                point = true;
            } else {
                return false;
            }
        }
        return digits;
    }

    // Counts `t` as an object of the level it lies in, or of the object itself at `items`.
    bool take(const Token& t, int& items) {
        int& count = levels_.empty() ? items : levels_.back().items;
        const bool own = levels_.size() == 1 && levels_.front().dictionary; // in the object's dictionary
        if (t.kind != Kind::word) {
            last_words_[0] = last_words_[1] = {}; // a reference is two numbers and R, one after another
        }
        switch (t.kind) {
        case Kind::open_array:
        case Kind::open_dictionary:
            if (levels_.empty()) {
                top_dictionary_ = t.kind == Kind::open_dictionary;
                dictionary_from_ = at_ - (top_dictionary_ ? 2 : 1);
            } else if (own && count % 2 != 0) {
                value_from_ = at_ - (t.kind == Kind::open_dictionary ? 2 : 1);
            }
            if (levels_.size() >= max_nesting) {
                return false;
            }
            levels_.push_back({t.kind == Kind::open_dictionary});
            return true;
        case Kind::close_array:
        case Kind::close_dictionary: {
            if (levels_.empty() || levels_.back().dictionary != (t.kind == Kind::close_dictionary) ||
                (levels_.back().dictionary && levels_.back().items % 2 != 0)) {
                return false;
            }
            levels_.pop_back();
            if (levels_.empty()) {
                dictionary_to_ = at_;
            }
            int& outer = levels_.empty() ? items : levels_.back().items;
            ++outer;
            if (levels_.size() == 1 && levels_.front().dictionary) {
                values_.emplace_back(key_, text_.substr(value_from_, at_ - value_from_));
                previous_name_ = {};
            }
            return true;
        }
        case Kind::name:
            if (own && count % 2 == 0) {
                key_ = t.text;
                keys_.push_back(t.text);
            } else if (own) {
                values_.emplace_back(key_, t.text);
                if (key_ == "/Type" && previous_name_ == key_) {
                    type_ = t.text;
                }
            }
            previous_name_ = own ? t.text : std::string_view();
            ++count;
            return true;
        case Kind::string:
            ++count;
            previous_name_ = {};
            return true;
        case Kind::word:
            break;
        default:
            return false;
        }
        previous_name_ = {};
        if (t.text == "R") {
            // The two integers before it are the reference, one object with it.
            if (count < 2 || last_words_[0].empty() || last_words_[1].empty()) {
                return false;
            }
            long long number = 0, generation = 0;
            if (!unsigned_integer(last_words_[0], number) || !unsigned_integer(last_words_[1], generation) ||
                number > INT_MAX || generation > 65535) {
                return false;
            }
            references_.push_back(
                {QPDFObjGen(static_cast<int>(number), static_cast<int>(generation)),
                 levels_.empty() || !levels_.front().dictionary ? std::string_view() : key_});
            last_words_[0] = last_words_[1] = {};
            --count;
            return true;
        }
        if (own && count % 2 != 0) {
            values_.emplace_back(key_, t.text);
        }
        if (levels_.empty()) {
            word_ = t.text;
        }
        if (number(t.text)) {
            // A signed integer before R would be a reference qpdf warns of: the R then fails the object.
            last_words_[0] = last_words_[1];
            last_words_[1] = t.text;
            ++count;
            return true;
        }
        last_words_[0] = last_words_[1] = {};
        if (t.text == "true" || t.text == "false" || t.text == "null") {
            ++count;
            return true;
        }
        return false;
    }

    static constexpr std::size_t max_nesting = 64;

    std::string_view text_;
    std::vector<Reference>& references_;
    std::size_t at_ = 0;
    bool short_ = false;
    std::vector<Level> levels_;
    bool top_dictionary_ = false, stream_ = false;
    std::size_t dictionary_from_ = 0, dictionary_to_ = 0;               // of the object's own dictionary
    std::vector<std::pair<std::string_view, std::string_view>> values_; // of its entries, see value()
    std::vector<std::string_view> keys_;                                // see keys()
    std::size_t value_from_ = 0;     // where the array or dictionary being read as a value began
    std::string_view word_;          // see word()
    std::string_view key_;           // the key of the object's dictionary whose value is being read
    std::string_view previous_name_; // the name just read in that dictionary
    std::string_view type_;          // its /Type
    std::string_view last_words_[2]; // the last two numbers read, for a reference
};

// The bytes of a file from an offset on, from the copy in memory or read from the file: as few as the
// object needs, more when it runs past them.
class ObjectBytes {
public:
    ObjectBytes(const char* bytes, std::size_t size, const SourceFile& source) : bytes_(bytes), size_(size) {
        if (!bytes_) {
            fd_ = source.open_descriptor();
        }
    }
    ~ObjectBytes() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ObjectBytes(const ObjectBytes&) = delete;
    ObjectBytes& operator=(const ObjectBytes&) = delete;

    // What `read` makes of the bytes from `offset` to the file's end (or as many as it needs of them: it
    // is given more while it reads them as cut short).
    template <typename Reading>
    Read read(std::int64_t offset, Reading&& read) {
        if (offset <= 0 || static_cast<std::uint64_t>(offset) >= size_) {
            return Read::doubtful;
        }
        const auto at = static_cast<std::size_t>(offset);
        if (bytes_) {
            return read(std::string_view(bytes_ + at, size_ - at));
        }
        for (std::size_t length = first_read;; length *= 2) {
            length = std::min(length, size_ - at);
            if (!raw(offset, length, buffer_)) {
                return Read::doubtful;
            }
            const Read r = read(std::string_view(buffer_));
            if (r != Read::cut_short || length == size_ - at || length >= max_read) {
                return r;
            }
        }
    }

    std::size_t size() const { return size_; }

    // Up to `n` bytes from `at`: fewer only at the end of the file; empty where they cannot be read.
    std::string_view at(std::size_t at, std::size_t n) {
        if (at >= size_) {
            return {};
        }
        n = std::min(n, size_ - at);
        if (bytes_) {
            return {bytes_ + at, n};
        }
        return raw(static_cast<std::int64_t>(at), n, buffer_) ? std::string_view(buffer_)
                                                              : std::string_view();
    }

    // The `length` bytes from `offset` in `out`; false when the file holds fewer.
    bool raw(std::int64_t offset, std::size_t length, std::string& out) {
        if (offset < 0 || static_cast<std::uint64_t>(offset) > size_ ||
            length > size_ - static_cast<std::size_t>(offset)) {
            return false;
        }
        if (bytes_) {
            out.assign(bytes_ + offset, length);
            return true;
        }
        out.resize(length);
        return fd_ >= 0 && read_at(fd_, out.data(), length, offset) == static_cast<ssize_t>(length);
    }

private:
    static constexpr std::size_t first_read = 4096;
    static constexpr std::size_t max_read = std::size_t(16) << 20;

    const char* bytes_;
    std::size_t size_;
    int fd_ = -1;
    std::string buffer_;
};

// The objects of the file's object streams, read as qpdf reads them: the stream inflated whole, its header
// of object numbers and offsets read, and an object parsed from its offset on. A stream is inflated once
// for a reading; one that qpdf might read with a word (no /Type /ObjStm, a filter qpdf undoes otherwise
// than the engine, a header that is not plainly numbers) is for the whole file's reading.
class ObjectStreams {
public:
    ObjectStreams(ObjectBytes& file, const ObjectIndex& index) : file_(file), index_(index) {
        scratch_.emptyPDF();
    }

    // The text from the object that `entry` (of type 2) places in its stream to the stream's end; none when
    // the stream is doubtful or does not hold it.
    std::optional<std::string_view> object(int number, const ObjectIndex::Entry& entry) {
        const auto [it, added] = streams_.try_emplace(static_cast<int>(entry.offset));
        Stream& stream = it->second;
        if (added) {
            stream.sound = load(it->first, stream);
        }
        const auto at = stream.objects.find(number);
        if (!stream.sound || at == stream.objects.end()) {
            return std::nullopt;
        }
        return std::string_view(stream.data).substr(at->second);
    }

private:
    struct Stream {
        bool sound = false;
        std::string data;
        std::map<int, std::size_t> objects; // where each begins in `data`, the last listed of a number
    };

    bool load(int number, Stream& stream) {
        const ObjectIndex::Entry* entry = index_.find(QPDFObjGen(number, 0));
        if (!entry || entry->type != 1) {
            return false;
        }
        std::vector<Reference> references;
        std::string dictionary, type, length_text, count_text, first_text;
        std::int64_t data_at = 0;
        const Read read = file_.read(entry->offset, [&](std::string_view text) {
            ObjectReader reader(text, references);
            const Read r = reader.read(QPDFObjGen(number, 0));
            // A key given twice: qpdf takes the last, with a word.
            std::vector<std::string_view> keys = reader.keys();
            std::sort(keys.begin(), keys.end());
            if (r == Read::plain && reader.stream() &&
                std::adjacent_find(keys.begin(), keys.end()) == keys.end()) {
                dictionary = reader.dictionary();
                type = reader.value("/Type");
                length_text = reader.value("/Length");
                count_text = reader.value("/N");
                first_text = reader.value("/First");
                data_at = entry->offset + static_cast<std::int64_t>(reader.end());
            }
            return r;
        });
        if (read != Read::plain || data_at == 0 || type != "/ObjStm") {
            return false;
        }
        // Looked at before the next read, which the keys' bytes do not outlive.
        QPDFObjGen length_object;
        for (const Reference& r : references) {
            if (r.key == "/Length") {
                length_object = r.id;
            } else if (r.key != "/Extends") {
                return false; // a filter's parameters as an object of their own
            }
        }
        if (length_object.getObj() != 0) {
            const ObjectIndex::Entry* held = index_.find(length_object);
            if (!held || held->type != 1 || file_.read(held->offset, [&](std::string_view text) {
                    ObjectReader reader(text, references);
                    const Read r = reader.read(length_object);
                    length_text = reader.word();
                    return r;
                }) != Read::plain) {
                return false;
            }
        }
        long long length = 0, count = 0, first = 0;
        if (!unsigned_integer(length_text, length) || !unsigned_integer(count_text, count) ||
            !unsigned_integer(first_text, first)) {
            return false;
        }
        // The data starts after the line end that follows "stream", and "endstream" follows it.
        std::string raw;
        if (!file_.raw(data_at, 2, raw)) {
            return false;
        }
        data_at += raw == "\r\n" ? 2 : raw[0] == '\n' ? 1 : 0;
        std::string after;
        if ((raw[0] != '\n' && raw != "\r\n") ||
            static_cast<std::uint64_t>(data_at + length) > file_.size() ||
            static_cast<std::uint64_t>(length) > max_held - held_) {
            return false;
        }
        const std::size_t end = static_cast<std::size_t>(data_at + length);
        if (!file_.raw(data_at + length, std::min<std::size_t>(16, file_.size() - end), after) ||
            after.find_first_not_of(" \r\n\t\f") == std::string::npos ||
            after.compare(after.find_first_not_of(" \r\n\t\f"), 9, "endstream") != 0 ||
            !file_.raw(data_at, static_cast<std::size_t>(length), raw)) {
            return false;
        }
        held_ += raw.size();
        try {
            QPDFObjectHandle dict = QPDFObjectHandle::parse(&scratch_, dictionary);
            QPDFObjectHandle object = QPDFObjectHandle::newStream(&scratch_, raw);
            for (const auto& [key, value] : dict.ditems()) {
                if (key != "/Length") {
                    object.getDict().replaceKey(key, value);
                }
            }
            // Deflated without parameters, as nearly every writer stores it: inflated in one call, where it
            // inflates whole within what may still be held.
            QPDFObjectHandle filter = dict.getKey("/Filter");
            if (filter.isArray() && filter.getArrayNItems() == 1) {
                filter = filter.getArrayItem(0);
            }
            std::optional<std::string_view> whole;
            if (filter.isNameAndEquals("/FlateDecode") && dict.getKey("/DecodeParms").isNull()) {
                whole = inflater_.inflate(raw, std::min(max_held - held_, std::size_t(16) << 20));
            }
            if (whole) {
                stream.data.assign(*whole);
            } else {
                // Counted before it is held: a stream of a few kilobytes may inflate to gigabytes, which the
                // whole file's reading refuses without holding them.
                const std::optional<std::size_t> inflated = decoded_size(object);
                if (!inflated || *inflated > max_held - held_ ||
                    decode_content(scratch_, object, stream.data) != Decoded::ok) {
                    return false;
                }
            }
        } catch (const std::exception&) {
            return false;
        }
        held_ += stream.data.size();
        if (first < 0 || static_cast<unsigned long long>(first) > stream.data.size()) {
            return false;
        }
        // The header: /N pairs of an object number and its offset after /First.
        std::vector<Reference> none;
        ObjectReader header(stream.data, none);
        for (long long i = 0; i < count; ++i) {
            long long object = 0, offset = 0;
            if (!header.integer(object) || !header.integer(offset) || object <= 0 || object > INT_MAX ||
                offset > static_cast<long long>(stream.data.size()) - first) {
                return false;
            }
            if (object != number) {
                stream.objects[static_cast<int>(object)] = static_cast<std::size_t>(first + offset);
            }
        }
        return true;
    }

public:
    // The most inflated bytes a reading holds: past it, reading the whole file costs little more.
    static constexpr std::size_t max_held = std::size_t(64) << 20;

private:
    WholeInflater inflater_;

    ObjectBytes& file_;
    const ObjectIndex& index_;
    QPDF scratch_; // the streams inflated, as qpdf inflates them
    std::map<int, Stream> streams_;
    std::size_t held_ = 0;
};

// One entry of a cross-reference stream whose /W is [1 8 4].
void append_entry(std::string& out, int type, std::uint64_t second, std::uint32_t third) {
    out += static_cast<char>(type);
    for (int shift = 56; shift >= 0; shift -= 8) {
        out += static_cast<char>((second >> shift) & 0xFF);
    }
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((third >> shift) & 0xFF);
    }
}

std::optional<std::size_t> last_section(ObjectBytes& file);
std::optional<QPDFObjGen> stream_at(ObjectBytes& file, std::size_t offset, long long* prev = nullptr);
bool table_links(ObjectBytes& file, std::size_t offset, long long& prev, long long& stream);

} // namespace

std::shared_ptr<ObjectIndex> ObjectIndex::make(const XRefTable& table, QPDFObjectHandle trailer,
                                               const std::vector<QPDFObjGen>& pages, const char* bytes,
                                               std::size_t size, const SourceFile& source) {
    QPDFObjectHandle root = trailer.getKey("/Root");
    if (table.empty() || !root.isIndirect()) {
        return nullptr;
    }
    auto index = std::make_shared<ObjectIndex>();
    index->in_streams_ = false;
    index->root_ = root.getObjGen();
    index->highest_ = table.rbegin()->first;
    const int highest = index->highest_.getObj();
    // The index is as long as the highest object number: a file whose numbers lie far apart (one stray
    // object numbered in the billions) is read whole rather than given an index of gigabytes.
    if (highest <= 0 || highest > max_indexed_number ||
        static_cast<std::size_t>(highest) > 2 * table.size() + max_listed_objects) {
        return nullptr;
    }
    index->entries_.resize(static_cast<std::size_t>(highest) + 1);
    for (const auto& [id, entry] : table) {
        if (id.getObj() <= 0) {
            continue;
        }
        Entry& e = index->entries_[static_cast<std::size_t>(id.getObj())];
        if (e.type != 0) {
            return nullptr;
        }
        e.type = static_cast<std::uint8_t>(entry.getType());
        ++index->listed_;
        if (e.type == 1) {
            if (entry.getOffset() < 0 || entry.getOffset() > max_offset || id.getGen() > max_stream_index) {
                return nullptr;
            }
            e.offset = entry.getOffset();
            e.generation = static_cast<std::uint32_t>(id.getGen());
        } else if (e.type == 2) {
            if (entry.getObjStreamIndex() < 0 || entry.getObjStreamIndex() > max_stream_index) {
                return nullptr;
            }
            index->in_streams_ = true;
            e.offset = entry.getObjStreamNumber();
            e.generation = static_cast<std::uint32_t>(entry.getObjStreamIndex());
        }
    }
    // qpdf keeps the stream of each cross-reference section it reads (the last, and every one it reaches
    // from there through /Prev or a table's /XRefStm) as the object it read there unless a newer section
    // listed that number already, whatever the stream's row for its own number says: a row placing the
    // number at another offset (or in an object stream) would have the index read another object than qpdf
    // gives. The index is refused for a stream whose number it places elsewhere, though a newer section may
    // have done that (which costs only the index), and for an older section it cannot read plainly.
    const auto places_itself = [&index](QPDFObjGen own, std::size_t section) {
        if (own.getObj() <= 0 || static_cast<std::size_t>(own.getObj()) >= index->entries_.size()) {
            return true;
        }
        const Entry& e = index->entries_[static_cast<std::size_t>(own.getObj())];
        return e.type == 0 || (e.type == 1 && e.offset == static_cast<std::int64_t>(section) &&
                               e.generation == static_cast<std::uint32_t>(own.getGen()));
    };
    const auto offset_in = [](QPDFObjectHandle value) {
        return value.isInteger() && value.getIntValue() > 0 ? static_cast<long long>(value.getIntValue()) : 0;
    };
    ObjectBytes file(bytes, size, source);
    if (const std::optional<std::size_t> last = last_section(file)) {
        std::vector<std::size_t> sections{*last};
        std::set<std::size_t> seen; // qpdf reads no section twice
        while (!sections.empty()) {
            const std::size_t section = sections.back();
            sections.pop_back();
            if (!seen.insert(section).second) {
                continue;
            }
            const bool table = file.at(section, 4) == "xref";
            long long prev = 0, stream = 0;
            if (section == *last) {
                // The last section's links are those of the trailer qpdf read.
                prev = offset_in(trailer.getKey("/Prev"));
                if (table) {
                    stream = offset_in(trailer.getKey("/XRefStm"));
                } else if (const std::optional<QPDFObjGen> own = stream_at(file, section);
                           own && !places_itself(*own, section)) {
                    return nullptr;
                }
            } else if (table) {
                if (!table_links(file, section, prev, stream)) {
                    return nullptr;
                }
            } else if (const std::optional<QPDFObjGen> own = stream_at(file, section, &prev);
                       !own || !places_itself(*own, section)) {
                return nullptr;
            }
            for (const long long next : {stream, prev}) {
                if (next > 0) {
                    sections.push_back(static_cast<std::size_t>(next));
                }
            }
        }
    }
    index->mark_pages(pages);
    return index;
}

void ObjectIndex::mark_pages(const std::vector<QPDFObjGen>& pages) {
    for (const QPDFObjGen page : pages) {
        if (page.getObj() > 0 && static_cast<std::size_t>(page.getObj()) < entries_.size()) {
            entries_[static_cast<std::size_t>(page.getObj())].page = true;
        }
    }
}

namespace {

bool is_line_end(char c) {
    return c == '\n' || c == '\r';
}

// Skips one line end ("\n", "\r" or "\r\n") at `text[at]`; false when there is none.
bool skip_line_end(std::string_view text, std::size_t& at) {
    if (at < text.size() && text[at] == '\r') {
        ++at;
        if (at < text.size() && text[at] == '\n') {
            ++at;
        }
        return true;
    }
    if (at < text.size() && text[at] == '\n') {
        ++at;
        return true;
    }
    return false;
}

// The `n` digits at `p`, all digits.
bool fixed_digits(const char* p, int n, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < n; ++i) {
        const auto d = static_cast<unsigned>(static_cast<unsigned char>(p[i])) - '0';
        if (d > 9) {
            return false;
        }
        value = value * 10 + d;
    }
    return true;
}

// Digits at `text[at]`, taken whole.
bool read_digits(std::string_view text, std::size_t& at, long long& value) {
    const std::size_t from = at;
    while (at < text.size() && is_digit(text[at])) {
        ++at;
    }
    return unsigned_integer(text.substr(from, at - from), value);
}

} // namespace

namespace {

bool stopped(const std::atomic<bool>* stop) {
    return stop && stop->load(std::memory_order_relaxed);
}

// The offset that the dictionary `reader` read gives as `key` (0 where it has none); false where it gives
// anything else, gives the key twice, or has a key that may be another than it reads (escaped_key).
bool link_in(const ObjectReader& reader, std::string_view key, long long& offset) {
    offset = 0;
    const auto& keys = reader.keys();
    if (reader.escaped_key() || std::count(keys.begin(), keys.end(), key) > 1) {
        return false;
    }
    const std::string_view value = reader.value(key);
    return std::find(keys.begin(), keys.end(), key) == keys.end() || unsigned_integer(value, offset);
}

// Where the file's last cross-reference section begins, as "startxref" at its end says: "startxref", its
// offset and "%%EOF", each on a line of its own, and nothing after but line ends. qpdf looks for the last
// "startxref" near the end as this does.
std::optional<std::size_t> last_section(ObjectBytes& file) {
    const std::size_t size = file.size();
    constexpr std::size_t tail_size = 1024;
    const std::size_t tail_at = size > tail_size ? size - tail_size : 0;
    const std::string tail(file.at(tail_at, size - tail_at));
    const std::size_t keyword = tail.rfind("startxref");
    if (tail.size() != size - tail_at || keyword == std::string::npos) {
        return std::nullopt;
    }
    std::size_t at = keyword + 9;
    long long start = 0;
    if (!skip_line_end(tail, at) || !read_digits(tail, at, start) || !skip_line_end(tail, at) ||
        tail.compare(at, 5, "%%EOF") != 0) {
        return std::nullopt;
    }
    at += 5;
    while (at < tail.size() && is_line_end(tail[at])) {
        ++at;
    }
    if (at != tail.size() || start <= 0 || static_cast<std::size_t>(start) >= tail_at + keyword) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(start);
}

// The number and generation of the stream that begins at `offset`; none where no stream plainly begins there.
// With `prev`, its dictionary's /Prev too (0 for none): none where that is not plainly one offset.
std::optional<QPDFObjGen> stream_at(ObjectBytes& file, std::size_t offset, long long* prev) {
    QPDFObjGen id;
    const Read r = file.read(static_cast<std::int64_t>(offset), [&](std::string_view text) {
        std::vector<Reference> references;
        ObjectReader reader(text, references);
        const Read got = reader.read_any(id);
        if (got != Read::plain || !reader.stream()) {
            return got == Read::cut_short ? got : Read::doubtful;
        }
        if (prev && !link_in(reader, "/Prev", *prev)) {
            return Read::doubtful;
        }
        return got;
    });
    if (r != Read::plain) {
        return std::nullopt;
    }
    return id;
}

// The /Prev and /XRefStm of the table at `offset` (0 for none), from its trailer: the first "trailer" after
// it, since a table's rows hold no such word. False where that trailer is not plainly one dictionary that
// gives each of them as an offset, once.
bool table_links(ObjectBytes& file, std::size_t offset, long long& prev, long long& stream) {
    constexpr std::string_view keyword = "trailer";
    constexpr std::size_t block = std::size_t(1) << 20;
    std::size_t trailer = 0;
    for (std::size_t at = offset; trailer == 0; at += block - (keyword.size() - 1)) {
        const std::string_view text = file.at(at, block);
        if (const std::size_t found = text.find(keyword); found != std::string_view::npos) {
            trailer = at + found + keyword.size();
        } else if (text.size() < block) {
            return false;
        }
    }
    const std::string text(file.at(trailer, std::size_t(64) << 10));
    std::vector<Reference> references;
    ObjectReader reader(text, references);
    return reader.read_contained() == Read::plain && link_in(reader, "/Prev", prev) &&
           link_in(reader, "/XRefStm", stream);
}

// The entries of the table at `offset` ("xref", then one section "0 N" of the trailer's /Size) into
// `entries`; false for any other table.
bool read_table_entries(ObjectBytes& file, std::size_t offset, const std::atomic<bool>* stop,
                        std::vector<ObjectIndex::Entry>& entries, std::size_t& trailer_at) {
    const std::string head(file.at(offset, 64));
    std::size_t at = 4;
    long long first = -1, count = 0;
    if (head.compare(0, 4, "xref") != 0 || !skip_line_end(head, at) || !read_digits(head, at, first) ||
        first != 0 || at >= head.size() || head[at++] != ' ' || !read_digits(head, at, count) ||
        !skip_line_end(head, at) || count < 2 || count - 1 > max_indexed_number) {
        return false;
    }
    const std::size_t lines = offset + at;
    const auto n = static_cast<std::size_t>(count);
    // The entries end where the trailer begins, before the startxref line.
    if ((file.size() - lines) / 20 < n || file.at(lines + n * 20, 7) != "trailer") {
        return false;
    }
    trailer_at = lines + n * 20;
    entries.resize(n);
    constexpr std::size_t block_lines = 4096;
    for (std::size_t from = 0; from < n; from += block_lines) {
        if (stopped(stop)) {
            return false;
        }
        const std::size_t here = std::min(block_lines, n - from);
        const std::string_view block = file.at(lines + from * 20, here * 20);
        if (block.size() != here * 20) {
            return false;
        }
        for (std::size_t i = 0; i < here; ++i) {
            // "oooooooooo ggggg n" and a line end of two bytes.
            const char* line = block.data() + i * 20;
            std::uint64_t place = 0, generation = 0;
            if (!fixed_digits(line, 10, place) || line[10] != ' ' ||
                !fixed_digits(line + 11, 5, generation) || line[16] != ' ' ||
                !((line[18] == ' ' && is_line_end(line[19])) || (line[18] == '\r' && line[19] == '\n'))) {
                return false;
            }
            if (from + i == 0) {
                if (line[17] != 'f' || place != 0 || generation != 65535) {
                    return false;
                }
                continue;
            }
            // A free entry past the first, an offset at the very start or past the table, or a generation
            // qpdf would take as none: for qpdf's table.
            if (line[17] != 'n' || place == 0 || place >= offset || generation >= 65535) {
                return false;
            }
            ObjectIndex::Entry& e = entries[from + i];
            e.type = 1;
            e.offset = static_cast<std::int64_t>(place);
            e.generation = static_cast<std::uint32_t>(generation);
        }
    }
    return true;
}

// The numbers of an array of unsigned integers as a dictionary's value holds it ("[1 2 1]"), blanks
// between them and nothing else; none for anything else.
std::optional<std::vector<long long>> unsigned_array(std::string_view text) {
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
        return std::nullopt;
    }
    std::vector<long long> values;
    std::size_t at = 1;
    for (;;) {
        while (at < text.size() - 1 && is_blank(text[at])) {
            ++at;
        }
        if (at == text.size() - 1) {
            return values;
        }
        long long value = 0;
        if (!read_digits(text, at, value) || (at < text.size() - 1 && !is_blank(text[at]))) {
            return std::nullopt;
        }
        values.push_back(value);
    }
}

// One row of a PNG predictor of one byte a sample undone: `raw`, filtered by `filter`, into `row`, with the
// row above decoded at `up` (none for the first). False for a filter past Paeth.
bool undo_png_row(unsigned filter, const unsigned char* raw, unsigned char* row, const unsigned char* up,
                  std::size_t columns) {
    switch (filter) {
    case 0:
        std::memcpy(row, raw, columns);
        return true;
    case 1:
        for (std::size_t i = 0; i < columns; ++i) {
            row[i] = static_cast<unsigned char>(raw[i] + (i > 0 ? row[i - 1] : 0));
        }
        return true;
    case 2:
        if (!up) {
            std::memcpy(row, raw, columns);
            return true;
        }
        for (std::size_t i = 0; i < columns; ++i) {
            row[i] = static_cast<unsigned char>(raw[i] + up[i]);
        }
        return true;
    case 3:
        for (std::size_t i = 0; i < columns; ++i) {
            const int a = i > 0 ? row[i - 1] : 0, b = up ? up[i] : 0;
            row[i] = static_cast<unsigned char>(raw[i] + (a + b) / 2);
        }
        return true;
    case 4:
        for (std::size_t i = 0; i < columns; ++i) {
            const int a = i > 0 ? row[i - 1] : 0, b = up ? up[i] : 0, c = i > 0 && up ? up[i - 1] : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            row[i] = static_cast<unsigned char>(raw[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
        }
        return true;
    default:
        return false;
    }
}

// The rows of `rows` of `columns` bytes (`C`, where not 0) from `in` into `out`; see undo_png_rows. A row of
// the Up filter, as cross-reference streams are mostly written, of no more than 8 bytes is added to the row
// above as one word, each byte apart.
template <std::size_t C>
bool undo_png_rows_of(const unsigned char* in, unsigned char* out, std::size_t rows, std::size_t columns,
                      const std::atomic<bool>* stop) {
    static_assert(C <= 8);
    if constexpr (C > 0) {
        columns = C;
    }
    const std::size_t stride = columns + 1;
    std::uint64_t above = 0; // the row above, as decoded (for C)
    for (std::size_t r = 0; r < rows; ++r) {
        if (r % 65536 == 0 && stopped(stop)) {
            return false;
        }
        const unsigned filter = in[r * stride];
        const unsigned char* raw = in + r * stride + 1;
        unsigned char* row = out + r * columns;
        if constexpr (C > 0) {
            if (filter == 2) {
                std::uint64_t bytes = 0;
                std::memcpy(&bytes, raw, C);
                constexpr std::uint64_t low = 0x7f7f7f7f7f7f7f7f, high = ~low;
                above = ((bytes & low) + (above & low)) ^ ((bytes ^ above) & high);
                std::memcpy(row, &above, C);
                continue;
            }
        }
        if (!undo_png_row(filter, raw, row, r > 0 ? row - columns : nullptr, columns)) {
            return false;
        }
        if constexpr (C > 0) {
            above = 0;
            std::memcpy(&above, row, C);
        }
    }
    return true;
}

// The rows of a PNG predictor of one byte a sample (each a filter byte and `columns` bytes) in `in` undone
// into `out`, the rows alone. False for a filter byte past Paeth (qpdf takes those as they stand), or data
// that is not whole rows.
bool undo_png_rows(std::string_view in, std::string& out, std::size_t columns,
                   const std::atomic<bool>* stop) {
    const std::size_t stride = columns + 1;
    if (in.size() % stride != 0) {
        return false;
    }
    const std::size_t rows = in.size() / stride;
    out.resize(rows * columns);
    const auto* from = reinterpret_cast<const unsigned char*>(in.data());
    auto* to = reinterpret_cast<unsigned char*>(out.data());
    switch (columns) {
    case 3:
        return undo_png_rows_of<3>(from, to, rows, columns, stop);
    case 4:
        return undo_png_rows_of<4>(from, to, rows, columns, stop);
    case 5:
        return undo_png_rows_of<5>(from, to, rows, columns, stop);
    case 6:
        return undo_png_rows_of<6>(from, to, rows, columns, stop);
    case 7:
        return undo_png_rows_of<7>(from, to, rows, columns, stop);
    case 8:
        return undo_png_rows_of<8>(from, to, rows, columns, stop);
    default:
        return undo_png_rows_of<0>(from, to, rows, columns, stop);
    }
}

// The `width` bytes at `p` (at most 8) as one unsigned number, the first the highest.
[[gnu::always_inline]] inline std::uint64_t big_endian(const unsigned char* p, int width) {
    std::uint64_t value = 0;
    switch (width) {
    case 8:
        value |= std::uint64_t(*p++) << 56;
        [[fallthrough]];
    case 7:
        value |= std::uint64_t(*p++) << 48;
        [[fallthrough]];
    case 6:
        value |= std::uint64_t(*p++) << 40;
        [[fallthrough]];
    case 5:
        value |= std::uint64_t(*p++) << 32;
        [[fallthrough]];
    case 4:
        value |= std::uint64_t(*p++) << 24;
        [[fallthrough]];
    case 3:
        value |= std::uint64_t(*p++) << 16;
        [[fallthrough]];
    case 2:
        value |= std::uint64_t(*p++) << 8;
        [[fallthrough]];
    case 1:
        value |= *p;
        break;
    default:
        break;
    }
    return value;
}

// What the one cross-reference stream of a file said, read as qpdf reads it: its dictionary's keys and
// entries for ObjectIndex::agrees, and its entries.
struct StreamRead {
    ObjectIndex::StreamFacts facts;
    std::vector<ObjectIndex::Entry> entries;
    // For a section of the same entries that qpdf reads at less cost (ObjectIndex::take_section): the
    // stream's dictionary without its /Filter, /DecodeParms and /Length (empty where it cannot be given
    // so), its rows decoded, and the catalog it names.
    std::string dictionary, rows;
    QPDFObjGen root;
    // What the index holds of them: how many are listed, the highest listed, whether any is in a stream.
    std::size_t listed = 0;
    QPDFObjGen highest;
    bool in_streams = false;
};

// The text of the stream dictionary `reader` read, without its entries /Filter, /DecodeParms and /Length,
// each left as a blank, and with nothing after its last entry; empty where the dictionary holds a comment
// (which a blank put in its place could end elsewhere) or an entry is not where the text lies.
std::string dictionary_without_coding(const ObjectReader& reader) {
    const std::string_view text = reader.dictionary();
    if (text.size() < 4 || text.find('%') != std::string_view::npos || text.substr(text.size() - 2) != ">>") {
        return {};
    }
    std::vector<std::pair<std::size_t, std::size_t>> cut; // from, to
    for (const std::string_view key : reader.keys()) {
        if (key != "/Filter" && key != "/DecodeParms" && key != "/Length") {
            continue;
        }
        const std::string_view value = reader.value(key);
        if (key.data() < text.data() || value.empty() || value.data() < key.data() + key.size() ||
            value.data() + value.size() > text.data() + text.size() - 2) {
            return {};
        }
        cut.emplace_back(static_cast<std::size_t>(key.data() - text.data()),
                         static_cast<std::size_t>(value.data() + value.size() - text.data()));
    }
    std::sort(cut.begin(), cut.end());
    std::string kept;
    std::size_t at = 0;
    for (const auto& [from, to] : cut) {
        if (from < at) {
            return {};
        }
        kept.append(text.substr(at, from - at));
        kept += ' ';
        at = to;
    }
    kept.append(text.substr(at, text.size() - 2 - at));
    return kept;
}

// The cross-reference stream at `offset`, where it is one that qpdf reads without a word as the only
// section of the file and the index can hold its entries (see ObjectIndex::read_own); none otherwise.
std::optional<StreamRead> read_xref_stream(ObjectBytes& file, std::size_t offset,
                                           const std::atomic<bool>* stop) {
    StreamRead read;
    ObjectIndex::StreamFacts& facts = read.facts;
    std::string size_text, widths_text, length_text, filter_text, parameters_text, index_text, type;
    bool referenced = false, twice = false;
    std::int64_t data_at = 0;
    QPDFObjGen id;
    const Read r = file.read(static_cast<std::int64_t>(offset), [&](std::string_view text) {
        std::vector<Reference> references;
        ObjectReader reader(text, references);
        const Read got = reader.read_any(id);
        if (got != Read::plain || !reader.stream()) {
            return got == Read::cut_short ? got : Read::doubtful;
        }
        if (reader.escaped_key()) {
            return Read::doubtful; // its keys as qpdf reads them are not those read here
        }
        // Only the trailer's own references: /Root, /Info. A /Length or a filter's parameters held in an
        // object would have qpdf look the object up before it has a cross-reference to look it up in.
        for (const Reference& ref : references) {
            referenced = referenced || (ref.key != "/Root" && ref.key != "/Info");
        }
        facts.keys.assign(reader.keys().begin(), reader.keys().end());
        std::sort(facts.keys.begin(), facts.keys.end());
        twice = std::adjacent_find(facts.keys.begin(), facts.keys.end()) != facts.keys.end();
        type = reader.value("/Type");
        size_text = reader.value("/Size");
        widths_text = reader.value("/W");
        length_text = reader.value("/Length");
        filter_text = reader.value("/Filter");
        parameters_text = reader.value("/DecodeParms");
        index_text = reader.value("/Index");
        data_at = static_cast<std::int64_t>(offset + reader.end());
        // The catalog as a reference alone (its value the reference's first number).
        int roots = 0;
        for (const Reference& ref : references) {
            if (ref.key == "/Root") {
                ++roots;
                read.root = ref.id;
            }
        }
        const std::string_view root_text = reader.value("/Root");
        if (roots != 1 || root_text.empty() ||
            !std::all_of(root_text.begin(), root_text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            read.root = QPDFObjGen();
        }
        read.dictionary = dictionary_without_coding(reader);
        return got;
    });
    if (r != Read::plain || referenced || twice || type != "/XRef") {
        return std::nullopt;
    }
    // Another section (/Prev), an encrypted file, or data held in another file: for qpdf's table.
    for (const char* key : {"/Prev", "/XRefStm", "/Encrypt", "/F", "/FFilter", "/FDecodeParms"}) {
        if (std::binary_search(facts.keys.begin(), facts.keys.end(), std::string(key))) {
            return std::nullopt;
        }
    }
    long long count = 0, length = 0;
    const auto widths = unsigned_array(widths_text);
    if (!unsigned_integer(size_text, count) || count < 2 || count - 1 > max_indexed_number ||
        !unsigned_integer(length_text, length) || !widths || widths->size() != 3) {
        return std::nullopt;
    }
    std::size_t row = 0;
    for (int j = 0; j < 3; ++j) {
        if ((*widths)[static_cast<std::size_t>(j)] > 8) {
            return std::nullopt;
        }
        facts.widths[j] = static_cast<int>((*widths)[static_cast<std::size_t>(j)]);
        row += static_cast<std::size_t>(facts.widths[j]);
    }
    if (row == 0) {
        return std::nullopt;
    }
    if (!index_text.empty()) {
        const auto index = unsigned_array(index_text);
        if (!index || *index != std::vector<long long>{0, count}) {
            return std::nullopt;
        }
        facts.index = true;
    }
    // Not encoded, or deflated: without parameters, or with a PNG predictor over rows of one entry.
    if (filter_text == "[/FlateDecode]" || filter_text == "/FlateDecode") {
        facts.deflated = true;
    } else if (!filter_text.empty()) {
        return std::nullopt;
    }
    if (!parameters_text.empty()) {
        std::vector<Reference> references;
        ObjectReader parameters(parameters_text, references);
        if (!facts.deflated || parameters_text.front() != '<' || parameters.read_contained() != Read::plain ||
            !references.empty()) {
            return std::nullopt;
        }
        long long predictor = 0, columns = 0;
        for (const std::string_view key : parameters.keys()) {
            if (key != "/Predictor" && key != "/Columns") {
                return std::nullopt;
            }
        }
        if (!unsigned_integer(parameters.value("/Predictor"), predictor) || predictor < 10 ||
            predictor > 15 || !unsigned_integer(parameters.value("/Columns"), columns) ||
            static_cast<std::size_t>(columns) != row || parameters.keys().size() != 2) {
            return std::nullopt;
        }
        facts.predictor = static_cast<int>(predictor);
    }
    facts.length = length;
    // The data follows "stream" and one line end, and "endstream" follows it.
    const std::string_view eol = file.at(static_cast<std::size_t>(data_at), 2);
    if (eol.size() < 2 || (eol[0] != '\n' && eol != "\r\n")) {
        return std::nullopt;
    }
    data_at += eol[0] == '\n' ? 1 : 2;
    const auto from = static_cast<std::size_t>(data_at);
    if (static_cast<unsigned long long>(length) > file.size() - from) {
        return std::nullopt;
    }
    const auto end = from + static_cast<std::size_t>(length);
    const std::string after(file.at(end, 16));
    const std::size_t word = after.find_first_not_of(" \r\n\t\f");
    if (word == std::string::npos || after.compare(word, 9, "endstream") != 0) {
        return std::nullopt;
    }
    const auto n = static_cast<std::size_t>(count);
    const std::size_t rows_size = n * (row + (facts.predictor ? 1 : 0));
    if (rows_size / n != row + (facts.predictor ? 1 : 0) || rows_size > max_content_bytes) {
        return std::nullopt;
    }
    // Deflating adds a few bytes a block to data that does not shrink, and plain data is the rows: a length
    // past that is not read (from a file on disk, it would all be read into memory).
    const auto most_raw = facts.deflated ? rows_size + rows_size / 1024 + 1024 : rows_size;
    if (static_cast<unsigned long long>(length) > most_raw) {
        return std::nullopt;
    }
    const std::string_view raw = file.at(from, static_cast<std::size_t>(length));
    if (raw.size() != static_cast<std::size_t>(length) || stopped(stop)) {
        return std::nullopt;
    }
    std::string_view decoded = raw;
    WholeInflater inflater;
    if (facts.deflated) {
        const std::size_t most =
            std::min(max_content_bytes, std::max({2 * rows_size, raw.size() * 8, std::size_t(1) << 16}));
        const auto inflated = inflater.inflate(raw, most);
        if (!inflated) {
            return std::nullopt;
        }
        decoded = inflated->substr(0, inflated->size() - 1); // without the line end it adds
    }
    // qpdf warns of more data than the entries take, and fails with less.
    if (decoded.size() != rows_size) {
        return std::nullopt;
    }
    std::string data;
    if (!facts.predictor) {
        data.assign(decoded);
    } else if (!undo_png_rows(decoded, data, row, stop)) {
        return std::nullopt;
    }
    // Each entry as qpdf takes it: a type of 1 where /W gives it no bytes, object 0 free, and every other
    // object free, at an offset within the file, or in an object stream other than itself, at an index the
    // index holds. qpdf would take a generation of 65535 and more, and an offset of 0: the index leaves them
    // to it.
    read.entries.resize(n);
    std::size_t listed = 0;
    // The rows read with their widths known where they are the common ones (`W` of -1: as /W gives it).
    const auto rows = [&]<int W0, int W1, int W2>() {
        const int w0 = W0 < 0 ? facts.widths[0] : W0, w1 = W1 < 0 ? facts.widths[1] : W1,
                  w2 = W2 < 0 ? facts.widths[2] : W2;
        const auto* p = reinterpret_cast<const unsigned char*>(data.data());
        for (std::size_t i = 0; i < n; ++i) {
            // Given up as soon as too few objects can be listed for an index as long as this one (read_own).
            if (i % 65536 == 0 && (stopped(stop) || n > 2 * (listed + n - i) + max_listed_objects)) {
                return false;
            }
            const std::uint64_t type = w0 == 0 ? 1 : big_endian(p, w0);
            const std::uint64_t second = big_endian(p + w0, w1);
            const std::uint64_t third = big_endian(p + w0 + w1, w2);
            p += w0 + w1 + w2;
            if (type == 0) {
                continue;
            }
            if (i == 0) {
                return false;
            }
            if (type == 1) {
                if (second == 0 || second >= file.size() ||
                    second > static_cast<std::uint64_t>(ObjectIndex::max_offset) || third >= 65535) {
                    return false;
                }
            } else if (type == 2) {
                if (second == 0 || second > INT_MAX || second == i ||
                    third > static_cast<std::uint64_t>(ObjectIndex::max_stream_index)) {
                    return false;
                }
            } else {
                return false;
            }
            ++listed;
            read.highest = QPDFObjGen(static_cast<int>(i), type == 1 ? static_cast<int>(third) : 0);
            read.in_streams = read.in_streams || type == 2;
            ObjectIndex::Entry e;
            e.type = type;
            e.offset = static_cast<std::int64_t>(second);
            e.generation = third;
            read.entries[i] = e;
        }
        return true;
    };
    const int(&w)[3] = facts.widths;
    bool read_rows = false;
    if (w[0] == 1 && w[1] == 2 && w[2] == 1) {
        read_rows = rows.operator()<1, 2, 1>();
    } else if (w[0] == 1 && w[1] == 3 && w[2] == 1) {
        read_rows = rows.operator()<1, 3, 1>();
    } else if (w[0] == 1 && w[1] == 4 && w[2] == 1) {
        read_rows = rows.operator()<1, 4, 1>();
    } else if (w[0] == 1 && w[1] == 2 && w[2] == 2) {
        read_rows = rows.operator()<1, 2, 2>();
    } else if (w[0] == 1 && w[1] == 3 && w[2] == 2) {
        read_rows = rows.operator()<1, 3, 2>();
    } else if (w[0] == 1 && w[1] == 4 && w[2] == 2) {
        read_rows = rows.operator()<1, 4, 2>();
    } else {
        read_rows = rows.operator()<-1, -1, -1>();
    }
    if (!read_rows) {
        return std::nullopt;
    }
    read.listed = listed;
    // qpdf keeps the stream as the object it read here, whatever its row says: the index holds only a
    // stream whose row places its own number here, under its generation.
    const auto own = static_cast<std::size_t>(id.getObj());
    if (id.getObj() <= 0 || own >= n || read.entries[own].type != 1 ||
        read.entries[own].offset != static_cast<std::int64_t>(offset) ||
        read.entries[own].generation != static_cast<std::uint32_t>(id.getGen())) {
        return std::nullopt;
    }
    // qpdf warns of an "endstream" that runs on into another word, and of a stream without "endobj" after
    // it, and fails on rows of one byte: such a stream is for qpdf to read, and so its section is not given
    // in its place.
    const std::string closing(file.at(end + word, 9 + 16 + 1));
    std::size_t close_at = 9;
    while (close_at < closing.size() && is_blank(closing[close_at])) {
        ++close_at;
    }
    if (close_at == 9 || closing.compare(close_at, 6, "endobj") != 0 || close_at + 6 >= closing.size() ||
        (!is_blank(closing[close_at + 6]) && closing[close_at + 6] != '%')) {
        read.dictionary.clear();
    }
    if (read.root.getObj() <= 0 || row < 2) {
        read.dictionary.clear();
    }
    if (!read.dictionary.empty()) {
        read.rows = std::move(data);
    }
    return read;
}

} // namespace

// The dictionary of a cross-reference stream that says what the trailer at `at` says (after "trailer"), for
// a section of the table's entries as the rows of `widths` (ObjectIndex::take_section), and the catalog it
// names; none where the trailer is not plainly one that qpdf reads without a word and takes as the only
// section of an unencrypted file of `count` objects: a dictionary alone, its /Size that count, its /Root a
// reference alone, none of the keys a stream's coding or another section would take, no key escaped, no
// comment, and "startxref" after it.
std::optional<std::pair<std::string, QPDFObjGen>> table_trailer(ObjectBytes& file, std::size_t at,
                                                                std::size_t count, const int (&widths)[3]) {
    constexpr std::size_t most = 1 << 16;
    const std::string text(file.at(at + 7, std::min(most, file.size() - at - 7)));
    std::size_t from = 0;
    while (from < text.size() && is_blank(text[from])) {
        ++from;
    }
    if (text.compare(from, 2, "<<") != 0) {
        return std::nullopt;
    }
    std::vector<Reference> references;
    const std::string_view rest = std::string_view(text).substr(from);
    ObjectReader reader(rest, references);
    if (reader.read_contained() != Read::plain || reader.escaped_key()) {
        return std::nullopt;
    }
    const std::string_view dictionary = reader.dictionary();
    if (dictionary.data() != rest.data() || dictionary.find('%') != std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t after = reader.end();
    if (after == 0 || after > rest.size()) {
        return std::nullopt;
    }
    const std::size_t word = after;
    while (after < rest.size() && is_blank(rest[after])) {
        ++after;
    }
    if (after == word || rest.compare(after, 9, "startxref") != 0) {
        return std::nullopt;
    }
    for (const std::string_view key : reader.keys()) {
        for (const char* taken : {"/Prev", "/XRefStm", "/Encrypt", "/Type", "/W", "/Index", "/Length",
                                  "/Filter", "/DecodeParms", "/F", "/FFilter", "/FDecodeParms", "/DL"}) {
            if (key == taken) {
                return std::nullopt;
            }
        }
    }
    std::vector<std::string_view> keys = reader.keys();
    std::sort(keys.begin(), keys.end());
    long long size = 0;
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end() ||
        !unsigned_integer(reader.value("/Size"), size) || static_cast<std::size_t>(size) != count) {
        return std::nullopt;
    }
    QPDFObjGen root;
    int roots = 0;
    for (const Reference& ref : references) {
        if (ref.key == "/Root") {
            ++roots;
            root = ref.id;
        }
    }
    const std::string_view root_text = reader.value("/Root");
    if (roots != 1 || root_text.empty() ||
        !std::all_of(root_text.begin(), root_text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::pair{"<< /Type /XRef /W [" + std::to_string(widths[0]) + " " + std::to_string(widths[1]) +
                         " " + std::to_string(widths[2]) + "] /Index [1 " + std::to_string(count - 1) + "] " +
                         std::string(dictionary.substr(2, dictionary.size() - 4)),
                     root};
}

// The rows of `entries` but the first (object 0, free) in `widths`, as a cross-reference stream holds them.
std::string table_rows(const std::vector<ObjectIndex::Entry>& entries, const int (&widths)[3]) {
    std::string rows;
    rows.resize((entries.size() - 1) * static_cast<std::size_t>(widths[0] + widths[1] + widths[2]));
    char* out = rows.data();
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const ObjectIndex::Entry& e = entries[i];
        const std::uint64_t fields[3] = {e.type, static_cast<std::uint64_t>(e.offset), e.generation};
        for (int j = 0; j < 3; ++j) {
            for (int k = widths[j] - 1; k >= 0; --k) {
                *out++ = static_cast<char>((fields[j] >> (8 * k)) & 0xFF);
            }
        }
    }
    return rows;
}

std::shared_ptr<ObjectIndex> ObjectIndex::read(const char* bytes, std::size_t size, const SourceFile& source,
                                               QPDFObjectHandle trailer) {
    auto index = read_own(bytes, size, source);
    return index && index->agrees(trailer) ? index : nullptr;
}

bool ObjectIndex::agrees(QPDFObjectHandle trailer) {
    QPDFObjectHandle root = trailer.getKey("/Root");
    QPDFObjectHandle count = trailer.getKey("/Size");
    if (!root.isIndirect() || !count.isInteger() || trailer.hasKey("/Prev") || trailer.hasKey("/XRefStm") ||
        trailer.hasKey("/Encrypt") || count.getIntValue() != static_cast<long long>(entries_.size())) {
        return false;
    }
    // For a section of our own, qpdf's trailer is that section's dictionary, read as qpdf reads it: the
    // keys above and its catalog are what its text said.
    if (stream_ && !section_taken_ && !stream_agrees(trailer)) {
        return false;
    }
    if (!find(root.getObjGen()) || (section_taken_ && root.getObjGen() != root_)) {
        return false;
    }
    root_ = root.getObjGen();
    return true;
}

bool ObjectIndex::stream_agrees(QPDFObjectHandle trailer) const {
    // qpdf's trailer is the dictionary of the stream it read: the one read here when it says what this
    // one said. Its keys are looked at only where their values are no reference (/Root, /Info): qpdf would
    // read the object to tell whether it is null.
    for (const std::string& key : stream_->keys) {
        if (key != "/Root" && key != "/Info" && !trailer.hasKey(key)) {
            return false;
        }
    }
    QPDFObjectHandle length = trailer.getKey("/Length");
    if (!trailer.getKey("/Type").isNameAndEquals("/XRef") || !length.isInteger() ||
        length.getIntValue() != stream_->length) {
        return false;
    }
    if (stream_->index) {
        QPDFObjectHandle index = trailer.getKey("/Index");
        if (!index.isArray() || index.getArrayNItems() != 2 || !index.getArrayItem(0).isInteger() ||
            index.getArrayItem(0).getIntValue() != 0 || !index.getArrayItem(1).isInteger() ||
            index.getArrayItem(1).getIntValue() != static_cast<long long>(entries_.size())) {
            return false;
        }
    } else if (trailer.hasKey("/Index")) {
        return false;
    }
    QPDFObjectHandle widths = trailer.getKey("/W");
    if (!widths.isArray() || widths.getArrayNItems() != 3) {
        return false;
    }
    for (int j = 0; j < 3; ++j) {
        QPDFObjectHandle w = widths.getArrayItem(j);
        if (!w.isInteger() || w.getIntValue() != stream_->widths[j]) {
            return false;
        }
    }
    QPDFObjectHandle filter = trailer.getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1) {
        filter = filter.getArrayItem(0);
    }
    if (filter.isNameAndEquals("/FlateDecode") != stream_->deflated) {
        return false;
    }
    QPDFObjectHandle parameters = trailer.getKey("/DecodeParms");
    if (!stream_->predictor) {
        return parameters.isNull();
    }
    if (!parameters.isDictionary()) {
        return false;
    }
    QPDFObjectHandle predictor = parameters.getKey("/Predictor");
    return predictor.isInteger() && predictor.getIntValue() == stream_->predictor;
}

std::shared_ptr<ObjectIndex> ObjectIndex::read_own(const char* bytes, std::size_t size,
                                                   const SourceFile& source, const std::atomic<bool>* stop,
                                                   bool with_section) {
    ObjectBytes file(bytes, size, source);
    const std::optional<std::size_t> offset = last_section(file);
    if (!offset) {
        return nullptr;
    }
    auto index = std::make_shared<ObjectIndex>();
    if (file.at(*offset, 4) == "xref") {
        std::size_t trailer_at = 0;
        if (!read_table_entries(file, *offset, stop, index->entries_, trailer_at)) {
            return nullptr;
        }
        // The entries as the rows of a stream, each field in as few bytes as its largest value takes: every
        // object but 0, all of them in use (the type qpdf takes where /W gives it no bytes).
        if (with_section) {
            std::uint64_t largest = 0, generation = 0;
            for (const Entry& e : index->entries_) {
                largest = std::max(largest, static_cast<std::uint64_t>(e.offset));
                generation = std::max(generation, static_cast<std::uint64_t>(e.generation));
            }
            // Rows of two bytes at the least: qpdf fails on a stream of rows of one byte (it takes the
            // most rows a stream may hold for a number no int64 holds).
            int widths[3] = {0, 2, 0};
            while (widths[1] < 8 && (largest >> (8 * widths[1])) != 0) {
                ++widths[1];
            }
            while (widths[2] < 8 && (generation >> (8 * widths[2])) != 0) {
                ++widths[2];
            }
            if (auto trailer = table_trailer(file, trailer_at, index->entries_.size(), widths)) {
                const std::string rows = table_rows(index->entries_, widths);
                const std::string number = std::to_string(index->entries_.size());
                std::string& section = index->section_;
                section.reserve(trailer->first.size() + rows.size() + 128);
                section += "\n" + number + " 0 obj\n" + trailer->first + " /Length " +
                           std::to_string(rows.size()) + " >>\nstream\n";
                section += rows;
                section += "\nendstream\nendobj\nstartxref\n" + std::to_string(size + 1) + "\n%%EOF\n";
                index->section_root_ = trailer->second;
            }
        }
    } else {
        std::optional<StreamRead> read = read_xref_stream(file, *offset, stop);
        if (!read) {
            return nullptr;
        }
        index->entries_ = std::move(read->entries);
        index->stream_ = std::move(read->facts);
        index->listed_ = read->listed;
        index->highest_ = read->highest;
        index->in_streams_ = read->in_streams;
        // The same rows in a stream of the number past the last, after the file's bytes: "startxref" names
        // it, where the file's line end before it begins.
        if (with_section && !read->dictionary.empty()) {
            const std::string number = std::to_string(index->entries_.size());
            std::string& section = index->section_;
            section.reserve(read->dictionary.size() + read->rows.size() + 128);
            section += "\n" + number + " 0 obj\n" + read->dictionary + " /Length " +
                       std::to_string(read->rows.size()) + " >>\nstream\n";
            section += read->rows;
            section += "\nendstream\nendobj\nstartxref\n" + std::to_string(size + 1) + "\n%%EOF\n";
            index->section_root_ = read->root;
        }
    }
    // A stream's rows were counted as they were read.
    if (!index->stream_) {
        index->in_streams_ = false;
        for (std::size_t i = index->entries_.size(); i-- > 0;) {
            const Entry& e = index->entries_[i];
            index->in_streams_ = index->in_streams_ || e.type == 2;
            if (e.type != 0) {
                index->listed_ += 1;
                if (index->highest_.getObj() == 0) {
                    index->highest_ =
                        QPDFObjGen(static_cast<int>(i), e.type == 1 ? static_cast<int>(e.generation) : 0);
                }
            }
        }
    }
    // As long as the highest object number, as make keeps it: a stream of a few bytes may list millions of
    // free objects.
    if (index->listed_ == 0 || index->entries_.size() > 2 * index->listed_ + max_listed_objects) {
        return nullptr;
    }
    return index;
}

std::string ObjectIndex::take_section(int& number) {
    std::string section;
    section.swap(section_);
    if (section.empty() || !find(section_root_)) {
        return {};
    }
    root_ = section_root_;
    section_taken_ = true;
    number = static_cast<int>(entries_.size());
    return section;
}

const ObjectIndex::Entry* ObjectIndex::find(QPDFObjGen id) const {
    if (id.getObj() <= 0 || static_cast<std::size_t>(id.getObj()) >= entries_.size()) {
        return nullptr;
    }
    const Entry& e = entries_[static_cast<std::size_t>(id.getObj())];
    if (e.type == 0 || (e.type == 1 && e.generation != static_cast<std::uint32_t>(id.getGen())) ||
        (e.type == 2 && id.getGen() != 0)) {
        return nullptr;
    }
    return &e;
}

std::optional<std::string> xref_for_pages(const ObjectIndex& index, const char* bytes, std::size_t size,
                                          const SourceFile& source, const std::vector<QPDFObjGen>& pages,
                                          const std::vector<std::string>& inherited, bool* too_large) {
    if (too_large) {
        *too_large = false;
    }
    ObjectBytes file(bytes, size, source);
    ObjectStreams streams(file, index);
    // What an object's references lead to, by how it was reached.
    enum class From { page, catalog, other };
    std::vector<std::pair<QPDFObjGen, From>> pending;
    for (const QPDFObjGen page : pages) {
        pending.emplace_back(page, From::page);
    }
    pending.emplace_back(index.root(), From::catalog);
    std::vector<Reference> references;
    int named = index.highest().getObj();
    for (const std::string& text : inherited) {
        if (ObjectReader(text, references).read_contained() != Read::plain) {
            return std::nullopt;
        }
        for (const Reference& r : references) {
            named = std::max(named, r.id.getObj());
            pending.emplace_back(r.id, From::other);
        }
    }
    std::vector<std::pair<int, const ObjectIndex::Entry*>> listed;
    // The objects listed that lie in object streams: each one's number and its text as its stream holds it,
    // which the section gives qpdf in a stream of its own.
    std::vector<std::pair<int, std::string_view>> contained;
    std::size_t copied = 0; // the bytes of their texts
    // `named`: the highest number a listed object names, listed or not: the section's own objects are
    // numbered past it, where a reference to an object the file lacks stays null.
    std::vector<char> seen(static_cast<std::size_t>(index.highest().getObj()) + 1, 0);
    while (!pending.empty()) {
        const auto [id, from] = pending.back();
        pending.pop_back();
        const ObjectIndex::Entry* entry = index.find(id);
        if (!entry) {
            continue; // null for qpdf, whichever way it reads the file
        }
        if (seen[static_cast<std::size_t>(id.getObj())] || (entry->page && from == From::other)) {
            continue;
        }
        seen[static_cast<std::size_t>(id.getObj())] = 1;
        bool page_or_node = false;
        std::size_t end = 0;
        const auto reading = [&](bool in_stream) {
            return [&, in_stream](std::string_view text) {
                ObjectReader reader(text, references);
                const Read r = in_stream ? reader.read_contained() : reader.read(id);
                page_or_node = reader.page_or_node();
                end = reader.end();
                return r;
            };
        };
        Read read = Read::doubtful;
        std::string_view text;
        if (entry->type == 1) {
            read = file.read(entry->offset, reading(false));
        } else if (const auto held = streams.object(id.getObj(), *entry)) {
            read = reading(true)(*held);
            text = held->substr(0, end);
        }
        if (read != Read::plain) {
            return std::nullopt;
        }
        // qpdf's copy of a page enters neither another page nor the page tree.
        if (page_or_node && from == From::other) {
            continue;
        }
        listed.emplace_back(id.getObj(), entry);
        if (listed.size() > max_listed_objects) {
            return std::nullopt;
        }
        if (entry->type == 2) {
            // Objects do not overlap in their streams: together they hold no more than the streams, which
            // the reading held within max_held. Past it they overlap, each copied as often as it is named.
            copied += text.size();
            if (copied > ObjectStreams::max_held) {
                if (too_large) {
                    *too_large = true;
                }
                return std::nullopt;
            }
            contained.emplace_back(id.getObj(), text);
        }
        for (const Reference& r : references) {
            named = std::max(named, r.id.getObj());
            if ((from == From::page && r.key == "/Parent") ||
                (from == From::catalog && r.key != "/OCProperties" && r.key != "/AcroForm")) {
                continue;
            }
            pending.emplace_back(r.id, From::other);
        }
    }
    if (named > max_indexed_number) {
        return std::nullopt;
    }
    // The objects that lie in object streams, in one object stream of a number no object of the file has nor
    // any listed object names, not compressed, each as its text stands in its own stream: qpdf parses them
    // there as it parses them in the file's streams, each from its offset, and never reads those, which it
    // would inflate whole (and the renderer count against the size limit again) for the few objects the
    // pages reach.
    const int own = named + 1;
    const int held_in = contained.empty() ? 0 : own + 1;
    std::string held;
    if (held_in != 0) {
        std::string header, objects;
        for (const auto& [number, text] : contained) {
            header += std::to_string(number) + " " + std::to_string(objects.size()) + " ";
            objects += text;
            objects += '\n';
        }
        header += '\n';
        const std::string data = header + objects;
        held = std::to_string(held_in) + " 0 obj\n<< /Type /ObjStm /N " + std::to_string(contained.size()) +
               " /First " + std::to_string(header.size()) + " /Length " + std::to_string(data.size()) +
               " >>\nstream\n" + data + "\nendstream\nendobj\n";
    }
    // A cross-reference stream of a number no object of the file has nor any listed object names, listed in
    // itself (so that an object qpdf makes takes a number past it and the object stream above): object 0
    // free, then each subsection of objects numbered one after another.
    const auto held_at = static_cast<std::uint64_t>(size) + 1;
    const auto at = held_at + held.size();
    const ObjectIndex::Entry self{static_cast<std::int64_t>(at), 0, 1, false};
    const ObjectIndex::Entry stream_entry{static_cast<std::int64_t>(held_at), 0, 1, false};
    // Where each object of the object stream lies in it.
    std::vector<ObjectIndex::Entry> in_held;
    in_held.reserve(contained.size());
    for (std::size_t i = 0; i < contained.size(); ++i) {
        in_held.push_back(ObjectIndex::Entry{held_in, static_cast<std::uint64_t>(i), 2, false});
    }
    for (std::size_t i = 0, c = 0; i < listed.size(); ++i) {
        if (listed[i].second->type == 2) {
            listed[i].second = &in_held[c++];
        }
    }
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    listed.insert(listed.begin(), {0, nullptr});
    listed.emplace_back(own, &self);
    if (held_in != 0) {
        listed.emplace_back(held_in, &stream_entry);
    }
    std::string entries, subsections;
    for (std::size_t i = 0; i < listed.size();) {
        std::size_t end = i + 1;
        while (end < listed.size() && listed[end].first == listed[end - 1].first + 1) {
            ++end;
        }
        subsections += std::to_string(listed[i].first) + " " + std::to_string(end - i) + " ";
        for (; i < end; ++i) {
            const ObjectIndex::Entry* e = listed[i].second;
            if (e) {
                append_entry(entries, e->type, static_cast<std::uint64_t>(e->offset), e->generation);
            } else {
                append_entry(entries, 0, 0, 65535);
            }
        }
    }
    return "\n" + held + std::to_string(own) + " 0 obj\n<< /Type /XRef /Size " +
           std::to_string(held_in != 0 ? held_in + 1 : own + 1) + " /Root " +
           std::to_string(index.root().getObj()) + " " + std::to_string(index.root().getGen()) +
           " R /W [1 8 4] /Index [" + subsections + "] /Length " + std::to_string(entries.size()) +
           " >>\nstream\n" + entries + "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
}

} // namespace pdf::internal
