// The drawing targets of a generation run: the writers' operations on the run's pdf::Document, and the one
// of the pass that looks ahead of a run, which only measures.
#pragma once

#include "generator/draw_target.h"
#include "pdf/handles.h"
#include "pdf/types.h"

#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace pdf {
class Document;
}

namespace mergix::generator {

class pdf_draw_target : public draw_target {
public:
    explicit pdf_draw_target(pdf::Document& document) : d_(document) {}

    // The faces that stood in for those asked since the last call (a family neither installed nor known by
    // an alias, a style the family lacks, a damaged face), with the face used in its place; each once for
    // the run, in the order they were met.
    std::vector<pdf::FontNote> take_missing_fonts() { return std::exchange(missing_, {}); }
    // The characters the lines written since the last call showed as .notdef because their font lacks
    // them, each as often as it stood in them.
    std::u32string take_missing_glyphs() {
        return missing_glyphs_.empty() ? std::u32string() : std::exchange(missing_glyphs_, {});
    }

protected:
    pdf::Status do_save_graphic_state() override;
    pdf::Status do_restore_graphic_state() override;
    pdf::Status do_translate(double x, double y) override;
    pdf::Status do_rotate(double degrees) override;
    pdf::Status do_set_color_space(int code) override;
    pdf::Status do_set_fill_color(std::span<const double> cmyk) override;
    pdf::Status do_set_stroke_color(std::span<const double> cmyk) override;
    pdf::Status do_set_ext_color_space(pdf::ColorSpace space) override;
    pdf::Status do_set_fill_color_ex(std::span<const std::uint8_t> tints) override;
    pdf::Status do_set_stroke_color_ex(std::span<const std::uint8_t> tints) override;
    pdf::Status do_set_line_width(double width) override;
    pdf::Status do_set_ext_gstate(const pdf::ExtGStateSpec& spec) override;
    pdf::Status do_set_font(std::string_view family, std::uint32_t style_flags, double size) override;
    double do_text_width(std::string_view text) override;
    double do_ascent() override;
    double do_descent_depth() override;
    pdf::Status do_write_text(double x, double y, std::string_view text, pdf::TextDirection line) override;
    pdf::Status do_set_text_draw_mode(int mode) override;
    int do_first_missing_glyph(std::string_view text) override;
    character_steps do_text_steps(std::string_view text) override;
    pdf::Status do_write_paragraph(double x, double y, double width, double height, pdf::Align align,
                                   std::string_view text) override;
    pdf::Status do_concat_matrix(double a, double b, double c, double d, double e, double f) override;
    pdf::Status do_rectangle(double x, double y, double width, double height, int fill_mode) override;
    pdf::Status do_round_rect(double x, double y, double width, double height, double r,
                              int fill_mode) override;
    pdf::Status do_ellipse(double cx, double cy, double width, double height, int fill_mode) override;
    pdf::Status do_circle(double cx, double cy, double r, int fill_mode) override;
    pdf::Status do_fill_rects(const pdf::Matrix& m, const pdf::RectPath& rects) override;
    pdf::Status do_clip_path(pdf::ClipRule rule, int fill_mode) override;
    pdf::Status do_move_to(double x, double y) override;
    pdf::Status do_line_to(double x, double y) override;
    pdf::Status do_curve_to(double x1, double y1, double x2, double y2, double x3, double y3) override;
    pdf::Status do_curve_to_second(double x2, double y2, double x3, double y3) override;
    pdf::Status do_arc(double cx, double cy, double width, double height, double start, double end) override;
    pdf::Status do_stroke_path() override;
    pdf::Status do_discard_path() override;
    pdf::Status do_set_line_dash(std::span<const double> dashes, double phase) override;
    pdf::Status do_place_template(pdf::Template tmpl, double x, double y, double width,
                                  double height) override;
    pdf::Result<pdf::Shading> do_create_axial_shading(double x1, double y1, double x2, double y2,
                                                      std::uint32_t col1, std::uint32_t col2, bool extend1,
                                                      bool extend2) override;
    pdf::Result<pdf::Shading> do_create_radial_shading(double x1, double y1, double r1, double x2, double y2,
                                                       double r2, std::uint32_t col1, std::uint32_t col2,
                                                       bool extend1, bool extend2) override;
    pdf::Status do_apply_shading(pdf::Shading shading) override;
    pdf::Status do_insert_image(double x, double y, double width, double height,
                                const pdf::FolderFile& file) override;

private:
    std::set<std::tuple<std::string, pdf::StandIn, std::string>> substituted_; // stand-ins met
    std::vector<pdf::FontNote> missing_;
    std::u32string missing_glyphs_;
    pdf::Document& d_;
    pdf::Font font_{}; // the last font selected, for the glyph test
};

// What the look-ahead pass draws on: fonts, measures, glyph tests, shadings and images go to the document
// as on the run's target, so that the writers take the same turns and draw the same random numbers; every
// other call draws nothing and succeeds.
class measuring_target : public pdf_draw_target {
public:
    using pdf_draw_target::pdf_draw_target;
    bool draws() const override { return false; }

protected:
    pdf::Status do_save_graphic_state() override { return {}; }
    pdf::Status do_restore_graphic_state() override { return {}; }
    pdf::Status do_translate(double, double) override { return {}; }
    pdf::Status do_rotate(double) override { return {}; }
    pdf::Status do_set_color_space(int) override { return {}; }
    pdf::Status do_set_fill_color(std::span<const double>) override { return {}; }
    pdf::Status do_set_stroke_color(std::span<const double>) override { return {}; }
    pdf::Status do_set_ext_color_space(pdf::ColorSpace) override { return {}; }
    pdf::Status do_set_fill_color_ex(std::span<const std::uint8_t>) override { return {}; }
    pdf::Status do_set_stroke_color_ex(std::span<const std::uint8_t>) override { return {}; }
    pdf::Status do_set_line_width(double) override { return {}; }
    pdf::Status do_set_ext_gstate(const pdf::ExtGStateSpec&) override { return {}; }
    pdf::Status do_write_text(double, double, std::string_view, pdf::TextDirection) override { return {}; }
    pdf::Status do_set_text_draw_mode(int) override { return {}; }
    pdf::Status do_write_paragraph(double, double, double, double, pdf::Align, std::string_view) override {
        return {};
    }
    pdf::Status do_concat_matrix(double, double, double, double, double, double) override { return {}; }
    pdf::Status do_rectangle(double, double, double, double, int) override { return {}; }
    pdf::Status do_round_rect(double, double, double, double, double, int) override { return {}; }
    pdf::Status do_ellipse(double, double, double, double, int) override { return {}; }
    pdf::Status do_circle(double, double, double, int) override { return {}; }
    pdf::Status do_fill_rects(const pdf::Matrix&, const pdf::RectPath&) override { return {}; }
    pdf::Status do_clip_path(pdf::ClipRule, int) override { return {}; }
    pdf::Status do_move_to(double, double) override { return {}; }
    pdf::Status do_line_to(double, double) override { return {}; }
    pdf::Status do_curve_to(double, double, double, double, double, double) override { return {}; }
    pdf::Status do_curve_to_second(double, double, double, double) override { return {}; }
    pdf::Status do_arc(double, double, double, double, double, double) override { return {}; }
    pdf::Status do_stroke_path() override { return {}; }
    pdf::Status do_discard_path() override { return {}; }
    pdf::Status do_set_line_dash(std::span<const double>, double) override { return {}; }
    pdf::Status do_place_template(pdf::Template, double, double, double, double) override { return {}; }
    pdf::Status do_apply_shading(pdf::Shading) override { return {}; }
};

} // namespace mergix::generator
