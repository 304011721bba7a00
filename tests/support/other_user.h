// Work done as another user of the machine (nobody, 65534): a child process that gives up root for that
// user and does what a colleague working against the user could do in a folder they share.
#pragma once

#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mergix_test {

inline constexpr uid_t other_user = 65534;

// Whether another user can be taken here: the tests run as root.
inline bool can_act_as_other_user() {
    return ::geteuid() == 0;
}

// Runs `work` in a child acting as `other_user`; true when the child became that user and `work` said so.
inline bool as_other_user(const std::function<bool()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(other_user) != 0 || ::setuid(other_user) != 0) {
            ::_exit(2);
        }
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace mergix_test
