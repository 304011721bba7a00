#include "pdf/internal/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <algorithm>
#include <cmath>
#include <fstream>
#include <hb-aat.h>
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
    // By code point below plain_limit: the character's glyph where shaping can only give its nominal glyph
    // at its own advance, whatever stands around it; 0 where shaping must decide. Filled when first needed.
    std::vector<std::uint32_t> plain_glyph;
    std::vector<std::int32_t> plain_advance;
    bool plain_known = false;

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

// Latin letters, digits and punctuation: the characters that most texts of a job are made of.
constexpr char32_t plain_limit = FontFace::plain_char_limit;

// Big-endian reads from a font table, false past its end.
struct TableBytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;

    bool u16(std::size_t at, unsigned& v) const {
        if (at + 2 > size)
            return false;
        v = (unsigned{data[at]} << 8) | data[at + 1];
        return true;
    }
    bool u32(std::size_t at, std::size_t& v) const {
        unsigned high = 0;
        unsigned low = 0;
        if (!u16(at, high) || !u16(at + 2, low))
            return false;
        v = (std::size_t{high} << 16) | low;
        return true;
    }
};

// The glyphs of the Coverage table at `at`.
bool add_coverage(const TableBytes& t, std::size_t at, hb_set_t* out) {
    unsigned format = 0;
    unsigned count = 0;
    if (!t.u16(at, format) || !t.u16(at + 2, count))
        return false;
    for (unsigned i = 0; i < count; ++i) {
        unsigned first = 0;
        unsigned last = 0;
        if (format == 1) {
            if (!t.u16(at + 4 + 2 * std::size_t{i}, first))
                return false;
            last = first;
        } else if (format != 2 || !t.u16(at + 4 + 6 * std::size_t{i}, first) ||
                   !t.u16(at + 6 + 6 * std::size_t{i}, last) || last < first) {
            return false;
        }
        hb_set_add_range(out, first, last);
    }
    return true;
}

// The subtables of lookup `lookup` of a GSUB or GPOS table, each with its type: an extension subtable
// (type `extension`) as the subtable it stands for. False when they do not read cleanly.
bool lookup_subtables(const TableBytes& t, unsigned lookup, unsigned extension,
                      std::vector<std::pair<unsigned, std::size_t>>& out) {
    unsigned list_at = 0;
    unsigned count = 0;
    unsigned lookup_at = 0;
    unsigned type = 0;
    unsigned subtables = 0;
    if (!t.u16(8, list_at) || !t.u16(list_at, count) || lookup >= count ||
        !t.u16(list_at + 2 + 2 * std::size_t{lookup}, lookup_at))
        return false;
    const std::size_t at = std::size_t{list_at} + lookup_at;
    if (!t.u16(at, type) || !t.u16(at + 4, subtables) || subtables == 0)
        return false;
    out.clear();
    for (unsigned i = 0; i < subtables; ++i) {
        unsigned offset = 0;
        if (!t.u16(at + 6 + 2 * std::size_t{i}, offset))
            return false;
        std::size_t sub = at + offset;
        unsigned sub_type = type;
        if (type == extension) { // the real subtable is further on
            std::size_t further = 0;
            if (!t.u16(sub + 2, sub_type) || !t.u32(sub + 4, further))
                return false;
            sub += further;
        }
        out.emplace_back(sub_type, sub);
    }
    return true;
}

// A mark attachment lookup of the GPOS table (mark to base, ligature or mark) applies only where a glyph
// of its marks' coverage stands: those glyphs go into `out`. False for any other lookup, and for one that
// does not read cleanly.
bool add_mark_lookup_starts(const TableBytes& gpos, unsigned lookup, hb_set_t* out) {
    std::vector<std::pair<unsigned, std::size_t>> subtables;
    if (!lookup_subtables(gpos, lookup, 9, subtables))
        return false;
    hb_set_t* starts = hb_set_create();
    bool ok = true;
    for (const auto& [type, sub] : subtables) {
        unsigned coverage = 0;
        ok = ok && type >= 4 && type <= 6 && gpos.u16(sub + 2, coverage) &&
             add_coverage(gpos, sub + coverage, starts);
    }
    if (ok)
        hb_set_union(out, starts);
    hb_set_destroy(starts);
    return ok;
}

// Whether the Coverage table at `at` holds one of `glyphs`; true too when it does not read cleanly.
bool covers_one_of(const TableBytes& t, std::size_t at, const hb_set_t* glyphs) {
    hb_set_t* covered = hb_set_create();
    const bool ok = add_coverage(t, at, covered);
    hb_set_intersect(covered, glyphs);
    const bool meets = !ok || !hb_set_is_empty(covered);
    hb_set_destroy(covered);
    return meets;
}

// The classes the ClassDef table at `at` gives the glyphs of `glyphs` (class 0 for a glyph it does not
// list). False when it does not read cleanly.
bool add_classes_of(const TableBytes& t, std::size_t at, const hb_set_t* glyphs, hb_set_t* out) {
    unsigned format = 0;
    unsigned count = 0;
    if (!t.u16(at, format) || !t.u16(at + (format == 1 ? 4 : 2), count) || (format != 1 && format != 2))
        return false;
    hb_set_t* listed = hb_set_create();
    bool ok = true;
    for (unsigned i = 0; ok && i < count; ++i) {
        unsigned first = 0;
        unsigned last = 0;
        unsigned value = 0;
        if (format == 1) {
            ok = t.u16(at + 2, first) && t.u16(at + 6 + 2 * std::size_t{i}, value);
            first += i;
            last = first;
        } else {
            ok = t.u16(at + 4 + 6 * std::size_t{i}, first) && t.u16(at + 6 + 6 * std::size_t{i}, last) &&
                 t.u16(at + 8 + 6 * std::size_t{i}, value) && first <= last;
        }
        hb_codepoint_t g = first == 0 ? HB_SET_VALUE_INVALID : first - 1;
        while (ok && hb_set_next(glyphs, &g) && g <= last) {
            hb_set_add(out, value);
            hb_set_add(listed, g);
        }
    }
    if (hb_set_get_population(listed) < hb_set_get_population(glyphs))
        hb_set_add(out, 0);
    hb_set_destroy(listed);
    return ok;
}

// Whether a subtable of a context or chained context lookup (GSUB types 5 and 6, GPOS 7 and 8) can match
// somewhere in a text of `glyphs` alone: each glyph of one of its rules, before, in and after the input,
// must be one of them (by glyph, class or coverage, as the subtable's format gives them). True too when it
// does not read cleanly.
bool context_may_match(const TableBytes& t, std::size_t sub, bool chained, const hb_set_t* glyphs) {
    unsigned format = 0;
    if (!t.u16(sub, format))
        return true;
    // Format 3: a coverage for each glyph of its one rule.
    if (format == 3) {
        std::size_t at = sub + 2;
        for (int part = 0; part < (chained ? 3 : 1); ++part) {
            unsigned count = 0;
            if (!t.u16(at, count))
                return true;
            const std::size_t offsets = at + (chained ? 2 : 4);
            for (unsigned i = 0; i < count; ++i) {
                unsigned coverage = 0;
                if (!t.u16(offsets + 2 * std::size_t{i}, coverage))
                    return true;
                if (!covers_one_of(t, sub + coverage, glyphs))
                    return false;
            }
            at = offsets + 2 * std::size_t{count};
        }
        return true;
    }
    unsigned coverage = 0;
    if ((format != 1 && format != 2) || !t.u16(sub + 2, coverage))
        return true;
    if (!covers_one_of(t, sub + coverage, glyphs))
        return false;
    // Format 2 names classes: those of the ClassDef tables (backtrack, input, lookahead) that the glyphs
    // have. Format 1 names the glyphs themselves.
    hb_set_t* classes[3] = {hb_set_create(), hb_set_create(), hb_set_create()};
    const auto done = [&](bool result) {
        for (hb_set_t* c : classes)
            hb_set_destroy(c);
        return result;
    };
    const int parts = chained ? 3 : 1;
    std::size_t sets_at = sub + 4;
    if (format == 2) {
        for (int part = 0; part < parts; ++part) {
            unsigned class_def = 0;
            if (!t.u16(sub + 4 + 2 * static_cast<std::size_t>(part), class_def) ||
                !add_classes_of(t, sub + class_def, glyphs, classes[chained ? part : 1]))
                return done(true);
        }
        sets_at = sub + 4 + 2 * static_cast<std::size_t>(parts);
    }
    // What each place of a rule names, for the part of the rule it lies in (0 backtrack, 1 input, 2
    // lookahead).
    const auto stands = [&](int part, unsigned value) {
        return format == 1 ? hb_set_has(glyphs, value) : hb_set_has(classes[part], value);
    };
    unsigned set_count = 0;
    if (!t.u16(sets_at, set_count))
        return done(true);
    for (unsigned s = 0; s < set_count; ++s) {
        unsigned set = 0;
        unsigned rules = 0;
        if (!t.u16(sets_at + 2 + 2 * std::size_t{s}, set))
            return done(true);
        // A rule set for a first glyph or class the text cannot hold never matches; an absent one neither.
        if (set == 0 || (format == 2 && !stands(1, s)))
            continue;
        const std::size_t set_at = sub + set;
        if (!t.u16(set_at, rules))
            return done(true);
        for (unsigned r = 0; r < rules; ++r) {
            unsigned rule = 0;
            if (!t.u16(set_at + 2 + 2 * std::size_t{r}, rule))
                return done(true);
            // A chained rule: backtrack count and glyphs, input count and glyphs after the first,
            // lookahead count and glyphs. A plain one: input count, lookup count, input glyphs after the
            // first.
            std::size_t at = set_at + rule;
            bool matches = true;
            for (int part = chained ? 0 : 1; matches && part < (chained ? 3 : 2); ++part) {
                unsigned count = 0;
                if (!t.u16(at, count))
                    return done(true);
                const unsigned values = part == 1 ? (count == 0 ? 0 : count - 1) : count;
                const std::size_t first = at + (chained ? 2 : 4);
                for (unsigned i = 0; matches && i < values; ++i) {
                    unsigned value = 0;
                    if (!t.u16(first + 2 * std::size_t{i}, value))
                        return done(true);
                    matches = stands(part, value);
                }
                at = first + 2 * std::size_t{values};
            }
            if (matches)
                return done(true);
        }
    }
    return done(false);
}

// Whether lookup `lookup` of a GSUB or GPOS table can change a text of `glyphs` alone: false only for a
// context lookup none of whose rules can match there.
bool lookup_may_apply(const TableBytes& t, bool gpos, unsigned lookup, const hb_set_t* glyphs) {
    std::vector<std::pair<unsigned, std::size_t>> subtables;
    if (!lookup_subtables(t, lookup, gpos ? 9 : 7, subtables))
        return true;
    const unsigned context = gpos ? 7 : 5;
    return std::any_of(subtables.begin(), subtables.end(), [&](const std::pair<unsigned, std::size_t>& s) {
        return (s.first != context && s.first != context + 1) ||
               context_may_match(t, s.second, s.first == context + 1, glyphs);
    });
}

// Whether every table of the face `index` of a font file lies inside the file: false for a file cut short.
bool tables_inside(const std::string& data, int index) {
    const TableBytes file{reinterpret_cast<const unsigned char*>(data.data()), data.size()};
    std::size_t at = 0;
    if (data.compare(0, 4, "ttcf") == 0 && !file.u32(12 + 4 * static_cast<std::size_t>(index), at))
        return false;
    unsigned tables = 0;
    if (!file.u16(at + 4, tables))
        return false;
    for (unsigned i = 0; i < tables; ++i) {
        std::size_t offset = 0;
        std::size_t length = 0;
        if (!file.u32(at + 12 + 16 * std::size_t{i} + 8, offset) ||
            !file.u32(at + 12 + 16 * std::size_t{i} + 12, length) || offset + length > data.size())
            return false;
    }
    return true;
}

bool outline_loads(FT_Face face, FT_UInt gid) {
    return FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
           face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

// Whether the outlines of the face's characters below plain_limit (which text of them alone shows without
// shaping) load, and those of its letters and digits draw something: a damaged glyph table would otherwise
// embed text that prints nothing.
bool plain_outlines_load(FT_Face face) {
    for (char32_t c = 0x20; c < plain_limit; ++c) {
        const FT_UInt gid = FT_Get_Char_Index(face, c);
        if (gid == 0)
            continue;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!outline_loads(face, gid) || (letter && face->glyph->outline.n_points == 0))
            return false;
    }
    return true;
}

} // namespace

// Which characters below plain_limit shaping leaves as they are. A lookup can only change a glyph or its
// position where a glyph of its input stands, so a character whose glyph is in the input of no lookup that
// harfbuzz's plan for such text runs (for a mark attachment: among no lookup's marks), and that is no mark
// itself, keeps its nominal glyph and advance in any company of such characters. A context lookup none of
// whose rules such characters can match (a dotless i before a mark above) changes none of them.
void FontFace::find_plain_glyphs(Native& n) {
    n.plain_known = true;
    n.plain_glyph.assign(plain_limit, 0);
    n.plain_advance.assign(plain_limit, 0);
    if (hb_aat_layout_has_substitution(n.hb_face) || hb_aat_layout_has_positioning(n.hb_face) ||
        hb_aat_layout_has_tracking(n.hb_face))
        return;
    // The nominal glyphs of the characters that may be plain: no controls, no soft hyphen (which shaping
    // hides), no marks.
    hb_set_t* candidates = hb_set_create();
    for (char32_t c = 0x20; c < plain_limit; ++c) {
        hb_codepoint_t gid = 0;
        if ((c >= 0x7f && c < 0xa0) || c == 0xad || !hb_font_get_nominal_glyph(n.hb_font, c, &gid) ||
            gid == 0 || hb_ot_layout_get_glyph_class(n.hb_face, gid) == HB_OT_LAYOUT_GLYPH_CLASS_MARK)
            continue;
        n.plain_glyph[c] = gid;
        hb_set_add(candidates, gid);
    }
    hb_blob_t* blobs[2] = {hb_face_reference_table(n.hb_face, HB_OT_TAG_GSUB),
                           hb_face_reference_table(n.hb_face, HB_OT_TAG_GPOS)};
    TableBytes tables[2];
    for (int i = 0; i < 2; ++i) {
        unsigned size = 0;
        const char* data = hb_blob_get_data(blobs[i], &size);
        tables[i] = {reinterpret_cast<const unsigned char*>(data), size};
    }
    hb_set_t* inputs = hb_set_create();
    hb_set_t* lookups = hb_set_create();
    // The plans for texts with a Latin letter, and for texts of digits and punctuation alone.
    for (const char* sample : {"a", "1"}) {
        hb_buffer_t* b = hb_buffer_create();
        hb_buffer_add_utf8(b, sample, -1, 0, -1);
        hb_buffer_guess_segment_properties(b);
        hb_segment_properties_t props;
        hb_buffer_get_segment_properties(b, &props);
        hb_buffer_destroy(b);
        hb_shape_plan_t* plan = hb_shape_plan_create_cached(
            n.hb_face, &props, n.features.data(), static_cast<unsigned>(n.features.size()), nullptr);
        for (const bool gpos : {false, true}) {
            const hb_tag_t table = gpos ? HB_OT_TAG_GPOS : HB_OT_TAG_GSUB;
            hb_set_clear(lookups);
            hb_ot_shape_plan_collect_lookups(plan, table, lookups);
            for (hb_codepoint_t l = HB_SET_VALUE_INVALID; hb_set_next(lookups, &l);) {
                if (!lookup_may_apply(tables[gpos], gpos, l, candidates) ||
                    (gpos && add_mark_lookup_starts(tables[1], l, inputs)))
                    continue;
                hb_ot_layout_lookup_collect_glyphs(n.hb_face, table, l, nullptr, inputs, nullptr, nullptr);
            }
        }
        hb_shape_plan_destroy(plan);
    }
    for (char32_t c = 0x20; c < plain_limit; ++c) {
        if (hb_set_has(inputs, n.plain_glyph[c]))
            n.plain_glyph[c] = 0;
        if (n.plain_glyph[c])
            n.plain_advance[c] = hb_font_get_glyph_h_advance(n.hb_font, n.plain_glyph[c]);
    }
    hb_set_destroy(lookups);
    hb_set_destroy(inputs);
    hb_set_destroy(candidates);
    for (hb_blob_t* blob : blobs)
        hb_blob_destroy(blob);
}

Result<std::unique_ptr<FontFace>> FontFace::load(const SystemFont& source) {
    std::ifstream in(source.file, std::ios::binary | std::ios::ate);
    if (!in)
        return Status(Code::file_not_found, source.file);
    std::unique_ptr<FontFace> f(new FontFace);
    f->source_ = source;
    // Read in one piece: a run loads its fonts before its first record, on the thread every record waits for.
    const std::streamoff size = in.tellg();
    if (size < 0 || !in.seekg(0))
        return Status(Code::font_not_found, source.file);
    f->data_.resize(static_cast<std::size_t>(size));
    if (!in.read(f->data_.data(), size))
        return Status(Code::font_not_found, source.file);
    f->native_ = std::make_unique<Native>();
    Native& n = *f->native_;
    const std::string face_name = source.family + " " + source.style + " (" + source.file + ")";
    if (FT_Init_FreeType(&n.library) != 0)
        return Status(Code::font_not_found, source.file);
    if (!tables_inside(f->data_, source.face_index & 0xFFFF) ||
        FT_New_Memory_Face(n.library, reinterpret_cast<const FT_Byte*>(f->data_.data()),
                           static_cast<FT_Long>(f->data_.size()), source.face_index, &n.face) != 0 ||
        !FT_IS_SCALABLE(n.face) || n.face->units_per_EM == 0 || !plain_outlines_load(n.face))
        return Status(Code::font_damaged, face_name);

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
    f->subsettable_ = (fs_type & FT_FSTYPE_NO_SUBSETTING) == 0;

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
    n.hb_face = hb_face_create(n.blob, static_cast<unsigned>(source.face_index & 0xFFFF));
    n.hb_font = hb_font_create(n.hb_face);
    hb_font_set_scale(n.hb_font, f->units_per_em_, f->units_per_em_);
    if (const unsigned axis_count = hb_ot_var_get_axis_count(n.hb_face); axis_count > 0) {
        std::vector<hb_ot_var_axis_info_t> axes(axis_count);
        unsigned count = axis_count;
        hb_ot_var_get_axis_infos(n.hb_face, 0, &count, axes.data());
        std::vector<float> at(count);
        for (unsigned i = 0; i < count; ++i)
            at[i] = axes[i].default_value;
        if (const int instance = source.face_index >> 16; instance > 0) {
            unsigned coords = count;
            hb_ot_var_named_instance_get_design_coords(n.hb_face, static_cast<unsigned>(instance - 1),
                                                       &coords, at.data());
            hb_font_set_var_named_instance(n.hb_font, static_cast<unsigned>(instance - 1));
        }
        for (unsigned i = 0; i < count; ++i)
            f->axes_.emplace_back(axes[i].tag, at[i]);
    }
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
            return Status(Code::not_supported, face_name);
    }
    return f;
}

const ShapedText& FontFace::shape(std::u32string_view chars, TextDirection direction,
                                  TextDirection line) const {
    // Writers measure a text and then draw it: the last result is kept for the second call.
    if (!last_shaped_.chars.empty() && direction == last_direction_ && line == last_line_ &&
        chars == std::u32string_view(last_shaped_.chars))
        return last_shaped_;
    // Shaped into the kept text, whose buffers serve again.
    ShapedText& out = last_shaped_;
    last_direction_ = direction;
    last_line_ = line;
    out.chars.assign(chars);
    out.glyphs.clear();
    out.advance = 0;
    out.maps_one_to_one = true;
    if (chars.empty())
        return out;
    // Text of plain characters alone comes out as their glyphs; harfbuzz would give the same.
    Native& n = *native_;
    if (!n.plain_known)
        find_plain_glyphs(n);
    if (std::all_of(chars.begin(), chars.end(),
                    [&](char32_t c) { return c < plain_limit && n.plain_glyph[c]; })) {
        out.glyphs.resize(chars.size());
        for (std::size_t i = 0; i < chars.size(); ++i) {
            ShapedGlyph& g = out.glyphs[i];
            g = ShapedGlyph{};
            g.gid = n.plain_glyph[chars[i]];
            g.advance = n.plain_advance[chars[i]];
            g.first_char = static_cast<std::uint32_t>(i);
            g.char_count = 1;
            out.advance += g.advance;
        }
        return out;
    }
    constexpr std::size_t kept_chars = 128;
    constexpr std::size_t kept_texts = 64;
    const bool kept_by_text = direction == TextDirection::automatic && line == TextDirection::automatic &&
                              chars.size() <= kept_chars;
    if (kept_by_text) {
        if (const auto kept = shaped_.find(chars); kept != shaped_.end()) {
            out = kept->second;
            return out;
        }
    }
    // Runs of one direction in visual order: the whole line unless it holds right-to-left text.
    runs_.clear();
    if (direction != TextDirection::automatic)
        runs_.push_back({0, chars.size(), direction == TextDirection::right_to_left});
    else if (may_reorder(chars))
        visual_runs(chars, line, runs_);
    const bool guessed = runs_.empty();
    if (guessed)
        runs_.push_back({0, chars.size(), false});
    hb_buffer_t* buf = n.buffer;
    for (const DirectionRun& run : runs_) {
        hb_buffer_clear_contents(buf);
        hb_buffer_set_flags(buf, HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES);
        hb_buffer_add_utf32(buf, reinterpret_cast<const std::uint32_t*>(chars.data()),
                            static_cast<int>(chars.size()), static_cast<unsigned>(run.begin),
                            static_cast<int>(run.end - run.begin));
        if (!guessed)
            hb_buffer_set_direction(buf, run.right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buf);
        hb_shape(n.hb_font, buf, n.features.data(), static_cast<unsigned>(n.features.size()));
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
        const bool backward = HB_DIRECTION_IS_BACKWARD(hb_buffer_get_direction(buf));
        if (backward)
            out.maps_one_to_one = false;
        for (unsigned i = 0; i < count; ++i) {
            ShapedGlyph g;
            g.gid = info[i].codepoint;
            g.advance = pos[i].x_advance;
            g.x_offset = pos[i].x_offset;
            g.y_offset = pos[i].y_offset;
            g.first_char = info[i].cluster;
            g.cluster_start = backward ? (i + 1 == count || info[i + 1].cluster != info[i].cluster)
                                       : (i == 0 || info[i - 1].cluster != info[i].cluster);
            out.advance += g.advance;
            // A glyph whose outline does not load prints nothing: it is shown as missing, .notdef.
            if (g.gid != 0 && !glyph_outline_loads(g.gid))
                g.gid = 0;
            // Raised glyphs and .notdef (which stands for any missing character) get the exact text as well.
            if (g.y_offset != 0 || g.gid == 0 || !g.cluster_start)
                out.maps_one_to_one = false;
            out.glyphs.push_back(g);
        }
    }
    // Cluster spans: a cluster's characters run up to the next larger cluster value.
    std::vector<std::uint32_t> starts(out.glyphs.size());
    for (std::size_t i = 0; i < out.glyphs.size(); ++i)
        starts[i] = out.glyphs[i].first_char;
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    for (ShapedGlyph& g : out.glyphs) {
        const auto next = std::upper_bound(starts.begin(), starts.end(), g.first_char);
        g.char_count =
            (next == starts.end() ? static_cast<std::uint32_t>(chars.size()) : *next) - g.first_char;
    }
    // A character that drew nothing is in its neighbour's cluster: only the exact text gives it back.
    if (out.maps_one_to_one && std::any_of(chars.begin(), chars.end(), is_default_ignorable))
        out.maps_one_to_one = false;
    if (kept_by_text) {
        if (shaped_.size() >= kept_texts)
            shaped_.clear();
        shaped_.emplace(out.chars, out);
    }
    return out;
}

const std::uint32_t* FontFace::plain_glyphs() const {
    Native& n = *native_;
    if (!n.plain_known)
        find_plain_glyphs(n);
    return n.plain_glyph.data();
}

const std::int32_t* FontFace::plain_advances() const {
    Native& n = *native_;
    if (!n.plain_known)
        find_plain_glyphs(n);
    return n.plain_advance.data();
}

bool FontFace::glyph_outline_loads(std::uint32_t gid) const {
    if (outline_state_.empty())
        outline_state_.assign(glyph_count_, 0);
    if (gid >= outline_state_.size())
        return false;
    if (outline_state_[gid] == 0)
        outline_state_[gid] = outline_loads(native_->face, gid) ? 1 : -1;
    return outline_state_[gid] > 0;
}

bool FontFace::has_char(char32_t c) const {
    const std::uint32_t gid = glyph_of(c);
    return gid != 0 && glyph_outline_loads(gid);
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

double FontFace::first_pdf_width(std::uint32_t gid) const {
    if (gid >= pdf_widths_.size())
        pdf_widths_.resize(std::max<size_t>(gid + 1, glyph_count_), -1);
    double& w = pdf_widths_[gid];
    if (w < 0)
        w = std::round(glyph_advance(gid) * 1000000.0 / units_per_em_) / 1000.0;
    return w;
}

bool FontFace::copies_out_as_noted(const ShapedText& text) const {
    for (const ShapedGlyph& g : text.glyphs) {
        if (noted(g.gid) &&
            used_.find(g.gid)->second != std::u32string_view(text.chars).substr(g.first_char, g.char_count))
            return false;
    }
    return true;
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
        const std::u32string_view cluster =
            std::u32string_view(text.chars).substr(g.first_char, g.char_count);
        if (text.maps_one_to_one) {
            meaning = cluster;
        } else {
            // Part of a reordered or split cluster: the glyph's own character when it is the nominal glyph of
            // one of the cluster's characters, else the whole cluster for its first glyph. Characters that
            // draw nothing are no glyph's meaning.
            // Right to left, a bracket is drawn as its mirror image: the glyph of the mirrored character.
            hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
            for (char32_t c : cluster) {
                if (is_default_ignorable(c))
                    continue;
                const char32_t mirrored = hb_unicode_mirroring(unicode, c);
                if (glyph_of(c) == g.gid || glyph_of(mirrored) == g.gid) {
                    meaning = glyph_of(c) == g.gid ? c : mirrored;
                    break;
                }
            }
            if (meaning.empty() && g.cluster_start)
                std::copy_if(cluster.begin(), cluster.end(), std::back_inserter(meaning),
                             [](char32_t c) { return !is_default_ignorable(c); });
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
