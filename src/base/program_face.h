// The face every window of the program is drawn in.
//
// The windows are built at a fixed size with every control at a fixed place, and a control's height, a tab
// bar's and a column's width follow the face they are drawn in. The desktop's face (Noto Sans, Cantarell, a
// size of the user's choice, its own hinting) would move them, so every program of mergix sets this face,
// which it brings with it (fonts-dejavu-core), at a size in pixels that no desktop setting changes, as its
// application font right after the Qt application is made.
#pragma once

#include <QFont>

namespace mergix {

QFont program_face();

} // namespace mergix
