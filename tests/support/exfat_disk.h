// A case-insensitive disk for tests: an exFAT file system, as on a USB stick, in an image file of the test's
// own, mounted through FUSE (exfat-fuse) on a loop device in a child process's own mount namespace, so that
// nothing of it outlives the child. It takes "IN.PDF" for "in.pdf", gives each spelling an inode number of
// its own, counts a name's length in UTF-16 units and refuses ":" "?" "*" '"' in names.
#pragma once

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/loop.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace mergix_test {

// The exit code of a child that finds no exFAT disk can be mounted here (not root, no FUSE, no loop
// device, or exfat-fuse and exfatprogs missing).
inline constexpr int no_exfat_disk = 77;

namespace exfat_detail {

inline std::string program(const char* name) {
    for (const char* folder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
        const std::string path = std::string(folder) + name;
        if (::access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return {};
}

// Runs `path` with `args` and waits for it; true when it ends with 0.
inline bool run(const std::string& path, std::initializer_list<std::string> args) {
    std::vector<std::string> words{path};
    words.insert(words.end(), args);
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A free loop device bound to `image`, which goes when the last one holding it closes it; -1 when none.
inline int loop_device(const std::string& image, std::string& name) {
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int file = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    int device = -1;
    for (int attempt = 0; control >= 0 && file >= 0 && device < 0 && attempt < 20; ++attempt) {
        const int n = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (n < 0) {
            break;
        }
        name = "/dev/loop" + std::to_string(n);
        device = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
        if (device >= 0 && ::ioctl(device, LOOP_SET_FD, file) != 0) {
            ::close(device); // taken by another meanwhile
            device = -1;
            continue;
        }
        loop_info64 info{};
        info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (device >= 0) {
            static_cast<void>(::ioctl(device, LOOP_SET_STATUS64, &info));
        }
    }
    if (file >= 0) {
        ::close(file);
    }
    if (control >= 0) {
        ::close(control);
    }
    return device;
}

} // namespace exfat_detail

// Runs `body` in a child process that sees a new, empty exFAT file system of `megabytes` at the existing
// empty folder `folder` (its image lies beside it as "<folder>.img"), and returns its exit code: what
// `body` returned, or no_exfat_disk. The child ends without running this process's exit handlers.
inline int in_exfat_file_system(const std::string& folder, const std::function<int()>& body,
                                int megabytes = 16) {
    using namespace exfat_detail;
    const std::string mkfs = program("mkfs.exfat");
    const std::string mount_exfat = program("mount.exfat-fuse");
    if (::geteuid() != 0 || mkfs.empty() || mount_exfat.empty() || ::access("/dev/fuse", R_OK | W_OK) != 0) {
        return no_exfat_disk;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const std::string image = folder + ".img";
        const int made = ::open(image.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (made < 0 || ::ftruncate(made, off_t(megabytes) << 20) != 0) {
            _exit(no_exfat_disk);
        }
        ::close(made);
        std::string device_name;
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            !run(mkfs, {image})) {
            _exit(no_exfat_disk);
        }
        const int device = loop_device(image, device_name);
        if (device < 0 || !run(mount_exfat, {device_name, folder})) {
            _exit(no_exfat_disk);
        }
        ::close(device); // the file system holds it now, and it goes with it
        const int code = body();
        std::fflush(nullptr);
        static_cast<void>(umount2(folder.c_str(), 0));
        ::unlink(image.c_str());
        _exit(code);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Runs the gtest checks `checks` on a new exFAT disk at `folder`: 0 when they passed there, 1 when one
// failed (its message is printed by the child), or no_exfat_disk.
inline int checked_on_exfat(const std::string& folder, const std::function<void()>& checks) {
    return in_exfat_file_system(folder, [&] {
        checks();
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
}

// What a test that needs an exFAT disk says when it skips.
inline constexpr const char* no_exfat_words =
    "no exFAT disk can be mounted here: it takes root, /dev/fuse, a loop device, exfat-fuse and exfatprogs";

} // namespace mergix_test
