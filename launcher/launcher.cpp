#include "launcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "command.h"
#include "files/control_files.h"
#include "core/errors.h"
#include "program/program.h"
#include "files/record_file.h"
#include "files/file_io.h"
#include "files/file_syscalls.h"
#include "files/home.h"
#include "files/journal.h"
#include "files/suite_lock.h"
#include "core/cp437.h"

#ifndef TML_VERSION
#define TML_VERSION "unknown"
#endif

namespace {

const char* const config_text =
    "# Tarnwick Motor Ledger: where the drives lie and where printed pages go.\n"
    "# A line is \"LETTER = DIRECTORY\" or \"printer = ...\"; \"#\" starts a comment.\n"
    "# A relative directory is taken from this home directory.\n"
    "\n"
    "# Drive C, the data drive that TDRIVE.CTL names, is this home itself.\n"
    "C = .\n"
    "# Further drives, for example a USB stick or a second set of records\n"
    "# (choose one with tsetup):\n"
    "# D = /media/usb/tml\n"
    "# A = /mnt/floppy\n"
    "\n"
    "# The printer: a file that printed pages are appended to (relative to this home) ...\n"
    "printer = PRINTER.TXT\n"
    "# ... or a command that receives the printed bytes on its standard input:\n"
    "# printer = | lpr\n";

// The drive file of a new home: the 2-byte integer 1, two blanks, drive C, zero bytes.
std::string new_drive_file() {
    std::string record(128, '\0');
    record[0] = 1;
    record[2] = ' ';
    record[3] = ' ';
    record[4] = 'C';
    return record;
}

// Writes every byte at offset through the disk's system calls.
void write_bytes_at(int fd, const std::string& bytes, off_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = file_syscalls().pwrite(fd, bytes.data() + done, bytes.size() - done,
                                           offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) raise_io_error(n < 0 ? errno : EIO, true);
        done += static_cast<size_t>(n);
    }
}

// Creates the file with these bytes unless it exists; true when it was created. O_EXCL
// keeps an existing file (even one made a moment ago by someone else) untouched. A file
// that is there but holds only a beginning of these very bytes (a first start cut short
// by a full disk or a kill) is completed; any other content is left as it is.
bool create_new_file(Journal& change, const std::string& name, const std::string& bytes) {
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0) change.keep_file(name);
    int fd = open_file(name, O_RDWR | O_CREAT | O_CLOEXEC);
    if (fd < 0) raise_io_error(errno, true);
    try {
        if (file_syscalls().fstat(fd, &st) != 0) raise_io_error(errno, true);
        const size_t length = static_cast<size_t>(st.st_size);
        std::string present(length < bytes.size() ? length : 0, '\0');
        if (!present.empty() && read_range(fd, present.data(), present.size(), 0) != static_cast<ssize_t>(length))
            raise_io_error(errno, false);
        const bool completed = length < bytes.size() && bytes.compare(0, length, present) == 0;
        if (completed) {
            change.keep(name, static_cast<off_t>(length), bytes.size() - length);
            write_bytes_at(fd, bytes.substr(length), static_cast<off_t>(length));
        }
        sync_and_close(fd);
        return completed;
    } catch (const TmlError&) {
        file_syscalls().close(fd);
        throw;
    }
}

std::string launcher_directory(const char* argv0) {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::error_code ec;
    std::filesystem::path exe = n > 0 ? std::filesystem::path(std::string(path, static_cast<size_t>(n)))
                                      : std::filesystem::absolute(argv0 ? argv0 : "", ec);
    return exe.parent_path().string();
}

}  // namespace

LauncherOptions parse_launcher_arguments(const std::vector<std::string>& arguments) {
    LauncherOptions options;
    auto refuse = [&options](const std::string& why) {
        options.action = LauncherOptions::usage_error;
        options.error = why;
        return options;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg == "--help" || arg == "-h") {
            options.action = LauncherOptions::help;
            return options;
        }
        if (arg == "--version") {
            options.action = LauncherOptions::version;
            return options;
        }
        if (arg == "--home") {
            if (i + 1 >= arguments.size()) return refuse("option --home needs a directory");
            options.home = arguments[++i];
        } else if (arg.rfind("--home=", 0) == 0) {
            options.home = arg.substr(7);
        } else if (!arg.empty() && arg[0] == '-') {
            return refuse("unknown option " + arg);
        } else {
            // Not one of the commands (those are taken before the options are read).
            return refuse("unknown command '" + arg + "'");
        }
        if (options.home.empty()) return refuse("option --home needs a directory");
    }
    return options;
}

std::string launcher_usage() {
    return "Usage: tml [--home DIR]\n"
           "Start Tarnwick Motor Ledger, the records of up to 20 vehicles, at its main menu.\n"
           "\n"
           "  --home DIR  keep the records in DIR instead of the default home\n"
           "              ($XDG_DATA_HOME/tml, or ~/.local/share/tml)\n"
           "  -h, --help  show this help and exit\n"
           "  --version   show the version and exit\n"
           "\n"
           "On first start the home is created with TDRIVE.CTL (data drive C), TML.CFG\n"
           "(drives and printer) and an empty TML.CTL; existing files are never replaced.\n"
           "How to type into the suite's fields, its programs and files: man tml\n"
           "\n"
           "Usage: tml COMMAND [--home DIR] [--vehicle NAME | --all] [OPTIONS]\n" +
           subcommand_overview();
}

std::string launcher_version() { return std::string("tml (Tarnwick Motor Ledger) ") + TML_VERSION + "\n"; }

std::string default_home() {
    const char* xdg = getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is to be ignored.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tml";
    const char* home = getenv("HOME");
    if (!home || home[0] == '\0') {
        const struct passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || home[0] == '\0') return {};
    return std::string(home) + "/.local/share/tml";
}

std::vector<std::string> prepare_home(const std::string& home) {
    std::error_code ec;
    // A home made here is its owner's alone, as ssh and gnupg keep theirs; the directories
    // above it are the user's usual ones, and a home that is there keeps its modes.
    if (!std::filesystem::exists(home, ec)) {
        std::filesystem::path parent = std::filesystem::path(home).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        if (!ec && ::mkdir(home.c_str(), 0700) != 0 && errno != EEXIST) ec = std::error_code(errno, std::generic_category());
    }
    if (ec || chdir(home.c_str()) != 0)
        throw SuiteNotice("tml: cannot use " + home + " as the home: " +
                          (ec ? ec.message() : std::string(strerror(errno))));
    // A first start killed half-way left its journal: under the lock (when there is a
    // control file to lock) it is rolled back, and the home is made again whole.
    if (::access("TML.CTL", F_OK) == 0) hold_suite_lock(std::filesystem::current_path().string() + "/TML.CTL");
    std::vector<std::string> created;
    {
        // The drive file and the configuration are one change: after a kill both are
        // there or neither is.
        Journal change(".");
        if (create_new_file(change, "TDRIVE.CTL", new_drive_file())) created.push_back("TDRIVE.CTL");
        if (create_new_file(change, "TML.CFG", config_text)) created.push_back("TML.CFG");
        change.commit();
    }
    // The control file lies on the data drive, wherever TML.CFG puts it; opening it
    // creates it, or completes one that a kill or a full disk cut short.
    char drive = read_data_drive();
    // TML.CFG is read once it is there: the home's own, or the one just written.
    Home prepared(read_suite_config());
    std::string control_name = std::string(1, drive) + ":TML.CTL";
    const bool missing = !std::filesystem::exists(resolve_dos_name(control_name), ec);
    RecordFile control;
    open_control_file(control, drive);
    close_file(control);
    if (missing) created.push_back("TML.CTL");
    release_suite_lock();
    return created;
}

int run_launcher(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    size_t command_at = 0;
    if (const Subcommand* command = subcommand_of(arguments, &command_at)) {
        std::vector<std::string> rest = arguments;
        rest.erase(rest.begin() + static_cast<long>(command_at));
        // A subcommand takes the lock itself; it never adopts one named by whatever
        // started tml.
        unsetenv("TML_LOCK_FD");
        unsetenv("TML_LOCK_OWNER");
        unsetenv("TML_TTY_STATE");
        CommandIo io{std::cout, std::cerr};
        return run_subcommand(command->name, rest, io);
    }
    LauncherOptions options = parse_launcher_arguments(arguments);
    switch (options.action) {
    case LauncherOptions::help:
        std::fputs(launcher_usage().c_str(), stdout);
        return 0;
    case LauncherOptions::version:
        std::fputs(launcher_version().c_str(), stdout);
        return 0;
    case LauncherOptions::usage_error:
        // What was wrong and where the help is, as the commands say it; not the whole help.
        std::fprintf(stderr, "tml: %s\nTry 'tml --help'.\n", outside_text(options.error, outside_locale_is_utf8()).c_str());
        return 2;
    case LauncherOptions::run:
        break;
    }
    std::string home = options.home.empty() ? default_home() : options.home;
    if (home.empty()) {
        std::fprintf(stderr, "tml: no home directory found; name one with --home DIR\n");
        return 1;
    }
    std::error_code ec;
    std::string absolute_home = std::filesystem::absolute(home, ec).lexically_normal().string();
    if (!ec) home = absolute_home;
    try {
        prepare_home(home);
    } catch (const SuiteNotice& notice) {
        std::fprintf(stderr, "%s\n", outside_text(notice.what(), outside_locale_is_utf8()).c_str());
        return 1;
    } catch (const TmlError& e) {
        // The home's name is the user's, with whatever bytes it holds.
        const std::string shown = outside_text(home, outside_locale_is_utf8());
        std::fprintf(stderr,
                     "tml: the home %s cannot be prepared: %s\n"
                     "Check the drives in %s/TML.CFG, or choose the data drive with tsetup "
                     "(run it in %s).\n",
                     shown.c_str(), e.what(), shown.c_str(), shown.c_str());
        return 1;
    }
    // A lock descriptor and a terminal state are only ever passed from one program of the
    // suite to the next, never from whatever started tml.
    unsetenv("TML_LOCK_FD");
    unsetenv("TML_LOCK_OWNER");
    unsetenv("TML_TTY_STATE");
    std::string menu = launcher_directory(argc > 0 ? argv[0] : nullptr) + "/tmenu";
    char* const menu_argv[] = {menu.data(), nullptr};
    execv(menu.c_str(), menu_argv);
    std::fprintf(stderr, "tml: cannot start the main menu %s: %s\n",
                 outside_text(menu, outside_locale_is_utf8()).c_str(), strerror(errno));
    return 1;
}
