/*
 * Checks how the launcher reads its command line, what it says about itself, and how it prepares
 * the suite's home directory. The argument tests compare returned values and texts. The home tests
 * call prepare_home on paths under a fresh temporary directory and then inspect the files, modes
 * and working directory it leaves. prepare_home changes process-wide state, so LauncherHomeTest
 * closes files, releases the suite lock and goes back to the old directory after each test.
 * SavedEnvironment does the same duty for environment variables.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>

#include "files/control_files.h"
#include "core/errors.h"
#include "launcher.h"
#include "files/record_file.h"
#include "files/suite_lock.h"
#include "test_support.h"

namespace {

TEST(LauncherArguments, CommandLines) {
    using A = LauncherOptions::Action;
    // The home column is compared for run rows only, and usage_error rows must also carry a
    // non-empty error text. The last --home wins, and an empty directory is refused in both
    // spellings, "--home=" and "--home" followed by "".
    const struct {
        std::vector<std::string> arguments;
        A action;
        std::string home;
    } cases[] = {
        {{}, A::run, ""},
        {{"--home", "/srv/ledger"}, A::run, "/srv/ledger"},
        {{"--home=rel/dir"}, A::run, "rel/dir"},
        {{"--home", "a", "--home", "b"}, A::run, "b"},
        {{"--help"}, A::help, ""},
        {{"-h"}, A::help, ""},
        {{"--home", "x", "--help"}, A::help, "x"},
        {{"--version"}, A::version, ""},
        {{"--homes", "x"}, A::usage_error, ""},
        {{"-x"}, A::usage_error, ""},
        {{"--home"}, A::usage_error, ""},
        {{"--home="}, A::usage_error, ""},
        {{"--home", ""}, A::usage_error, ""},
        {{"ledger"}, A::usage_error, ""},
    };
    for (const auto& c : cases) {
        LauncherOptions options = parse_launcher_arguments(c.arguments);
        // All rows run inside one test, so the printed arguments are what tells which row failed.
        std::string shown = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(options.action, c.action) << shown;
        if (c.action == A::run) {
            EXPECT_EQ(options.home, c.home) << shown;
        }
        if (c.action == A::usage_error) {
            EXPECT_FALSE(options.error.empty()) << shown;
        }
    }
    // A word that is no command is named as one, not as a stray argument.
    EXPECT_EQ(parse_launcher_arguments({"bogus"}).error, "unknown command 'bogus'");
}

TEST(LauncherArguments, UsageNamesTheOptionsAndVersionTheProduct) {
    std::string usage = launcher_usage();
    // rfind with position 0 can match only at the start, so this is a starts-with check and text
    // may follow.
    EXPECT_EQ(usage.rfind("Usage: tml [--home DIR]\n", 0), 0u) << usage;
    for (const char* option : {"--home DIR", "--help", "--version", "~/.local/share/tml"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // Anchored at the front only: any number of the form digits, point, digits passes here, and
    // OneVersionEverywhere pins the exact one.
    EXPECT_TRUE(std::regex_search(launcher_version(), std::regex("^tml \\(Tarnwick Motor Ledger\\) [0-9]+\\.[0-9]+")))
        << launcher_version();
    // Where to read on, for a newcomer.
    EXPECT_NE(usage.find("-h, --help"), std::string::npos) << usage;
    EXPECT_NE(usage.find("man tml"), std::string::npos) << usage;
}

// The suite is version 1.2 wherever it says so: tml --version, the manual page's title
// line (which also carries its date) and the vehicle manager's title screen.
TEST(LauncherArguments, OneVersionEverywhere) {
    EXPECT_EQ(launcher_version(), "tml (Tarnwick Motor Ledger) 1.2\n");
    // If the page cannot be opened, title stays empty and the match below fails, so a moved page
    // does not pass unnoticed.
    std::ifstream page(std::string(TML_FIXTURES) + "/../../launcher/tml.1");
    std::string title;
    std::getline(page, title);
    EXPECT_TRUE(std::regex_match(title, std::regex(R"(\.TH TML 1 "[0-9]{4}-[0-9]{2}-[0-9]{2}" "Tarnwick Motor Ledger 1\.2" "User Commands")")))
        << title;
    // The extra parentheses round the first argument keep this from being parsed as a function
    // declaration. The title line is already consumed, so rest starts at the second line.
    std::string rest((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    for (const char* section : {".SH SEE ALSO", ".SH FILES", ".SH TYPING INTO THE SUITE", ".SH PROGRAMS"})
        EXPECT_NE(rest.find(section), std::string::npos) << section;
    // The newline after the name makes it end its line, so ".B tml" cannot be satisfied by a
    // longer name that begins with tml.
    for (const char* program : {"tml", "tmenu", "tvehmgr", "tfuel", "tmaint", "tlmenu", "tlgtm", "tsetup"})
        EXPECT_NE(rest.find(std::string(".B ") + program + "\n"), std::string::npos) << program;
}

// Puts one environment variable back when the scope ends, also when a failed assertion leaves the
// test early. The optional keeps a variable that was unset apart from one set to an empty text,
// because the two are restored differently.
struct SavedEnvironment {
    std::string name;
    std::optional<std::string> value;
    explicit SavedEnvironment(std::string n) : name(std::move(n)) {
        // The text is copied at once, since a later setenv may invalidate the pointer getenv
        // returned.
        if (const char* v = getenv(name.c_str())) value = v;
    }
    ~SavedEnvironment() {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};

TEST(LauncherHome, DefaultHomeFollowsXdgDataHome) {
    // Both guards must stand before the first setenv, or they would save the test's own values.
    SavedEnvironment xdg("XDG_DATA_HOME"), home("HOME");
    setenv("HOME", "/home/driver", 1);
    setenv("XDG_DATA_HOME", "/data/share", 1);
    EXPECT_EQ(default_home(), "/data/share/tml");
    setenv("XDG_DATA_HOME", "relative/share", 1);  // not absolute: ignored
    EXPECT_EQ(default_home(), "/home/driver/.local/share/tml");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(default_home(), "/home/driver/.local/share/tml");
}

// Gives each test its own empty directory in base and remembers the working directory, which
// prepare_home changes.
struct LauncherHomeTest : ::testing::Test {
    std::string base;
    std::string previous;
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char templ[] = "/tmp/tml-launcher-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        base = templ;
        previous = std::filesystem::current_path().string();
    }
    // The order matters: files are closed and the lock is released while the home still exists,
    // and the process leaves the directory before it is deleted. Otherwise the next SetUp would
    // ask for a working directory that is gone.
    void TearDown() override {
        close_all_files();
        release_suite_lock();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(base);
    }
};

TEST_F(LauncherHomeTest, FirstStartCreatesTheHomeWithExactlyTheThreeFiles) {
    std::string home = base + "/new/ledger";
    // prepare_home returns the names of the files it made. They are compared as a set, so their
    // order is free.
    std::vector<std::string> created = prepare_home(home);
    EXPECT_EQ(std::set<std::string>(created.begin(), created.end()),
              (std::set<std::string>{"TDRIVE.CTL", "TML.CFG", "TML.CTL"}));
    EXPECT_EQ(files_in(home), (std::set<std::string>{"TDRIVE.CTL", "TML.CFG", "TML.CTL"}));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(home));

    // The record is 128 bytes: 5 given and 123 zeros. The length 5 is spelt out because the second
    // byte is zero and would end a plain literal. The fifth byte, 0x43, is the drive letter 'C'.
    EXPECT_EQ(read_bytes(home + "/TDRIVE.CTL"), std::string("\x01\x00\x20\x20\x43", 5) + std::string(123, '\0'));

    std::string config = read_bytes(home + "/TML.CFG");
    // The newlines round the texts demand whole lines, so a commented "# C = ." would not pass for
    // the live setting. The "# D = " example is left open at its end.
    for (const char* line : {"\nC = .\n", "\nprinter = PRINTER.TXT\n", "\n# printer = | lpr\n", "\n# D = "})
        EXPECT_NE(config.find(line), std::string::npos) << line;
    // The file as the suite reads it: drive C is the home, printing goes to PRINTER.TXT,
    // and the commented examples map nothing.
    Home prepared(read_suite_config());
    const SuiteConfig& suite = prepared.config();
    // Drives are indexed from 'A', so C is entry 2. The path is made canonical because "." may
    // leave a dot in its spelling.
    EXPECT_EQ(std::filesystem::weakly_canonical(suite.drive_dirs['C' - 'A']), std::filesystem::path(home));
    EXPECT_EQ(suite.printer, "PRINTER.TXT");
    EXPECT_EQ(suite.drive_dirs['D' - 'A'], "");
    EXPECT_EQ(suite.drive_dirs['A' - 'A'], "");

    RecordFile control;
    open_control_file(control, 'C');
    // 23 records of 256 bytes, 5888 in all. The checks after it show the new file as empty: the
    // first slot is free, no vehicle is active and the report request is two blanks.
    EXPECT_EQ(file_length(control), 23 * 256);
    EXPECT_EQ(lowest_free_slot(control), first_slot);
    EXPECT_FALSE(any_active_vehicle(control));
    EXPECT_EQ(read_report_request(control), "  ");
}

// Under the usual umask the home tml creates is its owner's alone, as ssh and gnupg keep
// theirs (policy numbers, VINs and loans are in it), and so is every file made in it; a
// home that is there already keeps the modes its owner gave it.
TEST_F(LauncherHomeTest, TheHomeAndItsFilesAreTheOwnersAlone) {
    // The mask is fixed so that the modes below do not depend on who runs the test. It turns 0777
    // into 0755 but takes nothing from 0700 or 0600, so those show that the launcher asked for the
    // tighter modes itself.
    mode_t previous_mask = ::umask(022);
    std::string home = base + "/new/ledger";
    prepare_home(home);
    struct stat st;
    ASSERT_EQ(::stat(home.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The directories above it are the user's usual ones.
    ASSERT_EQ(::stat((base + "/new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    for (const std::string& name : files_in(home)) {
        ASSERT_EQ(::stat((home + "/" + name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    std::string shared = base + "/shared";
    // Under this mask the new directory gets 0755. The chmod after it picks 0750, which differs
    // from both 0755 and 0700, so a reset to either would show.
    std::filesystem::create_directories(shared);
    ::chmod(shared.c_str(), 0750);
    std::filesystem::current_path(base);
    prepare_home(shared);
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    ::umask(previous_mask);
}

TEST_F(LauncherHomeTest, ExistingFilesAreNeverReplaced) {
    std::string home = base + "/ledger";
    prepare_home(home);
    // The user's own data since: another drive letter, a changed configuration, records.
    std::string drive = read_bytes(home + "/TDRIVE.CTL");
    // Byte 100 lies in the part a first start fills with zeros, so a rewritten file would differ
    // from this one.
    drive[100] = 'x';
    write_bytes(home + "/TDRIVE.CTL", drive);
    write_bytes(home + "/TML.CFG", "C = .\nprinter = | cat >/dev/null\n");
    std::string control = read_bytes(home + "/TML.CTL");
    control[5] = 'V';
    write_bytes(home + "/TML.CTL", control);

    // The first call left the process inside the home, so the second start is made from outside it
    // again.
    std::filesystem::current_path(base);
    EXPECT_TRUE(prepare_home(home).empty());
    EXPECT_EQ(read_bytes(home + "/TDRIVE.CTL"), drive);
    EXPECT_EQ(read_bytes(home + "/TML.CFG"), "C = .\nprinter = | cat >/dev/null\n");
    EXPECT_EQ(read_bytes(home + "/TML.CTL"), control);
}

TEST_F(LauncherHomeTest, AMissingControlFileIsMadeOnTheDataDriveTheHomeNames) {
    std::string home = base + "/ledger";
    std::filesystem::create_directories(home + "/stick");
    // The same layout as the file a first start writes, but with 'D' as the drive letter. That
    // letter, looked up in TML.CFG, decides where TML.CTL goes.
    std::string drive(128, '\0');
    drive[0] = 1;
    drive[2] = drive[3] = ' ';
    drive[4] = 'D';
    write_bytes(home + "/TDRIVE.CTL", drive);
    write_bytes(home + "/TML.CFG", "C = .\nD = stick\n");
    std::vector<std::string> created = prepare_home(home);
    // The file is reported by its bare name, although it lies in stick and not in the home itself.
    EXPECT_EQ(created, std::vector<std::string>{"TML.CTL"});
    EXPECT_EQ(read_bytes(home + "/stick/TML.CTL").size(), 23u * 256u);
    EXPECT_FALSE(file_exists(home + "/TML.CTL"));
    EXPECT_EQ(read_bytes(home + "/TDRIVE.CTL"), drive);
}

TEST_F(LauncherHomeTest, ADataDriveThatIsNotThereMakesNoControlFile) {
    std::string home = base + "/ledger";
    std::filesystem::create_directories(home);
    // No TDRIVE.CTL is there, so the default one is made, naming drive C, and C leads to a
    // directory that does not exist.
    write_bytes(home + "/TML.CFG", "C = gone\n");
    try {
        prepare_home(home);
        ADD_FAILURE() << "the missing drive directory went unnoticed";
    } catch (const TmlError& e) {
        EXPECT_STREQ(e.what(), "Disk not Ready");
    }
    // The steps before the failure stay done: TDRIVE.CTL has been written when the error comes.
    // The missing directory is not created to make room for TML.CTL.
    EXPECT_EQ(files_in(home), (std::set<std::string>{"TDRIVE.CTL", "TML.CFG"}));
    EXPECT_FALSE(file_exists(home + "/gone"));
}

TEST_F(LauncherHomeTest, AHomeThatCannotBeMadeIsANoticeNamingIt) {
    // A path below a plain file cannot be created by any user, whereas a directory without write
    // permission would not stop root.
    write_bytes(base + "/plain-file", "not a directory");
    try {
        prepare_home(base + "/plain-file/ledger");
        ADD_FAILURE() << "no notice";
    } catch (const SuiteNotice& notice) {
        EXPECT_NE(std::string(notice.what()).find(base + "/plain-file/ledger"), std::string::npos)
            << notice.what();
    }
    EXPECT_EQ(files_in(base), std::set<std::string>{"plain-file"});
}

}  // namespace
