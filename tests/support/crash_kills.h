// Kills at the k-th write: an operation runs in a child process whose disk calls go through
// a table that ends the process just before its k-th changing call (pwrite, write,
// ftruncate, unlink), or half-way through it (a torn write), or with a real SIGKILL. The
// parent then looks at what the disk holds, as the next program would find it.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

#include "files/file_syscalls.h"

namespace crash_kills {

enum class Death {
    before_call,  // the process is gone before the call reaches the disk
    torn_write,   // a write takes half its bytes, then the process is gone
    sigkill,      // a real SIGKILL sent to itself at the call
};

struct KillPlan {
    int at = 0;     // the changing call to die at, from 1
    int calls = 0;  // changing calls so far
    Death death = Death::before_call;
};

inline KillPlan& plan() {
    static KillPlan p;
    return p;
}

[[noreturn]] inline void die() {
    if (plan().death == Death::sigkill) ::kill(::getpid(), SIGKILL);
    ::_exit(77);
}

// True when this call is the one to die at.
inline bool reached() { return ++plan().calls == plan().at; }

inline ssize_t kill_pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    if (reached()) {
        if (plan().death == Death::torn_write && count > 1) ::pwrite(fd, buffer, count / 2, offset);
        die();
    }
    return ::pwrite(fd, buffer, count, offset);
}

inline ssize_t kill_write(int fd, const void* buffer, size_t count) {
    if (reached()) {
        if (plan().death == Death::torn_write && count > 1) (void)::write(fd, buffer, count / 2);
        die();
    }
    return ::write(fd, buffer, count);
}

inline int kill_ftruncate(int fd, off_t length) {
    if (reached()) die();
    return ::ftruncate(fd, length);
}

inline int kill_unlink(const char* path) {
    if (reached()) die();
    return ::unlink(path);
}

// What happened to the child.
enum class Ended { completed, killed, failed };

// Runs the operation in a child that dies at changing call k. completed: the operation
// returned before call k (so k is past its last write); killed: it died at call k; failed:
// it threw or the child ended some other way.
inline Ended run_killed_at(int k, Death death, const std::function<void()>& operation) {
    pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        plan() = KillPlan{k, 0, death};
        FileSyscalls calls = real_file_syscalls();
        calls.pwrite = kill_pwrite;
        calls.write = kill_write;
        calls.ftruncate = kill_ftruncate;
        calls.unlink = kill_unlink;
        file_syscalls() = calls;
        try {
            operation();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Ended::completed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return Ended::killed;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return Ended::killed;
    return Ended::failed;
}

}  // namespace crash_kills
