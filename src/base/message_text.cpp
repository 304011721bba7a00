#include "base/message_text.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>

namespace mergix {

namespace {

// `word` shortened in its middle to `width`. A path gives up its folders before its file name, which is
// what tells the user which file it is: "/home/…/Rechnungen_20…_Selected.pdf".
QString shortened_word(const QString& word, const QFontMetrics& metrics, int width) {
    const qsizetype slash = word.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0 || slash + 1 == word.size()) {
        return metrics.elidedText(word, Qt::ElideMiddle, width);
    }
    const QString name = word.mid(slash);
    const QString ellipsis(QChar(0x2026));
    const int folder_width = width - metrics.horizontalAdvance(name);
    if (folder_width >= metrics.horizontalAdvance(word.left(1) + ellipsis)) {
        return metrics.elidedText(word.left(slash), Qt::ElideMiddle, folder_width) + name;
    }
    return ellipsis + metrics.elidedText(name, Qt::ElideMiddle, width - metrics.horizontalAdvance(ellipsis));
}

} // namespace

QString names_and_more(const QStringList& names, qsizetype shown, const QString& separator) {
    return names_and_more(names, shown, names.size(), separator);
}

QString names_and_more(const QStringList& names, qsizetype shown, qsizetype total, const QString& separator) {
    const qsizetype named = std::clamp<qsizetype>(shown, 0, std::min(names.size(), total));
    QString text = names.mid(0, named).join(separator);
    if (total > named) {
        text += QStringLiteral(" and %1 more").arg(total - named);
    }
    return text;
}

QString shorten_long_words(const QString& text, const QFont& font, int width) {
    static const QRegularExpression word(QStringLiteral("\\S+"));
    const QFontMetrics metrics(font);
    QString shortened;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& m : word.globalMatch(text)) {
        if (metrics.horizontalAdvance(m.captured()) <= width) {
            continue;
        }
        shortened += QStringView(text).mid(done, m.capturedStart() - done);
        shortened += shortened_word(m.captured(), metrics, width);
        done = m.capturedEnd();
    }
    if (done == 0) {
        return text;
    }
    return shortened.append(QStringView(text).mid(done));
}

QString message_box_text(const QString& text, const QFont& font, const QScreen* screen) {
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // A box wraps its text at half the screen, at most 500 pixels; less its margins and its icon, a word of
    // this width stays whole.
    constexpr int margins = 100;
    const int wrap = screen != nullptr ? std::min(screen->availableGeometry().width() / 2, 500) : 500;
    return shorten_long_words(text, font, std::max(wrap - margins, 100));
}

} // namespace mergix
