/*
 * Packs each record into one block of a growing list of buffers and reads fields back through
 * views that point into those blocks. Adding or replacing a record goes through store(), which
 * writes a new block and returns its 64-bit position for the index; reading splits that position
 * again to find the block. Before a change, writable() makes sure that no other copy of the table
 * shares the storage. The read functions depend on exactly the layout that store() writes.
 */
#include "data/record_table.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace mergix {

namespace {

// A block: a 32-bit head (the field count shifted left by one, the low bit set for UTF-16), the 32-bit end
// of each field in characters from the start of the text, then the text. Blocks start at multiples of 4,
// so the text of a UTF-16 block is aligned for its characters.
constexpr std::size_t head_bytes = 4;
constexpr std::size_t end_bytes = 4;

// Buffers grow from a small first one (a few records cost little) to this size, so that loading never
// copies what it has stored and wastes at most one buffer's spare room.
constexpr std::size_t first_chunk = 4096;
constexpr std::size_t largest_chunk = std::size_t(1) << 20;

std::uint32_t read_u32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void write_u32(char* p, std::uint32_t v) {
    std::memcpy(p, &v, sizeof v);
}

std::size_t aligned(std::size_t n) {
    return (n + 3) & ~std::size_t(3);
}

} // namespace

// The stored ends are cumulative, so a length is the field's end less the end before it, with 0
// before the first field. For "ab" and "c" the ends are 2 and 3, so field 1 has length 3 - 2 = 1.
qsizetype record_view::length(qsizetype k) const {
    if (k < 0 || k >= size_) {
        return 0;
    }
    if (list_) {
        return list_[k].size();
    }
    const char* ends = block_ + head_bytes;
    const std::uint32_t start = k == 0 ? 0 : read_u32(ends + (k - 1) * end_bytes);
    return qsizetype(read_u32(ends + k * end_bytes) - start);
}

QAnyStringView record_view::chars(qsizetype k) const {
    if (k < 0 || k >= size_) {
        return QAnyStringView();
    }
    if (list_) {
        return QAnyStringView(list_[k]);
    }
    const char* ends = block_ + head_bytes;
    const std::uint32_t start = k == 0 ? 0 : read_u32(ends + (k - 1) * end_bytes);
    const qsizetype n = qsizetype(read_u32(ends + k * end_bytes) - start);
    const char* text = ends + size_ * end_bytes;
    if (!wide_) {
        return QAnyStringView(QLatin1StringView(text + start, n));
    }
    // Ends count characters, not bytes, so the start is doubled to give a UTF-16 byte offset.
    return QAnyStringView(reinterpret_cast<const char16_t*>(text + std::size_t(start) * 2), n);
}

QString record_view::value(qsizetype k) const {
    if (k < 0 || k >= size_) {
        return QString();
    }
    if (list_) {
        return list_[k];
    }
    const char* ends = block_ + head_bytes;
    const std::uint32_t start = k == 0 ? 0 : read_u32(ends + (k - 1) * end_bytes);
    const qsizetype n = qsizetype(read_u32(ends + k * end_bytes) - start);
    const char* text = ends + size_ * end_bytes;
    if (!wide_) {
        return QString::fromLatin1(text + start, n);
    }
    // Copying the code units without any conversion keeps lone surrogates intact.
    QString out(n, Qt::Uninitialized);
    std::memcpy(out.data(), text + std::size_t(start) * 2, std::size_t(n) * 2);
    return out;
}

QStringList record_view::to_list() const {
    QStringList out;
    out.reserve(size_);
    for (qsizetype k = 0; k < size_; ++k) {
        out.append(value(k));
    }
    return out;
}

bool operator==(const record_view& a, const record_view& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype k = 0; k < a.size(); ++k) {
        // Comparing lengths first tells most unequal fields apart without building strings.
        // value() gives a QString from either form, so a record held as a list can equal one held
        // in a table.
        if (a.length(k) != b.length(k) || a.value(k) != b.value(k)) {
            return false;
        }
    }
    return true;
}

record_table::record_table(std::initializer_list<QStringList> records) {
    reserve(static_cast<qsizetype>(records.size()));
    for (const QStringList& r : records) {
        push_back(r);
    }
}

record_table::record_table(const std::vector<QStringList>& records) {
    reserve(static_cast<qsizetype>(records.size()));
    for (const QStringList& r : records) {
        push_back(r);
    }
}

// Returns storage that this table alone holds, creating it on first use. A change that went round
// it would show in the copies sharing the buffers.
record_table::storage& record_table::writable() {
    if (!d_) {
        d_ = std::make_shared<storage>();
    } else if (d_.use_count() > 1) {
        // Another copy shares the buffers: this one gets its own, each as full as the shared one.
        auto own = std::make_shared<storage>();
        // The positions stay valid because the buffers are copied in the same order and each block
        // keeps its offset.
        own->at = d_->at;
        own->chunks.reserve(d_->chunks.size());
        for (const chunk& c : d_->chunks) {
            chunk copy;
            copy.capacity = std::max<std::size_t>(c.used, 1);
            copy.used = c.used;
            copy.bytes = std::make_unique_for_overwrite<char[]>(copy.capacity);
            std::memcpy(copy.bytes.get(), c.bytes.get(), c.used);
            own->chunks.push_back(std::move(copy));
        }
        d_ = std::move(own);
    }
    return *d_;
}

void record_table::reserve(qsizetype records) {
    storage& s = writable();
    s.at.reserve(s.at.size() + static_cast<std::size_t>(std::max<qsizetype>(0, records)));
}

// Appends a block and returns its position; the index is left to the caller. For "ab" and "c" the
// head is 2 << 1 = 4, the ends are 2 and 3, and the block takes 4 + 8 + 3 = 15 bytes. Written at
// offset 0, it puts the next block at offset 16.
std::uint64_t record_table::store(const QStringList& fields) {
    const std::size_t count = static_cast<std::size_t>(fields.size());
    std::size_t chars = 0;
    bool wide = false;
    for (const QString& f : fields) {
        chars += static_cast<std::size_t>(f.size());
        // One character above U+00FF makes the whole record UTF-16, since a block has a single
        // flag for all its fields.
        wide = wide || std::any_of(f.begin(), f.end(), [](QChar c) { return c.unicode() > 0xFF; });
    }
    constexpr std::size_t limit = std::numeric_limits<std::uint32_t>::max();
    const std::size_t need = head_bytes + count * end_bytes + chars * (wide ? 2 : 1);
    // The field count gives up one bit to the flag, and ends and offsets must fit in 32 bits.
    // Throwing before writable() leaves the table as it was.
    if (count > limit / 2 || chars > limit || need > limit) {
        throw std::length_error("record too large");
    }

    storage& s = writable();
    if (s.chunks.empty() || aligned(s.chunks.back().used) + need > s.chunks.back().capacity) {
        if (s.chunks.size() > limit) {
            throw std::length_error("too many records");
        }
        chunk c;
        // Sizes double from 4096 up to 1048576 bytes; a record needing more than that gets a
        // buffer of exactly its own size.
        const std::size_t grown =
            s.chunks.empty() ? first_chunk : std::min(s.chunks.back().capacity * 2, largest_chunk);
        c.capacity = std::max(grown, need);
        c.bytes = std::make_unique_for_overwrite<char[]>(c.capacity);
        s.chunks.push_back(std::move(c));
    }
    chunk& c = s.chunks.back();
    const std::size_t offset = aligned(c.used);
    char* p = c.bytes.get() + offset;
    write_u32(p, static_cast<std::uint32_t>(count << 1 | (wide ? 1 : 0)));
    char* ends = p + head_bytes;
    char* text = ends + count * end_bytes;
    std::uint32_t end = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const QString& f = fields[static_cast<qsizetype>(k)];
        if (wide) {
            std::memcpy(text + std::size_t(end) * 2, f.constData(), std::size_t(f.size()) * 2);
        } else {
            char* out = text + end;
            for (const QChar ch : f) {
                *out++ = static_cast<char>(ch.unicode());
            }
        }
        end += static_cast<std::uint32_t>(f.size());
        write_u32(ends + k * end_bytes, end);
    }
    c.used = offset + need;
    return (std::uint64_t(s.chunks.size() - 1) << 32) | offset;
}

void record_table::push_back(const QStringList& fields) {
    const std::uint64_t at = store(fields);
    // store() has left d_ set and unshared, so the index can be changed directly.
    d_->at.push_back(at);
}

void record_table::set(qsizetype i, const QStringList& fields) {
    if (i < 0 || i >= size()) {
        throw std::out_of_range("no such record");
    }
    // The new block goes after the others; the old one stays unused (records are edited one at a time).
    const std::uint64_t at = store(fields);
    // Only the index entry changes. The old block still counts in held_bytes() and is copied along
    // with its buffer.
    d_->at[static_cast<std::size_t>(i)] = at;
}

// The index is not checked here: `i` must be from 0 to size() - 1, so an empty table has no valid
// one.
record_view record_table::operator[](qsizetype i) const {
    const std::uint64_t at = d_->at[static_cast<std::size_t>(i)];
    const char* block = d_->chunks[at >> 32].bytes.get() + (at & 0xFFFFFFFFu);
    const std::uint32_t head = read_u32(block);
    return record_view(block, qsizetype(head >> 1), (head & 1) != 0);
}

// Counts capacities, not used bytes; buffers shared between copies count in full for each copy.
std::size_t record_table::held_bytes() const {
    if (!d_) {
        return 0;
    }
    std::size_t n = d_->at.capacity() * sizeof(std::uint64_t);
    for (const chunk& c : d_->chunks) {
        n += c.capacity;
    }
    return n;
}

// Compares texts rather than positions, as equal records may lie at different offsets after set().
bool operator==(const record_table& a, const record_table& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace mergix
