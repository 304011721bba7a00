#include "app/system_fonts.h"

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <memory>

namespace mergix {

QStringList system_font_families() {
    QStringList families;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        return families;
    }
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                        FcObjectSetDestroy);
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(config, pattern.get(), objects.get()), FcFontSetDestroy);
    if (fonts != nullptr) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
                families << QString::fromUtf8(reinterpret_cast<const char*>(family));
            }
        }
    }
    FcConfigDestroy(config);
    std::stable_sort(families.begin(), families.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return families;
}

QStringList font_names_from(const QStringList& families) {
    QStringList names;
    for (const QString& family : families) {
        if (!family.isEmpty() && !family.startsWith(QLatin1Char('.')) &&
            !names.contains(family, Qt::CaseInsensitive)) {
            names << family;
        }
    }
    return names;
}

QString default_font_for(const QString& stored, const QStringList& font_names) {
    if (!stored.isEmpty()) {
        return stored;
    }
    for (const char* preferred : {"Helvetica", "Arial", "Courier"}) {
        const QString name = QString::fromLatin1(preferred);
        if (font_names.contains(name, Qt::CaseInsensitive)) {
            return name;
        }
    }
    return font_names.isEmpty() ? QStringLiteral("Helvetica") : font_names.first();
}

} // namespace mergix
