/*
 * Gives the page-list field its key shortcuts and its comma-framed membership text.
 */
#include "base/page_list_text.h"

#include "base/page_list.h"

namespace mergix {

std::optional<QString> page_list_shortcut(const QString& key) {
    const QString k = key.toLower();
    if (k == QStringLiteral("o")) {
        return QStringLiteral("Odd");
    }
    if (k == QStringLiteral("e")) {
        return QStringLiteral("Even");
    }
    if (k == QStringLiteral("r")) {
        return QStringLiteral("Right,Left");
    }
    if (k == QStringLiteral("b")) {
        return QStringLiteral("Bottom,Top");
    }
    return std::nullopt;
}

QString page_list_pages(const QString& text, long long page_count) {
    QString list = text;
    list.remove(QLatin1Char(' '));
    // The blanks go first so that a field of blanks alone also counts as empty and becomes "All".
    const QString expanded = expand_page_list(list.isEmpty() ? QStringLiteral("All") : list, page_count);
    // "Even" in a one-page document expands to nothing and gives a single ",".
    return expanded.isEmpty() ? QStringLiteral(",") : QLatin1Char(',') + expanded + QLatin1Char(',');
}

} // namespace mergix
