// Texts shaped ahead: a document on one thread shapes the lines of text that another document will draw
// later, card by card, so that the drawing thread finds them shaped.
//
// The drawing document uses a text shaped ahead only when it was shaped for the same card, from the same
// font file and face, for exactly the characters it is asked to draw; else it shapes the text itself. What is
// drawn never depends on the texts offered, only how soon they are ready. The queue holds at most `limit`
// texts: an offer beyond that, or for a card the drawing side has passed, is dropped, so the shaping side
// never waits. The texts' memory goes back and forth between the two sides and is made and freed on the
// shaping side, away from the drawing thread.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pdf {

struct ShapedText;
struct TextState;
class FontFace;

class ShapedTexts {
public:
    explicit ShapedTexts(std::size_t limit = 2048);
    ~ShapedTexts();
    ShapedTexts(const ShapedTexts&) = delete;
    ShapedTexts& operator=(const ShapedTexts&) = delete;

    // The shaping side: the card the texts it offers from now on belong to.
    void offer_card(int card);
    // The drawing side: the card it draws now; texts of earlier cards are dropped.
    void draw_card(int card);

private:
    friend class Document;
    friend struct TextState;
    struct Entry {
        int card = 0;
        int face = 0; // in faces_
        std::unique_ptr<ShapedText> text;
    };
    using FaceKey = std::pair<std::string, int>; // font file and face index

    // The shaping side: an empty text to shape into (one the drawing side gave back, when it has one), and
    // the offer of it shaped.
    std::unique_ptr<ShapedText> blank();
    void offer(const FontFace& face, std::unique_ptr<ShapedText> text);
    // The drawing side: the text of `face` shaped ahead for `chars` on its card, swapped into `into`, whose
    // text goes back to the shaping side; false when there is none. The texts offered before it on that card
    // are dropped with it.
    bool take(const FontFace& face, std::u32string_view chars, ShapedText& into);

    // With the lock held.
    int face_id(const FontFace& face);
    void drop_before(int card);
    void give_back(std::unique_ptr<ShapedText> text);

    const std::size_t limit_;
    std::mutex mutex_;
    std::vector<Entry> ring_; // limit_ slots, of which count_ from first_ hold offers in order
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    std::vector<std::unique_ptr<ShapedText>> spare_; // given back by the drawing side
    std::vector<FaceKey> faces_;
    int draw_card_ = 0;
    // Each side's own.
    int offer_card_ = 0;
    const FontFace* offer_face_ = nullptr;
    int offer_face_id_ = -1;
    const FontFace* draw_face_ = nullptr;
    int draw_face_id_ = -1;
};

} // namespace pdf
