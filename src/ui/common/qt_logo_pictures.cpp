/*
 * Loads two logo images from disk on first use and keeps each in its accessor's own static, which
 * owns it, so callers must not delete the returned pointer.
 */
#include "ui/common/logo_pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <memory>

namespace mergix {

namespace {

const QImage* cached(std::unique_ptr<QImage>& cache, const QString& name) {
    if (cache) {
        return cache.get();
    }
    const QString dir = QCoreApplication::applicationDirPath();
    // The program's own folder comes before its resources folder. A failure is not remembered: the
    // next call tries the disk again.
    for (const QString& path : {dir + QLatin1Char('/') + name, dir + QStringLiteral("/resources/") + name}) {
        QImage image(path);
        if (!image.isNull()) {
            cache = std::make_unique<QImage>(std::move(image));
            return cache.get();
        }
    }
    return nullptr;
}

} // namespace

const QImage* logo_aster_picture() {
    static std::unique_ptr<QImage> cache;
    return cached(cache, QStringLiteral("OrvaneMergixAsterSmall.png"));
}

const QImage* logo_picture() {
    static std::unique_ptr<QImage> cache;
    return cached(cache, QStringLiteral("OrvaneMergixSmall.png"));
}

} // namespace mergix
