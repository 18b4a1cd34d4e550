// One program of the suite at a time. While another process holds the control file's lock
// every program that opens TML.CTL stops with the notice and leaves every file as it was;
// the lock goes with a hand-over into the next program (a real exec of this test binary
// plays the next program), and is free again once its last holder has ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/errors.h"
#include "fault_homes.h"
#include "maint.h"
#include "reportmenu.h"
#include "setup.h"
#include "files/suite_lock.h"
#include "tmenu.h"
#include "vehmgr.h"

#include "fuel.h"
#include "reports.h"

namespace {

using namespace fault_homes;

// Another process of the suite: it holds the lock on the control file until told to go.
class OtherProgram {
public:
    explicit OtherProgram(const std::string& control_path) {
        int ready[2], stop[2];
        if (pipe(ready) != 0 || pipe(stop) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(stop[1]);
            int fd = open(control_path.c_str(), O_RDONLY);
            char answer = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'L' : 'N';
            ssize_t ignored = write(ready[1], &answer, 1);
            (void)ignored;
            char c;
            while (read(stop[0], &c, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(stop[0]);
        stop_fd_ = stop[1];
        char answer = 0;
        if (read(ready[0], &answer, 1) == 1) locked_ = answer == 'L';
        close(ready[0]);
    }
    ~OtherProgram() { end(); }
    bool locked() const { return locked_; }
    void end() {
        if (pid_ <= 0) return;
        close(stop_fd_);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int stop_fd_ = -1;
    bool locked_ = false;
};

// Whether a process other than this one could take the lock now.
bool lock_free_for_others(const std::string& control_path) {
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(control_path.c_str(), O_RDONLY);
        _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Program {
    const char* name;
    ProgramFunction function;
    std::string request;
    Keys keys;
};

const Program programs[] = {
    {"tmenu", run_tmenu, "  ", {keys::f1}},
    {"tvehmgr", run_tvehmgr, "  ", {keys::f1, "V", "A", "N", keys::enter, keys::f10}},
    {"tfuel", run_tfuel, "  ", Keys{keys::f1} + typed("012586" "0014000" "0100" "Y" "01500" "A" "X") + Keys{keys::enter}},
    {"tmaint", run_tmaint, "  ", {keys::f3, "0", "0", "0", "1", keys::enter, keys::f10}},
    {"tlmenu", run_tlmenu, "  ", {keys::f1}},
    {"tlgtm", run_tlgtm, "F1", {keys::enter, "F"}},
};

TEST(SuiteLock, WhileAnotherProgramHoldsTheControlFileEveryProgramSaysSoAndWritesNothing) {
    for (const Program& p : programs) {
        SCOPED_TRACE(p.name);
        VanHome home("data");
        if (p.request != "  ") home.set_request(p.request);
        // This process took the lock when the home was made; the other program must get it.
        release_suite_lock();
        OtherProgram other(home.data("TML.CTL"));
        ASSERT_TRUE(other.locked());
        const auto before = snapshot(home.home.path());
        ScriptedTerminal terminal(p.keys);
        Console console(terminal);
        try {
            ProgramRun run = run_scripted(p.function, console);
            ADD_FAILURE() << "ran beside the other program: outcome " << run.outcome << " " << run.error;
        } catch (const SuiteNotice& notice) {
            std::string text = notice.what();
            EXPECT_NE(text.find("only one may run at a time"), std::string::npos) << text;
            EXPECT_NE(text.find("TML.CTL"), std::string::npos) << text;
        }
        close_all_files();
        EXPECT_EQ(changed_paths(before, snapshot(home.home.path())), std::vector<std::string>{});
        // Once the other program has ended, the same run goes through.
        other.end();
        ScriptedTerminal again(p.keys);
        Console second(again);
        EXPECT_NO_THROW(run_scripted(p.function, second));
        release_suite_lock();
    }
}

TEST(SuiteLock, ALockDescriptorNamedByTheEnvironmentIsAdoptedOnlyWhenItIsTheControlFile) {
    // A left-over or forged TML_LOCK_FD naming some other open file must not stand in for
    // the lock: the program takes its own, and so meets the other program's.
    VanHome home("data");
    release_suite_lock();
    OtherProgram other(home.data("TML.CTL"));
    ASSERT_TRUE(other.locked());
    int unrelated = open(home.home.file("TDRIVE.CTL").c_str(), O_RDONLY);
    ASSERT_GE(unrelated, 3);
    for (const std::string& value : {std::to_string(unrelated), std::string("999"), std::string("x"),
                                     std::string("2")}) {
        SCOPED_TRACE("TML_LOCK_FD=" + value);
        setenv("TML_LOCK_FD", value.c_str(), 1);
        ScriptedTerminal terminal({keys::f1});
        Console console(terminal);
        EXPECT_THROW(run_scripted(run_tmenu, console), SuiteNotice);
        close_all_files();
        EXPECT_EQ(getenv("TML_LOCK_FD"), nullptr) << "the name of the descriptor stays for the next program";
    }
    close(unrelated);
    unsetenv("TML_LOCK_FD");
}

// A shell that opened the control file itself and names that descriptor (with or without
// a made-up mark) gets no lock through it while another program holds the lock.
TEST(SuiteLock, AShellsOwnDescriptorOnTheControlFileIsNoHandedOverLock) {
    VanHome home("data");
    release_suite_lock();
    OtherProgram other(home.data("TML.CTL"));
    ASSERT_TRUE(other.locked());
    int shells = open(home.data("TML.CTL").c_str(), O_RDONLY);
    ASSERT_GE(shells, 3);
    struct stat st;
    ASSERT_EQ(fstat(shells, &st), 0);
    const std::string right_file = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":";
    for (const std::string& mark : {std::string(), right_file + "1", right_file + std::to_string(getpid())}) {
        SCOPED_TRACE("TML_LOCK_OWNER=" + mark);
        setenv("TML_LOCK_FD", std::to_string(shells).c_str(), 1);
        if (!mark.empty()) setenv("TML_LOCK_OWNER", mark.c_str(), 1);
        ScriptedTerminal terminal({keys::f1});
        Console console(terminal);
        EXPECT_THROW(run_scripted(run_tmenu, console), SuiteNotice);
        close_all_files();
        EXPECT_EQ(getenv("TML_LOCK_OWNER"), nullptr);
    }
    close(shells);
    unsetenv("TML_LOCK_FD");
    unsetenv("TML_LOCK_OWNER");
}

// The drive setup rewrites TDRIVE.CTL only under the lock: with another program running
// it says so and changes nothing.
TEST(SuiteLock, TheDriveSetupWaitsForNoProgramAndChangesNothingWhileOneRuns) {
    VanHome home("data");
    release_suite_lock();
    const std::string before = read_bytes(home.home.file("TDRIVE.CTL"));
    {
        OtherProgram other(home.data("TML.CTL"));
        ASSERT_TRUE(other.locked());
        ScriptedTerminal terminal({"D"});
        Console console(terminal);
        EXPECT_THROW(run_scripted(run_setup, console), SuiteNotice);
        EXPECT_EQ(read_bytes(home.home.file("TDRIVE.CTL")), before);
    }
    // Once the other program has ended, the drive is changed.
    ScriptedTerminal terminal({"D"});
    Console console(terminal);
    run_scripted(run_setup, console);
    EXPECT_EQ(read_bytes(home.home.file("TDRIVE.CTL"))[4], 'D');
    release_suite_lock();
}

// ---- The lock across a real hand-over ----

// The next program after a hand-over: this binary started again with the lock's
// descriptor, running the report generator. It is left out of ordinary runs.
TEST(SuiteLockNextProgram, DISABLED_RunsOnTheLockItWasHandedAndKeepsOthersOut) {
    const char* home = getenv("TML_LOCK_TEST_HOME");
    const char* ready = getenv("TML_LOCK_TEST_READY");
    const char* go = getenv("TML_LOCK_TEST_GO");
    if (!home || !ready || !go) GTEST_SKIP() << "started only by the hand-over test";
    // Started: the program before now lets go of its own copy of the descriptor, and
    // looks whether the lock is still held, before this one runs any of the suite's code.
    ASSERT_EQ(write(std::atoi(ready), "r", 1), 1);
    close(std::atoi(ready));
    char c;
    ASSERT_EQ(read(std::atoi(go), &c, 1), 0);
    std::filesystem::current_path(home);
    // As the next program's start-up does.
    Home next(read_suite_config());
    const std::string control = std::string(home) + "/data/TML.CTL";
    bool others_kept_out = false;
    ActingTerminal terminal({keys::esc, keys::f10}, 0, [&] { others_kept_out = !lock_free_for_others(control); });
    Console console(terminal);
    ProgramRun run;
    EXPECT_NO_THROW(run = run_scripted(run_tlgtm, console));
    EXPECT_EQ(run.outcome, ProgramRun::handed_over) << run.error;
    EXPECT_EQ(run.target, "TLMENU.EXE");
    EXPECT_TRUE(others_kept_out) << "another process got the lock while the next program ran";
    // The request the report menu wrote was taken and cleared.
    EXPECT_EQ(read_bytes(control).substr(247, 2), "  ");
}

TEST(SuiteLock, TheLockGoesWithTheHandOverIntoTheNextProgramAndIsFreeAfterIt) {
    VanHome home("data");
    release_suite_lock();
    const std::string control = home.data("TML.CTL");
    {
        ScriptedTerminal terminal({keys::f1});
        Console console(terminal);
        ProgramRun run = run_scripted(run_tlmenu, console);
        ASSERT_EQ(run.outcome, ProgramRun::handed_over);
        ASSERT_EQ(run.target, "TLGTM.EXE");
    }
    // Between the menu's end and the exec nobody else may slip in.
    EXPECT_FALSE(lock_free_for_others(control));
    ASSERT_EQ(read_bytes(control).substr(247, 2), "F1");

    int ready[2], go[2], out[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(out), 0);
    pass_suite_lock_on();
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        close(go[1]);
        close(out[0]);
        dup2(out[1], 1);
        dup2(out[1], 2);
        setenv("TML_LOCK_TEST_HOME", home.home.path().c_str(), 1);
        setenv("TML_LOCK_TEST_READY", std::to_string(ready[1]).c_str(), 1);
        setenv("TML_LOCK_TEST_GO", std::to_string(go[0]).c_str(), 1);
        const char* argv[] = {"/proc/self/exe",
                              "--gtest_filter=SuiteLockNextProgram.DISABLED_RunsOnTheLockItWasHandedAndKeepsOthersOut",
                              "--gtest_also_run_disabled_tests", nullptr};
        execv("/proc/self/exe", const_cast<char* const*>(argv));
        _exit(127);
    }
    close(ready[1]);
    close(go[0]);
    close(out[1]);
    char started = 0;
    EXPECT_EQ(read(ready[0], &started, 1), 1) << "the next program did not start";
    close(ready[0]);
    // This process lets go of its copy; from here on only the next program holds the lock.
    release_suite_lock();
    unsetenv("TML_LOCK_FD");
    EXPECT_FALSE(lock_free_for_others(control)) << "the lock was free between the two programs";
    close(go[1]);
    const std::string output = read_to_end(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    // The next program has ended too: the lock is free.
    EXPECT_TRUE(lock_free_for_others(control));
}

}  // namespace
