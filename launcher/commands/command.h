// What every subcommand of tml shares: its command line (the common options --home,
// --vehicle, --all and --help, and the options of its own), the home opened under the
// suite's lock, the vehicles it works on, and the three ways it ends (0 done, 1 the data
// says no, 2 a bad command line).
#pragma once

#include <sys/types.h>

#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/control_files.h"
#include "files/home.h"
#include "files/record_file.h"

// A bad command line: exit status 2, the message and a pointer to --help on stderr.
struct UsageError : std::runtime_error {
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// The data says no (a missing log, a bad row, a vehicle that does not exist): exit status
// 1. The message names the file, the line or the record.
struct DataRefusal : std::runtime_error {
    explicit DataRefusal(const std::string& message) : std::runtime_error(message) {}
};

// An option of a subcommand: "--from" with a value, or a flag such as "--dos".
struct OptionRule {
    std::string name;       // with its dashes: "--from", "-o"
    bool takes_value = false;
    std::string help;       // one line for --help, "" to leave it to the command's text
};

struct CommandArgs {
    std::string command;   // "report"
    std::string home;      // --home DIR; empty: the default home
    std::string vehicle;   // --vehicle NAME
    bool all = false;      // --all
    bool help = false;     // --help or -h
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;  // given options: flags hold ""

    bool has(const std::string& option) const { return options.count(option) != 0; }
    std::string value(const std::string& option, const std::string& fallback = "") const {
        auto it = options.find(option);
        return it == options.end() ? fallback : it->second;
    }
};

// The common options and the command's own ones; anything else is a UsageError.
CommandArgs parse_command_args(const std::string& command, const std::vector<std::string>& arguments,
                               const std::vector<OptionRule>& own_options);

// Where a subcommand writes: the report, the CSV or the figures to out, every warning and
// error to err.
struct CommandIo {
    std::ostream& out;
    std::ostream& err;
    std::istream* in = &std::cin;  // what `tml import -` reads
};

// A vehicle as a subcommand sees it: the name and code texts of its slot (or of the
// current-vehicle record for the selected vehicle, as the log programs see it).
struct Vehicle {
    int slot = 0;             // 4-23; 0 for the current-vehicle record with no active slot
    std::string name;         // without trailing blanks
    ControlRecord record;     // texts at full width
};

// The home opened for a subcommand: the current directory is the home, the data drive is
// read and TML.CTL is open with the suite's lock held until the session ends, so that no
// program of the suite runs meanwhile.
class Session {
public:
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // Opens the home of the command line; another program running is a SuiteNotice with
    // the suite's own notice, a missing home or control file a DataRefusal.
    static std::unique_ptr<Session> open(const CommandArgs& args);

    const std::string& home() const { return home_; }
    // The home's TML.CFG, read once when the session opened.
    const SuiteConfig& config() const { return in_home_->config(); }
    char drive() const { return drive_; }
    RecordFile& control() { return control_; }
    const CompanyRecord& company() const { return company_; }
    // The vehicles of --vehicle NAME, --all, or the selected vehicle (in slot order for --all).
    std::vector<Vehicle> vehicles(const CommandArgs& args);
    // Every active vehicle, in slot order.
    std::vector<Vehicle> active_vehicles();
    // The data drive's place on this machine of a file name ("VAN-2.GAS").
    std::string path_of(const std::string& file_name) const;

private:
    Session() = default;
    std::string home_;
    std::string previous_dir_;
    std::unique_ptr<Home> in_home_;  // in use for the session's life
    char drive_ = 'C';
    RecordFile control_;
    CompanyRecord company_;
};

// A path of the command line as an absolute path, taken from the directory tml was
// started in (sessions work inside the home).
std::string absolute_command_path(const std::string& path);

// The home named by --home, or the default home, as an absolute path.
std::string command_home(const CommandArgs& args);

// The temporary file a command writes beside its target and renames over it once whole:
// the target's name, ".tml-" and the process number. It is held under an exclusive lock
// while it is written, so that one whose lock can be taken was left by a command that died
// (killed, the power cut): the next command writing that target removes it.
std::string temporary_beside(const std::string& target);
void remove_dead_temporaries(const std::string& target);
// Takes the lock of a temporary file just made.
void hold_temporary(int fd);

// The refusal of a write of the target that failed with the errno: "Disk full" for a full
// disk, a quota or a file too large for it; the earlier file of that name is kept.
DataRefusal write_refusal(const std::string& target, int error);

// A file of -o being made beside its target (temporary_beside, its lock held) and put in
// the target's place by commit_files: until then the target is as it was, and a file that
// is never committed is removed when it goes. A target that is not a regular file, or is
// one of the home's own files, is refused as the file is made.
class ReplacementFile {
public:
    explicit ReplacementFile(const std::string& target);
    ~ReplacementFile();
    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    void write(std::string_view bytes);
    // The bytes so far set on their way to the device while more is made elsewhere: the
    // flush of commit_files then has less to wait for.
    void start_flush();
    const std::string& target() const { return target_; }

private:
    friend void commit_files(std::vector<ReplacementFile>& files);
    std::string target_, temporary_;
    int fd_ = -1;
};

// Every file in the place of its target, each whole and on the device: all are flushed
// first (a failure there replaces none), then renamed, then each directory is flushed
// once so that the new names last too. A crash leaves each target old or new, never half.
void commit_files(std::vector<ReplacementFile>& files);

// Writes the bytes to the file of -o (replaced whole: written beside it, then renamed) or,
// without -o, to out.
void deliver_output(const CommandArgs& args, CommandIo& io, const std::string& bytes);
// The same for output made a piece at a time: produce hands each piece to the write it is
// given, which passes it on at once (to out, or to the file beside the one of -o).
void deliver_output(const CommandArgs& args, CommandIo& io,
                    const std::function<void(const std::function<void(std::string_view)>&)>& produce);

// Output made before any of it may be delivered (a command that refuses part-way writes
// nothing), kept in an unlinked file of its own rather than in memory: an export of the
// longest logs takes the memory of a short one.
class OutputSpool {
public:
    OutputSpool();
    ~OutputSpool();
    OutputSpool(OutputSpool&& other) noexcept;
    OutputSpool& operator=(OutputSpool&&) = delete;
    OutputSpool(const OutputSpool&) = delete;
    OutputSpool& operator=(const OutputSpool&) = delete;

    void append(std::string_view bytes);
    bool empty() const { return size_ == 0; }
    // Its bytes, a piece at a time, to the stream.
    void copy_to(std::ostream& out) const;

private:
    int fd_ = -1;
    off_t size_ = 0;
};

// A subcommand of tml. The table of subcommands is in subcommands.cpp.
struct Subcommand {
    const char* name;
    const char* synopsis;  // "report KIND [--from DATE] ..."
    const char* summary;   // one line for tml --help
    // The whole --help text after the synopsis line.
    std::string (*help)();
    std::vector<OptionRule> (*options)();
    int (*run)(const CommandArgs& args, CommandIo& io);
};

const std::vector<Subcommand>& subcommands();
const Subcommand* find_subcommand(const std::string& name);

// Runs "tml COMMAND ARGS...": the exit status, messages on io.err as "tml COMMAND: ...".
int run_subcommand(const std::string& command, const std::vector<std::string>& arguments, CommandIo& io);
// The subcommand of a tml command line, or nothing (the interactive suite): the first
// argument that is not an option or the value of --home. index: where it stands.
const Subcommand* subcommand_of(const std::vector<std::string>& arguments, size_t* index = nullptr);
// The lines for tml --help that list the subcommands.
std::string subcommand_overview();

// ---- the subcommands, each in a file of its own ----

int run_report_command(const CommandArgs& args, CommandIo& io);
std::string report_command_help();
std::vector<OptionRule> report_command_options();

int run_export_command(const CommandArgs& args, CommandIo& io);
std::string export_command_help();
std::vector<OptionRule> export_command_options();

int run_import_command(const CommandArgs& args, CommandIo& io);
std::string import_command_help();
std::vector<OptionRule> import_command_options();

int run_stats_command(const CommandArgs& args, CommandIo& io);
std::string stats_command_help();
std::vector<OptionRule> stats_command_options();

int run_check_command(const CommandArgs& args, CommandIo& io);
std::string check_command_help();
std::vector<OptionRule> check_command_options();

int run_backup_command(const CommandArgs& args, CommandIo& io);
std::string backup_command_help();
std::vector<OptionRule> backup_command_options();

int run_add_command(const CommandArgs& args, CommandIo& io);
std::string add_command_help();
std::vector<OptionRule> add_command_options();

int run_list_command(const CommandArgs& args, CommandIo& io);
std::string list_command_help();
std::vector<OptionRule> list_command_options();

int run_due_command(const CommandArgs& args, CommandIo& io);
std::string due_command_help();
std::vector<OptionRule> due_command_options();

int run_chart_command(const CommandArgs& args, CommandIo& io);
std::string chart_command_help();
std::vector<OptionRule> chart_command_options();
