// Totals and counts over one field of all the data records (not the current record's value alone).
#include "job/text_function_kit.h"
#include "job/variable_references.h"

#include <array>

namespace mergix::text_functions {

namespace {

const record_table& records_of(const function_context& c) {
    static const record_table none;
    return c.data ? c.data->rows : none;
}

// The field the name gives (letter case ignored, the first match), from 1; 0 for no field.
qsizetype field_number(const function_context& c, const QString& name) {
    if (!c.data) {
        return 0;
    }
    for (qsizetype i = 0; i < c.data->field_names.size(); ++i) {
        if (c.data->field_names.at(i).compare(name, Qt::CaseInsensitive) == 0) {
            return i + 1;
        }
    }
    return 0;
}

// A record's field as the element texts carry data: literal brackets written "((" and "))".
QString field_value(const record_view& record, qsizetype k) {
    return k < 1 ? QString() : escape_data_brackets(record.value(k - 1));
}

// The records of the range: from the start (1 for a start below 1) to the end, the last record when the
// end is 0 or lies past it.
function_value total_fn(const call_args& a, function_context& c) {
    const record_table& records = records_of(c);
    const qsizetype k = field_number(c, a.field(1));
    const long long last = static_cast<long long>(records.size());
    const long long start = std::max(a.whole(2), 1LL);
    const long long end = a.whole(3) < 1 || a.whole(3) > last ? last : a.whole(3);
    double sum = 0;
    for (long long r = start; r <= end; ++r) {
        sum += read_number(field_value(records[qsizetype(r - 1)], k));
    }
    return number_value(sum);
}

constexpr std::array<comparison_operator, 6> count_operators = {{
    {QLatin1StringView("="), relation::equal},
    {QLatin1StringView("<>"), relation::differ},
    {QLatin1StringView(">"), relation::above},
    {QLatin1StringView("<"), relation::below},
    {QLatin1StringView(">="), relation::at_least},
    {QLatin1StringView("<="), relation::at_most},
}};

// The records whose field passes the comparison; an operator that is not exactly one of the six counts none.
template <bool numbers>
function_value count_fn(const call_args& a, function_context& c) {
    const QString op = a.field(2);
    const auto found = std::find_if(count_operators.begin(), count_operators.end(),
                                    [&](const comparison_operator& o) { return o.text == op; });
    if (found == count_operators.end()) {
        return QStringLiteral("0");
    }
    const qsizetype k = field_number(c, a.field(1));
    const QString value = a.field(3);
    const double number = read_number(value);
    double counter = 0;
    for (const record_view record : records_of(c)) {
        const QString v = field_value(record, k);
        const int order = numbers ? number_order(read_number(v), number) : text_order(v, value);
        if (relation_holds(found->test, order)) {
            ++counter;
        }
    }
    return number_value(counter);
}

// Each distinct value (letter case ignored, first spelling kept) with the records that hold it, in the
// order of first appearance: prefix, value, middle, count, suffix; the entries joined by "|".
function_value count_all_fn(const call_args& a, function_context& c) {
    const qsizetype k = field_number(c, a.field(1));
    QStringList values;
    QHash<QString, qsizetype> index; // folded value -> position in values
    std::vector<long long> counters;
    for (const record_view record : records_of(c)) {
        const QString v = field_value(record, k);
        const QString key = v.toCaseFolded();
        const auto it = index.constFind(key);
        if (it == index.constEnd()) {
            index.insert(key, values.size());
            values.append(v);
            counters.push_back(1);
        } else {
            ++counters[size_t(*it)];
        }
    }
    QStringList entries;
    for (qsizetype i = 0; i < values.size(); ++i) {
        entries.append(a.field(2) + values.at(i) + a.field(3) + QString::number(counters[size_t(i)]) +
                       a.field(4));
    }
    return entries.join(QLatin1Char('|'));
}

constexpr std::array<function_entry, 4> family = {{
    {QLatin1StringView("total"), total_fn},
    {QLatin1StringView("count"), count_fn<false>},
    {QLatin1StringView("count_val"), count_fn<true>},
    {QLatin1StringView("count_all"), count_all_fn},
}};

} // namespace

std::span<const function_entry> data_family() {
    return family;
}

} // namespace mergix::text_functions
