// The face every window of the program is drawn in.
//
// The windows are built at a fixed size with every control at a fixed place, and a control's height, a tab
// bar's and a column's width follow the face they are drawn in. The desktop's face (Noto Sans, Cantarell, a
// size of the user's choice, its own hinting) would move them, so every program of mergix sets this face,
// which it brings with it (fonts-dejavu-core), at a size in pixels that no desktop setting changes, as its
// application font right after the Qt application is made (keep_program_face). A platform theme that sets
// its own font as the application font once the program runs (qt6ct does, at 11 or 16 points) would cut the
// captions of every window: the program's face is put back each time.
#pragma once

#include <QFont>

namespace mergix {

QFont program_face();

// Sets program_face() as the application font of the Qt application there is, and sets it again each time
// another is set in its place.
void keep_program_face();

} // namespace mergix
