// Putting what was written on the disk, as a file put in place must be before the program calls it done.
//
// A write only reaches the kernel's cache: a disk whose write-back fails (a USB stick pulled, a failing
// device, a power cut) tells it only at an fsync, or at the close of a file on a share. A file is synced
// before it is renamed over its final name, and the folder's entry for it after; many files of one folder
// are synced together. (The engine, below this layer, syncs the PDFs it puts in place itself.)
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace mergix {

// Whether `error`, of an fsync of a folder or a file system, only says the file system keeps nothing of its
// own to sync (some shares and FUSE disks): what it was given lasts as it was made.
inline bool nothing_to_sync(int error) {
    return error == EINVAL || error == ENOTSUP || error == ENOSYS;
}

// Syncs the entries of the folder open as `fd`: 0, or the errno of the failed fsync.
inline int sync_folder(int fd) {
    return ::fsync(fd) == 0 || nothing_to_sync(errno) ? 0 : errno;
}

// Syncs the entries of the folder `folder` ("" for the current one).
inline int sync_folder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const int error = sync_folder(fd);
    ::close(fd);
    return error;
}

// Syncs the whole file system of the folder open as `fd` (syncfs), for many files at once whose every fsync
// would cost a journal commit of its own: 0, or the errno of a write-back that failed there since `fd` was
// opened.
inline int sync_file_system(int fd) {
    return ::syncfs(fd) == 0 || nothing_to_sync(errno) ? 0 : errno;
}

} // namespace mergix
