// The maintenance-log program, browser and add: screen rows after each key sequence on
// fixture logs, and the bytes of VAN.MNT afterwards.
#include <gtest/gtest.h>

#include "files/fuel_log_file.h"
#include "maint_fixtures.h"

namespace {

using namespace maint_test;

const std::string bar(1, '\xDF');

std::string bars(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += bar;
    return s;
}

// ---- The browser ----

TEST(MaintBrowser, FrameTitleAndHelpLines) {
    MaintHome home;
    MaintRun run({});
    // 4 bars, 5 cells for the vehicle, 44 bars, 23 cells for the title and 4 bars make the 80
    // columns. Hence the colour checks: 6 and 9 lie in the vehicle's part, 10 is a bar again, 60
    // lies in the title and 77 is the first of the last four bars.
    EXPECT_EQ(run.row(1), bars(4) + " VAN " + bars(44) + "  DISPLAY MAINTENANCE  " + bars(4));
    EXPECT_EQ(run.fg(1, 1), 1);
    EXPECT_EQ(run.fg(1, 6), 3);
    EXPECT_EQ(run.fg(1, 9), 3);
    EXPECT_EQ(run.fg(1, 10), 1);
    EXPECT_EQ(run.fg(1, 60), 12);
    EXPECT_EQ(run.fg(1, 77), 1);
    EXPECT_EQ(run.row(3), " REC    DATE   ODOMETER     DESCRIPTION              COST    TAX     TOTAL  CODE");
    EXPECT_EQ(run.fg(3, 2), 7);
    std::string underline;
    // cells counts rows and columns from 0, so cells[3] is row 4 of the screen. Character 205
    // becomes an equals sign and anything else a blank, which lets the underline be compared as
    // readable text.
    for (int c = 1; c <= 80; ++c) underline += run.con.screen.cells[3][c - 1].ch == 205 ? '=' : ' ';
    EXPECT_EQ(underline,
              " ===  ======== ======== ========================    ======  =====   ======= ====");
    EXPECT_EQ(run.fg(4, 2), 7);
    EXPECT_EQ(run.row(19), std::string(80, '\xDC'));
    EXPECT_EQ(run.fg(19, 40), 1);
    expect_rows(run.con, 21, 25, R"(
 F1  = ADD                       SF1  = HIDE DATE          PgUp = BACK 10
 F2  = CHANGE                                              PgDn = FORWARD 10
 F3  = DELETE                                              Home = TOP OF FILE
 F9  = PRINT FORM                                          End  = END OF FILE
 F10 = RETURN TO MAIN MENU)");
    EXPECT_EQ(run.fg(25, 2), 11);
    EXPECT_EQ(run.fg(21, 34), 11);
    EXPECT_FALSE(run.con.screen.cursor_visible);
}

// A metric vehicle's odometers are km: the heading says so over the same eight cells, and
// the printed form's column too.
TEST(MaintBrowser, AMetricVehicleHeadsItsOdometersInKm) {
    MaintHome home({entry("03-15-86", "045000", "BRAKE PADS AND DISCS", "12345.67", "123.45", "bh*")});
    write_bytes(home.home.file("UNITS.CFG"), "VAN = metric\n");
    MaintRun run({keys::f9, "Y"});
    EXPECT_EQ(run.row(3), " REC    DATE   ODOM. KM     DESCRIPTION              COST    TAX     TOTAL  CODE");
    std::string underline;
    for (int c = 1; c <= 80; ++c) underline += run.con.screen.cells[3][c - 1].ch == 205 ? '=' : ' ';
    EXPECT_EQ(underline,
              " ===  ======== ======== ========================    ======  =====   ======= ====");
    // The odometer keeps its figure: 045000 shows as 45000, with nothing converted. The total is
    // the sum, 12345.67 + 123.45 = 12469.12.
    EXPECT_EQ(run.row(5),
              "   1  03-15-86   45000  BRAKE PADS AND DISCS     12,345.67 123.45 12,469.12  bh*");
    const std::string printed = read_bytes(home.home.file("PRINTER.TXT"));
    EXPECT_NE(printed.find("|  DATE   | ODOM. KM |       DESCRIPTION        |"), std::string::npos);
}

// A new log holds only a placeholder, shown as number 1 with the rest of the row blank. One row is
// less than a page, so the four paging keys have nowhere to go, and the outcome script_ended shows
// that none of them left the program.
TEST(MaintBrowser, ANewVehicleShowsRecordOneAndNoPagingKeyActs) {
    MaintHome home;
    MaintRun run({keys::page_up, keys::home, keys::page_down, keys::end});
    EXPECT_EQ(run.row(5), "   1" + std::string(76, ' '));
    EXPECT_EQ(run.fg(5, 4), 7);
    EXPECT_EQ(run.row(6), std::string(80, ' '));
    EXPECT_EQ(run.result.outcome, ProgramRun::script_ended);
}

// Each record tries one kind of row. The hidden one loses only its date on screen. The deleted one
// shows a star for its number and nothing else, but still takes a row, so the next is number 4. A
// zero odometer, cost, tax or total shows as blanks.
TEST(MaintBrowser, RowsOfLiveHiddenDeletedAndZeroRecords) {
    const Entry live = entry("03-15-86", "045000", "BRAKE PADS AND DISCS", "12345.67", "123.45", "bh*");
    Entry hidden = live;
    hidden.hidden = 'Y';
    hidden.codes = "A  ";
    Entry deleted = live;
    deleted.status = 'D';
    const Entry zeros = entry("01-02-86", "000000", "WASH", "00000.00", "000.00", "   ");
    // The other fields keep the fixture's defaults: date 01-02-86, OIL CHANGE and codes AG. These
    // numbers have a leading blank and no fixed decimals: " .5" has to read as 0.50, and the tax "
    // 0" shows as blanks, so the total is 0.50 too.
    Entry converted;  // numbers in the converted shape of a change
    converted.odometer = " 1200";
    converted.cost = " .5";
    converted.tax = " 0";
    MaintHome home({live, hidden, deleted, zeros, converted});
    MaintRun run({});
    EXPECT_EQ(run.row(5),
              "   1  03-15-86   45000  BRAKE PADS AND DISCS     12,345.67 123.45 12,469.12  bh*");
    EXPECT_EQ(run.row(6),
              "   2             45000  BRAKE PADS AND DISCS     12,345.67 123.45 12,469.12  A  ");
    EXPECT_EQ(run.row(7), "   *" + std::string(76, ' '));
    EXPECT_EQ(run.fg(7, 4), 2);
    EXPECT_EQ(run.row(8), "   4  01-02-86          WASH" + std::string(52, ' '));
    EXPECT_EQ(run.row(9), row_of({{4, "5"}, {7, "01-02-86"}, {19, "1200"}, {25, "OIL CHANGE"}, {55, "0.50"},
                                  {72, "0.50"}, {78, "AG "}}));
    EXPECT_EQ(run.fg(5, 4), 7);
    for (int c : {7, 17, 25, 50, 60, 67, 78}) EXPECT_EQ(run.fg(5, c), 2) << c;
}

TEST(MaintBrowser, ARecordNumberTooWideForItsColumnShowsAPercentSign) {
    Entry e;
    // The number column has four cells. 12345 gets a percent sign in front and keeps all its
    // digits, six characters, which use up the two blanks before the date at column 7.
    e.number = 12345;
    MaintHome home({e});
    MaintRun run({});
    EXPECT_EQ(run.row(5).substr(0, 14), "%1234501-02-86");
}

TEST(MaintBrowser, ControlBytesOfADamagedRecordShowAsBlanks) {
    Entry e;
    // The literals are split because a hex escape takes in as many hex digits as follow it:
    // unsplit, \x0CB would be one escape. The text holds a form feed, a bell and a line end.
    e.description = std::string("A\x0C" "B\x07" "C\r\n", 7);
    MaintHome home({e, Entry{}});
    MaintRun run({});
    // Seven bytes give seven cells, with a blank for each control byte. The line end must not push
    // the next record off row 6, and the bell must not sound.
    EXPECT_EQ(run.cells(5, 25, 31), "A B C  ");
    EXPECT_EQ(run.row(6).substr(0, 4), "   2");
    EXPECT_EQ(run.terminal.beeps, 0);
}

struct PagingCase {
    int records;
    Keys keys;
    std::vector<int> shown;
};

// The page is ten records and opens on the last ten. A move that would pass either end stops there
// with a full page: with 25 records PgUp goes from 16-25 to 6-15 and then to 1-10, and PgDn from
// there to 11-20 and then to 16-25. With ten records or fewer the page stays put.
TEST(MaintBrowser, PagingKeys) {
    const std::vector<PagingCase> cases = {
        {10, {}, range(1, 10)},
        {10, {keys::page_up, keys::home, keys::page_down, keys::end}, range(1, 10)},
        {11, {}, range(2, 11)},
        {11, {keys::page_up}, range(1, 10)},
        {11, {keys::home}, range(1, 10)},
        {11, {keys::page_up, keys::page_down}, range(2, 11)},
        {11, {keys::home, keys::end}, range(2, 11)},
        {11, {keys::page_down}, range(2, 11)},
        {25, {}, range(16, 25)},
        {25, {keys::page_up}, range(6, 15)},
        {25, {keys::page_up, keys::page_up}, range(1, 10)},
        {25, {keys::page_up, keys::page_up, keys::page_down}, range(11, 20)},
        {25, {keys::page_up, keys::page_up, keys::page_down, keys::page_down}, range(16, 25)},
        {25, {keys::home, keys::page_down, keys::end, keys::page_down}, range(16, 25)},
        {25, {keys::home, keys::page_up}, range(1, 10)},
        {3, {keys::page_up, keys::page_down}, range(1, 3)},
    };
    for (const auto& c : cases) {
        MaintHome home(entries(c.records));
        MaintRun run(c.keys);
        EXPECT_EQ(run.shown(), c.shown) << c.records << " records, " << c.keys.size() << " keys";
    }
}

TEST(MaintBrowser, OrdinaryAndUnusedKeysDoNothing) {
    MaintHome home(entries(25));
    std::string before = home.mnt();
    // In the browser an unused key is ignored without a beep, unlike in the add form, where a
    // refused key sounds one.
    MaintRun run(typed("QIx ") + Keys{keys::enter, keys::esc, keys::f5, keys::shift_f2, keys::up});
    EXPECT_EQ(run.shown(), range(16, 25));
    EXPECT_EQ(run.row(1).substr(53, 23), "  DISPLAY MAINTENANCE  ");
    EXPECT_EQ(run.row(16), std::string(80, ' '));
    EXPECT_EQ(home.mnt(), before);
    EXPECT_EQ(run.terminal.beeps, 0);
}

TEST(MaintProgram, F10HandsBackToTheMainMenuWithTheFilesClosed) {
    MaintHome home(entries(2));
    MaintRun run({"x", keys::f10});
    EXPECT_EQ(run.result.outcome, ProgramRun::handed_over);
    EXPECT_EQ(run.result.target, "TMENU.EXE");
    EXPECT_EQ(run.row(1), std::string(80, ' '));
    EXPECT_EQ(run.con.screen.foreground, 7);
    // The single-instance lock went with the control file: the next program can open it.
    MaintRun next({keys::f10});
    // run is still in scope here, so the lock must have been released by the program on its way
    // out and not by the test's clean-up.
    EXPECT_EQ(next.result.outcome, ProgramRun::handed_over);
}

// flushed_after holds how many keys had been read at each discard. The numbers beside the script
// give that count, so a key added to the script shifts all the expected figures after it. The
// change is finished by Enter, key 38; the hide needs no Enter, and its prompt returns after the
// fourth digit, key 44.
TEST(MaintProgram, TypedAheadKeysAreDiscardedBeforeEachFormPromptAndQuestion) {
    MaintHome home(entries(2));
    const Keys record = typed("031586" "045000" "X") + Keys{keys::tab} + typed("0000100" "00000" "   ") +
                        Keys{keys::enter};                                        // keys 2-31
    MaintRun run(Keys{keys::f1} + record + Keys{keys::esc} +                      // 1-32
                 Keys{keys::f2} + typed("0001") + Keys{keys::enter, keys::esc} +  // 33-39
                 Keys{keys::shift_f1} + typed("0002") + Keys{keys::esc} +         // 40-45
                 Keys{keys::f3, keys::esc} +                                      // 46-47
                 Keys{keys::f9, "n"} +                                            // 48-49
                 Keys{keys::f10});                                                // 50
    EXPECT_EQ(run.result.outcome, ProgramRun::handed_over);
    // Each add form, each record-number prompt (again after each record changed or hidden),
    // the printer question, and twice on the way out.
    EXPECT_EQ(run.terminal.flushed_after, (std::vector<int>{1, 31, 33, 38, 40, 44, 46, 48, 50, 50}));
}

// Four starts that do not reach the browser: no vehicle, no log, a log too short for one record,
// and a missing log with no key pressed. The first three hand back to the main menu after one key;
// the fourth keeps waiting.
TEST(MaintProgram, NoVehicleOrNoLogSaysSoAndCreatesNothing) {
    {
        TempHome home;
        MaintRun run({"x"});
        EXPECT_EQ(run.result.outcome, ProgramRun::handed_over);
        EXPECT_EQ(run.result.target, "TMENU.EXE");
        // The message is looked for in last_presented, the last screen the terminal was given,
        // since the program has already left. The last case can read the console with row, because
        // there the program is still waiting.
        std::string shown = screen_row_text(run.terminal.last_presented, 18);
        EXPECT_NE(shown.find("* NO VEHICLE SELECTED - PRESS ANY KEY *"), std::string::npos) << shown;
        EXPECT_EQ(attr_foreground(run.terminal.last_presented.cells[17][shown.find('*')].attr), 13);
    }
    {
        MaintHome home;
        std::remove("VAN.MNT");
        MaintRun run({"x"});
        EXPECT_EQ(run.result.outcome, ProgramRun::handed_over);
        EXPECT_NE(screen_row_text(run.terminal.last_presented, 18)
                      .find("* MAINTENANCE-LOG FILE VAN.MNT NOT FOUND - PRESS ANY KEY *"),
                  std::string::npos);
        EXPECT_FALSE(file_exists(home.home.file("VAN.MNT")));
    }
    {
        MaintHome home;
        // 100 bytes are less than one record of 128, so the log counts as empty, and it must keep
        // those bytes.
        write_bytes(home.home.file("VAN.MNT"), std::string(100, ' '));
        MaintRun run({"x"});
        EXPECT_EQ(run.result.outcome, ProgramRun::handed_over);
        EXPECT_NE(screen_row_text(run.terminal.last_presented, 18).find("VAN.MNT IS EMPTY"), std::string::npos);
        EXPECT_EQ(home.mnt(), std::string(100, ' '));
    }
    {
        // Until a key is pressed the message stays.
        MaintHome home;
        std::remove("VAN.MNT");
        MaintRun run({});
        EXPECT_EQ(run.result.outcome, ProgramRun::script_ended);
        EXPECT_NE(run.row(18).find("NOT FOUND"), std::string::npos);
    }
}

// ---- Add (F1) ----

// A record typed key by key into the add form: date, odometer, description (with a Tab
// when shorter than 24), cost, tax, codes and Enter.
Keys record_keys(const std::string& date, const std::string& odometer, const std::string& description,
                 const std::string& cost, const std::string& tax, const std::string& codes) {
    // Digits are given without dashes or points: date 6, odometer 6, cost 7 (0012500 for 125.00)
    // and tax 5 (00750 for 7.50). The form puts the separators in itself. A shorter date is right
    // when part of it has been typed already.
    Keys k = typed(date + odometer + description);
    // The 24th character moves the form on to the cost by itself, so a Tab after it would act on
    // the cost and not on the description.
    if (description.size() < 24) k.push_back(keys::tab);
    return k + typed(cost + tax + codes) + Keys{keys::enter};
}

// F1 opens the form. It stays open after a record is written, so a second record in the same run
// takes record_keys alone.
Keys add_keys(const std::string& date, const std::string& odometer, const std::string& description,
              const std::string& cost, const std::string& tax, const std::string& codes) {
    return Keys{keys::f1} + record_keys(date, odometer, description, cost, tax, codes);
}

// Low byte first, as the record number is stored: 300 gives 2C and then 01.
std::string number_bytes(int n) { return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)}; }

TEST(MaintAdd, TheFirstRecordReplacesThePlaceholder) {
    MaintHome home;
    MaintRun run(add_keys("031586", "045000", "BRAKES", "0012500", "00750", "Bh*"));
    ASSERT_EQ(home.mnt().size(), 128u);
    // The 128 bytes in order: two blanks, the number in two bytes, two blanks, date 8, odometer 7,
    // description 24, cost 9, tax 7, total 9, codes 3 and 55 zero bytes. The offsets used with
    // substr in the later tests follow from this, for instance 61 for the total and 70 for the
    // codes. The total is stored without padding zeros: 125.00 + 7.50 becomes 132.5 after a blank.
    const std::string expected = "  " + number_bytes(1) + "  " + "03-15-86" + "045000 " + "BRAKES" +
                                 std::string(18, ' ') + "00125.00 " + "007.50 " + " 132.5   " + "Bh*" +
                                 std::string(55, '\0');
    EXPECT_EQ(home.record(1), expected);
    // The page shows it and the form waits for the next record.
    EXPECT_EQ(run.row(5), "   1  03-15-86   45000  BRAKES                      125.00   7.50    132.50  Bh*");
    EXPECT_EQ(run.row(16).substr(6, 8), shades(2) + "-" + shades(2) + "-" + shades(2));
    EXPECT_EQ(run.row(1).substr(53, 23), bars(4) + "  ADD MAINTENANCE  ");
    EXPECT_EQ(run.fg(1, 54), 1);
    EXPECT_EQ(run.fg(1, 60), 12);
    EXPECT_EQ(run.row(21).substr(0, 20), " Esc = CANCEL ADD   ");
    EXPECT_EQ(run.row(22), std::string(80, ' '));
    EXPECT_EQ(run.row(25), std::string(80, ' '));
    EXPECT_EQ(run.con.cursor_row(), 16);
    EXPECT_EQ(run.con.cursor_column(), 7);
    EXPECT_TRUE(run.con.screen.cursor_visible);
}

TEST(MaintAdd, TheNextRecordIsAppendedWithTheLastDateAsItsDefault) {
    MaintHome home;
    MaintRun run(add_keys("031586", "045000", "BRAKES", "0012500", "00750", "Bh*") +
                 record_keys("      ", "046000", "TYRES", "0020000", "01000", "c +"));
    ASSERT_EQ(home.mnt().size(), 256u);
    const std::string rec = home.record(2);
    EXPECT_EQ(rec.substr(0, 6), "  " + number_bytes(2) + "  ");
    EXPECT_EQ(rec.substr(6, 8), "03-15-86");
    EXPECT_EQ(rec.substr(14, 7), "046000 ");
    EXPECT_EQ(rec.substr(61, 9), " 210     ");
    EXPECT_EQ(rec.substr(70, 3), "c  ");  // no maintenance code, "+" for not a loan
    EXPECT_EQ(run.shown(), range(1, 2));
}

// A deleted record is not treated as a placeholder: its number is not used again and its bytes
// stay as they were, so the new record is appended.
TEST(MaintAdd, ALogWhoseOnlyRecordIsDeletedGetsRecordTwo) {
    Entry deleted;
    deleted.status = 'D';
    MaintHome home({deleted});
    const std::string first = home.record(1);
    MaintRun run(add_keys("031586", "045000", "BRAKES", "0012500", "00750", "Bh*"));
    ASSERT_EQ(home.mnt().size(), 256u);
    EXPECT_EQ(home.record(1), first);
    EXPECT_EQ(home.record(2).substr(0, 14), "  " + number_bytes(2) + "  03-15-86");
    EXPECT_EQ(run.row(5), "   *" + std::string(76, ' '));
    EXPECT_EQ(run.row(6).substr(0, 14), "   2  03-15-86");
}

TEST(MaintAdd, ABlankInTheDateOfANewLogIsAZero) {
    // The placeholder's date is eight zero bytes: no digit to take, so a blank is "0" and
    // the month "00" is refused.
    MaintHome home;
    // Traced: 0 and a blank read as 0 make month 00, which is refused with the one beep; the 1
    // then completes 01, 1 and 5 give the day, and the last two blanks give year 00.
    MaintRun run(add_keys("0 115  ", "045000", "BRAKES", "0012500", "00750", "   "));
    EXPECT_EQ(home.record(1).substr(6, 8), "01-15-00");
    EXPECT_EQ(run.terminal.beeps, 1);
}

struct DateCase {
    std::string typed;
    std::string shown;   // columns 7-14 afterwards
    int cursor;          // column of the cursor
    bool refused;
};

// A digit is checked as it is typed, against what stands before it. In 0431 only the 1 is taken
// back, as 04-30 is still possible. In 0230 the refused 0 takes the 3 away with it, since no day
// of February begins with 3. February 29 is accepted while the year is still unknown.
TEST(MaintAdd, DateKeys) {
    const std::vector<DateCase> cases = {
        {"0230", "02-" + shades(2) + "-" + shades(2), 10, true},
        {"0431", "04-3" + shade + "-" + shades(2), 11, true},
        {"0430", "04-30-" + shades(2), 13, false},
        {"13", "1" + shade + "-" + shades(2) + "-" + shades(2), 8, true},
        {"2", shades(2) + "-" + shades(2) + "-" + shades(2), 7, true},
        {"124", "12-" + shades(2) + "-" + shades(2), 10, true},
        {"0229", "02-29-" + shades(2), 13, false},
        {"12\b", "1" + shade + "-" + shades(2) + "-" + shades(2), 8, false},
        {"12-31\b", "12-3" + shade + "-" + shades(2), 11, false},
    };
    for (const DateCase& c : cases) {
        MaintHome home(entries(1));
        std::string keys_typed = c.typed;
        Keys k = {keys::f1};
        // Dashes in a case are there for the reader and are not sent; the form sets them itself. A
        // \b goes in as a one-character key.
        for (char ch : keys_typed)
            if (ch != '-') k.push_back(std::string(1, ch));
        MaintRun run(k);
        EXPECT_EQ(run.cells(16, 7, 14), c.shown) << c.typed;
        EXPECT_EQ(run.con.cursor_column(), c.cursor) << c.typed;
        EXPECT_EQ(run.row(18).substr(1, 16) == "* INVALID DATE *", c.refused) << c.typed;
    }
}

TEST(MaintAdd, FebruaryThirtiethTakesBothDayDigitsAndTheDateCanBeFinished) {
    MaintHome home(entries(1));
    // After the refusal the cursor is back on the first day digit, so record_keys gets only day
    // and year, 2886.
    MaintRun run(Keys{keys::f1} + typed("0230") + record_keys("2886", "045000", "X", "0000100", "00000", "   "));
    EXPECT_EQ(home.record(2).substr(6, 8), "02-28-86");
}

TEST(MaintAdd, TabInTheOdometerStoresZerosWhileWhatWasTypedStays) {
    MaintHome home(entries(1));
    // The first Tab leaves the odometer with 12 typed, which stores 000000 and not 12. The next
    // three leave description, cost and tax, and the untouched amounts are stored as zeros, with a
    // total of 0.
    MaintRun run(Keys{keys::f1} + typed("031586" "12") + Keys{keys::tab} + typed("BRAKES") +
                 Keys{keys::tab, keys::tab, keys::tab} + typed("A  ") + Keys{keys::enter});
    const std::string rec = home.record(2);
    EXPECT_EQ(rec.substr(14, 7), "000000 ");
    EXPECT_EQ(rec.substr(21, 24), "BRAKES" + std::string(18, ' '));
    EXPECT_EQ(rec.substr(45, 9), "00000.00 ");
    EXPECT_EQ(rec.substr(54, 7), "000.00 ");
    EXPECT_EQ(rec.substr(61, 9), " 0       ");
    // Before the Enter the entry line still showed the two digits.
    MaintRun before(Keys{keys::f1} + typed("031586" "12") + Keys{keys::tab});
    EXPECT_EQ(before.cells(16, 17, 22), "12" + shades(4));
    EXPECT_EQ(before.con.cursor_column(), 25);
}

TEST(MaintAdd, BackspaceAtTheStartOfTheOdometerContinuesInTheDate) {
    MaintHome home(entries(1));
    {
        MaintRun run({keys::f1, "0", "3", "1", "5", "8", "6", keys::backspace});
        EXPECT_EQ(run.cells(16, 7, 14), "03-15-8" + shade);
        EXPECT_EQ(run.con.cursor_column(), 14);
    }
    // Backspace takes the 6 out of the year and 7 replaces it, which completes the date and leads
    // back to the odometer, so record_keys gets an empty date. The run above wrote nothing, so the
    // new record is still number 2.
    MaintRun run(Keys{keys::f1} + typed("031586") + Keys{keys::backspace} + typed("7") +
                 record_keys("", "045000", "X", "0000100", "00000", "   "));
    EXPECT_EQ(home.record(2).substr(6, 15), "03-15-87045000 ");
    EXPECT_EQ(run.terminal.beeps, 0);
}

TEST(MaintAdd, BackspaceAtTheStartOfTheDateOnlyBeeps) {
    MaintHome home(entries(1));
    MaintRun run({keys::f1, keys::backspace, "0"});
    EXPECT_EQ(run.terminal.beeps, 1);
    EXPECT_EQ(run.cells(16, 7, 8), "0" + shade);
    EXPECT_EQ(run.row(18), std::string(80, ' '));
}

// The three positions are paid code, maintenance code and loan code, and a blank is accepted in
// each. A plus is stored as a blank, so "  +" and three blanks leave the same bytes.
TEST(MaintAdd, LowerCaseCodesAreStoredAsTyped) {
    struct Case {
        std::string typed, stored;
    } cases[] = {{"fn#", "fn#"}, {"aG*", "aG*"}, {"  +", "   "}, {"b  ", "b  "}, {"Eg+", "Eg "}};
    for (const Case& c : cases) {
        MaintHome home(entries(1));
        MaintRun run(add_keys("031586", "045000", "X", "0000100", "00000", c.typed));
        EXPECT_EQ(home.record(2).substr(70, 3), c.stored) << c.typed;
    }
}

// With no code typed the first position answers, after one letter the second, after two the third.
// The size of 128 shows that Enter did not write the unfinished record.
TEST(MaintAdd, EnterBeforeTheThirdCodeIsRefusedWithThePositionsMessage) {
    struct Case {
        std::string codes;
        std::string message;
    } cases[] = {{"", "* A - F *"}, {"a", "* G - N *"}, {"ag", " +  *  # "}};
    for (const Case& c : cases) {
        MaintHome home(entries(1));
        MaintRun run(Keys{keys::f1} + typed("031586" "045000" "X") + Keys{keys::tab} + typed("0000100" "00000") +
                     typed(c.codes) + Keys{keys::enter});
        EXPECT_EQ(run.cells(18, 71, 79), c.message) << c.codes;
        EXPECT_EQ(run.fg(18, 72), 13);
        EXPECT_EQ(run.terminal.beeps, 1) << c.codes;
        EXPECT_EQ(home.mnt().size(), 128u) << c.codes;
    }
}

TEST(MaintAdd, ARefusedKeyShowsItsFieldsMessageAndIsDropped) {
    const Keys to_description = Keys{keys::f1} + typed("031586" "045000");
    const Keys to_cost = to_description + typed("AB") + Keys{keys::tab};
    const Keys to_codes = to_cost + typed("0000100" "00000");
    struct Case {
        const char* name;
        Keys keys;  // the last one is refused
        std::string message;
        int column;  // of the message on row 18
        int cursor;  // stays where it was
    } cases[] = {
        {"Tab in the date", Keys{keys::f1, keys::tab}, "* INVALID DATE *", 2, 7},
        {"letter in the month's second digit", Keys{keys::f1, "0", "a"}, "* INVALID DATE *", 2, 8},
        {"letter in the odometer", Keys{keys::f1} + typed("031586" "x"), "* INVALID CHARACTER *", 14, 17},
        {"Enter in the description", to_description + typed("AB") + Keys{keys::enter}, "* INVALID CHARACTER *", 25,
         27},
        {"brace in the description", to_description + typed("{"), "* INVALID CHARACTER *", 25, 25},
        {"function key in the description", to_description + Keys{keys::f1}, "* INVALID CHARACTER *", 25, 25},
        {"minus in the cost", to_cost + typed("-"), "* INVALID CHARACTER *", 47, 50},
        {"point typed in the cost after the comma", to_cost + typed("12."), "* INVALID CHARACTER *", 47, 53},
        {"plus in the tax", to_cost + typed("0000100" "+"), "* INVALID CHARACTER *", 58, 60},
        {"Tab in the paid code", to_codes + Keys{keys::tab}, "* A - F *", 71, 78},
        {"paid letter in the maintenance code", to_codes + typed("aa"), "* G - N *", 71, 79},
        {"letter in the loan code", to_codes + typed("agx"), " +  *  # ", 71, 80},
    };
    for (const Case& c : cases) {
        MaintHome home(entries(1));
        MaintRun run(c.keys);
        // Comparing the whole row also proves that no other field's message is on it. The three
        // code positions share column 71 for theirs.
        EXPECT_EQ(run.row(18), row_of({{c.column, c.message}})) << c.name;
        EXPECT_EQ(run.fg(18, c.column + 2), 13) << c.name;
        EXPECT_EQ(run.terminal.beeps, 1) << c.name;
        EXPECT_EQ(run.con.cursor_row(), 16) << c.name;
        // The cursor steps over separators: after 12 in the cost it stands at 53 and not 52,
        // because the comma takes column 52.
        EXPECT_EQ(run.con.cursor_column(), c.cursor) << c.name;
        EXPECT_EQ(run.cells(16, c.cursor, c.cursor), shade) << c.name;
        EXPECT_EQ(home.mnt().size(), 128u) << c.name;
    }
}

TEST(MaintAdd, ADescriptionOfTwentyFourCharactersMovesOnToTheCost) {
    MaintHome home(entries(1));
    MaintRun run(Keys{keys::f1} + typed("031586" "045000" "REAR TYRES AND ALIGNMENT" "0030000" "02400" "bh#") +
                 Keys{keys::enter});
    EXPECT_EQ(home.record(2).substr(6, 67),
              "03-15-86" "045000 " "REAR TYRES AND ALIGNMENT" "00300.00 " "024.00 " " 324     " "bh#");
    EXPECT_EQ(run.terminal.beeps, 0);
    EXPECT_EQ(run.row(6), "   2  03-15-86   45000  REAR TYRES AND ALIGNMENT    300.00  24.00    324.00  bh#");
}

TEST(MaintAdd, OnlyEnterEscAndBackspaceActAfterTheThirdCode) {
    MaintHome home(entries(1));
    const Keys typed_record = Keys{keys::f1} + typed("031586" "045000" "X") + Keys{keys::tab} +
                              typed("0000100" "00000" "ag*");
    // A letter, Tab and End each beep and leave no message, and the codes stay. The second run
    // reopens the third position with Backspace, and # then replaces the star.
    MaintRun run(typed_record + Keys{"b", keys::tab, keys::end});
    EXPECT_EQ(run.terminal.beeps, 3);
    EXPECT_EQ(run.row(18), std::string(80, ' '));
    EXPECT_EQ(run.cells(16, 78, 80), "ag*");
    MaintRun back(typed_record + Keys{keys::backspace, "#", keys::enter});
    EXPECT_EQ(home.record(2).substr(70, 3), "ag#");
}

// The legend begins at column 40, two codes to a row. Codes with blank texts are left out here,
// letter included, whereas the printed form keeps their letters: A and C appear, B does not.
TEST(MaintAdd, CodeLegendsFollowThePosition) {
    MaintHome home(entries(1));
    const Keys to_codes = Keys{keys::f1} + typed("031586" "045000" "X") + Keys{keys::tab} + typed("0000100" "00000");
    {
        MaintRun run(to_codes);
        EXPECT_EQ(run.row(21), row_of({{2, "Esc = CANCEL ADD"}, {41, "A = CASH"}}));
        EXPECT_EQ(run.row(22).substr(39, 41), " C = VISA CARD" + std::string(27, ' '));
        EXPECT_EQ(run.row(23).substr(39, 41), std::string(21, ' ') + "F = ACCOUNT" + std::string(9, ' '));
        EXPECT_EQ(run.fg(21, 41), 15);
        EXPECT_EQ(run.con.cursor_column(), 78);
    }
    {
        MaintRun run(to_codes + typed("a"));
        EXPECT_EQ(run.row(21).substr(39, 41), " G = ENGINE" + std::string(9, ' ') + " H = TYRES" + std::string(11, ' '));
        EXPECT_EQ(run.row(24).substr(39, 41), std::string(21, ' ') + "N = INSURANCE" + std::string(7, ' '));
        EXPECT_EQ(run.row(22).substr(39, 41), std::string(41, ' '));
    }
    {
        MaintRun run(to_codes + typed("ag"));
        EXPECT_EQ(run.row(21).substr(39, 41), std::string(17, ' ') + "+ = NOT LOAN" + std::string(12, ' '));
        EXPECT_EQ(run.row(22).substr(56, 22), "* = LOAN - CPM INCLUDE");
        EXPECT_EQ(run.row(23).substr(56, 22), "# = LOAN - CPM EXCLUDE");
    }
    {
        MaintRun run(to_codes + typed("ag*"));
        // With the third code in, the record is complete: Enter is offered, the legend goes and
        // the cursor is hidden.
        EXPECT_EQ(run.row(21), " Esc   = CANCEL ADD" + std::string(61, ' '));
        EXPECT_EQ(run.row(22), " Enter = WRITE ADD" + std::string(62, ' '));
        EXPECT_EQ(run.row(23), std::string(80, ' '));
        EXPECT_FALSE(run.con.screen.cursor_visible);
    }
    {
        // Reopening the third position brings back its legend, and Enter no longer writes.
        MaintRun run(to_codes + typed("ag*") + Keys{keys::backspace});
        EXPECT_EQ(run.row(21).substr(0, 19), " Esc = CANCEL ADD  ");
        EXPECT_EQ(run.row(22).substr(0, 40), std::string(40, ' '));
        EXPECT_EQ(run.row(21).substr(56, 12), "+ = NOT LOAN");
        EXPECT_EQ(run.con.cursor_column(), 80);
        EXPECT_TRUE(run.con.screen.cursor_visible);
    }
    {
        // Backspace with no code goes back into the tax and takes its last digit.
        MaintRun run(to_codes + Keys{keys::backspace});
        EXPECT_EQ(run.row(21), " Esc = CANCEL ADD" + std::string(63, ' '));
        EXPECT_EQ(run.cells(16, 60, 65), "000.0" + shade);
        EXPECT_EQ(run.con.cursor_column(), 65);
    }
}

TEST(MaintAdd, TheLargestCostAndTaxKeepTheirWholeSum) {
    MaintHome home(entries(1));
    // 99999.99 + 999.99 = 100999.98 fills the nine bytes of the total exactly, leaving no room for
    // the leading blank that smaller totals have.
    MaintRun run(add_keys("031586", "045000", "X", "9999999", "99999", "   "));
    const std::string rec = home.record(2);
    EXPECT_EQ(rec.substr(45, 9), "99999.99 ");
    EXPECT_EQ(rec.substr(54, 7), "999.99 ");
    EXPECT_EQ(rec.substr(61, 9), "100999.98");
    // On screen the total has nine cells and 100,999.98 needs ten characters, so it gets a percent
    // sign and runs through the two blanks before the codes at column 78.
    EXPECT_EQ(run.row(6).substr(49, 28), "99,999.99 999.99 %100,999.98");
}

TEST(MaintAdd, EscWritesNothingAndLeavesThePageAsItWas) {
    MaintHome home(entries(25));
    const std::string before = home.mnt();
    // PgUp first moves to 6-15, so the page after Esc can show whether opening the form changed
    // it.
    MaintRun run(Keys{keys::page_up, keys::f1} + typed("0315") + Keys{keys::esc});
    EXPECT_EQ(home.mnt(), before);
    // The add brought up the last page; Esc does not read the page again.
    EXPECT_EQ(run.shown(), range(16, 25));
    EXPECT_EQ(run.row(1).substr(53, 23), "  DISPLAY MAINTENANCE  ");
    EXPECT_EQ(run.row(16), std::string(80, ' '));
    EXPECT_EQ(run.row(21).substr(0, 10), " F1  = ADD");
    EXPECT_FALSE(run.con.screen.cursor_visible);
    // PgUp then works from the last page.
    MaintRun paged(Keys{keys::page_up, keys::f1, keys::esc, keys::page_up});
    EXPECT_EQ(paged.shown(), range(6, 15));
}

TEST(MaintAdd, EscInTheCodesClearsTheLegends) {
    MaintHome home(entries(1));
    // The a brings up the maintenance legend before Esc. row_of gives a whole row, so a legend
    // text left beside the key help would fail the comparison.
    MaintRun run(Keys{keys::f1} + typed("031586" "045000" "X") + Keys{keys::tab} + typed("0000100" "00000" "a") +
                 Keys{keys::esc});
    EXPECT_EQ(run.row(21), row_of({{2, "F1  = ADD"}, {34, "SF1  = HIDE DATE"}, {60, "PgUp = BACK 10"}}));
    EXPECT_EQ(run.row(22), row_of({{2, "F2  = CHANGE"}, {60, "PgDn = FORWARD 10"}}));
    EXPECT_EQ(run.row(24), row_of({{2, "F9  = PRINT FORM"}, {60, "End  = END OF FILE"}}));
    EXPECT_EQ(home.mnt().size(), 128u);
}

// The page held 1-10 and was full; after the write it is the last ten again, 2-11.
TEST(MaintAdd, TheEleventhRecordBringsUpTheNextPage) {
    MaintHome home(entries(10));
    MaintRun run(add_keys("031586", "045000", "X", "0000100", "00000", "   "));
    EXPECT_EQ(home.mnt().size(), 11u * 128);
    EXPECT_EQ(run.shown(), range(2, 11));
}

TEST(MaintAdd, AFullLogTakesNoFurtherRecord) {
    MaintHome home(entries(1));
    {
        // Only the last possible record is written; that alone brings the file to max_log_records
        // * 128 bytes, the size checked below. The log is closed before the program starts.
        RecordFile log;
        open_record_file(log, "C:VAN.MNT", 128);
        log.buffer = record_bytes(Entry{}, max_log_records);
        write_record(log, max_log_records);
        close_file(log);
    }
    MaintRun run({keys::f1});
    EXPECT_NE(run.row(18).find("* MAINTENANCE LOG IS FULL - NO MORE RECORDS CAN BE ADDED *"), std::string::npos);
    EXPECT_EQ(static_cast<long>(home.mnt().size()), max_log_records * 128);
    // The x only clears the message: the browser's title is back and the log has not grown.
    MaintRun after({keys::f1, "x"});
    EXPECT_EQ(after.row(18), std::string(80, ' '));
    EXPECT_EQ(after.row(1).substr(53, 23), "  DISPLAY MAINTENANCE  ");
    EXPECT_EQ(static_cast<long>(home.mnt().size()), max_log_records * 128);
}

}  // namespace
