// The application's small logo pictures, opened once and shared.
//
// logo_aster_picture: "OrvaneMergixAsterSmall.png" (also shown by the uninstaller); logo_picture:
// "OrvaneMergixSmall.png". Both are pictures of this program (resources/, drawn by
// resources/draw_logos.py), delivered with it as Qt resources under ":/logos/". Each accessor returns the
// same picture on every call once it has been read, or nullptr (and looks again at the next call) while it
// cannot be.
#pragma once

#include <QImage>

namespace mergix {

const QImage* logo_aster_picture();
const QImage* logo_picture();

} // namespace mergix
