/*
 * Turns the glyphs noted on a FontFace into five PDF objects: the font program, its descriptor,
 * the descendant font with its widths, the ToUnicode map and the Type0 font. embed_font drives the
 * other functions: it builds the program first, then the font's name, then writes each object to
 * the sink and stops at the first failure. The subset, its tag, the widths and the map all come
 * from used_glyphs(), so every text must be noted on the face before embed_font runs.
 */
#include "pdf/internal/font_embed.h"

#include "pdf/internal/document_internal.h"
#include "pdf/internal/text_encode.h"

#include <cstdio>
#include <hb-subset.h>
#include <hb.h>

namespace pdf {

using internal::pdf_number;
namespace {

// Keeps the low 16 bits only, so a larger value must be split before it comes here, as utf16_hex
// does.
std::string hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

std::string utf16_hex(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c >= 0x10000) {
            // Above U+FFFF a character becomes a surrogate pair: U+1F600 gives v = F600, whose top
            // ten bits are 3D and low ten 200, so D83D DE00 is written.
            const char32_t v = c - 0x10000;
            out += hex4(0xD800 + (v >> 10));
            out += hex4(0xDC00 + (v & 0x3FF));
        } else {
            out += hex4(c);
        }
    }
    return out;
}

// Glyphs noted without a text of their own, such as the later glyphs of a split cluster, get no
// entry. A cluster of several characters maps its glyph to all of them in one string.
std::string to_unicode_cmap(const FontFace& face) {
    std::vector<std::pair<std::uint32_t, std::string>> entries;
    for (const auto& [gid, text] : face.used_glyphs()) {
        if (!text.empty())
            entries.emplace_back(gid, utf16_hex(text));
    }
    std::string out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A bfchar block may hold at most 100 entries, so 250 entries go out as blocks of 100, 100 and
    // 50.
    for (size_t i = 0; i < entries.size(); i += 100) {
        const size_t n = std::min<size_t>(100, entries.size() - i);
        out += std::to_string(n) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k)
            out += "<" + hex4(entries[k].first) + "> <" + entries[k].second + ">\n";
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// Glyphs with consecutive ids share one bracket: ids 3, 4 and 7 with widths 500, 600 and 250 give
// [3 [500 600] 7 [250]]. No used glyphs give an empty array.
std::string widths_array(const FontFace& face) {
    std::string out = "[";
    std::uint32_t previous = 0;
    bool in_run = false;
    for (const auto& entry : face.used_glyphs()) {
        const std::uint32_t gid = entry.first;
        if (in_run && gid == previous + 1) {
            out += ' ';
        } else {
            if (in_run)
                out += "] ";
            out += std::to_string(gid) + " [";
            in_run = true;
        }
        out += pdf_number(face.pdf_width(gid));
        previous = gid;
    }
    if (in_run)
        out += ']';
    out += ']';
    return out;
}

// The face as a message names it: family, style and file.
std::string face_name(const FontFace& face) {
    return face.source().family + " " + face.source().style + " (" + face.source().file + ")";
}

} // namespace

Result<std::string> subset_font_program(const FontFace& face) {
    const std::string& data = face.file_data();
    // The blob points into the face's own data without a copy, so the face must stay alive and
    // unchanged until the subset is made. The face created from it holds its own reference, which
    // is why ours is dropped at once.
    hb_blob_t* blob = hb_blob_create(data.data(), static_cast<unsigned>(data.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    // The low 16 bits are the face's place in its file; the bits above them choose a variable
    // font's named instance, which is set through the axes further down.
    hb_face_t* source = hb_face_create(blob, static_cast<unsigned>(face.source().face_index & 0xFFFF));
    hb_blob_destroy(blob);
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) {
        hb_face_destroy(source);
        return Status(Code::font_not_embeddable, face.source().file);
    }
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    hb_set_add(glyphs, 0);
    // A face that may not be subset keeps every glyph.
    if (!face.subsettable())
        hb_set_add_range(glyphs, 0, face.glyph_count() - 1);
    for (const auto& entry : face.used_glyphs())
        hb_set_add(glyphs, entry.first);
    // Shaping is already done and the pages hold glyph ids, so layout tables are dead weight in
    // the output, as are bitmap and colour glyphs beside the outlines.
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag :
         {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "DSIG", "COLR", "CPAL", "SVG ",
          "sbix", "CBDT", "CBLC", "EBDT", "EBLC", "EBSC", "morx", "kerx", "vhea", "vmtx"})
        hb_set_add(drop, hb_tag_from_string(tag, 4));
    // Glyph ids must not be renumbered: the codes on the pages, the widths and the ToUnicode map
    // all use the original ones.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    // A variable font is embedded as the fixed instance it draws: a viewer draws no other.
    bool pinned = true;
    for (const auto& [tag, value] : face.axes())
        pinned = pinned && hb_subset_input_pin_axis_location(input, source, tag, value);
    if (!pinned) {
        hb_subset_input_destroy(input);
        hb_face_destroy(source);
        return Status(Code::not_supported, face_name(face));
    }
    hb_face_t* subset = hb_subset_or_fail(source, input);
    hb_subset_input_destroy(input);
    hb_face_destroy(source);
    if (!subset)
        return Status(Code::font_damaged, face_name(face));

    // A CFF face hands over its bare table, without the font file around it, to match the
    // CIDFontType0C subtype embed_font gives the stream.
    hb_blob_t* result = face.is_cff() ? hb_face_reference_table(subset, HB_TAG('C', 'F', 'F', ' '))
                                      : hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* bytes = hb_blob_get_data(result, &length);
    // Copied out here because the bytes belong to the blob, which is released next.
    std::string program(bytes ? bytes : "", bytes ? length : 0);
    hb_blob_destroy(result);
    hb_face_destroy(subset);
    if (program.empty())
        return Status(Code::font_damaged, face_name(face));
    return program;
}

// Hashes the name and then the glyph ids in order, so the same face with the same glyphs gets the
// same tag on every run.
std::string subset_tag(const FontFace& face) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    for (char c : face.postscript_name())
        mix(static_cast<unsigned char>(c));
    for (const auto& entry : face.used_glyphs())
        mix(entry.first);
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        // Takes base 26 digits, lowest first: a hash of 28 would give C, then B, then four times
        // A.
        tag += static_cast<char>('A' + h % 26);
        h /= 26;
    }
    return tag;
}

Status embed_font(const FontFace& face, ObjectSink& sink, int type0_number) {
    // Made before any object number is reserved, so a face that cannot be embedded leaves the sink
    // untouched.
    Result<std::string> program = subset_font_program(face);
    if (!program)
        return program.status;
    // Only a subset's name carries a subset tag.
    const std::string base_font =
        face.subsettable() ? subset_tag(face) + "+" + face.postscript_name() : face.postscript_name();
    // PDF measures glyphs in thousandths of an em: with 2048 units per em, a height of 1024 comes
    // out as 500.
    const double em = 1000.0 / face.units_per_em();
    auto scaled = [em](int v) { return pdf_number(v * em); };

    // Numbers are reserved ahead so that each object can refer to the others whatever the order of
    // writing.
    const int cid_font = sink.reserve_object();
    const int descriptor = sink.reserve_object();
    const int font_file = sink.reserve_object();
    const int to_unicode = sink.reserve_object();

    Status s = sink.write_stream(font_file,
                                 face.is_cff() ? "/Subtype /CIDFontType0C"
                                               : "/Length1 " + std::to_string(program.value.size()),
                                 program.value, true);
    if (!s)
        return s;
    const int* bbox = face.bbox();
    // Flag 4 marks the font as symbolic, its codes being glyph ids rather than a standard
    // character set; 64 is added for italics.
    int flags = 4;
    if (face.italic_angle() != 0 || face.source().italic)
        flags |= 64;
    std::string d = "<< /Type /FontDescriptor /FontName /" + base_font + " /Flags " + std::to_string(flags) +
                    " /FontBBox [" + scaled(bbox[0]) + " " + scaled(bbox[1]) + " " + scaled(bbox[2]) + " " +
                    scaled(bbox[3]) + "] /ItalicAngle " + std::to_string(face.italic_angle()) + " /Ascent " +
                    scaled(face.ascender()) + " /Descent " + scaled(face.descender()) + " /CapHeight " +
                    scaled(face.cap_height()) + " /StemV 80 " +
                    (face.is_cff() ? "/FontFile3 " : "/FontFile2 ") + std::to_string(font_file) + " 0 R >>";
    if (!(s = sink.write_object(descriptor, d)))
        return s;
    // CIDToGIDMap belongs to TrueType descendants only. Every used glyph has its width in /W, so
    // /DW serves only glyphs the document did not use.
    std::string cid =
        std::string("<< /Type /Font /Subtype ") + (face.is_cff() ? "/CIDFontType0" : "/CIDFontType2") +
        " /BaseFont /" + base_font +
        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
        std::to_string(descriptor) + " 0 R /DW 1000 /W " + widths_array(face) +
        (face.is_cff() ? "" : " /CIDToGIDMap /Identity") + " >>";
    if (!(s = sink.write_object(cid_font, cid)))
        return s;
    if (!(s = sink.write_stream(to_unicode, "", to_unicode_cmap(face), true)))
        return s;
    // By PDF convention a Type0 font over CFF outlines adds the name of its encoding to the
    // descendant's name, while one over TrueType takes that name as it is.
    const std::string type0_name = face.is_cff() ? base_font + "-Identity-H" : base_font;
    return sink.write_object(type0_number, "<< /Type /Font /Subtype /Type0 /BaseFont /" + type0_name +
                                               " /Encoding /Identity-H /DescendantFonts [" +
                                               std::to_string(cid_font) + " 0 R] /ToUnicode " +
                                               std::to_string(to_unicode) + " 0 R >>");
}

} // namespace pdf
