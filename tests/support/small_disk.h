// A small file system for tests of a full disk: a tmpfs of a given size, mounted in a child process's own
// mount namespace so that nothing of it outlives the child.
#pragma once

#include <cstdio>
#include <fstream>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mergix_test {

// The exit code of a child that finds no small file system can be mounted here.
inline constexpr int no_small_disk = 77;

// Runs `body` in a child process that sees a file system of `size` ("128k") at the existing folder
// `folder`, and returns its exit code: what `body` returned, or no_small_disk. The child ends without
// running this process's exit handlers.
inline int in_small_file_system(const std::string& folder, const char* size,
                                const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0) {
            const uid_t uid = getuid();
            const gid_t gid = getgid();
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
                _exit(no_small_disk);
            }
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) != 0) {
            _exit(no_small_disk);
        }
        const int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace mergix_test
