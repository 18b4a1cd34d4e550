// Field entry seen from the keyboard and the screen: keys go in through the scripted
// terminal, and the tests look at the cells, colours and cursor the user would see, the
// beeps, the message line and the values handed back to the form's owner.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/field_entry.h"
#include "screen/scripted_terminal.h"

namespace {

const std::string shade(1, static_cast<char>(shade_char));

// Cells first..last of a row as a text, the shade character shown as '#'.
std::string shaded_cells(const Console& console, int row, int first, int last) {
    // Both ends are 1-based and included, so 6 to 13 gives eight characters.
    std::string s;
    for (int c = first; c <= last; ++c) {
        unsigned char ch = console.screen.cells[row - 1][c - 1].ch;
        // A real '#' on the screen looks the same as a shaded cell in the result; where the code
        // "#" is typed, the field's value has to be checked as well.
        s += ch == shade_char ? '#' : static_cast<char>(ch);
    }
    return s;
}

// Screen pictures: the shade character shows as '#', colours as one hex digit per cell.
struct FieldTest : ::testing::Test {
    // The order matters: the console is built on the terminal and so has to come after it.
    ScriptedTerminal terminal;
    Console con{terminal};
    // Shared by the calls in a test. Its shown flag is what lets a later key, even in another
    // field, clear a message put up earlier.
    MessageLine line;

    void SetUp() override { con.clear_screen(); }

    // Each string is one key press, which an extended key needs because its code has two
    // characters. type() takes plain text and makes one key of each character.
    void keys(const std::vector<std::string>& k) { terminal.add_keys(k); }
    void type(std::string_view text) { terminal.type(text); }

    std::string cells(int row, int first, int last) const { return shaded_cells(con, row, first, last); }
    // Foreground colours as hex digits: F is the bright white of typed characters and separators,
    // 6 the brown of the shade, D the colour of a message.
    std::string colours(int row, int first, int last) const {
        std::string s;
        for (int c = first; c <= last; ++c)
            s += "0123456789ABCDEF"[attr_foreground(con.screen.cells[row - 1][c - 1].attr)];
        return s;
    }
    std::string message_row_text() const { return cells(message_row, 1, 80); }
    // Compares just the cells the text would cover, so something else on the row goes unnoticed;
    // message_row_blank is there to prove that nothing is shown.
    bool message_shown(std::string_view text, int column) const {
        return cells(message_row, column, column + static_cast<int>(text.size()) - 1) == text;
    }
    bool message_row_blank() const { return message_row_text() == std::string(80, ' '); }
    int cursor_column() const { return con.cursor_column(); }
    int fg_colour(int row, int column) const {
        return attr_foreground(con.screen.cells[row - 1][column - 1].attr);
    }
    bool cursor_visible() const { return con.screen.cursor_visible; }
    // The fuel entry row's seven fields as they stand on row 16: date, odometer, gallons,
    // fill, cost, paid, comments.
    std::vector<std::string> fuel_row_fields() const {
        // The gaps between these ranges are left out, so a character drawn between two fields
        // would not show up here.
        return {cells(16, 6, 13),  cells(16, 16, 23), cells(16, 27, 31), cells(16, 36, 36),
                cells(16, 48, 53), cells(16, 58, 58), cells(16, 63, 80)};
    }

    // Runs a field until it gives a result; nothing when the script ran out first.
    template <typename Run>
    std::optional<FieldResult> until_script_ends(Run run) {
        // The terminal throws ScriptEnded when a field asks for a key and none is left. An empty
        // result therefore means "still waiting for input"; buffer, screen and message line keep
        // their state, and a test can queue more keys and call again.
        try {
            return run();
        } catch (const ScriptEnded&) {
            return std::nullopt;
        }
    }
    // first says that no field lies before this one, in which case Backspace in the empty field
    // beeps instead of going back. The buffer belongs to the caller and typing resumes at its end.
    std::optional<FieldResult> enter(const Field& f, std::string& buffer, bool first = true) {
        return until_script_ends([&] { return enter_field(con, line, f, buffer, first); });
    }
    // By default the field lies in the middle of a form, with neighbours on both sides for Home
    // and End. committed receives the new value, or stays empty when there is none.
    std::optional<FieldResult> change(const Field& f, std::string& committed, bool first = false,
                                      bool last = false) {
        return until_script_ends(
            [&] { return change_field(con, line, f, committed, first, last); });
    }
};

// The fuel log's entry row: date, odometer, gallons, fill, cost, paid, comments.
std::vector<Field> fuel_form(const std::string& default_date) {
    // The numbers after row and column are the digits before and after the point, then the column
    // of the message. Tests address these fields by index, 0 for the date to 6 for the comments.
    return {date_field(16, 6, default_date, 2),  decimal_field(16, 16, 6, 1, 14),
            decimal_field(16, 27, 3, 1, 14),     flag_field(16, 36, 32),
            decimal_field(16, 48, 3, 2, 42),     code_field(16, 58, 55),
            text_field(16, 63, 18, 60)};
}

// The maintenance log's entry row with its options: Tab completion, the cost's drawn
// comma, the 24-character description that moves on, and the three code positions.
std::vector<Field> maintenance_form(const std::string& default_date) {
    // Index 0 is the date, 1 the odometer, 2 the description, 3 the cost, 4 the tax and 5 the
    // codes; the tests below rely on these numbers.
    Field date = date_field(16, 7, default_date, 2);
    Field odometer = digits_field(16, 17, 6, 14);
    // Tab stores the given zeros in place of whatever digits were typed.
    odometer.tab_completes = true;
    odometer.tab_value = "000000";
    Field description = text_field(16, 25, 24, 25);
    // Full means finished here: the 24th character moves to the cost without a beep. Since Enter
    // is refused, Tab is the way to leave with a shorter text; it has no value of its own to
    // store, so the typed text is padded with blanks.
    description.completes_when_full = true;
    description.beep_when_full = false;
    description.enter = EnterKey::refused;
    description.tab_completes = true;
    Field cost = decimal_field(16, 50, 5, 2, 47);
    // The third cell shows a comma that is not part of the value: nine cells on the screen stand
    // for the eight characters of "00000.00".
    cost.drawn_cell = 3;
    cost.drawn_char = ',';
    cost.tab_completes = true;
    cost.tab_value = "00000.00";
    Field tax = decimal_field(16, 60, 3, 2, 58);
    tax.tab_completes = true;
    tax.tab_value = "000.00";
    Field codes = code_field(16, 78, 71);
    // For each position: the keys it takes, the message of a refusal with its column, and the keys
    // that are stored as a blank. In the third position "+" is typed but " " is kept.
    codes.positions = {{"ABCDEFabcdef ", "* A - F *", 71, ""},
                       {"GHIJKLMNghijklmn ", "* G - N *", 71, ""},
                       {"+*# ", " +  *  # ", 71, "+"}};
    codes.width = 3;
    // The full codes wait for Enter instead of completing, and Enter is refused until then.
    // Backspace has to be switched on for change mode, where a code field otherwise refuses it.
    codes.completes_when_full = false;
    codes.enter = EnterKey::writes_when_full;
    codes.backspace_in_change = true;
    return {date, odometer, description, cost, tax, codes};
}

// ---- The date check ----

TEST(DateCheck, TakesBackWhatCanNeverBecomeADate) {
    // The number says how many characters at the end have to go before the rest can become a date
    // again. "04-31" loses 1, since "04-3" can still become "04-30"; "02-30" loses 2, because no
    // day of February starts with 3.
    struct Case {
        const char* typed;
        int take_back;
    } cases[] = {
        {"0", 0},     {"1", 0},     {"2", 1},     {"9", 1},     {"00", 1},    {"01", 0},
        {"12", 0},    {"13", 1},    {"10", 0},    {"12-0", 0},  {"12-3", 0},  {"12-4", 1},
        {"01-00", 1}, {"01-01", 0}, {"01-31", 0}, {"01-32", 1}, {"04-30", 0}, {"04-31", 1},
        {"06-31", 1}, {"09-31", 1}, {"11-31", 1}, {"12-31", 0}, {"02-29", 0}, {"02-30", 2},
        {"02-31", 2}, {"02-00", 1}, {"03-31", 0}, {"12-31-9", 0}, {"02-29-87", 0},
        {"12-", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(date_check(c.typed), c.take_back) << c.typed;
}

// ---- Masks and messages ----

TEST_F(FieldTest, MasksShadeTheCellsAndShowTheSeparatorsBright) {
    // The masks are drawn without typing anything, so the cells show shade where characters are
    // missing and the fixed separators between them.
    for (const Field& f : fuel_form("01-01-86")) draw_mask(con, f);
    const std::vector<std::string> masks = {"##-##-##", "######.#", "###.#", "#",
                                            "###.##",   "#",        std::string(18, '#')};
    EXPECT_EQ(fuel_row_fields(), masks);
    EXPECT_EQ(colours(16, 6, 13), "66F66F66");
    EXPECT_EQ(colours(16, 16, 23), "666666F6");
    EXPECT_EQ(colours(16, 63, 80), std::string(18, '6'));
    // The gap after the date must stay blank; a mask one cell too wide would show here.
    EXPECT_EQ(cells(16, 14, 15), "  ");
}

// The comma is drawn bright like the point although the value leaves it out, which makes the cost
// mask nine cells wide.
TEST_F(FieldTest, MaintenanceCostMaskShowsTheCommaItNeverHolds) {
    auto form = maintenance_form("01-01-86");
    for (const Field& f : form) draw_mask(con, f);
    EXPECT_EQ(cells(16, 50, 58), "##,###.##");
    EXPECT_EQ(colours(16, 50, 58), "66F666F66");
    EXPECT_EQ(cells(16, 60, 65), "###.##");
    EXPECT_EQ(cells(16, 78, 80), "###");
    // The column between the cost and the tax, checked so that the extra comma cell does not run
    // into the neighbour.
    EXPECT_EQ(cells(16, 59, 59), " ");
}

TEST_F(FieldTest, ShowMessageBeepsAndKeepsTheCursorAndColour) {
    // Cursor and colour are given values of their own, so that a message which forgot to put them
    // back would be noticed.
    con.move_cursor(16, 20);
    con.set_colour(15);
    show_message(con, line, "* INVALID CHARACTER *", 14);
    EXPECT_EQ(con.beeps(), 1);
    EXPECT_TRUE(line.shown);
    EXPECT_TRUE(message_shown("* INVALID CHARACTER *", 14));
    // The text has 21 characters and so covers columns 14 to 34.
    EXPECT_EQ(colours(18, 14, 34), std::string(21, 'D'));
    EXPECT_EQ(con.cursor_row(), 16);
    EXPECT_EQ(con.cursor_column(), 20);
    EXPECT_EQ(con.screen.foreground, 15);
    clear_message(con, line);
    EXPECT_TRUE(message_row_blank());
    EXPECT_FALSE(line.shown);
    EXPECT_EQ(con.cursor_row(), 16);
    EXPECT_EQ(con.cursor_column(), 20);
}

// The shown flag decides and not the content of the row: with the flag off, clearing leaves the
// row untouched.
TEST_F(FieldTest, ClearMessageLeavesRow18AloneWhenNoMessageIsShown) {
    // Row 18 may hold something else (the delete question's own drawing) when no message
    // of the field mechanism is up.
    con.write_at(18, 1, 7, "kept");
    clear_message(con, line);
    EXPECT_EQ(cells(18, 1, 4), "kept");
}

// ---- Entry mode: dates ----

TEST_F(FieldTest, EntryDateTable) {
    // One case feeds its keys to an empty date and compares result, value, cells, cursor and
    // message. When a refusal takes back both day digits, "02-30" leaves "02-" with the cursor on
    // column 9; "04-31" leaves "04-3" and column 10.
    struct Case {
        const char* name;
        // A blank takes the digit at its own place from this date, or a zero where there is none.
        // With "00-00-00" the second blank would make month 00 and is refused.
        std::string default_date;
        std::vector<std::string> keys;
        std::optional<FieldResult> result;
        std::string buffer;
        std::string screen;   // columns 6-13
        int cursor_column;    // when the field is still being typed
        bool date_message;  // still shown at the end
        int beeps = -1;     // when not just the one of the message
    } cases[] = {
        {"blanks take the default date", "03-15-86", {" ", " ", " ", " ", " ", " "},
         FieldResult::completed, "03-15-86", "03-15-86", 0, false},
        {"1 then 3 refused", "03-15-86", {"1", "3"}, std::nullopt, "1", "1#-##-##", 7, true},
        {"30th of February takes both day digits", "03-15-86", {"0", "2", "3", "0"},
         std::nullopt, "02-", "02-##-##", 9, true},
        {"31st of April refused at its last digit", "03-15-86", {"0", "4", "3", "1"},
         std::nullopt, "04-3", "04-3#-##", 10, true},
        {"30th of April completes", "03-15-86", {"0", "4", "3", "1", "0", "8", "6"},
         FieldResult::completed, "04-30-86", "04-30-86", 0, false, 1},
        {"29th of February in any year", "01-01-85", {"0", "2", "2", "9", "8", "5"},
         FieldResult::completed, "02-29-85", "02-29-85", 0, false},
        {"blanks after a first log record give month 00", "00-00-00", {" ", " "},
         std::nullopt, "0", "0#-##-##", 7, true},
        {"Backspace after the automatic separator", "03-15-86", {"1", "2", "\b"},
         std::nullopt, "1", "1#-##-##", 7, false},
        {"Backspace after the second separator", "03-15-86", {"1", "2", "3", "1", "\b"},
         std::nullopt, "12-3", "12-3#-##", 10, false},
        {"day 32 refused", "03-15-86", {"0", "1", "3", "2"}, std::nullopt, "01-3",
         "01-3#-##", 10, true},
        {"day digit 4 refused", "03-15-86", {"0", "1", "4"}, std::nullopt, "01-", "01-##-##",
         9, true},
        {"a letter is refused", "03-15-86", {"a"}, std::nullopt, "", "##-##-##", 6, true},
        {"a default that is no date gives zeros", std::string(8, '\0'),
         {"0", "1", "1", "5", " ", " "}, FieldResult::completed, "01-15-00", "01-15-00", 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTerminal t;
        Console console{t};
        console.clear_screen();
        MessageLine ml;
        t.add_keys(c.keys);
        Field f = date_field(16, 6, c.default_date, 2);
        draw_mask(console, f);
        std::string buffer;
        std::optional<FieldResult> result;
        try {
            // The script either completes the field or runs out; in the second case the result
            // stays empty and the checks below look at the half-typed field.
            result = enter_field(console, ml, f, buffer, true);
        } catch (const ScriptEnded&) {
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(buffer, c.buffer);
        EXPECT_EQ(shaded_cells(console, 16, 6, 13), c.screen);
        // Separators and typed characters bright, shade brown.
        for (int col = 6; col <= 13; ++col) {
            const Cell& cell = console.screen.cells[15][col - 1];
            // Separators belong to the mask and are bright before the typing reaches them, so
            // brown is expected of the shade alone.
            EXPECT_EQ(attr_foreground(cell.attr), cell.ch == shade_char ? 6 : 15) << col;
        }
        // A completed field leaves the cursor hidden. While typing goes on it is visible and
        // stands on the next free cell.
        if (c.result) {
            EXPECT_FALSE(console.screen.cursor_visible);
        } else {
            EXPECT_TRUE(console.screen.cursor_visible);
            EXPECT_EQ(console.cursor_row(), 16);
            EXPECT_EQ(console.cursor_column(), c.cursor_column);
        }
        EXPECT_EQ(screen_row_text(console.screen, 18).substr(1, 16) == "* INVALID DATE *",
                  c.date_message);
        EXPECT_EQ(ml.shown, c.date_message);
        // Normally one beep goes with a message that is still up. The 30th of April case gives its
        // own number: its refused 1 beeped, but the 0 typed next cleared the message before the
        // end.
        EXPECT_EQ(console.beeps(), c.beeps >= 0 ? c.beeps : c.date_message ? 1 : 0);
    }
}

// After the second digit the separator follows by itself, so the cursor goes from 7 to 9 and later
// from 10 to 12. Each round queues one blank and resumes with the same buffer.
TEST_F(FieldTest, BlanksFillTheDefaultDateDigitByDigit) {
    Field f = date_field(16, 6, "03-15-86", 2);
    draw_mask(con, f);
    const char* after[] = {"0#-##-##", "03-##-##", "03-1#-##", "03-15-##", "03-15-8#",
                           "03-15-86"};
    // Five entries for six keys: the last blank completes the field and no cursor position is
    // checked.
    const int cursor[] = {7, 9, 10, 12, 13};
    std::string buffer;
    for (int i = 0; i < 6; ++i) {
        type(" ");
        std::optional<FieldResult> result = enter(f, buffer);
        EXPECT_EQ(cells(16, 6, 13), after[i]) << i;
        if (i < 5) {
            EXPECT_FALSE(result) << i;
            EXPECT_EQ(cursor_column(), cursor[i]) << i;
        } else {
            EXPECT_EQ(result, FieldResult::completed);
        }
    }
    EXPECT_EQ(buffer, "03-15-86");
    EXPECT_EQ(con.beeps(), 0);
}

// Backspace takes the separator out of the value together with the digit before it, but the screen
// keeps the separator, as it is part of the mask. From "12-" the value becomes "1" and the cells
// "1#-".
TEST_F(FieldTest, BackspaceRightAfterTheSeparatorKeepsItDrawn) {
    Field f = date_field(16, 6, "03-15-86", 2);
    draw_mask(con, f);
    type("12\b");
    std::string buffer;
    EXPECT_FALSE(enter(f, buffer));
    EXPECT_EQ(buffer, "1");
    EXPECT_EQ(cursor_column(), 7);
    EXPECT_EQ(cells(16, 6, 8), "1#-");
    EXPECT_EQ(colours(16, 6, 8), "F6F");
    // Typing on puts the separator back into the value.
    type("231");
    EXPECT_FALSE(enter(f, buffer));
    EXPECT_EQ(buffer, "12-31-");
}

// Without a field before it there is nothing to go back to, so both keys just beep and show no
// message. As a later field the same key reports back, which a form uses to step to the field
// before.
TEST_F(FieldTest, BackspaceInTheFirstEmptyFieldOnlyBeeps) {
    Field f = date_field(16, 6, "03-15-86", 2);
    keys({"\b", "\b"});
    std::string buffer;
    EXPECT_FALSE(enter(f, buffer, true));
    EXPECT_EQ(con.beeps(), 2);
    EXPECT_TRUE(message_row_blank());
    keys({"\b"});
    EXPECT_EQ(enter(f, buffer, false), FieldResult::back);
}

// ---- Entry mode: numbers, flags, codes, text ----

TEST_F(FieldTest, DecimalBackspaceAfterThePointTakesTheDigitWithIt) {
    Field f = decimal_field(16, 48, 3, 2, 42);
    draw_mask(con, f);
    // The third digit adds the point by itself, so three keys store four characters and put the
    // cursor on column 52.
    type("123");
    std::string buffer;
    EXPECT_FALSE(enter(f, buffer));
    EXPECT_EQ(buffer, "123.");
    EXPECT_EQ(cursor_column(), 52);
    type("\b");
    // Point and digit go together: "123." becomes "12". Removing the point alone would leave three
    // digits without it.
    EXPECT_FALSE(enter(f, buffer));
    EXPECT_EQ(buffer, "12");
    EXPECT_EQ(cursor_column(), 50);
    EXPECT_EQ(cells(16, 48, 53), "12#.##");
    EXPECT_EQ(colours(16, 48, 53), "FF6F66");
    // The blank counts as a zero, which makes "120" and brings the point back before 45 follows.
    type(" 45");
    EXPECT_EQ(enter(f, buffer), FieldResult::completed);
    EXPECT_EQ(buffer, "120.45");
    EXPECT_EQ(cells(16, 48, 53), "120.45");
    EXPECT_FALSE(cursor_visible());
}

TEST_F(FieldTest, KeyTable) {
    // Which keys each kind takes in entry mode, and what a key becomes.
    struct Case {
        Field field;
        std::string key;
        // What the buffer holds afterwards, which may differ from the key: a blank in a digit
        // field is stored as 0. A blank that is stored as such, as in a code field, is " " and not
        // empty.
        std::string stored;   // empty: refused
        const char* message;  // of a refusal
    } cases[] = {
        {flag_field(16, 36, 32), "Y", "Y", ""},
        {flag_field(16, 36, 32), "n", "n", ""},
        {flag_field(16, 36, 32), " ", "", "* Y OR N *"},
        {flag_field(16, 36, 32), "x", "", "* Y OR N *"},
        {code_field(16, 58, 55), "a", "a", ""},
        {code_field(16, 58, 55), "F", "F", ""},
        {code_field(16, 58, 55), " ", " ", ""},
        {code_field(16, 58, 55), "G", "", "* A - F *"},
        {code_field(16, 58, 55), "g", "", "* A - F *"},
        {digits_field(16, 23, 4, 14), " ", "0", ""},
        {digits_field(16, 23, 4, 14), "7", "7", ""},
        {digits_field(16, 23, 4, 14), "-", "", "* INVALID CHARACTER *"},
        {decimal_field(16, 16, 6, 1, 14), " ", "0", ""},
        {decimal_field(16, 16, 6, 1, 14), ".", "", "* INVALID CHARACTER *"},
        {text_field(16, 63, 18, 60), " ", " ", ""},
        {text_field(16, 63, 18, 60), "z", "z", ""},
        {text_field(16, 63, 18, 60), "~", "", "* INVALID CHARACTER *"},
        {text_field(16, 63, 18, 60), "{", "", "* INVALID CHARACTER *"},
        {text_field(16, 63, 18, 60), "\t", "", "* INVALID CHARACTER *"},
        {text_field(16, 63, 18, 60), keys::f1, "", "* INVALID CHARACTER *"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " key " + std::to_string(c.key[0]));
        ScriptedTerminal t;
        Console console{t};
        MessageLine ml;
        t.add_keys({c.key});
        std::string buffer;
        try {
            // One key completes a flag or a code but not a number or a text, so the field may
            // return or run out of keys. Neither outcome matters here, just what was stored.
            enter_field(console, ml, c.field, buffer, true);
        } catch (const ScriptEnded&) {
        }
        EXPECT_EQ(buffer, c.stored);
        std::string row18 = screen_row_text(console.screen, 18);
        if (c.stored.empty()) {
            // The message column is 1-based and the text is indexed from 0, hence the - 1.
            EXPECT_EQ(row18.substr(c.field.message_column - 1, std::string(c.message).size()),
                      c.message);
            EXPECT_EQ(console.beeps(), 1);
        } else {
            EXPECT_EQ(row18, std::string(80, ' '));
            // The cell shows the stored character and not the key, so a blank typed into a number
            // appears as 0.
            EXPECT_EQ(console.screen.cells[15][c.field.column - 1].ch,
                      static_cast<unsigned char>(c.stored[0]));
        }
    }
}

// F1 arrives as character 0 with a scan code. Were its second half taken as a key of its own, it
// would be refused too and sound a second beep.
TEST_F(FieldTest, FunctionKeyInADigitFieldGivesOneMessage) {
    Field f = digits_field(16, 23, 4, 14);
    draw_mask(con, f);
    keys({keys::f1});
    std::string buffer;
    EXPECT_FALSE(enter(f, buffer));
    EXPECT_EQ(con.beeps(), 1);
    EXPECT_TRUE(message_shown("* INVALID CHARACTER *", 14));
    EXPECT_EQ(buffer, "");
    EXPECT_EQ(cells(16, 23, 26), "####");
    // The scan character is not read as a second key.
    type("0012");
    // The odd key left nothing behind: four digits still fill the field, and the beep count stays
    // at one.
    EXPECT_EQ(enter(f, buffer), FieldResult::completed);
    EXPECT_EQ(buffer, "0012");
    EXPECT_EQ(con.beeps(), 1);
}

TEST_F(FieldTest, AMessageVanishesAtTheNextKeyWhateverItIs) {
    // One key of each sort: taken, refused, going back, cancelling, and a lone character 0.
    const std::vector<std::string> next_keys = {"5", "x", "\b", "\x1b", std::string(1, '\0')};
    for (const std::string& next : next_keys) {
        SCOPED_TRACE(static_cast<int>(next[0]));
        ScriptedTerminal t;
        Console console{t};
        MessageLine ml;
        Field f = digits_field(16, 23, 4, 14);
        t.add_keys({"a"});
        std::string buffer;
        try {
            // first is false so that Backspace in the empty field leaves it, which shows that a
            // key ending the field clears the message as well.
            enter_field(console, ml, f, buffer, false);
        } catch (const ScriptEnded&) {
        }
        ASSERT_TRUE(ml.shown);
        t.add_keys({next});
        try {
            enter_field(console, ml, f, buffer, false);
        } catch (const ScriptEnded&) {
        }
        std::string row18 = screen_row_text(console.screen, 18);
        // The 21 characters of the message begin at column 14, index 13. For "x" and character 0
        // it is a new message put up after the old one was cleared.
        std::string expected(80, ' ');
        // A refused key puts its own message up again.
        if (next == "x" || next[0] == '\0') expected.replace(13, 21, "* INVALID CHARACTER *");
        EXPECT_EQ(row18, expected);
    }
}

// Both fields work through the same message line, so the second one finds the shown flag set and
// clears the row at its first key.
TEST_F(FieldTest, AMessageFromOneFieldIsClearedByTheNextFieldsFirstKey) {
    Field odometer = decimal_field(16, 16, 6, 1, 14);
    Field fill = flag_field(16, 36, 32);
    type("x");
    std::string a, b;
    EXPECT_FALSE(enter(odometer, a));
    EXPECT_TRUE(message_shown("* INVALID CHARACTER *", 14));
    type("y");
    EXPECT_EQ(enter(fill, b), FieldResult::completed);
    EXPECT_TRUE(message_row_blank());
}

TEST_F(FieldTest, TextFieldBeepsAtItsEighteenthCharacterAndDropsTheNineteenth) {
    Field f = text_field(16, 63, 18, 60);
    draw_mask(con, f);
    // 17 characters fill columns 63 to 79; the cursor waits on the last cell, column 80, and
    // nothing has sounded yet.
    type("ABCDEFGHIJKLMNOPQ");
    std::string buffer;
    EXPECT_FALSE(enter(f, buffer));
    EXPECT_EQ(con.beeps(), 0);
    EXPECT_TRUE(cursor_visible());
    EXPECT_EQ(cursor_column(), 80);
    type("R");
    // The 18th character beeps and hides the cursor, as no free cell is left for it, but the field
    // does not complete: it waits for Enter.
    EXPECT_FALSE(enter(f, buffer));
    EXPECT_EQ(con.beeps(), 1);
    EXPECT_FALSE(cursor_visible());
    EXPECT_EQ(buffer, "ABCDEFGHIJKLMNOPQR");
    type("S");
    // The 19th is dropped with a beep of its own and no message, since the character itself is a
    // valid one.
    EXPECT_FALSE(enter(f, buffer));
    EXPECT_EQ(con.beeps(), 2);
    EXPECT_TRUE(message_row_blank());
    EXPECT_FALSE(cursor_visible());
    EXPECT_EQ(buffer, "ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(cells(16, 63, 80), "ABCDEFGHIJKLMNOPQR");
    // Backspace from full shows the cursor again on the freed cell.
    type("\b");
    EXPECT_FALSE(enter(f, buffer));
    EXPECT_TRUE(cursor_visible());
    EXPECT_EQ(cursor_column(), 80);
    EXPECT_EQ(cells(16, 80, 80), "#");
    type("\r");
    EXPECT_EQ(enter(f, buffer), FieldResult::written);
    EXPECT_EQ(buffer, "ABCDEFGHIJKLMNOPQ");
    EXPECT_FALSE(cursor_visible());
}

// A text field lets Enter through with nothing typed, so an empty comment can be written.
TEST_F(FieldTest, EnterInAnEmptyTextFieldWrites) {
    Field f = text_field(16, 63, 18, 60);
    type("\r");
    std::string buffer;
    EXPECT_EQ(enter(f, buffer), FieldResult::written);
    EXPECT_EQ(buffer, "");
}

// Esc ends the field with two digits typed; unlike Enter it does not depend on how full the field
// is.
TEST_F(FieldTest, EscAbandonsAndHidesTheCursor) {
    Field f = decimal_field(16, 16, 6, 1, 14);
    type("12\x1b");
    std::string buffer;
    EXPECT_EQ(enter(f, buffer), FieldResult::cancelled);
    EXPECT_FALSE(cursor_visible());
}

// ---- Entry mode: forms ----

TEST_F(FieldTest, BackspaceFromAnEmptyFieldGoesBackIntoThePreviousOne) {
    auto form = fuel_form("01-01-86");
    for (const Field& f : form) draw_mask(con, f);
    type("011586");
    keys({"\b"});
    std::vector<std::string> values;
    EXPECT_FALSE(until_script_ends([&] { return run_entry_form(con, line, form, values); }));
    EXPECT_EQ(values[0], "01-15-8");
    EXPECT_EQ(cursor_column(), 13);
    EXPECT_TRUE(cursor_visible());
    EXPECT_EQ(cells(16, 6, 13), "01-15-8#");
    EXPECT_EQ(colours(16, 13, 13), "6");
    EXPECT_EQ(con.beeps(), 0);
}

TEST_F(FieldTest, AFuelFillUpTypedThroughWithBackspacesOnTheWay) {
    auto form = fuel_form("01-01-86");
    for (const Field& f : form) draw_mask(con, f);
    // The year is retyped after going back from the odometer, and the fill flag after
    // going back from the cost.
    type("011586");
    keys({"\b"});
    // The 7 replaces the year digit just removed and completes the date again; the other seven
    // digits are the odometer, "012345.6".
    type("70123456");
    type("0105y");
    keys({"\b"});
    // Backspace in the empty cost has gone back to the flag and removed its y. The n completes it
    // anew, 01234 becomes "012.34", b is the paid code and the rest is the comment, written by
    // Enter.
    type("n01234bFULL TANK\r");
    std::vector<std::string> values;
    auto result = until_script_ends([&] { return run_entry_form(con, line, form, values); });
    EXPECT_EQ(result, FieldResult::written);
    const std::vector<std::string> expected = {"01-15-87", "012345.6", "010.5", "n",
                                               "012.34",   "b",        "FULL TANK"};
    EXPECT_EQ(values, expected);
    const std::vector<std::string> shown = {"01-15-87", "012345.6", "010.5", "n",
                                            "012.34",   "b",        "FULL TANK#########"};
    EXPECT_EQ(fuel_row_fields(), shown);
    EXPECT_EQ(colours(16, 6, 13), std::string(8, 'F'));
    EXPECT_EQ(con.beeps(), 0);
    EXPECT_FALSE(cursor_visible());
}

TEST_F(FieldTest, ARefusedFinishedValueRedrawsTheMaskAndStartsTheFieldAgain) {
    auto form = fuel_form("01-01-86");
    form[1].check = [](const std::string& odometer) -> std::optional<Refusal> {
        // Both sides have the same number of digits with leading zeros, so comparing the strings
        // compares the numbers. The limit itself is refused: the typed "0010000" becomes
        // "001000.0".
        if (odometer <= "001000.0") return Refusal{"* PLEASE ENTER ODOMETER AGAIN *", 9};
        return std::nullopt;
    };
    for (const Field& f : form) draw_mask(con, f);
    type("0115860010000");
    std::vector<std::string> values;
    EXPECT_FALSE(until_script_ends([&] { return run_entry_form(con, line, form, values); }));
    EXPECT_EQ(con.beeps(), 1);
    EXPECT_TRUE(message_shown("* PLEASE ENTER ODOMETER AGAIN *", 9));
    // The refusal empties the value and draws the mask again, so the cursor waits at the start of
    // the odometer while the message stays up.
    EXPECT_EQ(cells(16, 16, 23), "######.#");
    EXPECT_EQ(colours(16, 16, 23), "666666F6");
    EXPECT_EQ(values[1], "");
    EXPECT_EQ(cursor_column(), 16);
    EXPECT_TRUE(cursor_visible());
}

TEST_F(FieldTest, AHookThatDrawsElsewhereDoesNotDisturbTheField) {
    // The paid-code list of the fuel log, drawn when the paid field is entered.
    auto form = fuel_form("01-01-86");
    // Moves the console's cursor to row 21 and hides it on purpose. The field has to place and
    // show the cursor again after calling the hook, or the next key would be typed in the wrong
    // place.
    form[5].on_position = [&](int) {
        con.write_at(21, 41, 11, "A = CASH");
        con.show_cursor(false);
    };
    // These keys finish the first five fields, so the script ends with the paid field waiting and
    // its hook already called.
    type("011586" "0123456" "0105" "y" "01234");
    std::vector<std::string> values;
    EXPECT_FALSE(until_script_ends([&] { return run_entry_form(con, line, form, values); }));
    EXPECT_EQ(cells(21, 41, 48), "A = CASH");
    EXPECT_EQ(con.cursor_row(), 16);
    EXPECT_EQ(cursor_column(), 58);
    EXPECT_TRUE(cursor_visible());
    type("c");
    // Continues inside the same field with the form's own buffer, to see that the typed code lands
    // in column 58 and not beside the list.
    EXPECT_EQ(until_script_ends([&] { return enter_field(con, line, form[5], values[5], false); }),
              FieldResult::completed);
    EXPECT_EQ(cells(16, 58, 58), "c");
    EXPECT_EQ(fg_colour(16, 58), 15);
}

TEST_F(FieldTest, HooksSeeBackCompletedAndCancelled) {
    auto form = fuel_form("01-01-86");
    std::vector<std::string> events;
    for (int i : {4, 5, 6}) {
        form[i].on_enter = [&events, i] { events.push_back("enter " + std::to_string(i)); };
        // The list of events is shared by reference, but the index is copied, because the hooks
        // run after the loop variable is gone.
        form[i].on_leave = [&events, i](FieldResult r) {
            events.push_back("leave " + std::to_string(i) +
                             (r == FieldResult::completed   ? " completed"
                              : r == FieldResult::back      ? " back"
                              : r == FieldResult::cancelled ? " cancelled"
                                                            : " other"));
        };
    }
    type("011586" "0123456" "0105" "y" "01234");
    // Backspace leaves the empty paid field for the cost and removes its last digit, which the 4
    // restores. The a completes paid, Backspace in the empty comments returns to it, b replaces
    // the a, and Esc cancels in the comments.
    keys({"\b", "4", "a", "\b", "b", "\x1b"});
    std::vector<std::string> values;
    EXPECT_EQ(until_script_ends([&] { return run_entry_form(con, line, form, values); }),
              FieldResult::cancelled);
    const std::vector<std::string> expected = {
        "enter 4", "leave 4 completed", "enter 5", "leave 5 back",      "enter 4",
        "leave 4 completed", "enter 5", "leave 5 completed", "enter 6", "leave 6 back",
        "enter 5", "leave 5 completed", "enter 6", "leave 6 cancelled"};
    EXPECT_EQ(events, expected);
    // Cancelling does not empty the values, so the owner of the form has to go by the result.
    EXPECT_EQ(values[4], "012.34");
    EXPECT_EQ(values[5], "b");
    EXPECT_FALSE(cursor_visible());
}

// ---- Change mode ----

struct ChangeTest : FieldTest {
    // Without a default date a blank typed into the date counts as a zero.
    std::vector<Field> form = fuel_form("");
    std::vector<std::string> old_values = {"01-15-86", "012345.6", "010.5", "Y",
                                           "012.34",   "A",        "OLD COMMENT"};
    // One entry per field; an empty one means that the old value stays. The tests merge both lists
    // with kept_or_committed.
    std::vector<std::string> committed;

    void SetUp() override {
        // Comes first because it clears the screen, which would wipe the old values drawn below.
        FieldTest::SetUp();
        for (size_t i = 0; i < form.size(); ++i)
            con.write_at(16, form[i].column, 15, old_values[i]);
    }
    // start is the index of the field where the edit begins; an empty check accepts the finished
    // form as it is.
    std::optional<FieldResult> run_form(int start = 0, const ChangeCheck& check = {}) {
        return until_script_ends(
            [&] { return run_change_form(con, line, form, committed, start, check); });
    }
};

TEST_F(ChangeTest, EndOnEveryFieldKeepsEveryOldValue) {
    // Six Ends lead from the first field to the seventh, where Enter finishes the edit.
    keys({keys::end, keys::end, keys::end, keys::end, keys::end, keys::end, keys::enter});
    std::string before = cells(16, 1, 80);
    EXPECT_EQ(run_form(), FieldResult::finished);
    EXPECT_EQ(committed, std::vector<std::string>(7));
    EXPECT_EQ(kept_or_committed(old_values, committed), old_values);
    // Walking through the fields may not redraw anything: the old values are shaded away by typing
    // alone.
    EXPECT_EQ(cells(16, 1, 80), before);
    EXPECT_EQ(con.beeps(), 0);
    EXPECT_FALSE(cursor_visible());
}

TEST_F(ChangeTest, EndInTheLastFieldAndHomeInTheFirstBeep) {
    // Home has no field before the date and beeps. Six Ends then reach the comments, and the
    // seventh beeps there, which makes two.
    keys({keys::home, keys::end, keys::end, keys::end, keys::end, keys::end, keys::end,
          keys::end});
    EXPECT_FALSE(run_form());
    EXPECT_EQ(con.beeps(), 2);
    EXPECT_EQ(con.cursor_row(), 16);
    EXPECT_EQ(cursor_column(), 63);
    EXPECT_TRUE(cursor_visible());
}

// From the date to the odometer to the gallons and back one, so the cursor stands on column 16.
TEST_F(ChangeTest, HomeAndEndWalkTheFields) {
    keys({keys::end, keys::end, keys::home});
    EXPECT_FALSE(run_form());
    EXPECT_EQ(cursor_column(), 16);
}

TEST_F(ChangeTest, ThreeDateDigitsThenEndKeepTheOldDate) {
    // Three digits and the automatic separator make "12-1", which is no whole date. End leaves the
    // field all the same and nothing is committed.
    keys({"1", "2", "1", keys::end, keys::enter});
    EXPECT_EQ(run_form(), FieldResult::finished);
    EXPECT_EQ(committed[0], "");
    EXPECT_EQ(kept_or_committed(old_values, committed)[0], "01-15-86");
    // The old value was shaded away by the first digit.
    EXPECT_EQ(cells(16, 6, 13), "12-1#-##");
    EXPECT_EQ(colours(16, 6, 13), "FFFF6F66");
}

TEST_F(ChangeTest, AFieldTypedInFullReplacesTheOldValue) {
    // End skips the date. The blank becomes the leading zero, and the last digit completes the
    // odometer and moves on, so Enter is pressed in the gallons.
    keys({keys::end, " ", "1", "2", "3", "4", "5", "6", keys::enter});
    EXPECT_EQ(run_form(), FieldResult::finished);
    auto values = kept_or_committed(old_values, committed);
    EXPECT_EQ(values[1], "012345.6");
    EXPECT_EQ(committed[1], "012345.6");
    EXPECT_EQ(values[2], "010.5");
    EXPECT_EQ(committed[2], "");
}

TEST_F(ChangeTest, RetypingAFieldPartlyThrowsAwayItsEarlierNewValue) {
    // The gallons are typed in full, then Home comes back and one digit is typed.
    keys({keys::end, keys::end, "0", "2", "2", "5", keys::home, "1", keys::enter});
    EXPECT_EQ(run_form(), FieldResult::finished);
    EXPECT_EQ(committed[2], "");
    EXPECT_EQ(kept_or_committed(old_values, committed)[2], "010.5");
}

// A text has no fixed length that would show it is finished, so a change mode rule applies: from
// two characters on the new comment counts, and with one the old one is kept.
TEST_F(ChangeTest, CommentsTable) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::string committed;
        std::string screen;
    } cases[] = {
        {"one character keeps the old comment", {"X"}, "", "X#################"},
        {"edited down to one keeps the old comment", {"X", "Y", "\b"}, "",
         "X#################"},
        {"two characters replace it", {"X", "Y"}, "XY", "XY################"},
        {"a refused key keeps what is typed", {"X", "Y", "~"}, "XY", "XY################"},
        {"eighteen characters", {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",
                                 "M", "N", "O", "P", "Q", "R", "S"},
         "ABCDEFGHIJKLMNOPQR", "ABCDEFGHIJKLMNOPQR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTerminal t;
        Console console{t};
        MessageLine ml;
        console.write_at(16, 63, 15, "OLD COMMENT");
        t.add_keys(c.keys);
        t.add_keys({keys::enter});
        // A value no case expects: typing has to replace or empty it, so a leftover would fail the
        // comparison.
        std::string committed = "stale";
        Field f = text_field(16, 63, 18, 60);
        // The comment is passed as the last field, and the Enter added to each case ends the edit
        // from there.
        EXPECT_EQ(change_field(console, ml, f, committed, false, true), FieldResult::finished);
        EXPECT_EQ(committed, c.committed);
        EXPECT_EQ(shaded_cells(console, 16, 63, 80), c.screen);
    }
}

TEST_F(ChangeTest, TheCommentBeepsWhenFullAndRefusesMoreWithoutAMessage) {
    std::string committed;
    Field f = text_field(16, 63, 18, 60);
    type("ABCDEFGHIJKLMNOPQR");
    EXPECT_FALSE(change(f, committed, false, true));
    EXPECT_EQ(con.beeps(), 1);
    EXPECT_FALSE(cursor_visible());
    // The value is committed as soon as it is typed, without waiting for Enter, as the script
    // ended before one came.
    EXPECT_EQ(committed, "ABCDEFGHIJKLMNOPQR");

    // Within one visit of the field: the 19th key only beeps.
    con.write_at(16, 63, 15, "OLD COMMENT");
    // A new visit starts over at the first character although a full value is committed. It beeps
    // at the 18th and again at the dropped 19th, which together with the beep from before makes
    // three.
    type("ABCDEFGHIJKLMNOPQRS");
    EXPECT_FALSE(change(f, committed, false, true));
    EXPECT_EQ(con.beeps(), 3);
    EXPECT_TRUE(message_row_blank());
    EXPECT_EQ(committed, "ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(cells(16, 63, 80), "ABCDEFGHIJKLMNOPQR");
}

// Change mode treats a refused date differently from entry mode: instead of taking back the wrong
// digit it drops what was typed and starts again at column 6, with nothing committed.
TEST_F(ChangeTest, ADateRefusedWhileRetypedStartsTheFieldAgain) {
    keys({"1", "3"});
    std::string committed = "01-15-86";
    Field f = form[0];
    EXPECT_FALSE(change(f, committed, true, false));
    EXPECT_EQ(committed, "");
    EXPECT_TRUE(message_shown("* INVALID DATE *", 2));
    EXPECT_EQ(con.beeps(), 1);
    EXPECT_EQ(cursor_column(), 6);
    // What was typed stays until the next first character shades the field again.
    EXPECT_EQ(cells(16, 6, 13), "13-##-##");
    // The first digit of the new attempt shades the whole field, which removes the 13, and clears
    // the message like other keys do.
    keys({"0"});
    EXPECT_FALSE(change(f, committed, true, false));
    EXPECT_EQ(cells(16, 6, 13), "0#-##-##");
    EXPECT_TRUE(message_row_blank());
}

TEST_F(ChangeTest, BlanksInAChangedDateAreZeros) {
    keys({"1", "2", " ", " ", keys::enter});
    EXPECT_EQ(run_form(), FieldResult::finished);
    // "12-00" is no date; the change restarts the field at the second blank.
    EXPECT_EQ(committed[0], "");
    EXPECT_EQ(con.beeps(), 1);

    // Emptied so that the second run starts with nothing committed. Here the blanks fall on the
    // year, giving "12-01-00", which is a date and completes the field.
    committed.clear();
    keys({"1", "2", "0", "1", " ", " ", keys::enter});
    EXPECT_EQ(run_form(), FieldResult::finished);
    EXPECT_EQ(committed[0], "12-01-00");
}

TEST_F(ChangeTest, BackspaceInAFlagOrCodeFieldIsARefusedKey) {
    // Three Ends lead to the fill flag. Backspace gets the flag's own message there, unlike in a
    // date or number, where an empty field just beeps.
    keys({keys::end, keys::end, keys::end, "\b"});
    EXPECT_FALSE(run_form());
    EXPECT_TRUE(message_shown("* Y OR N *", 32));
    EXPECT_EQ(con.beeps(), 1);
}

// Home and End are the extended keys with a meaning in change mode; F1 is answered with the
// message of the field it was pressed in.
TEST_F(ChangeTest, OtherFunctionKeysAreRefusedWithTheMessage) {
    keys({keys::f1});
    EXPECT_FALSE(run_form());
    EXPECT_TRUE(message_shown("* INVALID DATE *", 2));
    EXPECT_EQ(con.beeps(), 1);
}

TEST_F(FieldTest, ChangeModeBackspaceTable) {
    // The first key shades the old value away; Backspace then takes back what was typed
    // (an automatic separator with the character before it) and shades its cell, except in
    // a plain flag or code field, where it is a refused key.
    Field cost = decimal_field(16, 50, 5, 2, 47);
    cost.drawn_cell = 3;
    struct Case {
        const char* name;
        Field field;
        std::string old_value;
        std::string keys;
        std::string screen;  // the field's cells afterwards
        int cursor;
        const char* message;  // nullptr: none
    } cases[] = {
        {"date after its separator", date_field(16, 6, "", 2), "01-15-86", "12\b", "1#-##-##", 7,
         nullptr},
        {"date after its second separator", date_field(16, 6, "", 2), "01-15-86", "1231\b",
         "12-3#-##", 10, nullptr},
        {"decimal after its point", decimal_field(16, 48, 3, 2, 42), "012.34", "123\b", "12#.##",
         50, nullptr},
        {"digits", digits_field(16, 17, 6, 14), "045000", "12\b", "1#####", 18, nullptr},
        {"cost over its drawn comma", cost, "00,125.00", "12\b", "1#,###.##", 51, nullptr},
        {"text", text_field(16, 63, 18, 60), "OLD COMMENT", "AB\b",
         "A" + std::string(17, '#'), 64, nullptr},
        {"flag", flag_field(16, 36, 32), "Y", "\b", "Y", 36, "* Y OR N *"},
        {"code", code_field(16, 58, 55), "A", "\b", "A", 58, "* A - F *"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTerminal t;
        Console console{t};
        console.clear_screen();
        MessageLine ml;
        console.write_at(16, c.field.column, 15, c.old_value);
        t.type(c.keys);
        std::string committed;
        try {
            change_field(console, ml, c.field, committed, false, false);
        } catch (const ScriptEnded&) {
        }
        // The expected picture decides how many cells are compared, so the cost is read with its
        // comma cell.
        const int last = c.field.column + static_cast<int>(c.screen.size()) - 1;
        EXPECT_EQ(shaded_cells(console, 16, c.field.column, last), c.screen);
        EXPECT_EQ(console.cursor_row(), 16);
        EXPECT_EQ(console.cursor_column(), c.cursor);
        EXPECT_TRUE(console.screen.cursor_visible);
        std::string row18 = screen_row_text(console.screen, 18);
        if (c.message) {
            // The flag and the code are the cases with a message: Backspace is refused there and
            // the old value stays on the screen.
            EXPECT_EQ(row18.substr(c.field.message_column - 1, std::string(c.message).size()), c.message);
            EXPECT_EQ(console.beeps(), 1);
        } else {
            EXPECT_EQ(row18, std::string(80, ' '));
            EXPECT_EQ(console.beeps(), 0);
        }
    }
}

TEST_F(ChangeTest, BackspaceInAnEmptyChangedFieldBeeps) {
    keys({"\b"});
    EXPECT_FALSE(run_form());
    EXPECT_EQ(con.beeps(), 1);
    EXPECT_TRUE(message_row_blank());
    // No character has been typed yet, so the old date has not been shaded away and is still
    // shown.
    EXPECT_EQ(cells(16, 6, 13), "01-15-86");
}

// A single valid key finishes a flag: the value is committed and the field returns with the cursor
// hidden, ready for the next field to show it.
TEST_F(ChangeTest, ACompletedFieldMovesOnAndHidesTheCursorOnTheWay) {
    Field f = form[3];
    keys({"n"});
    std::string committed;
    EXPECT_EQ(change(f, committed), FieldResult::completed);
    EXPECT_EQ(committed, "n");
    EXPECT_FALSE(cursor_visible());
    EXPECT_EQ(cells(16, 36, 36), "n");
}

TEST_F(ChangeTest, ARefusedFinishedValueResumesAtItsField) {
    auto check = [&](const std::vector<std::string>& c) -> std::optional<FormRefusal> {
        auto values = kept_or_committed(old_values, c);
        // Names the field to return to by its index, 2 for the gallons. The check sees old and new
        // values merged, so it judges the form as it would be saved.
        if (values[2] == "000.0") return FormRefusal{2, "* PLEASE ENTER GALLONS AGAIN *", 14};
        return std::nullopt;
    };
    // End skips the date, seven digits give "123456.7", four zeros give "000.0" and Enter in the
    // fill field runs the check. Its refusal moves the cursor back to the gallons on column 27.
    keys({keys::end, "1", "2", "3", "4", "5", "6", "7", "0", "0", "0", "0", keys::enter});
    EXPECT_FALSE(run_form(0, check));
    EXPECT_TRUE(message_shown("* PLEASE ENTER GALLONS AGAIN *", 14));
    EXPECT_EQ(cursor_column(), 27);
    EXPECT_TRUE(cursor_visible());
    EXPECT_EQ(committed[1], "123456.7");
    // A good value then ends the edit; the odometer typed before stays committed.
    keys({"0", "1", "0", "0", keys::enter});
    // Starts at the refused field with the same committed list, which is how the odometer typed in
    // the first run survives.
    EXPECT_EQ(run_form(2, check), FieldResult::finished);
    EXPECT_EQ(committed[1], "123456.7");
    EXPECT_EQ(committed[2], "010.0");
}

// Two digits have already shaded the old date when Esc comes; the edit ends as cancelled without
// finishing the field.
TEST_F(ChangeTest, EscAbandonsTheEdit) {
    keys({"0", "2", keys::esc});
    EXPECT_EQ(run_form(), FieldResult::cancelled);
    EXPECT_FALSE(cursor_visible());
}

TEST_F(ChangeTest, ReportDatesKeepTheCursorAndGoRoundTheEnds) {
    Field from = date_field(4, 7, "", 32);
    // Leaves the cursor visible when the field is left, where other fields hide it.
    from.keep_cursor_on_leave = true;
    con.write_at(4, 7, 2, "01-01-86");
    keys({"1", "2", keys::enter});
    std::string committed;
    EXPECT_EQ(change(from, committed), FieldResult::finished);
    EXPECT_TRUE(cursor_visible());
    EXPECT_EQ(committed, "");
    // The field is passed as neither first nor last, so Home reports previous without a beep, and
    // the caller can decide where that leads.
    keys({keys::home});
    EXPECT_EQ(change(from, committed), FieldResult::previous);
    EXPECT_EQ(con.beeps(), 0);
}

TEST_F(ChangeTest, SelectionSlotTakesOnlyItsGroup) {
    Field slot = code_field(7, 14, 29);
    // The list has capitals and the blank, so a small a is refused although the standard code
    // field takes it.
    slot.positions = {{" ABCDEF", "* INVALID CHARACTER *", 29, ""}};
    con.write_at(7, 14, 2, "A");
    keys({"a"});
    std::string committed;
    EXPECT_FALSE(change(slot, committed));
    EXPECT_TRUE(message_shown("* INVALID CHARACTER *", 29));
    keys({"C"});
    // The refusal left nothing typed, so the next valid key completes the slot and is drawn bright
    // over the old letter.
    EXPECT_EQ(change(slot, committed), FieldResult::completed);
    EXPECT_EQ(committed, "C");
    EXPECT_EQ(cells(7, 14, 14), "C");
    EXPECT_EQ(colours(7, 14, 14), "F");
    EXPECT_FALSE(cursor_visible());
}

// ---- Maintenance options ----

struct MaintenanceTest : FieldTest {
    std::vector<Field> form = maintenance_form("03-15-86");
    // Filled by the codes' hook with the position reported at each call, so a test can follow the
    // changes of legend.
    std::vector<int> positions;
    std::vector<std::string> values;

    void SetUp() override {
        FieldTest::SetUp();
        // Installed here and not in the form's function because it needs the fixture; the hook
        // stays with form[5] and with copies made of it.
        form[5].on_position = [this](int p) { positions.push_back(p); };
        for (const Field& f : form) draw_mask(con, f);
    }
    std::optional<FieldResult> run_form() {
        return until_script_ends([&] { return run_entry_form(con, line, form, values); });
    }
};

TEST_F(MaintenanceTest, DescriptionCompletesAtItsTwentyFourthCharacterAndMovesOn) {
    // The text has exactly 24 characters, so its last one completes the field and the cursor is
    // already waiting in the cost.
    type("031586" "001234" "OIL CHANGE AND FILTER XY");
    EXPECT_FALSE(run_form());
    EXPECT_EQ(values[2], "OIL CHANGE AND FILTER XY");
    EXPECT_EQ(con.beeps(), 0);
    EXPECT_EQ(cursor_column(), 50);
    EXPECT_TRUE(cursor_visible());
}

// The refused Enter leaves the three letters and the cursor after them, on column 28, so typing
// can go on.
TEST_F(MaintenanceTest, EnterIsARefusedKeyInTheAddDescription) {
    type("031586" "001234" "OIL");
    keys({"\r"});
    EXPECT_FALSE(run_form());
    EXPECT_TRUE(message_shown("* INVALID CHARACTER *", 25));
    EXPECT_EQ(con.beeps(), 1);
    EXPECT_EQ(values[2], "OIL");
    EXPECT_EQ(cursor_column(), 28);
}

// Tab finishes a field with a value of its own, but draws nothing: the cells keep the typed
// characters and the shade even where the value now holds zeros or blanks.
TEST_F(MaintenanceTest, TabTable) {
    struct Case {
        const char* name;
        int field;
        std::string typed;       // into that field before the Tab
        std::string value;       // what the field then holds
        int first, last;         // screen columns of the field
        std::string screen;      // unchanged by the Tab
    } cases[] = {
        {"odometer", 1, "12", "000000", 17, 22, "12####"},
        {"description", 2, "AB", "AB" + std::string(22, ' '), 25, 48,
         "AB" + std::string(22, '#')},
        {"cost", 3, "1", "00000.00", 50, 58, "1#,###.##"},
        {"tax", 4, "", "000.00", 60, 65, "###.##"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTerminal t;
        Console console{t};
        MessageLine ml;
        auto f = maintenance_form("03-15-86");
        for (const Field& field : f) draw_mask(console, field);
        t.type("031586");
        // Tabs through the fields between the date and the one under test. The date is typed,
        // because it does not take Tab.
        for (int i = 1; i < c.field; ++i) t.add_keys({"\t"});
        t.type(c.typed);
        t.add_keys({"\t"});
        std::vector<std::string> v;
        try {
            run_entry_form(console, ml, f, v);
        } catch (const ScriptEnded&) {
        }
        EXPECT_EQ(v[c.field], c.value);
        EXPECT_EQ(shaded_cells(console, 16, c.first, c.last), c.screen);
        // The cursor on the first cell of the following field proves that the form has moved on.
        EXPECT_EQ(console.cursor_column(), f[c.field + 1].column);
        EXPECT_EQ(console.beeps(), 0);
    }
}

TEST_F(MaintenanceTest, TabIsRefusedInTheDateAndTheCodes) {
    keys({"\t"});
    EXPECT_FALSE(run_form());
    EXPECT_TRUE(message_shown("* INVALID DATE *", 2));
    EXPECT_EQ(values[0], "");

    type("031586");
    // Four Tabs finish the odometer, description, cost and tax. The fifth is pressed in the codes,
    // which refuse it with the message of their first position.
    keys({"\t", "\t", "\t", "\t", "\t"});
    EXPECT_FALSE(run_form());
    EXPECT_TRUE(message_shown("* A - F *", 71));
    EXPECT_EQ(values[5], "");
    EXPECT_EQ(values[4], "000.00");
}

TEST_F(MaintenanceTest, TheCursorSkipsTheCostComma) {
    type("031586" "001234");
    keys({"\t"});
    type("1");
    EXPECT_FALSE(run_form());
    EXPECT_EQ(cursor_column(), 51);
    Field cost = form[3];
    // A reference into the form's values, so the steps below carry on with the digit the form has
    // stored.
    std::string& buffer = values[3];
    // Each step sends one key and resumes the field. The second digit sits on column 51, and the
    // cursor goes on to 53 past the comma; the fifth brings the point, so it goes from 55 to 57.
    struct Step {
        std::string key;
        std::string buffer;
        int cursor;
    } steps[] = {
        {"2", "12", 53},      {"\b", "1", 51},       {"2", "12", 53},
        {"3", "123", 54},     {"4", "1234", 55},     {"5", "12345.", 57},
        {"\b", "1234", 55},   {"5", "12345.", 57},   {"6", "12345.6", 58},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key + " -> " + s.buffer);
        keys({s.key});
        EXPECT_FALSE(enter(cost, buffer, false));
        EXPECT_EQ(buffer, s.buffer);
        EXPECT_EQ(cursor_column(), s.cursor);
        // Checked after each step, as both typing and Backspace pass over this cell and must leave
        // the comma bright.
        EXPECT_EQ(cells(16, 52, 52), ",");
        EXPECT_EQ(colours(16, 52, 52), "F");
    }
    EXPECT_EQ(cells(16, 50, 58), "12,345.6#");
    keys({"7"});
    EXPECT_EQ(enter(cost, buffer, false), FieldResult::completed);
    EXPECT_EQ(buffer, "12345.67");
    EXPECT_EQ(cells(16, 50, 58), "12,345.67");
}

TEST_F(MaintenanceTest, ThreeCodePositionsWithTheirOwnKeysMessagesAndLegends) {
    type("031586");
    // Four Tabs pass the fields from the odometer to the tax, so the form waits in the first code
    // position.
    keys({"\t", "\t", "\t", "\t"});
    // Enter is refused with the message of the current position until the codes are full. The last
    // step types "+", which is stored as a blank; its cursor of 0 means that no column is checked,
    // because the cursor is hidden.
    struct Step {
        std::string key;
        std::string codes;
        const char* message;  // nullptr: no message
        int cursor;
    } steps[] = {
        {"g", "", "* A - F *", 78},   {"\r", "", "* A - F *", 78},  {"a", "a", nullptr, 79},
        {"a", "a", "* G - N *", 79},  {"\r", "a", "* G - N *", 79}, {"g", "ag", nullptr, 80},
        {"x", "ag", " +  *  # ", 80}, {"\r", "ag", " +  *  # ", 80}, {"+", "ag ", nullptr, 0},
    };
    EXPECT_FALSE(run_form());
    EXPECT_EQ(positions, std::vector<int>{0});
    // The count so far, raised below for each expected refusal, so one beep too many or too few is
    // noticed at its own step.
    int beeps = con.beeps();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key + " -> " + s.codes);
        keys({s.key});
        // The field is entered anew for each key and finds its position from the length of the
        // buffer.
        EXPECT_FALSE(until_script_ends(
            [&] { return enter_field(con, line, form[5], values[5], false); }));
        EXPECT_EQ(values[5], s.codes);
        if (s.message) {
            EXPECT_TRUE(message_shown(s.message, 71));
            EXPECT_EQ(con.beeps(), ++beeps);
        } else {
            EXPECT_TRUE(message_row_blank());
            EXPECT_EQ(con.beeps(), beeps);
        }
        if (s.cursor) {
            EXPECT_EQ(cursor_column(), s.cursor);
        }
    }
    EXPECT_EQ(cells(16, 78, 80), "ag ");
    EXPECT_FALSE(cursor_visible());
    // A legend hook call after every change of position (0 again at each restart of the
    // field above).
    EXPECT_EQ(positions.back(), 3);
    // Full: other keys beep without a message, Enter writes.
    keys({"b"});
    EXPECT_FALSE(until_script_ends(
        [&] { return enter_field(con, line, form[5], values[5], false); }));
    EXPECT_EQ(con.beeps(), beeps + 1);
    EXPECT_TRUE(message_row_blank());
    keys({"\r"});
    EXPECT_EQ(until_script_ends(
                  [&] { return enter_field(con, line, form[5], values[5], false); }),
              FieldResult::written);
}

TEST_F(MaintenanceTest, AWholeRecordTyped) {
    type("031586" "045000" "BRAKES");
    // The description is shorter than 24 characters, so Tab finishes it and pads the value with 18
    // blanks; on the screen these cells stay shaded.
    keys({"\t"});
    // Seven digits make the cost "00125.00", five the tax "007.50", and three keys fill the codes.
    // These wait, so the Enter that follows writes the record.
    type("0012500" "00750" "Bh*");
    keys({"\r"});
    EXPECT_EQ(run_form(), FieldResult::written);
    const std::vector<std::string> expected = {
        "03-15-86", "045000", "BRAKES" + std::string(18, ' '), "00125.00", "007.50", "Bh*"};
    EXPECT_EQ(values, expected);
    EXPECT_EQ(cells(16, 7, 80), "03-15-86  045000  BRAKES" + std::string(18, '#') +
                                    " 00,125.00 007.50" + std::string(12, ' ') + "Bh*");
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(con.beeps(), 0);
}

TEST_F(MaintenanceTest, BackspaceWalksBackThroughTheCodesIntoTheTax) {
    type("031586");
    keys({"\t", "\t", "\t"});
    type("12345");
    type("ag#");
    // Three Backspaces empty the codes one position at a time. The fourth finds them empty, goes
    // back to the tax and takes its last digit: "123.45" becomes "123.4".
    keys({"\b", "\b", "\b", "\b"});
    EXPECT_FALSE(run_form());
    EXPECT_EQ(values[5], "");
    EXPECT_EQ(values[4], "123.4");
    EXPECT_EQ(cursor_column(), 65);
    EXPECT_TRUE(cursor_visible());
    EXPECT_EQ(cells(16, 60, 65), "123.4#");
    EXPECT_EQ(cells(16, 78, 80), "###");
    // Up to 3 while typing and down to 0 again, so the legend can follow in both directions.
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3, 2, 1, 0}));
}

TEST_F(MaintenanceTest, BlankInTheLoanPositionAndPlusBothStoreABlank) {
    type("031586");
    keys({"\t", "\t", "\t", "\t"});
    // A blank is a valid code in the first two positions; in the third the "+" is turned into one,
    // which gives three blanks.
    type("  ");
    keys({"+"});
    EXPECT_FALSE(run_form());
    EXPECT_EQ(values[5], "   ");
}

TEST_F(MaintenanceTest, ABlankInADateWithoutADefaultDigitIsAZero) {
    form[0].default_date = std::string(8, '\0');
    type("0101  ");
    EXPECT_FALSE(run_form());
    EXPECT_EQ(values[0], "01-01-00");
}

TEST_F(MaintenanceTest, CodesInChangeModeTakeBackspaceAndWaitWhenFull) {
    con.write_at(16, 78, 15, "Ah*");
    Field codes = form[5];
    std::string committed = "Ah*";
    // b and g fill two positions and Backspace frees the second. The codes are then incomplete, so
    // the earlier committed value is gone.
    keys({"b", "g", "\b"});
    EXPECT_FALSE(change(codes, committed, false, true));
    EXPECT_EQ(committed, "");
    EXPECT_EQ(cells(16, 78, 80), "b##");
    EXPECT_EQ(cursor_column(), 79);
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 1}));
    EXPECT_EQ(con.beeps(), 0);

    // A new visit starts at the first position again: b is accepted there, and x is refused with
    // the message of the second.
    keys({"b", "x"});
    EXPECT_FALSE(change(codes, committed, false, true));
    EXPECT_TRUE(message_shown("* G - N *", 71));
    EXPECT_EQ(con.beeps(), 1);

    positions.clear();
    // The third key makes the codes complete. Backspace, d and End beep once each, which with the
    // refusal before makes four, and Enter finishes the edit.
    keys({"c", "j", "#", "\b", "d", keys::end, keys::enter});
    EXPECT_EQ(change(codes, committed, false, true), FieldResult::finished);
    EXPECT_EQ(committed, "cj#");
    EXPECT_EQ(cells(16, 78, 80), "cj#");
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3}));
    // Backspace, a letter and End only beep while the codes are complete.
    EXPECT_EQ(con.beeps(), 4);
    EXPECT_TRUE(message_row_blank());
}

// Home still works with complete codes, where End in this last field just beeps, and the typed
// codes stay committed.
TEST_F(MaintenanceTest, CodesInChangeModeLeaveWithHome) {
    Field codes = form[5];
    std::string committed;
    keys({"a", "g", "*", keys::home});
    EXPECT_EQ(change(codes, committed, false, true), FieldResult::previous);
    EXPECT_EQ(committed, "ag*");
}

TEST_F(MaintenanceTest, ARetypedOdometerCorrectedWithBackspaceIsTheNewReading) {
    Field odometer = form[1];
    con.write_at(16, 17, 15, " 45000");
    std::string committed;
    // On the empty field Backspace only beeps, without a message.
    keys({"\b"});
    EXPECT_FALSE(change(odometer, committed));
    EXPECT_EQ(con.beeps(), 1);
    EXPECT_TRUE(message_row_blank());
    EXPECT_EQ(cells(16, 17, 22), " 45000");
    // The 2 is taken back before the rest follows, so the six digits are 134567 and the sixth
    // completes the reading.
    type("12\b34567");
    EXPECT_EQ(change(odometer, committed), FieldResult::completed);
    EXPECT_EQ(committed, "134567");
    EXPECT_EQ(cells(16, 17, 22), "134567");
    EXPECT_EQ(con.beeps(), 1);
}

TEST_F(MaintenanceTest, DescriptionInChangeModeCompletesAtTwentyFour) {
    Field description = form[2];
    con.write_at(16, 25, 15, "OLD DESCRIPTION");
    std::string committed;
    // Exactly 24 characters, so the description completes in change mode as it does when a record
    // is added, and without a beep.
    type("NEW DESCRIPTION OF WORK!");
    EXPECT_EQ(change(description, committed), FieldResult::completed);
    EXPECT_EQ(committed, "NEW DESCRIPTION OF WORK!");
    EXPECT_EQ(con.beeps(), 0);
}

TEST_F(MaintenanceTest, AChangeKeepsWhatWasTypedInEarlierVisitsOfAField) {
    const std::vector<std::string> old = {"01-15-86", "045000", "OLD", "00125.00", "007.50",
                                          "Ah*"};
    for (size_t i = 0; i < form.size(); ++i) con.write_at(16, form[i].column, 15, old[i]);
    std::vector<std::string> committed;
    // The description is typed, left with End and visited again: a refused key there and
    // Home/End keep it; the odometer typed in 5 digits keeps the old reading.
    keys({keys::end, "1", "2", "3", "4", "5", keys::end});
    type("NEW");
    // End and Home leave the description and return to it. The refused "~" is the one beep and
    // does not start the text over; three Ends then lead to the codes, which are filled and
    // finished by Enter.
    keys({keys::end, keys::home, "~", keys::end, keys::end, keys::end, "b", "h", " ",
          keys::enter});
    EXPECT_EQ(until_script_ends([&] { return run_change_form(con, line, form, committed); }),
              FieldResult::finished);
    const std::vector<std::string> expected = {"01-15-86", "045000", "NEW", "00125.00",
                                               "007.50",   "bh "};
    EXPECT_EQ(kept_or_committed(old, committed), expected);
    EXPECT_EQ(cells(16, 78, 80), "bh ");
    EXPECT_EQ(con.beeps(), 1);
}

// ---- The yes/no question ----

TEST_F(FieldTest, YesNoQuestionRefusesOtherKeysAndLeavesItsMessage) {
    // x and Enter are refused with a beep each, and y is taken. The message outlives the answer,
    // but its shown flag stays set, so the first key of a later field clears it.
    keys({"x", "\r", "y"});
    EXPECT_EQ(ask_yes_no(con, line, 16, 26, 32), 'y');
    EXPECT_EQ(con.beeps(), 2);
    EXPECT_TRUE(message_shown("* Y OR N *", 32));
    EXPECT_TRUE(line.shown);
    EXPECT_EQ(cells(16, 26, 26), "y");
    EXPECT_EQ(colours(16, 26, 26), "F");
    EXPECT_FALSE(cursor_visible());
}

TEST_F(FieldTest, YesNoQuestionShowsAShadedCellWithTheCursorOnIt) {
    // With no key queued the question runs into the end of the script, which leaves the screen as
    // it looks while waiting.
    EXPECT_THROW(ask_yes_no(con, line, 16, 26, 32), ScriptEnded);
    EXPECT_EQ(cells(16, 26, 26), "#");
    EXPECT_EQ(colours(16, 26, 26), "6");
    EXPECT_EQ(cursor_column(), 26);
    EXPECT_TRUE(cursor_visible());
}

// A question asked aloud: typed-ahead keys dropped, the prompt and two beeps, then the cell.
// An answer the check refuses shows its own message, and the cell is asked again without
// the prompt (nor its beeps).
TEST_F(FieldTest, AQuestionAskedAloudWithAnAnswerItsCheckRefuses) {
    // Makes the terminal discard queued keys when the question flushes them, as a real keyboard
    // buffer would.
    terminal.flush_drops_keys = true;
    con.write_at(16, 40, 7, "OLD TEXT");
    KeyQuestion q{.row = 16, .column = 12, .message_column = 20, .message = "* A OR B *", .answers = "AaBb",
                  .prompt = "A OR B: ", .prompt_column = 4, .check = {}};
    // Runs after the key has passed the list of answers, so "b" is a valid key that can still be
    // refused, with a message and column of its own.
    q.check = [](char answer) -> std::optional<Refusal> {
        if (answer != 'b') return std::nullopt;
        return Refusal{"* NOT B HERE *", 30};
    };
    keys({"x"});  // typed ahead: dropped with the prompt
    // The x queued beforehand was thrown away by the flush, so no refusal is shown and the
    // question waits with an empty script.
    EXPECT_THROW(ask_question(con, line, q), ScriptEnded);
    EXPECT_EQ(cells(16, 1, 13), "   A OR B: # ");
    EXPECT_EQ(colours(16, 4, 11), "66666666");
    EXPECT_EQ(cells(16, 40, 47), "OLD TEXT");  // the row stays as it was beyond the prompt
    EXPECT_EQ(con.beeps(), 2);
    EXPECT_TRUE(message_row_blank());

    // Switched off because the answers are queued before the call and have to survive its flush.
    terminal.flush_drops_keys = false;
    keys({"z", "b", "a"});
    const int beeps_before = con.beeps();
    EXPECT_EQ(ask_question(con, line, q), 'a');
    // The prompt's two, then "z" and "b" one each: the prompt is not asked again.
    EXPECT_EQ(con.beeps() - beeps_before, 4);
    EXPECT_TRUE(message_shown("* A OR B *", 20));
    // Both messages are on the row: the first covers columns 20 to 29 and the second begins at 30.
    EXPECT_TRUE(message_shown("* NOT B HERE *", 30));
    EXPECT_EQ(cells(16, 1, 13), "   A OR B: a ");
    EXPECT_FALSE(cursor_visible());
}

// The printer's question blanks its row before it is asked and after the answer, in black,
// and leaves the cursor where it was.
TEST_F(FieldTest, AQuestionThatBlanksItsRowAroundIt) {
    con.write_at(16, 1, 7, std::string(80, 'X'));
    con.move_cursor(3, 7);
    // No answers and no message are given, so the question falls back on its defaults, which
    // accept Y.
    KeyQuestion q{.row = 16, .column = 26, .message_column = 32, .prompt = "IS IT READY (Y/N): ",
                  .prompt_column = 2, .blanks_row = true, .check = {}};
    keys({"Y"});
    EXPECT_EQ(ask_question(con, line, q), 'Y');
    EXPECT_EQ(cells(16, 1, 80), std::string(80, ' '));
    // Foreground 0 in all 80 cells shows that the blanks were written in black and the answer did
    // not leave its colour behind.
    EXPECT_EQ(colours(16, 1, 80), std::string(80, '0'));
    EXPECT_EQ(con.cursor_row(), 16);  // after the echo: the blanking keeps the cursor
    EXPECT_EQ(cursor_column(), 27);
    EXPECT_EQ(con.beeps(), 2);
}

// The report options' form: Home in the first field goes to the last, End in the last (or
// its completion) round to the first with on_round, and a completed value reaches
// on_completed with its field's number.
TEST_F(FieldTest, ARoundFormGoesRoundBothEnds) {
    std::vector<Field> form = {code_field(7, 14, 29), code_field(8, 14, 29), code_field(9, 14, 29)};
    std::vector<std::string> seen;
    auto completed = [&](int i, const std::string& value) { seen.push_back(std::to_string(i) + "=" + value); };
    auto round = [&] { seen.push_back("round"); };
    // Home goes from field 0 to field 2. The b completes it and leads round to field 0, End moves
    // to field 1, c completes that one, and Enter finishes in field 2.
    keys({keys::home, "b", keys::end, "c", keys::enter});
    EXPECT_EQ(run_round_form(con, line, form, completed, round), FieldResult::finished);
    EXPECT_EQ(seen, (std::vector<std::string>{"2=b", "round", "1=c"}));
    EXPECT_EQ(con.beeps(), 0);  // Home and End at the ends go round without a beep
    EXPECT_EQ(cells(7, 14, 14) + cells(8, 14, 14) + cells(9, 14, 14), " cb");

    seen.clear();
    // Two Ends reach the last field and the third goes round. Leaving a field without typing
    // reports no completed value.
    keys({keys::end, keys::end, keys::end, keys::esc});
    EXPECT_EQ(run_round_form(con, line, form, completed, round), FieldResult::cancelled);
    EXPECT_EQ(seen, (std::vector<std::string>{"round"}));
}

// ---- Options of the vehicle manager's and the drive setup's fields ----

// The vehicle name: eight of "0"-"9", "-", "A"-"Z", lower case taken as capitals.
Field name_field() {
    Field f = text_field(16, 22, 8, 9);
    f.accepted = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The accepted list has capitals alone, so the letter is raised before it is looked up and
    // stored.
    f.capitals = true;
    // Enter writes from one character on; in the empty field it is refused with the message.
    f.enter = EnterKey::writes_unless_empty;
    f.message = "* INVALID CHARACTER - VALID CHARACTERS ARE:  0-9, -, A-Z (CAPS) *";
    return f;
}

// The beginning odometer: six digits, the point, one digit, no way to cancel.
Field odometer_field(EnterKey enter) {
    Field f = decimal_field(9, 30, 6, 1, 14);
    // The full odometer waits for Enter, so the last digit can still be corrected.
    f.completes_when_full = false;
    f.enter = enter;
    f.esc_refused = true;
    // A cursor that was hidden because the field became full is not shown again at the first
    // Backspace.
    f.backspace_keeps_cursor = true;
    return f;
}

// Row and colour belong to the message line, so both showing and clearing have to go to row 19 and
// leave the usual row 18 as it is.
TEST_F(FieldTest, AMessageLineOnAnotherRowInItsOwnColour) {
    line.row = 19;
    line.colour = 7;
    con.move_cursor(18, 22);
    show_message(con, line, "* INVALID *", 9);
    EXPECT_EQ(cells(19, 9, 19), "* INVALID *");
    EXPECT_EQ(colours(19, 9, 19), "77777777777");
    EXPECT_TRUE(message_row_blank());  // row 18 untouched
    EXPECT_EQ(con.cursor_row(), 18);
    EXPECT_EQ(cursor_column(), 22);
    clear_message(con, line);
    EXPECT_EQ(cells(19, 1, 80), std::string(80, ' '));
    EXPECT_FALSE(line.shown);
}

// A standing message beeps but leaves the shown flag off, and the flag is what clearing goes by.
// The second message is shorter than the first, so without blanking the row the end of the first
// would still be read behind it.
TEST_F(FieldTest, AStandingMessageOutlivesTheNextKeyAndABlankedRowLeavesNoTail) {
    line.blanks_row_first = true;
    show_standing_message(con, line, "* VEHICLE ALREADY EXISTS - PLEASE ENTER A NEW NAME *", 9);
    EXPECT_FALSE(line.shown);
    clear_message(con, line);  // what the next key does
    EXPECT_TRUE(message_shown("* VEHICLE ALREADY EXISTS", 9));
    show_standing_message(con, line, "* REPORT IS RESERVED *", 9);
    EXPECT_EQ(message_row_text(), std::string(8, ' ') + "* REPORT IS RESERVED *" + std::string(50, ' '));
    EXPECT_EQ(con.beeps(), 2);
}

struct NameCase {
    std::string name;
    std::vector<std::string> keys;
    std::optional<FieldResult> result;
    std::string cells;  // columns 22-29
    bool refused;       // the message stands and one beep sounded for it
};

// GoogleTest finds this by the type of the argument and prints the name of a case instead of its
// bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// Joins the field fixture with the parameter, so each case gets a console of its own and SetUp
// runs before it.
struct NameFieldTable : FieldTest, ::testing::WithParamInterface<NameCase> {};

TEST_P(NameFieldTable, TakesItsOwnCharactersAsCapitals) {
    const NameCase& c = GetParam();
    Field f = name_field();
    draw_mask(con, f);
    keys(c.keys);
    std::string buffer;
    // An empty result means the field is still waiting after the last key, as it does after a
    // refusal.
    EXPECT_EQ(enter(f, buffer), c.result);
    EXPECT_EQ(cells(16, 22, 29), c.cells);
    EXPECT_EQ(message_shown(f.message, 9), c.refused);
    EXPECT_EQ(con.beeps(), c.refused ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NameFieldTable,
    ::testing::Values(
        NameCase{"lower_case_as_capitals", {"v", "a", "n", "-", "2", "\r"}, FieldResult::written, "VAN-2###", false},
        NameCase{"enter_in_the_empty_field_refused", {"\r"}, std::nullopt, "########", true},
        NameCase{"point_refused", {"A", "."}, std::nullopt, "A#######", true},
        NameCase{"blank_refused", {" "}, std::nullopt, "########", true},
        NameCase{"function_key_refused", {keys::f1}, std::nullopt, "########", true},
        NameCase{"brace_refused", {"{"}, std::nullopt, "########", true},
        NameCase{"one_character_written", {"7", "\r"}, FieldResult::written, "7#######", false},
        NameCase{"esc_cancels", {"A", "\x1b"}, FieldResult::cancelled, "A#######", false}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST_F(FieldTest, AnExitCharacterEndsTheFieldWhateverItHolds) {
    Field f = name_field();
    // The exit character ends the field from any length, here with two of eight characters. It is
    // not stored, and the cursor is left visible.
    f.exit_char = '@';
    type("AB@");
    std::string buffer;
    EXPECT_EQ(enter(f, buffer), FieldResult::exit_char);
    EXPECT_EQ(buffer, "AB");
    EXPECT_TRUE(cursor_visible());
    EXPECT_EQ(con.beeps(), 0);
    // Without the option "@" is a refused character.
    Field plain = name_field();
    type("@");
    std::string other;
    // The same key without the option is looked up in the accepted characters and refused like
    // others missing there.
    EXPECT_EQ(enter(plain, other), std::nullopt);
    EXPECT_TRUE(message_shown(plain.message, 9));
}

TEST_F(FieldTest, RefusedEscAndBackspaceAreInvalidCharacters) {
    Field f = text_field(18, 22, 1, 9);
    f.accepted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    f.esc_refused = true;
    f.backspace_refused = true;
    f.enter = EnterKey::refused;
    f.message = "* INVALID *";
    // The field is entered as one that has a predecessor, where Backspace would otherwise go back,
    // and Esc would cancel. With the three options set, each key gives the message and one beep
    // and the field goes on waiting.
    for (const std::string& key : {keys::esc, keys::backspace, keys::enter}) {
        SCOPED_TRACE(::testing::PrintToString(key));
        ScriptedTerminal keyboard({key});
        Console console(keyboard);
        MessageLine own;
        std::string buffer;
        EXPECT_THROW(enter_field(console, own, f, buffer, false), ScriptEnded);
        EXPECT_EQ(screen_row_text(console.screen, 18).substr(8, 11), "* INVALID *");
        EXPECT_EQ(console.beeps(), 1);
        EXPECT_TRUE(console.screen.cursor_visible);
    }
}

TEST_F(FieldTest, OwnMaskAndEchoColoursAndABeepOnCompletion) {
    Field f = text_field(18, 22, 1, 9);
    f.mask_colour = 7;
    f.echo_colour = 7;
    // Completing does not silence the beep of a full field; the maintenance description has to
    // switch that off separately.
    f.completes_when_full = true;
    draw_mask(con, f);
    EXPECT_EQ(cells(18, 22, 22), "#");
    EXPECT_EQ(colours(18, 22, 22), "7");
    type("C");
    std::string buffer;
    EXPECT_EQ(enter(f, buffer), FieldResult::completed);
    EXPECT_EQ(cells(18, 22, 22), "C");
    EXPECT_EQ(colours(18, 22, 22), "7");
    EXPECT_EQ(con.beeps(), 1);
    EXPECT_FALSE(cursor_visible());
}

TEST_F(FieldTest, AnOdometerWithoutCancelWaitsForEnterWhenFull) {
    Field f = odometer_field(EnterKey::writes_when_full);
    draw_mask(con, f);
    type("12");
    // With two digits typed both keys are refused, one beep each, and the digits stay.
    keys({keys::esc, "\r"});  // both refused: the odometer cannot be left before it is full
    std::string buffer;
    EXPECT_EQ(enter(f, buffer), std::nullopt);
    EXPECT_TRUE(message_shown("* INVALID CHARACTER *", 14));
    EXPECT_EQ(con.beeps(), 2);
    EXPECT_EQ(buffer, "12");

    // Five more digits fill the number and the point comes by itself after the sixth. Only now
    // does Enter write it.
    type("34567");
    keys({"\r"});
    EXPECT_EQ(enter(f, buffer), FieldResult::written);
    EXPECT_EQ(buffer, "123456.7");
    EXPECT_EQ(cells(9, 30, 37), "123456.7");
}

// The first Backspace leaves "123456." with the cursor moved to column 37 but still hidden. The
// second takes the point and the 6 together, and there the cursor appears again, on column 35.
TEST_F(FieldTest, BackspaceInAFullOdometerKeepsTheCursorHiddenUntilThePointGoes) {
    Field f = odometer_field(EnterKey::writes_when_full);
    draw_mask(con, f);
    type("1234567");
    keys({keys::backspace});
    std::string buffer;
    EXPECT_EQ(enter(f, buffer), std::nullopt);
    EXPECT_EQ(buffer, "123456.");
    EXPECT_EQ(cursor_column(), 37);
    EXPECT_FALSE(cursor_visible());
    keys({keys::backspace});
    EXPECT_EQ(enter(f, buffer), std::nullopt);
    EXPECT_EQ(buffer, "12345");
    EXPECT_EQ(cells(9, 30, 37), "12345#.#");
    EXPECT_EQ(cursor_column(), 35);
    EXPECT_TRUE(cursor_visible());
}

TEST_F(FieldTest, AnOldValueOnScreenIsKeptByAnEarlyEnterOrWipedByTheFirstDigit) {
    Field f = odometer_field(EnterKey::writes_when_full_else_keeps);
    con.write_at(9, 30, 15, "000100.0");
    type("12");
    keys({"\r"});
    std::string buffer;
    // Enter before the field is full gives up the typed digits and reports that the old value is
    // kept, instead of refusing the key.
    EXPECT_EQ(enter(f, buffer), FieldResult::kept);
    EXPECT_FALSE(cursor_visible());
    // Without the wipe the digits overwrite the old value from the start and its rest stays.
    EXPECT_EQ(cells(9, 30, 37), "120100.0");
    // With this option the first digit shades the rest of the old value, so digits of two
    // different readings cannot stand side by side.
    f.wipes_shown_value = true;
    type("5");
    std::string wiped;
    EXPECT_EQ(enter(f, wiped), std::nullopt);
    EXPECT_EQ(cells(9, 30, 37), "5#####.#");
    EXPECT_EQ(colours(9, 30, 37), "F66666F6");
    EXPECT_EQ(cursor_column(), 31);
}

// A code text of the vehicle manager: change mode over an old text that typing overwrites
// from the start, every typed length counting, the cursor gone once the text is full.
Field code_text_field() {
    Field f = text_field(9, 23, 5, 9);
    // The typed characters replace the old ones cell by cell and the remaining ones stay visible,
    // although they are not part of the new value.
    f.keeps_shown_rest = true;
    // Even a single character counts as a change, which a plain text field in change mode ignores.
    f.commits_any_length = true;
    f.backspace_keeps_cursor = true;
    return f;
}

TEST_F(FieldTest, ATextTypedOverAnOldOneCountsAtEveryLength) {
    Field f = code_text_field();
    con.write_at(9, 23, 15, "CASH!");
    type("VI");
    std::string committed;
    EXPECT_EQ(change(f, committed), std::nullopt);
    EXPECT_EQ(cells(9, 23, 27), "VISH!");
    EXPECT_EQ(committed, "VI");
    keys({keys::backspace, keys::backspace});
    std::string emptied;
    EXPECT_EQ(change(f, emptied), std::nullopt);
    EXPECT_EQ(emptied, "");
    // Without the options the first character shades the rest and one character is no change.
    Field plain = text_field(9, 23, 5, 9);
    con.write_at(9, 23, 15, "CASH!");
    type("V");
    std::string untouched;
    EXPECT_EQ(change(plain, untouched), std::nullopt);
    EXPECT_EQ(cells(9, 23, 27), "V####");
    EXPECT_EQ(untouched, "");
}

TEST_F(FieldTest, AFullTextTakenBackKeepsItsCursorHidden) {
    Field f = code_text_field();
    type("ABCDE");
    // Two Backspaces from the full text leave "ABC" committed and the freed cells shaded. The
    // cursor moves to column 26 but stays hidden, as a text has no point whose removal would bring
    // it back.
    keys({keys::backspace, keys::backspace});
    std::string committed;
    EXPECT_EQ(change(f, committed), std::nullopt);
    EXPECT_EQ(cells(9, 23, 27), "ABC##");
    EXPECT_EQ(committed, "ABC");
    EXPECT_EQ(cursor_column(), 26);
    EXPECT_FALSE(cursor_visible());
    EXPECT_EQ(con.beeps(), 1);  // the text became full
}

TEST_F(FieldTest, TypedAndRemovedHooksFollowTheLength) {
    Field f = odometer_field(EnterKey::writes_when_full);
    std::vector<std::string> seen;
    // The hooks get the length of the value after the change, with the automatic point counted in.
    f.on_typed = [&](int length) { seen.push_back("+" + std::to_string(length)); };
    f.on_removed = [&](int length) { seen.push_back("-" + std::to_string(length)); };
    type("123456");
    keys({"x", keys::backspace, keys::backspace});
    std::string buffer;
    EXPECT_EQ(enter(f, buffer), std::nullopt);
    // The sixth digit brings the point, so the length goes from 5 to 7. The refused x calls no
    // hook, and the first Backspace removes point and digit together, back to 5.
    EXPECT_EQ(seen, (std::vector<std::string>{"+1", "+2", "+3", "+4", "+5", "+7", "-5", "-4"}));
}

TEST_F(FieldTest, AYesNoQuestionWithTwoBeepsItsOwnMessageAndClearedAtTheNextKey) {
    YesNoQuestion q;
    q.row = 16;
    q.column = 30;
    q.message_column = 9;
    q.message = "* INVALID CHARACTER *";
    // The number of beeps for a refused key, in place of the usual one.
    q.refusal_beeps = 2;
    // Lets the next key remove the refusal, where the plain question leaves its message standing
    // after the answer.
    q.next_key_clears = true;
    keys({"x"});
    EXPECT_THROW(ask_yes_no(con, line, q), ScriptEnded);
    EXPECT_EQ(con.beeps(), 2);
    EXPECT_TRUE(message_shown("* INVALID CHARACTER *", 9));
    EXPECT_EQ(cursor_column(), 30);
    keys({"N"});
    // The question is asked a second time on the same message line, so the N finds the message
    // still shown, clears it and is accepted without another beep.
    EXPECT_EQ(ask_yes_no(con, line, q), 'N');
    EXPECT_TRUE(message_row_blank());
    EXPECT_EQ(cells(16, 30, 30), "N");
    EXPECT_EQ(con.beeps(), 2);
}

}  // namespace
