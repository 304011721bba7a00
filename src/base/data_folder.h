// Where the program keeps its files (defaults.txt, pref.txt, spot.txt, start_pdfo.pdf).
#pragma once

#include <QString>

namespace mergix {

// The data folder: $MERGIX_DATA_DIR when set; otherwise the sub-folder "mergix" of the user's
// application-data folder ($XDG_DATA_HOME, else ~/.local/share; %APPDATA% on Windows).
// The uninstaller computes the same path.
QString data_folder_path();

// A file of the data folder by name ("defaults.txt").
QString data_file_path(const QString& name);

} // namespace mergix
