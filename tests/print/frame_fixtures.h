// Fixtures of the tool frame's tests: PDFs made by the engine or re-written by qpdf, a look at what a
// folder holds (hidden temporary files included), and a job killed midway in a process of its own.
#pragma once

#include "pdf/document.h"
#include "print/job_runner.h"
#include "support/test_paths.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace frame_test {

// An empty folder of the current test under build/test-output.
inline std::string fresh_folder(const std::string& name) {
    const std::filesystem::path folder = mergix_test::output_path(name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

// A PDF of `pages` A4 pages, each with a small black square, written by the engine.
inline void make_pdf(const std::string& path, int pages) {
    pdf::Document doc;
    ASSERT_TRUE(doc.create_new_pdf(path).ok());
    for (int i = 0; i < pages; ++i) {
        ASSERT_TRUE(doc.append_page().ok());
        ASSERT_TRUE(doc.rectangle(72, 72, 20 + i, 20, pdf::fill_mode::fill).ok());
    }
    ASSERT_TRUE(doc.close_file().ok());
}

// `in` written again with 256-bit AES encryption and the user password `user`; with an empty one the file
// opens without a password.
inline void make_encrypted(const std::string& in, const std::string& out, const std::string& user) {
    QPDF q;
    q.processFile(in.c_str());
    QPDFWriter w(q, out.c_str());
    w.setR6EncryptionParameters(user.c_str(), "owner", true, true, true, true, true, true, qpdf_r3p_full,
                                true);
    w.write();
}

// The page count qpdf reads in `path`.
inline int page_count(const std::string& path) {
    QPDF q;
    q.processFile(path.c_str());
    return static_cast<int>(q.getAllPages().size());
}

inline void write_text_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names in `folder`, hidden ones included, sorted.
inline std::vector<std::string> listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `j` in a child process, every question answered Yes, and kills it (SIGKILL) where the job reports
// its progress for the `reports`-th time, as a job dies midway when the machine or the user ends it. True
// when the child got there and was killed. The child is forked from this process: run it before anything
// here has started the engine's threads.
inline bool kill_midway(const mergix::job& j, int reports) {
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        int seen = 0;
        mergix::job_handlers handlers;
        handlers.ask_yes_no = [](const QString&) { return true; };
        handlers.progress = [&seen, reports, fd = fds[1]](const mergix::job_progress&) {
            if (++seen == reports) {
                static_cast<void>(write(fd, "k", 1));
                for (;;) {
                    pause();
                }
            }
        };
        static_cast<void>(mergix::run_job(j, handlers));
        _exit(0);
    }
    close(fds[1]);
    char got = 0;
    const bool reached = child > 0 && read(fds[0], &got, 1) == 1;
    close(fds[0]);
    int status = 0;
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    return reached && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Every entry below `root` as it stands, no link followed, sorted: "name/" for a folder, "name->target" for
// a symbolic link and "name=content" for a file, with the owner, group and mode of each.
inline std::string snapshot(const std::string& root) {
    std::vector<std::string> entries;
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != decltype(it)(); ++it) {
        const std::filesystem::path& p = it->path();
        std::string e = std::filesystem::relative(p, root).string();
        struct stat st {};
        ::lstat(p.c_str(), &st);
        e += " " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + ":" +
             std::to_string(st.st_mode & 07777);
        if (it->is_symlink()) {
            e += "->" + std::filesystem::read_symlink(p).string();
        } else if (it->is_directory()) {
            e += "/";
        } else if (it->is_regular_file()) {
            e += "=" + read_all(p.string());
        }
        entries.push_back(e);
    }
    std::sort(entries.begin(), entries.end());
    std::string out;
    for (const std::string& e : entries) {
        out += e + "\n";
    }
    return out;
}

// The symbolic links a tool may meet at the name of a folder it writes: to a folder of the user's that
// holds a file and a folder, to a file, to nothing, and to the folder that holds the job's input (`home`).
// `make` puts the link at `at`, its targets in `home`, and returns where the link points.
struct folder_link_case {
    const char* kind;
    std::string (*make)(const std::string& at, const std::string& home);
};

inline const std::vector<folder_link_case>& folder_link_cases() {
    static const std::vector<folder_link_case> cases = {
        {"a folder of the user's",
         [](const std::string& at, const std::string& home) {
             const std::string photos = home + "/Photos2026";
             std::filesystem::create_directories(photos + "/holiday");
             write_text_file(photos + "/beach.jpg", "a photo");
             write_text_file(photos + "/holiday/hill.jpg", "another photo");
             std::filesystem::create_directory_symlink(photos, at);
             return photos;
         }},
        {"a file",
         [](const std::string& at, const std::string& home) {
             write_text_file(home + "/notes.txt", "the user's notes");
             std::filesystem::create_symlink(home + "/notes.txt", at);
             return home + "/notes.txt";
         }},
        {"nothing",
         [](const std::string& at, const std::string& home) {
             std::filesystem::create_symlink(home + "/gone", at);
             return home + "/gone";
         }},
        {"the input's own folder",
         [](const std::string& at, const std::string& home) {
             std::filesystem::create_directory_symlink(home, at);
             return home;
         }},
    };
    return cases;
}

} // namespace frame_test
