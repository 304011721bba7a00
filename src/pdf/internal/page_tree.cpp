#include "pdf/internal/page_tree.h"

#include "pdf/internal/byte_classes.h"
#include "pdf/internal/document_import.h"
#include "pdf/internal/object_index.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <map>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QPDFXRefEntry.hh>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pdf::internal {

std::optional<QPDFXRefEntry> CrossReference::find(QPDFObjGen id) const {
    if (index_) {
        const ObjectIndex::Entry* e = index_->find(id);
        if (!e) {
            return std::nullopt;
        }
        return QPDFXRefEntry(e->type, e->offset, static_cast<int>(e->generation));
    }
    const auto entry = table_->find(id);
    if (entry == table_->end()) {
        return std::nullopt;
    }
    return entry->second;
}

std::size_t CrossReference::size() const {
    return index_ ? index_->size() : table_->size();
}

int CrossReference::highest() const {
    if (index_) {
        return index_->highest().getObj();
    }
    return table_->empty() ? 0 : table_->rbegin()->first.getObj();
}

std::set<int> CrossReference::object_streams() const {
    std::set<int> streams;
    // The objects of one stream mostly follow each other: each stream is looked up once for each run.
    int last = 0;
    const auto add = [&](int type, int number) {
        if (type == 2 && number != last) {
            last = number;
            streams.insert(number);
        }
    };
    if (index_) {
        if (!index_->in_streams()) {
            return streams;
        }
        index_->each([&](const ObjectIndex::Entry& e) { add(e.type, static_cast<int>(e.offset)); });
    } else {
        for (const auto& [id, entry] : *table_) {
            add(entry.getType(), entry.getType() == 2 ? entry.getObjStreamNumber() : 0);
        }
    }
    return streams;
}

namespace {

bool blank(char c) {
    return is_class(c, byte_class::blank | byte_class::nul);
}

bool ends_token(char c) {
    return is_class(c, byte_class::blank | byte_class::nul | byte_class::delimiter);
}

// Past the blanks and comments at `p`.
const char* past_blanks(const char* p, const char* end) {
    while (p != end) {
        if (blank(*p)) {
            ++p;
        } else if (*p == '%') {
            while (p != end && *p != '\n' && *p != '\r') {
                ++p;
            }
        } else {
            break;
        }
    }
    return p;
}

// Past the literal string that opens at `p`, its balanced parentheses and escapes in it; `end` when it runs
// on to there.
const char* past_string(const char* p, const char* end) {
    std::size_t depth = 0;
    for (; p != end; ++p) {
        if (*p == '\\') {
            if (++p == end) {
                break;
            }
        } else if (*p == '(') {
            ++depth;
        } else if (*p == ')' && --depth == 0) {
            return p + 1;
        }
    }
    return end;
}

// Inside an array or dictionary only these bytes change what is open: the others are blanks, or lie in
// names, numbers and words, which end at them.
constexpr std::array<bool, 256> structural = [] {
    std::array<bool, 256> t{};
    for (const char c : {'(', '<', '>', '[', ']', '%'}) {
        t[static_cast<unsigned char>(c)] = true;
    }
    return t;
}();

// Finds those bytes from a place on, keeping the bits of the 64 bytes it looked at last, since most of an
// object's marks lie within a few dozen bytes of each other.
class Marks {
public:
    explicit Marks(const char* end) : end_(end) {}

    // The first mark at `p` or after it, or the end.
    const char* next(const char* p) {
        for (;;) {
            if (p >= block_ && p < block_ + 64) {
                const std::uint64_t left = bits_ & (~std::uint64_t(0) << (p - block_));
                if (left) {
                    return block_ + __builtin_ctzll(left);
                }
                p = block_ + 64;
            }
            if (p >= end_) {
                return end_;
            }
            load(p);
        }
    }

private:
    void load(const char* p) {
        block_ = p;
        bits_ = 0;
        std::size_t i = 0;
#if defined(__SSE2__)
        if (end_ - p >= 64) {
            for (; i < 64; i += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                const __m128i hit =
                    _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('(')),
                                                           _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
                                              _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')),
                                                           _mm_cmpeq_epi8(v, _mm_set1_epi8('[')))),
                                 _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(']')),
                                              _mm_cmpeq_epi8(v, _mm_set1_epi8('%'))));
                bits_ |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(hit))) << i;
            }
            return;
        }
#endif
        // Past the end there is no mark: the bits there stay clear.
        for (; i < 64 && p + i < end_; ++i) {
            bits_ |= std::uint64_t(structural[static_cast<unsigned char>(p[i])]) << i;
        }
    }

    const char* end_;
    const char* block_ = nullptr;
    std::uint64_t bits_ = 0;
};

// The deepest qpdf's parser goes: an array or dictionary opened deeper ends its reading.
constexpr std::size_t parser_depth = 500;

// Past the object that qpdf's parser reads from `p`: one token, or an array or dictionary to the token that
// closes it (a closer of the other kind closes nothing, as qpdf reads it); `end` when it runs on to there.
const char* past_object(const char* p, const char* end) {
    p = past_blanks(p, end);
    if (p == end) {
        return end;
    }
    const bool container = *p == '[' || (*p == '<' && p + 1 != end && p[1] == '<');
    if (!container) {
        if (*p == '(') {
            return past_string(p, end);
        }
        if (*p == '<') {
            p = std::find(p + 1, end, '>');
            return p + (p != end ? 1 : 0);
        }
        if (is_class(*p, byte_class::delimiter) && *p != '/') {
            return p + 1; // a closer or a brace: a token of its own
        }
        // A name or a number, word or keyword: to the next blank or delimiter.
        do {
            ++p;
        } while (p != end && !ends_token(*p));
        return p;
    }
    char open[parser_depth + 1]; // '[' for an array, '<' for a dictionary
    std::size_t depth = 0;
    Marks marks(end);
    while ((p = marks.next(p)) != end) {
        const char c = *p;
        const bool pair = p + 1 != end && p[1] == c;
        if (c == '(') {
            p = past_string(p, end);
        } else if (c == '%') {
            while (p != end && *p != '\n' && *p != '\r') {
                ++p;
            }
        } else if (c == '<' && !pair) {
            p = std::find(p + 1, end, '>');
            p += p != end ? 1 : 0;
        } else if (c == '<' || c == '[') {
            p += c == '<' ? 2 : 1;
            if (depth == parser_depth) {
                return p;
            }
            open[depth++] = c;
        } else if (c == '>' && !pair) {
            ++p; // a closer without its pair: a token of its own
        } else {
            depth -= open[depth - 1] == (c == '>' ? '<' : '[') ? 1 : 0;
            p += c == '>' ? 2 : 1;
            if (depth == 0) {
                return p;
            }
        }
    }
    return end;
}

// An integer token of an object stream's header at `p` (blanks and comments before it passed over), as
// qpdf's tokenizer reads one; false for any other token.
inline bool header_integer(const char*& p, const char* end, long long& value) {
    while (p != end && *p == ' ') {
        ++p;
    }
    if (p != end && (blank(*p) || *p == '%')) {
        p = past_blanks(p, end);
    }
    const char* at = p;
    const bool negative = at != end && *at == '-';
    at += at != end && (*at == '-' || *at == '+') ? 1 : 0;
    const char* const digits = at;
    unsigned long long read = 0;
    for (unsigned digit = 0; at != end && (digit = static_cast<unsigned char>(*at) - unsigned{'0'}) < 10;
         ++at) {
        read = read * 10 + digit;
    }
    // Past 18 digits: past any number qpdf takes for an int.
    if (at == digits || at - digits > 18 || (at != end && !ends_token(*at))) {
        return false;
    }
    value = negative ? -static_cast<long long>(read) : static_cast<long long>(read);
    p = at;
    return true;
}

// A literal string being read, from the byte after its opening parenthesis: how deep its parentheses nest,
// and whether the byte before was a backslash.
struct LiteralString {
    std::size_t depth = 0;
    bool escaped = false;

    void open() { depth = 1; }
    // Takes the string's next byte: true at the parenthesis that closes it.
    bool closes_at(char c) {
        if (escaped) {
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return true;
        }
        return false;
    }
};

// The reading of one object by qpdf's parser, as past_object reads it, fed the data a piece at a time from
// the object's offset on.
class ObjectReading {
public:
    // Reads on over `n` bytes: how many of them the object takes, all of them when it runs on past them.
    std::size_t feed(const char* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const char c = p[i];
            switch (state_) {
            case State::before:
                if (blank(c)) {
                    break;
                }
                if (c == '%') {
                    state_ = State::comment_before;
                } else if (c == '[') {
                    open_.push_back('[');
                    state_ = State::inside;
                } else if (c == '<') {
                    state_ = State::angle_before;
                } else if (c == '(') {
                    string_.open();
                    state_ = State::string;
                } else if (is_class(c, byte_class::delimiter) && c != '/') {
                    return done(i + 1);
                } else {
                    state_ = State::word;
                }
                break;
            case State::comment_before:
                state_ = c == '\n' || c == '\r' ? State::before : state_;
                break;
            case State::angle_before:
                if (c == '<') {
                    open_.push_back('<');
                    state_ = State::inside;
                } else if (c == '>') {
                    return done(i + 1);
                } else {
                    state_ = State::hex;
                }
                break;
            case State::word:
                if (ends_token(c)) {
                    return done(i);
                }
                break;
            case State::hex:
                if (c == '>') {
                    return done(i + 1);
                }
                break;
            case State::string:
            case State::inner_string:
                if (string_.closes_at(c)) {
                    if (state_ == State::string) {
                        return done(i + 1);
                    }
                    state_ = State::inside;
                }
                break;
            case State::inner_comment:
                state_ = c == '\n' || c == '\r' ? State::inside : state_;
                break;
            case State::inner_hex:
                state_ = c == '>' ? State::inside : state_;
                break;
            case State::inner_open:
                if (c == '<') {
                    state_ = State::inside;
                    if (open_.size() == parser_depth) {
                        return done(i + 1);
                    }
                    open_.push_back('<');
                } else {
                    state_ = c == '>' ? State::inside : State::inner_hex;
                }
                break;
            case State::inner_close:
                state_ = State::inside;
                if (c == '>') {
                    if (close('<')) {
                        return done(i + 1);
                    }
                    break;
                }
                [[fallthrough]]; // a '>' without its pair is a token of its own: this byte is read inside
            case State::inside:
                if (c == '(') {
                    string_.open();
                    state_ = State::inner_string;
                } else if (c == '%') {
                    state_ = State::inner_comment;
                } else if (c == '<') {
                    state_ = State::inner_open;
                } else if (c == '>') {
                    state_ = State::inner_close;
                } else if (c == '[') {
                    if (open_.size() == parser_depth) {
                        return done(i + 1);
                    }
                    open_.push_back('[');
                } else if (c == ']' && close('[')) {
                    return done(i + 1);
                }
                break;
            }
        }
        return n;
    }
    bool ended() const { return ended_; }

private:
    enum class State {
        before,
        comment_before,
        angle_before,
        word,
        hex,
        string,
        inside,
        inner_comment,
        inner_string,
        inner_hex,
        inner_open,
        inner_close
    };
    std::size_t done(std::size_t taken) {
        ended_ = true;
        return taken;
    }
    // A closer of the kind `kind`: the innermost array or dictionary ends when it is of that kind; true when
    // the object ends with it.
    bool close(char kind) {
        if (open_.back() == kind) {
            open_.pop_back();
        }
        return open_.empty();
    }

    State state_ = State::before;
    std::string open_; // '[' for an array, '<' for a dictionary
    LiteralString string_;
    bool ended_ = false;
};

// At least as many as the tokens of `n` bytes of data: the places where a token may begin, each delimiter
// and each other byte after a blank or a delimiter (or at the start), bytes up to the space taken as
// blanks. Counts 16 bytes at a time, where HeldReckoning reads each one: the bound it gives keeps a
// stream of plain numbers and references within max_object_stream_held without reading it token by token.
std::size_t tokens_at_most(const char* p, std::size_t n) {
    std::size_t count = 0, i = 0;
    unsigned after = 1; // whether the byte before was a blank or a delimiter
#if defined(__SSE2__)
    const auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    __m128i before = _mm_set1_epi8(-1); // of the 16 bytes before, those apart (its last byte is read)
    while (i + 16 <= n) {
        // Each byte's count in a lane of its own, up to 255 a lane, then added up.
        __m128i lanes = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            // ( and ) differ in the lowest bit, < and > in the next, [ ] from { } in 0x20.
            const __m128i wide = _mm_or_si128(v, _mm_set1_epi8(0x20));
            const __m128i delimiter = _mm_or_si128(_mm_or_si128(is(_mm_or_si128(v, _mm_set1_epi8(1)), ')'),
                                                                is(_mm_or_si128(v, _mm_set1_epi8(2)), '>')),
                                                   _mm_or_si128(_mm_or_si128(is(wide, '{'), is(wide, '}')),
                                                                _mm_or_si128(is(v, '/'), is(v, '%'))));
            const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(' ')), v);
            const __m128i apart = _mm_or_si128(low, delimiter);
            const __m128i after_apart = _mm_or_si128(_mm_slli_si128(apart, 1), _mm_srli_si128(before, 15));
            lanes = _mm_sub_epi8(lanes, _mm_or_si128(delimiter, _mm_andnot_si128(apart, after_apart)));
            before = apart;
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    after = static_cast<unsigned>(_mm_movemask_epi8(before)) >> 15 & 1;
#endif
    for (; i < n; ++i) {
        const bool mark = is_class(p[i], byte_class::delimiter);
        const bool blank_here = static_cast<unsigned char>(p[i]) <= ' ';
        count += mark || (!blank_here && after) ? 1 : 0;
        after = mark || blank_here ? 1 : 0;
    }
    return count;
}

// What qpdf holds for the objects it parses from an object stream's data, reckoned as the data is fed to it
// a piece at a time: every token at what qpdf 11 takes for its kind, with the parse's own transient
// share (measured for a million of each in one array: a number or a keyword 252 to 275 bytes, a name or a
// string 284 to 305, a real 284 to 304, an empty array 316 to 335, an empty dictionary 300 to 321, a
// reference to an object not read yet 332 to 358 for its three tokens), and each byte twice more for the
// text qpdf keeps of names, strings and reals. Closers and comments take nothing of their own.
class HeldReckoning {
public:
    // Reads on over `n` bytes: false once the reckoning has passed max_object_stream_held.
    bool feed(const char* p, std::size_t n) {
        held_ += 2 * n;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = p[i];
            const std::uint8_t kind = class_of(c);
            switch (state_) {
            case State::word:
                if (!(kind & (byte_class::blank | byte_class::nul | byte_class::delimiter))) {
                    integer_ = integer_ && (kind & byte_class::digit);
                    ++length_;
                    continue;
                }
                end_word();
                state_ = State::between;
                between(c, kind);
                break;
            case State::between:
                between(c, kind);
                break;
            case State::angle:
                if (c == '<') {
                    add(dictionary);
                    state_ = State::between;
                } else {
                    add(string);
                    state_ = c == '>' ? State::between : State::hex;
                }
                break;
            case State::hex:
                state_ = c == '>' ? State::between : state_;
                break;
            case State::string:
                if (string_.closes_at(c)) {
                    state_ = State::between;
                }
                break;
            case State::comment:
                state_ = c == '\n' || c == '\r' ? State::between : state_;
                break;
            }
        }
        return held_ <= max_object_stream_held;
    }
    // Once all the data has been fed: false when the reckoning passed the bound.
    bool within() {
        if (state_ == State::word) {
            end_word();
            state_ = State::between;
        }
        return held_ <= max_object_stream_held;
    }
    // What has been reckoned so far.
    std::size_t held() const { return held_; }

    // The most any byte of text may be reckoned at (an array opened by each byte): data no longer than
    // max_object_stream_held over this stays within the bound whatever it holds.
    static constexpr std::size_t most_a_byte = 342;
    // The most data of `bytes` bytes that tokens_at_most gives `tokens` may be reckoned at.
    static std::size_t most(std::size_t bytes, std::size_t tokens) {
        return 2 * bytes + tokens * (most_a_byte - 2);
    }

private:
    static constexpr std::size_t word = 300, name = 310, string = 310, array = 340, dictionary = 330,
                                 reference = 360;
    enum class State { between, word, angle, hex, string, comment };

    void add(std::size_t bytes) {
        held_ += bytes;
        integers_ = 0;
    }
    void between(char c, std::uint8_t kind) {
        if (kind & (byte_class::blank | byte_class::nul)) {
            return;
        }
        if (!(kind & byte_class::delimiter)) {
            state_ = State::word;
            integer_ = (kind & byte_class::digit) || c == '+' || c == '-';
            digits_ = (kind & byte_class::digit) != 0;
            first_ = c;
            length_ = 1;
            return;
        }
        switch (c) {
        case '/':
            add(name);
            state_ = State::word;
            integer_ = false;
            length_ = 0;
            break;
        case '(':
            add(string);
            string_.open();
            state_ = State::string;
            break;
        case '<':
            state_ = State::angle;
            break;
        case '[':
        case '{':
            add(array);
            break;
        case '%':
            state_ = State::comment;
            break;
        default: // a closer
            integers_ = 0;
            break;
        }
    }
    // The word just read: an integer, the R that makes a reference of the two integers before it, or any
    // other number or keyword (a name's letters, whose slash was reckoned, add nothing).
    void end_word() {
        if (length_ == 0) {
            return;
        }
        if (integer_ && (digits_ || length_ > 1)) {
            held_ += word;
            integers_ = std::min(integers_ + 1, 2);
        } else if (length_ == 1 && first_ == 'R' && integers_ == 2) {
            held_ -= 2 * word - reference; // the two integers reckoned before become the reference
            integers_ = 0;
        } else {
            add(word);
        }
    }

    State state_ = State::between;
    std::size_t held_ = 0;
    std::size_t length_ = 0; // of the word being read, none for a name's
    LiteralString string_;
    int integers_ = 0; // integers read just before, up to two
    bool integer_ = false, digits_ = false;
    char first_ = 0;
};

// The decoded data of a stream as qpdf reads it for its objects, judged as object_texts_within_limit judges
// it, up to the size limit of content: what a failing filter left counts, since qpdf parses that too. The
// data is held while it is small; past that, once it holds the header, each object is read as the data
// arrives, all at once, and none of it is kept, so that a stream that inflates to hundreds of
// megabytes is judged in a few. The objects' texts are then also bound as they are read: together no more
// than max_object_overlap past the data read after the header.
class ObjectStreamCheck final : public Pipeline {
public:
    // What qpdf would hold for the objects is reckoned as `how` says: with Reckon::whole token by token as
    // the data comes; else only bounded from above, and the check stops reading where that bound passes
    // max_object_stream_held.
    ObjectStreamCheck(long long count, long long first, std::function<bool(int)> held, Reckon how)
        : Pipeline("object stream", nullptr), count_(count), first_(first), held_(std::move(held)),
          how_(how) {}

    // Whether the bound from above passed max_object_stream_held, where the check stopped reading: the
    // stream is to be checked again, reckoned token by token.
    bool rough_past() const { return rough_past_; }
    // What qpdf would hold for the objects, once within() said they run within the bounds.
    ObjectsHeld held() const {
        if (reading_) {
            return how_ == Reckon::whole ? ObjectsHeld{reckoning_.held(), true}
                                         : ObjectsHeld{HeldReckoning::most(objects_, tokens_), false};
        }
        if (count_ < 0) {
            return {0, true}; // qpdf reads no object of a stream without its count
        }
        const std::string_view objects =
            std::string_view(held_data_)
                .substr(std::min(held_data_.size(), static_cast<std::size_t>(std::max(first_, 0ll))));
        return object_stream_held(objects, how_).value_or(objects_held_at_most(objects.size()));
    }

    void write(unsigned char const* bytes, size_t len) override {
        if (rough_past_) {
            return; // without a throw, which qpdf would tell as a warning of the file
        }
        const char* data = reinterpret_cast<const char*>(bytes);
        if (len > max_content_bytes - size_) {
            over_ = true;
            throw std::length_error("object stream larger than the size limit");
        }
        if (!reading_) {
            held_data_.append(data, len);
            size_ += len;
            // The header is read once: where it cannot be read from there, the data stays held.
            if (held_data_.size() >= hold_at_most && !tried_) {
                tried_ = true;
                if (read_header()) {
                    reckon(held_data_.data(), held_data_.size(), 0);
                    read(held_data_.data(), held_data_.size(), 0);
                    held_data_.clear();
                    held_data_.shrink_to_fit();
                }
            }
            return;
        }
        const std::size_t at = size_;
        size_ += len;
        reckon(data, len, at);
        read(data, len, at);
    }
    void finish() override {}

    // Whether the objects run within the bound, once all the data has come.
    bool within() {
        if (over_) {
            return false;
        }
        if (!reading_) {
            return count_ < 0 || object_texts_within_limit(held_data_, count_, first_, held_);
        }
        if ((past_all_ && past_held_) || !reckoning_.within()) {
            return false;
        }
        // What still reads on runs to the end of the data.
        for (const Reading& r : reading_now_) {
            add(r, size_ - r.start);
        }
        const std::size_t allowed = size_ - std::min(header_, size_) + max_object_overlap;
        return (!past_all_ && read_all_ <= allowed) || (!past_held_ && read_held_ <= allowed);
    }

private:
    static constexpr std::size_t hold_at_most = std::size_t(4) << 20;

    struct Start {
        std::size_t at;
        std::size_t all = 0, held = 0; // the objects that begin there, and those the file takes from here
    };
    struct Reading {
        std::size_t start, all, held;
        ObjectReading object;
    };

    // The header as object_texts_within_limit reads it, from the data held: false when it cannot be read
    // there (the data then stays held).
    bool read_header() {
        if (count_ < 0 || first_ < INT_MIN || first_ > INT_MAX) {
            return false;
        }
        const char* p = held_data_.data();
        const char* const end = p + held_data_.size();
        std::vector<std::pair<int, long long>> listed;
        for (long long i = 0; i < count_; ++i) {
            long long number = 0, offset = 0;
            if (!header_integer(p, end, number) || !header_integer(p, end, offset) || p == end ||
                number < INT_MIN || number > INT_MAX || offset + first_ < INT_MIN ||
                offset + first_ > INT_MAX) {
                return false;
            }
            listed.emplace_back(static_cast<int>(number), offset + first_);
        }
        // The last offset of a number listed twice.
        std::map<int, long long> last;
        for (const auto& [number, offset] : listed) {
            last[number] = offset;
        }
        std::map<std::size_t, Start> starts;
        for (const auto& [number, offset] : last) {
            if (offset < 0) {
                continue;
            }
            Start& s = starts[static_cast<std::size_t>(offset)];
            s.at = static_cast<std::size_t>(offset);
            ++s.all;
            s.held += held_(number) ? 1 : 0;
        }
        for (const auto& [at, s] : starts) {
            starts_.push_back(s);
        }
        header_ = static_cast<std::size_t>(std::max(first_, 0ll));
        reading_ = true;
        return true;
    }

    // Bounds what qpdf would hold for the `len` bytes of data that begin at `at`, those after the header,
    // from above (tokens_at_most), unless told to reckon them token by token: past the bound, the rest of
    // the data is let through unread (the stream is then checked again token by token).
    void reckon(const char* data, std::size_t len, std::size_t at) {
        const std::size_t skip = std::min(len, header_ - std::min(header_, at));
        if (how_ != Reckon::whole) {
            objects_ += len - skip;
            tokens_ += tokens_at_most(data + skip, len - skip);
            rough_past_ = HeldReckoning::most(objects_, tokens_) > max_object_stream_held;
        } else if (!reckoning_.feed(data + skip, len - skip)) {
            throw std::length_error("object stream objects past what may be held");
        }
    }

    void add(const Reading& r, std::size_t length) {
        read_all_ += length * r.all;
        read_held_ += length * r.held;
    }

    // Reads the `len` bytes of data that begin at `at` for every object that reads there.
    void read(const char* data, std::size_t len, std::size_t at) {
        const std::size_t end = at + len;
        std::size_t fed_all = 0, fed_held = 0; // read so far of the objects still reading
        const auto bound = [&] {
            const std::size_t allowed = end - std::min(header_, end) + max_object_overlap;
            past_all_ = past_all_ || read_all_ + fed_all > allowed;
            past_held_ = past_held_ || read_held_ + fed_held > allowed;
            if (past_all_ && past_held_) {
                throw std::length_error("object stream objects overlap");
            }
        };
        std::size_t kept = 0;
        for (std::size_t i = 0; i < reading_now_.size(); ++i) {
            Reading& r = reading_now_[i];
            const std::size_t taken = r.object.feed(data, len);
            if (r.object.ended()) {
                add(r, at + taken - r.start);
            } else {
                fed_all += (end - r.start) * r.all;
                fed_held += (end - r.start) * r.held;
                reading_now_[kept++] = std::move(r);
            }
            bound();
        }
        reading_now_.resize(kept);
        for (; next_ < starts_.size() && starts_[next_].at < end; ++next_) {
            const Start& s = starts_[next_];
            Reading r{s.at, s.all, s.held, {}};
            const std::size_t from = s.at - at;
            const std::size_t taken = r.object.feed(data + from, len - from);
            if (r.object.ended()) {
                add(r, taken);
            } else {
                fed_all += (end - r.start) * r.all;
                fed_held += (end - r.start) * r.held;
                reading_now_.push_back(std::move(r));
            }
            bound();
        }
    }

    long long count_, first_;
    std::function<bool(int)> held_;
    std::string held_data_; // all the data while it is small, then none
    std::size_t size_ = 0;
    std::size_t header_ = 0;
    bool reading_ = false, tried_ = false;
    bool over_ = false;
    std::vector<Start> starts_; // each place an object begins, in order
    std::size_t next_ = 0;      // the first of them not yet reached
    std::vector<Reading> reading_now_;
    std::size_t read_all_ = 0, read_held_ = 0; // read of the objects that ended, times those there
    bool past_all_ = false, past_held_ = false;
    Reckon how_;              // how closely the data is reckoned
    bool rough_past_ = false; // its bound from above past max_object_stream_held
    std::size_t objects_ = 0, tokens_ = 0;
    HeldReckoning reckoning_;
};

} // namespace

ObjectsHeld objects_held_at_most(std::size_t bytes) {
    return {HeldReckoning::most(bytes, bytes), false};
}

std::optional<ObjectsHeld> object_stream_held(std::string_view objects, Reckon how) {
    if (how != Reckon::whole) {
        if (how == Reckon::rough && objects.size() <= max_object_stream_held / HeldReckoning::most_a_byte) {
            return objects_held_at_most(objects.size());
        }
        const std::size_t most =
            HeldReckoning::most(objects.size(), tokens_at_most(objects.data(), objects.size()));
        if (most <= max_object_stream_held) {
            return ObjectsHeld{most, false};
        }
    }
    HeldReckoning held;
    // A piece at a time, so that data past the bound is left unread.
    constexpr std::size_t piece = std::size_t(1) << 20;
    for (std::size_t at = 0; at < objects.size(); at += piece) {
        if (!held.feed(objects.data() + at, std::min(piece, objects.size() - at))) {
            return std::nullopt;
        }
    }
    if (!held.within()) {
        return std::nullopt;
    }
    return ObjectsHeld{held.held(), true};
}

bool object_texts_within_limit(std::string_view data, long long count, long long first,
                               const std::function<bool(int number)>& held) {
    // The header as qpdf reads it: /N pairs of integers from the data's start, each object at its offset
    // after /First, the last offset of a number listed twice.
    if (first < INT_MIN || first > INT_MAX) {
        return true; // qpdf takes no such /First
    }
    const char* p = data.data();
    const char* const end = p + data.size();
    std::vector<std::pair<int, long long>> listed;
    for (long long i = 0; i < count; ++i) {
        long long number = 0, offset = 0;
        if (!header_integer(p, end, number) || !header_integer(p, end, offset) || number < INT_MIN ||
            number > INT_MAX || offset + first < INT_MIN || offset + first > INT_MAX) {
            return true; // qpdf refuses the stream before it parses an object
        }
        listed.emplace_back(static_cast<int>(number), offset + first);
    }
    const auto by_number = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(listed.begin(), listed.end(), by_number)) {
        std::stable_sort(listed.begin(), listed.end(), by_number);
    }
    const std::size_t header =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(first, 0ll)), data.size());
    if (!object_stream_held_within(data.substr(header))) {
        return false;
    }
    const std::size_t allowed = data.size() - header + max_object_overlap;
    // Whether the objects that `counted` takes run within the bound: each place read once for all the
    // objects that begin there, and never further than the bound allows.
    std::vector<std::size_t> starts;
    const auto within = [&](const auto& counted) {
        starts.clear();
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const bool last = i + 1 == listed.size() || listed[i + 1].first != listed[i].first;
            if (last && listed[i].second >= 0 &&
                static_cast<unsigned long long>(listed[i].second) < data.size() && counted(listed[i].first)) {
                starts.push_back(static_cast<std::size_t>(listed[i].second));
            }
        }
        if (!std::is_sorted(starts.begin(), starts.end())) {
            std::sort(starts.begin(), starts.end());
        }
        std::size_t read = 0;
        for (std::size_t i = 0; i < starts.size();) {
            std::size_t j = i + 1;
            while (j < starts.size() && starts[j] == starts[i]) {
                ++j;
            }
            const std::size_t left = allowed - read;
            const char* const from = data.data() + starts[i];
            const std::size_t reach = std::min<std::size_t>(static_cast<std::size_t>(end - from), left + 1);
            const auto length = static_cast<std::size_t>(past_object(from, from + reach) - from);
            if (length > left / (j - i)) {
                return false;
            }
            read += length * (j - i);
            i = j;
        }
        return true;
    };
    // Every object listed first, without asking which the file takes from here: a stream written back to
    // back is within the bound whatever it lists.
    return within([](int) { return true; }) || within(held);
}

std::size_t object_text_end(std::string_view data, std::size_t from, std::size_t bound) {
    bound = std::min(bound, data.size());
    if (from >= bound) {
        return bound;
    }
    return static_cast<std::size_t>(past_object(data.data() + from, data.data() + bound) - data.data());
}

std::map<int, ObjectsHeld>::iterator ObjectStreamLimit::note(int number, ObjectsHeld held,
                                                             std::map<int, ObjectsHeld>::iterator hint) {
    const std::size_t before = noted_.size();
    const auto at = noted_.try_emplace(hint, number, held);
    if (noted_.size() != before) {
        held_ += held.most;
        largest_ = std::max(largest_, held.most);
        count_ = count_ || (!reckon_ && projected_past());
    } else if (held.most < at->second.most) {
        held_ -= at->second.most - held.most;
        at->second = held;
    }
    return at;
}

bool ObjectStreamLimit::projected_past() {
    // Streams that hold no more than an eighth of the bound are not projected, nor the streams found to
    // project them on (a pass over the cross-reference): a file whose streams all hold some 6 % of its bound
    // at the most, as the first picture's runs do, costs nothing more. Past it, the largest stream apart
    // (mostly the one that holds the root's /Kids, some hundreds of times a page's stream), and the others
    // as many again as there are streams still to come, each at their mean.
    const std::size_t bound = max_objects_held(file_size_);
    const std::size_t noted = noted_.size();
    if (held_ > bound) {
        return true;
    }
    if (held_ <= bound / 8 || noted < 2) {
        return false;
    }
    if (expected_ == 0) {
        know_streams();
    }
    if (expected_ <= noted) {
        return false;
    }
    const auto others = static_cast<long double>(held_ - largest_);
    return static_cast<long double>(largest_) +
               others / static_cast<long double>(noted - 1) * static_cast<long double>(expected_ - 1) >
           static_cast<long double>(bound);
}

std::optional<ObjectsHeld> ObjectStreamLimit::held_of(std::string_view objects) const {
    return object_stream_held(objects, bounded());
}

Reckon ObjectStreamLimit::bounded() const {
    return count_ ? Reckon::counted : Reckon::rough;
}

const char* ObjectStreamLimit::refusal() const {
    return together_ ? object_streams_too_large : object_stream_too_large;
}

void ObjectStreamLimit::inflated(int number, bool within, ObjectsHeld held) {
    note(number, held);
    past_ = past_ || !within;
}

void ObjectStreamLimit::take_notes(ObjectStreamLimit& other) {
    // The streams `other` found first, so that noting its figures does not have them found again.
    if (other.streams_) {
        streams_ = std::move(other.streams_);
        expected_ = other.expected_;
        other.streams_.reset();
    }
    // Both in order: each goes in after the one before.
    auto hint = noted_.begin();
    for (const auto& [number, held] : other.noted_) {
        hint = std::next(note(number, held, hint));
    }
    past_ = past_ || other.past_;
    together_ = together_ || other.together_;
    count_ = count_ || other.count_;
}

bool ObjectStreamLimit::past(int number, bool now, std::vector<int>& later, std::optional<ObjectsHeld>& held,
                             bool reckon) {
    held.reset();
    QPDFObjectHandle stream = qpdf_->getObjectByID(number, 0);
    if (!stream.isStream()) {
        held = ObjectsHeld{0, true}; // qpdf parses nothing from it
        return false;
    }
    QPDFObjectHandle dict = stream.getDict();
    QPDFObjectHandle count = dict.getKey("/N"), first = dict.getKey("/First");
    if (!now && (count.isIndirect() || first.isIndirect())) {
        later.push_back(number);
        return false;
    }
    if (!predictors_sane(stream)) {
        return true;
    }
    const auto here = [this, number](int object) {
        const auto entry = xref_.find(QPDFObjGen(object, 0));
        return entry && entry->getType() == 2 && entry->getObjStreamNumber() == number;
    };
    const bool numbers = count.isInteger() && first.isInteger();
    // Most streams' objects are bounded from above well within what qpdf may hold; the others are read again
    // and reckoned token by token.
    for (const Reckon how : {reckon ? Reckon::whole : bounded(), Reckon::whole}) {
        ObjectStreamCheck sink(numbers ? count.getIntValue() : -1, numbers ? first.getIntValue() : 0, here,
                               how);
        try {
            static_cast<void>(stream.pipeStreamData(&sink, 0, qpdf_dl_specialized));
        } catch (const std::exception&) {
            // Data that does not decode is for qpdf to judge; what it decodes to is read as qpdf reads it.
        }
        if (!sink.rough_past()) {
            if (!sink.within()) {
                return true;
            }
            held = sink.held();
            return false;
        }
    }
    return true; // not reached: a stream reckoned token by token is never only bounded
}

bool ObjectStreamLimit::all_within() {
    const std::size_t bound = max_objects_held(file_size_);
    if (held_ <= bound || reckon_ || !qpdf_) {
        together_ = together_ || held_ > bound;
        return held_ <= bound;
    }
    // From here on every stream is reckoned token by token: those noted so far with a figure from above
    // now, the others as they are judged. The catalog's stream keeps its figure: the page list may have
    // given qpdf its objects and left the stream holding the page tree's nodes alone, which then no longer
    // tells what qpdf holds for it.
    reckon_ = true;
    int catalog = 0;
    if (const QPDFObjectHandle root = qpdf_->getTrailer().getKey("/Root"); root.isIndirect()) {
        const auto entry = xref_.find(root.getObjGen());
        catalog = entry && entry->getType() == 2 ? entry->getObjStreamNumber() : 0;
    }
    std::vector<int> bounded, later;
    for (const auto& [number, held] : noted_) {
        if (!held.reckoned && number != catalog) {
            bounded.push_back(number);
        }
    }
    for (const int number : bounded) {
        std::optional<ObjectsHeld> held;
        if (past(number, true, later, held, true) || !held) {
            return false;
        }
        note(number, *held);
    }
    together_ = held_ > bound;
    return held_ <= bound;
}

bool ObjectStreamLimit::judge(int number) {
    if (past_ || noted_.count(number)) {
        return !past_;
    }
    if (!qpdf_) {
        return false;
    }
    std::vector<int> later;
    std::optional<ObjectsHeld> held;
    const bool is_past = past(number, true, later, held);
    inflated(number, !is_past && held, held.value_or(ObjectsHeld{}));
    return !past_;
}

bool ObjectStreamLimit::within() {
    if (settle_) {
        settle_();
    }
    if (past_ || counted_) {
        return !past_;
    }
    if (!qpdf_) {
        return false;
    }
    counted_ = true;
    std::set<int> streams = streams_ ? std::move(*streams_) : xref_.object_streams();
    streams_.reset();
    expected_ = std::max(expected_, streams.size());
    for (const auto& [number, held] : noted_) {
        streams.erase(number);
    }
    // A stream whose /N or /First is an object of its own is read once every other one is known: that
    // object may lie in another stream, which reading it has qpdf parse whole. The streams together are
    // judged as each is added, so that no more are read once they pass the bound.
    std::vector<int> later;
    const auto judged = [&](int number, bool now) {
        std::optional<ObjectsHeld> held;
        if (past(number, now, later, held, reckon_)) {
            return false;
        }
        if (held) {
            note(number, *held);
            return all_within();
        }
        return true;
    };
    if (!all_within()) {
        past_ = true;
        return false;
    }
    for (const int number : streams) {
        // An object stream held in another is no object stream qpdf reads: reading it would inflate that one.
        const auto own = xref_.find(QPDFObjGen(number, 0));
        if (own && own->getType() == 1 && !judged(number, false)) {
            past_ = true;
            return false;
        }
    }
    for (std::size_t i = 0; i < later.size(); ++i) {
        if (!judged(later[i], true)) {
            past_ = true;
            return false;
        }
    }
    return true;
}

bool page_tree_depth_ok(QPDF& qpdf) {
    std::vector<std::pair<QPDFObjectHandle, int>> pending = {{qpdf.getRoot().getKey("/Pages"), 0}};
    std::set<QPDFObjGen> seen;
    while (!pending.empty()) {
        auto [node, depth] = std::move(pending.back());
        pending.pop_back();
        if (!node.isDictionary() || (node.isIndirect() && !seen.insert(node.getObjGen()).second)) {
            continue;
        }
        if (depth > max_page_tree_depth) {
            return false;
        }
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (kids.isArray()) {
            for (auto& kid : kids.aitems()) {
                pending.emplace_back(kid, depth + 1);
            }
        }
    }
    return true;
}

namespace {

bool page_like(QPDFObjectHandle node) {
    return node.getKey("/Type").isNameAndEquals("/Page") || node.hasKey("/Contents");
}

// The pages under `node` of a tree without loops; a page whose /Kids hold no page once the loops are cut
// (they led only back up the tree, through nodes of their own) is that page again, and sets `cut`.
int pages_under(QPDFObjectHandle node, bool is_root, bool& cut) {
    QPDFObjectHandle kids = node.getKey("/Kids");
    int pages = 0;
    for (auto& kid : kids.aitems()) {
        if (!kid.isDictionary()) {
            continue;
        }
        pages += kid.getKey("/Kids").isArray() ? pages_under(kid, false, cut) : 1;
    }
    if (pages == 0 && !is_root && page_like(node)) {
        node.removeKey("/Kids");
        cut = true;
        return 1;
    }
    return pages;
}

// Walks the page tree from `root` and counts the pages it lists, leaving out every kid that is a node met
// before, or with `repeat` only one above the kid entry (a loop), so that a node listed again elsewhere is
// walked again (up to a bound on the kid entries walked: a tree whose nodes each list the next twice would
// list more pages than any file holds). With `apply` the tree is changed so (`cut` set): the nodes left
// out are taken out of their /Kids, and a node listed again is listed there as a copy of its own, since
// qpdf reads a node once. A page whose /Kids hold no page once its loops are cut counts as that page.
std::size_t walk_tree(QPDF& qpdf, QPDFObjectHandle root, bool repeat, bool apply, bool& cut) {
    constexpr std::size_t max_walked = std::size_t(1) << 16;
    std::size_t walked = 0;
    std::set<QPDFObjGen> met, on_path; // nodes met anywhere; those from the root down to the one walked
    struct Level {
        QPDFObjectHandle node;
        std::vector<QPDFObjectHandle> kids;
        std::size_t next = 0;
        std::vector<QPDFObjectHandle> kept;
        bool changed = false;
        std::size_t pages = 0;
    };
    std::vector<Level> levels;
    const auto enter = [&](QPDFObjectHandle node) {
        if (node.isIndirect()) {
            met.insert(node.getObjGen());
            on_path.insert(node.getObjGen());
        }
        levels.push_back({node, node.getKey("/Kids").getArrayAsVector(), 0, {}, false, 0});
    };
    enter(root);
    std::size_t pages = 0;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.kids.size()) {
            const bool is_root = level.node.isSameObjectAs(root);
            std::size_t under = level.pages;
            if (level.changed && under == 0 && page_like(level.node) && !is_root) {
                under = 1;
            }
            if (level.changed && apply) {
                // A page whose /Kids only led back up the tree is that page, as other readers take it; a
                // node that holds nothing but the loop is an empty node.
                if (level.kept.empty() && page_like(level.node) && !is_root) {
                    level.node.removeKey("/Kids");
                } else {
                    level.node.replaceKey("/Kids", QPDFObjectHandle::newArray(level.kept));
                }
                cut = true;
            }
            if (level.node.isIndirect()) {
                on_path.erase(level.node.getObjGen());
            }
            levels.pop_back();
            (levels.empty() ? pages : levels.back().pages) += under;
            continue;
        }
        QPDFObjectHandle kid = level.kids[level.next++];
        ++walked;
        // A kid that is null itself (the word null, or a stray token read as null) lists no page, as other
        // readers take it, and is left out: qpdf's listing of the pages stops at one. A page object that
        // cannot be read is a page still, without content.
        if (kid.isNull() && !kid.isIndirect()) {
            level.changed = true;
            continue;
        }
        // A page listed twice is two pages; only a node with kids of its own can close a loop.
        if (!kid.isDictionary() || !kid.getKey("/Kids").isArray()) {
            level.kept.push_back(kid);
            level.pages += kid.isDictionary() ? 1 : 0;
            continue;
        }
        if (kid.isIndirect()) {
            const QPDFObjGen id = kid.getObjGen();
            const bool again = met.count(id) > 0;
            if (on_path.count(id) || (again && (!repeat || walked > max_walked))) {
                level.changed = true;
                continue;
            }
            if (again) {
                level.changed = true;
                if (apply) {
                    kid = qpdf.makeIndirectObject(kid.shallowCopy());
                    kid.replaceKey("/Parent", level.node);
                }
            }
        }
        level.kept.push_back(kid);
        enter(kid);
    }
    return pages;
}

} // namespace

bool cut_page_tree_loops(QPDF& qpdf) {
    QPDFObjectHandle root = qpdf.getRoot().getKey("/Pages");
    if (!root.isDictionary() || !root.getKey("/Kids").isArray()) {
        return false;
    }
    // Other readers find a file's pages by the root's /Count: a node listed again is listed again where
    // the count holds its pages too, and left out where the count holds them once.
    bool cut = false;
    const std::size_t once = walk_tree(qpdf, root, false, false, cut);
    const std::size_t again = walk_tree(qpdf, root, true, false, cut);
    QPDFObjectHandle count = root.getKey("/Count");
    const bool repeat =
        again != once && count.isInteger() && count.getIntValue() == static_cast<long long>(again);
    walk_tree(qpdf, root, repeat, true, cut);
    if (cut) {
        pages_under(root, true, cut);
    }
    return cut;
}

void read_rewritten(QPDF& source, QPDF& into, std::shared_ptr<Buffer>& copy, const std::string& name,
                    const std::string& password) {
    QPDFWriter writer(source);
    writer.setOutputMemory();
    writer.write();
    copy = writer.getBufferSharedPointer();
    into.setSuppressWarnings(true);
    into.processMemoryFile(name.c_str(), reinterpret_cast<const char*>(copy->getBuffer()), copy->getSize(),
                           password.c_str());
}

bool predictors_sane(QPDFObjectHandle stream) {
    if (!stream.isStream()) {
        return true;
    }
    QPDFObjectHandle parms = stream.getDict().getKey("/DecodeParms");
    std::vector<QPDFObjectHandle> list;
    if (parms.isArray()) {
        list = parms.getArrayAsVector();
    } else {
        list.push_back(parms);
    }
    auto number = [](QPDFObjectHandle dict, const char* key, long long fallback) {
        QPDFObjectHandle v = dict.getKey(key);
        return v.isInteger() ? v.getIntValue() : fallback;
    };
    // Any number of colours PDF allows: only the row qpdf holds twice in memory is bounded.
    constexpr double max_row_bytes = 64ll << 20;
    for (auto& p : list) {
        const long long predictor = p.isDictionary() ? number(p, "/Predictor", 1) : 1;
        if (predictor != 2 && (predictor < 10 || predictor > 15)) {
            continue; // no predictor qpdf applies
        }
        const long long columns = number(p, "/Columns", 1);
        const long long colors = number(p, "/Colors", 1);
        const long long bits = number(p, "/BitsPerComponent", 8);
        if (columns < 1 || colors < 1 || bits < 1 || bits > 64 ||
            double(columns) * double(colors) * double(bits) / 8 > max_row_bytes) {
            return false;
        }
    }
    return true;
}

namespace {

// The node's entry as a dictionary, or null.
QPDFObjectHandle dictionary_at(QPDFObjectHandle node, const char* key) {
    QPDFObjectHandle v = node.getKey(key);
    return v.isDictionary() ? v : QPDFObjectHandle::newNull();
}

} // namespace

int cut_field_tree(QPDF& qpdf, const std::vector<QPDFObjectHandle>& pages) {
    int cuts = 0;
    std::vector<QPDFObjectHandle> roots;
    QPDFObjectHandle fields = qpdf.getRoot().getKey("/AcroForm").getKey("/Fields");
    if (fields.isArray()) {
        roots = fields.getArrayAsVector();
    }
    for (QPDFObjectHandle page : pages) {
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray()) {
            continue;
        }
        for (auto& annot : annots.aitems()) {
            if (!annot.isDictionary()) {
                continue;
            }
            // Up: a /Parent chain that loops or runs deeper than the limit is cut where it does.
            std::set<QPDFObjGen> chain;
            QPDFObjectHandle node = annot;
            for (int depth = 0;; ++depth) {
                QPDFObjectHandle parent = dictionary_at(node, "/Parent");
                if (parent.isNull()) {
                    break;
                }
                if (node.isIndirect()) {
                    chain.insert(node.getObjGen());
                }
                if (depth >= max_field_depth || (parent.isIndirect() && chain.count(parent.getObjGen()))) {
                    node.removeKey("/Parent");
                    ++cuts;
                    break;
                }
                node = parent;
            }
            roots.push_back(node);
        }
    }
    // Down: a kid reached a second time or deeper than the limit is taken out of its /Kids.
    std::set<QPDFObjGen> seen;
    std::vector<std::pair<QPDFObjectHandle, int>> pending;
    for (auto& root : roots) {
        if (root.isDictionary() && (!root.isIndirect() || seen.insert(root.getObjGen()).second)) {
            pending.emplace_back(root, 0);
        }
    }
    while (!pending.empty()) {
        auto [node, depth] = std::move(pending.back());
        pending.pop_back();
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (!kids.isArray()) {
            continue;
        }
        for (int i = kids.getArrayNItems() - 1; i >= 0; --i) {
            QPDFObjectHandle kid = kids.getArrayItem(i);
            const bool again = kid.isIndirect() && !seen.insert(kid.getObjGen()).second;
            if (again || depth >= max_field_depth) {
                kids.eraseItem(i);
                ++cuts;
            } else if (kid.isDictionary()) {
                pending.emplace_back(kid, depth + 1);
            }
        }
    }
    return cuts;
}

int cut_field_tree(QPDF& qpdf) {
    return cut_field_tree(qpdf, qpdf.getAllPages());
}

} // namespace pdf::internal
