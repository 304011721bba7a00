/*
 * Replaces the references in a text, names between a start and an end marker, with run variables,
 * system variables, constants and fields of the record. The resolver edits one buffer in place,
 * with a second array that tells where each character came from: it takes the first end marker,
 * finds the start marker that belongs to it, looks the name up and writes the value in, until no
 * end marker is left. Values from the data are not scanned again, while those of the job are. Some
 * names also change the page number or the counter in the shared run counters, so the order in
 * which texts are resolved matters.
 */
#include "job/variable_references.h"

#include "base/number_text.h"
#include "base/number_words.h"
#include "base/text_helpers.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace mergix {

// Callers add as double and hand over the sum, so the addition itself cannot overflow a long long
// before the limit is applied.
long long running_number(double value) {
    return whole_long(value, running_number_limit);
}

namespace {

// Offsets and totals read from the settings stay inside the range of the running numbers.
long long whole(double v) {
    return whole_long(v, running_number_limit);
}

// The sign does not count as a digit: 7 to three digits is "007", -7 is "-007", and 1234 stays
// "1234". The width is capped, so a huge setting cannot ask for a huge text.
QString padded(long long n, long long digits) {
    QString s = QString::number(n < 0 ? -n : n);
    if (digits > 0 && s.size() < digits) {
        s = QString(qsizetype(std::min<long long>(digits, widest_padding)) - s.size(), QLatin1Char('0')) + s;
    }
    return n < 0 ? QLatin1Char('-') + s : s;
}

// How a marker is looked for: one of ASCII characters other than letters ("[", "]", "<<", the usual ones)
// matches the same characters whether letter case counts or not, and the search that counts it is the
// faster by far.
Qt::CaseSensitivity marker_case(const QString& marker) {
    // Characters from U+0080 up are taken to have letter case without a closer look, since some
    // that are not letters have it too, such as the circled letters.
    const bool has_case = std::any_of(marker.begin(), marker.end(),
                                      [](QChar ch) { return ch.unicode() >= 0x80 || ch.isLetter(); });
    return has_case ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// A text being resolved, in buffers the resolver keeps from call to call. `fixed` holds, per character, the
// origin of a value inserted by the run or from the data (0 for job text); only job text is scanned for
// markers again.
struct marked_text {
    // Both have the same length and match index for index; whatever changes the length of one has
    // to change the other.
    QString& text;
    std::vector<char>& fixed;

    // Tells whether at least one character of the stretch has this origin; an empty stretch has
    // none.
    bool holds(qsizetype pos, qsizetype len, char mark) const {
        for (qsizetype i = pos; i < pos + len; ++i) {
            if (fixed[size_t(i)] == mark) {
                return true;
            }
        }
        return false;
    }
    // One inserted character is enough to spoil a marker, so a marker cannot be put together from
    // job text and a value.
    bool free_at(qsizetype pos, qsizetype len) const {
        for (qsizetype i = pos; i < pos + len; ++i) {
            if (fixed[size_t(i)]) {
                return false;
            }
        }
        return true;
    }
    // `cs` is the marker's marker_case.
    bool marker_at(qsizetype pos, const QString& marker, Qt::CaseSensitivity cs) const {
        // Checked first, since the comparisons below read the text and the origins at `pos`
        // directly.
        if (pos < 0 || pos + marker.size() > text.size()) {
            return false;
        }
        // The usual marker, one character that letter case leaves alone, is compared as that character.
        if (marker.size() == 1 && cs == Qt::CaseSensitive) {
            return text.constData()[pos] == marker.front() && !fixed[size_t(pos)];
        }
        return QStringView(text).mid(pos, marker.size()).compare(marker, cs) == 0 &&
               free_at(pos, marker.size());
    }
    // The first free marker at `from` or after it.
    qsizetype find(const QString& marker, Qt::CaseSensitivity cs, qsizetype from = 0) const {
        if (marker.size() == 1 && cs == Qt::CaseSensitive) {
            // The texts of a card are short: a plain loop beats a search started anew after each find.
            const QChar c = marker.front();
            const QChar* chars = text.constData();
            for (qsizetype pos = from; pos < text.size(); ++pos) {
                if (chars[pos] == c && !fixed[size_t(pos)]) {
                    return pos;
                }
            }
            return -1;
        }
        // Goes on by one character, not by the length of the marker: in "<<<" with the first "<"
        // fixed, "<<" is still found at 1.
        for (qsizetype pos = text.indexOf(marker, from, cs); pos >= 0;
             pos = text.indexOf(marker, pos + 1, cs)) {
            if (free_at(pos, marker.size())) {
                return pos;
            }
        }
        return -1;
    }
    // Makes [from, to) `size` characters long, marked `mark`, and gives where they start.
    QChar* open_up(qsizetype from, qsizetype to, qsizetype size, char mark) {
        // For "ab[x]cd" with [2, 5) to become one character: the old size is 7, the tail "cd" is 2
        // long and the new size is 5, so the tail moves from 5 to 3.
        const qsizetype old_size = text.size();
        const qsizetype tail = old_size - to;
        const qsizetype new_size = old_size - (to - from) + size;
        // Growing comes before the move, to make room for the tail, and shrinking after it, or the
        // tail would be cut off before it was copied.
        if (new_size > old_size) {
            text.resize(new_size);
            fixed.resize(size_t(new_size));
        }
        // Taken after the resize, which may have moved the buffer. The pointer returned is
        // likewise good only until the text changes again.
        QChar* chars = text.data();
        // The old and the new place of the tail may overlap, which memmove allows and memcpy does
        // not.
        std::memmove(chars + from + size, chars + to, size_t(tail) * sizeof(QChar));
        std::memmove(fixed.data() + from + size, fixed.data() + to, size_t(tail));
        if (new_size < old_size) {
            text.resize(new_size);
            fixed.resize(size_t(new_size));
        }
        std::memset(fixed.data() + from, mark, size_t(size));
        return chars + from;
    }
    // The first `job_head` and the last `job_tail` characters of the value go back to job text, so
    // references in them are still resolved: "No. 12 pcs" with 4 and 4 leaves only "12" fixed.
    // Together the two must not pass the length of the value, as framed sees to.
    void replace(qsizetype from, qsizetype to, const QString& value, char mark, qsizetype job_head = 0,
                 qsizetype job_tail = 0) {
        QChar* out = open_up(from, to, value.size(), mark);
        std::copy_n(value.constData(), value.size(), out);
        const auto job = fixed.begin() + from;
        std::fill(job, job + job_head, char(0));
        std::fill(job + (value.size() - job_tail), job + value.size(), char(0));
    }
    // The same with the characters of a field of the data, "[" written as "((" and "]" as "))".
    template <typename unit>
    void replace_with_field(qsizetype from, qsizetype to, const unit* chars, qsizetype n, char mark) {
        // The final size is counted first, so the tail moves only once: "a[b]c" has 5 characters
        // and needs 7.
        qsizetype size = n;
        for (qsizetype i = 0; i < n; ++i) {
            size += chars[i] == unit('[') || chars[i] == unit(']') ? 1 : 0;
        }
        QChar* out = open_up(from, to, size, mark);
        if (size == n) {
            // No bracket: the characters as they are, in a loop the compiler widens many at a time.
            char16_t* plain = reinterpret_cast<char16_t*>(out);
            for (qsizetype i = 0; i < n; ++i) {
                plain[i] = char16_t(chars[i]);
            }
            return;
        }
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t u = char16_t(chars[i]);
            if (u == u'[' || u == u']') {
                const QChar twice(u == u'[' ? u'(' : u')');
                *out++ = twice;
                *out++ = twice;
            } else {
                *out++ = QChar(u);
            }
        }
    }
    void replace_with_field(qsizetype from, qsizetype to, QAnyStringView field, char mark) {
        field.visit([&](auto chars) {
            using view = decltype(chars);
            if constexpr (std::is_same_v<view, QLatin1StringView>) {
                // Read as unsigned: "é" is 0xE9, which as a signed char is -23 and would widen to
                // U+FFE9 instead of U+00E9.
                replace_with_field(from, to, reinterpret_cast<const unsigned char*>(chars.data()),
                                   chars.size(), mark);
            } else if constexpr (std::is_same_v<view, QStringView>) {
                replace_with_field(from, to, chars.utf16(), chars.size(), mark);
            } else {
                // UTF-8 has to be decoded first, as one character may take several bytes. The
                // decoded text must live until the call below has copied it.
                const QString text = chars.toString();
                replace_with_field(from, to, text.utf16(), text.size(), mark);
            }
        });
    }
};

} // namespace

// Writes "a[1]" as "a((1))". It has to agree with replace_with_field, because the same field goes
// through one or the other, depending on whether its text is read at once.
QString escape_data_brackets(QString text) {
    if (text.contains(QLatin1Char('[')) || text.contains(QLatin1Char(']'))) {
        text.replace(QLatin1Char('['), QLatin1String("(("));
        text.replace(QLatin1Char(']'), QLatin1String("))"));
    }
    return text;
}

name_map constants_map(const std::vector<job_constant>& constants) {
    name_map map;
    for (const job_constant& c : constants) {
        map.set(c.name, c.value);
    }
    return map;
}

// The plain names only. find also takes forms with something added, such as "$number+5",
// "$counter=3" and "$all-$name".
const QStringList& text_resolver::system_names() {
    static const QStringList names = {
        QStringLiteral("$number"),  QStringLiteral("$auto"),     QStringLiteral("$enumber"),
        QStringLiteral("$eauto"),   QStringLiteral("$counter"),  QStringLiteral("$infile"),
        QStringLiteral("$outfile"), QStringLiteral("$datafile"), QStringLiteral("$card"),
        QStringLiteral("$page"),    QStringLiteral("$pagefb"),   QStringLiteral("$skip"),
        QStringLiteral("$skip-"),   QStringLiteral("$+1"),       QStringLiteral("$-1"),
        QStringLiteral("$stack"),   QStringLiteral("$save"),     QStringLiteral("$restore"),
        QStringLiteral("$prefix"),  QStringLiteral("$suffix"),   QStringLiteral("$row"),
        QStringLiteral("$col"),     QStringLiteral("$all"),      QStringLiteral("$reset"),
    };
    return names;
}

text_resolver::text_resolver(resolve_settings settings, name_map constants)
    : settings_(std::move(settings)), constants_(std::move(constants)) {
    for (qsizetype i = 0; i < settings_.field_names.size(); ++i) {
        const QString key = settings_.field_names.at(i).toCaseFolded();
        // Of two fields whose names differ only in letter case, the first keeps the name.
        if (!field_index_.contains(key)) {
            field_index_.insert(key, i);
        }
    }
    // Worked out once here; they hold only as long as the markers in the settings stay the same.
    start_case_ = marker_case(settings_.v_start);
    end_case_ = marker_case(settings_.v_end);
}

// Returns a reference to the resolver's own buffer, which the next call overwrites. It also sets
// folded_ascii_, which find reads afterwards to tell whether the folded form can stand for lower
// case.
const QString& text_resolver::folded(const QString& name) {
    // Case folding leaves ASCII other than "A" to "Z" as it is and folds those to "a" to "z", as making
    // lower case does.
    folded_ascii_ = true;
    folded_.resize(name.size());
    QChar* out = folded_.data();
    const QChar* in = name.constData();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = in[i].unicode();
        if (u >= 0x80) {
            folded_ascii_ = false;
            // One character beyond ASCII is enough to start over with the full folding, which may
            // change the length of the name.
            folded_ = name.toCaseFolded();
            return folded_;
        }
        out[i] = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u);
    }
    return folded_;
}

text_resolver::value text_resolver::data_value(const QString& folded, const record_view& record,
                                               bool read_field) const {
    // Constants come before fields, so a constant hides a field of the same name.
    if (const QString* v = constants_.find_folded(folded)) {
        return {*v, origin::job};
    }
    const auto it = field_index_.constFind(folded);
    if (it == field_index_.constEnd()) {
        return {QString(), origin::data, false};
    }
    // The field exists but this record is too short to hold it: that counts as found, with empty
    // text, unlike the unknown name above.
    if (*it >= record.size()) {
        return {QString(), origin::data, true};
    }
    if (!read_field) {
        // Gives the field's index instead of its text; resolve then copies the characters straight
        // from the record, without a string in between.
        value v{QString(), origin::data, true};
        v.field = *it;
        return v;
    }
    return {escape_data_brackets(record.value(*it)), origin::data, true};
}

// The name lists the fields to leave out: "$all-$name-$city" splits into "$all", "name" and
// "city", and the fields with those names are skipped. The others are joined with "|" in the order
// of the settings.
QString text_resolver::whole_record(const QString& name, const record_view& record) const {
    const QStringList parts = name.split(QStringLiteral("-$"));
    QString out;
    bool first = true;
    for (qsizetype i = 0; i < settings_.field_names.size(); ++i) {
        const QString& entry = settings_.field_names.at(i);
        bool left_out = false;
        for (const QString& part : parts) {
            if (same_text(entry, part)) {
                left_out = true;
                break;
            }
        }
        if (left_out) {
            continue;
        }
        // A flag instead of a look at whether `out` is empty: when the first field is empty, the
        // separator after it is still due.
        if (!first) {
            out += QLatin1Char('|');
        }
        first = false;
        // A short record keeps its separators: three fields with the values "x" and "y" give
        // "x|y|".
        if (i < record.size()) {
            out += escape_data_brackets(record.value(i));
        }
    }
    return out;
}

// Padding applies only to the plain form: prefix "No. ", digits "4" and 12 give "No. 0012". With a
// total, 12 of 50 gives "12 of 50 " and then the suffix, with the space there even if the suffix
// is empty.
QString text_resolver::number_text(long long n, run_counters&) const {
    const resolve_settings& s = settings_;
    const long long total = whole(read_number(s.pg_qty));
    if (same_text(s.digits, u"R")) {
        if (s.of_pages) {
            return s.prefix_text + roman_numeral(n, s.digits, roman_below_zero::empty) +
                   QStringLiteral(" of ") + roman_numeral(total, s.digits, roman_below_zero::empty) +
                   QLatin1Char(' ') + s.suffix_text;
        }
        return s.prefix_text + roman_numeral(n, s.digits, roman_below_zero::empty) + s.suffix_text;
    }
    if (s.of_pages) {
        return s.prefix_text + QString::number(n) + QStringLiteral(" of ") + QString::number(total) +
               QLatin1Char(' ') + s.suffix_text;
    }
    return s.prefix_text + padded(n, whole(read_number(s.digits))) + s.suffix_text;
}

text_resolver::value text_resolver::framed(const QString& text) const {
    const QString& prefix = settings_.prefix_text;
    const QString& suffix = settings_.suffix_text;
    value v{text};
    // The lengths are compared first because prefix and suffix could match the same characters:
    // "aaa" both starts and ends with "aa", yet cannot hold the two side by side.
    if (prefix.size() + suffix.size() <= text.size() && text.startsWith(prefix) && text.endsWith(suffix)) {
        v.job_head = prefix.size();
        v.job_tail = suffix.size();
    }
    return v;
}

// Asks for the text of a field itself, whereas resolve asks only for its index.
text_resolver::value text_resolver::look_up(const QString& name, bool name_has_data,
                                            const record_view& record, run_counters& counters) {
    return find(name, name_has_data, record, counters, true);
}

text_resolver::value text_resolver::find(const QString& name_in, bool name_has_data,
                                         const record_view& record, run_counters& c, bool read_field) {
    const QString& folded = this->folded(name_in);
    // Run variables come before everything else, so one of them can hide a system variable, a
    // constant or a field.
    if (const QString* v = c.vars.find_folded(folded)) {
        return {*v, origin::job};
    }
    // Every system variable starts with "$": any other name is a constant or a field.
    if (name_has_data || !name_in.startsWith(QLatin1Char('$'))) {
        // A name with characters from the data ends here too, so a record that spells "$skip" or
        // "$reset" cannot change the state of the run.
        return data_value(folded, record, read_field);
    }
    const resolve_settings& s = settings_;
    QString name = name_in;
    long long offset = 0;
    if (starts_with_text(name, QLatin1String("$number+")) ||
        starts_with_text(name, QLatin1String("$number-"))) {
        // "$number+" is 8 characters long, with the sign at 7. The offset changes only the number
        // shown: on page 10 "$number-3" gives 7, and the page number stays 10.
        offset = whole(read_number(name.mid(8)));
        if (name.at(7) == QLatin1Char('-')) {
            offset = -offset;
        }
        name = QStringLiteral("$number");
    } else if (starts_with_text(name, QLatin1String("$counter+")) ||
               starts_with_text(name, QLatin1String("$counter-")) ||
               starts_with_text(name, QLatin1String("$counter="))) {
        double amount = read_number(name.mid(9));
        const QChar sign = name.at(8);
        if (sign == QLatin1Char('-')) {
            amount = -amount;
        } else if (sign == QLatin1Char('=')) {
            // Setting is adding to zero: "$counter=5" clears the counter and then adds 5. Unlike
            // "$+1", these forms also leave the new value in the text.
            c.counter = 0;
        }
        c.counter = running_number(double(c.counter) + amount);
        return {QString::number(c.counter)};
    }

    // An ASCII name in lower case is its folded form.
    QString lowered;
    // The folded form belongs to the name as it came. If the name was cut to "$number" above, the
    // sizes differ and it is lowered anew; beyond ASCII, folding and lower case may differ.
    const QString& key = name.size() == name_in.size() && folded_ascii_ ? folded : (lowered = name.toLower());
    const auto is = [&key]<std::size_t n>(const char(&system_name)[n]) {
        // The array size counts the terminating zero of the literal, hence n - 1.
        return key == QLatin1StringView(system_name, qsizetype(n - 1));
    };
    if (is("$number") || is("$auto")) {
        return framed(number_text(c.page_no + offset, c));
    }
    if (is("$enumber") || is("$eauto")) {
        // The last number of a block of `skip` numbers that starts at this page: page 5 with a
        // skip of 4 gives 5 + 4 - 1 = 8.
        const long long e = c.page_no + whole(read_number(s.skip)) - 1;
        if (s.of_pages) {
            return framed(s.prefix_text + QString::number(e) + QStringLiteral(" of ") +
                          QString::number(whole(read_number(s.pg_qty))) + QLatin1Char(' ') + s.suffix_text);
        }
        return framed(s.prefix_text + padded(e, whole(read_number(s.digits))) + s.suffix_text);
    }
    if (is("$counter")) {
        return {QString::number(c.counter)};
    }
    if (is("$infile")) {
        // File names are marked as data, so a marker within one, as in "list[1].csv", does not
        // start a reference.
        return {s.infile_name, origin::data};
    }
    if (is("$outfile")) {
        return {c.outfile_name, origin::data};
    }
    if (is("$datafile")) {
        return {s.datafile_name, origin::data};
    }
    if (is("$card")) {
        return {QString::number(c.cv)};
    }
    if (is("$page")) {
        return {QString::number(c.sheet_no)};
    }
    if (is("$pagefb")) {
        // Two sheets share a number: 1 is "1 Front", 2 is "1 Back" and 3 is "2 Front". Integer
        // division cuts toward zero, so negative sheets need the second form: -4 gives -2, where
        // (-4 + 1) / 2 would give -1.
        const long long half = (static_cast<long long>(c.sheet_no) + 1) / 2;
        const long long ceil_half = c.sheet_no >= 0 ? half : -((-static_cast<long long>(c.sheet_no)) / 2);
        return {
            QString::number(ceil_half) +
                (c.sheet_no % 2 != 0 ? QStringLiteral(" Front") : QStringLiteral(" Back")),
        };
    }
    // Moves the page number and leaves nothing in the text. References without nesting are
    // resolved from left to right, so a "$number" later in the same text already shows the new
    // page.
    if (is("$skip")) {
        c.page_no = running_number(double(c.page_no) + read_number(s.skip));
        return {};
    }
    if (is("$skip-")) {
        c.page_no = running_number(double(c.page_no) - read_number(s.skip));
        return {};
    }
    if (is("$+1")) {
        c.page_no = running_number(double(c.page_no) + 1);
        return {};
    }
    if (is("$-1")) {
        c.page_no = running_number(double(c.page_no) - 1);
        return {};
    }
    if (is("$stack")) {
        return framed(c.stack_number);
    }
    if (is("$save")) {
        // There is one place to save to: a second "$save" overwrites the first, and "$restore"
        // leaves it filled for another.
        c.saved_page_number = c.page_no;
        return {};
    }
    if (is("$restore")) {
        c.page_no = c.saved_page_number;
        return {};
    }
    if (is("$prefix")) {
        // Marked as job text, so references inside the prefix are resolved in turn.
        return {s.prefix_text, origin::job};
    }
    if (is("$suffix")) {
        return {s.suffix_text, origin::job};
    }
    if (is("$row")) {
        // Starting at the bottom, the row is `shr` itself; otherwise it is counted from the other
        // side: with 4 rows, 1 becomes 4 and 4 becomes 1.
        const bool bottom = same_text(s.start, u"BL") || same_text(s.start, u"BR");
        return {QString::number(bottom ? c.shr : whole(read_number(s.rows)) - c.shr + 1)};
    }
    if (is("$col")) {
        const bool left = same_text(s.start, u"BL") || same_text(s.start, u"TL");
        return {QString::number(left ? c.shc : whole(read_number(s.cols)) - c.shc + 1)};
    }
    if (is("$reset")) {
        c.u_array.clear();
        return {};
    }
    // Only the part before the first "-$" is compared, so "$all" is recognised with names to leave
    // out behind it; whole_record reads those from the full name.
    if (same_text(name.section(QStringLiteral("-$"), 0, 0), u"$all")) {
        return {whole_record(name, record), origin::data};
    }
    return data_value(folded, record,
                      read_field); // the name as it came: only "$number" changed it, and returned
}

QString text_resolver::get_text(const QString& text, const record_view& record, run_counters& counters) {
    return resolve(text, record, counters, nullptr, nullptr);
}

QString text_resolver::get_text(const QString& text, const record_view& record, run_counters& counters,
                                std::vector<char>* data_mask) {
    return resolve(text, record, counters, data_mask, nullptr);
}

// Gives nothing when a name was unknown or the resolution was stopped. What the references did to
// the counters on the way is not undone.
std::optional<QString> text_resolver::get_known_text(const QString& text, const record_view& record,
                                                     run_counters& counters) {
    bool unknown = false;
    QString resolved = resolve(text, record, counters, nullptr, &unknown);
    if (unknown || last_stop_ != stop::none) {
        return std::nullopt;
    }
    return resolved;
}

// The first end marker is paired with the nearest start marker before it, so inner references go
// first: in "[a[b]]" with the constant b set to "1", "[b]" is replaced, and then the name "a1" is
// looked up.
QString text_resolver::resolve(const QString& text, const record_view& record, run_counters& counters,
                               std::vector<char>* data_mask, bool* unknown) {
    const QString& v_start = settings_.v_start;
    const QString& v_end = settings_.v_end;
    last_stop_ = stop::none;
    // A stopped resolution gives no text at all: neither the cell as written nor a part of the record's
    // text may stand on the card as if it were the record's.
    auto stopped = [&](stop why, const QString& words) {
        last_stop_ = why;
        QString where = QStringLiteral("Card ") + QString::number(counters.cv);
        // `line` counts from 0, and a negative one means that there is no line to name.
        if (line >= 0) {
            where += QStringLiteral(" Line ") + QString::number(line + 1);
        }
        problems.append(where + QStringLiteral(" : ") + words);
        // The mask has to stay as long as the text returned, which is empty here.
        if (data_mask) {
            data_mask->clear();
        }
        return QString();
    };
    static_assert(max_text_length == 1048576, "the words below name the limit");
    const auto too_long = [&] {
        return stopped(stop::too_long,
                       QStringLiteral("Not drawn as set: the text would pass 1,048,576 characters"));
    };
    auto unchanged = [&] {
        if (data_mask) {
            data_mask->assign(size_t(text.size()), 0);
        }
        return text;
    };
    const Qt::CaseSensitivity start_case = start_case_;
    const Qt::CaseSensitivity end_case = end_case_;
    // Markers that are the same text ("#" and "#"): a reference runs from one marker to the next, since no
    // end marker can be told from a start marker.
    const bool same_markers = !v_start.isEmpty() && v_start.compare(v_end, end_case) == 0;
    // References are found from their end marker, so a text without one has nothing to replace and
    // is given back before it is copied into the buffers.
    if (v_end.isEmpty() ||
        !(v_end.size() == 1 && end_case == Qt::CaseSensitive ? text.contains(v_end.front())
                                                             : text.contains(v_end, end_case))) {
        return unchanged();
    }
    // The text is resolved in the resolver's own buffers, which no one else holds; the result is a copy.
    text_.resize(0);
    // Appended instead of assigned: an assignment would share the caller's storage and need new
    // memory at the first change, while this fills the memory kept from earlier calls.
    text_.append(text.constData(), text.size());
    fixed_.assign(size_t(text.size()), 0);
    marked_text t{text_, fixed_};
    // A very long text does not keep its memory for the rest of the run.
    const auto release = qScopeGuard([this] {
        if (text_.capacity() > 65536) {
            text_ = QString();
            fixed_ = std::vector<char>();
        }
    });
    for (int replacements = 0;; ++replacements) {
        // The references still to come may shorten the text again, but not by so much.
        if (t.text.size() > 2 * max_text_length) {
            return too_long();
        }
        qsizetype s = same_markers ? t.find(v_start, start_case) : -1;
        // With equal markers the end is searched for behind the start, or the same marker would be
        // found twice. A single marker left over has no partner and stays in the text.
        const qsizetype e = !same_markers ? t.find(v_end, end_case)
                            : s < 0       ? -1
                                          : t.find(v_end, end_case, s + v_start.size());
        if (e < 0) {
            // Text functions still to come may take the text back within the limit ("@@right{...~3}"), which
            // then holds for what they give.
            if (t.text.size() > max_text_length &&
                !(t.text.size() <= 2 * max_text_length && QStringView(t.text).contains(u"@@"))) {
                return too_long();
            }
            if (data_mask) {
                data_mask->resize(t.fixed.size());
                for (size_t i = 0; i < t.fixed.size(); ++i) {
                    (*data_mask)[i] = t.fixed[i] == char(origin::data) ? 1 : 0;
                }
            }
            return QString(t.text.constData(), t.text.size());
        }
        // Checked only once another end marker has turned up, so a text with exactly the allowed
        // number of references still passes. The limit ends a constant such as a = "[a]", whose
        // value brings its own reference back each time.
        if (replacements >= max_replacements) {
            return stopped(stop::refers_to_itself,
                           QStringLiteral("Variable references refer to themselves in ") + text);
        }
        if (!v_start.isEmpty() && !same_markers) {
            // Goes backward from the last place where a start marker still fits before the end
            // marker.
            for (qsizetype p = e - v_start.size(); p >= 0; --p) {
                if (t.marker_at(p, v_start, start_case)) {
                    s = p;
                    break;
                }
            }
        }
        const qsizetype after = e + v_end.size();
        if (s < 0) {
            // An end marker without a start marker goes together with all the text before it:
            // "abc] d" becomes " d". Left standing, it would be found again in each round.
            t.replace(0, after, QString(), 0);
            continue;
        }
        const qsizetype name_from = s + v_start.size();
        // The name is copied out first, because the replacement below writes over the place it
        // stands in.
        name_.resize(0);
        name_.append(t.text.constData() + name_from, e - name_from);
        const value v =
            find(name_, t.holds(name_from, name_.size(), char(origin::data)), record, counters, false);
        // Resolving goes on after an unknown name, which leaves empty text; only get_known_text
        // asks to be told.
        if (!v.found && unknown) {
            *unknown = true;
        }
        if (v.field >= 0) {
            t.replace_with_field(s, after, record.chars(v.field), char(v.from));
        } else {
            t.replace(s, after, v.text, char(v.from), v.job_head, v.job_tail);
        }
    }
}

} // namespace mergix
