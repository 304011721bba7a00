// What the families of text functions share: the arguments of a call, the function table entries, number
// texts, comparisons and the bounds. Used by the text function files alone.
#pragma once

#include "base/number_text.h"
#include "job/text_functions.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>

namespace mergix::text_functions {

// Whole numbers read from a text stay inside a signed 64-bit value.
inline constexpr long long whole_limit = 9000000000000000000LL;

// The argument text of one call and its "~"-separated fields.
class call_args {
public:
    explicit call_args(const QString& text) : text_(text), fields_(text.split(QLatin1Char('~'))) {}

    const QString& text() const { return text_; }
    const QStringList& fields() const { return fields_; }
    // Field n, counted from 1; the empty text when the call has none.
    QString field(int n) const { return fields_.value(n - 1); }
    double number(int n) const { return read_number(field(n)); }
    // The number of field n cut toward zero.
    long long whole(int n) const { return whole_long(number(n), whole_limit); }

private:
    QString text_;
    QStringList fields_;
};

// A function's value, or none to end the evaluation with the text as it stands.
using function_value = std::optional<QString>;
using text_function = function_value (*)(const call_args&, function_context&);

struct function_entry {
    QLatin1StringView name;
    text_function function;
};

// The families, each in the order of the language's table.
std::span<const function_entry> text_family();   // "date" ... "replace"
std::span<const function_entry> logic_family();  // "if", "spell"
std::span<const function_entry> number_family(); // "sum" ... "max", "format"
std::span<const function_entry> random_family(); // "randomr", "randomn", "randoma"
std::span<const function_entry> data_family();   // "total", "count", "count_val", "count_all"

// The variants of the older forms.
function_value if_equal_or_greater(const call_args& args, function_context& context);
function_value sum_to_digits(const call_args& args, function_context& context);
function_value mul_to_digits(const call_args& args, function_context& context);

// The plain number text the functions write: no exponent, no trailing zeros; "NaN", "INF" and "-INF" for
// the values that are no finite number.
QString number_value(double value);

// `value` rounded to `decimals` decimals, its whole part zero-filled to `whole_digits`; "." follows the
// whole part when `point` is set (with the decimals, if any); "-" before a negative value when `sign` is set.
QString pattern_value(double value, long long whole_digits, long long decimals, bool point, bool sign);

// A count cut to `limit` when above it; the cut is reported as "<what> <count> above <limit>, <limit> used".
long long bounded(long long count, long long limit, const QString& what, const function_context& context);

// How two texts (letter case ignored) or two numbers compare: below 0, 0 or above 0.
int text_order(const QString& a, const QString& b);
int number_order(double a, double b);

// The comparisons of "if" and the counting functions.
enum class relation { equal, differ, above, below, at_least, at_most };
bool relation_holds(relation r, int order);

// An operator as written and the comparison it makes.
struct comparison_operator {
    QLatin1StringView text;
    relation test;
};

} // namespace mergix::text_functions
