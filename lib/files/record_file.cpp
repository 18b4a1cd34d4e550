#include "files/record_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>

#include "core/errors.h"
#include "files/file_syscalls.h"

namespace {

constexpr int report_block = 128;

// ---- DOS names ----

// A name as the suite writes it, taken apart: the drive letter (0 for none), the name part
// without its trailing blanks and the extension, both upper case.
struct DosName {
    char drive = 0;
    std::string stem;
    std::string extension;
    std::string file_name() const { return extension.empty() ? stem : stem + "." + extension; }
};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Characters a DOS name may hold. Control bytes, the path separators and the characters
// DOS reserves are refused; so are bytes from 128 up, which would make file names that
// are not text on this machine. The wildcards are allowed only in a listing's pattern.
bool is_name_char(char ch, bool wildcards) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 32 || c >= 127) return false;
    if (c == '*' || c == '?') return wildcards;
    return std::strchr("\"+,/:;<=>[\\]|.", c) == nullptr;
}

std::optional<DosName> parse_dos_name(std::string_view text, bool wildcards = false) {
    DosName name;
    if (text.size() >= 2 && text[1] == ':') {
        if (!is_letter(text[0])) return std::nullopt;
        name.drive = upper(text[0]);
        text.remove_prefix(2);
    }
    size_t point = text.find('.');
    std::string_view stem = text.substr(0, point);
    std::string_view extension = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // A name built from a blank-padded 8-byte field names the same file as the trimmed one.
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    if (stem.empty() || stem.size() > 8 || extension.size() > 3) return std::nullopt;
    for (char c : stem) {
        if (!is_name_char(c, wildcards)) return std::nullopt;
        name.stem += upper(c);
    }
    for (char c : extension) {
        if (!is_name_char(c, wildcards)) return std::nullopt;
        name.extension += upper(c);
    }
    return name;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The directory a drive letter stands for; 0 is the current directory.
std::string drive_directory(char drive) {
    if (drive == 0) return ".";
    const std::string& dir = suite_config().drive_dirs[drive - 'A'];
    if (dir.empty() || !is_directory(dir)) throw TmlError("Disk not Ready");
    return dir;
}

std::string place_of(const DosName& name) {
    if (name.drive == 0) return name.file_name();
    return drive_directory(name.drive) + "/" + name.file_name();
}

// ---- TML.CFG ----

std::string trim(std::string_view text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

std::string absolute_in(const std::string& home, const std::string& dir) {
    std::filesystem::path path = dir;
    if (path.is_relative()) path = std::filesystem::path(home) / path;
    std::string normal = path.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

std::optional<SuiteConfig>& loaded_config() {
    static std::optional<SuiteConfig> config;
    return config;
}

SuiteConfig read_suite_config() {
    std::string home = std::filesystem::current_path().string();
    int fd = ::open("TML.CFG", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) raise_io_error(errno, false);
        SuiteConfig config;
        config.home = home;
        config.drive_dirs['C' - 'A'] = home;
        return config;
    }
    std::string text;
    char chunk[4096];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            raise_io_error(err, false);
        }
        if (n == 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return parse_suite_config(text, home);
}

// ---- Reading and writing whole byte ranges ----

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
    while (done < count) {
        ssize_t n = sys.pwrite(fd, data + done, count - done, offset + static_cast<off_t>(done));
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A write that takes no byte and names no error is as good as refused.
        int error = n < 0 ? errno : EIO;
        if (done > 0 && !old_bytes.empty()) {
            size_t back = 0;
            while (back < old_bytes.size()) {
                ssize_t m = sys.pwrite(fd, old_bytes.data() + back, old_bytes.size() - back,
                                       offset + static_cast<off_t>(back));
                if (m < 0 && errno == EINTR) continue;
                if (m <= 0) break;
                back += static_cast<size_t>(m);
            }
        }
        if (offset + static_cast<off_t>(count) > old_length) sys.ftruncate(fd, old_length);
        raise_io_error(error, true);
    }
}

// ---- Open files ----

// Every record file and report file that is open, so that a hand-over, the end of a
// program and a fatal error can close (and flush) whatever a program left open.
std::vector<RecordFile*>& open_record_files() {
    static std::vector<RecordFile*> files;
    return files;
}

std::vector<ReportFile*>& open_report_files() {
    static std::vector<ReportFile*> files;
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

void check_field(const RecordFile& file, FieldSpec field) {
    if (field.offset < 0 || field.width < 0 ||
        static_cast<size_t>(field.offset) + static_cast<size_t>(field.width) > file.buffer.size())
        throw TmlError("Illegal function call");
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

// Opens with the flags; with O_CREAT a file that was not there is created and its
// directory flushed. -1 with errno set when the file cannot be opened.
int open_file(const std::string& path, int flags) {
    ignore_file_size_signal();
    FileSyscalls& sys = file_syscalls();
    int fd;
    bool created = false;
    do {
        if (flags & O_CREAT) {
            fd = sys.open(path.c_str(), flags | O_EXCL, 0666);
            created = fd >= 0;
            if (fd < 0 && errno == EEXIST) fd = sys.open(path.c_str(), flags & ~O_CREAT, 0666);
        } else {
            fd = sys.open(path.c_str(), flags, 0666);
        }
    } while (fd < 0 && errno == EINTR);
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

// Opens a record file; false when it is missing and must not be created.
bool open_record(RecordFile& file, std::string_view dos_name, int record_length, bool create) {
    if (record_length <= 0) throw TmlError("Illegal function call");
    std::optional<DosName> name = parse_dos_name(dos_name);
    if (!name) throw TmlError("Bad file number");
    std::string path = place_of(*name);
    if (file.is_open()) close_file(file);
    FileSyscalls& sys = file_syscalls();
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

// ---- Names and drives ----

bool valid_dos_name(std::string_view dos_name) { return parse_dos_name(dos_name).has_value(); }

std::string resolve_dos_name(std::string_view dos_name) {
    std::optional<DosName> name = parse_dos_name(dos_name);
    if (!name) throw TmlError("Bad file number");
    return place_of(*name);
}

SuiteConfig parse_suite_config(std::string_view text, const std::string& home) {
    SuiteConfig config;
    config.home = home;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // "#" starts a comment at the start of a line or after a blank, so that a
        // directory or a printer command may still hold a "#" inside a word.
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line = line.substr(0, i);
                break;
            }
        }
        size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string key = trim(line.substr(0, equals));
        std::string value = trim(line.substr(equals + 1));
        if (value.empty()) continue;
        std::transform(key.begin(), key.end(), key.begin(), upper);
        if (key.size() == 1 && is_letter(key[0]))
            config.drive_dirs[key[0] - 'A'] = absolute_in(home, value);
        else if (key == "PRINTER")
            config.printer = value;
    }
    return config;
}

const SuiteConfig& suite_config() {
    std::optional<SuiteConfig>& config = loaded_config();
    if (!config) config = read_suite_config();
    return *config;
}

void reload_suite_config() { loaded_config().reset(); }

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

// ---- Record files ----

std::vector<FieldSpec> define_fields(std::initializer_list<int> widths) {
    std::vector<FieldSpec> fields;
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

void drop_scan_block(RecordFile& file) { file.scan_block = RecordFile::ScanBlock{}; }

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
        std::string bytes(static_cast<size_t>(count * length), '\0');
        if (read_range(file.fd, bytes.data(), bytes.size(), first_offset) < 0) raise_io_error(errno, false);
        block.first = first;
        block.count = count;
        block.bytes = std::move(bytes);
    }
    file.buffer.assign(block.bytes, static_cast<size_t>((n - block.first) * length), static_cast<size_t>(length));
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
    write_range(file.fd, file.buffer.data(), file.buffer.size(), offset);
}

ScanReads::ScanReads(RecordFile& file, int block_records) : file_(file), saved_(file.scan_block_records) {
    if (block_records > file.scan_block_records) file.scan_block_records = block_records;
}

ScanReads::~ScanReads() {
    file_.scan_block_records = saved_;
    if (saved_ <= 1) drop_scan_block(file_);
}

void set_field(RecordFile& file, FieldSpec field, std::string_view text) {
    check_field(file, field);
    size_t width = static_cast<size_t>(field.width);
    size_t copied = std::min(width, text.size());
    std::copy_n(text.begin(), copied, file.buffer.begin() + field.offset);
    std::fill_n(file.buffer.begin() + field.offset + static_cast<long>(copied), width - copied, ' ');
}

std::string field_text(const RecordFile& file, FieldSpec field) {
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
    int fd = file.fd;
    file.fd = -1;
    file.scan_block = RecordFile::ScanBlock{};
    forget(open_record_files(), &file);
    sync_and_close(fd);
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
    while (!open_report_files().empty()) {
        try {
            close_report_file(*open_report_files().back());
        } catch (const TmlError& e) {
            if (!first) first = e;
        }
    }
    if (first) throw *first;
}

// ---- Report files ----

ReportFile::~ReportFile() {
    if (!is_open()) return;
    try {
        close_report_file(*this);
    } catch (const TmlError&) {
        // Unwinding already: the failure that got here is the one the user sees.
    }
}

void open_report_file(ReportFile& file, std::string_view dos_name) {
    std::optional<DosName> name = parse_dos_name(dos_name);
    if (!name) throw TmlError("Bad file number");
    std::string path = place_of(*name);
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
    forget(open_report_files(), &file);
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
        forget(open_report_files(), this);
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

// ---- Listing ----

namespace {

// A name in the 11-character form of a directory entry: the name part padded to 8, the
// extension padded to 3. "*" stands for "?" up to the end of its part.
std::string entry_form(const DosName& name) {
    auto part = [](const std::string& text, size_t width) {
        std::string out;
        for (char c : text) {
            if (c == '*') break;
            out += c;
        }
        bool star = text.find('*') != std::string::npos;
        out.resize(width, star ? '?' : ' ');
        return out;
    };
    return part(name.stem, 8) + part(name.extension, 3);
}

bool entry_matches(const std::string& pattern, const std::string& entry) {
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != '?' && pattern[i] != entry[i]) return false;
    return true;
}

}  // namespace

void list_files(Console& console, std::string_view name) {
    std::optional<DosName> pattern = parse_dos_name(name, true);
    if (!pattern) throw TmlError("Bad file number");
    std::string dir = drive_directory(pattern->drive);
    std::string wanted = entry_form(*pattern);

    std::vector<std::string> entries;
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) raise_io_error(errno, false);
    while (dirent* item = ::readdir(listing)) {
        std::optional<DosName> found = parse_dos_name(item->d_name);
        if (!found || found->file_name().size() != std::strlen(item->d_name)) continue;
        struct stat st;
        std::string path = dir + "/" + item->d_name;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::string entry = entry_form(*found);
        if (entry_matches(wanted, entry)) entries.push_back(entry);
    }
    ::closedir(listing);
    if (entries.empty()) throw TmlError("File not found");
    std::sort(entries.begin(), entries.end());

    bool first = true;
    for (const std::string& entry : entries) {
        std::string shown = entry.substr(0, 8) + (entry.substr(8) == "   " ? " " : ".") + entry.substr(8);
        if (!first) {
            if (console.cursor_column() - 1 + 1 + 12 > screen_columns)
                console.new_line();
            else
                shown = " " + shown;
        }
        console.write_text(shown);
        first = false;
    }
    console.new_line();
}
