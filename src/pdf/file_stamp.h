// Whether a file is still the one that was read: what every reader that may come back to a file (an import
// file, a picture, the viewer's open file, a run's log) keeps of it and compares.
#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

namespace pdf {

// A file as one stat of it gives it: its size and time of change, what tells that another program cut it
// short or wrote it anew since; and its device, inode and time of status change, what tells that it was
// replaced by another file, even one of its size whose time of change was set to the old one's (a copy that
// keeps times, a restore, a rename over it), which no program can set back; and its kind (a regular file, a
// folder, a link). Times to the nanosecond. A file that cannot be looked at has size -1 and nothing else.
// Ordered, so that it may key a map.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modified_ns = 0;
    std::int64_t status_changed_ns = 0;
    std::uint32_t type = 0; // S_IFMT of its mode

    bool exists() const { return size >= 0; }
    bool regular() const { return exists() && type == S_IFREG; }
    auto operator<=>(const FileStamp&) const = default;
};

// What one stat gave.
FileStamp file_stamp(const struct stat& st);
// The file `path` names, following links.
FileStamp file_stamp(const std::string& path);
// What `path` names itself: a link is stamped as the link, not as what it leads to.
FileStamp link_stamp(const std::string& path);
// The file open as `fd`.
FileStamp descriptor_stamp(int fd);

} // namespace pdf
