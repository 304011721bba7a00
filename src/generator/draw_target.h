// What the element writers draw on: the part of the PDF engine they use, as one interface.
//
// The generation run hands the writers a `pdf_draw_target` over its pdf::Document; tests hand them a
// recorder or a painter. The operations mean exactly what the same-named pdf::Document operations mean
// (document.h); `set_ext_gstate` makes and applies a state in one call, and `rotate` turns about the
// current origin.
#pragma once

#include "pdf/handles.h"
#include "pdf/status.h"
#include "pdf/types.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mergix::generator {

class draw_target {
public:
    virtual ~draw_target() = default;

    virtual pdf::Status save_graphic_state() = 0;
    virtual pdf::Status restore_graphic_state() = 0;
    virtual pdf::Status translate(double x, double y) = 0;
    virtual pdf::Status rotate(double degrees) = 0;

    virtual pdf::Status set_color_space(int code) = 0;
    virtual pdf::Status set_fill_color(std::span<const double> cmyk) = 0;
    virtual pdf::Status set_stroke_color(std::span<const double> cmyk) = 0;
    virtual pdf::Status set_ext_color_space(pdf::ColorSpace space) = 0;
    virtual pdf::Status set_fill_color_ex(std::span<const std::uint8_t> tints) = 0;
    virtual pdf::Status set_stroke_color_ex(std::span<const std::uint8_t> tints) = 0;
    virtual pdf::Status set_line_width(double width) = 0;
    virtual pdf::Status set_ext_gstate(const pdf::ExtGStateSpec& spec) = 0;

    // Fonts and text. `text_width` and `write_text` agree: a text advances by what it measures.
    virtual pdf::Status set_font(std::string_view family, std::uint32_t style_flags, double size) = 0;
    virtual double text_width(std::string_view text) = 0;
    virtual double ascent() = 0;
    virtual double descent_depth() = 0;
    virtual pdf::Status write_text(double x, double y, std::string_view text) = 0;
    virtual pdf::Status set_text_draw_mode(int mode) = 0;

    // Shapes (fill modes of pdf::fill_mode) and clipping.
    virtual pdf::Status rectangle(double x, double y, double width, double height, int fill_mode) = 0;
    virtual pdf::Status round_rect(double x, double y, double width, double height, double r,
                                   int fill_mode) = 0;
    virtual pdf::Status ellipse(double cx, double cy, double width, double height, int fill_mode) = 0;
    virtual pdf::Status clip_path(pdf::ClipRule rule, int fill_mode) = 0;

    // Shadings in the user space in force now; colours packed by pdf::pack_cmyk.
    virtual pdf::Result<pdf::Shading> create_axial_shading(double x1, double y1, double x2, double y2,
                                                           std::uint32_t col1, std::uint32_t col2,
                                                           bool extend1, bool extend2) = 0;
    virtual pdf::Result<pdf::Shading> create_radial_shading(double x1, double y1, double r1, double x2,
                                                            double y2, double r2, std::uint32_t col1,
                                                            std::uint32_t col2) = 0;
    virtual pdf::Status apply_shading(pdf::Shading shading) = 0;

    // The file's first image into the box with lower-left corner (x, y).
    virtual pdf::Status insert_image(double x, double y, double width, double height,
                                     const std::string& path) = 0;
};

} // namespace mergix::generator
