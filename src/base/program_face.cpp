#include "base/program_face.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>

namespace mergix {

namespace {

// Puts the program's face back whenever something else (a platform theme, a desktop's font setting) sets
// another as the application font.
class face_keeper : public QObject {
public:
    explicit face_keeper(QObject* app) : QObject(app) { app->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::ApplicationFontChange &&
            QGuiApplication::font() != program_face()) {
            QGuiApplication::setFont(program_face());
        }
        return false;
    }
};

} // namespace

QFont program_face() {
    QFont face(QStringLiteral("DejaVu Sans"));
    face.setStyleHint(QFont::SansSerif);
    face.setPixelSize(12);
    // Glyph widths are not rounded to whole pixels as a desktop's full hinting would round them.
    face.setHintingPreference(QFont::PreferVerticalHinting);
    return face;
}

void keep_program_face() {
    QGuiApplication::setFont(program_face());
    static QPointer<face_keeper> keeper; // one for the application, gone with it
    if (keeper.isNull() && QGuiApplication::instance() != nullptr) {
        keeper = new face_keeper(QGuiApplication::instance());
    }
}

} // namespace mergix
