#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "core/errors.h"
#include "files/file_syscalls.h"

namespace {

// A file just created exists after a power cut only once its directory entry is on the
// device too, so the directory is flushed after every creation.
void sync_directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    FileSyscalls& sys = file_syscalls();
    int fd = sys.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) raise_io_error(errno, true);
    sync_and_close(fd);
}

// Beyond a file-size limit (ulimit -f, a quota) the kernel would end the program with
// SIGXFSZ, leaving the terminal raw and the user without a word; with the signal ignored
// the write fails with EFBIG instead, which is "Disk full". Done before the first file
// opens, so it holds for every write of the program.
void ignore_file_size_signal() {
    static const bool ignored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    (void)ignored;
}

}  // namespace

// How a failed system call reads to the user. The suite's messages name the failures of a
// floppy-disk machine; a Linux error is put under the one a user would recognise:
//   ENOSPC, EFBIG                        "Disk full" (no room for the record)
//   EMFILE, ENFILE, EDQUOT               "Too many files"
//   EROFS                                "Disk Write Protect"
//   EACCES, EPERM when writing           "Disk Write Protect" (the disk will not take it)
//   ENOENT, ENOTDIR, ENXIO, ENODEV,
//   ENOMEDIUM                            "Disk not Ready" (the drive's directory is gone)
//   ELOOP, EISDIR, ENAMETOOLONG          "Bad file number" (the name does not name a data
//                                        file: a link, a directory, a name too long)
//   EIO and anything else                "Device I/O Error" when writing,
//                                        "Disk Media Error" when reading
void raise_io_error(int error_number, bool writing) {
    switch (error_number) {
    case ENOSPC:
    case EFBIG:
        throw TmlError("Disk full");
    case EMFILE:
    case ENFILE:
    case EDQUOT:
        throw TmlError("Too many files");
    case EROFS:
        throw TmlError("Disk Write Protect");
    case EACCES:
    case EPERM:
        throw TmlError(writing ? "Disk Write Protect" : "Disk Media Error");
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        throw TmlError("Disk not Ready");
    case ELOOP:
    case EISDIR:
    case ENAMETOOLONG:
        throw TmlError("Bad file number");
    default:
        throw TmlError(writing ? "Device I/O Error" : "Disk Media Error");
    }
}

// Reads up to count bytes at offset, stopping at the end of the file; the bytes read, or
// -1 with errno set.
ssize_t read_range(int fd, char* data, size_t count, off_t offset) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = file_syscalls().pread(fd, data + done, count - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

std::optional<std::string> read_small_file(int fd, size_t limit) {
    std::string text;
    char chunk[4096];
    for (;;) {
        ssize_t n = read_range(fd, chunk, sizeof chunk, static_cast<off_t>(text.size()));
        if (n < 0) {
            int err = errno;
            ::close(fd);
            raise_io_error(err, false);
        }
        if (n == 0) break;
        text.append(chunk, static_cast<size_t>(n));
        if (text.size() > limit) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return text;
}

// Writes every byte at offset, or leaves the file as it was: a write the disk refuses
// half-way must not leave part of a record behind (a record whose write failed is not on
// disk), so the bytes it overwrote are put back and a file it lengthened is cut back to
// its old length before the error is raised.
void write_range(int fd, const char* data, size_t count, off_t offset) {
    FileSyscalls& sys = file_syscalls();
    struct stat st;
    if (sys.fstat(fd, &st) != 0) raise_io_error(errno, true);
    // A file whose directory went away under the program (the disk pulled, the share
    // gone) has no name left: a record written into it would be lost without a word.
    if (st.st_nlink == 0) throw TmlError("Disk not Ready");
    off_t old_length = st.st_size;
    std::string old_bytes;
    if (offset < old_length) {
        old_bytes.resize(std::min<size_t>(count, static_cast<size_t>(old_length - offset)));
        ssize_t n = read_range(fd, old_bytes.data(), old_bytes.size(), offset);
        old_bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
    }
    size_t done = 0;
    const int error = write_fully(fd, data, count, offset, &done);
    if (error == 0) return;
    // Putting the old bytes back is the best that can be done: a second refusal leaves it.
    size_t back = 0;
    if (done > 0 && !old_bytes.empty()) write_fully(fd, old_bytes.data(), old_bytes.size(), offset, &back);
    if (offset + static_cast<off_t>(count) > old_length) sys.ftruncate(fd, old_length);
    raise_io_error(error, true);
}

int write_fully(int fd, const char* data, size_t count, off_t offset, size_t* done) {
    FileSyscalls& sys = file_syscalls();
    *done = 0;
    while (*done < count) {
        ssize_t n = sys.pwrite(fd, data + *done, count - *done, offset + static_cast<off_t>(*done));
        if (n > 0) {
            *done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A write that takes no byte and names no error is as good as refused.
        return n < 0 ? errno : EIO;
    }
    return 0;
}

// Closes the descriptor after flushing it to the device; the error of the flush, if any,
// is raised once the descriptor is closed.
void sync_and_close(int fd) {
    FileSyscalls& sys = file_syscalls();
    int error = 0;
    while (sys.fdatasync(fd) != 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
    }
    if (sys.close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) raise_io_error(error, true);
}

// Opens with the flags; with O_CREAT a file that was not there is created (its owner's
// alone: the records hold policy numbers, VINs and loans) and its directory flushed. -1 with errno set when the file cannot be opened. Only a regular file
// is ever used: the open does not wait (O_NONBLOCK, so a FIFO or a device put in the
// file's place cannot hang the program in open) and follows no link, and anything that is
// not a regular file is "Bad file number". The descriptor is made blocking again after.
int open_file(const std::string& path, int flags) {
    ignore_file_size_signal();
    FileSyscalls& sys = file_syscalls();
    flags |= O_NOFOLLOW | O_NONBLOCK;
    int fd;
    bool created = false;
    do {
        if (flags & O_CREAT) {
            fd = sys.open(path.c_str(), flags | O_EXCL, 0600);
            created = fd >= 0;
            if (fd < 0 && errno == EEXIST) fd = sys.open(path.c_str(), flags & ~O_CREAT, 0600);
        } else {
            fd = sys.open(path.c_str(), flags, 0600);
        }
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A FIFO with no reader refuses a non-blocking open for writing with ENXIO.
        struct stat st;
        if (errno == ENXIO && ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            throw TmlError("Bad file number");
        return -1;
    }
    struct stat st;
    if (sys.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        sys.close(fd);
        throw TmlError("Bad file number");
    }
    int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    if (created) {
        try {
            sync_directory_of(path);
        } catch (const TmlError&) {
            sys.close(fd);
            throw;
        }
    }
    return fd;
}

int open_output_file(const std::string& path, int flags) {
    int fd = open_file(path, flags & ~O_TRUNC);
    if (fd < 0) return -1;
    struct stat st;
    if (file_syscalls().fstat(fd, &st) != 0 || st.st_nlink > 1) {
        file_syscalls().close(fd);
        throw TmlError("Bad file number");
    }
    if ((flags & O_TRUNC) && st.st_size != 0 && file_syscalls().ftruncate(fd, 0) != 0) {
        int error = errno;
        file_syscalls().close(fd);
        raise_io_error(error, true);
    }
    return fd;
}

