// The files a job finished, in order, as the job named them: the closing message names the first few and
// counts the rest, and a tool that shows its last PDF looks for it from the end.
//
// A job may finish hundreds of thousands of files, most of them in one folder and numbered
// ("records_001.txt", "records_002.txt" ... "records_1000.txt"), so the list keeps each folder once and a run
// of names that differ only in a number one higher each time as its first name and a count: it holds no more
// for 100,000 such files than for ten. Any other name is kept as its text. Every name comes back exactly as
// it was added.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace mergix {

class file_list {
public:
    file_list() = default;
    file_list(std::initializer_list<QString> paths);
    explicit file_list(const QStringList& paths);

    void append(const QString& path);
    void append(const file_list& other);
    file_list& operator<<(const QString& path) {
        append(path);
        return *this;
    }
    file_list& operator<<(const file_list& other) {
        append(other);
        return *this;
    }

    qsizetype size() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    void clear();

    // The file at `index`, 0 to size() - 1.
    QString at(qsizetype index) const;
    QString operator[](qsizetype index) const { return at(index); }
    QString front() const { return at(0); }
    QString first() const { return at(0); }
    QString back() const { return at(count_ - 1); }

    // The first `count` files (all of them when there are fewer).
    QStringList first(qsizetype count) const;
    QStringList to_list() const { return first(count_); }

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = QString;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = QString;

        const_iterator(const file_list* list, qsizetype index) : list_(list), index_(index) {}
        QString operator*() const { return list_->at(index_); }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const file_list* list_;
        qsizetype index_;
    };
    using value_type = QString;
    using iterator = const_iterator;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

    bool operator==(const file_list& other) const;
    friend bool operator==(const file_list& list, const QStringList& paths);

private:
    // Files start to start + count - 1: the folder `folder`, then `head`, the number from `number` on
    // written with at least `width` digits, and `tail`; a name without a number has width 0 and count 1.
    struct run {
        qsizetype start = 0;
        std::uint32_t folder = 0;
        std::uint32_t text = 0; // where head and tail lie in text_
        std::uint32_t head = 0;
        std::uint32_t tail = 0;
        long long number = 0;
        long long count = 1;
        int width = 0;
    };

    // The name of the file `i` of `r`, without its folder.
    QString name_of(const run& r, long long i) const;
    std::uint32_t folder_index(QStringView folder);
    void add(QStringView folder, QStringView name);

    QStringList folders_; // each with its "/", or empty for a path without a folder
    QHash<QString, std::uint32_t> folder_ids_;
    QString text_; // the heads and tails of the runs
    std::vector<run> runs_;
    qsizetype count_ = 0;
};

} // namespace mergix
