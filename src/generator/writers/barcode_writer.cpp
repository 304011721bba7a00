#include "generator/writers/barcode_writer.h"

#include "generator/writers/barcode_encoder.h"
#include "generator/writers/font_style.h"
#include "generator/writers/paint_colour.h"
#include "generator/writers/text_markup.h"
#include "generator/writers/writer_cells.h"
#include "job/element_table.h"

#include <QRegularExpression>
#include <array>
#include <cmath>
#include <optional>
#include <zint.h>

namespace mergix::generator {

namespace {

enum class barcode_group { linear, ean_upc, two_d };

barcode_group group_of(int symbology) {
    switch (symbology) {
    case BARCODE_EANX:
    case BARCODE_UPCA:
        return barcode_group::ean_upc;
    case BARCODE_QRCODE:
    case BARCODE_DATAMATRIX:
    case BARCODE_PDF417:
        return barcode_group::two_d;
    default:
        return barcode_group::linear;
    }
}

void write_at(draw_target& target, double x, double y, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    target.write_text(x, y, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

// Where the copies of a symbol stand, from the X and Y cells as resolved for the record.
struct barcode_place {
    double x = 0;
    double y = 0;
    repeat_steps steps;
};

barcode_place read_place(const writer_context& c, const QString& x_text, const QString& y_text) {
    return {reference_x(field(x_text, QStringLiteral("+"), 1), c.page_width, c.unit, true),
            reference_y(y_text, c.page_height, c.unit, true),
            parse_repeat(x_text, c.unit, step_sign::dropped)};
}

// What a row's cells say, read once per run; the data and, when they refer to anything, the X and Y
// cells are resolved for each record.
struct barcode_settings {
    int option1 = 0;
    int option3 = 0;
    colour_cell colour;
    double angle = 0;
    double width = 0;        // points
    double height = 0;       // points, of the Height cell
    bool own_height = false; // PDF 417, and Data Matrix of Height 0: the symbol's own proportion
    QChar first, second;     // the Align cell's letters, upper case
    double text_size = 0;
    double margin = 0; // points
    double gap = 0;    // points
    QString font;
    // The X and Y cells refer to nothing and repeat nothing: x, y and steps hold for every record. A card
    // row with copies is drawn with the run's moved cells.
    bool fixed_place = false;
    edge_offset x, y; // the fixed place, measured on any page
    repeat_steps steps;
};

barcode_settings read_settings(const writer_context& c, int symbology) {
    barcode_settings s;
    const QString option_cell = c.cell(col_leading);
    const double option = value_of(option_cell);
    if (symbology == BARCODE_DATAMATRIX && option != 0) {
        s.option3 = DM_SQUARE;
    }
    if (symbology == BARCODE_QRCODE && option >= 1 && option <= 4) {
        s.option1 = static_cast<int>(std::trunc(value_of(field(option_cell, QStringLiteral(","), 1))));
    }
    colour_defaults defaults;
    defaults.fill = QStringLiteral("None");
    defaults.stroke = QStringLiteral("0 0 0 1");
    s.colour = parse_colour_cell(c.cell(col_color), defaults);
    s.angle = value_of(c.cell(col_angle));
    s.width = points(value_of(c.cell(col_max_wd)), c.unit);
    s.height = points(option, c.unit);
    s.own_height = symbology == BARCODE_PDF417 || (symbology == BARCODE_DATAMATRIX && option == 0);
    const QString align = c.cell(col_align).toUpper();
    s.first = align.size() > 0 ? align.at(0) : QChar();
    s.second = align.size() > 1 ? align.at(1) : QChar();
    const QString sbg = c.cell(col_size);
    s.text_size = value_of(field(sbg, QStringLiteral(","), 1));
    s.margin = points(value_of(field(sbg, QStringLiteral(","), 2)), c.unit);
    s.gap = points(value_of(field(sbg, QStringLiteral(","), 3)), c.unit);
    s.font = font_cell_name(c.cell(col_font));
    const QString x_cell = c.cell(col_x), y_cell = c.cell(col_y);
    s.fixed_place =
        c.resolves_to_itself(x_cell) && c.resolves_to_itself(y_cell) && !x_cell.contains(QLatin1Char('+'));
    if (s.fixed_place) {
        s.x = read_edge_offset(field(x_cell, QStringLiteral("+"), 1), c.unit, true);
        s.y = read_edge_offset(y_cell, c.unit, true);
        s.steps = parse_repeat(x_cell, c.unit, step_sign::dropped);
    }
    return s;
}

// Why data of the row's symbology would print another symbol than the one asked for, or none a reader
// reads; empty when the encoder may judge it. Zint would take EAN 13 data of 7 digits for an EAN-8, of 2 or
// 5 for an add-on alone, pad a short UPC A with zeros, fold small letters of Code 39 into capitals and put
// Code 128 data beyond ISO 8859-1 into the bars as its UTF-8 bytes.
QString data_refusal(int symbology, const QString& data) {
    const auto quoted = [](const QString& text) {
        return QLatin1Char('"') + (text.size() > 40 ? text.left(40) + QStringLiteral("...") : text) +
               QLatin1Char('"');
    };
    switch (symbology) {
    case BARCODE_CODE128:
        for (const QChar ch : data) {
            if (ch.unicode() > 0xFF) {
                return QStringLiteral("Code 128 cannot carry \"%1\": it holds the characters of ISO 8859-1 "
                                      "alone. No bar code drawn")
                    .arg(ch.isSurrogate() ? data.mid(data.indexOf(ch), 2) : QString(ch));
            }
        }
        return {};
    case BARCODE_CODE39:
        for (const QChar ch : data) {
            if (ch.isLower()) {
                return QStringLiteral("Code 39 has no small letters: %1 would read %2. No bar code drawn")
                    .arg(quoted(data), quoted(data.toUpper()));
            }
        }
        return {};
    case BARCODE_EANX:
    case BARCODE_UPCA: {
        static const QRegularExpression digits(QStringLiteral(R"(^(\d+)(?:\+(\d*))?$)"));
        const QRegularExpressionMatch m = digits.match(data);
        if (!m.hasMatch()) {
            return {}; // letters and the like: the encoder's own message
        }
        const bool ean = symbology == BARCODE_EANX;
        const qsizetype main = m.captured(1).size();
        const qsizetype shortest = ean ? 12 : 11;
        if (main != shortest && main != shortest + 1) {
            return QStringLiteral("%1 data %2 has %3 digits: it takes %4, or %5 with its check digit. No bar "
                                  "code drawn")
                .arg(ean ? QStringLiteral("EAN 13") : QStringLiteral("UPC A"), quoted(data))
                .arg(main)
                .arg(shortest)
                .arg(shortest + 1);
        }
        if (m.hasCaptured(2) && m.captured(2).size() != 2 && m.captured(2).size() != 5) {
            return QStringLiteral("The add-on of %1 has %2 digits: it takes 2 or 5. No bar code drawn")
                .arg(quoted(data))
                .arg(m.captured(2).size());
        }
        return {};
    }
    default:
        return {};
    }
}

class barcode_element {
public:
    barcode_element(draw_target& target, const writer_context& context, int symbology,
                    const barcode_settings& settings)
        : t_(target), c_(context), symbology_(symbology), group_(group_of(symbology)), s_(settings) {}

    void draw() {
        const std::optional<QString> known = c_.resolve_known_vars(c_.cell(col_text));
        if (!known) {
            if (!c_.stopped_short()) {
                c_.problem(QStringLiteral("Variable data not found")); // a symbol of the rest would mislead
            }
            return;
        }
        data_ = *known;
        if ((symbology_ == BARCODE_QRCODE || symbology_ == BARCODE_DATAMATRIX) &&
            data_.contains(QLatin1Char('|'))) {
            data_.replace(QLatin1Char('|'), QLatin1Char('\n'));
        }
        data_ = literal_brackets(c_.resolve_functions(data_));
        // A symbol without a width is none; data the symbology cannot carry as written is another symbol.
        if (s_.width == 0) {
            c_.problem(QStringLiteral("The bar code has no Width. No bar code drawn"));
            return;
        }
        // Bars take the Height cell; QR Code, PDF 417 and Data Matrix of Height 0 keep their own shape.
        if (s_.height == 0 && !s_.own_height && symbology_ != BARCODE_QRCODE) {
            c_.problem(QStringLiteral("The bar code has no Height. No bar code drawn"));
            return;
        }
        if (const QString why = data_refusal(symbology_, data_); !why.isEmpty()) {
            c_.problem(why);
            return;
        }

        const barcode_key key{symbology_, data_, s_.option1, s_.option3};
        symbol_ = c_.barcodes ? c_.barcodes->symbol(c_.card, key) : &encode_symbol(key);
        if (!symbol_) {
            return; // a pass that looks ahead at the data only
        }
        if (symbol_->error() > 0) {
            c_.problem(symbol_->error_text());
            return;
        }

        const barcode_place place =
            s_.fixed_place ? barcode_place{s_.x.at(c_.page_width), s_.y.at(c_.page_height), s_.steps}
                           : read_place(c_, c_.resolved(c_.cell(col_x)), c_.resolved(c_.cell(col_y)));
        const double x = place.x, y = place.y;
        const repeat_steps& steps = place.steps;
        colour_ = s_.colour;
        if (colour_.stroke.kind == side_kind::spot) {
            check_spot(colour_.stroke, c_);
            if (colour_.stroke.kind == side_kind::none) {
                return; // bars in another colour than the job's would be worse than none
            }
        }
        for (int k = 0; k < steps.count; ++k) {
            draw_copy(x + k * steps.dx, y + k * steps.dy);
        }
    }

private:
    void set_bar_colour() {
        if (colour_.stroke.kind == side_kind::process || colour_.stroke.kind == side_kind::spot) {
            apply_side(t_, c_, colour_.stroke, true);
        } else {
            t_.set_fill_color(cmyk{});
        }
    }

    void draw_copy(double px, double py) {
        t_.save_graphic_state();
        if (s_.angle != 0) {
            t_.translate(px, py);
            t_.rotate(s_.angle);
            px = 0;
            py = 0;
        }
        const double w = s_.width;
        double h = s_.height;
        if (s_.own_height) {
            h = symbol_->modules.width > 0 ? symbol_->modules.height * (w / symbol_->modules.width) : 0;
        } else if (symbology_ == BARCODE_QRCODE) {
            h = w;
        }

        const QChar first = s_.first;
        const QChar second = s_.second;
        double x = px;
        double y = py;
        if (first == QLatin1Char('C')) {
            x -= w / 2;
        } else if (first == QLatin1Char('R')) {
            x -= w;
        }
        if (group_ == barcode_group::ean_upc) {
            if (second == QLatin1Char('B')) {
                y += h;
            } else if (second == QLatin1Char('C')) {
                y += h / 2;
            }
        } else if (second == QLatin1Char('C')) {
            y -= h / 2;
        } else if (second == QLatin1Char('T')) {
            y -= h;
        }

        const double text_size = s_.text_size;
        const double margin = s_.margin;
        const double gap = s_.gap;

        if (colour_.fill.kind != side_kind::none) {
            // The box takes process colours only: a spot name or "Random" there reads as 0 0 0 0.
            t_.set_fill_color(colour_.fill.kind == side_kind::process ? colour_.fill.values : cmyk{});
            const double y0 = group_ == barcode_group::ean_upc ? y - h : y;
            t_.rectangle(x - margin, y0 - margin, w + 2 * margin, h + 2 * margin, pdf::fill_mode::fill);
        }
        t_.set_ext_gstate(colour_.state());

        const double y_scale = group_ == barcode_group::ean_upc ? draw_vector_bars(x, y, w, h) : 1;
        if (group_ != barcode_group::ean_upc) {
            draw_module_bars(x, y, w, h);
        }
        draw_text(x, y, w, margin, gap, text_size, y_scale);
        t_.restore_graphic_state();
    }

    // The dark modules as one path in module units: a 2-D symbol w wide and h high with its top at y + h
    // and square modules; a linear one from its first bar to its last w wide, its bars from y up to y + h.
    void draw_module_bars(double x, double y, double w, double h) {
        const barcode_modules& m = symbol_->modules;
        if (m.dark.empty()) {
            return;
        }
        pdf::Matrix to_page;
        if (group_ == barcode_group::two_d) {
            const double s = m.width > 0 ? w / m.width : 0;
            to_page = {s, 0, 0, -s, x, y + h};
        } else {
            const int span = m.last_dark - m.first_dark;
            const double sx = span > 0 ? w / span : 0;
            to_page = {sx, 0, 0, m.height > 0 ? h / m.height : 0, x - m.first_dark * sx, y};
        }
        set_bar_colour();
        if (to_page.a != 0 && to_page.d != 0) {
            t_.fill_rects(to_page, m.dark);
        }
    }

    // EAN and UPC bars from zint's vector output, the guard bars reaching below the others; the scale of
    // the bars' height. An add-on's bars stand right of the main symbol's, their tops lower by the space its
    // digits take above them: the element's height is that of a normal bar of the main symbol, and the
    // add-on hangs from the same top, lowered by its offset, so that it ends with the guard bars.
    double draw_vector_bars(double x, double y, double w, double h) {
        const std::vector<vector_rect>& r = symbol_->encoded.vector.rects;
        main_width_ = w;
        addon_ = {};
        if (r.empty()) {
            return 1;
        }
        std::size_t main_end = 0;
        while (main_end < r.size() && r[main_end].y == r.front().y) {
            ++main_end;
        }
        const double span = r.back().x + r.back().width - r.front().x;
        const double x_scale = span > 0 ? w / span : 0;
        const float reference = main_end >= 3 ? r[main_end - 3].height : r[main_end - 1].height;
        const double y_scale = reference > 0 ? h / reference : 0;
        set_bar_colour();
        for (std::size_t i = 0; i < r.size(); ++i) {
            const vector_rect& rect = r[i];
            const double xi = x + static_cast<double>(rect.x - r.front().x) * x_scale;
            const double top = i < main_end ? y + rect.y * x_scale : y - (rect.y - r.front().y) * y_scale;
            t_.rectangle(xi, top, rect.width * x_scale, -rect.height * y_scale, pdf::fill_mode::fill);
        }
        if (main_end < r.size()) {
            const vector_rect& last = r[main_end - 1];
            main_width_ = static_cast<double>(last.x + last.width - r.front().x) * x_scale;
            addon_.present = true;
            addon_.main_bars = main_end;
            addon_.left = x + static_cast<double>(r[main_end].x - r.front().x) * x_scale;
            addon_.right = x + w;
            addon_.top = y - (r[main_end].y - r.front().y) * y_scale;
        }
        return y_scale;
    }

    void draw_text(double x, double y, double w, double margin, double gap, double size, double y_scale) {
        if (group_ == barcode_group::ean_upc) {
            draw_ean_upc_text(x, y, size, y_scale);
            return;
        }
        QString text;
        if (group_ == barcode_group::two_d) {
            text = data_;
        } else {
            text = symbol_->modules.text;
            if (symbology_ == BARCODE_CODE39) {
                text.remove(QLatin1Char('*'));
            }
        }
        if (text.isEmpty() || size <= 0) {
            return;
        }
        set_bar_colour();
        select_font(t_, s_.font, style_normal, size);
        write_at(t_, x + w / 2 - width_of(t_, text) / 2, y - margin - gap - t_.ascent(), text);
    }

    // The digits of EAN and UPC symbols half the text size below the first bar: the first digit left of
    // the bars and the two groups under the quarters of the main symbol (EAN-13 and UPC-A, whose check
    // digit stands right of the bars), the two groups of an EAN-8 under its halves, and an add-on's digits
    // centred above its bars.
    void draw_ean_upc_text(double x, double y, double size, double y_scale) {
        QString text;
        for (const QString& s : symbol_->encoded.vector.strings) {
            text += s;
        }
        const bool ean = symbology_ == BARCODE_EANX;
        QString addon;
        if (addon_.present) {
            // The main symbol's digits come first: 12 of UPC-A, 8 of an EAN-8 (22 bars), 13 of EAN-13.
            const qsizetype main_digits = !ean ? 12 : addon_.main_bars == 22 ? 8 : 13;
            addon = text.mid(main_digits);
            text = text.left(main_digits);
        }
        if ((text.isEmpty() && addon.isEmpty()) || size <= 0) {
            return;
        }
        set_bar_colour();
        select_font(t_, s_.font, style_normal, size);
        const double w = main_width_;
        const double baseline = y - symbol_->encoded.vector.rects.front().height * y_scale - size / 2;
        if (ean && text.size() == 8) {
            const QString left_group = text.left(4), right_group = text.mid(4);
            write_at(t_, x + 0.25 * w - width_of(t_, left_group) / 2, baseline, left_group);
            write_at(t_, x + 0.75 * w - width_of(t_, right_group) / 2, baseline, right_group);
        } else if (ean && text.size() <= 5) {
            write_at(t_, x + 0.5 * w - width_of(t_, text) / 2, baseline, text); // an add-on alone
        } else {
            const QString lead = text.left(1);
            const QString left_group = text.mid(1, ean ? 6 : 5);
            const QString right_group = text.mid(ean ? 7 : 6, ean ? 6 : 5);
            write_at(t_, x - width_of(t_, lead), baseline, lead);
            write_at(t_, x + 0.25 * w - width_of(t_, left_group) / 2, baseline, left_group);
            write_at(t_, x + 0.75 * w - width_of(t_, right_group) / 2, baseline, right_group);
            if (!ean) {
                write_at(t_, x + w, baseline, text.mid(11, 1));
            }
        }
        if (!addon.isEmpty()) {
            write_at(t_, (addon_.left + addon_.right) / 2 - width_of(t_, addon) / 2, addon_.top + size / 4,
                     addon);
        }
    }

    draw_target& t_;
    const writer_context& c_;
    int symbology_;
    barcode_group group_;
    const barcode_settings& s_;
    QString data_;
    const barcode_symbol* symbol_ = nullptr;
    colour_cell colour_;
    // What the EAN and UPC bars leave for their digits: the main symbol's width and the add-on's bars.
    double main_width_ = 0;
    struct {
        bool present = false;
        std::size_t main_bars = 0;
        double left = 0, right = 0, top = 0;
    } addon_;
};

} // namespace

int barcode_symbology(const QString& type) {
    const QString t = writer_type(type);
    static const std::array<std::pair<const char*, int>, 8> types{{
        {"Code 128", BARCODE_CODE128},
        {"EAN 13", BARCODE_EANX},
        {"UPC A", BARCODE_UPCA},
        {"Code 39", BARCODE_CODE39},
        {"Code i25", BARCODE_C25INTER},
        {"QR Code", BARCODE_QRCODE},
        {"Data Matrix", BARCODE_DATAMATRIX},
        {"PDF 417", BARCODE_PDF417},
    }};
    for (const auto& [name, symbology] : types) {
        if (same_text(t, QLatin1String(name))) {
            return symbology;
        }
    }
    return 0;
}

std::any prepare_barcode(const writer_context& context, int symbology) {
    return read_settings(context, symbology);
}

void write_var_barcode(draw_target& target, const writer_context& context, int symbology) {
    if (const barcode_settings* prepared = std::any_cast<barcode_settings>(&context.prepared)) {
        barcode_element(target, context, symbology, *prepared).draw();
        return;
    }
    const barcode_settings settings = read_settings(context, symbology);
    barcode_element(target, context, symbology, settings).draw();
}

} // namespace mergix::generator
