/*
 * Builds the sentences that tell a user which fonts were replaced and which characters had no
 * glyph. Each note passes through stand_in_words for the replacement and is then checked for
 * missing characters, so it can add no sentence, one or two. The joined text is put after a
 * message only if there is any.
 */
#include "print/font_note.h"

#include "print/repair_note.h"

#include <QStringList>

namespace mergix {

namespace {

// Caps the characters spelled out for each note; the rest are only counted.
constexpr qsizetype most_named = 10;

// The code is padded to at least four hex digits and may be longer: 0xE9 gives U+00E9, 0x1F600
// gives U+1F600. Only the digits are upper-cased, not the character.
QString named_character(char32_t c) {
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(QString::fromUcs4(&c, 1),
             QStringLiteral("%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper());
}

} // namespace

// Returns a clause without its full stop, or an empty string if no other font stepped in. The
// names go into one arg call together, so a "%1" inside a font name is not filled in by a later
// one.
QString stand_in_words(const pdf::FontNote& note) {
    const QString family = QString::fromStdString(note.family);
    const QString style = QString::fromStdString(note.style);
    const QString used = QString::fromStdString(note.used);
    const QString face = used + QLatin1Char(' ') + QString::fromStdString(note.used_style);
    switch (note.stand_in) {
    case pdf::StandIn::none:
        return {};
    case pdf::StandIn::not_installed:
        return QStringLiteral("Font %1 is not installed; its text is set in %2").arg(family, used);
    case pdf::StandIn::no_such_style:
        return QStringLiteral("Font %1 has no %2 face; its text is set in %3").arg(family, style, face);
    case pdf::StandIn::damaged:
        return QStringLiteral("Font %1 %2 is damaged; its text is set in %3").arg(family, style, face);
    case pdf::StandIn::unsupported:
        return QStringLiteral("Font %1 %2 has outlines a PDF cannot carry; its text is set in %3")
            .arg(family, style, face);
    }
    return {};
}

QString font_sentences(const std::vector<pdf::FontNote>& notes) {
    QStringList sentences;
    for (const pdf::FontNote& n : notes) {
        const QString used = QString::fromStdString(n.used);
        if (const QString words = stand_in_words(n); !words.isEmpty()) {
            sentences << words + QLatin1Char('.');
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
        // Cannot go below zero, since the loop names at most one entry per missing character. With
        // 13 missing, 10 are named and " and 3 more" follows.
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
