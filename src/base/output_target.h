// What stands at the name an output is about to be written to, as far as it keeps the output from being
// written there: a symbolic link, whose file lies elsewhere (or, dangling, would be made where it points),
// a file made read-only, which its owner meant to keep as it is, and a named pipe or a device, which is no
// document at all. Renaming a finished file over the name would pass over each, so every writer asks first.
#pragma once

#include <QString>

namespace mergix {

// Why no output may be written at `path`, in the words that follow "Unable to write <name>: " (no full
// stop): "it is a link to /home/shop/proofs/offer.pdf" when its name is a symbolic link; "the file is
// read-only" when a file is there that no one may write, or that the user may not; "it is a pipe or a
// device, not a file" for a named pipe, a socket or a device node. Empty when it may be
// written (nothing there, a file the user may change, or a folder, which the writer itself refuses). With
// `follow_link`, a link counts as the file it leads to: for the program's own files, which a user may keep
// elsewhere behind a link.
QString output_refusal(const QString& path, bool follow_link = false);

// output_refusal for the entry at `path` that is no symbolic link, whose lstat gave `st_mode`: a writer that
// has just looked at the name asks nothing of it twice.
QString output_refusal_of(const QString& path, unsigned st_mode);

// Gives the new file open as `fd`, which is to replace the file at `path`, that file's owner, group and
// permission bits, as far as the user may (the administrator keeps the owner; anyone keeps a group they
// are in): a file of a shared folder that the group may change stays one the group may change. Nothing
// when no file is at `path`.
void keep_owner(int fd, const QString& path);

} // namespace mergix
