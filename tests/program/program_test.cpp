/*
 * Checks how a program starts, ends, hands over to another and reports a fatal error, on a
 * scripted console and a temporary home directory. Handing over and ending both leave by
 * exception, so the tests catch HandOver or EndProgram as success and TmlError as refusal. The
 * record files a test opens are never passed to these functions, yet they must be found closed
 * afterwards: the set of open files is shared state behind the calls. The last test runs a whole
 * program on a printer that fails partway and checks what survives.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include <cerrno>

#include "core/errors.h"
#include "files/file_syscalls.h"
#include "maint_fixtures.h"
#include "program/program.h"
#include "files/record_file.h"
#include "test_support.h"

namespace {

// The console holds on to the terminal, so the terminal must be declared first. The program
// directory outlives a test, so TearDown empties it; otherwise the directory one test sets would
// decide which programs later tests can hand over to.
struct ProgramTest : ::testing::Test {
    TempHome home;
    ScriptedTerminal terminal;
    Console con{terminal};
    void TearDown() override { set_program_directory(""); }
};

TEST_F(ProgramTest, StartClearsToGreyOnBlackWithTheCursorHomeAndVisible) {
    // Colour, text and cursor are all moved off their starting values first, so a start that
    // forgot to reset one of them would show.
    con.set_colour(14, 4);
    con.write_at(10, 30, 14, "left over from the last program");
    con.show_cursor(false);
    start_program(con);
    for (int row = 1; row <= screen_rows; ++row) {
        EXPECT_EQ(row_text(con, row), std::string(80, ' ')) << "row " << row;
        // Attribute 0x07 is background 0 in the high bits and foreground 7 in the low ones. Blank
        // cells are checked too, since a leftover background colour would show behind a space.
        for (const Cell& cell : con.screen.cells[row - 1]) ASSERT_EQ(cell.attr, 0x07) << "row " << row;
    }
    EXPECT_EQ(con.cursor_row(), 1);
    EXPECT_EQ(con.cursor_column(), 1);
    EXPECT_TRUE(con.screen.cursor_visible);
    EXPECT_EQ(con.screen.foreground, 7);
    EXPECT_EQ(con.screen.background, 0);
}

TEST_F(ProgramTest, ErrorLineFollowsALineEndInTheCurrentColoursAndEndsWithTwoLineEnds) {
    // Writing here leaves the cursor on row 5. The line end before the message takes it to row 6,
    // and the two after it to row 8.
    con.write_at(5, 10, 14, "SAVED");
    con.set_colour(14, 1);
    show_fatal_error(con, "Disk full");
    std::string row6 = row_text(con, 6);
    // The widths add up to a full row: 9 for "Disk full", 12 for " at address " and 9 for the
    // address make 30, and the 50 blanks complete 80.
    std::smatch m;
    ASSERT_TRUE(std::regex_match(row6, m, std::regex("Disk full at address ([0-9A-F]{4}):([0-9A-F]{4}) {50}")))
        << row6;
    EXPECT_EQ(row6.substr(0, 30), fatal_error_line("Disk full"));
    EXPECT_EQ(cells_text(con, 5, 10, 14), "SAVED");  // nothing is cleared
    for (int column = 1; column <= 30; ++column) {
        EXPECT_EQ(fg_at(con, 6, column), 14);
        // The cell array counts from 0 while the screen functions count from 1, so cells[5] is row
        // 6.
        EXPECT_EQ(attr_background(con.screen.cells[5][column - 1].attr), 1);
    }
    EXPECT_EQ(con.cursor_row(), 8);
    EXPECT_EQ(con.cursor_column(), 1);
    EXPECT_TRUE(con.screen.cursor_visible);
}

// The match is exact: a different case, a trailing blank or an empty message all fall through to
// "Unprintable error", as does the text of a C++ library exception.
TEST_F(ProgramTest, EveryMessageOfTheTableIsShownAsItStandsAndAnythingElseIsUnprintable) {
    const struct {
        std::string message;
        std::string shown;
    } cases[] = {
        {"File not found", "File not found"},
        {"Bad file number", "Bad file number"},
        {"Overflow", "Overflow"},
        {"Out of Paper", "Out of Paper"},
        {"Illegal function call", "Illegal function call"},
        {"Out of string space", "Out of string space"},
        {"Bad record number", "Bad record number"},
        {"Disk full", "Disk full"},
        {"Too many files", "Too many files"},
        {"Device I/O Error", "Device I/O Error"},
        {"Disk Write Protect", "Disk Write Protect"},
        {"Disk not Ready", "Disk not Ready"},
        {"Disk Media Error", "Disk Media Error"},
        {"Device Timeout", "Device Timeout"},
        {"Device Fault", "Device Fault"},
        {"Division by zero", "Division by zero"},
        {"Out of memory", "Out of memory"},
        {"Disk Full", "Unprintable error"},
        {"Overflow ", "Unprintable error"},
        {"basic_string::substr: __pos (which is 9) > this->size()", "Unprintable error"},
        {"file not found", "Unprintable error"},
        {"", "Unprintable error"},
    };
    for (const auto& c : cases) {
        std::string line = fatal_error_line(c.message);
        EXPECT_TRUE(std::regex_match(line, std::regex(c.shown + " at address [0-9A-F]{4}:[0-9A-F]{4}")))
            << "message \"" << c.message << "\" gave " << line;
    }
}

TEST_F(ProgramTest, UnprintableErrorOnTheScreen) {
    con.move_cursor(24, 1);
    show_fatal_error(con, "std::bad_cast");
    // Row 24 line ends scroll: the line end before the message, and the two after it.
    EXPECT_TRUE(std::regex_match(row_text(con, 22), std::regex("Unprintable error at address [0-9A-F]{4}:[0-9A-F]{4} +")))
        << row_text(con, 22);
    EXPECT_EQ(row_text(con, 23), std::string(80, ' '));
    EXPECT_EQ(con.cursor_row(), 24);
}

TEST_F(ProgramTest, TheSameFailureAlwaysShowsTheSameAddressAndOthersDiffer) {
    auto address = [](const std::string& message) {
        std::string line = fatal_error_line(message);
        // The address is the last 9 characters, four hex digits, a colon and four more.
        return line.substr(line.size() - 9);
    };
    EXPECT_EQ(address("Overflow"), address("Overflow"));
    EXPECT_NE(address("Overflow"), address("Disk full"));
    // Both of these print as "Unprintable error", so the address must come from the original
    // message and not from the words shown. It is then the one thing that tells two such failures
    // apart on the screen.
    EXPECT_NE(address("odd failure one"), address("odd failure two"));
}

TEST_F(ProgramTest, FatalErrorClosesEveryFileWithItsRecordsOnDisk) {
    RecordFile log;
    open_record_file(log, "C:TEST.GAS", 128);
    set_field(log, {0, 5}, "FIRST");
    write_record(log, 1);
    show_fatal_error(con, "Disk full");
    EXPECT_FALSE(log.is_open());
    // The record is 128 bytes long: 5 of text and 123 zero bytes that no field was set to.
    EXPECT_EQ(read_bytes(home.file("TEST.GAS")), "FIRST" + std::string(123, '\0'));
}

TEST_F(ProgramTest, AFailingFlushWhileReportingAFailureKeepsTheFirstMessage) {
    RecordFile log;
    open_record_file(log, "C:TEST.GAS", 128);
    set_field(log, {0, 5}, "FIRST");
    write_record(log, 1);
    FileSyscalls failing = real_file_syscalls();
    // Only the flush fails. The write before it has already gone through, which is why the record
    // can still be read back at the end.
    failing.fdatasync = [](int) -> int {
        errno = ENOSPC;
        return -1;
    };
    {
        ScopedFileSyscalls seam(failing);
        // An exception escaping from here would replace the failure being reported with a second
        // one, so the flush error has to be swallowed and the file closed all the same.
        EXPECT_NO_THROW(show_fatal_error(con, "Disk full"));
    }
    EXPECT_FALSE(log.is_open());
    EXPECT_NE(row_text(con, 2).find("Disk full at address "), std::string::npos);
    EXPECT_EQ(read_bytes(home.file("TEST.GAS")).substr(0, 5), "FIRST");
}

TEST_F(ProgramTest, HandOverNamesGetTheirExtensionAndKeepAnyGiven) {
    const struct {
        const char* name;
        const char* started;
        const char* executable;
    } cases[] = {
        {"TMENU.EXE", "TMENU.EXE", "tmenu"},
        {"TMENU", "TMENU.EXE", "tmenu"},
        {"TLGTM.EXE", "TLGTM.EXE", "tlgtm"},
        {"TLMENU", "TLMENU.EXE", "tlmenu"},
        {"C:TVEHMGR", "C:TVEHMGR.EXE", "tvehmgr"},
    };
    for (const auto& c : cases) {
        try {
            hand_over(con, c.name);
            ADD_FAILURE() << c.name << " did not hand over";
        } catch (const HandOver& h) {
            EXPECT_EQ(h.program, c.started) << c.name;
            // The started name keeps its drive and extension, while the executable name drops both
            // and is in lower case: "C:TVEHMGR" starts as "C:TVEHMGR.EXE" and runs "tvehmgr".
            EXPECT_EQ(executable_for(h.program), c.executable) << c.name;
        }
    }
}

TEST_F(ProgramTest, InvalidProgramNamesAreBadFileNumber) {
    // One bad name for each rule: empty, a slash inside, a path upwards, 11 characters before the
    // extension, a control character, and a digit as drive letter.
    const char* names[] = {"", "T/MENU.EXE", "../TMENU.EXE", "TOOLONGNAME.EXE", "TM\x01NU.EXE", "1:TMENU.EXE"};
    for (const char* name : names) {
        try {
            hand_over(con, name);
            ADD_FAILURE() << "\"" << name << "\" handed over";
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), "Bad file number") << "\"" << name << "\"";
        } catch (const HandOver& h) {
            ADD_FAILURE() << "\"" << name << "\" handed over to " << h.program;
        }
    }
}

TEST_F(ProgramTest, HandOverClosesEveryFileAndWritesOneLineEnd) {
    RecordFile control, log;
    open_record_file(control, "C:TML.CTL", 256);
    open_record_file(log, "C:TRUCK.GAS", 128);
    set_field(log, {0, 3}, "ABC");
    write_record(log, 2);
    con.write_at(12, 10, 6, "LOADING MAIN MENU PROGRAM - PLEASE WAIT");
    // A copy, because the hand-over changes the live screen and row 12 is compared with it
    // afterwards.
    Screen before = con.screen;
    EXPECT_THROW(hand_over(con, "TMENU.EXE"), HandOver);
    EXPECT_FALSE(control.is_open());
    EXPECT_FALSE(log.is_open());
    // Records count from 1, so record 2 of 128 bytes starts at offset 128.
    EXPECT_EQ(read_bytes(home.file("TRUCK.GAS")).substr(128, 3), "ABC");
    EXPECT_EQ(con.cursor_row(), 13);
    EXPECT_EQ(con.cursor_column(), 1);
    EXPECT_EQ(row_text(con, 12), screen_row_text(before, 12));  // the message stays
}

TEST_F(ProgramTest, HandOverToAMissingProgramIsFileNotFoundBeforeAnythingCloses) {
    std::string bin = home.file("bin");
    std::filesystem::create_directory(bin);
    write_bytes(bin + "/tmenu", "#!/bin/sh\n");
    chmod((bin + "/tmenu").c_str(), 0755);
    // This file exists but is never made executable, so the loop below covers both kinds of
    // missing program: TLMENU has no file at all, and TLGTM has one that cannot be run.
    write_bytes(bin + "/tlgtm", "not executable\n");
    set_program_directory(bin);

    RecordFile control;
    open_record_file(control, "C:TML.CTL", 256);
    for (const char* missing : {"TLMENU.EXE", "TLGTM.EXE"}) {
        try {
            hand_over(con, missing);
            ADD_FAILURE() << missing << " handed over";
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), "File not found") << missing;
        }
        EXPECT_EQ(con.cursor_row(), 1) << missing;  // no line end before the error line
    }
    // The refused program must still be able to use its files, so the check for the executable has
    // to come before the closing. The successful hand-over below then closes this same file.
    EXPECT_TRUE(control.is_open());
    try {
        hand_over(con, "TMENU.EXE");
        ADD_FAILURE() << "TMENU.EXE did not hand over";
    } catch (const HandOver& h) {
        EXPECT_EQ(h.program, "TMENU.EXE");
    }
    EXPECT_FALSE(control.is_open());
}

TEST_F(ProgramTest, EndClosesEveryFileAndShowsTheCursor) {
    RecordFile control;
    open_record_file(control, "C:TML.CTL", 256);
    con.show_cursor(false);
    EXPECT_THROW(end_program(con), EndProgram);
    EXPECT_FALSE(control.is_open());
    EXPECT_TRUE(con.screen.cursor_visible);
}

TEST_F(ProgramTest, DataDriveIsByteFourOfTheDriveFile) {
    std::string drive = read_bytes(home.file("TDRIVE.CTL"));
    // The byte is counted from 0, so it is the fifth in the file. Only that byte changes, and the
    // rest stays as the home made it.
    drive[4] = 'D';
    write_bytes(home.file("TDRIVE.CTL"), drive);
    EXPECT_EQ(read_data_drive(), 'D');
}

TEST_F(ProgramTest, MissingDriveFileIsANoticeThatNamesItAndCreatesNothing) {
    std::filesystem::remove(home.file("TDRIVE.CTL"));
    // Listed after the removal, so the comparison at the end catches a drive file made anew as
    // well as a stray file of another name.
    std::set<std::string> before = files_in(home.path());
    try {
        read_data_drive();
        ADD_FAILURE() << "no notice";
    } catch (const SuiteNotice& notice) {
        std::string text = notice.what();
        EXPECT_NE(text.find("TDRIVE.CTL"), std::string::npos) << text;
        EXPECT_NE(text.find(home.path()), std::string::npos) << text;
        EXPECT_NE(text.find("\"tml\""), std::string::npos) << text;
        EXPECT_NE(text.find("tml --home"), std::string::npos) << text;
    }
    EXPECT_EQ(files_in(home.path()), before);
    EXPECT_FALSE(file_exists(home.file("TDRIVE.CTL")));
}


// A printer that takes a number of lines and then fails as a printer does.
struct FailingPrinter : PrinterSink {
    // A reference to the test's own string, so the text can be examined although the console owns
    // the printer.
    std::string& taken;
    int lines_left;
    std::string failure;
    FailingPrinter(std::string& t, int lines, std::string f) : taken(t), lines_left(lines), failure(std::move(f)) {}
    // The check comes before each byte, so the failure strikes at the first byte after the last
    // allowed line, even in the middle of one call. With one line left, "AB\r\nC" stores "AB\r\n"
    // and throws at the C. With none left, the first byte throws.
    void send(std::string_view bytes) override {
        for (char c : bytes) {
            if (lines_left == 0) throw TmlError(failure);
            taken += c;
            if (c == '\n') --lines_left;
        }
    }
};

TEST(PrinterFailure, AFailureInTheMiddleOfAPrintoutEndsTheProgramAndKeepsLinesAndFiles) {
    for (const char* failure : {"Device Fault", "Out of Paper", "Device Timeout"}) {
        maint_test::MaintHome home(maint_test::entries(3));
        std::string log_before = home.mnt();
        std::string control_before = read_bytes(home.home.file("TML.CTL"));
        ScriptedTerminal terminal({keys::f9, "y", keys::f10});
        Console con(terminal);
        std::string taken;
        con.printer.set_sink(std::make_unique<FailingPrinter>(taken, 20, failure));
        ProgramRun r = run_scripted(run_tmaint, con);
        // Back to the operating system with the printer's message, not on to the main menu.
        EXPECT_EQ(r.outcome, ProgramRun::failed) << failure;
        EXPECT_EQ(r.error, failure);
        // Counted over the whole screen, so a message reported twice fails as surely as one never
        // shown.
        int error_rows = 0;
        for (int row = 1; row <= screen_rows; ++row)
            if (row_text(con, row).rfind(std::string(failure) + " at address ", 0) == 0) ++error_rows;
        EXPECT_EQ(error_rows, 1) << failure;
        // The lines the printer took stay taken; nothing is sent again or cut back.
        EXPECT_EQ(std::count(taken.begin(), taken.end(), '\n'), 20) << failure;
        // The printer fails only after a complete line, so the text must end in a line end. The
        // size test keeps the subtraction from wrapping round when fewer than two bytes were
        // taken.
        EXPECT_EQ(taken.size() >= 2 ? taken.substr(taken.size() - 2) : taken, "\r\n") << failure;
        EXPECT_EQ(home.mnt(), log_before) << failure;
        EXPECT_EQ(read_bytes(home.home.file("TML.CTL")), control_before) << failure;
        // The output went to the failing printer, and its failure must not send the printout to a
        // file instead.
        EXPECT_FALSE(file_exists(home.home.file("PRINTER.TXT"))) << failure;
    }
}

}  // namespace
