/*
 * Turns the installed fonts into the names a user can choose from, and picks the name to start
 * with. The raw family list is filtered by font_names_from, and default_font_for searches the
 * result.
 */
#include "app/system_fonts.h"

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
        // The first spelling met is kept: "Arial" followed by "ARIAL" leaves only "Arial".
        if (!family.isEmpty() && !family.startsWith(QLatin1Char('.')) &&
            !names.contains(family, Qt::CaseInsensitive)) {
            names << family;
        }
    }
    return names;
}

// A stored name wins even when font_names does not hold it.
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
