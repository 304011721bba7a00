// A file named inside a folder, opened once for every look at it: whether it is inside the folder, whether
// it is a regular file and what it holds are all of the one descriptor, so that another user who puts a
// link or another file at its name between the look and the read changes nothing of what is read.
#pragma once

#include "pdf/file_stamp.h"
#include "pdf/status.h"

#include <functional>
#include <memory>
#include <string>

namespace pdf {

// Copies share the one open file, which is closed when the last of them goes.
class FolderFile {
public:
    // Opens `name`, one name without a folder part, inside `folder` for reading: from the folder's own
    // descriptor, so that it is that folder's entry, and without following a link at the name. `known`, an
    // open file of the same folder and name, is given back as it is, without a new open, while the
    // folder's entry at the name is still that file (looked at without following a link: its device,
    // inode, size and times), so that a file placed on every card is opened once.
    //
    // Errors: invalid_argument for a name with a folder part (or "." and ".."), file_not_found for a folder
    // or a name that is not there, for a link ("<path>: it is a link, which is not followed") and for
    // anything but a regular file ("<path>: it is not a regular file": a named pipe or a device is never
    // waited on); read_failed ("<path>: <the system's reason>") for a file that is there but cannot be
    // opened. A refused file is given back with its path alone, not open.
    static Result<FolderFile> open(const std::string& folder, const std::string& name,
                                   const FolderFile& known = {});

    bool is_open() const { return fd_ != nullptr; }
    // The folder's path and the name, for messages; what is read is the descriptor's file.
    const std::string& path() const { return path_; }
    // -1 when not open.
    int descriptor() const;
    // As the descriptor gave it when it was opened.
    const FileStamp& stamp() const { return stamp_; }

private:
    class Descriptor;

    std::string path_;
    std::shared_ptr<const Descriptor> fd_;
    FileStamp stamp_;
};

// For tests: `hook` is called by FolderFile::open with the file's path once the file has been checked and
// before anything reads it (an empty function: nothing).
void on_folder_file_checked(std::function<void(const std::string& path)> hook);

} // namespace pdf
