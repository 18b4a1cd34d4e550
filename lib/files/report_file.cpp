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

constexpr int report_block = 128;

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
    FileSyscalls& sys = file_syscalls();
    int fd = open_file(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) raise_io_error(errno, true);
    struct stat st;
    if (sys.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        sys.close(fd);
        throw TmlError("Bad file number");
    }
    file.fd_ = fd;
    file.written_ = 0;
    // The first block starts as zero bytes: they are the filler of a report shorter than
    // one block. Later blocks keep the previous block's bytes as their filler.
    file.block_.assign(report_block, '\0');
    file.used_ = 0;
    file.position_ = 0;
    open_report_files().push_back(&file);
}

void close_report_file(ReportFile& file) {
    if (!file.is_open()) return;
    forget(&file);
    int fd = file.fd_;
    try {
        file.put(26);
        if (file.used_ > 0) {
            // The last block goes out whole, filler included.
            write_range(fd, file.block_.data(), file.block_.size(), file.written_);
            file.written_ += report_block;
            file.used_ = 0;
        }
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
    block_[static_cast<size_t>(used_++)] = c;
    if (used_ == report_block) flush_block();
}

void ReportFile::flush_block() {
    try {
        write_range(fd_, block_.data(), block_.size(), written_);
    } catch (const TmlError&) {
        // The report ends here: what reached the disk stays, and nothing more is written
        // to it, not even by the closing that follows the failure.
        forget(this);
        file_syscalls().close(fd_);
        fd_ = -1;
        used_ = 0;
        throw;
    }
    written_ += report_block;
    used_ = 0;
}

void ReportFile::write_text(std::string_view text) {
    // Whole runs of the text into the block at a time: a report over a long log is
    // millions of characters.
    while (!text.empty()) {
        if (!is_open()) throw TmlError("Bad file number");
        size_t run = std::min(text.size(), static_cast<size_t>(report_block - used_));
        std::copy_n(text.data(), run, block_.begin() + used_);
        used_ += static_cast<int>(run);
        position_ += static_cast<int>(run);
        text.remove_prefix(run);
        if (used_ == report_block) flush_block();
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
    if (position_ < target) write_text(std::string(static_cast<size_t>(target - position_), ' '));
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
