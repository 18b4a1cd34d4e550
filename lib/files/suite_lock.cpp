#include "files/suite_lock.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/errors.h"

namespace {

constexpr const char* lock_env = "TML_LOCK_FD";
constexpr const char* owner_env = "TML_LOCK_OWNER";

struct LockState {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
};

LockState& held() {
    static LockState state;
    return state;
}

bool same_file(int fd, const struct stat& st) {
    struct stat fst;
    return fstat(fd, &fst) == 0 && fst.st_dev == st.st_dev && fst.st_ino == st.st_ino;
}

// The mark the handing program sets beside the descriptor's number: the locked file and
// its own process. Only a program of the suite sets it, just before it replaces itself.
std::string owner_mark(const struct stat& st, pid_t pid) {
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(pid);
}

// A descriptor handed over by the previous program of the suite: named in the environment,
// marked by that program for this file and for this process (the same one after an exec,
// or its parent when it was started as a child), and really holding the lock. A descriptor
// a shell opened on the control file and named by hand has no such mark, and does not
// hold the lock another program took.
void adopt_inherited(const struct stat& st) {
    const char* value = getenv(lock_env);
    const char* mark = getenv(owner_env);
    std::string owner = mark ? mark : "";
    unsetenv(lock_env);
    unsetenv(owner_env);
    if (!value) return;
    char* end = nullptr;
    long fd = strtol(value, &end, 10);
    if (end == value || *end != '\0' || fd < 3 || fd > 1024) return;
    if (owner != owner_mark(st, getpid()) && owner != owner_mark(st, getppid())) return;
    int ifd = static_cast<int>(fd);
    if (fcntl(ifd, F_GETFD) < 0) return;
    if (!same_file(ifd, st) || flock(ifd, LOCK_EX | LOCK_NB) != 0) return;
    fcntl(ifd, F_SETFD, FD_CLOEXEC);
    held() = {ifd, st.st_dev, st.st_ino};
}

}  // namespace

void hold_suite_lock(const std::string& control_path) {
    struct stat st;
    if (stat(control_path.c_str(), &st) != 0) return;  // the opener reports a missing file
    LockState& lock = held();
    if (lock.fd < 0) adopt_inherited(st);
    if (lock.fd >= 0 && lock.dev == st.st_dev && lock.ino == st.st_ino) return;
    release_suite_lock();
    int fd = open(control_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        if (err == EWOULDBLOCK)
            throw SuiteNotice("Another Tarnwick Motor Ledger program is using " + control_path +
                              " - only one may run at a time.");
        return;
    }
    lock = {fd, st.st_dev, st.st_ino};
}

void pass_suite_lock_on() {
    LockState& lock = held();
    if (lock.fd < 0) return;
    fcntl(lock.fd, F_SETFD, 0);
    setenv(lock_env, std::to_string(lock.fd).c_str(), 1);
    struct stat st;
    st.st_dev = lock.dev;
    st.st_ino = lock.ino;
    setenv(owner_env, owner_mark(st, getpid()).c_str(), 1);
}

void release_suite_lock() {
    LockState& lock = held();
    if (lock.fd >= 0) close(lock.fd);
    lock = {};
}
