// A failing disk for tests: a folder seen through a FUSE layer of the tests' own (mergix_faulty_fs) that
// fails the reads, writes, fsyncs, closes or renames a test names, mounted in a child process's own mount
// namespace so that nothing of it outlives the child. The files lie in "<folder>.backing" beside it, where
// the test reads them as they really are, past every fault.
//
// Over that layer a second disk can stand: an ext4 file system in an image file on the failing folder, on a
// loop device (in_faulty_ext4), whose writes reach the image only when the kernel writes its cache back, as
// on a USB stick. A write fault on the image then fails the write-back, which only an fsync or syncfs tells;
// the file system is mounted again past the faults to see what the disk kept.
#pragma once

#include "support/exfat_disk.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sched.h>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace mergix_test {

// The exit code of a child that finds no failing disk can be mounted here (not root, or no FUSE).
inline constexpr int no_faulty_disk = 77;

// What a test that needs a failing disk says when it skips.
inline constexpr const char* no_faulty_disk_words =
    "no failing disk can be mounted here: it takes root and /dev/fuse (and a loop device and mkfs.ext4 for "
    "the disk over it)";

// The failing layer's rules, changed while the test runs. Each rule fails one kind of call on the files whose
// last name holds `name` ("*" for every file): "read", "write", "fsync", "flush" (a close), "rename" (of
// either name), "create", "open", "unlink", "mkdir", "readdir". `extra` bounds it: "from=N to=N" the bytes of
// a read or write that fail (those that overlap), "skip=N" the calls that pass first, "errno=N" what it fails
// with (EIO when not given).
class faulty_disk {
public:
    faulty_disk(std::string folder, std::string backing, std::string rules)
        : folder_(std::move(folder)), backing_(std::move(backing)), rules_(std::move(rules)) {}

    // The folder the program works in, through the failing layer.
    const std::string& folder() const { return folder_; }
    // The same files as they lie on the real disk (for an ext4 disk over the layer: empty).
    const std::string& backing() const { return backing_; }

    void fail(const std::string& op, const std::string& name, const std::string& extra = {}) {
        lines_ += op + " " + name + " " + extra + "\n";
        write_rules();
    }

    // Removes every rule: the disk works again.
    void heal() {
        lines_.clear();
        write_rules();
    }

private:
    void write_rules() {
        // A new file each time, so that the layer sees it changed even within its clock's tick.
        const std::string temporary = rules_ + ".new";
        std::ofstream(temporary) << lines_;
        std::rename(temporary.c_str(), rules_.c_str());
    }

    std::string folder_;
    std::string backing_;
    std::string rules_;
    std::string lines_;
};

namespace faulty_detail {

inline dev_t device_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

// Starts the failing layer over `backing` at `folder`; its process, or -1 when it was not mounted in time.
inline pid_t mount_layer(const std::string& backing, const std::string& folder, const std::string& rules) {
    const dev_t before = device_of(folder);
    std::vector<std::string> words{MERGIX_FAULTY_FS, backing, folder, rules};
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, MERGIX_FAULTY_FS, nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    for (int i = 0; i < 1000; ++i) {
        if (device_of(folder) != before) {
            return pid;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

inline void unmount_layer(const std::string& folder, pid_t layer) {
    static_cast<void>(umount2(folder.c_str(), MNT_DETACH));
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(layer, &status, WNOHANG) == layer) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(layer, SIGKILL);
    waitpid(layer, nullptr, 0);
}

// Runs `body` in a child process with a mount namespace of its own; returns its exit code, or -1 when it
// did not end by itself. The child ends without running this process's exit handlers.
inline int in_own_mounts(const std::function<int()>& body) {
    if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) {
        return no_faulty_disk;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            _exit(no_faulty_disk);
        }
        // An exception ends the child here, as a failure: past this, the child would go on as the test
        // itself, and the failing layer it started would outlive it (holding the test's output open, where
        // ctest waits for its end).
        int code = 1;
        try {
            code = body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "exception on the failing disk: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "exception on the failing disk\n");
        }
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace faulty_detail

// Runs `body` in a child process that sees the existing empty folder `folder` through the failing layer, over
// "<folder>.backing" (made here), and returns its exit code: what `body` returned, or no_faulty_disk.
inline int in_faulty_disk(const std::string& folder, const std::function<int(faulty_disk&)>& body) {
    using namespace faulty_detail;
    const std::string backing = folder + ".backing";
    const std::string rules = folder + ".rules";
    ::mkdir(backing.c_str(), 0755);
    std::ofstream{rules};
    return in_own_mounts([&] {
        const pid_t layer = mount_layer(backing, folder, rules);
        if (layer < 0) {
            return no_faulty_disk;
        }
        faulty_disk disk(folder, backing, rules);
        struct Unmount {
            const std::string& folder;
            pid_t layer;
            ~Unmount() { unmount_layer(folder, layer); }
        } const unmount{folder, layer};
        return body(disk);
    });
}

// Runs `body` in a child process that sees a new ext4 file system of `megabytes` at the existing empty folder
// `folder`, whose image lies on the failing layer: a write fault on "disk.img" fails the kernel's write-back
// of what the program wrote. `remount` (to call after the faults are healed) mounts the file system again,
// as a user does after pulling the stick out and putting it back in, and returns whether it could.
struct ext4_disk {
    faulty_disk& layer;
    std::function<bool()> remount;
};

inline int in_faulty_ext4(const std::string& folder, const std::function<int(ext4_disk&)>& body,
                          int megabytes = 32) {
    using namespace faulty_detail;
    const std::string mkfs = exfat_detail::program("mkfs.ext4");
    if (mkfs.empty()) {
        return no_faulty_disk;
    }
    const std::string under = folder + ".layer";
    const std::string backing = folder + ".backing";
    const std::string rules = folder + ".rules";
    ::mkdir(under.c_str(), 0755);
    ::mkdir(backing.c_str(), 0755);
    std::ofstream{rules};
    return in_own_mounts([&] {
        const std::string image = backing + "/disk.img";
        const int made = ::open(image.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (made < 0 || ::ftruncate(made, off_t(megabytes) << 20) != 0) {
            return no_faulty_disk;
        }
        ::close(made);
        if (!exfat_detail::run(mkfs, {"-q", "-F", "-E", "nodiscard", image})) {
            return no_faulty_disk;
        }
        const pid_t layer = mount_layer(backing, under, rules);
        if (layer < 0) {
            return no_faulty_disk;
        }
        std::string device_name;
        const auto attach = [&] {
            const int device = exfat_detail::loop_device(under + "/disk.img", device_name);
            if (device < 0) {
                return false;
            }
            // errors=continue: a failed write-back is told to the program and the disk stays mounted, as
            // a stick whose writes fail does; the journal commits only when asked (an fsync), so that no
            // commit of its own while a test runs aborts it and makes every later call fail instead.
            const bool mounted = mount(device_name.c_str(), folder.c_str(), "ext4", 0,
                                       "errors=continue,data=ordered,commit=300") == 0;
            ::close(device); // the file system holds it now, and it goes with it
            // An empty disk, as the test left it: mkfs's own folder goes.
            static_cast<void>(::rmdir((folder + "/lost+found").c_str()));
            return mounted;
        };
        if (!attach()) {
            unmount_layer(under, layer);
            return no_faulty_disk;
        }
        faulty_disk disk(folder, std::string(), rules);
        ext4_disk ext4{disk, [&] {
                           // What the kernel still caches of the files goes with the mount: the next look
                           // reads what the disk holds.
                           static_cast<void>(umount2(folder.c_str(), MNT_DETACH));
                           std::this_thread::sleep_for(std::chrono::milliseconds(100));
                           return attach();
                       }};
        struct Unmount {
            const std::string& folder;
            const std::string& under;
            pid_t layer;
            ~Unmount() {
                static_cast<void>(umount2(folder.c_str(), MNT_DETACH));
                unmount_layer(under, layer);
            }
        } const unmount{folder, under, layer};
        return body(ext4);
    });
}

// Runs the gtest checks `checks` on a failing disk at `folder`: 0 when they passed there, 1 when one failed
// (its message is printed by the child), or no_faulty_disk.
inline int checked_on_faulty_disk(const std::string& folder,
                                  const std::function<void(faulty_disk&)>& checks) {
    return in_faulty_disk(folder, [&](faulty_disk& disk) {
        checks(disk);
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
}

inline int checked_on_faulty_ext4(const std::string& folder, const std::function<void(ext4_disk&)>& checks) {
    return in_faulty_ext4(folder, [&](ext4_disk& disk) {
        checks(disk);
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
}

// What lies in `folder` and below, hidden entries too: each entry's path in it, with its size and a hash of
// its bytes ("folder" for a folder).
inline std::map<std::string, std::string> disk_entries(const std::string& folder) {
    std::map<std::string, std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        std::string what = "folder";
        if (!e.is_directory()) {
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            what = std::to_string(bytes.str().size()) + " bytes, hash " +
                   std::to_string(std::hash<std::string>{}(bytes.str()));
        }
        found[std::filesystem::relative(e.path(), folder).string()] = what;
    }
    return found;
}

// As a stick pulled while the kernel writes its cache back: what lies on the ext4 disk `disk` at `folder` is
// put on it, `run` runs while every write of the disk fails, and the disk, healed and mounted again, must
// hold just what it held before: every earlier file byte for byte, no temporary. The entries named in
// `left_aside` are not compared (a failed run's log of its problems, which may stay).
inline void expect_kept_through_failed_writes(ext4_disk& disk, const std::string& folder,
                                              const std::function<void()>& run,
                                              const std::set<std::string>& left_aside = {}) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::syncfs(fd), 0);
    ::close(fd);
    const auto compared = [&] {
        auto entries = disk_entries(folder);
        for (const std::string& name : left_aside) {
            entries.erase(name);
        }
        return entries;
    };
    const auto before = compared();
    disk.layer.fail("write", "disk.img");
    run();
    disk.layer.heal();
    ASSERT_TRUE(disk.remount());
    EXPECT_EQ(compared(), before);
}

// Runs `checks` on a new ext4 disk over the failing layer, at a folder of its own under the system's
// temporary folder: 0 when they passed, 1 when one failed, or no_faulty_disk.
inline int checked_on_faulty_stick(const std::function<void(ext4_disk&, const std::string& folder)>& checks) {
    std::string base = std::filesystem::temp_directory_path().string() + "/mergix-stick-XXXXXX";
    if (!::mkdtemp(base.data())) {
        return no_faulty_disk;
    }
    const std::string folder = base + "/stick";
    ::mkdir(folder.c_str(), 0755);
    const int code = checked_on_faulty_ext4(folder, [&](ext4_disk& disk) { checks(disk, folder); });
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
    return code;
}

} // namespace mergix_test
