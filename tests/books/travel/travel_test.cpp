// The travel-log program on a scripted keyboard: the page, the first trip replacing the
// placeholder, the bytes of a trip, the refusals of the form, change, delete, the totals per
// travel code and the blank form, checked on screen cells and on the bytes of VAN.TRV.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "reports_fixtures.h"
#include "test_support.h"
#include "travel.h"
#include "travel_fixtures.h"

namespace {

using namespace travel_fixtures;

// The files of one vehicle, VAN, with the given trips in its log. The helpers for the vehicle and
// the texts take no path, so they depend on the temporary home, which as a member is in place
// before the constructor's body runs. Without trips the log holds the placeholder record.
struct TravelHome {
    TempHome home;
    explicit TravelHome(const std::vector<Trip>& trips = {}) {
        report_fixtures::write_vehicle("VAN");
        write_travel_texts();
        write_travel_log(home.file("VAN.TRV"), trips);
    }
    std::string log() const { return read_bytes(home.file("VAN.TRV")); }
    // Records count from 1 and are 128 bytes long, so record 2 starts at byte 128. The file is
    // read afresh at each call, so a record taken after a run shows what that run wrote.
    std::string record(int n) const { return log().substr(static_cast<size_t>(n - 1) * 128, 128); }
};

// One run of the program from start to finish. The constructor queues the keys and runs it at
// once, so the home must exist first, and afterwards the members show the last screen and the
// outcome. Several runs may follow one another on the same home.
struct TravelRun {
    PausingTerminal terminal;
    Console con{terminal};
    ProgramRun result;
    explicit TravelRun(const Keys& keys) {
        terminal.add_keys(keys);
        result = run_scripted(run_ttravel, con);
    }
    std::string row(int r) const { return row_text(con, r); }
    std::string cells(int r, int first, int last) const { return cells_text(con, r, first, last); }
    int fg(int r, int c) const { return fg_at(con, r, c); }
};

// A value the program refuses: the keys that type it, its message and the message's column.
struct Refusal {
    const char* title;
    Keys keys;
    std::string message;
    int column;
};

std::string row_of(std::initializer_list<std::pair<int, std::string>> texts) {
    std::string row(80, ' ');
    for (const auto& [column, text] : texts) row.replace(static_cast<size_t>(column - 1), text.size(), text);
    return row;
}

const std::string upper(1, '\xDF');
std::string bars(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += upper;
    return s;
}

// A whole trip typed into the add form: date, start, end (digits without the point), code,
// destination and purpose (each ended with Tab unless 24 long), tolls (digits).
Keys trip_keys(const std::string& date, const std::string& start, const std::string& end, const std::string& code,
               const std::string& destination, const std::string& purpose, const std::string& tolls) {
    // Date, start, end and code move on by themselves once full, so no key follows them; the two
    // texts are ended with Tab. Digits go in without their point: "0100425" is 010042.5 and
    // "00450" is 004.50.
    return typed(date) + typed(start) + typed(end) + typed(code) + typed(destination) + Keys{keys::tab} +
           typed(purpose) + Keys{keys::tab} + typed(tolls);
}

std::vector<Trip> three_trips() {
    return {{' ', "01-04-25", "010000.0", "010042.5", 'A', "HARBOUR OFFICE", "SITE MEETING", "004.50"},
            {' ', "01-06-25", "010042.5", "010060.0", 'B', "NORTH DEPOT", "COMMUTE", "000.00"},
            {' ', "01-09-25", "010060.0", "010160.0", 'c', "CITY CENTRE", "SHOPPING", "012.00"}};
}

// Each refusal typed after the opening keys on the three trips: its message on row 18 and
// the log as it was; `more` looks at what else the refusal shows.
void expect_refusals(const Keys& opening, const std::vector<Refusal>& cases,
                     const std::function<void(const TravelRun&, const Refusal&)>& more = {}) {
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.title);
        // Home and run are new for each case, so no message or half-filled form of one refusal
        // reaches the next. The script stops after the refused keys, which leaves the message
        // standing on row 18.
        TravelHome home(three_trips());
        const std::string before = home.log();
        TravelRun run(opening + c.keys);
        EXPECT_EQ(run.row(18), row_of({{c.column, c.message}}));
        // An empty std::function would throw when called, so callers without further checks are
        // passed over here.
        if (more) more(run, c);
        EXPECT_EQ(home.log(), before);
    }
}

// ---- The page ----

TEST(TravelBrowser, FrameHeadingsAndHelpLines) {
    TravelHome home(three_trips());
    TravelRun run({});
    EXPECT_EQ(run.result.outcome, ProgramRun::script_ended);
    // The parts add up to the full width: 4 bars, 5 for the name with its blanks, 45 bars, 22 for
    // the title and 4 bars. The title therefore starts at string position 54, where other tests
    // look for it.
    EXPECT_EQ(run.row(1), bars(4) + " VAN " + bars(45) + "  DISPLAY TRAVEL-LOG  " + bars(4));
    EXPECT_EQ(run.fg(1, 6), 3);
    EXPECT_EQ(run.fg(1, 57), 12);
    EXPECT_EQ(run.row(3), row_of({{1, " REC   DATE     START      END     MILES  CODE DESTINATION     PURPOSE     TOLLS"}}));
    std::string underline;
    // Character 205 is turned into '=' so that the ruled line can be compared as readable text.
    // The cell array counts from 0, so index 3 is row 4.
    for (int c = 1; c <= 80; ++c) underline += run.con.screen.cells[3][c - 1].ch == 205 ? '=' : ' ';
    EXPECT_EQ(underline, "==== ======== ======== ======== ======= ==== =============== =========== ====== ");
    EXPECT_EQ(run.row(21), row_of({{2, "F1  = ADD"}, {34, "SF1 = TOTALS"}, {60, "PgUp = BACK 10"}}));
    // Four help rows, 21-24, as in the other logs; row 25 stays empty.
    EXPECT_EQ(run.row(22), row_of({{2, "F2  = CHANGE"}, {34, "F9  = PRINT FORM"}, {60, "PgDn = FORWARD 10"}}));
    EXPECT_EQ(run.row(23), row_of({{2, "F3  = DELETE"}, {60, "Home = TOP OF FILE"}}));
    EXPECT_EQ(run.row(24), row_of({{2, "F10 = RETURN TO MAIN MENU"}, {60, "End  = END OF FILE"}}));
    EXPECT_EQ(run.row(25), std::string(80, ' '));
    EXPECT_EQ(run.fg(21, 2), 11);
    // The trips with their miles; the texts cut to their columns, no tolls as blanks.
    EXPECT_EQ(run.row(5), row_of({{1, "   1"}, {6, "01-04-25"}, {15, " 10000.0"}, {24, " 10042.5"}, {33, "   42.5"},
                                  {42, "A"}, {46, "HARBOUR OFFICE"}, {62, "SITE MEETIN"}, {74, "  4.50"}}));
    EXPECT_EQ(run.row(6), row_of({{1, "   2"}, {6, "01-06-25"}, {15, " 10042.5"}, {24, " 10060.0"}, {33, "   17.5"},
                                  {42, "B"}, {46, "NORTH DEPOT"}, {62, "COMMUTE"}}));
    // Position 32 is column 33: seven cells of miles, two blanks, then the code in column 42,
    // shown in the case it was stored in.
    EXPECT_EQ(run.row(7).substr(32, 10), "  100.0  c");
    EXPECT_EQ(run.fg(5, 4), 7);
    EXPECT_EQ(run.fg(5, 6), 2);
    EXPECT_EQ(run.row(8), row_of({}));
}

TEST(TravelBrowser, ADeletedTripIsAStarAndThePlaceholderItsNumber) {
    {
        // The block ends this home before the next one is made. The placeholder gives its record
        // number and no trip data.
        TravelHome home;
        TravelRun run({});
        EXPECT_EQ(run.row(5), row_of({{1, "   1"}}));
    }
    std::vector<Trip> trips = three_trips();
    trips[1].status = 'D';
    TravelHome home(trips);
    TravelRun run({});
    // The star takes the place of the number's last digit. The record keeps its row, so the trip
    // after it is still number 3.
    EXPECT_EQ(run.row(6), row_of({{4, "*"}}));
    EXPECT_EQ(run.row(7).substr(0, 4), "   3");
}

TEST(TravelBrowser, PagesOfTenTrips) {
    std::vector<Trip> trips;
    // Each end equals the next start: trip 1 runs from 001000.0 to 001010.0, trip 25 from 001240.0
    // to 001250.0. The format gives the eight characters that the odometer fields hold.
    for (int i = 0; i < 25; ++i) {
        char start[16], end[16];
        std::snprintf(start, sizeof start, "%06d.0", 1000 + 10 * i);
        std::snprintf(end, sizeof end, "%06d.0", 1010 + 10 * i);
        trips.push_back({' ', "02-01-25", start, end, 'A', "DEPOT", "ROUND", "000.00"});
    }
    TravelHome home(trips);
    // The program opens on the last ten of the 25 trips, 16 to 25, on rows 5 to 14. PgUp from
    // there gives 6 to 15, while PgDn from the top gives 11 to 20.
    const struct {
        Keys keys;
        std::string top, bottom;
    } cases[] = {
        {{}, "  16", "  25"},
        {{keys::page_up}, "   6", "  15"},
        {{keys::home}, "   1", "  10"},
        {{keys::home, keys::page_down}, "  11", "  20"},
        {{keys::home, keys::end}, "  16", "  25"},
    };
    for (const auto& c : cases) {
        TravelRun run(c.keys);
        EXPECT_EQ(run.row(5).substr(0, 4), c.top);
        EXPECT_EQ(run.row(14).substr(0, 4), c.bottom);
    }
}

TEST(TravelProgram, F10HandsBackToTheMainMenu) {
    TravelHome home(three_trips());
    TravelRun run({keys::f10});
    EXPECT_EQ(run.result.outcome, ProgramRun::handed_over);
    EXPECT_EQ(run.result.target, "TMENU.EXE");
}

TEST(TravelProgram, AMissingLogIsToldAndNotCreated) {
    // The home is set up by hand here because TravelHome would write the log. "x" is the key that
    // answers the message, after which the program hands back to the menu.
    TempHome home;
    report_fixtures::write_vehicle("VAN");
    TravelRun run({"x"});
    EXPECT_EQ(run.result.outcome, ProgramRun::handed_over);
    EXPECT_EQ(run.result.target, "TMENU.EXE");
    EXPECT_FALSE(file_exists(home.file("VAN.TRV")));
    EXPECT_EQ(run.terminal.beeps, 1);
}

TEST(TravelProgram, AnEmptyLogFileIsToldAndLeftEmpty) {
    TempHome home;
    report_fixtures::write_vehicle("VAN");
    // A file of no bytes is a different case from a log with the placeholder record: it gets a
    // message instead of the usual page. With no key in the script the run stops while that
    // message is up.
    write_bytes(home.file("VAN.TRV"), "");
    TravelRun before({});
    EXPECT_NE(before.row(18).find("* TRAVEL-LOG FILE VAN.TRV IS EMPTY - PRESS ANY KEY *"), std::string::npos)
        << before.row(18);
    EXPECT_EQ(read_bytes(home.file("VAN.TRV")), "");
}

// ---- Add ----

TEST(TravelAdd, TheFirstTripReplacesThePlaceholderAndTheFileStaysWholeRecords) {
    TravelHome home;
    // After the tolls the form opens again for another trip, and Esc leaves it. The trip already
    // written stays.
    TravelRun run(Keys{keys::f1} +
                  trip_keys("010425", "0100000", "0100425", "A", "HARBOUR OFFICE", "SITE MEETING", "00450") +
                  Keys{keys::esc});
    const std::string log = home.log();
    ASSERT_EQ(log.size(), 128u);
    // Byte 0 is the status, 1 to 4 the record number, 5 the date, 13 the start, 22 the end, 31 the
    // code, 32 the destination, 56 the purpose and 80 the tolls. Texts are filled up with blanks,
    // and the last 40 bytes stay zero.
    std::string expected(128, '\0');
    expected[0] = ' ';
    // The length is given because the number, low byte first, contains a zero byte; without it the
    // string would end after the 1.
    expected.replace(1, 4, std::string("\x01\x00  ", 4));
    expected.replace(5, 8, "01-04-25");
    expected.replace(13, 9, "010000.0 ");
    expected.replace(22, 9, "010042.5 ");
    expected[31] = 'A';
    expected.replace(32, 24, "HARBOUR OFFICE          ");
    expected.replace(56, 24, "SITE MEETING            ");
    expected.replace(80, 8, "004.50  ");
    EXPECT_EQ(log, expected);
    EXPECT_EQ(run.row(5), row_of({{1, "   1"}, {6, "01-04-25"}, {15, " 10000.0"}, {24, " 10042.5"}, {33, "   42.5"},
                                  {42, "A"}, {46, "HARBOUR OFFICE"}, {62, "SITE MEETIN"}, {74, "  4.50"}}));
    EXPECT_EQ(run.row(6), row_of({}));
}

TEST(TravelAdd, TheNextTripStartsAtTheLastEndByTabAndTakesTheLastDateForBlanks) {
    TravelHome home(three_trips());
    // The date's blanks take the last trip's digits; Tab in START takes 010160.0.
    TravelRun run(Keys{keys::f1} + typed("    26") + Keys{keys::tab} + typed("0101800") + typed("d") +
                  typed("AIRPORT") + Keys{keys::tab} + typed("PICK UP CLIENT") + Keys{keys::tab} + Keys{keys::tab});
    // Asserted before record 4 is read: the new trip is appended as a fourth whole record.
    ASSERT_EQ(home.log().size(), 4u * 128);
    std::string rec = home.record(4);
    EXPECT_EQ(rec.substr(0, 5), std::string(" \x04\x00  ", 5));
    EXPECT_EQ(rec.substr(5, 8), "01-09-26");
    EXPECT_EQ(rec.substr(13, 9), "010160.0 ");
    EXPECT_EQ(rec.substr(22, 9), "010180.0 ");
    EXPECT_EQ(rec[31], 'd');  // as typed
    EXPECT_EQ(rec.substr(32, 24), "AIRPORT                 ");
    EXPECT_EQ(rec.substr(80, 8), "000.00  ");
    EXPECT_EQ(rec.substr(88), std::string(40, '\0'));
    // The add goes on with the next trip, the page showing the new one.
    EXPECT_EQ(run.row(8).substr(0, 4), "   4");
    // The date field of the next, still empty form: B1 cells where digits are to be typed, with
    // the dashes already in place.
    EXPECT_EQ(run.cells(16, 6, 13), "\xB1\xB1-\xB1\xB1-\xB1\xB1");
}

TEST(TravelAdd, TheCodeListShowsTheVehiclesTravelCodeTexts) {
    TravelHome home(three_trips());
    // The script stops at the code field, where the list is on view. This run leaves the trip
    // unfinished and so writes nothing, which lets the second run start from the same log; there
    // the typed code takes the list away.
    TravelRun run(Keys{keys::f1} + typed("011025") + Keys{keys::tab} + typed("0101700"));
    EXPECT_EQ(run.row(21), row_of({{2, "Esc = CANCEL ADD"}, {41, "A = BUSINESS"}, {61, "B = COMMUTE"}}));
    EXPECT_EQ(run.row(22), row_of({{2, "Tab = END OF FIELD"}, {41, "C = PERSONAL"}}));  // D has no text
    EXPECT_EQ(run.fg(21, 41), 15);
    TravelRun after(Keys{keys::f1} + typed("011025") + Keys{keys::tab} + typed("0101700") + typed("B"));
    EXPECT_EQ(after.row(21), row_of({{2, "Esc = CANCEL ADD"}}));
}

TEST(TravelAdd, RefusalsShowTheirMessagesAndWriteNothing) {
    // The last trip ends at 10,160.0, and Tab in START takes that value. So 0101599 is a start one
    // tenth too low, and 0101600 an end equal to the start, which is refused as well. The month is
    // judged after its two digits, before the rest of the date is typed.
    const std::vector<Refusal> cases = {
        {"start below the last trip's end", typed("011025") + typed("0101599"),
         "* START BELOW THE LAST TRIP'S END - ENTER START AGAIN *", 13},
        {"end equal to the start", typed("011025") + Keys{keys::tab} + typed("0101600"),
         "* END NOT ABOVE START - ENTER END AGAIN *", 20},
        {"end below the start", typed("011025") + typed("0102000") + typed("0101999"),
         "* END NOT ABOVE START - ENTER END AGAIN *", 20},
        {"a code outside A-D", typed("011025") + Keys{keys::tab} + typed("0101700") + typed("E"), "* A - D *", 37},
        {"a blank code", typed("011025") + Keys{keys::tab} + typed("0101700") + typed(" "), "* A - D *", 37},
        {"a month of 13", typed("13"), "* INVALID DATE *", 2},
    };
    expect_refusals(Keys{keys::f1}, cases, [](const TravelRun& run, const Refusal& c) {
        EXPECT_EQ(run.fg(18, c.column), 13);
        EXPECT_EQ(run.terminal.beeps, 1);
    });
}

TEST(TravelAdd, ARefusedEndIsTypedAgainAndTheTripWritten) {
    TravelHome home(three_trips());
    // The end 10,150.0 lies below the start 10,160.0 taken by Tab. Only the end is asked for
    // again: the next seven digits go into the same field, while date and start stand.
    TravelRun run(Keys{keys::f1} + typed("011025") + Keys{keys::tab} + typed("0101500") + typed("0101650") +
                  typed("a") + typed("DEPOT") + Keys{keys::tab} + typed("RUN") + Keys{keys::tab} + typed("00000"));
    EXPECT_EQ(home.record(4).substr(22, 9), "010165.0 ");
}

TEST(TravelAdd, EscWritesNothing) {
    TravelHome home(three_trips());
    const std::string before = home.log();
    // Esc comes in the middle of the destination, with date, odometers and code already accepted;
    // none of them reaches the file.
    TravelRun run(Keys{keys::f1} + typed("011025") + Keys{keys::tab} + typed("0101700") + typed("A") + typed("X") +
                  Keys{keys::esc});
    EXPECT_EQ(home.log(), before);
    EXPECT_EQ(run.row(1).substr(54, 22), "  DISPLAY TRAVEL-LOG  ");
    EXPECT_EQ(run.row(16), row_of({}));
    EXPECT_EQ(run.row(17), row_of({}));
}

// ---- Change ----

TEST(TravelChange, ANewEndAndPurposeAreWrittenTheRestKeptInTheConvertedShape) {
    TravelHome home(three_trips());
    // Record 2: past date and start to END, type it, then to PURPOSE, type it, Enter.
    TravelRun run(Keys{keys::f2} + typed("0002") + Keys{keys::end, keys::end} + typed("0100550") +
                  Keys{keys::end, keys::end} + typed("NEW PURPOSE") + Keys{keys::enter});
    std::string rec = home.record(2);
    EXPECT_EQ(rec.substr(0, 5), std::string(" \x02\x00  ", 5));
    EXPECT_EQ(rec.substr(5, 8), "01-06-25");
    // Fields that were passed over are still written back in another form: the start has a blank
    // for its leading zero and the tolls become " 0". The typed end keeps its zeros, so a changed
    // record can hold both forms.
    EXPECT_EQ(rec.substr(13, 9), " 10042.5 ");
    EXPECT_EQ(rec.substr(22, 9), "010055.0 ");
    EXPECT_EQ(rec[31], 'B');
    EXPECT_EQ(rec.substr(32, 24), "NORTH DEPOT             ");
    EXPECT_EQ(rec.substr(56, 24), "NEW PURPOSE             ");
    EXPECT_EQ(rec.substr(80, 8), " 0      ");
    EXPECT_EQ(home.record(1), trip_record(1, three_trips()[0]));
    EXPECT_EQ(home.record(3), trip_record(3, three_trips()[2]));
    // From column 24: the end in eight cells, a blank, and the miles in seven, 10,055.0 - 10,042.5
    // = 12.5.
    EXPECT_EQ(run.row(6).substr(23, 16), " 10055.0    12.5");
}

TEST(TravelChange, TheNeighboursOdometersBoundTheTrip) {
    // Trip 2 lies between trip 1's end at 10,042.5 and trip 3's start at 10,060.0. 10,040.0 is too
    // low for its start and 10,060.1 one tenth too high for its end, while 10,042.5 as an end
    // equals its own start.
    const std::vector<Refusal> cases = {
        {"start below the previous trip's end", Keys{keys::end} + typed("0100400") + Keys{keys::enter},
         "* START BELOW THE LAST TRIP'S END - ENTER START AGAIN *", 13},
        {"end above the next trip's start", Keys{keys::end, keys::end} + typed("0100601") + Keys{keys::enter},
         "* END ABOVE THE NEXT TRIP'S START - ENTER END AGAIN *", 14},
        {"end not above the start", Keys{keys::end, keys::end} + typed("0100425") + Keys{keys::enter},
         "* END NOT ABOVE START - ENTER END AGAIN *", 20},
    };
    expect_refusals(Keys{keys::f2} + typed("0002"), cases);
}

TEST(TravelChange, ADeletedNeighbourBoundsNothing) {
    std::vector<Trip> trips = three_trips();
    trips[2].status = 'D';
    TravelHome home(trips);
    // With trip 3 deleted, its start at 10,060.0 no longer limits trip 2, and the end 10,090.0 is
    // taken without a message.
    TravelRun run(Keys{keys::f2} + typed("0002") + Keys{keys::end, keys::end} + typed("0100900") + Keys{keys::enter});
    EXPECT_EQ(home.record(2).substr(22, 9), "010090.0 ");
    EXPECT_EQ(run.row(18), row_of({}));
}

TEST(TravelChange, OnlyALiveTripOnThePageCanBeChosen) {
    std::vector<Trip> trips = three_trips();
    trips[1].status = 'D';
    TravelHome home(trips);
    // One number of a deleted trip, one past the last record and one below the first. All three
    // get the same message, and the question for a number stays on row 16.
    for (const std::string number : {"0002", "0004", "0000"}) {
        TravelRun run(Keys{keys::f2} + typed(number));
        EXPECT_EQ(run.row(18).substr(13, 25), "* INVALID RECORD NUMBER *") << number;
        EXPECT_EQ(run.row(16).substr(1, 21), "ENTER RECORD NUMBER: ");
    }
}

TEST(TravelChange, AnEmptyLogHasNothingToChangeOrDelete) {
    TravelHome home;
    // The placeholder is record 1 but no trip, so both keys lead straight back to the page without
    // asking for a number.
    for (const std::string& key : {keys::f2, keys::f3}) {
        TravelRun run({key});
        EXPECT_EQ(run.row(1).substr(54, 22), "  DISPLAY TRAVEL-LOG  ");
        EXPECT_EQ(run.row(16), row_of({}));
    }
    EXPECT_EQ(home.log(), travel_placeholder());
}

// ---- Delete ----

TEST(TravelDelete, EnterAfterTheQuestionMarksTheTripDeletedEscKeepsIt) {
    {
        TravelHome home(three_trips());
        // Stopped at the question: the chosen trip is shown in the form on row 16, so the user
        // sees what is about to go.
        TravelRun run(Keys{keys::f3} + typed("0002"));
        EXPECT_EQ(run.row(18), row_of({{30, "** ARE YOU SURE? **"}}));
        EXPECT_EQ(run.fg(18, 30), 6);
        EXPECT_EQ(run.terminal.beeps, 2);
        EXPECT_EQ(run.cells(16, 46, 56), "NORTH DEPOT");
    }
    {
        TravelHome home(three_trips());
        const std::string before = home.log();
        TravelRun run(Keys{keys::f3} + typed("0002") + Keys{keys::esc});
        EXPECT_EQ(home.log(), before);
        EXPECT_EQ(run.row(6).substr(0, 4), "   2");
    }
    TravelHome home(three_trips());
    TravelRun run(Keys{keys::f3} + typed("0002") + Keys{keys::enter});
    // Deleting changes the status byte and nothing else. The data stay in the record and the file
    // keeps its length, so the numbers of the other trips do not move.
    std::string expected = trip_record(2, three_trips()[1]);
    expected[0] = 'D';
    EXPECT_EQ(home.record(2), expected);
    EXPECT_EQ(home.log().size(), 3u * 128);
    EXPECT_EQ(run.row(6), row_of({{4, "*"}}));
    EXPECT_EQ(run.row(18), row_of({}));
}

// ---- Totals ----

TEST(TravelTotals, TripsMilesShareAndTollsPerCodeWithThePause) {
    std::vector<Trip> trips = three_trips();
    // The deleted trip is made large, 8,840 miles and 99.00 in tolls, so that counting it would
    // upset every share. The live one after it has a small 'a' and must be added to code A.
    trips.push_back({'D', "01-10-25", "010160.0", "019000.0", 'D', "DELETED", "", "099.00"});
    trips.push_back({' ', "01-11-25", "010160.0", "010180.0", 'a', "DEPOT", "RUN", "001.25"});
    TravelHome home(trips);
    TravelRun run({keys::shift_f1});
    ASSERT_EQ(run.terminal.pauses.size(), 1u);
    // The totals are gone from the final screen, so they are read from the copy the terminal keeps
    // at the pause.
    auto paused = [&](int r) { return screen_row_text(run.terminal.pauses[0], r); };
    // A: 42.5 + 20 miles of 180 in all; the deleted trip counts nowhere.
    EXPECT_EQ(paused(21), row_of({{1, "  A = BUSINESS    TRIPS =    2  MILES =     62.5   34.7%  TOLLS =    $5.75"}}));
    EXPECT_EQ(paused(22), row_of({{1, "  B = COMMUTE     TRIPS =    1  MILES =     17.5    9.7%  TOLLS =    $0.00"}}));
    EXPECT_EQ(paused(23), row_of({{1, "  C = PERSONAL    TRIPS =    1  MILES =    100.0   55.6%  TOLLS =   $12.00"}}));
    EXPECT_EQ(paused(24), row_of({{1, "  D =             TRIPS =    0  MILES =      0.0    0.0%  TOLLS =    $0.00"}}));
    EXPECT_EQ(paused(25), row_of({{1, "  ALL TRIPS       TRIPS =    4  MILES =    180.0  100.0%  TOLLS =   $17.75"}}));
    // Three cells of row 21: the code letter, a letter of the word TRIPS and the digit of the
    // count, each in its own colour.
    EXPECT_EQ(attr_foreground(run.terminal.pauses[0].cells[20][2].attr), 12);
    EXPECT_EQ(attr_foreground(run.terminal.pauses[0].cells[20][19].attr), 6);
    EXPECT_EQ(attr_foreground(run.terminal.pauses[0].cells[20][29].attr), 11);
    // After the pause the help lines are back, and nothing of the totals is left on row 25.
    EXPECT_EQ(run.row(21), row_of({{2, "F1  = ADD"}, {34, "SF1 = TOTALS"}, {60, "PgUp = BACK 10"}}));
    EXPECT_EQ(run.row(25), std::string(80, ' '));
}

TEST(TravelTotals, AnEmptyLogHasNoShares) {
    TravelHome home;
    TravelRun run({keys::shift_f1});
    ASSERT_EQ(run.terminal.pauses.size(), 1u);
    // With no miles in all there is nothing to divide by, so the share is left blank. That differs
    // from a code without trips in a log that has some, which shows 0.0%. The placeholder is not
    // counted as a trip.
    EXPECT_EQ(screen_row_text(run.terminal.pauses[0], 25),
              row_of({{1, "  ALL TRIPS       TRIPS =    0  MILES =      0.0          TOLLS =    $0.00"}}));
}

// ---- Print form ----

TEST(TravelForm, SixtySixLinesWithTheRuledTableAndTheCodeTexts) {
    LineCollector out;
    const std::string texts[4] = {"BUSINESS  ", "COMMUTE   ", "PERSONAL  ", "          "};
    write_travel_form(out, "TARNWICK HAULAGE LTD                    ", "VAN-2   ", texts);
    // The form ends with a line break, so the collector is left with an empty line after it. That
    // one is taken off before the 66 lines are counted.
    ASSERT_EQ(out.lines.back(), "");
    out.lines.pop_back();
    ASSERT_EQ(out.lines.size(), 66u);
    EXPECT_EQ(out.lines[1], std::string(32, ' ') + "** TRAVEL-LOG **");
    EXPECT_EQ(out.lines[3].substr(69), "VAN-2   ");
    EXPECT_EQ(out.lines[6], "|========|========|========|======|====|================|==============|======|");
    EXPECT_EQ(out.lines[7], "|  DATE  | START  |  END   |MILES |CODE|  DESTINATION   |   PURPOSE    |TOLLS |");
    // The rule above the headings, at index 6, comes back at index 50 to close the table. The
    // travel codes follow below it, and lines of a single blank fill the page.
    EXPECT_EQ(out.lines[50], out.lines[6]);
    EXPECT_EQ(out.lines[53], "   TRAVEL CODES:  A = BUSINESS       B = COMMUTE   ");
    EXPECT_EQ(out.lines[54], "                  C = PERSONAL       D =           ");
    for (size_t i = 55; i < 66; ++i) EXPECT_EQ(out.lines[i], " ") << i;
    for (const std::string& line : out.lines) EXPECT_LE(line.size(), 80u);
}

// ---- A vehicle counted in km ----

// The trips of a metric vehicle are km: the page's heading, the totals and the printed
// form say so, in the columns the miles had.
TEST(TravelMetric, ThePageTheTotalsAndTheFormSayKm) {
    TravelHome home(three_trips());
    // The units have to be in place before the run starts. One script covers all three places: the
    // pause of the totals takes no key, so F9 and its "Y" follow directly.
    write_bytes(home.home.file("UNITS.CFG"), "VAN = metric\n");
    TravelRun run({keys::shift_f1, keys::f9, "Y"});
    EXPECT_EQ(run.row(3), row_of({{1, " REC   DATE     START      END        KM  CODE DESTINATION     PURPOSE     TOLLS"}}));
    std::string underline;
    for (int c = 1; c <= 80; ++c) underline += run.con.screen.cells[3][c - 1].ch == 205 ? '=' : ' ';
    EXPECT_EQ(underline, "==== ======== ======== ======== ======= ==== =============== =========== ====== ");
    // The figure is the same 42.5 as for a vehicle in miles: the distance is not converted, and
    // only the wording changes.
    EXPECT_EQ(run.row(5).substr(32, 7), "   42.5");
    ASSERT_EQ(run.terminal.pauses.size(), 1u);
    // 42.5 of the 160 km in all is 26.6%.
    EXPECT_EQ(screen_row_text(run.terminal.pauses[0], 21),
              row_of({{1, "  A = BUSINESS    TRIPS =    1     KM =     42.5   26.6%  TOLLS =    $4.50"}}));
    const std::string printed = read_bytes(home.home.file("PRINTER.TXT"));
    EXPECT_NE(printed.find("|  DATE  | START  |  END   |   KM |CODE|"), std::string::npos);
}

TEST(TravelForm, F9PrintsItAfterTheQuestion) {
    TravelHome home(three_trips());
    TravelRun run({keys::f9, "Y"});
    const std::string printed = read_bytes(home.home.file("PRINTER.TXT"));
    size_t lines = 0;
    // Counts the line ends in the printed file, stepping over both bytes of each pair. The 66
    // found match the length of the form checked above.
    for (size_t at = printed.find("\r\n"); at != std::string::npos; at = printed.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 66u);
    EXPECT_NE(printed.find("|  DATE  | START  |"), std::string::npos);
    EXPECT_NE(printed.find("A = BUSINESS"), std::string::npos);
    EXPECT_EQ(run.row(1).substr(54, 22), "  DISPLAY TRAVEL-LOG  ");
}

}  // namespace
