/*
 * Turns what stat, lstat or fstat reports into one comparable value through a single shared
 * conversion, and gives the default stamp, whose size is -1, when the call fails.
 */
#include "pdf/file_stamp.h"

namespace pdf {

FileStamp file_stamp(const struct stat& st) {
    constexpr std::int64_t ns = 1'000'000'000;
    return {static_cast<std::uint64_t>(st.st_dev),
            static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * ns + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_ctim.tv_sec) * ns + st.st_ctim.tv_nsec,
            static_cast<std::uint32_t>(st.st_mode & S_IFMT)};
}

FileStamp file_stamp(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? file_stamp(st) : FileStamp{};
}

FileStamp link_stamp(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? file_stamp(st) : FileStamp{};
}

FileStamp descriptor_stamp(int fd) {
    struct stat st {};
    // A negative descriptor is turned away before fstat, so the -1 of a FolderFile that is not
    // open gives the default stamp.
    return fd >= 0 && ::fstat(fd, &st) == 0 ? file_stamp(st) : FileStamp{};
}

} // namespace pdf
