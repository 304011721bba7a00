/*
 * Turns the text cells of an element row into types, points, page coordinates and copy counts.
 * Numbers are read by value_of and then go through points or abs_points, which round by way of a
 * text. A coordinate is first read without a page by read_edge_offset, which tries the centre form
 * before a plain length; the page's extent comes in afterwards, through at(). The part of an X
 * cell after "+" is read separately by the repeat functions, which share repeat_n. Nothing is kept
 * between calls but constant patterns and a caption list built on first use.
 */
#include "generator/writers/writer_cells.h"

#include "base/number_text.h"
#include "base/units.h"
#include "job/element_kinds.h"
#include "job/element_table.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

namespace mergix::generator {

QString field(const QString& text, const QString& separator, int n) {
    // QStringList::at must not get an index outside the list, so both ends are tested: n below 1
    // here, n past the last part at the return. Empty parts count: field 2 of "a,,b" is empty and
    // field 3 is "b".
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
    // An unknown unit gives an empty text, which reads as 0 even for an infinite value.
    return std::isinf(value) && !text.isEmpty() ? value : read_number(text);
}

double abs_points(double value, const QString& unit) {
    const QString text = to_points_abs_text(value, unit);
    return std::isinf(value) && !text.isEmpty() ? std::abs(value) : read_number(text);
}

namespace {

bool length_caption(const QString& caption) {
    static const QStringList lengths = {"X (u)",   "Y (u)",  "Bleed (u)", "Max.Wd", "Kern",    "Width",
                                        "Leading", "Radius", "Max.Ht.",   "Height", "Wd./Ht.", "X-Axis",
                                        "Y-Axis",  "D G,S",  "Side",      "Top",    "Size",    "Dia"};
    return lengths.contains(caption);
}

// `cell` with each number that carries a unit suffix converted into `unit`.
QString suffixes_in_unit(const QString& cell, const QString& unit) {
    static const QRegularExpression suffixed(
        QStringLiteral(R"(([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*(mm|in|cm|pt)(?![A-Za-z]))"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype done = 0;
    QRegularExpressionMatchIterator it = suffixed.globalMatch(cell);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const double value = convert_length(read_number_with_exponent(m.captured(1)), m.captured(2), unit);
        if (!std::isfinite(value)) {
            // `done` stays where it was, so a number left as typed is copied along with the text
            // before the next converted one, or with the tail.
            continue;
        }
        out += QStringView(cell).mid(done, m.capturedStart(0) - done);
        out += plain_qtext_digits(value, 12);
        done = m.capturedEnd(0);
    }
    if (done == 0) {
        return cell;
    }
    return out + cell.mid(done);
}

} // namespace

QStringList cells_in_unit(const QStringList& cells, const QString& unit) {
    const element_kind* kind = find_element_kind(writer_type(cells.value(col_type)));
    if (kind == nullptr) {
        return cells;
    }
    QStringList out = cells;
    // The row and the kind's caption list can each end before col_leading, so both sizes bound the
    // loop.
    for (int col = col_x; col <= col_leading && col < out.size() && col < kind->captions.size(); ++col) {
        if (length_caption(kind->captions[col])) {
            out[col] = suffixes_in_unit(out[col], unit);
        }
    }
    return out;
}

namespace {

const QRegularExpression& centre_form() {
    // The lookahead lets the number end only at the end of the cell or before a "+", which it does
    // not take in: "C5+3,10,0" matches as "C5", while "C5x" does not match.
    static const QRegularExpression form(QStringLiteral(R"(^[cC]\s*(-?(?:\d+\.?\d*|\.\d+))(?=$|\+))"));
    return form;
}

} // namespace

std::optional<double> centre_offset(const QString& cell) {
    if (cell.isEmpty() || (cell[0] != QLatin1Char('C') && cell[0] != QLatin1Char('c'))) {
        return std::nullopt;
    }
    const QRegularExpressionMatch m = centre_form().match(cell);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    return read_number(m.captured(1));
}

QString from_centre(const QString& cell, double extent, const QString& unit) {
    const std::optional<double> offset = centre_offset(cell);
    if (!offset) {
        return cell;
    }
    const QRegularExpressionMatch m = centre_form().match(cell);
    // On 144 points in inches, "C0.5+3,1,0" gives 72 points = 1, plus 0.5, so "1.5", followed by
    // the untouched "+3,1,0".
    return plain_qtext_digits(convert_length(extent / 2, QStringLiteral("pt"), unit) + *offset, 12) +
           cell.mid(m.capturedEnd(0));
}

QString writer_type(const QString& type_cell) {
    return starts_with_text(type_cell, QLatin1String("H_")) ? type_cell.mid(2) : type_cell;
}

edge_offset read_edge_offset(const QString& cell, const QString& unit, bool negative_from_edge) {
    if (cell.isEmpty()) {
        return {};
    }
    if (const std::optional<double> offset = centre_offset(cell)) {
        return {true, false, points(*offset, unit)};
    }
    const double v = points(value_of(cell), unit);
    // In inches "-1" becomes -72 points from the far edge, which is 128 on a page of 200. The sign
    // is looked for in the text as well as in the value, so that "-0" means the far edge itself.
    return {false, cell.startsWith(QLatin1Char('-')) || (negative_from_edge && v < 0), v};
}

double reference_x(const QString& cell, double page_width, const QString& unit, bool negative_from_edge) {
    return read_edge_offset(cell, unit, negative_from_edge).at(page_width);
}

double reference_y(const QString& cell, double page_height, const QString& unit, bool negative_from_edge) {
    return read_edge_offset(cell, unit, negative_from_edge).at(page_height);
}

QString literal_brackets(QString text) {
    // Most texts hold neither pair: looking for one character first costs a fraction of looking for the pair.
    if (text.contains(QLatin1Char('('))) {
        text.replace(QStringLiteral("(("), QStringLiteral("["));
    }
    if (text.contains(QLatin1Char(')'))) {
        text.replace(QStringLiteral("))"), QStringLiteral("]"));
    }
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
    // The clamp works on the double, because converting one outside the range of int is undefined.
    // "x+2.9" gives 2 copies, "x+0" none and "x" one.
    return n ? static_cast<int>(std::clamp(*n, 0.0, double(max_copies))) : 1;
}

bool repeat_count_cut(const QString& x_cell) {
    const std::optional<double> n = repeat_n(x_cell);
    // Tests the count before any clamping; exactly max_copies is not a cut.
    return n && *n > max_copies;
}

repeat_steps parse_repeat(const QString& x_cell, const QString& unit, step_sign sign) {
    const QString rep = field(x_cell, QStringLiteral("+"), 2);
    if (rep.isEmpty()) {
        return {};
    }
    // For "5+3,10,-2", step(2) reads 10 and step(3) reads -2, or 2 when signs are dropped; a
    // missing field gives 0.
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
