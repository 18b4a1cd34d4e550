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
#include <fstream>
#include <sstream>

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

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in.good() && !in.eof()) throw DataRefusal(path.string() + ": cannot be read");
    return bytes.str();
}

bool is_backup_name(const std::string& name) {
    return name.rfind("tml-backup-", 0) == 0 || name.find(".tml-") != std::string::npos;
}

// The regular files of a directory, by name, as members under the prefix.
void add_directory(const std::filesystem::path& directory, const std::string& prefix, std::vector<TarMember>& members) {
    std::vector<std::filesystem::directory_entry> entries;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.is_regular_file() && !entry.is_symlink() && !is_backup_name(entry.path().filename().string()))
            entries.push_back(entry);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& entry : entries) {
        TarMember member;
        member.name = prefix + entry.path().filename().string();
        if (member.name.size() > 100) throw DataRefusal(entry.path().string() + ": a name too long for the archive");
        member.bytes = read_file(entry.path());
        struct stat st;
        if (stat(entry.path().c_str(), &st) == 0) member.mtime = st.st_mtime;
        members.push_back(member);
    }
}

// The archive is named by the suite's one clock, so that it is dated as the reports are.
std::string archive_date() {
    Date day = today();
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
    return text;
}

// Decompresses the archive written and compares it with the one packed.
bool reads_back(const std::string& path, const std::string& packed) {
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
    std::string unpacked;
    if (ok) {
        lseek(out, 0, SEEK_SET);
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(out, buffer, sizeof buffer)) > 0) unpacked.append(buffer, static_cast<size_t>(n));
    }
    ::close(out);
    std::optional<std::vector<TarMember>> members = read_tar_archive(unpacked);
    return ok && unpacked == packed && members.has_value();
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
    std::vector<TarMember> members;
    add_directory(home, top + "/", members);
    std::error_code ec;
    for (char drive = 'A'; drive <= 'Z'; ++drive) {
        std::string directory = session->config().drive_dirs[drive - 'A'];
        if (directory.empty() || !std::filesystem::is_directory(directory, ec)) continue;
        if (std::filesystem::equivalent(directory, home, ec)) continue;
        add_directory(directory, top + "/DRIVE-" + std::string(1, drive) + "/", members);
    }
    const std::string packed = tar_archive(members);

    // The tar goes to gzip through a file of its own; gzip's output is written beside the
    // target and renamed over it once it has been read back.
    char tar_name[] = "/tmp/tml-backup-tar-XXXXXX";
    int tar_fd = mkstemp(tar_name);
    if (tar_fd < 0) throw DataRefusal(std::string("cannot make a temporary file: ") + std::strerror(errno));
    unlink(tar_name);
    bool written = ::write(tar_fd, packed.data(), packed.size()) == static_cast<ssize_t>(packed.size());
    lseek(tar_fd, 0, SEEK_SET);
    const std::string temporary = target + ".tml-" + std::to_string(getpid());
    int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (out < 0) {
        ::close(tar_fd);
        throw DataRefusal(target + ": cannot be written: " + std::strerror(errno));
    }
    bool compressed = written && run_gzip({"-c", "-n", "-6"}, tar_fd, out);
    ::close(tar_fd);
    bool flushed = ::fsync(out) == 0;
    ::close(out);
    if (!compressed || !flushed || !reads_back(temporary, packed)) {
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
