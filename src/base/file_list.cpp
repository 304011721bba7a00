/*
 * Keeps a long list of paths small by storing runs of consecutively numbered names instead of the
 * names themselves. Both append forms end in add, which splits a name around its last group of
 * digits and either lengthens the last run or starts a new one. Reading goes the other way: at
 * finds the run that holds an index and name_of writes the name out again. Runs stay in list order
 * and their counts add up to count_, which the search in at relies on.
 */
#include "base/file_list.h"

#include <algorithm>

namespace mergix {

namespace {

constexpr qsizetype longest_number = 18; // digits that always fit a long long

bool is_digit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Counts decimal digits for n of 0 or more; 0 has one digit.
int digits_of(long long n) {
    int digits = 1;
    for (; n >= 10; n /= 10) {
        ++digits;
    }
    return digits;
}

} // namespace

file_list::file_list(std::initializer_list<QString> paths) {
    for (const QString& path : paths) {
        append(path);
    }
}

file_list::file_list(const QStringList& paths) {
    for (const QString& path : paths) {
        append(path);
    }
}

void file_list::clear() {
    *this = file_list();
}

// Files mostly arrive folder by folder, so the last run's folder is tried before the hash. A new
// folder goes into folders_ and folder_ids_ together, because the id is its position in folders_.
std::uint32_t file_list::folder_index(QStringView folder) {
    if (!runs_.empty() && folders_[runs_.back().folder] == folder) {
        return runs_.back().folder;
    }
    const QString text = folder.toString();
    const auto known = folder_ids_.constFind(text);
    if (known != folder_ids_.cend()) {
        return *known;
    }
    const auto id = static_cast<std::uint32_t>(folders_.size());
    folders_ << text;
    folder_ids_.insert(text, id);
    return id;
}

void file_list::append(const QString& path) {
    // Without a slash lastIndexOf gives -1, so the folder is empty and the whole path is the name;
    // "a/b.txt" splits into "a/" and "b.txt".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    add(QStringView(path).left(slash + 1), QStringView(path).mid(slash + 1));
}

void file_list::append(const file_list& other) {
    if (&other == this) {
        const file_list copy = other; // its runs grow as they are read
        append(copy);
        return;
    }
    for (const run& r : other.runs_) {
        // Once its first file is here, the rest of a run goes on as that file's run does.
        add(other.folders_[r.folder], other.name_of(r, 0));
        runs_.back().count += r.count - 1;
        count_ += r.count - 1;
    }
}

void file_list::add(QStringView folder, QStringView name) {
    const std::uint32_t f = folder_index(folder);
    // Finds the last group of digits: "p2_010.txt" gives head "p2_", number 10, width 3 and tail
    // ".txt".
    qsizetype end = name.size();
    while (end > 0 && !is_digit(name[end - 1])) {
        --end;
    }
    qsizetype begin = end;
    while (begin > 0 && is_digit(name[begin - 1])) {
        --begin;
    }
    // A longer group of digits could overflow the number, so such a name is kept whole as head,
    // with width 0.
    const bool numbered = end > begin && end - begin <= longest_number;
    const QStringView head = numbered ? name.left(begin) : name;
    const QStringView tail = numbered ? name.mid(end) : QStringView();
    const long long number = numbered ? name.mid(begin, end - begin).toLongLong() : 0;
    const int width = numbered ? static_cast<int>(end - begin) : 0;
    ++count_;
    if (!runs_.empty()) {
        run& last = runs_.back();
        // The next number of the run, written as the run writes it: "_999" goes on as "_1000", "_09" as
        // "_10", but "_2" does not follow "_01".
        if (numbered && last.width > 0 && last.folder == f && number == last.number + last.count &&
            std::max(last.width, digits_of(number)) == width &&
            QStringView(text_).mid(last.text, last.head) == head &&
            QStringView(text_).mid(last.text + last.head, last.tail) == tail) {
            ++last.count;
            return;
        }
    }
    run r;
    r.start = count_ - 1;
    r.folder = f;
    // The offset must be taken before head and tail are added to text_ below.
    r.text = static_cast<std::uint32_t>(text_.size());
    r.head = static_cast<std::uint32_t>(head.size());
    r.tail = static_cast<std::uint32_t>(tail.size());
    r.number = number;
    r.width = width;
    text_ += head;
    text_ += tail;
    runs_.push_back(r);
}

QString file_list::name_of(const run& r, long long i) const {
    QString name = QStringView(text_).mid(r.text, r.head).toString();
    if (r.width > 0) {
        // rightJustified pads but does not cut: with width 3, number 999 and i 1 the result is
        // "1000".
        name += QString::number(r.number + i).rightJustified(r.width, u'0');
    }
    name += QStringView(text_).mid(r.text + r.head, r.tail);
    return name;
}

QString file_list::at(qsizetype index) const {
    // Finds the first run that starts after index, so the run before it holds the file. With runs
    // starting at 0, 5 and 6, index 5 stops at the run starting at 6 and steps back to 5. An index
    // outside the list has no such run.
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), index,
                                        [](qsizetype i, const run& r) { return i < r.start; });
    const run& r = *(after - 1);
    return folders_[r.folder] + name_of(r, index - r.start);
}

QStringList file_list::first(qsizetype count) const {
    QStringList paths;
    for (qsizetype i = 0; i < std::min(count, count_); ++i) {
        paths << at(i);
    }
    return paths;
}

bool file_list::operator==(const file_list& other) const {
    if (count_ != other.count_) {
        return false;
    }
    for (qsizetype i = 0; i < count_; ++i) {
        if (at(i) != other.at(i)) {
            return false;
        }
    }
    return true;
}

bool operator==(const file_list& list, const QStringList& paths) {
    if (list.size() != paths.size()) {
        return false;
    }
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (list.at(i) != paths[i]) {
            return false;
        }
    }
    return true;
}

} // namespace mergix
