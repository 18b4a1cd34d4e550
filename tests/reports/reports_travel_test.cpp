// The travel-log report: its options screen, the trips it lists and the REPORT.TRV file
// and printed pages for a fixture log, compared line for line with hand-made reports in
// fixtures/reports, and the page breaks of longer logs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dates.h"
#include "core/numbers.h"
#include "reports.h"
#include "reports_fixtures.h"
#include "test_support.h"
#include "travel_fixtures.h"

namespace {

using namespace report_fixtures;
using namespace travel_fixtures;


// Gives a test its vehicle, report texts and log before GeneratorRun starts the program. With the
// default request F2 the program goes straight to the travel options. A request of two blanks
// leaves it on the report menu, so that a test can press the key itself.
void make_home(const TempHome& home, const std::vector<Trip>& trips, const std::string& request = "F2") {
    write_vehicle("VAN-2", request);
    write_travel_texts();
    write_travel_log(home.file("VAN-2.TRV"), trips);
}

// ---- options ----

TEST(TravelReportOptions, TheRequestOpensTheOptionsWithTheTravelCodesAndTheWholePeriod) {
    TempHome home;
    make_home(home, small_travel_log());
    // With no keys scripted, the run stops at the first field that waits for input, and the screen
    // can be read just as it was first drawn.
    GeneratorRun g({});
    EXPECT_EQ(g.run.outcome, ProgramRun::script_ended);  // waiting in FROM
    // substr counts from 0, while the console helpers count columns from 1. Offset 55 is therefore
    // column 56, the single block character, and the 20 characters of the caption start in column
    // 57. The two colour checks below fall on either side of that border.
    EXPECT_EQ(g.row(1).substr(55, 21), std::string(1, '\xDF') + "  PRINT TRAVEL-LOG  ");
    EXPECT_EQ(fg_at(g.console, 1, 56), 1);
    EXPECT_EQ(fg_at(g.console, 1, 57), 12);
    // The earliest trip was entered late (record 5); the deleted trip's date is no bound.
    EXPECT_EQ(g.row(4), at(20, "02-03-25", at(16, "TO: ", at(7, "12-30-24", at(1, "FROM: ")))));
    // The nested calls read from the inside out, the innermost text being the leftmost. The label
    // has blanks in columns 14 to 17, so the slot's letter in column 16 lands on a blank, just
    // before the "=" in column 18.
    EXPECT_EQ(g.row(7), at(20, "BUSINESS", at(16, "A", at(1, "TRAVEL CODES:    = "))));
    EXPECT_EQ(g.row(8), at(20, "COMMUTE", at(16, "B", at(1, "                 = "))));
    EXPECT_EQ(g.row(9), at(20, "PERSONAL", at(16, "C", at(1, "                 = "))));
    // Slot D shows its letter with no name after the "=", and it still starts out selected.
    EXPECT_EQ(g.row(10), at(16, "D", at(1, "                 = ")));
    EXPECT_EQ(g.row(11), at(1, ""));  // no paid codes here
    EXPECT_EQ(fg_at(g.console, 7, 16), 2);
    EXPECT_EQ(fg_at(g.console, 7, 20), 15);
    EXPECT_EQ(g.row(21), at(59, "Home = PREVIOUS FIELD", at(2, "Esc   = RETURN TO REPORT MENU #1")));
}

TEST(TravelReportOptions, SlotsTakeABlankOrTheirOwnLetterAndHomeFromFromGoesToSlotD) {
    TempHome home;
    make_home(home, small_travel_log());
    {
        // Home steps backwards from FROM, the first field, and so wraps round to the last one. The
        // block ends this run before the second one starts.
        GeneratorRun g({keys::home, "E"});
        EXPECT_EQ(g.terminal.beeps, 1);
        EXPECT_EQ(g.row(18), at(29, "* INVALID CHARACTER *"));
        // The refused character leaves the cursor where it was: row 10, column 16 is slot D.
        EXPECT_EQ(g.console.cursor_row(), 10);
        EXPECT_EQ(g.console.cursor_column(), 16);
    }
    // Home from FROM to slot D; "E" refused; "D" typed into slot A shows but is not kept.
    set_request("F2");
    GeneratorRun g({keys::home, "E", " ", keys::end, keys::end, "D", keys::end, keys::end, keys::end, keys::end});
    // The one beep belongs to the E. Neither the blank in slot D nor the D typed into slot A
    // raises another.
    EXPECT_EQ(g.terminal.beeps, 1);
    // After the pass round the last slot the values are shown again: D blank, A kept.
    EXPECT_EQ(cells_text(g.console, 7, 16, 16), "A");
    EXPECT_EQ(cells_text(g.console, 10, 16, 16), " ");
}

TEST(TravelReportSelection, LiveTripsOfThePeriodWithASelectedCode) {
    ReportOptions options;
    options.from = "01-05-25";
    options.to = "01-31-25";
    // One element for each slot, A to D in order; the blank in second place means that B is
    // deselected.
    options.travel = {'A', ' ', 'C', 'D'};
    // Has to come before travel_verdict is asked, because it derives partial_travel from the
    // slots. Here the blank slot makes it true, and that turns on the comparison of codes.
    confirm_options(options);
    ASSERT_TRUE(options.partial_travel);
    // The cases sit on the edges: both bounds belong to the period and the days next to them do
    // not, small letters count as their capitals, and a status other than a blank rules a trip
    // out. A trip with a blank code must be skipped as well, although slot B holds a blank that it
    // could wrongly match.
    const struct {
        char status;
        std::string date;
        char code;
        Verdict verdict;
    } cases[] = {
        {' ', "01-05-25", 'A', Verdict::listed},   {' ', "01-31-25", 'a', Verdict::listed},
        {' ', "01-04-25", 'A', Verdict::skipped},  {' ', "02-01-25", 'A', Verdict::skipped},
        {' ', "01-10-25", 'B', Verdict::skipped},  {' ', "01-10-25", 'b', Verdict::skipped},
        {'D', "01-10-25", 'A', Verdict::skipped},  {'1', "01-10-25", 'A', Verdict::skipped},
        {' ', "01-10-25", 'E', Verdict::skipped},  {' ', "01-10-25", ' ', Verdict::skipped},
        {' ', "01-10-25", 'd', Verdict::listed},
    };
    for (const auto& c : cases) {
        TravelRecord trip;
        trip.status = c.status;
        trip.date = c.date;
        trip.code = c.code;
        // The verdict takes the date as a key beside the record. As text, month first, 12-30-24
        // would sort after 02-03-25, so the plain strings could not be compared across a new year.
        EXPECT_EQ(travel_verdict(trip, date_key(trip.date), options), c.verdict)
            << c.status << " " << c.date << " " << c.code;
    }
    // With every code selected a trip without a code A-D is listed.
    ReportOptions all;
    all.from = "01-05-25";
    all.to = "01-31-25";
    // The slots keep their defaults here, so the code E that was skipped above no longer matters
    // and the period alone decides.
    confirm_options(all);
    TravelRecord odd;
    odd.date = "01-10-25";
    odd.code = 'E';
    EXPECT_EQ(travel_verdict(odd, date_key(odd.date), all), Verdict::listed);
}

// ---- the report file and the printer ----

struct TravelCase {
    const char* title;
    // Keys for the options screen alone, ending with Enter. The tests append the choice of output,
    // which lets the same cases drive both the file and the printer.
    std::vector<std::string> option_keys;
    const char* expected;
};

// A full date of six digits moves on to the next field by itself, so FROM and TO are typed without
// a key between them. In the last case three Ends lead from FROM over TO and slot A to slot B,
// where the blank deselects it.
std::vector<TravelCase> travel_cases() {
    return {
        {"default options: every trip of the log, the deleted one left out", {keys::enter}, "travel_all_codes.txt"},
        {"January only: trips before FROM and after TO left out wherever they lie",
         typed("010525") + typed("013125") + Keys{keys::enter}, "travel_january.txt"},
        {"code B deselected: its trips left out, the shares still of all the period's miles",
         {keys::end, keys::end, keys::end, " ", keys::enter}, "travel_code_b_off.txt"},
    };
}

TEST(TravelReportFile, MatchesTheExpectedReportLineForLine) {
    for (const TravelCase& c : travel_cases()) {
        SCOPED_TRACE(c.title);
        // A new home for each case, so that a report left by the case before cannot satisfy this
        // one.
        TempHome home;
        make_home(home, small_travel_log());
        // F sends the report to a file, and F10 on the menu afterwards hands over to TLMENU.EXE,
        // which the two checks below confirm.
        GeneratorRun g(c.option_keys + Keys{"F", keys::f10});
        EXPECT_EQ(g.run.outcome, ProgramRun::handed_over) << g.run.error;
        EXPECT_EQ(g.run.target, "TLMENU.EXE");
        std::vector<std::string> lines = expected_lines(c.expected);
        // This checks the fixture and not the program: each expected report is a single page of 66
        // lines.
        ASSERT_EQ(lines.size(), 66u) << c.expected;
        std::string actual = read_bytes(home.file("REPORT.TRV"));
        std::string text = crlf_text(lines);
        // Compared by lines first, so that a failure names the line that differs. The cut to the
        // text's length drops whatever follows the last line, and the comparison of all bytes
        // below covers that part.
        expect_same_lines(actual.substr(0, text.size()), text, c.expected);
        EXPECT_EQ(actual, report_file_bytes(lines)) << c.expected;
        // The log is only read.
        std::string log;
        // Rebuilds the log from the fixture, with record numbers starting at 1, to compare it byte
        // for byte with the file after the run.
        for (size_t i = 0; i < small_travel_log().size(); ++i)
            log += trip_record(static_cast<int>(i + 1), small_travel_log()[i]);
        EXPECT_EQ(read_bytes(home.file("VAN-2.TRV")), log);
    }
}

TEST(TravelReportPrinter, PrintsTheSameLinesAsTheReportFile) {
    for (const TravelCase& c : travel_cases()) {
        SCOPED_TRACE(c.title);
        TempHome home;
        make_home(home, small_travel_log());
        GeneratorRun g(c.option_keys + Keys{"P", "Y", keys::f10});
        EXPECT_EQ(g.run.outcome, ProgramRun::handed_over) << g.run.error;
        // Only the lines are compared here, without the report_file_bytes form that the file test
        // expects.
        expect_same_lines(read_bytes(home.file("PRINTER.TXT")), crlf_text(expected_lines(c.expected)), c.expected);
        EXPECT_FALSE(file_exists(home.file("REPORT.TRV")));
    }
}

// n trips of 10 miles each, one a day from 01-01-25, all code A.
std::vector<Trip> regular_travel_log(int n) {
    std::vector<Trip> trips;
    for (int i = 0; i < n; ++i) {
        char date[16], start[16], end[16];
        // Months of 28 days keep each date valid, February included: i = 27 gives 01-28-25 and i =
        // 28 gives 02-01-25. layout_of recognises months 01 and 02 alone, so its trip counts hold
        // for logs of up to 56 trips.
        std::snprintf(date, sizeof date, "%02d-%02d-25", 1 + i / 28, 1 + i % 28);
        std::snprintf(start, sizeof start, "%06d.0", 1000 + 10 * i);
        // Each trip ends where the next one starts: trip 0 runs from 1000 to 1010 and trip 1 from
        // 1010 to 1020.
        std::snprintf(end, sizeof end, "%06d.0", 1010 + 10 * i);
        trips.push_back({' ', date, start, end, 'A', "DEPOT " + std::to_string(i + 1), "ROUND", "000.00"});
    }
    return trips;
}

// Where the report's parts fall: page headers, trip lines, footers and the totals.
struct Layout {
    size_t pages;
    // One entry per page, 0 for a page that holds nothing but the totals.
    std::vector<size_t> trips_on_page;
    size_t totals_line;  // 0-based line of "- TOTALS -"
};

Layout layout_of(const std::vector<std::string>& lines) {
    // The division drops an incomplete last page, so callers check first that the line count is a
    // multiple of 66. A totals_line still at 0 can also mean that no totals were found.
    Layout layout{lines.size() / 66, {}, 0};
    for (size_t page = 0; page < layout.pages; ++page) {
        size_t trips = 0;
        for (size_t i = page * 66; i < page * 66 + 66; ++i) {
            // A trip counts once, by its first line; the second line, with the purpose, has no
            // date. The period line of the totals begins with a date too, and its " TO " keeps it
            // out of the count.
            bool dated = lines[i].substr(0, 4) == " 01-" || lines[i].substr(0, 4) == " 02-";
            if (dated && lines[i].find(" TO ") == std::string::npos) ++trips;
            if (lines[i].substr(0, 10) == "- TOTALS -") layout.totals_line = i;
        }
        layout.trips_on_page.push_back(trips);
    }
    return layout;
}

TEST(TravelReportFile, TwentyFiveTripsAPageAndTheTotalsWhereTheyFit) {
    const struct {
        int trips;
        size_t pages;
        std::vector<size_t> trips_on_page;
        size_t totals_line;
    } cases[] = {
        // 5 header lines, 2 a trip, 4 footer lines: 21 trips end at line 51, and the "="
        // line, a blank and the 12 totals lines end at line 65.
        {21, 1, {21}, 53},
        {22, 2, {22, 0}, 66},   // the totals alone at the top of page 2
        {25, 2, {25, 0}, 66},
        {26, 2, {25, 1}, 66 + 5 + 2 + 4 + 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trips);
        TempHome home;
        make_home(home, regular_travel_log(c.trips));
        GeneratorRun g({keys::enter, "F", keys::f10});
        std::vector<std::string> lines = lines_of_report_file(read_bytes(home.file("REPORT.TRV")));
        ASSERT_EQ(lines.size(), c.pages * 66);
        Layout layout = layout_of(lines);
        EXPECT_EQ(layout.trips_on_page, c.trips_on_page);
        EXPECT_EQ(layout.totals_line, c.totals_line);
        for (size_t page = 0; page < c.pages; ++page) {
            // A page that opens with the totals is let off the heading check, since its first line
            // starts with "- TOTALS -".
            bool totals_alone = c.totals_line == page * 66;
            EXPECT_EQ(lines[page * 66].find("** TRAVEL-LOG **") == 32 || totals_alone, true) << page;
        }
        // ALL TRIPS is the last of the 12 totals lines, hence the offset of 11.
        const std::string all = lines[c.totals_line + 11];
        // The label takes 17 characters and the count is set right-aligned in the next 8, so 21
        // trips give six blanks and "21".
        EXPECT_EQ(all.substr(0, 25), "   ALL TRIPS     " + std::string(8 - std::to_string(c.trips).size(), ' ') +
                                         std::to_string(c.trips));
        EXPECT_EQ(all.substr(27, 12), format_picture("#########,.#", 10.0 * c.trips));
        for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
    }
}

TEST(TravelReportFile, AnEmptyLogGivesAReportWithoutTripsAndZeroTotals) {
    TempHome home;
    make_home(home, {});
    GeneratorRun g({keys::enter, "F", keys::f10});
    std::vector<std::string> lines = lines_of_report_file(read_bytes(home.file("REPORT.TRV")));
    ASSERT_EQ(lines.size(), 66u);
    // Index 5 is the first line under the five header lines, where a placeholder with a blank date
    // stands in for the trips.
    EXPECT_EQ(lines[5].substr(0, 4), " - -");
    EXPECT_EQ(lines[11], "- TOTALS -                      ** TRAVEL-LOG **                       VAN-2   ");
    EXPECT_EQ(lines[13], "          TO         ");  // the placeholder's empty date
    // No miles in the period: the shares are blank, never a division by zero.
    EXPECT_EQ(lines[22], "   ALL TRIPS            0           0.0                  $0.00");
}

TEST(TravelReport, AMissingLogIsReportedOnReportMenu1AndNothingIsCreated) {
    TempHome home;
    // make_home is left out on purpose, so that no log exists. The F2 request still starts the
    // report, which gives up and shows the menu with the message in row 18.
    write_vehicle("VAN-2", "F2");
    GeneratorRun g({});
    EXPECT_EQ(g.row(5), at(29, "**  REPORT MENU #1  **"));
    EXPECT_NE(g.row(18).find("* NO TRAVEL-LOG RECORDS: C:VAN-2.TRV IS MISSING OR EMPTY *"), std::string::npos)
        << g.row(18);
    EXPECT_FALSE(file_exists(home.file("VAN-2.TRV")));
    EXPECT_FALSE(file_exists(home.file("REPORT.TRV")));
}

TEST(TravelReport, F2OnReportMenu1RunsIt) {
    TempHome home;
    // The blank request keeps the program on the menu until the scripted F2, which must lead to
    // the same options screen as the request does.
    make_home(home, small_travel_log(), "  ");
    GeneratorRun g({keys::f2});
    EXPECT_EQ(g.row(11), at(1, ""));  // the menu is cleared for the options
    EXPECT_EQ(g.row(7), at(20, "BUSINESS", at(16, "A", at(1, "TRAVEL CODES:    = "))));
}

// ---- the screen ----

TEST(TravelScreenReport, TwoRowsATripThenTheTotals) {
    TempHome home;
    make_home(home, small_travel_log());
    GeneratorRun g({keys::enter, "S"});
    // Each pause keeps the screen as it stood at that moment. The count is asserted because the
    // checks below index into the list.
    ASSERT_EQ(g.terminal.pauses.size(), 2u);  // the listing's end, then the totals
    EXPECT_EQ(g.pause_row(0, 1), at(72, "VAN-2   ", at(1, "** TRAVEL-LOG **")));
    EXPECT_EQ(g.pause_row(0, 3), at(1, "   DATE      START      END     MILES  CODE DESTINATION / PURPOSE      TOLLS"));
    // The miles are worked out and not stored: 10042.5 - 10000.0 = 42.5. This trip comes first
    // although the period starts on 12-30-24, so the listing is not sorted by date.
    EXPECT_EQ(g.pause_row(0, 5), at(71, "   4.50", at(45, "HARBOUR OFFICE", at(42, "A", at(32, "   42.5",
              at(22, " 10042.5", at(12, " 10000.0", at(2, "01-04-25"))))))));
    EXPECT_EQ(g.pause_row(0, 6), at(45, "SITE MEETING"));
    // Six trips of two rows from row 5 fill rows 5 to 16, which puts the rule in row 17.
    EXPECT_EQ(g.pause_row(0, 17), at(1, " " + std::string(76, '=')));
    EXPECT_EQ(g.pause_row(1, 1), at(72, "VAN-2   ", at(33, "** TRAVEL-LOG **", at(1, "- TOTALS -"))));
    EXPECT_EQ(g.pause_row(1, 12), at(1, "   ALL TRIPS            6         400.1  100.0%         $35.50"));
    EXPECT_EQ(g.row(5), at(29, "**  REPORT MENU #1  **"));
}

TEST(TravelScreenReport, ATotalsLineShowsItsLeadInTheTitleColourAndItsFiguresInTheHelpColour) {
    TempHome home;
    make_home(home, small_travel_log());
    GeneratorRun g({keys::enter, "S"});
    ASSERT_EQ(g.terminal.pauses.size(), 2u);
    // The columns are looked up in the row's text, with 1 added because find counts from 0. The
    // first 6 in this row is the number of trips, as no digit stands before it.
    const std::string row = g.pause_row(1, 12);
    const int lead = static_cast<int>(row.find("ALL TRIPS")) + 1;
    const int trips = static_cast<int>(row.find('6')) + 1;
    const int tolls = static_cast<int>(row.find("$35.50")) + 1;
    EXPECT_EQ(g.pause_fg(1, 12, lead), colour::title);
    EXPECT_EQ(g.pause_fg(1, 12, trips), colour::help);
    EXPECT_EQ(g.pause_fg(1, 12, tolls), colour::help);
}

TEST(TravelScreenReport, NineTripsGoOnOnASecondPageAfterTheCodeLegend) {
    TempHome home;
    // One trip more than a screen holds: eight trips fill rows 5 to 20. That makes three pauses,
    // one for each page of the listing and one for the totals.
    make_home(home, regular_travel_log(9));
    GeneratorRun g({keys::enter, "S"});
    ASSERT_EQ(g.terminal.pauses.size(), 3u);
    // Eight trips fill the first screen, the dashes and the code legend under them.
    expect_screen(g.terminal.pauses[0], 1, R"(
** TRAVEL-LOG **                                                       VAN-2

   DATE      START      END     MILES  CODE DESTINATION / PURPOSE      TOLLS
 ========  ========  ========  ======= ==== ========================  =======
 01-01-25    1000.0    1010.0     10.0   A  DEPOT 1
                                            ROUND
 01-02-25    1010.0    1020.0     10.0   A  DEPOT 2
                                            ROUND
 01-03-25    1020.0    1030.0     10.0   A  DEPOT 3
                                            ROUND
 01-04-25    1030.0    1040.0     10.0   A  DEPOT 4
                                            ROUND
 01-05-25    1040.0    1050.0     10.0   A  DEPOT 5
                                            ROUND
 01-06-25    1050.0    1060.0     10.0   A  DEPOT 6
                                            ROUND
 01-07-25    1060.0    1070.0     10.0   A  DEPOT 7
                                            ROUND
 01-08-25    1070.0    1080.0     10.0   A  DEPOT 8
                                            ROUND
 - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -
   TRAVEL CODES:  A = BUSINESS       B = COMMUTE
                  C = PERSONAL       D =
)");
    // The ninth on the next, under the headings again, and the rule that opens the totals.
    expect_screen(g.terminal.pauses[1], 1, R"(
** TRAVEL-LOG **                                                       VAN-2

   DATE      START      END     MILES  CODE DESTINATION / PURPOSE      TOLLS
 ========  ========  ========  ======= ==== ========================  =======
 01-09-25    1080.0    1090.0     10.0   A  DEPOT 9
                                            ROUND
 ============================================================================

)");
}

}  // namespace
