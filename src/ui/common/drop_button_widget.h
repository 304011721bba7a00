// A push button that takes files dropped on it (the tools' drop targets).
//
// While files are dragged over it the caption turns green when `accepts` says the files fit and red when
// they do not; a drop hands the local files to `dropped` (also files that do not fit: the window says why
// it refuses them). Without `accepts` every drag shows green.
#pragma once

#include <QPushButton>
#include <QStringList>
#include <functional>

class QMimeData;

namespace mergix {

class drop_button : public QPushButton {
    Q_OBJECT
public:
    explicit drop_button(const QString& caption = {}, QWidget* parent = nullptr);

    std::function<bool(const QStringList& files)> accepts;
    std::function<void(const QStringList& files)> dropped;

    // The local files of a drag or drop.
    static QStringList local_files(const QMimeData* mime);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace mergix
