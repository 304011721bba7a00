// The reading of imported pages' content: decoded within size caps and scanned for what qpdf --check
// complains about, the plain deflated pages on several threads, each page once.
#include "pdf/internal/byte_classes.h"
#include "pdf/internal/document_import.h"
#include "pdf/internal/page_tree.h"
#include "pdf/internal/string_sink.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <libdeflate.h>
#include <memory>
#include <mutex>
#include <sched.h>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace pdf::internal {

namespace {

// Collects decoded stream data, refusing more than max_content_bytes: a few bytes whose filters claim
// gigabytes (a PNG predictor with two billion columns) must not take the memory or the time.

// Without `out` the data is only counted.
class BoundedSink final : public Pipeline {
public:
    explicit BoundedSink(std::string* out, std::size_t& total)
        : Pipeline("content", nullptr), out_(out), total_(total) {}
    void write(unsigned char const* data, size_t len) override {
        if (len > max_content_bytes - std::min(total_, max_content_bytes)) {
            over_ = true;
            throw std::length_error("content stream larger than " + std::to_string(max_content_bytes >> 20) +
                                    " MB");
        }
        total_ += len;
        if (out_) {
            out_->append(reinterpret_cast<const char*>(data), len);
        }
    }
    void finish() override {}
    // qpdf takes what write throws for a warning, and stops: this tells the one it threw.
    bool over() const { return over_; }

private:
    std::string* out_;
    std::size_t& total_;
    bool over_ = false;
};

// Reads decoded content as a content parser does, in one pass without making objects. Damage is what
// qpdf --check complains about in content: a string, array, dictionary or inline image left open at the
// end, a closer that closes nothing, braces, a hex string or name escape with other than hex digits,
// nesting beyond 500 levels, and anything but numbers, names, strings, booleans and null inside arrays and
// dictionaries.
// Character classes of content syntax, looked up per byte (byte_classes): the scan reads every byte of
// every page. White space is the blanks and NUL.
constexpr std::uint8_t white = byte_class::blank | byte_class::nul;
constexpr std::uint8_t delim = byte_class::delimiter;
constexpr std::uint8_t hex_digit = byte_class::hex_digit;

// The bytes that end a stretch of numbers and operators outside arrays and dictionaries: the delimiters,
// and the I that may begin an inline image's ID.
constexpr std::array<bool, 256> stretch_ends() {
    std::array<bool, 256> t{};
    for (const char c : std::string_view("()<>[]{}/%I")) {
        t[static_cast<unsigned char>(c)] = true;
    }
    return t;
}

constexpr std::array<bool, 256> ends_stretch = stretch_ends();

// The bytes of a block of 64 that end a stretch, one bit each (bit k for byte k). Content is mostly such
// stretches (numbers and path operators), so the scan looks for their ends a block at a time and keeps the
// block's bits while it reads what stands between them.
using BlockMask = std::uint64_t (*)(const char*);

#if !defined(__SSE2__)
std::uint64_t block_mask_table(const char* d) {
    std::uint64_t mask = 0;
    for (int k = 0; k < 64; ++k) {
        mask |= std::uint64_t(ends_stretch[static_cast<unsigned char>(d[k])]) << k;
    }
    return mask;
}
#endif

#if defined(__SSE2__)
// Each of ( ) < > [ ] { } and of / % I found by one compare: the pairs ( ), < >, [ {, ] } each by one byte
// or'ed with the bit they differ in, which no other byte gives.
std::uint64_t block_mask_sse2(const char* d) {
    const __m128i bit0 = _mm_set1_epi8(0x01), bit1 = _mm_set1_epi8(0x02), bit5 = _mm_set1_epi8(0x20);
    const __m128i parens = _mm_set1_epi8(')'), angles = _mm_set1_epi8('>'), opens = _mm_set1_epi8('{'),
                  closes = _mm_set1_epi8('}'), slash = _mm_set1_epi8('/'), percent = _mm_set1_epi8('%'),
                  id = _mm_set1_epi8('I');
    std::uint64_t mask = 0;
    for (int k = 0; k < 64; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
        const __m128i upper = _mm_or_si128(v, bit5);
        __m128i hit = _mm_cmpeq_epi8(_mm_or_si128(v, bit0), parens);
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(_mm_or_si128(v, bit1), angles));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(upper, opens));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(upper, closes));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, slash));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, percent));
        hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, id));
        mask |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(hit))) << k;
    }
    return mask;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define MERGIX_SCAN_AVX2 1
// The same with AVX2, by the two halves of each byte: a byte ends a stretch when the bits its low half
// selects and the bits its high half selects meet. High halves 2, 3, 4 and 5 or 7 each have a bit of their
// own, and the low halves carry the bits of the high halves they end a stretch with: % ( ) / under 2, < >
// under 3, I under 4, [ ] { } under 5 and 7.
__attribute__((target("avx2"))) std::uint64_t block_mask_avx2(const char* d) {
    const __m256i low_bits = _mm256_setr_epi8(0, 0, 0, 0, 0, 1, 0, 0, 1, 5, 0, 8, 2, 8, 2, 1, //
                                              0, 0, 0, 0, 0, 1, 0, 0, 1, 5, 0, 8, 2, 8, 2, 1);
    const __m256i high_bits = _mm256_setr_epi8(0, 0, 1, 2, 4, 8, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, //
                                               0, 0, 1, 2, 4, 8, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i half = _mm256_set1_epi8(0x0F), zero = _mm256_setzero_si256();
    std::uint64_t mask = 0;
    for (int k = 0; k < 64; k += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k));
        const __m256i low = _mm256_shuffle_epi8(low_bits, _mm256_and_si256(v, half));
        const __m256i high = _mm256_shuffle_epi8(high_bits, _mm256_and_si256(_mm256_srli_epi16(v, 4), half));
        const __m256i none = _mm256_cmpeq_epi8(_mm256_and_si256(low, high), zero);
        mask |= std::uint64_t(~static_cast<std::uint32_t>(_mm256_movemask_epi8(none))) << k;
    }
    return mask;
}
#endif

BlockMask best_block_mask() {
#if defined(MERGIX_SCAN_AVX2)
    if (__builtin_cpu_supports("avx2")) {
        return block_mask_avx2;
    }
#endif
#if defined(__SSE2__)
    return block_mask_sse2;
#else
    return block_mask_table;
#endif
}

// Finds the ends of stretches in `d`, forward, keeping the bits of the block it last looked at.
class StretchEnds {
public:
    explicit StretchEnds(std::string_view d) : d_(d.data()), n_(d.size()) {}

    // The first byte at or after `i` that ends a stretch, or the size of the data.
    std::size_t next(std::size_t i) {
        static const BlockMask block_mask = best_block_mask();
        for (;;) {
            const std::size_t block = i & ~std::size_t(63);
            if (block != block_) {
                if (n_ - block < 64) { // the last bytes, fewer than a block
                    while (i < n_ && !ends_stretch[static_cast<unsigned char>(d_[i])]) {
                        ++i;
                    }
                    return i;
                }
                block_ = block;
                mask_ = block_mask(d_ + block);
            }
            if (const std::uint64_t m = mask_ & (~std::uint64_t(0) << (i - block)); m != 0) {
                return block + static_cast<std::size_t>(__builtin_ctzll(m));
            }
            i = block + 64;
            if (i >= n_) {
                return n_;
            }
        }
    }

private:
    const char* d_;
    std::size_t n_;
    std::size_t block_ = ~std::size_t(0);
    std::uint64_t mask_ = 0;
};

// The first byte at or after `i` that is neither a hex digit nor white space, or `n`: the end of a hex
// string's digits. Text shown as glyph numbers is mostly such strings, read 16 bytes at a time where the
// processor can.
std::size_t hex_end(const char* d, std::size_t i, std::size_t n) {
#if defined(__SSE2__)
    // Bytes from `low` to `low + count - 1`.
    const auto in_range = [](__m128i v, char low, char count) {
        const __m128i x = _mm_sub_epi8(v, _mm_set1_epi8(low));
        return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(static_cast<char>(count - 1))), x);
    };
    const __m128i bit5 = _mm_set1_epi8(0x20), blank = _mm_set1_epi8(' '), zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i ok = _mm_or_si128(in_range(v, '0', 10), in_range(_mm_or_si128(v, bit5), 'a', 6));
        ok = _mm_or_si128(ok, _mm_or_si128(in_range(v, '\t', 2), in_range(v, '\f', 2))); // \t \n, \f \r
        ok = _mm_or_si128(ok, _mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, zero)));
        if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(ok)); mask != 0xFFFF) {
            return i + static_cast<std::size_t>(__builtin_ctz(~mask));
        }
    }
#endif
    while (i < n && is_class(d[i], hex_digit | white)) {
        ++i;
    }
    return i;
}

bool content_syntax_ok(std::string_view d) {
    auto cls = [](char c) { return class_of(c); };
    auto space = [&](char c) { return (cls(c) & white) != 0; };
    auto delimiter = [&](char c) { return (cls(c) & delim) != 0; };
    auto hex = [&](char c) { return (cls(c) & hex_digit) != 0; };
    auto number = [](std::string_view w) {
        std::size_t i = (w[0] == '+' || w[0] == '-') ? 1 : 0;
        bool digit = false, dot = false;
        for (; i < w.size(); ++i) {
            if (w[i] == '.' && !dot) {
                dot = true;
            } else if (w[i] >= '0' && w[i] <= '9') {
                digit = true;
            } else {
                return false;
            }
        }
        return digit;
    };
    std::vector<char> open; // '[' or '<' for each array or dictionary not yet closed
    const std::size_t n = d.size();
    StretchEnds stretch_ends(d);
    std::size_t i = 0;
    auto inline_image = [&](std::size_t& at) {
        // Inline image data runs from after the ID to an EI between white space (or the end).
        for (++at;; ++at) {
            at = d.find("EI", at);
            if (at == std::string_view::npos) {
                return false;
            }
            if (space(d[at - 1]) && (at + 2 == n || space(d[at + 2]) || delimiter(d[at + 2]))) {
                break;
            }
        }
        at += 2;
        return true;
    };
    auto word_end = [&](std::size_t at) { return at == n || (cls(d[at]) & (white | delim)) != 0; };
    while (i < n) {
        if (open.empty()) {
            // Outside arrays and dictionaries the numbers and operators need no reading: only a delimiter or
            // an ID word changes what follows.
            i = stretch_ends.next(i);
            if (i == n) {
                break;
            }
            if (d[i] == 'I') {
                const bool id =
                    (i == 0 || word_end(i - 1)) && i + 1 < n && d[i + 1] == 'D' && word_end(i + 2);
                if (!id) {
                    ++i;
                } else if (i += 2; !inline_image(i)) {
                    return false;
                }
                continue;
            }
        }
        const char c = d[i];
        const unsigned char k = cls(c);
        if ((k & white) != 0) {
            ++i;
            continue;
        }
        if ((k & delim) == 0) {
            const std::size_t start = i;
            while (i < n && (cls(d[i]) & (white | delim)) == 0) {
                ++i;
            }
            const std::string_view word = d.substr(start, i - start);
            // Only inside an array or dictionary: a word there is a value.
            if (!number(word) && word != "true" && word != "false" && word != "null") {
                return false;
            }
            continue;
        }
        if (c == '%') {
            while (i < n && d[i] != '\n' && d[i] != '\r') {
                ++i;
            }
        } else if (c == '(') {
            int depth = 1;
            for (++i; i < n && depth > 0; ++i) {
                if (d[i] == '\\') {
                    ++i;
                } else if (d[i] == '(') {
                    ++depth;
                } else if (d[i] == ')') {
                    --depth;
                }
            }
            if (depth > 0) {
                return false;
            }
        } else if (c == '<' && i + 1 < n && d[i + 1] == '<') {
            open.push_back('<');
            i += 2;
        } else if (c == '<') {
            i = hex_end(d.data(), i + 1, n);
            if (i >= n || d[i] != '>') {
                return false;
            }
            ++i;
        } else if (c == '>') {
            if (i + 1 >= n || d[i + 1] != '>' || open.empty() || open.back() != '<') {
                return false;
            }
            open.pop_back();
            i += 2;
        } else if (c == '[') {
            open.push_back('[');
            ++i;
        } else if (c == ']') {
            if (open.empty() || open.back() != '[') {
                return false;
            }
            open.pop_back();
            ++i;
        } else if (c == '/') {
            for (++i; i < n && !space(d[i]) && !delimiter(d[i]); ++i) {
                if (d[i] == '#') {
                    if (i + 2 >= n || !hex(d[i + 1]) || !hex(d[i + 2]) ||
                        (d[i + 1] == '0' && d[i + 2] == '0')) {
                        return false;
                    }
                    i += 2;
                }
            }
        } else {
            return false; // ')', '{', '}'
        }
        if (open.size() > 500) {
            return false;
        }
    }
    return open.empty();
}

} // namespace

std::vector<QPDFObjectHandle> content_streams(const ImportFileData& file, QPDFObjectHandle page, bool* junk) {
    QPDFObjectHandle contents = page.getKey("/Contents");
    std::vector<QPDFObjectHandle> items;
    if (contents.isArray()) {
        items = contents.getArrayAsVector();
    } else if (!contents.isNull()) {
        items.push_back(contents);
    }
    std::vector<QPDFObjectHandle> streams;
    for (auto& item : items) {
        if (item.isStream() && !file.dropped_streams.count(item.getObjGen())) {
            streams.push_back(item);
        } else if (junk) {
            *junk = true;
        }
    }
    return streams;
}

Decoded decode_content(QPDF& qpdf, QPDFObjectHandle stream, std::string& out) {
    if (!internal::predictors_sane(stream)) {
        return Decoded::too_large;
    }
    // Decoded straight into `out`; what a failed decode left there is taken back.
    const std::size_t before = out.size();
    std::size_t total = before;
    BoundedSink sink(&out, total);
    bool decoded = false;
    const std::size_t warnings = qpdf.numWarnings(); // a stream cut short only warns
    Decoded result = Decoded::ok;
    try {
        if (!stream.pipeStreamData(&sink, &decoded, 0, qpdf_dl_generalized) || !decoded ||
            qpdf.numWarnings() > warnings) {
            result = Decoded::undecodable;
        }
    } catch (std::length_error&) {
        result = Decoded::too_large;
    } catch (std::exception&) {
        result = Decoded::undecodable;
    }
    if (sink.over())
        result = Decoded::too_large;
    if (result != Decoded::ok) {
        out.resize(before);
        return result;
    }
    out += '\n';
    return Decoded::ok;
}

std::optional<std::size_t> decoded_size(QPDFObjectHandle stream) {
    if (!internal::predictors_sane(stream))
        return std::nullopt;
    std::size_t total = 0;
    BoundedSink sink(nullptr, total);
    try {
        static_cast<void>(stream.pipeStreamData(&sink, 0, qpdf_dl_generalized));
    } catch (std::exception&) {
        // Data that does not decode is for the reader to judge; only the size is looked at here.
    }
    if (sink.over())
        return std::nullopt;
    return total;
}

bool decodes_within_limit(QPDFObjectHandle stream) {
    return decoded_size(stream).has_value();
}

namespace {

// What is wrong with the content of source page `index`, naming the page; empty when it decodes and
// parses without a complaint. Pages are copied without decoding, as qpdf copies them: content that cannot
// be decoded or does not parse is copied as it stands (the copy is no worse than the source), objects in
// /Contents that are no stream are left out, and so are streams that would decode past the size caps.
std::string content_problem(ImportFileData& file, int index) {
    const std::string where = file.path + ": page " + std::to_string(index + 1);
    bool junk = false;
    std::vector<QPDFObjectHandle> streams = content_streams(file, file.pages[index], &junk);
    std::string data;
    bool undecodable = false, dropped = false;
    for (auto& stream : streams) {
        const Decoded d = decode_content(*file.qpdf, stream, data);
        if (d == Decoded::too_large) {
            file.dropped_streams.insert(stream.getObjGen());
            dropped = true;
        } else if (d == Decoded::undecodable) {
            undecodable = true;
        }
    }
    std::string problem;
    auto add = [&](const char* what) {
        problem += (problem.empty() ? where : std::string(";")) + ": " + what;
    };
    if (dropped) {
        add("a content stream that decodes past the size limits is left out");
    }
    if (junk) {
        add("objects in the page content that are no stream are left out");
    }
    if (dropped || junk) {
        file.pages_left_out.insert(index);
    }
    if (undecodable) {
        add("a content stream cannot be decoded and is copied as it stands");
        file.pages_as_is.insert(index);
    } else if (!content_syntax_ok(data)) {
        add("the page content is damaged and is copied as it stands");
        file.pages_as_is.insert(index);
    }
    return problem;
}

// The quick reading of pages whose content is plain or deflated without parameters, as nearly every
// writer stores it: the raw data is read on the caller's thread (qpdf is not shared between threads), then
// inflated and scanned on several. A page passes only when every stream inflates whole and the joined
// content parses; everything else (other filters, predictors, data that does not inflate, warnings, junk in
// /Contents) goes the careful way through qpdf's own decoding, which names the problem.
struct QuickPage {
    struct Stream {
        std::size_t at = 0, size = 0; // of its raw data in the batch's bytes
        bool deflated = false;
        std::string_view raw;
    };
    int index = -1;
    std::vector<Stream> streams;
    bool ok = false;
};

// Reads the raw data of the page's streams into `raw`, after the bytes of the pages before it in the batch:
// one buffer for them all, kept from batch to batch, where a buffer of qpdf's own for each stream would be
// allocated, filled and copied again.
bool quick_candidate(ImportFileData& file, int index, QuickPage& out, std::string& raw) {
    QPDFObjectHandle contents = file.pages[index].getKey("/Contents");
    std::vector<QPDFObjectHandle> items;
    if (contents.isArray()) {
        items = contents.getArrayAsVector();
    } else if (!contents.isNull()) {
        items.push_back(contents);
    }
    const std::size_t warnings = file.qpdf->numWarnings();
    for (auto& item : items) {
        if (!item.isStream() || file.dropped_streams.count(item.getObjGen())) {
            return false;
        }
        QPDFObjectHandle dict = item.getDict();
        QPDFObjectHandle filter = dict.getKey("/Filter");
        if (filter.isArray() && filter.getArrayNItems() == 1) {
            filter = filter.getArrayItem(0);
        }
        const bool deflated = filter.isNameAndEquals("/FlateDecode");
        if ((!filter.isNull() && !deflated) || !dict.getKey("/DecodeParms").isNull()) {
            return false;
        }
        const std::size_t at = raw.size();
        StringSink sink(raw);
        if (!item.pipeStreamData(&sink, nullptr, 0, qpdf_dl_none)) {
            return false;
        }
        out.streams.push_back({at, raw.size() - at, deflated, {}});
    }
    out.index = index;
    return file.qpdf->numWarnings() == warnings;
}

// The bytes a reader inflates pages into, kept from page to page and never cleared: the bytes past what was
// written are not set, as a string's resize would set them on every page.
class PageBytes {
public:
    std::size_t size() const { return size_; }
    std::string_view view() const { return {bytes_.get(), size_}; }
    void clear() { size_ = 0; }

    // Room for `n` bytes after the present ones.
    char* room(std::size_t n) {
        if (n > capacity_ - size_) {
            const std::size_t capacity = std::max(size_ + n, capacity_ * 2);
            auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
            std::copy_n(bytes_.get(), size_, bytes.get());
            bytes_ = std::move(bytes);
            capacity_ = capacity;
        }
        return bytes_.get() + size_;
    }
    void grow(std::size_t n) { size_ += n; }
    void append(const char* data, std::size_t n) {
        std::copy_n(data, n, room(n));
        size_ += n;
    }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_ = 0, size_ = 0;
};

// Inflates the page's streams joined by line ends into `data` and scans them.
bool quick_ok(const QuickPage& page, libdeflate_decompressor* inflater, PageBytes& data) {
    data.clear();
    for (const auto& stream : page.streams) {
        const auto* in = reinterpret_cast<const unsigned char*>(stream.raw.data());
        const std::size_t size = stream.raw.size();
        if (!stream.deflated) {
            if (size > max_content_bytes - data.size()) {
                return false;
            }
            data.append(reinterpret_cast<const char*>(in), size);
        } else {
            const std::size_t at = data.size();
            for (std::size_t room = std::max<std::size_t>(size * 8, 1 << 16);; room *= 2) {
                if (room > max_content_bytes - at) {
                    return false;
                }
                std::size_t used_in = 0, made = 0;
                const libdeflate_result r =
                    libdeflate_zlib_decompress_ex(inflater, in, size, data.room(room), room, &used_in, &made);
                if (r == LIBDEFLATE_INSUFFICIENT_SPACE) {
                    continue;
                }
                if (r != LIBDEFLATE_SUCCESS) {
                    return false;
                }
                for (std::size_t i = used_in; i < size; ++i) { // a line end after the data is common
                    if (!is_class(static_cast<char>(in[i]), white)) {
                        return false;
                    }
                }
                data.grow(made);
                break;
            }
        }
        if (data.size() >= max_content_bytes) {
            return false;
        }
        data.append("\n", 1);
    }
    return content_syntax_ok(data.view());
}

// Threads that read pages for every import of the process, kept between files: threads started and
// buffers freed for each file would cost more than the reading they share. The calling thread reads pages
// too, so a call finishes even when no worker gets to it.
class ReadingPool {
public:
    static ReadingPool& instance() {
        static ReadingPool pool;
        return pool;
    }

    void run(std::vector<QuickPage>& pages) {
        auto job = std::make_shared<Job>();
        job->pages = &pages;
        job->size = pages.size();
        const std::size_t helpers = std::min(workers_, (pages.size() + 3) / 4);
        {
            std::lock_guard lock(mutex_);
            for (std::size_t i = 1; i < helpers; ++i) {
                queue_.push_back(job);
            }
            if (helpers > 1) {
                start_workers();
            }
        }
        if (helpers > 1) {
            wake_.notify_all();
        }
        thread_local Reader reader;
        job->work(reader);
        {
            // Places no worker took (all busy, or none in a forked child) are not left behind.
            std::lock_guard lock(mutex_);
            std::erase(queue_, job);
        }
        std::unique_lock lock(job->mutex);
        job->finished.wait(lock, [&] { return job->done == job->size; });
    }

    ~ReadingPool() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) {
            t.join();
        }
    }

private:
    struct Reader {
        libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
        PageBytes data;
        ~Reader() { libdeflate_free_decompressor(inflater); }
    };

    struct Job {
        // The caller's pages, touched only by indices below size: a worker that comes to the job after
        // the last page was read must not look at them, since the caller may have gone on.
        std::vector<QuickPage>* pages = nullptr;
        std::size_t size = 0;
        std::atomic<std::size_t> next{0};
        std::size_t done = 0;
        std::mutex mutex;
        std::condition_variable finished;

        void work(Reader& reader) {
            std::size_t count = 0;
            for (std::size_t i; (i = next.fetch_add(1)) < size; ++count) {
                (*pages)[i].ok = reader.inflater && quick_ok((*pages)[i], reader.inflater, reader.data);
            }
            if (count > 0) {
                std::lock_guard lock(mutex);
                done += count;
                if (done == size) {
                    finished.notify_all();
                }
            }
        }
    };

    ReadingPool() : workers_(std::min<std::size_t>(usable_cores(), 8)) {}

    // The cores this process may run on: on one (taskset, a container's share) the caller reads every page
    // itself, where threads of its own would only take turns with it.
    static std::size_t usable_cores() {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
            return static_cast<std::size_t>(CPU_COUNT(&set));
        }
        return std::max(1U, std::thread::hardware_concurrency());
    }

    // Under mutex_.
    void start_workers() {
        while (threads_.size() + 1 < workers_) {
            threads_.emplace_back([this] {
                Reader reader;
                for (;;) {
                    std::shared_ptr<Job> job;
                    {
                        std::unique_lock lock(mutex_);
                        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                        if (stop_) {
                            return;
                        }
                        job = std::move(queue_.front());
                        queue_.pop_front();
                    }
                    job->work(reader);
                }
            });
        }
    }

    const std::size_t workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::thread> threads_;
    bool stop_ = false;
};

void quick_check(std::vector<QuickPage>& pages) {
    if (!pages.empty()) {
        ReadingPool::instance().run(pages);
    }
}

} // namespace

void check_pages(ImportFileData& file, int first, int last) {
    std::vector<int> indices;
    for (int p = first; p < last; ++p) {
        if (!file.checked_pages.count(p)) {
            indices.push_back(p);
        }
    }
    check_pages(file, indices);
}

void check_pages(ImportFileData& file, const std::vector<int>& indices) {
    constexpr std::size_t batch = 64; // pages whose raw content is held at once
    // The raw content of a batch, kept for the next (and the next file's) unless it grew large.
    thread_local std::string raw;
    constexpr std::size_t kept_bytes = std::size_t(16) << 20;
    struct Release {
        ~Release() {
            if (raw.capacity() > kept_bytes) {
                std::string().swap(raw);
            }
        }
    } release;
    for (std::size_t from = 0; from < indices.size(); from += batch) {
        std::vector<QuickPage> quick;
        std::vector<int> careful;
        raw.clear();
        for (std::size_t i = from; i < std::min(indices.size(), from + batch); ++i) {
            const int p = indices[i];
            if (file.checked_pages.count(p)) {
                continue;
            }
            QuickPage page;
            const std::size_t start = raw.size();
            bool candidate = false;
            try {
                candidate = quick_candidate(file, p, page, raw);
            } catch (std::exception&) {
            }
            if (candidate) {
                quick.push_back(std::move(page));
            } else {
                raw.resize(start);
                careful.push_back(p);
            }
        }
        for (auto& page : quick) { // the bytes stay where they are from here on
            for (auto& stream : page.streams) {
                stream.raw = std::string_view(raw).substr(stream.at, stream.size);
            }
        }
        quick_check(quick);
        for (auto& page : quick) {
            if (page.ok) {
                file.checked_pages.emplace(page.index, std::string());
            } else {
                careful.push_back(page.index);
            }
        }
        for (const int p : careful) {
            file.checked_pages.emplace(p, content_problem(file, p));
        }
    }
}

Status check_content(ImportFileData& file, int index) {
    check_pages(file, index, index + 1);
    const auto it = file.checked_pages.find(index);
    return it->second.empty() ? Status() : Status(Code::repaired, it->second);
}

} // namespace pdf::internal
