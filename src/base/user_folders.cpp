/*
 * Finds the Desktop folder, checking that it exists because the platform may name a missing one.
 */
#include "base/user_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace mergix {

QString desktop_folder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return !desktop.isEmpty() && QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

} // namespace mergix
