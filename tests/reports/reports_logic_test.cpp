// The report generator's plain functions: the date key with its century window, which
// records each report lists, the average-MPG walk, and the page fill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

// Eight NUL bytes, as long as an MM-DD-YY date. The count-and-character constructor is needed
// because a literal made of NULs would be taken as an empty string.
const std::string zero_date(8, '\0');

// A log written into the home and opened the way the report generator opens it; false when
// it did not open.
bool fuel_log_opened(const TempHome& home, RecordFile& log, const std::vector<Fill>& fills) {
    // The log is written by its path in the temporary home and opened by its drive name, so both
    // must lead to the same file. The writing comes first, or the opening finds nothing.
    write_fuel_log(home.file("LOG.GAS"), fills);
    return open_fuel_log(log, "C:LOG.GAS");
}
bool maint_log_opened(const TempHome& home, RecordFile& log, const std::vector<Entry>& entries) {
    write_maint_log(home.file("LOG.MNT"), entries);
    return open_maint_log(log, "C:LOG.MNT");
}

// The fuel listing's walk run to its end: where it stopped, its sums and the records it listed.
struct FuelListing {
    // Kept after the last step, because the tests read from it whether the scan is over and at
    // which record it stopped.
    FuelScan scan;
    FuelTotals totals;
    // Record numbers in the order they were listed. They count from 1, and 1 is the beginning
    // record, so the first fill of a log is record 2.
    std::vector<long> listed;
};
FuelListing list_fuel_records(RecordFile& log, const ReportOptions& options) {
    // Totals and list start empty. Each successful step of the loop below adds its record to the
    // totals and leaves the record's number in scan.listed, which has to be taken before the next
    // step.
    FuelListing listing{start_fuel_scan(log), {}, {}};
    while (next_listed_fuel_record(listing.scan, options, listing.totals)) listing.listed.push_back(listing.scan.listed);
    return listing;
}

// The years 80 to 99 belong to the 1900s and 00 to 79 to the 2000s. The rows 01-01-80 and 12-31-79
// stand on the two sides of that edge and come out almost a hundred years apart.
TEST(DateKey, ComparesDatesAcrossTheTurnOfTheCentury) {
    struct Case {
        std::string date;
        std::int64_t key;
    } cases[] = {
        {"12-31-85", 19851231}, {"01-01-80", 19800101}, {"12-31-99", 19991231},
        {"01-01-00", 20000101}, {"01-05-00", 20000105}, {"12-31-79", 20791231},
        {zero_date, 0},         {"        ", 0},        {"", 0},
    };
    // The brackets in the message keep the NUL, blank and empty dates apart from missing output
    // when one of them fails.
    for (const Case& c : cases) EXPECT_EQ(date_key(c.date), c.key) << "[" << c.date << "]";
    // As plain text "01-01-00" sorts before "12-31-99". As keys, 19991231 is below 20000101, which
    // is what the range checks depend on.
    EXPECT_LT(date_key("12-31-99"), date_key("01-01-00"));
    // An unset date has the key 0 and so lies before 19800101, the earliest day the century window
    // can give.
    EXPECT_LT(date_key(zero_date), date_key("01-01-80"));
    // YYYYMMDD keys above 16777216 are held exactly: neighbouring days stay apart.
    EXPECT_EQ(date_key("06-02-21") - date_key("06-01-21"), 1);
}

// Builds options as the options screen would leave them after confirming. The character at each
// place of paid stands for the slot of that letter, and a blank there deselects it: "AB DEF" drops
// C.
ReportOptions options_from(const std::string& from, const std::string& to,
                           const std::string& paid = "ABCDEF") {
    ReportOptions options;
    options.from = from;
    options.to = to;
    // Exactly six characters are read, so paid must hold at least six.
    for (int i = 0; i < 6; ++i) options.paid[i] = paid[i];
    // This has to come after the slots are filled, because the partial_paid flag the tests look at
    // follows from them.
    confirm_options(options);
    return options;
}

// The rows also fix the order of the checks. A date after TO ends the scan even when the paid code
// is deselected; were the code looked at first, that record would just be skipped and the scan
// would read on.
TEST(FuelSelection, ListsRecordsInRangeByPaidCode) {
    ReportOptions all = options_from("01-01-99", "12-31-99");
    ReportOptions no_c = options_from("01-01-99", "12-31-99", "AB DEF");
    // These two flags are what the table rests on, so the test stops here if either is wrong
    // instead of reporting a string of misleading rows.
    ASSERT_FALSE(all.partial_paid);
    ASSERT_TRUE(no_c.partial_paid);
    const std::int64_t inside = date_key("06-01-99");
    struct Case {
        const char* what;
        // The record number matters because record 1 is the beginning record. It carries no paid
        // code, yet it is listed when all codes are selected and skipped under a partial
        // selection.
        long k;
        std::int64_t key;
        char paid;
        const ReportOptions* options;
        Verdict verdict;
    } cases[] = {
        {"before FROM", 3, date_key("12-31-98"), 'A', &all, Verdict::skipped},
        {"after TO ends the scan", 3, date_key("01-01-00"), 'A', &all, Verdict::scan_over},
        {"after TO ends it whatever the code", 3, date_key("01-01-00"), 'C', &no_c, Verdict::scan_over},
        {"beginning record, all codes", 1, inside, '\0', &all, Verdict::listed},
        {"beginning record, partial", 1, inside, '\0', &no_c, Verdict::skipped},
        {"blank code, all codes", 4, inside, ' ', &all, Verdict::listed},
        {"blank code, partial", 4, inside, ' ', &no_c, Verdict::skipped},
        {"lower-case b is B", 4, inside, 'b', &no_c, Verdict::listed},
        {"deselected C", 4, inside, 'C', &no_c, Verdict::skipped},
        {"deselected c", 4, inside, 'c', &no_c, Verdict::skipped},
        {"not a paid code", 4, inside, 'G', &all, Verdict::skipped},
        {"on FROM", 4, date_key("01-01-99"), 'F', &all, Verdict::listed},
        {"on TO", 4, date_key("12-31-99"), 'F', &all, Verdict::listed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fuel_verdict(c.k, c.key, c.paid, *c.options), c.verdict) << c.what;
}

// Here too the date comes first: a deleted record after TO ends the scan, while one inside the
// range is reported as deleted. Blank codes pass when no filter is set but fail as soon as their
// own kind of code is filtered.
TEST(MaintSelection, FiltersByCodesAndLoans) {
    // Sets just the fields the selection depends on. The codes are three characters in a fixed
    // order: paid, maintenance, loan. "AG*" is therefore paid A, maintenance G and a loan.
    auto entry = [](char status, const std::string& date, const std::string& codes) {
        MaintRecord r;
        r.status = status;
        r.date = date;
        r.codes = codes;
        return r;
    };
    ReportOptions all = options_from("01-01-99", "12-31-99");
    // Slot 1 of the maintenance codes is H, counting from G at 0. The options were confirmed
    // before this change, so they are confirmed again to take the new selection into account.
    ReportOptions no_h = all;
    no_h.maint[1] = ' ';
    confirm_options(no_h);
    ReportOptions loans_only = all;
    // The three loan slots are ALL, LOANS ONLY and NOT LOANS, in that order. The options are not
    // confirmed again after this, so the choice must take effect from the slots as they stand.
    loans_only.loan = {' ', 'Y', ' '};
    ReportOptions not_loans = all;
    not_loans.loan = {' ', ' ', 'Y'};
    ReportOptions no_f = options_from("01-01-99", "12-31-99", "ABCDE ");
    // Both ends of the range get the key 0, so the placeholder record, whose own date is zero,
    // falls inside it.
    ReportOptions empty_dates = options_from(zero_date, zero_date);
    struct Case {
        const char* what;
        MaintRecord record;
        const ReportOptions* options;
        Verdict verdict;
        // Whether a filter is in force depends on the options and not on the record, so rows that
        // share their options repeat the same value.
        bool filter;
    } cases[] = {
        {"before FROM", entry(' ', "12-31-98", "AG "), &all, Verdict::skipped, false},
        {"after TO", entry(' ', "01-01-00", "AG "), &all, Verdict::scan_over, false},
        {"deleted", entry('D', "06-01-99", "AG "), &all, Verdict::deleted, false},
        {"deleted after TO ends the scan", entry('D', "01-01-00", "AG "), &all, Verdict::scan_over, false},
        {"placeholder", entry('1', zero_date, std::string(3, '\0')), &empty_dates,
         Verdict::listed, false},
        {"blank codes, no filter", entry(' ', "06-01-99", "   "), &all, Verdict::listed, false},
        {"maint h deselected", entry(' ', "06-01-99", "Ah "), &no_h, Verdict::skipped, true},
        {"maint blank under maint filter", entry(' ', "06-01-99", "A  "), &no_h, Verdict::skipped, true},
        {"maint i under maint filter", entry(' ', "06-01-99", "Ai "), &no_h, Verdict::listed, true},
        {"paid F under paid filter", entry(' ', "06-01-99", "FG "), &no_f, Verdict::skipped, true},
        {"paid blank under paid filter", entry(' ', "06-01-99", " G "), &no_f, Verdict::skipped, true},
        {"paid e under paid filter", entry(' ', "06-01-99", "eG "), &no_f, Verdict::listed, true},
        {"loans only: *", entry(' ', "06-01-99", "AG*"), &loans_only, Verdict::listed, true},
        {"loans only: #", entry(' ', "06-01-99", "AG#"), &loans_only, Verdict::listed, true},
        {"loans only: not a loan", entry(' ', "06-01-99", "AG "), &loans_only, Verdict::skipped, true},
        {"not loans: *", entry(' ', "06-01-99", "AG*"), &not_loans, Verdict::skipped, true},
        {"not loans: not a loan", entry(' ', "06-01-99", "AG "), &not_loans, Verdict::listed, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maint_verdict(c.record, *c.options), c.verdict) << c.what;
        EXPECT_EQ(maint_filter_in_force(*c.options), c.filter) << c.what;
    }
}

// A hidden date is shown again once a paid code is deselected, but the loan choice alone does not
// bring it back. The line keeps its width in both cases, since eight blanks stand in for the date.
TEST(MaintRecordLine, Has79ColumnsAndHidesTheDateOnlyWithoutCodeFilter) {
    MaintRecord r;
    r.hidden = 'Y';
    r.date = "03-01-99";
    // An odometer of all zeros prints as six blanks, and the zero tax below likewise leaves its
    // column empty. The cost loses its leading zeros and comes out as 300.00.
    r.odometer = "000000 ";
    r.description = std::string("LOAN PAYMENT") + std::string(12, ' ');
    r.cost = "00300.00 ";
    r.tax = "000.00 ";
    r.total = " 300";
    r.codes = "C *";
    ReportOptions plain = options_from("01-01-99", "12-31-99");
    ReportOptions loans = plain;
    loans.loan = {' ', 'Y', ' '};
    ReportOptions no_a = options_from("01-01-99", "12-31-99", " BCDEF");
    const std::string tail = "   LOAN PAYMENT                300.00            300.00   C *";
    EXPECT_EQ(maint_record_line(r, plain), " " + std::string(8, ' ') + "   " + std::string(6, ' ') + tail);
    EXPECT_EQ(maint_record_line(r, loans), " " + std::string(8, ' ') + "   " + std::string(6, ' ') + tail);
    EXPECT_EQ(maint_record_line(r, no_a), " 03-01-99   " + std::string(6, ' ') + tail);
    // The parts add up as 1 blank, 8 for the date, 3 blanks, 6 for the odometer and 61 for the
    // tail.
    EXPECT_EQ(maint_record_line(r, plain).size(), 79u);
}

TEST(MaintRecordLine, AControlByteAnywhereInAStoredTextShowsAsABlankAndOtherBytesAsStored) {
    MaintRecord r;
    r.date = "03-01-99";
    r.odometer = "012345 ";
    r.cost = "00012.50 ";
    r.tax = "000.75 ";
    r.total = " 13.25";
    r.codes = "AG ";
    const ReportOptions options = options_from("01-01-99", "12-31-99");
    // Letters, a blank, the box-drawing and accented bytes of the old code page, a DEL.
    const std::string description = "BRAKE \x82\xc4\xb3 PADS \x7f~FRONT+R";
    // A hex escape takes in every hex digit after it, so a small edit of the literal can change
    // its length unnoticed. The column sums below need exactly 24 characters.
    ASSERT_EQ(description.size(), 24u);
    r.description = description;
    const std::string clean = maint_record_line(r, options);
    // The description starts at index 21: 1 blank, 8 of date, 3 blanks, 6 of odometer and 3 more
    // blanks.
    EXPECT_EQ(clean.substr(21, 24), description);
    // Includes both ends of the control range, 0 and 0x1f, and the bytes that would move a cursor
    // or a printer.
    const char controls[] = {'\0', '\x01', '\t', '\n', '\r', '\x1a', '\x1b', '\x1f'};
    for (size_t at = 0; at < description.size(); ++at) {
        // The description is restored each round so that one position at a time is damaged. With
        // 24 positions and 8 control bytes, each byte is tried at three places.
        r.description = description;
        r.description[at] = controls[at % sizeof controls];
        std::string expected = clean;
        expected[21 + at] = ' ';
        EXPECT_EQ(maint_record_line(r, options), expected) << "control byte at " << at;
    }
    r.description = description;
    for (size_t at = 0; at < r.date.size(); ++at) {
        r.date = "03-01-99";
        r.date[at] = controls[at % sizeof controls];
        std::string expected = clean;
        expected[1 + at] = ' ';
        EXPECT_EQ(maint_record_line(r, options), expected) << "control byte at " << at << " of the date";
    }
}

// ---- the average-MPG walk over a fuel log on disk ----

struct AverageCase {
    const char* what;
    std::vector<Fill> log;
    // Dates and paid slots in the form options_from takes them.
    std::string from, to, paid;
    // Miles, gallons, cost and MPG in that order. An empty pair of braces means all four are 0,
    // the result when there is no average.
    FuelAverage average;
};

TEST(FuelAverage, WalksFromTheLastFullFillBackToTheFirstOfThePeriod) {
    FuelTotals travelled;
    travelled.miles = 100;  // the listing found miles, so only the walk decides
    std::vector<AverageCase> cases = {
        {"whole log: from the beginning record", small_fuel_log(), "01-05-99", "01-04-00", "ABCDEF",
         {1150, 47, 61.25, 1150.0 / 47}},
        {"from the first full fill inside the period", small_fuel_log(), "01-15-99", "01-04-00", "ABCDEF",
         {550, 22, 29.50, 550.0 / 22}},
        {"the last full fill is the last record dated before TO", small_fuel_log(), "01-05-99", "12-31-99",
         "ABCDEF", {900, 37, 46.75, 900.0 / 37}},
        {"the only full fill of the period is L: no average", small_fuel_log(), "01-15-99", "02-15-99",
         "ABCDEF", {}},
        {"partial selection: no average", small_fuel_log(), "01-05-99", "01-04-00", "AB DEF", {}},
        {"L dated before FROM: no average",
         {{"01-01-99", "001300.0", "010.0", 'Y', " 30", "012.00", 'A', ""}}, "06-01-99", "12-31-99",
         "ABCDEF", {}},
        {"every record after TO: L is the beginning record", small_fuel_log(), "01-01-98", "12-31-98",
         "ABCDEF", {}},
        {"gallons of 0 in damaged records: an average of 0, not a division by zero",
         {{"01-01-99", "001300.0", "000.0", 'Y', "", "012.00", 'A', ""},
          {"02-01-99", "001600.0", "000.0", 'Y', "", "012.00", 'A', ""}},
         "01-01-99", "12-31-99", "ABCDEF", {600, 0, 24, 0}},
    };
    // Each round has a home and a log of its own, so no case can see records left by another.
    for (const AverageCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        RecordFile log;
        ASSERT_TRUE(fuel_log_opened(home, log, c.log));
        // The whole log gives 1150 miles on 47 gallons, about 24.5. In the damaged log the 600
        // miles reach back to the beginning record and the cost is 12 + 12, while 0 gallons leave
        // the MPG at 0.
        FuelAverage average = fuel_average(log, options_from(c.from, c.to, c.paid), travelled);
        EXPECT_DOUBLE_EQ(average.miles, c.average.miles);
        EXPECT_DOUBLE_EQ(average.gallons, c.average.gallons);
        EXPECT_DOUBLE_EQ(average.cost, c.average.cost);
        EXPECT_DOUBLE_EQ(average.mpg, c.average.mpg);
        close_file(log);
    }
}

TEST(FuelAverage, IsZeroWhenTheListingFoundNoMiles) {
    TempHome home;
    RecordFile log;
    ASSERT_TRUE(fuel_log_opened(home, log, small_fuel_log()));
    // The same log and period give 1150 miles on 47 gallons in the walk test above, so the empty
    // totals alone decide the result here.
    FuelAverage average = fuel_average(log, options_from("01-05-99", "01-04-00"), FuelTotals{});
    EXPECT_EQ(average.mpg, 0);
    EXPECT_EQ(average.miles, 0);
    close_file(log);
}

TEST(FuelScan, StopsAtTheFirstRecordAfterToAndSaysWhetherRecordsMayFollow) {
    TempHome home;
    RecordFile log;
    ASSERT_TRUE(fuel_log_opened(home, log, small_fuel_log()));
    const FuelListing listing = list_fuel_records(log, options_from("01-15-99", "02-15-99"));
    // The beginning record and the first fill are dated before FROM and are passed over without
    // ending the scan. A date after TO is what ends it.
    EXPECT_EQ(listing.listed, (std::vector<long>{3, 4}));
    EXPECT_TRUE(listing.scan.over);
    EXPECT_EQ(listing.scan.next, 5);  // record 5 was read, dated after TO; 6 was never looked at
    EXPECT_FALSE(fuel_records_may_follow(listing.scan));
    EXPECT_DOUBLE_EQ(listing.totals.miles, 200);
    // Index 1 is paid code B, counting from A at 0.
    EXPECT_DOUBLE_EQ(listing.totals.code_gallons[1], 5);
    close_file(log);
}

TEST(FuelScan, ARecordInTheRangeAgainAfterALaterDateIsNotListed) {
    TempHome home;
    RecordFile log;
    ASSERT_TRUE(fuel_log_opened(home, log, {
        {"03-01-99", "001100.0", "004.0", 'Y', " 25", "005.00", 'A', ""},
        {"09-01-99", "001200.0", "004.0", 'Y', " 25", "005.00", 'A', ""},  // after TO
        {"04-01-99", "001300.0", "004.0", 'Y', " 25", "005.00", 'A', ""},  // a typing slip
    }));
    const FuelListing listing = list_fuel_records(log, options_from("01-01-99", "06-30-99"));
    // The beginning record is number 1, so the three fills are records 2 to 4. The scan ends at
    // record 3 and does not go on to record 4, although that one is dated inside the range.
    EXPECT_EQ(listing.listed, (std::vector<long>{1, 2}));
    EXPECT_EQ(listing.scan.next, 3);
    EXPECT_FALSE(fuel_records_may_follow(listing.scan));
    // The 4 gallons are those of record 2. The beginning record is listed but adds none.
    EXPECT_DOUBLE_EQ(listing.totals.gallons, 4);
    close_file(log);
}

TEST(MaintScan, RecordsDatedBeforeFromAtTheEndGiveOneLastEmptyStep) {
    TempHome home;
    std::vector<Entry> entries = small_maint_log();
    // Keeps just the first entry, the oil change of 25.00, so that the old bill added next is the
    // last record of the log.
    entries.resize(1);
    entries.push_back({' ', ' ', "01-01-98", "012100", "OLD BILL", "00010.00", "000.00", " 10", "AG "});
    RecordFile log;
    ASSERT_TRUE(maint_log_opened(home, log, entries));
    ReportOptions options = options_from("01-01-99", "12-31-99");
    MaintScan scan = start_maint_scan(log);
    MaintTotals totals;
    EXPECT_TRUE(next_selected_maint_record(scan, options, totals).has_value());
    // One record is still unread, so the scan does not count as done even though nothing more will
    // be selected. A caller must be ready for a step that brings no record.
    EXPECT_FALSE(maint_scan_done(scan));
    // The old record is passed over and the step reaches the end of the log with nothing.
    EXPECT_FALSE(next_selected_maint_record(scan, options, totals).has_value());
    EXPECT_TRUE(maint_scan_done(scan));
    // The old bill's 10.00 is not added; the sum is the oil change alone.
    EXPECT_DOUBLE_EQ(totals.grand.cost, 25);
    close_file(log);
}

TEST(MaintScan, ADeletedRecordEndsAStepWithoutARecordAndTheScanGoesOn) {
    TempHome home;
    RecordFile log;
    ASSERT_TRUE(maint_log_opened(home, log, small_maint_log()));
    ReportOptions options = options_from("01-01-99", "12-31-99");
    MaintScan scan = start_maint_scan(log);
    MaintTotals totals;
    std::vector<std::string> steps;
    // The loop asks whether the scan is done and not whether a record came back. Ending at the
    // first empty step would stop at the deleted record 2 and lose the four records after it.
    while (!maint_scan_done(scan)) {
        std::optional<MaintRecord> r = next_selected_maint_record(scan, options, totals);
        steps.push_back(r ? r->description.substr(0, 6) : "-");
    }
    // Record 7 is dated 01-03-00, after TO: the step that meets it ends the scan.
    EXPECT_EQ(steps, (std::vector<std::string>{"OIL CH", "-", "LOAN P", "WIPER ", "INSURA", "ENGINE", "-"}));
    // Neither the deleted record nor the one after TO is in the sum.
    EXPECT_DOUBLE_EQ(totals.grand.cost, 25 + 300 + 12 + 450 + 99999.99);
    EXPECT_DOUBLE_EQ(totals.paid[0].total, 26.5 + 12.72);  // "a" counts under A
    EXPECT_DOUBLE_EQ(totals.maint[2].cost, 12);            // "i" counts under I
    EXPECT_DOUBLE_EQ(totals.loans.cost, 750);              // "*" and "#" alike
    close_file(log);
}

// A TextOutput that keeps what it is given.
struct CapturedOutput : TextOutput {
    std::string text;
    // Text and numbers go into one string and line ends show as a bar, so a test can search across
    // lines. Tabs leave no trace, so expected texts cannot include the blanks of a tab.
    void write_text(std::string_view t) override { text += t; }
    void write_number(std::string_view t) override { text += t; }
    void new_line() override { text += "|"; }
    void tab_to(int) override {}
};

// The report takes the average-MPG walk along with its listing, reading each record once;
// it must print what the walk on its own finds. The logs out of date order make the
// listing stop before L (a record dated after TO in the middle), or start the search for
// F again late (a record dated before FROM after records of the period).
TEST(FuelReport, PrintsTheAverageOfTheWalkOnItsOwn) {
    std::vector<Fill> late_slip = small_fuel_log();
    // Put in as the third fill. Its date is after the TO of 06-30-99 used with this log, so the
    // listing stops there while fills of the log still follow.
    late_slip.insert(late_slip.begin() + 2, Fill{"09-01-99", "001500.0", "004.0", 'Y', " 25", "005.00", 'A', "SLIP"});
    std::vector<Fill> early_slip = small_fuel_log();
    // Dated before FROM and placed behind records of the period, so the record that the average
    // starts from has to be looked for again after it.
    early_slip.insert(early_slip.begin() + 3, Fill{"01-01-98", "001700.0", "004.0", 'N', "", "005.00", 'A', "SLIP"});
    struct Case {
        const char* what;
        std::vector<Fill> log;
        std::string from, to;
        bool average;
    } cases[] = {
        {"whole log", small_fuel_log(), "01-05-99", "01-04-00", true},
        {"from inside the period", small_fuel_log(), "01-15-99", "01-04-00", true},
        {"to before the last record", small_fuel_log(), "01-05-99", "12-31-99", true},
        {"F equals L", small_fuel_log(), "01-15-99", "02-15-99", false},
        {"a record after TO inside the log", late_slip, "01-05-99", "06-30-99", true},
        {"a record before FROM inside the log", early_slip, "01-05-99", "01-04-00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        RecordFile log;
        ASSERT_TRUE(fuel_log_opened(home, log, c.log));
        const ReportOptions options = options_from(c.from, c.to);
        // The listing runs first, because the walk needs its totals. The report below then reads
        // the same open log again, so each of them has to start from its own position.
        const FuelAverage alone = fuel_average(log, options, list_fuel_records(log, options).totals);
        // Makes sure that the case takes the path it is meant for. Without it, a report and a walk
        // that both gave 0 would agree and pass.
        EXPECT_EQ(alone.mpg != 0, c.average);
        CapturedOutput out;
        print_fuel_report(out, log, options, ReportTexts{});
        // Built with the program's own picture formatter, so this test compares the values and not
        // how numbers are laid out. The "| |" is a line end, a line of one blank and another line
        // end.
        const std::string expected = "   FOR AVG-MPG: Miles =" + format_picture("#########,.#", alone.miles) +
                                     "  Gallons =" + format_picture("########,.#", alone.gallons) +
                                     "  Cost =" + format_picture("$$########,.##", alone.cost) +
                                     "| |       AVG-MPG: " + format_picture("###.#", alone.mpg) + "|";
        EXPECT_NE(out.text.find(expected), std::string::npos) << out.text.substr(out.text.find("FOR AVG"), 200);
        close_file(log);
    }
}

TEST(FillPage, WritesOneBlankLinesUpToLine66) {
    struct Case {
        int counter;
        int lines;
    } cases[] = {{0, 66}, {29, 37}, {65, 1}, {66, 0}, {67, 0}};
    // The number of lines is 66 less the counter, as 66 - 29 = 37. From 66 on nothing is written,
    // so a counter already past the end does not start another page.
    for (const Case& c : cases) {
        CapturedOutput out;
        fill_page(out, c.counter);
        std::string expected;
        for (int i = 0; i < c.lines; ++i) expected += " |";
        EXPECT_EQ(out.text, expected) << c.counter;
    }
}

// A listing line is written once: on paper its items with the blanks between them, on the
// screen each item at its own column, so that an amount too wide for its picture pushes
// the printed line on but is written over on the screen, and the blanks leave the cells
// they would cover as they were.
TEST(ListingLine, PaperTakesTheBlanksTheScreenPutsEachItemAtItsColumn) {
    const int listed = report_colour::listed;
    // Spans without a screen column are left out on the screen. The amount is nine characters from
    // column 2 and so reaches column 10, where the code is also placed.
    const StyledLine line = {.spans = {{.text = " ", .colour = listed},
                                       {.text = "%123456.7", .colour = listed, .number = true, .screen_column = 2},
                                       {.text = "  ", .colour = listed},
                                       {.text = "A", .colour = listed, .screen_column = 10}}};
    LineCollector paper;
    print_lines(paper, {line});
    EXPECT_EQ(paper.done(), std::vector<std::string>{" %123456.7  A"});

    ScriptedTerminal terminal;
    Console console(terminal);
    // The screen is cleared in the prompt colour so that cells the line does not touch can be told
    // from those it writes.
    console.set_colour(colour::prompt);
    console.clear_screen();
    show_listing_line(console, 5, line);
    // The amount fills columns 2 to 10 and the A then replaces its last digit, the 7. On paper the
    // same line keeps the 7 and moves the A to column 13.
    EXPECT_EQ(cells_text(console, 5, 1, 12), " %123456.A  ");
    EXPECT_EQ(fg_at(console, 5, 1), colour::prompt);
    EXPECT_EQ(fg_at(console, 5, 2), listed);
    // Column 11 lies under the two blanks of the paper line, and its colour shows that they were
    // not written here.
    EXPECT_EQ(fg_at(console, 5, 11), colour::prompt);
}

}  // namespace
