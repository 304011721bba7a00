#include "print/font_note.h"

#include "print/repair_note.h"

#include <QStringList>

namespace mergix {

namespace {

constexpr qsizetype most_named = 10;

QString named_character(char32_t c) {
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(QString::fromUcs4(&c, 1),
             QStringLiteral("%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper());
}

} // namespace

QString font_sentences(const std::vector<pdf::FontNote>& notes) {
    QStringList sentences;
    for (const pdf::FontNote& n : notes) {
        const QString used = QString::fromStdString(n.used);
        if (n.family != n.used) {
            sentences << QStringLiteral("Font %1 is not installed; its text is set in %2.")
                             .arg(QString::fromStdString(n.family), used);
        }
        if (n.missing.empty()) {
            continue;
        }
        QStringList named;
        for (const char32_t c : n.missing) {
            if (named.size() == most_named) {
                break;
            }
            named << named_character(c);
        }
        const qsizetype more = static_cast<qsizetype>(n.missing.size()) - named.size();
        QString list = named.join(QStringLiteral(", "));
        if (more > 0) {
            list += QStringLiteral(" and %1 more").arg(more);
        }
        sentences << QStringLiteral("%1 has no glyph for %2; %3 as empty boxes.")
                         .arg(used, list,
                              n.missing.size() == 1 ? QStringLiteral("it prints")
                                                    : QStringLiteral("they print"));
    }
    return sentences.join(QLatin1Char(' '));
}

QString with_font_notes(const QString& message, const std::vector<pdf::FontNote>& notes) {
    const QString sentences = font_sentences(notes);
    return sentences.isEmpty() ? message : followed_by(message, sentences);
}

} // namespace mergix
