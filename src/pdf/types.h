// Small value types of the PDF engine's interface: codes for page boxes, clip rules and alignments, the
// settings of an extended graphics state, system font entries, image facts and rendered pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pdf {

// The five page boundaries. The numbers are the codes callers store.
enum class Box { art = 0, bleed = 1, crop = 2, trim = 3, media = 4 };

// How a clipping path decides what is inside.
enum class ClipRule { even_odd = 0, nonzero = 1 };

// Which password `open_import_file` is given; only the open (user) password is used.
enum class PasswordType { open = 0 };

// How a page prints, as its content tells: with neutral colours only, with a colour, or it cannot tell
// (Document::import_page_ink).
enum class PageInk { neutral, colour, undecided };

// What reading an import file mended or could not read (Document::take_repairs): a file whose structure
// was rebuilt when it opened, a page whose content cannot be decoded or parsed and was copied as it stands,
// a page of which content was left out (objects that are no stream, streams past the size caps), or data
// written empty since it cannot be read. And what an output does not carry of an input whose pages went
// into it: its owner password forbids printing, printing at full quality (it allows low-quality printing),
// changes, or copying text and pictures, and the output is not encrypted; and the actions and files its
// pages carry into the output, which stay.
enum class RepairKind {
    file_rebuilt,
    content_as_is,
    content_left_out,
    print_restricted,
    quality_print_restricted,
    change_restricted,
    copy_restricted,
    intent_left_out,      // the file's output intent, which the other files of the output do not share
    link_target_left_out, // links of the file lead to pages the output does not hold
    appearance_left_out,  // annotations of the page that print have no appearance that can be drawn
    pdfx_left_out,        // the file's PDF/X identity, which the other files of the output do not share
    // Streams written empty into the output since their data cannot be read: the embedded files of a file
    // read without the password they alone are encrypted with, and any other stream.
    attachments_left_empty,
    data_left_empty,
    // What the pages of an input carry into the output, which a viewer may run or open: JavaScript, an
    // action that launches a program or opens a file, one that submits a form, embedded files (attached
    // files, rich media).
    javascript_carried,
    launch_carried,
    submit_carried,
    files_carried
};

struct Repair {
    std::string file; // the path as it was opened
    int page = 0;     // from 1; 0 for the whole file
    RepairKind kind = RepairKind::file_rebuilt;
};

// The direction of a line of text; automatic: that of its first strong letter.
enum class TextDirection { automatic, left_to_right, right_to_left };

// Why a font drew in another face than the one asked for.
enum class StandIn {
    none,          // it did not: the note is of missing characters alone
    not_installed, // the family is not installed
    no_such_style, // the family has no face of the weight, width or slant asked (`style`)
    damaged,       // the face is cut short or its outlines do not load (`style` names the face)
    unsupported    // the face's outlines cannot be embedded (CFF2)
};

// What a document's text drew otherwise than asked: a face that stands in for the one asked, with the
// family and face set in its place (`used`, `used_style`), or a face's characters drawn as .notdef
// (`missing`, each once, in the order met).
struct FontNote {
    std::string family; // as asked
    std::string used;   // the family drawn
    std::u32string missing;
    StandIn stand_in = StandIn::none;
    std::string style;      // no_such_style: the style asked; damaged, unsupported: the style of that face
    std::string used_style; // the style of the face drawn in its place
};

// The alternate colour space of spot colours; DeviceCMYK is the only one.
enum class Alternate { cmyk = 1 };

// Line alignment of formatted paragraph text.
enum class Align { left = 0, center = 1, right = 2, justified = 3 };

// Fill modes of shapes and of `clip_path`: what is painted after the path.
namespace fill_mode {
constexpr int fill_open = 0;                 // f
constexpr int stroke_open = 1;               // S
constexpr int fill_stroke_open = 2;          // B
constexpr int fill = 3;                      // h f
constexpr int stroke = 4;                    // s
constexpr int fill_stroke = 5;               // b
constexpr int fill_even_odd = 6;             // h f*
constexpr int fill_stroke_even_odd = 7;      // b*
constexpr int fill_even_odd_open = 8;        // f*
constexpr int fill_stroke_even_odd_open = 9; // B*
constexpr int none = 10;                     // shape: closed and kept in the path; clip_path: clip only
constexpr int close = 11;                    // h
} // namespace fill_mode

// Device colour-space codes of `set_color_space` and `color_space()`.
namespace device_space {
constexpr int rgb = 0;
constexpr int cmyk = 1;
constexpr int gray = 2;
} // namespace device_space

// What an extended graphics state sets. Alphas outside 0...1 are clamped when the state is made.
struct ExtGStateSpec {
    double fill_alpha = 1;
    double stroke_alpha = 1;
    bool overprint_fill = false;
    bool overprint_stroke = false;
    int overprint_mode = 0;
    bool operator==(const ExtGStateSpec&) const = default;
};

// One installed scalable face that the engine can embed.
struct SystemFont {
    std::string family; // fontconfig's first family name
    // The face's other family names, which select it as well ("Cantarell Extra Bold" of Cantarell's Extra
    // Bold face, "DejaVu Sans Condensed" of DejaVu Sans's condensed faces).
    std::vector<std::string> other_families;
    std::string style; // style name ("Bold Italic")
    int weight = 400;  // 100...1000
    int width = 5;     // width class 1...9
    bool italic = false;
    std::string postscript_name;
    std::string file;
    // The face in its file; a variable font's named instance n adds n << 16.
    int face_index = 0;
};

enum class ImageFormat { jpeg, png, tiff };

// What `image_info` reads from an image file's headers. Sizes and resolutions are those of the picture as
// a viewer shows it, turned upright by its orientation.
struct ImageInfo {
    int width = 0;            // pixels
    int height = 0;           // pixels
    double x_resolution = 72; // pixels per inch; 72 when the file states none
    double y_resolution = 72;
    int components = 0; // colour components without alpha: 1, 3, 4 (or another count the file has)
    int bits_per_component = 8;
    bool alpha = false;
    ImageFormat format = ImageFormat::jpeg;
    // How the stored picture is shown: the Exif (JPEG) or TIFF Orientation, 1 (as stored) to 8; 5 to 8
    // exchange its sides.
    int orientation = 1;
    // The TIFF directory (from 0) that holds the image: reduced-resolution directories (thumbnails) are not
    // counted as images.
    int directory = 0;
    // PNG samples in linear light (a gAMA above 0.75 without an sRGB chunk), shown through the sRGB curve.
    bool linear = false;
};

// True for the orientations (5 to 8) that exchange a picture's width and height.
inline bool turns_sides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// A rectangle of whole pixels of a page rendered at some size: its top-left pixel and its size.
struct PixelPart {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A rendered page: width x height pixels, rows from the top, the start of each `stride` bytes after the
// one before. A pixel is 3 bytes, R, G, B, which is how QImage::Format_RGB888 takes it. The pixels are the
// buffer the page was rendered into; copies of the raster share it, and the last one lets it go.
struct Raster {
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    std::shared_ptr<const std::uint8_t> pixels;

    // The pixel at column x, row y (origin top-left). x and y must lie inside the raster.
    Rgb pixel(int x, int y) const {
        const std::uint8_t* at = pixels.get() + y * stride + std::ptrdiff_t(x) * 3;
        return {at[0], at[1], at[2]};
    }
};

} // namespace pdf
