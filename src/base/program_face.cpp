#include "base/program_face.h"

namespace mergix {

QFont program_face() {
    QFont face(QStringLiteral("DejaVu Sans"));
    face.setStyleHint(QFont::SansSerif);
    face.setPixelSize(12);
    // Glyph widths are not rounded to whole pixels as a desktop's full hinting would round them.
    face.setHintingPreference(QFont::PreferVerticalHinting);
    return face;
}

} // namespace mergix
