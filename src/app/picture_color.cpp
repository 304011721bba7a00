/*
 * Picks the colour space for a picture from its file name first and its header second: a name
 * without a JPEG or TIFF ending gives RGB with no read of the file.
 */
#include "app/picture_color.h"

#include "pdf/document.h"

#include <QFileInfo>

namespace mergix {

int image_color_type(const QString& path) {
    const QString extension = QFileInfo(path).suffix().toLower();
    const bool jpeg = extension == QLatin1String("jpg") || extension == QLatin1String("jpeg");
    const bool tiff = extension == QLatin1String("tif") || extension == QLatin1String("tiff");
    if (!jpeg && !tiff) {
        return pdf::device_space::rgb;
    }
    const pdf::Result<pdf::ImageInfo> info = pdf::image_info(path.toStdString());
    if (!info.ok()) {
        return pdf::device_space::rgb;
    }
    // A TIFF of one component with alpha makes 2, which falls to the default.
    const int samples = info.value.components + (tiff && info.value.alpha ? 1 : 0);
    switch (samples) {
    case 1:
        return pdf::device_space::gray;
    case 3:
        return pdf::device_space::rgb;
    case 4:
        return pdf::device_space::cmyk;
    default:
        return 4;
    }
}

} // namespace mergix
