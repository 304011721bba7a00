/*
 * Draws the control strip, turns page coordinates, picks a colour-space code for a picture file
 * and writes the text of a spot colour function. The functions share no state. The drawing ones
 * change the graphics state of the document passed in, so the order of their engine calls decides
 * where things land. tint_function builds its text from tint_function_term and counts on each term
 * leaving exactly one number on the stack.
 */
#include "print/pdf_drawing.h"

#include "base/number_text.h"
#include "base/units.h"
#include "pdf/document.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <cmath>
#include <utility>

namespace mergix {

namespace {

using cmyk = std::array<double, 4>;

constexpr std::array<cmyk, 12> control_colors = {{
    {1, 0, 0, 0},
    {0, 1, 0, 0},
    {.65, .57, .5, 0},
    {0, 0, 0, .7},
    {0, 0, 1, 0},
    {0, 0, 0, 1},
    {.5, 0, 0, 0},
    {0, .5, 0, 0},
    {.27, .20, .18, 0},
    {0, 0, 0, .3},
    {0, 0, .5, 0},
    {0, 0, 0, .5},
}};

constexpr cmyk registration = {1, 1, 1, 1};

// Millimetres as the points every tool uses for them (two decimals).
double mm(double millimetres) {
    // The trip through text rounds the value: 4 mm is 11.3386 pt and comes back as 11.34.
    return read_number(mm_to_points_text(millimetres));
}

} // namespace

pdf::Status draw_color_bar(pdf::Document& doc, double x, double y, double angle, double margin) {
    // With x = 300 and margin = 20 the strip may reach 280 pt to either side of its centre.
    const double reach = x - margin;
    const double radius = mm(1.5);
    const double arm = mm(2);
    const double patch = mm(4);
    const double patch_bottom = -mm(2);

    // The strip goes on past a failing call; the first failure is what the caller learns.
    pdf::Status result;
    // The engine call is an argument, so it has run before the lambda looks at `result`.
    auto note = [&result](pdf::Status s) {
        if (result.ok() && !s.ok()) {
            result = std::move(s);
        }
    };
    note(doc.save_graphic_state());
    // Moving comes before turning, so that the strip turns about (x, y). From here on coordinates
    // count from the centre.
    note(doc.translate(x, y));
    if (angle != 0) {
        note(doc.rotate(angle));
    }
    const int space = doc.color_space();
    if (space != pdf::device_space::cmyk) {
        note(doc.set_color_space(pdf::device_space::cmyk));
    }

    // Stroked only: a filled target would take whatever fill colour was last in force.
    note(doc.set_stroke_color(registration));
    note(doc.set_line_width(0.25));
    note(doc.circle(0, 0, radius, pdf::fill_mode::stroke));
    note(doc.move_to(-arm, 0));
    note(doc.line_to(arm, 0));
    note(doc.move_to(0, -arm));
    note(doc.line_to(0, arm));
    note(doc.stroke_path());

    size_t k = 0;
    // `left` is the outer edge here: the first patch runs from -25.51 to -14.17. A reach below
    // 25.51 draws no patches, only the target.
    for (double left = -mm(9); std::abs(left) <= reach; left -= patch) {
        note(doc.set_fill_color(control_colors.at(k)));
        note(doc.rectangle(left, patch_bottom, patch, patch, pdf::fill_mode::fill));
        k = (k + 1) % control_colors.size();
    }
    // Starting over makes the two sides mirror each other from the centre outwards.
    k = 0;
    // Here the outer edge is left + patch, at first 14.17 + 11.34 = 25.51, as on the other side.
    for (double left = mm(5); std::abs(left + patch) <= reach; left += patch) {
        note(doc.set_fill_color(control_colors.at(k)));
        note(doc.rectangle(left, patch_bottom, patch, patch, pdf::fill_mode::fill));
        k = (k + 1) % control_colors.size();
    }

    note(doc.set_color_space(space));
    note(doc.restore_graphic_state());
    return result;
}

pdf::Status rotate_page_coords(pdf::Document& doc, int angle, double width, double height) {
    // The turn alone would put the page beside the origin, so each case shifts it back. At 90
    // degrees (x, y) goes to (height - y, x). Angles are not normalised: -90 or 450 turns nothing.
    switch (angle) {
    case 90:
        return doc.rotate(90, height, 0);
    case 180:
        return doc.rotate(180, width, height);
    case 270:
        return doc.rotate(270, 0, width);
    default:
        return {};
    }
}

pdf::Result<int> image_color_type(const QString& path) {
    const QString extension = QFileInfo(path).suffix().toLower();
    const bool jpeg = extension == QLatin1String("jpg") || extension == QLatin1String("jpeg");
    const bool tiff = extension == QLatin1String("tif") || extension == QLatin1String("tiff");
    if (!jpeg && !tiff) {
        return pdf::device_space::rgb;
    }
    const pdf::Result<pdf::ImageInfo> info = pdf::image_info(QFile::encodeName(path).toStdString());
    if (!info.ok()) {
        return {info.status, pdf::device_space::rgb};
    }
    switch (info.value.components) {
    case 1:
        return pdf::device_space::gray;
    case 3:
        return pdf::device_space::rgb;
    case 4:
        return pdf::device_space::cmyk;
    default:
        return other_color_type;
    }
}

// Each branch leaves one more number on the stack and keeps the tints below it untouched.
void tint_function_term(QString& text, double value, int index) {
    if (value == 0) {
        text += QStringLiteral("0 ");
    } else if (value == 1) {
        text += QString::number(index) + QStringLiteral(" index ");
    } else {
        text +=
            QString::number(index) + QStringLiteral(" index ") + plain_qtext(value) + QStringLiteral(" mul ");
    }
}

QString tint_function(const std::vector<double>& values) {
    const int n = static_cast<int>(values.size() / 4);
    QString text = QStringLiteral("{");
    for (int c = 0; c < 4; ++c) {
        // While colour c is summed, the stack holds the n tints, the c finished colours and the terms so far,
        // so this index always reaches the tint of the colorant whose term comes next.
        const int index = n + c - 1;
        for (int j = 0; j < n; ++j) {
            tint_function_term(text, values[static_cast<size_t>(4 * j + c)], index);
        }
        // n terms need n - 1 additions to become one number.
        for (int a = 0; a < n - 1; ++a) {
            text += QStringLiteral("add ");
        }
    }
    // The roll moves the four finished colours below the n tints, which the pops then drop. For n
    // = 1, t c m y k becomes c m y k t.
    text += QString::number(n + 4) + QStringLiteral(" 4 roll");
    for (int j = 0; j < n; ++j) {
        text += QStringLiteral(" pop");
    }
    return text + QStringLiteral("}");
}

} // namespace mergix
