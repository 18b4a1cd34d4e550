#include "files/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "core/errors.h"
#include "files/file_io.h"
#include "files/file_syscalls.h"
#include "files/log_digest.h"
#include "files/home.h"
#include "files/record_file.h"

namespace {

// An entry: "TJE1", the name's length (2 bytes) and the name, whether the file existed
// (1 byte), its old length, the offset and the count of old bytes (8 bytes each, low byte
// first), the old bytes, and the CRC-32 of all that (4 bytes).
constexpr char entry_magic[4] = {'T', 'J', 'E', '1'};
constexpr size_t entry_head = 4 + 2 + 1 + 8 + 8 + 8;

Journal*& current_journal() {
    static Journal* journal = nullptr;
    return journal;
}

std::uint32_t crc32(const char* data, size_t size) {
    static const auto table = [] {
        std::uint32_t t[256];
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return std::to_array(t);
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put_number(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t get_number(const std::string& in, size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return value;
}

std::string encode(const Journal::Entry& entry) {
    std::string out(entry_magic, sizeof entry_magic);
    put_number(out, entry.name.size(), 2);
    out += entry.name;
    out += entry.existed ? '\1' : '\0';
    put_number(out, static_cast<std::uint64_t>(entry.old_length), 8);
    put_number(out, static_cast<std::uint64_t>(entry.offset), 8);
    put_number(out, entry.bytes.size(), 8);
    out += entry.bytes;
    put_number(out, crc32(out.data(), out.size()), 4);
    return out;
}

// A name the journal may touch: a bare DOS name, no drive, no directory.
bool plain_name(const std::string& name) {
    return !name.empty() && name.find(':') == std::string::npos && valid_dos_name(name);
}

// The whole entries at the start of the journal's bytes; the first torn or damaged one
// ends the list.
std::vector<Journal::Entry> decode(const std::string& bytes) {
    std::vector<Journal::Entry> entries;
    size_t at = 0;
    for (;;) {
        if (bytes.size() - at < entry_head + 4) break;
        if (bytes.compare(at, 4, entry_magic, 4) != 0) break;
        size_t name_length = get_number(bytes, at + 4, 2);
        if (bytes.size() - at < entry_head + name_length + 4) break;
        size_t p = at + 6;
        Journal::Entry entry;
        entry.name = bytes.substr(p, name_length);
        p += name_length;
        unsigned char existed = static_cast<unsigned char>(bytes[p++]);
        std::uint64_t old_length = get_number(bytes, p, 8);
        std::uint64_t offset = get_number(bytes, p + 8, 8);
        std::uint64_t count = get_number(bytes, p + 16, 8);
        p += 24;
        if (count > bytes.size() - p || bytes.size() - p - count < 4) break;
        std::uint32_t sum = static_cast<std::uint32_t>(get_number(bytes, p + count, 4));
        if (crc32(bytes.data() + at, p + count - at) != sum) break;
        if (existed > 1 || old_length > static_cast<std::uint64_t>(INT64_MAX) ||
            offset > static_cast<std::uint64_t>(INT64_MAX) - count || !plain_name(entry.name))
            break;
        entry.existed = existed == 1;
        entry.old_length = static_cast<off_t>(old_length);
        entry.offset = static_cast<off_t>(offset);
        entry.bytes = bytes.substr(p, count);
        entries.push_back(std::move(entry));
        at = p + count + 4;
    }
    return entries;
}

void write_all(int fd, const char* data, size_t count, off_t offset) {
    size_t done = 0;
    if (int error = write_fully(fd, data, count, offset, &done); error != 0) raise_io_error(error, true);
}

void sync_fd(int fd) {
    while (file_syscalls().fdatasync(fd) != 0) {
        if (errno == EINTR) continue;
        raise_io_error(errno, true);
    }
}

void close_fd(int fd) { file_syscalls().close(fd); }

// Runs the step on an open descriptor and closes it after, whether the step raises or not.
template <typename Step>
void closing_after(int fd, Step step) {
    try {
        step();
    } catch (...) {
        close_fd(fd);
        throw;
    }
    close_fd(fd);
}

// Flushes a directory, so that a file created or removed in it stays so after a power cut.
void sync_directory(const std::string& directory) {
    int fd = file_syscalls().open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) raise_io_error(errno, true);
    closing_after(fd, [&] { sync_fd(fd); });
}

std::string path_in(const std::string& directory, const std::string& name) { return directory + "/" + name; }

// A journal found on the drive that is not put back: it is not a journal the suite wrote
// (planted, or damaged past its checksums), or it names what no change of the suite
// could have kept.
struct RefusedJournal : std::runtime_error {
    explicit RefusedJournal(const std::string& why) : std::runtime_error(why) {}
};

// Opens a data file named by the journal: never through a link, never anything but a
// regular file, never blocking on a device. -1 with errno ENOENT when it is missing.
// Writing back old bytes goes only into a file of one name: through a second (hard) link
// the bytes would land in a file outside the drive.
int open_data_file(const std::string& path, bool create, bool writing = false) {
    FileSyscalls& sys = file_syscalls();
    int fd;
    do {
        fd = sys.open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    if (sys.fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close_fd(fd);
        throw TmlError("Bad file number");
    }
    if (writing && st.st_nlink > 1) {
        close_fd(fd);
        std::string name = path.substr(path.rfind('/') + 1);
        throw RefusedJournal("it would write into " + name + ", which has " + std::to_string(st.st_nlink) +
                             " names (hard links): the bytes would change a file outside the drive too");
    }
    return fd;
}

// Puts the old bytes back, newest entry first, then gives every file its first length
// (or removes one that did not exist) and flushes it. Bytes at or beyond a file's first
// length are cut off by that last step anyway, so they are not written: a second rollback
// after a power cut in the first finds the files already at their first lengths.
void put_back(const std::string& directory, const std::vector<Journal::Entry>& entries) {
    std::map<std::string, const Journal::Entry*> first;
    for (const Journal::Entry& entry : entries) first.emplace(entry.name, &entry);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const Journal::Entry& entry = *it;
        const Journal::Entry& opening = *first.at(entry.name);
        if (!opening.existed || entry.bytes.empty() || entry.offset >= opening.old_length) continue;
        size_t count = std::min<size_t>(entry.bytes.size(), static_cast<size_t>(opening.old_length - entry.offset));
        int fd = open_data_file(path_in(directory, entry.name), true, true);
        if (fd < 0) raise_io_error(errno, true);
        closing_after(fd, [&] { write_all(fd, entry.bytes.data(), count, entry.offset); });
    }
    bool removed = false;
    for (const auto& [name, entry] : first) {
        std::string path = path_in(directory, name);
        if (!entry->existed) {
            if (file_syscalls().unlink(path.c_str()) != 0 && errno != ENOENT) raise_io_error(errno, true);
            removed = true;
            continue;
        }
        int fd = open_data_file(path, true, true);
        if (fd < 0) raise_io_error(errno, true);
        const off_t old_length = entry->old_length;
        closing_after(fd, [&] {
            struct stat st;
            if (file_syscalls().fstat(fd, &st) != 0) raise_io_error(errno, true);
            if (st.st_size != old_length && file_syscalls().ftruncate(fd, old_length) != 0)
                raise_io_error(errno, true);
            sync_fd(fd);
        });
    }
    if (removed) sync_directory(directory);
}

void remove_journal(const std::string& directory) {
    std::string path = path_in(directory, journal_file_name);
    if (file_syscalls().unlink(path.c_str()) != 0 && errno != ENOENT) raise_io_error(errno, true);
    sync_directory(directory);
}

// What a file in the journal's place is, for a refusal: anything but a regular file was
// put there by someone else.
std::string kind_of(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

off_t length_of(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
}

// The most a journal of this directory can hold: its entries keep old bytes of the
// directory's files, range by range, each with a head; eight times the files and a
// mebibyte is far beyond any change of the suite. A journal larger (a sparse file of
// gigabytes, say) was not written by one and is not read into memory.
off_t journal_limit(const std::string& directory) {
    off_t files = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        if (entry.path().filename() == journal_file_name) continue;
        files += length_of(entry.path().string());
    }
    return (off_t{1} << 20) + 8 * files;
}

std::string read_journal(int fd, const std::string& directory) {
    FileSyscalls& sys = file_syscalls();
    struct stat st;
    if (sys.fstat(fd, &st) != 0) raise_io_error(errno, false);
    if (!S_ISREG(st.st_mode)) throw RefusedJournal("it is " + kind_of(st.st_mode) + ", not a journal the suite wrote");
    if (st.st_size > journal_limit(directory))
        throw RefusedJournal("it is " + std::to_string(st.st_size) +
                             " bytes, larger than the old bytes of every file of the drive could make it");
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = sys.pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) raise_io_error(errno, false);
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

// A change only ever lengthens the files it keeps (a file written anew is kept whole), so
// the length a file is given back is at most its length now plus the bytes kept of it,
// and an entry's old bytes lie within the length it gives. An entry that says otherwise
// would grow a file to a terabyte or write far beyond its end.
void check_entries(const std::string& directory, const std::vector<Journal::Entry>& entries) {
    std::set<std::string> seen;
    for (const Journal::Entry& entry : entries) {
        if (!entry.existed) {
            seen.insert(entry.name);
            continue;
        }
        if (static_cast<std::uint64_t>(entry.offset) + entry.bytes.size() > static_cast<std::uint64_t>(entry.old_length))
            throw RefusedJournal("an entry of " + entry.name + " holds bytes at offset " + std::to_string(entry.offset) +
                                 ", beyond the length of " + std::to_string(entry.old_length) + " it gives the file");
        if (!seen.insert(entry.name).second) continue;
        const off_t now = length_of(path_in(directory, entry.name));
        if (static_cast<std::uint64_t>(entry.old_length) > static_cast<std::uint64_t>(now) + entry.bytes.size())
            throw RefusedJournal("it would give " + entry.name + " a length of " + std::to_string(entry.old_length) +
                                 " bytes, beyond its " + std::to_string(now) + " bytes now and the " +
                                 std::to_string(entry.bytes.size()) + " bytes kept of it");
    }
}

[[noreturn]] void refuse_journal(const std::string& directory, const std::string& why) {
    throw SuiteNotice("TML.JNL in " + directory + " is not put back: " + why +
                      ".\nNo program of the suite opens the drive while it is there. Move TML.JNL out of " +
                      directory + "\n(keep it, to look at), then run \"tml check\" to see what the records hold.");
}

[[noreturn]] void journal_failed(const std::string& directory, const std::string& message) {
    throw SuiteNotice("TML.JNL in " + directory + ", the journal of a change left unfinished, could not be put back: " +
                      message +
                      ".\nIt stays, and the next start tries again: mend the cause (make room on the disk, "
                      "make it writable),\nthen start the suite again.");
}

struct stat directory_status(const std::string& directory) {
    struct stat st;
    if (::stat(directory.c_str(), &st) != 0) raise_io_error(errno, false);
    if (!S_ISDIR(st.st_mode)) throw TmlError("Disk not Ready");
    return st;
}

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string directory_of_path(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string data_directory_of(const RecordFile& file) { return directory_of_path(file.path); }

bool recover_journal(const std::string& directory) {
    // The journal of the change this program is making is no journal left behind.
    if (Journal* own = current_journal(); own != nullptr) {
        struct stat a, b;
        if (::stat(own->directory().c_str(), &a) == 0 && ::stat(directory.c_str(), &b) == 0 &&
            a.st_dev == b.st_dev && a.st_ino == b.st_ino)
            return false;
    }
    std::string path = path_in(directory, journal_file_name);
    int fd;
    do {
        fd = file_syscalls().open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT) return false;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            refuse_journal(directory, "it is " + kind_of(st.st_mode) + ", not a journal the suite wrote");
        journal_failed(directory, std::strerror(errno));
    }
    try {
        std::string bytes;
        closing_after(fd, [&] { bytes = read_journal(fd, directory); });
        std::vector<Journal::Entry> entries = decode(bytes);
        check_entries(directory, entries);
        put_back(directory, entries);
        remove_journal(directory);
    } catch (const RefusedJournal& refused) {
        refuse_journal(directory, refused.what());
    } catch (const TmlError& e) {
        journal_failed(directory, e.what());
    }
    return true;
}

Journal::Journal(std::string directory) : directory_(std::move(directory)) {
    if (current_journal() != nullptr) throw TmlError("Illegal function call");
    struct stat st = directory_status(directory_);
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    recover_journal(directory_);
    current_journal() = this;
}

Journal::~Journal() {
    if (current_journal() == this) current_journal() = nullptr;
    if (done_) return;
    try {
        roll_back();
    } catch (...) {
        // The journal is still on the device: the next start puts the bytes back.
    }
    if (fd_ >= 0) close_fd(fd_);
}

void Journal::keep(const std::string& path, off_t offset, size_t length) {
    if (done_ || offset < 0) throw TmlError("Illegal function call");
    std::string name = base_name(path);
    // The directory was checked when the journal began; a path in it by the same name
    // needs no look at the disk (a write of every record of an import passes here).
    std::string directory = directory_of_path(path);
    if (directory != directory_) {
        struct stat dir = directory_status(directory);
        if (dir.st_dev != dev_ || dir.st_ino != ino_) throw TmlError("Illegal function call");
    }
    if (!plain_name(name)) throw TmlError("Illegal function call");
    if (auto kept = kept_.find(name); kept != kept_.end()) {
        // A file that was not there goes away whole on a rollback: nothing more to keep of it.
        if (!kept->second.existed) return;
        if (kept->second.covers(offset, length)) return;
    }
    Entry entry;
    entry.name = name;
    entry.offset = offset;
    int fd = open_data_file(path, false);
    if (fd < 0) {
        if (errno != ENOENT) raise_io_error(errno, false);
        append(std::move(entry));
        return;
    }
    closing_after(fd, [&] {
        struct stat st;
        if (file_syscalls().fstat(fd, &st) != 0) raise_io_error(errno, false);
        entry.existed = true;
        entry.old_length = st.st_size;
        if (offset < st.st_size) {
            size_t count = std::min<size_t>(length, static_cast<size_t>(st.st_size - offset));
            entry.bytes.assign(count, '\0');
            ssize_t n = read_range(fd, entry.bytes.data(), count, offset);
            if (n < 0) raise_io_error(errno, false);
            entry.bytes.resize(static_cast<size_t>(n));
        }
    });
    append(std::move(entry));
}

bool Journal::Kept::covers(off_t offset, size_t length) const {
    // Bytes at or beyond the first length are cut off by the rollback: nothing to keep.
    off_t end = offset + static_cast<off_t>(std::min<size_t>(length, static_cast<size_t>(INT64_MAX - offset)));
    end = std::min(end, first_length);
    if (end <= offset) return true;
    auto after = ranges.upper_bound(offset);
    if (after == ranges.begin()) return false;
    return std::prev(after)->second >= end;
}

void Journal::Kept::add(off_t offset, size_t length) {
    if (length == 0) return;
    off_t start = offset, end = offset + static_cast<off_t>(length);
    // Merged with every range it touches or overlaps, so that one range answers covers().
    auto it = ranges.upper_bound(start);
    if (it != ranges.begin() && std::prev(it)->second >= start) --it;
    while (it != ranges.end() && it->first <= end) {
        start = std::min(start, it->first);
        end = std::max(end, it->second);
        it = ranges.erase(it);
    }
    ranges.emplace(start, end);
}

void Journal::keep_file(const std::string& path) {
    struct stat st;
    off_t length = ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
    keep(path, 0, static_cast<size_t>(length));
}

void Journal::keep_record(const RecordFile& file, long n) {
    if (n < 1 || file.record_length <= 0) throw TmlError("Bad record number");
    keep(file.path, static_cast<off_t>(n - 1) * file.record_length, static_cast<size_t>(file.record_length));
}

void Journal::append(Entry entry) {
    FileSyscalls& sys = file_syscalls();
    std::string bytes = encode(entry);
    if (fd_ < 0) {
        std::string path = path_in(directory_, journal_file_name);
        int fd;
        do {
            fd = sys.open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) raise_io_error(errno, true);
        fd_ = fd;
        written_ = 0;
        // The journal must be found after a power cut before any byte of the data moves.
        sync_directory(directory_);
    }
    try {
        write_all(fd_, bytes.data(), bytes.size(), written_);
        sync_fd(fd_);
    } catch (const TmlError&) {
        // The entry may be torn: cut it off, so that the journal ends with whole entries.
        sys.ftruncate(fd_, written_);
        throw;
    }
    written_ += static_cast<off_t>(bytes.size());
    auto [kept, first] = kept_.try_emplace(entry.name);
    if (first) {
        kept->second.existed = entry.existed;
        kept->second.first_length = entry.old_length;
    }
    kept->second.add(entry.offset, entry.bytes.size());
    entries_.push_back(std::move(entry));
}

void Journal::roll_back() {
    done_ = true;
    if (fd_ < 0) return;
    put_back(directory_, entries_);
    close_fd(fd_);
    fd_ = -1;
    remove_journal(directory_);
}

void Journal::commit() {
    if (done_) throw TmlError("Illegal function call");
    // The digests of the logs the change wrote are made again inside it.
    try {
        remake_log_digests(directory_);
    } catch (const TmlError&) {
        // One that cannot be made stays absent; readers then read the logs.
    }
    std::set<std::string> names;
    for (const Entry& e : entries_) names.insert(e.name);
    for (const std::string& name : names) {
        int fd = open_data_file(path_in(directory_, name), false);
        if (fd < 0) {
            if (errno == ENOENT) continue;
            raise_io_error(errno, true);
        }
        closing_after(fd, [&] { sync_fd(fd); });
    }
    // Files created by the change are in the directory once it is flushed; removing the
    // journal is the moment the change stands.
    if (fd_ >= 0) {
        close_fd(fd_);
        fd_ = -1;
        remove_journal(directory_);
    }
    done_ = true;
    if (current_journal() == this) current_journal() = nullptr;
}

void journal_before_write(const std::string& path, off_t offset, size_t length) {
    Journal* journal = current_journal();
    if (journal == nullptr) return;
    std::string directory = directory_of_path(path);
    if (directory != journal->directory()) {
        struct stat dir;
        if (::stat(directory.c_str(), &dir) != 0) return;
        struct stat own;
        if (::stat(journal->directory().c_str(), &own) != 0) return;
        if (dir.st_dev != own.st_dev || dir.st_ino != own.st_ino) return;
    }
    journal->keep(path, offset, length);
}

bool journal_in_progress() { return current_journal() != nullptr; }

void journal_before_create(const std::string& path) {
    // Opening a file that is there already changes nothing.
    struct stat st;
    if (current_journal() == nullptr || ::lstat(path.c_str(), &st) == 0) return;
    journal_before_write(path, 0, 0);
}
