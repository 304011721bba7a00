// PNG files: decoded with libpng into samples in their own space; alpha and tRNS become a soft mask.
#include "pdf/document.h"
#include "pdf/internal/image_reader.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <png.h>
#include <vector>

namespace pdf::image_detail {

namespace {

// What decode hands to png_info and to_image. The palette, its alpha bytes and the key colour are
// copies, because the memory libpng lends for them goes with the structs that decode destroys
// before it returns.
struct Decoded {
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, color_type = 0;
    double x_dpi = 0, y_dpi = 0;
    bool has_trns = false;
    bool linear = false;
    std::vector<unsigned char> pixels; // rows as libpng gives them, no transformation
    // The step from one row of `pixels` to the next, as libpng reports it; 0 while no pixels have
    // been read.
    std::size_t rowbytes = 0;
    std::vector<png_color> palette;
    std::vector<unsigned char> palette_alpha;
    // The one transparent colour of a grey or RGB file, in the file's own depth; it has a meaning
    // only with has_trns.
    png_color_16 trans{};
    bool too_large = false; // the header's, when the pixels were asked for and not read
};

// libpng requires that its error handler does not return. The jump lands at the setjmp in decode,
// which frees the structs and returns false; the message is dropped, and the callers word the
// failure themselves.
void on_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Given to libpng because with a null handler it would print its warnings to stderr.
void on_warning(png_structp, png_const_charp) {}

// The callback cannot report a short count to libpng, so a stream that ends early is raised as an
// error, which leaves through on_error and does not come back here.
void read_bytes(png_structp png, png_bytep to, png_size_t size) {
    if (static_cast<ByteReader*>(png_get_io_ptr(png))->read(reinterpret_cast<char*>(to), size) != size)
        png_error(png, "Read Error");
}

// Components of a colour without its alpha. A palette file falls under the default and counts as
// 3, for the entries its pixels point to, though each pixel stores a single index.
int colour_components(int color_type) {
    switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 1;
    default:
        return 3;
    }
}

// Reads the header, and with `pixels` the whole image unless the header's size is too large to decode
// (out.too_large). Returns false for a damaged file.
bool decode(ByteReader& file, bool pixels, Decoded& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Declared above setjmp, so that a jump back from libpng does not leave its scope and skip its
    // destructor.
    std::vector<png_bytep> rows;
    // setjmp gives 0 when it is first passed and nonzero when on_error jumps back, so it has to
    // stand before the first call that can read the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &file, read_bytes);
    // Reads the chunks that come before the image data, which is all that a header-only call
    // needs.
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &out.width, &out.height, &out.bit_depth, &out.color_type, &interlace, nullptr,
                 nullptr);
    png_uint_32 res_x = 0, res_y = 0;
    int unit = 0;
    // With an unknown unit the two numbers state just an aspect ratio, so the dpi stay 0. A value
    // of 11811 pixels per metre gives 11811 * 0.0254, about 300 dpi.
    if (png_get_pHYs(png, info, &res_x, &res_y, &unit) && unit == PNG_RESOLUTION_METER && res_x && res_y) {
        out.x_dpi = res_x * 0.0254;
        out.y_dpi = res_y * 0.0254;
    }
    // As ImageMagick takes it: a gAMA above 0.75 (1.0, say) marks samples of linear light, unless an sRGB
    // chunk says otherwise.
    double gamma = 0;
    out.linear = !png_get_valid(png, info, PNG_INFO_sRGB) && png_get_gAMA(png, info, &gamma) && gamma > 0.75;
    png_bytep trans_alpha = nullptr;
    int num_trans = 0;
    png_color_16p trans_color = nullptr;
    if (png_get_tRNS(png, info, &trans_alpha, &num_trans, &trans_color)) {
        out.has_trns = true;
        // tRNS has two forms: for a palette one alpha byte per entry, possibly for fewer entries
        // than the palette has, and for grey or RGB a single colour that is transparent.
        if (out.color_type == PNG_COLOR_TYPE_PALETTE && trans_alpha)
            out.palette_alpha.assign(trans_alpha, trans_alpha + num_trans);
        else if (trans_color)
            out.trans = *trans_color;
    }
    if (out.color_type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int entries = 0;
        if (png_get_PLTE(png, info, &palette, &entries))
            out.palette.assign(palette, palette + entries);
    }
    const bool alpha = (out.color_type & PNG_COLOR_MASK_ALPHA) || out.has_trns;
    // Tested before pixels is sized, with the mask counted as one more component. 20000 x 20000
    // RGBA at 8 bits is 80000 bytes a row and 1.6 billion in all, which passes; at 16 bits it is
    // 3.2 billion and is refused. decode still returns true then, so that read_png can tell this
    // from damage.
    out.too_large = pixels && too_large(std::uint64_t(out.width), std::uint64_t(out.height),
                                        colour_components(out.color_type) + (alpha ? 1 : 0), out.bit_depth);
    if (pixels && !out.too_large) {
        // Asked for before png_read_update_info, so that png_read_image merges the passes of an
        // interlaced file into full rows.
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        out.rowbytes = png_get_rowbytes(png, info);
        out.pixels.resize(out.rowbytes * out.height);
        rows.resize(out.height);
        // The row pointers lead into pixels, which must not be resized from here until the image
        // is read.
        for (png_uint_32 y = 0; y < out.height; ++y)
            rows[y] = out.pixels.data() + y * out.rowbytes;
        png_read_image(png, rows.data());
        // Reads on to the end chunk, so a file cut short after its last row is refused too. A
        // header-only call does not come this far and accepts such a file.
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// The colour samples of `image` (grey, RGB or the palette's entries) from linear light through the sRGB
// curve. Grey samples of fewer than 8 bits become 8-bit ones, which the curve needs to stay exact.
void encode_srgb(ImageData& image) {
    // The samples of an indexed image are positions in the palette, so only the palette's bytes go
    // through the curve.
    if (image.space == ImageSpace::indexed) {
        for (char& c : image.palette)
            c = char(std::lround(srgb_encoded(static_cast<unsigned char>(c) / 255.0) * 255));
        return;
    }
    const int colours = image.space == ImageSpace::gray ? 1 : 3;
    const int bits = std::max(image.bits, 8);
    const unsigned in_full = (1u << image.bits) - 1, out_full = (1u << bits) - 1;
    std::vector<unsigned> curve(std::size_t(in_full) + 1);
    // One entry for each input level, so that the curve is computed once per level and not per
    // sample. A 2-bit grey of 1 is 1/3 of full light, encoded as about 0.6125, and becomes the
    // 8-bit value 156.
    for (unsigned v = 0; v <= in_full; ++v)
        curve[v] = unsigned(std::lround(srgb_encoded(double(v) / in_full) * out_full));
    const std::size_t count = std::size_t(image.width) * colours;
    const std::size_t in_row = row_bytes(image.width, colours, image.bits);
    const std::size_t out_row = row_bytes(image.width, colours, bits);
    std::string out(out_row * std::size_t(image.height), '\0');
    for (int y = 0; y < image.height; ++y) {
        const auto* in = reinterpret_cast<const unsigned char*>(image.samples.data() + y * in_row);
        auto* to = reinterpret_cast<unsigned char*>(out.data() + y * out_row);
        for (std::size_t i = 0; i < count; ++i)
            put_sample(to, i, bits, curve[sample_at(in, i, image.bits)]);
    }
    // samples and bits change together, since the row length follows from both. The mask stays as
    // it is: its values are coverage, not light.
    image.samples = std::move(out);
    image.bits = bits;
}

// Decoded samples with the alpha channel split off into `mask` (mask_bits as the image).
Result<ImageData> to_image(const Decoded& d, const std::string& path) {
    ImageData image;
    image.width = int(d.width);
    image.height = int(d.height);
    image.bits = d.bit_depth;
    if (d.x_dpi > 0 && d.y_dpi > 0) {
        image.x_resolution = d.x_dpi;
        image.y_resolution = d.y_dpi;
    }
    const std::size_t w = d.width;
    const int colours = colour_components(d.color_type);
    switch (d.color_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        image.space = ImageSpace::gray;
        break;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA:
        image.space = ImageSpace::rgb;
        break;
    case PNG_COLOR_TYPE_PALETTE:
        image.space = ImageSpace::indexed;
        if (d.palette.empty())
            return Status{Code::image_unreadable, path + ": PNG palette missing"};
        for (const png_color& c : d.palette)
            image.palette += {char(c.red), char(c.green), char(c.blue)};
        break;
    default:
        return Status{Code::image_unsupported, path + ": PNG colour type"};
    }
    const bool alpha_channel = d.color_type & PNG_COLOR_MASK_ALPHA;
    const std::size_t out_row = row_bytes(image.width, colours, image.bits);
    std::string mask;
    const bool masked = alpha_channel || d.has_trns;
    // Transparency entries give a 1-byte mask; an alpha channel keeps its own depth.
    const int mask_bits = alpha_channel ? image.bits : 8;
    const std::size_t mask_row = row_bytes(image.width, 1, mask_bits);
    if (masked)
        mask.assign(mask_row * d.height, '\0');
    bool any_transparent = false;
    // Without an alpha channel libpng's rows already have the layout ImageData asks for and are
    // copied whole; with one, colour and alpha alternate and the loop below separates them.
    if (!alpha_channel) {
        image.samples.assign(reinterpret_cast<const char*>(d.pixels.data()), d.pixels.size());
    } else {
        image.samples.assign(out_row * d.height, '\0');
    }
    const unsigned opaque = (1u << mask_bits) - 1;
    for (std::size_t y = 0; y < d.height; ++y) {
        const unsigned char* in = d.pixels.data() + y * d.rowbytes;
        auto* colour_row = reinterpret_cast<unsigned char*>(image.samples.data() + y * out_row);
        auto* mask_out = masked ? reinterpret_cast<unsigned char*>(mask.data() + y * mask_row) : nullptr;
        for (std::size_t x = 0; x < w; ++x) {
            unsigned alpha = opaque;
            if (alpha_channel) {
                // A pixel takes colours + 1 samples in the input and `colours` in the output:
                // pixel 2 of an RGBA row is read from samples 8 to 10, with its alpha at 11, and
                // written to samples 6 to 8.
                for (int c = 0; c < colours; ++c)
                    put_sample(colour_row, x * colours + c, image.bits,
                               sample_at(in, x * (colours + 1) + c, image.bits));
                alpha = sample_at(in, x * (colours + 1) + colours, image.bits);
            } else if (d.has_trns && d.color_type == PNG_COLOR_TYPE_PALETTE) {
                // An entry past the end of the alpha list is opaque: with 3 alpha bytes, index 5
                // gives 255.
                const unsigned index = sample_at(in, x, image.bits);
                alpha = index < d.palette_alpha.size() ? d.palette_alpha[index] : 255;
            } else if (d.has_trns && d.color_type == PNG_COLOR_TYPE_GRAY) {
                // The key is compared with the stored sample, unscaled: in a 2-bit file a key of 3
                // matches the sample 3.
                alpha = sample_at(in, x, image.bits) == d.trans.gray ? 0 : 255;
            } else if (d.has_trns && d.color_type == PNG_COLOR_TYPE_RGB) {
                const bool keyed = sample_at(in, 3 * x, image.bits) == d.trans.red &&
                                   sample_at(in, 3 * x + 1, image.bits) == d.trans.green &&
                                   sample_at(in, 3 * x + 2, image.bits) == d.trans.blue;
                alpha = keyed ? 0 : 255;
            }
            if (mask_out) {
                put_sample(mask_out, x, mask_bits, alpha);
                any_transparent = any_transparent || alpha != opaque;
            }
        }
    }
    // A mask that hides nothing would only make the page transparent for no effect.
    if (any_transparent) {
        image.mask = std::move(mask);
        image.mask_bits = mask_bits;
    }
    // Comes after the loop, because it may replace image.samples and image.bits, on which the
    // loop's row steps and writes depend.
    if (d.linear)
        encode_srgb(image);
    return image;
}

} // namespace

Result<ImageInfo> png_info(const ImageFile& file) {
    ByteReader in(file);
    Decoded d;
    if (!decode(in, false, d))
        return Status{Code::image_unreadable, file.path() + ": damaged PNG file"};
    ImageInfo info;
    info.format = ImageFormat::png;
    info.width = int(d.width);
    info.height = int(d.height);
    if (d.x_dpi > 0 && d.y_dpi > 0) {
        info.x_resolution = d.x_dpi;
        info.y_resolution = d.y_dpi;
    }
    info.components = colour_components(d.color_type);
    info.bits_per_component = d.bit_depth;
    // Told from the header alone: a file whose alpha turns out opaque everywhere has this set, yet
    // read_png gives it no mask.
    info.alpha = (d.color_type & PNG_COLOR_MASK_ALPHA) || d.has_trns;
    info.linear = d.linear;
    return info;
}

Result<ImageData> read_png(const ImageFile& file) {
    ByteReader in(file);
    Decoded d;
    if (!decode(in, true, d))
        return Status{Code::image_unreadable, file.path() + ": damaged PNG file"};
    // Has to come before to_image, which would read rows from pixels that were not filled.
    if (d.too_large)
        return Status{Code::image_unsupported, file.path() + ": the image is too large"};
    return to_image(d, file.path());
}

} // namespace pdf::image_detail
