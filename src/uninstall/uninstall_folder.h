// Removing the program's data folder: the files the program writes there, then the folder itself.
//
// A folder that is plainly not the program's own (the root folder, a home folder or one holding one, a
// folder of another user, a link) is refused before anything is removed. In the program's folder only the
// files it can tell the program wrote are removed: regular files of data_file_names(), the user's own, in
// the form the program writes each. Anything else (a user's file, whatever its name, a sub-folder, a
// symbolic link) is left where it is, and then the folder stays too. Each removal is checked, and the
// message names what was removed and what is left and why; " Uninstalled." only when the folder is gone.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace mergix {

// Removes the file at `path`; false with `error` set when it cannot.
using file_remover = std::function<bool(const QString& path, QString& error)>;

struct uninstall_report {
    enum class outcome { not_found, uninstalled, incomplete };
    outcome result = outcome::not_found;
    QStringList removed; // the program's files removed
    QStringList failed;  // the program's files that could not be removed, each with the reason
    QStringList left;    // entries the program did not write, left in place
    QString message;     // what the user is told
};

// Uninstalls the data folder `folder` of `product`. `remove` removes one file (QFile::remove when empty).
uninstall_report uninstall_data_folder(const QString& folder, const QString& product,
                                       const file_remover& remove = {});

} // namespace mergix
