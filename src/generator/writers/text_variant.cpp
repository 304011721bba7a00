/*
 * Turns a row's cells into what a text variant draws with: a position, a font, resolved text,
 * single characters and paint. Text is resolved through the writer context first and only then cut
 * into lines or characters. Cutting into characters asks the target, so the font must already be
 * selected there. Paint is parsed and its spot colours checked once at construction; later calls
 * only pass the result on to the target.
 */
#include "generator/writers/text_variant.h"

#include "generator/writers/font_style.h"
#include "generator/writers/writer_cells.h"
#include "job/element_table.h"

#include <algorithm>

namespace mergix::generator {

double anchor(const QString& cell, double extent, const QString& unit, far_edge rule) {
    if (cell.isEmpty()) {
        return extent / 2;
    }
    const double v = points(value_of(cell), unit);
    const bool dash = cell.startsWith(QLatin1Char('-'));
    // The dash is tested on the cell's text because "-0" has no negative value: on an extent of
    // 600, "-0" gives 600 under `dash` but 0 under `sign`. A value of -20 points counted from the
    // far edge gives 580.
    const bool far = rule == far_edge::dash ? dash : rule == far_edge::sign ? v < 0 : dash || v < 0;
    return far ? extent + v : v;
}

font_state element_font(const writer_context& context, double size) {
    const QString cell = context.cell(col_font);
    return {font_cell_name(cell), font_style(font_cell_style(cell)), size};
}

QString running_number(const writer_context& context) {
    return context.resolve_vars(context.variable_start + QStringLiteral("$number") + context.variable_end);
}

QString resolved_text(const writer_context& context) {
    return literal_brackets(context.resolved(context.cell(col_text)));
}

QStringList resolved_lines(const writer_context& context) {
    const QString cell = context.cell(col_text);
    if (cell.isEmpty()) {
        return {running_number(context)};
    }
    // Variables are resolved before the cut, so a "|" inside a variable's value also starts a new
    // line, while one that a text function yields stays within its line.
    QStringList lines = context.resolve_vars(cell).split(QLatin1Char('|'));
    for (QString& line : lines) {
        if (line.contains(QStringLiteral("@@"))) {
            line = context.resolve_vars(context.resolve_functions(line));
        }
        // Comes last so that brackets brought in by variables or functions are converted too.
        line = literal_brackets(line);
    }
    return lines;
}

QChar first_letter(const QString& align) {
    return align.isEmpty() ? QChar() : align.front().toUpper();
}

QChar last_letter(const QString& align) {
    return align.isEmpty() ? QChar() : align.back().toUpper();
}

QStringList characters(draw_target& target, const writer_context& context, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const draw_target::character_steps s =
        target.text_steps(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (!s.separable) {
        // A row measures and draws its lines more than once: it is told once per card.
        thread_local std::pair<int, int> told{-1, -1};
        // Only the latest card and row are remembered, per thread: measuring and then drawing row
        // 5 of card 3 reports once, and the same row on card 4 reports again.
        if (told != std::pair{context.card, context.row_index}) {
            told = {context.card, context.row_index};
            context.problem(QStringLiteral("Not drawn as set: the letters of \"%1\" join, and a %2 row sets "
                                           "its characters one at a time")
                                .arg(text, context.cell(col_type)));
        }
        return {};
    }
    QStringList out;
    out.reserve(static_cast<qsizetype>(s.steps.size()));
    for (const std::string& step : s.steps) {
        out.append(QString::fromStdString(step));
    }
    return out;
}

void write_string(draw_target& target, double x, double y, const QString& text) {
    write_text_at(target, x, y, text);
}

row_random::row_random(const writer_context& context) {
    if (context.random) {
        g_ = context.random;
    } else {
        own_.emplace(std::random_device{}());
        // Points into this object's own member, whereas the run's generator is borrowed and must
        // outlive the row.
        g_ = &*own_;
    }
}

int row_random::in_range(int a, int b) {
    // The distribution requires its lower bound first; (5, -5) draws from -5 to 5.
    return std::uniform_int_distribution<int>(std::min(a, b), std::max(a, b))(*g_);
}

variant_paint::variant_paint(const writer_context& context, const QString& colour_cell_text)
    : c_(context), colour_(parse_colour_cell(colour_cell_text)) {
    // Checked before any paint call, since the draw mode is chosen from the sides left: an
    // unregistered spot fill with a plain stroke gives mode 1, not 2.
    check_spot(colour_.fill, c_);
    check_spot(colour_.stroke, c_);
}

void variant_paint::fixed(draw_target& target) const {
    apply_side(target, c_, colour_.fill, true);
    apply_side(target, c_, colour_.stroke, false);
}

void variant_paint::mode(draw_target& target) const {
    const bool fill = colour_.fill.kind != side_kind::none;
    const bool stroke = colour_.stroke.kind != side_kind::none;
    target.set_text_draw_mode(fill && stroke ? 2 : fill ? 0 : stroke ? 1 : 3);
}

void variant_paint::state(draw_target& target) const {
    target.set_ext_gstate(colour_.state());
    target.set_line_width(colour_.line_width);
}

void variant_paint::all(draw_target& target) const {
    fixed(target);
    mode(target);
    state(target);
}

void variant_paint::random_colours(draw_target& target, std::mt19937_64& random) const {
    // A side that is not "Random" draws nothing from the generator, so it does not shift the
    // numbers that follow.
    if (random_fill()) {
        target.set_fill_color(random_cmyk(random));
    }
    if (random_stroke()) {
        target.set_stroke_color(random_cmyk(random));
    }
}

} // namespace mergix::generator
