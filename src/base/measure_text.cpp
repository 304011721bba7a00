#include "base/measure_text.h"

#include "base/number_text.h"
#include "base/text_helpers.h"
#include "base/units.h"

namespace mergix {

namespace {

bool is_max_or_min(const QString& text) {
    return same_text(text, QStringLiteral("max")) || same_text(text, QStringLiteral("min"));
}

} // namespace

std::optional<QString> measure_typed_text(const QString& text, const QString& unit) {
    if (is_max_or_min(text) || text.size() < 2 || !is_unit_word(text.right(2))) {
        return std::nullopt;
    }
    return parse_measure(text, unit);
}

QString measure_leaving_text(const QString& text, zero_form zero) {
    if (is_max_or_min(text)) {
        return text;
    }
    const double value = read_number_with_exponent(text);
    if (value != 0) {
        return fixed_qtext(value, 2);
    }
    if (zero == zero_form::keep || text.isEmpty()) {
        return text;
    }
    return text.startsWith(QLatin1Char('-')) ? QStringLiteral("-0.00") : QStringLiteral("0.00");
}

} // namespace mergix
