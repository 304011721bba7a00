#include "datatools/number_generator.h"

#include "base/number_text.h"
#include "base/text_helpers.h"
#include "base/usable_memory.h"
#include "datatools/data_text.h"
#include "datatools/unique_draws.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace mergix {

namespace {

constexpr double join_count = 999999999;
constexpr long long report_every = 4096;

const char* const month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const weekday_names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};

bool joins(const number_settings& s) {
    return s.add_column || s.add_to_data;
}

double value_of(const QString& text) {
    return read_number_with_exponent(text);
}

// Past 2^53 a double no longer tells neighbouring whole numbers apart.
constexpr double double_limit = 9007199254740992.0;

// `a` + `b` when the sum stays within what the type counts exactly; false (and `a` as it was) otherwise.
bool add_exactly(long long& a, long long b) {
    long long sum = 0;
    if (__builtin_add_overflow(a, b, &sum) || sum > exact_limit || sum < -exact_limit) {
        return false;
    }
    a = sum;
    return true;
}
bool add_exactly(double& a, double b) {
    if (!(std::fabs(a + b) <= double_limit)) {
        return false;
    }
    a += b;
    return true;
}

QString outside_exact(const QString& what, bool whole) {
    const QString limit = whole ? QString::number(exact_limit) : plain_qtext(double_limit);
    return what + QStringLiteral(" is outside the numbers that can be counted exactly (-") + limit +
           QStringLiteral(" to ") + limit + QStringLiteral(").");
}

// The numbers a numbering run counts with. While the start and the skip are whole, the run counts whole
// numbers exactly, up to exact_limit; a fraction in either makes it count in doubles, up to 2^53.
struct numbering {
    exact_number start;
    exact_number skip;
    double count = 0; // Count as read, or the join modes' stand-in
    bool whole() const { return !start.fraction && !skip.fraction; }
};

numbering numbering_of(const number_settings& s, bool with_skip) {
    numbering n;
    n.start = read_exact_number(s.start_num);
    n.skip = with_skip ? read_exact_number(s.skip) : exact_number{true, 0, 0};
    n.count = joins(s) ? join_count : value_of(s.num_count);
    return n;
}

// Why the run's numbers cannot all be counted exactly; empty when they can. Outside the join modes the
// last place of the span, start + Count - 1, bounds every number the run writes.
QString numbering_refusal(const number_settings& s, bool with_skip) {
    const numbering n = numbering_of(s, with_skip);
    const bool whole = n.whole();
    auto inside = [whole](const exact_number& e) {
        return whole ? e.whole : std::fabs(e.approximate) <= double_limit;
    };
    // The count may have a fraction in either form: its whole part counts. Counted in doubles, a typed
    // count just past 2^53 would read as 2^53: its exact reading tells.
    const exact_number typed_count = read_exact_number(s.num_count);
    const bool count_inside =
        joins(s) || (whole               ? std::fabs(typed_count.approximate) < 0x1p63
                     : typed_count.whole ? std::llabs(typed_count.value) <= 9007199254740992LL
                                         : std::fabs(typed_count.approximate) <= double_limit);
    const std::pair<const char*, const QString*> typed[] = {
        {"The Start Number ", &s.start_num}, {"The Skip ", &s.skip}, {"The Count ", &s.num_count}};
    const bool within[] = {inside(n.start), inside(n.skip), count_inside};
    for (int i = 0; i < 3; ++i) {
        if (!within[i]) {
            return outside_exact(QLatin1String(typed[i].first) + typed[i].second->trimmed(), whole);
        }
    }
    if (joins(s) || n.count < 1) {
        return {};
    }
    const double count = std::floor(n.count);
    if (whole) {
        // Only a start of 0 or more can pass the top; both numbers are within the limit, so their sum
        // stays below 2^64.
        const auto last = static_cast<unsigned long long>(std::max(n.start.value, 0LL)) +
                          static_cast<unsigned long long>(count) - 1;
        if (n.start.value > 0 && last > static_cast<unsigned long long>(exact_limit)) {
            return outside_exact(QStringLiteral("The last number ") + QString::number(last), true);
        }
        return {};
    }
    const double last = n.start.approximate + count - 1;
    if (!(std::fabs(last) <= double_limit)) {
        return outside_exact(QStringLiteral("The last number ") + plain_qtext(last), false);
    }
    return {};
}

// A number with at least `digits` digits (leading zeros; more when it needs them).
QString digits_text(double value, int digits) {
    return number_text(value, digits);
}
QString digits_text(long long value, int digits) {
    QString text = QString::number(value < 0 ? -static_cast<unsigned long long>(value) : value);
    if (digits > text.size()) {
        text.prepend(QString(digits - text.size(), QLatin1Char('0')));
    }
    return value < 0 ? QLatin1Char('-') + text : text;
}

// A calendar date typed as day-month-year.
QDate date_of(const QString& text) {
    const QStringList f = text.split(QLatin1Char('-'));
    if (f.size() < 3) {
        return {};
    }
    return QDate(whole_number(f[2]), whole_number(f[1]), whole_number(f[0]));
}

// The value rule for numbers: prefix, the number with at least Digits digits, suffix; no number at all when
// Digits reads exactly 0.
template <class N>
QString number_value(const number_settings& s, N n) {
    const double d = value_of(s.no_digits);
    if (d == 0) {
        return s.num_prefix + s.num_suffix;
    }
    return s.num_prefix + digits_text(n, whole_int(d)) + s.num_suffix;
}

QString digit_columns(const QString& value) {
    QString out;
    out.reserve(value.size() * 2);
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (i > 0) {
            out += QLatin1Char('\t');
        }
        out += value[i];
        if (value[i].isHighSurrogate() && i + 1 < value.size()) {
            out += value[++i];
        }
    }
    return out;
}

// The output of one run: the new file, the old lines it joins, the heading.
class number_output {
public:
    number_output(const number_settings& s, job_context& ctx) : s_(s), ctx_(ctx) {}

    result<void> open(const QString& path) {
        if (joins(s_)) {
            if (!QFileInfo(path).isFile()) {
                return failure(QStringLiteral("File ") + file_name_of(path) +
                               QStringLiteral(" not found: a column or data is added to an existing file."));
            }
            if (auto r = old_.open(path); !r) {
                return r;
            }
        }
        if (auto r = out_.start(ctx_.outputs(), path); !r) {
            return r;
        }
        if (s_.add_rows) {
            if (auto r = copy_old(path); !r) {
                return r;
            }
            out_.line_end();
        }
        if (!s_.field_name.isEmpty()) {
            if (s_.add_column) {
                out_.write(old_.next() + QLatin1Char('\t') + s_.field_name);
            } else {
                out_.write(s_.field_name);
            }
            out_.line_end();
        }
        return {};
    }

    // Writes one row; true when the run must stop (the old lines are used up).
    bool row(const QString& value) {
        ++rows_;
        if (joins(s_)) {
            const QString line = old_.next();
            out_.record(s_.add_column ? line + QLatin1Char('\t') + value : line + value);
            return old_.at_end();
        }
        out_.record(s_.digit_column ? digit_columns(value) : value);
        return false;
    }

    text_output& out() { return out_; }

    // After each row of `total` (a join run's count is the old file's lines, not known ahead): false when
    // the user stopped the run or the file can no longer be written.
    bool go_on(double total) {
        if (++steps_ % report_every == 0) {
            const bool known = !joins(s_) && total > 0 && total < 9e18;
            ctx_.progress(steps_, known ? static_cast<long long>(total) : 0, QStringLiteral("Writing data."));
        }
        return !stopped() && !out_.failed();
    }

    // True once the user stopped the run.
    bool stopped() const { return ctx_.cancelled(); }

    result<void> finish() {
        if (old_.failed()) {
            return failure(old_.failure_message());
        }
        return out_.finish();
    }

private:
    result<void> copy_old(const QString& path) {
        if (!QFile::exists(path)) {
            return {};
        }
        return copy_text_file(path, out_, [this] { return stopped(); });
    }

    const number_settings& s_;
    job_context& ctx_;
    line_reader old_;
    text_output out_;
    long long rows_ = 0;
    long long steps_ = 0;
};

// The lines a join run will use: the file's lines less the heading line it consumes, at least one.
result<long long> join_rows(const number_settings& s, const QString& path, const job_context& ctx) {
    line_reader r;
    if (auto o = r.open(path); !o) {
        return failure(o.message());
    }
    long long lines = 0;
    while (!r.at_end()) {
        if (ctx.cancelled()) {
            return job_stopped();
        }
        r.next();
        ++lines;
    }
    if (s.add_column && !s.field_name.isEmpty() && lines > 0) {
        --lines;
    }
    return std::max(lines, 1LL);
}

std::uint64_t code_keys(const code_rules& rules);

// The most digits of a running number or characters of a code.
constexpr int most_digits = 1000;

// The memory a run may take: three quarters of what the process may take (usable_memory: the machine's
// memory, a container's limit, what the address-space limit leaves).
double memory_available() {
    return static_cast<double>(usable_memory()) * 0.75;
}

QString memory_text(double bytes) {
    return bytes >= 1e9 ? fixed_qtext(bytes / 1e9, 1) + QStringLiteral(" GB")
                        : QString::number(std::max(1.0, std::ceil(bytes / 1e6))) + QStringLiteral(" MB");
}

QString unique_refusal(const code_rules& rules, double rows) {
    const double distinct = distinct_codes(rules);
    if (rows > distinct) {
        return QStringLiteral("Only ") + plain_qtext(distinct) +
               (distinct == 1 ? QStringLiteral(" code can be made with these settings, and ")
                              : QStringLiteral(" different codes can be made with these settings, and ")) +
               plain_qtext(rows) + QStringLiteral(" unique codes are asked for.");
    }
    // Numbers of a range need no memory for each (unique_numbers); other codes are kept to be told apart.
    if (!rules.numbers || rules.unique_digits) {
        const auto keep = static_cast<std::uint64_t>(std::clamp(rows, 0.0, 1e18));
        const double needed = seen_keys::bytes_for(code_keys(rules), keep);
        if (const double available = memory_available(); needed > available) {
            return QStringLiteral("Telling ") + plain_qtext(rows) +
                   QStringLiteral(" unique codes apart takes about ") + memory_text(needed) +
                   QStringLiteral(" of memory, and there is not enough memory: the run can have ") +
                   memory_text(available) + QStringLiteral(". Ask for fewer codes.");
        }
    }
    return {};
}

result<void> write_calendar(const number_settings& s, number_output& out) {
    out.out().write(QStringLiteral("date\tday\tday_num\tmonth\tmon_num\tyear"));
    const QDate start = date_of(s.num_prefix);
    const QDate end = date_of(s.num_suffix);
    const double total = static_cast<double>(start.daysTo(end) + 1);
    for (QDate d = start; d <= end; d = d.addDays(1)) {
        const int weekday = d.dayOfWeek() % 7 + 1;
        out.out().line_end();
        out.out().write(QString::number(d.day()) + QLatin1Char('\t') +
                        QLatin1String(weekday_names[weekday - 1]) + QLatin1Char('\t') +
                        QString::number(weekday) + QLatin1Char('\t') +
                        QLatin1String(month_names[d.month() - 1]) + QLatin1Char('\t') +
                        QString::number(d.month()) + QLatin1Char('\t') + QString::number(d.year()));
        if (!out.go_on(total)) {
            break;
        }
    }
    return {};
}

// The running numbers in whole numbers (N = long long) or in doubles.
template <class N>
result<void> write_running_in(const number_settings& s, number_output& out, const numbering& plan, N start) {
    const long long count = static_cast<long long>(std::floor(plan.count));
    const double each = value_of(s.repeat_each);
    const double after = value_of(s.repeat_after);
    N n = start - 1;
    double c = 0;
    double since = 0;
    for (long long r = 1; r <= count; ++r) {
        if (c == 0) {
            if (!add_exactly(n, 1)) {
                return failure(outside_exact(QStringLiteral("A number of this run"), plan.whole()));
            }
            c = each + 1;
        }
        c -= 1;
        if (out.row(number_value(s, n))) {
            break;
        }
        since += 1;
        if (since == after) {
            n = start - 1;
            since = 0;
            c = 0;
        }
        if (!out.go_on(static_cast<double>(count))) {
            break;
        }
    }
    return {};
}

result<void> write_running(const number_settings& s, number_output& out) {
    const numbering plan = numbering_of(s, false);
    return plan.whole() ? write_running_in(s, out, plan, plan.start.value)
                        : write_running_in(s, out, plan, plan.start.approximate);
}

// How many keys the codes of `rules` have (0: more than 64 bits hold, they are told by fingerprint).
std::uint64_t code_keys(const code_rules& rules) {
    if (rules.length > 12) {
        return 0;
    }
    const std::uint64_t base = rules.numbers ? 10 : 36;
    std::uint64_t keys = 1;
    for (int i = 0; i < rules.length; ++i) {
        keys *= base;
    }
    return keys;
}

// The key of `code`: its digits as a number, or its characters as the digits of a number in base 36.
std::uint64_t code_key(const code_rules& rules, const QString& code) {
    if (rules.length > 12) {
        return code_fingerprint(reinterpret_cast<const char16_t*>(code.utf16()),
                                static_cast<std::size_t>(code.size()));
    }
    const std::uint64_t base = rules.numbers ? 10 : 36;
    std::uint64_t key = 0;
    for (const QChar c : code) {
        const char16_t u = c.unicode();
        key = key * base + (u <= u'9' ? u - u'0' : u - u'A' + 10);
    }
    return key;
}

// True when few of the codes of digits and letters of `rules` are left free in `codes`, and they can be
// listed (a bitmap keeps them).
bool alpha_tail(const code_rules& rules, const seen_keys& codes) {
    return !rules.numbers && !rules.unique_digits && codes.few_free();
}

// The code of `key` (see code_key) of digits and capital letters.
QString code_text(std::uint64_t key, int length) {
    QString code(length, QLatin1Char('0'));
    for (int i = length - 1; i >= 0; --i, key /= 36) {
        const auto place = static_cast<int>(key % 36);
        code[i] = QLatin1Char(static_cast<char>(place < 10 ? '0' + place : 'A' + place - 10));
    }
    return code;
}

// `count` codes; with Unique none twice. `kept` is how many codes the run can write at most, which sizes
// what it keeps to tell them apart.
result<void> write_random(const number_settings& s, number_output& out, std::uint64_t seed, double kept) {
    const double count = joins(s) ? join_count : value_of(s.num_count);
    const code_rules rules = code_rules_for(s);
    std::mt19937_64 rng(seed);
    const std::function<bool()> stopped = [&out] { return out.stopped(); };
    const auto keep = static_cast<std::uint64_t>(std::clamp(kept, 0.0, 1e18));
    std::optional<unique_numbers> numbers;
    std::optional<seen_keys> codes;
    std::optional<free_codes> tail;
    if (s.unique && rules.numbers && !rules.unique_digits) {
        numbers.emplace(rules.min_num, rules.max_num, keep);
    } else if (s.unique) {
        codes.emplace(code_keys(rules), keep);
    }
    for (double r = 1; r <= count; ++r) {
        QString code;
        if (numbers) {
            const auto n = numbers->next(rng, stopped);
            if (!n) {
                break;
            }
            code = digits_text(*n, rules.length);
        } else if (tail) {
            const auto key = tail->pick(rng);
            if (!key) {
                break;
            }
            code = code_text(*key, rules.length);
        } else {
            if (codes && alpha_tail(rules, *codes)) {
                // Few codes are left free: they are picked from a list rather than drawn until one comes.
                auto free = codes->take_free(stopped);
                if (!free) {
                    return {};
                }
                tail.emplace(*free, rules.length);
                codes.reset();
                --r;
                continue;
            }
            code = get_number(rules, rng);
            // Near the last free codes a new one takes many draws.
            while (codes) {
                const auto added = codes->add(code_key(rules, code), stopped);
                if (!added || out.stopped()) {
                    return {};
                }
                if (*added) {
                    break;
                }
                code = get_number(rules, rng);
            }
        }
        if (out.row(s.num_prefix + code + s.num_suffix)) {
            break;
        }
        if (!out.go_on(count)) {
            break;
        }
    }
    return {};
}

// The numbering with gaps in whole numbers (N = long long) or in doubles: v is the number, p its place
// in the span.
template <class N>
result<void> write_skip_in(const number_settings& s, number_output& out, const numbering& plan, N start,
                           N skip) {
    const N count = static_cast<N>(std::is_integral_v<N> ? std::floor(plan.count) : plan.count);
    const double after = value_of(s.skip_after);
    const QString outside = outside_exact(QStringLiteral("A number of this run"), plan.whole());
    N v = start - 1;
    N p = 1;
    double r = 0;
    while (p <= count) {
        r += 1;
        if (r > after) {
            if (!add_exactly(p, skip) || !add_exactly(v, skip)) {
                return failure(outside);
            }
            r = 1;
            if (p > count) {
                break;
            }
        }
        if (!add_exactly(v, 1)) {
            return failure(outside);
        }
        if (out.row(number_value(s, v))) {
            break;
        }
        if (!add_exactly(p, 1)) {
            return failure(outside);
        }
        if (!out.go_on(static_cast<double>(count))) {
            break;
        }
    }
    return {};
}

result<void> write_skip(const number_settings& s, number_output& out) {
    if (s.random_numbers || s.random_alpha) {
        return {};
    }
    const numbering plan = numbering_of(s, true);
    return plan.whole() ? write_skip_in(s, out, plan, plan.start.value, plan.skip.value)
                        : write_skip_in(s, out, plan, plan.start.approximate, plan.skip.approximate);
}

} // namespace

code_rules code_rules_for(const number_settings& s) {
    code_rules rules;
    rules.length = whole_int(value_of(s.no_digits));
    rules.numbers = s.random_numbers;
    rules.unique_digits = s.unique_digits;
    rules.min_num = whole_long(value_of(s.start_num), 1000000000000000000LL);
    rules.max_num = whole_long(read_number(repeat_text(QStringLiteral("9"), std::min(rules.length, 18))),
                               1000000000000000000LL);
    return rules;
}

QString get_number(const code_rules& rules, std::mt19937_64& rng) {
    auto in_range = [&rng](long long low, long long high) {
        return std::uniform_int_distribution<long long>(low, high)(rng);
    };
    QString code;
    if (rules.numbers && !rules.unique_digits) {
        return digits_text(in_range(rules.min_num, rules.max_num), rules.length);
    }
    for (int i = 0; i < rules.length; ++i) {
        for (;;) {
            QChar symbol;
            if (rules.numbers || in_range(1, 2) == 1) {
                symbol = QLatin1Char(static_cast<char>('0' + in_range(0, 9)));
            } else {
                symbol = QLatin1Char(static_cast<char>(in_range(65, 90)));
            }
            if (!rules.unique_digits || !code.contains(symbol)) {
                code += symbol;
                break;
            }
        }
    }
    return code;
}

double distinct_codes(const code_rules& rules) {
    if (rules.numbers && !rules.unique_digits) {
        return static_cast<double>(rules.max_num) - static_cast<double>(rules.min_num) + 1;
    }
    if (rules.length <= 0) {
        return 1;
    }
    const double alphabet = rules.numbers ? 10 : 36;
    double total = 1;
    for (int i = 0; i < rules.length && total < 1e18; ++i) {
        total *= rules.unique_digits ? alphabet - i : alphabet;
    }
    return std::min(total, 1e18);
}

QString number_text(double value, int digits) {
    const bool negative = value < 0;
    QString text = plain_qtext(std::fabs(value));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const qsizetype whole = point < 0 ? text.size() : point;
    if (digits > whole) {
        text.prepend(QString(digits - whole, QLatin1Char('0')));
    }
    return negative && value != 0 ? QLatin1Char('-') + text : text;
}

QString generate_refusal(const number_settings& s) {
    // Each row holds the number or code at full width: a million rows of 300,000,000 digits would be
    // hundreds of terabytes, and no field a job prints holds such a value.
    if (!s.calendar && value_of(s.no_digits) > most_digits) {
        return QStringLiteral("Digits can be at most ") + QString::number(most_digits) +
               QStringLiteral(": a longer number or code fits no field a job prints, and every row would "
                              "take that many bytes of the file.");
    }
    const double after = value_of(s.skip_after);
    if (after > 0) {
        if (s.random_numbers || s.random_alpha) {
            return {};
        }
        const double skip = value_of(s.skip);
        const double advance = after >= 1 ? std::floor(after) + skip : skip + 1;
        if (!joins(s) && advance <= 0) {
            return QStringLiteral("Skip ") + s.skip + QStringLiteral(" after ") + s.skip_after +
                   QStringLiteral(
                       " never moves the numbering on: the numbers written and skipped must add up "
                       "to at least 1.");
        }
        return numbering_refusal(s, true);
    }
    if (s.calendar) {
        if (joins(s)) {
            return QStringLiteral("A calendar is written as a new file or added as rows: untick Add Column "
                                  "and Add to Data.");
        }
        if (!date_of(s.num_prefix).isValid() || !date_of(s.num_suffix).isValid()) {
            return QStringLiteral("Type the start and end dates as day-month-year, as 05-03-2024.");
        }
        return {};
    }
    if (!s.random_numbers && !s.random_alpha) {
        return numbering_refusal(s, false);
    }
    const code_rules rules = code_rules_for(s);
    if (rules.unique_digits && rules.numbers && rules.length > 10) {
        return QStringLiteral("A code of different digits can have at most 10 digits.");
    }
    if (rules.unique_digits && !rules.numbers && rules.length > 36) {
        return QStringLiteral("A code of different digits and letters can have at most 36 characters.");
    }
    if (rules.numbers && !rules.unique_digits) {
        if (rules.length > 18) {
            return QStringLiteral("Random numbers can have at most 18 digits.");
        }
        if (rules.min_num > rules.max_num) {
            return QStringLiteral("The start number ") + QString::number(rules.min_num) +
                   QStringLiteral(" is above the largest random number of ") + QString::number(rules.length) +
                   QStringLiteral(" digits (") + QString::number(rules.max_num) + QStringLiteral(").");
        }
    }
    if (s.unique && !joins(s)) {
        return unique_refusal(rules, std::floor(value_of(s.num_count)));
    }
    return {};
}

QString data_file_created(const QString& path) {
    return QStringLiteral("Data file ") + file_name_of(path) + QStringLiteral(" created.");
}

job generate_job(const number_settings& s, const QString& output, std::uint64_t seed) {
    job j;
    j.outputs = {output};
    j.run = [s, output, seed](job_context& ctx) -> result<QString> {
        if (const QString refusal = generate_refusal(s); !refusal.isEmpty()) {
            return failure(refusal);
        }
        const bool skip_run = value_of(s.skip_after) > 0;
        const bool random_run = !skip_run && !s.calendar && (s.random_numbers || s.random_alpha);
        double rows = joins(s) ? join_count : std::floor(value_of(s.num_count));
        if (random_run && s.unique && joins(s)) {
            const auto lines = join_rows(s, output, ctx);
            if (!lines) {
                return failure(lines.message());
            }
            rows = static_cast<double>(lines.value());
            if (const QString refusal = unique_refusal(code_rules_for(s), rows); !refusal.isEmpty()) {
                return failure(refusal);
            }
        }
        number_output out(s, ctx);
        if (auto r = out.open(output); !r) {
            return failure(r.message());
        }
        result<void> written;
        if (skip_run) {
            written = write_skip(s, out);
        } else if (s.calendar) {
            written = write_calendar(s, out);
        } else if (random_run) {
            written = write_random(s, out, seed, rows);
        } else {
            written = write_running(s, out);
        }
        if (!written) {
            return failure(written.message());
        }
        if (out.stopped()) {
            return job_stopped();
        }
        if (auto r = out.finish(); !r) {
            return failure(r.message());
        }
        if (!skip_run && s.calendar) {
            return QString();
        }
        return data_file_created(output);
    };
    return j;
}

} // namespace mergix
