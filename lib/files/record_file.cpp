#include "files/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <utility>

#include "core/errors.h"
#include "files/file_syscalls.h"
#include "files/journal.h"
#include "files/log_digest.h"
#include "files/report_file.h"

namespace {

// Every record file that is open, so that a hand-over, the end of a program and a fatal
// error can close (and flush) whatever a program left open.
std::vector<RecordFile*>& open_record_files() {
    static std::vector<RecordFile*> files;
    return files;
}

template <typename File>
void forget(std::vector<File*>& files, File* file) {
    files.erase(std::remove(files.begin(), files.end(), file), files.end());
}

void check_open(const RecordFile& file) {
    if (!file.is_open()) throw TmlError("Bad file number");
}

// The byte offset of record n; record numbers start at 1.
off_t record_offset(const RecordFile& file, long n) {
    if (n < 1) throw TmlError("Bad record number");
    if (n - 1 > (std::numeric_limits<off_t>::max() - file.record_length) / file.record_length)
        throw TmlError("Bad record number");
    return static_cast<off_t>(n - 1) * file.record_length;
}

void check_field(const RecordFile& file, FieldSlice field) {
    if (field.offset < 0 || field.width < 0 ||
        static_cast<size_t>(field.offset) + static_cast<size_t>(field.width) > file.buffer.size())
        throw TmlError("Illegal function call");
}

// Opens a record file; false when it is missing and must not be created.
bool open_record(RecordFile& file, std::string_view dos_name, int record_length, bool create) {
    if (record_length <= 0) throw TmlError("Illegal function call");
    std::string path = resolve_dos_name(dos_name);
    if (file.is_open()) close_file(file);
    FileSyscalls& sys = file_syscalls();
    // A file created inside a change goes away again if the change is rolled back.
    if (create) journal_before_create(path);
    // O_NOFOLLOW: a data file replaced by a link to somewhere else is refused, not
    // followed, so the suite writes only into its own drive directories.
    int fd = open_file(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0));
    if (fd < 0) {
        if (!create && errno == ENOENT) return false;
        raise_io_error(errno, true);
    }
    struct stat st;
    if (sys.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        sys.close(fd);
        throw TmlError("Bad file number");
    }
    file.fd = fd;
    file.written = false;
    file.record_length = record_length;
    file.buffer.assign(static_cast<size_t>(record_length), '\0');
    file.scan_block = RecordFile::ScanBlock{};
    file.last_read = 0;
    file.name = std::string(dos_name);
    file.path = path;
    open_record_files().push_back(&file);
    return true;
}

}  // namespace

std::vector<FieldSlice> define_fields(std::initializer_list<int> widths) {
    std::vector<FieldSlice> fields;
    int offset = 0;
    for (int width : widths) {
        if (width < 0) throw TmlError("Illegal function call");
        fields.push_back({offset, width});
        offset += width;
    }
    return fields;
}

RecordFile::~RecordFile() {
    if (!is_open()) return;
    try {
        close_file(*this);
    } catch (const TmlError&) {
        // Unwinding already: the failure that got here is the one the user sees.
    }
}

void open_record_file(RecordFile& file, std::string_view dos_name, int record_length) {
    open_record(file, dos_name, record_length, true);
}

bool open_existing_record_file(RecordFile& file, std::string_view dos_name, int record_length) {
    return open_record(file, dos_name, record_length, false);
}

namespace {

// The block's memory goes with it: assigning an empty block would keep the strings' room
// (64 KiB twice for a block of 512 records) for as long as the file's struct lives.
void drop_scan_block(RecordFile& file) {
    RecordFile::ScanBlock gone;
    std::swap(file.scan_block, gone);
}

// Record n of a scan: from the block when it holds n, else from a new block read in one
// go. A scan walking down (n just below the record read last) gets the block that ends at
// n, any other the block that starts there. Records beyond the end are zero bytes, as
// with a read of its own; a failed read leaves the buffer and the block as they were.
void read_through_block(RecordFile& file, long n) {
    RecordFile::ScanBlock& block = file.scan_block;
    const long length = file.record_length;
    if (block.first == 0 || n < block.first || n >= block.first + block.count) {
        long count = file.scan_block_records;
        long first = n;
        if (n == file.last_read - 1) first = std::max(1L, n - count + 1);
        count = first == n ? count : n - first + 1;
        // The block's last record must still have an offset.
        off_t first_offset = static_cast<off_t>(first - 1) * length;
        long room = static_cast<long>((std::numeric_limits<off_t>::max() - first_offset) / length);
        count = std::max(n - first + 1, std::min(count, room));
        // The two buffers take turns: a long scan reads some 500 blocks, and a new buffer
        // each time was as much work as the read.
        std::string& bytes = block.spare;
        bytes.resize(static_cast<size_t>(count * length));
        ssize_t got = read_range(file.fd, bytes.data(), bytes.size(), first_offset);
        if (got < 0) raise_io_error(errno, false);
        std::fill(bytes.begin() + got, bytes.end(), '\0');
        block.first = first;
        block.count = count;
        std::swap(block.bytes, block.spare);
    }
    // The buffer is always one record long: the record is copied over it in place.
    file.buffer.resize(static_cast<size_t>(length));
    std::copy_n(block.bytes.data() + (n - block.first) * length, length, file.buffer.data());
}

}  // namespace

void read_record(RecordFile& file, long n) {
    check_open(file);
    off_t offset = record_offset(file, n);
    if (file.scan_block_records > 1) {
        read_through_block(file, n);
    } else {
        std::string record(static_cast<size_t>(file.record_length), '\0');
        if (read_range(file.fd, record.data(), record.size(), offset) < 0) raise_io_error(errno, false);
        file.buffer = std::move(record);
    }
    file.last_read = n;
}

void write_record(RecordFile& file, long n) {
    check_open(file);
    off_t offset = record_offset(file, n);
    drop_scan_block(file);
    before_log_write(file);
    journal_before_write(file.path, offset, file.buffer.size());
    // Even a write that fails may have touched the file before it was put back.
    file.written = true;
    write_range(file.fd, file.buffer.data(), file.buffer.size(), offset);
}

void write_records(RecordFile& file, long first, std::string_view bytes) {
    check_open(file);
    if (bytes.size() % static_cast<size_t>(file.record_length) != 0) throw TmlError("Illegal function call");
    if (bytes.empty()) return;
    off_t offset = record_offset(file, first);
    record_offset(file, first + static_cast<long>(bytes.size() / static_cast<size_t>(file.record_length)) - 1);
    drop_scan_block(file);
    before_log_write(file);
    journal_before_write(file.path, offset, bytes.size());
    file.written = true;
    write_range(file.fd, bytes.data(), bytes.size(), offset);
}

ScanReads::ScanReads(RecordFile& file, int block_records) : file_(file), saved_(file.scan_block_records) {
    if (block_records > file.scan_block_records) file.scan_block_records = block_records;
}

ScanReads::~ScanReads() {
    file_.scan_block_records = saved_;
    if (saved_ <= 1) drop_scan_block(file_);
}

void set_field(RecordFile& file, FieldSlice field, std::string_view text) {
    check_field(file, field);
    size_t width = static_cast<size_t>(field.width);
    size_t copied = std::min(width, text.size());
    std::copy_n(text.begin(), copied, file.buffer.begin() + field.offset);
    std::fill_n(file.buffer.begin() + field.offset + static_cast<long>(copied), width - copied, ' ');
}

std::string field_text(const RecordFile& file, FieldSlice field) {
    check_field(file, field);
    return file.buffer.substr(static_cast<size_t>(field.offset), static_cast<size_t>(field.width));
}

long file_length(const RecordFile& file) {
    check_open(file);
    struct stat st;
    if (file_syscalls().fstat(file.fd, &st) != 0) raise_io_error(errno, false);
    return static_cast<long>(st.st_size);
}

void close_file(RecordFile& file) {
    if (!file.is_open()) return;
    const std::optional<std::uint64_t> log_inode = log_closing(file);
    int fd = file.fd;
    file.fd = -1;
    drop_scan_block(file);
    forget(open_record_files(), &file);
    if (file.written) {
        sync_and_close(fd);
    } else if (file_syscalls().close(fd) != 0 && errno != EINTR) {
        raise_io_error(errno, true);
    }
    if (log_inode) after_log_close(file, *log_inode);
}

void flush_file(RecordFile& file) {
    check_open(file);
    if (!file.written) return;
    FileSyscalls& sys = file_syscalls();
    while (sys.fdatasync(file.fd) != 0)
        if (errno != EINTR) raise_io_error(errno, true);
    file.written = false;
}

void close_all_files() {
    // Every file is closed even when one of them fails; the first failure is raised after.
    std::optional<TmlError> first;
    while (!open_record_files().empty()) {
        try {
            close_file(*open_record_files().back());
        } catch (const TmlError& e) {
            if (!first) first = e;
        }
    }
    try {
        close_all_report_files();
    } catch (const TmlError& e) {
        if (!first) first = e;
    }
    if (first) throw *first;
}
