#include "designer/spot_colors.h"

#include "app/number_text.h"

#include <QFile>
#include <QTextStream>

namespace mergix {

spot_color parse_spot_line(const QString& line) {
    spot_color color;
    color.name = line.section(QLatin1Char('|'), 0, 0);
    const QString rest = line.section(QLatin1Char('|'), 1, 1);
    color.is_spot = rest.section(QLatin1Char('-'), 0, 0) != QStringLiteral("0");
    const QStringList values = rest.section(QLatin1Char('-'), 1, 1)
                                   .replace(QLatin1Char(' '), QLatin1Char(','))
                                   .split(QLatin1Char(','));
    double* targets[] = {&color.c, &color.m, &color.y, &color.k};
    for (int i = 0; i < 4; ++i) {
        *targets[i] = i < values.size() ? read_number(values[i]) : 0;
    }
    return color;
}

std::vector<spot_color> read_spot_colors(const QString& path) {
    std::vector<spot_color> colors;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return colors;
    }
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        colors.push_back(parse_spot_line(in.readLine()));
    }
    return colors;
}

QString tint_function(const std::vector<double>& values) {
    const int n = static_cast<int>(values.size() / 4);
    QString text = QStringLiteral("{");
    for (int p = 0; p < 4; ++p) {
        const int k = n - 1 + p;
        for (int j = 0; j < n; ++j) {
            const double v = values[4 * j + p];
            if (v == 0) {
                text += QStringLiteral("0 ");
            } else if (v == 1) {
                text += QString::number(k) + QStringLiteral(" index ");
            } else {
                text +=
                    QString::number(k) + QStringLiteral(" index ") + plain_qtext(v) + QStringLiteral(" mul ");
            }
        }
        for (int a = 0; a < n - 1; ++a) {
            text += QStringLiteral("add ");
        }
    }
    text += QString::number(n + 4) + QStringLiteral(" 4 roll");
    for (int j = 0; j < n; ++j) {
        text += QStringLiteral(" pop");
    }
    return text + QStringLiteral("}");
}

int cmyk_component(double fraction) {
    return static_cast<int>(fraction * 255);
}

void spot_registry::begin_document() {
    handles_.clear();
}

QStringList spot_registry::register_colors(const std::vector<spot_color>& colors,
                                           const spot_space_maker& make) {
    QStringList refused;
    for (const spot_color& color : colors) {
        if (!color.is_spot || handles_.count(color.name) != 0) {
            continue;
        }
        const int h = make(color, tint_function({color.c, color.m, color.y, color.k}));
        if (h < 0) {
            refused << color.name;
            continue;
        }
        handles_.emplace(color.name, h);
    }
    return refused;
}

std::optional<int> spot_registry::handle(const QString& name) const {
    const auto it = handles_.find(name);
    if (it == handles_.end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace mergix
