/*
 * Turns a preset name into the texts that the window's fields receive, in order. The name Custom
 * yields built-in millimetre sizes, while another name is looked up in the list and its block read
 * line by line. During that reading a unit line sets the unit for the length lines after it, so
 * the order within a block matters.
 */
#include "impose/ups_presets.h"

#include "base/measure_text.h"
#include "base/number_text.h"
#include "base/text_helpers.h"
#include "base/units.h"

namespace mergix {

std::vector<preset_field> sheet_preset_fields(const preset_list& presets, const QString& name,
                                              const QString& unit) {
    if (same_text(name, QLatin1StringView("Custom"))) {
        const QString mm = QStringLiteral("mm");
        const auto length = [&](const char* key, double value) {
            return preset_field{QLatin1String(key), parse_measure(plain_qtext(value) + mm, unit), value, mm};
        };
        // The two empty texts clear margins left from an earlier choice.
        return {length("sh_wd", 320),
                length("sh_ht", 475),
                length("prt_wd", 310),
                length("prt_ht", 450),
                {QStringLiteral("left_margin"), {}},
                {QStringLiteral("bottom_margin"), {}},
                length("bleed", 0),
                length("bleed_length", 1),
                length("bleed_offset", 1),
                {QStringLiteral("cut_mark_color"), QStringLiteral("Black")}};
    }
    const qsizetype at = presets.names.indexOf(name);
    if (at < 0) {
        return {};
    }
    static const QStringList lengths = {QStringLiteral("sh_wd"),       QStringLiteral("sh_ht"),
                                        QStringLiteral("prt_wd"),      QStringLiteral("prt_ht"),
                                        QStringLiteral("bleed"),       QStringLiteral("bleed_length"),
                                        QStringLiteral("bleed_offset")};
    std::vector<preset_field> fields;
    QString record_unit;
    for (const QString& line : split_lines(presets.blocks.value(at))) {
        // A line reads name:key:value, so A:sh_wd:320 sets the sheet width. Missing parts come
        // back empty, and text after a third colon is dropped.
        const QStringList parts = line.split(QLatin1Char(':'));
        if (!same_text(parts.value(0), name)) {
            continue;
        }
        const QString key = parts.value(1).toLower();
        const QString value = parts.value(2);
        // A length stored in the record's unit, shown in the window's; the field holds it as stored.
        const QString converted = parse_measure(value + record_unit, unit);
        preset_field field{key, converted};
        if (read_length_text(value, is_unit_word(record_unit) ? record_unit : unit).state ==
            length_reading::kind::out_of_range) {
            // Shown and run as stored, for the run to refuse by name, never as the 0 it would convert to.
            field = preset_field{key, value};
        } else if (!value.trimmed().isEmpty() && (record_unit.isEmpty() || is_unit_word(record_unit))) {
            // A blank value or an unknown unit gets no stored number, just the converted text.
            field.length = read_number_with_exponent(value); // as parse_measure reads it
            field.unit = record_unit.isEmpty() ? unit : record_unit.toLower();
        }
        if (key == QLatin1StringView("pref_unit")) {
            // Lengths read before this line have no record unit yet, so their number is taken in
            // the window's unit.
            record_unit = value;
        } else if (lengths.contains(key)) {
            fields.push_back(field);
        } else if (key == QLatin1StringView("left_margin") || key == QLatin1StringView("bottom_margin")) {
            // A blank margin has to stay blank, because a run treats it as not given, which
            // differs from a margin of 0.
            fields.push_back(value.isEmpty() ? preset_field{key, QString()} : field);
        } else if (key == QLatin1StringView("cut_mark_color")) {
            fields.push_back({key, value});
        }
    }
    return fields;
}

} // namespace mergix
