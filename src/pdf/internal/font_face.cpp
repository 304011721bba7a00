#include "pdf/internal/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <algorithm>
#include <cmath>
#include <fstream>
#include <hb-ot.h>
#include <hb.h>
#include <iterator>

namespace pdf {

struct FontFace::Native {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hb_face = nullptr;
    hb_font_t* hb_font = nullptr;
    hb_buffer_t* buffer = nullptr;
    std::vector<hb_feature_t> features;

    ~Native() {
        if (buffer)
            hb_buffer_destroy(buffer);
        if (hb_font)
            hb_font_destroy(hb_font);
        if (hb_face)
            hb_face_destroy(hb_face);
        if (blob)
            hb_blob_destroy(blob);
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

FontFace::~FontFace() = default;

namespace {

std::string pdf_name_safe(std::string_view name) {
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u > 32 && u < 127 && std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos)
            out += c;
    }
    return out;
}

} // namespace

Result<std::unique_ptr<FontFace>> FontFace::load(const SystemFont& source) {
    std::ifstream in(source.file, std::ios::binary);
    if (!in)
        return Status(Code::file_not_found, source.file);
    std::unique_ptr<FontFace> f(new FontFace);
    f->source_ = source;
    f->data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    f->native_ = std::make_unique<Native>();
    Native& n = *f->native_;
    if (FT_Init_FreeType(&n.library) != 0 ||
        FT_New_Memory_Face(n.library, reinterpret_cast<const FT_Byte*>(f->data_.data()),
                           static_cast<FT_Long>(f->data_.size()), source.face_index, &n.face) != 0 ||
        !FT_IS_SCALABLE(n.face) || n.face->units_per_EM == 0)
        return Status(Code::font_not_found, source.file);

    FT_Face face = n.face;
    f->units_per_em_ = face->units_per_EM;
    f->ascender_ = face->ascender;
    f->descender_ = face->descender;
    f->underline_position_ = face->underline_position;
    f->underline_thickness_ =
        face->underline_thickness > 0 ? face->underline_thickness : face->units_per_EM / 20;
    f->bbox_[0] = static_cast<int>(face->bbox.xMin);
    f->bbox_[1] = static_cast<int>(face->bbox.yMin);
    f->bbox_[2] = static_cast<int>(face->bbox.xMax);
    f->bbox_[3] = static_cast<int>(face->bbox.yMax);
    f->glyph_count_ = static_cast<std::uint32_t>(face->num_glyphs);
    const FT_UShort fs_type = FT_Get_FSType_Flags(face);
    f->embeddable_ =
        (fs_type & (FT_FSTYPE_RESTRICTED_LICENSE_EMBEDDING | FT_FSTYPE_BITMAP_EMBEDDING_ONLY)) == 0;

    int line_height = face->ascender - face->descender;
    int line_gap = face->height - line_height;
    f->cap_height_ = face->ascender;
    f->strikeout_position_ = face->units_per_EM / 4;
    f->strikeout_thickness_ = f->underline_thickness_;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF) {
        if (os2->sTypoAscender - os2->sTypoDescender > 0) {
            line_height = os2->sTypoAscender - os2->sTypoDescender;
            line_gap = os2->sTypoLineGap;
        }
        if (os2->yStrikeoutSize > 0) {
            f->strikeout_position_ = os2->yStrikeoutPosition;
            f->strikeout_thickness_ = os2->yStrikeoutSize;
        }
        if (os2->version >= 2 && os2->sCapHeight > 0)
            f->cap_height_ = os2->sCapHeight;
    }
    f->line_height_ = line_height + std::max(line_gap, 0);
    if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
        f->italic_angle_ = static_cast<int>(post->italicAngle >> 16);

    const char* ps = FT_Get_Postscript_Name(face);
    f->postscript_name_ = pdf_name_safe(ps ? ps : source.postscript_name);
    if (f->postscript_name_.empty())
        f->postscript_name_ = pdf_name_safe(source.family + "-" + source.style);
    if (f->postscript_name_.empty())
        f->postscript_name_ = "Font";

    n.blob = hb_blob_create(f->data_.data(), static_cast<unsigned>(f->data_.size()), HB_MEMORY_MODE_READONLY,
                            nullptr, nullptr);
    n.hb_face = hb_face_create(n.blob, static_cast<unsigned>(source.face_index));
    n.hb_font = hb_font_create(n.hb_face);
    hb_font_set_scale(n.hb_font, f->units_per_em_, f->units_per_em_);
    n.buffer = hb_buffer_create();
    for (const char* feature : {"-kern", "-liga", "-clig", "-dlig", "-hlig"}) {
        hb_feature_t feat;
        if (hb_feature_from_string(feature, -1, &feat))
            n.features.push_back(feat);
    }
    hb_blob_t* cff = hb_face_reference_table(n.hb_face, HB_TAG('C', 'F', 'F', ' '));
    f->cff_ = hb_blob_get_length(cff) > 0;
    hb_blob_destroy(cff);
    if (!f->cff_) {
        hb_blob_t* glyf = hb_face_reference_table(n.hb_face, HB_TAG('g', 'l', 'y', 'f'));
        const bool has_glyf = hb_blob_get_length(glyf) > 0;
        hb_blob_destroy(glyf);
        if (!has_glyf)
            return Status(Code::font_not_embeddable, source.file);
    }
    return f;
}

const ShapedText& FontFace::shape(std::u32string_view chars) const {
    // Writers measure a text and then draw it: the last result is kept for the second call.
    if (!last_shaped_.chars.empty() && chars == std::u32string_view(last_shaped_.chars))
        return last_shaped_;
    // Shaped into the kept text, whose buffers serve again.
    ShapedText& out = last_shaped_;
    out.chars.assign(chars);
    out.glyphs.clear();
    out.advance = 0;
    out.maps_one_to_one = true;
    if (chars.empty())
        return out;
    hb_buffer_t* buf = native_->buffer;
    hb_buffer_clear_contents(buf);
    hb_buffer_add_utf32(buf, reinterpret_cast<const std::uint32_t*>(chars.data()),
                        static_cast<int>(chars.size()), 0, static_cast<int>(chars.size()));
    hb_buffer_guess_segment_properties(buf);
    hb_shape(native_->hb_font, buf, native_->features.data(),
             static_cast<unsigned>(native_->features.size()));
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    out.glyphs.resize(count);
    const bool backward = HB_DIRECTION_IS_BACKWARD(hb_buffer_get_direction(buf));
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph& g = out.glyphs[i];
        g.gid = info[i].codepoint;
        g.advance = pos[i].x_advance;
        g.x_offset = pos[i].x_offset;
        g.y_offset = pos[i].y_offset;
        out.advance += g.advance;
        // Raised glyphs and .notdef (which stands for any missing character) get the exact text as well.
        if (g.y_offset != 0 || g.gid == 0)
            out.maps_one_to_one = false;
    }
    // Cluster spans: a cluster's characters run up to the next larger cluster value.
    std::vector<std::uint32_t> starts(count);
    for (unsigned i = 0; i < count; ++i)
        starts[i] = info[i].cluster;
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (unsigned i = 0; i < count; ++i) {
        const std::uint32_t c = info[i].cluster;
        const bool first_of_cluster =
            backward ? (i + 1 == count || info[i + 1].cluster != c) : (i == 0 || info[i - 1].cluster != c);
        ShapedGlyph& g = out.glyphs[i];
        g.first_char = c;
        g.cluster_start = first_of_cluster;
        if (!first_of_cluster)
            out.maps_one_to_one = false;
        const auto next = std::upper_bound(starts.begin(), starts.end(), c);
        g.char_count = (next == starts.end() ? static_cast<std::uint32_t>(chars.size()) : *next) - c;
    }
    if (backward)
        out.maps_one_to_one = false;
    return out;
}

bool FontFace::has_char(char32_t c) const {
    return glyph_of(c) != 0;
}

std::uint32_t FontFace::glyph_of(char32_t c) const {
    hb_codepoint_t gid = 0;
    if (!hb_font_get_nominal_glyph(native_->hb_font, c, &gid))
        return 0;
    return gid;
}

std::int32_t FontFace::glyph_advance(std::uint32_t gid) const {
    return hb_font_get_glyph_h_advance(native_->hb_font, gid);
}

double FontFace::pdf_width(std::uint32_t gid) const {
    if (gid >= pdf_widths_.size())
        pdf_widths_.resize(std::max<size_t>(gid + 1, glyph_count_), -1);
    double& w = pdf_widths_[gid];
    if (w < 0)
        w = std::round(glyph_advance(gid) * 1000000.0 / units_per_em_) / 1000.0;
    return w;
}

void FontFace::note_used(const ShapedText& text) {
    for (const ShapedGlyph& g : text.glyphs) {
        // Most glyphs of a run were drawn before, with their text.
        if (g.gid < meant_.size() && meant_[g.gid])
            continue;
        auto [it, inserted] = used_.try_emplace(g.gid);
        if (!inserted && !it->second.empty())
            continue;
        std::u32string meaning;
        if (text.maps_one_to_one) {
            meaning = text.chars.substr(g.first_char, g.char_count);
        } else {
            // Part of a reordered or split cluster: the glyph's own character when it is the nominal glyph of
            // one of the cluster's characters, else the whole cluster for its first glyph.
            for (char32_t c : text.chars.substr(g.first_char, g.char_count)) {
                if (glyph_of(c) == g.gid) {
                    meaning = c;
                    break;
                }
            }
            if (meaning.empty() && g.cluster_start)
                meaning = text.chars.substr(g.first_char, g.char_count);
        }
        it->second = meaning;
        if (!meaning.empty()) {
            if (g.gid >= meant_.size())
                meant_.resize(std::max<std::size_t>(g.gid + 1, glyph_count_));
            meant_[g.gid] = true;
        }
    }
}

} // namespace pdf
