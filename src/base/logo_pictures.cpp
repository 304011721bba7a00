/*
 * Loads each logo from the Qt resources at its first use and keeps it for later calls.
 */
#include "base/logo_pictures.h"

#include <memory>

namespace mergix {

namespace {

const QImage* cached(std::unique_ptr<QImage>& cache, const QString& name) {
    if (!cache) {
        QImage image(QStringLiteral(":/logos/") + name);
        // A failed load leaves cache empty, so the next call tries again. The static pointer owns
        // the picture; callers must not delete it.
        if (image.isNull()) {
            return nullptr;
        }
        cache = std::make_unique<QImage>(std::move(image));
    }
    return cache.get();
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
