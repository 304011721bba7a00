// TIFF files: decoded with libtiff into samples in their own space (grey, RGB, palette, CMYK); the one
// exception is YCbCr, which only libtiff's RGBA reader undoes and which becomes RGB.
#include "pdf/internal/image_reader.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tiffio.h>
#include <vector>

namespace pdf::image_detail {

namespace {

// Opens one image of a TIFF file through libtiff, reads the fields that decide its layout, and
// either reports its header facts (tiff_info) or decodes it into samples, palette and mask
// (read_tiff). Both entry points go through open_directory, orientation_of and read_layout in that
// order, and work on libtiff's current directory, which open_directory leaves at the image asked
// for. The Layout carries everything from there on: read_chunky follows it, while read_rgba
// rewrites it to describe what it produced. The orientation has to be read before decoding, since
// read_rgba overwrites that tag.
int quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1; // handled: nothing goes to stderr
}

// TIFFClose runs client_close too, so a Tiff owns both the libtiff handle and the Client behind
// it.
struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

// libtiff reads the file through the file's own reads (ImageFile::read_at), so that a read that fails is
// noted as such, where libtiff's own reader would take it for data that ends early.
struct Client {
    // Borrowed: the ImageFile must outlive the Tiff that reads through it.
    const ImageFile* file;
    std::uint64_t at = 0;
    std::uint64_t size = 0;
};

// A short read is returned as the count that arrived, and the position moves by that count alone.
tmsize_t client_read(thandle_t handle, void* to, tmsize_t size) {
    auto* c = static_cast<Client*>(handle);
    // A negative size would become a huge one in the cast to size_t below.
    if (size <= 0)
        return 0;
    const std::size_t n = c->file->read_at(c->at, static_cast<char*>(to), static_cast<std::size_t>(size));
    c->at += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t client_write(thandle_t, void*, tmsize_t) {
    return -1;
}

// libtiff's toff_t is unsigned, so a step back arrives wrapped and the addition wraps it back:
// from 100, an offset of -20 gives 80.
toff_t client_seek(thandle_t handle, toff_t offset, int whence) {
    auto* c = static_cast<Client*>(handle);
    c->at = whence == SEEK_END ? c->size + offset : whence == SEEK_CUR ? c->at + offset : offset;
    return c->at;
}

// Ends the ownership that open_directory gave up with release().
int client_close(thandle_t handle) {
    delete static_cast<Client*>(handle);
    return 0;
}

toff_t client_size(thandle_t handle) {
    return static_cast<Client*>(handle)->size;
}

// Returning 0 says that the file cannot be mapped, which sends libtiff to client_read for its
// data.
int client_map(thandle_t, void**, toff_t*) {
    return 0;
}

void client_unmap(thandle_t, void*, toff_t) {}

// `index` counts from 1 and passes over reduced-resolution directories: in a file of a thumbnail
// and two pages, index 2 is the third directory. An index below 1 matches nothing and ends in the
// error after the loop.
Result<Tiff> open_directory(const ImageFile& file, int index) {
    const std::string& path = file.path();
    if (file.descriptor() < 0)
        return Status{Code::image_unreadable, path + ": damaged TIFF file"};
    // A size that is not positive becomes 0; cast as it is, a negative one would turn into an
    // enormous file.
    auto client = std::make_unique<Client>(
        Client{&file, 0, file.stamp().size > 0 ? static_cast<std::uint64_t>(file.stamp().size) : 0});
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // The handlers are set for this handle alone; libtiff's process-wide ones stay as they are.
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    // "m" turns memory mapping off. The unique_ptr keeps the Client until the open has succeeded,
    // because libtiff does not call client_close for an open that fails.
    Tiff tif(TIFFClientOpenExt(path.c_str(), "rm", client.get(), client_read, client_write, client_seek,
                               client_close, client_size, client_map, client_unmap, options));
    TIFFOpenOptionsFree(options);
    if (!tif)
        return Status{Code::image_unreadable, path + ": damaged TIFF file"};
    static_cast<void>(client.release()); // closed with the TIFF
    // Reduced-resolution directories (a thumbnail before the image, say) are no images of their own.
    int found = 0;
    do {
        std::uint32_t subfile = 0;
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SUBFILETYPE, &subfile);
        // The order of the two tests matters: `found` must not count a reduced-resolution
        // directory.
        if (!(subfile & FILETYPE_REDUCEDIMAGE) && ++found == index)
            return tif;
    } while (TIFFReadDirectory(tif.get()));
    return Status{Code::image_unreadable, path + ": the file holds no image " + std::to_string(index)};
}

// Values outside 1 to 8 are taken as top-left, so callers get one of the eight defined
// orientations.
int orientation_of(TIFF* tif) {
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    return orientation >= 1 && orientation <= 8 ? orientation : ORIENTATION_TOPLEFT;
}

// The fields of one directory that decide how it is embedded.
struct Layout {
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
    // Colour samples per pixel, which come first in the pixel; `samples` also counts the extra
    // ones after them.
    int colours = 1;
    int alpha_sample = -1; // sample index of the alpha channel
    // The colour samples are already multiplied by the alpha, and read_tiff has to divide it out
    // again.
    bool associated = false;
    ImageSpace space = ImageSpace::gray;
    // 0 stands for white. The samples are not changed for it: read_tiff hands the flag on.
    bool inverted = false;
    bool via_rgba = false;
    // Both are set or both stay 0 for an unknown resolution, so callers test x_dpi alone.
    double x_dpi = 0, y_dpi = 0;
};

// The two error codes are not interchangeable: on image_unsupported tiff_info still reports the
// header's facts, on image_unreadable it gives up.
Result<Layout> read_layout(TIFF* tif, const std::string& path) {
    Layout l;
    std::uint16_t format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE;
    // This comes before any image_unsupported return, so a caller seeing that code knows that both
    // sides lie in 1 to 1000000 and fit an int.
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) ||
        !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height) || l.width == 0 || l.height == 0 ||
        l.width > 1000000 || l.height > 1000000)
        return Status{Code::image_unreadable, path + ": damaged TIFF header"};
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    // Without the tag the sample count decides: three or more are read as RGB, fewer as grey with
    // 0 as black.
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = l.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (format != SAMPLEFORMAT_UINT)
        return Status{Code::image_unsupported, path + ": TIFF with floating-point or signed samples"};
    // libtiff may know a compression by name and yet be built without its codec.
    if (!TIFFIsCODECConfigured(compression))
        return Status{Code::image_unsupported, path + ": TIFF compression " + std::to_string(compression)};
    // These are the sample depths a PDF image can have.
    if (l.bits != 1 && l.bits != 2 && l.bits != 4 && l.bits != 8 && l.bits != 16)
        return Status{Code::image_unsupported,
                      path + ": TIFF with " + std::to_string(l.bits) + "-bit samples"};

    switch (l.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        l.colours = 1;
        l.space = ImageSpace::gray;
        l.inverted = l.photometric == PHOTOMETRIC_MINISWHITE;
        break;
    case PHOTOMETRIC_RGB:
        l.colours = 3;
        l.space = ImageSpace::rgb;
        break;
    case PHOTOMETRIC_PALETTE:
        l.colours = 1;
        l.space = ImageSpace::indexed;
        // Keeps the palette at 256 entries or fewer.
        if (l.bits > 8)
            return Status{Code::image_unsupported, path + ": 16-bit palette TIFF"};
        break;
    case PHOTOMETRIC_SEPARATED: {
        std::uint16_t inks = INKSET_CMYK;
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inks);
        l.colours = 4;
        l.space = ImageSpace::cmyk;
        if (inks != INKSET_CMYK)
            return Status{Code::image_unsupported, path + ": TIFF with inks other than CMYK"};
        break;
    }
    case PHOTOMETRIC_YCBCR:
        l.colours = 3;
        l.space = ImageSpace::rgb;
        l.via_rgba = true;
        if (l.bits != 8)
            return Status{Code::image_unsupported,
                          path + ": YCbCr TIFF with " + std::to_string(l.bits) + "-bit samples"};
        break;
    default:
        return Status{Code::image_unsupported,
                      path + ": TIFF photometric interpretation " + std::to_string(l.photometric)};
    }
    // Later code picks the colour samples by position, which would run into the next pixel if
    // there were fewer than this.
    if (l.samples < l.colours)
        return Status{Code::image_unreadable, path + ": damaged TIFF header"};

    std::uint16_t extra_count = 0;
    std::uint16_t* extra = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra)) {
        // The second bound keeps the alpha index inside the pixel even where the tag lists more
        // extras than there are samples. The first alpha wins: five samples of RGB with extras
        // "unspecified, unassociated" give alpha_sample 4.
        for (std::uint16_t i = 0; i < extra_count && l.colours + i < l.samples; ++i) {
            if (extra[i] == EXTRASAMPLE_ASSOCALPHA || extra[i] == EXTRASAMPLE_UNASSALPHA) {
                l.alpha_sample = l.colours + i;
                l.associated = extra[i] == EXTRASAMPLE_ASSOCALPHA;
                break;
            }
        }
    }

    float x = 0, y = 0;
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // A resolution without an absolute unit tells only the pixels' proportions, so it is left out.
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) && x > 0 &&
        y > 0 && (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER)) {
        // Dots per centimetre to dots per inch: 100 becomes 254.
        const double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1;
        l.x_dpi = x * factor;
        l.y_dpi = y * factor;
    }
    return l;
}

// All samples of the directory as packed rows of `samples` samples per pixel (16-bit big-endian).
bool read_chunky(TIFF* tif, const Layout& l, std::string& out) {
    // Separate planes hold one sample per pixel each; contiguous data is treated as a single plane
    // holding all of them.
    const int planes = l.planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
    const int per_plane = l.samples / planes;
    const std::size_t plane_row = row_bytes(int(l.width), per_plane, l.bits);
    std::vector<std::string> plane_data(planes, std::string(plane_row * l.height, '\0'));
    if (TIFFIsTiled(tif)) {
        std::uint32_t tw = 0, th = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
        if (tw == 0 || th == 0)
            return false;
        const std::size_t tile_row = row_bytes(int(tw), per_plane, l.bits);
        // libtiff decodes whole tiles, also at the right and bottom edges, so the buffer takes a
        // full one and the copy below leaves the padding behind.
        std::vector<unsigned char> tile(static_cast<std::size_t>(TIFFTileSize(tif)));
        for (int p = 0; p < planes; ++p) {
            for (std::uint32_t y0 = 0; y0 < l.height; y0 += th) {
                for (std::uint32_t x0 = 0; x0 < l.width; x0 += tw) {
                    const ttile_t t = TIFFComputeTile(tif, x0, y0, 0, static_cast<std::uint16_t>(p));
                    if (TIFFReadEncodedTile(tif, t, tile.data(), static_cast<tmsize_t>(tile.size())) < 0)
                        return false;
                    const std::uint32_t rows = std::min(th, l.height - y0);
                    // Tile widths are multiples of 16, so every tile starts on a whole byte of the row.
                    const std::size_t start = row_bytes(int(x0), per_plane, l.bits);
                    // With 8-bit grey 100 pixels wide and tiles of 64, the second tile starts at
                    // byte 64 and gives only 36 of its 64 bytes.
                    const std::size_t bytes = std::min(tile_row, plane_row - start);
                    for (std::uint32_t r = 0; r < rows; ++r)
                        std::memcpy(plane_data[p].data() + (y0 + r) * plane_row + start,
                                    tile.data() + r * tile_row, bytes);
                }
            }
        }
    } else {
        std::uint32_t rows_per_strip = l.height;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
        // A file in one strip may state a huge number of rows, or none, for which libtiff's
        // default is huge too; the clamp makes that the image's height and rules out a division by
        // 0.
        rows_per_strip = std::clamp<std::uint32_t>(rows_per_strip, 1, l.height);
        // Rounded up: 100 rows in strips of 32 make 4 strips, the last with 4 rows.
        const std::uint32_t strips = (l.height + rows_per_strip - 1) / rows_per_strip;
        for (int p = 0; p < planes; ++p) {
            for (std::uint32_t s = 0; s < strips; ++s) {
                const std::uint32_t rows = std::min(rows_per_strip, l.height - s * rows_per_strip);
                // Only the rows that belong to the image are asked for, so the last strip cannot
                // write past the plane.
                const tmsize_t size = static_cast<tmsize_t>(rows * plane_row);
                char* at = plane_data[p].data() + std::size_t(s) * rows_per_strip * plane_row;
                // Strips are numbered plane after plane: with 4 strips to a plane, strip 1 of
                // plane 2 is number 9.
                if (TIFFReadEncodedStrip(tif, static_cast<std::uint32_t>(p) * strips + s, at, size) < 0)
                    return false;
            }
        }
    }
    // libtiff hands out 16-bit samples in the machine's byte order, whatever the file's.
    if (l.bits == 16 && std::endian::native == std::endian::little) {
        for (std::string& plane : plane_data)
            for (std::size_t i = 0; i + 1 < plane.size(); i += 2)
                std::swap(plane[i], plane[i + 1]);
    }
    if (planes == 1) {
        out = std::move(plane_data[0]);
        return true;
    }
    // Separate planes are woven together: sample p of pixel x goes to place x * samples + p, so
    // the blue of pixel 2 in an RGB image lands at 8.
    const std::size_t chunky_row = row_bytes(int(l.width), l.samples, l.bits);
    out.assign(chunky_row * l.height, '\0');
    for (std::uint32_t y = 0; y < l.height; ++y) {
        auto* row = reinterpret_cast<unsigned char*>(out.data() + y * chunky_row);
        for (int p = 0; p < planes; ++p) {
            const auto* in = reinterpret_cast<const unsigned char*>(plane_data[p].data() + y * plane_row);
            for (std::uint32_t x = 0; x < l.width; ++x)
                put_sample(row, std::size_t(x) * l.samples + p, l.bits, sample_at(in, x, l.bits));
        }
    }
    return true;
}

// YCbCr through libtiff's RGBA reader, which also premultiplies any alpha. The rows come as stored, as the
// other kinds' do: the placement turns the picture.
bool read_rgba(TIFF* tif, Layout& l, std::string& out) {
    // With the stored and the requested orientation the same, libtiff flips nothing. The file's
    // own value is lost to later reads of the tag on this handle.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, std::uint16_t(ORIENTATION_TOPLEFT));
    std::vector<std::uint32_t> raster(std::size_t(l.width) * l.height);
    // The final 0 has libtiff carry on past data it cannot decode instead of stopping there.
    if (!TIFFReadRGBAImageOriented(tif, l.width, l.height, raster.data(), ORIENTATION_TOPLEFT, 0))
        return false;
    const bool alpha = l.alpha_sample >= 0;
    // From here the Layout describes `out` and no longer the file; read_tiff goes on with these
    // values. Without alpha, samples equals colours and its separation step is skipped.
    l.samples = alpha ? 4 : 3;
    l.alpha_sample = alpha ? 3 : -1;
    l.associated = true;
    l.bits = 8;
    out.resize(raster.size() * l.samples);
    std::size_t at = 0;
    for (const std::uint32_t px : raster) {
        out[at++] = char(TIFFGetR(px));
        out[at++] = char(TIFFGetG(px));
        out[at++] = char(TIFFGetB(px));
        if (alpha)
            out[at++] = char(TIFFGetA(px));
    }
    return true;
}

} // namespace

// Sizes and resolutions are given as the picture is shown, with the sides swapped for a quarter
// turn; read_tiff gives them as stored, beside the orientation.
Result<ImageInfo> tiff_info(const ImageFile& file, int index) {
    const std::string& path = file.path();
    auto tif = open_directory(file, index);
    if (!tif)
        return tif.status;
    ImageInfo info;
    info.format = ImageFormat::tiff;
    // libtiff's own number, counted from 0 with thumbnails included, so it can differ from index -
    // 1.
    info.directory = TIFFCurrentDirectory(tif.value.get());
    info.orientation = orientation_of(tif.value.get());
    auto layout = read_layout(tif.value.get(), path);
    if (layout.status.code == Code::image_unsupported) {
        // The header facts of an image that cannot be embedded: its colour samples are the samples
        // less the extra ones.
        TIFF* t = tif.value.get();
        std::uint32_t width = 0, height = 0;
        std::uint16_t samples = 1, bits = 1, extra_count = 0;
        std::uint16_t* extra = nullptr;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
        info.width = int(width);
        info.height = int(height);
        // Five samples with one extra give 4 components; a tag that claims as many extras as
        // samples, or more, is disregarded.
        info.components = samples > extra_count ? samples - extra_count : samples;
        info.bits_per_component = bits;
        if (turns_sides(info.orientation))
            std::swap(info.width, info.height);
        return info;
    }
    if (!layout)
        return layout.status;
    const Layout& l = layout.value;
    info.width = int(l.width);
    info.height = int(l.height);
    if (l.x_dpi > 0) {
        info.x_resolution = l.x_dpi;
        info.y_resolution = l.y_dpi;
    }
    // A palette image counts as the three colours its entries hold, not as its single index
    // sample.
    info.components = l.space == ImageSpace::indexed ? 3 : l.colours;
    info.bits_per_component = l.via_rgba ? 8 : l.bits;
    // Says that the file has an alpha channel; read_tiff may still return no mask if every pixel
    // turns out opaque.
    info.alpha = l.alpha_sample >= 0;
    if (turns_sides(info.orientation)) {
        std::swap(info.width, info.height);
        std::swap(info.x_resolution, info.y_resolution);
    }
    return info;
}

Result<ImageData> read_tiff(const ImageFile& file, int index) {
    const std::string& path = file.path();
    auto tif = open_directory(file, index);
    if (!tif)
        return tif.status;
    TIFF* t = tif.value.get();
    const int orientation = orientation_of(t);
    auto layout = read_layout(t, path);
    if (!layout)
        return layout.status;
    // A reference on purpose: read_rgba changes the layout, and all that follows must see the
    // change.
    Layout& l = layout.value;
    // Checked before the pixel buffers are allocated. The RGBA reader needs four bytes a pixel
    // whatever the file holds.
    if (too_large(l.width, l.height, l.via_rgba ? 4 : l.samples, l.via_rgba ? 8 : l.bits))
        return Status{Code::image_unsupported, path + ": the image is too large"};
    std::string chunky;
    if (!(l.via_rgba ? read_rgba(t, l, chunky) : read_chunky(t, l, chunky)))
        return Status{Code::image_unreadable, path + ": damaged TIFF data"};

    ImageData image;
    image.width = int(l.width);
    image.height = int(l.height);
    image.orientation = orientation;
    if (l.x_dpi > 0) {
        image.x_resolution = l.x_dpi;
        image.y_resolution = l.y_dpi;
    }
    image.space = l.space;
    image.bits = l.bits;
    image.inverted = l.inverted;
    if (l.space == ImageSpace::indexed) {
        std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b))
            return Status{Code::image_unreadable, path + ": TIFF palette missing"};
        const std::size_t entries = std::size_t(1) << l.bits;
        // Some writers store 8-bit values in the 16-bit entries.
        bool eight_bit = true;
        for (std::size_t i = 0; i < entries; ++i)
            eight_bit = eight_bit && r[i] < 256 && g[i] < 256 && b[i] < 256;
        // Full 16-bit entries keep their high byte (0xFF00 gives 255). One value of 256 or more
        // anywhere settles this for the whole palette.
        const int shift = eight_bit ? 0 : 8;
        for (std::size_t i = 0; i < entries; ++i)
            image.palette += {char(r[i] >> shift), char(g[i] >> shift), char(b[i] >> shift)};
    }

    // Nothing to separate: the decoded rows already have the form the result needs.
    if (l.samples == l.colours) {
        image.samples = std::move(chunky);
        return image;
    }
    // Extra samples: keep the colour samples, turn the alpha sample into the mask.
    const std::size_t in_row = row_bytes(image.width, l.samples, l.bits);
    const std::size_t out_row = row_bytes(image.width, l.colours, l.bits);
    const std::size_t mask_row = row_bytes(image.width, 1, l.bits);
    const bool alpha = l.alpha_sample >= 0;
    // The highest sample value, which means opaque in the alpha: 1 for 1 bit, 255 for 8, 65535 for
    // 16.
    const unsigned full = (1u << l.bits) - 1;
    image.samples.assign(out_row * l.height, '\0');
    std::string mask(alpha ? mask_row * l.height : 0, '\0');
    bool any_transparent = false;
    for (std::uint32_t y = 0; y < l.height; ++y) {
        const auto* in = reinterpret_cast<const unsigned char*>(chunky.data() + y * in_row);
        auto* out = reinterpret_cast<unsigned char*>(image.samples.data() + y * out_row);
        auto* m = alpha ? reinterpret_cast<unsigned char*>(mask.data() + y * mask_row) : nullptr;
        for (std::uint32_t x = 0; x < l.width; ++x) {
            const std::size_t base = std::size_t(x) * l.samples;
            // Extra samples without an alpha among them are simply dropped, with each pixel
            // counted as opaque.
            const unsigned a = alpha ? sample_at(in, base + l.alpha_sample, l.bits) : full;
            for (int c = 0; c < l.colours; ++c) {
                unsigned v = sample_at(in, base + c, l.bits);
                // Divides the alpha out with rounding: at 8 bits, colour 64 under alpha 128 gives
                // (64 * 255 + 64) / 128 = 128. Alpha 0 gives 0 instead of a division by it, and a
                // colour above its alpha is capped. At 16 bits the largest sum, 65535 * 65535 +
                // 32767, still fits 32 unsigned bits.
                if (alpha && l.associated)
                    v = a == 0 ? 0 : std::min(full, (v * full + a / 2) / a);
                put_sample(out, std::size_t(x) * l.colours + c, l.bits, v);
            }
            if (m) {
                put_sample(m, x, l.bits, a);
                any_transparent = any_transparent || a != full;
            }
        }
    }
    // An alpha channel that is opaque throughout yields no mask, and mask_bits is then left unset
    // as well.
    if (any_transparent) {
        image.mask = std::move(mask);
        image.mask_bits = l.bits;
    }
    return image;
}

} // namespace pdf::image_detail
