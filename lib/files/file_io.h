// The byte-level steps that record files and report files share: whole ranges read and
// written (a refused write leaves the file as it was), files opened and created with their
// directory flushed, descriptors flushed and closed, and errno as the suite's message.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

// Maps errno of a failed system call to the suite's message.
[[noreturn]] void raise_io_error(int error_number, bool writing);

// Reads up to count bytes at offset, stopping at the end of the file; the bytes read, or
// -1 with errno set.
ssize_t read_range(int fd, char* data, size_t count, off_t offset);
// The whole text of a small file read at once (a control file of a few lines), or nothing
// once it is longer than limit bytes: then it is not the file the caller looks for. The
// descriptor is closed either way; a read error is raised.
std::optional<std::string> read_small_file(int fd, size_t limit);
// Writes every byte at offset, or leaves the file as it was and raises the error.
void write_range(int fd, const char* data, size_t count, off_t offset);
// Writes the bytes at offset, again after an interruption or a short write, and stops at
// the first refusal: 0 once every byte is written, else the error (EIO for a write that
// takes nothing and names none), *done the bytes written before it. Nothing is raised.
int write_fully(int fd, const char* data, size_t count, off_t offset, size_t* done);
// Opens with the flags; with O_CREAT a file that was not there is created and its
// directory flushed. -1 with errno set when the file cannot be opened. Never follows a
// link nor waits in open; a FIFO, a device or a directory is "Bad file number".
int open_file(const std::string& path, int flags);
// The same for a file the suite writes over or appends to (a report, the printer file):
// a file with more than one link is refused ("Bad file number"), since writing it would
// change the other name's file too; O_TRUNC cuts it only after that check.
int open_output_file(const std::string& path, int flags);
// Flushes the descriptor to the device and closes it; the flush's error is raised after.
void sync_and_close(int fd);
