#include "generator/writers/text_writer.h"

#include "generator/writers/font_style.h"
#include "generator/writers/gradient_fill.h"
#include "generator/writers/paint_colour.h"
#include "generator/writers/text_layout.h"
#include "generator/writers/text_markup.h"
#include "generator/writers/text_variant.h"
#include "generator/writers/writer_cells.h"
#include "job/element_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <random>

namespace mergix::generator {

namespace {

enum class text_kind { text, kern, fit };

// The lines of the row being drawn, in a list each thread keeps from row to row, so that a card's rows
// take no allocation for it.
QStringList& kept_lines() {
    thread_local QStringList lines;
    lines.clear();
    return lines;
}

void write_at(draw_target& target, double x, const QString& text) {
    write_text_at(target, x, 0, text);
}

// What a row's cells say, read once per run.
struct text_settings {
    text_kind kind = text_kind::text;
    bool in_words = false;     // the older form's marked-up "Text"
    bool leading_type = false; // "Text", "Text Kern" or "Text Fit": the older form reads their leading alone
    font_state element;
    double size_step = 0;
    leading_cell leading;
    bool width_restarts = false; // the Max.Wd cell starts with "-": each line starts at the element's size
    double max_width = 0;
    double pitch = 0;
    QString align;
    double angle = 0;
    colour_cell colour;
    bool gradient_colour = false; // the colour cell is a gradient
    gradient_spec gradient;
    colour_side gradient_stroke;
    // The reference point, with the cells it was read from (the run moves a repeated row's copies).
    QString x_cell, y_cell;
    edge_offset x, y;
};

text_settings read_settings(const writer_context& c) {
    text_settings s;
    const QString type = writer_type(c.cell(col_type));
    s.kind = same_text(type, QStringLiteral("Text Kern"))  ? text_kind::kern
             : same_text(type, QStringLiteral("Text Fit")) ? text_kind::fit
                                                           : text_kind::text;
    s.in_words = same_text(type, QStringLiteral("In Words"));
    s.leading_type = s.kind != text_kind::text || same_text(type, QStringLiteral("Text"));
    const QString size_cell = c.cell(col_size);
    s.element.size = value_of(field(size_cell, QStringLiteral("+"), 1));
    s.size_step = value_of(field(size_cell, QStringLiteral("+"), 2));
    s.element.family = font_cell_name(c.cell(col_font));
    s.element.style = font_style(font_cell_style(c.cell(col_font)));
    s.leading = parse_leading(c.cell(col_leading), c.unit);
    const QString width_cell = c.cell(col_max_wd);
    s.width_restarts = width_cell.startsWith(QLatin1Char('-'));
    s.max_width = std::abs(points(value_of(width_cell), c.unit));
    s.pitch = abs_points(value_of(width_cell), c.unit);
    s.align = c.cell(col_align).toUpper();
    s.angle = value_of(c.cell(col_angle));
    s.colour = parse_colour_cell(c.cell(col_color));
    s.gradient_colour = s.colour.gradient();
    if (s.gradient_colour) {
        s.gradient = parse_gradient(s.colour.fill_text);
        s.gradient_stroke = parse_side(s.gradient.stroke);
    }
    s.x_cell = c.cell(col_x);
    s.y_cell = c.cell(col_y);
    s.x = read_edge_offset(s.x_cell, c.unit, true);
    s.y = read_edge_offset(s.y_cell, c.unit, true);
    return s;
}

// One row being drawn: its settings, the working values of the line loop, and the lines measured so far.
class text_row {
public:
    // `older`: the older form, measuring with what it gives; null for the current writer.
    text_row(draw_target& target, const writer_context& context, const text_settings& settings,
             const text_measure_state* older)
        : t_(target), c_(context), s_(settings), older_(older != nullptr), element_(settings.element),
          df_(older ? older->defaults : settings.element),
          measure_scale_(older && older->scale > 0 && std::isfinite(older->scale) ? older->scale : 1.0),
          selected_font_(element_), colour_(settings.colour), gradient_stroke_(settings.gradient_stroke) {}

    void draw() {
        read_row();
        if (lines_.isEmpty()) {
            return;
        }
        // On a target that only measures, the words are all that counts (resolving them moves the counters
        // as on the run's): the font is selected and the lines drawn only where they draw random colours.
        if (!t_.draws()) {
            if (!s_.gradient_colour && colour_.fill.kind != side_kind::random &&
                colour_.stroke.kind != side_kind::random) {
                return;
            }
            select(working_);
        }
        y_ = offset(s_.y_cell, s_.y, col_y).at(c_.page_height);
        blanks_ = blank_count(lines_, s_.leading.has_blank_step);
        double lead = older_ && !s_.leading_type ? 0 : s_.leading.leading;
        if (lead < 0) {
            lead = std::abs(lead);
            y_ += static_cast<double>(lines_.size() - 1 - blanks_) * lead;
        }
        if (s_.kind == text_kind::text) {
            fit_before_drawing(lead);
            if (lead == 0) {
                lead = 1.2 * working_;
            }
        }
        lead_ = lead;
        for (const QString& line : std::as_const(lines_)) {
            if (s_.leading.has_blank_step && line.isEmpty()) {
                y_ -= s_.leading.blank_step;
                continue;
            }
            draw_line(line);
            y_ -= lead_;
        }
    }

private:
    // The reference point's coordinate: as read before the first card unless the run moved this copy.
    edge_offset offset(const QString& read_from, const edge_offset& read, int column) const {
        const QString cell = c_.cell(column);
        return cell == read_from ? read : read_edge_offset(cell, c_.unit, true);
    }

    void read_row() {
        working_ = element_.size;
        if (t_.draws()) {
            select(working_);
        }

        const QString text_cell = c_.cell(col_text);
        if (text_cell.isEmpty()) {
            lines_.append(c_.resolve_vars(c_.variable_start + QStringLiteral("$number") + c_.variable_end));
        } else if (const std::optional<QString> known = c_.resolve_known_vars(text_cell); !known) {
            if (!c_.stopped_short()) {
                c_.problem(QStringLiteral("Variable data not found")); // nothing is drawn for the text
            }
        } else {
            QString text = c_.resolve_functions(*known);
            if (!text.isEmpty()) {
                const QString& separator = s_.leading.separator;
                // One look at the characters finds what the steps below would each look for: brackets
                // and line breaks are all below '0'.
                const char16_t one_separator = separator.size() == 1 ? separator.front().unicode() : u'\0';
                constexpr std::uint64_t bracket_bits = (1ULL << '(') | (1ULL << ')');
                constexpr std::uint64_t break_bits = (1ULL << '\n') | (1ULL << '\r');
                std::uint64_t met = 0;
                bool separated = one_separator == u'\0';
                for (const QChar ch : std::as_const(text)) {
                    const char16_t u = ch.unicode();
                    met |= u < 64 ? 1ULL << u : 0;
                    separated = separated || u == one_separator;
                }
                const bool brackets = (met & bracket_bits) != 0;
                const bool breaks = (met & break_bits) != 0;
                if (brackets) {
                    text.replace(QStringLiteral("(("), QStringLiteral("["));
                    text.replace(QStringLiteral("))"), QStringLiteral("]"));
                    separated = true; // the separator may be one of the brackets
                }
                // A field of a data file may hold line breaks (a quoted CSV field over several lines: an
                // address). They end a line like the row's separator; dropped, they would join the words.
                if (breaks) {
                    text.replace(QStringLiteral("\r\n"), separator);
                    text.replace(QLatin1Char('\r'), separator);
                    text.replace(QLatin1Char('\n'), separator);
                    separated = true;
                }
                // Most texts are one line: the text itself, with no copy.
                if (!separated) {
                    lines_.append(text);
                } else if (!text.isEmpty()) {
                    lines_ = text.split(separator);
                }
            }
        }
        if (!lines_.isEmpty() && s_.gradient_colour && !gradient_paints(s_.gradient, c_)) {
            lines_.clear();
        }
        if (!lines_.isEmpty()) {
            check_spot(colour_.fill, c_);
            check_spot(colour_.stroke, c_);
            check_spot(gradient_stroke_, c_);
        }
    }

    // The row's font at `size` on the target, unless this row selected it there last: nothing but the row
    // selects fonts on the target while it draws. A selection that failed fails the same way again, and
    // the target keeps the first failure alone.
    void select(double size) {
        if (selected_ && selected_font_.size == size) {
            return;
        }
        select_font(t_, element_.family, element_.style, size);
        selected_font_.size = size;
        selected_ = true;
    }

    // A text started at `size` with every size times `scale`, measured once in this draw whatever asks.
    const measured_markup& measured(double size, double scale, const QString& text) {
        for (const measure_entry& m : measures_) {
            if (m.size == size && m.scale == scale && m.text == text) {
                return m.line;
            }
        }
        selected_ = false; // measuring selects the fonts of its runs
        return measures_
            .emplace_back(text, size, scale,
                          measure_markup(t_, {element_.family, element_.style, size}, df_, scale, text))
            .line;
    }

    double measure(double size, const QString& text) { return measured(size, measure_scale_, text).width; }

    void fit_before_drawing(double lead) {
        if (s_.max_width <= 0) {
            return;
        }
        if (lines_.size() == 1 && lead > 0) {
            lines_ = wrap_line(lines_.front(), s_.max_width,
                               [this](const QString& text) { return measure(working_, text); });
        } else {
            working_ =
                common_shrink(lines_, s_.max_width, working_,
                              [this](double size, const QString& text) { return measure(size, text); });
        }
    }

    // What a decimal-aligned line shows before its reference point: up to and with its first ".".
    static QString decimal_head(const QString& line) {
        const qsizetype dot = line.indexOf(QLatin1Char('.'));
        return (dot < 0 ? line : line.left(dot)) + QLatin1Char('.');
    }

    // The older form's decimal reference: what stands before the first ".", without it.
    static QString integer_part(const QString& line) {
        const qsizetype dot = line.indexOf(QLatin1Char('.'));
        return dot < 0 ? line : line.left(dot);
    }

    QChar first_align() const { return s_.align.isEmpty() ? QChar() : s_.align.front(); }
    QChar last_align() const { return s_.align.isEmpty() ? QChar() : s_.align.back(); }

    double block_height() const { return static_cast<double>(lines_.size() - 1 - blanks_) * lead_; }

    // Line width by type, measured before the line's frame opens; shrinks a too wide "Text" line.
    double measure_line(const QString& line) {
        switch (s_.kind) {
        case text_kind::kern:
            return s_.pitch *
                   static_cast<double>(std::max<qsizetype>(0, characters(t_, c_, line).size() - 1));
        case text_kind::fit:
            return s_.pitch;
        case text_kind::text:
            break;
        }
        if (s_.size_step != 0) {
            double width = 0;
            for (const QString& ch : characters(t_, c_, line)) {
                width += width_of(t_, ch);
                if (working_ + s_.size_step > 0) {
                    working_ += s_.size_step;
                }
                select(working_);
            }
            working_ = element_.size;
            select(working_);
            return width;
        }
        double width = measure(working_, line);
        if (s_.max_width > 0 && width > s_.max_width) {
            working_ = s_.max_width / width * working_;
            select(working_);
            width = width_of(t_, line);
        }
        return width;
    }

    void draw_line(const QString& line) {
        x_ = offset(s_.x_cell, s_.x, col_x).at(c_.page_width);
        if (s_.width_restarts) {
            working_ = element_.size;
        }
        select(working_);
        const bool whole =
            !s_.gradient_colour && s_.kind == text_kind::text &&
            ((older_ && s_.in_words) || (colour_.fill.kind != side_kind::random &&
                                         colour_.stroke.kind != side_kind::random && s_.size_step == 0));
        // A whole line takes its own measures at the element's size; the older form measures every line
        // here, and a "Text" line's integer part before any shrink.
        double width = 0;
        double head = 0;
        if (older_) {
            if (s_.kind == text_kind::text && s_.size_step == 0) {
                head = measure(working_, integer_part(line));
            }
            width = measure_line(line);
        } else if (!whole) {
            width = measure_line(line);
        }

        t_.save_graphic_state();
        if (s_.gradient_colour) {
            draw_gradient_line(line, width);
        } else if (whole && older_) {
            draw_older_runs(line, width, head);
        } else if (whole) {
            draw_whole_line(line);
        } else {
            draw_per_character(line, width);
        }
        t_.restore_graphic_state();
    }

    void frame() {
        t_.translate(x_, y_);
        if (s_.angle != 0) {
            t_.rotate(s_.angle);
        }
    }

    void shift_horizontal(double width) {
        if (first_align() == QLatin1Char('C')) {
            t_.translate(-width / 2, 0);
        } else if (first_align() == QLatin1Char('R')) {
            t_.translate(-width, 0);
        }
    }

    void shift_vertical() {
        if (last_align() == QLatin1Char('C')) {
            t_.translate(0, block_height() / 2);
        } else if (last_align() == QLatin1Char('B')) {
            t_.translate(0, block_height());
        }
    }

    void set_paint() {
        const bool fill = colour_.fill.kind != side_kind::none;
        const bool stroke = colour_.stroke.kind != side_kind::none;
        // Unpainted on both sides: invisible rather than painted in whatever the page holds.
        t_.set_text_draw_mode(fill && stroke ? 2 : fill ? 0 : stroke ? 1 : 3);
        t_.set_ext_gstate(colour_.state());
        t_.set_line_width(colour_.line_width);
    }

    void set_colours() {
        apply_side(t_, c_, colour_.fill, true);
        apply_side(t_, c_, colour_.stroke, false);
    }

    void draw_whole_line(const QString& line) {
        set_colours();
        frame();
        working_ = element_.size;
        double scale = 1.0;
        const bool placed_by_width =
            s_.max_width > 0 || first_align() == QLatin1Char('C') || first_align() == QLatin1Char('R');
        // A line of one run drawn from its reference point needs no width, nor cutting into pieces: most
        // lines of a job.
        if (!placed_by_width && single_run(line)) {
            if (first_align() == QLatin1Char('D')) {
                t_.translate(-measured(element_.size, scale, decimal_head(line)).width, 0);
            }
            shift_vertical();
            set_paint();
            select(element_.size);
            write_text_at(t_, 0, 0, line);
            return;
        }
        // The pieces of a line, in memory kept from line to line.
        thread_local measured_markup split;
        split_markup(split, element_, element_, scale, line);
        const auto runs = std::count_if(split.pieces.begin(), split.pieces.end(), [](const markup_piece& p) {
            return p.what == markup_piece::kind::run;
        });
        if (!placed_by_width && runs <= 1) {
            if (first_align() == QLatin1Char('D')) {
                t_.translate(-measured(element_.size, scale, decimal_head(line)).width, 0);
            }
            shift_vertical();
            set_paint();
            draw_runs(split);
            return;
        }
        const measured_markup* measures = &measured(element_.size, scale, line);
        if (s_.max_width > 0 && measures->width > s_.max_width) {
            scale = s_.max_width / measures->width;
            measures = &measured(element_.size, scale, line);
        }
        if (first_align() == QLatin1Char('D')) {
            t_.translate(-measured(element_.size, scale, decimal_head(line)).width, 0);
        } else {
            shift_horizontal(measures->width);
        }
        shift_vertical();
        set_paint();
        draw_runs(*measures);
    }

    // The fill of a "$ccS-<name>" code: that spot colour, or a problem line when it is not registered.
    spot_filler spot_fill() const {
        return [this](const QString& name) { apply_side(t_, c_, {side_kind::spot, name, {}}, true); };
    }

    // A measured line from the pen position 0, its first run in the font the row selected last when it is
    // that one.
    void draw_runs(const measured_markup& line) {
        draw_measured(
            t_, line, [this] { apply_side(t_, c_, colour_.fill, true); }, {},
            selected_ ? &selected_font_ : nullptr, spot_fill());
        selected_ = false;
    }

    // The older form's marked-up line: from the font its measuring left, placed by the widths measured
    // there, sizes as the codes give them, "$df" back to that font; the size the codes end in stays.
    void draw_older_runs(const QString& line, double width, double head) {
        set_colours();
        frame();
        if (first_align() == QLatin1Char('D')) {
            t_.translate(-head, 0);
        } else {
            shift_horizontal(width);
        }
        shift_vertical();
        set_paint();
        const font_state prepared{element_.family, element_.style, working_};
        const measured_markup runs = measure_markup(t_, prepared, prepared, 1.0, line, true);
        working_ = draw_measured(
                       t_, runs, [this] { apply_side(t_, c_, colour_.fill, true); }, {}, nullptr, spot_fill())
                       .size;
        selected_ = false;
    }

    void draw_per_character(const QString& line, double width) {
        frame();
        shift_horizontal(width);
        shift_vertical();
        set_colours();
        set_paint();
        std::mt19937_64 own(std::random_device{}());
        std::mt19937_64& random = c_.random ? *c_.random : own;
        select(working_);
        write_characters(line, [&] {
            if (colour_.fill.kind == side_kind::random) {
                t_.set_fill_color(random_cmyk(random));
            }
            if (colour_.stroke.kind == side_kind::random) {
                t_.set_stroke_color(random_cmyk(random));
            }
        });
    }

    void draw_gradient_line(const QString& line, double width) {
        // The glyphs are the clip of the shading: a line without any would leave it painting whatever the
        // page's clip leaves open.
        if (std::all_of(line.begin(), line.end(), [](QChar ch) { return ch.isSpace(); })) {
            return;
        }
        const gradient_spec& spec = s_.gradient;
        select(working_);
        const double descent = t_.descent_depth();
        frame();
        shift_horizontal(width);
        set_gradient_text(t_, c_, gradient_stroke_, spec);
        const std::vector<pdf::Shading> shadings =
            create_shadings(t_, gradient_segments(spec, width, working_, descent));
        write_characters(line, [] {});
        for (const pdf::Shading shading : shadings) {
            t_.apply_shading(shading);
        }
    }

    // Writes the line one character at a time by the rule of its type, from pen position 0.
    template <typename before_each>
    void write_characters(const QString& line, before_each&& before) {
        const QStringList chars = characters(t_, c_, line);
        // "Text Fit" spreads the steps it draws over its width: their own widths, not the line's.
        double ink = 0;
        if (s_.kind == text_kind::fit) {
            for (const QString& ch : chars) {
                ink += width_of(t_, ch);
            }
        }
        const double gap = s_.kind == text_kind::fit && chars.size() > 1
                               ? (s_.pitch - ink) / static_cast<double>(chars.size() - 1)
                               : 0;
        double pen = 0;
        for (const QString& ch : chars) {
            before();
            if (s_.kind == text_kind::text && s_.size_step != 0) {
                select(working_);
            }
            const double w = width_of(t_, ch);
            switch (s_.kind) {
            case text_kind::kern: {
                const QChar place = last_align();
                if (place == QLatin1Char('L')) {
                    write_at(t_, pen, ch);
                } else if (place == QLatin1Char('C')) {
                    write_at(t_, pen - w / 2, ch);
                } else if (place == QLatin1Char('R')) {
                    write_at(t_, pen - w, ch);
                }
                pen += s_.pitch;
                break;
            }
            case text_kind::fit:
                write_at(t_, pen, ch);
                pen += w + gap;
                break;
            case text_kind::text:
                write_at(t_, pen, ch);
                pen += w;
                if (s_.size_step != 0 && working_ + s_.size_step > 0) {
                    working_ += s_.size_step;
                }
                break;
            }
        }
    }

    struct measure_entry {
        QString text;
        double size = 0;
        double scale = 1;
        measured_markup line;
    };

    draw_target& t_;
    const writer_context& c_;
    const text_settings& s_;
    const bool older_;
    font_state element_;
    const font_state df_;        // what "$df" in a measured text returns to
    const double measure_scale_; // what every measured size is multiplied by
    double working_ = 0;
    font_state selected_font_; // the element's font at the size this row selected last, while `selected_`
    bool selected_ = false;
    QStringList& lines_ = kept_lines();
    colour_cell colour_; // the settings' colours, a spot colour the page lacks turned off
    colour_side gradient_stroke_;
    double x_ = 0;
    double y_ = 0;
    double lead_ = 0;
    int blanks_ = 0;
    // Stable entries: a measure found stays valid as others join. A list, since most rows measure nothing
    // and an empty list, unlike a deque, takes no memory.
    std::list<measure_entry> measures_;
};

} // namespace

std::any prepare_text(const writer_context& context) {
    return read_settings(context);
}

namespace {

void draw_text_row(draw_target& target, const writer_context& context, const text_measure_state* older) {
    if (const text_settings* prepared = std::any_cast<text_settings>(&context.prepared)) {
        text_row(target, context, *prepared, older).draw();
        return;
    }
    const text_settings settings = read_settings(context);
    text_row(target, context, settings, older).draw();
}

} // namespace

void write_var_text(draw_target& target, const writer_context& context) {
    draw_text_row(target, context, nullptr);
}

void write_var_text1(draw_target& target, const writer_context& context, const text_measure_state& left) {
    draw_text_row(target, context, &left);
}

} // namespace mergix::generator
