/*
 * Opens one entry of a folder through the folder's own descriptor and judges it by the descriptor
 * this yields, so that the check and a later read concern the same file. The name is tested first,
 * then the folder is opened, then the known file is tried for reuse, and only after that is the
 * entry itself opened and stamped. Both ways to succeed pass the hook before returning.
 */
#include "pdf/folder_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pdf {

namespace {

std::function<void(const std::string&)>& checked_hook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// The folder open as `dir` and its entry `name` as it is there, a link as the link.
FileStamp entry_stamp(int dir, const std::string& name) {
    struct stat st {};
    return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? file_stamp(st) : FileStamp{};
}

} // namespace

class FolderFile::Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    // A copy would make two destructors close one number, which by then may belong to another
    // file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    const int fd;
};

int FolderFile::descriptor() const {
    return fd_ ? fd_->fd : -1;
}

Result<FolderFile> FolderFile::open(const std::string& folder, const std::string& name,
                                    const FolderFile& known) {
    FolderFile file;
    // Set before any check, so that a refusal can name the file: "a" and "a/" with "b" both give
    // "a/b".
    file.path_ = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
    auto refused = [&file](Code code, const std::string& why) {
        Status status{code, why.empty() ? file.path_ : file.path_ + ": " + why};
        return Result<FolderFile>(std::move(status), std::move(file));
    };
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return refused(Code::invalid_argument, {});
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0)
        return refused(Code::file_not_found, {});
    // An entry that has gone stamps with size -1 and cannot equal the stamp of an open file, so it
    // falls through to openat, which tells the error.
    if (known.is_open() && known.path_ == file.path_ && entry_stamp(dir.fd, name) == known.stamp_) {
        if (checked_hook())
            checked_hook()(known.path_);
        return known;
    }
    // Not blocking, so that a named pipe or a device at the name cannot hold the open up.
    const int fd = ::openat(dir.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Kept at once, since later library calls may overwrite errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return refused(Code::file_not_found, {});
        if (error == ELOOP)
            return refused(Code::file_not_found, "it is a link, which is not followed");
        return refused(Code::read_failed, std::strerror(error));
    }
    // Owned from here on, so that a refusal below closes it; file.fd_ is set only after the check,
    // which leaves a refused file not open.
    auto opened = std::make_shared<const Descriptor>(fd);
    const FileStamp stamp = descriptor_stamp(fd);
    if (!stamp.regular())
        return refused(Code::file_not_found, "it is not a regular file");
    file.fd_ = std::move(opened);
    file.stamp_ = stamp;
    if (checked_hook())
        checked_hook()(file.path_);
    return file;
}

void on_folder_file_checked(std::function<void(const std::string& path)> hook) {
    checked_hook() = std::move(hook);
}

} // namespace pdf
