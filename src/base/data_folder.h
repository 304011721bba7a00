// Where the program keeps its files (defaults.txt, pref.txt, spot.txt, start_pdfo.pdf, description.txt, and
// defaults_not_saved.txt while a session's end has dropped the DEFAULTS window's changes unseen).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace mergix {

// The data folder, always a whole path: $MERGIX_DATA_DIR when set (a relative name taken from the current
// folder); otherwise the sub-folder "mergix" of the user's application-data folder ($XDG_DATA_HOME, else
// ~/.local/share; %APPDATA% on Windows). The uninstaller computes the same path.
QString data_folder_path();

// Why the data folder cannot be used, empty when it can: a MERGIX_DATA_DIR whose bytes are not UTF-8
// names a folder that no text of the program can name back, so neither the program nor the uninstaller
// takes another folder in its place.
QString data_folder_fault();

// A file of the data folder by name ("defaults.txt").
QString data_file_path(const QString& name);

// Every file the program writes into the data folder, in the order the uninstaller removes them. A file the
// program starts to keep there belongs in this list.
QStringList data_file_names();

// The blank one-page A4 PDF (334 bytes) that start-up writes into the data folder as start_pdfo.pdf when it
// is missing; the uninstaller knows the program's file by these bytes.
QByteArray start_pdf_bytes();

} // namespace mergix
