// The per-engine state of the image and render parts of pdf::Document.
#pragma once

#include "pdf/document.h"
#include "pdf/geometry.h"
#include "pdf/internal/document_internal.h"
#include "pdf/internal/image_reader.h"
#include "pdf/internal/render.h"

#include <map>
#include <memory>

namespace pdf {

struct MediaState : internal::DocumentListener {
    // Each image file (by path, size, modification time and index) once per output document.
    struct PlacedImage {
        int object = 0;
        int id = 0;
        Size natural; // points at the file's resolution, as the picture is shown
        int orientation = 1;
    };
    std::map<ImageFileKey, PlacedImage> images;

    // Open source files of renders and text extraction.
    PageRenderer renderer;

    void document_started() override;
    void document_ended() override;
};

// The engine's media state, made (and registered for document events) at first use.
MediaState& media_state(std::unique_ptr<MediaState, MediaStateDeleter>& slot,
                        internal::DocumentInternals& doc);

} // namespace pdf
