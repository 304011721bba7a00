/*
 * Writes one planned n-up sheet as a new page: it sets the page size, applies the sheet's origin
 * matrix and draws the items in list order, so later items lie over earlier ones. std::visit picks
 * the draw() overload for each item's type. Because it passes the same arguments to each, the
 * overloads share one signature, even where the font is not needed.
 */
#include "impose/ups_writer.h"

#include "pdf/document.h"
#include "print/pdf_drawing.h"

#include <type_traits>

namespace mergix {

namespace {

// The engine's regular text style.
constexpr std::uint32_t style_normal = 0x500;

// Keeps the first error and ignores later ones. The engine call is an argument and so still runs
// after a failure; code that must stop has to test `status`.
struct first_failure {
    pdf::Status status;
    void operator()(const pdf::Status& s) {
        if (status.ok() && !s.ok()) {
            status = s;
        }
    }
};

void concat(pdf::Document& d, const pdf::Matrix& m, first_failure& f) {
    if (!m.is_identity()) {
        f(d.concat_matrix(m.a, m.b, m.c, m.d, m.e, m.f));
    }
}

void draw(pdf::Document& d, const ups_placed_page& p, const std::string&, first_failure& f) {
    // Imported before the graphic state is saved, so a failed import can return without leaving a
    // save unmatched.
    const pdf::Result<pdf::Template> t = d.import_page(p.page);
    if (!t) {
        f(t.status);
        return;
    }
    f(d.save_graphic_state());
    concat(d, p.matrix, f);
    // Placed at 0, 0 because the item's matrix does the positioning; the save and restore around
    // it keep that matrix from moving the next item.
    f(d.place_template(t.value, 0, 0, p.w, p.h, pdf::Carry::printed));
    f(d.restore_graphic_state());
}

void draw(pdf::Document& d, const ups_strokes& s, const std::string&, first_failure& f) {
    f(d.set_line_width(s.line_width));
    f(d.set_stroke_color(s.color));
    for (const auto& c : s.circles) {
        f(d.circle(c[0], c[1], c[2], pdf::fill_mode::stroke));
    }
    for (const pdf::Rect& r : s.rects) {
        f(d.rectangle(r.left, r.bottom, r.width(), r.height(), pdf::fill_mode::stroke));
    }
    for (const generator::mark_segment& l : s.lines) {
        f(d.move_to(l.x1, l.y1));
        f(d.line_to(l.x2, l.y2));
    }
    // The lines are collected into one path and stroked together; without lines there is no path
    // to stroke.
    if (!s.lines.empty()) {
        f(d.stroke_path());
    }
}

void draw(pdf::Document& d, const generator::mark_set& m, const std::string&, first_failure& f) {
    f(generator::draw_marks(d, m));
}

void draw(pdf::Document& d, const ups_text& t, const std::string& font, first_failure& f) {
    // The font comes first because text_width() depends on it.
    if (const auto selected = d.set_font(font, style_normal, t.size); !selected) {
        f(selected.status);
        return;
    }
    const std::string text = t.text.toStdString();
    double x = 0;
    if (t.centred) {
        const auto width = d.text_width(text);
        if (!width) {
            f(width.status);
            return;
        }
        // Starts half the width to the left of the matrix's origin: a text 50 wide starts at -25.
        x = -width.value / 2;
    }
    f(d.save_graphic_state());
    concat(d, t.matrix, f);
    f(d.set_fill_color(t.color));
    f(d.write_text(x, 0, text));
    f(d.restore_graphic_state());
}

void draw(pdf::Document& d, const ups_color_bar& b, const std::string&, first_failure& f) {
    f(draw_color_bar(d, b.x, b.y, 0, b.margin));
}

void draw(pdf::Document& d, const ups_side_lay& m, const std::string& font, first_failure& f) {
    f(generator::side_lay_marks(d, m.sheet_width, m.bottom, m.color, font));
}

} // namespace

pdf::Status write_sheet(pdf::Document& doc, const ups_sheet& sheet, const std::string& font) {
    first_failure f;
    f(doc.append_page());
    f(doc.set_page_width(sheet.width));
    f(doc.set_page_height(sheet.height));
    // Nothing is drawn if the page could not be set up.
    if (!f.status.ok()) {
        return f.status;
    }
    // Applied without a save, so it holds for everything drawn on this page.
    concat(doc, sheet.origin, f);
    for (const ups_item& item : sheet.items) {
        std::visit([&](const auto& i) { draw(doc, i, font, f); }, item);
        if (!f.status.ok()) {
            break;
        }
    }
    return f.status;
}

} // namespace mergix
