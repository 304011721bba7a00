// The fonts of one engine object: faces loaded once, selection by family and style, and what each output
// document uses of them.
//
// Faces stay loaded for the life of the set, across documents. Per document the set hands out one font object
// number and one resource name per face on first use, records the glyphs drawn, and at the document's end
// writes one subset per used face.
#pragma once

#include "pdf/internal/font_face.h"
#include "pdf/internal/font_registry.h"
#include "pdf/internal/object_sink.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace pdf {

class FontSet {
public:
    // The loaded face of an installed font (loaded on first request).
    Result<FontFace*> face(const SystemFont& font);

    // The face for a family and style flags. An installed family gives its nearest face; another family gives
    // fontconfig's substitute with `substituted` and the family used in the detail, as does a face that is
    // damaged or cannot be embedded (another family's face stands in) and a family without a face of the
    // style asked (its nearest face). With `accept_general_fallback` false a family that fontconfig only
    // replaces by its general default fails with font_not_found instead. font_not_embeddable for a face
    // whose licence forbids embedding; font_damaged or not_supported, naming the face, where no face can
    // stand in for it.
    Result<FontFace*> select(std::string_view family, std::uint32_t style_flags,
                             bool accept_general_fallback = true);
    // What the face of the last successful `select` stands in for, and why; `stand_in` none when it is the
    // face asked for.
    const FontNote& stand_in() const { return last_->note; }

    // Starts a new output document: no face is used yet.
    void begin_document();
    // The object number of the face's Type0 font in the current document, reserved on first use.
    int font_object(FontFace* face, ObjectSink& sink);
    // The face's resource name in the current document ("F1", "F2" ...).
    std::string resource_name(FontFace* face) const;
    // Writes every face used in the current document, once each.
    Status embed_used(ObjectSink& sink);

private:
    struct Selection {
        Result<FontFace*> face;
        FontNote note;
    };
    Selection resolve(std::string_view family, std::uint32_t style_flags, bool accept_general_fallback);

    struct Use {
        int object = 0;
        int number = 0;
    };
    std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> faces_;
    std::map<FontFace*, Use> used_;
    std::map<std::tuple<std::string, std::uint32_t, bool>, Selection> selections_;
    // The last selection, asked again for most texts.
    std::tuple<std::string, std::uint32_t, bool> last_key_;
    const Selection* last_ = nullptr;
    // The selection before the last one: a card's rows take turns with two faces (a bold name, the rest).
    std::tuple<std::string, std::uint32_t, bool> previous_key_;
    const Selection* previous_ = nullptr;
};

} // namespace pdf
