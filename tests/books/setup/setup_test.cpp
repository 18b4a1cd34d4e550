/*
 * Plays scripted keys to the setup program and checks the screen, the beeps and the bytes it
 * leaves in TDRIVE.CTL and TML.CFG. A case prepares a temporary home, runs run_setup through
 * run_scripted, then reads the console and the files. A script without a capital letter runs out
 * at the prompt and leaves its screen to be examined; a capital letter there writes the drive and
 * ends the program. Date and currency choices reach the disk only with that letter, so several
 * cases run twice, once to look and once to write. Terminals derived from ScriptedTerminal copy
 * the screen in mid-run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "setup.h"
#include "test_support.h"

namespace {

// 59 characters, the two blanks after the colon included: shown from column 9 it ends in column 67
// and leaves 13 blanks on the row.
const std::string invalid_message = "* INVALID CHARACTER - VALID CHARACTERS ARE:  A - Z (CAPS) *";

// A drive file whose unused bytes carry a pattern, so that a rewrite that loses them shows.
std::string patterned_drive_file(char letter) {
    std::string bytes(128, '\0');
    bytes[0] = 1;
    bytes[2] = ' ';
    bytes[3] = ' ';
    bytes[4] = letter;
    // Byte 5 is 38, byte 6 is 45, and so on, wrapping at 256. As 7 is odd, no value comes twice in
    // these 123 bytes, so a byte that moved shows up as well as one that was lost.
    for (int i = 5; i < 128; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}

// con is bound to terminal and must be declared after it. One console serves the whole test, so a
// second call of run() adds its keys to the same terminal and carries on with the same console.
struct SetupTest : ::testing::Test {
    TempHome home;
    ScriptedTerminal terminal;
    Console con{terminal};
    std::string drive_file() { return read_bytes(home.file("TDRIVE.CTL")); }
    ProgramRun run(const std::vector<std::string>& keys) {
        terminal.add_keys(keys);
        return run_scripted(run_setup, con);
    }
};

TEST_F(SetupTest, ShowsTheListingAndTheShadedField) {
    ProgramRun r = run({});
    EXPECT_EQ(r.outcome, ProgramRun::script_ended);
    EXPECT_EQ(row_text(con, 1), "TDRIVE  .CTL" + std::string(68, ' '));
    // Four blanks and the 17 characters of the prompt put the shaded cell in column 22, where the
    // cursor is expected below.
    EXPECT_EQ(row_text(con, 18), "    ENTER THE DRIVE: \xB1" + std::string(58, ' '));
    for (int row = 2; row <= 25; ++row) {
        if (row == 18) continue;
        EXPECT_EQ(row_text(con, row), std::string(80, ' ')) << "row " << row;
    }
    // cells counts from 0, so [17][21] is row 18, column 22, the shaded field.
    EXPECT_EQ(con.screen.cells[17][21].attr, 0x07);
    EXPECT_EQ(con.cursor_row(), 18);
    EXPECT_EQ(con.cursor_column(), 22);
    EXPECT_TRUE(con.screen.cursor_visible);
}

TEST_F(SetupTest, EveryKeyButACapitalLetterIsRefusedWithTheMessageAndABeep) {
    // "@" and "[" are the neighbours of A and Z, which catches a range one too wide at either end.
    // Home and F10 are two-character codes whose scan characters are the capitals G and D, so
    // looking at the last character alone would take them for drives. "\xE4" is negative where
    // char is signed.
    const std::string keys[] = {"c", "a", "z", "1", "@", "[", " ", keys::enter, keys::esc,
                                keys::backspace, keys::f1, keys::home, keys::f10, "\xE4"};
    for (const std::string& key : keys) {
        // Each key gets its own home, keyboard and console, so that one beep means one beep for
        // this key and the drive file starts as D every time.
        TempHome fresh;
        write_bytes(fresh.file("TDRIVE.CTL"), patterned_drive_file('D'));
        ScriptedTerminal keyboard({key});
        Console console(keyboard);
        ProgramRun r = run_scripted(run_setup, console);
        // Makes control characters and key codes readable in a failure message.
        std::string shown = ::testing::PrintToString(key);
        EXPECT_EQ(r.outcome, ProgramRun::script_ended) << shown;
        EXPECT_EQ(row_text(console, 19), std::string(8, ' ') + invalid_message + std::string(13, ' '))
            << shown;
        EXPECT_EQ(console.beeps(), 1) << shown;
        // The message is written on row 19, yet the cursor must be back on the field for the next
        // key.
        EXPECT_EQ(console.cursor_row(), 18) << shown;
        EXPECT_EQ(console.cursor_column(), 22) << shown;
        EXPECT_EQ(cells_text(console, 18, 22, 22), "\xB1") << shown;
        EXPECT_EQ(read_bytes(fresh.file("TDRIVE.CTL")), patterned_drive_file('D')) << shown;
    }
}

TEST_F(SetupTest, LowerCaseRefusedThenCapitalWrittenKeepingTheUnusedBytes) {
    write_bytes(home.file("TDRIVE.CTL"), patterned_drive_file('D'));
    ProgramRun r = run({"c", "C"});
    EXPECT_EQ(r.outcome, ProgramRun::ended);
    EXPECT_EQ(con.beeps(), 2);  // the refusal and the acceptance
    // The two patterned files differ in byte 4 alone, so equality means that only the letter was
    // changed.
    std::string expected = patterned_drive_file('C');
    std::string bytes = drive_file();
    ASSERT_EQ(bytes.size(), 128u);
    // The length 5 is given because byte 1 is zero and would otherwise end the string after one
    // character.
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x01\x00\x20\x20\x43", 5));
    EXPECT_EQ(bytes, expected);
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(row_text(con, row), std::string(80, ' ')) << "row " << row;
}

TEST_F(SetupTest, TheMessageGoesAtTheNextKeyAndComesBackForEachRefusal) {
    // A refusal, then another: the message is cleared and shown again, one beep each.
    ProgramRun r = run({"1", keys::f3});
    EXPECT_EQ(r.outcome, ProgramRun::script_ended);
    EXPECT_EQ(con.beeps(), 2);
    EXPECT_EQ(cells_text(con, 19, 9, 67), invalid_message);
}

TEST_F(SetupTest, TheRefusalIsOnTheScreenWhileTheNextKeyIsAwaited) {
    struct Recorder : ScriptedTerminal {
        using ScriptedTerminal::ScriptedTerminal;
        std::vector<Screen> pictures;
        // Called before each key is awaited; the copy keeps what the user would be looking at,
        // which later output would overwrite.
        void present(const Screen& screen) override {
            ScriptedTerminal::present(screen);
            pictures.push_back(screen);
        }
    } keyboard({"x", "Q"});
    Console console(keyboard);
    ProgramRun r = run_scripted(run_setup, console);
    EXPECT_EQ(r.outcome, ProgramRun::ended);
    // Picture 0 is the prompt before "x", picture 1 the refusal before "Q". The Q ends the
    // program, so there is no third.
    ASSERT_EQ(keyboard.pictures.size(), 2u);  // before each of the two keys
    EXPECT_EQ(screen_row_text(keyboard.pictures[0], 19), std::string(80, ' '));
    EXPECT_EQ(screen_row_text(keyboard.pictures[1], 19).substr(8, 59), invalid_message);
    // Q may follow \x20 directly because it is not a hex digit. A C there would be read as part of
    // the escape, which is why other tests spell it \x43.
    EXPECT_EQ(drive_file().substr(0, 5), std::string("\x01\x00\x20\x20Q", 5));
}

// There are no old bytes to keep here: the five leading bytes are set and the other 123 are zero,
// which makes the full 128.
TEST_F(SetupTest, EmptyDriveFileBecomesOneWholeRecord) {
    write_bytes(home.file("TDRIVE.CTL"), "");
    ProgramRun r = run({"C"});
    EXPECT_EQ(r.outcome, ProgramRun::ended);
    EXPECT_EQ(drive_file(), std::string("\x01\x00\x20\x20\x43", 5) + std::string(123, '\0'));
}

TEST_F(SetupTest, WithoutADriveFileItEndsWithFileNotFoundAndLeavesNoFile) {
    std::filesystem::remove(home.file("TDRIVE.CTL"));
    // Taken after the removal, so a TDRIVE.CTL created merely by trying to open it would show as a
    // difference. The C in the script is never reached, since the program fails before its prompt.
    std::set<std::string> before = files_in(home.path());
    ProgramRun r = run({"C"});
    EXPECT_EQ(r.outcome, ProgramRun::failed);
    EXPECT_EQ(r.error, "File not found");
    EXPECT_EQ(files_in(home.path()), before);
    EXPECT_EQ(cells_text(con, 2, 1, 26), "File not found at address ");
    EXPECT_EQ(row_text(con, 18), std::string(80, ' '));  // no prompt was shown
    EXPECT_EQ(con.beeps(), 0);
}


// Remembers how each key was asked for, and the screen and the drive file at each flush.
struct WatchingTerminal : ScriptedTerminal {
    using ScriptedTerminal::ScriptedTerminal;
    // console and drive_path must both be set before the run: discard_keys reads through them at
    // the first flush, and console starts out null.
    const Console* console = nullptr;
    std::string drive_path;
    std::vector<bool> waits;
    std::vector<Screen> flush_screens;
    std::vector<std::string> flush_drive_files;
    std::string next_key(bool wait) override {
        waits.push_back(wait);
        return ScriptedTerminal::next_key(wait);
    }
    // The screen and the file are recorded before the keys are dropped, which fixes the order of
    // the flush against the drawing and writing around it.
    void discard_keys() override {
        flush_screens.push_back(console->screen);
        flush_drive_files.push_back(read_bytes(drive_path));
        ScriptedTerminal::discard_keys();
    }
};

TEST_F(SetupTest, KeysAreWaitedForAndTypeAheadIsDroppedBeforeThePromptAndAtTheEnd) {
    write_bytes(home.file("TDRIVE.CTL"), patterned_drive_file('D'));
    WatchingTerminal keyboard({"x", keys::f1, "E"});
    keyboard.drive_path = home.file("TDRIVE.CTL");
    Console console(keyboard);
    keyboard.console = &console;
    ProgramRun r = run_scripted(run_setup, console);
    ASSERT_EQ(r.outcome, ProgramRun::ended);
    // Every key, refused or not, is read by waiting for it, never by polling.
    EXPECT_EQ(keyboard.waits, std::vector<bool>({true, true, true}));
    // Both entries are indexed below, so the test stops here if the count is wrong.
    ASSERT_EQ(keyboard.flush_screens.size(), 2u);
    // The first flush: the listing is up, the prompt not yet.
    EXPECT_EQ(screen_row_text(keyboard.flush_screens[0], 1), "TDRIVE  .CTL" + std::string(68, ' '));
    EXPECT_EQ(screen_row_text(keyboard.flush_screens[0], 18), std::string(80, ' '));
    EXPECT_EQ(keyboard.flush_drive_files[0], patterned_drive_file('D'));
    // The second: the drive file is written and the screen already cleared.
    EXPECT_EQ(keyboard.flush_drive_files[1], patterned_drive_file('E'));
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(screen_row_text(keyboard.flush_screens[1], row), std::string(80, ' ')) << "row " << row;
}

TEST_F(SetupTest, KeysTypedBeforeThePromptAreNotTakenAsTheDrive) {
    write_bytes(home.file("TDRIVE.CTL"), patterned_drive_file('D'));
    // Keys of a script normally outlive a flush, which is how the other tests get theirs past the
    // one before the prompt. With this set the Z is dropped there, the script runs out at the
    // prompt, and the drive stays D.
    terminal.flush_drops_keys = true;
    ProgramRun r = run({"Z"});
    EXPECT_EQ(r.outcome, ProgramRun::script_ended);
    EXPECT_EQ(drive_file(), patterned_drive_file('D'));
    EXPECT_EQ(cells_text(con, 18, 22, 22), "\xB1");
}

// "/" beside the drive offers the next date order of the home; it goes into TML.CFG, the
// drive file is written as always.
TEST_F(SetupTest, SlashChoosesTheHomesDateOrderForTmlCfg) {
    const std::string cfg = read_bytes(home.file("TML.CFG"));
    // The first "/" offers day first, the second goes on to year first. The script then ends at
    // the prompt, so this run only shows the choice.
    ScriptedTerminal shown_keys({"/", "/"});
    Console shown(shown_keys);
    run_scripted(run_setup, shown);
    EXPECT_EQ(row_text(shown, 21), at(1, "    DATES: YY-MM-DD (YEAR FIRST)    / = CHANGE"));
    EXPECT_EQ(shown.cursor_row(), 18);
    EXPECT_EQ(shown.cursor_column(), 22);
    EXPECT_EQ(read_bytes(home.file("TML.CFG")), cfg);  // nothing is written before the drive

    ProgramRun r = run({"/", "D"});
    EXPECT_EQ(r.outcome, ProgramRun::ended);
    // One "/" this time, so day first is written, as a line added after everything the file
    // already held.
    EXPECT_EQ(read_bytes(home.file("TML.CFG")), cfg + "dates = dmy    # day-first (dmy) or year-first (ymd) dates\n");
    EXPECT_EQ(drive_file().substr(4, 1), "D");
}

// "$" beside the drive offers the next currency of the home, $, the pound, none and EUR
// round again; TML.CFG gets its line (the dollar takes it out), every other line kept.
TEST_F(SetupTest, DollarKeyChoosesTheHomesCurrencyForTmlCfg) {
    struct Case {
        std::vector<std::string> keys;
        std::string row_22, added;
    };
    // The home starts with the dollar: one "$" gives the pound, two none, three EUR, and four come
    // back to the dollar, which adds no line. In the last case the "/" between two "$" does not
    // disturb the currency, and the dates line comes first in the file although "$" was pressed
    // first.
    const std::vector<Case> cases = {
        {{"$"}, "    CURRENCY: \x9C (POUND)             $ = CHANGE", "currency = GBP    # $ (the default), GBP, none or EUR\n"},
        {{"$", "$"}, "    CURRENCY: NONE                  $ = CHANGE", "currency = none    # $ (the default), GBP, none or EUR\n"},
        {{"$", "$", "$"}, "    CURRENCY: EUR (EURO)            $ = CHANGE", "currency = EUR    # $ (the default), GBP, none or EUR\n"},
        {{"$", "$", "$", "$"}, "    CURRENCY: $ (DOLLAR)            $ = CHANGE", ""},
        {{"$", "/", "$"}, "    CURRENCY: NONE                  $ = CHANGE",
         "dates = dmy    # day-first (dmy) or year-first (ymd) dates\n"
         "currency = none    # $ (the default), GBP, none or EUR\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        TempHome fresh;
        write_bytes(fresh.file("TDRIVE.CTL"), patterned_drive_file('D'));
        const std::string cfg = read_bytes(fresh.file("TML.CFG"));
        std::vector<std::string> keys = c.keys;
        // Only the copy gets the drive letter; c.keys stays without it, so the first run below
        // stops at the prompt with the choices on view.
        keys.push_back("E");
        // The screen as the drive is awaited after the keys, then the files once it is typed.
        ScriptedTerminal shown_keys(c.keys);
        Console shown(shown_keys);
        run_scripted(run_setup, shown);
        EXPECT_EQ(row_text(shown, 22), at(1, c.row_22));
        // Row 21 stays blank unless "/" was pressed; choosing a currency does not bring up the
        // dates.
        const bool dates = std::find(c.keys.begin(), c.keys.end(), "/") != c.keys.end();
        EXPECT_EQ(row_text(shown, 21), dates ? at(1, "    DATES: DD-MM-YY (DAY FIRST)     / = CHANGE") : std::string(80, ' '));
        EXPECT_EQ(cells_text(shown, 18, 22, 22), "\xB1");
        EXPECT_EQ(shown.beeps(), 0);
        // The looking run has written nothing, so the second run starts from the same file and
        // plays the same keys again.
        EXPECT_EQ(read_bytes(fresh.file("TML.CFG")), cfg);

        ScriptedTerminal keyboard(keys);
        Console console(keyboard);
        EXPECT_EQ(run_scripted(run_setup, console).outcome, ProgramRun::ended);
        EXPECT_EQ(read_bytes(fresh.file("TML.CFG")), cfg + c.added);
        EXPECT_EQ(read_bytes(fresh.file("TDRIVE.CTL")), patterned_drive_file('E'));
    }
}

// A home already in pounds shows its currency from the start and keeps its own line when the
// choice comes round to it again; a dollar home's screen has no such line.
TEST_F(SetupTest, AHomesCurrencyIsShownAndKeptAsWritten) {
    // The two bytes are the pound sign in UTF-8; on the screen it is the single byte \x9C of code
    // page 437. The line goes last so that it can be cut off the end again below.
    const std::string cfg = read_bytes(home.file("TML.CFG")) + "currency = \xC2\xA3\n";
    home.write_config(cfg);
    ScriptedTerminal shown_keys(std::vector<std::string>{});
    Console shown(shown_keys);
    run_scripted(run_setup, shown);
    EXPECT_EQ(row_text(shown, 22), at(1, "    CURRENCY: \x9C (POUND)             $ = CHANGE"));
    EXPECT_EQ(row_text(shown, 21), std::string(80, ' '));

    // From the pound, four steps go through none, EUR and the dollar back to the pound. The line
    // must stay as the home wrote it, not become the GBP line that setup writes itself.
    ProgramRun r = run({"$", "$", "$", "$", "D"});
    EXPECT_EQ(r.outcome, ProgramRun::ended);
    EXPECT_EQ(read_bytes(home.file("TML.CFG")), cfg);
    r = run({"$", "$", "$", "D"});
    EXPECT_EQ(r.outcome, ProgramRun::ended);
    // Three steps from the pound end on the dollar, which takes the line out: the file is cfg
    // without its last 14 bytes, counting the pound sign as two.
    EXPECT_EQ(read_bytes(home.file("TML.CFG")), cfg.substr(0, cfg.size() - std::string("currency = \xC2\xA3\n").size()));
}

}  // namespace
