// What the element writers draw on: the part of the PDF engine they use, as one interface.
//
// The generation run hands the writers a `pdf_draw_target` over its pdf::Document; tests hand them a
// recorder or a painter. The operations mean exactly what the same-named pdf::Document operations mean
// (document.h); `set_ext_gstate` makes and applies a state in one call, and `rotate` turns about the
// current origin.
//
// A writer does not check its drawing calls: the target keeps the status of the first one that fails, and
// the run checks it after each writer. Calls whose value a writer goes on with (measures, shadings, images)
// return it, and their failures are the writer's to handle.
#pragma once

#include "pdf/folder_file.h"
#include "pdf/geometry.h"
#include "pdf/handles.h"
#include "pdf/status.h"
#include "pdf/types.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace mergix::generator {

class draw_target {
public:
    virtual ~draw_target() = default;

    // False for a target that only measures (the look-ahead pass's): a writer may then leave out what
    // draws nothing it needs, so long as it draws the same random numbers and meets the same data.
    virtual bool draws() const { return true; }

    void save_graphic_state() { keep(do_save_graphic_state()); }
    void restore_graphic_state() { keep(do_restore_graphic_state()); }
    void translate(double x, double y) { keep(do_translate(x, y)); }
    void rotate(double degrees) { keep(do_rotate(degrees)); }

    void set_color_space(int code) { keep(do_set_color_space(code)); }
    void set_fill_color(std::span<const double> cmyk) { keep(do_set_fill_color(cmyk)); }
    void set_stroke_color(std::span<const double> cmyk) { keep(do_set_stroke_color(cmyk)); }
    void set_ext_color_space(pdf::ColorSpace space) { keep(do_set_ext_color_space(space)); }
    void set_fill_color_ex(std::span<const std::uint8_t> tints) { keep(do_set_fill_color_ex(tints)); }
    void set_stroke_color_ex(std::span<const std::uint8_t> tints) { keep(do_set_stroke_color_ex(tints)); }
    void set_line_width(double width) { keep(do_set_line_width(width)); }
    void set_ext_gstate(const pdf::ExtGStateSpec& spec) { keep(do_set_ext_gstate(spec)); }

    // Fonts and text. `text_width` and `write_text` agree: a text advances by what it measures.
    void set_font(std::string_view family, std::uint32_t style_flags, double size) {
        keep(do_set_font(family, style_flags, size));
    }
    double text_width(std::string_view text) { return do_text_width(text); }
    double ascent() { return do_ascent(); }
    double descent_depth() { return do_descent_depth(); }
    // `line`: the direction of the line `text` is a run of (pdf::Document::write_text).
    void write_text(double x, double y, std::string_view text,
                    pdf::TextDirection line = pdf::TextDirection::automatic) {
        keep(do_write_text(x, y, text, line));
    }
    void set_text_draw_mode(int mode) { keep(do_set_text_draw_mode(mode)); }
    // The code-point position of the first character of `text` the selected font has no glyph for; -1
    // when it has them all, another negative value when the font cannot be asked.
    int first_missing_glyph(std::string_view text) { return do_first_missing_glyph(text); }
    // The steps of a line set one character at a time in the selected font, as pdf::Document::text_steps
    // gives them: what a reader sees as one character, in visual order; `separable` is false when the line
    // cannot be set a step at a time (letters that join).
    struct character_steps {
        std::vector<std::string> steps;
        bool separable = true;
    };
    character_steps text_steps(std::string_view text) { return do_text_steps(text); }
    // Formatted paragraph text into the box whose top-left corner is (x, y), with its inline commands;
    // height -1 means no limit.
    void write_paragraph(double x, double y, double width, double height, pdf::Align align,
                         std::string_view text) {
        keep(do_write_paragraph(x, y, width, height, align, text));
    }

    // A matrix multiplied onto the current transformation; a singular one fails and changes nothing.
    void concat_matrix(double a, double b, double c, double d, double e, double f) {
        keep(do_concat_matrix(a, b, c, d, e, f));
    }

    // Shapes (fill modes of pdf::fill_mode) and clipping.
    void rectangle(double x, double y, double width, double height, int fill_mode) {
        keep(do_rectangle(x, y, width, height, fill_mode));
    }
    void round_rect(double x, double y, double width, double height, double r, int fill_mode) {
        keep(do_round_rect(x, y, width, height, r, fill_mode));
    }
    void ellipse(double cx, double cy, double width, double height, int fill_mode) {
        keep(do_ellipse(cx, cy, width, height, fill_mode));
    }
    void circle(double cx, double cy, double r, int fill_mode) { keep(do_circle(cx, cy, r, fill_mode)); }
    void clip_path(pdf::ClipRule rule, int fill_mode) { keep(do_clip_path(rule, fill_mode)); }
    // Filled rectangles in units of their own, placed by `to_page` (a scale and a shift, no turn): as one
    // path where the target can; by default each one as a rectangle.
    void fill_rects(const pdf::Matrix& to_page, const pdf::RectPath& rects) {
        keep(do_fill_rects(to_page, rects));
    }

    // Paths built piece by piece, then stroked, clipped or discarded.
    void move_to(double x, double y) { keep(do_move_to(x, y)); }
    void line_to(double x, double y) { keep(do_line_to(x, y)); }
    // Cubic curves from the current point: both control points, the first only (the second at the end
    // point), the second only (the first at the current point).
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
        keep(do_curve_to(x1, y1, x2, y2, x3, y3));
    }
    void curve_to_first(double x1, double y1, double x3, double y3) {
        keep(do_curve_to(x1, y1, x3, y3, x3, y3));
    }
    void curve_to_second(double x2, double y2, double x3, double y3) {
        keep(do_curve_to_second(x2, y2, x3, y3));
    }
    // An arc of the width x height ellipse centred on (cx, cy), joined to the current point by a line.
    void arc(double cx, double cy, double width, double height, double start, double end) {
        keep(do_arc(cx, cy, width, height, start, end));
    }
    void stroke_path() { keep(do_stroke_path()); }
    void discard_path() { keep(do_discard_path()); }
    // Dash lengths and phase; none is a solid line.
    void set_line_dash(std::span<const double> dashes, double phase) {
        keep(do_set_line_dash(dashes, phase));
    }

    // A page of another PDF (imported by the run) with its lower-left corner at (x, y), scaled to the size,
    // with what its annotations print drawn as part of it, as the card's template is.
    void place_template(pdf::Template tmpl, double x, double y, double width, double height) {
        keep(do_place_template(tmpl, x, y, width, height));
    }

    // Shadings in the user space in force now; colours packed by pdf::pack_cmyk.
    pdf::Result<pdf::Shading> create_axial_shading(double x1, double y1, double x2, double y2,
                                                   std::uint32_t col1, std::uint32_t col2, bool extend1,
                                                   bool extend2) {
        return do_create_axial_shading(x1, y1, x2, y2, col1, col2, extend1, extend2);
    }
    pdf::Result<pdf::Shading> create_radial_shading(double x1, double y1, double r1, double x2, double y2,
                                                    double r2, std::uint32_t col1, std::uint32_t col2,
                                                    bool extend1 = false, bool extend2 = false) {
        return do_create_radial_shading(x1, y1, r1, x2, y2, r2, col1, col2, extend1, extend2);
    }
    void apply_shading(pdf::Shading shading) { keep(do_apply_shading(shading)); }

    // The first image of the file open as `file` into the box with lower-left corner (x, y).
    pdf::Status insert_image(double x, double y, double width, double height, const pdf::FolderFile& file) {
        return do_insert_image(x, y, width, height, file);
    }

    // The first failure of the calls above since the last take (ok when none failed), and a fresh start.
    pdf::Status take_status() { return std::exchange(first_failure_, pdf::Status()); }

protected:
    virtual pdf::Status do_save_graphic_state() = 0;
    virtual pdf::Status do_restore_graphic_state() = 0;
    virtual pdf::Status do_translate(double x, double y) = 0;
    virtual pdf::Status do_rotate(double degrees) = 0;
    virtual pdf::Status do_set_color_space(int code) = 0;
    virtual pdf::Status do_set_fill_color(std::span<const double> cmyk) = 0;
    virtual pdf::Status do_set_stroke_color(std::span<const double> cmyk) = 0;
    virtual pdf::Status do_set_ext_color_space(pdf::ColorSpace space) = 0;
    virtual pdf::Status do_set_fill_color_ex(std::span<const std::uint8_t> tints) = 0;
    virtual pdf::Status do_set_stroke_color_ex(std::span<const std::uint8_t> tints) = 0;
    virtual pdf::Status do_set_line_width(double width) = 0;
    virtual pdf::Status do_set_ext_gstate(const pdf::ExtGStateSpec& spec) = 0;
    virtual pdf::Status do_set_font(std::string_view family, std::uint32_t style_flags, double size) = 0;
    virtual double do_text_width(std::string_view text) = 0;
    virtual double do_ascent() = 0;
    virtual double do_descent_depth() = 0;
    virtual pdf::Status do_write_text(double x, double y, std::string_view text, pdf::TextDirection line) = 0;
    virtual pdf::Status do_set_text_draw_mode(int mode) = 0;
    virtual int do_first_missing_glyph(std::string_view text) = 0;
    virtual character_steps do_text_steps(std::string_view text) = 0;
    virtual pdf::Status do_write_paragraph(double x, double y, double width, double height, pdf::Align align,
                                           std::string_view text) = 0;
    virtual pdf::Status do_concat_matrix(double a, double b, double c, double d, double e, double f) = 0;
    virtual pdf::Status do_rectangle(double x, double y, double width, double height, int fill_mode) = 0;
    virtual pdf::Status do_round_rect(double x, double y, double width, double height, double r,
                                      int fill_mode) = 0;
    virtual pdf::Status do_ellipse(double cx, double cy, double width, double height, int fill_mode) = 0;
    virtual pdf::Status do_circle(double cx, double cy, double r, int fill_mode) = 0;
    virtual pdf::Status do_clip_path(pdf::ClipRule rule, int fill_mode) = 0;
    virtual pdf::Status do_move_to(double x, double y) = 0;
    virtual pdf::Status do_line_to(double x, double y) = 0;
    virtual pdf::Status do_curve_to(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
    virtual pdf::Status do_curve_to_second(double x2, double y2, double x3, double y3) = 0;
    virtual pdf::Status do_arc(double cx, double cy, double width, double height, double start,
                               double end) = 0;
    virtual pdf::Status do_stroke_path() = 0;
    virtual pdf::Status do_discard_path() = 0;
    virtual pdf::Status do_set_line_dash(std::span<const double> dashes, double phase) = 0;
    virtual pdf::Status do_place_template(pdf::Template tmpl, double x, double y, double width,
                                          double height) = 0;
    virtual pdf::Status do_fill_rects(const pdf::Matrix& m, const pdf::RectPath& rects) {
        for (const pdf::Rect& r : rects.rects()) {
            if (pdf::Status s = do_rectangle(m.a * r.left + m.e, m.d * r.bottom + m.f, m.a * r.width(),
                                             m.d * (r.top - r.bottom), pdf::fill_mode::fill);
                !s.ok()) {
                return s;
            }
        }
        return {};
    }
    virtual pdf::Result<pdf::Shading> do_create_axial_shading(double x1, double y1, double x2, double y2,
                                                              std::uint32_t col1, std::uint32_t col2,
                                                              bool extend1, bool extend2) = 0;
    virtual pdf::Result<pdf::Shading> do_create_radial_shading(double x1, double y1, double r1, double x2,
                                                               double y2, double r2, std::uint32_t col1,
                                                               std::uint32_t col2, bool extend1,
                                                               bool extend2) = 0;
    virtual pdf::Status do_apply_shading(pdf::Shading shading) = 0;
    virtual pdf::Status do_insert_image(double x, double y, double width, double height,
                                        const pdf::FolderFile& file) = 0;

private:
    void keep(pdf::Status status) {
        if (!status.ok() && first_failure_.ok()) {
            first_failure_ = std::move(status);
        }
    }

    pdf::Status first_failure_;
};

} // namespace mergix::generator
