// Where the program keeps its files (defaults.txt, pref.txt, spot.txt, start_pdfo.pdf, description.txt).
#pragma once

#include <QString>
#include <QStringList>

namespace mergix {

// The data folder: $MERGIX_DATA_DIR when set; otherwise the sub-folder "mergix" of the user's
// application-data folder ($XDG_DATA_HOME, else ~/.local/share; %APPDATA% on Windows).
// The uninstaller computes the same path.
QString data_folder_path();

// A file of the data folder by name ("defaults.txt").
QString data_file_path(const QString& name);

// Every file the program writes into the data folder, in the order the uninstaller removes them. A file the
// program starts to keep there belongs in this list.
QStringList data_file_names();

} // namespace mergix
