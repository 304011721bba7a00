/*
 * Hands shaped texts from a shaping side to a drawing side through a ring of fixed size, guarded
 * by one mutex. Texts are offered under the card being shaped and taken by face and characters for
 * the card being drawn; used and outdated ones return to a spare list, from which blank() supplies
 * the next.
 */
#include "pdf/shaped_texts.h"

#include "pdf/internal/font_face.h"

#include <algorithm>
#include <utility>

namespace pdf {

namespace {
constexpr std::size_t spare_limit = 64;
}

ShapedTexts::ShapedTexts(std::size_t limit) : limit_(std::max<std::size_t>(1, limit)), ring_(limit_) {}

ShapedTexts::~ShapedTexts() = default;

// Takes no lock, so it belongs on the thread that calls offer().
void ShapedTexts::offer_card(int card) {
    offer_card_ = card;
}

void ShapedTexts::draw_card(int card) {
    std::lock_guard lock(mutex_);
    draw_card_ = card;
    drop_before(card);
}

// Faces with the same file and index share an id. Entries are never removed, so ids held in the
// ring stay valid.
int ShapedTexts::face_id(const FontFace& face) {
    const FaceKey key{face.source().file, face.source().face_index};
    const auto found = std::find(faces_.begin(), faces_.end(), key);
    if (found != faces_.end()) {
        return static_cast<int>(found - faces_.begin());
    }
    faces_.push_back(key);
    return static_cast<int>(faces_.size()) - 1;
}

// Stops at the first entry that is not older, which relies on cards being offered in ascending
// order. The caller holds the mutex.
void ShapedTexts::drop_before(int card) {
    while (count_ > 0 && ring_[first_].card < card) {
        give_back(std::move(ring_[first_].text));
        first_ = (first_ + 1) % limit_;
        --count_;
    }
}

void ShapedTexts::give_back(std::unique_ptr<ShapedText> text) {
    if (text && spare_.size() < spare_limit) {
        spare_.push_back(std::move(text));
    }
    // Else freed here: only when the shaping side has stopped taking spares.
}

// A reused text still has its former contents.
std::unique_ptr<ShapedText> ShapedTexts::blank() {
    {
        std::lock_guard lock(mutex_);
        if (!spare_.empty()) {
            std::unique_ptr<ShapedText> text = std::move(spare_.back());
            spare_.pop_back();
            return text;
        }
    }
    return std::make_unique<ShapedText>();
}

void ShapedTexts::offer(const FontFace& face, std::unique_ptr<ShapedText> text) {
    std::lock_guard lock(mutex_);
    if (&face != offer_face_) {
        offer_face_ = &face;
        offer_face_id_ = face_id(face);
    }
    // A text for a card already passed, or one that finds the ring full, is not queued; take()
    // then returns false for it.
    if (offer_card_ < draw_card_ || count_ == limit_) {
        give_back(std::move(text));
        return;
    }
    Entry& slot = ring_[(first_ + count_) % limit_];
    slot.card = offer_card_;
    slot.face = offer_face_id_;
    slot.text = std::move(text);
    ++count_;
}

bool ShapedTexts::take(const FontFace& face, std::u32string_view chars, ShapedText& into) {
    std::lock_guard lock(mutex_);
    drop_before(draw_card_);
    if (count_ == 0) {
        return false;
    }
    if (&face != draw_face_) {
        draw_face_ = &face;
        draw_face_id_ = face_id(face);
    }
    for (std::size_t i = 0; i < count_; ++i) {
        Entry& e = ring_[(first_ + i) % limit_];
        if (e.card != draw_card_) {
            break;
        }
        if (e.face != draw_face_id_ || e.text->chars != chars) {
            continue;
        }
        // The caller's former text lands in the entry and goes back as a spare with it.
        std::swap(into, *e.text);
        // This one and the ones the pass met before it on the card go back.
        for (std::size_t j = 0; j <= i; ++j) {
            give_back(std::move(ring_[first_].text));
            first_ = (first_ + 1) % limit_;
        }
        // With A, B, C queued, taking B (i = 1) gives back A and B and leaves C. A pass without a
        // match removes nothing.
        count_ -= i + 1;
        return true;
    }
    return false;
}

} // namespace pdf
