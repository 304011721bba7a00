#include "impose/ups_presets.h"

#include "base/text_helpers.h"
#include "base/units.h"

namespace mergix {

std::vector<preset_field> sheet_preset_fields(const preset_list& presets, const QString& name,
                                              const QString& unit) {
    if (same_text(name, QLatin1StringView("Custom"))) {
        return {{QStringLiteral("sh_wd"), parse_measure(QStringLiteral("320.00mm"), unit)},
                {QStringLiteral("sh_ht"), parse_measure(QStringLiteral("475.00mm"), unit)},
                {QStringLiteral("prt_wd"), parse_measure(QStringLiteral("310.00mm"), unit)},
                {QStringLiteral("prt_ht"), parse_measure(QStringLiteral("450.00mm"), unit)},
                {QStringLiteral("left_margin"), {}},
                {QStringLiteral("bottom_margin"), {}},
                {QStringLiteral("bleed"), QStringLiteral("0.00")},
                {QStringLiteral("bleed_length"), parse_measure(QStringLiteral("1.00mm"), unit)},
                {QStringLiteral("bleed_offset"), parse_measure(QStringLiteral("1.00mm"), unit)},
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
        const QStringList parts = line.split(QLatin1Char(':'));
        if (!same_text(parts.value(0), name)) {
            continue;
        }
        const QString key = parts.value(1).toLower();
        const QString value = parts.value(2);
        // A length stored in the record's unit, shown in the window's.
        const QString converted = parse_measure(value + record_unit, unit);
        if (key == QLatin1StringView("pref_unit")) {
            record_unit = value;
        } else if (lengths.contains(key)) {
            fields.push_back({key, converted});
        } else if (key == QLatin1StringView("left_margin") || key == QLatin1StringView("bottom_margin")) {
            fields.push_back({key, value.isEmpty() ? QString() : converted});
        } else if (key == QLatin1StringView("cut_mark_color")) {
            fields.push_back({key, value});
        }
    }
    return fields;
}

} // namespace mergix
