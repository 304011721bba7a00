// The drawing target of a generation run: the writers' operations on the run's pdf::Document.
#pragma once

#include "generator/draw_target.h"

namespace pdf {
class Document;
}

namespace mergix::generator {

class pdf_draw_target : public draw_target {
public:
    explicit pdf_draw_target(pdf::Document& document) : d_(document) {}

    pdf::Status save_graphic_state() override;
    pdf::Status restore_graphic_state() override;
    pdf::Status translate(double x, double y) override;
    pdf::Status rotate(double degrees) override;
    pdf::Status set_color_space(int code) override;
    pdf::Status set_fill_color(std::span<const double> cmyk) override;
    pdf::Status set_stroke_color(std::span<const double> cmyk) override;
    pdf::Status set_ext_color_space(pdf::ColorSpace space) override;
    pdf::Status set_fill_color_ex(std::span<const std::uint8_t> tints) override;
    pdf::Status set_stroke_color_ex(std::span<const std::uint8_t> tints) override;
    pdf::Status set_line_width(double width) override;
    pdf::Status set_ext_gstate(const pdf::ExtGStateSpec& spec) override;
    pdf::Status set_font(std::string_view family, std::uint32_t style_flags, double size) override;
    double text_width(std::string_view text) override;
    double ascent() override;
    double descent_depth() override;
    pdf::Status write_text(double x, double y, std::string_view text) override;
    pdf::Status set_text_draw_mode(int mode) override;
    pdf::Status rectangle(double x, double y, double width, double height, int fill_mode) override;
    pdf::Status round_rect(double x, double y, double width, double height, double r, int fill_mode) override;
    pdf::Status ellipse(double cx, double cy, double width, double height, int fill_mode) override;
    pdf::Status clip_path(pdf::ClipRule rule, int fill_mode) override;
    pdf::Result<pdf::Shading> create_axial_shading(double x1, double y1, double x2, double y2,
                                                   std::uint32_t col1, std::uint32_t col2, bool extend1,
                                                   bool extend2) override;
    pdf::Result<pdf::Shading> create_radial_shading(double x1, double y1, double r1, double x2, double y2,
                                                    double r2, std::uint32_t col1,
                                                    std::uint32_t col2) override;
    pdf::Status apply_shading(pdf::Shading shading) override;
    pdf::Status insert_image(double x, double y, double width, double height,
                             const std::string& path) override;

private:
    pdf::Document& d_;
};

} // namespace mergix::generator
