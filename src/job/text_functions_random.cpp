// Random whole numbers, digit strings and codes of digits and capital letters, each optionally unique among
// the values the unique calls have given since the list was last emptied (once per card).
#include "base/text_helpers.h"
#include "job/text_function_kit.h"

#include <array>
#include <cmath>

namespace mergix::text_functions {

namespace {

// Draws a unique call makes before it looks at every value it could give.
constexpr int unique_attempts = 1000;
// The most values a unique call lists to find the ones still free.
constexpr double max_listed_values = 1000000;

long long in_range(function_context& c, long long low, long long high) {
    return std::uniform_int_distribution<long long>(std::min(low, high), std::max(low, high))(c.generator());
}

double fraction(function_context& c) {
    return std::uniform_real_distribution<double>(0, 1)(c.generator());
}

// The kinds of value: how one is drawn, how many there are and the i-th of them in a fixed order.
struct value_kind {
    virtual ~value_kind() = default;
    virtual QString draw(function_context& c) const = 0;
    virtual double count() const = 0;
    virtual QString nth(long long i) const = 0;
};

struct range_kind : value_kind {
    long long low, high;
    range_kind(long long a, long long b) : low(std::min(a, b)), high(std::max(a, b)) {}
    QString draw(function_context& c) const override { return QString::number(in_range(c, low, high)); }
    double count() const override { return double(high) - double(low) + 1; }
    QString nth(long long i) const override { return QString::number(low + i); }
};

// n characters, each one of `alphabet` ("0"-"9" or digits and "A"-"Z").
struct string_kind : value_kind {
    long long length;
    bool letters;
    string_kind(long long n, bool with_letters) : length(std::max(n, 0LL)), letters(with_letters) {}
    QString draw(function_context& c) const override {
        QString out;
        out.reserve(qsizetype(length));
        for (long long i = 0; i < length; ++i) {
            if (!letters || fraction(c) < 0.5) {
                out += QChar(u'0' + char16_t(in_range(c, 0, 9)));
            } else {
                out += QChar(char16_t(64 + in_range(c, 1, 26)));
            }
        }
        return out;
    }
    double count() const override { return std::pow(letters ? 36.0 : 10.0, double(length)); }
    QString nth(long long i) const override {
        static const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        const long long base = letters ? 36 : 10;
        QString out(qsizetype(length), QLatin1Char('0'));
        for (qsizetype k = out.size() - 1; k >= 0; --k, i /= base) {
            out[k] = alphabet.at(qsizetype(i % base));
        }
        return out;
    }
};

// A value not issued yet, appended to the issued list; the empty text and a problem when none is left.
QString unique_value(const value_kind& kind, const QString& call, function_context& c) {
    QStringList& issued = c.issued_values();
    for (int attempt = 0; attempt < unique_attempts; ++attempt) {
        const QString v = kind.draw(c);
        if (!issued.contains(v)) {
            issued.append(v);
            return v;
        }
    }
    QStringList free;
    if (kind.count() <= max_listed_values) {
        for (long long i = 0; i < static_cast<long long>(kind.count()); ++i) {
            if (QString v = kind.nth(i); !issued.contains(v)) {
                free.append(std::move(v));
            }
        }
    }
    if (free.isEmpty()) {
        c.report(QStringLiteral("no unique value left for @@%1").arg(call));
        return QString();
    }
    const QString v = free.at(qsizetype(in_range(c, 0, free.size() - 1)));
    issued.append(v);
    return v;
}

QString random_value(const value_kind& kind, const QString& mark, const QString& call, function_context& c) {
    return same_text(mark, u"u") ? unique_value(kind, call, c) : kind.draw(c);
}

function_value randomr_fn(const call_args& a, function_context& c) {
    return random_value(range_kind(a.whole(1), a.whole(2)), a.field(3),
                        QStringLiteral("randomr{%1}").arg(a.text()), c);
}

long long length_of(const call_args& a, const char* name, function_context& c) {
    return bounded(a.whole(1), max_random_length, QLatin1String(name) + QStringLiteral(" count"), c);
}

function_value randomn_fn(const call_args& a, function_context& c) {
    return random_value(string_kind(length_of(a, "randomn", c), false), a.field(2),
                        QStringLiteral("randomn{%1}").arg(a.text()), c);
}

function_value randoma_fn(const call_args& a, function_context& c) {
    return random_value(string_kind(length_of(a, "randoma", c), true), a.field(2),
                        QStringLiteral("randoma{%1}").arg(a.text()), c);
}

constexpr std::array<function_entry, 3> family = {{
    {QLatin1StringView("randomr"), randomr_fn},
    {QLatin1StringView("randomn"), randomn_fn},
    {QLatin1StringView("randoma"), randoma_fn},
}};

} // namespace

std::span<const function_entry> random_family() {
    return family;
}

} // namespace mergix::text_functions
