/*
 * Converts CMYK colours between percentages, the blank-separated string of fractions and screen
 * colours. The string is written part by part by cmyk_part and read back through
 * cmyk_fractions_of, on which cmyk_percents_of builds. The conversions do not check ranges;
 * cmyk_in_range is a separate test.
 */
#include "base/color_text.h"

#include "base/number_text.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace mergix {

// The sign is dropped, and for a fraction the character before the point is cut: 35 becomes
// "0.35", then ".35". This relies on percentages of at most 100, where that character is "0".
QString cmyk_part(double percent) {
    const QString t = fixed_qtext(std::abs(percent / 100), 2);
    const double v = read_number(t);
    if (v == 1 || v == 0) {
        return t.left(1);
    }
    return t.mid(1);
}

QString cmyk_text(const cmyk_percents& p) {
    QStringList parts;
    for (double v : p) {
        parts << cmyk_part(v);
    }
    return parts.join(QLatin1Char(' '));
}

std::array<double, 4> cmyk_fractions_of(const QString& colour) {
    // Empty fields are kept, so a doubled blank shifts the inks: "1  0 0 .5" reads as 1, 0, 0, 0.
    const QStringList fields = colour.split(QLatin1Char(' '));
    std::array<double, 4> v{};
    for (int i = 0; i < 4; ++i) {
        v[i] = read_number(fields.value(i));
    }
    return v;
}

cmyk_percents cmyk_percents_of(const QString& colour) {
    cmyk_percents p = cmyk_fractions_of(colour);
    for (double& v : p) {
        v *= 100;
    }
    return p;
}

QString percent_text(double fraction) {
    // Seven digits hide binary noise: .29 * 100 is slightly under 29 as a double.
    return plain_qtext_digits(fraction * 100, 7);
}

bool cmyk_in_range(const cmyk_percents& p) {
    return std::all_of(p.begin(), p.end(), [](double v) { return v >= 0 && v <= 100; });
}

QString cmyk_range_message() {
    return QStringLiteral("Color values must be between 0 and 100.");
}

bool needs_black_question(const cmyk_percents& p) {
    return (p[0] != 0 || p[1] != 0 || p[2] != 0) && p[3] == 100;
}

QString black_question() {
    return QStringLiteral("Black is 100%. Ok to proceed ?");
}

QColor cmyk_preview(const cmyk_percents& p) {
    auto whole = [](double v) { return static_cast<long long>(std::trunc(v)); };
    auto channel = [&](double ink) {
        const long long sum = whole(ink) + whole(p[3]);
        // Cyan 35.7 with black 10.9 gives 35 + 10 = 45, then 255 - 115 = 140.
        const double v = 255 - std::round(2.55 * static_cast<double>(sum));
        return static_cast<int>(std::clamp(v, 0.0, 255.0));
    };
    return QColor(channel(p[0]), channel(p[1]), channel(p[2]));
}

std::array<int, 4> cmyk_of_picked(const QColor& colour) {
    const double r = colour.red() / 255.0;
    const double g = colour.green() / 255.0;
    const double b = colour.blue() / 255.0;
    const double k = 1 - std::max({r, g, b});
    auto ink = [&](double v) {
        // Pure black would divide by zero, so its inks are set to 0.
        return k >= 1 ? 0 : static_cast<int>(std::floor(100 * ((1 - v - k) / (1 - k))));
    };
    return {ink(r), ink(g), ink(b), static_cast<int>(std::floor(100 * k))};
}

} // namespace mergix
