/*
 * Turns drag events into a caption colour, set through the style sheet, and a call to the window's
 * handler.
 */
#include "ui/common/drop_button_widget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace mergix {

drop_button::drop_button(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setAcceptDrops(true);
}

QStringList drop_button::local_files(const QMimeData* mime) {
    QStringList files;
    if (!mime) {
        return files;
    }
    for (const QUrl& url : mime->urls()) {
        // Web links and other URLs that are not files are left out, so the list can be empty.
        if (url.isLocalFile()) {
            files << url.toLocalFile();
        }
    }
    return files;
}

void drop_button::dragEnterEvent(QDragEnterEvent* event) {
    const QStringList files = local_files(event->mimeData());
    if (!files.isEmpty()) {
        setStyleSheet(!accepts || accepts(files) ? QStringLiteral("color: rgb(0, 255, 0);")
                                                 : QStringLiteral("color: rgb(255, 0, 0);"));
    }
    event->acceptProposedAction();
}

void drop_button::dragLeaveEvent(QDragLeaveEvent* event) {
    setStyleSheet(QString());
    event->accept();
}

void drop_button::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    // A drop ends the drag without a leave event, so the colour has to be cleared here too.
    setStyleSheet(QString());
    if (dropped) {
        dropped(local_files(event->mimeData()));
    }
}

} // namespace mergix
