// The pages of a plainly sound page tree, listed without having qpdf read the page objects or the nodes
// above them: qpdf parses an object in full when it is first resolved, and keeps a handle for each object a
// node's /Kids name; for a file of thousands of pages of which a few are shown or copied, that parsing is
// most of the time the file takes to open and those handles most of its memory.
#include "pdf/internal/byte_classes.h"
#include "pdf/internal/document_import.h"
#include "pdf/internal/object_index.h"
#include "pdf/internal/page_tree.h"
#include "pdf/internal/string_sink.h"
#include "pdf/internal/whole_inflater.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <sched.h>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    long long count = -1;    // its /Count, where that is digits alone
    // Those entries, as they stand.
    InheritedAttributes::Entries attributes;
};

// The attributes pages inherit, in the order their entries are kept in.
constexpr std::array<std::string_view, 4> inheritable = {"/MediaBox", "/CropBox", "/Rotate", "/Resources"};

// The unsigned digits at `at`, no more than `most` of them and none past `end`: their `value`, and where
// they end (`at` itself where there are none).
[[gnu::always_inline]] inline const char* leading_digits(const char* at, const char* end, std::ptrdiff_t most,
                                                         long long& value) {
    const char* p = at;
    const char* const stop = p + std::min(most, end - p);
    long long v = 0;
    unsigned digit = 0;
    while (p != stop && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10) {
        v = v * 10 + digit;
        ++p;
    }
    value = v;
    return p;
}

// Unsigned digits at `at`, no more than `most` of them, and the blanks after them (one at the least): true
// with their `value` and `at` past the blanks; false, `at` as it was, where the bytes up to `end` hold
// anything else.
[[gnu::always_inline]] inline bool digits_and_blanks(const char*& at, const char* end, std::ptrdiff_t most,
                                                     long long& value) {
    long long v = 0;
    const char* p = leading_digits(at, end, most, v);
    if (p == at || p == end || class_of(*p) != byte_class::blank) {
        return false;
    }
    do {
        ++p;
    } while (p != end && class_of(*p) == byte_class::blank);
    at = p;
    value = v;
    return true;
}

// A strict reading of one object: only what qpdf parses without a word of warning, and nothing that could
// make the object anything but a page or, with `node`, a node of the page tree (a stream, a literal string
// that could hide "endobj", /Kids of anything but references). With `values`, the entries of the page's
// dictionary are noted there; with `node`, what a node holds is noted there. The reading runs once over
// the bytes with a cursor, looking each byte's class up in one table, and makes nothing of a value but
// where it ends, apart from the few entries it looks at.
class PlainPageReader {
public:
    // `keys`: room for the keys of the dictionaries read, kept from one reader to the next.
    PlainPageReader(std::string_view text, std::vector<std::string_view>& keys,
                    std::vector<PageValue>* values = nullptr, NodeFacts* node = nullptr)
        : at_(text.data()), end_(text.data() + text.size()), keys_(keys), values_(values), node_(node) {
        keys_.clear();
        if (node_) {
            node_->kids.clear();
            node_->parent = QPDFObjGen();
            node_->has_parent = node_->bequeaths = false;
            node_->count = -1;
            node_->attributes.clear();
        }
    }

    // The object `id` as the file holds it: "N G obj", the dictionary, "endobj".
    Kid read(QPDFObjGen id) {
        if (values_) {
            values_->clear();
        }
        if (!header(id)) {
            return result();
        }
        if (!page_dictionary()) {
            return result();
        }
        skip_blanks();
        if (!starts("endobj")) {
            return result();
        }
        at_ += 6;
        body_end_ = at_;
        if (!token_ends()) {
            return result();
        }
        return kind();
    }

    // "N G obj" of the object `id` alone; the bytes after it are `rest`.
    bool header(QPDFObjGen id) {
        if (!number(id.getObj()) || !blank() || !number(id.getGen()) || !blank() || !word("obj")) {
            return false;
        }
        body_ = at_;
        return true;
    }
    const char* rest() const { return body_; }

    // Of an object read whole: its bytes past "obj" up to the end of "endobj", and the text of its /Parent
    // within them (empty when it has none).
    std::string_view body() const { return {body_, static_cast<std::size_t>(body_end_ - body_)}; }
    std::string_view parent_text() const { return parent_text_; }

    // An object as an object stream holds it: the dictionary alone, all of the text but blanks (its body
    // the dictionary).
    Kid read_contained() {
        if (values_) {
            values_->clear();
        }
        body_ = at_;
        if (!page_dictionary()) {
            return Kid::other;
        }
        body_end_ = at_;
        skip_blanks();
        return at_ == end_ ? kind() : Kid::other;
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

    static bool is_blank(char c) { return class_of(c) == byte_class::blank; }
    static bool ends_token(char c) { return is_class(c, byte_class::blank | byte_class::delimiter); }
    static bool is_digit(char c) { return is_class(c, byte_class::digit); }
    // In a name: neither a blank nor a delimiter, nor an escape or a byte outside the printable ones.
    static bool in_name(char c) {
        return !is_class(c, byte_class::blank | byte_class::delimiter | byte_class::odd);
    }

    // Each test that meets the end of the bytes notes it: more bytes may tell.
    bool at_end() {
        if (at_ == end_) {
            short_ = true;
            return true;
        }
        return false;
    }
    bool starts(std::string_view s) {
        if (static_cast<std::size_t>(end_ - at_) < s.size()) {
            short_ = true;
            return false;
        }
        return std::string_view(at_, s.size()) == s;
    }
    // A token ends at a blank or a delimiter; the bytes must show which.
    bool token_ends() { return !at_end() && ends_token(*at_); }
    bool blank() {
        if (at_end() || !is_blank(*at_)) {
            return false;
        }
        skip_blanks();
        return true;
    }
    void skip_blanks() {
        const char* at = at_;
        while (at != end_ && is_blank(*at)) {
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
    // Unsigned digits, no more than 12, with the value `expected`.
    bool number(long long expected) {
        const char* const from = at_;
        const char* const stop = from + std::min<std::ptrdiff_t>(end_ - from, 12);
        const char* at = from;
        long long value = 0;
        while (at != stop && is_digit(*at)) {
            value = value * 10 + (*at - '0');
            ++at;
        }
        at_ = at;
        if (at_end()) {
            return false;
        }
        return at != from && value == expected && ends_token(*at);
    }
    // Unsigned digits that fit in an object number; their count, 0 when there are none.
    std::size_t digits(long long& value) {
        const char* const from = at_;
        const char* const stop = from + std::min<std::ptrdiff_t>(end_ - from, 10);
        const char* at = from;
        long long v = 0;
        while (at != stop && is_digit(*at)) {
            v = v * 10 + (*at - '0');
            ++at;
        }
        value = v;
        at_ = at;
        return static_cast<std::size_t>(at - from);
    }

    // At the slash: the name, slash and all.
    bool name(std::string_view& out) {
        const char* const from = at_ + 1;
        const char* at = from;
        while (at != end_ && in_name(*at)) {
            ++at;
        }
        at_ = at;
        if (at_end()) {
            return false;
        }
        // An escaped or unprintable character is one qpdf may warn of.
        if (is_class(*at, byte_class::odd) || at == from) {
            return false;
        }
        out = std::string_view(from - 1, static_cast<std::size_t>(at - from) + 1);
        return true;
    }

    // An integer, a real, or an indirect reference "N G R".
    bool number_or_reference() {
        // The common reference, "N G R" of no more than 9 and 5 digits with blanks between, in one pass; any
        // other number is read below.
        if (const char* const next = plain_reference()) {
            at_ = next;
            return true;
        }
        const char sign = *at_;
        if (sign == '+' || sign == '-') {
            ++at_;
        }
        long long whole = 0;
        const std::size_t whole_digits = digits(whole);
        bool fraction = false;
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            long long part = 0;
            fraction = true;
            if (digits(part) == 0 && whole_digits == 0) {
                return false;
            }
        } else if (whole_digits == 0) {
            return false;
        }
        if (at_ != end_ && is_digit(*at_)) {
            return false; // longer than any number a page needs
        }
        if (!token_ends()) {
            return false;
        }
        if (fraction || sign == '+' || sign == '-') {
            return true;
        }
        // "N G R": the next two tokens decide, without being taken when they are not that; bytes that end
        // before them cannot tell.
        const char* const after = at_;
        skip_blanks();
        long long generation = 0;
        if (!at_end() && is_digit(*at_) && digits(generation) > 0 && token_ends()) {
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

    // Where a reference "N G R" at the cursor, as number_or_reference reads it, ends (past the R), with
    // reference_ set to it; none for anything else, with nothing changed.
    const char* plain_reference() {
        const char* at = at_;
        long long whole = 0, generation = 0;
        if (!digits_and_blanks(at, end_, 9, whole) || whole == 0 ||
            !digits_and_blanks(at, end_, 5, generation) || generation > 65535 || end_ - at < 2 ||
            *at != 'R' || !ends_token(at[1])) {
            return nullptr;
        }
        reference_ = QPDFObjGen(static_cast<int>(whole), static_cast<int>(generation));
        return at + 1;
    }

    // As plain_reference, with a kid "N 0 R" as writers mostly write one (N of no more than 9 digits, one
    // space each side of the 0) read without the steps that read any other.
    const char* common_kid() {
        long long whole = 0;
        const char* const p = leading_digits(at_, end_, 9, whole);
        if (p != at_ && whole != 0 && end_ - p >= 5 && std::memcmp(p, " 0 R", 4) == 0 && ends_token(p[4])) {
            reference_ = QPDFObjGen(static_cast<int>(whole), 0);
            return p + 4;
        }
        return plain_reference();
    }

    // A node's /Kids: "[", references alone, "]".
    bool kids() {
        skip_blanks();
        if (!starts("[")) {
            return false;
        }
        ++at_;
        for (;;) {
            // The kids that are common references are taken one after another in one loop.
            for (;;) {
                skip_blanks();
                const char* const next = common_kid();
                if (!next) {
                    break;
                }
                node_->kids.push_back(reference_);
                at_ = next;
            }
            if (at_end()) {
                return false;
            }
            const char c = *at_;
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
        const char* at = at_ + 1;
        while (at != end_ && *at != '>') {
            if (!is_class(*at, byte_class::hex_digit | byte_class::blank)) {
                at_ = at;
                return false;
            }
            ++at;
        }
        at_ = at;
        if (at == end_) {
            short_ = true;
        }
        if (short_) {
            return false;
        }
        ++at_;
        return true;
    }

    bool value(int depth) {
        skip_blanks();
        if (at_end()) {
            return false;
        }
        const char c = *at_;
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
            if (at_end()) {
                return false;
            }
            if (*at_ == ']') {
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
            if (at_end()) {
                return false;
            }
            const char c = *at_;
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
            const char* const from = at_;
            reference_ = QPDFObjGen();
            if (!value(depth)) {
                return false;
            }
            if (depth == 0) {
                note(key, std::string_view(from, static_cast<std::size_t>(at_ - from)));
            }
        }
    }

    // An entry of the object's own dictionary, `text` its value with the blanks before it.
    void note(std::string_view key, std::string_view text) {
        if (values_) {
            values_->emplace_back(key, text);
        }
        if (key == "/Parent") {
            parent_text_ = text;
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
        } else if (key == "/Count") {
            long long count = 0;
            const char* const end = text.data() + text.size();
            const char* const past = leading_digits(text.data(), end, 10, count);
            if (past != text.data() && past == end) {
                node_->count = count;
            }
        } else if (std::find(inheritable.begin(), inheritable.end(), key) != inheritable.end()) {
            node_->bequeaths = true;
            node_->attributes.emplace_back(key, text);
        }
    }

    enum class Type { other, page, node };

    const char* at_;
    const char* const end_;
    std::vector<std::string_view>& keys_;
    std::vector<PageValue>* values_;
    NodeFacts* node_;
    bool short_ = false;
    Type type_ = Type::other;
    bool kids_ = false;             // a /Kids was read
    QPDFObjGen reference_, parent_; // the last reference read; the object's /Parent
    const char* body_ = nullptr;    // past "obj"
    const char* body_end_ = nullptr;
    std::string_view parent_text_;
};

// How many of the `n` bytes at `a` and at `b` are the same before the first that differs; with `room`, 16
// bytes past the n at each may be read.
std::size_t equal_prefix(const char* a, const char* b, std::size_t n, bool room) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; n - i >= 16 || (room && i < n); i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const auto differ = static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xffffu;
        if (differ != 0) {
            return std::min(n, i + static_cast<std::size_t>(std::countr_zero(differ)));
        }
    }
    if (i >= n) {
        return n;
    }
#else
    (void)room;
#endif
    while (i != n && a[i] == b[i]) {
        ++i;
    }
    return i;
}

// "N G obj" of the object `id` at `at`, with a blank or a delimiter after it: where "obj" ends, or none. As
// PlainPageReader::header reads it, where all of it lies before `end`.
const char* plain_header(const char* at, const char* end, QPDFObjGen id) {
    long long object = 0, generation = 0;
    if (!digits_and_blanks(at, end, 12, object) || object != id.getObj() ||
        !digits_and_blanks(at, end, 12, generation) || generation != id.getGen() || end - at < 4 ||
        std::string_view(at, 3) != "obj" || !is_class(at[3], byte_class::blank | byte_class::delimiter)) {
        return nullptr;
    }
    return at + 3;
}

// The last plain page read whole, to which the pages after it are held up. The pages of a long run mostly
// differ from each other only in the numbers of the objects they name (their content). A page whose bytes
// past "obj" are those of the last one but for numbers that stand alone (after a blank or a delimiter
// other than a slash), none of them within its /Parent, each from 1 to 999,999,999 and, before an R, no
// more than 65,535, reads as the last one did whatever each of those numbers is to the reading (an
// integer, the object number or generation of a reference, the whole part of a real): a plain page with
// the same /Parent. Any other is read whole. This holds as long as PlainPageReader looks at a number's
// value only where a reference's numbers must be 1 or more and a generation no more than 65,535, and at
// no more than ten digits of it: a test of any other value there must be made here too.
class LastPage {
public:
    // Holds the page just read whole by `reader` as a plain page.
    void keep(const PlainPageReader& reader) {
        const std::string_view body = reader.body(), parent = reader.parent_text();
        bytes_.assign(body);
        size_ = bytes_.size();
        bytes_.append(16, '\0'); // room to compare 16 bytes at a time up to its end
        parent_from_ = parent_to_ = 0;
        if (!parent.empty()) {
            parent_from_ = static_cast<std::size_t>(parent.data() - body.data());
            parent_to_ = parent_from_ + parent.size();
        }
        parent_ = reader.parent();
        held_ = true;
    }

    // True when the bytes from `at` to `end`, past a page's "obj", are a page read as the last one; `stop`
    // (when given) is set to where they end. The bytes up to `readable` (`end` where not given) may be read.
    bool same(const char* at, const char* end, const char** stop = nullptr,
              const char* readable = nullptr) const {
        if (!held_) {
            return false;
        }
        const char* const base = bytes_.data();
        const char* const last_end = base + size_;
        const char* t = base;
        const char* p = at;
        for (;;) {
            const std::size_t alike =
                equal_prefix(t, p,
                             std::min<std::size_t>(static_cast<std::size_t>(last_end - t),
                                                   static_cast<std::size_t>(end - p)),
                             static_cast<std::size_t>((readable ? readable : end) - p) >=
                                 static_cast<std::size_t>(last_end - t) + 16);
            t += alike;
            p += alike;
            if (t == last_end) {
                break;
            }
            // The differing bytes must lie in a number that stands alone in both.
            if (p == end || !(is_class(*t, byte_class::digit) || is_class(*p, byte_class::digit))) {
                return false;
            }
            const char* from = t;
            while (from != base && is_class(from[-1], byte_class::digit)) {
                --from;
            }
            const char* p_from = p - (t - from);
            if (from == base || !is_class(from[-1], byte_class::blank | byte_class::delimiter) ||
                from[-1] == '/') {
                return false;
            }
            const auto offset = static_cast<std::size_t>(from - base);
            if (offset >= parent_from_ && offset < parent_to_) {
                return false;
            }
            const char* to = from;
            while (to != last_end && is_class(*to, byte_class::digit)) {
                ++to;
            }
            const char* p_to = p_from;
            const char* const p_stop = p_from + std::min<std::ptrdiff_t>(end - p_from, 10);
            bool zero = true;
            while (p_to != p_stop && static_cast<unsigned char>(*p_to) - unsigned{'0'} < 10) {
                zero &= *p_to == '0';
                ++p_to;
            }
            if (to == from || p_to == p_from || p_to == end || p_to - p_from > 9 || zero) {
                return false;
            }
            // Before an R, it may be a generation.
            const char* next = to;
            while (next != last_end && is_class(*next, byte_class::blank)) {
                ++next;
            }
            if (p_to - p_from > 5 || (p_to - p_from == 5 && std::string_view(p_from, 5) > "65535")) {
                if (next != last_end && *next == 'R') {
                    return false;
                }
            }
            t = to;
            p = p_to;
        }
        if (stop) {
            *stop = p;
        }
        // "endobj" ends there.
        return p != end && is_class(*p, byte_class::blank | byte_class::delimiter);
    }

    QPDFObjGen parent() const { return parent_; }

private:
    std::string bytes_; // past "obj" to the end of "endobj", its first size_ bytes
    std::size_t size_ = 0;
    std::size_t parent_from_ = 0, parent_to_ = 0; // the /Parent's text within them
    QPDFObjGen parent_;
    bool held_ = false;
};

// The bytes of the file from an offset on: from the copy held in memory, or read from the file.
class FileBytes {
public:
    FileBytes(const char* bytes, std::size_t size, const SourceFile& source) : bytes_(bytes), size_(size) {
        if (!bytes_) {
            file_.open(source);
        }
    }

    // The next object read may be long (the root of a flat tree, its /Kids of 100,000 pages): when it takes
    // a window of its own, that is a long one, so that it is not read again in a longer one.
    void expect_long() { long_next_ = true; }

    // What the object `id` at `offset` is; `values` (when given) holds the entries of a plain page's
    // dictionary, valid up to the next reading, `parent` (when given) its /Parent, and `node` (when given)
    // what a plain node holds.
    Kid read_kid(QPDFObjGen id, qpdf_offset_t offset, std::vector<PageValue>* values = nullptr,
                 QPDFObjGen* parent = nullptr, NodeFacts* node = nullptr) {
        const bool long_object = std::exchange(long_next_, false);
        if (offset <= 0) {
            return Kid::other;
        }
        const auto at = static_cast<std::size_t>(offset);
        const auto read = [&](std::string_view text) {
            // A page read as the last one is that page again; `node` is left as it is, as a page holds none.
            const char* const end = text.data() + text.size();
            const char* const rest = values ? nullptr : plain_header(text.data(), end, id);
            if (rest && last_.same(rest, end)) {
                if (parent) {
                    *parent = last_.parent();
                }
                return Kid::plain_page;
            }
            PlainPageReader whole(text, keys_, values, node);
            const Kid kid = whole.read(id);
            if (kid == Kid::plain_page) {
                last_.keep(whole);
            }
            if (parent) {
                *parent = whole.parent();
            }
            return kid;
        };
        if (bytes_) {
            return at < size_ ? read(std::string_view(bytes_ + at, size_ - at)) : Kid::other;
        }
        // Pages mostly follow each other through the file: the bytes are read a window at a time, and a
        // page is read from the window that holds it, anew from its offset when it runs past the window's
        // end, in a window as long (but for an object expected long), then of 4 MB (a node's /Kids of 300,000
        // pages, read once more in all) and then in windows four times as long each time up to the longest
        // object read (a node's /Kids of millions). A page before the window, as pages listed in the
        // reverse of their order in the file come, is read from a window that ends a little past it, so that
        // the pages before it are in it too. The windows read before are kept beside it: the nodes of a tree
        // mostly lie apart from its pages and each level of them apart from the others (after the pages, as
        // most writers write them), and a listing that goes from a node to its pages and up and back would
        // otherwise read a window for every node.
        const std::size_t last_at = window_at_;
        if (at < window_at_ || at >= window_at_ + window_length_) {
            take_spare(at);
        }
        for (std::size_t again = 0;;
             again = again == 0 && !long_object ? window : std::max(again * 4, long_window)) {
            if (at < window_at_ || at >= window_at_ + window_length_ || again > 0) {
                const std::size_t length = std::max(again, long_object ? long_window : window);
                const std::size_t start =
                    again > 0 || at >= last_at ? at : at - std::min(at, window - room_after);
                if (window_.size() < length) {
                    window_.resize(length);
                }
                window_length_ = file_.read(window_.data(), length, static_cast<std::int64_t>(start));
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

    // The file's bytes from `offset` on, a window's worth of them at the most, valid up to the next reading.
    std::string_view text(qpdf_offset_t offset) {
        if (offset <= 0) {
            return {};
        }
        const auto at = static_cast<std::size_t>(offset);
        if (bytes_) {
            return at < size_ ? std::string_view(bytes_ + at, std::min(size_ - at, window))
                              : std::string_view();
        }
        if (at < window_at_ || at >= window_at_ + window_length_) {
            if (window_.size() < window) {
                window_.resize(window);
            }
            window_length_ = file_.read(window_.data(), window, static_cast<std::int64_t>(at));
            window_at_ = at;
            full_ = window_length_ == window;
        }
        return std::string_view(window_.data() + (at - window_at_), window_length_ - (at - window_at_));
    }

private:
    static constexpr std::size_t window = std::size_t(256) << 10;
    static constexpr std::size_t long_window = std::size_t(4) << 20;
    static constexpr std::size_t longest_object = std::size_t(64) << 20;
    static constexpr std::size_t room_after = std::size_t(16) << 10; // for a page read backwards

    const char* bytes_;
    std::size_t size_;
    SourceDescriptor file_;
    std::vector<char> window_;           // its first window_length_ bytes are the file's from window_at_
    std::vector<std::string_view> keys_; // see PlainPageReader
    LastPage last_;
    bool long_next_ = false; // see expect_long
    std::size_t window_at_ = 0, window_length_ = 0;
    bool full_ = false; // the window was read to its length: the file goes on past it
    // The windows read before, as the four above, the last used first.
    struct Spare {
        std::vector<char> bytes;
        std::size_t at = 0, length = 0;
        bool full = false;
    };
    std::array<Spare, 3> spares_;

    // Makes the spare window that holds `at` the window, or else the one used least lately (to be read
    // anew), the window left the spare used last; one longer than `window` (read for a long object, or
    // for one that ran past a window's end) is let go instead of kept, so that the spares hold no more
    // than three short windows.
    void take_spare(std::size_t at) {
        std::size_t i = 0;
        while (i + 1 < spares_.size() && !(at >= spares_[i].at && at < spares_[i].at + spares_[i].length)) {
            ++i;
        }
        Spare& taken = spares_[i];
        std::swap(window_, taken.bytes);
        std::swap(window_at_, taken.at);
        std::swap(window_length_, taken.length);
        std::swap(full_, taken.full);
        std::rotate(spares_.begin(), spares_.begin() + static_cast<std::ptrdiff_t>(i),
                    spares_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        if (spares_.front().bytes.size() > window) {
            spares_.front() = Spare();
        }
    }
};

// Objects of an inflated object stream, by their place there, and the stream that holds them alone: its
// header of object numbers and offsets, then each object's bytes and a line end.
class NodeSpans {
public:
    void add(int object, std::size_t from, std::size_t to) {
        header_.append(std::to_string(object)).append(" ").append(std::to_string(length_)).append(" ");
        spans_.emplace_back(from, to);
        length_ += to - from + 1;
    }
    bool empty() const { return spans_.empty(); }
    long long count() const { return static_cast<long long>(spans_.size()); }
    long long header_size() const { return static_cast<long long>(header_.size()); }
    // The stream's bytes, from the stream's `data` inflated, to `write` a piece at a time.
    void write(std::string_view data, const std::function<void(std::string_view)>& write) const {
        write(header_);
        for (const auto& [from, to] : spans_) {
            write(data.substr(from, to - from));
            write("\n");
        }
    }

private:
    std::string header_;
    std::vector<std::pair<std::size_t, std::size_t>> spans_;
    std::size_t length_ = 0; // of the objects' bytes
};

// The stream NodeSpans makes, made when qpdf reads it from the raw bytes of the object stream, deflated:
// in the file's bytes held in memory (which qpdf reads too, so they outlive it), or read again from the
// file at `at`, where they must be the bytes read before (else the file changed since it was opened).
class NodesFromFile : public QPDFObjectHandle::StreamDataProvider {
public:
    NodesFromFile(std::string_view raw, NodeSpans spans) : raw_(raw), spans_(std::move(spans)) {}
    NodesFromFile(const SourceFile& source, std::size_t at, std::string_view raw, NodeSpans spans)
        : source_(source), at_(at), length_(raw.size()), hash_(std::hash<std::string_view>{}(raw)),
          spans_(std::move(spans)) {}

    void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
        std::string read;
        std::string_view raw = raw_;
        if (source_) {
            SourceDescriptor file;
            file.open(*source_);
            read.resize(length_);
            if (file.read(read.data(), length_, static_cast<std::int64_t>(at_)) != length_ ||
                std::hash<std::string_view>{}(read) != hash_) {
                throw std::runtime_error(source_->path() + ": the file changed since it was opened");
            }
            raw = read;
        }
        WholeInflater inflater;
        const std::optional<std::string_view> data = inflater.inflate(raw, std::size_t(16) << 20);
        if (!data) {
            throw std::runtime_error("an object stream no longer inflates"); // it did, from the same bytes
        }
        spans_.write(*data, [pipeline](std::string_view bytes) {
            pipeline->write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        });
        pipeline->finish();
    }

private:
    std::string_view raw_;
    std::optional<SourceFile> source_; // none for bytes held in memory
    std::size_t at_ = 0, length_ = 0, hash_ = 0;
    NodeSpans spans_;
};

// The objects of the file's object streams, one stream held at a time: inflated whole as the engine
// inflates content (within its size limit, each stream's size noted in `limit` as it is inflated), its
// header of object numbers and offsets read, and each object read from there. A stream once left is not
// inflated again: pages that go back and forth between streams are for qpdf to read.
class ObjectStreams {
public:
    // The file's bytes as FileBytes takes them; `limit`: none when every object stream was checked already.
    ObjectStreams(QPDF* qpdf, CrossReference xref, const char* bytes, std::size_t size,
                  const SourceFile& source, ObjectStreamLimit* limit)
        : qpdf_(qpdf), xref_(std::move(xref)), bytes_(bytes), size_(size), source_(source), limit_(limit) {
        if (limit_) {
            limit_->settle_first([this] { settle(); });
        }
    }
    ObjectStreams(const ObjectStreams&) = delete;
    ObjectStreams& operator=(const ObjectStreams&) = delete;
    ~ObjectStreams() {
        if (limit_) {
            settle();
            limit_->settle_first({});
        }
    }

    // What the object `id`, which the cross-reference places in the object stream `number` at `index`,
    // is; as FileBytes::read_kid.
    Kid read_kid(QPDFObjGen id, long long number, long long index, std::vector<PageValue>* values,
                 QPDFObjGen* parent, NodeFacts* node) {
        if (id.getGen() != 0 || number <= 0 || number > INT_MAX ||
            (number != number_ && !load(static_cast<int>(number)))) {
            return Kid::other;
        }
        if (index < 0 || static_cast<std::size_t>(index) >= objects_.size() ||
            objects_[static_cast<std::size_t>(index)].first != id.getObj()) {
            return Kid::other;
        }
        if (node && !values) {
            const auto read =
                std::find_if(nodes_.begin(), nodes_.end(), [id](const ReadNode& n) { return n.id == id; });
            if (read != nodes_.end()) {
                *node = std::move(read->facts);
                if (parent) {
                    *parent = read->parent;
                }
                nodes_.erase(read);
                return Kid::plain_node;
            }
        }
        const auto next = static_cast<std::size_t>(index) + 1;
        const std::size_t from = objects_[next - 1].second;
        const std::size_t to = next < objects_.size() ? objects_[next].second : data_.size();
        const std::string_view text = std::string_view(data_).substr(from, to - from);
        // A page that reads as the last one but for its numbers is that page again (see LastPage), when
        // only blanks follow its dictionary.
        const char* stop = nullptr;
        if (!values &&
            last_.same(text.data(), text.data() + text.size(), &stop, data_.data() + data_.size()) &&
            std::all_of(stop, text.data() + text.size(),
                        [](char c) { return is_class(c, byte_class::blank); })) {
            if (parent) {
                *parent = last_.parent();
            }
            judged(index);
            return Kid::plain_page;
        }
        PlainPageReader reader(text, keys_, values, node);
        const Kid kid = reader.read_contained();
        if (kid == Kid::plain_page) {
            last_.keep(reader);
        }
        if (kid == Kid::plain_page || kid == Kid::plain_node) {
            judged(index);
        }
        if (parent) {
            *parent = reader.parent();
        }
        return kid;
    }

    // Whether qpdf reads the object `id`, which lies at `offset` in a file held in memory, without reading
    // any other: "N G obj", a dictionary (its references left unread) and "endobj", parsed from there by
    // qpdf's parser as qpdf reads it, nothing kept. A stream's /Length may be an object of its own, and
    // one in an object stream would have qpdf inflate that stream.
    bool reads_alone(QPDFObjGen id, qpdf_offset_t offset) {
        if (!qpdf_ || !bytes_ || offset <= 0 || static_cast<std::size_t>(offset) >= size_) {
            return false;
        }
        const std::string head = std::to_string(id.getObj()) + " " + std::to_string(id.getGen()) + " obj";
        const std::string_view text(bytes_ + offset, size_ - static_cast<std::size_t>(offset));
        if (!text.starts_with(head)) {
            return false;
        }
        // The rest of the file, so that the parser reads as far as qpdf's reading of the object does.
        Buffer rest(reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())), text.size());
        auto input = std::make_shared<BufferInputSource>(qpdf_->getFilename(), &rest);
        input->seek(static_cast<qpdf_offset_t>(head.size()), SEEK_SET);
        QPDFTokenizer tokenizer;
        tokenizer.allowEOF();
        const std::size_t warnings = qpdf_->numWarnings();
        try {
            bool empty = false;
            QPDFObjectHandle object =
                QPDFObjectHandle::parse(input, "object " + id.unparse(' '), tokenizer, empty, nullptr, qpdf_);
            return !empty && object.isDictionary() && tokenizer.readToken(input, "").isWord("endobj") &&
                   qpdf_->numWarnings() == warnings;
        } catch (std::exception&) {
            return false;
        }
    }

    // Has qpdf hold every object that the object stream `number` holds for it, but the nodes of the page
    // tree, parsed as qpdf parses them there. qpdf parses all objects of a stream as soon as one of them is
    // read, and the one of them that lists a long file's pages alone takes most of that time and a handle for
    // each of its kids; given all the others, qpdf reads a node only when it is asked for one, as it reads
    // an object of the file's own. qpdf reading a node later parses the stream once, and would give each
    // object parsed there its value in the stream again, undoing what was changed of it in memory since
    // (the cut of a page from its node): the stream is left to qpdf holding the nodes alone. Nothing is
    // given when the stream is not one this reads plainly (see load) or qpdf warns of any of its objects;
    // true when they were, `wanted` among them.
    bool give_all_but_nodes(int number, QPDFObjGen wanted) {
        const std::optional<ForQpdf> read = read_for_qpdf(number);
        return read && give(*read, wanted);
    }

    // What give_all_but_nodes reads of the object stream it gives before qpdf parses any of it.
    struct ForQpdf {
        int number = 0;
        std::string_view data;                                 // the stream inflated, as data_ holds it
        std::vector<std::pair<QPDFObjGen, std::size_t>> given; // each with its offset in `data`
        NodeSpans spans;                                       // the nodes, as qpdf is left to read them
        bool raw_read = false;                                 // as raw_read_, with raw_ and raw_at_
        std::string_view raw;
        std::size_t raw_at = 0;
        std::string held_data, held_raw;

        // Holds its own copy of what it views of a reader's stream (the raw data too where `raw_held`, when
        // it is not in the file's bytes held in memory), to be given by another reader.
        void keep(bool raw_held) {
            held_data.assign(data);
            data = held_data;
            if (raw_held) {
                held_raw.assign(raw);
                raw = held_raw;
            }
        }
    };

    // What give_all_but_nodes gives of the object stream `number`, read from the stream without qpdf: none
    // where it gives nothing. The nodes read there are kept for read_kid.
    std::optional<ForQpdf> read_for_qpdf(int number) {
        if ((number != number_ && !load(number)) || !settle()) {
            return std::nullopt;
        }
        ForQpdf read;
        read.number = number;
        read.data = data_;
        read.raw_read = raw_read_;
        read.raw = raw_;
        read.raw_at = raw_at_;
        nodes_.clear();
        NodeFacts node;
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            const QPDFObjGen id(objects_[i].first, 0);
            // qpdf takes from the stream only what the cross-reference places there.
            const auto entry = xref_.find(id);
            if (!entry || entry->getType() != 2 || entry->getObjStreamNumber() != number) {
                continue;
            }
            const std::size_t from = objects_[i].second;
            const std::size_t to = i + 1 < objects_.size() ? objects_[i + 1].second : data_.size();
            const std::string_view text = std::string_view(data_).substr(from, to - from);
            PlainPageReader reader(text, keys_, nullptr, &node);
            if (reader.read_contained() == Kid::plain_node) {
                read.spans.add(id.getObj(), from, to);
                // Read once: the listing asks for it next.
                nodes_.push_back({id, reader.parent(), std::move(node)});
                continue;
            }
            read.given.emplace_back(id, from);
        }
        return read;
    }

    // Gives qpdf the objects of `read`, each parsed by qpdf's parser from its offset in the stream's bytes
    // (without the line end that decode_content adds) with the tokenizer qpdf reads files with, and has the
    // stream hold the nodes alone; as give_all_but_nodes.
    bool give(const ForQpdf& read, QPDFObjGen wanted) {
        if (!qpdf_) {
            return false;
        }
        Buffer held(reinterpret_cast<unsigned char*>(const_cast<char*>(read.data.data())),
                    read.data.size() - 1);
        auto input = std::make_shared<BufferInputSource>(
            qpdf_->getFilename() + " object stream " + std::to_string(read.number), &held);
        QPDFTokenizer tokenizer;
        tokenizer.allowEOF();
        const std::size_t warnings = qpdf_->numWarnings();
        std::vector<std::pair<QPDFObjGen, QPDFObjectHandle>> given;
        try {
            for (const auto& [id, from] : read.given) {
                input->seek(static_cast<qpdf_offset_t>(from), SEEK_SET);
                bool empty = false;
                QPDFObjectHandle object = QPDFObjectHandle::parse(
                    input, "object " + std::to_string(id.getObj()) + " 0", tokenizer, empty, nullptr, qpdf_);
                if (empty) {
                    return false; // qpdf warns of it
                }
                given.emplace_back(id, object);
            }
        } catch (std::exception&) {
            return false;
        }
        if (qpdf_->numWarnings() != warnings || (!read.spans.empty() && !hold_alone(read))) {
            nodes_.clear();
            return false;
        }
        bool found = false;
        for (auto& [id, object] : given) {
            qpdf_->replaceObject(id, object);
            found = found || id == wanted;
        }
        return found;
    }

    // The text of the object `id`, which the cross-reference places in the object stream `number` at
    // `index`, as read_kid reads it there; none where read_kid would read no object.
    std::optional<std::string_view> text(QPDFObjGen id, long long number, long long index) {
        if (id.getGen() != 0 || number <= 0 || number > INT_MAX ||
            (number != number_ && !load(static_cast<int>(number))) || index < 0 ||
            static_cast<std::size_t>(index) >= objects_.size() ||
            objects_[static_cast<std::size_t>(index)].first != id.getObj()) {
            return std::nullopt;
        }
        const auto next = static_cast<std::size_t>(index) + 1;
        const std::size_t from = objects_[next - 1].second;
        const std::size_t to = next < objects_.size() ? objects_[next].second : data_.size();
        return std::string_view(data_).substr(from, to - from);
    }

private:
    // qpdf's object stream `read.number` made to hold the nodes of `read.spans` alone, unfiltered: false,
    // nothing changed, where qpdf reads no stream there without a word. Their bytes are made anew from the
    // file's bytes when qpdf reads one of them, where the stream was inflated from there, so that they are
    // not held until then (the root of a flat tree of 100,000 pages is a megabyte).
    bool hold_alone(const ForQpdf& read) {
        const std::size_t warnings = qpdf_->numWarnings();
        try {
            QPDFObjectHandle stream = qpdf_->getObjectByID(read.number, 0);
            if (!stream.isStream() || qpdf_->numWarnings() != warnings) {
                return false;
            }
            QPDFObjectHandle dict = stream.getDict();
            dict.replaceKey("/N", QPDFObjectHandle::newInteger(read.spans.count()));
            dict.replaceKey("/First", QPDFObjectHandle::newInteger(read.spans.header_size()));
            if (read.raw_read) {
                const auto nodes =
                    bytes_ ? std::make_shared<NodesFromFile>(read.raw, read.spans)
                           : std::make_shared<NodesFromFile>(source_, read.raw_at, read.raw, read.spans);
                stream.replaceStreamData(nodes, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
            } else {
                std::string held;
                read.spans.write(read.data, [&held](std::string_view bytes) { held.append(bytes); });
                stream.replaceStreamData(held, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
            }
        } catch (std::exception&) {
            return false;
        }
        return true;
    }

    // Inflates the object stream `number` and reads its header; false when it is not plainly one that
    // qpdf reads without a word (each object then for qpdf to read).
    bool load(int number) {
        // Refused again, a stream left before leaves the one held as it is, for the kids still to come.
        if (!loaded_.insert(number).second) {
            return false;
        }
        settle();
        number_ = number;
        objects_.clear();
        nodes_.clear();
        data_ = {};
        raw_read_ = false;
        // An object stream held in another would be read by inflating that one.
        const auto own = xref_.find(QPDFObjGen(number, 0));
        if (!own || own->getType() != 1) {
            return false;
        }
        long long n = 0, start = 0;
        const bool plain = raw_from_file(number, own->getOffset(), n, start);
        Decoded decoded = Decoded::ok;
        if (plain && inflate_raw()) {
            raw_read_ = true;
        } else {
            // As qpdf reads it: a key of its dictionary that is a reference has qpdf read that object, which
            // may lie in an object stream not yet counted, so every stream is counted first.
            if (!qpdf_ || (!plain && limit_ && !limit_->within())) {
                return false;
            }
            QPDFObjectHandle stream = qpdf_->getObjectByID(number, 0);
            if (!stream.isStream()) {
                return false;
            }
            QPDFObjectHandle dict = stream.getDict();
            if (!plain) {
                QPDFObjectHandle count = dict.getKey("/N"), first = dict.getKey("/First");
                if (!dict.getKey("/Type").isNameAndEquals("/ObjStm") || !count.isInteger() ||
                    !first.isInteger()) {
                    return false;
                }
                n = count.getIntValue();
                start = first.getIntValue();
            }
            bool deflated = plain;
            if (plain || !(deflated = raw_from_qpdf(stream, dict)) || !inflate_raw()) {
                // Deflated data of under 2 MB that does not inflate within the 16 MB inflate_raw holds
                // inflates to more than eight times its size, maybe to hundreds of megabytes: it is judged
                // first as it inflates, in little memory, before it is held whole (an honest array of
                // hundreds of megabytes is refused at its start).
                if (limit_ && deflated && raw_.size() < (std::size_t(2) << 20) && !limit_->judge(number)) {
                    return sound(false);
                }
                decoded_.clear();
                decoded = decode_content(*qpdf_, stream, decoded_);
                data_ = decoded_;
            }
        }
        if (decoded != Decoded::ok) {
            // A stream that does not decode is left for the limit to read as qpdf reads it.
            if (limit_ && decoded != Decoded::undecodable) {
                limit_->inflated(number, decoded != Decoded::too_large, objects_held_at_most(data_.size()));
            }
            return sound(false);
        }
        count_ = n;
        first_ = start;
        const bool listed = plain_header(number, n, start);
        // qpdf parses every object of the stream when it reads one: objects whose texts overlap past the
        // bound are refused before qpdf parses them. A header read plainly places each object after the one
        // before, and the objects this listing reads whole (a dictionary and blanks to the next) end before
        // the next begins: those are judged as they are read, and the others when the stream is left.
        if (limit_) {
            if (listed) {
                judged_.assign(objects_.size(), false);
                pending_ = true;
            } else {
                limit_->inflated(number, overlap_within(), objects_held_at_most(data_.size()));
            }
        }
        return sound(listed);
    }

    // The object at `index` of the stream held was read whole within its text: it ends before the next.
    void judged(long long index) {
        if (pending_) {
            judged_[static_cast<std::size_t>(index)] = true;
        }
    }

    // Whether the objects of the stream held run within the bound of object_texts_within_limit.
    bool overlap_within() const {
        const int number = number_;
        return object_texts_within_limit(
            data_.substr(0, data_.size() - 1), count_, first_, [this, number](int object) {
                const auto entry = xref_.find(QPDFObjGen(object, 0));
                return entry && entry->getType() == 2 && entry->getObjStreamNumber() == number;
            });
    }

    // Notes in the limit how the objects of the stream held, its header read plainly, run: each not read
    // whole yet is read as qpdf's parser reads it, up to the next one's offset, and only where one runs
    // into the next are they all judged as qpdf reads them. False when they run past the bound.
    bool settle() {
        if (!pending_) {
            return true;
        }
        pending_ = false;
        const std::string_view data = data_.substr(0, data_.size() - 1);
        bool apart = true;
        for (std::size_t i = 0; apart && i < objects_.size(); ++i) {
            if (!judged_[i]) {
                const std::size_t to = i + 1 < objects_.size() ? objects_[i + 1].second : data.size();
                apart = object_text_end(data, objects_[i].second, to + 1) <= to;
            }
        }
        const std::string_view objects =
            data.substr(std::min(data.size(), static_cast<std::size_t>(std::max(first_, 0ll))));
        const std::optional<ObjectsHeld> held = apart ? limit_->held_of(objects) : std::nullopt;
        const bool within = held || overlap_within();
        limit_->inflated(number_, within, held.value_or(objects_held_at_most(objects.size())));
        if (!within) {
            sound(false);
        }
        return within;
    }

    // Reads the header of the stream held (`n` objects, the first at `start`) into objects_: true when it
    // is plainly one that qpdf reads without a word, its objects in order.
    bool plain_header(int number, long long n, long long start) {
        // Each entry takes four bytes at the least ("1 0 ").
        if (n <= 0 || start < 0 || static_cast<unsigned long long>(start) > data_.size() ||
            static_cast<unsigned long long>(n) > data_.size() / 4) {
            return false;
        }
        const auto header_end = static_cast<std::size_t>(start);
        const char* at = data_.data();
        const char* const header = at + header_end;
        // Unsigned digits, no more than 10 of them, and the blanks after them, or the end of the header.
        const auto integer = [&at, header](long long& value) {
            const char* p = leading_digits(at, header, 10, value);
            if (p == at) {
                return false;
            }
            if (p != header) {
                if (class_of(*p) != byte_class::blank) {
                    return false;
                }
                do {
                    ++p;
                } while (p != header && class_of(*p) == byte_class::blank);
            }
            at = p;
            return true;
        };
        while (at != header && class_of(*at) == byte_class::blank) {
            ++at;
        }
        objects_.reserve(static_cast<std::size_t>(n));
        std::vector<int> numbers;
        numbers.reserve(static_cast<std::size_t>(n));
        for (long long i = 0; i < n; ++i) {
            long long object = 0, offset = 0;
            if (!integer(object) || !integer(offset) || object <= 0 || object > INT_MAX || object == number ||
                offset > static_cast<long long>(data_.size() - header_end) ||
                (!objects_.empty() &&
                 header_end + static_cast<std::size_t>(offset) <= objects_.back().second)) {
                return false;
            }
            objects_.emplace_back(static_cast<int>(object), header_end + static_cast<std::size_t>(offset));
            numbers.push_back(static_cast<int>(object));
        }
        // qpdf takes the last of an object listed twice, and warns of nothing else it skips. Writers mostly
        // list them in order: then none is listed twice.
        if (!std::is_sorted(numbers.begin(), numbers.end())) {
            std::sort(numbers.begin(), numbers.end());
        }
        return at == header && std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end();
    }

    // The raw data of the object stream `number` at `offset` into `raw_`, with its /N and /First, read from
    // the file's bytes where they hold it as writers write it and qpdf reads it without a word: "N 0 obj", a
    // dictionary of /Type /ObjStm, /Filter /FlateDecode and the integers /N, /First and /Length alone,
    // "stream" and a line end, the data, "endstream" and "endobj". False for any other (for qpdf to read).
    bool raw_from_file(int number, qpdf_offset_t offset, long long& count, long long& first) {
        constexpr std::size_t head = 1024; // more than such a dictionary takes
        if (offset <= 0) {
            return false;
        }
        std::string_view text = file_bytes(static_cast<std::size_t>(offset), head);
        std::size_t at = 0;
        const auto blanks = [&] {
            const std::size_t from = at;
            while (at < text.size() &&
                   std::string_view(" \t\r\n\f").find(text[at]) != std::string_view::npos) {
                ++at;
            }
            return at > from;
        };
        const auto word = [&](std::string_view w) {
            if (text.substr(at, w.size()) != w) {
                return false;
            }
            at += w.size();
            return true;
        };
        const auto integer = [&](long long& value) {
            const std::size_t from = at;
            value = 0;
            while (at < text.size() && at - from < 15 && text[at] >= '0' && text[at] <= '9') {
                value = value * 10 + (text[at++] - '0');
            }
            return at > from;
        };
        const auto name = [&](std::string_view& out) {
            const std::size_t from = at;
            if (!word("/")) {
                return false;
            }
            while (at < text.size() && std::isalnum(static_cast<unsigned char>(text[at]))) {
                ++at;
            }
            out = text.substr(from, at - from);
            return out.size() > 1;
        };
        long long object = 0, generation = 0, length = -1;
        count = first = -1;
        bool type = false, filter = false;
        if (!integer(object) || object != number || !blanks() || !integer(generation) || generation != 0 ||
            !blanks() || !word("obj")) {
            return false;
        }
        blanks();
        if (!word("<<")) {
            return false;
        }
        for (;;) {
            blanks();
            if (word(">>")) {
                break;
            }
            std::string_view key, value;
            if (!name(key)) {
                return false;
            }
            blanks();
            long long* number_value = key == "/N"        ? &count
                                      : key == "/First"  ? &first
                                      : key == "/Length" ? &length
                                                         : nullptr;
            if (number_value) {
                // An integer followed by the next key or the end: a reference ("N G R") is for qpdf to
                // follow.
                if (*number_value >= 0 || !integer(*number_value)) {
                    return false;
                }
                blanks();
                if (at >= text.size() || (text[at] != '/' && text[at] != '>')) {
                    return false;
                }
            } else if (key == "/Type" || key == "/Filter") {
                bool& seen = key == "/Type" ? type : filter;
                if (seen || !name(value) || value != (key == "/Type" ? "/ObjStm" : "/FlateDecode")) {
                    return false;
                }
                seen = true;
            } else {
                return false;
            }
        }
        blanks();
        // qpdf warns of a line end of a lone carriage return, or of blanks before it.
        if (!type || !filter || count < 0 || first < 0 || length < 0 || !word("stream") ||
            (!word("\r\n") && !word("\n"))) {
            return false;
        }
        const std::size_t data_at = static_cast<std::size_t>(offset) + at;
        text = file_bytes(data_at, static_cast<std::size_t>(length) + 64);
        if (text.size() < static_cast<std::size_t>(length)) {
            return false;
        }
        raw_at_ = data_at;
        if (bytes_) {
            raw_ = text.substr(0, static_cast<std::size_t>(length));
        } else {
            raw_copy_.assign(text.data(), static_cast<std::size_t>(length));
            raw_ = raw_copy_;
        }
        text = text.substr(static_cast<std::size_t>(length));
        at = 0;
        blanks();
        if (!word("endstream")) {
            return false;
        }
        blanks();
        return word("endobj") && (at == text.size() || blanks() || text[at] == '%');
    }

    // The bytes of the file from `at`, up to `length` of them (fewer where the file ends).
    std::string_view file_bytes(std::size_t at, std::size_t length) {
        if (bytes_) {
            return at < size_ ? std::string_view(bytes_ + at, std::min(length, size_ - at))
                              : std::string_view();
        }
        if (!file_.is_open()) {
            file_.open(source_);
            file_size_ = file_.size();
        }
        // A length taken from the file (a stream's /Length) may be any number: never more than the file
        // holds.
        if (at >= file_size_) {
            return {};
        }
        length = std::min(length, file_size_ - at);
        read_.resize(length);
        read_.resize(file_.read(read_.data(), length, static_cast<std::int64_t>(at)));
        return read_;
    }

    // The raw data of `stream` into `raw_`, as qpdf reads it, for data deflated without parameters (as
    // nearly every writer stores an object stream); false for any other.
    bool raw_from_qpdf(QPDFObjectHandle stream, QPDFObjectHandle dict) {
        QPDFObjectHandle filter = dict.getKey("/Filter");
        if (filter.isArray() && filter.getArrayNItems() == 1) {
            filter = filter.getArrayItem(0);
        }
        if (!filter.isNameAndEquals("/FlateDecode") || !dict.getKey("/DecodeParms").isNull()) {
            return false;
        }
        raw_copy_.clear();
        raw_ = {};
        StringSink sink(raw_copy_);
        const std::size_t warnings = qpdf_->numWarnings();
        try {
            const bool read =
                stream.pipeStreamData(&sink, nullptr, 0, qpdf_dl_none) && qpdf_->numWarnings() == warnings;
            raw_ = raw_copy_;
            return read;
        } catch (std::exception&) {
            return false;
        }
    }

    // `raw_` inflated into `data_` as decode_content gives it, where it inflates whole within 16 MB (far
    // more than any object stream a writer makes holds, and far less than the size limit: past it, qpdf's
    // decoding counts the size, as it does for a stream that inflates to gigabytes).
    bool inflate_raw() {
        const std::optional<std::string_view> inflated = inflater_.inflate(raw_, std::size_t(16) << 20);
        if (inflated) {
            data_ = *inflated;
        }
        return inflated.has_value();
    }

    bool sound(bool yes) {
        if (!yes) {
            objects_.clear();
            data_ = {};
        }
        return yes;
    }

    QPDF* qpdf_; // none for a reading that reads nothing through qpdf
    CrossReference xref_;
    const char* bytes_;
    std::size_t size_;
    const SourceFile& source_;
    SourceDescriptor file_; // when the file is not held in memory
    std::size_t file_size_ = 0;
    std::string read_; // the bytes read from it last
    ObjectStreamLimit* limit_;
    int number_ = 0;                                   // the stream held, 0 for none
    std::string_view data_;                            // its bytes, inflated: in `inflater_` or `decoded_`
    std::string decoded_;                              // as the engine decodes content
    std::vector<std::pair<int, std::size_t>> objects_; // its objects, each with its offset in `data_`
    long long count_ = 0, first_ = 0;                  // its /N and /First
    // Whether the objects of the stream held are still to be judged against the overlap bound, and which of
    // them were read whole within their text.
    bool pending_ = false;
    std::vector<bool> judged_;
    std::set<int> loaded_;
    std::vector<std::string_view> keys_; // see PlainPageReader
    LastPage last_;
    // The nodes of the stream held that give_all_but_nodes read, each with its /Parent.
    struct ReadNode {
        QPDFObjGen id, parent;
        NodeFacts facts;
    };
    std::vector<ReadNode> nodes_;
    // The raw data of the stream inflated last: in the file's bytes held in memory, or in `raw_copy_` (kept
    // for its room).
    std::string_view raw_;
    std::string raw_copy_;
    bool raw_read_ = false; // the stream held was inflated from `raw_`, read from the file's bytes at raw_at_
    std::size_t raw_at_ = 0;
    WholeInflater inflater_;
};

// The bytes of the objects the cross-reference places in the file or in its object streams. Objects are
// found by number in the table kept compact (ObjectIndex), where it can hold the file's cross-reference.
class PageBytes {
public:
    // `qpdf`: none for a reading that reads nothing through qpdf, of a cross-reference with its index.
    PageBytes(QPDF* qpdf, const CrossReference& xref, const char* bytes, std::size_t size,
              const SourceFile& source, ObjectStreamLimit* limit)
        : xref_(xref.index() || !xref.table() || !qpdf
                    ? xref
                    : CrossReference(xref.table(), ObjectIndex::make(*xref.table(), qpdf->getTrailer(), {},
                                                                     bytes, size, source))),
          file_(bytes, size, source), streams_(qpdf, xref_, bytes, size, source, limit) {}

    // What the object `id` is; see FileBytes::read_kid.
    Kid read_kid(QPDFObjGen id, std::vector<PageValue>* values = nullptr, QPDFObjGen* parent = nullptr,
                 NodeFacts* node = nullptr) {
        if (const auto& index = xref_.index()) {
            const ObjectIndex::Entry* entry = index->find(id);
            if (!entry) {
                return Kid::other;
            }
            switch (entry->type) {
            case 1:
                return file_.read_kid(id, entry->offset, values, parent, node);
            case 2:
                return streams_.read_kid(id, entry->offset, static_cast<long long>(entry->generation), values,
                                         parent, node);
            default:
                return Kid::other;
            }
        }
        const auto entry = xref_.find(id);
        if (!entry) {
            return Kid::other;
        }
        switch (entry->getType()) {
        case 1:
            return file_.read_kid(id, entry->getOffset(), values, parent, node);
        case 2:
            return streams_.read_kid(id, entry->getObjStreamNumber(), entry->getObjStreamIndex(), values,
                                     parent, node);
        default:
            return Kid::other;
        }
    }

    // The node that the catalog `catalog` names as its /Pages, where its text reads "/Pages N G R" (the
    // first time it names /Pages); none otherwise. A guess that qpdf's reading of the catalog is to bear out.
    std::optional<QPDFObjGen> named_root(QPDFObjGen catalog) {
        const auto entry = xref_.find(catalog);
        std::string_view text;
        if (entry && entry->getType() == 1) {
            text = file_.text(entry->getOffset());
            text = text.substr(0, text.find("endobj"));
        } else if (entry && entry->getType() == 2) {
            text =
                streams_.text(catalog, entry->getObjStreamNumber(), entry->getObjStreamIndex()).value_or("");
        }
        const std::size_t at = text.find("/Pages");
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        const char* p = text.data() + at + 6;
        const char* const end = text.data() + text.size();
        while (p != end && class_of(*p) == byte_class::blank) {
            ++p;
        }
        long long number = 0, generation = 0;
        if (!digits_and_blanks(p, end, 10, number) || !digits_and_blanks(p, end, 5, generation) || p == end ||
            *p != 'R' || number <= 0 || number > INT_MAX) {
            return std::nullopt;
        }
        return QPDFObjGen(static_cast<int>(number), static_cast<int>(generation));
    }

    ObjectStreams& streams() { return streams_; }
    void expect_long() { file_.expect_long(); }

private:
    const CrossReference xref_; // with its index, where one can hold the table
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
    QPDFObjectHandle count = object.getKey("/Count");
    node.count = count.isInteger() && count.getIntValue() >= 0 ? count.getIntValue() : -1;
    node.attributes.clear();
    for (const std::string_view key : inheritable) {
        const std::string name(key);
        if (object.hasKey(name)) {
            node.bequeaths = true;
            node.attributes.emplace_back(name, object.getKey(name).unparse());
        }
    }
    return true;
}

// What the pages of a node inherit: those of the node above it (`above`), each of them but those the
// node holds itself (`own`), in the order of `inheritable`.
InheritedAttributes::Entries merged(const InheritedAttributes::Entries& above,
                                    const InheritedAttributes::Entries& own) {
    InheritedAttributes::Entries entries;
    for (const std::string_view key : inheritable) {
        const auto held = [key](const auto& entry) { return entry.first == key; };
        if (const auto it = std::find_if(own.begin(), own.end(), held); it != own.end()) {
            entries.push_back(*it);
        } else if (const auto up = std::find_if(above.begin(), above.end(), held); up != above.end()) {
            entries.push_back(*up);
        }
    }
    return entries;
}

// The pages under the node `root`, as plain_page_list lists them; `qpdf`, none for a listing that reads
// nothing through qpdf (a node that the strict reading does not take ends it, as a stream that only qpdf
// reads does), and `dropped` and `stop` (when given) end it, with none, as soon as either is raised. Once
// `most` pages are listed, the listing ends there, not complete where the tree holds more.
std::optional<PlainPages> list_tree(PageBytes& file, QPDF* qpdf, const CrossReference& xref,
                                    ObjectStreamLimit& limit, QPDFObjGen root_id,
                                    const std::atomic<bool>* dropped, const std::atomic<bool>* stop,
                                    std::size_t most = SIZE_MAX) {
    PlainPages list;
    // Each node is read strictly from its bytes, or else by qpdf.
    NodeFacts node;
    const auto by_qpdf = [&](QPDFObjGen id) { return qpdf && limit.within() && qpdf_node(*qpdf, id, node); };
    const auto read_node = [&](QPDFObjGen id) {
        return file.read_kid(id, nullptr, nullptr, &node) == Kid::plain_node || by_qpdf(id);
    };
    // Looked at for every kid: one may cost a whole object stream's inflating.
    const auto ended = [&] {
        return (dropped && dropped->load(std::memory_order_relaxed)) ||
               (stop && stop->load(std::memory_order_relaxed));
    };
    file.expect_long();
    if (!read_node(root_id) || node.has_parent) {
        return std::nullopt;
    }
    list.inherit = node.bequeaths;
    list.count = node.count;
    // What the pages inherit holds as long as each /Parent is the node that lists it.
    auto inherited = std::make_shared<InheritedAttributes>();
    bool plainly_inherited = true;
    // The nodes met, marked by number where the numbers are about as many as the objects (a million pages
    // in a balanced tree have 111,111 nodes), else in a set; two generations of one number met as nodes
    // leave the tree to qpdf, as a node met twice does.
    const int highest = xref.highest();
    const bool marked = highest >= 0 && static_cast<std::size_t>(highest) <= 2 * xref.size() + 1024;
    std::vector<bool> node_marks(marked ? static_cast<std::size_t>(highest) + 1 : 0);
    std::set<QPDFObjGen> nodes;
    const auto first_met = [&](QPDFObjGen id) {
        const auto n = static_cast<std::size_t>(id.getObj());
        if (id.getObj() < 0 || n >= node_marks.size()) {
            return nodes.insert(id).second;
        }
        const bool met = node_marks[n];
        node_marks[n] = true;
        return !met;
    };
    first_met(root_id);
    struct Level {
        std::vector<QPDFObjGen> kids;
        std::size_t next;
        QPDFObjGen node;
        InheritedAttributes::Entries inherited; // by the pages below it
    };
    std::vector<Level> levels;
    levels.push_back({std::move(node.kids), 0, root_id, merged({}, node.attributes)});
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
        if (ended()) {
            return std::nullopt;
        }
        if (list.pages.size() == most) {
            list.complete = false;
            break;
        }
        const QPDFObjGen id = level.kids[level.next++];
        const QPDFObjGen listing = level.node;
        QPDFObjGen parent;
        const Kid kid = file.read_kid(id, nullptr, &parent, &node);
        if (kid == Kid::plain_page) {
            // A page inherits along its /Parent, whichever node lists it.
            list.inherit = list.inherit || parent != listing;
            plainly_inherited = plainly_inherited && parent == listing;
            if (plainly_inherited &&
                (inherited->runs.empty() || inherited->runs.back().entries != level.inherited)) {
                inherited->runs.push_back({list.pages.size(), level.inherited});
            }
            list.pages.push_back(id);
            // More pages than the file has objects: one is listed twice (found here, not after the
            // reading of millions of kids that name one page).
            if (list.pages.size() > xref.size()) {
                return std::nullopt;
            }
        } else if ((kid == Kid::plain_node || by_qpdf(id)) && first_met(id)) {
            // So does a node, whose attributes its pages take.
            list.inherit = list.inherit || node.bequeaths || (node.has_parent && node.parent != listing);
            plainly_inherited = plainly_inherited && node.has_parent && node.parent == listing;
            InheritedAttributes::Entries below = merged(level.inherited, node.attributes);
            levels.push_back({std::move(node.kids), 0, id, std::move(below)});
        } else {
            return std::nullopt;
        }
    }
    // qpdf makes a page listed twice a page of its own. Each object number is marked as its page is met;
    // one met twice may be two generations of it, which the sort tells apart.
    bool again = static_cast<std::size_t>(std::max(highest, 0)) > 2 * xref.size() + 1024;
    if (!again) {
        std::vector<bool> met(static_cast<std::size_t>(highest) + 1);
        for (const QPDFObjGen id : list.pages) {
            const auto n = static_cast<std::size_t>(id.getObj());
            if (id.getObj() < 0 || n >= met.size() || met[n]) {
                again = true;
                break;
            }
            met[n] = true;
        }
    }
    if (again) {
        std::vector<QPDFObjGen> sorted = list.pages;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
            return std::nullopt;
        }
    }
    if (list.inherit && plainly_inherited) {
        if (inherited->runs.empty()) {
            inherited->runs.push_back({});
        }
        list.inherited = std::move(inherited);
    }
    return list;
}

} // namespace

const InheritedAttributes::Entries& InheritedAttributes::of(std::size_t page) const {
    const auto after = std::upper_bound(runs.begin(), runs.end(), page,
                                        [](std::size_t p, const Run& run) { return p < run.first; });
    return std::prev(after)->entries;
}

std::string InheritedAttributes::dictionary(const Entries& entries) {
    std::string text = "<<";
    for (const auto& [key, value] : entries) {
        text.append(key).append(" ").append(value).push_back(' ');
    }
    return text + ">>";
}

std::vector<std::string> InheritedAttributes::dictionaries(std::size_t first, std::size_t count) const {
    std::vector<std::string> texts;
    for (std::size_t page = first; page < first + count; ++page) {
        const Entries& entries = of(page);
        std::string text = dictionary(entries);
        if (!entries.empty() && std::find(texts.begin(), texts.end(), text) == texts.end()) {
            texts.push_back(std::move(text));
        }
    }
    return texts;
}

void InheritedAttributes::give(QPDF& qpdf, QPDFObjectHandle page, const Entries& entries) {
    if (!page.isDictionary()) {
        return;
    }
    static const std::string parent_key = "/Parent";
    // Parsed once the page is found to lack one: a page asked for again holds them all.
    QPDFObjectHandle values;
    for (const auto& entry : entries) {
        if (page.getKey(entry.first).isNull()) {
            if (!values.isInitialized()) {
                values = QPDFObjectHandle::parse(&qpdf, dictionary(entries));
            }
            page.replaceKey(entry.first, values.getKey(entry.first));
        }
    }
    page.removeKey(parent_key);
}

// The catalog's object stream as give_all_but_nodes reads it before qpdf parses any of it: inflated within
// the limit, its objects judged.
struct PlainPagesAhead::Catalog {
    ObjectStreams::ForQpdf read;
};

std::optional<PlainPages> plain_page_list(QPDF& qpdf, const CrossReference& xref, const char* bytes,
                                          std::size_t size, const SourceFile& source,
                                          ObjectStreamLimit& limit, PlainPagesAhead* ahead,
                                          const std::atomic<bool>* stop) {
    if (qpdf.isEncrypted()) {
        return std::nullopt; // strings are encrypted: qpdf reads what it must decrypt
    }
    PageBytes file(&qpdf, xref, bytes, size, source, &limit);
    // A catalog in an object stream is given to qpdf with the other objects there, but the nodes: the
    // stream that holds it mostly holds the root node too. One in the file that is a dictionary alone is
    // read by qpdf without any other object; any other once every object stream is known to inflate within
    // the limit.
    QPDFObjectHandle catalog = qpdf.getTrailer().getKey("/Root");
    bool given = false;
    if (catalog.isIndirect()) {
        const auto entry = xref.find(catalog.getObjGen());
        if (entry && entry->getType() == 2) {
            // Read meanwhile, where the listing was made while qpdf opened the file.
            const int number = entry->getObjStreamNumber();
            const PlainPagesAhead::Catalog* read =
                ahead ? ahead->catalog(number, xref.index().get()) : nullptr;
            if (read) {
                limit.inflated(number, true, objects_held_at_most(read->read.data.size()));
                given = file.streams().give(read->read, catalog.getObjGen());
            } else {
                given = file.streams().give_all_but_nodes(number, catalog.getObjGen());
            }
        } else if (entry && entry->getType() == 1) {
            given = file.streams().reads_alone(catalog.getObjGen(), entry->getOffset());
        }
    }
    if (!given && !limit.within()) {
        return std::nullopt;
    }
    QPDFObjectHandle root = qpdf.getRoot().getKey("/Pages");
    if (!root.isIndirect()) {
        return std::nullopt;
    }
    if (ahead) {
        if (auto list = ahead->take(root.getObjGen(), xref.index().get(), limit)) {
            return list;
        }
    }
    return list_tree(file, &qpdf, xref, limit, root.getObjGen(), nullptr, stop);
}

PlainPagesAhead::PlainPagesAhead(std::shared_ptr<const ObjectIndex> index, QPDFObjGen catalog,
                                 std::shared_ptr<char[]> bytes, std::size_t size, std::uintmax_t file_size,
                                 SourceFile source, const std::atomic<bool>* stop)
    : index_(std::move(index)), bytes_(std::move(bytes)), size_(size), source_(std::move(source)),
      stop_(stop), notes_(CrossReference(nullptr, index_), file_size) {
    cpu_set_t set;
    CPU_ZERO(&set);
    const bool cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) > 1
                                                                   : std::thread::hardware_concurrency() > 1;
    if (index_ && cores) {
        try {
            thread_ = std::thread([this, catalog] { list(catalog); });
        } catch (const std::exception&) {
            // Without a thread (none to be had, or memory run out) the listing is made after the open, as it
            // is without this.
        }
    }
}

PlainPagesAhead::~PlainPagesAhead() {
    dropped_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void PlainPagesAhead::list(QPDFObjGen catalog) {
    try {
        const CrossReference xref(nullptr, index_);
        std::optional<PlainPages> pages;
        {
            PageBytes file(nullptr, xref, bytes_.get(), bytes_ ? size_ : 0, source_, &notes_);
            const auto entry = xref.find(catalog);
            if (entry && entry->getType() == 2) {
                if (auto read = file.streams().read_for_qpdf(entry->getObjStreamNumber())) {
                    catalog_ = std::make_unique<Catalog>(Catalog{std::move(*read)});
                    catalog_->read.keep(!bytes_);
                }
            }
            const std::optional<QPDFObjGen> root = file.named_root(catalog);
            if (!root) {
                return;
            }
            root_ = *root;
            pages = list_tree(file, nullptr, xref, notes_, *root, &dropped_, stop_);
        }
        if (pages) {
            notes_.know_streams();
        }
        // Whatever the streams left for their destruction to note is noted by now.
        pages_ = std::move(pages);
    } catch (...) {
        // Memory run out, say: the listing is made after the open, the catalog's stream read there too (a
        // copy cut short would view the stream no longer held).
        pages_.reset();
        catalog_.reset();
    }
}

const PlainPagesAhead::Catalog* PlainPagesAhead::catalog(int number, const ObjectIndex* index) {
    if (thread_.joinable()) {
        thread_.join();
    }
    return catalog_ && catalog_->read.number == number && index == index_.get() ? catalog_.get() : nullptr;
}

std::optional<PlainPages> PlainPagesAhead::take(QPDFObjGen root, const ObjectIndex* index,
                                                ObjectStreamLimit& limit) {
    if (thread_.joinable()) {
        thread_.join();
    }
    if (!pages_ || root != root_ || index != index_.get()) {
        return std::nullopt;
    }
    limit.take_notes(notes_);
    return std::exchange(pages_, std::nullopt);
}

std::optional<PlainPages> first_plain_pages(const std::shared_ptr<const ObjectIndex>& index,
                                            QPDFObjGen catalog, const char* bytes, std::size_t size,
                                            const SourceFile& source, std::size_t most,
                                            ObjectStreamLimit& limit, QPDFObjGen& root,
                                            const std::atomic<bool>* stop) {
    const CrossReference xref(nullptr, index);
    PageBytes file(nullptr, xref, bytes, size, source, &limit);
    const std::optional<QPDFObjGen> named = file.named_root(catalog);
    if (!named) {
        return std::nullopt;
    }
    root = *named;
    return list_tree(file, nullptr, xref, limit, *named, nullptr, stop, most);
}

void read_plain_pages(QPDF& qpdf, const std::shared_ptr<const ObjectIndex>& objects,
                      const std::vector<QPDFObjGen>& ids, int first, int last, const char* bytes,
                      std::size_t size, const SourceFile& source, const std::vector<std::string>& keys,
                      const InheritedAttributes* inherited,
                      const std::function<bool(int, QPDFObjectHandle)>& each) {
    // A copy of qpdf's table (and the index made of it) costs as much as the file is long, where a few pages
    // are read: the file's index is taken where there is one.
    std::optional<XRefTable> table;
    if (!objects) {
        table = qpdf.getXRefTable();
    }
    PageBytes file(&qpdf, CrossReference(table ? &*table : nullptr, objects), bytes, size, source, nullptr);
    std::vector<PageValue> values;
    std::string kept, last_kept;
    QPDFObjectHandle last_page;
    for (int index = first; index < last; ++index) {
        const QPDFObjGen id = ids[static_cast<std::size_t>(index)];
        QPDFObjectHandle page;
        if (file.read_kid(id, &values) == Kid::plain_page) {
            // The entries kept, parsed as one dictionary: qpdf takes "N G R" for a reference only within one.
            // Those the page inherits follow its own, where it holds none (or null).
            const auto wanted = [&keys](std::string_view key) {
                return std::find(keys.begin(), keys.end(), key) != keys.end();
            };
            const auto null = [](std::string_view text) {
                return text.substr(std::min(text.find_first_not_of(" \t\r\n\f", 0), text.size())) == "null";
            };
            const InheritedAttributes::Entries* given =
                inherited ? &inherited->of(static_cast<std::size_t>(index)) : nullptr;
            const auto gives = [given](std::string_view key) {
                return given && std::any_of(given->begin(), given->end(),
                                            [key](const auto& entry) { return entry.first == key; });
            };
            kept = "<<";
            for (const auto& [key, text] : values) {
                if (wanted(key) && !(gives(key) && null(text))) {
                    kept.append(key).append(text).push_back(' ');
                }
            }
            if (given) {
                for (const auto& [key, text] : *given) {
                    const auto own = [&](const PageValue& v) { return v.first == key && !null(v.second); };
                    if (wanted(key) && std::none_of(values.begin(), values.end(), own)) {
                        kept.append(key).append(" ").append(text).push_back(' ');
                    }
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
