#include "files/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "core/errors.h"
#include "files/file_io.h"
#include "files/file_syscalls.h"
#include "files/home.h"

namespace {

// Large enough that a report's system calls cost next to nothing, small enough that a
// disk filling up loses little of what a report had written.
constexpr size_t write_size = 64 * 1024;

// Every report file that is open, so that a hand-over, the end of a program and a fatal
// error can close (and complete) whatever a program left open.
std::vector<ReportFile*>& open_report_files() {
    static std::vector<ReportFile*> files;
    return files;
}

void forget(ReportFile* file) {
    std::vector<ReportFile*>& files = open_report_files();
    files.erase(std::remove(files.begin(), files.end(), file), files.end());
}

}  // namespace

ReportFile::~ReportFile() {
    if (!is_open()) return;
    try {
        close_report_file(*this);
    } catch (const TmlError&) {
        // Unwinding already: the failure that got here is the one the user sees.
    }
}

void open_report_file(ReportFile& file, std::string_view dos_name) {
    std::string path = resolve_dos_name(dos_name);
    if (file.is_open()) close_report_file(file);
    int fd = open_output_file(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) raise_io_error(errno, true);
    file.fd_ = fd;
    file.written_ = 0;
    file.buffer_.resize(write_size);
    file.used_ = 0;
    file.position_ = 0;
    open_report_files().push_back(&file);
}

void close_report_file(ReportFile& file) {
    if (!file.is_open()) return;
    forget(&file);
    int fd = file.fd_;
    try {
        // The file ends right after the 26: a reader sees no bytes beyond it.
        file.put(26);
        if (file.used_ > 0) file.flush_buffer();
    } catch (const TmlError&) {
        if (file.fd_ >= 0) {
            file.fd_ = -1;
            file_syscalls().close(fd);
        }
        throw;
    }
    file.fd_ = -1;
    sync_and_close(fd);
}

void ReportFile::put(char c) {
    if (!is_open()) throw TmlError("Bad file number");
    buffer_[used_++] = c;
    if (used_ == write_size) flush_buffer();
}

void ReportFile::flush_buffer() {
    try {
        write_range(fd_, buffer_.data(), used_, written_);
    } catch (const TmlError&) {
        // The report ends here: what reached the disk stays, and nothing more is written
        // to it, not even by the closing that follows the failure.
        forget(this);
        file_syscalls().close(fd_);
        fd_ = -1;
        used_ = 0;
        throw;
    }
    written_ += static_cast<long>(used_);
    used_ = 0;
}

void ReportFile::write_text(std::string_view text) {
    if (!is_open()) throw TmlError("Bad file number");
    position_ += static_cast<int>(text.size());
    while (!text.empty()) {
        size_t run = std::min(text.size(), write_size - used_);
        std::copy_n(text.data(), run, buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
        used_ += run;
        text.remove_prefix(run);
        if (used_ == write_size) flush_buffer();
    }
}

void ReportFile::put_blanks(int count) {
    if (!is_open()) throw TmlError("Bad file number");
    position_ += count;
    while (count > 0) {
        size_t run = std::min(static_cast<size_t>(count), write_size - used_);
        std::fill_n(buffer_.begin() + static_cast<std::ptrdiff_t>(used_), run, ' ');
        used_ += run;
        count -= static_cast<int>(run);
        if (used_ == write_size) flush_buffer();
    }
}

void ReportFile::write_number(std::string_view pictured) { write_text(pictured); }

void ReportFile::new_line() {
    put('\r');
    put('\n');
    position_ = 0;
}

void ReportFile::tab_to(int column) {
    // Lines of a report file are 255 wide; a column beyond that counts round again.
    int target = ((column - 1) % 255 + 255) % 255;
    if (target < position_) new_line();
    if (position_ < target) put_blanks(target - position_);
}


void close_all_report_files() {
    // Every file is closed even when one of them fails; the first failure is raised after.
    std::optional<TmlError> first;
    while (!open_report_files().empty()) {
        try {
            close_report_file(*open_report_files().back());
        } catch (const TmlError& e) {
            if (!first) first = e;
        }
    }
    if (first) throw *first;
}
