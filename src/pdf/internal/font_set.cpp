/*
 * Turns a family and style into a loaded, embeddable face and tracks which faces the current
 * document uses. A request tries two remembered selections, then the selection cache, and only
 * then `resolve`, which asks the registry for a face and loads it. The pointers handed out and
 * remembered stay valid because the maps that own faces and selections are never erased from here.
 * For each document `begin_document` comes first, `font_object` registers a face, `resource_name`
 * looks it up and `embed_used` writes the registered faces.
 */
#include "pdf/internal/font_set.h"

#include "pdf/internal/font_embed.h"

#include <algorithm>

namespace pdf {

Result<FontFace*> FontSet::face(const SystemFont& font) {
    // One file can hold several faces, so the index belongs to the key. A failed load is not
    // stored and is tried again on the next request.
    auto key = std::make_pair(font.file, font.face_index);
    auto it = faces_.find(key);
    if (it == faces_.end()) {
        Result<std::unique_ptr<FontFace>> loaded = FontFace::load(font);
        if (!loaded)
            return loaded.status;
        it = faces_.emplace(key, std::move(loaded.value)).first;
    }
    return it->second.get();
}

Result<FontFace*> FontSet::select(std::string_view family, std::uint32_t style_flags,
                                  bool accept_general_fallback) {
    // Writers select the same few fonts again for every record.
    const auto is = [&](const std::tuple<std::string, std::uint32_t, bool>& key) {
        return std::get<0>(key) == family && std::get<1>(key) == style_flags &&
               std::get<2>(key) == accept_general_fallback;
    };
    // The null check matters before the first success, when a default-built key could equal the
    // request.
    if (last_ && is(last_key_))
        return last_->face;
    if (previous_ && is(previous_key_)) {
        std::swap(last_key_, previous_key_);
        std::swap(last_, previous_);
        return last_->face;
    }
    auto key = std::make_tuple(std::string(family), style_flags, accept_general_fallback);
    // Moves from `key`, so it has to be the last use of it; the emplace below therefore copies the
    // key first.
    const auto remember = [&](const Selection& selection) {
        previous_key_ = std::move(last_key_);
        previous_ = last_;
        last_key_ = std::move(key);
        last_ = &selection;
    };
    if (auto it = selections_.find(key); it != selections_.end()) {
        remember(it->second);
        return it->second.face;
    }
    Selection selection = resolve(family, style_flags, accept_general_fallback);
    // A failure is neither cached nor remembered, so `stand_in` goes on describing the last
    // success.
    if (!selection.face.ok())
        return selection.face;
    auto it = selections_.emplace(key, std::move(selection)).first;
    remember(it->second);
    return it->second.face;
}

FontSet::Selection FontSet::resolve(std::string_view family, std::uint32_t style_flags,
                                    bool accept_general_fallback) {
    const StyleRequest style = style_request(style_flags);
    Result<FaceChoice> choice = select_face(family, style);
    if (!choice)
        return {choice.status, {}};
    FontNote note{std::string(family), {}, {}, StandIn::none, {}, {}};
    Result<FontFace*> f = face(*choice.value.font);
    // A face that cannot be drawn is not the family's last word: another family's face stands in.
    if (!f && (f.status.code == Code::font_damaged || f.status.code == Code::not_supported)) {
        note.stand_in = f.status.code == Code::font_damaged ? StandIn::damaged : StandIn::unsupported;
        note.style = choice.value.font->style;
        Result<FaceChoice> other = select_face(family, style, true);
        // With no other family to offer, the first face's own failure is reported.
        if (!other)
            return {f.status, {}};
        choice = std::move(other);
        f = face(*choice.value.font);
    }
    // Tests the final choice, so it also covers a family taken in place of a damaged face.
    if (choice.value.general_fallback && !accept_general_fallback)
        return {Status(Code::font_not_found, std::string(family)), {}};
    if (!f)
        return {f.status, {}};
    const SystemFont& used = *choice.value.font;
    if (!f.value->embeddable())
        return {Status(Code::font_not_embeddable, used.family + " " + used.style), {}};
    note.used = used.family;
    note.used_style = used.style;
    // A reason noted above (damaged, unsupported) is kept; otherwise a missing family outranks a
    // missing style.
    if (note.stand_in == StandIn::none && choice.value.substituted) {
        note.stand_in = StandIn::not_installed;
    } else if (note.stand_in == StandIn::none && choice.value.other_style) {
        note.stand_in = StandIn::no_such_style;
        note.style = style_words(style);
    }
    if (note.stand_in == StandIn::none)
        return {f, std::move(note)};
    // Carries a status and a usable face together.
    return {Result<FontFace*>(Status(Code::substituted, used.family), f.value), std::move(note)};
}

void FontSet::begin_document() {
    for (auto& [key, face] : faces_)
        face->clear_used();
    used_.clear();
}

int FontSet::font_object(FontFace* face, ObjectSink& sink) {
    auto it = used_.find(face);
    // The size is read before the insertion, so the first face gets number 1 and the name "F1".
    if (it == used_.end())
        it = used_.emplace(face, Use{sink.reserve_object(), static_cast<int>(used_.size()) + 1}).first;
    return it->second.object;
}

std::string FontSet::resource_name(FontFace* face) const {
    auto it = used_.find(face);
    return it == used_.end() ? std::string() : "F" + std::to_string(it->second.number);
}

Status FontSet::embed_used(ObjectSink& sink) {
    // In order of first use, so that the output does not depend on where faces lie in memory.
    std::vector<std::pair<int, FontFace*>> order;
    for (auto& [face, use] : used_)
        order.emplace_back(use.number, face);
    // Numbers are unique, so the pointers never decide the order.
    std::sort(order.begin(), order.end());
    for (auto& [number, face] : order) {
        if (Status s = embed_font(*face, sink, used_[face].object); !s)
            return s;
    }
    return {};
}

} // namespace pdf
