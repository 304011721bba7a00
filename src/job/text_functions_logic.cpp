// The condition "if" and the scrambling "spell".
#include "job/text_function_kit.h"

#include <array>

namespace mergix::text_functions {

namespace {

// The operators in the order they are looked for: the first one the condition holds anywhere decides.
constexpr std::array<comparison_operator, 8> if_operators = {{
    {QLatin1StringView("=>"), relation::at_least},
    {QLatin1StringView(">="), relation::at_least},
    {QLatin1StringView("=<"), relation::at_most},
    {QLatin1StringView("<="), relation::at_most},
    {QLatin1StringView("<>"), relation::differ},
    {QLatin1StringView("="), relation::equal},
    {QLatin1StringView(">"), relation::above},
    {QLatin1StringView("<"), relation::below},
}};

// The older form knows two operators, "=" looked for first.
constexpr std::array<comparison_operator, 2> older_if_operators = {{
    {QLatin1StringView("="), relation::equal},
    {QLatin1StringView(">"), relation::above},
}};

// The then- or else-text as written. The sides are the texts before the operator's first occurrence and
// between its first and second, blanks at their ends removed, compared as texts (10 comes before 9). A
// condition without an operator ends the evaluation.
function_value choose(const call_args& a, std::span<const comparison_operator> operators) {
    const QString condition = a.field(1);
    for (const comparison_operator& op : operators) {
        const qsizetype first = condition.indexOf(op.text);
        if (first < 0) {
            continue;
        }
        const qsizetype right_from = first + op.text.size();
        const qsizetype second = condition.indexOf(op.text, right_from);
        const QString left = condition.left(first).trimmed();
        const QString right = condition.mid(right_from, second < 0 ? -1 : second - right_from).trimmed();
        return relation_holds(op.test, text_order(left, right)) ? a.field(2) : a.field(3);
    }
    return std::nullopt;
}

function_value if_fn(const call_args& a, function_context&) {
    return choose(a, if_operators);
}

// Exchanges of neighbouring characters at random places: a draw of the last place takes the last pair.
function_value spell_fn(const call_args& a, function_context& context) {
    QList<uint> points = a.field(1).toUcs4();
    long long count = a.whole(2);
    if (count == 0) {
        count = 1;
    }
    count = bounded(count, max_spell_exchanges, QStringLiteral("spell exchanges"), context);
    const qsizetype n = points.size();
    if (n < 2) {
        return a.field(1);
    }
    std::uniform_int_distribution<qsizetype> place(1, n);
    for (long long pass = 1; pass <= count; ++pass) {
        const qsizetype p = std::min(place(context.generator()), n - 1);
        std::swap(points[p - 1], points[p]);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
}

constexpr std::array<function_entry, 2> family = {{
    {QLatin1StringView("if"), if_fn},
    {QLatin1StringView("spell"), spell_fn},
}};

} // namespace

function_value if_equal_or_greater(const call_args& a, function_context&) {
    return choose(a, older_if_operators);
}

std::span<const function_entry> logic_family() {
    return family;
}

} // namespace mergix::text_functions
