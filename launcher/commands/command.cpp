#include "command.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/errors.h"
#include "files/books.h"
#include "files/home.h"
#include "files/suite_lock.h"
#include "launcher.h"
#include "program/program.h"

namespace {

// Paths on the command line are the user's, taken from the directory tml was started in;
// the session then works inside the home.
std::string absolute_path(const std::string& path) {
    // An empty path means none was given and "-" means standard output to deliver_output; made
    // absolute, either would become the name of something in the current directory.
    if (path.empty() || path == "-") return path;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

// A lone "-" is too short to count as an option, so it passes as a positional argument.
bool is_option_text(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

}  // namespace

std::string absolute_command_path(const std::string& path) { return absolute_path(path); }

// Walks the arguments once, left to right. An option given twice keeps its last value, and a value
// may stand in the same argument after "=" or in the next one.
CommandArgs parse_command_args(const std::string& command, const std::vector<std::string>& arguments,
                               const std::vector<OptionRule>& own_options) {
    CommandArgs args;
    args.command = command;
    bool options_over = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (options_over || !is_option_text(arg)) {
            args.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_over = true;
            continue;
        }
        std::string name = arg, value;
        bool inline_value = false;
        size_t equals = arg.find('=');
        // Only options with two dashes are split at the first "=": "--format=tml" gives the name
        // "--format" and the value "tml", while "-o=x" stays whole and is looked up under that
        // name.
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            inline_value = true;
        }
        // Steps i past the value, so the loop does not read it again as an argument. The next
        // argument is taken whatever it looks like, which lets "-o -" work.
        auto take_value = [&]() {
            if (inline_value) return value;
            if (i + 1 >= arguments.size()) throw UsageError("option " + name + " needs a value");
            return arguments[++i];
        };
        auto refuse_value = [&]() {
            if (inline_value) throw UsageError("option " + name + " takes no value");
        };
        if (name == "--help" || name == "-h") {
            refuse_value();
            args.help = true;
        } else if (name == "--home") {
            args.home = take_value();
            if (args.home.empty()) throw UsageError("option --home needs a directory");
        } else if (name == "--vehicle") {
            args.vehicle = take_value();
            if (args.vehicle.empty()) throw UsageError("option --vehicle needs a vehicle name");
        } else if (name == "--all") {
            refuse_value();
            args.all = true;
        } else {
            // Points into own_options, which outlives the loop. If two rules share a name, the
            // later one is used.
            const OptionRule* option = nullptr;
            for (const OptionRule& own : own_options)
                if (own.name == name) option = &own;
            if (!option) throw UsageError("unknown option " + name);
            if (option->takes_value) {
                args.options[name] = take_value();
                // This has to happen before a session opens; afterwards a relative path would be
                // taken from the home.
                if (name == "-o" || name == "--output") args.options[name] = absolute_path(args.options[name]);
            } else {
                refuse_value();
                args.options[name] = "";
            }
        }
    }
    // Tested after the loop, so the order of the two options makes no difference.
    if (args.all && !args.vehicle.empty()) throw UsageError("--vehicle and --all exclude one another");
    return args;
}

std::string command_home(const CommandArgs& args) {
    std::string home = args.home.empty() ? default_home() : args.home;
    if (home.empty()) throw DataRefusal("no home directory found; name one with --home DIR");
    return absolute_path(home);
}

// The control file is closed before the lock is released, so no other program can take the lock
// while it is still open here. Errors are swallowed because a destructor must not throw.
Session::~Session() {
    if (control_.is_open()) {
        try {
            close_file(control_);
        } catch (const TmlError&) {
            // Only read, or already flushed by the command: nothing is lost here.
        }
    }
    release_suite_lock();
    if (!previous_dir_.empty() && chdir(previous_dir_.c_str()) != 0) {
        // The process ends right after a session; the directory it ends in does not matter.
    }
}

// The steps build on one another: the current directory is changed before the drive and
// configuration are read, and the drive gives the control file its name. Nothing is returned
// unless all of them succeed.
std::unique_ptr<Session> Session::open(const CommandArgs& args) {
    std::string home = command_home(args);
    std::error_code ec;
    if (!std::filesystem::is_directory(home, ec))
        throw DataRefusal("no home at " + home + " (start tml once to create it, or name one with --home DIR)");
    // From here on a throw destroys the session, and its destructor changes back to the old
    // directory. It also calls release_suite_lock when the lock was never taken, so that call has
    // to tolerate this.
    std::unique_ptr<Session> session(new Session());
    // Has to be read before chdir, or the destructor would return to the home.
    session->previous_dir_ = std::filesystem::current_path(ec).string();
    if (chdir(home.c_str()) != 0)
        throw DataRefusal("cannot use " + home + " as the home: " + std::strerror(errno));
    session->home_ = home;
    session->drive_ = read_data_drive();
    session->in_home_ = std::make_unique<Home>(read_suite_config());
    std::string control_name = control_file_name(session->drive_);
    if (!std::filesystem::exists(resolve_dos_name(control_name), ec))
        throw DataRefusal(home + ": no " + control_name.substr(2) + " on data drive " +
                          std::string(1, session->drive_) + " (start tml once to create it)");
    // Taking the lock here is what makes a running program of the suite refuse us.
    open_control_file(session->control_, session->drive_);
    session->company_ = read_company_record(session->control_);
    return session;
}

std::vector<Vehicle> Session::active_vehicles() {
    std::vector<Vehicle> vehicles;
    for (int slot : listed_slots(control_)) {
        ControlRecord record = read_control_record(control_, slot);
        // A blank status marks an active slot; a listed slot with any other status is passed over.
        if (record.status != ' ') continue;
        std::string name = current_vehicle_name(record);
        if (name.empty()) continue;
        vehicles.push_back({slot, name, record});
    }
    return vehicles;
}

// Never returns an empty list: --all and --vehicle throw when nothing active matches, and the
// default throws when no vehicle is selected. Callers can rely on at least one entry.
std::vector<Vehicle> Session::vehicles(const CommandArgs& args) {
    if (args.all) {
        std::vector<Vehicle> all = active_vehicles();
        if (all.empty()) throw DataRefusal(path_of(control_file_name(drive_).substr(2)) + ": no active vehicle");
        return all;
    }
    if (!args.vehicle.empty()) {
        std::string name;
        // Raises only a-z, independent of the locale: "van-2" becomes "VAN-2". Other characters
        // pass unchanged and are left to valid_vehicle_name.
        for (char c : args.vehicle) name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        if (!valid_vehicle_name(name))
            throw UsageError("--vehicle " + args.vehicle + ": a vehicle name is 1-8 of 0-9, - and A-Z");
        int slot = find_vehicle(control_, name);
        // Slot 0 means not found, so it must not be read as a record; the empty record only fills
        // the place until the test below throws.
        ControlRecord record = slot ? read_control_record(control_, slot) : ControlRecord{};
        if (!slot || record.status != ' ')
            throw DataRefusal(path_of(control_file_name(drive_).substr(2)) + ": no vehicle " + name);
        return {{slot, name, record}};
    }
    // Record 1 is the current-vehicle record. Its own texts are returned, not those of the
    // vehicle's slot, and the slot may be 0 if find_vehicle finds none.
    ControlRecord record1 = read_control_record(control_, 1);
    std::string name = current_vehicle_name(record1);
    if (name.empty())
        throw DataRefusal(path_of(control_file_name(drive_).substr(2)) +
                          ": no vehicle is selected (select one in the vehicle manager, or use --vehicle NAME or --all)");
    return {{find_vehicle(control_, name), name, record1}};
}

std::string Session::path_of(const std::string& file_name) const {
    return resolve_dos_name(config(), std::string(1, drive_) + ":" + file_name);
}

namespace {

// A command's output never takes the place of one of the suite's own files ("-o VAN.GAS"
// in the home replaced the fuel log with CSV): a file with the name of a control file or of
// a vehicle's book, in a directory that holds a home's or a data drive's control file.
void refuse_record_file(const std::string& target) {
    const std::filesystem::path path(target);
    std::string name = path.filename().string();
    std::error_code ec;
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
    if (!std::filesystem::exists(directory / "TML.CTL", ec) && !std::filesystem::exists(directory / "TDRIVE.CTL", ec))
        return;
    static constexpr std::string_view suite_files[] = {"TML.CTL", "TDRIVE.CTL", "TML.CFG", "TML.JNL", "UNITS.CFG"};
    bool own = std::find(std::begin(suite_files), std::end(suite_files), name) != std::end(suite_files);
    // REPORT.GAS and its kind are the report generator's files, written over by every report.
    const size_t dot = name.rfind('.');
    for (const Book& book : vehicle_books)
        own = own || (dot != std::string::npos && dot > 0 && name.substr(0, dot) != "REPORT" &&
                      name.substr(dot) == book.extension);
    if (own)
        throw DataRefusal(target + ": a file of the suite's records, not one to write over; name another file with -o FILE");
}

}  // namespace

std::string temporary_beside(const std::string& target) { return target + ".tml-" + std::to_string(getpid()); }

void hold_temporary(int fd) { ::flock(fd, LOCK_EX | LOCK_NB); }

void remove_dead_temporaries(const std::string& target) {
    const std::filesystem::path path(target);
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
    const std::string prefix = path.filename().string() + ".tml-";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(entry.path().c_str());
        ::close(fd);
    }
}

DataRefusal write_refusal(const std::string& target, int error) {
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return DataRefusal(target + ": Disk full; nothing was kept");
    return DataRefusal(target + ": cannot be written: " + std::strerror(error));
}

namespace {

void write_bytes_to(int fd, const char* data, size_t count, const std::string& target) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw write_refusal(target, n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
}

constexpr size_t spool_piece = 64 * 1024;

// The directory a target is named in, to flush once its new name is in it.
std::string directory_of(const std::string& target) {
    const std::filesystem::path path(target);
    return path.has_parent_path() ? path.parent_path().string() : ".";
}

}  // namespace

ReplacementFile::ReplacementFile(const std::string& target) : target_(target) {
    // Only a regular file is replaced: the rename would put the output in the place of a
    // device (/dev/full, as root), a FIFO or a link, which are none of the user's files.
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        const char* kind = S_ISLNK(st.st_mode) ? "a symbolic link" : S_ISDIR(st.st_mode) ? "a directory"
                           : S_ISFIFO(st.st_mode) ? "a FIFO" : "a device";
        throw DataRefusal(target + ": Bad file number: it is " + std::string(kind) +
                          ", not a file to replace; name a regular file with -o FILE");
    }
    refuse_record_file(target);
    remove_dead_temporaries(target);
    temporary_ = temporary_beside(target);
    // What is written holds records of the home: its owner's alone, as the home's files are.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) throw write_refusal(target, errno);
    hold_temporary(fd_);
}

ReplacementFile::~ReplacementFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(temporary_.c_str());
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)), fd_(other.fd_) {
    other.fd_ = -1;
}

void ReplacementFile::write(std::string_view bytes) { write_bytes_to(fd_, bytes.data(), bytes.size(), target_); }

void ReplacementFile::start_flush() { ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE); }

void commit_files(std::vector<ReplacementFile>& files) {
    for (ReplacementFile& file : files) file.start_flush();
    for (ReplacementFile& file : files)
        if (::fsync(file.fd_) != 0) throw write_refusal(file.target_, errno);
    std::vector<std::string> directories;
    for (ReplacementFile& file : files) {
        // Renamed while still open and locked: an export of the same target starting now
        // does not take the temporary for a dead one's and remove it first.
        if (::rename(file.temporary_.c_str(), file.target_.c_str()) != 0) throw write_refusal(file.target_, errno);
        ::close(file.fd_);
        file.fd_ = -1;
        const std::string directory = directory_of(file.target_);
        if (std::find(directories.begin(), directories.end(), directory) == directories.end())
            directories.push_back(directory);
    }
    for (const std::string& directory : directories) {
        int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        int error = ::fsync(fd) == 0 ? 0 : errno;
        ::close(fd);
        // A directory that cannot be flushed (EINVAL on some file systems) keeps the names
        // as the kernel has them; a device error is the user's to know.
        if (error == EIO || error == ENOSPC || error == EDQUOT) throw write_refusal(directory, error);
    }
}

namespace {

// Writes the target beside itself and renames it over the old one: a reader never sees
// half a file, and a failure leaves an earlier file of that name as it was.
void replace_file(const std::string& target, const std::function<void(ReplacementFile&)>& write) {
    std::vector<ReplacementFile> files;
    files.emplace_back(target);
    write(files.front());
    commit_files(files);
}

}  // namespace

void deliver_output(const CommandArgs& args, CommandIo& io, const std::string& bytes) {
    std::string target = args.value("-o");
    if (target.empty() || target == "-") {
        io.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        io.out.flush();
        return;
    }
    replace_file(target, [&](ReplacementFile& file) { file.write(bytes); });
}

void deliver_output(const CommandArgs& args, CommandIo& io,
                    const std::function<void(const std::function<void(std::string_view)>&)>& produce) {
    std::string target = args.value("-o");
    if (target.empty() || target == "-") {
        produce([&](std::string_view piece) { io.out.write(piece.data(), static_cast<std::streamsize>(piece.size())); });
        io.out.flush();
        return;
    }
    replace_file(target, [&](ReplacementFile& file) {
        produce([&](std::string_view piece) { file.write(piece); });
    });
}

OutputSpool::OutputSpool() {
    char name[] = "/tmp/tml-output-XXXXXX";
    fd_ = ::mkstemp(name);
    if (fd_ < 0) throw DataRefusal(std::string("cannot make a temporary file: ") + std::strerror(errno));
    ::unlink(name);
}

OutputSpool::~OutputSpool() {
    if (fd_ >= 0) ::close(fd_);
}

OutputSpool::OutputSpool(OutputSpool&& other) noexcept : fd_(other.fd_), size_(other.size_) {
    other.fd_ = -1;
    other.size_ = 0;
}

void OutputSpool::append(std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, size_ + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw DataRefusal(std::string("cannot write a temporary file: ") + std::strerror(errno));
        done += static_cast<size_t>(n);
    }
    size_ += static_cast<off_t>(bytes.size());
}

namespace {

// Every piece of the spool's file in turn.
template <typename Take>
void for_each_piece(int fd, off_t size, Take take) {
    std::string piece(spool_piece, '\0');
    for (off_t at = 0; at < size;) {
        ssize_t n = ::pread(fd, piece.data(), std::min<size_t>(spool_piece, static_cast<size_t>(size - at)), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw DataRefusal(std::string("cannot read a temporary file: ") + std::strerror(errno));
        take(piece.data(), static_cast<size_t>(n));
        at += n;
    }
}

}  // namespace

void OutputSpool::copy_to(std::ostream& out) const {
    for_each_piece(fd_, size_, [&](const char* data, size_t count) { out.write(data, static_cast<std::streamsize>(count)); });
}
