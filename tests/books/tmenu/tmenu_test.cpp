/*
 * Runs the main menu on a scripted keyboard inside a temporary home and checks what it leaves
 * behind: screen cells, colours, beeps, the outcome of the run and the files. The fixture's run()
 * queues the keys and returns a ProgramRun: script_ended when the keys run out, ended after F10,
 * handed_over with a target after a program key. A run that stops for want of keys keeps its
 * screen, and so the picture and colour tests can read it. The status note is tested without a
 * run, on a MenuState filled by hand. Tests that replace or lock TML.CTL first release the suite
 * lock.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <utility>

#include "files/control_files.h"
#include "core/errors.h"
#include "files/suite_lock.h"
#include "test_support.h"
#include "tmenu.h"

namespace {

const char upper = '\xDF';  // 223
const char lower = '\xDC';  // 220

// An 80-column row with the texts at their columns.
std::string row_of(std::initializer_list<std::pair<int, std::string>> texts, char fill = ' ') {
    // Columns count from 1 as on the screen, so "VAN-2" at column 22 fills string positions 21 to
    // 25. A text that runs past column 80 makes the row longer than 80, and the comparison then
    // fails.
    std::string row(80, fill);
    for (const auto& [column, text] : texts) row.replace(column - 1, text.size(), text);
    return row;
}

// The console is built on the terminal, so the terminal has to be declared before it.
struct TmenuTest : ::testing::Test {
    TempHome home;
    ScriptedTerminal terminal;
    Console con{terminal};
    ProgramRun run(const std::vector<std::string>& keys) {
        terminal.add_keys(keys);
        return run_scripted(run_tmenu, con);
    }
    // Reads the whole of record 1 and changes the name alone, so its other fields go back as they
    // were. The file is closed again before the menu starts.
    void select_current_vehicle(const std::string& name) {
        RecordFile control;
        open_control_file(control, 'C');
        ControlRecord record1 = read_control_record(control, 1);
        record1.name = name;
        write_control_record(control, 1, record1);
        close_file(control);
    }
};

TEST_F(TmenuTest, MenuPicture) {
    select_current_vehicle("TRUCK-1");
    ProgramRun r = run({});
    EXPECT_EQ(r.outcome, ProgramRun::script_ended);
    const std::string picture[25] = {
        row_of({{31, " Pelor Software "}}, upper),
        row_of({{29, "Tarnwick Motor Ledger"}}),
        row_of({}),
        row_of({{31, "**  MAIN MENU  **"}}),
        row_of({}),
        // The newer books on the right show no key until their programs are built.
        row_of({{12, "F1"}, {17, "VEHICLE MANAGER"}, {45, "F5"}, {50, "TRAVEL-LOG"}}),
        row_of({}),
        row_of({{12, "F2"}, {17, "FUEL-LOG"}, {45, "F6"}, {50, "SERVICE/REMINDERS"}}),
        row_of({}),
        row_of({{12, "F3"}, {17, "MAINT/ACCESS/MISC-LOG"}, {45, "F7"}, {50, "TIRES"}}),
        row_of({}),
        row_of({{12, "F4"}, {17, "REPORTS"}, {45, "F8"}, {50, "IDENTIFICATION/REGISTRATION"}}),
        row_of({}),
        row_of({{45, "F9"}, {50, "INSURANCE"}}),
        row_of({}),
        row_of({{12, "F10"}, {17, "EXIT TO SHELL"}, {45, "SF1"}, {50, "LOAN/LEASE"}}),
        row_of({}),
        row_of({}),
        row_of({}),
        row_of({{22, "PRESS THE FUNCTION KEY OF YOUR CHOICE"}}),
        row_of({}),
        row_of({}, lower),
        row_of({}),
        row_of({{3, "SELECTED VEHICLE:"}, {22, "TRUCK-1"}, {44, "DRIVE:"}, {52, "C"}}),
        row_of({}),
    };
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(row_text(con, row), picture[row - 1]) << "row " << row;
    EXPECT_FALSE(con.screen.cursor_visible);
}

TEST_F(TmenuTest, MenuColours) {
    run({});
    // Foreground colours at chosen cells, many of them the ends of texts. The title begins with a
    // blank at column 31, so column 30 still has the bar's colour and 32 that of the first letter;
    // (12, 76) is the last letter of the 27-character text that starts at column 50.
    const struct {
        int row, column, colour;
    } cells[] = {
        {1, 1, 1},   {1, 30, 1},  {1, 32, 3},   {1, 80, 1},   {22, 1, 1},   {22, 80, 1},
        {2, 29, 3},  {4, 31, 7},  {6, 12, 15},  {6, 17, 2},   {8, 13, 15},  {10, 37, 2},
        {12, 12, 15}, {16, 14, 15}, {16, 17, 2}, {20, 22, 11}, {24, 3, 3}, {24, 22, 15},
        {24, 44, 3}, {24, 52, 15}, {6, 45, 15}, {6, 50, 2}, {12, 76, 2}, {16, 50, 2},
    };
    for (const auto& c : cells)
        EXPECT_EQ(fg_at(con, c.row, c.column), c.colour) << "row " << c.row << " column " << c.column;
    for (int column = 1; column <= 80; ++column)
        EXPECT_EQ(attr_background(con.screen.cells[0][column - 1].attr), 0) << column;
}

TEST_F(TmenuTest, WithoutACurrentVehicleTheStatusLineSaysSo) {
    run({});
    EXPECT_EQ(row_text(con, 24),
              row_of({{3, "SELECTED VEHICLE:"}, {22, "NO VEHICLE SELECTED"}, {44, "DRIVE:"}, {52, "C"}}));
}

// The right end of the status line carries a note about the vehicle (the services due) in
// colour 12; a long note stops short of column 80, which would scroll the screen.
TEST(TmenuStatusNote, ShownAtTheRightOfTheStatusLineAndCutBeforeColumn80) {
    // The note starts at column 58 and may reach column 79, which leaves 22 characters: "SERVICE
    // DUE: 3 AND A L" is exactly that long.
    const struct {
        std::string note, shown;
    } cases[] = {
        {"", ""},
        {"SERVICE DUE: 3", "SERVICE DUE: 3"},
        {"SERVICE DUE: 3 AND A LONG TAIL", "SERVICE DUE: 3 AND A L"},
    };
    for (const auto& c : cases) {
        MenuState state;
        state.drive = 'C';
        state.vehicle = "VAN-2";
        state.status_note = c.note;
        ScriptedTerminal terminal;
        Console console(terminal);
        draw_menu_status_line(state, console);
        EXPECT_EQ(row_text(console, 24),
                  row_of({{3, "SELECTED VEHICLE:"}, {22, "VAN-2"}, {44, "DRIVE:"}, {52, "C"}, {58, c.shown}}))
            << c.note;
        if (!c.shown.empty()) {
            // The first and last cell of the note are both checked; for the cut note the last is
            // 57 + 22 = 79.
            EXPECT_EQ(fg_at(console, 24, 58), 12) << c.note;
            EXPECT_EQ(fg_at(console, 24, 57 + static_cast<int>(c.shown.size())), 12) << c.note;
        }
        EXPECT_EQ(row_text(console, 25), row_of({})) << c.note;
    }
}

TEST_F(TmenuTest, EachFunctionKeyHandsOverAfterItsLoadingMessage) {
    const struct {
        std::string key;
        std::string target;
        std::string message;
    } cases[] = {
        {keys::f1, "TVEHMGR.EXE", "LOADING VEHICLE MANAGER PROGRAM - PLEASE WAIT"},
        {keys::f2, "TFUEL.EXE", "LOADING FUEL-LOG PROGRAM - PLEASE WAIT"},
        {keys::f3, "TMAINT.EXE", "LOADING MAINT/ACCESS/MISC-LOG PROGRAM - PLEASE WAIT"},
        {keys::f4, "TLMENU.EXE", "LOADING REPORT MENU PROGRAM - PLEASE WAIT"},
        {keys::f5, "TTRAVEL.EXE", "LOADING TRAVEL-LOG PROGRAM - PLEASE WAIT"},
        {keys::f6, "TREMIND.EXE", "LOADING SERVICE/REMINDERS PROGRAM - PLEASE WAIT"},
        {keys::f7, "TTIRES.EXE", "LOADING TIRES PROGRAM - PLEASE WAIT"},
        {keys::f8, "TIDENT.EXE", "LOADING IDENTIFICATION/REGISTRATION PROGRAM - PLEASE WAIT"},
        {keys::f9, "TINSURE.EXE", "LOADING INSURANCE PROGRAM - PLEASE WAIT"},
        {keys::shift_f1, "TLOAN.EXE", "LOADING LOAN/LEASE PROGRAM - PLEASE WAIT"},
    };
    for (const auto& c : cases) {
        // A home of its own for each key, so the control file compared before and after belongs to
        // this run alone.
        TempHome fresh;
        std::string control_before = read_bytes(fresh.file("TML.CTL"));
        // Neither "x" nor Home ends the wait for a choice: the first is passed over silently, the
        // second gives the one beep counted below.
        ScriptedTerminal keyboard({"x", keys::home, c.key});
        Console console(keyboard);
        ProgramRun r = run_scripted(run_tmenu, console);
        EXPECT_EQ(r.outcome, ProgramRun::handed_over) << c.target;
        EXPECT_EQ(r.target, c.target);
        for (int row = 1; row <= 25; ++row)
            EXPECT_EQ(row_text(console, row), row == 12 ? row_of({{10, c.message}}) : row_of({}))
                << c.target << " row " << row;
        EXPECT_EQ(fg_at(console, 12, 10), 6) << c.target;
        EXPECT_EQ(console.screen.cells[0][0].attr, 0x07) << c.target;  // cleared in 7 on 0
        EXPECT_FALSE(console.screen.cursor_visible) << c.target;
        EXPECT_EQ(console.beeps(), 1) << c.target;  // Home only
        EXPECT_EQ(read_bytes(fresh.file("TML.CTL")), control_before) << c.target;
    }
}

TEST_F(TmenuTest, TypedAheadKeysAreDiscardedBeforeTheLoadingMessage) {
    // With this set, a flush of the keyboard empties the script. F2 is taken, then F10 and F1 are
    // dropped, and asking for one more key finds the script at its end.
    terminal.flush_drops_keys = true;
    ProgramRun r = run({keys::f2, keys::f10, keys::f1});
    EXPECT_EQ(r.outcome, ProgramRun::handed_over);
    EXPECT_EQ(r.target, "TFUEL.EXE");
    EXPECT_THROW(terminal.next_key(true), ScriptEnded);
}

TEST_F(TmenuTest, F10EndsToTheShellOnACleanScreen) {
    ProgramRun r = run({keys::f10});
    EXPECT_EQ(r.outcome, ProgramRun::ended);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(row_text(con, row), row_of({})) << "row " << row;
    EXPECT_EQ(con.screen.foreground, 7);
    EXPECT_EQ(con.screen.background, 0);
    EXPECT_TRUE(con.screen.cursor_visible);
}

TEST_F(TmenuTest, OtherExtendedKeysBeepAndOrdinaryKeysAreIgnored) {
    ProgramRun r = run({keys::shift_f6, keys::shift_f2, keys::shift_f3, keys::shift_f4, keys::shift_f5, keys::shift_f10,
                        keys::home, keys::page_down, keys::up, "a", "1", keys::enter, keys::esc, " ",
                        keys::f10});
    EXPECT_EQ(r.outcome, ProgramRun::ended);
    // Six shifted function keys and Home, PgDn and Up make nine beeps; the letters, digits, Enter,
    // Esc and the blank add none.
    EXPECT_EQ(con.beeps(), 9);
}

TEST_F(TmenuTest, WithoutADriveFileItStopsWithANoticeAndCreatesNothing) {
    std::filesystem::remove(home.file("TDRIVE.CTL"));
    std::set<std::string> before = files_in(home.path());
    EXPECT_THROW(run({keys::f1}), SuiteNotice);
    EXPECT_EQ(files_in(home.path()), before);
}

TEST_F(TmenuTest, AMissingControlFileIsCreatedInItsFirstState) {
    // An open descriptor outlives the name of a removed file, so whatever is still held on the old
    // control file is let go before the removal.
    close_all_files();
    release_suite_lock();
    std::filesystem::remove(home.file("TML.CTL"));
    ProgramRun r = run({keys::f10});
    EXPECT_EQ(r.outcome, ProgramRun::ended);
    std::string control = read_bytes(home.file("TML.CTL"));
    // 23 records of 256 bytes make 5,888. The size is asserted because the next check reads byte
    // 5,635, the fourth of record 23.
    ASSERT_EQ(control.size(), 23u * 256u);
    EXPECT_EQ(control[22 * 256 + 3], 'D');  // slot 23 free
}

TEST_F(TmenuTest, WhileAnotherProgramHoldsTheControlFileItSaysSoAndWritesNothing) {
    // flock locks belong to the open file, not to the process. A lock still held here through
    // another descriptor would make the LOCK_NB request below fail.
    release_suite_lock();
    std::string before = read_bytes(home.file("TML.CTL"));
    // A second open of the file stands in for another program, although it is the same process
    // that holds it.
    int other = open(home.file("TML.CTL").c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    try {
        run({keys::f1});
        ADD_FAILURE() << "the menu ran beside another program";
    } catch (const SuiteNotice& notice) {
        EXPECT_NE(std::string(notice.what()).find("TML.CTL"), std::string::npos) << notice.what();
    }
    close(other);
    close_all_files();
    EXPECT_EQ(read_bytes(home.file("TML.CTL")), before);
}

}  // namespace
