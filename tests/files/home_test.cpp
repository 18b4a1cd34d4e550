// The Home a program works in: the configuration its start-up hands on, by which names with
// a drive letter are resolved and the printer is opened. Nothing reads TML.CFG behind it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/errors.h"
#include "files/control_files.h"
#include "files/home.h"
#include "files/record_file.h"
#include "test_support.h"
#include "tmenu.h"

namespace {

namespace fs = std::filesystem;

// Drive C is the subdirectory "data" and drive D the subdirectory "d" of the directory.
SuiteConfig two_drives(const std::string& dir) {
    SuiteConfig config = default_suite_config(dir);
    config.drive_dirs['C' - 'A'] = dir + "/data";
    config.drive_dirs['D' - 'A'] = dir + "/d";
    return config;
}

TEST(Home, ABuiltConfigurationPlacesTheFilesWhateverTmlCfgSays) {
    TempHome home(false);
    fs::create_directory(home.file("data"));
    fs::create_directory(home.file("d"));
    // TML.CFG on the disk says drive C is the home itself; the Home in use says otherwise.
    home.configure(two_drives(home.path()));
    EXPECT_EQ(error_of_open("C:VAN.GAS"), "opened");
    EXPECT_EQ(error_of_open("d:van.mnt"), "opened");
    EXPECT_EQ(error_of_open("E:VAN.GAS"), "Disk not Ready");
    EXPECT_TRUE(fs::exists(home.file("data/VAN.GAS")));
    EXPECT_TRUE(fs::exists(home.file("d/VAN.MNT")));
    EXPECT_FALSE(fs::exists(home.file("VAN.GAS")));
    EXPECT_EQ(read_bytes(home.file("TML.CFG")), "C = .\nprinter = PRINTER.TXT\n");
}

TEST(Home, AConfigurationResolvesNamesWithoutAnyHomeInUse) {
    TempHome home(false);
    fs::create_directory(home.file("data"));
    const SuiteConfig config = two_drives(home.path());
    EXPECT_EQ(resolve_dos_name(config, "c:van1    .gas"), home.path() + "/data/VAN1.GAS");
    EXPECT_EQ(resolve_dos_name(config, "tdrive.ctl"), "TDRIVE.CTL");
    EXPECT_EQ(drive_directory(config, 'C'), home.path() + "/data");
    // Drive D's directory is not there.
    try {
        resolve_dos_name(config, "D:X.GAS");
        ADD_FAILURE() << "resolved on a missing directory";
    } catch (const TmlError& e) {
        EXPECT_STREQ(e.what(), "Disk not Ready");
    }
    EXPECT_THROW(resolve_dos_name(config, "C:../X.GAS"), TmlError);
    // The home in use is not the one asked.
    EXPECT_EQ(resolve_dos_name("C:X.GAS"), home.path() + "/X.GAS");
}

TEST(Home, OneMadeLaterStandsInUntilItEnds) {
    TempHome home(false);
    for (const char* dir : {"a", "b", "c"}) fs::create_directory(home.file(dir));
    auto drive_c = [&](const char* dir) {
        SuiteConfig config = default_suite_config(home.path());
        config.drive_dirs['C' - 'A'] = home.file(dir);
        return config;
    };
    EXPECT_EQ(resolve_dos_name("C:X"), home.path() + "/X");
    {
        Home a(drive_c("a"));
        EXPECT_EQ(resolve_dos_name("C:X"), home.file("a/X"));
        auto b = std::make_unique<Home>(drive_c("b"));
        auto c = std::make_unique<Home>(drive_c("c"));
        EXPECT_EQ(&Home::current(), c.get());
        EXPECT_EQ(resolve_dos_name("C:X"), home.file("c/X"));
        // One that ends out of turn leaves the last one in use, and is not come back to.
        b.reset();
        EXPECT_EQ(resolve_dos_name("C:X"), home.file("c/X"));
        c.reset();
        EXPECT_EQ(resolve_dos_name("C:X"), home.file("a/X"));
    }
    EXPECT_EQ(resolve_dos_name("C:X"), home.path() + "/X");
}

TEST(Home, WithoutAHomeADriveLetterIsAFaultOfTheProgramNotAReadOfTmlCfg) {
    ASSERT_THROW(Home::current(), std::logic_error) << "a test left a Home in use";
    char templ[] = "/tmp/tml-nohome-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const fs::path previous = fs::current_path();
    fs::current_path(templ);
    write_bytes("TML.CFG", "C = .\n");
    EXPECT_THROW(resolve_dos_name("C:TML.CTL"), std::logic_error);
    EXPECT_THROW(drive_directory('C'), std::logic_error);
    // A name without a drive needs no configuration, and a bad one is still refused as such.
    EXPECT_EQ(resolve_dos_name("tdrive.ctl"), "TDRIVE.CTL");
    EXPECT_EQ(drive_directory(0), ".");
    EXPECT_THROW(resolve_dos_name("C:../X"), TmlError);
    fs::current_path(previous);
    fs::remove_all(templ);
}

// A program run on a Home built in the test: the main menu reads the control file of the
// drive the Home says, not of the one TML.CFG on the disk says.
TEST(Home, AProgramWorksOnTheDrivesOfItsHome) {
    TempHome home;
    fs::create_directory(home.file("data"));
    fs::copy_file(home.file("TML.CTL"), home.file("data/TML.CTL"));
    SuiteConfig config = default_suite_config(home.path());
    config.drive_dirs['C' - 'A'] = home.file("data");
    home.configure(config);
    RecordFile control;
    open_control_file(control, 'C');
    ControlRecord record1 = read_control_record(control, 1);
    record1.name = "ON-DATA";
    write_control_record(control, 1, record1);
    close_file(control);

    ScriptedTerminal terminal;
    Console con(terminal);
    ProgramRun run = run_scripted(run_tmenu, con);
    EXPECT_EQ(run.outcome, ProgramRun::script_ended) << run.error;
    EXPECT_EQ(cells_text(con, 24, 3, 28), "SELECTED VEHICLE:  ON-DATA");
}

}  // namespace
