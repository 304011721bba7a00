// The colour space in which a picture file is drawn.
#pragma once

#include <QString>

namespace mergix {

// The device colour-space code for a JPEG (".jpg", ".jpeg") or TIFF (".tif", ".tiff") file, from its
// header: 2 gray for one component, 0 RGB for three, 1 CMYK for four, 4 for any other count (a TIFF's alpha
// counts). 0 for any other file and for one whose header cannot be read.
int image_color_type(const QString& path);

} // namespace mergix
