// The fuel-log and maintenance-log reports written to REPORT.GAS / REPORT.MNT and to the
// printer, for small fixture logs, compared byte for byte with the expected reports in
// fixtures/reports. Each run goes through the report generator as the user drives it: the
// request from the report menu, the options typed, the destination answered, then F10.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

// Takes tables of small logs, keys and expected reports for the fuel and maintenance logs and
// plays each case twice, once to the report file and once to the printer. A case's keys end with
// Enter on the options screen; to_file or to_printer is appended to answer the destination and
// leave by F10. Each case gets a TempHome of its own, so no report of an earlier case can pass for
// its result. Fuel printouts have to equal the fixture, while printed_maint_report first turns a
// maintenance fixture into its printed form.
const std::vector<std::string> to_file = {"F", keys::f10};
const std::vector<std::string> to_printer = {"P", "Y", keys::f10};

void expect_back_at_report_menu(const ProgramRun& run) {
    EXPECT_EQ(run.outcome, ProgramRun::handed_over) << run.error;
    EXPECT_EQ(run.target, "TLMENU.EXE");
}

// ---- fuel-log report ----

struct FuelCase {
    const char* title;
    // Fill-ups behind the beginning record; when empty, the log holds that record alone.
    std::vector<Fill> log;
    std::vector<std::string> option_keys;  // on the options screen, ending with Enter
    const char* expected;
};

// Both table-driven fuel tests use this list. Each End moves one field on from FROM, so four reach
// code C by way of TO, A and B, and the space switches it off. The record counts lie on either
// side of the page limits: with 35 the totals still fit on page 1, with 36 they move to page 2,
// and a page holds 50 records, so the 51st goes to the next.
std::vector<FuelCase> fuel_cases() {
    std::vector<std::string> enter = {keys::enter};
    return {
        {"only the beginning record", {}, enter, "fuel_beginning_only.txt"},
        {"default options: all codes, 1999 into 2000, average from the beginning record",
         small_fuel_log(), enter, "fuel_all_codes.txt"},
        {"code C deselected", small_fuel_log(),
         {keys::end, keys::end, keys::end, keys::end, " ", keys::enter}, "fuel_code_c_off.txt"},
        {"FROM later than every date", small_fuel_log(), typed("063000") + enter,
         "fuel_from_after_all.txt"},
        {"the period's only full fill is its last (F equals L); the scan ends at a later date",
         small_fuel_log(), typed("011599") + typed("021599") + enter,
         "fuel_f_equals_l.txt"},
        {"35 records: the totals follow the = line", regular_fuel_log(35), enter, "fuel_35_records.txt"},
        {"36 records: the totals start a new page", regular_fuel_log(36), enter, "fuel_36_records.txt"},
        {"exactly 50 records: the totals alone on page 2", regular_fuel_log(50), enter,
         "fuel_50_records.txt"},
        {"51 records: the listing goes on on page 2", regular_fuel_log(51), enter, "fuel_51_records.txt"},
    };
}

TEST(FuelReportFile, MatchesTheExpectedReportByteForByte) {
    for (const FuelCase& c : fuel_cases()) {
        SCOPED_TRACE(c.title);
        TempHome home;
        write_vehicle("VAN-2", "F1");
        write_fuel_log(home.file("VAN-2.GAS"), c.log);
        expect_back_at_report_menu(run_with_keys(c.option_keys + to_file));
        std::vector<std::string> lines = expected_lines(c.expected);
        // A report consists of whole pages of 66 lines, the last one filled up with blank lines; a
        // fixture of another length stops the test here.
        ASSERT_EQ(lines.size() % 66, 0u) << c.expected;
        std::string actual = read_bytes(home.file("REPORT.GAS"));
        std::string text = crlf_text(lines);
        // Compared line by line first, so that a difference shows up with its line; the full
        // comparison then covers the bytes behind the text as well.
        expect_same_lines(actual.substr(0, text.size()), text, c.expected);
        EXPECT_EQ(actual, report_file_bytes(lines)) << c.expected;
    }
}

TEST(FuelReportPrinter, PrintsTheSameLinesAsTheReportFile) {
    for (const FuelCase& c : fuel_cases()) {
        SCOPED_TRACE(c.title);
        TempHome home;
        write_vehicle("VAN-2", "F1");
        write_fuel_log(home.file("VAN-2.GAS"), c.log);
        expect_back_at_report_menu(run_with_keys(c.option_keys + to_printer));
        std::string printed = read_bytes(home.file("PRINTER.TXT"));
        expect_same_lines(printed, crlf_text(expected_lines(c.expected)), c.expected);
        EXPECT_FALSE(file_exists(home.file("REPORT.GAS")));
    }
}

// Fifty records fill page 1 while record 51, dated after TO, has not been looked at yet:
// records may follow, so page 2 gets its header, meets record 51 (which ends the scan),
// gets its footer, and the totals follow there after the "=" line.
TEST(FuelReportFile, APageFullBeforeTheRecordAfterToIsMetGivesAPageWithoutLines) {
    std::vector<std::string> full = expected_lines("fuel_50_records.txt");
    std::vector<std::string> longer = expected_lines("fuel_51_records.txt");
    // The slices below rely on two full pages in either fixture.
    ASSERT_EQ(full.size(), 132u);
    ASSERT_EQ(longer.size(), 132u);
    std::vector<std::string> expected(full.begin(), full.begin() + 66);
    // longer[71] is the one record on page 2 of the 51-record report. Leaving it out puts the
    // footer, longer[72] to longer[75], directly under the header, longer[66] to longer[70].
    expected.insert(expected.end(), longer.begin() + 66, longer.begin() + 71);  // page header
    expected.insert(expected.end(), longer.begin() + 72, longer.begin() + 76);  // footer
    expected.push_back(std::string(79, '='));
    expected.push_back(" ");
    // The 50-record report has its 17 totals lines alone at the top of page 2.
    ASSERT_EQ(full[82].substr(0, 16), "       AVG-MPG: ");
    // These are full[66] to full[82], the 17 totals lines. TO shuts out record 51, so the totals
    // are those of the 50-record report.
    expected.insert(expected.end(), full.begin() + 66, full.begin() + 83);
    // A header of 5 lines, a footer of 4, the rule with its blank line and 17 totals lines make 28
    // lines on page 2; the other 38 hold one blank each.
    expected.resize(132, " ");

    // TO typed as the date of record 50; FROM keeps its default.
    const std::vector<std::string> options = Keys{keys::end} + typed("022198") + Keys{keys::enter};
    {
        TempHome home;
        write_vehicle("VAN-2", "F1");
        write_fuel_log(home.file("VAN-2.GAS"), regular_fuel_log(51));
        expect_back_at_report_menu(run_with_keys(options + to_file));
        std::string actual = read_bytes(home.file("REPORT.GAS"));
        expect_same_lines(actual.substr(0, crlf_text(expected).size()), crlf_text(expected), "file");
        EXPECT_EQ(actual, report_file_bytes(expected));
    }
    {
        TempHome home;
        write_vehicle("VAN-2", "F1");
        write_fuel_log(home.file("VAN-2.GAS"), regular_fuel_log(51));
        expect_back_at_report_menu(run_with_keys(options + to_printer));
        expect_same_lines(read_bytes(home.file("PRINTER.TXT")), crlf_text(expected), "printer");
    }
}

// ---- maintenance-log report ----

// Field order on the maintenance options: FROM, TO, A-F, G-N, ALL, LOANS ONLY, NOT LOANS;
// Home from FROM goes round to NOT LOANS.
struct MaintCase {
    const char* title;
    std::vector<Entry> log;
    // When set, log is not used and the file holds just the raw placeholder record.
    bool placeholder_only;
    std::vector<std::string> option_keys;
    const char* expected;
};

// The loan cases go backwards from FROM: one Home reaches NOT LOANS, two reach LOANS ONLY, and Y
// sets the field. Up to 22 body lines the totals stay on the page; with 23 they start a new one.
// Without a filter a deleted record inside the period still takes an empty line, and so does the
// record after TO, which is why these cases count body lines and not just listed records.
std::vector<MaintCase> maint_cases() {
    std::vector<std::string> enter = {keys::enter};
    // Seven fields on from FROM: TO, then A to F.
    std::vector<std::string> to_paid_f(7, keys::end);
    return {
        {"no filter: a deleted record is an empty line, a hidden date blank, 100000 and more with %",
         small_maint_log(), false, enter, "maint_no_filter.txt"},
        {"LOANS ONLY: no empty line for the deleted record; a loan filter keeps dates hidden",
         small_maint_log(), false, {keys::home, keys::home, "Y", keys::enter}, "maint_loans_only.txt"},
        {"NOT LOANS", small_maint_log(), false, {keys::home, "Y", keys::enter}, "maint_not_loans.txt"},
        {"paid F deselected: blank paid codes left out, hidden dates shown", small_maint_log(), false,
         to_paid_f + Keys{" ", keys::enter}, "maint_paid_f_off.txt"},
        {"only the placeholder record", {}, true, enter, "maint_placeholder_only.txt"},
        {"22 body lines: the totals stay on the page", regular_maint_log(22), false, enter,
         "maint_22_records.txt"},
        {"23 body lines: the totals start a new page", regular_maint_log(23), false, enter,
         "maint_23_records.txt"},
        {"51 records: the listing goes on on page 2", regular_maint_log(51), false, enter,
         "maint_51_records.txt"},
        {"FROM and TO inside the log, no filter: records before FROM (a deleted one too) leave no "
         "line, the record after TO ends the listing with one empty line",
         small_maint_log(), false, typed("030199") + typed("123199") + enter,
         "maint_from_to_inside.txt"},
    };
}

void write_case_log(const TempHome& home, const MaintCase& c) {
    if (c.placeholder_only)
        write_bytes(home.file("VAN-2.MNT"), placeholder_record());
    else
        write_maint_log(home.file("VAN-2.MNT"), c.log);
}

TEST(MaintReportFile, MatchesTheExpectedReportByteForByte) {
    for (const MaintCase& c : maint_cases()) {
        SCOPED_TRACE(c.title);
        TempHome home;
        write_vehicle("VAN-2", "F3");
        write_case_log(home, c);
        expect_back_at_report_menu(run_with_keys(c.option_keys + to_file));
        std::vector<std::string> lines = expected_lines(c.expected);
        ASSERT_EQ(lines.size() % 66, 0u) << c.expected;
        std::string actual = read_bytes(home.file("REPORT.MNT"));
        std::string text = crlf_text(lines);
        expect_same_lines(actual.substr(0, text.size()), text, c.expected);
        EXPECT_EQ(actual, report_file_bytes(lines)) << c.expected;
    }
}

// The printer's code legend starts one column further right, and its two maintenance lines
// fill the 80 columns, ended by the printer's own line end after the 80th character.
const std::vector<std::pair<std::string, std::string>> printer_legend = {
    {" PAID:  A = CASH                  B = VISA             C = CHECK          ",
     " PAID:   A = CASH                  B = VISA             C = CHECK          "},
    {"        D =                       E = FLEET CARD       F = COMPANY ACCOUNT",
     "         D =                       E = FLEET CARD       F = COMPANY ACCOUNT"},
    {" MAINT: G = OIL           H = TIRES         I = WIPERS        J = INSURANCE    ",
     " MAINT:  G = OIL           H = TIRES         I = WIPERS        J = INSURANCE    "},
    {"        K = ENGINE        L = BATTERY       M =               N = BODY WORK    ",
     "         K = ENGINE        L = BATTERY       M =               N = BODY WORK    "},
    {" LOAN:  * = Included In CPM      # = Not Included In CPM",
     " LOAN:   * = Included In CPM      # = Not Included In CPM"},
};

// Builds the printed report from the file's lines. The legend is exchanged first, matched as whole
// lines with their trailing blanks, because the printer's text is one column longer and the final
// length decides about the break. A line of exactly 80 characters gets a single line end and no
// empty line after it.
std::string printed_maint_report(const std::vector<std::string>& file_lines) {
    std::string printed;
    for (std::string line : file_lines) {
        for (const auto& [file_text, printer_text] : printer_legend)
            if (line == file_text) line = printer_text;
        // More than 80 characters (an amount with "%"): the printer ends the line itself.
        while (line.size() > 80) {
            // A line of 81 characters gives 80, a line end, and a line with the one that is left.
            printed += line.substr(0, 80) + "\r\n";
            line = line.substr(80);
        }
        printed += line + "\r\n";
    }
    return printed;
}

TEST(MaintReportPrinter, DiffersFromTheFileOnlyInTheLegendAndThePrintersLineEnds) {
    for (const MaintCase& c : maint_cases()) {
        SCOPED_TRACE(c.title);
        TempHome home;
        write_vehicle("VAN-2", "F3");
        write_case_log(home, c);
        expect_back_at_report_menu(run_with_keys(c.option_keys + to_printer));
        std::string printed = read_bytes(home.file("PRINTER.TXT"));
        expect_same_lines(printed, printed_maint_report(expected_lines(c.expected)), c.expected);
        EXPECT_FALSE(file_exists(home.file("REPORT.MNT")));
    }
}

TEST(MaintReportPrinter, TheOverlongLineOfA100000TotalBreaksAfterColumn80) {
    TempHome home;
    write_vehicle("VAN-2", "F3");
    write_maint_log(home.file("VAN-2.MNT"), small_maint_log());
    expect_back_at_report_menu(run_with_keys(Keys{keys::enter} + to_printer));
    std::string printed = read_bytes(home.file("PRINTER.TXT"));
    EXPECT_NE(printed.find(" 12-30-99    14000   ENGINE REBUILD           99,999.99  999.99 %100,999.98   DK\r\n \r\n"),
              std::string::npos);
}

}  // namespace
