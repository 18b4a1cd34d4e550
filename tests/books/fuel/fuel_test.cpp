// The fuel-log program run against a scripted keyboard on fixture logs: screen rows after
// each key sequence and the bytes of VAN.GAS afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "files/control_files.h"
#include "fuel.h"
#include "files/fuel_log_file.h"
#include "core/numbers.h"
#include "files/record_file.h"
#include "fuel_fixtures.h"
#include "test_support.h"

namespace {

using namespace fuel_fixtures;

// A home whose current vehicle is VAN with paid-code texts A and C, and its fuel log.
struct FuelHome {
    // The member is constructed before the constructor body runs, so the control file and the log
    // below are written into the temporary home that the test then uses.
    TempHome home;
    // Builds the home in the order the program needs it: a control record naming the vehicle, the
    // company record for the form's heading, then the log. The default beginning odometer of
    // 1000.0 is the base of most mileages in these tests, so a first fill-up at 1200.0 means 200
    // miles.
    explicit FuelHome(const std::vector<Fill>& fills, const char* beginning = "001000.0") {
        RecordFile control;
        open_control_file(control, 'C');
        // The record is read, altered and written back, so the fields not set here keep their
        // values. The name is padded to eight characters, and the form test expects it printed
        // with its blanks.
        ControlRecord current = read_control_record(control, 1);
        current.name = "VAN     ";
        give_cash_and_visa(current);
        write_control_record(control, 1, current);
        CompanyRecord company;
        company.name = "TARNWICK HAULAGE";
        write_company_record(control, company);
        // The control file is closed before the program under test opens it for itself in FuelRun.
        close_file(control);

        write_van_fuel_log(fills, beginning);
    }
    // Reads the file again at each call, so a test can keep one result as the bytes before a run
    // and compare it with a later call.
    std::string gas() const { return read_bytes(home.file("VAN.GAS")); }
    // Edits one byte of the log, as a damaged or hand-edited file would have it.
    void poke(long k, int offset, const std::string& bytes) const {
        std::string all = gas();
        // Record k counts from 1 and the offset from 0: poke(13, 66, ...) starts at byte 12 * 128
        // + 66 = 1602. The same number of bytes goes out as comes in, so the file keeps its size
        // and the later records stay in place. Offset plus length must not pass 128, or the next
        // record is changed too.
        all.replace(static_cast<size_t>((k - 1) * 128 + offset), bytes.size(), bytes);
        write_bytes(home.file("VAN.GAS"), all);
    }
    // Cuts one 128-byte record out of a fresh read of the log. For the number just past the last
    // record the result is empty, and taking a field from it with substr then throws
    // std::out_of_range; tests that add a record therefore depend on the write having happened.
    std::string record(long k) const { return gas().substr((k - 1) * 128, 128); }
};

// Makes full fill-ups of 10 gallons, 100 miles apart, the first at 1100.0. With the beginning
// record the log holds count + 1 records. The odometer texts live in a static vector, so pointers
// to them outlast the return, but the next call clears it: finish with one result before asking
// for another.
std::vector<Fill> fills(int count) {
    std::vector<Fill> out;
    static std::vector<std::string> odometers;
    odometers.clear();
    for (int i = 0; i < count; ++i) {
        char buf[16];
        // Gives the eight characters of the log's odometer text: i = 0 makes 001100.0 and i = 2099
        // makes 211000.0.
        std::snprintf(buf, sizeof buf, "%06d.0", 1100 + 100 * i);
        odometers.push_back(buf);
    }
    // The pointers are taken in a second loop, once the vector has stopped growing. Growth moves
    // the strings, and a short string may keep its characters inside the object, so a pointer
    // taken while still pushing could be left dangling.
    for (int i = 0; i < count; ++i)
        out.push_back({"01-02-86", odometers[i].c_str(), "010.0", 'Y', "012.50", 'A', "FILL"});
    return out;
}

// A printer that keeps the bytes and the screen shown when printing began.
struct WatchingPrinter : PrinterSink {
    // References to members of the FuelRun that installs this sink. The sink itself is handed over
    // to the console's printer, so what it gathers has to be kept outside it for a test to read
    // after the run.
    const Console& console;
    std::string& bytes;
    Screen& screen_at_start;
    WatchingPrinter(const Console& c, std::string& b, Screen& s) : console(c), bytes(b), screen_at_start(s) {}
    void send(std::string_view data) override {
        // The screen is copied while no byte has been kept yet, which is at the start of printing.
        // That catches the notice shown during the print, which is gone again by the end of the
        // run.
        if (bytes.empty()) screen_at_start = console.screen;
        bytes += data;
    }
};

// Runs the whole program inside the constructor; a test builds one and then reads the screen,
// beeps, flushes and outcome it left. The terminal is declared before the console, because the
// console is constructed from it. When the keys run out with the program still waiting, the
// outcome is script_ended and the screen stays as it was at that moment.
struct FuelRun {
    FlushWatchingTerminal terminal;
    Console con{terminal};
    ProgramRun result;
    std::string printed;
    Screen printing_screen;
    explicit FuelRun(const std::vector<std::string>& keys, bool watch_printer = false) {
        // The terminal gets its pointer to the console before the run starts, since it records
        // console screens at each keyboard flush and at the pause while the program is running.
        terminal.console = &con;
        terminal.add_keys(keys);
        // The sink is replaced just when a test asks for it. Without it the form goes to the
        // PRINTER.TXT file, which other tests read.
        if (watch_printer) con.printer.set_sink(std::make_unique<WatchingPrinter>(con, printed, printing_screen));
        result = run_scripted(run_tfuel, con);
    }
    // Rows count from 1, but the text is indexed from 0, so substr(56, 20) covers columns 57-76,
    // while fg_at takes columns counted from 1.
    std::string row(int r) const { return row_text(con, r); }
    // The record numbers shown on rows 5-14 (first column group), 0 for an empty row.
    std::vector<int> shown() const {
        std::vector<int> out;
        for (int r = 5; r <= 14; ++r) {
            std::string cells = row(r).substr(0, 4);
            // std::stoi throws when the four cells hold no leading number. A record number of five
            // digits is drawn with a leading percent sign, so this helper suits logs whose numbers
            // fit in four cells; the test near the end of a full log reads row 14 directly
            // instead.
            out.push_back(cells == "    " ? 0 : std::stoi(cells));
        }
        return out;
    }
};

// Gives a braced list of keys a type, because a bare braced list cannot be an operand of the +
// that joins key sequences.
std::vector<std::string> seq(std::vector<std::string> keys) { return keys; }

// The expected value for shown(), filled up with zeros to the ten rows of a page: range(1, 3) is
// 1, 2, 3 and seven zeros. A span of more than ten numbers is not shortened and so could not
// match.
std::vector<int> range(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    while (out.size() < 10) out.push_back(0);
    return out;
}

// With no fill-ups and no keys, this is the first page as drawn before any input: title bar,
// headings, the beginning record with just its number and odometer, and the help lines. The row
// pictures are compared in three blocks, starting at rows 2, 5 and 20.
TEST(FuelBrowser, StaticScreenAndTheBeginningRecordAlone) {
    FuelHome home({});
    FuelRun run({});
    EXPECT_EQ(run.row(1).substr(0, 20), "\xDF\xDF\xDF\xDF VAN \xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF");
    EXPECT_EQ(fg_at(run.con, 1, 6), 3);
    EXPECT_EQ(fg_at(run.con, 1, 11), 1);
    EXPECT_EQ(run.row(1).substr(56, 20), "  DISPLAY FUEL-LOG  ");
    EXPECT_EQ(fg_at(run.con, 1, 60), 12);
    expect_screen(run.con, 2, R"(

 REC   DATE    ODOMETER   # GAL   FLL   MPG     COST    PAID     COMMENTS
)");
    // Under the headings' rule: the beginning record alone, then empty rows to the bar.
    expect_screen(run.con, 5, R"(
   1             1000.0













)");
    expect_rows(run.con, 20, 25, R"(

 F1  = ADD                       SF1 = AMPG                PgUp = BACK 10
 F2  = CHANGE                    SF2 = GRAPH               PgDn = FORWARD 10
 F9  = PRINT FORM                                          Home = TOP OF FILE
 F10 = RETURN TO MAIN MENU                                 End  = END OF FILE
)");
    EXPECT_EQ(fg_at(run.con, 24, 60), 11);
}

TEST(FuelBrowser, ShortNameSitsInABox) {
    FuelHome home({});
    {
        RecordFile control;
        open_control_file(control, 'C');
        ControlRecord current = read_control_record(control, 1);
        current.name = "V       ";
        write_control_record(control, 1, current);
        close_file(control);
        // The fixture writes its log as VAN.GAS, and the program looks for a log under the current
        // vehicle's name, so the file has to follow the change of name to V. Without this the run
        // would end in the not-found message instead of the page.
        std::rename("VAN.GAS", "V.GAS");
    }
    FuelRun run({});
    EXPECT_EQ(run.row(1).substr(3, 5), "\xDF V \xDF");
}

TEST(FuelBrowser, RowLayoutOfAFillUp) {
    FuelHome home({{"03-15-86", "001234.5", "012.3", 'Y', "023.45", 'a', "FIRST TANK"},
                   {"03-20-86", "001300.0", "005.0", 'N', "010.00", ' ', ""}});
    FuelRun run({});
    // The 20.0 is the MPG text that the fixture stored in the record. Working it out from the
    // fill-up would give 234.5 miles over 12.3 gallons, about 19.1, so the expected row also shows
    // that the browser displays the stored figure and does not compute one.
    EXPECT_EQ(run.row(6), "   2 03-15-86    1234.5    12.3    Y    20.0    23.45    a    FIRST TANK        ");
    // A partial fill has an empty MPG column, and a blank paid code leaves its cell empty.
    EXPECT_EQ(run.row(7).substr(0, 62), "   3 03-20-86    1300.0     5.0    N            10.00         ");
}

struct PagingCase {
    // One less than the last record number: 24 here gives records 1 to 25.
    int records;  // fuel records after the beginning record, so N = records + 1
    std::vector<std::string> keys;
    std::vector<int> shown;
};

// The page is ten records long and is held inside the log at both ends. With 25 records it opens
// at 16-25; Page Up gives 6-15, and the next, which would begin at -4, gives 1-10. With 11
// records, Page Down from 1-10 cannot reach 11-20 and stops at 2-11. With ten or fewer, each key
// leaves the page where it is.
TEST(FuelBrowser, PagingKeys) {
    const std::vector<PagingCase> cases = {
        {24, {}, range(16, 25)},
        {24, {keys::page_up}, range(6, 15)},
        {24, {keys::page_up, keys::page_up}, range(1, 10)},
        {24, {keys::page_up, keys::page_up, keys::page_down}, range(11, 20)},
        {24, {keys::page_up, keys::page_up, keys::page_down, keys::end}, range(16, 25)},
        {24, {keys::home, keys::page_down, keys::page_down}, range(16, 25)},
        {10, {}, range(2, 11)},
        {10, {keys::home}, range(1, 10)},
        {10, {keys::home, keys::page_down}, range(2, 11)},
        {9, {keys::page_up}, range(1, 10)},
        {9, {keys::page_down}, range(1, 10)},
        {9, {keys::home}, range(1, 10)},
        {9, {keys::end}, range(1, 10)},
        {0, {keys::page_up, keys::end}, range(1, 1)},
    };
    for (const auto& c : cases) {
        // Each case gets a home and a run of its own, so the page a case starts from is the
        // opening one and not where the case before it stopped.
        FuelHome home(fills(c.records));
        FuelRun run(c.keys);
        EXPECT_EQ(run.shown(), c.shown) << c.records << " fill-ups, " << c.keys.size() << " keys";
    }
}

TEST(FuelBrowser, OtherKeysAreIgnored) {
    FuelHome home(fills(24));
    FuelRun run(typed("Q") + std::vector<std::string>{keys::enter, keys::esc, "I", keys::f5});
    EXPECT_EQ(run.shown(), range(16, 25));
    // The page alone would not show that the program is still running: script_ended says it was
    // waiting for another key after Esc and the others, rather than having handed over to the
    // menu.
    EXPECT_EQ(run.result.outcome, ProgramRun::script_ended);
}

TEST(FuelTotals, TwoFullFillsWithAPartialBetweenAndAPartialAfter) {
    // The first line counts the whole log: 1500.0 - 1000.0 = 500 miles, 10 + 5 + 5 + 4 = 24
    // gallons. The second stops at the last full fill, record 4: 400 miles, 20 gallons and $20.50,
    // which gives 20.0. The last partial is left out there because the miles driven on it are not
    // yet known to match its gallons.
    FuelHome home({{"01-01-86", "001200.0", "010.0", 'Y', "010.00", ' ', ""},
                   {"01-02-86", "001300.0", "005.0", 'N', "005.00", ' ', ""},
                   {"01-03-86", "001400.0", "005.0", 'Y', "005.50", ' ', ""},
                   {"01-04-86", "001500.0", "004.0", 'N', "004.00", ' ', ""}});
    FuelRun run({keys::shift_f1});
    // The pause ran, then the help lines came back; look at what was shown before that.
    EXPECT_EQ(run.terminal.paused_ms, 3000);
    // The copy taken at the pause is needed because the totals stand for three seconds and the
    // help lines are then drawn over them in the final screen.
    const Screen& shown = run.terminal.paused_screen;
    // Rows 21-24 were cleared first: nothing of the help lines is left beside the totals.
    expect_screen(shown, 21, R"(
   TOTAL:   MILES =    500.0     GALLONS =     24.0     COST =     $24.50

    AMPG:   MILES =    400.0     GALLONS =     20.0     COST =     $20.50
            AVERAGE MILES PER GALLON =  20.0
)");
    // Cells are indexed from 0, so [20][3] is row 21, column 4, the T of TOTAL; [20][13] is inside
    // the word MILES and [20][25] is inside the figure 500.0. The three parts of the line have
    // different colours.
    EXPECT_EQ(attr_foreground(shown.cells[20][3].attr), 12);
    EXPECT_EQ(attr_foreground(shown.cells[20][13].attr), 6);
    EXPECT_EQ(attr_foreground(shown.cells[20][25].attr), 11);
    // Afterwards the help lines are back.
    EXPECT_EQ(run.row(21).substr(0, 10), " F1  = ADD");
}

// The totals read a long log a block of records at a time: the sums and the last full
// fill-up (found walking down from the end) must not lose or repeat a record where one
// block ends and the next begins. 2,100 fill-ups 100 miles apart, of 1 to 10 gallons in
// turn at $1.25 a gallon; the last 1,100 are partial, so the walk down crosses blocks.
TEST(FuelTotals, ALongLogIsSummedAcrossItsReadBlocks) {
    // The last odometer is 211000.0, so the total is 210,000 miles. The last full fill is the
    // 1,000th, at 101000.0, which makes 100,000 miles for the average.
    std::vector<Fill> log = fills(2100);
    // These vectors own the texts that the fill-ups point at below, so they have to live until
    // FuelHome has written the log. They are filled completely before the first pointer is taken.
    std::vector<std::string> gallons, costs;
    for (int g = 1; g <= 10; ++g) {
        char text[16];
        std::snprintf(text, sizeof text, "%03d.0", g);
        gallons.push_back(text);
        // Costs are worked out in whole cents, so no rounding comes in: 7 gallons are 875 cents,
        // split by / 100 and % 100 into 008.75.
        std::snprintf(text, sizeof text, "%03d.%02d", g * 125 / 100, g * 125 % 100);
        costs.push_back(text);
    }
    for (size_t i = 0; i < log.size(); ++i) {
        log[i].gallons = gallons[i % 10].c_str();
        log[i].cost = costs[i % 10].c_str();
        // Index 1000 is the 1,001st fill-up, so the last 1,100 are partial and the full ones fill
        // exactly 100 turns of ten: 5,500 gallons and $6,875.00. 100,000 miles over those gallons
        // are 18.18, shown as 18.2.
        if (i >= 1000) log[i].fill = 'N';
    }
    FuelHome home(log);
    FuelRun run({keys::shift_f1});
    ASSERT_EQ(run.result.outcome, ProgramRun::script_ended) << run.result.error;
    // 210 turns of 55 gallons and $68.75; the first 1,000 fill-ups are 100 turns.
    expect_screen(run.terminal.paused_screen, 21, R"(
   TOTAL:   MILES = 210000.0     GALLONS = 11,550.0     COST = $14,437.50

    AMPG:   MILES = 100000.0     GALLONS =  5,500.0     COST =  $6,875.00
            AVERAGE MILES PER GALLON =  18.2
)");
}

TEST(FuelTotals, NoFullFillGivesZeroAverages) {
    // The one fill-up is partial, so the search for a full fill goes down to the beginning record
    // and the second line covers no miles and no gallons. The average is then shown as 0.0 rather
    // than the result of 0 over 0, while the total still counts 1300.0 - 1000.0 = 300 miles.
    FuelHome home({{"01-02-86", "001300.0", "005.0", 'N', "005.00", ' ', ""}});
    FuelRun run({keys::shift_f1});
    expect_screen(run.terminal.paused_screen, 21, R"(
   TOTAL:   MILES =    300.0     GALLONS =      5.0     COST =      $5.00

    AMPG:   MILES =      0.0     GALLONS =      0.0     COST =      $0.00
            AVERAGE MILES PER GALLON =   0.0
)");
}

TEST(FuelTotals, OnlyTheBeginningRecordShowsZeros) {
    // The beginning record is also the last one, so the difference in odometer is zero and there
    // is nothing to add up.
    FuelHome home({});
    FuelRun run({keys::shift_f1});
    expect_screen(run.terminal.paused_screen, 21, R"(
   TOTAL:   MILES =      0.0     GALLONS =      0.0     COST =      $0.00

    AMPG:   MILES =      0.0     GALLONS =      0.0     COST =      $0.00
            AVERAGE MILES PER GALLON =   0.0
)");
}

TEST(FuelTotals, ZeroGallonsInADamagedLogGiveNoAverage) {
    FuelHome home({{"01-01-86", "001200.0", "000.0", 'Y', "010.00", ' ', ""}});
    FuelRun run({keys::shift_f1});
    // The outcome shows that the program went on to wait for a key after the totals and did not
    // end in an error over the division by zero gallons.
    EXPECT_EQ(run.result.outcome, ProgramRun::script_ended);
    // 200 miles over no gallons: the figures stand, the average is 0.
    expect_screen(run.terminal.paused_screen, 21, R"(
   TOTAL:   MILES =    200.0     GALLONS =      0.0     COST =     $10.00

    AMPG:   MILES =    200.0     GALLONS =      0.0     COST =     $10.00
            AVERAGE MILES PER GALLON =   0.0
)");
}

// F1, then a whole fill-up typed key by key.
std::vector<std::string> add_keys(const std::string& date, const std::string& odo, const std::string& gal,
                                  const std::string& fill, const std::string& cost, const std::string& paid,
                                  const std::string& comments) {
    // The digits are typed without separators, which the masks supply: 010486 is the date
    // 01-04-86, 0013900 the odometer 001390.0, 0100 the gallons 010.0 and 01000 the cost 010.00.
    // Each of these fields must be typed to its full width, since a full field passes the keys on
    // to the next one. The comments vary in length and are closed by the Enter that writes the
    // record.
    return std::vector<std::string>{keys::f1} + typed(date + odo + gal + fill + cost + paid + comments) +
           std::vector<std::string>{keys::enter};
}

TEST(FuelAdd, FirstFillUpDefaultsToZeroDateAndRefusesMonthZero) {
    FuelHome home({});
    // A blank takes the digit of the default date. With no earlier fill-up that default is zeros,
    // so the first blank gives 0 and the second would make the month 00, which is refused.
    FuelRun run({keys::f1, " ", " "});
    EXPECT_EQ(run.row(18).substr(1, 16), "* INVALID DATE *");
    // The refusal empties just the second cell of the month: the first 0 stands and the shade
    // character marks the cell waiting for a digit.
    EXPECT_EQ(run.row(16).substr(5, 3), "0\xB1-");
    EXPECT_EQ(run.row(1).substr(60, 16), "  ADD FUEL-LOG  ");
    EXPECT_EQ(run.row(21).substr(1, 18), "Esc = CANCEL ADD  ");
}

TEST(FuelAdd, FullFillAfterTwoPartialsCoversAllTheirGallons) {
    FuelHome home({{"01-01-86", "001100.0", "010.0", 'Y', "010.00", ' ', ""},
                   {"01-02-86", "001150.0", "005.0", 'N', "005.00", ' ', ""},
                   {"01-03-86", "001200.0", "004.0", 'N', "004.00", ' ', ""}});
    FuelRun run(add_keys("010486", "0013900", "0100", "Y", "01000", "C", "LONG TRIP"));
    ASSERT_EQ(home.gas().size(), 5u * 128);
    // The offsets used on a record in these tests are: number 0-4, date 5-12, odometer 13-21,
    // gallons 22-29, fill flag 30, MPG 31-38, cost 39-46, paid code 47, comments 48-65, then
    // unused bytes up to 127.
    std::string rec = home.record(5);
    // The number is stored low byte first after a space. The expected string is given its length,
    // 5, because it contains a zero byte and would otherwise end there.
    EXPECT_EQ(rec.substr(0, 5), std::string(" \x05\x00  ", 5));
    EXPECT_EQ(rec.substr(5, 8), "01-04-86");
    EXPECT_EQ(rec.substr(13, 9), "001390.0 ");
    EXPECT_EQ(rec.substr(22, 8), "010.0   ");
    EXPECT_EQ(rec.substr(30, 1), "Y");
    // The base is the last full fill, at 1100.0, not the partial just before: 1390.0 - 1100.0 =
    // 290 miles, and the gallons are 5 + 4 + 10 = 19. The result 15.26315... is cut to the eight
    // characters of the field, one of them the leading space.
    EXPECT_EQ(rec.substr(31, 8), " 15.2631");  // 290 miles over 19.0 gallons
    EXPECT_EQ(rec.substr(39, 8), "010.00  ");
    EXPECT_EQ(rec.substr(47, 1), "C");
    EXPECT_EQ(rec.substr(48, 18), "LONG TRIP         ");
    // The page shows the new record and the form is ready for the next one.
    EXPECT_EQ(run.row(9).substr(0, 13), "   5 01-04-86");
    // The stored text is cut, but the page rounds it to one decimal: 15.2631 is shown as 15.3.
    EXPECT_EQ(run.row(9).substr(39, 5), " 15.3");
}

// Three partials sum to a different last bit newest first (as the add goes down the log)
// than oldest first: 1241.6 miles over them and 6.2 gallons are 31.9999 one way and 32 the
// other. The add and a later change store the same text, the one MPG rule's.
TEST(FuelAdd, AChangeElsewhereKeepsTheMpgTheAddStoredOverThreePartials) {
    FuelHome home({{"01-01-86", "001100.0", "014.1", 'N', "014.10", ' ', ""},
                   {"01-02-86", "001200.0", "004.3", 'N', "004.30", ' ', ""},
                   {"01-03-86", "001300.0", "014.2", 'N', "014.20", ' ', ""}});
    // No earlier fill is full, so the stretch runs from the beginning record: 2241.6 - 1000.0 =
    // 1241.6 miles, over 14.1 + 4.3 + 14.2 + 6.2 = 38.8 gallons. In exact arithmetic that is 32,
    // so the stored 31.9999 comes from the order of the additions and the cut that follows.
    FuelRun add(add_keys("010486", "0022416", "0062", "Y", "01000", "C", "LONG TRIP"));
    EXPECT_EQ(home.record(5).substr(31, 8), " 31.9999");
    // Six End keys step from the date over odometer, gallons, fill, cost and paid to the comments.
    // The edit touches record 4, a partial, and so makes the program work out the MPG of record 5,
    // the full fill after it, once more.
    FuelRun change(seq({keys::f2}) + typed("0004") +
                   seq({keys::end, keys::end, keys::end, keys::end, keys::end, keys::end}) + typed("EDITED") +
                   seq({keys::enter}));
    EXPECT_EQ(home.record(4).substr(48, 6), "EDITED");
    EXPECT_EQ(home.record(5).substr(31, 8), " 31.9999");
}

TEST(FuelAdd, PartialFillStoresZeroBytesForItsMpg) {
    FuelHome home({});
    FuelRun run(add_keys("010486", "0011000", "0050", "n", "00500", " ", ""));
    std::string rec = home.record(2);
    EXPECT_EQ(rec.substr(30, 1), "n");
    // A partial fill has no MPG of its own; the field holds eight zero bytes, not blanks and not
    // the text of a zero. The small n is stored as typed and counts as partial just as N does.
    EXPECT_EQ(rec.substr(31, 8), std::string(8, '\0'));
    EXPECT_EQ(rec.substr(47, 1), " ");
    EXPECT_EQ(run.row(6).substr(39, 5), "     ");
}

TEST(FuelAdd, MpgIsCutToEightCharacters) {
    FuelHome home({});
    FuelRun run(add_keys("010486", "0011000", "0030", "Y", "00500", " ", ""));
    // A leading space and seven characters fill the field, so 33.33333... ends after four
    // decimals.
    EXPECT_EQ(home.record(2).substr(31, 8), " 33.3333");  // 100 miles over 3.0 gallons
}

TEST(FuelAdd, EqualOdometerAndZeroGallonsAndCostAreRefused) {
    FuelHome home({{"01-01-86", "001100.0", "010.0", 'Y', "010.00", ' ', ""}});
    {
        // The odometer typed is 001100.0, the same as the last record's. A new reading has to be
        // greater, not merely no smaller, so that a stretch cannot cover zero miles.
        FuelRun run({keys::f1, "0", "1", "0", "4", "8", "6", "0", "0", "1", "1", "0", "0", "0"});
        EXPECT_EQ(run.row(18).substr(8, 31), "* PLEASE ENTER ODOMETER AGAIN *");
        // The whole entry is emptied back to its mask, unlike the date, where the digits before
        // the refused one stay.
        EXPECT_EQ(run.row(16).substr(15, 8), "\xB1\xB1\xB1\xB1\xB1\xB1.\xB1");
    }
    {
        FuelRun run(seq({keys::f1}) + typed("010486" "0011001" "0000"));
        EXPECT_EQ(run.row(18).substr(13, 30), "* PLEASE ENTER GALLONS AGAIN *");
    }
    {
        FuelRun run(seq({keys::f1}) + typed("010486" "0011001" "0001" "Y" "00000"));
        EXPECT_EQ(run.row(18).substr(38, 27), "* PLEASE ENTER COST AGAIN *");
    }
    {
        // 000.1 and 000.01 are accepted.
        FuelRun run(add_keys("010486", "0011001", "0001", "Y", "00001", " ", ""));
        // It is record 3 because the three refused runs above wrote nothing: the log still ended
        // at record 2 when this run began.
        EXPECT_EQ(home.record(3).substr(22, 5), "000.1");
        EXPECT_EQ(home.record(3).substr(39, 6), "000.01");
    }
}

TEST(FuelAdd, RecordElevenSwitchesThePageBeforeTheNextEntry) {
    // Nine fill-ups and the beginning record fill one page exactly, 1-10. The new record 11 does
    // not fit, so the page moves on by one record to 2-11 rather than by a whole page.
    FuelHome home(fills(9));
    FuelRun run(add_keys("010486", "0050000", "0100", "Y", "01000", " ", ""));
    EXPECT_EQ(run.shown(), range(2, 11));
    EXPECT_EQ(home.gas().size(), 11u * 128);
}

// A written fill-up keeps the unused bytes (66-127) of the record read last. Adding from
// an earlier page reads the last fill-up and its MPG base first and then brings the page to
// the end, reading it from the bottom up: the new record takes the page's top record's bytes.
TEST(FuelAdd, FromAnEarlierPageTheNewFillUpKeepsTheUnusedBytesOfThePagesTopRecord) {
    FuelHome home(fills(12));
    // Bytes 66-127 of each record get a letter of their own, from a for record 1 to m for record
    // 13, so the tail of the new record tells which record was last in the buffer.
    for (long k = 1; k <= 13; ++k) home.poke(k, 66, std::string(62, static_cast<char>('a' + k - 1)));
    FuelRun run(seq({keys::home}) + add_keys("010486", "0050000", "0100", "Y", "01000", " ", ""));
    EXPECT_EQ(run.shown(), range(5, 14));
    ASSERT_EQ(home.gas().size(), 14u * 128);
    EXPECT_EQ(home.record(14).substr(66), std::string(62, 'd'));  // record 4, the top of the page 4-13
}

TEST(FuelAdd, EscWritesNothingButKeepsEarlierRecords) {
    FuelHome home({});
    FuelRun run(add_keys("010486", "0011000", "0100", "Y", "01000", " ", "") +
            std::vector<std::string>{"0", "1", keys::esc});
    // The beginning record and the first fill-up: the two digits typed into the second form left
    // no trace in the file.
    EXPECT_EQ(home.gas().size(), 2u * 128);
    EXPECT_EQ(run.row(1).substr(56, 20), "  DISPLAY FUEL-LOG  ");
    EXPECT_EQ(run.row(16), std::string(80, ' '));
}

TEST(FuelAdd, PaidListShownWhileInThePaidField) {
    FuelHome home({});
    // The keys stop as soon as the cost is full, which leaves the cursor in the paid field with
    // the list of codes on screen.
    FuelRun run(seq({keys::f1}) + typed("010486" "0011000" "0100" "Y" "01000"));
    EXPECT_EQ(run.row(21).substr(40, 19), "A = CASH           ");
    EXPECT_EQ(run.row(22).substr(40, 19), "C = VISA CARD      ");
    EXPECT_EQ(run.row(21).substr(60, 4), "    ");  // B has no text
    // Typing the code completes the field and moves to the comments. The list is cleared, and the
    // help then offers Enter to write the record.
    FuelRun after(seq({keys::f1}) + typed("010486" "0011000" "0100" "Y" "01000" "A"));
    EXPECT_EQ(after.row(21).substr(39, 40), std::string(40, ' '));
    EXPECT_EQ(after.row(21).substr(1, 18), "Esc   = CANCEL ADD");
    EXPECT_EQ(after.row(22).substr(1, 17), "Enter = WRITE ADD");
}

TEST(FuelAdd, FullLogRefusesAnotherFillUp) {
    FuelHome home({});
    {
        RecordFile log;
        open_record_file(log, "C:VAN.GAS", 128);
        // A single record is written at the highest allowed number, which stretches the file to
        // its full length without writing the records below it. The program takes the number of
        // records from such a log as the maximum.
        set_field(log, fuel_field::record_number, log_number_field(max_log_records, 4));
        write_record(log, max_log_records);
        close_file(log);
    }
    FuelRun run({keys::f1});
    EXPECT_NE(run.row(18).find("FULL"), std::string::npos);
    // The size is compared after the refusal, so a record written past the limit would be noticed.
    EXPECT_EQ(static_cast<long>(home.gas().size()), max_log_records * 128);
}

// These fills are 100 miles and 10 gallons apart, which makes 10 MPG, but the fixture stores 20 in
// each. A test can therefore tell by the text whether the program recomputed an MPG (10) or left
// it alone (20).
std::vector<Fill> three_full() {
    return {{"01-01-86", "001100.0", "010.0", 'Y', "010.00", 'A', "ONE"},
            {"01-02-86", "001200.0", "010.0", 'Y', "011.00", ' ', "TWO"},
            {"01-03-86", "001300.0", "010.0", 'Y', "012.00", ' ', "THREE"}};
}

TEST(FuelChange, RecordNumberMustBeOnThePageAndNotOne) {
    FuelHome home(three_full());
    // The beginning record 1 exists but cannot be changed, 9 is past the end of this log, and
    // blanks and zeros name no record. All four are refused with the same message, and the prompt
    // is offered again.
    for (const std::string number : {"0001", "0009", "    ", "0000"}) {
        FuelRun run(seq({keys::f2}) + typed(number));
        EXPECT_EQ(run.row(18).substr(13, 25), "* INVALID RECORD NUMBER *") << number;
        EXPECT_EQ(run.row(16).substr(1, 21), "ENTER RECORD NUMBER: ");
    }
}

TEST(FuelChange, OnlyTheCommentRewritesNumbersConvertedAndRecomputesMpg) {
    FuelHome home(three_full());
    FuelRun run(seq({keys::f2}) + typed("0003") + std::vector<std::string>{keys::end, keys::end, keys::end, keys::end,
                                                                   keys::end, keys::end} +
            typed("NEW NOTE") + std::vector<std::string>{keys::enter});
    std::string rec = home.record(3);
    EXPECT_EQ(rec.substr(5, 8), "01-02-86");
    // A changed record has its numbers rewritten from their values, even in fields that were
    // passed over: 001200.0 becomes 1200 with a leading space and no trailing zeros.
    EXPECT_EQ(rec.substr(13, 9), " 1200    ");
    EXPECT_EQ(rec.substr(22, 8), " 10     ");
    EXPECT_EQ(rec.substr(31, 8), " 10     ");  // 100 miles over 10 gallons, recomputed
    EXPECT_EQ(rec.substr(39, 8), " 11     ");
    EXPECT_EQ(rec.substr(48, 18), "NEW NOTE          ");
    // The next full fill was recomputed too, and keeps its typed shapes.
    EXPECT_EQ(home.record(4).substr(13, 9), "001300.0 ");
    // Of the fill that follows, just the MPG is replaced: 100 miles over 10 gallons gives 10
    // instead of the fixture's 20.
    EXPECT_EQ(home.record(4).substr(31, 8), " 10     ");
    // The record before keeps its old MPG text.
    EXPECT_EQ(home.record(2).substr(31, 8), " 20     ");
    EXPECT_EQ(run.row(7).substr(62, 18), "NEW NOTE          ");
    EXPECT_EQ(run.row(16).substr(1, 21), "ENTER RECORD NUMBER: ");
}

TEST(FuelChange, FullFillChangedToPartialLetsTheNextCoverBothStretches) {
    FuelHome home(three_full());
    // Three End keys lead from the date to the fill flag. With record 3 partial, record 4 has to
    // reach back to record 2 for its base: 1300.0 - 1100.0 = 200 miles.
    FuelRun run(seq({keys::f2}) + typed("0003") + std::vector<std::string>{keys::end, keys::end, keys::end} +
            typed("N") + std::vector<std::string>{keys::enter});
    EXPECT_EQ(home.record(3).substr(30, 1), "N");
    EXPECT_EQ(home.record(3).substr(31, 8), std::string(8, '\0'));
    EXPECT_EQ(home.record(4).substr(31, 8), " 10     ");  // 200 miles over 20 gallons
}

TEST(FuelChange, OdometerMustStayBetweenItsNeighbours) {
    FuelHome home(three_full());
    // 001300.0 is the odometer of record 4 itself. A reading equal to a neighbour's is refused as
    // well, so the allowed values for record 3 lie strictly between 1100.0 and 1300.0.
    FuelRun run(seq({keys::f2}) + typed("0003") + std::vector<std::string>{keys::end} + typed("0013000") +
            std::vector<std::string>{keys::enter});
    EXPECT_EQ(run.row(18).substr(8, 31), "* PLEASE ENTER ODOMETER AGAIN *");
    EXPECT_EQ(home.record(3).substr(13, 9), "001200.0 ");
    // The last record may go up to just below 999999.875.
    FuelRun last(seq({keys::f2}) + typed("0004") + std::vector<std::string>{keys::end} + typed("9999998") +
             std::vector<std::string>{keys::enter});
    EXPECT_EQ(home.record(4).substr(13, 9), "999999.8 ");
}

TEST(FuelChange, EscAbandonsTheRecordAndAsksAgain) {
    FuelHome home(three_full());
    std::string before = home.gas();
    // Three digits of the odometer are already overtyped when Esc comes, so the comparison of the
    // whole file shows that edits stay on the screen until Enter.
    FuelRun run(seq({keys::f2}) + typed("0003") + std::vector<std::string>{keys::end} + typed("001") +
            std::vector<std::string>{keys::esc});
    EXPECT_EQ(home.gas(), before);
    EXPECT_EQ(run.row(16).substr(1, 21), "ENTER RECORD NUMBER: ");
    EXPECT_EQ(run.row(1).substr(57, 19), "  CHANGE FUEL-LOG  ");
}

TEST(FuelPrintForm, SixtySixLinesOnThePrinter) {
    FuelHome home({});
    // The x is refused and the question stays open for the y, so the form is printed once and the
    // refusal accounts for one of the three beeps checked at the end.
    FuelRun run({keys::f9, "x", "y"});
    std::string printed = read_bytes(home.home.file("PRINTER.TXT"));
    std::vector<std::string> lines;
    std::size_t start = 0, end;
    while ((end = printed.find("\r\n", start)) != std::string::npos) {
        lines.push_back(printed.substr(start, end - start));
        start = end + 2;
    }
    // Each line ends in a carriage return and a line feed. The search position must end exactly at
    // the file's length, which shows that nothing, not even a form feed, follows the last line.
    EXPECT_EQ(start, printed.size());
    ASSERT_EQ(lines.size(), 66u);
    const std::string dbl = "|=========|============|========|======|==========|=======|==================|";
    const std::string empty = "|         |            |        |      |          |       |                  |";
    const std::string single = "|---------|------------|--------|------|----------|-------|------------------|";
    EXPECT_EQ(lines[0], " ");
    EXPECT_EQ(lines[1], std::string(33, ' ') + "** FUEL-LOG **");
    EXPECT_EQ(lines[2], " ");
    EXPECT_EQ(lines[3], "TARNWICK HAULAGE" + std::string(24, ' ') + std::string(29, ' ') + "VAN     ");
    // The company name fills a field of 40 (16 letters and 24 blanks), then come 29 blanks and the
    // vehicle's name in its eight.
    EXPECT_EQ(lines[4], " ");
    EXPECT_EQ(lines[5], " ");
    EXPECT_EQ(lines[6], dbl);
    EXPECT_EQ(lines[7], "|  DATE   |  ODOMETER  | # GAL  | FILL |   COST   | PAID  |    COMMENTS      |");
    EXPECT_EQ(lines[8], dbl);
    EXPECT_EQ(lines[9], empty);
    for (int i = 10; i < 50; i += 2) {
        EXPECT_EQ(lines[i], single) << i;
        EXPECT_EQ(lines[i + 1], empty) << i;
    }
    EXPECT_EQ(lines[50], dbl);
    EXPECT_EQ(lines[51], " ");
    EXPECT_EQ(lines[52], " ");
    EXPECT_EQ(lines[53], "   PAID CODES:  A = CASH           "
                         "  B = " + std::string(15, ' ') + "  C = VISA CARD      ");
    EXPECT_EQ(lines[54], "                D = " + std::string(15, ' ') + "  E = " + std::string(15, ' ') +
                             "  F = " + std::string(15, ' '));
    // Blank lines fill the form up to 66, so that the paper stands at the top of the next page
    // without a form feed.
    for (int i = 55; i < 66; ++i) EXPECT_EQ(lines[i], " ") << i;
    EXPECT_EQ(run.terminal.beeps, 3);  // two before the question, one for the refused "x"
}

TEST(FuelPrintForm, AnsweringNoPrintsNothing) {
    FuelHome home({});
    FuelRun run({keys::f9, keys::esc, keys::enter, "N"});
    // Answering N must not even open the printer's file, so its absence is checked and not merely
    // its length.
    EXPECT_FALSE(file_exists(home.home.file("PRINTER.TXT")));
    EXPECT_EQ(run.row(16), std::string(80, ' '));
    EXPECT_EQ(run.row(1).substr(56, 20), "  DISPLAY FUEL-LOG  ");
}

TEST(FuelProgram, F10HandsBackToTheMainMenu) {
    FuelHome home({});
    FuelRun run({"x", keys::f10});
    // F10 ends the program with the name of the next one to run, whereas a script that merely ran
    // out of keys would give script_ended. The x before it is ignored.
    EXPECT_EQ(run.result.outcome, ProgramRun::handed_over);
    EXPECT_EQ(run.result.target, "TMENU.EXE");
    EXPECT_EQ(run.row(1), std::string(80, ' '));
}

TEST(FuelProgram, NoVehicleOrNoLogSaysSoAndCreatesNothing) {
    {
        // Just an empty home, without the control record that FuelHome writes, so there is no
        // current vehicle. The x answers the message, and the program then goes back to the menu.
        TempHome home;
        FuelRun run({"x"});
        EXPECT_EQ(run.result.outcome, ProgramRun::handed_over);
        EXPECT_EQ(run.result.target, "TMENU.EXE");
        // The message is looked for in the last screen presented to the user, because by now the
        // program may have cleared its own screen on the way out.
        EXPECT_NE(screen_row_text(run.terminal.last_presented, 18).find("NO VEHICLE SELECTED"), std::string::npos);
    }
    {
        FuelHome home({});
        std::remove("VAN.GAS");
        FuelRun run({});
        EXPECT_NE(screen_row_text(run.terminal.last_presented, 18).find("VAN.GAS NOT FOUND"), std::string::npos);
        // Opening a log for reading and writing could create it. The check makes sure that a
        // missing log stays missing and is not replaced by an empty one.
        EXPECT_FALSE(file_exists(home.home.file("VAN.GAS")));
    }
}

// ---- Screens as pictures ----

// A row picture: "~" stands for the shade of an empty entry cell.
std::string shaded(std::string picture) {
    for (char& c : picture)
        if (c == '~') c = '\xB1';
    return picture;
}

// The foreground colours of a row as hex digits, "." where the picture does not care.
void expect_colours(const Screen& screen, int row, const std::string& picture) {
    // A picture has to cover all 80 columns. ASSERT returns from this helper alone, so a picture
    // of the wrong length fails the test, but the test itself goes on after the call.
    ASSERT_EQ(picture.size(), 80u);
    for (int c = 1; c <= 80; ++c) {
        char want = picture[c - 1];
        if (want == '.') continue;
        int fg = attr_foreground(screen.cells[row - 1][c - 1].attr);
        // Picks the colour's hex digit out of the literal by its number, so colour 12 compares as
        // C and 15 as F.
        EXPECT_EQ("0123456789ABCDEF"[fg], want) << "row " << row << ", column " << c;
    }
}

// The empty entry form on row 16. The MPG column between fill and cost has no mask, since the
// program works that figure out itself.
const std::string fill_up_masks = shaded(
    "     ~~-~~-~~  ~~~~~~.~   ~~~.~    ~           ~~~.~~    ~    ~~~~~~~~~~~~~~~~~~");
const std::string fill_up_mask_colours =
    ".....66F66F66..666666F6...666F6....6...........666F66....6....666666666666666666";

std::vector<std::string> fill_keys(const std::string& date, const std::string& odo, const std::string& gal,
                                   const std::string& fill, const std::string& cost, const std::string& paid,
                                   const std::string& comments) {
    // The keys of one record without the F1 of add_keys: the form comes back by itself after each
    // record is written, so a second one needs no further F1.
    return typed(date + odo + gal + fill + cost + paid + comments) + std::vector<std::string>{keys::enter};
}

TEST(FuelAdd, MasksAreDrawnThenKeysFlushedThenTheEscLineWritten) {
    FuelHome home({});
    FuelRun run({keys::f1});
    // The number counts the keys read before the flush: F1 and nothing more. Keys waiting in the
    // buffer are dropped after the form is drawn and before the first cell is read.
    ASSERT_EQ(run.terminal.flushed_after, std::vector<int>{1});
    const Screen& at_flush = run.terminal.flush_screens[0];
    EXPECT_EQ(screen_row_text(at_flush, 16), fill_up_masks);
    expect_colours(at_flush, 16, fill_up_mask_colours);
    // At the flush the old help is already gone but the new Esc line is not there yet, which fixes
    // the order of the two steps.
    EXPECT_EQ(screen_row_text(at_flush, 21), std::string(80, ' '));
    EXPECT_EQ(screen_row_text(at_flush, 1).substr(56, 20), "\xDF\xDF\xDF\xDF  ADD FUEL-LOG  ");
    EXPECT_EQ(attr_foreground(at_flush.cells[0][59].attr), 1);
    EXPECT_EQ(attr_foreground(at_flush.cells[0][60].attr), 12);
    // Then the help line, and the cursor waits visible in the first date cell.
    EXPECT_EQ(run.row(21), " Esc = CANCEL ADD  " + std::string(61, ' '));
    EXPECT_EQ(fg_at(run.con, 21, 2), 11);
    for (int r = 22; r <= 24; ++r) EXPECT_EQ(run.row(r), std::string(80, ' ')) << r;
    EXPECT_TRUE(run.con.screen.cursor_visible);
    EXPECT_EQ(run.con.cursor_row(), 16);
    EXPECT_EQ(run.con.cursor_column(), 6);
}

TEST(FuelAdd, EachRecordFlushesOnceBeforeItsForm) {
    FuelHome home({});
    std::vector<std::string> first = fill_keys("010486", "0011000", "0100", "Y", "01000", " ", "ONE");
    std::vector<std::string> second = fill_keys("      ", "0012000", "0100", "N", "01000", " ", "TWO");
    FuelRun run(seq({keys::f1}) + first + second);
    // Each record takes 28 keys (6 + 7 + 4 + 1 + 5 + 1 for the fields, 3 for the comment and
    // Enter), so the flushes come after keys 1, 29 and 57. Nothing is flushed inside a form, so
    // keys typed ahead within it count.
    int after_first = 1 + static_cast<int>(first.size());
    int after_second = after_first + static_cast<int>(second.size());
    EXPECT_EQ(run.terminal.flushed_after, (std::vector<int>{1, after_first, after_second}));
    // Blanks in the date took the last record's date.
    EXPECT_EQ(home.record(3).substr(5, 8), "01-04-86");
    EXPECT_EQ(home.record(3).substr(48, 18), "TWO               ");
    // The written row went from row 16 and the page shows both records.
    EXPECT_EQ(run.shown(), range(1, 3));
    EXPECT_EQ(run.row(16), fill_up_masks);
}

TEST(FuelAdd, BackspaceFromCommentsBackIntoPaidShowsTheListAgain) {
    FuelHome home({});
    // Backspace in the empty comments goes back one field and also wipes the code found there, so
    // the paid cell is shaded again and waits at column 58.
    FuelRun run(seq({keys::f1}) + typed("010486" "0011000" "0100" "Y" "01000" "A") + seq({keys::backspace}));
    EXPECT_EQ(run.row(21), " Esc = CANCEL ADD  " + std::string(21, ' ') + "A = CASH           " +
                               std::string(21, ' '));
    EXPECT_EQ(run.row(22), std::string(40, ' ') + "C = VISA CARD      " + std::string(21, ' '));
    EXPECT_EQ(fg_at(run.con, 21, 41), 15);
    EXPECT_EQ(run.row(16).substr(57, 1), "\xB1");
    EXPECT_EQ(fg_at(run.con, 16, 58), 6);
    EXPECT_EQ(run.con.cursor_row(), 16);
    EXPECT_EQ(run.con.cursor_column(), 58);

    // A new code then goes on into the comments, and the record is written with it.
    FuelRun on(seq({keys::f1}) + typed("010486" "0011000" "0100" "Y" "01000" "A") + seq({keys::backspace}) +
               typed("cX") + seq({keys::enter}));
    // The new code is stored at byte 47 in the small letter typed, and the 18 bytes after it hold
    // the comments, filled up with blanks.
    EXPECT_EQ(home.record(2).substr(47, 19), "cX                 ");
}

TEST(FuelAdd, BackspaceFromPaidIntoCostRemovesTheList) {
    FuelHome home({});
    FuelRun run(seq({keys::f1}) + typed("010486" "0011000" "0100" "Y" "01000") + seq({keys::backspace}));
    EXPECT_EQ(run.row(21), " Esc = CANCEL ADD  " + std::string(61, ' '));
    EXPECT_EQ(run.row(22), std::string(80, ' '));
    // Going back takes away the last digit of the cost as well: 010.00 is left as 010.0 with one
    // shaded cell, and the cursor stands in it at column 53.
    EXPECT_EQ(run.row(16).substr(47, 6), "010.0\xB1");
    EXPECT_EQ(run.con.cursor_column(), 53);
}

TEST(FuelAdd, MpgTextsCutWithoutRounding) {
    // In the first two cases cutting and rounding differ: 23.45679 would round to 23.4568 and
    // 123.45652 to 123.457. The number of decimals depends on the digits before the point, as the
    // text is cut by length.
    struct Case {
        const char* odometer;  // typed, beginning odometer 1000.0
        const char* gallons;
        const char* stored;
    };
    const Case cases[] = {
        {"0011900", "0081", " 23.4567"},  // 190.0 / 8.1 = 23.45679...
        {"0015679", "0046", " 123.456"},  // 567.9 / 4.6 = 123.45652...
        {"0010800", "0081", " 9.87654"},  // 80.0 / 8.1 = 9.8765432...
    };
    for (const Case& c : cases) {
        FuelHome home({});
        FuelRun run(add_keys("010486", c.odometer, c.gallons, "Y", "00100", " ", ""));
        EXPECT_EQ(home.record(2).substr(31, 8), c.stored) << c.odometer << " " << c.gallons;
    }
}

TEST(FuelAdd, ZeroGallonsOverTheStretchStoreNoMpg) {
    // A hand-edited partial fill of -5.0 gallons cancels the 5.0 of the full fill.
    FuelHome home({{"01-01-86", "001100.0", "-05.0", 'N', "005.00", ' ', ""}});
    // The stretch covers 200 miles but -5.0 + 5.0 = 0 gallons. The record is still written as a
    // full fill, with zero bytes for its MPG, and the page leaves that column blank.
    FuelRun run(add_keys("010486", "0012000", "0050", "Y", "00500", " ", ""));
    EXPECT_NE(run.result.outcome, ProgramRun::failed) << run.result.error;
    EXPECT_EQ(home.record(3).substr(30, 9), "Y" + std::string(8, '\0'));
    EXPECT_EQ(run.row(7).substr(35, 10), "Y         ");
}

TEST(FuelAdd, BaseSearchStopsAtTheBeginningRecordWhateverItsFlag) {
    FuelHome home({{"01-01-86", "001100.0", "005.0", 'N', "005.00", ' ', ""}});
    // Byte 30 is the fill flag. Marked as partial, the beginning record no longer looks like a
    // base, but the search has to end there because there is no record 0 to go on to.
    home.poke(1, 30, "N");
    FuelRun run(add_keys("010486", "0012000", "0050", "Y", "00500", " ", ""));
    EXPECT_NE(run.result.outcome, ProgramRun::failed) << run.result.error;
    EXPECT_EQ(home.record(3).substr(31, 8), " 20     ");  // 200 miles over 5.0 + 5.0 gallons
}

// A log whose last record is number n; the records below it are zero bytes.
void make_long_log(long n) {
    RecordFile log;
    open_record_file(log, "C:VAN.GAS", 128);
    // Just the number is set in the record written. The log's length is what these tests are
    // after, and writing a single record keeps even the longest log quick to make.
    set_field(log, fuel_field::record_number, log_number_field(n, 4));
    write_record(log, n);
    close_file(log);
}

TEST(FuelAdd, TheFillUpThatFillsTheLogIsShownThenTheLogIsFull) {
    FuelHome home({});
    make_long_log(max_log_records - 1);
    // The log has room for exactly one more record, so this entry is accepted and the limit is met
    // when the next form would be offered. On the page the number runs into the date's column, and
    // the date covers its last digit.
    FuelRun run(add_keys("010486", "0011000", "0100", "Y", "01000", " ", ""));
    EXPECT_EQ(static_cast<long>(home.gas().size()), max_log_records * 128);
    // Record 32767 is the page's last row ("####" overflows into the date's column).
    EXPECT_EQ(run.row(14).substr(0, 13), "%327601-04-86");
    const std::string full = "* FUEL LOG IS FULL - NO MORE FILL-UPS CAN BE ADDED *";
    EXPECT_EQ(run.row(18), std::string(13, ' ') + full + std::string(67 - full.size(), ' '));
    EXPECT_EQ(fg_at(run.con, 18, 14), 13);
    // No form is offered for a record 32768.
    EXPECT_EQ(run.row(16), std::string(80, ' '));
    // A second flush would mean that another form had been started; the one here belongs to the
    // form that was filled in.
    EXPECT_EQ(run.terminal.flushed_after, std::vector<int>{1});
}

TEST(FuelAdd, TheFullLogMessageGivesWayToTheDisplayAtAKey) {
    FuelHome home({});
    make_long_log(max_log_records);
    // The x does nothing but answer the message. If the message did not wait for a key, F10 would
    // still leave, but the display would not have been given back first.
    FuelRun run({keys::f1, "x", keys::f10});
    EXPECT_EQ(run.result.outcome, ProgramRun::handed_over);
    EXPECT_EQ(static_cast<long>(home.gas().size()), max_log_records * 128);
    // F1, the key that answers the message, F10: the only flushes are the two of the exit.
    EXPECT_EQ(run.terminal.flushed_after, (std::vector<int>{3, 3}));
}

TEST(FuelTotals, SearchForTheLastFullFillStopsAtTheBeginningRecord) {
    FuelHome home({{"01-02-86", "001300.0", "005.0", 'N', "005.00", ' ', ""}});
    // A zero byte as the beginning record's flag is neither Y nor N. The downward search has to
    // stop at record 1 by its number, after which the average covers no miles.
    home.poke(1, 30, std::string(1, '\0'));
    FuelRun run({keys::shift_f1});
    EXPECT_NE(run.result.outcome, ProgramRun::failed) << run.result.error;
    auto srow = [&](int r) { return screen_row_text(run.terminal.paused_screen, r); };
    EXPECT_EQ(srow(21).substr(0, 73),
              "   TOTAL:   MILES =    300.0     GALLONS =      5.0     COST =      $5.00");
    EXPECT_EQ(srow(23).substr(0, 73),
              "    AMPG:   MILES =      0.0     GALLONS =      0.0     COST =      $0.00");
}

// ---- Change ----

TEST(FuelChange, PromptScreenThenTheRecordWithItsHelpLines) {
    FuelHome home(three_full());
    FuelRun prompt({keys::f2});
    ASSERT_EQ(prompt.terminal.flushed_after, std::vector<int>{1});
    const Screen& at_flush = prompt.terminal.flush_screens[0];
    EXPECT_EQ(screen_row_text(at_flush, 1).substr(56, 20), "\xDF  CHANGE FUEL-LOG  ");
    EXPECT_EQ(screen_row_text(at_flush, 21), " Esc = CANCEL CHANGE" + std::string(60, ' '));
    // Row 16 is still blank at the flush: the number prompt is drawn after it, and a digit typed
    // ahead of the prompt is dropped.
    EXPECT_EQ(screen_row_text(at_flush, 16), std::string(80, ' '));
    EXPECT_EQ(prompt.row(16), shaded(" ENTER RECORD NUMBER: ~~~~") + std::string(54, ' '));
    EXPECT_EQ(fg_at(prompt.con, 16, 2), 6);
    EXPECT_EQ(prompt.con.cursor_column(), 23);
    EXPECT_TRUE(prompt.con.screen.cursor_visible);

    FuelRun run(seq({keys::f2}) + typed("0003"));
    // The record is drawn in its columns with the old values, but without its MPG, which cannot be
    // edited and is worked out again on Enter.
    EXPECT_EQ(run.row(16), "   3 01-02-86    1200.0    10.0    Y" + std::string(11, ' ') + " 11.00" +
                               std::string(9, ' ') + "TWO" + std::string(15, ' '));
    for (int column : {1, 6, 16, 27, 36, 48, 63}) EXPECT_EQ(fg_at(run.con, 16, column), 15) << column;
    EXPECT_EQ(run.row(21), " Esc   = CANCEL CHANGE" + std::string(37, ' ') + "Home = LEFT  1 FIELD ");
    EXPECT_EQ(run.row(22), " Enter = WRITE CHANGE" + std::string(38, ' ') + "End  = RIGHT 1 FIELD ");
    EXPECT_EQ(run.row(23), std::string(80, ' '));
    EXPECT_EQ(fg_at(run.con, 21, 60), 11);
    EXPECT_EQ(run.row(1).substr(56, 20), "\xDF  CHANGE FUEL-LOG  ");
    // Editing starts at the date, old value in place, cursor visible.
    EXPECT_EQ(run.con.cursor_row(), 16);
    EXPECT_EQ(run.con.cursor_column(), 6);
    EXPECT_TRUE(run.con.screen.cursor_visible);
}

TEST(FuelChange, RefusedNumberStartsTheFieldAgainWithoutDroppingTypedKeys) {
    FuelHome home(three_full());
    FuelRun refused(seq({keys::f2}) + typed("0001"));
    EXPECT_EQ(refused.row(16), shaded(" ENTER RECORD NUMBER: ~~~~") + std::string(54, ' '));
    EXPECT_EQ(refused.con.cursor_column(), 23);
    FuelRun run(seq({keys::f2}) + typed("0001" "0003"));
    // The one flush is that of the prompt's first appearance. A refusal does not flush, so the
    // 0003 typed straight after the refused 0001 is still read and opens record 3.
    EXPECT_EQ(run.terminal.flushed_after, std::vector<int>{1});
    EXPECT_EQ(run.row(16).substr(0, 13), "   3 01-02-86");
}

TEST(FuelChange, PaidListInThePaidFieldAndHomeEndLinesBackAfterIt) {
    FuelHome home(three_full());
    // Five End keys go from the date to the paid field. The list of codes needs the columns where
    // the Home and End lines begin, so the list and those lines have to be managed together.
    const std::vector<std::string> to_paid = seq({keys::f2}) + typed("0003") +
                                             seq({keys::end, keys::end, keys::end, keys::end, keys::end});
    const std::string home_line = "Home = LEFT  1 FIELD ", end_line = "End  = RIGHT 1 FIELD ";
    FuelRun in_paid(to_paid);
    EXPECT_EQ(in_paid.row(21), " Esc   = CANCEL CHANGE" + std::string(18, ' ') + "A = CASH           " + home_line);
    EXPECT_EQ(in_paid.row(22), " Enter = WRITE CHANGE" + std::string(19, ' ') + "C = VISA CARD      " + end_line);
    EXPECT_EQ(in_paid.row(23), std::string(80, ' '));
    EXPECT_EQ(fg_at(in_paid.con, 22, 41), 15);
    EXPECT_EQ(in_paid.con.cursor_column(), 58);

    // End to the comments, and Home back through paid to the cost: the list goes and the
    // help lines it covered are drawn again.
    for (const auto& keys : {to_paid + seq({keys::end}), to_paid + seq({keys::home, keys::home})}) {
        FuelRun left(keys);
        EXPECT_EQ(left.row(21), " Esc   = CANCEL CHANGE" + std::string(37, ' ') + home_line);
        EXPECT_EQ(left.row(22), " Enter = WRITE CHANGE" + std::string(38, ' ') + end_line);
        EXPECT_EQ(fg_at(left.con, 21, 60), 11);
    }
    // A code typed completes the field and moves on in the same way.
    FuelRun typed_code(to_paid + typed("a"));
    // The columns of the list are blank again up to column 59 and the Home line stands complete
    // after them, with the cursor already in the comments at column 63.
    EXPECT_EQ(typed_code.row(21).substr(39), std::string(20, ' ') + home_line);
    EXPECT_EQ(typed_code.con.cursor_column(), 63);
}

TEST(FuelChange, EnterInThePaidFieldRemovesTheListAndARefusalResumesAtTheOdometer) {
    FuelHome home(three_full());
    std::string before = home.gas();
    // Seven digits fill the odometer and move on to the gallons, and three End keys then reach the
    // paid field. The value 1300.0, equal to record 4's, is not refused while moving between
    // fields; the check comes with Enter and sends the cursor back to the odometer.
    FuelRun run(seq({keys::f2}) + typed("0003") + seq({keys::end}) + typed("0013000") +
                seq({keys::end, keys::end, keys::end, keys::enter}));
    EXPECT_EQ(run.row(18).substr(8, 31), "* PLEASE ENTER ODOMETER AGAIN *");
    // The list and the Home/End lines under it are gone; the Esc and Enter lines stay.
    EXPECT_EQ(run.row(21), " Esc   = CANCEL CHANGE" + std::string(58, ' '));
    EXPECT_EQ(run.row(22), " Enter = WRITE CHANGE" + std::string(59, ' '));
    EXPECT_EQ(run.con.cursor_column(), 16);
    EXPECT_EQ(home.gas(), before);
}

std::vector<Fill> four_full() {
    // The fourth fill, record 5, lies beyond the one that a change to record 3 affects, so it
    // shows where the recomputing stops.
    std::vector<Fill> out = three_full();
    out.push_back({"01-04-86", "001400.0", "010.0", 'Y', "013.00", ' ', "FOUR"});
    return out;
}

TEST(FuelChange, WriteRecomputesTwoMpgsAndReloadsThePage) {
    FuelHome home(four_full());
    // At 1250.0 record 3 covers 150 miles and record 4 the remaining 50, each on 10 gallons: 15
    // and 5. Record 5 covers 100 miles and would become 10 if it were recomputed, so its 20 shows
    // that it was not touched.
    FuelRun run(seq({keys::f2}) + typed("0003") + seq({keys::end}) + typed("0012500") + seq({keys::enter}));
    std::string rec = home.record(3);
    EXPECT_EQ(rec.substr(0, 5), std::string(" \x03\x00  ", 5));
    EXPECT_EQ(rec.substr(13, 9), "001250.0 ");
    // The gallons were not edited but are converted all the same, while the typed odometer keeps
    // the form of its mask.
    EXPECT_EQ(rec.substr(22, 8), " 10     ");
    EXPECT_EQ(rec.substr(31, 8), " 15     ");  // 150 miles over 10 gallons
    EXPECT_EQ(rec.substr(39, 8), " 11     ");
    EXPECT_EQ(rec.substr(48, 18), "TWO               ");
    // The next full fill: new MPG, every other field as it was stored.
    std::string next = home.record(4);
    EXPECT_EQ(next.substr(13, 9), "001300.0 ");
    EXPECT_EQ(next.substr(22, 8), "010.0   ");
    EXPECT_EQ(next.substr(31, 8), " 5      ");
    EXPECT_EQ(next.substr(39, 8), "012.00  ");
    // Only two MPGs move: the full fill after those keeps its own.
    EXPECT_EQ(home.record(5).substr(31, 8), " 20     ");
    // The page shows the rewritten records; the prompt asks for the next number.
    EXPECT_EQ(run.row(7).substr(0, 53), "   3 01-02-86    1250.0    10.0    Y    15.0    11.00");
    EXPECT_EQ(run.row(8).substr(39, 5), "  5.0");
    EXPECT_EQ(run.row(9).substr(39, 5), " 20.0");
    EXPECT_EQ(run.row(16), shaded(" ENTER RECORD NUMBER: ~~~~") + std::string(54, ' '));
    EXPECT_EQ(run.row(21), " Esc = CANCEL CHANGE" + std::string(60, ' '));
    EXPECT_EQ(run.row(22), std::string(80, ' '));
    EXPECT_EQ(run.row(18), std::string(80, ' '));
}

TEST(FuelChange, EscWhileEditingThenEscAtThePromptBackToTheDisplay) {
    FuelHome home(three_full());
    std::string before = home.gas();
    FuelRun editing(seq({keys::f2}) + typed("0003") + seq({keys::end}) + typed("001") + seq({keys::esc}));
    EXPECT_EQ(editing.row(16), shaded(" ENTER RECORD NUMBER: ~~~~") + std::string(54, ' '));
    EXPECT_EQ(editing.row(21), " Esc = CANCEL CHANGE" + std::string(60, ' '));
    EXPECT_EQ(editing.row(22), std::string(80, ' '));
    // Esc is the tenth key (F2, four digits, End, three digits, Esc). The prompt that comes back
    // after it is drawn anew with a flush, unlike the one after a refused number.
    EXPECT_EQ(editing.terminal.flushed_after, (std::vector<int>{1, 10}));

    // The first Esc gives up the record and the second, at the prompt, leaves the change function.
    // The display has to come back with its full help, a hidden cursor and the same page.
    FuelRun run(seq({keys::f2}) + typed("0003") + seq({keys::end}) + typed("001") +
                seq({keys::esc, keys::esc}));
    EXPECT_EQ(home.gas(), before);
    EXPECT_EQ(run.row(1).substr(56, 20), "  DISPLAY FUEL-LOG  ");
    EXPECT_EQ(run.row(16), std::string(80, ' '));
    EXPECT_EQ(run.row(21).substr(0, 43), " F1  = ADD                       SF1 = AMPG");
    EXPECT_EQ(run.row(22).substr(0, 13), " F2  = CHANGE");
    EXPECT_FALSE(run.con.screen.cursor_visible);
    EXPECT_EQ(run.shown(), range(1, 4));
}

TEST(FuelChange, ZeroGallonsOverTheStretchStoreNoMpg) {
    FuelHome home({{"01-01-86", "001100.0", "010.0", 'Y', "010.00", ' ', ""},
                   {"01-02-86", "001150.0", "-10.0", 'N', "005.00", ' ', ""},
                   {"01-03-86", "001200.0", "010.0", 'Y', "010.00", ' ', ""}});
    FuelRun run(seq({keys::f2}) + typed("0003") + seq({keys::end, keys::end, keys::end, keys::end, keys::end,
                                                       keys::end}) +
                typed("EDITED") + seq({keys::enter}));
    EXPECT_NE(run.result.outcome, ProgramRun::failed) << run.result.error;
    // A negative number has its minus sign where a positive one has the leading space, so -10.0 is
    // stored as -10 and five blanks.
    EXPECT_EQ(home.record(3).substr(22, 8), "-10     ");
    // The stretch from record 2 holds -10.0 + 10.0 = 0 gallons, so the fixture's MPG text in
    // record 4 is replaced by zero bytes and not left standing.
    EXPECT_EQ(home.record(4).substr(31, 8), std::string(8, '\0'));
    EXPECT_EQ(run.row(8).substr(39, 5), "     ");
}

TEST(FuelChange, BaseSearchStopsAtTheBeginningRecordWhateverItsFlag) {
    FuelHome home({{"01-01-86", "001100.0", "005.0", 'N', "005.00", ' ', ""},
                   {"01-02-86", "001300.0", "005.0", 'Y', "005.00", ' ', ""}});
    // The same mark as in the add test, this time met by the change: the base for record 3 is
    // searched past the partial record 2 and has to end at record 1, at 1000.0.
    home.poke(1, 30, "N");
    FuelRun run(seq({keys::f2}) + typed("0002") + seq({keys::end, keys::end, keys::end, keys::end, keys::end,
                                                       keys::end}) +
                typed("EDITED") + seq({keys::enter}));
    EXPECT_NE(run.result.outcome, ProgramRun::failed) << run.result.error;
    EXPECT_EQ(home.record(2).substr(48, 6), "EDITED");
    EXPECT_EQ(home.record(3).substr(31, 8), " 30     ");  // 300 miles over 5.0 + 5.0 gallons
}

// ---- Print form ----

TEST(FuelPrintForm, QuestionAfterTheFlushAndTheNoticeWhilePrinting) {
    FuelHome home({});
    // The second argument puts the watching sink in place, so the form's bytes end up in
    // run.printed and the screen at its start in run.printing_screen.
    FuelRun run({keys::f9, "Y"}, true);
    ASSERT_EQ(run.terminal.flushed_after, std::vector<int>{1});
    const Screen& at_flush = run.terminal.flush_screens[0];
    EXPECT_EQ(screen_row_text(at_flush, 1).substr(56, 20), "\xDF\xDF\xDF\xDF\xDF\xDF  PRINT FORM  ");
    // The help lines are cleared after the flush, the question comes after that.
    EXPECT_EQ(screen_row_text(at_flush, 21).substr(0, 10), " F1  = ADD");
    EXPECT_EQ(screen_row_text(at_flush, 16), std::string(80, ' '));

    const Screen& printing = run.printing_screen;
    EXPECT_EQ(screen_row_text(printing, 18),
              std::string(19, ' ') + "* PRINTING FUEL-LOG FORM - PLEASE WAIT *" + std::string(21, ' '));
    // Index [17][19] is row 18, column 20, the asterisk that opens the notice after 19 blanks.
    EXPECT_EQ(attr_foreground(printing.cells[17][19].attr), 13);
    EXPECT_EQ(screen_row_text(printing, 16), std::string(80, ' '));
    EXPECT_EQ(screen_row_text(printing, 21), std::string(80, ' '));
    EXPECT_EQ(std::count(run.printed.begin(), run.printed.end(), '\n'), 66);
    EXPECT_EQ(run.terminal.beeps, 2);
    // Afterwards the notice is gone and the display is back.
    EXPECT_EQ(run.row(18), std::string(80, ' '));
    EXPECT_EQ(run.row(1).substr(56, 20), "  DISPLAY FUEL-LOG  ");
}

TEST(FuelPrintForm, EscAndEnterAreRefusedLikeAnyOtherKey) {
    FuelHome home({});
    FuelRun run({keys::f9, keys::esc, keys::enter});
    // Two beeps come with the question and one with each of the two refused keys. Esc is no way
    // out of this question; it has to be answered with Y or N.
    EXPECT_EQ(run.terminal.beeps, 4);
    EXPECT_EQ(run.row(18), std::string(31, ' ') + "* Y OR N *" + std::string(39, ' '));
    EXPECT_EQ(run.row(16), shaded(" IS PRINTER READY (Y/N): ~") + std::string(54, ' '));
    EXPECT_EQ(fg_at(run.con, 16, 2), 6);
    EXPECT_EQ(run.con.cursor_column(), 26);
}

TEST(FuelPrintForm, LongCompanyNameAndBlankPaidTexts) {
    FuelHome home({});
    {
        RecordFile control;
        open_control_file(control, 'C');
        ControlRecord current = read_control_record(control, 1);
        // Replaces the texts for A and C that the fixture gave, so that each of the six places on
        // the form has to be held open by 15 blanks.
        for (auto& t : current.paid) t = std::string(15, ' ');
        write_control_record(control, 1, current);
        CompanyRecord company;
        // Exactly 40 characters, the full width of the name's field: no padding is added, and the
        // 29 blanks before the vehicle's name must remain.
        company.name = "TARNWICK HAULAGE AND REMOVALS LIMITED 40";
        write_company_record(control, company);
        close_file(control);
    }
    FuelRun run({keys::f9, "y"}, true);
    std::vector<std::string> lines;
    std::size_t start = 0, end;
    while ((end = run.printed.find("\r\n", start)) != std::string::npos) {
        lines.push_back(run.printed.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(lines[3], "TARNWICK HAULAGE AND REMOVALS LIMITED 40" + std::string(29, ' ') + "VAN     ");
    const std::string blank15(15, ' ');
    EXPECT_EQ(lines[53], "   PAID CODES:  A = " + blank15 + "  B = " + blank15 + "  C = " + blank15);
    EXPECT_EQ(lines[54], "                D = " + blank15 + "  E = " + blank15 + "  F = " + blank15);
}

// ---- Start and exit ----

TEST(FuelProgram, ClosingStepsClearTheScreenInColourSevenAndFlushTwice) {
    FuelHome home({});
    FuelRun run({keys::f10});
    EXPECT_EQ(run.result.outcome, ProgramRun::handed_over);
    // Both flushes come after the single key F10. The first already sees the cleared screen, so
    // clearing comes before flushing.
    EXPECT_EQ(run.terminal.flushed_after, (std::vector<int>{1, 1}));
    const Screen& at_flush = run.terminal.flush_screens[0];
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(screen_row_text(at_flush, r), std::string(80, ' ')) << r;
    // 0x07 is foreground 7 on background 0. The cells and the current colours are both checked,
    // because text written later takes the current colours and not those of the cells.
    EXPECT_EQ(at_flush.cells[0][0].attr, 0x07);
    EXPECT_EQ(at_flush.foreground, 7);
    EXPECT_EQ(at_flush.background, 0);
}

TEST(FuelProgram, AnEmptyLogSaysSoAndStaysEmpty) {
    FuelHome home({});
    // The log exists but has no beginning record. That is a different case from a missing file and
    // gets its own message, and the program must not write a first record by itself.
    write_bytes(home.home.file("VAN.GAS"), "");
    FuelRun run({"x"});
    EXPECT_EQ(run.result.outcome, ProgramRun::handed_over);
    EXPECT_EQ(run.result.target, "TMENU.EXE");
    EXPECT_NE(screen_row_text(run.terminal.last_presented, 18).find("* FUEL-LOG FILE VAN.GAS IS EMPTY - PRESS ANY KEY *"),
              std::string::npos);
    EXPECT_EQ(home.gas(), "");
}

}  // namespace

// ---- A metric vehicle ----

namespace {

// VAN kept in km and litres, as the vehicle manager writes it.
void make_van_metric(const FuelHome& home) { write_bytes(home.home.file("UNITS.CFG"), "VAN = metric\n"); }

// The odometer runs 1000.0, 1300.0, 1600.0, 2100.0. The first fill is partial, so the second has
// to account for the litres of both, and the closing Esc leaves the form that opens after the
// third.
Keys metric_fill_ups() {
    // 300 km on a partial 20.0 L, then 300 km more and 22.0 L to fill: 42 L over 600 km;
    // then 500 km on 40.0 L.
    return std::vector<std::string>{keys::f1} + typed("010427" "0013000" "0200" "N" "02500" "A" "") +
           std::vector<std::string>{keys::enter} + typed("010527" "0016000" "0220" "Y" "02750" "A" "") +
           std::vector<std::string>{keys::enter} + typed("010627" "0021000" "0400" "Y" "05000" "C" "LONG") +
           std::vector<std::string>{keys::enter, keys::esc};
}

}  // namespace

TEST(FuelMetric, FillUpsStoreLitresPer100KmAndThePageSaysSo) {
    FuelHome home({});
    make_van_metric(home);
    FuelRun run(metric_fill_ups());
    EXPECT_EQ(home.record(2).substr(31, 8), double_zero_bytes());
    // Litres per 100 km put the volume on top: 42 * 100 / 600 = 7, where a distance over volume
    // would give about 14.3.
    EXPECT_EQ(home.record(3).substr(31, 8), fixed(" 7", 8));  // 42 L over 600 km
    EXPECT_EQ(home.record(4).substr(31, 8), fixed(" 8", 8));  // 40 L over 500 km
    EXPECT_EQ(run.row(3), at(1, " REC   DATE    ODOMETER   LITRE   FLL L/100KM   COST    PAID     COMMENTS"));
    EXPECT_EQ(run.row(4).substr(38, 7), std::string(7, '\xCD'));
    EXPECT_EQ(run.row(7).substr(0, 53), "   3 01-05-27    1600.0    22.0    Y     7.0    27.50");
    // Shift+F1's help names the average it shows.
    EXPECT_EQ(run.row(21).substr(0, 50), " F1  = ADD                       SF1 = AVG L/100KM");
}

TEST(FuelMetric, TotalsAreInKmAndLitres) {
    FuelHome home({});
    make_van_metric(home);
    FuelRun run(metric_fill_ups() + std::vector<std::string>{keys::shift_f1});
    const Screen& shown = run.terminal.paused_screen;
    auto srow = [&](int r) { return screen_row_text(shown, r); };
    // 2100.0 - 1000.0 = 1100 km and 20 + 22 + 40 = 82 litres. The last fill-up is a full one, so
    // the average covers the same stretch as the total and the two lines agree; 82 * 100 / 1100 =
    // 7.45 is shown as 7.5.
    EXPECT_EQ(srow(21).substr(0, 73),
              "   TOTAL:   KM    =   1100.0     LITRES  =     82.0     COST =    $102.50");
    EXPECT_EQ(srow(23).substr(0, 73),
              "    AVG:    KM    =   1100.0     LITRES  =     82.0     COST =    $102.50");
    EXPECT_EQ(srow(24).substr(0, 45), "            AVERAGE LITRES PER 100 KM =   7.5");
    // The help comes back after the totals with the vehicle's economy in it.
    EXPECT_EQ(run.row(21).substr(33, 17), "SF1 = AVG L/100KM");
}

TEST(FuelMetric, AVolumeOfZeroIsRefusedInLitres) {
    FuelHome home({});
    make_van_metric(home);
    FuelRun run(std::vector<std::string>{keys::f1} + typed("010427" "0013000" "0000"));
    // The same check as for gallons, with the message naming the vehicle's own unit.
    EXPECT_EQ(run.row(18).substr(13, 29), "* PLEASE ENTER LITRES AGAIN *");
}

// ---- A day-first home ----

// The date is typed day first and stored month first; the page shows it day first. A
// month of 31 is refused as the month-first mask refuses 31-02-27.
TEST(FuelDayFirst, ThirtyFirstOfJanuaryIsTakenAndStoredMonthFirst) {
    FuelHome home({});
    // The settings are written after the fixture has made the home and before FuelRun starts the
    // program, which has to find them there.
    home.home.write_config("C = .\nprinter = PRINTER.TXT\ndates = dmy\n");
    FuelRun run(add_keys("310127", "0011000", "0100", "Y", "01000", "A", ""));
    // The log keeps one date order whatever the home's setting: 310127 is typed as day 31, month
    // 01, and the two parts change places when stored. The page turns them round again.
    EXPECT_EQ(home.record(2).substr(5, 8), "01-31-27");
    EXPECT_EQ(run.row(6).substr(0, 13), "   2 31-01-27");

    FuelHome refused({});
    refused.home.write_config("C = .\nprinter = PRINTER.TXT\ndates = dmy\n");
    // 02-31-27: the 3 of the month is refused, the day stands.
    FuelRun typed_month_31(std::vector<std::string>{keys::f1} + typed("023"));
    EXPECT_EQ(typed_month_31.row(18).substr(1, 16), "* INVALID DATE *");
    EXPECT_EQ(typed_month_31.row(16).substr(5, 4), "02-\xB1");

    // A month-first home refuses the 3 of 31-02-27 the same way.
    FuelHome month_first({});
    FuelRun thirty_one(std::vector<std::string>{keys::f1} + typed("3"));
    EXPECT_EQ(thirty_one.row(18).substr(1, 16), "* INVALID DATE *");
}

// A home in pounds: the totals' costs carry the code page's pound sign in the dollar's cell.
TEST(FuelCurrency, TheTotalsCostsAreInPounds) {
    FuelHome home({{"01-01-86", "001200.0", "010.0", 'Y', "010.00", ' ', ""}});
    // The sign is given here in UTF-8 as two bytes, while the screen holds the code page's single
    // byte 9C, so the column of the costs does not shift.
    home.home.write_config("C = .\nprinter = PRINTER.TXT\ncurrency = \xC2\xA3\n");
    FuelRun run({keys::shift_f1});
    // The expected text is split after the pound sign because a hex escape takes in all hex digits
    // that follow it; written in one piece, the digits of 10.00 would become part of the escape.
    EXPECT_EQ(screen_row_text(run.terminal.paused_screen, 21).substr(0, 73),
              "   TOTAL:   MILES =    200.0     GALLONS =     10.0     COST =     \x9C" "10.00");
}

// A metric vehicle's blank form heads its fuel column in litres.
TEST(FuelMetric, ThePrintFormHeadsTheFuelInLitres) {
    FuelHome home({});
    make_van_metric(home);
    FuelRun run({keys::f9, "x", "y"});
    const std::string printed = read_bytes(home.home.file("PRINTER.TXT"));
    EXPECT_NE(printed.find("|  DATE   |  ODOMETER  | LITRES | FILL |   COST   | PAID  |    COMMENTS      |\r\n"),
              std::string::npos);
    // The heading for gallons must be gone altogether and not merely joined by the one for litres.
    EXPECT_EQ(printed.find("# GAL"), std::string::npos);
}
