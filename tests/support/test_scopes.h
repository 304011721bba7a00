// Set-up that tests hold for their own lifetime and that puts things back when they end: a scripted prompter
// in place of the one in force, the data folder variable MERGIX_DATA_DIR, and a limit on the size of the
// files the process writes.
#pragma once

#include "base/scripted_prompter.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mergix_test {

// Installs a fresh scripted prompter while it lives; the prompter it replaced comes back after.
class scripted_prompts {
public:
    scripted_prompts() {
        auto p = std::make_unique<mergix::scripted_prompter>();
        prompter_ = p.get();
        previous_ = mergix::install_prompter(std::move(p));
    }
    ~scripted_prompts() { mergix::install_prompter(std::move(previous_)); }
    scripted_prompts(const scripted_prompts&) = delete;
    scripted_prompts& operator=(const scripted_prompts&) = delete;

    // The installed prompter: its answers and the messages it recorded.
    mergix::scripted_prompter* get() const { return prompter_; }

private:
    mergix::scripted_prompter* prompter_ = nullptr;
    std::unique_ptr<mergix::prompter> previous_;
};

// Keeps the value of MERGIX_DATA_DIR that was set when it was made and sets it back when it ends.
class data_dir_setting {
public:
    data_dir_setting() : previous_(qgetenv("MERGIX_DATA_DIR")) {}
    ~data_dir_setting() { qputenv("MERGIX_DATA_DIR", previous_); }
    data_dir_setting(const data_dir_setting&) = delete;
    data_dir_setting& operator=(const data_dir_setting&) = delete;

    void set(const QString& folder) const { qputenv("MERGIX_DATA_DIR", folder.toUtf8()); }

private:
    QByteArray previous_;
};

// While it lives, the environment variable `name` holds `value`; it is set back (or removed) when it ends.
class environment_variable {
public:
    environment_variable(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~environment_variable() {
        if (had_) {
            qputenv(name_, previous_);
        } else {
            qunsetenv(name_);
        }
    }
    environment_variable(const environment_variable&) = delete;
    environment_variable& operator=(const environment_variable&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray previous_;
};

// While it lives, the files this process writes end at `bytes`: a write past that fails (EFBIG) instead of
// ending the process, as a full disk fails it.
class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~file_size_limit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, handler_);
    }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;

private:
    rlimit previous_{};
    void (*handler_)(int);
};

// While it lives, this process's address space may grow by no more than `extra` bytes past what it held when
// the limit was made (RLIMIT_AS), or up to a tighter limit the tests run under: an allocation past that
// fails as it does when memory runs out.
class address_space_limit {
public:
    explicit address_space_limit(rlim_t extra) {
        getrlimit(RLIMIT_AS, &previous_);
        long long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit limit = previous_;
        limit.rlim_cur =
            std::min(previous_.rlim_cur,
                     static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGE_SIZE)) + extra);
        set_ = setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~address_space_limit() { setrlimit(RLIMIT_AS, &previous_); }
    address_space_limit(const address_space_limit&) = delete;
    address_space_limit& operator=(const address_space_limit&) = delete;

    // Whether the limit is in force.
    bool set() const { return set_; }

private:
    rlimit previous_{};
    bool set_ = false;
};

// Runs `body` in a child process whose address space may grow by no more than `extra` bytes past what it
// holds when it begins (RLIMIT_AS), or up to a tighter limit the tests run under, and returns its exit
// code: what `body` returned, -1 when it died. The child ends without running this process's exit handlers.
inline int in_child_with_memory_limit(rlim_t extra, const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        long long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = std::min(
            limit.rlim_cur, static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGE_SIZE)) + extra);
        const int code = setrlimit(RLIMIT_AS, &limit) == 0 ? body() : 77;
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace mergix_test
