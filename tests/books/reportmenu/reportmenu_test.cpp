// The report menu: its screen, the keys that choose, and the report request it leaves in
// record 1 of TML.CTL for the report generator.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "reportmenu.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

const char upper_bar = static_cast<char>(223);
const char lower_bar = static_cast<char>(220);

// The whole run happens in the constructor, so the home and its TML.CTL must be in place before a
// MenuRun is made. Members are built in the order declared: terminal has to come before console,
// which is bound to it, and run is filled last, once both exist. When the keys give out the run
// stops with script_ended, and the console still holds the screen as it stood then.
struct MenuRun {
    ScriptedTerminal terminal;
    Console console{terminal};
    ProgramRun run;
    explicit MenuRun(const std::vector<std::string>& keys) : terminal(keys) { run = run_scripted(run_tlmenu, console); }
    std::string row(int r) const { return row_text(console, r); }
};

TEST(ReportMenu, ShowsTheMenuWithTheSelectedVehicleAndDrive) {
    TempHome home;
    write_vehicle("CAR");
    // With no keys at all the run stops at the first key the menu asks for, so this is the screen
    // a user sees while it waits.
    MenuRun menu({});
    EXPECT_EQ(menu.run.outcome, ProgramRun::script_ended);
    // Each at() lays its text over the row built by the inner call, so a row reads from the inside
    // out: F1 in column 12, FUEL-LOG in 17, SF1 in 50, COST PER MILE in 56. at(1, "") is a blank
    // row. Row 1 is 30 bars, a title of 16 characters and 34 bars, which fills the 80 columns.
    const std::vector<std::string> expected = {
        std::string(30, upper_bar) + " Pelor Software " + std::string(34, upper_bar),
        at(29, "Tarnwick Motor Ledger"),
        at(1, ""),
        at(30, "**  REPORT MENU  **"),
        at(1, ""),
        at(56, "COST PER MILE", at(50, "SF1", at(17, "FUEL-LOG", at(12, "F1")))),
        at(1, ""),
        at(56, "SELECT VEHICLE", at(50, "SF2", at(17, "TRAVEL-LOG", at(12, "F2")))),
        at(1, ""),
        at(56, "RETURN TO MAIN MENU", at(50, "SF3", at(17, "MAINT/ACCESS/MISC-LOG", at(12, "F3")))),
        at(1, ""),
        at(56, "EXIT TO DOS", at(50, "SF4", at(17, "IDENTIFICATION/REGISTRATION", at(12, "F4")))),
        at(1, ""),
        at(17, "INSURANCE", at(12, "F5")),
        at(1, ""),
        at(17, "TIRES", at(12, "F6")),
        at(1, ""),
        at(17, "LOAN/LEASE", at(12, "F7")),
        at(1, ""),
        at(17, "MAINTENANCE/REMINDER", at(12, "F8")),
        at(1, ""),
        std::string(80, lower_bar),
        at(1, ""),
        at(59, "C", at(51, "DRIVE:", at(38, "CAR     ", at(19, "SELECTED VEHICLE:")))),
        at(1, ""),
    };
    // Rows count from 1 and the vector from 0, hence r - 1.
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(menu.row(r), expected[r - 1]) << "row " << r;

    // One cell stands for each text: row 6, column 12 is the F of F1 and column 17 the F of
    // FUEL-LOG. Rows and columns count from 1, and only the foreground colour is compared.
    struct Colour {
        int row, column, colour;
    } colours[] = {
        {1, 1, 1},   {1, 32, 3},  {2, 29, 3},  {4, 30, 7},   {6, 12, 15}, {6, 17, 2},
        {6, 50, 15}, {6, 56, 2},  {10, 50, 15}, {12, 56, 2}, {20, 12, 15}, {20, 17, 2}, {22, 80, 1},  {24, 19, 3}, {24, 38, 15},
        {24, 51, 3}, {24, 59, 15},
    };
    for (const Colour& c : colours) EXPECT_EQ(fg_at(menu.console, c.row, c.column), c.colour) << c.row << "," << c.column;
    EXPECT_FALSE(menu.console.screen.cursor_visible);
}

// The request is what goes into record 1, two characters wide even when there is none: Shift+F3
// goes to the main menu with two blanks, while the report keys share one program and differ only
// in the request.
TEST(ReportMenu, ChoosingWritesTheRequestAndHandsOverWithTheLoadingMessage) {
    struct Case {
        std::string key, request, program, message;
    } cases[] = {
        {keys::f1, "F1", "TLGTM.EXE", "LOADING FUEL-LOG REPORT PROGRAM - PLEASE WAIT"},
        {keys::f3, "F3", "TLGTM.EXE", "LOADING MAINT/ACCESS/MISC REPORT PROGRAM - PLEASE WAIT"},
        {keys::f2, "F2", "TLGTM.EXE", "LOADING TRAVEL-LOG REPORT PROGRAM - PLEASE WAIT"},
        {keys::f8, "F8", "TLGTM.EXE", "LOADING MAINTENANCE/REMINDER REPORT PROGRAM - PLEASE WAIT"},
        {keys::f4, "F4", "TLGTM.EXE", "LOADING IDENTIFICATION/REGISTRATION REPORT PROGRAM - PLEASE WAIT"},
        {keys::f5, "F5", "TLGTM.EXE", "LOADING INSURANCE REPORT PROGRAM - PLEASE WAIT"},
        {keys::f6, "F6", "TLGTM.EXE", "LOADING TIRES REPORT PROGRAM - PLEASE WAIT"},
        {keys::f7, "F7", "TLGTM.EXE", "LOADING LOAN/LEASE REPORT PROGRAM - PLEASE WAIT"},
        {keys::shift_f3, "  ", "TMENU.EXE", "LOADING MAIN MENU PROGRAM - PLEASE WAIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request + " " + c.program);
        TempHome home;
        // XX is a request that no key makes, so each case shows that its two bytes were really
        // written, the blanks of Shift+F3 included.
        write_vehicle("VAN-2", "XX");
        std::string before = read_bytes("TML.CTL");
        MenuRun menu({c.key});
        EXPECT_EQ(menu.run.outcome, ProgramRun::handed_over);
        EXPECT_EQ(menu.run.target, c.program);
        // Record 1 is written back as it was read, but for bytes 247-248.
        std::string expected = before;
        // Two characters replace two, so the length stays the same and the comparison covers the
        // other records of the file as well as record 1.
        expected.replace(247, 2, c.request);
        EXPECT_EQ(read_bytes("TML.CTL"), expected);
        // The loading message alone stays on the screen for the next program.
        for (int r = 1; r <= 25; ++r)
            EXPECT_EQ(menu.row(r), r == 12 ? at(10, c.message) : at(1, "")) << "row " << r;
        EXPECT_EQ(fg_at(menu.console, 12, 10), 6);
        EXPECT_FALSE(menu.console.screen.cursor_visible);
    }
}

TEST(ReportMenu, ShiftF4EndsWithTheRequestClearedOnABlankScreen) {
    TempHome home;
    // The file starts with a request already in it, as a report run would leave it; leaving the
    // menu must blank it, not just write nothing.
    write_vehicle("VAN-2", "F1");
    std::string before = read_bytes("TML.CTL");
    MenuRun menu({keys::shift_f4});
    EXPECT_EQ(menu.run.outcome, ProgramRun::ended);
    std::string expected = before;
    expected.replace(247, 2, "  ");
    EXPECT_EQ(read_bytes("TML.CTL"), expected);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(menu.row(r), at(1, "")) << "row " << r;
}

TEST(ReportMenu, OtherFunctionKeysBeepTypedLettersDoNothing) {
    TempHome home;
    write_vehicle("VAN-2", "F1");
    std::string before = read_bytes("TML.CTL");
    {
        // "V" is Shift+F3's scan character: only a two-character key code chooses.
        MenuRun menu({keys::f9, "V", "W", keys::enter, keys::f10, keys::home});
        EXPECT_EQ(menu.run.outcome, ProgramRun::script_ended);
        // Six keys, three beeps: F9, F10 and Home are refused aloud, while V, W and Enter pass in
        // silence.
        EXPECT_EQ(menu.terminal.beeps, 3);
        EXPECT_EQ(read_bytes("TML.CTL"), before);  // nothing written before a choice
    }
    // A refused key does not end the menu: F9 beeps, V is passed over, and Shift+F3 is still
    // taken. The control file is as the first run found it.
    MenuRun menu({keys::f9, "V", keys::shift_f3});
    EXPECT_EQ(menu.run.outcome, ProgramRun::handed_over);
    EXPECT_EQ(menu.run.target, "TMENU.EXE");
    EXPECT_EQ(menu.terminal.beeps, 1);
}

TEST(ReportMenu, ShowsTheVehicleFieldAsStored) {
    TempHome home;
    write_vehicle("TRUCK-12");
    MenuRun menu({});
    // Eight characters fill the field, columns 38 to 45; column 46 is read too, to show that
    // nothing follows the name.
    EXPECT_EQ(cells_text(menu.console, 24, 38, 46), "TRUCK-12 ");
}

TEST(ReportMenu, ControlBytesOfTheVehicleFieldShowAsBlanks) {
    TempHome home;
    write_vehicle("VAN-2");
    // Written as they stand, the form feed would clear the screen, the carriage return move
    // the rest onto row 25 and scroll the screen, the bell ring.
    std::string control = read_bytes("TML.CTL");
    // The length 8 is needed because of the zero bytes. Without it the string would end after the
    // bell, at 5 characters, and replacing 8 bytes by 5 would shift the rest of the file by three.
    control.replace(5, 8, std::string("AB\f\r\a\0\0\0", 8));
    write_bytes("TML.CTL", control);
    MenuRun menu({});
    // Only A and B can be shown; the other six bytes become blanks, so the field keeps its width
    // and DRIVE: stays in column 51.
    EXPECT_EQ(menu.row(24), at(59, "C", at(51, "DRIVE:", at(38, "AB      ", at(19, "SELECTED VEHICLE:")))));
    EXPECT_EQ(menu.row(25), at(1, ""));
    EXPECT_EQ(menu.row(1), std::string(30, upper_bar) + " Pelor Software " + std::string(34, upper_bar));
    EXPECT_EQ(menu.row(6), at(56, "COST PER MILE", at(50, "SF1", at(17, "FUEL-LOG", at(12, "F1")))));
    EXPECT_EQ(menu.row(22), std::string(80, lower_bar));
    EXPECT_EQ(menu.terminal.beeps, 0);
}

TEST(ReportMenu, KeysTypedAheadOfTheChoiceAreDroppedThoseTypedDuringLoadingAreLeft) {
    struct Case {
        std::string key;
        ProgramRun::Outcome outcome;
    } cases[] = {
        {keys::f1, ProgramRun::handed_over},
        {keys::f3, ProgramRun::handed_over},
        {keys::shift_f3, ProgramRun::handed_over},
        {keys::shift_f4, ProgramRun::ended},
    };
    for (const Case& c : cases) {
        // The choices are two-character codes; the second character tells them apart in the trace.
        SCOPED_TRACE(static_cast<int>(c.key[1]));
        TempHome home;
        write_vehicle("VAN-2");
        // F2 and "x" were typed after the choice but before the menu acted on it.
        TypingTerminal terminal({c.key, keys::f2, "x"}, {{"1"}});
        Console console(terminal);
        // The console is built on the terminal and the terminal looks back at the console's screen
        // when keys are flushed, so this link must be set after both exist and before the run.
        terminal.console = &console;
        ProgramRun run = run_scripted(run_tlmenu, console);
        EXPECT_EQ(run.outcome, c.outcome);
        // Exactly one flush is expected, and the checks below index into the list, so the test
        // stops here if there was none.
        ASSERT_EQ(terminal.at_flush.size(), 1u);
        // The flush comes before the menu is cleared away.
        EXPECT_EQ(screen_row_text(terminal.at_flush[0], 4), at(30, "**  REPORT MENU  **"));
        // Row 12 is where the loading message goes later; the menu's item still there shows that
        // the flush comes before the message too.
        EXPECT_EQ(screen_row_text(terminal.at_flush[0], 12), at(56, "EXIT TO DOS", at(50, "SF4", at(17, "IDENTIFICATION/REGISTRATION", at(12, "F4")))));
        EXPECT_EQ(terminal.beeps, 0);              // the F2 was never read
        EXPECT_EQ(terminal.next_key(true), "1");   // left for the next program
    }
}

TEST(ReportMenu, AMissingReportGeneratorFailsAfterTheRequestIsWritten) {
    TempHome home;
    write_vehicle("VAN-2");
    std::string before = read_bytes("TML.CTL");
    // A directory of the suite's programs that holds the main menu but no report generator.
    std::string bin = home.file("bin");
    std::filesystem::create_directory(bin);
    write_bytes(bin + "/tmenu", "#!/bin/sh\n");
    chmod((bin + "/tmenu").c_str(), 0755);
    set_program_directory(bin);
    MenuRun menu({keys::f1});
    set_program_directory("");

    EXPECT_EQ(menu.run.outcome, ProgramRun::failed);
    EXPECT_EQ(menu.run.error, "File not found");
    EXPECT_EQ(menu.row(12), at(10, "LOADING FUEL-LOG REPORT PROGRAM - PLEASE WAIT"));
    // The request is written first, then the loading message shown, and only then is the program
    // looked for, so the error joins the message on the screen. The 26 characters stop short of
    // the address, which is not compared.
    EXPECT_EQ(menu.row(14).substr(0, 26), "File not found at address ");
    // The request is on disk all the same, the rest of record 1 as it was.
    std::string expected = before;
    expected.replace(247, 2, "F1");
    EXPECT_EQ(read_bytes("TML.CTL"), expected);
}

}  // namespace
