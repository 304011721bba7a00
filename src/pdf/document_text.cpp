// Fonts and text of pdf::Document: selection, metrics, single lines and formatted paragraphs.
//
// Text is drawn with Type0 fonts in Identity-H: each glyph is shown by its glyph id, positioned exactly where
// the engine's own measuring puts it, and the fonts are embedded as subsets when the document closes.
#include "pdf/document.h"
#include "pdf/internal/document_internal.h"
#include "pdf/internal/font_registry.h"
#include "pdf/internal/font_set.h"
#include "pdf/internal/paragraph.h"
#include "pdf/internal/text_encode.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pdf {

using internal::all_writable;
using internal::pdf_number;

// Underline, strike-out and double underline flags of `set_font`.
namespace {
constexpr std::uint32_t underlined = 0x4;
constexpr std::uint32_t struck = 0x8;
constexpr std::uint32_t vertical = 0x10;
constexpr std::uint32_t double_underlined = 0x20;
} // namespace

struct TextState : internal::DocumentListener {
    FontSet fonts;
    std::vector<FontFace*> handles; // Font handle id -> face
    FontFace* face = nullptr;       // the selected font
    double size = 0;
    std::uint32_t style_flags = 0;
    // The font last selected with Tf in the open text object.
    FontFace* tf_face = nullptr;
    double tf_size = -1;
    // Working memory of every line written, kept from line to line.
    std::u32string chars;
    std::vector<PlacedGlyph> glyphs;
    std::string ops;
    // The characters of the last write_text line its font lacks.
    std::u32string missing;
    // What text drew otherwise than asked, until taken; with the characters each note holds, to keep
    // them once.
    std::vector<FontNote> notes;
    std::vector<std::unordered_set<char32_t>> noted_missing;
    // What the selected font stands in for (the font set's note of its selection); null for the face asked
    // and the silent stand-ins.
    const FontNote* stand_in = nullptr;

    // The note of the stand-in `like` tells, or of the missing characters of a face (`stand_in` none).
    FontNote& note(const FontNote& like) {
        for (FontNote& n : notes) {
            if (n.family == like.family && n.used == like.used && n.stand_in == like.stand_in &&
                n.style == like.style && n.used_style == like.used_style)
                return n;
        }
        noted_missing.emplace_back();
        FontNote& n = notes.emplace_back(like);
        n.missing.clear();
        return n;
    }

    void document_started() override { fonts.begin_document(); }
    Status before_close(ObjectSink& sink) override { return fonts.embed_used(sink); }
    void document_ended() override { fonts.begin_document(); }
};

void TextStateDeleter::operator()(TextState* state) const {
    delete state;
}

namespace {

// The text state, made (and registered for document events) on first use.
TextState& text_state(std::unique_ptr<TextState, TextStateDeleter>& slot, internal::DocumentInternals& in) {
    if (!slot) {
        slot.reset(new TextState);
        in.add_listener(slot.get());
    }
    return *slot;
}

// Shows glyphs of `face` at `size` with the left end of their baseline at (x, y) of the user space: the font
// and text matrix the text object needs, then what `append_glyphs(ops)` appends.
template <typename glyph_operators>
Status show_with(TextState& st, internal::DocumentInternals& in, FontFace* face, double size, double x,
                 double y, double rise, glyph_operators&& append_glyphs) {
    ObjectSink* sink = in.sink();
    if (!sink)
        return Status(Code::no_document);
    const int object = st.fonts.font_object(face, *sink);
    Result<std::string> name = in.add_resource("Font", object);
    if (!name)
        return name.status;
    std::string& ops = st.ops;
    ops.clear();
    const bool opens = !in.text_object_open();
    if (opens || st.tf_face != face || st.tf_size != size) {
        ops += '/';
        ops += name.value;
        ops += ' ';
        internal::append_number(ops, size);
        ops += " Tf\n";
        st.tf_face = face;
        st.tf_size = size;
    }
    // A text object begins with the identity as its text matrix.
    if (const Matrix m = Matrix{1, 0, 0, 1, x, y} * in.text_transform(); !opens || !m.is_identity()) {
        internal::append_matrix(ops, m);
        ops += " Tm\n";
    }
    if (rise != 0) {
        internal::append_number(ops, rise);
        ops += " Ts\n";
    }
    append_glyphs(ops);
    if (rise != 0)
        ops += "0 Ts\n";
    return in.append_content(ops, true);
}

// Shows placed glyphs of `face` at `size` with the left end of their baseline at (x, y) of the user space.
Status show(TextState& st, internal::DocumentInternals& in, FontFace* face, double size, double x, double y,
            double rise, const ShapedText& shaped, const std::vector<PlacedGlyph>& glyphs) {
    if (glyphs.empty() || size <= 0)
        return {};
    const bool exact = !shaped.maps_one_to_one || !face->copies_out_as_noted(shaped);
    Status s = show_with(st, in, face, size, x, y, rise, [&](std::string& ops) {
        if (exact)
            ops += begin_actual_text(shaped.chars);
        append_shown_glyphs(ops, *face, size, glyphs, rise);
        if (exact)
            ops += end_actual_text();
    });
    if (s)
        face->note_used(shaped);
    return s;
}

// The characters of `shaped` that `face` lacks, in reading order: those of each .notdef cluster that have no
// glyph, or the cluster's first when the shaper gave .notdef for characters the face has.
void find_missing(const FontFace& face, const ShapedText& shaped, std::u32string& out) {
    const std::u32string& chars = shaped.chars;
    // Right-to-left runs hold their glyphs in visual order: the characters are put back in the written one.
    std::vector<std::uint32_t> at;
    for (const ShapedGlyph& g : shaped.glyphs) {
        if (g.gid != 0 || !g.cluster_start || g.first_char >= chars.size())
            continue;
        const std::size_t end = std::min<std::size_t>(chars.size(), g.first_char + g.char_count);
        const std::size_t before = at.size();
        for (std::size_t i = g.first_char; i < end; ++i) {
            if (chars[i] > 0x20 && !face.has_char(chars[i]))
                at.push_back(static_cast<std::uint32_t>(i));
        }
        if (at.size() == before)
            at.push_back(g.first_char);
    }
    std::sort(at.begin(), at.end());
    for (const std::uint32_t i : at)
        out += chars[i];
}

// The packed colour of a paragraph's \FC in the device space `space` as colour components.
std::vector<double> unpack_color(std::uint32_t packed, int space) {
    auto byte = [packed](int i) { return ((packed >> (8 * i)) & 0xFF) / 255.0; };
    switch (space) {
    case device_space::rgb:
        return {byte(0), byte(1), byte(2)};
    case device_space::gray:
        return {byte(0)};
    default:
        return {byte(0), byte(1), byte(2), byte(3)};
    }
}

} // namespace

Result<Font> Document::set_font(std::string_view family, std::uint32_t style_flags, double size, bool, int) {
    if (!internal::all_writable({size}) || size < 0)
        return Status(Code::invalid_argument, "font size");
    TextState& st = text_state(text_, internals());
    Result<FontFace*> face = st.fonts.select(family, style_flags);
    if (!face)
        return face.status;
    st.face = face.value;
    st.size = size;
    st.style_flags = style_flags;
    int id = 0;
    while (id < static_cast<int>(st.handles.size()) && st.handles[static_cast<size_t>(id)] != face.value)
        ++id;
    if (id == static_cast<int>(st.handles.size()))
        st.handles.push_back(face.value);
    Status status = face.status;
    const FontNote& stand_in = st.fonts.stand_in();
    st.stand_in = stand_in.stand_in == StandIn::none ||
                          (stand_in.stand_in == StandIn::not_installed && silent_stand_in(family))
                      ? nullptr
                      : &stand_in;
    if (st.stand_in)
        st.note(*st.stand_in);
    if (status.code == Code::ok && (style_flags & vertical))
        status = Status(Code::substituted, "vertical writing mode is not supported");
    return Result<Font>(status, Font{id});
}

Result<double> Document::text_width(std::string_view text) const {
    if (!text_ || !text_->face)
        return Result<double>(Status(Code::no_font), 0.0);
    const FontFace& f = *text_->face;
    decode_utf8(text, text_->chars);
    keep_drawable(text_->chars);
    const ShapedText& shaped = f.shape(text_->chars);
    return shaped.advance * text_->size / f.units_per_em();
}

double Document::ascent() const {
    if (!text_ || !text_->face)
        return 0;
    return text_->face->ascender() * text_->size / text_->face->units_per_em();
}

double Document::descent_depth() const {
    if (!text_ || !text_->face)
        return 0;
    return -text_->face->descender() * text_->size / text_->face->units_per_em();
}

int Document::test_glyphs(Font font, std::string_view text) const {
    if (!text_ || font.id < 0 || font.id >= static_cast<int>(text_->handles.size()))
        return -2;
    const FontFace& f = *text_->handles[static_cast<size_t>(font.id)];
    const std::u32string chars = decode_utf8(text);
    for (size_t i = 0; i < chars.size(); ++i) {
        if (chars[i] > 0x20 && !f.has_char(chars[i]))
            return static_cast<int>(i);
    }
    return -1;
}

Document::TextSteps Document::text_steps(std::string_view text) const {
    TextSteps out;
    std::u32string chars = decode_utf8(text);
    keep_drawable(chars);
    if (!text_ || !text_->face) {
        for (const char32_t c : chars)
            out.steps.push_back(encode_utf8(std::u32string_view(&c, 1)));
        return out;
    }
    const FontFace& face = *text_->face;
    // Shaping a step alone replaces the line's shaped text the face keeps.
    const ShapedText line = face.shape(chars);
    // The virama of the scripts whose consonants it joins into one conjunct (Devanagari, Bengali, Gujarati,
    // Oriya, Telugu, Malayalam): the shaper may leave a half form in a cluster of its own, but a reader sees
    // the conjunct as one character. Tamil's pulli shows and ends its character.
    const auto joins_next = [](char32_t c) {
        return c == 0x094D || c == 0x09CD || c == 0x0ACD || c == 0x0B4D || c == 0x0C4D || c == 0x0D4D;
    };
    for (std::size_t i = 0; i < line.glyphs.size();) {
        const ShapedGlyph& first = line.glyphs[i];
        std::size_t end = i + 1;
        std::uint32_t count = first.char_count;
        for (;;) {
            while (end < line.glyphs.size() && line.glyphs[end].first_char == line.glyphs[end - 1].first_char)
                ++end;
            if (end == line.glyphs.size() || line.glyphs[end].first_char != first.first_char + count ||
                !joins_next(line.chars[first.first_char + count - 1]))
                break;
            count += line.glyphs[end].char_count;
            ++end;
        }
        const std::u32string_view step = std::u32string_view(line.chars).substr(first.first_char, count);
        const ShapedText& alone = face.shape(step);
        out.separable =
            out.separable && alone.glyphs.size() == end - i &&
            std::equal(alone.glyphs.begin(), alone.glyphs.end(), line.glyphs.begin() + static_cast<long>(i),
                       [](const ShapedGlyph& a, const ShapedGlyph& b) { return a.gid == b.gid; });
        out.steps.push_back(encode_utf8(step));
        i = end;
    }
    return out;
}

Status Document::write_text(double x, double y, std::string_view text, TextDirection line) {
    if (text_)
        text_->missing.clear();
    if (!all_writable({x, y}))
        return Status(Code::invalid_argument, "text position");
    TextState& st = text_state(text_, internals());
    if (!st.face)
        return Status(Code::no_font);
    FontFace* face = st.face;
    decode_utf8(text, st.chars);
    // A text of plain glyphs the document holds already, undecorated (most texts of a run's cards), is
    // shown straight from its characters: the same operators, with no shaping, placing or noting.
    if (!(st.style_flags & (underlined | struck | double_underlined)) && st.size > 0 &&
        shows_plain(*face, st.chars)) {
        return show_with(st, internals(), face, st.size, x, y, 0,
                         [&](std::string& ops) { append_plain_glyphs(ops, *face, st.size, st.chars); });
    }
    keep_drawable(st.chars);
    const ShapedText& shaped = face->shape(st.chars, TextDirection::automatic, line);
    // Only text the shaper could not map one to one can hold a .notdef.
    if (!shaped.maps_one_to_one)
        find_missing(*face, shaped, st.missing);
    if (!st.missing.empty()) {
        const std::string& family = face->source().family;
        FontNote& n = st.note(FontNote{family, family, {}, StandIn::none, {}, {}});
        std::unordered_set<char32_t>& kept = st.noted_missing[static_cast<std::size_t>(&n - st.notes.data())];
        for (const char32_t c : st.missing) {
            if (kept.insert(c).second)
                n.missing += c;
        }
    }
    double width = 0;
    std::vector<PlacedGlyph>& glyphs = st.glyphs;
    place_glyphs(*face, shaped, st.size, 0, glyphs, &width);
    if (Status s = show(st, internals(), face, st.size, x, y, 0, shaped, glyphs); !s) {
        st.missing.clear();
        return s;
    }
    if (glyphs.empty() || st.size <= 0 || !(st.style_flags & (underlined | struck | double_underlined)))
        return {};
    // Decorations: filled bands in the fill colour.
    const double scale = st.size / face->units_per_em();
    const double thickness = face->underline_thickness() * scale;
    std::vector<double> centres;
    if (st.style_flags & (underlined | double_underlined))
        centres.push_back(y + face->underline_position() * scale);
    if (st.style_flags & double_underlined)
        centres.push_back(y + face->underline_position() * scale - 2 * thickness);
    for (double c : centres) {
        if (Status s = rectangle(x, c - thickness / 2, width, thickness, fill_mode::fill); !s)
            return s;
    }
    if (st.style_flags & struck) {
        const double t = face->strikeout_thickness() * scale;
        if (Status s = rectangle(x, y + face->strikeout_position() * scale - t, width, t, fill_mode::fill);
            !s)
            return s;
    }
    return {};
}

std::vector<FontNote> Document::take_font_notes() {
    if (!text_)
        return {};
    text_->noted_missing.clear();
    return std::exchange(text_->notes, {});
}

const FontNote& Document::font_stand_in() const {
    static const FontNote none;
    return text_ && text_->stand_in ? *text_->stand_in : none;
}

std::u32string_view Document::missing_in_last_text() const {
    return text_ ? std::u32string_view(text_->missing) : std::u32string_view();
}

Status Document::write_paragraph(double x, double y, double width, double height, Align align,
                                 std::string_view text) {
    if (!all_writable({x, y, width, height}))
        return Status(Code::invalid_argument, "paragraph box");
    if (width <= 0)
        return Status(Code::invalid_argument, "paragraph width " + pdf_number(width));
    TextState& st = text_state(text_, internals());
    if (!st.face)
        return Status(Code::no_font);
    const ParagraphLayout layout =
        layout_paragraph(st.fonts, {st.face, st.size, st.style_flags}, x, y, width, height, align, text);

    bool colored = false;
    for (const ParagraphRun& run : layout.runs)
        colored = colored || run.fill_color.has_value();
    for (const ParagraphRule& rule : layout.rules)
        colored = colored || rule.fill_color.has_value();
    // Colours set by the text stay inside the paragraph.
    if (colored) {
        if (Status s = save_graphic_state(); !s)
            return s;
    }
    const int space = color_space();
    std::optional<std::uint32_t> color;
    auto use_color = [&](const std::optional<std::uint32_t>& wanted) -> Status {
        if (!wanted || wanted == color)
            return {};
        color = wanted;
        const std::vector<double> values = unpack_color(*wanted, space);
        return set_fill_color(values);
    };
    // Decorations of text in the colour in force are drawn before any \FC changes it.
    auto draw_rules = [&](bool with_color) -> Status {
        for (const ParagraphRule& rule : layout.rules) {
            if (rule.fill_color.has_value() != with_color)
                continue;
            if (Status s = use_color(rule.fill_color); !s)
                return s;
            if (Status s = rectangle(rule.left, rule.y - rule.thickness / 2, rule.right - rule.left,
                                     rule.thickness, fill_mode::fill);
                !s)
                return s;
        }
        return {};
    };
    Status status = draw_rules(false);
    for (const ParagraphRun& run : layout.runs) {
        if (!status)
            break;
        if (!(status = use_color(run.fill_color)))
            break;
        status =
            show(st, internals(), run.face, run.size, run.x, run.baseline, run.rise, run.text, run.glyphs);
    }
    if (status)
        status = draw_rules(true);
    if (colored) {
        const Status restored = restore_graphic_state();
        if (status)
            status = restored;
    }
    if (!status)
        return status;
    if (!layout.font_problem.empty())
        return Status(Code::substituted, "font not found: " + layout.font_problem);
    if (layout.overflow)
        return Status(Code::substituted, "overflow");
    return {};
}

const std::vector<SystemFont>& system_fonts() {
    return system_font_list();
}

bool silent_stand_in(std::string_view family) {
    std::string lower(family);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    for (const char* name : {"helvetica", "arial", "times", "times new roman", "courier", "courier new"}) {
        if (lower == name)
            return !stand_in_family(family).empty();
    }
    return false;
}

std::string stand_in_family(std::string_view family) {
    const auto choice = select_face(family, StyleRequest{});
    if (!choice.ok() || !choice.value.font || choice.value.general_fallback) {
        return {};
    }
    return choice.value.font->family;
}

} // namespace pdf
