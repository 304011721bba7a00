// Rendering PDF pages to pixels and reading their text, with poppler.
//
// Both work on a page of a PDF file as a viewer shows it: the box of the page size rule (the crop box, or
// the media box when the page has no crop box or one less than 1 pt wide) turned clockwise by the page's
// normalised /Rotate. Poppler reads the page from an in-memory copy made with qpdf whose media box is the
// rule's box, for renders and text alike: one rule decides whether a page can be read, and a file's form
// fields reach poppler cut into a tree (page_tree.h). The first page asked of a file is copied alone, so
// that a file shown for one page pays for that page only; from the second page asked on, the copy is made
// once for a run of 64 pages of the file and kept with poppler's output device, so that fonts are loaded
// and glyphs rasterised once a run, not once a page. A file whose runs cannot be copied (or is larger than
// 128 MB) has each page copied alone when it is read.
//
// Colours are converted as poppler converts them, with one difference: black ink alone (DeviceCMYK with no
// cyan, magenta or yellow) renders neutral grey, so that a page printed with black ink only passes the grey
// test (is_gray in document.h) as it should.
#pragma once

#include "pdf/geometry.h"
#include "pdf/internal/document_internal.h"
#include "pdf/status.h"
#include "pdf/types.h"

#include <cstddef>
#include <memory>
#include <string>

namespace pdf {

// Largest raster render_page makes: 100 megapixels.
inline constexpr long long max_render_pixels = 100'000'000;
// Largest side of the whole page a part is rendered from, in pixels: poppler places pixels by int.
inline constexpr double max_render_side = 1'000'000'000;

// Keeps the files it has read open (by path) so that pages of one file render without parsing it again.
// The files must not change while it holds them; clear() lets them go. One thread at a time.
class PageRenderer {
public:
    PageRenderer();
    ~PageRenderer();
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    // Page `page` (from 1) of the PDF at `path` as width_px x height_px pixels, exactly: the shown page is
    // scaled by width_px / shown width and height_px / shown height, on white paper, anti-aliased. The
    // raster's pixels are the bitmap poppler rendered into, which the next page of the same size renders into
    // again once the raster has gone; a raster kept keeps its pixels, past later renders and the renderer.
    // Errors: file_not_found, not_a_pdf, password_required, damaged; page_out_of_range; invalid_argument
    // for a size below 1 pixel or above max_render_pixels.
    // With `inks`, the page as it prints, its inks shown plainly (print_inks.h): only annotations that print
    // are drawn, and every colour laying down an ink other than black shows as full red, for the grey test.
    // Either way a layer of optional content that is off in the file's settings is not drawn.
    Result<Raster> render(const std::string& path, int page, int width_px, int height_px, bool inks = false);

    // The part `part` (pixels from the top-left corner) of the page as it shows scaled to full_width x
    // full_height pixels, which may be far more than any raster holds: the part alone is drawn. Errors as
    // render's; invalid_argument too for a part outside the page or a page side above max_render_side.
    Result<Raster> render_part(const std::string& path, int page, double full_width, double full_height,
                               const PixelPart& part, bool inks = false);

    // The size of the shown page in points (the page size rule's box, swapped for /Rotate 90 and 270, times
    // the page's /UserUnit).
    Result<Size> shown_size(const std::string& path, int page);

    // UTF-8 text of the glyphs inside `rect`, given in points in the shown page with the origin at its
    // lower-left corner: words in reading order separated by one blank, lines by LF, no trailing LF.
    Result<std::string> text(const std::string& path, int page, const Rect& rect);

    // Closes every file held.
    void clear();

    // The file at `path` is read from `bytes` (the whole file, as an import read it) and its pages are
    // those the import listed, when it is opened next, if it has not changed since: a file is held in
    // memory, and its page tree listed, once however many read it.
    void offer_bytes(const std::string& path, internal::FileBytes bytes);

    // How many objects the cross-reference qpdf read of the file open at `path` lists: all of the file's
    // when it read the file whole, those the run of pages read last reaches when it reads the file a run
    // at a time (object_index.h); 0 for a file not open. For tests.
    std::size_t listed_objects(const std::string& path) const;

    // The bytes of the copy poppler read the page shown last from (a run's or the page's alone); empty when
    // none is held. For tests.
    std::string copy_bytes() const;

    // With `alone`, every page is read from a copy of that page alone, as pages of files too large or too
    // damaged to be copied in runs are; for tests that compare the two.
    void render_pages_alone(bool alone);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace pdf
