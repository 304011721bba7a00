// The sentences that tell what a tool's text printed otherwise than asked: a family that is not installed
// and the family set in its place, and the characters a face has no glyph for. Every tool's closing message
// carries them after its own words, as it carries what reading the inputs mended (the job runner adds them).
#pragma once

#include "pdf/types.h"

#include <QString>
#include <vector>

namespace mergix {

// What a stand-in note tells, with no full stop: "Font Frutiger is not installed; its text is set in Nimbus
// Sans", "Font Cantarell has no Italic face; its text is set in Cantarell Regular", "Font DejaVu Sans Bold is
// damaged; its text is set in Nimbus Sans Bold"; empty for a note of missing characters alone.
QString stand_in_words(const pdf::FontNote& note);

// stand_in_words with a full stop for each stand-in, then for each face
// with missing characters "Nimbus Sans has no glyph for "合" (U+5408), "✓" (U+2713); they print as empty
// boxes." (ten characters named at most, then how many more); empty for no notes.
QString font_sentences(const std::vector<pdf::FontNote>& notes);

// `message` with the font sentences after it; `message` alone when there were none.
QString with_font_notes(const QString& message, const std::vector<pdf::FontNote>& notes);

} // namespace mergix
