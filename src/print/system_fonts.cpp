#include "print/system_fonts.h"

#include "base/text_helpers.h"
#include "pdf/document.h"

namespace mergix {

QStringList system_font_families() {
    QStringList families;
    for (const pdf::SystemFont& font : pdf::system_fonts()) {
        families << QString::fromStdString(font.family);
    }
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
    const char* const preferred[] = {"Helvetica", "Arial", "Courier"};
    for (const char* family : preferred) {
        const QString name = QString::fromLatin1(family);
        if (font_names.contains(name, Qt::CaseInsensitive)) {
            return name;
        }
    }
    // Systems without these families usually have faces made to their metrics (the URW and Liberation
    // fonts); the first such face stands in before an arbitrary first font does.
    for (const char* family : preferred) {
        const QString stand_in = QString::fromStdString(pdf::stand_in_family(family));
        if (!stand_in.isEmpty()) {
            for (const QString& name : font_names) {
                if (same_text(name, stand_in)) {
                    return name;
                }
            }
        }
    }
    return font_names.isEmpty() ? QStringLiteral("Helvetica") : font_names.first();
}

} // namespace mergix
