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

// A descriptor handed over by the previous program of the suite.
void adopt_inherited(const struct stat& st) {
    const char* value = getenv(lock_env);
    if (!value) return;
    char* end = nullptr;
    long fd = strtol(value, &end, 10);
    unsetenv(lock_env);
    if (end == value || *end != '\0' || fd < 3 || fd > 1024) return;
    int ifd = static_cast<int>(fd);
    if (fcntl(ifd, F_GETFD) < 0) return;
    if (same_file(ifd, st)) {
        fcntl(ifd, F_SETFD, FD_CLOEXEC);
        held() = {ifd, st.st_dev, st.st_ino};
    } else {
        close(ifd);
    }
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
}

void release_suite_lock() {
    LockState& lock = held();
    if (lock.fd >= 0) close(lock.fd);
    lock = {};
}
