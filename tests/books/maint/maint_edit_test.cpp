// The maintenance-log program's change (F2), hide date (Shift+F1) and delete (F3) on
// fixture logs: the record-number prompt, the change editor, the bytes written back and
// the page afterwards.
#include <gtest/gtest.h>

#include "maint_fixtures.h"

namespace {

using namespace maint_test;

// The log most tests here start from. Record 2 is the usual target because it has a neighbour on
// each side. Its amounts have no trailing zeros once converted: 180.00 and 14.40 add up to 194.40,
// which is stored as 194.4.
std::vector<Entry> three_records() {
    return {entry("01-10-86", "010000", "OIL CHANGE", "00020.00", "001.50", "AG "),
            entry("02-20-86", "012500", "FRONT TYRES", "00180.00", "014.40", "cH*"),
            entry("03-30-86", "015000", "WIPERS", "00012.00", "000.96", "   ")};
}

// The same three with record 2 deleted.
std::vector<Entry> three_records_second_deleted() {
    // Index 1 is record 2. The status alone changes and the other fields keep their values, so a
    // test can check that the description outlives the deletion.
    std::vector<Entry> log = three_records();
    log[1].status = 'D';
    return log;
}

// The editor opens on the date, so five Ends pass odometer, description, cost and tax and stop on
// the codes. A sixth would beep.
const Keys five_ends = {keys::end, keys::end, keys::end, keys::end, keys::end};

// A record's number is stored in two bytes, low byte first: 2 gives 02 00 and 300 gives 2C 01. The
// braces make a string of exactly two characters, so the zero high byte is kept and does not end
// the text.
std::string number_bytes(int n) { return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)}; }

// ---- The record-number prompt ----

TEST(MaintChange, PromptTitleAndHelp) {
    // Rows and columns on the screen count from 1, but substr counts from 0: substr(53, 23) starts
    // at column 54, the cell whose colour fg(1, 54) reads. The prompt text takes columns 2 to 22,
    // so the four shaded cells and the cursor start at 23.
    MaintHome home(three_records());
    MaintRun run({keys::f2});
    EXPECT_EQ(run.row(1).substr(53, 23), "\xDF  CHANGE MAINTENANCE  ");
    EXPECT_EQ(run.fg(1, 54), 1);
    EXPECT_EQ(run.fg(1, 56), 12);
    EXPECT_EQ(run.row(16), row_of({{2, "ENTER RECORD NUMBER: "}, {23, shades(4)}}));
    EXPECT_EQ(run.fg(16, 2), 6);
    EXPECT_EQ(run.fg(16, 23), 6);
    EXPECT_EQ(run.con.cursor_row(), 16);
    EXPECT_EQ(run.con.cursor_column(), 23);
    EXPECT_TRUE(run.con.screen.cursor_visible);
    EXPECT_EQ(run.row(21), row_of({{2, "Esc = CANCEL CHANGE"}}));
    EXPECT_EQ(run.row(25), std::string(80, ' '));
}

// The fourth character completes the number, with no Enter. Leading blanks count as zeros, but a
// blank after the digit is refused. The number must also be on the page shown: a log of 25 opens
// on records 16 to 25, so 0016 is taken while 0015 and 0003 are refused although those records
// exist.
TEST(MaintChange, RecordNumbersOnThePage) {
    struct Case {
        int records;
        std::string typed;
        const char* chosen;  // the record on the entry line, nullptr when refused
    } cases[] = {
        {3, "0002", "   2"}, {3, "  02", "   2"}, {3, "   2", "   2"}, {3, "2   ", nullptr},
        {3, "0000", nullptr}, {3, "    ", nullptr}, {3, "0004", nullptr}, {25, "0016", "  16"},
        {25, "0015", nullptr}, {25, "0003", nullptr},
    };
    for (const Case& c : cases) {
        MaintHome home(c.records == 3 ? three_records() : entries(c.records));
        MaintRun run(Keys{keys::f2} + typed(c.typed));
        // An accepted number replaces the prompt on row 16 with the record itself, the number
        // right-aligned in four columns and two blanks before the date.
        if (c.chosen) {
            // The record is on the entry line for editing.
            EXPECT_EQ(run.row(16).substr(0, 6), std::string(c.chosen) + "  ") << c.typed;
            EXPECT_EQ(run.row(18), std::string(80, ' ')) << c.typed;
        } else {
            // A refusal leaves the program at the prompt: message and one beep, the four cells
            // shaded again and the cursor back on the first, so the next number can be typed
            // straight away.
            EXPECT_EQ(run.cells(18, 14, 38), "* INVALID RECORD NUMBER *") << c.typed;
            EXPECT_EQ(run.fg(18, 14), 13);
            EXPECT_EQ(run.row(16), row_of({{2, "ENTER RECORD NUMBER: "}, {23, shades(4)}})) << c.typed;
            EXPECT_EQ(run.con.cursor_column(), 23) << c.typed;
            EXPECT_EQ(run.terminal.beeps, 1) << c.typed;
        }
    }
}

// The two beeps come from the Backspace with nothing typed and from the x; the 0 between them
// stays in its cell. In the second run the 0 is taken back before 0003 is typed. Were it still
// there, the fourth character would complete 0000, which is refused, and record 3 would not come
// up.
TEST(MaintChange, PromptRefusesOtherKeysAndBeepsOnAnEmptyBackspace) {
    MaintHome home(three_records());
    MaintRun run(Keys{keys::f2, keys::backspace, "0", "x"});
    EXPECT_EQ(run.cells(18, 14, 34), "* INVALID CHARACTER *");
    EXPECT_EQ(run.terminal.beeps, 2);
    EXPECT_EQ(run.cells(16, 23, 26), "0" + shades(3));
    MaintRun again(Keys{keys::f2} + typed("0") + Keys{keys::backspace} + typed("0003"));
    EXPECT_EQ(again.row(16).substr(0, 14), "   3  03-30-86");
}

// One digit is already typed when Esc comes, so this also shows that a half-typed number is
// dropped. The title, the key lines and the hidden cursor are those of the browser again, and the
// file has not changed a byte.
TEST(MaintChange, EscAtThePromptReturnsToTheBrowser) {
    MaintHome home(three_records());
    const std::string before = home.mnt();
    MaintRun run({keys::f2, "0", keys::esc});
    EXPECT_EQ(home.mnt(), before);
    EXPECT_EQ(run.row(1).substr(53, 23), "  DISPLAY MAINTENANCE  ");
    EXPECT_EQ(run.row(16), std::string(80, ' '));
    EXPECT_EQ(run.row(21).substr(0, 10), " F1  = ADD");
    EXPECT_FALSE(run.con.screen.cursor_visible);
}

// ---- The change editor ----

TEST(MaintChange, TheRecordOnTheEntryLine) {
    // The stored fields lose their leading zeros and are right-aligned: 012500 appears from column
    // 18 and 00180.00 from column 53. The total is not on the entry line, so columns 66 to 77 stay
    // blank.
    MaintHome home(three_records());
    MaintRun run(Keys{keys::f2} + typed("0002"));
    EXPECT_EQ(run.row(16), row_of({{4, "2"}, {7, "02-20-86"}, {18, "12500"}, {25, "FRONT TYRES"},
                                   {53, "180.00"}, {61, "14.40"}, {78, "cH*"}}));
    EXPECT_EQ(run.fg(16, 7), 15);
    EXPECT_EQ(run.fg(16, 78), 15);
    EXPECT_EQ(run.row(21), row_of({{2, "Esc   = CANCEL CHANGE"}, {60, "Home = LEFT  1 FIELD"}}));
    EXPECT_EQ(run.row(22), row_of({{2, "Enter = WRITE CHANGE"}, {60, "End  = RIGHT 1 FIELD"}}));
    EXPECT_EQ(run.con.cursor_column(), 7);
    EXPECT_TRUE(run.con.screen.cursor_visible);
}

// The comparison stops at column 66, after the tax, so the codes in columns 78 to 80 play no part.
// The date and description expected are the ones a default Entry brings.
TEST(MaintChange, ZeroAmountsShowOnTheEntryLine) {
    Entry e;
    e.odometer = "000000";
    e.cost = "00000.00";
    e.tax = "000.00";
    e.hidden = 'Y';
    MaintHome home({e});
    MaintRun run(Keys{keys::f2} + typed("0001"));
    // The date even when hidden; no odometer; cost and tax also when 0.
    EXPECT_EQ(run.row(16).substr(0, 66), row_of({{4, "1"}, {7, "01-02-86"}, {25, "OIL CHANGE"}, {55, "0.00"},
                                                 {62, "0.00"}}).substr(0, 66));
}

// One way of leaving the fields before Enter. The keys start on the date field, and the two
// strings are the full stored widths, 7 and 24 bytes, with their padding.
struct KeptCase {
    const char* name;
    Keys keys;                 // after the record number, before Enter
    std::string odometer;      // bytes 14-20
    std::string description;   // bytes 21-44
};

// A field is replaced when enough of it was typed, otherwise the old value is written back. The
// odometer needs all six digits: 12345 keeps the old reading and 123456 replaces it. The
// description needs two characters at the end of editing, so AB cut back to A keeps the old text.
// Moving away and back keeps what was typed, but a refused key on a second visit to the odometer
// drops it.
TEST(MaintChange, WhatAChangeKeeps) {
    // 11 characters and 13 blanks fill the 24 bytes of the description.
    const std::string tyres = "FRONT TYRES" + std::string(13, ' ');
    const std::vector<KeptCase> cases = {
        {"nothing typed", {}, " 12500 ", tyres},
        {"five odometer digits", Keys{keys::end} + typed("12345"), " 12500 ", tyres},
        {"six odometer digits", Keys{keys::end} + typed("123456"), "123456 ", tyres},
        {"one description character", Keys{keys::end, keys::end} + typed("X"), " 12500 ", tyres},
        {"two description characters", Keys{keys::end, keys::end} + typed("AB"), " 12500 ", "AB" + std::string(22, ' ')},
        {"three cut back to two", Keys{keys::end, keys::end} + typed("ABC") + Keys{keys::backspace}, " 12500 ",
         "AB" + std::string(22, ' ')},
        {"cut back to one", Keys{keys::end, keys::end} + typed("AB") + Keys{keys::backspace}, " 12500 ", tyres},
        {"a refused key keeps what was typed", Keys{keys::end, keys::end} + typed("ABC~"), " 12500 ",
         "ABC" + std::string(21, ' ')},
        {"typed, left and visited again", Keys{keys::end, keys::end} + typed("NEW") + Keys{keys::end, keys::home},
         " 12500 ", "NEW" + std::string(21, ' ')},
        {"odometer typed in full and visited again", Keys{keys::end} + typed("123456") + Keys{keys::home},
         "123456 ", tyres},
        {"odometer typed in full, then a refused key on a second visit", Keys{keys::end} + typed("123456") +
         Keys{keys::home} + typed("x"), " 12500 ", tyres},
        {"odometer digit taken back and typed again", Keys{keys::end} + typed("12") + Keys{keys::backspace} +
         typed("34567"), "134567 ", tyres},
        {"Backspace in an empty odometer", Keys{keys::end, keys::backspace}, " 12500 ", tyres},
    };
    for (const KeptCase& c : cases) {
        MaintHome home(three_records());
        // Enter writes from whichever field the case's keys stopped in; the later fields need not
        // be visited.
        MaintRun run(Keys{keys::f2} + typed("0002") + c.keys + Keys{keys::enter});
        const std::string rec = home.record(2);
        // Bytes 0 to 13: status and hidden flag, both blank, the number in two bytes, two blanks
        // and the date, which no case retypes.
        EXPECT_EQ(rec.substr(0, 14), "  " + number_bytes(2) + "  02-20-86") << c.name;
        // An old reading comes back as a number, with a blank in front, no leading zero and blanks
        // up to 7 bytes, so 012500 becomes " 12500 ". A reading typed in full keeps its six digits
        // from the first byte.
        EXPECT_EQ(rec.substr(14, 7), c.odometer) << c.name;
        EXPECT_EQ(rec.substr(21, 24), c.description) << c.name;
        // Numbers not retyped are stored in the converted shape and the total follows them.
        EXPECT_EQ(rec.substr(45, 9), " 180     ") << c.name;
        // The tax takes 7 bytes where cost and total take 9. The trailing zero of 14.40 is lost in
        // the conversion, and 180 + 14.4 gives the 194.4 of the total.
        EXPECT_EQ(rec.substr(54, 7), " 14.4  ") << c.name;
        EXPECT_EQ(rec.substr(61, 9), " 194.4   ") << c.name;
        EXPECT_EQ(rec.substr(70, 3), "cH*") << c.name;
        // The fields end at byte 73; the remaining 55 bytes of the 128-byte record are zeros.
        EXPECT_EQ(rec.substr(73), std::string(55, '\0')) << c.name;
        // The others are untouched.
        EXPECT_EQ(home.record(1), record_bytes(three_records()[0], 1)) << c.name;
        EXPECT_EQ(home.record(3), record_bytes(three_records()[2], 3)) << c.name;
    }
}

// No Tab or End is needed, since every field is typed to its full width: the description has
// exactly 24 characters. Typed amounts keep their digits, so 0030000 is stored as 00300.00 and
// 02400 as 024.00, while the calculated total is written in the converted shape, " 324     ".
TEST(MaintChange, EveryFieldRetyped) {
    MaintHome home(three_records());
    MaintRun run(Keys{keys::f2} + typed("0002" "041586" "020000" "REAR TYRES AND ALIGNMENT" "0030000" "02400" "bh#") +
                 Keys{keys::enter});
    EXPECT_EQ(home.record(2).substr(0, 73), "  " + number_bytes(2) + "  04-15-86" "020000 " "REAR TYRES AND ALIGNMENT"
                                                "00300.00 " "024.00 " " 324     " "bh#");
    // The page shows the change and the prompt asks for the next record.
    EXPECT_EQ(run.row(6), row_of({{4, "2"}, {7, "04-15-86"}, {18, "20000"}, {25, "REAR TYRES AND ALIGNMENT"},
                                  {53, "300.00"}, {61, "24.00"}, {70, "324.00"}, {78, "bh#"}}));
    EXPECT_EQ(run.row(16), row_of({{2, "ENTER RECORD NUMBER: "}, {23, shades(4)}}));
    EXPECT_EQ(run.row(21), row_of({{2, "Esc = CANCEL CHANGE"}}));
    EXPECT_EQ(run.row(1).substr(54, 22), "  CHANGE MAINTENANCE  ");
}

// The first digit typed clears the old reading from the screen. After 1, 2 and Backspace the field
// holds 1 and five shaded cells, with the cursor on the second cell, column 18.
TEST(MaintChange, BackspaceInTheOdometerTakesBackADigit) {
    MaintHome home(three_records());
    const Keys to_odometer = Keys{keys::f2} + typed("0002") + Keys{keys::end};
    {
        MaintRun run(to_odometer + typed("12") + Keys{keys::backspace});
        EXPECT_EQ(run.cells(16, 17, 22), "1" + shades(5));
        EXPECT_EQ(run.fg(16, 18), 6);
        EXPECT_EQ(run.con.cursor_column(), 18);
        EXPECT_TRUE(run.con.screen.cursor_visible);
        EXPECT_EQ(run.terminal.beeps, 0);
        EXPECT_EQ(run.row(18), std::string(80, ' '));
    }
    {
        // With nothing typed it only beeps; the old reading stays on screen.
        MaintRun run(to_odometer + Keys{keys::backspace});
        EXPECT_EQ(run.cells(16, 17, 22), " 12500");
        EXPECT_EQ(run.con.cursor_column(), 17);
        EXPECT_EQ(run.terminal.beeps, 1);
        EXPECT_EQ(run.row(18), std::string(80, ' '));
    }
}

// The message's place and text depend on the field, and within the codes on the position: the paid
// code takes A to F, the maintenance code G to N and the loan code its own signs. The cursor stays
// where the refused key was typed: after month 04 the x leaves it on column 10, the first digit of
// the day.
TEST(MaintChange, ARefusedKeyShowsItsFieldsMessage) {
    struct Case {
        const char* name;
        Keys keys;  // after the record number; the last one is refused
        std::string message;
        int column;  // of the message on row 18
        int cursor;
    } cases[] = {
        {"letter in the date", typed("a"), "* INVALID DATE *", 2, 7},
        {"letter after the month", typed("04x"), "* INVALID DATE *", 2, 10},
        {"function key in the odometer", Keys{keys::end, keys::f1}, "* INVALID CHARACTER *", 14, 17},
        {"Tab in the odometer", Keys{keys::end, keys::tab}, "* INVALID CHARACTER *", 14, 17},
        {"brace in the description", Keys{keys::end, keys::end} + typed("{"), "* INVALID CHARACTER *", 25, 25},
        {"Tab in the cost", Keys{keys::end, keys::end, keys::end, keys::tab}, "* INVALID CHARACTER *", 47, 50},
        {"point in the tax", Keys{keys::end, keys::end, keys::end, keys::end} + typed("."), "* INVALID CHARACTER *",
         58, 60},
        {"letter beyond F in the paid code", five_ends + typed("z"), "* A - F *", 71, 78},
        {"paid letter in the maintenance code", five_ends + typed("bb"), "* G - N *", 71, 79},
        {"letter in the loan code", five_ends + typed("bhx"), " +  *  # ", 71, 80},
    };
    for (const Case& c : cases) {
        MaintHome home(three_records());
        // Taken before the run, so that the last check proves a refused key writes nothing.
        const std::string before = home.mnt();
        MaintRun run(Keys{keys::f2} + typed("0002") + c.keys);
        EXPECT_EQ(run.row(18), row_of({{c.column, c.message}})) << c.name;
        EXPECT_EQ(run.fg(18, c.column + 2), 13) << c.name;
        EXPECT_EQ(run.terminal.beeps, 1) << c.name;
        EXPECT_EQ(run.con.cursor_column(), c.cursor) << c.name;
        EXPECT_EQ(home.mnt(), before) << c.name;
    }
}

// Esc goes back one step, to the record-number prompt and not to the browser. The half-typed 04-15
// is lost: the file is unchanged and the page still shows 02-20-86.
TEST(MaintChange, EscInTheEditorWritesNothingAndAsksAgain) {
    MaintHome home(three_records());
    const std::string before = home.mnt();
    MaintRun run(Keys{keys::f2} + typed("0002" "0415") + Keys{keys::esc});
    EXPECT_EQ(home.mnt(), before);
    EXPECT_EQ(run.row(16), row_of({{2, "ENTER RECORD NUMBER: "}, {23, shades(4)}}));
    EXPECT_EQ(run.row(6).substr(0, 14), "   2  02-20-86");
}

// The day is checked against the month as soon as its second digit is typed, before the year. The
// refused 04-31- stays visible while the cursor returns to column 7, and the next digit starts the
// date again: 043086 typed straight after it is stored as 04-30-86.
TEST(MaintChange, ADateRefusedInTheEditorRestartsTheDate) {
    MaintHome home(three_records());
    MaintRun run(Keys{keys::f2} + typed("0002" "0431"));
    EXPECT_EQ(run.cells(18, 2, 17), "* INVALID DATE *");
    EXPECT_EQ(run.con.cursor_column(), 7);
    EXPECT_EQ(run.cells(16, 7, 14), "04-31-" + shades(2));
    MaintRun finished(Keys{keys::f2} + typed("0002" "0431" "043086") + Keys{keys::enter});
    EXPECT_EQ(home.record(2).substr(6, 8), "04-30-86");
}

// Home on the date beeps once and starts it again, so 05 lands on the month's cells over the 04.
// Five Ends then reach the codes, where b fills the first one. The End after it has no field to go
// to: it beeps and starts the codes again, so c replaces b in column 78. Neither beep brings a
// message on row 18.
TEST(MaintChange, HomeAndEndAtTheEndsBeepAndRestartTheField) {
    MaintHome home(three_records());
    MaintRun run(Keys{keys::f2} + typed("0002" "04") + Keys{keys::home} + typed("05") + five_ends +
                 typed("b") + Keys{keys::end} + typed("c"));
    EXPECT_EQ(run.terminal.beeps, 2);
    EXPECT_EQ(run.cells(16, 7, 8), "05");
    // The codes started again at the paid code.
    EXPECT_EQ(run.cells(16, 78, 80), "c" + shades(2));
    EXPECT_EQ(run.row(18), std::string(80, ' '));
}

// The key lines follow the position within the codes: the paid codes first, then the maintenance
// codes, then the loan signs. They cover the Home and End lines, which must be back once the third
// code is typed or the codes are left.
TEST(MaintChange, CodeLegendsAndTheHomeEndLines) {
    MaintHome home(three_records());
    const Keys to_codes = Keys{keys::f2} + typed("0002") + five_ends;
    {
        MaintRun run(to_codes);
        EXPECT_EQ(run.row(21), row_of({{2, "Esc   = CANCEL CHANGE"}, {41, "A = CASH"}}));
        EXPECT_EQ(run.row(22), row_of({{2, "Enter = WRITE CHANGE"}, {41, "C = VISA CARD"}}));
        EXPECT_EQ(run.con.cursor_column(), 78);
    }
    {
        MaintRun run(to_codes + typed("b"));
        EXPECT_EQ(run.row(21), row_of({{2, "Esc   = CANCEL CHANGE"}, {41, "G = ENGINE"}, {61, "H = TYRES"}}));
        EXPECT_EQ(run.cells(16, 78, 80), "b" + shades(2));
    }
    {
        MaintRun run(to_codes + typed("bh"));
        EXPECT_EQ(run.cells(21, 57, 68), "+ = NOT LOAN");
    }
    {
        MaintRun run(to_codes + typed("bh#"));
        EXPECT_EQ(run.row(21), row_of({{2, "Esc   = CANCEL CHANGE"}, {60, "Home = LEFT  1 FIELD"}}));
        EXPECT_EQ(run.row(22), row_of({{2, "Enter = WRITE CHANGE"}, {60, "End  = RIGHT 1 FIELD"}}));
        EXPECT_EQ(run.row(23), std::string(80, ' '));
        EXPECT_FALSE(run.con.screen.cursor_visible);
    }
    {
        // Backspace in the codes reopens a position, also in a change.
        MaintRun run(to_codes + typed("bh") + Keys{keys::backspace});
        EXPECT_EQ(run.row(21), row_of({{2, "Esc   = CANCEL CHANGE"}, {41, "G = ENGINE"}, {61, "H = TYRES"}}));
        EXPECT_EQ(run.cells(16, 78, 80), "b" + shades(2));
        EXPECT_EQ(run.con.cursor_column(), 79);
    }
    {
        // Home from the codes back to the tax draws the Home and End lines again.
        MaintRun run(to_codes + typed("b") + Keys{keys::home});
        EXPECT_EQ(run.row(21), row_of({{2, "Esc   = CANCEL CHANGE"}, {60, "Home = LEFT  1 FIELD"}}));
        EXPECT_EQ(run.con.cursor_column(), 60);
    }
    {
        // With all three codes typed the field is closed: the letter, Backspace and End beep once
        // each and change nothing. Enter still writes bh#.
        MaintRun run(to_codes + typed("bh#") + Keys{"a", keys::backspace, keys::end, keys::enter});
        EXPECT_EQ(run.terminal.beeps, 3);
        EXPECT_EQ(home.record(2).substr(70, 3), "bh#");
    }
}

// Page Up from the last page shows records 6 to 15 on rows 5 to 14, so record 10 is on row 9. The
// change must stay on that page and show its new text there, unlike a delete, which goes to the
// last page.
TEST(MaintChange, TheCurrentPageIsReadAgainAfterAChange) {
    MaintHome home(entries(25));
    MaintRun run(Keys{keys::page_up, keys::f2} + typed("0010") + Keys{keys::end, keys::end} + typed("CHANGED") +
                 Keys{keys::enter});
    EXPECT_EQ(run.shown(), range(6, 15));
    EXPECT_EQ(run.cells(9, 25, 48), "CHANGED" + std::string(17, ' '));
    EXPECT_EQ(home.record(10).substr(21, 24), "CHANGED" + std::string(17, ' '));
}

// F2 accepts a deleted record, though hide date and delete refuse it. The entry line takes the
// description from the file, where the deletion left it, and Enter without any typing is enough to
// set the status back to blank.
TEST(MaintChange, ADeletedRecordComesBackLiveWithItsOwnDescription) {
    MaintHome home(three_records_second_deleted());
    {
        MaintRun run(Keys{keys::f2} + typed("0002"));
        EXPECT_EQ(run.cells(16, 25, 48), "FRONT TYRES" + std::string(13, ' '));
    }
    MaintRun run(Keys{keys::f2} + typed("0002") + Keys{keys::enter});
    const std::string rec = home.record(2);
    EXPECT_EQ(rec.substr(0, 2), "  ");
    EXPECT_EQ(rec.substr(21, 24), "FRONT TYRES" + std::string(13, ' '));
    EXPECT_EQ(run.row(6).substr(0, 35), row_of({{4, "2"}, {7, "02-20-86"}, {18, "12500"}, {25, "FRONT TYRES"}})
                                            .substr(0, 35));
}

// If the text decided, the browser would show a bare star on row 6 and F3 would refuse the record
// as deleted already.
TEST(MaintChange, ADeletedRecordWhoseDescriptionReadsLikeTheDeletedMarkIsStillLive) {
    // The browser goes by the status, not by the text.
    auto log = three_records();
    log[1].description = "* RECORD DELETED *";
    MaintHome home(log);
    MaintRun run({});
    EXPECT_EQ(run.row(6).substr(0, 14), "   2  02-20-86");
    EXPECT_EQ(run.cells(6, 25, 42), "* RECORD DELETED *");
    MaintRun deleted(Keys{keys::f3} + typed("0002") + Keys{keys::enter});
    EXPECT_EQ(home.record(2)[0], 'D');
}

// ---- Hide date ----

TEST(MaintHideDate, WritesTheFlagAtOnceAndAsksForTheNextRecord) {
    MaintHome home(three_records());
    MaintRun run(Keys{keys::shift_f1} + typed("0002"));
    const std::string rec = home.record(2);
    EXPECT_EQ(rec.substr(0, 14), " Y" + number_bytes(2) + "  02-20-86");
    EXPECT_EQ(rec.substr(14, 7), " 12500 ");
    EXPECT_EQ(rec.substr(21, 24), "FRONT TYRES" + std::string(13, ' '));
    EXPECT_EQ(rec.substr(61, 12), " 194.4   cH*");
    EXPECT_EQ(run.row(6), row_of({{4, "2"}, {18, "12500"}, {25, "FRONT TYRES"}, {53, "180.00"}, {61, "14.40"},
                                  {70, "194.40"}, {78, "cH*"}}));
    EXPECT_EQ(run.row(16), row_of({{2, "ENTER RECORD NUMBER: "}, {23, shades(4)}}));
    EXPECT_EQ(run.row(1).substr(54, 22), "  CHANGE MAINTENANCE  ");
    EXPECT_EQ(run.row(22), std::string(80, ' '));
}

// The first Esc leaves the hide-date prompt, so F2 opens the editor. Enter with nothing typed then
// writes a blank flag: any change to a record makes its date visible again.
TEST(MaintHideDate, AChangeAfterwardsShowsTheDateAgain) {
    MaintHome home(three_records());
    MaintRun run(Keys{keys::shift_f1} + typed("0002") + Keys{keys::esc, keys::f2} + typed("0002") +
                 Keys{keys::enter});
    EXPECT_EQ(home.record(2)[1], ' ');
    EXPECT_EQ(run.row(6).substr(0, 14), "   2  02-20-86");
}

// Hide date and change share the same prompt and title. If the mode outlived Esc, typing 0003
// after F2 would write Y into record 3 at once and not bring it up for editing.
TEST(MaintHideDate, EscEndsHideDateModeSoThatF2ChangesAgain) {
    MaintHome home(three_records());
    MaintRun run(Keys{keys::shift_f1, keys::esc, keys::f2} + typed("0003"));
    EXPECT_EQ(home.record(3)[1], ' ');
    EXPECT_EQ(run.row(16).substr(0, 14), "   3  03-30-86");
}

// Writing the record again here could bring it back as live. It is refused like a number off the
// page, and its row keeps the star.
TEST(MaintHideDate, ADeletedRecordIsRefused) {
    MaintHome home(three_records_second_deleted());
    const std::string before = home.mnt();
    MaintRun run(Keys{keys::shift_f1} + typed("0002"));
    EXPECT_EQ(run.cells(18, 14, 38), "* INVALID RECORD NUMBER *");
    EXPECT_EQ(home.mnt(), before);
    EXPECT_EQ(run.row(6), "   *" + std::string(76, ' '));
}

// ---- Refused while the log holds only its placeholder ----

TEST(MaintCommands, NothingToChangeHideOrDeleteInANewLog) {
    // The home starts with the placeholder as its one record. The keys are ignored without a
    // prompt or a beep, so the digits after them go to the browser and must do nothing there
    // either.
    MaintHome home;
    const std::string before = home.mnt();
    for (const std::string& key : {keys::f2, keys::shift_f1, keys::f3}) {
        MaintRun run({key, "0", "0", "0", "1"});
        EXPECT_EQ(home.mnt(), before);
        EXPECT_EQ(run.row(1).substr(53, 23), "  DISPLAY MAINTENANCE  ");
        EXPECT_EQ(run.row(16), std::string(80, ' '));
        EXPECT_EQ(run.row(21).substr(0, 10), " F1  = ADD");
        EXPECT_EQ(run.terminal.beeps, 0);
    }
    // After a refused Shift+F1 and the first add, F2 is a change: the record comes up for
    // editing and its date stays shown.
    MaintRun run(Keys{keys::shift_f1} + Keys{keys::f1} + typed("031586" "045000" "X") + Keys{keys::tab} +
                 typed("0000100" "00000" "   ") + Keys{keys::enter, keys::esc, keys::f2} + typed("0001"));
    EXPECT_EQ(run.row(16).substr(0, 14), "   1  03-15-86");
    EXPECT_EQ(home.record(1)[1], ' ');
}

TEST(MaintCommands, APlaceholderFollowedByOlderRecordsIsNotANewLog) {
    // A vehicle added again under the name of a deleted one: record 1 is a placeholder
    // once more, records 2-12 remain. Home reads record 1 last.
    std::vector<Entry> log = entries(12);
    MaintHome home(log);
    {
        std::string bytes = home.mnt();
        // Replaces the first 128 bytes, the whole of record 1, and leaves the later records where
        // they are.
        bytes.replace(0, 128, placeholder_bytes());
        write_bytes(home.home.file("VAN.MNT"), bytes);
    }
    // Records 5 and 6 are on the first page, so Home is needed before their numbers can be chosen.
    // The three runs work on the same file one after the other.
    MaintRun change(Keys{keys::home, keys::f2} + typed("0005"));
    EXPECT_EQ(change.row(16).substr(0, 4), "   5");
    MaintRun hide(Keys{keys::home, keys::shift_f1} + typed("0005"));
    EXPECT_EQ(home.record(5)[1], 'Y');
    MaintRun remove(Keys{keys::home, keys::f3} + typed("0006") + Keys{keys::enter});
    EXPECT_EQ(home.record(6)[0], 'D');
    // A log whose one record is deleted is no placeholder either.
    Entry deleted;
    deleted.status = 'D';
    // Writes the log anew with a single deleted record. F2 must still open it, and Enter makes it
    // live.
    home.write_log({deleted});
    MaintRun revive(Keys{keys::f2} + typed("0001") + Keys{keys::enter});
    EXPECT_EQ(home.record(1)[0], ' ');
}

// ---- Delete ----

TEST(MaintDelete, TheChosenRowIsHighlightedAndConfirmationAsked) {
    auto log = three_records();
    log[0].odometer = "000000";
    log[0].tax = "000.00";
    MaintHome home(log);
    MaintRun run(Keys{keys::f3} + typed("0001"));
    EXPECT_EQ(run.row(1).substr(53, 23), "\xDF  DELETE MAINTENANCE  ");
    EXPECT_EQ(run.row(5), row_of({{4, "1"}, {7, "01-10-86"}, {25, "OIL CHANGE"}, {54, "20.00"}, {62, "0.00"},
                                  {71, "20.00"}, {78, "AG "}}));
    for (int c : {4, 7, 25, 55, 62, 71, 78}) EXPECT_EQ(run.fg(5, c), 15) << c;
    EXPECT_EQ(run.row(18), row_of({{30, "** ARE YOU SURE? **"}}));
    EXPECT_EQ(run.fg(18, 30), 6);
    EXPECT_EQ(run.terminal.beeps, 2);
    EXPECT_EQ(run.row(21), row_of({{2, "Esc   = CANCEL DELETE"}}));
    EXPECT_EQ(run.row(22), row_of({{2, "Enter = WRITE DELETE"}}));
    EXPECT_EQ(run.row(16), std::string(80, ' '));
}

// The x and F1 at the question are ignored, and Enter after them still deletes. Byte 0 is the one
// byte that differs afterwards. The browser then jumps from records 6 to 15 to the last page, so a
// second run pages back to find row 9 reduced to its star.
TEST(MaintDelete, EnterMarksTheRecordAndShowsTheLastPage) {
    MaintHome home(entries(25));
    const std::string before = home.record(10);
    MaintRun run(Keys{keys::page_up, keys::f3} + typed("0010") + Keys{"x", keys::f1, keys::enter});
    std::string expected = before;
    expected[0] = 'D';
    EXPECT_EQ(home.record(10), expected);
    EXPECT_EQ(run.shown(), range(16, 25));
    EXPECT_EQ(run.row(1).substr(53, 23), "  DISPLAY MAINTENANCE  ");
    EXPECT_EQ(run.row(18), std::string(80, ' '));
    EXPECT_EQ(run.row(21).substr(0, 10), " F1  = ADD");
    MaintRun back(Keys{keys::page_up});
    EXPECT_EQ(back.row(9), "   *" + std::string(76, ' '));
}

// The flag in byte 1 is blanked together with setting the status. From byte 2 on the record is
// compared with its original bytes: unlike a change, a delete does not convert the amounts.
TEST(MaintDelete, AHiddenDateStaysHiddenInTheHighlightedRowAndTheFlagGoes) {
    auto log = three_records();
    log[1].hidden = 'Y';
    MaintHome home(log);
    {
        MaintRun run(Keys{keys::f3} + typed("0002"));
        EXPECT_EQ(run.cells(6, 1, 16), "   2            ");
    }
    MaintRun run(Keys{keys::f3} + typed("0002") + Keys{keys::enter});
    EXPECT_EQ(home.record(2).substr(0, 2), "D ");
    EXPECT_EQ(home.record(2).substr(2), record_bytes(log[1], 2).substr(2));
}

// The row must be drawn again in its normal colour, 2, after the highlight's 15, with all its
// values, and the question on row 18 must go.
TEST(MaintDelete, EscAtTheQuestionLeavesTheRecordAsItWas) {
    MaintHome home(three_records());
    const std::string before = home.mnt();
    MaintRun run(Keys{keys::f3} + typed("0002") + Keys{keys::esc});
    EXPECT_EQ(home.mnt(), before);
    EXPECT_EQ(run.row(6), row_of({{4, "2"}, {7, "02-20-86"}, {18, "12500"}, {25, "FRONT TYRES"}, {53, "180.00"},
                                  {61, "14.40"}, {70, "194.40"}, {78, "cH*"}}));
    EXPECT_EQ(run.fg(6, 7), 2);
    EXPECT_EQ(run.row(18), std::string(80, ' '));
    EXPECT_EQ(run.row(1).substr(53, 23), "  DISPLAY MAINTENANCE  ");
    EXPECT_EQ(run.row(21).substr(0, 10), " F1  = ADD");
}

// After the refusal the prompt is empty but still in delete mode, so 0003 typed straight on is
// taken as a new number and leads to the question that Enter confirms.
TEST(MaintDelete, ADeletedRecordCannotBeDeletedAgain) {
    MaintHome home(three_records_second_deleted());
    const std::string before = home.mnt();
    MaintRun run(Keys{keys::f3} + typed("0002"));
    EXPECT_EQ(run.cells(18, 14, 38), "* INVALID RECORD NUMBER *");
    EXPECT_EQ(run.row(16), row_of({{2, "ENTER RECORD NUMBER: "}, {23, shades(4)}}));
    // Another number is asked for and taken.
    MaintRun other(Keys{keys::f3} + typed("0002" "0003") + Keys{keys::enter});
    // Record 2 lies in bytes 128 to 255 of the file, after the 128 bytes of record 1.
    EXPECT_EQ(home.record(2), before.substr(128, 128));
    EXPECT_EQ(home.record(3)[0], 'D');
}

}  // namespace
