// Arithmetic on the numbers of the fields and the fixed-digit number format.
#include "job/text_function_kit.h"

#include <array>
#include <cmath>

namespace mergix::text_functions {

namespace {

// A field without a number adds 0, and an empty list gives 0.
double sum_of(const QStringList& fields) {
    double total = 0;
    for (const QString& f : fields) {
        total = read_number(f) + total;
    }
    return total;
}

// The product starts at 1, which is also the result for an empty list; a field without a number
// counts as 0, so 4~x gives 0.
double product_of(const QStringList& fields) {
    double product = 1;
    for (const QString& f : fields) {
        product = read_number(f) * product;
    }
    return product;
}

function_value sum_fn(const call_args& a, function_context&) {
    return number_value(sum_of(a.fields()));
}

function_value mul_fn(const call_args& a, function_context&) {
    return number_value(product_of(a.fields()));
}

function_value div_fn(const call_args& a, function_context&) {
    // Field 1 is divided by each later field in turn: 12~3~2 gives 2. Floating-point division by 0
    // does not stop the evaluation: 6~0 gives INF and 0~0 gives NaN.
    double quotient = a.number(1);
    for (qsizetype i = 1; i < a.fields().size(); ++i) {
        quotient /= read_number(a.fields().at(i));
    }
    return number_value(quotient);
}

function_value mod_fn(const call_args& a, function_context&) {
    const long long x = a.whole(1);
    const long long y = a.whole(2);
    // Two divisors are kept away from %: 0 has no remainder, and -1 would overflow with the
    // smallest long long, though its remainder is always 0. Otherwise the result takes the sign of
    // the dividend, so -7~3 gives -1.
    return QString::number(y == 0 || y == -1 ? 0 : x % y);
}

function_value abs_fn(const call_args& a, function_context&) {
    return number_value(std::abs(a.number(1)));
}

// The field itself, as written, whose number wins the strict comparison; the earliest among equals.
template <bool largest>
function_value extreme_fn(const call_args& a, function_context&) {
    // An index is kept, not a number, so the field keeps its spelling: the smallest of 10~9.50~9.5
    // is 9.50, since the equal 9.5 does not replace it.
    qsizetype chosen = 0;
    for (qsizetype i = 1; i < a.fields().size(); ++i) {
        const double candidate = read_number(a.fields().at(i));
        const double current = read_number(a.fields().at(chosen));
        if (largest ? candidate > current : current > candidate) {
            chosen = i;
        }
    }
    return a.fields().at(chosen);
}

// The cutting form: the decimals of the plain number text, cut (never rounded) and filled with zeros.
QString cut_value(double v, long long whole_digits, long long decimals, double decimals_asked) {
    // With 2.5, 3 whole digits and 4 decimals, the whole part is 002, the fraction 5 and the fill
    // 3 zeros, giving 002.5000.
    const QString t = number_value(v);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const double h = read_number(dot < 0 ? t : t.left(dot));
    const QString whole = pattern_value(std::abs(h), whole_digits, 0, false, false);
    QString fraction = dot < 0 ? QString() : t.mid(dot + 1);
    // QString::left returns the whole string for a negative count, so negative decimals are raised
    // to 0 first.
    fraction = fraction.left(qsizetype(std::max(decimals, 0LL)));
    const long long fill = whole_long(decimals_asked - double(fraction.size()), max_function_digits);
    if (fill > 0) {
        fraction += QString(qsizetype(fill), QLatin1Char('0'));
    }
    const QString text = decimals_asked == 0 ? whole : whole + QLatin1Char('.') + fraction;
    // The sign comes from v because a whole part of 0 cannot carry it: -0.25 with 1 decimal gives
    // -0.2.
    return v < 0 ? QLatin1Char('-') + text : text;
}

function_value format_fn(const call_args& a, function_context& context) {
    const double v = a.number(1);
    const long long w =
        bounded(a.whole(2), max_function_digits, QStringLiteral("format whole digits"), context);
    const double asked = a.number(3);
    const long long d = bounded(a.whole(3), max_function_digits, QStringLiteral("format decimals"), context);
    const double d0 = std::min(asked, double(max_function_digits));
    // Field 4 chooses between rounding and cutting: 2.678~1~2~r gives 2.68, and without the r it
    // gives 2.67.
    if (a.field(4).compare(QLatin1String("r"), Qt::CaseInsensitive) == 0) {
        return pattern_value(v, w, d, d0 != 0, true);
    }
    return cut_value(v, w, d, d0);
}

constexpr std::array<function_entry, 8> family = {{
    {QLatin1StringView("sum"), sum_fn},
    {QLatin1StringView("mul"), mul_fn},
    {QLatin1StringView("div"), div_fn},
    {QLatin1StringView("mod"), mod_fn},
    {QLatin1StringView("abs"), abs_fn},
    {QLatin1StringView("min"), extreme_fn<false>},
    {QLatin1StringView("max"), extreme_fn<true>},
    {QLatin1StringView("format"), format_fn},
}};

// The older "sum" and "mul": the last field is not a term but the count of whole digits to write.
function_value to_digits(const call_args& a, double value, function_context& context) {
    // Splitting gives at least one field, so back() has one to read. A single field is the count
    // and leaves no terms: @@mul{3} writes the empty product as 001.
    const double digits = read_number(a.fields().back());
    if (digits <= 0) {
        return number_value(value);
    }
    const long long w =
        bounded(whole_long(digits, whole_limit), max_function_digits, QStringLiteral("digit count"), context);
    // The value is rounded to a whole number and written without a minus: @@sum{1.6~2~2} adds up
    // to 3.6 and gives 04.
    return pattern_value(value, w, 0, false, false);
}

} // namespace

function_value sum_to_digits(const call_args& a, function_context& context) {
    return to_digits(a, sum_of(a.fields().mid(0, a.fields().size() - 1)), context);
}

function_value mul_to_digits(const call_args& a, function_context& context) {
    return to_digits(a, product_of(a.fields().mid(0, a.fields().size() - 1)), context);
}

std::span<const function_entry> number_family() {
    return family;
}

} // namespace mergix::text_functions
