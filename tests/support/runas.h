// Test helper: a call run in a child process as another user, for tests of what other users may do.
#pragma once

#include <functional>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Tavrin::TestSupport {

// Users without an entry in the user database, so that only their own id and group count.
constexpr uid_t c_owner = 61001;
constexpr uid_t c_otherUser = 61002;

// Runs call in a child process as user and group id; true when it returned without an exception.
inline bool RunAs(uid_t id, const std::function<void()>& call) {
    const pid_t child = ::fork();
    if (child == 0) {
        int code = 2;
        if (::setgroups(0, nullptr) == 0 && ::setgid(id) == 0 && ::setuid(id) == 0) {
            try {
                call();
                code = 0;
            } catch (...) {
                code = 1;
            }
        }
        ::_exit(code);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace Tavrin::TestSupport
