// The system calls through which record files, report files and the printer reach the
// disk. Everything goes through one table so that a test can put a failing call in place
// of the real one (a full disk at the third write, a read error) and see what the user
// would see, without needing a broken disk.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

struct FileSyscalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*pread)(int fd, void* buffer, size_t count, off_t offset);
    ssize_t (*pwrite)(int fd, const void* buffer, size_t count, off_t offset);
    ssize_t (*write)(int fd, const void* buffer, size_t count);
    int (*fdatasync)(int fd);
    int (*ftruncate)(int fd, off_t length);
    int (*fstat)(int fd, struct stat* status);
    int (*close)(int fd);
    int (*unlink)(const char* path);
};

// The real calls.
const FileSyscalls& real_file_syscalls();
// The calls in use: the real ones unless a test replaced some of them.
FileSyscalls& file_syscalls();

// Puts a table in place for the lifetime of a test and brings the real calls back after.
class ScopedFileSyscalls {
public:
    explicit ScopedFileSyscalls(const FileSyscalls& replacement) : saved_(file_syscalls()) {
        file_syscalls() = replacement;
    }
    ~ScopedFileSyscalls() { file_syscalls() = saved_; }
    ScopedFileSyscalls(const ScopedFileSyscalls&) = delete;
    ScopedFileSyscalls& operator=(const ScopedFileSyscalls&) = delete;

private:
    FileSyscalls saved_;
};
