// The records of a data file held compactly: each record's fields packed into one block of a few large
// buffers, so that a million records take little more memory than the file they came from.
//
// A record whose characters all lie below U+0100 is stored one byte per character, any other record as
// UTF-16; either way every field reads back exactly as it was stored (lone surrogates included). A field
// read is a new QString; a record_view reads one record's fields without copying the record, and `chars`
// shows a field's characters where they lie, for a reader that copies them on at once.
//
// Copies share the buffers until one of them changes (as Qt's containers do), so handing the records to a
// run or keeping them in a read result costs no second copy. A copy may be read on another thread (a
// generation run reads the job's copy) while its origin changes: the change first gives the changed table
// buffers of its own.
#pragma once

#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace mergix {

class record_table;

// One record's fields, wherever they are held: a row of a record_table, or a list of texts. It refers to
// them and holds nothing itself, so what it views must outlive it; a change to the table invalidates the
// views of its rows.
class record_view {
public:
    record_view() = default;
    record_view(const QStringList& fields) : list_(fields.constData()), size_(fields.size()) {}

    qsizetype size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Field `k` (from 0); the empty text past the last field.
    QString value(qsizetype k) const;
    QString operator[](qsizetype k) const { return value(k); }
    // The number of characters of field `k`, without reading it; 0 past the last field.
    qsizetype length(qsizetype k) const;
    // The characters of field `k` where they are held, without a copy: Latin-1 or UTF-16 (empty past the
    // last field); valid as long as what the view refers to.
    QAnyStringView chars(qsizetype k) const;

    QStringList to_list() const;

    friend bool operator==(const record_view& a, const record_view& b);

private:
    friend class record_table;
    record_view(const char* block, qsizetype size, bool wide) : block_(block), size_(size), wide_(wide) {}

    const QString* list_ = nullptr; // a list's fields, or
    const char* block_ = nullptr;   // a table's block: the field ends, then the characters
    qsizetype size_ = 0;
    bool wide_ = false; // the block's characters are UTF-16
};

class record_table {
public:
    record_table() = default;
    record_table(std::initializer_list<QStringList> records);
    record_table(const std::vector<QStringList>& records);

    qsizetype size() const { return d_ ? static_cast<qsizetype>(d_->at.size()) : 0; }
    bool empty() const { return size() == 0; }
    void clear() { d_.reset(); }

    // Room for `records` more records before the record index grows again.
    void reserve(qsizetype records);

    // Adds a record after the last one.
    void push_back(const QStringList& fields);
    // Replaces record `i` (0 <= i < size()); the other records keep their place.
    void set(qsizetype i, const QStringList& fields);

    record_view operator[](qsizetype i) const;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = record_view;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = record_view;

        const_iterator() = default;
        record_view operator*() const { return (*table_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++i_;
            return before;
        }
        difference_type operator-(const const_iterator& o) const { return i_ - o.i_; }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        friend class record_table;
        const_iterator(const record_table* table, qsizetype i) : table_(table), i_(i) {}
        const record_table* table_ = nullptr;
        qsizetype i_ = 0;
    };
    using iterator = const_iterator;

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // The bytes the table holds for its records (blocks, spare room of its buffers and the index).
    std::size_t held_bytes() const;

    friend bool operator==(const record_table& a, const record_table& b);

private:
    struct chunk {
        std::unique_ptr<char[]> bytes;
        std::size_t used = 0;
        std::size_t capacity = 0;
    };
    struct storage {
        std::vector<chunk> chunks;
        std::vector<std::uint64_t> at; // each record's block: its chunk in the high half, offset in the low
    };

    storage& writable();
    std::uint64_t store(const QStringList& fields);

    std::shared_ptr<storage> d_;
};

} // namespace mergix
