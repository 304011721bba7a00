// Helpers of the image and render tests: a one-page PDF writer behind pdf::ObjectSink, image fixtures
// written with libjpeg, libpng and libtiff, and running the command-line checkers.
#pragma once

#ifndef POINTERHOLDER_TRANSITION
#define POINTERHOLDER_TRANSITION 4
#endif

#include "pdf/geometry.h"
#include "pdf/internal/object_sink.h"
#include "pdf_tools.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <jpeglib.h>
#include <map>
#include <memory>
#include <optional>
#include <png.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <sstream>
#include <string>
#include <tiffio.h>
#include <vector>
#include <zlib.h>

namespace media_test {

// Output of a shell command (stdout; its error output is dropped), and its exit code.
struct Command {
    int status = -1;
    std::string out;
};

inline Command run(const std::string& command) {
    const pdftest::RunResult r = pdftest::run_command(command + " 2>/dev/null");
    return {r.code, r.output};
}

using pdftest::read_file;

inline void write_file(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
}

// Rows of `pdfimages -list`, split into their columns, header lines dropped.
inline std::vector<std::vector<std::string>> image_list(const std::string& pdf) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(run("pdfimages -list '" + pdf + "'").out);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        if (n++ < 2)
            continue;
        std::istringstream cols(line);
        std::vector<std::string> row;
        std::string col;
        while (cols >> col)
            row.push_back(col);
        rows.push_back(row);
    }
    return rows;
}

// Columns of a `pdfimages -list` row.
enum Column { page = 0, num, type, width, height, color, comp, bpc, enc, interp, object, id, x_ppi, y_ppi };

// Collects the objects of one page and writes them as a PDF file: catalog 1, pages 2, page 3, content 4.
class PageWriter : public pdf::ObjectSink {
public:
    int reserve_object() override { return next_++; }

    pdf::Status write_object(int number, std::string_view body) override {
        objects_[number] = std::string(body);
        return {};
    }

    pdf::Status write_stream(int number, std::string_view dict_entries, std::string_view data,
                             bool compress) override {
        std::string bytes(data);
        std::string dict(dict_entries);
        if (compress) {
            uLongf size = compressBound(static_cast<uLong>(data.size()));
            std::string packed(size, '\0');
            compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                      reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 6);
            packed.resize(size);
            bytes = packed;
            dict += " /Filter /FlateDecode";
        }
        objects_[number] = "<< " + dict + " /Length " + std::to_string(bytes.size()) + " >>\nstream\n" +
                           bytes + "\nendstream";
        return {};
    }

    // Draws image object `object` into the box with lower-left corner (x, y) and size w x h.
    void place(int object, double x, double y, double w, double h) {
        const std::string name = "Im" + std::to_string(object);
        resources_ += "/" + name + " " + std::to_string(object) + " 0 R ";
        content_ += "q " + std::to_string(w) + " 0 0 " + std::to_string(h) + " " + std::to_string(x) + " " +
                    std::to_string(y) + " cm /" + name + " Do Q\n";
    }

    void add_content(const std::string& operators) { content_ += operators; }

    void save(const std::string& path, double width, double height) {
        objects_[1] = "<< /Type /Catalog /Pages 2 0 R >>";
        objects_[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
        objects_[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                      std::to_string(height) + "] /Resources << /XObject << " + resources_ +
                      ">> >> /Contents 4 0 R >>";
        objects_[4] =
            "<< /Length " + std::to_string(content_.size()) + " >>\nstream\n" + content_ + "\nendstream";
        std::string file = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
        std::map<int, std::size_t> offsets;
        for (const auto& [number, body] : objects_) {
            offsets[number] = file.size();
            file += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
        }
        const int size = objects_.rbegin()->first + 1;
        const std::size_t xref = file.size();
        file += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
        for (int n = 1; n < size; ++n) {
            char entry[32];
            if (offsets.count(n))
                std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[n]);
            else
                std::snprintf(entry, sizeof entry, "0000000000 65535 f \n");
            file += entry;
        }
        file += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R >>\nstartxref\n" +
                std::to_string(xref) + "\n%%EOF\n";
        write_file(path, file);
    }

private:
    int next_ = 5;
    std::map<int, std::string> objects_;
    std::string resources_;
    std::string content_;
};

// The colour of pixel (x, y) as `components` samples 0...255 (or 0...65535 for 16-bit fixtures).
using Pixels = std::function<std::vector<unsigned>(int x, int y)>;

struct JpegOptions {
    bool progressive = false;
    int density = 0;  // dots per inch in the JFIF header; 0: none stated
    std::string exif; // an APP1 marker's data ("Exif\0\0" and a TIFF block), written when not empty
    bool arithmetic = false;
};

// The data of an Exif APP1 marker whose first directory holds only the Orientation `orientation`.
inline std::string exif_orientation(int orientation) {
    std::string exif("Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\0\0\0\0\0\0\0", 32);
    exif[6 + 8 + 2 + 9] = char(orientation);
    return exif;
}

// A JPEG of 1 (grey), 3 (RGB) or 4 (CMYK, which libjpeg writes with an Adobe marker) components.
inline void write_jpeg(const std::string& path, int w, int h, int components, const Pixels& pixels,
                       JpegOptions options = {}) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (options.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
    cinfo.write_JFIF_header = options.density > 0 || components != 4 ? TRUE : FALSE;
    if (options.density > 0) {
        cinfo.density_unit = 1;
        cinfo.X_density = cinfo.Y_density = UINT16(options.density);
    }
    if (!options.exif.empty())
        cinfo.write_JFIF_header = FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    if (!options.exif.empty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(options.exif.data()),
                          static_cast<unsigned>(options.exif.size()));
    std::vector<JSAMPLE> row(std::size_t(w) * components);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto v = pixels(x, y);
            for (int c = 0; c < components; ++c)
                row[std::size_t(x) * components + c] = JSAMPLE(v[c]);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(f);
}

struct PngOptions {
    int color_type = PNG_COLOR_TYPE_RGB;
    int bit_depth = 8;
    std::vector<png_color> palette;
    std::vector<png_byte> palette_alpha; // tRNS of a palette image
    std::optional<png_color_16> key;     // tRNS of a grey or RGB image: the transparent colour
    int dpi = 0;
    double gamma = 0; // the gAMA chunk's value, 0 for none
};

// A PNG; `pixels` gives the samples of each channel (palette images: the index).
inline void write_png(const std::string& path, int w, int h, const Pixels& pixels, const PngOptions& o) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), o.bit_depth, o.color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!o.palette.empty())
        png_set_PLTE(png, info, o.palette.data(), int(o.palette.size()));
    if (!o.palette_alpha.empty())
        png_set_tRNS(png, info, o.palette_alpha.data(), int(o.palette_alpha.size()), nullptr);
    if (o.key) {
        png_color_16 key = *o.key;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (o.gamma > 0)
        png_set_gAMA(png, info, o.gamma);
    if (o.dpi > 0)
        png_set_pHYs(png, info, png_uint_32(o.dpi / 0.0254 + 0.5), png_uint_32(o.dpi / 0.0254 + 0.5),
                     PNG_RESOLUTION_METER);
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const std::size_t rowbytes = png_get_rowbytes(png, info);
    std::vector<png_byte> row(rowbytes);
    for (int y = 0; y < h; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < w; ++x) {
            const auto v = pixels(x, y);
            for (int c = 0; c < channels; ++c) {
                const std::size_t i = std::size_t(x) * channels + c;
                if (o.bit_depth == 16) {
                    row[2 * i] = png_byte(v[c] >> 8);
                    row[2 * i + 1] = png_byte(v[c]);
                } else if (o.bit_depth == 8) {
                    row[i] = png_byte(v[c]);
                } else {
                    const std::size_t bit = i * o.bit_depth;
                    row[bit / 8] |= png_byte(v[c] << (8 - o.bit_depth - bit % 8));
                }
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

struct TiffOptions {
    int photometric = PHOTOMETRIC_RGB;
    int samples = 3;
    int bits = 8;
    int extra = -1; // EXTRASAMPLE_* of one extra sample, -1 for none
    bool tiled = false;
    bool planar = false; // one plane per sample
    int compression = COMPRESSION_ADOBE_DEFLATE;
    std::vector<std::uint16_t> colormap; // palette: r..., g..., b...
    float dpi = 0;
    int orientation = 0;       // the Orientation tag, 0 for none
    std::uint32_t subfile = 0; // the NewSubfileType tag (FILETYPE_REDUCEDIMAGE for a thumbnail)
};

// Appends one directory (image) to an open TIFF.
inline void write_tiff_directory(TIFF* t, int w, int h, const Pixels& pixels, const TiffOptions& o) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, o.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, o.samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, o.photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, o.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, o.compression);
    if (o.photometric == PHOTOMETRIC_SEPARATED)
        TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
    if (o.photometric == PHOTOMETRIC_YCBCR) {
        TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
    }
    if (o.extra >= 0) {
        std::uint16_t extra = std::uint16_t(o.extra);
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (!o.colormap.empty()) {
        const std::size_t n = o.colormap.size() / 3;
        TIFFSetField(t, TIFFTAG_COLORMAP, o.colormap.data(), o.colormap.data() + n,
                     o.colormap.data() + 2 * n);
    }
    if (o.orientation > 0)
        TIFFSetField(t, TIFFTAG_ORIENTATION, o.orientation);
    if (o.subfile > 0)
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, o.subfile);
    if (o.dpi > 0) {
        TIFFSetField(t, TIFFTAG_XRESOLUTION, o.dpi);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, o.dpi);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    const std::size_t rowbytes = (std::size_t(w) * o.samples * o.bits + 7) / 8;
    auto fill_row = [&](std::vector<unsigned char>& row, int y, int x0, int count) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < count && x0 + x < w; ++x) {
            const auto v = pixels(x0 + x, y);
            for (int c = 0; c < o.samples; ++c) {
                const std::size_t i = std::size_t(x) * o.samples + c;
                if (o.bits == 16) {
                    const std::uint16_t s = std::uint16_t(v[c]);
                    std::memcpy(&row[2 * i], &s, 2); // native order, as libtiff expects
                } else if (o.bits == 8) {
                    row[i] = static_cast<unsigned char>(v[c]);
                } else {
                    const std::size_t bit = i * o.bits;
                    row[bit / 8] |= static_cast<unsigned char>(v[c] << (8 - o.bits - bit % 8));
                }
            }
        }
    };
    if (o.tiled) {
        const int tw = 16, th = 16;
        TIFFSetField(t, TIFFTAG_TILEWIDTH, tw);
        TIFFSetField(t, TIFFTAG_TILELENGTH, th);
        const std::size_t tile_row = (std::size_t(tw) * o.samples * o.bits + 7) / 8;
        std::vector<unsigned char> tile(tile_row * th), row(tile_row);
        for (int y0 = 0; y0 < h; y0 += th)
            for (int x0 = 0; x0 < w; x0 += tw) {
                std::fill(tile.begin(), tile.end(), 0);
                for (int r = 0; r < th && y0 + r < h; ++r) {
                    fill_row(row, y0 + r, x0, tw);
                    std::memcpy(tile.data() + r * tile_row, row.data(), tile_row);
                }
                TIFFWriteTile(t, tile.data(), std::uint32_t(x0), std::uint32_t(y0), 0, 0);
            }
    } else if (o.planar) {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 8);
        std::vector<unsigned char> row(std::size_t(w) * 2);
        for (int sample = 0; sample < o.samples; ++sample)
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x)
                    row[std::size_t(x)] = static_cast<unsigned char>(pixels(x, y)[std::size_t(sample)]);
                TIFFWriteScanline(t, row.data(), std::uint32_t(y), std::uint16_t(sample));
            }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 8);
        std::vector<unsigned char> row(rowbytes);
        for (int y = 0; y < h; ++y) {
            fill_row(row, y, 0, w);
            TIFFWriteScanline(t, row.data(), std::uint32_t(y), 0);
        }
    }
    TIFFWriteDirectory(t);
}

inline void write_tiff(const std::string& path, int w, int h, const Pixels& pixels, const TiffOptions& o,
                       const char* mode = "w") {
    TIFF* t = TIFFOpen(path.c_str(), mode);
    write_tiff_directory(t, w, h, pixels, o);
    TIFFClose(t);
}

// Pictures stored in every orientation (Exif in a JPEG, the tag in a TIFF), and what ImageMagick's
// -auto-orient shows of each: the four quarters of the stored 64 x 32 picture are red, green (top), blue and
// yellow (bottom), so that any turn or mirror shows.
struct OrientedPicture {
    std::string file;
    int orientation = 1;
    pdftest::Pixmap shown; // ImageMagick's upright picture
};

inline std::vector<unsigned> quarter_colour(int x, int y) {
    if (y < 16)
        return x < 32 ? std::vector<unsigned>{255, 0, 0} : std::vector<unsigned>{0, 255, 0};
    return x < 32 ? std::vector<unsigned>{0, 0, 255} : std::vector<unsigned>{255, 255, 0};
}

// A TIFF whose first directory is an 8 x 4 black thumbnail and whose second the 64 x 32 picture of
// quarter_colour, as some scanners write them.
inline void write_thumbnail_first_tiff(const std::string& file) {
    TIFF* t = TIFFOpen(file.c_str(), "w");
    TiffOptions thumb;
    thumb.subfile = FILETYPE_REDUCEDIMAGE;
    write_tiff_directory(
        t, 8, 4,
        [](int, int) {
            return std::vector<unsigned>{0, 0, 0};
        },
        thumb);
    write_tiff_directory(t, 64, 32, quarter_colour, TiffOptions{});
    TIFFClose(t);
}

inline std::vector<OrientedPicture> oriented_pictures(const std::string& folder) {
    std::vector<OrientedPicture> pictures;
    for (int o = 1; o <= 8; ++o) {
        const std::string jpeg = folder + "/exif" + std::to_string(o) + ".jpg";
        JpegOptions j;
        j.exif = exif_orientation(o);
        write_jpeg(jpeg, 64, 32, 3, quarter_colour, j);
        const std::string tiff = folder + "/tag" + std::to_string(o) + ".tif";
        TiffOptions t;
        t.orientation = o;
        write_tiff(tiff, 64, 32, quarter_colour, t);
        for (const std::string& file : {jpeg, tiff}) {
            run("convert '" + file + "' -auto-orient '" + file + ".shown.ppm'");
            pictures.push_back({file, o, pdftest::read_ppm(file + ".shown.ppm")});
        }
    }
    return pictures;
}

using Quarters = std::array<std::array<int, 3>, 4>;

// The colours at the middles of the four quarters of a picture of `width` x `height` pixels, read by
// `at(x, y)` (top left first, by rows).
template <typename At>
Quarters quarter_middles(int width, int height, At at) {
    Quarters colours{};
    for (int q = 0; q < 4; ++q)
        colours[std::size_t(q)] = at(width * (1 + 2 * (q % 2)) / 4, height * (1 + 2 * (q / 2)) / 4);
    return colours;
}

inline Quarters quarter_middles(const pdftest::Pixmap& p) {
    return quarter_middles(p.width, p.height, [&](int x, int y) {
        return std::array<int, 3>{p.channel(x, y, 0), p.channel(x, y, 1), p.channel(x, y, 2)};
    });
}

// True when every colour of `a` is within 40 of that of `b`, channel by channel.
inline bool same_quarters(const Quarters& a, const Quarters& b) {
    for (std::size_t q = 0; q < 4; ++q)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(a[q][c] - b[q][c]) > 40)
                return false;
    return true;
}

// Page sizes of the fixtures.
inline const pdf::Rect a4{0, 0, 595.276, 841.89};
inline const pdf::Rect letter{0, 0, 612, 792};

// One page of a fixture PDF. Content may use the font /F1 (Helvetica).
struct FixturePage {
    pdf::Rect media{0, 0, 612, 792};
    std::optional<pdf::Rect> crop;
    int rotate = 0;
    std::string content;
    bool media_on_parent = false; // the media box inherited from /Pages
};

inline std::string box_text(const pdf::Rect& r) {
    return "[" + std::to_string(r.left) + " " + std::to_string(r.bottom) + " " + std::to_string(r.right) +
           " " + std::to_string(r.top) + "]";
}

// Writes the pages with qpdf.
inline void make_pdf(const std::string& path, const std::vector<FixturePage>& pages) {
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle font = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    QPDFPageDocumentHelper helper(q);
    for (const FixturePage& fixture : pages) {
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
        page.replaceKey("/MediaBox", QPDFObjectHandle::parse(box_text(fixture.media)));
        if (fixture.crop)
            page.replaceKey("/CropBox", QPDFObjectHandle::parse(box_text(*fixture.crop)));
        if (fixture.rotate)
            page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(fixture.rotate));
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
        resources.getKey("/Font").replaceKey("/F1", font);
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, fixture.content));
        helper.addPage(QPDFPageObjectHelper(q.makeIndirectObject(page)), false);
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i].media_on_parent)
            continue;
        QPDFObjectHandle page = helper.getAllPages()[i].getObjectHandle();
        page.getKey("/Parent").replaceKey("/MediaBox", page.getKey("/MediaBox"));
        page.removeKey("/MediaBox");
    }
    QPDFWriter writer(q, path.c_str());
    writer.write();
}

// A binary PPM (P6) as written by pdftoppm.
using pdftest::Pixmap;
using pdftest::read_ppm;

} // namespace media_test
