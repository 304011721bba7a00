/*
 * Passes the writers' drawing operations to one pdf::Document, held by reference, which must
 * therefore outlive the target. Most calls return the document's status unchanged. Selecting a
 * font and writing a line also leave records here: the font handle, the faces that stood in and
 * the characters a font lacks. The run collects the last two through the take functions, while the
 * glyph test reads the handle. A font has to be selected before text is measured, tested or
 * written.
 */
#include "generator/pdf_draw_target.h"

#include "pdf/document.h"

namespace mergix::generator {

// PDF graphics states nest, so each save needs its own restore; a missing one would carry the
// colours, clip and matrix of one element into the next.
pdf::Status pdf_draw_target::do_save_graphic_state() {
    return d_.save_graphic_state();
}

pdf::Status pdf_draw_target::do_restore_graphic_state() {
    return d_.restore_graphic_state();
}

pdf::Status pdf_draw_target::do_translate(double x, double y) {
    return d_.translate(x, y);
}

// The pivot is the current origin, not a point of the element. To turn something about its own
// corner, translate to that corner first and draw from 0, 0 afterwards.
pdf::Status pdf_draw_target::do_rotate(double degrees) {
    return d_.rotate(degrees, 0, 0);
}

pdf::Status pdf_draw_target::do_set_color_space(int code) {
    return d_.set_color_space(code);
}

pdf::Status pdf_draw_target::do_set_fill_color(std::span<const double> cmyk) {
    return d_.set_fill_color(cmyk);
}

pdf::Status pdf_draw_target::do_set_stroke_color(std::span<const double> cmyk) {
    return d_.set_stroke_color(cmyk);
}

pdf::Status pdf_draw_target::do_set_ext_color_space(pdf::ColorSpace space) {
    return d_.set_ext_color_space(space);
}

pdf::Status pdf_draw_target::do_set_fill_color_ex(std::span<const std::uint8_t> tints) {
    return d_.set_fill_color_ex(tints);
}

pdf::Status pdf_draw_target::do_set_stroke_color_ex(std::span<const std::uint8_t> tints) {
    return d_.set_stroke_color_ex(tints);
}

pdf::Status pdf_draw_target::do_set_line_width(double width) {
    return d_.set_line_width(width);
}

pdf::Status pdf_draw_target::do_set_ext_gstate(const pdf::ExtGStateSpec& spec) {
    // The state is created in the document before it can be selected. If creation fails, its
    // status is returned and the state in force stays as it was.
    const pdf::Result<pdf::ExtGState> state = d_.create_ext_gstate(spec);
    return state.ok() ? d_.set_ext_gstate(state.value) : state.status;
}

pdf::Status pdf_draw_target::do_set_font(std::string_view family, std::uint32_t style_flags, double size) {
    const pdf::Result<pdf::Font> font = d_.set_font(family, style_flags, size);
    if (font.ok()) {
        // Kept only on success: after a failed selection do_first_missing_glyph still tests
        // against the last font that could be set.
        font_ = font.value;
    }
    // Helvetica, Arial, Times and Courier stand in by their metric-compatible faces without a word; any
    // other face that stands in is told with the face set in its place.
    if (const pdf::FontNote& stand_in = d_.font_stand_in();
        font.ok() && stand_in.stand_in != pdf::StandIn::none &&
        substituted_.emplace(stand_in.family, stand_in.stand_in, stand_in.style).second) {
        missing_.push_back(stand_in);
    }
    return font.status;
}

// Measured in the font the document has selected at this moment, so the result holds only until
// the next do_set_font.
double pdf_draw_target::do_text_width(std::string_view text) {
    return d_.text_width(text).value;
}

double pdf_draw_target::do_ascent() {
    return d_.ascent();
}

double pdf_draw_target::do_descent_depth() {
    return d_.descent_depth();
}

pdf::Status pdf_draw_target::do_write_text(double x, double y, std::string_view text,
                                           pdf::TextDirection line) {
    pdf::Status s = d_.write_text(x, y, text, line);
    // The document keeps the missing characters of its last text only, so they are fetched
    // straight after the write, before another line replaces them. They are appended whatever the
    // status, and repeats are kept. Paragraphs add nothing to this record.
    if (const std::u32string_view missing = d_.missing_in_last_text(); !missing.empty()) {
        missing_glyphs_ += missing;
    }
    return s;
}

pdf::Status pdf_draw_target::do_set_text_draw_mode(int mode) {
    return d_.set_text_draw_mode(mode);
}

int pdf_draw_target::do_first_missing_glyph(std::string_view text) {
    // Tests against the remembered handle; until a first selection has succeeded that is a default
    // pdf::Font.
    return d_.test_glyphs(font_, text);
}

draw_target::character_steps pdf_draw_target::do_text_steps(std::string_view text) {
    pdf::Document::TextSteps s = d_.text_steps(text);
    // The steps are moved out of the local result, which saves copying one entry list per line of
    // text; the flag travels with them unchanged.
    return {std::move(s.steps), s.separable};
}

pdf::Status pdf_draw_target::do_write_paragraph(double x, double y, double width, double height,
                                                pdf::Align align, std::string_view text) {
    return d_.write_paragraph(x, y, width, height, align, text);
}

pdf::Status pdf_draw_target::do_concat_matrix(double a, double b, double c, double d, double e, double f) {
    return d_.concat_matrix(a, b, c, d, e, f);
}

pdf::Status pdf_draw_target::do_rectangle(double x, double y, double width, double height, int fill_mode) {
    return d_.rectangle(x, y, width, height, fill_mode);
}

pdf::Status pdf_draw_target::do_round_rect(double x, double y, double width, double height, double r,
                                           int fill_mode) {
    return d_.round_rect(x, y, width, height, r, fill_mode);
}

pdf::Status pdf_draw_target::do_fill_rects(const pdf::Matrix& m, const pdf::RectPath& rects) {
    return d_.fill_rect_path(m, rects);
}

pdf::Status pdf_draw_target::do_ellipse(double cx, double cy, double width, double height, int fill_mode) {
    // An ellipse is a chord swept through the full 360 degrees: its two ends meet, so the joining
    // line has no length and the whole outline remains.
    return d_.chord(cx, cy, width, height, 0, 360, fill_mode);
}

pdf::Status pdf_draw_target::do_circle(double cx, double cy, double r, int fill_mode) {
    return d_.circle(cx, cy, r, fill_mode);
}

// Moves, lines and curves gather in one current path of the document. Start with a move, since
// lines and curves continue from the current point, and end with a stroke or a discard so that
// nothing is left over for the next path.
pdf::Status pdf_draw_target::do_move_to(double x, double y) {
    return d_.move_to(x, y);
}

pdf::Status pdf_draw_target::do_line_to(double x, double y) {
    return d_.line_to(x, y);
}

pdf::Status pdf_draw_target::do_curve_to(double x1, double y1, double x2, double y2, double x3, double y3) {
    return d_.curve_to(x1, y1, x2, y2, x3, y3);
}

pdf::Status pdf_draw_target::do_curve_to_second(double x2, double y2, double x3, double y3) {
    return d_.curve_to_second(x2, y2, x3, y3);
}

pdf::Status pdf_draw_target::do_arc(double cx, double cy, double width, double height, double start,
                                    double end) {
    return d_.arc(cx, cy, width, height, start, end);
}

pdf::Status pdf_draw_target::do_stroke_path() {
    return d_.stroke_path();
}

pdf::Status pdf_draw_target::do_discard_path() {
    return d_.discard_path();
}

pdf::Status pdf_draw_target::do_set_line_dash(std::span<const double> dashes, double phase) {
    return d_.set_line_dash(dashes, phase);
}

pdf::Status pdf_draw_target::do_place_template(pdf::Template tmpl, double x, double y, double width,
                                               double height) {
    // The carry mode is fixed here, so a writer cannot choose another one for a template.
    return d_.place_template(tmpl, x, y, width, height, pdf::Carry::printed);
}

pdf::Status pdf_draw_target::do_clip_path(pdf::ClipRule rule, int fill_mode) {
    return d_.clip_path(rule, fill_mode);
}

pdf::Result<pdf::Shading> pdf_draw_target::do_create_axial_shading(double x1, double y1, double x2, double y2,
                                                                   std::uint32_t col1, std::uint32_t col2,
                                                                   bool extend1, bool extend2) {
    // The 1.0 is the same for axial and radial shadings and is not open to the writers. Creation
    // only yields a handle for do_apply_shading; measuring_target keeps this step and turns the
    // applying into a no-op, so a look-ahead does make shadings in its document.
    return d_.create_axial_shading(x1, y1, x2, y2, 1.0, col1, col2, extend1, extend2);
}

pdf::Result<pdf::Shading> pdf_draw_target::do_create_radial_shading(double x1, double y1, double r1,
                                                                    double x2, double y2, double r2,
                                                                    std::uint32_t col1, std::uint32_t col2,
                                                                    bool extend1, bool extend2) {
    return d_.create_radial_shading(x1, y1, r1, x2, y2, r2, 1.0, col1, col2, extend1, extend2);
}

pdf::Status pdf_draw_target::do_apply_shading(pdf::Shading shading) {
    return d_.apply_shading(shading);
}

pdf::Status pdf_draw_target::do_insert_image(double x, double y, double width, double height,
                                             const pdf::FolderFile& file) {
    // Only the status is passed on; the rest of the document's result is dropped. measuring_target
    // does not override this call, so images reach the document in the look-ahead too.
    return d_.insert_image(x, y, width, height, file).status;
}

} // namespace mergix::generator
