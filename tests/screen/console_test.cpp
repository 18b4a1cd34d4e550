/*
 * Checks the screen console and the printer channel by what they leave behind: cells, attributes,
 * cursor position, beep count and the bytes that reach a sink. Console tests build a Console over
 * a ScriptedTerminal, which supplies keys from a list; printer tests hand a Printer a sink that
 * appends to a string owned by the test. Rows and columns passed to methods are 1-based while
 * screen.cells is indexed from 0, so cells[0][79] is row 1, column 80. Table tests make a fresh
 * console for each case, whereas the steps inside one fixture test build on the cursor and colours
 * left by the step before.
 */
#include <gtest/gtest.h>

#include "screen/console.h"
#include "core/errors.h"
#include "screen/scripted_terminal.h"

namespace {

// The terminal is declared before the console because members are built in declaration order and
// the console is constructed from it; destruction then runs in the opposite order.
struct ConsoleTest : ::testing::Test {
    ScriptedTerminal terminal;
    Console con{terminal};
    // Takes a 1-based row and gives its text without attributes, so blank cells compare as spaces
    // whatever their colour.
    std::string row(int r) { return screen_row_text(con.screen, r); }
};

// Writing into column 80 wraps at once, putting the cursor at row 2, column 1. The line end of
// write_line is then applied from there, which gives row 3 and not row 2.
TEST_F(ConsoleTest, CharacterInColumn80WithLineEndLandsTwoRowsDown) {
    con.move_cursor(1, 80);
    con.write_line("X");
    EXPECT_EQ(con.screen.cells[0][79].ch, 'X');
    EXPECT_EQ(con.cursor_row(), 3);
    EXPECT_EQ(con.cursor_column(), 1);
}

// Row 25 stands outside the scrolling area: a line end there scrolls rows 1 to 24 and puts the
// cursor on row 24. Row 24 ends up blank because nothing moves up into it from row 25.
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

// The Z is stored at row 24 first and the wrap then scrolls, so it is found one row higher, in
// cells[22], with the cursor back on row 24.
TEST_F(ConsoleTest, CharacterInColumn80OfRow24Scrolls) {
    con.write_at(1, 1, 7, "top");
    con.write_at(24, 80, 7, "Z");
    EXPECT_EQ(row(1).substr(0, 3), "   ");
    EXPECT_EQ(con.screen.cells[22][79].ch, 'Z');
    EXPECT_EQ(con.cursor_row(), 24);
}

// From column 75 six cells are left, 75 to 80. Ten characters do not fit, so the whole text moves
// to row 6 and the cursor ends at column 11.
TEST_F(ConsoleTest, FitCheckMovesALongTextToTheNextRow) {
    con.move_cursor(5, 75);
    con.write_text("0123456789");
    EXPECT_EQ(row(5), std::string(80, ' '));
    EXPECT_EQ(row(6).substr(0, 10), "0123456789");
    EXPECT_EQ(con.cursor_column(), 11);
}

// The same start and the same ten characters as for write_text, but the number is split: six
// digits fill columns 75 to 80 and the other four go on at row 6.
TEST_F(ConsoleTest, PictureNumbersHaveNoFitCheck) {
    con.move_cursor(5, 75);
    con.write_number("0123456789");
    EXPECT_EQ(row(5).substr(74), "012345");
    EXPECT_EQ(row(6).substr(0, 4), "6789");
}

// A text longer than 80 characters cannot fit on a row, so from column 1 it simply wraps: 80 on
// row 3 and 5 on row 4. The space at the end of the expected text proves that no sixth character
// followed.
TEST_F(ConsoleTest, TextLongerThanARowWrapsFromColumnOne) {
    con.move_cursor(3, 1);
    con.write_text(std::string(85, 'a'));
    EXPECT_EQ(row(3), std::string(80, 'a'));
    EXPECT_EQ(row(4).substr(0, 6), "aaaaa ");
}

TEST_F(ConsoleTest, ControlCharacters) {
    con.move_cursor(2, 5);
    // The literal is broken up because B and C are hex digits and would be read as part of the
    // escape before them. From column 5: A at 5, cursor right to 7, B at 7, two steps left from 8
    // to 6, then C at 6, which reads ACB.
    con.write_text(std::string("A\x1c" "B\x1d\x1d" "C", 6));
    EXPECT_EQ(row(2).substr(4, 3), "ACB");
    con.move_cursor(3, 1);
    // Cursor left from column 1 goes to column 80 of the row above; at row 1, column 1 there is
    // nowhere to go and the cursor stays.
    con.write_text("\x1d");
    EXPECT_EQ(con.cursor_row(), 2);
    EXPECT_EQ(con.cursor_column(), 80);
    con.move_cursor(1, 1);
    con.write_text("\x1d");
    EXPECT_EQ(con.cursor_row(), 1);
    EXPECT_EQ(con.cursor_column(), 1);
    con.write_text("\x07");
    EXPECT_EQ(con.beeps(), 1);
    // The carriage return inside a text acts as a full line end, so c lands on row 2 and does not
    // overwrite the a on row 1.
    con.write_text("ab\rc");
    EXPECT_EQ(con.cursor_row(), 2);
    con.write_text("\x0c");
    EXPECT_EQ(row(1), std::string(80, ' '));
    EXPECT_EQ(con.cursor_row(), 1);
}

// A colour call without a background leaves the background as it was.
TEST_F(ConsoleTest, ColourWithOneArgumentKeepsBackground) {
    con.set_colour(7, 0);
    con.set_colour(3);
    con.write_at(1, 1, 3, "c");
    EXPECT_EQ(con.screen.cells[0][0].attr, 0x03);
    // 17 is 16 + 1: the 16 turns on blinking and the rest is foreground 1, which is why the
    // foreground reads back as 1 and not 17.
    con.set_colour(17, 4);
    con.write_text("b");
    EXPECT_EQ(attr_foreground(con.screen.cells[0][1].attr), 1);
    EXPECT_EQ(attr_background(con.screen.cells[0][1].attr), 4);
    EXPECT_TRUE(attr_blink(con.screen.cells[0][1].attr));
}

// Column 10 lies left of column 20, so the tab cannot be reached on row 4. A line end comes first,
// then blanks up to column 10 of row 5.
TEST_F(ConsoleTest, TabBackwardsStartsANewLine) {
    con.move_cursor(4, 20);
    con.tab_to(10);
    EXPECT_EQ(con.cursor_row(), 5);
    EXPECT_EQ(con.cursor_column(), 10);
}

TEST_F(ConsoleTest, MoveCursorOutOfRangeIsIllegalFunctionCall) {
    // 26 and 81 are the first values past the screen's edges. Zero is not among the pairs because
    // it is legal and means that the coordinate is kept.
    for (auto [r, c] : std::vector<std::pair<int, int>>{{26, 1}, {1, 81}, {-1, 1}, {1, -3}}) {
        try {
            con.move_cursor(r, c);
            // ADD_FAILURE records the failure and goes on, so the remaining pairs are still tried;
            // FAIL would return from the test.
            ADD_FAILURE() << r << "," << c;
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), "Illegal function call");
        }
    }
}

// The cursor is hidden beforehand because a visible one would look the same if clearing simply
// switched it on.
TEST_F(ConsoleTest, ClearScreenKeepsCursorVisibility) {
    con.show_cursor(false);
    con.set_colour(7, 1);
    con.clear_screen();
    EXPECT_FALSE(con.screen.cursor_visible);
    EXPECT_EQ(attr_background(con.screen.cells[12][40].attr), 1);
}

// F1 arrives as character 0 followed by its scan code. The wait gives the 0 and discards the rest,
// otherwise the second call would return the scan code instead of 'a'.
TEST(ConsoleKeys, WaitKeyOnAnExtendedKeyGivesZeroAndDropsTheScan) {
    ScriptedTerminal t({keys::f1, "a"});
    Console con(t);
    EXPECT_EQ(con.wait_key(), '\0');
    EXPECT_EQ(con.wait_key(), 'a');
}

TEST(ConsoleKeys, ReadKeyGivesTheWholeCode) {
    ScriptedTerminal t({keys::shift_f3, keys::enter});
    Console con(t);
    // The length is given because the code begins with character 0, which would end a plain C
    // string. V is character 86, the scan code of Shift+F3.
    EXPECT_EQ(con.read_key(), std::string("\0V", 2));
    EXPECT_EQ(con.read_key(), "\r");
    // With the script used up, polling gives an empty string, where waiting for a key would end
    // the script.
    EXPECT_EQ(con.read_key(), "");
}

// Keeps a plain pointer to the test's string and does not own it, so that string has to outlive
// the printer holding the sink. The tests declare the string first for this reason.
struct MemorySink : PrinterSink {
    std::string* out;
    explicit MemorySink(std::string* o) : out(o) {}
    void send(std::string_view bytes) override { out->append(bytes); }
};

// The 80th character ends the line by itself, and write_line then adds its own line end, so the
// paper shows an empty line.
TEST(PrinterChannel, EightyCharactersThenALineEndGiveAnEmptyLine) {
    std::string out;
    Printer p;
    p.set_sink(std::make_unique<MemorySink>(&out));
    p.write_line(std::string(80, 'x'));
    EXPECT_EQ(out, std::string(80, 'x') + "\r\n\r\n");
}

// After the fit check the printer stands at column 11. Tabbing to 5 therefore takes a line end and
// 4 blanks; from column 5 the number fills 76 places and its last 4 characters go to the next
// line.
TEST(PrinterChannel, FitCheckAndTabs) {
    std::string out;
    Printer p;
    p.set_sink(std::make_unique<MemorySink>(&out));
    p.write_text(std::string(75, 'a'));
    p.write_text("0123456789");
    EXPECT_EQ(out, std::string(75, 'a') + "\r\n0123456789");
    out.clear();
    p.tab_to(5);
    EXPECT_EQ(out, "\r\n    ");
    out.clear();
    p.write_number(std::string(80, 'n'));
    EXPECT_EQ(out, std::string(76, 'n') + "\r\n" + std::string(4, 'n'));
}

TEST(PrinterChannel, TheDeviceIsOpenedAtTheFirstByteOfEachJobThroughItsOpener) {
    std::string out;
    int opened = 0;
    Printer p;
    // The opener runs when the first byte of a job is sent, not when it is set. Finishing ends the
    // job, so the next byte calls it again: two jobs, two calls, with both sinks appending to the
    // same string.
    p.set_opener([&] {
        ++opened;
        return std::make_unique<MemorySink>(&out);
    });
    EXPECT_EQ(opened, 0);
    p.write_line("ONE");
    p.write_line("TWO");
    p.finish();
    EXPECT_EQ(opened, 1);
    p.write_text("THREE");
    p.finish();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(out, "ONE\r\nTWO\r\nTHREE");
}

// With neither a sink nor an opener the first write has nowhere to go and must raise the error
// instead of dropping the text.
TEST(PrinterChannel, WithoutADeviceToOpenPrintingIsADeviceFault) {
    Printer p;
    try {
        p.write_text("X");
        FAIL() << "printed without a printer";
    } catch (const TmlError& e) {
        EXPECT_STREQ(e.what(), "Device Fault");
    }
}


// Fills every row with its own letter, so that a scroll shows which row went where.
void fill_rows(Console& con) {
    // Row 1 gets A, row 24 gets X and row 25 gets Y, in attribute 0x07, so both the origin and the
    // colour of a moved row can be recognised.
    for (int row = 1; row <= screen_rows; ++row)
        for (Cell& cell : con.screen.cells[row - 1]) cell = Cell{static_cast<unsigned char>('A' + row - 1), 0x07};
}

// Runs the two ways of leaving a row, a line end and a character into column 80, from rows on both
// sides of the scrolling limit. Rows up to 23 just move the cursor down; 24 and 25 scroll and
// leave it on row 24.
TEST(ConsoleLineAdvance, RowsOneTo23MoveDownAnd24And25ScrollTheUpperRows) {
    const struct {
        int row;
        int column;
        bool by_writing;  // a character into the column instead of a line end
        // The cursor's row afterwards; its column is 1 in all the cases.
        int row_after;
        bool scrolls;
    } cases[] = {
        {1, 1, false, 2, false},   {1, 80, true, 2, false},  {23, 40, false, 24, false},
        {23, 80, true, 24, false}, {24, 1, false, 24, true}, {24, 80, true, 24, true},
        {25, 1, false, 24, true},  {25, 80, true, 24, true},
    };
    for (const auto& c : cases) {
        std::string label = "row " + std::to_string(c.row) + " column " + std::to_string(c.column) +
                            (c.by_writing ? " writing" : " line end");
        ScriptedTerminal terminal;
        Console con(terminal);
        fill_rows(con);
        // Set after the fill, so that cells written or blanked later differ from the 0x07 ones.
        // Foreground 14 on background 2 packs to 0x2E, the attribute expected of the star.
        con.set_colour(14, 2);
        con.move_cursor(c.row, c.column);
        if (c.by_writing)
            con.write_text("*");
        else
            con.new_line();
        EXPECT_EQ(con.cursor_row(), c.row_after) << label;
        EXPECT_EQ(con.cursor_column(), 1) << label;
        // The written character lands in its cell before the rows move.
        int star_row = c.by_writing ? (c.scrolls && c.row == 24 ? 23 : c.row) : 0;
        // Zero stands for a case that writes no star. A star written on row 24 has moved to row 23
        // with the scroll, while one on row 25 stays where it was written.
        if (star_row != 0) {
            EXPECT_EQ(con.screen.cells[star_row - 1][79].ch, '*') << label;
            EXPECT_EQ(con.screen.cells[star_row - 1][79].attr, 0x2E) << label;
        }
        for (int row = 1; row <= 23; ++row) {
            // After a scroll a row shows the letter of the row below it, so row 1 holds B and row
            // 23 holds X.
            char letter = static_cast<char>('A' + row - 1 + (c.scrolls ? 1 : 0));
            std::string expected(80, letter);
            if (row == star_row) expected[79] = '*';
            EXPECT_EQ(screen_row_text(con.screen, row), expected) << label << ", row " << row;
        }
        if (c.scrolls) {
            // The new row 24 is blank in the current background.
            EXPECT_EQ(screen_row_text(con.screen, 24), std::string(80, ' ')) << label;
            // The first and last cell are both looked at, so that the blanking is seen to span the
            // width of the row.
            EXPECT_EQ(attr_background(con.screen.cells[23][0].attr), 2) << label;
            EXPECT_EQ(attr_background(con.screen.cells[23][79].attr), 2) << label;
        } else {
            std::string expected(80, 'X');
            if (c.row == 24) expected[79] = '*';
            EXPECT_EQ(screen_row_text(con.screen, 24), expected) << label;
        }
        // Row 25 never moves.
        std::string bottom(80, 'Y');
        if (c.row == 25 && c.by_writing) bottom[79] = '*';
        EXPECT_EQ(screen_row_text(con.screen, 25), bottom) << label;
    }
}

// A text fits when column + length - 1 is at most 80: from 75, six characters end at 80 and stay,
// while seven would end at 81 and move to row 6.
TEST(ConsoleFitCheck, ATextThatDoesNotFitTheRestOfTheRowStartsOnTheNextOne) {
    const struct {
        int column;
        int length;
        int start_row;     // where the first character lands
        int start_column;
    } cases[] = {
        {75, 6, 5, 75},   // fits exactly, up to column 80
        {75, 7, 6, 1},    // one too many
        {80, 1, 5, 80},
        {80, 2, 6, 1},
        {2, 79, 5, 2},
        {2, 80, 6, 1},
        {1, 80, 5, 1},
        {1, 85, 5, 1},    // longer than a row: no fit check from column 1, it wraps
        {40, 0, 5, 40},   // nothing to write, nothing moves
    };
    for (const auto& c : cases) {
        ScriptedTerminal terminal;
        Console con(terminal);
        con.move_cursor(5, c.column);
        std::string text;
        // The letters run from a to z and start over, so an 'a' in the expected cell marks the
        // start of the text and not just some character of it.
        for (int i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        con.write_text(text);
        std::string label = "column " + std::to_string(c.column) + ", " + std::to_string(c.length) + " characters";
        // An empty text has no first character to look for, so just the unmoved cursor is checked.
        if (c.length == 0) {
            EXPECT_EQ(con.cursor_row(), 5) << label;
            EXPECT_EQ(con.cursor_column(), 40) << label;
            continue;
        }
        EXPECT_EQ(con.screen.cells[c.start_row - 1][c.start_column - 1].ch, 'a') << label;
        // When the text moved down, nothing of it may be left on the row where the cursor had
        // stood.
        if (c.start_row == 6) {
            EXPECT_EQ(screen_row_text(con.screen, 5), std::string(80, ' ')) << label;
        }
        // The cursor stands after the last character; a character into column 80 wraps.
        int end = (c.start_row - 1) * 80 + (c.start_column - 1) + c.length;
        // The end position is a running cell number counted from 0. For 6 characters at row 5,
        // column 75 it is 4 * 80 + 74 + 6 = 400, giving row 6, column 1.
        EXPECT_EQ(con.cursor_row(), end / 80 + 1) << label;
        EXPECT_EQ(con.cursor_column(), end % 80 + 1) << label;
    }
}

// The carriage return and the line feed are separate line ends here, so the pair moves down two
// rows, from 5 to 7.
TEST(ConsoleControlCharacters, EachMovesOrSoundsAndNoneIsDrawn) {
    const struct {
        std::string text;
        int row, column;        // where the cursor starts
        int row_after, column_after;
        int beeps;
    } cases[] = {
        {"\x07", 5, 10, 5, 10, 1},
        {"\x07\x07\x07", 5, 10, 5, 10, 3},
        {"\n", 5, 10, 6, 1, 0},
        {"\r", 5, 10, 6, 1, 0},
        {"\r\n", 5, 10, 7, 1, 0},
        {"\x1c", 5, 10, 5, 11, 0},
        {"\x1c", 5, 80, 6, 1, 0},
        {"\x1d", 5, 10, 5, 9, 0},
        {"\x1d", 5, 1, 4, 80, 0},
        {"\x1d", 1, 1, 1, 1, 0},
        {"\x0c", 5, 10, 1, 1, 0},
    };
    for (const auto& c : cases) {
        ScriptedTerminal terminal;
        Console con(terminal);
        fill_rows(con);
        con.move_cursor(c.row, c.column);
        con.write_text(c.text);
        // PrintToString shows the control characters as escapes, which keeps the label of a failed
        // case readable.
        std::string label = ::testing::PrintToString(c.text) + " at " + std::to_string(c.row) + "," +
                            std::to_string(c.column);
        EXPECT_EQ(con.cursor_row(), c.row_after) << label;
        EXPECT_EQ(con.cursor_column(), c.column_after) << label;
        EXPECT_EQ(con.beeps(), c.beeps) << label;
        for (int row = 1; row <= screen_rows; ++row) {
            // The form feed is the one case that changes cells; after the others the fill letters
            // must still be in place.
            std::string expected = c.text == "\x0c" ? std::string(80, ' ')
                                                    : std::string(80, static_cast<char>('A' + row - 1));
            EXPECT_EQ(screen_row_text(con.screen, row), expected) << label << ", row " << row;
        }
    }
}

// Moving right out of the last cell follows the same rule as a character written there: the upper
// rows scroll, row 25 stays and the cursor goes to row 24.
TEST(ConsoleControlCharacters, CursorRightOnRow25ColumnEightyScrolls) {
    ScriptedTerminal terminal;
    Console con(terminal);
    fill_rows(con);
    con.move_cursor(25, 80);
    con.write_text("\x1c");
    EXPECT_EQ(con.cursor_row(), 24);
    EXPECT_EQ(con.cursor_column(), 1);
    EXPECT_EQ(screen_row_text(con.screen, 1), std::string(80, 'B'));
    EXPECT_EQ(screen_row_text(con.screen, 24), std::string(80, ' '));
    EXPECT_EQ(screen_row_text(con.screen, 25), std::string(80, 'Y'));
}

// Background 4 matters here: with black, a call that reset the background to 0 would pass as well.
TEST_F(ConsoleTest, ColourWithOneArgumentKeepsANonBlackBackground) {
    con.set_colour(7, 4);
    con.set_colour(3);
    con.move_cursor(1, 1);
    con.write_text("c");
    EXPECT_EQ(attr_foreground(con.screen.cells[0][0].attr), 3);
    EXPECT_EQ(attr_background(con.screen.cells[0][0].attr), 4);
    EXPECT_FALSE(attr_blink(con.screen.cells[0][0].attr));
}

// Zero is the "leave this one" value for either coordinate, so a row or a column can be set alone.
TEST_F(ConsoleTest, MoveCursorWithZeroKeepsThatCoordinate) {
    con.move_cursor(7, 30);
    con.move_cursor(0, 12);
    EXPECT_EQ(con.cursor_row(), 7);
    EXPECT_EQ(con.cursor_column(), 12);
    con.move_cursor(20, 0);
    EXPECT_EQ(con.cursor_row(), 20);
    EXPECT_EQ(con.cursor_column(), 12);
}

TEST_F(ConsoleTest, ClearScreenBlanksEveryCellInTheCurrentBackgroundAndHomesTheCursor) {
    fill_rows(con);
    con.set_colour(14, 3);
    con.move_cursor(17, 44);
    con.clear_screen();
    EXPECT_EQ(con.cursor_row(), 1);
    EXPECT_EQ(con.cursor_column(), 1);
    EXPECT_TRUE(con.screen.cursor_visible);
    for (int row = 1; row <= screen_rows; ++row) {
        EXPECT_EQ(screen_row_text(con.screen, row), std::string(80, ' ')) << "row " << row;
        // ASSERT leaves the test at the first wrong cell, so a clearing that fails does not report
        // up to 2000 of them.
        for (const Cell& cell : con.screen.cells[row - 1]) ASSERT_EQ(attr_background(cell.attr), 3) << "row " << row;
    }
}

TEST(ConsoleTab, BlanksAreWrittenInTheCurrentColoursOverWhatWasThere) {
    ScriptedTerminal terminal;
    Console con(terminal);
    fill_rows(con);
    con.set_colour(2, 1);
    con.move_cursor(4, 20);
    con.tab_to(10);  // to the left: a line end, then 9 blanks
    EXPECT_EQ(con.cursor_row(), 5);
    EXPECT_EQ(con.cursor_column(), 10);
    EXPECT_EQ(screen_row_text(con.screen, 4), std::string(80, 'D'));
    EXPECT_EQ(screen_row_text(con.screen, 5), std::string(9, ' ') + std::string(71, 'E'));
    // 0x12 is background 1 times 16 plus foreground 2, the colours set before the tab and not the
    // 0x07 of the fill.
    for (int column = 1; column <= 9; ++column) EXPECT_EQ(con.screen.cells[4][column - 1].attr, 0x12);
    con.tab_to(15);  // to the right: blanks only
    EXPECT_EQ(con.cursor_row(), 5);
    // From column 10 to 15 five more blanks are written, so 14 cells are blank and the 66 after
    // them keep their letter.
    EXPECT_EQ(screen_row_text(con.screen, 5), std::string(14, ' ') + std::string(66, 'E'));
}

// Columns past 80 are counted round: 81 is column 1, 85 is column 5 and 160 is column 80. From
// column 5 a tab to 81 aims at column 1, which lies to the left, hence a line end and no blanks.
TEST(ConsoleTab, TheColumnCountsRoundTheWidthOfTheScreenAndThePrinter) {
    const struct {
        int from;    // 1-based column before
        int column;  // the tab_to argument
        bool line_end;
        int blanks;
    } cases[] = {
        {1, 10, false, 9},  {10, 10, false, 0}, {20, 10, true, 9}, {11, 10, true, 9},
        {1, 80, false, 79}, {1, 81, false, 0},  {5, 81, true, 0},  {1, 85, false, 4},
        {3, 85, false, 2},  {6, 85, true, 4},   {1, 160, false, 79},
    };
    for (const auto& c : cases) {
        std::string label = "tab_to " + std::to_string(c.column) + " from column " + std::to_string(c.from);
        ScriptedTerminal terminal;
        Console con(terminal);
        con.move_cursor(3, c.from);
        con.tab_to(c.column);
        EXPECT_EQ(con.cursor_row(), c.line_end ? 4 : 3) << label;
        EXPECT_EQ(con.cursor_column(), (c.line_end ? 1 : c.from) + c.blanks) << label;

        std::string out;
        struct Sink : PrinterSink {
            std::string& out;
            explicit Sink(std::string& o) : out(o) {}
            void send(std::string_view bytes) override { out.append(bytes); }
        };
        Printer printer;
        printer.set_sink(std::make_unique<Sink>(out));
        // Brings the printer to the same starting column as the console; clearing the string
        // afterwards leaves the tab's own bytes to compare.
        printer.write_text(std::string(static_cast<size_t>(c.from - 1), 'p'));
        out.clear();
        printer.tab_to(c.column);
        EXPECT_EQ(out, (c.line_end ? "\r\n" : "") + std::string(static_cast<size_t>(c.blanks), ' ')) << "printer " << label;
        EXPECT_EQ(printer.column(), (c.line_end ? 1 : c.from) + c.blanks) << "printer " << label;
    }
}

// The string comes before the printer so that it still exists while the printer and its sink are
// destroyed.
struct PrinterTest : ::testing::Test {
    std::string out;
    Printer printer;
    void SetUp() override { printer.set_sink(std::make_unique<MemorySink>(&out)); }
};

TEST_F(PrinterTest, LinesEndInCarriageReturnAndLineFeed) {
    printer.write_line("FUEL LOG");
    printer.write_line();
    printer.write_text("X");
    printer.new_line();
    EXPECT_EQ(out, "FUEL LOG\r\n\r\nX\r\n");
}

TEST_F(PrinterTest, TheEightiethPrintableCharacterEndsTheLineWhateverWroteIt) {
    // Forty, then forty more in two pieces of different kinds: the line end comes after the
    // eightieth printable character, and the count starts again.
    printer.write_text(std::string(40, 'a'));
    printer.write_number(std::string(25, 'b'));
    // 65 characters are out, so the tab to 71 adds 5 blanks and makes 70. The ten c's reach 80 and
    // end the line, and d then leaves the printer at column 2.
    printer.tab_to(71);
    printer.write_text(std::string(10, 'c'));
    printer.write_text("d");
    EXPECT_EQ(out, std::string(40, 'a') + std::string(25, 'b') + std::string(5, ' ') + std::string(10, 'c') +
                       "\r\nd");
    EXPECT_EQ(printer.column(), 2);
}

TEST_F(PrinterTest, ControlCharactersGoOutButDoNotCount) {
    // The escape is split from the E, which would otherwise be read as a hex digit. The E itself
    // counts, so E and 79 x's make the 80 that end the line.
    std::string text = "\x1b" "E" + std::string(79, 'x');  // a printer escape, then 80 printable
    printer.write_number(text);
    EXPECT_EQ(out, text + "\r\n");
    out.clear();
    printer.write_number(std::string("\x0f", 1) + std::string(79, 'y'));
    // The control character is not counted: 79 printable ones leave the printer at column 80 with
    // no line end yet.
    EXPECT_EQ(printer.column(), 80);
    EXPECT_EQ(out, "\x0f" + std::string(79, 'y'));
}

TEST_F(PrinterTest, FitCheckAgainstEightyColumns) {
    const struct {
        int before;  // printable characters already on the line
        int length;
        bool line_end_first;
    } cases[] = {
        {74, 6, false}, {74, 7, true}, {79, 1, false}, {79, 2, true}, {0, 80, false}, {0, 100, false}, {1, 80, true},
    };
    for (const auto& c : cases) {
        out.clear();
        // Ends the job of the case before and starts over with a new sink, so the count begins at
        // column 1 whatever was left on the line.
        printer.finish();
        printer.set_sink(std::make_unique<MemorySink>(&out));
        printer.write_text(std::string(static_cast<size_t>(c.before), '-'));
        printer.write_text(std::string(static_cast<size_t>(c.length), 'T'));
        std::string expected = std::string(static_cast<size_t>(c.before), '-');
        int count = c.before;
        if (c.line_end_first) {
            expected += "\r\n";
            count = 0;
        }
        for (int i = 0; i < c.length; ++i) {
            expected += 'T';
            // The expected text follows the same count as the printer: 100 characters on an empty
            // line give 80, a line end and 20 more.
            if (++count == 80) {
                expected += "\r\n";
                count = 0;
            }
        }
        EXPECT_EQ(out, expected) << c.before << " then " << c.length;
    }
}

// 30 and 50 fit exactly, so there is no line end between the pieces; the automatic one after the
// 80th is followed by that of new_line.
TEST_F(PrinterTest, AnEightyCharacterLineInPiecesStillGivesAnEmptyLineAfterIt) {
    printer.write_text(std::string(30, 'L'));
    printer.write_text(std::string(50, 'R'));
    printer.new_line();
    printer.write_line("NEXT");
    EXPECT_EQ(out, std::string(30, 'L') + std::string(50, 'R') + "\r\n\r\nNEXT\r\n");
}


TEST(KeyCodes, EveryExtendedKeyIsCharacterZeroAndItsScanCode) {
    const struct {
        const char* key;
        const std::string& code;
        int scan;
    } table[] = {
        {"F1", keys::f1, 59},          {"F2", keys::f2, 60},          {"F3", keys::f3, 61},
        {"F4", keys::f4, 62},          {"F5", keys::f5, 63},          {"F6", keys::f6, 64},
        {"F7", keys::f7, 65},          {"F8", keys::f8, 66},          {"F9", keys::f9, 67},
        {"F10", keys::f10, 68},        {"Shift+F1", keys::shift_f1, 84}, {"Shift+F2", keys::shift_f2, 85},
        {"Shift+F3", keys::shift_f3, 86}, {"Shift+F4", keys::shift_f4, 87}, {"Shift+F5", keys::shift_f5, 88},
        {"Shift+F6", keys::shift_f6, 89}, {"Shift+F7", keys::shift_f7, 90}, {"Shift+F8", keys::shift_f8, 91},
        {"Shift+F9", keys::shift_f9, 92}, {"Shift+F10", keys::shift_f10, 93}, {"Home", keys::home, 71},
        {"End", keys::end, 79},        {"Up", keys::up, 72},          {"Down", keys::down, 80},
        {"PgUp", keys::page_up, 73},   {"PgDn", keys::page_down, 81}, {"Left", keys::left, 75},
        {"Right", keys::right, 77},    {"Ins", keys::insert, 82},     {"Del", keys::del, 83},
    };
    for (const auto& row : table) {
        // The code is built from a one-character string because a literal starting with character
        // 0 would come out empty.
        EXPECT_EQ(row.code, std::string(1, '\0') + static_cast<char>(row.scan)) << row.key;
        // What a program reads of it: the whole code polling, character 0 waiting.
        ScriptedTerminal terminal({row.code, row.code});
        // The key is queued twice, once for the polling read and once for the waiting read.
        Console con(terminal);
        EXPECT_EQ(con.read_key(), row.code) << row.key;
        EXPECT_EQ(con.wait_key(), '\0') << row.key;
    }
    EXPECT_EQ(keys::enter, "\x0d");
    EXPECT_EQ(keys::esc, "\x1b");
    EXPECT_EQ(keys::backspace, "\x08");
    EXPECT_EQ(keys::tab, "\x09");
}

}  // namespace
