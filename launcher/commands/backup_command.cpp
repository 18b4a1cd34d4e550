// tml backup [-o FILE]: the home's files in a dated .tar.gz, taken while the suite's lock
// keeps every program out, and checked by reading the archive back. The tar format is
// written here; gzip, run by its fixed path with a fixed argument vector and no shell,
// compresses and (for the check) decompresses it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>

#include "core/dates.h"
#include "exchange/tar_archive.h"
#include "files/home.h"
#include "kinds.h"

namespace {

const char* gzip_program() {
    for (const char* path : {"/usr/bin/gzip", "/bin/gzip"})
        if (access(path, X_OK) == 0) return path;
    throw DataRefusal("gzip is needed to compress the backup and is not at /usr/bin/gzip or /bin/gzip");
}

// Runs gzip with the arguments, its standard input and output the given descriptors; true
// when it exits 0.
bool run_gzip(const std::vector<std::string>& arguments, int input, int output) {
    const char* program = gzip_program();
    std::vector<char*> argv;
    std::vector<std::string> words = {"gzip"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child < 0) throw DataRefusal(std::string("cannot start gzip: ") + std::strerror(errno));
    if (child == 0) {
        if (dup2(input, 0) < 0 || dup2(output, 1) < 0) _exit(127);
        execv(program, argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads up to count bytes at the file's offset; fewer only at its end. -1 on an error.
ssize_t read_at(int fd, char* data, size_t count, off_t offset) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd, data + done, count - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool write_all(int fd, const char* data, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// Files pass through the archive in pieces of this size, so that a backup takes as much
// memory for a home of many megabytes as for an empty one.
constexpr size_t piece = 64 * 1024;

bool is_backup_name(const std::string& name) {
    return name.rfind("tml-backup-", 0) == 0 || name.find(".tml-") != std::string::npos;
}

// A file to pack: where it lies and the member it becomes (its bytes are read as the
// archive is written).
struct PackedFile {
    std::filesystem::path path;
    std::string name;  // "tml/TML.CTL"
    std::int64_t mtime = 0;
    unsigned mode = 0644;
};

// The regular files of a directory, by name, as members under the prefix.
void add_directory(const std::filesystem::path& directory, const std::string& prefix, std::vector<PackedFile>& files) {
    std::vector<std::filesystem::directory_entry> entries;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.is_regular_file() && !entry.is_symlink() && !is_backup_name(entry.path().filename().string()))
            entries.push_back(entry);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& entry : entries) {
        PackedFile file;
        file.path = entry.path();
        file.name = prefix + entry.path().filename().string();
        if (file.name.size() > 100) throw DataRefusal(entry.path().string() + ": a name too long for the archive");
        struct stat st;
        if (stat(entry.path().c_str(), &st) == 0) file.mtime = st.st_mtime;
        files.push_back(file);
    }
}

// One file as a member at the end of the archive: its header, its bytes a piece at a
// time, the padding. The size in the header is the file's when it is opened; a file that
// then reads shorter or longer is refused (the suite's lock keeps every program out, so
// only something else can have changed it).
void pack_file(const PackedFile& file, int archive, std::string& buffer) {
    int in = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st;
    if (in < 0 || fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (in >= 0) ::close(in);
        throw DataRefusal(file.path.string() + ": cannot be read");
    }
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    std::string header = tar_header(file.name, size, file.mtime, file.mode);
    bool ok = write_all(archive, header.data(), header.size());
    std::uint64_t done = 0;
    while (ok) {
        ssize_t n = read_at(in, buffer.data(), buffer.size(), static_cast<off_t>(done));
        if (n < 0) {
            ::close(in);
            throw DataRefusal(file.path.string() + ": cannot be read");
        }
        if (n == 0) break;
        done += static_cast<std::uint64_t>(n);
        if (done > size) break;
        ok = write_all(archive, buffer.data(), static_cast<size_t>(n));
    }
    ::close(in);
    if (ok && done != size) throw DataRefusal(file.path.string() + ": changed while it was packed");
    const std::string padding(tar_padded_size(size) - size, '\0');
    if (!ok || !write_all(archive, padding.data(), padding.size()))
        throw DataRefusal(std::string("cannot write the archive: ") + std::strerror(errno));
}

// The archive is named by the suite's one clock, so that it is dated as the reports are.
std::string archive_date() {
    Date day = today();
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
    return text;
}

// Whether the two files hold the same bytes, compared a piece at a time.
bool same_bytes(int a, int b, std::string& left, std::string& right) {
    for (off_t at = 0;; at += static_cast<off_t>(piece)) {
        ssize_t n = read_at(a, left.data(), piece, at), m = read_at(b, right.data(), piece, at);
        if (n < 0 || n != m) return false;
        if (n == 0) return true;
        if (std::memcmp(left.data(), right.data(), static_cast<size_t>(n)) != 0) return false;
    }
}

// Whether the file is a whole tar archive: every header whole and sound, every member's
// bytes there, and the end block.
bool whole_archive(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    const std::uint64_t length = static_cast<std::uint64_t>(st.st_size);
    std::string header(tar_block, '\0');
    for (std::uint64_t at = 0;;) {
        if (length - at < tar_block) return false;
        if (read_at(fd, header.data(), tar_block, static_cast<off_t>(at)) != static_cast<ssize_t>(tar_block)) return false;
        std::optional<TarHeader> read = read_tar_header(header);
        if (!read) return false;
        if (read->end) return true;
        at += tar_block;
        if (read->size > length - at) return false;
        at += std::min(tar_padded_size(read->size), length - at);
    }
}

// Decompresses the archive written and compares it with the one packed (the tar file).
bool reads_back(const std::string& path, int packed) {
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    char temp_name[] = "/tmp/tml-backup-check-XXXXXX";
    int out = mkstemp(temp_name);
    if (out < 0) {
        ::close(in);
        return false;
    }
    unlink(temp_name);
    bool ok = run_gzip({"-dc"}, in, out);
    ::close(in);
    std::string left(piece, '\0'), right(piece, '\0');
    ok = ok && same_bytes(out, packed, left, right) && whole_archive(out);
    ::close(out);
    return ok;
}

const char* const backup_help_text =
    "Packs every file of the home (and of each other directory that TML.CFG names for a\n"
    "drive, under DRIVE-X/) into a .tar.gz while the suite's lock keeps every program\n"
    "out, then reads the archive back and compares it with what was packed. The archive\n"
    "holds the home's directory by name, so restoring is unpacking it where the home\n"
    "lies, with no program of the suite running:\n"
    "\n"
    "    tar xzf tml-backup-2026-12-25.tar.gz -C ~/.local/share\n"
    "\n"
    "  -o FILE  the archive to write (replaced whole); default tml-backup-YYYY-MM-DD.tar.gz\n"
    "           in the current directory\n";

}  // namespace

std::vector<OptionRule> backup_command_options() { return {{"-o", true, ""}}; }

std::string backup_command_help() { return backup_help_text; }

int run_backup_command(const CommandArgs& args, CommandIo& io) {
    if (!args.positional.empty()) throw UsageError("unexpected argument " + args.positional[0]);
    if (!args.vehicle.empty() || args.all) throw UsageError("tml backup packs the whole home; it takes no --vehicle or --all");
    std::string target = args.value("-o");
    if (target.empty()) target = absolute_command_path("tml-backup-" + archive_date() + ".tar.gz");
    if (target == "-") throw UsageError("-o needs a file: the archive is checked by reading it back");
    gzip_program();

    std::unique_ptr<Session> session = Session::open(args);
    const std::filesystem::path home = session->home();
    const std::string top = home.filename().empty() ? "tml" : home.filename().string();
    std::vector<PackedFile> members;
    add_directory(home, top + "/", members);
    std::error_code ec;
    for (char drive = 'A'; drive <= 'Z'; ++drive) {
        std::string directory = session->config().drive_dirs[drive - 'A'];
        if (directory.empty() || !std::filesystem::is_directory(directory, ec)) continue;
        if (std::filesystem::equivalent(directory, home, ec)) continue;
        add_directory(directory, top + "/DRIVE-" + std::string(1, drive) + "/", members);
    }

    // The tar is written to a file of its own, a piece at a time, and goes to gzip from
    // there; gzip's output is written beside the target and renamed over it once it has
    // been read back and compared with the tar.
    char tar_name[] = "/tmp/tml-backup-tar-XXXXXX";
    int tar_fd = mkstemp(tar_name);
    if (tar_fd < 0) throw DataRefusal(std::string("cannot make a temporary file: ") + std::strerror(errno));
    unlink(tar_name);
    bool written = false;
    try {
        std::string buffer(piece, '\0');
        for (const PackedFile& file : members) pack_file(file, tar_fd, buffer);
        const std::string end(2 * tar_block, '\0');
        written = write_all(tar_fd, end.data(), end.size());
    } catch (const DataRefusal&) {
        ::close(tar_fd);
        throw;
    }
    lseek(tar_fd, 0, SEEK_SET);
    const std::string temporary = target + ".tml-" + std::to_string(getpid());
    int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (out < 0) {
        ::close(tar_fd);
        throw DataRefusal(target + ": cannot be written: " + std::strerror(errno));
    }
    bool compressed = written && run_gzip({"-c", "-n", "-6"}, tar_fd, out);
    bool flushed = ::fsync(out) == 0;
    ::close(out);
    bool checked = compressed && flushed && reads_back(temporary, tar_fd);
    ::close(tar_fd);
    if (!checked) {
        ::unlink(temporary.c_str());
        throw DataRefusal(target + ": the archive did not read back as written; nothing was kept");
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(temporary.c_str());
        throw DataRefusal(target + ": cannot be written: " + std::strerror(err));
    }
    io.out << target << ": " << members.size() << " files of " << session->home() << ", read back and checked\n";
    return 0;
}
