// Images, rendering state and text extraction state of pdf::Document: the per-engine part behind
// insert_image, render_page and extract_text.
#include "pdf/document.h"
#include "pdf/folder_file.h"
#include "pdf/internal/document_internal.h"
#include "pdf/internal/document_media.h"
#include "pdf/internal/image_embed.h"

#include <cmath>

namespace pdf {

void MediaStateDeleter::operator()(MediaState* state) const {
    delete state;
}

void MediaState::document_started() {
    images.clear();
}

void MediaState::document_ended() {
    images.clear();
    renderer.clear();
}

MediaState& media_state(std::unique_ptr<MediaState, MediaStateDeleter>& slot,
                        internal::DocumentInternals& doc) {
    if (!slot) {
        slot.reset(new MediaState);
        doc.add_listener(slot.get());
    }
    return *slot;
}

Result<Image> Document::insert_image(double x, double y, double width, double height, const std::string& path,
                                     int index) {
    return place_image(
        x, y, width, height, index, [&] { return image_file_key(path, index); },
        [&](FileStamp& read_from) { return read_image(path, index, &read_from); });
}

Result<Image> Document::insert_image(double x, double y, double width, double height, const FolderFile& file,
                                     int index) {
    return place_image(
        x, y, width, height, index,
        [&]() -> Result<ImageFileKey> {
            if (!file.is_open())
                return Status{Code::file_not_found, file.path()};
            return ImageFileKey{file.path(), file.stamp(), index};
        },
        [&](FileStamp& read_from) {
            read_from = file.stamp();
            return read_image(file, index);
        });
}

Result<Image> Document::place_image(double x, double y, double width, double height, int index,
                                    const std::function<Result<ImageFileKey>()>& key_of,
                                    const std::function<Result<ImageData>(FileStamp& read_from)>& read_file) {
    if (!internal::all_writable({x, y, width, height}))
        return Status{Code::invalid_argument, "image position or size"};
    if (index < 1)
        return Status{Code::invalid_argument, "image index " + std::to_string(index)};
    internal::DocumentInternals& doc = internals();
    if (!doc.has_document())
        return Status{Code::no_document};
    MediaState& state = media_state(media_, doc);
    auto key = key_of();
    if (!key)
        return key.status;

    // Read (and check) the file before the page is touched, so that a failure changes nothing.
    auto known = state.images.find(key.value);
    ImageData data;
    if (known == state.images.end()) {
        FileStamp read_from;
        auto read = read_file(read_from);
        if (!read)
            return read.status;
        // Kept as the file that was read, should another have been put at its name since it was stamped.
        if (read_from.regular())
            key.value.file = read_from;
        known = state.images.find(key.value);
        data = std::move(read.value);
    }
    if (Status page = doc.append_content("", false); !page)
        return page;
    if (known == state.images.end()) {
        ObjectSink* sink = doc.sink();
        if (!sink)
            return Status{Code::no_document};
        auto object = write_image(*sink, data);
        if (!object)
            return object.status;
        MediaState::PlacedImage placed;
        placed.object = object.value;
        placed.id = static_cast<int>(state.images.size());
        placed.orientation = data.orientation;
        // The natural size as shown, from the resolution of the read that gave the samples.
        const bool turned = turns_sides(data.orientation);
        placed.natural = turned ? Size{data.height * 72.0, data.width * 72.0}
                                : Size{data.width * 72.0, data.height * 72.0};
        placed.natural.w /= turned ? data.y_resolution : data.x_resolution;
        placed.natural.h /= turned ? data.x_resolution : data.y_resolution;
        known = state.images.emplace(key.value, placed).first;
    }
    const MediaState::PlacedImage& image = known->second;

    // Missing sides from the natural proportions; both missing: the natural size. The sign mirrors.
    const Size natural = image.natural;
    double w = width, h = height;
    if (w == 0 && h == 0) {
        w = natural.w;
        h = natural.h;
    } else if (w == 0) {
        w = std::abs(h) * natural.w / natural.h;
    } else if (h == 0) {
        h = std::abs(w) * natural.h / natural.w;
    }
    auto name = doc.add_resource("XObject", image.object);
    if (!name)
        return name.status;
    // A picture stored turned is shown upright by a second matrix: its samples (a JPEG's DCT data, CMYK)
    // stay as they are.
    std::string turn;
    if (image.orientation != 1) {
        for (const double v : orientation_matrix(image.orientation))
            turn += internal::pdf_number(v) + " ";
        turn += "cm ";
    }
    const std::string operators = "q " + internal::pdf_number(w) + " 0 0 " + internal::pdf_number(h) + " " +
                                  internal::pdf_number(x) + " " + internal::pdf_number(y) + " cm " + turn +
                                  internal::pdf_name(name.value) + " Do Q\n";
    if (Status drawn = doc.append_content(operators, false); !drawn)
        return drawn;
    return Image{image.id};
}

} // namespace pdf
