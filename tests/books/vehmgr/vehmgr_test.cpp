// The vehicle manager run against a scripted keyboard on a temporary home: the title
// screen and command loop, the vehicle list and name prompt, select, add and delete, with
// the screens the user sees and the bytes of TML.CTL and of the vehicle's nine files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/control_files.h"
#include "files/fuel_log_file.h"
#include "files/record_file.h"
#include "files/service_book_file.h"
#include "files/travel_log_file.h"
#include "test_support.h"
#include "vehmgr.h"

namespace {

// CP437's medium shade block, expected in the unfilled places of an entry field. A field of eight
// with "V" typed is "V" and seven of these, so a test can tell a place still waiting for a
// character from a blank on the screen.
const char shade = '\xB1';

// Keeps the screen as it stood at every timed pause, so that a message shown only for the
// pause can be checked.
class RecordingTerminal : public ScriptedTerminal {
public:
    // One screen is added for each pause, in order, so the size is also the number of timed
    // notices shown. Tests assert the size before they index the first entry.
    std::vector<Screen> paused;
    // The screen is copied before the pause is passed on to the scripted terminal, so the copy
    // holds what stood there while the notice was showing. By the end of a run the title screen
    // has replaced it.
    void pause_ms(int milliseconds) override {
        paused.push_back(last_presented);
        ScriptedTerminal::pause_ms(milliseconds);
    }
};

// An 80-column row with texts at their columns.
std::string row_of(std::initializer_list<std::pair<int, std::string>> parts) {
    // Columns count from 1, string positions from 0. A part overwrites exactly its own length, so
    // the row stays 80 long as long as the text ends by column 80; a longer one would lengthen the
    // row and fail the comparison. A later part wins over an earlier one where they overlap.
    std::string row(80, ' ');
    for (const auto& [column, text] : parts) row.replace(column - 1, text.size(), text);
    return row;
}

std::string blank_row() { return std::string(80, ' '); }

// The number goes low byte first into two bytes and blanks fill the rest of the width: 5 in width
// 3 is 05 00 20 in hex, and in width 4 it is 05 00 20 20. Bits above the sixteenth are dropped,
// and a width below 2 would cut the number itself.
std::string number_bytes(int n, int width) {
    std::string text;
    text += static_cast<char>(n & 0xFF);
    text += static_cast<char>((n >> 8) & 0xFF);
    text.resize(width, ' ');
    return text;
}

// The resize cuts as well as pads: a text longer than the field loses its end, so the result has
// the field's width whatever goes in.
std::string padded(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// The code texts in the order of the record: paid codes A to F, maintenance codes G to N, travel
// codes A to D. A default Texts has empty strings, which become blank fields.
struct Texts {
    std::string paid[6], maint[8], travel[4];
};

// Bytes 5-246 of a control record: the name and the 18 code texts, blank-padded.
std::string name_and_texts(const std::string& name, const Texts& texts) {
    // The widths add up to 8 + 6 x 15 + 8 x 13 + 4 x 10 = 242 bytes. Laid from byte 5 of a record,
    // the first paid text begins at byte 13, the first maintenance text at 103 and the first
    // travel text at 207, and the last one ends at 246. Changing a width or the order here shifts
    // what follows it.
    std::string bytes = padded(name, 8);
    for (const auto& t : texts.paid) bytes += padded(t, 15);
    for (const auto& t : texts.maint) bytes += padded(t, 13);
    for (const auto& t : texts.travel) bytes += padded(t, 10);
    return bytes;
}

// A home, a scripted keyboard and the vehicle manager run on them.
class Session {
public:
    // With false the home starts without a TML.CTL, for the test of a first start. The other
    // sessions start with one, which control_record and put_vehicle need.
    explicit Session(bool with_control_file = true) : home(with_control_file) {}

    TempHome home;
    RecordingTerminal terminal;
    // The console keeps hold of the terminal, so the terminal must be declared before it: members
    // are built in the order they are declared.
    Console console{terminal};

    // Each item is one key, or (several characters not starting with NUL) a typed text.
    void press(std::initializer_list<std::string> items) {
        // An extended key is a NUL followed by its scan code, so it is also longer than one
        // character; the first byte tells it from a typed text. An empty string would reach
        // add_keys as a key of no bytes, so callers leave it out.
        for (const std::string& item : items) {
            if (item.size() > 1 && item[0] != '\0')
                terminal.type(item);
            else
                terminal.add_keys({item});
        }
    }
    // The run goes on until the program hands over or the script has no more keys. A test can
    // therefore stop in the middle of a prompt and look at the screen as it stands. Keys pressed
    // after a run are for the next run on the same home, which starts the program again with the
    // files the first one left.
    ProgramRun run() { return run_scripted(run_tvehmgr, console); }

    std::string control_bytes() const { return read_bytes(home.file("TML.CTL")); }
    // Records count from 1 and are 256 bytes long, so record 4 begins at byte 768. The file is
    // read afresh at each call, so the result shows what is on disk now. A start beyond the end of
    // the file makes substr throw and fails the test.
    std::string control_record(int n) const { return control_bytes().substr((n - 1) * 256, 256); }
    std::string file(const std::string& name) const { return read_bytes(home.file(name)); }

    // The new bytes must be exactly 256 long. A shorter or longer string would shift the records
    // behind it, since the whole file is written back in one piece.
    void write_control_record_bytes(int n, const std::string& bytes) {
        std::string all = control_bytes();
        all.replace((n - 1) * 256, 256, bytes);
        write_bytes(home.file("TML.CTL"), all);
    }

    // An active vehicle in a slot, written as the vehicle manager writes it.
    void put_vehicle(int slot, const std::string& name, const Texts& texts = {}) {
        // The record is changed in place: bytes 0-2 take the slot number, byte 3 a blank for an
        // active vehicle (a free slot has D there), and bytes 5-246 the name and texts. Byte 4 and
        // bytes 247-255 keep what the fresh control file has. Vehicle slots are records 4 to 23.
        std::string record = control_record(slot);
        record.replace(0, 3, number_bytes(slot, 3));
        record[3] = ' ';
        record.replace(5, 242, name_and_texts(name, texts));
        write_control_record_bytes(slot, record);
    }
    void put_global_texts(const Texts& texts) {
        // The global texts live in record 3, laid out like a vehicle with a blank name. The number
        // and status in front are left alone, because this record is not a vehicle and must not
        // become an active one.
        std::string record = control_record(3);
        record.replace(5, 242, name_and_texts("", texts));
        write_control_record_bytes(3, record);
    }

    std::string row(int r) const { return row_text(console, r); }
    std::string cells(int r, int first, int last) const { return cells_text(console, r, first, last); }
    int colour(int r, int c) const { return fg_at(console, r, c); }
};

// Each TEST_F starts with its own new home, keyboard and screen in s. Where a test needs a second
// scenario it makes further sessions, so the files and the keys of one do not reach the other.
class VehicleManager : public ::testing::Test {
protected:
    Session s;
};

std::vector<std::string> title_rows() {
    // Indexed by screen row, so entry 0 is unused and there are 26. Rows 13 and 14 stay blank here
    // although the screen has text there; expect_title_screen skips them.
    std::vector<std::string> rows(26, blank_row());
    rows[1] = std::string(80, '\xDF');
    rows[5] = row_of({{35, "Pelor Software"}});
    rows[7] = row_of({{32, "Tarnwick Motor Ledger"}});
    rows[9] = row_of({{35, "  * TML 20 *  "}});
    rows[12] = row_of({{37, "Version 1.2"}});
    rows[19] = std::string(80, '\xDC');
    rows[21] = row_of({{2, "F1 = SELECT VEHICLE FOR USE"}, {55, "F9  = CHANGE DEFAULTS"}});
    rows[22] = row_of({{2, "F2 = ADD NEW VEHICLE"}, {55, "F10 = RETURN TO MAIN MENU"}});
    rows[23] = row_of({{2, "F3 = DELETE VEHICLE"}});
    return rows;
}

// Every row of the title screen but the two notice lines, which are checked apart.
void expect_title_screen(const Session& s) {
    std::vector<std::string> rows = title_rows();
    // Whole rows are compared, not just the texts on them, so a heading, message or help line that
    // an operation left behind fails here. Colours are not covered; the tests that need them check
    // them separately.
    for (int r = 1; r <= 25; ++r) {
        if (r == 13 || r == 14) continue;
        EXPECT_EQ(s.row(r), rows[r]) << "row " << r;
    }
}

// F2, the name, Enter on the three pages of code texts, the seven odometer digits, Enter.
void press_add(Session& s, const std::string& name, const std::string& odometer_digits) {
    // The first Enter ends the name and the next three pass the code pages untouched. The odometer
    // is given as seven digits without its point, so "0012345" is 1,234.5. The last Enter stores
    // the vehicle. This order holds only when the name is accepted, since a refused one leaves the
    // later keys to the name prompt.
    s.press({keys::f2, name, keys::enter, keys::enter, keys::enter, keys::enter, odometer_digits, keys::enter});
}

// ---- Title screen and command loop ----

TEST_F(VehicleManager, TitleScreenShowsTheCommandsInTheirColours) {
    // No keys are scripted, so the run ends at the first wait for a command, with the title screen
    // as it was first drawn.
    ProgramRun run = s.run();
    EXPECT_EQ(run.outcome, ProgramRun::script_ended);
    expect_title_screen(s);
    for (int c = 1; c <= 80; ++c) {
        EXPECT_EQ(s.colour(1, c), 1) << c;
        EXPECT_EQ(s.colour(19, c), 1) << c;
    }
    EXPECT_EQ(s.colour(5, 35), 3);
    EXPECT_EQ(s.colour(7, 32), 11);
    // The text on row 9 is placed at column 35 but begins with two blanks, so column 37 is its
    // first visible character.
    EXPECT_EQ(s.colour(9, 37), 4);
    EXPECT_EQ(s.colour(12, 37), 2);
    EXPECT_EQ(s.colour(21, 2), 11);
    EXPECT_EQ(s.colour(22, 55), 11);
    // The two notice lines start at columns 24 and 33, in green.
    EXPECT_NE(s.cells(13, 24, 24), " ");
    EXPECT_EQ(s.cells(13, 1, 23), std::string(23, ' '));
    EXPECT_EQ(s.colour(13, 24), 2);
    EXPECT_NE(s.cells(14, 33, 33), " ");
    EXPECT_EQ(s.cells(14, 1, 32), std::string(32, ' '));
    EXPECT_EQ(s.colour(14, 33), 2);
    EXPECT_FALSE(s.console.screen.cursor_visible);
}

TEST_F(VehicleManager, KeysThatAreNoCommandChangeNothingOnTheTitleScreen) {
    s.put_vehicle(4, "VAN-2");
    std::string before = s.control_bytes();
    // The keys include letters in both cases, a digit, editing keys, unused function keys and "@",
    // which means something only at the name prompt of change defaults. They are dropped in
    // silence: no beep, no message and no write.
    s.press({keys::f4, keys::f5, keys::f6, keys::f7, keys::f8, keys::shift_f1, keys::up, keys::home,
             keys::page_down, "a", "Z", "1", keys::enter, keys::esc, keys::backspace, "@"});
    s.run();
    expect_title_screen(s);
    EXPECT_EQ(s.terminal.beeps, 0);
    EXPECT_EQ(s.control_bytes(), before);
}

TEST_F(VehicleManager, F10HandsOverToTheMainMenuOnAClearedScreen) {
    s.press({keys::f10});
    ProgramRun run = s.run();
    EXPECT_EQ(run.outcome, ProgramRun::handed_over);
    EXPECT_EQ(run.target, "TMENU.EXE");
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(s.row(r), blank_row()) << r;
    EXPECT_FALSE(s.console.screen.cursor_visible);
    // The colours go back to light grey on black as well, so what is printed after the hand-over
    // does not take on the colours of this program.
    EXPECT_EQ(s.console.screen.foreground, 7);
    EXPECT_EQ(s.console.screen.background, 0);
}

TEST_F(VehicleManager, KeysTypedBeforeF10AreDiscardedBeforeTheMainMenuStarts) {
    // Without this flag scripted keys survive a discard, which is what lets other tests type
    // ahead. With it a discard empties the script as it would a real keyboard buffer.
    s.terminal.flush_drops_keys = true;
    s.press({keys::f10, "x", keys::f1});
    ProgramRun run = s.run();
    EXPECT_EQ(run.outcome, ProgramRun::handed_over);
    // Nothing is left for the next program to read.
    EXPECT_THROW(s.terminal.next_key(true), ScriptEnded);
}

TEST(VehicleManagerLoop, EscLeavesTheOperationAndRedrawsTheWholeTitleScreen) {
    for (const std::string& command : {keys::f1, keys::f2, keys::f3, keys::f9}) {
        Session t;
        // Select and delete turn back at once when there is no vehicle, so the home needs some for
        // all four commands to reach the name prompt and have "AB" and Esc read there.
        t.put_vehicle(4, "VAN-2");
        t.put_vehicle(16, "TRUCK");
        t.press({command, "AB", keys::esc});
        t.run();
        SCOPED_TRACE("command scan " + command.substr(1));
        expect_title_screen(t);
        // The headings of the operations lie between columns 53 and 76 of the border. The row
        // comparison sees characters alone, so the border's own colour is checked here too.
        for (int c = 53; c <= 76; ++c) EXPECT_EQ(t.colour(1, c), 1) << c;
    }
}

// ---- Vehicle list and name prompt ----

TEST_F(VehicleManager, VehicleListFillsTwoColumnsWithoutGapsForFreeSlots) {
    // Slots 6 and 9 go to the left column and 16 and 23 to the right, so the column follows from
    // the slot number. Within a column the names close up: slot 6 is on the first row though slots
    // 4 and 5 are free. Filling across or straight down would put the names elsewhere.
    s.put_vehicle(6, "SIX");
    s.put_vehicle(9, "NINE");
    s.put_vehicle(16, "SIXTEEN");
    s.put_vehicle(23, "LAST");
    s.press({keys::f1});
    s.run();
    EXPECT_EQ(s.row(3), row_of({{2, "SIX"}, {12, "SIXTEEN"}}));
    EXPECT_EQ(s.row(4), row_of({{2, "NINE"}, {12, "LAST"}}));
    EXPECT_EQ(s.row(5), blank_row());
    EXPECT_EQ(s.colour(3, 2), 2);
    EXPECT_EQ(s.colour(3, 12), 2);
    EXPECT_EQ(s.row(16), row_of({{2, "ENTER VEHICLE NAME: "}, {22, std::string(8, shade)}}));
    EXPECT_EQ(s.colour(16, 2), 6);
    EXPECT_EQ(s.colour(16, 22), 6);
    EXPECT_EQ(s.cells(1, 59, 76), "  SELECT VEHICLE  ");
    EXPECT_EQ(s.colour(1, 59), 12);
    EXPECT_EQ(s.row(21), row_of({{2, "Esc = CANCEL SELECT"}}));
    EXPECT_EQ(s.console.cursor_row(), 16);
    EXPECT_EQ(s.console.cursor_column(), 22);
    EXPECT_TRUE(s.console.screen.cursor_visible);
}

TEST_F(VehicleManager, TypedNameShowsInCapitalsWithTheEnterHelpLine) {
    // The name is typed in small letters and shown in capitals. The first character also turns the
    // one-line help into two lines, as Enter now has something to act on. Five characters from
    // column 22 leave the cursor at 27.
    s.press({keys::f2, "van-2"});
    s.run();
    EXPECT_EQ(s.cells(16, 22, 29), std::string("VAN-2") + std::string(3, shade));
    EXPECT_EQ(s.colour(16, 22), 15);
    EXPECT_EQ(s.row(21), row_of({{2, "Esc   = CANCEL ADD"}}));
    EXPECT_EQ(s.row(22), row_of({{2, "Enter = ADD NEW VEHICLE"}}));
    EXPECT_EQ(s.console.cursor_column(), 27);
}

TEST_F(VehicleManager, NinthCharacterOnlyBeepsAndBackspaceShowsTheCursorAgain) {
    s.press({keys::f2, "ABCDEFGH"});
    s.run();
    EXPECT_EQ(s.terminal.beeps, 1);  // the field is full
    EXPECT_FALSE(s.console.screen.cursor_visible);

    Session t;
    t.press({keys::f2, "ABCDEFGHI"});
    t.run();
    // The eighth character fills the field and beeps once, and the ninth is refused with a second
    // beep. No message appears, and the cursor stays hidden until a Backspace frees a place: seven
    // characters are left and it returns at 22 + 7 = 29.
    EXPECT_EQ(t.terminal.beeps, 2);
    EXPECT_EQ(t.row(16), row_of({{2, "ENTER VEHICLE NAME: "}, {22, "ABCDEFGH"}}));
    EXPECT_EQ(t.row(18), blank_row());
    EXPECT_FALSE(t.console.screen.cursor_visible);

    Session u;
    u.press({keys::f2, "ABCDEFGHI", keys::backspace});
    u.run();
    EXPECT_TRUE(u.console.screen.cursor_visible);
    EXPECT_EQ(u.cells(16, 22, 29), std::string("ABCDEFG") + shade);
    EXPECT_EQ(u.colour(16, 29), 6);
    EXPECT_EQ(u.console.cursor_column(), 29);
}

TEST_F(VehicleManager, BackspaceToAnEmptyNameBringsBackTheShortHelpLine) {
    s.press({keys::f9, "A", keys::backspace});
    s.run();
    EXPECT_EQ(s.row(21), row_of({{2, "Esc = CANCEL CHANGE"}}));
    // The "@" line does not come back once a name was begun.
    EXPECT_EQ(s.row(22), blank_row());
    EXPECT_EQ(s.cells(16, 22, 29), std::string(8, shade));
    EXPECT_EQ(s.console.cursor_column(), 22);

    Session t;
    // Backspace with nothing typed has nothing to take away, so it only beeps.
    t.press({keys::f2, keys::backspace});
    t.run();
    EXPECT_EQ(t.terminal.beeps, 1);
}

TEST_F(VehicleManager, RefusedNameCharactersShowTheValidOnesUntilTheNextKey) {
    const std::string message = "* INVALID CHARACTER - VALID CHARACTERS ARE:  0-9, -, A-Z (CAPS) *";
    // Most of these sit just outside the accepted ranges: "." and "/" lie between "-" and "0", ":"
    // follows "9", "@" precedes "A", "[" follows "Z" and "{" follows "z". A range one too wide
    // would let one in. Enter is refused because the name is still empty, and "@" because it is a
    // command of change defaults and not of add.
    const std::vector<std::string> refused = {".", "/", " ", "@", "*", ":", "[", "{", keys::enter, keys::f1};
    for (const std::string& key : refused) {
        // An extended key begins with NUL, so its last byte, the scan code, is what identifies it
        // in the trace. For a plain key the last byte is the character itself.
        SCOPED_TRACE("key code " + std::to_string(static_cast<unsigned char>(key.back())));
        Session t;
        t.press({keys::f2, key});
        t.run();
        EXPECT_EQ(t.row(18), row_of({{9, message}}));
        EXPECT_EQ(t.colour(18, 9), 13);
        EXPECT_EQ(t.terminal.beeps, 1);
        EXPECT_EQ(t.cells(16, 22, 29), std::string(8, shade));
        EXPECT_EQ(t.console.cursor_row(), 16);
        EXPECT_EQ(t.console.cursor_column(), 22);
    }
    // The message about a wrong character goes with the next accepted key, unlike "VEHICLE NOT
    // FOUND", which stays while a new name is typed.
    s.press({keys::f2, ".", "-"});
    s.run();
    EXPECT_EQ(s.row(18), blank_row());
    EXPECT_EQ(s.cells(16, 22, 22), "-");
}

TEST_F(VehicleManager, VehicleNotFoundStaysWhileTheNameIsTypedAgain) {
    s.put_vehicle(4, "VAN-2");
    // After Enter on an unknown name the field is emptied, so the "V" begins a new name instead of
    // following "NOPE". The message stays, as it is the reason the name has to be typed again.
    s.press({keys::f1, "NOPE", keys::enter, "V"});
    s.run();
    EXPECT_EQ(s.row(18), row_of({{9, "* VEHICLE NOT FOUND - PLEASE ENTER AGAIN *"}}));
    EXPECT_EQ(s.colour(18, 9), 13);
    EXPECT_EQ(s.terminal.beeps, 1);
    EXPECT_EQ(s.cells(16, 22, 29), std::string("V") + std::string(7, shade));
}

// ---- Select ----

TEST_F(VehicleManager, SelectCopiesNameAndTextsAndKeepsAPendingReportRequest) {
    // The first and last paid and maintenance texts and the last travel text are set, and paid F
    // fills all its 15 places. A copy that stopped short or was off by some bytes would differ in
    // the comparison below.
    Texts texts;
    texts.paid[0] = "CASH";
    texts.paid[5] = "FLEET CARD 1234";
    texts.maint[0] = "OIL";
    texts.maint[7] = "TYRES";
    texts.travel[3] = "HOLIDAY";
    s.put_vehicle(4, "VAN-2");
    s.put_vehicle(7, "CAR-1", texts);
    std::string record1 = s.control_record(1);
    // Byte 4 and bytes 247-255 of record 1 hold a report request still to be carried out. They lie
    // on both sides of the 242 bytes that a select copies, so a copy of the whole record would
    // destroy it.
    record1[4] = 'r';
    record1.replace(5, 8, "OLDCAR  ");
    record1.replace(247, 9, "F1leftove");
    s.write_control_record_bytes(1, record1);
    std::string slot7 = s.control_record(7);

    s.press({keys::f1, "car-1", keys::enter});
    s.run();

    // Selecting replaces three parts of record 1: its number, its status D and bytes 5-246, taken
    // from the slot. The slot is read and not changed. The name was typed as "car-1" and still
    // finds CAR-1.
    std::string expected = record1;
    expected.replace(0, 3, number_bytes(1, 3));
    expected[3] = 'D';
    expected.replace(5, 242, slot7.substr(5, 242));
    EXPECT_EQ(s.control_record(1), expected);
    EXPECT_EQ(s.control_record(7), slot7);
    expect_title_screen(s);
}

TEST_F(VehicleManager, SelectWithoutVehiclesBeepsThreeTimesAndShowsWhy) {
    for (const std::string& command : {keys::f1, keys::f3}) {
        SCOPED_TRACE("command scan " + command.substr(1));
        Session t;
        std::string before = t.control_bytes();
        t.press({command});
        t.run();
        EXPECT_EQ(t.terminal.beeps, 3);
        // The message lasts only for the pause, after which the title screen is drawn again, so it
        // is looked up on the screen recorded at the pause. The cells count from 0: [17][29] is
        // row 18, column 30.
        ASSERT_EQ(t.terminal.paused.size(), 1u);
        const Screen& shown = t.terminal.paused[0];
        EXPECT_EQ(screen_row_text(shown, 18), row_of({{30, "NO ACTIVE VEHICLES FOUND"}}));
        EXPECT_EQ(attr_foreground(shown.cells[17][29].attr), 13);
        // Afterwards the title screen is back and nothing was written.
        expect_title_screen(t);
        EXPECT_EQ(t.control_bytes(), before);
    }
}

// ---- Add ----

TEST_F(VehicleManager, AddStoresTheVehicleInTheLowestFreeSlotAndCreatesItsNineFiles) {
    // Slots 4 and 6 are taken, so the gap at 5 must be filled rather than slot 7, the first one
    // after the last vehicle.
    s.put_vehicle(4, "ONE");
    s.put_vehicle(6, "THREE");
    std::string record1 = s.control_record(1);
    press_add(s, "van-2", "0012345");
    s.press({keys::f10});
    ProgramRun run = s.run();
    EXPECT_EQ(run.outcome, ProgramRun::handed_over);

    std::string slot5 = s.control_record(5);
    EXPECT_EQ(slot5.substr(0, 4), number_bytes(5, 3) + " ");
    EXPECT_EQ(slot5.substr(5, 242), name_and_texts("VAN-2", {}));
    EXPECT_EQ(s.control_record(1), record1);  // a new vehicle is not selected

    // The fuel log begins with one record of 128 bytes that holds the beginning odometer: its
    // number in bytes 1-4, the reading with a trailing blank in bytes 13-21 and Y at byte 30. The
    // rest is zero bytes, not blanks. The typed "0012345" is stored as "001234.5 ".
    std::string gas(128, '\0');
    gas.replace(1, 4, number_bytes(1, 4));
    gas.replace(13, 9, "001234.5 ");
    gas[30] = 'Y';
    EXPECT_EQ(s.file("VAN-2.GAS"), gas);

    // The placeholder of the maintenance log has a blank between its "1" and the number; the
    // travel log's has none. A maintenance placeholder is recognised later by its first bytes,
    // which decides whether an add may write over record 1.
    std::string mnt(128, '\0');
    mnt.replace(0, 6, "1 " + number_bytes(1, 4));
    EXPECT_EQ(s.file("VAN-2.MNT"), mnt);

    std::string trv(128, '\0');
    trv.replace(0, 5, "1" + number_bytes(1, 4));
    EXPECT_EQ(s.file("VAN-2.TRV"), trv);

    struct LongFile {
        const char* name;
        size_t length;
    };
    // These four files have their full length from the start, with zero bytes after the first
    // four. The number has three bytes here, against four in the logs.
    for (const LongFile& f : {LongFile{"VAN-2.TIR", 256}, LongFile{"VAN-2.INS", 1408},
                              LongFile{"VAN-2.LON", 1408}, LongFile{"VAN-2.IDR", 1280}}) {
        std::string expected(f.length, '\0');
        expected.replace(0, 4, "1" + number_bytes(1, 3));
        EXPECT_EQ(s.file(f.name), expected) << f.name;
    }
    for (const char* name : {"VAN-2.REM", "VAN-2.SRV"}) {
        // In the reminder and schedule books the order is reversed: the number comes first and the
        // "1" stands at byte 4, where a real line of these books has its status.
        std::string expected(128, '\0');
        expected.replace(0, 5, number_bytes(1, 4) + "1");
        EXPECT_EQ(s.file(name), expected) << name;
    }
}

TEST_F(VehicleManager, AddStartsFromTheGlobalTexts) {
    Texts global;
    global.paid[0] = "CASH ACCOUNT";
    global.maint[3] = "BRAKES";
    global.travel[1] = "BUSINESS";
    s.put_global_texts(global);
    // The code pages are passed with Enter alone, so the new vehicle must get the global texts as
    // they are. Slot 4 is the first free one on a fresh home.
    press_add(s, "T", "0000001");
    s.run();
    EXPECT_EQ(s.control_record(4).substr(5, 242), name_and_texts("T", global));
}

TEST_F(VehicleManager, AddRefusesAnExistingNameAndTheReservedName) {
    struct Case {
        const char* typed;
        const char* message;
    };
    for (const Case& c : {Case{"truck", "* VEHICLE ALREADY EXISTS - PLEASE ENTER A NEW NAME *"},
                          Case{"report", "* REPORT IS RESERVED - PLEASE ENTER A NEW NAME *"}}) {
        SCOPED_TRACE(c.typed);
        Session t;
        t.put_vehicle(9, "TRUCK");
        std::string before = t.control_bytes();
        // The name is typed in small letters and still matches TRUCK, as it is put in capitals
        // before it is compared. The "X" after the refusal shows that the field was emptied and
        // that the prompt is still the one of the add.
        t.press({keys::f2, c.typed, keys::enter, "X"});
        t.run();
        EXPECT_EQ(t.row(18), row_of({{9, c.message}}));
        EXPECT_EQ(t.colour(18, 9), 13);
        EXPECT_EQ(t.terminal.beeps, 1);
        EXPECT_EQ(t.cells(16, 2, 29), std::string("ENTER VEHICLE NAME: X") + std::string(7, shade));
        EXPECT_EQ(t.control_bytes(), before);
        // Both refusals come before anything is created, so no log of the reserved name may exist.
        EXPECT_FALSE(file_exists(t.home.file("REPORT.GAS")));
        EXPECT_FALSE(file_exists(t.home.file("REPORT.MNT")));
    }
    // A name that merely begins with REPORT is an ordinary vehicle.
    press_add(s, "REPORTS", "0000001");
    s.run();
    EXPECT_EQ(s.control_record(4).substr(5, 8), "REPORTS ");
    EXPECT_TRUE(file_exists(s.home.file("REPORTS.GAS")));
}

TEST_F(VehicleManager, EachRefusalOfANameLeavesOnlyItsOwnMessageOnTheMessageLine) {
    // Longest first: every later, shorter message must leave no tail of the one before.
    s.put_vehicle(9, "TRUCK");
    s.press({keys::f2, "truck", keys::enter, "report", keys::enter, "X"});
    s.run();
    EXPECT_EQ(s.terminal.beeps, 2) << "both refusals were made";
    EXPECT_EQ(s.row(18), row_of({{9, "* REPORT IS RESERVED - PLEASE ENTER A NEW NAME *"}}));
    // The message for the reserved name has 48 characters and covers columns 9-56. The one for an
    // existing name has 52 and reaches column 60, so without clearing the line its last four
    // characters would stay at columns 57-60.
    EXPECT_EQ(s.row(18).substr(56), std::string(24, ' ')) << "no \"ME *\" of the longer message";

    // Select: a name not found after the longer add messages is just as clean.
    Session t;
    t.put_vehicle(9, "TRUCK");
    t.press({keys::f2, "truck", keys::enter, keys::esc, keys::f1, "van", keys::enter});
    t.run();
    EXPECT_EQ(t.row(18), row_of({{9, "* VEHICLE NOT FOUND - PLEASE ENTER AGAIN *"}}));
}

// Keys typed while a timed notice shows: they arrive during the pause, and are to be
// dropped; keys typed after it count again.
class NoticeTypingTerminal : public RecordingTerminal {
public:
    // Two batches of keys. The first arrives while the notice is up and must be lost; the second
    // arrives after the discard that follows the notice and must be obeyed. Both are cleared once
    // handed over, so a second pause or discard does not repeat them.
    std::vector<std::string> typed_during_pause, typed_after;
    int flushes = 0;
    void pause_ms(int milliseconds) override {
        RecordingTerminal::pause_ms(milliseconds);
        add_keys(typed_during_pause);
        typed_during_pause.clear();
    }
    void discard_keys() override {
        // The discard runs first and the later keys are added after it, otherwise they would be
        // thrown away together with the ones typed too early.
        ScriptedTerminal::discard_keys();
        ++flushes;
        // A discard before the first notice does not count as the end of one, so the later keys
        // are held back until a pause has been recorded.
        if (paused.empty()) return;
        add_keys(typed_after);
        typed_after.clear();
    }
};

TEST(VehicleManagerNotices, KeysTypedDuringATimedNoticeAreDroppedNotActedOn) {
    struct Case {
        const char* what;
        std::string command;
        int vehicles;
    } cases[] = {
        {"select without vehicles", keys::f1, 0},
        {"delete without vehicles", keys::f3, 0},
        {"add with twenty vehicles", keys::f2, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        NoticeTypingTerminal terminal;
        // The discard must really empty the script here. With the default the keys of the pause
        // would stay and be read after the notice.
        terminal.flush_drops_keys = true;
        Console console(terminal);
        // F3 and a name typed at the notice would start a delete afterwards; F9 after it
        // is taken as usual.
        terminal.add_keys({c.command});
        terminal.typed_during_pause = {keys::f3, "T", keys::enter};
        terminal.typed_after = {keys::f9};
        if (c.vehicles > 0) {
            std::string control = read_bytes(home.file("TML.CTL"));
            // Twenty vehicles take slots 4 to 23, which leaves no free slot. They are written
            // straight into the control bytes because this terminal is not part of a Session,
            // whose put_vehicle does the same.
            for (int slot = 4; slot < 4 + c.vehicles; ++slot) {
                std::string record = control.substr((slot - 1) * 256, 256);
                record.replace(0, 3, number_bytes(slot, 3));
                record[3] = ' ';
                record.replace(5, 8, padded("V" + std::to_string(slot), 8));
                control.replace((slot - 1) * 256, 256, record);
            }
            write_bytes(home.file("TML.CTL"), control);
        }
        std::string before = read_bytes(home.file("TML.CTL"));
        run_scripted(run_tvehmgr, console);
        // Exactly one pause is expected. If the F3 typed during the notice were obeyed, a home
        // without vehicles would show a second timed notice. The F9 does not add to the count:
        // without vehicles it shows its message and goes on to the prompt without a pause.
        ASSERT_EQ(terminal.paused.size(), 1u) << "one notice";
        EXPECT_GE(terminal.flushes, 1);
        // The F9 typed after the notice started the change of defaults, not a delete.
        EXPECT_EQ(screen_row_text(console.screen, 1).substr(57, 19), "  CHANGE DEFAULTS  ");
        EXPECT_EQ(screen_row_text(console.screen, 1).find("DELETE VEHICLE"), std::string::npos);
        EXPECT_EQ(read_bytes(home.file("TML.CTL")), before);
    }
}

TEST_F(VehicleManager, AddWithTwentyVehiclesSaysSoAndWritesNothing) {
    for (int slot = 4; slot <= 23; ++slot) s.put_vehicle(slot, "V" + std::to_string(slot));
    std::string before = s.control_bytes();
    s.press({keys::f2});
    s.run();
    ASSERT_EQ(s.terminal.paused.size(), 1u);
    const Screen& shown = s.terminal.paused[0];
    EXPECT_EQ(screen_row_text(shown, 18), row_of({{30, "20 VEHICLE MAXIMUM REACHED"}}));
    // A full list is a plain notice and not an error: it has another colour than "NO ACTIVE
    // VEHICLES FOUND" and no beeps. The heading of the add is already up when it shows.
    EXPECT_EQ(attr_foreground(shown.cells[17][29].attr), 11);
    EXPECT_EQ(screen_row_text(shown, 1).substr(52, 19), "  ADD NEW VEHICLE  ");
    EXPECT_EQ(s.terminal.beeps, 0);
    EXPECT_EQ(s.control_bytes(), before);
    expect_title_screen(s);
}

TEST_F(VehicleManager, AddAfterADeletionReusesTheFreedSlot) {
    for (int slot = 4; slot <= 10; ++slot) s.put_vehicle(slot, "V" + std::to_string(slot));
    // Seven vehicles fill slots 4 to 10. Deleting V5 frees slot 5, so the next add has a choice
    // between 5 and the unused 11, and must take the lower one. That 11 still has its D shows that
    // nothing was written there.
    s.press({keys::f3, "V5", keys::enter});
    press_add(s, "NEW", "0000001");
    s.run();
    EXPECT_EQ(s.control_record(5).substr(0, 4), number_bytes(5, 3) + " ");
    EXPECT_EQ(s.control_record(5).substr(5, 8), "NEW     ");
    EXPECT_EQ(s.control_record(11)[3], 'D');
}

TEST_F(VehicleManager, ReAddingADeletedNameKeepsTheOldRecordsOfItsLogs) {
    // Files left from an earlier vehicle of this name.
    std::string old_gas(3 * 128, 'g');
    std::string old_mnt(2 * 128, 'm');
    old_mnt[0] = ' ';  // record 1 is a real maintenance entry
    std::string old_trv(2 * 128, 't');
    write_bytes(s.home.file("OLD.GAS"), old_gas);
    write_bytes(s.home.file("OLD.MNT"), old_mnt);
    write_bytes(s.home.file("OLD.TRV"), old_trv);
    press_add(s, "OLD", "0005000");
    s.run();

    std::string gas = s.file("OLD.GAS");
    // The old log keeps its three records. Add rewrites the first one whole, so none of the old
    // bytes remain in it, and leaves the fill-ups behind it as they were. Changing the beginning
    // odometer is different: it keeps the other bytes of record 1.
    ASSERT_EQ(gas.size(), 3u * 128);
    std::string record1(128, '\0');
    record1.replace(1, 4, number_bytes(1, 4));
    record1.replace(13, 9, "000500.0 ");
    record1[30] = 'Y';
    EXPECT_EQ(gas.substr(0, 128), record1);
    EXPECT_EQ(gas.substr(128), old_gas.substr(128));
    // The maintenance log is left whole: its record 1 is an entry, not a placeholder.
    EXPECT_EQ(s.file("OLD.MNT"), old_mnt);
    std::string trv = s.file("OLD.TRV");
    EXPECT_EQ(trv.substr(0, 5), "1" + number_bytes(1, 4));
    EXPECT_EQ(trv.substr(5, 123), std::string(123, '\0'));
    EXPECT_EQ(trv.substr(128), old_trv.substr(128));
}

TEST_F(VehicleManager, ReAddingANameWithAnEmptyMaintenanceLogWritesItsPlaceholder) {
    write_bytes(s.home.file("OLD.MNT"), "");
    press_add(s, "OLD", "0005000");
    s.run();
    std::string mnt(128, '\0');
    mnt.replace(0, 6, "1 " + number_bytes(1, 4));
    EXPECT_EQ(s.file("OLD.MNT"), mnt);

    // Less than one whole record holds no entry to keep: it gets the placeholder too.
    Session t;
    // A maintenance record is 128 bytes. These 50 are replaced and not kept in front of the
    // placeholder, so the file ends up the same as one that was empty.
    write_bytes(t.home.file("OLD.MNT"), std::string(50, 'm'));
    press_add(t, "OLD", "0005000");
    t.run();
    EXPECT_EQ(t.file("OLD.MNT"), mnt);
}

TEST_F(VehicleManager, CommandTypedDuringAnAddStartsWithoutTheTitleScreen) {
    s.put_vehicle(4, "VAN-2");
    press_add(s, "CAR", "0000001");
    s.press({keys::f1});
    s.run();
    // Select's prompt is up; the add's heading was never wiped, the title never drawn.
    EXPECT_EQ(s.cells(1, 53, 76), "  ADD   SELECT VEHICLE  ");
    EXPECT_EQ(s.row(5), blank_row());
    EXPECT_EQ(s.row(3), row_of({{2, "VAN-2"}}));
    EXPECT_EQ(s.row(4), row_of({{2, "CAR"}}));
    EXPECT_EQ(s.cells(16, 2, 21), "ENTER VEHICLE NAME: ");

    // With nothing typed ahead the title screen comes back, border and all.
    Session t;
    press_add(t, "CAR", "0000001");
    t.run();
    expect_title_screen(t);
}

// Row 1 tells whether the title screen came between two operations: it restores the
// border under a heading, while an operation started from type-ahead writes its heading
// over the last one. Select and delete always return to the title screen; add and change
// defaults let a command typed ahead start at once.
TEST(VehicleManagerLoop, OnlyAddAndChangeDefaultsLetATypedAheadCommandSkipTheTitleScreen) {
    const std::string border(24, '\xDF');
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        std::string row1;  // columns 53-76 while the second operation asks for a name
    };
    // The headings start at different columns, so what is left beside the second one tells what
    // was there before. Change defaults covers 58-76 and delete 53-70: without a title screen
    // between them, columns 71-76 still show "ULTS  ". In the last case select starts at 59, one
    // column after change defaults, so one extra blank remains at 58.
    const Case cases[] = {
        {"select, then F2", {keys::f1, "CAR", keys::enter, keys::f2}, "  ADD NEW VEHICLE  " + border.substr(0, 5)},
        {"delete, then F9", {keys::f3, "CAR", keys::enter, keys::f9}, border.substr(0, 5) + "  CHANGE DEFAULTS  "},
        {"change defaults, then F3",
         {keys::f9, "CAR", keys::enter, keys::enter, keys::enter, keys::enter, "N", keys::f3},
         "  DELETE VEHICLE  ULTS  "},
        {"global defaults, then F1",
         {keys::f9, "@", keys::enter, keys::enter, keys::enter, keys::f1},
         border.substr(0, 5) + "   SELECT VEHICLE  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session t;
        t.put_vehicle(4, "CAR");
        // A second vehicle, so that one is left after CAR is deleted and the prompt that follows
        // comes up in the normal way.
        t.put_vehicle(5, "VAN");
        for (const std::string& item : c.keys) t.press({item});
        t.run();
        EXPECT_EQ(t.cells(1, 53, 76), c.row1);
        EXPECT_EQ(t.cells(16, 2, 21), "ENTER VEHICLE NAME: ");
    }
}

TEST_F(VehicleManager, NameFieldDiscardsKeysTypedBeforeItsPrompt) {
    s.put_vehicle(4, "CAR");
    std::string before = s.control_bytes();
    // With discards taking effect, the name and Enter typed right after F1 are dropped as the
    // field opens. The prompt is left waiting with an empty field and no vehicle is selected,
    // although CAR exists.
    s.terminal.flush_drops_keys = true;
    s.press({keys::f1, "CAR", keys::enter});
    ProgramRun run = s.run();
    EXPECT_EQ(run.outcome, ProgramRun::script_ended);
    EXPECT_EQ(s.row(16), row_of({{2, "ENTER VEHICLE NAME: "}, {22, std::string(8, shade)}}));
    EXPECT_EQ(s.control_bytes(), before);
}

TEST_F(VehicleManager, EscInTheCodeTextsWritesNothing) {
    std::string before = s.control_bytes();
    // Esc comes on the second page, after the name and the first page were already accepted. Both
    // must be forgotten: the add writes nothing until its entry has been carried through.
    s.press({keys::f2, "VAN", keys::enter, keys::enter, "X", keys::esc});
    s.run();
    EXPECT_EQ(s.control_bytes(), before);
    EXPECT_FALSE(file_exists(s.home.file("VAN.GAS")));
    EXPECT_FALSE(file_exists(s.home.file("VAN.MNT")));
    expect_title_screen(s);
}

TEST(VehicleManagerStart, MissingOrEmptyControlFileStartsWithEverySlotFree) {
    for (bool empty_file : {false, true}) {
        SCOPED_TRACE(empty_file ? "empty TML.CTL" : "no TML.CTL");
        Session t(false);
        if (empty_file) write_bytes(t.home.file("TML.CTL"), "");
        press_add(t, "VAN-2", "0000001");
        t.run();
        std::string control = t.control_bytes();
        // A missing or empty file is replaced by a complete one of 23 records: the current
        // vehicle, the company, the global texts and twenty slots. Apart from the slot just taken,
        // the slots must be marked D, or they would be listed as vehicles with no name.
        ASSERT_EQ(control.size(), 23u * 256);
        EXPECT_EQ(t.control_record(4).substr(5, 8), "VAN-2   ");
        EXPECT_EQ(t.control_record(4)[3], ' ');
        for (int n = 5; n <= 23; ++n) EXPECT_EQ(t.control_record(n)[3], 'D') << n;
        std::string company = t.control_record(2);
        EXPECT_EQ(company.substr(0, 4), number_bytes(2, 3) + "D");
        EXPECT_EQ(company.substr(5, 40), std::string(40, ' '));
        EXPECT_TRUE(file_exists(t.home.file("VAN-2.GAS")));
    }
}

// ---- Delete ----

TEST_F(VehicleManager, DeleteFreesTheSlotAndKeepsTheFilesAndTheCurrentVehicle) {
    Texts texts;
    texts.paid[0] = "CASH";
    s.put_vehicle(4, "VAN-2", texts);
    s.put_vehicle(5, "CAR");
    // The vehicle to be deleted is also the current one. Record 1 is a copy made at selection, and
    // a delete leaves it alone, so the name stays there after the slot is gone.
    std::string record1 = s.control_record(1);
    record1.replace(5, 8, "VAN-2   ");
    s.write_control_record_bytes(1, record1);
    std::string gas(2 * 128, 'g');
    write_bytes(s.home.file("VAN-2.GAS"), gas);
    std::string slot5 = s.control_record(5);

    s.press({keys::f3, "VAN-2", keys::enter});
    s.run();

    std::string slot4 = s.control_record(4);
    EXPECT_EQ(slot4.substr(0, 4), number_bytes(4, 3) + "D");
    // Besides the D in the status, the name and texts are blanked, so nothing of the old vehicle
    // is left in the slot for a later one to take over. The number stays, and the vehicle's files
    // stay on disk.
    EXPECT_EQ(slot4.substr(5, 242), std::string(242, ' '));
    EXPECT_EQ(s.control_record(5), slot5);
    EXPECT_EQ(s.control_record(1), record1);
    EXPECT_EQ(s.file("VAN-2.GAS"), gas);
    expect_title_screen(s);
}

TEST_F(VehicleManager, DeletedVehicleIsNoLongerListedOrFound) {
    s.put_vehicle(4, "VAN-2");
    s.put_vehicle(5, "CAR");
    s.press({keys::f3, "VAN-2", keys::enter, keys::f1, "VAN-2", keys::enter});
    s.run();
    // CAR is in slot 5 but moves up to the first row, as the list leaves out the freed slot 4. The
    // deleted name is then refused like one that was never there.
    EXPECT_EQ(s.row(3), row_of({{2, "CAR"}}));
    EXPECT_EQ(s.row(4), blank_row());
    EXPECT_EQ(s.row(18), row_of({{9, "* VEHICLE NOT FOUND - PLEASE ENTER AGAIN *"}}));
}

// ---- Code texts entry ----

struct CursorCase {
    // The keys are given one by one as add_keys takes them, so a text would have to be spelled out
    // letter by letter. The row and column are where the cursor must stand when they are used up.
    std::vector<std::string> keys;  // after the name's Enter
    int row, column;
};

// The keys that open the first page of code texts, then each case's keys.
void expect_cursor_cases(const std::vector<std::string>& opening, const std::vector<CursorCase>& cases) {
    for (const CursorCase& c : cases) {
        // Each case has a new session, because a run ends with the cursor in a field and the next
        // case must begin from the first page again. CAR exists for the cases that change it and
        // does no harm to those that add NEW.
        Session t;
        t.put_vehicle(4, "CAR");
        t.terminal.add_keys(opening);
        t.terminal.add_keys(c.keys);
        t.run();
        std::string trace;
        // Extended keys are written as "ext-" and their scan character, since the NUL in front
        // would be unreadable in the trace.
        for (const auto& k : opening) trace += k[0] == '\0' ? "ext-" + k.substr(1) + " " : k;
        trace += " |";
        for (const auto& k : c.keys) trace += (k[0] == '\0' ? " ext-" + k.substr(1) : " key");
        SCOPED_TRACE(trace);
        EXPECT_EQ(t.console.cursor_row(), c.row);
        EXPECT_EQ(t.console.cursor_column(), c.column);
        EXPECT_TRUE(t.console.screen.cursor_visible);
    }
}

TEST(VehicleManagerCodeTexts, HomeAndEndGoRoundEachPage) {
    // A field begins right after its label, so the columns differ by page: "PAID-CODE A: " has 13
    // characters from column 10 and gives 23, "MAINT-CODE G: " gives 24 and "TRAVEL-CODE A: "
    // gives 25. The pages hold 6, 8 and 4 fields, two to a row. Home on the first field goes to
    // the last, so on page 1 it lands on row 13, column 55, and six Ends come back to the start.
    const std::vector<CursorCase> vehicle = {
        {{}, 9, 23},
        {{keys::end}, 9, 55},
        {{keys::home}, 13, 55},
        {{keys::home, keys::end}, 9, 23},
        {{keys::end, keys::end, keys::end, keys::end, keys::end, keys::end}, 9, 23},
        {{keys::enter}, 9, 24},
        {{keys::enter, keys::home}, 15, 56},
        {{keys::enter, keys::end, keys::end}, 11, 24},
        {{keys::enter, keys::enter}, 9, 25},
        {{keys::enter, keys::enter, keys::home}, 11, 60},
        {{keys::enter, keys::enter, keys::end, keys::end, keys::end, keys::end}, 9, 25},
    };
    expect_cursor_cases({keys::f9, "C", "A", "R", keys::enter}, vehicle);
    expect_cursor_cases({keys::f2, "N", "E", "W", keys::enter}, vehicle);
    // The company name belongs to the first page's ring of the global defaults.
    expect_cursor_cases({keys::f9, "@"}, {
        {{}, 7, 24},
        {{keys::home}, 13, 55},
        {{keys::end}, 9, 23},
        {{keys::home, keys::end}, 7, 24},
        {{keys::enter}, 9, 24},
    });
}

TEST_F(VehicleManager, CreatingShowsTheGlobalTextsAndTypingOverwritesFromTheStart) {
    Texts global;
    global.paid[0] = "CASH ACCOUNT";
    global.maint[0] = "OIL CHANGE";
    s.put_global_texts(global);
    // While a vehicle is being added, the global text stays visible under what is typed: "V" over
    // "CASH ACCOUNT" shows as "VASH ACCOUNT". What is stored is "V" alone, as the second session
    // checks. Changing an existing vehicle shades the rest of the field instead.
    s.press({keys::f2, "van", keys::enter, "V"});
    s.run();
    EXPECT_EQ(s.row(3), row_of({{26, "** CREATING CONTROL FILE **"}}));
    EXPECT_EQ(s.row(6), row_of({{18, "VEHICLE NAME: VAN"}}));
    EXPECT_EQ(s.colour(6, 32), 15);
    EXPECT_EQ(s.row(9), row_of({{10, "PAID-CODE A: VASH ACCOUNT"}, {42, "PAID-CODE B: " + std::string(15, shade)}}));
    EXPECT_EQ(s.colour(9, 10), 2);
    EXPECT_EQ(s.colour(9, 23), 15);
    EXPECT_EQ(s.colour(9, 55), 6);
    EXPECT_EQ(s.row(11), row_of({{10, "PAID-CODE C: " + std::string(15, shade)}, {42, "PAID-CODE D: " + std::string(15, shade)}}));
    EXPECT_EQ(s.row(21), row_of({{2, "Esc   = CANCEL ADD"}, {59, "Home = PREVIOUS FIELD"}}));
    EXPECT_EQ(s.row(22), row_of({{2, "Enter = ADD NEW VEHICLE"}, {59, "End  = NEXT     FIELD"}}));

    // The working text is only what was typed.
    Session t;
    t.put_global_texts(global);
    t.press({keys::f2, "van", keys::enter, "V", keys::enter, keys::enter, keys::enter, "0000001", keys::enter});
    t.run();
    Texts stored = global;
    stored.paid[0] = "V";
    EXPECT_EQ(t.control_record(4).substr(5, 242), name_and_texts("VAN", stored));
}

// A fresh home's global texts are blank, so the first vehicle's code texts start blank,
// as the README's first visit says: every field of page 1 is its shading alone.
TEST_F(VehicleManager, OnAFreshHomeTheCodeTextsStartBlank) {
    s.press({keys::f2, "van", keys::enter});
    s.run();
    EXPECT_EQ(s.row(9), row_of({{10, "PAID-CODE A: " + std::string(15, shade)}, {42, "PAID-CODE B: " + std::string(15, shade)}}));
    EXPECT_EQ(s.row(11), row_of({{10, "PAID-CODE C: " + std::string(15, shade)}, {42, "PAID-CODE D: " + std::string(15, shade)}}));
    EXPECT_EQ(s.row(13), row_of({{10, "PAID-CODE E: " + std::string(15, shade)}, {42, "PAID-CODE F: " + std::string(15, shade)}}));
}

TEST_F(VehicleManager, PagesTwoAndThreeShowTheirLabels) {
    Texts global;
    global.maint[7] = "SUNDRIES";
    global.travel[2] = "COMMUTE";
    s.put_global_texts(global);
    s.press({keys::f2, "van", keys::enter, keys::enter});
    s.run();
    EXPECT_EQ(s.row(9), row_of({{10, "MAINT-CODE G: " + std::string(13, shade)}, {42, "MAINT-CODE H: " + std::string(13, shade)}}));
    EXPECT_EQ(s.row(15), row_of({{10, "MAINT-CODE M: " + std::string(13, shade)}, {42, "MAINT-CODE N: SUNDRIES"}}));

    Session t;
    t.put_global_texts(global);
    t.press({keys::f2, "van", keys::enter, keys::enter, keys::enter});
    t.run();
    EXPECT_EQ(t.row(9), row_of({{10, "TRAVEL-CODE A: " + std::string(10, shade)}, {45, "TRAVEL-CODE B: " + std::string(10, shade)}}));
    EXPECT_EQ(t.row(11), row_of({{10, "TRAVEL-CODE C: COMMUTE"}, {45, "TRAVEL-CODE D: " + std::string(10, shade)}}));
    // The travel page has four fields and the page before it eight, so rows 13 and 15 must be
    // cleared of the maintenance labels.
    EXPECT_EQ(t.row(13), blank_row());
    EXPECT_EQ(t.row(15), blank_row());
}

TEST_F(VehicleManager, RefusedCodeTextKeysShowInvalidCharacterUntilTheNextKey) {
    // The braces and the tilde lie above "z", and Up, F1 and Tab are extended or control keys that
    // this entry does not use. A refused key leaves the cursor in its place. Small letters are
    // accepted and kept here, unlike in a name.
    for (const std::string& key : {std::string("{"), std::string("~"), keys::up, keys::f1, keys::tab}) {
        Session t;
        t.press({keys::f2, "van", keys::enter, key});
        t.run();
        SCOPED_TRACE("key " + std::to_string(static_cast<unsigned char>(key.back())));
        EXPECT_EQ(t.row(18), row_of({{9, "* INVALID CHARACTER *"}}));
        EXPECT_EQ(t.colour(18, 9), 13);
        EXPECT_EQ(t.terminal.beeps, 1);
        EXPECT_EQ(t.console.cursor_column(), 23);
    }
    s.press({keys::f2, "van", keys::enter, "{", "z"});
    s.run();
    EXPECT_EQ(s.row(18), blank_row());
    EXPECT_EQ(s.cells(9, 23, 24), std::string("z") + shade);
}

TEST_F(VehicleManager, AFullCodeTextBeepsAndTakesNoMore) {
    s.press({keys::f2, "van", keys::enter, "ABCDEFGHIJKLMNOP"});
    s.run();
    EXPECT_EQ(s.cells(9, 23, 37), "ABCDEFGHIJKLMNO");
    // The sixteenth character must not run on into the gap between the two fields of the row,
    // which stays blank.
    EXPECT_EQ(s.cells(9, 38, 41), "    ");
    EXPECT_EQ(s.terminal.beeps, 2);  // the field filling up, then the sixteenth character
    EXPECT_FALSE(s.console.screen.cursor_visible);
}

TEST_F(VehicleManager, AFullCodeTextTakenBackStaysWithoutACursorUntilTheNextField) {
    s.press({keys::f2, "van", keys::enter, "ABCDEFGHIJKLMNO", keys::backspace, keys::backspace});
    s.run();
    EXPECT_EQ(s.cells(9, 23, 37), "ABCDEFGHIJKLM" + std::string(2, shade));
    EXPECT_EQ(s.colour(9, 36), 6);
    EXPECT_EQ(s.console.cursor_column(), 36);
    // The cursor was hidden when the field filled up, and Backspace does not bring it back here,
    // as it does in the name field. Its position still follows the text: 13 characters from column
    // 23 give 36. Going to another field shows it again.
    EXPECT_FALSE(s.console.screen.cursor_visible);

    Session t;
    t.press({keys::f2, "van", keys::enter, "ABCDEFGHIJKLMNO", keys::backspace, keys::end});
    t.run();
    EXPECT_EQ(t.console.cursor_row(), 9);
    EXPECT_EQ(t.console.cursor_column(), 55);
    EXPECT_TRUE(t.console.screen.cursor_visible);
}

TEST_F(VehicleManager, ChangingAVehicleShadesTheWholeFieldAtTheFirstCharacter) {
    Texts texts;
    texts.paid[0] = "MASTERCARD";
    s.put_vehicle(4, "CAR", texts);
    s.press({keys::f9, "car", keys::enter, "V"});
    s.run();
    EXPECT_EQ(s.row(3), row_of({{26, "** CHANGING CONTROL FILE **"}}));
    // The stored MASTERCARD vanishes from the screen at the first character and the remaining 14
    // places are shaded, so the field shows exactly what would be stored.
    EXPECT_EQ(s.cells(9, 23, 37), "V" + std::string(14, shade));
    EXPECT_EQ(s.colour(9, 23), 15);
    EXPECT_EQ(s.colour(9, 24), 6);
    EXPECT_EQ(s.console.cursor_column(), 24);
    EXPECT_EQ(s.row(21), row_of({{2, "Esc   = CANCEL CHANGE"}, {59, "Home = PREVIOUS FIELD"}}));
    EXPECT_EQ(s.row(22), row_of({{2, "Enter = CHANGE DEFAULTS"}, {59, "End  = NEXT     FIELD"}}));
}

TEST_F(VehicleManager, BackspaceRemovesOnlyWhatWasTyped) {
    Texts texts;
    texts.paid[0] = "MASTERCARD";
    texts.paid[1] = "VISA";
    s.put_vehicle(4, "CAR", texts);
    // Paid A: typed and rubbed out again is an empty text. Paid B: Backspace with nothing
    // typed only beeps and the text stays.
    const std::initializer_list<std::string> edits = {keys::f9, "car", keys::enter, "XY", keys::backspace,
                                                      keys::backspace, keys::end, keys::backspace};
    s.press(edits);
    s.run();
    EXPECT_EQ(s.cells(9, 23, 37), std::string(15, shade));
    EXPECT_EQ(s.cells(9, 55, 58), "VISA");
    EXPECT_EQ(s.terminal.beeps, 1);

    Session t;
    t.put_vehicle(4, "CAR", texts);
    t.press(edits);
    // The same edits, now carried on over the three pages, with "n" declining the question about
    // the fuel log. The rubbed-out paid A is stored as blanks, and paid B, where nothing was
    // typed, keeps its text.
    t.press({keys::enter, keys::enter, keys::enter, "n"});
    t.run();
    Texts stored = texts;
    stored.paid[0] = "";
    EXPECT_EQ(t.control_record(4).substr(5, 242), name_and_texts("CAR", stored));
}

TEST_F(VehicleManager, PassingEveryFieldWithEndKeepsEveryText) {
    Texts texts;
    for (int i = 0; i < 6; ++i) texts.paid[i] = "PAID " + std::to_string(i);
    for (int i = 0; i < 8; ++i) texts.maint[i] = "MAINT " + std::to_string(i);
    for (int i = 0; i < 4; ++i) texts.travel[i] = "TRAVEL " + std::to_string(i);
    s.put_vehicle(4, "CAR", texts);
    std::string before = s.control_record(4);
    s.press({keys::f9, "car", keys::enter});
    // As many Ends as the page has fields go once round it and back to the first. Each field is
    // entered and left without typing, which must not count as emptying it.
    for (int i = 0; i < 6; ++i) s.press({keys::end});
    s.press({keys::enter});
    for (int i = 0; i < 8; ++i) s.press({keys::end});
    s.press({keys::enter});
    for (int i = 0; i < 4; ++i) s.press({keys::end});
    s.press({keys::enter, "N"});
    s.run();
    // Bytes 0-246 are compared: the number, the status and the name with its texts. The bytes
    // after them are not part of this check.
    EXPECT_EQ(s.control_record(4).substr(0, 247), before.substr(0, 247));
}

// ---- Beginning odometer entry ----

TEST_F(VehicleManager, OdometerEntrySkipsThePointAndBackspaceTakesItWithTheSixthDigit) {
    s.press({keys::f2, "van", keys::enter, keys::enter, keys::enter, keys::enter});
    s.run();
    EXPECT_EQ(s.row(3), row_of({{26, "** CREATING FUEL-LOG FILE **"}}));
    EXPECT_EQ(s.row(6), row_of({{18, "VEHICLE NAME: VAN"}}));
    EXPECT_EQ(s.row(9), row_of({{10, "BEGINNING ODOMETER: " + std::string(6, shade) + "." + shade}}));
    EXPECT_EQ(s.colour(9, 36), 15);
    // Both help lines are gone. Enter is offered once the reading is complete, and Esc is not
    // offered, as this entry refuses it.
    EXPECT_EQ(s.row(21), blank_row());
    EXPECT_EQ(s.row(22), blank_row());

    Session t;
    t.press({keys::f2, "van", keys::enter, keys::enter, keys::enter, keys::enter, "123456"});
    t.run();
    EXPECT_EQ(t.cells(9, 30, 37), std::string("123456.") + shade);
    // Six digits fill columns 30-35. The point at 36 is already on the screen and is stepped over,
    // so the cursor waits at 37 for the tenths. Backspace from there goes back over the point as
    // well and removes the sixth digit, which leaves the cursor at 35.
    EXPECT_EQ(t.console.cursor_column(), 37);
    EXPECT_TRUE(t.console.screen.cursor_visible);

    Session u;
    u.press({keys::f2, "van", keys::enter, keys::enter, keys::enter, keys::enter, "123456", keys::backspace});
    u.run();
    EXPECT_EQ(u.cells(9, 30, 37), std::string("12345") + shade + "." + shade);
    EXPECT_EQ(u.console.cursor_column(), 35);
    EXPECT_TRUE(u.console.screen.cursor_visible);
}

TEST_F(VehicleManager, CompleteOdometerShowsTheEnterLineAndBackspaceTakesItAway) {
    s.press({keys::f2, "van", keys::enter, keys::enter, keys::enter, keys::enter, "1234567"});
    s.run();
    EXPECT_EQ(s.cells(9, 30, 37), "123456.7");
    // The line for Enter appears with the seventh digit and goes again when one is taken back, as
    // an incomplete reading cannot be stored. The cursor, hidden by the full entry, does not
    // return with that Backspace.
    EXPECT_EQ(s.row(22), row_of({{2, "Enter = ADD NEW VEHICLE"}}));
    EXPECT_FALSE(s.console.screen.cursor_visible);

    Session t;
    t.press({keys::f2, "van", keys::enter, keys::enter, keys::enter, keys::enter, "1234567", keys::backspace});
    t.run();
    EXPECT_EQ(t.cells(9, 30, 37), std::string("123456.") + shade);
    EXPECT_EQ(t.row(22), blank_row());
    EXPECT_FALSE(t.console.screen.cursor_visible);

    Session u;
    u.press({keys::f2, "van", keys::enter, keys::enter, keys::enter, keys::enter, "12345678"});
    u.run();
    // The seventh digit completes the entry without a beep, unlike the last character of a name or
    // code text. The one beep is for the eighth digit, which is refused.
    EXPECT_EQ(u.terminal.beeps, 1);
    EXPECT_EQ(u.cells(9, 30, 38), "123456.7 ");
}

TEST_F(VehicleManager, OdometerRefusesAnythingButDigitsAndBlanks) {
    // Enter is refused because two digits are not a complete reading, and Esc because the entry
    // cannot be left at this stage. The point is refused too: it is already on the screen. The
    // cursor stays at 30 + 2 = 32, and the fuel log is not yet written.
    for (const std::string& key : {keys::enter, keys::esc, std::string("."), std::string("a"), keys::f1}) {
        Session t;
        t.press({keys::f2, "van", keys::enter, keys::enter, keys::enter, keys::enter, "12", key});
        t.run();
        SCOPED_TRACE("key " + std::to_string(static_cast<unsigned char>(key.back())));
        EXPECT_EQ(t.row(18), row_of({{14, "* INVALID CHARACTER *"}}));
        EXPECT_EQ(t.colour(18, 14), 13);
        EXPECT_EQ(t.terminal.beeps, 1);
        EXPECT_EQ(t.console.cursor_column(), 32);
        EXPECT_FALSE(file_exists(t.home.file("VAN.GAS")));
    }
}

TEST_F(VehicleManager, BlanksTypedInTheOdometerAreStoredAsZeros) {
    // The keys are blank, 1, blank, 2, 3, 4, 5. With zeros for the two blanks that makes 0102345,
    // stored with its point as "010234.5 ".
    press_add(s, "van", " 1 2345");
    s.run();
    EXPECT_EQ(s.file("VAN.GAS").substr(13, 9), "010234.5 ");
}

// ---- Change defaults ----

// A vehicle with a fuel log: record 1 with every byte set, and fill-ups after it.
struct VehicleWithLog {
    // The bytes that put_vehicle_with_log wrote, kept in two parts so that a test can alter the
    // beginning record and still expect the fill-ups behind it unchanged.
    std::string record1;
    std::string fill_ups;
};

VehicleWithLog put_vehicle_with_log(Session& s, const std::string& odometer, int fill_ups,
                                    const std::string& first_fill_up_odometer = "005000.0 ") {
    VehicleWithLog v;
    // Bytes the program has no use for get printable characters from "!" to "z" in turn. If record
    // 1 were cleared or rebuilt instead of changed in place, they would be lost and the comparison
    // would show it.
    for (int i = 0; i < 128; ++i) v.record1 += static_cast<char>('!' + i % 90);
    v.record1.replace(1, 4, number_bytes(1, 4));
    v.record1.replace(13, 9, odometer);
    v.record1[30] = 'Y';
    // Record 1 is the beginning record, so fill-ups start at number 2. The first one's odometer,
    // 5,000.0 unless the caller gives another, is the limit for a new beginning reading; the later
    // ones stand at 9,000.0.
    for (int k = 2; k <= fill_ups + 1; ++k) {
        std::string record(128, 'f');
        record.replace(1, 4, number_bytes(k, 4));
        record.replace(13, 9, k == 2 ? first_fill_up_odometer : "009000.0 ");
        v.fill_ups += record;
    }
    write_bytes(s.home.file("CAR.GAS"), v.record1 + v.fill_ups);
    return v;
}

void press_change_texts(Session& s, const std::string& paid_a) {
    // Types a new paid A and passes the three pages. This ends at the question about the fuel log,
    // with the texts already stored, so a caller goes on with Y or N. CAR must be in a slot before
    // this is run.
    s.press({keys::f9, "car", keys::enter, paid_a, keys::enter, keys::enter, keys::enter});
}

TEST_F(VehicleManager, ChangedTextsAreStoredAndNLeavesTheFuelLogAlone) {
    Texts texts;
    texts.paid[0] = "MASTERCARD";
    texts.maint[2] = "TYRES";
    s.put_vehicle(4, "CAR", texts);
    put_vehicle_with_log(s, "000100.0 ", 2);
    press_change_texts(s, "Visa");
    s.run();
    EXPECT_EQ(s.row(16), row_of({{2, "CHANGE FUEL-LOG FILE (Y/N): "}, {30, std::string(1, shade)}}));
    EXPECT_EQ(s.colour(16, 2), 6);
    EXPECT_EQ(s.row(3), blank_row());
    EXPECT_EQ(s.row(21), blank_row());
    EXPECT_EQ(s.console.cursor_column(), 30);
    // Written before the question is answered.
    Texts stored = texts;
    stored.paid[0] = "Visa";
    EXPECT_EQ(s.control_record(4).substr(0, 4), number_bytes(4, 3) + " ");
    EXPECT_EQ(s.control_record(4).substr(5, 242), name_and_texts("CAR", stored));

    Session t;
    t.put_vehicle(4, "CAR", texts);
    // CAR is selected first, so that record 1 holds a copy with the old text. Changing the
    // defaults afterwards must alter slot 4 and not that copy, where paid A still reads MASTERCARD
    // from byte 13.
    t.press({keys::f1, "CAR", keys::enter});
    t.run();
    std::string selected = t.control_record(1);
    VehicleWithLog w = put_vehicle_with_log(t, "000100.0 ", 2);
    press_change_texts(t, "Visa");
    t.press({"N"});
    t.run();
    EXPECT_EQ(t.control_record(4).substr(5, 242), name_and_texts("CAR", stored));
    EXPECT_EQ(t.file("CAR.GAS"), w.record1 + w.fill_ups);
    // The current vehicle keeps the texts copied when it was selected.
    EXPECT_EQ(t.control_record(1), selected);
    EXPECT_EQ(selected.substr(13, 15), padded("MASTERCARD", 15));
    expect_title_screen(t);
}

TEST_F(VehicleManager, FuelLogQuestionTakesOnlyYesOrNo) {
    s.put_vehicle(4, "CAR");
    put_vehicle_with_log(s, "000100.0 ", 0);
    press_change_texts(s, "X");
    s.press({"x"});
    s.run();
    // A wrong answer to this question rings twice, where a refused character in the name, the
    // texts or the odometer rings once.
    EXPECT_EQ(s.terminal.beeps, 2);
    EXPECT_EQ(s.row(18), row_of({{9, "* INVALID CHARACTER *"}}));
    EXPECT_EQ(s.console.cursor_column(), 30);

    Session t;
    t.put_vehicle(4, "CAR");
    put_vehicle_with_log(t, "000100.0 ", 0);
    press_change_texts(t, "X");
    // A small "y" is taken as well, and the message goes with it. The stored reading is then shown
    // complete, so the line for Enter is there at once, with the cursor on the first digit.
    t.press({"x", "y"});
    t.run();
    EXPECT_EQ(t.row(18), blank_row());
    EXPECT_EQ(t.row(3), row_of({{26, "** CHANGING FUEL-LOG FILE **"}}));
    EXPECT_EQ(t.row(9), row_of({{10, "BEGINNING ODOMETER: 000100.0"}}));
    EXPECT_EQ(t.row(22), row_of({{2, "Enter = CHANGE DEFAULTS"}}));
    EXPECT_EQ(t.console.cursor_column(), 30);
}

TEST_F(VehicleManager, YesThenEnterLeavesTheBeginningRecordByteForByte) {
    // Enter with nothing typed keeps the stored reading, and so does Enter after two digits: an
    // unfinished entry is dropped and not merged with the old value.
    for (const char* typed : {"", "12"}) {
        SCOPED_TRACE(std::string("typed before Enter: ") + typed);
        Session t;
        t.put_vehicle(4, "CAR");
        VehicleWithLog v = put_vehicle_with_log(t, "000100.0 ", 2);
        press_change_texts(t, "X");
        t.press({"Y"});
        // press would take an empty text for a key, so the case with nothing typed leaves it out.
        if (*typed) t.press({typed});
        t.press({keys::enter});
        t.run();
        EXPECT_EQ(t.file("CAR.GAS"), v.record1 + v.fill_ups);
        expect_title_screen(t);
    }
}

TEST_F(VehicleManager, NewBeginningOdometerChangesOnlyItsThreeFields) {
    s.put_vehicle(4, "CAR");
    VehicleWithLog v = put_vehicle_with_log(s, "000100.0 ", 2);
    std::string damaged = v.record1;
    // The record's number and the Y at byte 30 are spoiled on purpose. A new reading writes these
    // two again together with the odometer, and the other bytes, with their printable filling,
    // must come through as they were.
    damaged.replace(1, 4, "abcd");
    damaged[30] = 'N';
    write_bytes(s.home.file("CAR.GAS"), damaged + v.fill_ups);
    press_change_texts(s, "X");
    s.press({"y", "0002005", keys::enter});
    s.run();
    std::string expected = damaged;
    expected.replace(1, 4, number_bytes(1, 4));
    expected.replace(13, 9, "000200.5 ");
    expected[30] = 'Y';
    EXPECT_EQ(s.file("CAR.GAS"), expected + v.fill_ups);
}

TEST_F(VehicleManager, ChangingModeOdometerReplacesTheShownValueAtTheFirstDigit) {
    s.put_vehicle(4, "CAR");
    put_vehicle_with_log(s, "000100.0 ", 0);
    press_change_texts(s, "X");
    s.press({"y", "4"});
    s.run();
    // One digit clears the whole stored 000100.0 and the entry starts from empty places. Only the
    // point stays where it was.
    EXPECT_EQ(s.cells(9, 30, 38), "4" + std::string(5, shade) + "." + shade + " ");
    EXPECT_EQ(s.console.cursor_column(), 31);
}

TEST_F(VehicleManager, BeginningOdometerMustStayBelowTheFirstFillUp) {
    struct Case {
        const char* typed;
        int fill_ups;
        bool accepted;
    };
    // The new reading must be strictly less than the odometer of the first fill-up, here 5,000.0:
    // 4,999.9 is taken and 5,000.0 itself is not. Without fill-ups there is nothing to compare
    // with, so 9,000.0 is accepted.
    const Case cases[] = {
        {"0050000", 2, false},  // equal to the first fill-up
        {"0090000", 2, false},  // above it
        {"0049999", 2, true},
        {"0090000", 0, true},  // no fill-ups: any reading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " with fill-ups " + std::to_string(c.fill_ups));
        Session t;
        t.put_vehicle(4, "CAR");
        VehicleWithLog v = put_vehicle_with_log(t, "000100.0 ", c.fill_ups);
        press_change_texts(t, "X");
        t.press({"y", c.typed, keys::enter});
        t.run();
        std::string gas = t.file("CAR.GAS");
        if (c.accepted) {
            // The seven typed digits get their point after the sixth and a trailing blank, as in
            // the file: "0049999" becomes "004999.9 ".
            std::string odometer = std::string(c.typed).insert(6, ".") + " ";
            EXPECT_EQ(gas.substr(13, 9), odometer);
            EXPECT_EQ(gas.substr(128), v.fill_ups);
            expect_title_screen(t);
        } else {
            EXPECT_EQ(gas, v.record1 + v.fill_ups);
            EXPECT_EQ(t.terminal.beeps, 1);  // the refusal's message, one beep
            EXPECT_EQ(t.row(18), row_of({{9, "* PLEASE ENTER ODOMETER AGAIN *"}}));
            EXPECT_EQ(t.colour(18, 9), 13);
            // The entry starts again from the stored reading.
            EXPECT_EQ(t.row(9), row_of({{10, "BEGINNING ODOMETER: 000100.0"}}));
            EXPECT_EQ(t.console.cursor_column(), 30);
        }
    }
    // After a refusal a lower reading is taken; the message goes at the next key.
    s.put_vehicle(4, "CAR");
    put_vehicle_with_log(s, "000100.0 ", 2);
    press_change_texts(s, "X");
    s.press({"y", "0050000", keys::enter, "0"});
    s.run();
    EXPECT_EQ(s.row(18), blank_row());

    Session t;
    t.put_vehicle(4, "CAR");
    VehicleWithLog w = put_vehicle_with_log(t, "000100.0 ", 2);
    press_change_texts(t, "X");
    // After a refusal the entry begins again with nothing of the rejected digits left, so a full
    // new reading can be typed straight away.
    t.press({"y", "0050000", keys::enter, "0049999", keys::enter});
    t.run();
    EXPECT_EQ(t.file("CAR.GAS").substr(13, 9), "004999.9 ");
    EXPECT_EQ(t.file("CAR.GAS").substr(128), w.fill_ups);
    expect_title_screen(t);
}

TEST_F(VehicleManager, MissingFuelLogGetsABeginningRecordOfTheThreeFieldsOnly) {
    s.put_vehicle(4, "CAR");
    press_change_texts(s, "X");
    s.press({"y", "0000123", keys::enter});
    s.run();
    // With no log on disk, the new record is made of zero bytes and the three fields that a change
    // writes. Here 0000123 is 12.3.
    std::string expected(128, '\0');
    expected.replace(1, 4, number_bytes(1, 4));
    expected.replace(13, 9, "000012.3 ");
    expected[30] = 'Y';
    EXPECT_EQ(s.file("CAR.GAS"), expected);
}

TEST_F(VehicleManager, NoActiveVehicleStillLetsTheGlobalDefaultsBeChanged) {
    s.press({keys::f9});
    s.run();
    // Unlike select and delete, change defaults does not turn back without vehicles: the message
    // stays up and the prompt opens, because "@" still leads to the global defaults.
    EXPECT_EQ(s.terminal.beeps, 3);
    EXPECT_EQ(s.row(18), row_of({{30, "NO ACTIVE VEHICLES FOUND"}}));
    EXPECT_EQ(s.colour(18, 30), 13);
    EXPECT_EQ(s.cells(1, 58, 76), "  CHANGE DEFAULTS  ");
    EXPECT_EQ(s.row(21), row_of({{2, "Esc = CANCEL CHANGE"}}));
    EXPECT_EQ(s.row(22), row_of({{2, " @  = CHANGE GLOBAL DEFAULTS (COMPANY & CODES)"}}));
    EXPECT_EQ(s.cells(16, 2, 21), "ENTER VEHICLE NAME: ");

    Session t;
    // The "@" works in the middle of a name too. It acts at once, without Enter, and what was
    // typed before it is ignored.
    t.press({keys::f9, "AB@"});
    t.run();
    EXPECT_EQ(t.row(3), row_of({{26, "** CHANGE GLOBAL DEFAULTS **"}}));
    EXPECT_EQ(t.row(18), blank_row());
    EXPECT_EQ(t.row(16), blank_row());
    EXPECT_EQ(t.row(21), row_of({{2, "Esc   = CANCEL CHANGE"}, {59, "Home = PREVIOUS FIELD"}}));
    EXPECT_EQ(t.row(22), row_of({{2, "Enter = CHANGE DEFAULTS"}, {59, "End  = NEXT     FIELD"}}));
}

TEST_F(VehicleManager, GlobalDefaultsChangeNeitherSlotsNorTheCurrentVehicle) {
    Texts texts;
    texts.paid[0] = "OWN TEXT";
    s.put_vehicle(4, "CAR", texts);
    // CAR is selected before the change, so record 1 holds texts that could be overwritten by
    // mistake.
    s.press({keys::f1, "CAR", keys::enter});
    s.run();
    std::string before = s.control_bytes();

    // The company name comes first and End leads from it to paid A. On the travel page End passes
    // code A, so "Trip" goes to B. The last Enter stores everything, and no question about a fuel
    // log follows, as there is no vehicle to ask about.
    s.press({keys::f9, "@", "Acme Haulage", keys::end, "Cash", keys::enter, "Oil", keys::enter,
             keys::end, "Trip", keys::enter});
    s.run();
    std::string after = s.control_bytes();
    std::string company = s.control_record(2);
    EXPECT_EQ(company.substr(0, 4), number_bytes(2, 3) + "D");
    EXPECT_EQ(company.substr(5, 40), padded("Acme Haulage", 40));
    Texts global;
    global.paid[0] = "Cash";
    global.maint[0] = "Oil";
    global.travel[1] = "Trip";
    EXPECT_EQ(s.control_record(3).substr(0, 4), number_bytes(3, 3) + "D");
    EXPECT_EQ(s.control_record(3).substr(5, 242), name_and_texts("", global));
    // Records 2 and 3 are the ones that may change. The first 256 bytes are the current vehicle,
    // and from byte 768 on come the slots; both must equal what was there before.
    EXPECT_EQ(after.substr(0, 256), before.substr(0, 256));
    EXPECT_EQ(after.substr(3 * 256), before.substr(3 * 256));
    expect_title_screen(s);

    // The next vehicle starts with the new texts.
    press_add(s, "NEW", "0000001");
    s.run();
    EXPECT_EQ(s.control_record(5).substr(5, 242), name_and_texts("NEW", global));
}

TEST_F(VehicleManager, GlobalDefaultsShowTheStoredCompanyAndShadeOnlyOnceTyping) {
    s.press({keys::f9, "@"});
    s.run();
    EXPECT_EQ(s.row(7), row_of({{9, "COMPANY NAME:  "}}));
    EXPECT_EQ(s.row(6), blank_row());

    Session t;
    t.press({keys::f9, "@", "A"});
    t.run();
    // The company field is 40 wide, columns 24-63. It opens with the stored name and no shading,
    // and the first character replaces that name and shades the other 39 places.
    EXPECT_EQ(t.cells(7, 24, 63), "A" + std::string(39, shade));

    Session u;
    std::string company = u.control_record(2);
    company.replace(5, 40, padded("PELOR HAULAGE", 40));
    u.write_control_record_bytes(2, company);
    u.press({keys::f9, "@", keys::enter});
    u.run();
    EXPECT_EQ(u.row(7), blank_row());  // the company line goes with page 1
    EXPECT_EQ(u.row(9), row_of({{10, "MAINT-CODE G: " + std::string(13, shade)}, {42, "MAINT-CODE H: " + std::string(13, shade)}}));

    Session w;
    w.write_control_record_bytes(2, company);
    w.press({keys::f9, "@"});
    w.run();
    EXPECT_EQ(w.row(7), row_of({{9, "COMPANY NAME:  PELOR HAULAGE"}}));
    EXPECT_EQ(w.colour(7, 24), 15);
}

TEST_F(VehicleManager, CancelledGlobalDefaultsWriteNothing) {
    std::string before = s.control_bytes();
    // Esc comes on the second page, when the company name has already been typed and its page
    // left. It must cancel that too, so the company is not stored ahead of the texts.
    s.press({keys::f9, "@", "New Name", keys::enter, "Oil", keys::esc});
    s.run();
    EXPECT_EQ(s.control_bytes(), before);
    expect_title_screen(s);
}

// ---- Stored texts from a damaged or edited control file ----

// Control bytes of stored names and texts are shown as blanks: they neither move the
// cursor, clear the screen nor ring the bell, and the stored bytes stay as they are.
TEST_F(VehicleManager, ControlBytesOfAStoredNameShowAsBlanksInTheVehicleList) {
    s.put_vehicle(4, "CAR");
    // Between the letters stand a bell, a form feed, a carriage return and a line feed. Sent to
    // the screen as they are, they would beep, clear it or move the cursor; instead each takes one
    // blank cell, so "IL" still stands four places after "EV".
    s.put_vehicle(5, std::string("EV\x07\x0c\r\nIL", 8));
    s.press({keys::f1});
    s.run();
    EXPECT_EQ(s.terminal.beeps, 0);
    EXPECT_EQ(s.row(3), row_of({{2, "CAR"}}));
    EXPECT_EQ(s.row(4), row_of({{2, "EV    IL"}}));
    EXPECT_EQ(s.cells(1, 59, 76), "  SELECT VEHICLE  ");
    EXPECT_EQ(s.row(16), row_of({{2, "ENTER VEHICLE NAME: "}, {22, std::string(8, shade)}}));
    EXPECT_EQ(s.row(21), row_of({{2, "Esc = CANCEL SELECT"}}));
}

TEST_F(VehicleManager, ControlBytesOfStoredCodeTextsShowAsBlanksAndAreKept) {
    Texts texts;
    texts.paid[0] = "CA\x0c\rSH";
    // This text has a zero byte inside, so its length is given; without it the string would end
    // there and lose the "A". The maintenance text below holds an escape sequence for clearing the
    // screen, of which only the escape itself may turn into a blank.
    texts.paid[1] = std::string("VI\x07\0A", 5);
    texts.maint[0] = "\nOIL\x1b[2J";
    s.put_vehicle(4, "CAR", texts);
    std::string before = s.control_record(4);
    s.press({keys::f9, "car", keys::enter});
    s.run();
    EXPECT_EQ(s.terminal.beeps, 0);
    EXPECT_EQ(s.row(9), row_of({{10, "PAID-CODE A: CA  SH"}, {42, "PAID-CODE B: VI  A"}}));
    EXPECT_EQ(s.cells(9, 57, 58), "  ");
    EXPECT_EQ(s.console.screen.cells[8][57].ch, ' ');  // a zero byte is a real blank cell
    EXPECT_EQ(s.cells(3, 26, 52), "** CHANGING CONTROL FILE **");
    EXPECT_EQ(s.console.cursor_row(), 9);
    EXPECT_EQ(s.console.cursor_column(), 23);

    Session t;
    t.put_vehicle(4, "CAR", texts);
    t.press({keys::f9, "car", keys::enter, keys::enter});
    t.run();
    EXPECT_EQ(t.terminal.beeps, 0);
    EXPECT_EQ(t.row(9), row_of({{10, "MAINT-CODE G:  OIL [2J"}, {42, "MAINT-CODE H: " + std::string(13, shade)}}));

    // Passed without typing, the texts are written back byte for byte.
    Session u;
    u.put_vehicle(4, "CAR", texts);
    // The three pages are passed without typing and the fuel log question is declined. The record
    // is written on the way, so equality here means that the blanks were for the screen alone and
    // did not replace the stored control bytes.
    u.press({keys::f9, "car", keys::enter, keys::enter, keys::enter, keys::enter, "N"});
    u.run();
    EXPECT_EQ(u.control_record(4), before);
}

TEST_F(VehicleManager, ControlBytesOfTheStoredCompanyNameShowAsBlanks) {
    std::string company = s.control_record(2);
    company.replace(5, 40, padded("ACME\x07\x0c\rHAULAGE", 40));
    s.write_control_record_bytes(2, company);
    s.press({keys::f9, "@"});
    s.run();
    EXPECT_EQ(s.terminal.beeps, 3);  // the three of "NO ACTIVE VEHICLES FOUND" only
    EXPECT_EQ(s.row(7), row_of({{9, "COMPANY NAME:  ACME   HAULAGE"}}));
    EXPECT_EQ(s.cells(3, 26, 53), "** CHANGE GLOBAL DEFAULTS **");
    EXPECT_EQ(s.console.cursor_row(), 7);
    EXPECT_EQ(s.console.cursor_column(), 24);
}

TEST_F(VehicleManager, StoredOdometerOfAMissingOrDamagedLogShowsAsBlanks) {
    // A missing fuel log reads as zero bytes.
    s.put_vehicle(4, "CAR");
    press_change_texts(s, "X");
    s.press({"y"});
    s.run();
    // The cells are looked at one by one, since all nine places of the reading must hold real
    // blanks and not zero bytes.
    for (int column = 30; column <= 38; ++column)
        EXPECT_EQ(s.console.screen.cells[8][column - 1].ch, ' ') << column;
    EXPECT_EQ(s.console.cursor_column(), 30);

    // A beginning record whose odometer holds control bytes.
    Session t;
    t.put_vehicle(4, "CAR");
    // The reading is nine characters with a bell and a carriage return at the fifth and sixth
    // place. They show as two blanks, and the "0.0" behind them keeps its columns.
    VehicleWithLog v = put_vehicle_with_log(t, "0001\x07\r0.0", 0);
    press_change_texts(t, "X");
    t.press({"y"});
    t.run();
    EXPECT_EQ(t.terminal.beeps, 0);
    EXPECT_EQ(t.row(9), row_of({{10, "BEGINNING ODOMETER: 0001  0.0"}}));
    EXPECT_EQ(t.row(3), row_of({{26, "** CHANGING FUEL-LOG FILE **"}}));
    EXPECT_EQ(t.console.cursor_row(), 9);
    EXPECT_EQ(t.console.cursor_column(), 30);
}

// ---- A new vehicle's units ----

// "U" beside the odometer offers the next unit; the odometer is then typed in it, and the
// units go to UNITS.CFG with the vehicle.
TEST_F(VehicleManager, AddChoosesTheUnitsBesideTheOdometer) {
    s.press({keys::f2, "van", keys::enter, keys::enter, keys::enter, keys::enter, "001"});
    s.run();
    EXPECT_EQ(s.row(11), row_of({{10, "UNITS: "}, {30, "US (MILES, GALLONS, MPG)  U = CHANGE"}}));
    EXPECT_EQ(s.colour(11, 30), 15);

    Session t;
    // The units are offered in a fixed order starting with US, so two presses go by UK to metric.
    // Both "u" and "U" count.
    t.press({keys::f2, "van", keys::enter, keys::enter, keys::enter, keys::enter, "001", "u", "U"});
    t.run();
    EXPECT_EQ(t.row(11), row_of({{10, "UNITS: "}, {30, "METRIC (KM, LITRES, L/100KM)  U = CHANGE"}}));
    // The digits typed before are gone: the odometer is typed again in km.
    EXPECT_EQ(t.row(9), row_of({{10, "BEGINNING ODOMETER: " + std::string(6, shade) + "." + shade}}));

    Session u;
    u.press({keys::f2, "van", keys::enter, keys::enter, keys::enter, keys::enter, "001", "u", "U", "0016093",
             keys::enter, keys::f10});
    EXPECT_EQ(u.run().outcome, ProgramRun::handed_over);
    // The typed 0016093 is stored as 1,609.3 without conversion, because the units were chosen
    // before it was typed.
    EXPECT_EQ(u.file("VAN.GAS").substr(13, 9), "001609.3 ");
    EXPECT_EQ(u.file("UNITS.CFG"),
              "# The units of each vehicle: us, uk, metric, metric-kml, electric or electric-metric.\n"
              "VAN = metric\n");
}

// Six presses come back to US; a US vehicle added where a metric one of its name was
// deleted is a US vehicle again.
TEST_F(VehicleManager, UnitsComeRoundAndAReaddedNameTakesItsNewUnits) {
    write_bytes(s.home.file("UNITS.CFG"), "OLD = metric\n");
    // There are six units, so six presses return to the one the entry began with. That this is US,
    // although UNITS.CFG still says metric for the name, shows that a new vehicle does not begin
    // with the units of the deleted one.
    s.press({keys::f2, "old", keys::enter, keys::enter, keys::enter, keys::enter, "uuuuuu"});
    s.run();
    EXPECT_EQ(s.row(11), row_of({{10, "UNITS: "}, {30, "US (MILES, GALLONS, MPG)  U = CHANGE"}}));

    Session t;
    write_bytes(t.home.file("UNITS.CFG"), "OLD = metric\n");
    t.press({keys::f2, "old", keys::enter, keys::enter, keys::enter, keys::enter, "uuuuuu", "0000001", keys::enter,
             keys::f10});
    t.run();
    // US is what a vehicle without a line has, so storing it takes the old line out. It was the
    // only one, and the file is left empty.
    EXPECT_EQ(t.file("UNITS.CFG"), "");
}

// CAR in miles and gallons: its beginning record and two full fills.
void put_us_car_log(Session& s) {
    RecordFile log;
    // The log is opened by its name on drive C, and the session passed in is not used. The home of
    // the session under test must therefore be the one in effect, which is why the tests call this
    // right after making the session.
    open_record_file(log, "C:CAR.GAS", 128);
    write_beginning_record(log, "001000.0");
    for (long k = 2; k <= 3; ++k) {
        FuelRecord r;
        r.date = "01-02-27";
        // Each fill is 300 miles after the record before it, 1,000.0 to 1,300.0 to 1,600.0, on 10
        // gallons. That gives the 30 mpg stored below, so the log agrees with itself before it is
        // converted.
        r.odometer = k == 2 ? "001300.0 " : "001600.0 ";
        r.gallons = "010.0   ";
        r.fill = 'Y';
        r.cost = "030.00  ";
        r.mpg = " 30";
        write_fuel_record(log, k, r);
    }
    close_file(log);
    (void)s;
}

// Changing defaults: "U" beside the odometer, then the count and "** ARE YOU SURE? **";
// Enter converts the logs, Esc leaves them and the units as they were.
TEST_F(VehicleManager, ChangingTheUnitsConvertsTheLogsAfterAreYouSure) {
    s.put_vehicle(4, "CAR");
    put_us_car_log(s);
    const std::string before = s.file("CAR.GAS");
    press_change_texts(s, "X");
    s.press({"y", "u", "u", keys::enter});
    s.run();
    EXPECT_EQ(s.row(11), row_of({{10, "UNITS: "}, {30, "METRIC (KM, LITRES, L/100KM)  U = CHANGE"}}));
    // The three are the beginning record and the two fills. At this point the question is only
    // asked: the log is compared with its old bytes and must not have been touched.
    EXPECT_EQ(s.row(13), row_of({{10, "3 RECORDS CONVERTED FROM US TO METRIC"}}));
    EXPECT_EQ(s.row(18).substr(0, 60).find("** ARE YOU SURE? **") != std::string::npos, true) << s.row(18);
    EXPECT_EQ(s.file("CAR.GAS"), before);

    Session t;
    t.put_vehicle(4, "CAR");
    put_us_car_log(t);
    press_change_texts(t, "X");
    // The first Enter accepts the units with the reading left as it is, and the second answers the
    // question.
    t.press({"y", "u", "u", keys::enter, keys::enter, keys::f10});
    EXPECT_EQ(t.run().outcome, ProgramRun::handed_over);
    // 1,000.0 miles x 1.609344 is 1,609.3 km. Below, the gallons of record 2, at byte 22 of the
    // record, go from 10.0 to 37.9 litres.
    EXPECT_EQ(t.file("CAR.GAS").substr(13, 9), "001609.3 ");
    EXPECT_EQ(t.file("CAR.GAS").substr(128 + 22, 8), "037.9   ");
    // The file may begin with a line of comment, so the comparison starts where CAR does and runs
    // to the end. Nothing may follow the vehicle's line.
    EXPECT_EQ(t.file("UNITS.CFG").substr(t.file("UNITS.CFG").find("CAR")), "CAR = metric\n");

    Session u;
    u.put_vehicle(4, "CAR");
    put_us_car_log(u);
    press_change_texts(u, "X");
    u.press({"y", "u", "u", keys::enter, keys::esc, keys::f10});
    EXPECT_EQ(u.run().outcome, ProgramRun::handed_over);
    EXPECT_EQ(u.file("CAR.GAS"), before);
    // Refusing the conversion must also leave the units as they were. There was no UNITS.CFG
    // before, so one appearing here would mean that metric was stored for logs still in miles.
    EXPECT_FALSE(file_exists(u.home.file("UNITS.CFG")));
}

// The count names the records of every book that change: CAR's three of the fuel log, a
// trip and a service every 5,000 miles; Enter converts them all with the logs, and a
// service interval the field cannot hold in km is refused before anything is asked.
TEST_F(VehicleManager, ChangingTheUnitsCountsAndConvertsEveryBook) {
    // Writes one trip and one schedule line for CAR, with the service interval given as the six
    // bytes of its field. Like the fuel log these go to drive C, so it is called while its own
    // session is the latest. Both files are closed before the program opens them.
    auto put_books = [](const char* every) {
        RecordFile travel;
        open_record_file(travel, "C:CAR.TRV", 128);
        TravelRecord trip;
        trip.date = "01-02-27";
        trip.start = "001000.0";
        trip.end = "001100.5";
        trip.code = 'A';
        write_travel_record(travel, 1, trip);
        close_file(travel);
        RecordFile schedule;
        open_record_file(schedule, "C:CAR.SRV", service_record_length);
        ServiceLine oil;
        oil.code = 'G';
        oil.text = "OIL CHANGE";
        oil.miles = every;
        oil.months = "00 ";
        write_service_line(schedule, 1, oil);
        close_file(schedule);
    };
    s.put_vehicle(4, "CAR");
    put_us_car_log(s);
    put_books("05000 ");
    press_change_texts(s, "X");
    s.press({"y", "u", "u", keys::enter});
    s.run();
    // Three records of the fuel log, one trip and one service make five.
    EXPECT_EQ(s.row(13), row_of({{10, "5 RECORDS CONVERTED FROM US TO METRIC"}}));

    Session u;
    u.put_vehicle(4, "CAR");
    put_us_car_log(u);
    put_books("05000 ");
    press_change_texts(u, "X");
    u.press({"y", "u", "u", keys::enter, keys::enter, keys::f10});
    EXPECT_EQ(u.run().outcome, ProgramRun::handed_over);
    // Start and end of the trip stand side by side from byte 13: 1,000.0 miles become 1,609.3 km
    // and 1,100.5 become 1,771.1. The interval of 5,000 miles is 8,046.72 km, kept in whole km as
    // 8047.
    EXPECT_EQ(u.file("CAR.TRV").substr(13, 18), "001609.3 001771.1 ");
    EXPECT_EQ(u.file("CAR.SRV").substr(30, 6), "08047 ");

    Session t;
    t.put_vehicle(4, "CAR");
    put_us_car_log(t);
    // 70,000 miles would be 112,654 km, six digits where the interval takes five. The change is
    // refused as a whole at the first Enter, before the question, so neither the schedule nor the
    // units are written.
    put_books("70000 ");
    const std::string before = t.file("CAR.SRV");
    press_change_texts(t, "X");
    t.press({"y", "u", "u", keys::enter});
    t.run();
    EXPECT_NE(t.row(18).find("* SERVICE 1: 70000 MILES WOULD BE 112654 KM *"), std::string::npos) << t.row(18);
    EXPECT_EQ(t.file("CAR.SRV"), before);
    EXPECT_FALSE(file_exists(t.home.file("UNITS.CFG")));
}

}  // namespace
