// Rendering and text extraction of pdf::Document: pages imported whole are read from their source page.
#include "pdf/document.h"
#include "pdf/internal/document_internal.h"
#include "pdf/internal/document_media.h"
#include "pdf/internal/render.h"

#include <cmath>

namespace pdf {

namespace {

// The source of output page `page`; `not_supported` for a drawn page, whose content is not kept.
Result<internal::PageSource> source_of(const internal::DocumentInternals& doc, int page) {
    if (!doc.has_document())
        return Status{Code::no_document};
    auto source = doc.page_source(page);
    if (!source)
        return source.status;
    if (!source.value)
        return Status{Code::not_supported, "page " + std::to_string(page) + " was drawn, not imported"};
    return *source.value;
}

// The renderer of the engine's media state, offered the bytes of the source's file as its import read them.
PageRenderer& renderer_for(std::unique_ptr<MediaState, MediaStateDeleter>& media,
                           internal::DocumentInternals& doc, const internal::PageSource& source) {
    PageRenderer& renderer = media_state(media, doc).renderer;
    renderer.offer_bytes(source.path, source.bytes);
    return renderer;
}

// `r`, noted on the document when it is a read of the source's file that failed (take_failed_read).
template <typename R>
R noted(internal::DocumentInternals& doc, R r) {
    if (r.status.code == Code::read_failed) {
        doc.note_failed_read(r.status.detail);
    }
    return r;
}

} // namespace

Result<Raster> Document::render_page(int page, int width_px, int height_px) {
    auto source = source_of(internals(), page);
    if (!source)
        return source.status;
    return noted(internals(), renderer_for(media_, internals(), source.value)
                                  .render(source.value.path, source.value.page, width_px, height_px));
}

Result<Raster> Document::render_page_inks(int page, int width_px, int height_px) {
    auto source = source_of(internals(), page);
    if (!source)
        return source.status;
    return noted(internals(), renderer_for(media_, internals(), source.value)
                                  .render(source.value.path, source.value.page, width_px, height_px, true));
}

Result<Raster> Document::render_page_part(int page, double full_width, double full_height,
                                          const PixelPart& part) {
    auto source = source_of(internals(), page);
    if (!source)
        return source.status;
    return noted(internals(),
                 renderer_for(media_, internals(), source.value)
                     .render_part(source.value.path, source.value.page, full_width, full_height, part));
}

Result<Raster> Document::render_page(int page) {
    auto source = source_of(internals(), page);
    if (!source)
        return source.status;
    PageRenderer& renderer = renderer_for(media_, internals(), source.value);
    auto shown = noted(internals(), renderer.shown_size(source.value.path, source.value.page));
    if (!shown)
        return shown.status;
    const double w = std::trunc(shown.value.w), h = std::trunc(shown.value.h);
    if (!(w >= 1 && h >= 1 && w * h <= static_cast<double>(max_render_pixels)))
        return Status{Code::invalid_argument,
                      "page " + std::to_string(page) + " is too small or too large to render at 72 dpi"};
    // Offered again: reading the size took the offer.
    return noted(internals(),
                 renderer_for(media_, internals(), source.value)
                     .render(source.value.path, source.value.page, static_cast<int>(w), static_cast<int>(h)));
}

Result<std::string> Document::extract_text(int page, Rect rect) {
    auto source = source_of(internals(), page);
    if (!source)
        return source.status;
    return noted(
        internals(),
        renderer_for(media_, internals(), source.value).text(source.value.path, source.value.page, rect));
}

} // namespace pdf
