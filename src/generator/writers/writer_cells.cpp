#include "generator/writers/writer_cells.h"

#include "base/number_text.h"
#include "base/units.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace mergix::generator {

QString field(const QString& text, const QString& separator, int n) {
    if (n < 1) {
        return {};
    }
    const QStringList parts = text.split(separator);
    return n <= parts.size() ? parts.at(n - 1) : QString();
}

double value_of(const QString& text) {
    return read_number_with_exponent(text);
}

// A number beyond the range stays out of range, so that the drawing call refuses it.
double points(double value, const QString& unit) {
    const QString text = to_points_text(value, unit);
    return std::isinf(value) && !text.isEmpty() ? value : read_number(text);
}

double abs_points(double value, const QString& unit) {
    const QString text = to_points_abs_text(value, unit);
    return std::isinf(value) && !text.isEmpty() ? std::abs(value) : read_number(text);
}

QString writer_type(const QString& type_cell) {
    return starts_with_text(type_cell, QLatin1String("H_")) ? type_cell.mid(2) : type_cell;
}

edge_offset read_edge_offset(const QString& cell, const QString& unit, bool negative_from_edge) {
    if (cell.isEmpty()) {
        return {};
    }
    const double v = points(value_of(cell), unit);
    return {false, cell.startsWith(QLatin1Char('-')) || (negative_from_edge && v < 0), v};
}

double reference_x(const QString& cell, double page_width, const QString& unit, bool negative_from_edge) {
    return read_edge_offset(cell, unit, negative_from_edge).at(page_width);
}

double reference_y(const QString& cell, double page_height, const QString& unit, bool negative_from_edge) {
    return read_edge_offset(cell, unit, negative_from_edge).at(page_height);
}

QString literal_brackets(QString text) {
    text.replace(QStringLiteral("(("), QStringLiteral("["));
    text.replace(QStringLiteral("))"), QStringLiteral("]"));
    return text;
}

namespace {

// The n of the repeat part, truncated; none without a repeat part.
std::optional<double> repeat_n(const QString& x_cell) {
    const QString rep = field(x_cell, QStringLiteral("+"), 2);
    if (rep.isEmpty()) {
        return std::nullopt;
    }
    const double n = value_of(field(rep, QStringLiteral(","), 1));
    return std::isnan(n) ? 0.0 : std::trunc(n);
}

} // namespace

int repeat_count(const QString& x_cell) {
    const std::optional<double> n = repeat_n(x_cell);
    return n ? static_cast<int>(std::clamp(*n, 0.0, double(max_copies))) : 1;
}

bool repeat_count_cut(const QString& x_cell) {
    const std::optional<double> n = repeat_n(x_cell);
    return n && *n > max_copies;
}

repeat_steps parse_repeat(const QString& x_cell, const QString& unit, step_sign sign) {
    const QString rep = field(x_cell, QStringLiteral("+"), 2);
    if (rep.isEmpty()) {
        return {};
    }
    const auto step = [&](int n) {
        const double v = value_of(field(rep, QStringLiteral(","), n));
        return sign == step_sign::kept ? points(v, unit) : abs_points(v, unit);
    };
    repeat_steps steps;
    steps.count = repeat_count(x_cell);
    steps.dx = step(2);
    steps.dy = step(3);
    return steps;
}

} // namespace mergix::generator
