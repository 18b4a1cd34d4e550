// The report generator as the user sees it: start-up with the request, REPORT MENU #1,
// the options screen and its fields, the destination and printer questions, the screen
// reports with their pauses, and what happens when there is nothing to report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "reports.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

// One byte for each cell, as the screen rows are compared byte by byte. The cast is needed because
// a plain char may be signed and not hold values above 127.
const char upper_bar = static_cast<char>(223);
const char lower_bar = static_cast<char>(220);


// The expected report files are compared with full screen rows, so a line is laid on an empty row
// to fill it up with blanks.
std::string padded(const std::string& line) { return at(1, line); }

// The two bytes in which a request waits for the report generator. The control file is opened by
// its bare name, so a TempHome has to be alive when this is called.
std::string request_bytes() { return read_bytes("TML.CTL").substr(247, 2); }

// Bytes at an offset of TML.CTL, the rest of the file as it is.
void patch_control_file(size_t offset, const std::string& bytes) {
    std::string control = read_bytes("TML.CTL");
    // As many bytes are taken out as are put in, so everything behind the patch keeps its offset.
    control.replace(offset, bytes.size(), bytes);
    write_bytes("TML.CTL", control);
}

// Two rows serve as the sign that the menu is showing. Tests call this whenever a run should have
// come back to it.
void expect_report_menu(const GeneratorRun& g) {
    EXPECT_EQ(g.row(5), at(29, "**  REPORT MENU #1  **"));
    // The calls nest from the inside out: each one lays its text on the row made by the call it
    // contains, so the leftmost text is the innermost.
    EXPECT_EQ(g.row(13), at(55, "RETURN TO REPORT MENU", at(50, "F10", at(17, "MAINT/ACCESS/MISC-LOG", at(12, "F3")))));
}

// ---- start-up and REPORT MENU #1 ----

TEST(ReportGenerator, WithoutARequestShowsReportMenu1AndF10GoesBackToTheReportMenu) {
    TempHome home;
    write_vehicle("VAN-2");
    {
        // None of these keys belongs to the menu. The run ends because the script is used up while
        // the menu is still waiting, which shows that no key led anywhere.
        GeneratorRun g({keys::f5, keys::enter, "x", keys::shift_f1});
        EXPECT_EQ(g.run.outcome, ProgramRun::script_ended);
        // The parts fill the 80 columns: 4 + 7 + 48 + 17 + 4.
        const std::string top = std::string(4, upper_bar) + " VAN-2 " + std::string(48, upper_bar) +
                                "  PRINT REPORTS  " + std::string(4, upper_bar);
        EXPECT_EQ(g.row(1), top);
        EXPECT_EQ(g.row(9), at(17, "FUEL-LOG", at(12, "F1")));
        EXPECT_EQ(g.row(11), at(17, "TRAVEL-LOG", at(12, "F2")));
        expect_report_menu(g);
        EXPECT_EQ(g.row(19), std::string(80, lower_bar));
        // Column 6 is the first letter of the vehicle and column 60 the first cell of the title,
        // so the two parts of the bar are seen to have colours of their own.
        EXPECT_EQ(fg_at(g.console, 1, 6), 3);
        EXPECT_EQ(fg_at(g.console, 1, 60), 12);
        EXPECT_EQ(fg_at(g.console, 5, 29), 7);
        EXPECT_EQ(fg_at(g.console, 13, 50), 15);
        EXPECT_EQ(g.terminal.beeps, 0);  // other keys are passed over silently
    }
    GeneratorRun g({keys::f10});
    EXPECT_EQ(g.run.outcome, ProgramRun::handed_over);
    EXPECT_EQ(g.run.target, "TLMENU.EXE");
    // The screen is left empty for the program that takes over.
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(g.row(r), at(1, "")) << "row " << r;
}

TEST(ReportGenerator, AShortVehicleNameIsFollowedByOneBlankOnTheBar) {
    TempHome home;
    write_vehicle("CAR");
    GeneratorRun g({});
    EXPECT_EQ(cells_text(g.console, 1, 1, 15),
              std::string(4, upper_bar) + " CAR " + std::string(6, upper_bar));
    // Bar, blank, three letters and blank take nine columns, so the bar goes on at column 10. A
    // name padded out to its full field would leave blanks there.
    EXPECT_EQ(fg_at(g.console, 1, 10), 1);
}

TEST(ReportGenerator, ControlBytesOfTheVehicleFieldShowAsBlanksOnTheBar) {
    TempHome home;
    write_vehicle("VAN-2");
    // Written as they stand, a form feed would clear the screen, a carriage return move the
    // cursor to row 2 and a bell ring.
    patch_control_file(5, std::string("AB\f\r\a\0\0\0", 8));
    GeneratorRun g({});
    EXPECT_EQ(g.row(1), std::string(4, upper_bar) + " AB " + std::string(51, upper_bar) + "  PRINT REPORTS  " +
                            std::string(4, upper_bar));
    EXPECT_EQ(g.row(2), at(1, ""));
    EXPECT_EQ(g.row(9), at(17, "FUEL-LOG", at(12, "F1")));
    expect_report_menu(g);
    EXPECT_EQ(g.row(19), std::string(80, lower_bar));
    EXPECT_EQ(g.terminal.beeps, 0);
}

TEST(ReportGenerator, ReturningToReportMenu1RedrawsTheBarOverTheReportTitle) {
    for (const char* request : {"F1", "F3"}) {
        SCOPED_TRACE(request);
        TempHome home;
        write_vehicle("VAN-2", request);
        write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
        write_maint_log(home.file("VAN-2.MNT"), small_maint_log());
        GeneratorRun g({keys::esc});
        EXPECT_EQ(g.row(1), std::string(4, upper_bar) + " VAN-2 " + std::string(48, upper_bar) +
                                "  PRINT REPORTS  " + std::string(4, upper_bar));
        // The maintenance title begins at column 46 and the fuel title at 58, both further left
        // than the menu's title at 60. These cells would keep the report's text or colour if just
        // the shorter title were written over it.
        for (int column : {46, 58, 59}) EXPECT_EQ(fg_at(g.console, 1, column), 1) << column;
        expect_report_menu(g);
    }
}

TEST(ReportGenerator, ARequestIsClearedAtOnceAndRunsItsReport) {
    TempHome home;
    write_vehicle("VAN-2", "F3");
    write_maint_log(home.file("VAN-2.MNT"), small_maint_log());
    // With no keys at all the run stops at its first wait for input, so the screen can be looked
    // at as it was first drawn.
    GeneratorRun g({});
    EXPECT_EQ(g.run.outcome, ProgramRun::script_ended);  // waiting in the FROM field
    // The request is already gone while the options are still being asked, so a later start does
    // not run the same report again.
    EXPECT_EQ(request_bytes(), "  ");
    EXPECT_EQ(g.row(1).substr(45, 31), "  PRINT MAINT/ACCESS/MISC-LOG  ");
    // The first line after the opening bracket is row 3, which is empty, and FROM stands on row 4.
    // The dates offered are those of the first and last records of the log.
    expect_screen(g.console, 3, R"(

FROM: 01-10-99 TO: 01-03-00


PAID CODES:  A = CASH              MAINT CODES:  G = OIL              Y = ALL
             B = VISA                            H = TIRES
             C = CHECK                           I = WIPERS             = LOANS
             D =                                 J = INSURANCE            ONLY
             E = FLEET CARD                      K = ENGINE
             F = COMPANY ACCOUNT                 L = BATTERY            =  NOT
                                                 M =                      LOANS
                                                 N = BODY WORK




)");
    expect_rows(g.console, 20, 22, R"(

 Esc   = RETURN TO REPORT MENU #1                         Home = PREVIOUS FIELD
 Enter = CONTINUE REPORT                                  End  = NEXT FIELD)");
    // Column 7 is the first digit of the FROM date and column 1 its label: values and labels have
    // different colours.
    EXPECT_EQ(fg_at(g.console, 4, 7), 2);
    EXPECT_EQ(fg_at(g.console, 4, 1), 15);
    EXPECT_EQ(fg_at(g.console, 21, 2), 11);
    EXPECT_EQ(g.console.cursor_row(), 4);
    EXPECT_EQ(g.console.cursor_column(), 7);
    EXPECT_TRUE(g.console.screen.cursor_visible);
}

TEST(ReportGenerator, ARequestNoReportAnswersIsClearedAndShowsReportMenu1) {
    // The match is exact: lower case, a lone F followed by a blank and unknown keys all count as
    // no report. They are cleared all the same, so they cannot come up again.
    for (const char* request : {"F9", "f1", "F ", "XX"}) {
        SCOPED_TRACE(request);
        TempHome home;
        write_vehicle("VAN-2", request);
        write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
        GeneratorRun g({});
        EXPECT_EQ(g.run.outcome, ProgramRun::script_ended);
        EXPECT_EQ(request_bytes(), "  ");
        expect_report_menu(g);
        // Row 4 is where FROM would stand, so the options screen was not opened.
        EXPECT_EQ(g.row(4), at(1, ""));
    }
}

TEST(ReportGenerator, F1OnReportMenu1OpensTheFuelOptionsWithTheWholeLogAsDefault) {
    TempHome home;
    write_vehicle("VAN-2");
    write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
    GeneratorRun g({keys::f1});
    // The fuel title is shorter than the maintenance title and starts one cell after column 58,
    // which still shows the bar.
    EXPECT_EQ(g.row(1).substr(57, 19), std::string(1, upper_bar) + "  PRINT FUEL-LOG  ");
    EXPECT_EQ(fg_at(g.console, 1, 58), 1);
    EXPECT_EQ(g.row(4), at(20, "01-04-00", at(16, "TO: ", at(7, "01-05-99", at(1, "FROM: ")))));
    // The six paid slots lie on rows 7 to 12, so this is the last of them, slot F.
    EXPECT_EQ(g.row(12), at(18, "COMPANY ACCOUNT", at(14, "F", at(1, "               = "))));
    EXPECT_EQ(g.row(13), at(1, ""));  // no maintenance codes on the fuel options
}

// ---- the options fields ----

TEST(ReportOptions, ControlBytesOfTheCodeTextsAndDatesShowAsBlanks) {
    TempHome home;
    write_vehicle("VAN-2", "F3");
    std::vector<Entry> log = small_maint_log();
    // The form feed takes the place of the second dash, so the date is still eight characters long
    // and the fields after it stay where they are.
    log.front().date = "01-10\f99";
    write_maint_log(home.file("VAN-2.MNT"), log);
    // The paid code texts start at byte 13 and take 15 bytes each, in the order A to F. Code B is
    // therefore at 13 + 15 = 28.
    patch_control_file(13 + 15 * 1, "VI\fSA");   // paid code B
    patch_control_file(13 + 15 * 2, "CH\aECK");  // paid code C
    patch_control_file(103, "OI\rL");            // maintenance code G
    GeneratorRun g({});
    // Form feed, bell and carriage return in the texts and the date: each a blank.
    expect_screen(g.console, 4, R"(
FROM: 01-10 99 TO: 01-03-00


PAID CODES:  A = CASH              MAINT CODES:  G = OI L             Y = ALL
             B = VI SA                           H = TIRES
             C = CH ECK                          I = WIPERS             = LOANS
             D =                                 J = INSURANCE            ONLY
             E = FLEET CARD                      K = ENGINE
             F = COMPANY ACCOUNT                 L = BATTERY            =  NOT
                                                 M =                      LOANS
                                                 N = BODY WORK
)");
    expect_rows(g.console, 21, 21, R"(
 Esc   = RETURN TO REPORT MENU #1                         Home = PREVIOUS FIELD)");
    EXPECT_EQ(g.terminal.beeps, 0);
    // The cursor waits in FROM as usual, so none of the three bytes moved it while the screen was
    // being drawn.
    EXPECT_EQ(g.console.cursor_row(), 4);
    EXPECT_EQ(g.console.cursor_column(), 7);
}

// The fuel options have eight fields: two dates and six paid slots. The maintenance options add
// eight maintenance slots and three loan slots. Home from the first field leads to the last, so
// the last one differs between the two reports.
TEST(ReportOptions, HomeAndEndGoRoundTheFieldsWithoutABeep) {
    struct Case {
        const char* request;
        std::vector<std::string> keys;
        int row, column;
    } cases[] = {
        {"F1", {keys::home}, 12, 14},                 // FROM -> paid slot F
        {"F3", {keys::home}, 12, 71},                 // FROM -> NOT LOANS
        {"F1", {keys::home, keys::end}, 4, 7},         // slot F -> FROM
        {"F1", {keys::end, keys::end}, 7, 14},         // FROM -> TO -> slot A
        {"F3", {keys::home, keys::home, keys::home}, 7, 71},  // -> ALL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request) + " keys " + std::to_string(c.keys.size()));
        TempHome home;
        write_vehicle("VAN-2", c.request);
        // Both logs are written for every case, so that the request alone decides which options
        // open.
        write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
        write_maint_log(home.file("VAN-2.MNT"), small_maint_log());
        GeneratorRun g(c.keys);
        EXPECT_EQ(g.console.cursor_row(), c.row);
        EXPECT_EQ(g.console.cursor_column(), c.column);
        EXPECT_TRUE(g.console.screen.cursor_visible);
        EXPECT_EQ(g.terminal.beeps, 0);
    }
}

TEST(ReportOptions, ALetterOtherThanTheSlotsOwnShowsButIsNotKept) {
    TempHome home;
    write_vehicle("VAN-2", "F1");
    write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
    {
        // Two Ends lead from FROM over TO to slot A. C is a paid letter but not the letter of this
        // slot, so it is accepted and shown without selecting anything.
        GeneratorRun g({keys::end, keys::end, "C"});
        EXPECT_EQ(cells_text(g.console, 7, 14, 14), "C");
        EXPECT_EQ(fg_at(g.console, 7, 14), 15);
        EXPECT_EQ(g.console.cursor_row(), 8);  // completed: on to slot B
        EXPECT_EQ(g.console.cursor_column(), 14);
    }
    // The first run cleared the request, so it is set again before the generator is started a
    // second time.
    set_request("F1");
    // End from slot F ends the pass: the values are shown again and editing is back at FROM.
    GeneratorRun g({keys::end, keys::end, "C", keys::end, keys::end, keys::end, keys::end, keys::end});
    // The typed C leaves the cursor in slot B. Four Ends go on to slot F and the fifth finishes
    // the pass, which redraws slot A from the kept value, in the colour of values and not of
    // typing.
    EXPECT_EQ(cells_text(g.console, 7, 14, 14), "A");
    EXPECT_EQ(fg_at(g.console, 7, 14), 2);
    EXPECT_EQ(g.console.cursor_row(), 4);
    EXPECT_EQ(g.console.cursor_column(), 7);
}

TEST(ReportOptions, RefusedKeysShowTheirMessages) {
    TempHome home;
    write_vehicle("VAN-2", "F3");
    write_maint_log(home.file("VAN-2.MNT"), small_maint_log());
    {
        // The 1 can begin a month, but 13 cannot be one, so the date is refused at its second
        // digit and not when the field is complete.
        GeneratorRun g({"1", "3"});
        EXPECT_EQ(g.row(18), at(32, "* INVALID DATE *"));
        EXPECT_EQ(fg_at(g.console, 18, 32), 13);
    }
    // The last row presses End eight times: once to TO, six times through the paid slots and once
    // to maintenance slot G, where the paid letter A is refused.
    struct Case {
        std::vector<std::string> keys;
    } cases[] = {
        {{keys::end, keys::end, "a"}},              // lower case in a paid slot
        {{keys::end, keys::end, "G"}},              // a maintenance letter in a paid slot
        {{keys::home, "N"}},                         // a loan slot takes only Y or a blank
        {{keys::end, keys::end, keys::end, keys::end, keys::end, keys::end, keys::end, keys::end, "A"}},
    };
    for (const Case& c : cases) {
        set_request("F3");
        GeneratorRun g(c.keys);
        EXPECT_EQ(g.row(18), at(29, "* INVALID CHARACTER *"));
        // A refused key gives a single beep. The moves between the fields before it are silent.
        EXPECT_EQ(g.terminal.beeps, 1);
    }
}

TEST(ReportOptions, LoanSlotsExcludeOneAnotherAndAllBlankMeansAll) {
    TempHome home;
    write_vehicle("VAN-2", "F3");
    write_maint_log(home.file("VAN-2.MNT"), small_maint_log());
    {
        // Y in LOANS ONLY blanks ALL; the screen shows it at the end of the pass.
        GeneratorRun g({keys::home, keys::home, "Y", keys::end});
        // Two Homes lead from FROM over NOT LOANS to LOANS ONLY. The Y completes that field and
        // moves on to NOT LOANS, the last one, where End finishes the pass and redraws the slots.
        EXPECT_EQ(cells_text(g.console, 7, 71, 71), " ");
        EXPECT_EQ(cells_text(g.console, 9, 71, 71), "Y");
    }
    set_request("F3");
    {
        // After the Y the cursor is in NOT LOANS, so one Home goes back to LOANS ONLY and the
        // blank takes the Y away again. With all three slots blank, the end of the pass sets ALL.
        GeneratorRun g({keys::home, keys::home, "Y", keys::home, " ", keys::end});
        EXPECT_EQ(cells_text(g.console, 7, 71, 71), "Y");
        EXPECT_EQ(cells_text(g.console, 9, 71, 71), " ");
        EXPECT_EQ(cells_text(g.console, 12, 71, 71), " ");
    }
    // Continued with Enter, the same keys report ALL.
    set_request("F3");
    // Enter leaves the options before the pass is complete, so the blank slots have to be settled
    // on this way out as well.
    GeneratorRun g({keys::home, keys::home, "Y", keys::home, " ", keys::enter, "F", keys::f10});
    EXPECT_EQ(read_bytes(home.file("REPORT.MNT")), report_file_bytes(expected_lines("maint_no_filter.txt")));
}

TEST(ReportOptions, ASlotTypedBackToItsLetterLeavesNoPartialSelection) {
    TempHome home;
    write_vehicle("VAN-2", "F1");
    write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
    // Four Ends reach slot C. The blank deselects it and moves on to slot D, Home goes back and
    // the C restores it.
    GeneratorRun g({keys::end, keys::end, keys::end, keys::end, " ", keys::home, "C", keys::enter, "F", keys::f10});
    EXPECT_EQ(g.run.outcome, ProgramRun::handed_over);
    // The report must match that for all codes to the byte. A flag left over from the moment when
    // C was blank would leave out records and the average.
    EXPECT_EQ(read_bytes(home.file("REPORT.GAS")), report_file_bytes(expected_lines("fuel_all_codes.txt")));
}

TEST(ReportOptions, EnterInAHalfTypedDateKeepsTheOldDate) {
    TempHome home;
    write_vehicle("VAN-2", "F1");
    write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
    GeneratorRun g({"1", "2", keys::enter});
    // Two digits do not make a date, so the field shows the log's first date again and the report
    // goes on with that.
    EXPECT_EQ(cells_text(g.console, 4, 7, 14), "01-05-99");
    // The question is 47 characters from column 2, so the block that marks the answer cell stands
    // at column 49.
    EXPECT_EQ(g.row(16), at(49, std::string(1, static_cast<char>(177)),
                            at(2, "PRINT TO PRINTER (P), SCREEN (S), OR FILE (F): ")));
    EXPECT_EQ(fg_at(g.console, 16, 2), 6);
    EXPECT_EQ(g.row(21), at(1, ""));  // the help lines are gone
    EXPECT_EQ(g.row(22), at(1, ""));
    EXPECT_EQ(g.terminal.beeps, 2);   // the question's two beeps
}

TEST(ReportOptions, EscReturnsToReportMenu1WithoutReporting) {
    TempHome home;
    write_vehicle("VAN-2", "F1");
    write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
    // End moves to TO first, so this shows that Esc leaves from a later field too and not just
    // from FROM.
    GeneratorRun g({keys::end, keys::esc});
    expect_report_menu(g);
    EXPECT_EQ(g.row(4), at(1, ""));
    EXPECT_EQ(g.row(21), at(1, ""));
    // Neither output file may exist, not even an empty one, because the destination was not yet
    // asked for.
    EXPECT_FALSE(file_exists(home.file("REPORT.GAS")));
    EXPECT_FALSE(file_exists(home.file("PRINTER.TXT")));
}

// ---- destination and printer ----

TEST(Destination, RefusedAnswersLeaveTheirMessagesAndNToThePrinterReturns) {
    TempHome home;
    write_vehicle("VAN-2", "F1");
    write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
    {
        // The x is refused at the first question and the 7 at the second. The lower-case p between
        // them is accepted and leads to the printer question.
        GeneratorRun g({keys::enter, "x", "p", "7"});
        // The shorter question's message leaves the end of the longer one visible.
        EXPECT_EQ(g.row(18), at(32, "* Y OR N * F *"));
        EXPECT_EQ(g.row(16), at(26, std::string(1, static_cast<char>(177)), at(2, "IS PRINTER READY (Y/N): ")));
        // In order: two beeps for the destination question, one for the x, two for the printer
        // question and one for the 7.
        EXPECT_EQ(g.terminal.beeps, 2 + 1 + 2 + 1);
    }
    set_request("F1");
    GeneratorRun g({keys::enter, "P", "n"});
    expect_report_menu(g);
    // The printer file must not be created before the printer is said to be ready.
    EXPECT_FALSE(file_exists(home.file("PRINTER.TXT")));
}

TEST(Destination, AVehicleNamedReportCannotHaveItsReportWrittenOverItsLog) {
    for (const char* request : {"F1", "F3"}) {
        SCOPED_TRACE(request);
        TempHome home;
        write_vehicle("REPORT", request);
        // Both logs bear the names that the two reports are written to, so whichever report is
        // asked for, its output would land on a log of this vehicle.
        write_fuel_log(home.file("REPORT.GAS"), small_fuel_log());
        write_maint_log(home.file("REPORT.MNT"), small_maint_log());
        // Both files are read before the run, because afterwards their contents must be the same
        // byte for byte.
        std::string fuel_log = read_bytes(home.file("REPORT.GAS"));
        std::string maint_log = read_bytes(home.file("REPORT.MNT"));
        GeneratorRun g({keys::enter, "F"});
        EXPECT_NE(g.row(18).find("WOULD REPLACE THIS VEHICLE'S"), std::string::npos) << g.row(18);
        // Still asking: the cursor is back on the answer cell.
        EXPECT_EQ(g.console.cursor_row(), 16);
        EXPECT_EQ(g.console.cursor_column(), 49);
        EXPECT_EQ(read_bytes(home.file("REPORT.GAS")), fuel_log);
        EXPECT_EQ(read_bytes(home.file("REPORT.MNT")), maint_log);
    }
}

TEST(Destination, EachQuestionDropsTheKeysTypedAheadOfIt) {
    TempHome home;
    write_vehicle("VAN-2", "F1");
    write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
    // "S" typed ahead of the destination question and "N" ahead of the printer question are
    // dropped; the answers typed once each question shows are used.
    TypingTerminal terminal({keys::enter, "S"}, {{"P", "N"}, {"Y", keys::f10}});
    Console console(terminal);
    // The terminal copies the screen at each flush and needs the console for that, but the console
    // is built on the terminal. The link can therefore be set only once both exist, and before the
    // run.
    terminal.console = &console;
    ProgramRun run = run_scripted(run_tlgtm, console);
    EXPECT_EQ(run.outcome, ProgramRun::handed_over) << run.error;
    EXPECT_EQ(run.target, "TLMENU.EXE");
    // The printer gets the same lines as the report file, as plain text with CR and LF at the line
    // ends.
    EXPECT_EQ(read_bytes(home.file("PRINTER.TXT")), crlf_text(expected_lines("fuel_all_codes.txt")));
    ASSERT_EQ(terminal.at_flush.size(), 4u);  // two questions, then the two flushes of F10
    // Each flush comes before its question is written: the help lines are already gone,
    // and the destination question has been cleared from row 16 before the printer's.
    EXPECT_EQ(screen_row_text(terminal.at_flush[0], 16), at(1, ""));
    EXPECT_EQ(screen_row_text(terminal.at_flush[0], 21), at(1, ""));
    EXPECT_EQ(screen_row_text(terminal.at_flush[0], 22), at(1, ""));
    EXPECT_EQ(screen_row_text(terminal.at_flush[1], 16), at(1, ""));
    EXPECT_EQ(terminal.paused_ms, 0);  // the "S" typed ahead did not run the screen report
}

TEST(ReportGenerator, F10ClearsTheScreenAndFlushesTwiceBeforeHandingOver) {
    TempHome home;
    write_vehicle("VAN-2");
    // The x is waiting at the first flush and the 1 arrives right after it. The second flush has
    // to drop that 1, and the 2 that arrives then is not flushed again.
    TypingTerminal terminal({keys::f10, "x"}, {{"1"}, {"2"}});
    Console console(terminal);
    terminal.console = &console;
    ProgramRun run = run_scripted(run_tlgtm, console);
    EXPECT_EQ(run.outcome, ProgramRun::handed_over);
    EXPECT_EQ(run.target, "TLMENU.EXE");
    ASSERT_EQ(terminal.at_flush.size(), 2u);
    // The screen is already empty and back to colours 7 on 0 at the first flush, so the clearing
    // comes before the flushing.
    for (const Screen& screen : terminal.at_flush) {
        for (int r = 1; r <= 25; ++r) EXPECT_EQ(screen_row_text(screen, r), at(1, "")) << "row " << r;
        EXPECT_EQ(screen.foreground, 7);
        EXPECT_EQ(screen.background, 0);
    }
    EXPECT_EQ(terminal.next_key(true), "2");  // typed after the last flush: left for the report menu
}

// ---- stored texts in the reports ----

TEST(ReportTexts, ControlBytesOfStoredTextsArePrintedAsBlanks) {
    // Each control byte takes the place of a blank, so the reports read exactly as the
    // fixtures do: no line is broken, no page made longer, nothing sent but the text.
    struct Case {
        const char* request;
        const char* report;
        const char* expected;
    } cases[] = {
        {"F1", "REPORT.GAS", "fuel_all_codes.txt"},
        {"F3", "REPORT.MNT", "maint_no_filter.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        TempHome home;
        write_vehicle("VAN-2", c.request);
        // The two control bytes stand where the company name has its blanks. Shown as blanks, they
        // give the name of the expected report back unchanged.
        patch_control_file(256 + 5, "TARNWICK\fHAULAGE\rLTD");  // the company
        patch_control_file(13 + 4, "\n");                        // after "CASH", paid code A
        patch_control_file(103 + 3, "\x1b");                     // after "OIL", maintenance code G
        std::vector<Fill> fills = small_fuel_log();
        // The fourth fill, whose comment reads NO CODE in the fixture; the bell takes the place of
        // the blank.
        fills[3].comments = "NO\aCODE";
        write_fuel_log(home.file("VAN-2.GAS"), fills);
        std::vector<Entry> entries = small_maint_log();
        entries[0].description = "OIL\rCHANGE";
        write_maint_log(home.file("VAN-2.MNT"), entries);
        GeneratorRun g({keys::enter, "F", keys::f10});
        EXPECT_EQ(g.run.outcome, ProgramRun::handed_over) << g.run.error;
        std::string bytes = read_bytes(home.file(c.report));
        // Compared line by line first, so that a failure shows which line differs. The check of
        // the whole file after it covers what the lines do not show, such as the bytes around
        // them.
        expect_same_lines(crlf_text(lines_of_report_file(bytes)), crlf_text(expected_lines(c.expected)), c.report);
        EXPECT_EQ(bytes, report_file_bytes(expected_lines(c.expected)));
        EXPECT_EQ(g.terminal.beeps, 2);  // the destination question's, none from the texts
    }
}

// ---- nothing to report ----

TEST(NothingToReport, AMissingOrEmptyLogOrNoVehicleShowsAMessageAndCreatesNoFile) {
    struct Case {
        const char* what;
        const char* vehicle;  // empty: record 1 names no vehicle
        const char* request;
        // A null pointer means that no log exists at all. An empty log is a different state on
        // disk but has to give the same message.
        const char* empty_log;  // a log of 0 bytes, or none
        const char* message_part;
    } cases[] = {
        {"no fuel log", "VAN-2", "F1", nullptr, "C:VAN-2.GAS IS MISSING OR EMPTY"},
        {"no maintenance log", "VAN-2", "F3", nullptr, "C:VAN-2.MNT IS MISSING OR EMPTY"},
        {"an empty fuel log", "VAN-2", "F1", "VAN-2.GAS", "C:VAN-2.GAS IS MISSING OR EMPTY"},
        {"no vehicle selected", "", "F1", nullptr, "NO VEHICLE SELECTED"},
        {"no vehicle selected, maintenance", "", "F3", nullptr, "NO VEHICLE SELECTED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        write_vehicle(c.vehicle, c.request);
        if (c.empty_log) write_bytes(home.file(c.empty_log), "");
        // The names in the home before the run. Opening a log that is not there could easily
        // create it, and the comparison after the run would show the extra file.
        std::vector<std::string> before;
        for (const auto& entry : std::filesystem::directory_iterator(home.path()))
            before.push_back(entry.path().filename().string());
        GeneratorRun g({});
        EXPECT_EQ(g.run.outcome, ProgramRun::script_ended) << g.run.error;
        expect_report_menu(g);
        EXPECT_NE(g.row(18).find(c.message_part), std::string::npos) << g.row(18);
        // The search counts from 0 and the columns from 1, hence the added 1.
        EXPECT_EQ(fg_at(g.console, 18, g.row(18).find('*') + 1), 13);
        std::vector<std::string> after;
        for (const auto& entry : std::filesystem::directory_iterator(home.path()))
            after.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so both lists are sorted before they are
        // compared.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
        if (c.empty_log) {
            EXPECT_EQ(read_bytes(home.file(c.empty_log)), "");
        }
    }
}

TEST(NothingToReport, TheMessageGoesWithTheNextKey) {
    TempHome home;
    write_vehicle("VAN-2", "F1");
    GeneratorRun g({"x"});
    // The x does nothing on the menu itself, so any change on row 18 comes from a key having been
    // pressed and not from a command.
    EXPECT_EQ(g.row(18), at(1, ""));
    expect_report_menu(g);
}

// ---- screen reports ----

TEST(FuelScreenReport, ListsThePageThenTheTotalsAndReturnsToReportMenu1) {
    TempHome home;
    write_vehicle("VAN-2", "F1");
    write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
    GeneratorRun g({keys::enter, "S", keys::f10});
    EXPECT_EQ(g.run.outcome, ProgramRun::handed_over);
    // One pause is for the page of records and one for the totals. The script holds no keys for
    // them, and F10 is read by the menu afterwards.
    ASSERT_EQ(g.terminal.pauses.size(), 2u);
    std::vector<std::string> file = expected_lines("fuel_all_codes.txt");
    EXPECT_EQ(g.pause_row(0, 1), at(72, "VAN-2", at(1, "** FUEL-LOG **")));
    EXPECT_EQ(g.pause_row(0, 2), at(1, ""));
    EXPECT_EQ(g.pause_row(0, 3), padded(file[3]));
    EXPECT_EQ(g.pause_row(0, 4), padded(file[4]));
    // Screen rows count from 1 and file lines from 0, so the same number means that the screen has
    // one line less above the records. The six records are the beginning record and five fills.
    for (int r = 5; r <= 10; ++r) EXPECT_EQ(g.pause_row(0, r), padded(file[r])) << "row " << r;
    EXPECT_EQ(g.pause_row(0, 11), padded(" " + std::string(76, '=')));
    EXPECT_EQ(g.pause_fg(0, 1, 1), 11);
    EXPECT_EQ(g.pause_fg(0, 3, 4), 15);
    EXPECT_EQ(g.pause_fg(0, 6, 2), 2);
    EXPECT_EQ(g.pause_fg(0, 11, 2), 15);

    // The totals screen: the printed totals without their second blank line.
    const int t = 17;  // index of the totals' first line in the file
    EXPECT_EQ(g.pause_row(1, 1), padded(file[t]));
    EXPECT_EQ(g.pause_row(1, 2), at(1, ""));
    EXPECT_EQ(g.pause_row(1, 3), padded(file[t + 3]));
    // The totals start at row 1 with file line t. From row 3 on, row r is line t + r, because the
    // blank line left out makes up for counting from 1 instead of 0.
    for (int r = 6; r <= 11; ++r) EXPECT_EQ(g.pause_row(1, r), padded(file[t + r])) << "row " << r;
    EXPECT_EQ(g.pause_row(1, 14), padded(file[t + 14]));
    EXPECT_EQ(g.pause_row(1, 16), padded(file[t + 16]));
    struct Colour {
        int row, column, colour;
    } colours[] = {
        {1, 1, 11},  {3, 1, 12},  {3, 17, 6}, {3, 24, 11}, {3, 36, 6}, {6, 1, 15}, {6, 9, 12},
        {6, 17, 12}, {6, 38, 6},  {6, 48, 11}, {7, 4, 15}, {7, 6, 12}, {14, 4, 12}, {14, 17, 6},
        {16, 8, 12}, {16, 18, 11},
    };
    // The colours change within a row between label, caption and amount, so several columns of the
    // same row are looked at.
    for (const Colour& c : colours) EXPECT_EQ(g.pause_fg(1, c.row, c.column), c.colour) << c.row << "," << c.column;
}

TEST(FuelScreenReport, SixteenRecordsFillThePageWithoutTheFooter) {
    TempHome home;
    write_vehicle("VAN-2", "F1");
    write_fuel_log(home.file("VAN-2.GAS"), regular_fuel_log(16));
    GeneratorRun g({keys::enter, "S"});
    // Sixteen records fill rows 5 to 20 exactly. There are still just two pauses, one page and the
    // totals, so a full page must not be followed by an empty one.
    ASSERT_EQ(g.terminal.pauses.size(), 2u);
    std::vector<std::string> file = expected_lines("fuel_35_records.txt");  // same first records
    for (int r = 5; r <= 20; ++r) EXPECT_EQ(g.pause_row(0, r), padded(file[r])) << "row " << r;
    EXPECT_EQ(g.pause_row(0, 21), padded(" " + std::string(76, '=')));
    // Row 22 would hold the paid codes of the footer, which belongs only to a page that another
    // page follows.
    EXPECT_EQ(g.pause_row(0, 22), at(1, ""));
}

TEST(FuelScreenReport, SeventeenRecordsGoOnOnASecondPageAfterTheFooter) {
    TempHome home;
    write_vehicle("VAN-2", "F1");
    write_fuel_log(home.file("VAN-2.GAS"), regular_fuel_log(17));
    GeneratorRun g({keys::enter, "S"});
    // Two pages of records and the totals.
    ASSERT_EQ(g.terminal.pauses.size(), 3u);
    std::vector<std::string> file = expected_lines("fuel_35_records.txt");
    for (int r = 5; r <= 20; ++r) EXPECT_EQ(g.pause_row(0, r), padded(file[r])) << "row " << r;
    // The printed page holds more records than the screen page, so its footer comes much later in
    // the file, and the lines are picked out by their index.
    EXPECT_EQ(g.pause_row(0, 21), padded(file[40]));  // the dash line
    EXPECT_EQ(g.pause_row(0, 22), padded(file[42]));  // the paid codes, without the blank line
    EXPECT_EQ(g.pause_row(0, 23), padded(file[43]));
    EXPECT_EQ(g.pause_fg(0, 22, 4), 6);
    EXPECT_EQ(g.pause_row(1, 1), at(72, "VAN-2", at(1, "** FUEL-LOG **")));
    EXPECT_EQ(g.pause_row(1, 5), padded(file[21]));
    EXPECT_EQ(g.pause_row(1, 6), padded(" " + std::string(76, '=')));
}

TEST(MaintScreenReport, ListsThePageThenTheTotals) {
    TempHome home;
    write_vehicle("VAN-2", "F3");
    write_maint_log(home.file("VAN-2.MNT"), small_maint_log());
    GeneratorRun g({keys::enter, "S", keys::f10});
    EXPECT_EQ(g.run.outcome, ProgramRun::handed_over);
    ASSERT_EQ(g.terminal.pauses.size(), 2u);
    std::vector<std::string> file = expected_lines("maint_no_filter.txt");
    EXPECT_EQ(g.pause_row(0, 1), at(72, "VAN-2", at(1, "** MAINTENANCE/ACCESSORIES/MISCELLANEOUS-LOG **")));
    EXPECT_EQ(g.pause_row(0, 3), padded(file[3]));
    EXPECT_EQ(g.pause_row(0, 5), padded(file[5]));
    // A deleted record takes up its row, so the records after it keep the same row numbers as
    // their lines in the file.
    EXPECT_EQ(g.pause_row(0, 6), at(1, ""));  // the deleted record's empty line
    EXPECT_EQ(g.pause_row(0, 7), padded(file[7]));
    EXPECT_EQ(g.pause_row(0, 9), padded(file[9]));
    // Each item at its column: the amount with "%" runs up to the codes.
    EXPECT_EQ(g.pause_row(0, 10), padded(file[10].substr(0, 75) + " DK "));
    EXPECT_EQ(g.pause_row(0, 11), padded(file[11]));
    EXPECT_EQ(g.pause_row(0, 12), padded(" " + std::string(78, '=')));
    EXPECT_EQ(g.pause_fg(0, 5, 2), 2);

    const int t = 21;  // index of the totals' first line in the file
    EXPECT_EQ(g.pause_row(1, 1), padded(file[t]));
    EXPECT_EQ(g.pause_row(1, 3), padded(file[t + 3]));
    EXPECT_EQ(g.pause_row(1, 5), padded(file[t + 5]));
    // Rows 8 to 13 are the six paid codes, and rows 15 to 22 below them the eight maintenance
    // codes. As on the fuel totals, row r is line t + r because one blank line is left out above.
    for (int r = 8; r <= 13; ++r) EXPECT_EQ(g.pause_row(1, r), padded(file[t + r])) << "row " << r;
    for (int r = 15; r <= 22; ++r) EXPECT_EQ(g.pause_row(1, r), padded(file[t + r])) << "row " << r;
    EXPECT_EQ(g.pause_row(1, 24), padded(file[t + 24]));
    EXPECT_EQ(g.pause_fg(1, 3, 1), 15);
    EXPECT_EQ(g.pause_fg(1, 5, 1), 12);
    EXPECT_EQ(g.pause_fg(1, 5, 17), 6);
    EXPECT_EQ(g.pause_fg(1, 5, 30), 11);
    EXPECT_EQ(g.pause_fg(1, 24, 10), 12);
}

TEST(MaintScreenReport, ThirteenRecordsAPageWithTheLegendBelow) {
    TempHome home;
    write_vehicle("VAN-2", "F3");
    write_maint_log(home.file("VAN-2.MNT"), regular_maint_log(14));
    GeneratorRun g({keys::enter, "S"});
    // Fourteen records make a page of thirteen, a page of one and the totals.
    ASSERT_EQ(g.terminal.pauses.size(), 3u);
    std::vector<std::string> file = expected_lines("maint_22_records.txt");
    for (int r = 5; r <= 17; ++r) EXPECT_EQ(g.pause_row(0, r), padded(file[r])) << "row " << r;
    std::string dashes;
    // Thirty-nine pairs of a blank and a dash make 78 columns, as wide as the line of equal signs
    // that closes the last page with its leading blank left out.
    for (int i = 0; i < 39; ++i) dashes += " -";
    EXPECT_EQ(g.pause_row(0, 18), padded(dashes));
    EXPECT_EQ(g.pause_row(0, 19), padded(" PAID:   A = CASH                  B = VISA             C = CHECK          "));
    // This row and the next are compared without padding, because their texts already fill the
    // whole row with blanks at the end.
    EXPECT_EQ(g.pause_row(0, 21), " MAINT:  G = OIL           H = TIRES         I = WIPERS        J = INSURANCE    ");
    EXPECT_EQ(g.pause_row(0, 22), "         K = ENGINE        L = BATTERY       M =               N = BODY WORK    ");
    EXPECT_EQ(g.pause_row(0, 23), padded(" LOAN:   * = Included In CPM      # = Not Included In CPM"));
    EXPECT_EQ(g.pause_fg(0, 21, 2), 6);
    EXPECT_EQ(g.pause_row(1, 5), padded(file[18]));
    EXPECT_EQ(g.pause_row(1, 6), padded(" " + std::string(78, '=')));
}

}  // namespace

// The totals screens whole, as literal pictures: what the printed totals become on 24 rows.
TEST(MaintScreenReport, TheTotalsScreenAsTheUserSeesIt) {
    TempHome home;
    write_vehicle("VAN-2", "F3");
    write_maint_log(home.file("VAN-2.MNT"), small_maint_log());
    GeneratorRun g({keys::enter, "S", keys::f10});
    // The picture below reads the second pause, so the test has to stop here if there are fewer.
    ASSERT_EQ(g.terminal.pauses.size(), 2u);
    // The groups need not add up to the grand total, since a record without a code is missing from
    // its group. The maintenance costs come to 100,575.99, which is 300.00 short: the loan payment
    // has no maintenance code. The paid costs fall 450.00 short in the same way.
    expect_screen(g.terminal.pauses[1], 1, R"(
- TOTALS -                ** MAINT/ACCESS/MISC-LOG **                  VAN-2

01-10-99 TO 01-03-00

** GRAND TOTAL: Cost =   $100,875.99  Tax =    $1,007.55  Total =   $101,883.54


CASH            Cost =        $37.00  Tax =        $2.22  Total =        $39.22
VISA            Cost =         $0.00  Tax =        $0.00  Total =         $0.00
CHECK           Cost =       $300.00  Tax =        $0.00  Total =       $300.00
                Cost =    $99,999.99  Tax =      $999.99  Total =   $100,999.98
FLEET CARD      Cost =        $89.00  Tax =        $5.34  Total =        $94.34
COMPANY ACCOUNT Cost =         $0.00  Tax =        $0.00  Total =         $0.00

  OIL           Cost =        $25.00  Tax =        $1.50  Total =        $26.50
  TIRES         Cost =         $0.00  Tax =        $0.00  Total =         $0.00
  WIPERS        Cost =        $12.00  Tax =        $0.72  Total =        $12.72
  INSURANCE     Cost =       $450.00  Tax =        $0.00  Total =       $450.00
  ENGINE        Cost =    $99,999.99  Tax =      $999.99  Total =   $100,999.98
  BATTERY       Cost =        $89.00  Tax =        $5.34  Total =        $94.34
                Cost =         $0.00  Tax =        $0.00  Total =         $0.00
  BODY WORK     Cost =         $0.00  Tax =        $0.00  Total =         $0.00

         LOANS: Cost =       $750.00  Tax =        $0.00  Total =       $750.00
)");
}

TEST(FuelScreenReport, TheTotalsScreenAsTheUserSeesIt) {
    TempHome home;
    write_vehicle("VAN-2", "F1");
    write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
    GeneratorRun g({keys::enter, "S", keys::f10});
    ASSERT_EQ(g.terminal.pauses.size(), 2u);
    // The paid codes add up to 35 gallons of the 47, because a fill without a code counts in the
    // grand total alone. The average takes in all 47: 1,150 / 47 is 24.47, shown as 24.5.
    expect_screen(g.terminal.pauses[1], 1, R"(
- TOTALS -                       ** FUEL-LOG **                        VAN-2

** GRAND TOTAL: Miles =     1,150.0  Gallons =       47.0  Cost =        $61.25


01-05-99        CASH                 Gallons =       10.0  Cost =        $12.50
   TO           VISA                 Gallons =        5.0  Cost =         $6.25
01-04-00        CHECK                Gallons =       20.0  Cost =        $27.50
                                     Gallons =        0.0  Cost =         $0.00
                FLEET CARD           Gallons =        0.0  Cost =         $0.00
                COMPANY ACCOUNT      Gallons =        0.0  Cost =         $0.00


   FOR AVG-MPG: Miles =     1,150.0  Gallons =       47.0  Cost =        $61.25

       AVG-MPG:  24.5

)");
}
