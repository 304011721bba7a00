// One loaded font face: its metrics, shaping, and the glyphs a document has used from it.
//
// A face is loaded once from its file (FreeType for metrics and names, HarfBuzz for shaping) and kept for the
// life of the engine object that loaded it. Shaping uses the script's required features with kerning and
// ligatures off, so that Latin text advances by the plain horizontal metrics and measuring equals drawing.
// A face is used by one thread at a time.
#pragma once

#include "pdf/internal/bidi.h"
#include "pdf/internal/font_registry.h"
#include "pdf/status.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pdf {

// One glyph of shaped text, in font units.
struct ShapedGlyph {
    std::uint32_t gid = 0;
    std::int32_t advance = 0;
    std::int32_t x_offset = 0;
    std::int32_t y_offset = 0;
    // The cluster the glyph belongs to: characters [first_char, first_char + char_count) of the shaped text.
    // A cluster of several glyphs marks only its first glyph with cluster_start.
    std::uint32_t first_char = 0;
    std::uint32_t char_count = 0;
    bool cluster_start = true;
};

struct ShapedText {
    std::u32string chars; // the shaped characters (control characters already removed)
    std::vector<ShapedGlyph> glyphs;
    std::int64_t advance = 0; // sum of the glyph advances, font units
    // Every glyph stands for exactly its own characters in reading order, so that per-glyph Unicode maps give
    // the text back; false for reordered or split clusters (some Indic vowel signs, right-to-left runs),
    // raised marks, missing characters (.notdef) and characters that draw nothing (default-ignorables,
    // which get no glyph).
    bool maps_one_to_one = true;
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Loads the face from its file, a variable font's named instance at its place on the axes.
    // file_not_found / font_not_found when it cannot be read; font_damaged for a file cut short or a face
    // whose letters' and digits' outlines do not load or are empty; not_supported for outlines that cannot be
    // embedded (CFF2).
    static Result<std::unique_ptr<FontFace>> load(const SystemFont& source);

    const SystemFont& source() const { return source_; }
    // PostScript name for the PDF font dictionary (never empty, PDF-name safe).
    const std::string& postscript_name() const { return postscript_name_; }
    // The whole font file as read.
    const std::string& file_data() const { return data_; }
    bool is_cff() const { return cff_; }
    // False when the face's licence forbids embedding.
    bool embeddable() const { return embeddable_; }
    // False when the licence asks for the face to be embedded whole (OS/2 fsType "no subsetting").
    bool subsettable() const { return subsettable_; }
    // A variable font's place on each of its axes (tag, value) that the face draws at; empty for a face
    // that is not variable.
    const std::vector<std::pair<std::uint32_t, float>>& axes() const { return axes_; }

    // Metrics in font units. `descender` is negative below the baseline (FreeType's convention).
    int units_per_em() const { return units_per_em_; }
    int ascender() const { return ascender_; }
    int descender() const { return descender_; }
    // Typographic line height: ascent + descent + line gap (OS/2 typo values when present, else hhea).
    int typographic_line_height() const { return line_height_; }
    int underline_position() const { return underline_position_; } // negative below the baseline
    int underline_thickness() const { return underline_thickness_; }
    int strikeout_position() const { return strikeout_position_; }
    int strikeout_thickness() const { return strikeout_thickness_; }
    int italic_angle() const { return italic_angle_; }
    int cap_height() const { return cap_height_; }
    // Font bounding box: xmin, ymin, xmax, ymax.
    const int* bbox() const { return bbox_; }

    // Shapes `chars` (with no control characters) as one line: its glyphs in visual order, left to right.
    // `automatic` orders the line by the bidirectional algorithm where it holds right-to-left text (each run
    // of one direction shaped as such) in a paragraph of direction `line`; a given direction shapes all of
    // `chars` as one run of it. Default-ignorable characters take part in shaping (joining) but get no
    // glyph; a glyph whose outline does not load is given as .notdef. The result is kept until the next call,
    // which gets it again for the same characters and directions.
    const ShapedText& shape(std::u32string_view chars, TextDirection direction = TextDirection::automatic,
                            TextDirection line = TextDirection::automatic) const;
    // True when the face's character map has a glyph for `c` whose outline loads.
    bool has_char(char32_t c) const;
    // The nominal glyph of `c`, 0 when the face lacks it.
    std::uint32_t glyph_of(char32_t c) const;
    // The horizontal advance of a glyph, font units.
    std::int32_t glyph_advance(std::uint32_t gid) const;
    // The width the PDF /W array gives a glyph, thousandths of an em rounded to 3 decimals. Drawing positions
    // its glyphs from these values so that viewers advance exactly as the engine measures.
    double pdf_width(std::uint32_t gid) const {
        // Asked for every glyph drawn: the widths known already are read in place.
        if (gid < pdf_widths_.size() && pdf_widths_[gid] >= 0)
            return pdf_widths_[gid];
        return first_pdf_width(gid);
    }
    std::uint32_t glyph_count() const { return glyph_count_; }

    // By code point below plain_char_limit: the glyph shaping gives the character whatever stands around
    // it (0 where shaping must decide), and that glyph's advance in font units; `shape` gives exactly these
    // for a text of such characters alone.
    static constexpr char32_t plain_char_limit = 0x250;
    const std::uint32_t* plain_glyphs() const;
    const std::int32_t* plain_advances() const;

    // Glyphs used in the current document, each with the text it stands for (empty when it has none of its
    // own). `note_used` records the glyphs of shaped text that is drawn; `noted` says whether a glyph is
    // recorded with a text of its own already, which drawing it again would not change.
    void note_used(const ShapedText& text);
    bool noted(std::uint32_t gid) const { return gid < meant_.size() && meant_[gid]; }
    // Whether `c` (below plain_char_limit) is a plain character whose glyph is noted: asked for every
    // character of every text drawn, and remembered by character once found.
    bool plain_and_noted(char32_t c) const {
        if (plain_noted_.empty())
            plain_noted_.assign(plain_char_limit, 0);
        if (plain_noted_[c])
            return true;
        const std::uint32_t gid = plain_glyphs()[c];
        // A glyph two characters share (a blank and a no-break space) is noted with one of them only.
        if (gid == 0 || !noted(gid) || used_.find(gid)->second != std::u32string_view(&c, 1))
            return false;
        plain_noted_[c] = 1;
        return true;
    }
    // Whether every glyph of `text` that is noted already stands for the characters it has in `text`, so
    // that the glyphs' Unicode maps give `text` back: false where a glyph is shared by two characters (CJK
    // compatibility ideographs) and noted with the other.
    bool copies_out_as_noted(const ShapedText& text) const;
    const std::map<std::uint32_t, std::u32string>& used_glyphs() const { return used_; }
    void clear_used() {
        used_.clear();
        meant_.clear();
        plain_noted_.clear();
    }

private:
    FontFace() = default;
    struct Native;
    // Finds the characters whose shaping is plain, once a face is first shaped.
    static void find_plain_glyphs(Native& n);
    // Whether the glyph's outline loads (checked once a glyph): one that does not is shaped as .notdef.
    bool glyph_outline_loads(std::uint32_t gid) const;
    double first_pdf_width(std::uint32_t gid) const;

    SystemFont source_;
    std::string data_;
    std::string postscript_name_;
    std::unique_ptr<Native> native_;
    bool cff_ = false;
    bool embeddable_ = true;
    bool subsettable_ = true;
    std::vector<std::pair<std::uint32_t, float>> axes_;
    int units_per_em_ = 1000;
    int ascender_ = 0;
    int descender_ = 0;
    int line_height_ = 0;
    int underline_position_ = 0;
    int underline_thickness_ = 0;
    int strikeout_position_ = 0;
    int strikeout_thickness_ = 0;
    int italic_angle_ = 0;
    int cap_height_ = 0;
    int bbox_[4] = {0, 0, 0, 0};
    std::uint32_t glyph_count_ = 0;
    std::map<std::uint32_t, std::u32string> used_;
    std::vector<bool> meant_; // by glyph id: used_ holds the glyph with a text of its own
    mutable std::vector<unsigned char> plain_noted_; // by character below plain_char_limit, once found
    mutable std::vector<double> pdf_widths_;         // by glyph id, -1 until first asked
    // By glyph id: 1 where its outline loads, -1 where it does not, 0 until first shaped.
    mutable std::vector<signed char> outline_state_;
    mutable ShapedText last_shaped_;
    mutable TextDirection last_direction_ = TextDirection::automatic;
    mutable TextDirection last_line_ = TextDirection::automatic;
    mutable std::vector<DirectionRun> runs_;
    // Short texts harfbuzz shaped, by their characters: a run draws the same title or label on every
    // card. Emptied when full, so that it stays a few hundred kB at most.
    mutable std::map<std::u32string, ShapedText, std::less<>> shaped_;
};

} // namespace pdf
