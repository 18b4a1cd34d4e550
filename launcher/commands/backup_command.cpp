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
#include <ostream>

#include "core/dates.h"
#include "exchange/tar_archive.h"
#include "files/home.h"
#include "kinds.h"

namespace {

// Returns the first of the two paths that this process may execute, or throws when neither is.
const char* gzip_program() {
    for (const char* path : {"/usr/bin/gzip", "/bin/gzip"})
        if (access(path, X_OK) == 0) return path;
    throw DataRefusal("gzip is needed to compress the backup and is not at /usr/bin/gzip or /bin/gzip");
}

// Runs gzip with the arguments, its standard input and output the given descriptors; true
// when it exits 0.
bool run_gzip(const std::vector<std::string>& arguments, int input, int output) {
    // Looked up before the fork, so that a missing gzip throws in the parent and not in the child.
    const char* program = gzip_program();
    std::vector<char*> argv;
    std::vector<std::string> words = {"gzip"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv points into the strings of words, so words must be complete before the pointers are
    // taken and must stay unchanged until execv.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child < 0) throw DataRefusal(std::string("cannot start gzip: ") + std::strerror(errno));
    if (child == 0) {
        // The child leaves by _exit on failure, so it neither runs the parent's exit handlers nor
        // flushes copies of its buffers. The parent sees 127 as a failed run.
        if (dup2(input, 0) < 0 || dup2(output, 1) < 0) _exit(127);
        execv(program, argv.data());
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait; only then is it tried again.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    // A gzip killed by a signal counts as failed too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Compresses the input into out through a pipe, the bytes written here, so that a disk
// that refuses them is known by its error (a full disk is "Disk full", not an archive
// that did not read back). 0 when every byte is in out, else the errno of the refusal
// (EIO when gzip itself failed).
int compress_into(int input, int out) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return errno;
    int error = 0;
    bool gzip_ok = false;
    {
        pid_t child = fork();
        if (child < 0) {
            error = errno;
            ::close(pipe_ends[0]);
            ::close(pipe_ends[1]);
            return error;
        }
        if (child == 0) {
            if (dup2(input, 0) < 0 || dup2(pipe_ends[1], 1) < 0) _exit(127);
            char name[] = "gzip", c[] = "-c", n[] = "-n", level[] = "-6";
            char* argv[] = {name, c, n, level, nullptr};
            execv(gzip_program(), argv);
            _exit(127);
        }
        ::close(pipe_ends[1]);
        char buffer[65536];
        for (;;) {
            ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            // After a refusal the rest is read and dropped, so that gzip ends.
            for (ssize_t done = 0; error == 0 && done < got;) {
                ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
                if (put < 0 && errno == EINTR) continue;
                if (put <= 0) error = put < 0 ? errno : EIO;
                else done += put;
            }
        }
        ::close(pipe_ends[0]);
        int status = 0;
        while (waitpid(child, &status, 0) < 0)
            if (errno != EINTR) break;
        gzip_ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (error == 0 && !gzip_ok) error = EIO;
    return error;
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

// Keeps archives with the default name, and temporaries named with ".tml-", out of later backups
// when they lie in a packed directory.
bool is_backup_name(const std::string& name) {
    return name.rfind("tml-backup-", 0) == 0 || name.find(".tml-") != std::string::npos;
}

// A file to pack: where it lies and the member it becomes (its bytes are read as the
// archive is written).
struct PackedFile {
    std::filesystem::path path;
    std::string name;  // "tml/TML.CTL"
    std::int64_t mtime = 0;
    unsigned mode = 0600;
};

// What an entry of the home that is not packed is, as the user is told.
std::string left_out_kind(const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    std::filesystem::file_status st = entry.symlink_status(ec);
    switch (st.type()) {
    case std::filesystem::file_type::symlink: return "a symbolic link";
    case std::filesystem::file_type::directory: return "a directory";
    case std::filesystem::file_type::fifo: return "a FIFO";
    case std::filesystem::file_type::socket: return "a socket";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character: return "a device";
    default: return "not a regular file";
    }
}

// The regular files of a directory, by name, as members under the prefix. Every entry
// left out is named on err.
void add_directory(const std::filesystem::path& directory, const std::string& prefix, std::vector<PackedFile>& files,
                   std::ostream& err) {
    std::vector<std::filesystem::directory_entry> entries;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::error_code ec;
        if (entry.is_symlink(ec) || !entry.is_regular_file(ec))
            err << "tml backup: left out " << entry.path().string() << ": " << left_out_kind(entry) << "\n";
        else if (is_backup_name(entry.path().filename().string()))
            err << "tml backup: left out " << entry.path().string() << ": an archive of a backup\n";
        else
            entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& entry : entries) {
        PackedFile file;
        file.path = entry.path();
        file.name = prefix + entry.path().filename().string();
        if (file.name.size() > 100) throw DataRefusal(entry.path().string() + ": a name too long for the archive");
        struct stat st;
        // Each member keeps its file's permissions: unpacked, the home's files are their
        // owner's alone again (0600), not everyone's to read.
        if (stat(entry.path().c_str(), &st) == 0) {
            file.mtime = st.st_mtime;
            file.mode = st.st_mode & 0777;
        }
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

// An archive is never written into the home or a drive's directory: a name there could
// be a record file of the suite ("-o VAN.GAS" replaced the fuel log with a gzip file),
// and the next backup would pack the archive.
void refuse_target_inside(const std::string& target, const std::vector<std::filesystem::path>& directories) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::weakly_canonical(std::filesystem::path(target).parent_path(), ec);
    for (const std::filesystem::path& directory : directories) {
        std::filesystem::path inside = std::filesystem::weakly_canonical(directory, ec);
        auto mismatch = std::mismatch(inside.begin(), inside.end(), parent.begin(), parent.end());
        if (mismatch.first == inside.end())
            throw DataRefusal(target + ": inside " + inside.string() +
                              ", whose files the backup packs; name an archive outside it with -o FILE");
    }
}

// A target that is there already is replaced only when it is a regular file: a device,
// a FIFO, a directory or a link is none of the user's archives.
void refuse_target_of_another_kind(const std::string& target) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return;
    std::string kind = S_ISLNK(st.st_mode)    ? "a symbolic link"
                       : S_ISDIR(st.st_mode)  ? "a directory"
                       : S_ISFIFO(st.st_mode) ? "a FIFO"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                              : "a device";
    throw DataRefusal(target + ": Bad file number: it is " + kind +
                      ", not an archive to replace; name a regular file with -o FILE");
}

[[noreturn]] void refuse_write(const std::string& target, int error) { throw write_refusal(target, error); }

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
    if (target == "-") throw UsageError("-o needs a file: the archive is checked by reading it back");
    target = absolute_command_path(target.empty() ? "tml-backup-" + archive_date() + ".tar.gz" : target);
    gzip_program();

    std::unique_ptr<Session> session = Session::open(args);
    const std::filesystem::path home = session->home();
    std::vector<std::filesystem::path> packed_directories = {home};
    std::error_code ec;
    for (char drive = 'A'; drive <= 'Z'; ++drive) {
        std::string directory = session->config().drive_dirs[drive - 'A'];
        if (!directory.empty() && std::filesystem::is_directory(directory, ec)) packed_directories.push_back(directory);
    }
    refuse_target_inside(target, packed_directories);
    refuse_target_of_another_kind(target);
    remove_dead_temporaries(target);

    const std::string top = home.filename().empty() ? "tml" : home.filename().string();
    std::vector<PackedFile> members;
    add_directory(home, top + "/", members, io.err);
    for (char drive = 'A'; drive <= 'Z'; ++drive) {
        std::string directory = session->config().drive_dirs[drive - 'A'];
        if (directory.empty() || !std::filesystem::is_directory(directory, ec)) continue;
        if (std::filesystem::equivalent(directory, home, ec)) continue;
        add_directory(directory, top + "/DRIVE-" + std::string(1, drive) + "/", members, io.err);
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
    if (!written) {
        int error = errno;
        ::close(tar_fd);
        refuse_write(tar_name, error);
    }
    const std::string temporary = temporary_beside(target);
    // The archive holds every record of the home: it is its owner's alone. Its lock says,
    // while this backup runs, that the temporary file is not a dead one's.
    int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        int error = errno;
        ::close(tar_fd);
        refuse_write(target, error);
    }
    hold_temporary(out);
    int error = compress_into(tar_fd, out);
    if (error == 0 && ::fsync(out) != 0) error = errno;
    bool checked = error == 0 && reads_back(temporary, tar_fd);
    ::close(tar_fd);
    if (error != 0 || !checked) {
        ::unlink(temporary.c_str());
        ::close(out);
        if (error != 0) refuse_write(target, error);
        throw DataRefusal(target + ": the archive did not read back as written; nothing was kept");
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(temporary.c_str());
        ::close(out);
        refuse_write(target, err);
    }
    ::close(out);
    io.out << target << ": " << members.size() << " files of " << session->home() << ", read back and checked\n";
    return 0;
}
