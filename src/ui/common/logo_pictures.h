// The application's small logo pictures, opened once and shared.
//
// logo_aster_picture: "OrvaneMergixAsterSmall.png" (also shown by the uninstaller); logo_picture:
// "OrvaneMergixSmall.png". The files are looked for in the program's folder and in its "resources"
// sub-folder. Each accessor returns the same picture on every call once a file has been read, or nullptr
// (and looks again at the next call) while none can be.
#pragma once

#include <QImage>

namespace mergix {

const QImage* logo_aster_picture();
const QImage* logo_picture();

} // namespace mergix
