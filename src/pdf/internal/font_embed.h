// Embedding a face in the output: a subset of the glyphs a document used, written once at the document's end.
//
// The subset keeps the original glyph ids, so the two-byte codes on the pages (Identity-H) stay glyph ids.
// TrueType outlines go in as a CIDFontType2 with FontFile2 and CIDToGIDMap Identity, CFF outlines as a
// CIDFontType0 with a FontFile3 CFF program. The Type0 font carries a ToUnicode map, so text copies out,
// and a /W array of the exact advances, so viewers advance as the engine measures.
#pragma once

#include "pdf/internal/font_face.h"
#include "pdf/internal/object_sink.h"

#include <string>

namespace pdf {

// The subset font program of the used glyphs (plus .notdef; every glyph for a face whose licence forbids
// subsetting): a TrueType file (a variable font's fixed at its instance), or the bare CFF table for CFF
// faces. font_damaged, naming the face, when the subsetter cannot read it.
Result<std::string> subset_font_program(const FontFace& face);

// The six capital letters that mark a subset's name, derived from the face and its used glyphs.
std::string subset_tag(const FontFace& face);

// Writes the Type0 font of `face` with its used glyphs as object `type0_number` (already reserved and
// referred to by the pages), with its descendant font, descriptor, font program and ToUnicode map.
Status embed_font(const FontFace& face, ObjectSink& sink, int type0_number);

} // namespace pdf
