#include "pdf/internal/object_index.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace pdf::internal {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}
bool is_delimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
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
        if (!integer_token(id.getObj()) || !integer_token(id.getGen()) || !keyword("obj")) {
            return fail();
        }
        int items = 0; // of the object itself: one when it is whole
        for (;;) {
            const Token t = next();
            if (t.kind == Kind::end || t.kind == Kind::bad) {
                return fail();
            }
            if (t.kind == Kind::word && (t.text == "endobj" || t.text == "stream") && levels_.empty()) {
                if (items != 1 || (t.text == "stream" && !top_dictionary_)) {
                    return Read::doubtful;
                }
                return Read::plain;
            }
            if (!take(t, items)) {
                return fail();
            }
        }
    }

    // Typed /Page or /Pages in its own dictionary: a page or a node of the page tree.
    bool page_or_node() const { return type_ == "/Page" || type_ == "/Pages"; }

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

    bool integer_token(long long expected) {
        const Token t = next();
        long long value = 0;
        return t.kind == Kind::word && unsigned_integer(t.text, value) && value == expected;
    }
    bool keyword(std::string_view word) {
        const Token t = next();
        return t.kind == Kind::word && t.text == word;
    }

    static bool unsigned_integer(std::string_view text, long long& value) {
        if (text.empty() || text.size() > 10) {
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
            int& outer = levels_.empty() ? items : levels_.back().items;
            ++outer;
            if (levels_.size() == 1 && levels_.front().dictionary) {
                previous_name_ = {};
            }
            return true;
        }
        case Kind::name:
            if (own && count % 2 == 0) {
                key_ = t.text;
            } else if (own && key_ == "/Type" && previous_name_ == key_) {
                type_ = t.text;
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
    bool top_dictionary_ = false;
    std::string_view key_;           // the key of the object's dictionary whose value is being read
    std::string_view previous_name_; // the name just read in that dictionary
    std::string_view type_;          // its /Type
    std::string_view last_words_[2]; // the last two numbers read, for a reference
};

// The bytes of a file from an offset on, from the copy in memory or read from the file: as few as the
// object needs, more when it runs past them.
class ObjectBytes {
public:
    ObjectBytes(const char* bytes, std::size_t size, const std::string& path) : bytes_(bytes), size_(size) {
        if (!bytes_) {
            fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        }
    }
    ~ObjectBytes() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ObjectBytes(const ObjectBytes&) = delete;
    ObjectBytes& operator=(const ObjectBytes&) = delete;

    // What the object `id` at `offset` is, its references in `references` and whether it is a page or a
    // node in `page_or_node`.
    Read read(QPDFObjGen id, std::int64_t offset, std::vector<Reference>& references, bool& page_or_node) {
        if (offset <= 0 || static_cast<std::uint64_t>(offset) >= size_) {
            return Read::doubtful;
        }
        const auto at = static_cast<std::size_t>(offset);
        if (bytes_) {
            ObjectReader reader(std::string_view(bytes_ + at, size_ - at), references);
            const Read r = reader.read(id);
            page_or_node = reader.page_or_node();
            return r;
        }
        if (fd_ < 0) {
            return Read::doubtful;
        }
        for (std::size_t length = first_read;; length *= 2) {
            length = std::min(length, size_ - at);
            buffer_.resize(length);
            std::size_t done = 0;
            while (done < length) {
                const ssize_t n =
                    ::pread(fd_, buffer_.data() + done, length - done, static_cast<off_t>(at + done));
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n <= 0) {
                    return Read::doubtful;
                }
                done += static_cast<std::size_t>(n);
            }
            ObjectReader reader(buffer_, references);
            const Read r = reader.read(id);
            page_or_node = reader.page_or_node();
            if (r != Read::cut_short || length == size_ - at || length >= max_read) {
                return r;
            }
        }
    }

private:
    static constexpr std::size_t first_read = 4096;
    static constexpr std::size_t max_read = std::size_t(16) << 20;

    const char* bytes_;
    std::size_t size_;
    int fd_ = -1;
    std::string buffer_;
};

void append_entry(std::string& out, const char* format, long long a, long long b) {
    char line[32];
    std::snprintf(line, sizeof line, format, a, b);
    out += line;
}

} // namespace

std::shared_ptr<const ObjectIndex> ObjectIndex::make(const XRefTable& table, QPDFObjectHandle trailer,
                                                     const std::vector<QPDFObjGen>& pages) {
    QPDFObjectHandle root = trailer.getKey("/Root");
    if (table.empty() || !root.isIndirect()) {
        return nullptr;
    }
    auto index = std::make_shared<ObjectIndex>();
    index->root_ = root.getObjGen();
    index->highest_ = table.rbegin()->first;
    const int highest = index->highest_.getObj();
    if (highest <= 0 || highest == INT_MAX) {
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
        if (e.type == 1) {
            e.offset = entry.getOffset();
            e.generation = static_cast<std::uint32_t>(id.getGen());
        } else if (e.type == 2) {
            e.offset = entry.getObjStreamNumber();
            e.generation = static_cast<std::uint32_t>(entry.getObjStreamIndex());
        }
    }
    for (const QPDFObjGen page : pages) {
        if (page.getObj() > 0 && page.getObj() <= highest) {
            index->entries_[static_cast<std::size_t>(page.getObj())].page = true;
        }
    }
    return index;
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
                                          const std::string& path, const std::vector<QPDFObjGen>& pages) {
    ObjectBytes file(bytes, size, path);
    // What an object's references lead to, by how it was reached.
    enum class From { page, catalog, other };
    std::vector<std::pair<QPDFObjGen, From>> pending;
    for (const QPDFObjGen page : pages) {
        pending.emplace_back(page, From::page);
    }
    pending.emplace_back(index.root(), From::catalog);
    std::vector<std::pair<int, const ObjectIndex::Entry*>> listed;
    std::vector<char> seen(static_cast<std::size_t>(index.highest().getObj()) + 1, 0);
    std::vector<Reference> references;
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
        if (entry->type != 1) {
            return std::nullopt;
        }
        bool page_or_node = false;
        if (file.read(id, entry->offset, references, page_or_node) != Read::plain) {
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
        for (const Reference& r : references) {
            if ((from == From::page && r.key == "/Parent") ||
                (from == From::catalog && r.key != "/OCProperties" && r.key != "/AcroForm")) {
                continue;
            }
            pending.emplace_back(r.id, From::other);
        }
    }
    // The highest object is listed too, so that an object qpdf makes takes a number no object of the file
    // has.
    const QPDFObjGen highest = index.highest();
    if (!seen[static_cast<std::size_t>(highest.getObj())]) {
        const ObjectIndex::Entry* entry = index.find(highest);
        if (!entry || entry->type != 1) {
            return std::nullopt;
        }
        listed.emplace_back(highest.getObj(), entry);
    }
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Object 0 heads the first subsection, free; each subsection holds objects numbered one after another.
    listed.insert(listed.begin(), {0, nullptr});
    std::string out = "\nxref\n";
    for (std::size_t i = 0; i < listed.size();) {
        std::size_t end = i + 1;
        while (end < listed.size() && listed[end].first == listed[end - 1].first + 1) {
            ++end;
        }
        append_entry(out, "%lld %lld\n", listed[i].first, static_cast<long long>(end - i));
        for (; i < end; ++i) {
            if (listed[i].second) {
                append_entry(out, "%010lld %05lld n \n", listed[i].second->offset,
                             listed[i].second->generation);
            } else {
                out += "0000000000 65535 f \n";
            }
        }
    }
    out += "trailer\n<< /Size " + std::to_string(listed.back().first + 1) + " /Root " +
           std::to_string(index.root().getObj()) + " " + std::to_string(index.root().getGen()) +
           " R >>\nstartxref\n" + std::to_string(size + 1) + "\n%%EOF\n";
    return out;
}

} // namespace pdf::internal
