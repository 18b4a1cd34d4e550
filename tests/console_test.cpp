/*
 * Checks the 25-row, 80-column screen of Console, its key reading and the line handling of
 * Printer. Screen tests write through the console, then read back the cells, the colours and the
 * cursor. Key tests feed codes through a ScriptedTerminal, and printer tests collect the bytes
 * sent to a MemorySink. Screen and printer share two rules: a text that does not fit in the rest
 * of a line starts on a new one, and a number is split where the line ends.
 */
#include <gtest/gtest.h>

#include "console.h"
#include "errors.h"
#include "scripted_terminal.h"

namespace {

// terminal is declared before con because con is constructed from it. Rows and columns count from
// 1 in calls and in row(), but from 0 in screen.cells.
struct ConsoleTest : ::testing::Test {
    ScriptedTerminal terminal;
    Console con{terminal};
    std::string row(int r) { return screen_row_text(con.screen, r); }
};

// Filling column 80 already moves the cursor to row 2, column 1; the line end then takes it to row
// 3.
TEST_F(ConsoleTest, CharacterInColumn80WithLineEndLandsTwoRowsDown) {
    con.move_cursor(1, 80);
    con.write_line("X");
    EXPECT_EQ(con.screen.cells[0][79].ch, 'X');
    EXPECT_EQ(con.cursor_row(), 3);
    EXPECT_EQ(con.cursor_column(), 1);
}

// Row 25 stays outside the scrolling area: rows 1 to 24 move up by one and the cursor comes back
// to row 24.
TEST_F(ConsoleTest, LineEndOnRow25ScrollsUpperRowsOnly) {
    con.write_at(1, 1, 7, "first");
    con.write_at(2, 1, 7, "second");
    con.write_at(25, 1, 7, "bottom");
    con.new_line();
    EXPECT_EQ(row(1).substr(0, 6), "second");
    EXPECT_EQ(row(24), std::string(80, ' '));
    EXPECT_EQ(row(25).substr(0, 6), "bottom");
    EXPECT_EQ(con.cursor_row(), 24);
    EXPECT_EQ(con.cursor_column(), 1);
}

TEST_F(ConsoleTest, CharacterInColumn80OfRow24Scrolls) {
    con.write_at(1, 1, 7, "top");
    con.write_at(24, 80, 7, "Z");
    EXPECT_EQ(row(1).substr(0, 3), "   ");
    // Z was written on row 24, and the wrap after column 80 scrolled it at once to row 23, index
    // 22.
    EXPECT_EQ(con.screen.cells[22][79].ch, 'Z');
    EXPECT_EQ(con.cursor_row(), 24);
}

TEST_F(ConsoleTest, FitCheckMovesALongTextToTheNextRow) {
    // Columns 75 to 80 leave 6 places for 10 characters, so the whole text moves down and nothing
    // is left on row 5.
    con.move_cursor(5, 75);
    con.write_text("0123456789");
    EXPECT_EQ(row(5), std::string(80, ' '));
    EXPECT_EQ(row(6).substr(0, 10), "0123456789");
    EXPECT_EQ(con.cursor_column(), 11);
}

TEST_F(ConsoleTest, PictureNumbersHaveNoFitCheck) {
    con.move_cursor(5, 75);
    con.write_number("0123456789");
    // Index 74 is column 75: six digits fill the row and the other four go on below.
    EXPECT_EQ(row(5).substr(74), "012345");
    EXPECT_EQ(row(6).substr(0, 4), "6789");
}

TEST_F(ConsoleTest, TextLongerThanARowWrapsFromColumnOne) {
    con.move_cursor(3, 1);
    con.write_text(std::string(85, 'a'));
    EXPECT_EQ(row(3), std::string(80, 'a'));
    EXPECT_EQ(row(4).substr(0, 6), "aaaaa ");
}

TEST_F(ConsoleTest, ControlCharacters) {
    con.move_cursor(2, 5);
    // The literal is cut in pieces because B and C are hex digits and would be read into the
    // escapes. A goes to column 5, 0x1c skips column 6, B goes to 7, two 0x1d step back from 8 to
    // 6, and C lands between them.
    con.write_text(std::string("A\x1c" "B\x1d\x1d" "C", 6));
    EXPECT_EQ(row(2).substr(4, 3), "ACB");
    con.move_cursor(3, 1);
    con.write_text("\x1d");
    EXPECT_EQ(con.cursor_row(), 2);
    EXPECT_EQ(con.cursor_column(), 80);
    con.move_cursor(1, 1);
    // From column 1 the step back went to column 80 of the row above; at the top left corner there
    // is nowhere to go and the cursor stays.
    con.write_text("\x1d");
    EXPECT_EQ(con.cursor_row(), 1);
    EXPECT_EQ(con.cursor_column(), 1);
    con.write_text("\x07");
    EXPECT_EQ(con.beeps(), 1);
    // The carriage return also moves down a row, so c is written on row 2 and does not overwrite
    // a.
    con.write_text("ab\rc");
    EXPECT_EQ(con.cursor_row(), 2);
    con.write_text("\x0c");
    EXPECT_EQ(row(1), std::string(80, ' '));
    EXPECT_EQ(con.cursor_row(), 1);
}

TEST_F(ConsoleTest, ColourWithOneArgumentKeepsBackground) {
    con.set_colour(7, 0);
    con.set_colour(3);
    con.write_at(1, 1, 3, "c");
    EXPECT_EQ(con.screen.cells[0][0].attr, 0x03);
    // 17 is 16 + 1: the 16 turns on blinking and the 1 is the foreground. The b lands in the
    // second cell because write_at left the cursor behind the c.
    con.set_colour(17, 4);
    con.write_text("b");
    EXPECT_EQ(attr_foreground(con.screen.cells[0][1].attr), 1);
    EXPECT_EQ(attr_background(con.screen.cells[0][1].attr), 4);
    EXPECT_TRUE(attr_blink(con.screen.cells[0][1].attr));
}

TEST_F(ConsoleTest, TabBackwardsStartsANewLine) {
    con.move_cursor(4, 20);
    con.tab_to(10);
    EXPECT_EQ(con.cursor_row(), 5);
    EXPECT_EQ(con.cursor_column(), 10);
}

TEST_F(ConsoleTest, MoveCursorOutOfRangeIsIllegalFunctionCall) {
    for (auto [r, c] : std::vector<std::pair<int, int>>{{26, 1}, {1, 81}, {-1, 1}, {1, -3}}) {
        try {
            con.move_cursor(r, c);
            ADD_FAILURE() << r << "," << c;
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), "Illegal function call");
        }
    }
}

TEST_F(ConsoleTest, ClearScreenKeepsCursorVisibility) {
    con.show_cursor(false);
    con.set_colour(7, 1);
    con.clear_screen();
    EXPECT_FALSE(con.screen.cursor_visible);
    // A cell in the middle of the screen shows that clearing fills with the current background.
    EXPECT_EQ(attr_background(con.screen.cells[12][40].attr), 1);
}

TEST(ConsoleKeys, WaitKeyOnAnExtendedKeyGivesZeroAndDropsTheScan) {
    ScriptedTerminal t({keys::f1, "a"});
    Console con(t);
    // F1 arrives as a zero byte and a scan code. If the scan code were kept, the next wait_key
    // would return it instead of 'a'.
    EXPECT_EQ(con.wait_key(), '\0');
    EXPECT_EQ(con.wait_key(), 'a');
}

TEST(ConsoleKeys, ReadKeyGivesTheWholeCode) {
    ScriptedTerminal t({keys::shift_f3, keys::enter});
    Console con(t);
    // The length 2 is needed because the code begins with a zero byte. Once the script is used up,
    // read_key returns an empty text.
    EXPECT_EQ(con.read_key(), std::string("\0V", 2));
    EXPECT_EQ(con.read_key(), "\r");
    EXPECT_EQ(con.read_key(), "");
}

// Holds a pointer it does not own, so the tests declare the string before the Printer, which owns
// the sink and is destroyed first.
struct MemorySink : PrinterSink {
    std::string* out;
    explicit MemorySink(std::string* o) : out(o) {}
    void send(std::string_view bytes) override { out->append(bytes); }
};

TEST(PrinterChannel, EightyCharactersThenALineEndGiveAnEmptyLine) {
    std::string out;
    Printer p;
    p.set_sink(std::make_unique<MemorySink>(&out));
    p.write_line(std::string(80, 'x'));
    // The 80th character ends the line by itself, and write_line then adds its own line end.
    EXPECT_EQ(out, std::string(80, 'x') + "\r\n\r\n");
}

TEST(PrinterChannel, FitCheckAndTabs) {
    std::string out;
    Printer p;
    p.set_sink(std::make_unique<MemorySink>(&out));
    p.write_text(std::string(75, 'a'));
    p.write_text("0123456789");
    EXPECT_EQ(out, std::string(75, 'a') + "\r\n0123456789");
    out.clear();
    p.tab_to(5);
    // The column is 11 after the ten digits, already past 5, so a new line starts with four blanks
    // up to column 5.
    EXPECT_EQ(out, "\r\n    ");
    out.clear();
    p.write_number(std::string(80, 'n'));
    // From column 5 there is room for 76 characters; the other 4 follow on the next line.
    EXPECT_EQ(out, std::string(76, 'n') + "\r\n" + std::string(4, 'n'));
}

}  // namespace
