/*
 * Turns the text of a length field into a number or a tidier text, and words the refusal when it
 * holds no usable length.
 */
#include "base/measure_text.h"

#include "base/number_text.h"
#include "base/text_helpers.h"
#include "base/units.h"

#include <cmath>

namespace mergix {

namespace {

bool is_max_or_min(const QString& text) {
    return same_text(text, QStringLiteral("max")) || same_text(text, QStringLiteral("min"));
}

// Larger than any number a length field takes in any unit (points are the largest numbers).
bool past_every_length(double value) {
    // The bound is in points, so this is a coarse test that needs no unit; read_length_text
    // applies the exact limit.
    return !std::isfinite(value) ||
           std::abs(value) > convert_length(max_length_mm, QStringLiteral("mm"), QStringLiteral("pt"));
}

} // namespace

std::optional<QString> measure_typed_text(const QString& text, const QString& unit) {
    // No value means that the text stays as typed. The size test comes before the last two
    // characters are taken as a unit.
    if (is_max_or_min(text) || text.size() < 2 || !is_unit_word(text.right(2))) {
        return std::nullopt;
    }
    // "1e400mm" converted would read 0: it stays as typed.
    if (!std::isfinite(read_number_with_exponent(text.left(text.size() - 2).trimmed()))) {
        return std::nullopt;
    }
    return parse_measure(text, unit);
}

QString measure_leaving_text(const QString& text, zero_form zero) {
    if (is_max_or_min(text)) {
        return text;
    }
    const double value = read_number_with_exponent(text);
    if (past_every_length(value)) {
        return text;
    }
    if (value != 0) {
        return fixed_qtext(value, 2);
    }
    if (zero == zero_form::keep || text.isEmpty()) {
        return text;
    }
    // Negative zero compares equal to 0, so the sign is taken from the text.
    return text.startsWith(QLatin1Char('-')) ? QStringLiteral("-0.00") : QStringLiteral("0.00");
}

length_reading read_length_text(const QString& text, const QString& unit) {
    using kind = length_reading::kind;
    if (text.trimmed().isEmpty()) {
        return {};
    }
    if (!begins_with_digits(text)) {
        return {kind::not_a_number, 0};
    }
    const double value = read_number_with_exponent(text);
    // Finiteness is tested first because a NaN would pass the comparison. The limit is checked in
    // millimetres, so it is the same length in every unit, while the value returned stays in unit.
    if (!std::isfinite(value) ||
        std::abs(convert_length(value, unit, QStringLiteral("mm"))) > max_length_mm) {
        return {kind::out_of_range, 0};
    }
    return {kind::length, value};
}

// An empty result means there is nothing to refuse, which includes a blank field.
QString length_refusal(const QString& field, const QString& text, const QString& unit) {
    switch (read_length_text(text, unit).state) {
    case length_reading::kind::not_a_number:
        return QStringLiteral("%1 \"%2\" is not a number.").arg(field, text);
    case length_reading::kind::out_of_range:
        // One arg call fills all the places at once, so a "%1" typed into the field is not
        // replaced.
        return QStringLiteral("%1 \"%2\" is out of range: a length is at most %3 %4.")
            .arg(field, text, fixed_qtext(convert_length(max_length_mm, QStringLiteral("mm"), unit), 2),
                 unit);
    case length_reading::kind::blank:
    case length_reading::kind::length:
        break;
    }
    return {};
}

} // namespace mergix
