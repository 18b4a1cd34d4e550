// Whole programs on a failing disk: a full disk, a write-protected disk, a read error, a
// disk pulled out while a program runs. Each must end through the error line with the
// message the user knows, with every record written before the fault intact on disk and
// the record whose write failed not on disk at all.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "core/errors.h"
#include "fault_homes.h"
#include "files/file_syscalls.h"
#include "maint.h"
#include "reportmenu.h"
#include "setup.h"
#include "tmenu.h"
#include "vehmgr.h"

#include "fuel.h"
#include "reports.h"

namespace {

using namespace fault_homes;

// ---- A disk that refuses the writes to one file ----

struct DiskFault {
    std::string file;     // the file (name as on disk) whose writes fail
    int good_writes = 0;  // writes to it that still pass
    int error = ENOSPC;
    bool reads = false;   // fail its reads instead
    int writes = 0;
    bool fired = false;
};
DiskFault fault;

std::string path_of(int fd) {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

bool is_fault_file(int fd) {
    std::string path = path_of(fd);
    std::string tail = "/" + fault.file;
    return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
}

ssize_t faulty_pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    if (!fault.reads && !fault.fired && is_fault_file(fd) && fault.writes++ >= fault.good_writes) {
        // Only the one write fails: putting the old bytes back afterwards works again.
        fault.fired = true;
        errno = fault.error;
        return -1;
    }
    return ::pwrite(fd, buffer, count, offset);
}

ssize_t faulty_pread(int fd, void* buffer, size_t count, off_t offset) {
    if (fault.reads && is_fault_file(fd)) {
        fault.fired = true;
        errno = fault.error;
        return -1;
    }
    return ::pread(fd, buffer, count, offset);
}

// Opening (creating) the fault file fails: a directory with no room for another entry.
std::string refused_open;
int open_error = 0;
int faulty_open(const char* path, int flags, mode_t mode) {
    std::string p(path), tail = "/" + refused_open;
    if (p.size() >= tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0) {
        errno = open_error;
        return -1;
    }
    return ::open(path, flags, mode);
}

FileSyscalls faulty_disk() {
    FileSyscalls calls = real_file_syscalls();
    calls.pwrite = faulty_pwrite;
    calls.pread = faulty_pread;
    return calls;
}

struct ScriptRun {
    ScriptedTerminal terminal;
    Console con{terminal};
    ProgramRun result;
    ScriptRun(ProgramFunction program, const Keys& keys) {
        terminal.add_keys(keys);
        result = run_scripted(program, con);
    }
};

// ---- Key scripts ----

Keys fill_up(const std::string& date, const std::string& odometer, const std::string& comments) {
    return typed(date + odometer + "0100" "Y" "01500" "A" + comments) + Keys{keys::enter};
}

const Keys two_fill_ups = Keys{keys::f1} + fill_up("012586", "0014000", "ONE") + fill_up("020186", "0014500", "TWO");

// Record 3 (a partial fill) gets 5.0 gallons; the full fill after it, record 4, then gets
// its MPG rewritten.
const Keys change_record_3 = Keys{keys::f2} + typed("0003") + Keys{keys::end, keys::end} + typed("0050") +
                             Keys{keys::enter};

const Keys add_truck = {keys::f2, "T", "R", "U", "C", "K", keys::enter, keys::enter, keys::enter, keys::enter,
                        "0", "0", "1", "2", "3", "4", "5", keys::enter};

const Keys select_van = {keys::f1, "V", "A", "N", keys::enter};

Keys maint_entry(const std::string& date, const std::string& odometer, const std::string& description) {
    return typed(date + odometer + description) + Keys{keys::tab} + typed("0012500" "00750" "Bh*") +
           Keys{keys::enter};
}

const Keys two_maint_entries =
    Keys{keys::f1} + maint_entry("020586", "001500", "BRAKES") + maint_entry("021086", "001600", "TYRES");

const Keys delete_maint_3 = {keys::f3, "0", "0", "0", "3", keys::enter};

std::string record(const std::string& bytes, long n, size_t length = 128) {
    return bytes.substr(static_cast<size_t>(n - 1) * length, length);
}

// ---- Write faults, program by program ----

struct WriteFaultCase {
    const char* what;
    ProgramFunction program;
    std::string request;  // report request left in record 1 for the report generator
    Keys keys;
    const char* file;
    int good_writes;
    int error;
    const char* message;
    // What must be on disk afterwards, given the files before the run.
    std::function<void(const VanHome&, const std::map<std::string, std::string>&)> check;
    bool long_logs = false;  // logs whose reports take several writes
};

void expect_unchanged(const VanHome& home, const std::map<std::string, std::string>& before,
                      const std::vector<std::string>& names) {
    for (const std::string& name : names) EXPECT_EQ(home.bytes(name), before.at(name)) << name;
}

TEST(ProgramFaults, AWriteTheDiskRefusesEndsTheProgramAndKeepsWhatWasWritten) {
    const std::vector<WriteFaultCase> cases = {
        {"fuel log: the second fill-up on a full disk", run_tfuel, "  ", two_fill_ups, "VAN.GAS", 1, ENOSPC,
         "Disk full",
         [](const VanHome& home, const auto& before) {
             std::string gas = home.bytes("VAN.GAS");
             // The first fill-up is record 5; the second is not on disk at all.
             ASSERT_EQ(gas.size(), 5u * 128);
             EXPECT_EQ(gas.substr(0, 4 * 128), before.at("VAN.GAS"));
             EXPECT_EQ(record(gas, 5).substr(1, 21), number_bytes(5) + "01-25-86" + "001400.0 ");
             EXPECT_EQ(record(gas, 5).substr(48, 3), "ONE");
             expect_unchanged(home, before, {"TML.CTL", "VAN.MNT"});
         }},
        {"fuel log: a write-protected disk", run_tfuel, "  ", two_fill_ups, "VAN.GAS", 0, EROFS,
         "Disk Write Protect",
         [](const VanHome& home, const auto& before) { expect_unchanged(home, before, {"VAN.GAS", "TML.CTL"}); }},
        {"fuel log: a disk error", run_tfuel, "  ", two_fill_ups, "VAN.GAS", 0, EIO, "Device I/O Error",
         [](const VanHome& home, const auto& before) { expect_unchanged(home, before, {"VAN.GAS", "TML.CTL"}); }},
        {"fuel log: a change whose MPG rewrite of the next full fill fails", run_tfuel, "  ", change_record_3,
         "VAN.GAS", 1, ENOSPC, "Disk full",
         [](const VanHome& home, const auto& before) {
             // The changed record and the MPG it moves are one change: the failed MPG
             // rewrite takes the changed record back with it.
             expect_unchanged(home, before, {"VAN.GAS", "TML.CTL"});
             EXPECT_FALSE(file_exists(home.data("TML.JNL")));
         }},
        {"maintenance log: the second entry on a full disk", run_tmaint, "  ", two_maint_entries, "VAN.MNT", 1,
         ENOSPC, "Disk full",
         [](const VanHome& home, const auto& before) {
             std::string mnt = home.bytes("VAN.MNT");
             ASSERT_EQ(mnt.size(), 4u * 128);
             EXPECT_EQ(mnt.substr(0, 3 * 128), before.at("VAN.MNT"));
             EXPECT_EQ(record(mnt, 4).substr(2, 18), number_bytes(4) + "02-05-86" + "001500");
             EXPECT_EQ(record(mnt, 4).substr(21, 6), "BRAKES");
             expect_unchanged(home, before, {"TML.CTL", "VAN.GAS"});
         }},
        {"maintenance log: a delete on a write-protected disk", run_tmaint, "  ", delete_maint_3, "VAN.MNT", 0,
         EROFS, "Disk Write Protect",
         [](const VanHome& home, const auto& before) { expect_unchanged(home, before, {"VAN.MNT"}); }},
        {"vehicle manager: select on a write-protected disk", run_tvehmgr, "  ", select_van, "TML.CTL", 0, EROFS,
         "Disk Write Protect",
         [](const VanHome& home, const auto& before) { expect_unchanged(home, before, {"TML.CTL"}); }},
        {"vehicle manager: a full disk while the new vehicle's files are made", run_tvehmgr, "  ", add_truck,
         "TRUCK.MNT", 0, ENOSPC, "Disk full",
         [](const VanHome& home, const auto& before) {
             // The slot and the fuel log written before the fault are taken back: no
             // vehicle is active without its files, and it can be added again.
             expect_unchanged(home, before, {"TML.CTL"});
             for (const char* name : {"TRUCK.GAS", "TRUCK.MNT", "TRUCK.TRV", "TML.JNL"})
                 EXPECT_FALSE(file_exists(home.data(name))) << name;
         }},
        {"report menu: the request on a write-protected disk", run_tlmenu, "  ", {keys::f1}, "TML.CTL", 0, EROFS,
         "Disk Write Protect",
         [](const VanHome& home, const auto& before) { expect_unchanged(home, before, {"TML.CTL"}); }},
        {"report generator: REPORT.GAS fills the disk after one write", run_tlgtm, "F1", {keys::enter, "F"},
         "REPORT.GAS", 1, ENOSPC, "Disk full",
         [](const VanHome& home, const auto& before) {
             expect_unchanged(home, before, {"VAN.GAS", "VAN.MNT"});
             std::string report = home.bytes("REPORT.GAS");
             ASSERT_EQ(report.size(), 64u * 1024);
             EXPECT_EQ(report.substr(0, 33), std::string(33, ' '));
             // The request was cleared at the start, before the report.
             std::string control = home.bytes("TML.CTL");
             EXPECT_EQ(control.substr(247, 2), "  ");
             std::string expected = before.at("TML.CTL");
             expected.replace(247, 2, "  ");
             EXPECT_EQ(control, expected);
         },
         true},
        {"report generator: REPORT.MNT on a disk that fails", run_tlgtm, "F3", {keys::enter, "F"}, "REPORT.MNT", 2,
         EIO, "Device I/O Error",
         [](const VanHome& home, const auto& before) {
             expect_unchanged(home, before, {"VAN.GAS", "VAN.MNT"});
             EXPECT_EQ(home.bytes("REPORT.MNT").size(), 2u * 64 * 1024);
         },
         true},
        {"report generator: a short report's one write refused", run_tlgtm, "F1", {keys::enter, "F"},
         "REPORT.GAS", 0, ENOSPC, "Disk full",
         [](const VanHome& home, const auto& before) {
             expect_unchanged(home, before, {"VAN.GAS", "VAN.MNT"});
             EXPECT_EQ(home.bytes("REPORT.GAS"), "") << "the refused write left nothing";
         }},
        {"drive setup: the drive file on a write-protected disk", run_setup, "  ", {"D"}, "TDRIVE.CTL", 0, EROFS,
         "Disk Write Protect",
         [](const VanHome& home, const auto&) {
             EXPECT_EQ(read_bytes(home.home.file("TDRIVE.CTL")).substr(0, 5), std::string("\x01\x00  C", 5));
         }},
    };
    for (const WriteFaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        VanHome home;
        if (c.request != "  ") home.set_request(c.request);
        if (c.long_logs) {
            home.set("VAN.GAS", long_fuel_log(2500));
            home.set("VAN.MNT", long_maint_log(2500));
        }
        std::map<std::string, std::string> before = snapshot(home.drive_dir);
        fault = DiskFault{c.file, c.good_writes, c.error};
        ScopedFileSyscalls disk(faulty_disk());
        ScriptRun run(c.program, c.keys);
        EXPECT_TRUE(fault.fired) << "the disk never refused a write";
        EXPECT_EQ(run.result.outcome, ProgramRun::failed);
        EXPECT_EQ(run.result.error, c.message);
        EXPECT_TRUE(on_screen(run.con, std::string(c.message) + " at address ")) << screen_text(run.con);
        c.check(home, before);
    }
}

TEST(ProgramFaults, AnUnreadableLogEndsWithDiskMediaErrorAndWritesNothing) {
    struct Case {
        const char* what;
        ProgramFunction program;
        std::string request;
        Keys keys;
        const char* file;
    } cases[] = {
        {"fuel log", run_tfuel, "  ", {}, "VAN.GAS"},
        {"fuel report", run_tlgtm, "F1", {keys::enter, "F"}, "VAN.GAS"},
        {"maintenance report", run_tlgtm, "F3", {keys::enter, "S"}, "VAN.MNT"},
        {"control file", run_tmenu, "  ", {}, "TML.CTL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VanHome home;
        if (c.request != "  ") home.set_request(c.request);
        std::map<std::string, std::string> before = snapshot(home.home.path());
        fault = DiskFault{c.file, 0, EIO};
        fault.reads = true;
        {
            ScopedFileSyscalls disk(faulty_disk());
            ScriptRun run(c.program, c.keys);
            EXPECT_TRUE(fault.fired);
            EXPECT_EQ(run.result.outcome, ProgramRun::failed);
            EXPECT_EQ(run.result.error, "Disk Media Error");
        }
        std::map<std::string, std::string> after = snapshot(home.home.path());
        // The report generator clears the request before it reads the log; nothing else
        // may change.
        for (const std::string& path : changed_paths(before, after)) {
            EXPECT_TRUE(path == "TML.CTL" && c.request != "  ") << path << " changed";
        }
    }
}

TEST(ProgramFaults, AFullDirectoryWhileANewVehiclesFilesAreMadeIsTooManyFiles) {
    struct Case {
        const char* file;
        int error;
        const char* message;
    } cases[] = {
        {"TRUCK.TRV", EMFILE, "Too many files"},
        {"TRUCK.GAS", ENOSPC, "Disk full"},
        {"TRUCK.SRV", EDQUOT, "Too many files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        VanHome home;
        refused_open = c.file;
        open_error = c.error;
        FileSyscalls calls = real_file_syscalls();
        calls.open = faulty_open;
        std::map<std::string, std::string> before = snapshot(home.drive_dir);
        {
            ScopedFileSyscalls disk(calls);
            ScriptRun run(run_tvehmgr, add_truck);
            EXPECT_EQ(run.result.outcome, ProgramRun::failed);
            EXPECT_EQ(run.result.error, c.message);
        }
        // The slot and every file made before the refused one are taken back.
        EXPECT_EQ(changed_paths(before, snapshot(home.drive_dir)), std::vector<std::string>{});
    }
}

// ---- Real faults, each in a child process so that the limit or the mount stays there ----

// What a child run of a program came to, sent back through a pipe.
struct ChildRun {
    bool skipped = false;
    std::string skip_reason;
    int outcome = -1;
    std::string error;
    size_t keys_handed = 0;
    int signal = 0;  // the signal that killed the child, if one did
};

// Runs prepare (in the child, before the program) and then the program on the keys; the
// child ends with _exit, so the home it shares with the parent is not removed twice.
ChildRun run_in_child(std::function<std::string()> prepare, ProgramFunction program, const Keys& keys,
                      size_t act_at = static_cast<size_t>(-1), std::function<void()> action = [] {}) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(pipe_fds[0]);
        std::string report;
        try {
            std::string refused = prepare();
            if (!refused.empty()) {
                report = "S" + refused;
            } else {
                ActingTerminal terminal(keys, act_at, action);
                Console console(terminal);
                ProgramRun result = run_scripted(program, console);
                report = "R" + std::to_string(static_cast<int>(result.outcome)) + " " +
                         std::to_string(terminal.keys_handed()) + " " + result.error;
            }
        } catch (const std::exception& e) {
            // Whatever else ends the run (a notice) is reported, never left to the test
            // framework running on in the child.
            report = "X" + std::string(e.what());
        } catch (...) {
            report = "X";
        }
        ssize_t ignored = write(pipe_fds[1], report.data(), report.size());
        (void)ignored;
        _exit(0);
    }
    close(pipe_fds[1]);
    const std::string report = read_to_end(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ChildRun run;
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    if (report.empty()) return run;
    if (report[0] == 'X') {
        run.error = "uncaught: " + report.substr(1);
        return run;
    }
    if (report[0] == 'S') {
        run.skipped = true;
        run.skip_reason = report.substr(1);
        return run;
    }
    size_t space1 = report.find(' '), space2 = report.find(' ', space1 + 1);
    run.outcome = std::stoi(report.substr(1, space1 - 1));
    run.keys_handed = std::stoul(report.substr(space1 + 1, space2 - space1 - 1));
    run.error = report.substr(space2 + 1);
    return run;
}

std::string limit_file_size(rlim_t bytes) {
    struct rlimit limit{bytes, bytes};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? "" : std::string("setrlimit: ") + std::strerror(errno);
}

TEST(ProgramFaults, AFileSizeLimitIsDiskFullNotASignal) {
    // A disk quota or a size limit (ulimit -f) refuses the write that would grow the file;
    // the user must see "Disk full" with the terminal put back, not a program killed by
    // the kernel's file-size signal.
    VanHome home;
    const std::string gas = home.bytes("VAN.GAS");
    ChildRun run = run_in_child([&] { return limit_file_size(gas.size()); }, run_tfuel, two_fill_ups);
    EXPECT_EQ(run.signal, 0) << strsignal(run.signal);
    EXPECT_EQ(run.outcome, ProgramRun::failed);
    EXPECT_EQ(run.error, "Disk full");
    EXPECT_EQ(home.bytes("VAN.GAS"), gas);
}

TEST(ProgramFaults, AReportThatOutgrowsTheDiskLeavesTheLogsAndTheFirstWrites) {
    VanHome home;
    home.set_request("F1");
    home.set("VAN.GAS", long_fuel_log(2500));
    std::map<std::string, std::string> before = snapshot(home.drive_dir);
    ChildRun run = run_in_child([] { return limit_file_size(64 * 1024 + 512); }, run_tlgtm, {keys::enter, "F"});
    EXPECT_EQ(run.signal, 0) << strsignal(run.signal);
    EXPECT_EQ(run.outcome, ProgramRun::failed);
    EXPECT_EQ(run.error, "Disk full");
    EXPECT_EQ(home.bytes("VAN.GAS"), before.at("VAN.GAS"));
    EXPECT_EQ(home.bytes("VAN.MNT"), before.at("VAN.MNT"));
    EXPECT_EQ(home.bytes("REPORT.GAS").size(), 64u * 1024) << "the whole first write, nothing of the second";
}

// A private mount namespace in which the directory is its own read-only bind mount: the
// write-protect tab of a floppy, without needing root's permission checks (which root
// passes anyway) or touching the machine's mounts.
std::string make_read_only(const std::string& dir) {
    if (unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("private mounts: ") + std::strerror(errno);
    if (mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return std::string("bind mount: ") + std::strerror(errno);
    if (mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return std::string("read-only remount: ") + std::strerror(errno);
    // The current directory was reached through the writable mount underneath.
    std::string here = std::filesystem::current_path().string();
    if (chdir(here.c_str()) != 0) return std::string("chdir: ") + std::strerror(errno);
    return "";
}

TEST(ProgramFaults, AWriteProtectedDriveStopsEveryProgramBeforeItChangesAnything) {
    struct Case {
        const char* what;
        ProgramFunction program;
        Keys keys;
        bool whole_home;  // the home itself (TDRIVE.CTL) is protected, not only the drive
    } cases[] = {
        {"main menu", run_tmenu, {keys::f10}, false},
        {"vehicle manager", run_tvehmgr, select_van, false},
        {"fuel log", run_tfuel, two_fill_ups, false},
        {"maintenance log", run_tmaint, {keys::f10}, false},
        {"report menu", run_tlmenu, {keys::f1}, false},
        {"report generator", run_tlgtm, {keys::enter, "F"}, false},
        {"drive setup", run_setup, {"D"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VanHome home("data");
        std::map<std::string, std::string> before = snapshot(home.home.path());
        std::string protect = c.whole_home ? home.home.path() : home.drive_dir;
        ChildRun run = run_in_child([&] { return make_read_only(protect); }, c.program, c.keys);
        if (run.skipped) GTEST_SKIP() << "no private read-only mount here: " << run.skip_reason;
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.outcome, ProgramRun::failed);
        EXPECT_EQ(run.error, "Disk Write Protect");
        EXPECT_EQ(changed_paths(before, snapshot(home.home.path())), std::vector<std::string>{});
    }
}

TEST(ProgramFaults, ADriveWhoseDirectoryGoesAwayMidRunIsDiskNotReadyAtTheNextWrite) {
    // The data drive's directory is removed (the stick pulled, the share gone) while the
    // program waits for a key. The write that follows must fail at once: a record written
    // into a file that no longer has a name is lost while the program carries on as if it
    // had been kept.
    struct Case {
        const char* what;
        ProgramFunction program;
        std::string request;
        Keys keys;
        size_t remove_before;  // the key before which the directory goes
        bool recreate;         // an empty directory of the same name comes back at once
    } cases[] = {
        {"fuel log: the fill-up's Enter", run_tfuel, "  ", two_fill_ups, 28, false},
        {"fuel log: another disk in the drive", run_tfuel, "  ", two_fill_ups, 28, true},
        {"fuel log: the change's Enter", run_tfuel, "  ", change_record_3, 11, false},
        {"maintenance log: the entry's Enter", run_tmaint, "  ", two_maint_entries, 35, false},
        {"maintenance log: the delete's Enter", run_tmaint, "  ", delete_maint_3, 5, true},
        {"vehicle manager: the selection's Enter", run_tvehmgr, "  ", select_van, 4, false},
        {"report menu: F1", run_tlmenu, "  ", {keys::f1}, 0, true},
        {"report generator: the destination", run_tlgtm, "F1", {keys::enter, "F"}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VanHome home("data");
        if (c.request != "  ") home.set_request(c.request);
        std::string dir = home.drive_dir;
        bool recreate = c.recreate;
        ChildRun run = run_in_child([] { return std::string(); }, c.program, c.keys, c.remove_before, [dir, recreate] {
            std::filesystem::remove_all(dir);
            if (recreate) std::filesystem::create_directory(dir);
        });
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.outcome, ProgramRun::failed);
        EXPECT_EQ(run.error, "Disk not Ready");
        // It stopped at the write: the keys after it were never asked for.
        EXPECT_EQ(run.keys_handed, std::min(c.keys.size(), std::max(c.remove_before + 1, size_t{1})))
            << "the program went on after the write";
        if (recreate) {
            EXPECT_EQ(snapshot(dir), (std::map<std::string, std::string>{}));
        }
    }
}

}  // namespace
