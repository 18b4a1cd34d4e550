/*
 * Holds the real system calls in a constant table and hands out one process-wide copy whose
 * entries can be replaced.
 */
#include "files/file_syscalls.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// ::open is variadic, so its address does not fit the table's three-argument pointer.
int real_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

}  // namespace

const FileSyscalls& real_file_syscalls() {
    static const FileSyscalls calls{real_open, ::pread, ::pwrite, ::write, ::fdatasync, ::ftruncate, ::fstat, ::close, ::unlink};
    return calls;
}

FileSyscalls& file_syscalls() {
    static FileSyscalls calls = real_file_syscalls();
    return calls;
}
