#include "base/data_folder.h"

#include <QDir>
#include <QtGlobal>

namespace mergix {

QString data_folder_path() {
    const QString overridden = qEnvironmentVariable("MERGIX_DATA_DIR");
    if (!overridden.isEmpty()) {
        return QDir::cleanPath(overridden);
    }
#ifdef Q_OS_WIN
    const QString base = qEnvironmentVariable("APPDATA");
#else
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.local/share");
    }
#endif
    return QDir::cleanPath(base + QStringLiteral("/mergix"));
}

QString data_file_path(const QString& name) {
    return data_folder_path() + QLatin1Char('/') + name;
}

QStringList data_file_names() {
    return {QStringLiteral("defaults.txt"), QStringLiteral("pref.txt"), QStringLiteral("spot.txt"),
            QStringLiteral("start_pdfo.pdf"), QStringLiteral("description.txt")};
}

} // namespace mergix
