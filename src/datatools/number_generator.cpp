#include "datatools/number_generator.h"

#include "base/number_text.h"
#include "base/text_helpers.h"
#include "datatools/data_text.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <cmath>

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
    return read_number(text);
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
QString number_value(const number_settings& s, double n) {
    const double d = value_of(s.no_digits);
    if (d == 0) {
        return s.num_prefix + s.num_suffix;
    }
    return s.num_prefix + number_text(n, whole_int(d)) + s.num_suffix;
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

    // Between rows: false when the user stopped the run.
    bool go_on(double total) {
        if (rows_ % report_every == 0) {
            ctx_.progress(total > 0 && total <= 1e9 ? static_cast<int>(rows_ * 1.0 / total * 1000) : 0,
                          total > 0 && total <= 1e9 ? 1000 : 0, QStringLiteral("Writing data."));
            return !ctx_.cancelled();
        }
        return true;
    }

    result<void> finish() {
        if (old_.failed()) {
            return failure(unable_to_read(old_.path()));
        }
        return out_.finish();
    }

private:
    result<void> copy_old(const QString& path) {
        QFile old(path);
        if (!old.exists()) {
            return {};
        }
        if (!old.open(QIODevice::ReadOnly)) {
            return failure(unable_to_read(path));
        }
        while (!old.atEnd()) {
            const QByteArray chunk = old.read(64 * 1024);
            if (chunk.isEmpty() && old.error() != QFileDevice::NoError) {
                return failure(unable_to_read(path));
            }
            out_.write_bytes(chunk);
        }
        return {};
    }

    const number_settings& s_;
    job_context& ctx_;
    line_reader old_;
    text_output out_;
    long long rows_ = 0;
};

// The lines a join run will use: the file's lines less the heading line it consumes, at least one.
result<long long> join_rows(const number_settings& s, const QString& path) {
    line_reader r;
    if (auto o = r.open(path); !o) {
        return failure(o.message());
    }
    long long lines = 0;
    while (!r.at_end()) {
        r.next();
        ++lines;
    }
    if (s.add_column && !s.field_name.isEmpty() && lines > 0) {
        --lines;
    }
    return std::max(lines, 1LL);
}

QString unique_refusal(const code_rules& rules, double rows) {
    const double distinct = distinct_codes(rules);
    if (rows > distinct) {
        return QStringLiteral("Only ") + plain_qtext(distinct) +
               QStringLiteral(" different codes can be made with these settings, and ") + plain_qtext(rows) +
               QStringLiteral(" unique codes are asked for.");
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
            return failure(QStringLiteral("Stopped."));
        }
    }
    return {};
}

result<void> write_running(const number_settings& s, number_output& out) {
    const double count = joins(s) ? join_count : value_of(s.num_count);
    const double start = value_of(s.start_num);
    const double each = value_of(s.repeat_each);
    const double after = value_of(s.repeat_after);
    double n = start - 1;
    double c = 0;
    double since = 0;
    for (double r = 1; r <= count; ++r) {
        if (c == 0) {
            n += 1;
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
        if (!out.go_on(count)) {
            return failure(QStringLiteral("Stopped."));
        }
    }
    return {};
}

result<void> write_random(const number_settings& s, number_output& out, std::uint64_t seed) {
    const double count = joins(s) ? join_count : value_of(s.num_count);
    const code_rules rules = code_rules_for(s);
    std::mt19937_64 rng(seed);
    QSet<QString> written;
    for (double r = 1; r <= count; ++r) {
        QString code = get_number(rules, rng);
        if (s.unique) {
            while (written.contains(code)) {
                code = get_number(rules, rng);
            }
            written.insert(code);
        }
        if (out.row(s.num_prefix + code + s.num_suffix)) {
            break;
        }
        if (!out.go_on(count)) {
            return failure(QStringLiteral("Stopped."));
        }
    }
    return {};
}

result<void> write_skip(const number_settings& s, number_output& out) {
    if (s.random_numbers || s.random_alpha) {
        return {};
    }
    const double count = joins(s) ? join_count : value_of(s.num_count);
    const double skip = value_of(s.skip);
    const double after = value_of(s.skip_after);
    double v = value_of(s.start_num) - 1;
    double p = 1;
    double r = 0;
    while (p <= count) {
        r += 1;
        if (r > after) {
            p += skip;
            v += skip;
            r = 1;
            if (p > count) {
                break;
            }
        }
        v += 1;
        if (out.row(number_value(s, v))) {
            break;
        }
        p += 1;
        if (!out.go_on(count)) {
            return failure(QStringLiteral("Stopped."));
        }
    }
    return {};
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
        return number_text(static_cast<double>(in_range(rules.min_num, rules.max_num)), rules.length);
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
    const double after = value_of(s.skip_after);
    if (after > 0) {
        const double skip = value_of(s.skip);
        const double advance = after >= 1 ? std::floor(after) + skip : skip + 1;
        if (!joins(s) && !s.random_numbers && !s.random_alpha && advance <= 0) {
            return QStringLiteral("Skip ") + s.skip + QStringLiteral(" after ") + s.skip_after +
                   QStringLiteral(
                       " never moves the numbering on: the numbers written and skipped must add up "
                       "to at least 1.");
        }
        return {};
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
        return {};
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
        if (random_run && s.unique && joins(s)) {
            const auto rows = join_rows(s, output);
            if (!rows) {
                return failure(rows.message());
            }
            if (const QString refusal = unique_refusal(code_rules_for(s), static_cast<double>(rows.value()));
                !refusal.isEmpty()) {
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
            written = write_random(s, out, seed);
        } else {
            written = write_running(s, out);
        }
        if (!written) {
            return failure(written.message());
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
