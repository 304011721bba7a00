// Photos All under a limit of the process's memory far below the machine's: in a memory cgroup of its own
// where the test may make one (cgroup v2 at /sys/fs/cgroup, as root), else under an address-space limit,
// the run decodes one photo at a time and saves every print, where photos decoded at once by the machine's
// memory had the kernel end it or left prints unsaved for want of memory.
#include "photos/photo_crop.h"
#include "photos/photo_file.h"
#include "photos/photo_jobs.h"
#include "print/job_runner.h"
#include "support/qt_print.h"
#include "support/test_scopes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mergix::photos;

namespace {

// A new memory cgroup v2 that holds at most `bytes`, made where this process may make one; empty
// elsewhere (no cgroup v2 at /sys/fs/cgroup, no memory controller, no right to make one).
std::string new_memory_cgroup(std::uint64_t bytes) {
    const std::string root = "/sys/fs/cgroup";
    std::string controllers;
    std::getline(std::ifstream(root + "/cgroup.controllers"), controllers);
    if (("  " + controllers + " ").find(" memory ") == std::string::npos) {
        return {};
    }
    const std::string folder = root + "/mergix-test-" + std::to_string(getpid());
    if (mkdir(folder.c_str(), 0755) != 0) {
        return {};
    }
    std::ofstream(root + "/cgroup.subtree_control") << "+memory";
    std::ofstream(folder + "/memory.swap.max") << "0";
    std::ofstream max(folder + "/memory.max");
    max << bytes;
    max.close();
    std::uint64_t set = 0;
    if (!max || !(std::ifstream(folder + "/memory.max") >> set) || set > bytes) {
        rmdir(folder.c_str());
        return {};
    }
    return folder;
}

// Runs `body` in a child process inside the cgroup `folder` and returns its exit code: what `body` returned,
// -1 when it died (the kernel ends a process its cgroup has no memory for).
int in_child_in_cgroup(const std::string& folder, const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        std::ofstream procs(folder + "/cgroup.procs");
        procs << getpid();
        procs.close();
        const int code = procs ? body() : 77;
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    const int code = waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    rmdir(folder.c_str());
    return code;
}

TEST(PhotoSave, AllUnderAMemoryLimitSavesEveryPrintOnePhotoAtATime) {
    QTemporaryDir dir;
    // 5000 x 4000 pixels: 80 MB decoded, some 180 MB as an All run counts it with its print; two fit in a
    // quarter of the machine's memory, not in a quarter of the limit.
    QImage picture(5000, 4000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            line[x] = qRgb(x % 256, y % 256, (x ^ y) % 256);
        }
    }
    QStringList photos{dir.filePath("a.png")};
    ASSERT_TRUE(write_photo(photos.back(), picture, photo_format::png, 300).ok());
    for (const char* name : {"b.png", "c.png", "d.png"}) {
        photos << dir.filePath(name);
        ASSERT_TRUE(QFile::copy(photos.first(), photos.back()));
    }
    save_settings s;
    s.destination = dir.filePath("prints");
    s.width_mm = 100;
    s.height_mm = 150;
    s.crop.card = card_size(100, 150).value();
    s.crop.print_width = 100;
    s.crop.print_height = 150;
    const auto body = [&] {
        // Four cores at the most: Qt's scaling threads, one a core, each take 40 MB of the address space
        // (their stack, their heap's first reservation), which the limit must hold beside the photos.
        cpu_set_t cores;
        CPU_ZERO(&cores);
        sched_getaffinity(0, sizeof cores, &cores);
        for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &cores) && ++kept > 4) {
                CPU_CLR(cpu, &cores);
            }
        }
        sched_setaffinity(0, sizeof cores, &cores);
        const mergix::job_result r = mergix::run_job(save_all_job(s, photos));
        if (!r.ok || r.message != "Job completed.") {
            std::fprintf(stderr, "%s\n", qPrintable(r.message));
            return 1;
        }
        return 0;
    };
    constexpr std::uint64_t limit = std::uint64_t{400} << 20;
    const std::string cgroup = new_memory_cgroup(limit);
    const char* under = cgroup.empty() ? "an address-space limit of 400 MB" : "a memory cgroup of 400 MB";
    std::printf("Photos All under %s.\n", under);
    SCOPED_TRACE(under);
    const int code = cgroup.empty() ? mergix_test::in_child_with_memory_limit(limit, body)
                                    : in_child_in_cgroup(cgroup, body);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(QDir(s.destination).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"a.png", "b.png", "c.png", "d.png"}));
}

} // namespace
