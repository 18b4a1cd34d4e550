// The cost-per-mile report as the user gets it: chosen with Shift+F1 on the report menu,
// its options (the whole period by default), then REPORT.CPM, the printer or the screen,
// compared with the hand-made reports in fixtures/reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_support.h"
#include "files/control_files.h"
#include "reportmenu.h"
#include "reports.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

// Drives the cost report for VAN-2 through the report generator with scripted keys, through the
// tml command and from the report menu, and compares the results with the expected report's lines.
// The table cases supplies data and keys to the file and printer tests; the metric command test
// takes its data and fixtures from the same table. A test makes its TempHome before it writes any
// data, since write_van names no directory, and reads the results back from that home.
ProgramRun run_tlgtm_with(ScriptedTerminal& terminal) {
    Console console(terminal);
    return run_scripted(run_tlgtm, console);
}

// The request S1 goes in with the vehicle, so the report generator opens on the cost report by
// itself. Without a policy no VAN-2.INS is written at all, which lets the file test check that the
// report does not create one.
void write_van(bool with_policy) {
    write_vehicle("VAN-2", "S1");
    write_fuel_log("VAN-2.GAS", fuel_2026());
    write_maint_log("VAN-2.MNT", maint_2026());
    if (with_policy) write_policies("C:VAN-2.INS", {policy("01-01-26", "01-01-27", "001200.00")});
}

struct Case {
    const char* title;
    bool with_policy;
    std::vector<std::string> option_keys;  // ending with Enter
    const char* expected;
};

// Enter alone keeps the offered dates. The second case types 02-10-26 as FROM and 03-10-26 as TO;
// the odometer stands at 1,600.0 at both ends of that range, so there is no distance to divide the
// costs by.
const std::vector<Case> cases = {
    {"the whole period of both logs, a policy card, loans of both kinds", true, {keys::enter},
     "cost_whole_period.txt"},
    {"a range without a fill-up and no policy card: no cost per mile", false,
     typed("021026") + typed("031026") + Keys{keys::enter}, "cost_no_miles.txt"},
};

// A run that stops for want of keys ends as script_ended instead, so this also catches a script
// that got stuck before F10 took effect.
void expect_back_at_report_menu(const ProgramRun& run) {
    EXPECT_EQ(run.outcome, ProgramRun::handed_over) << run.error;
    EXPECT_EQ(run.target, "TLMENU.EXE");
}

TEST(CostReportFile, MatchesTheExpectedReportByteForByte) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TempHome home;
        write_van(c.with_policy);
        ScriptedTerminal terminal(c.option_keys + Keys{"F", keys::f10});
        expect_back_at_report_menu(run_tlgtm_with(terminal));
        std::vector<std::string> lines = expected_lines(c.expected);
        ASSERT_EQ(lines.size(), 66u) << c.expected;
        std::string actual = read_bytes(home.file("REPORT.CPM"));
        std::string text = crlf_text(lines);
        // The part as long as the expected text is compared line by line first, to show which line
        // differs; the comparison of all bytes below also catches anything added after the text.
        expect_same_lines(actual.substr(0, text.size()), text, c.expected);
        EXPECT_EQ(actual, report_file_bytes(lines));
        // A report only reads the books: a missing policy book stays missing.
        if (!c.with_policy) {
            EXPECT_FALSE(file_exists(home.file("VAN-2.INS")));
        }
    }
}

TEST(CostReportPrinter, PrintsTheSameLinesAsTheReportFile) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TempHome home;
        write_van(c.with_policy);
        ScriptedTerminal terminal(c.option_keys + Keys{"P", "Y", keys::f10});
        expect_back_at_report_menu(run_tlgtm_with(terminal));
        expect_same_lines(read_bytes(home.file("PRINTER.TXT")), crlf_text(expected_lines(c.expected)), c.expected);
        EXPECT_FALSE(file_exists(home.file("REPORT.CPM")));
    }
}

TEST(CostReportCommand, PrintsTheReportFileOnStandardOutput) {
    const struct {
        bool with_policy;
        std::vector<std::string> arguments;
        const char* expected;
    } runs[] = {
        {true, {}, "cost_whole_period.txt"},
        {false, {"--from", "2026-02-10", "--to", "03-10-26"}, "cost_no_miles.txt"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.expected);
        TempHome home;
        write_van(r.with_policy);
        std::vector<std::string> arguments = {"report", "cost", "--home", home.path()};
        arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
        CliRun run = run_tml(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        std::string text;
        // Standard output gets plain LF line ends; with --dos the same lines come as the exact
        // bytes of the report file.
        for (const std::string& line : expected_lines(r.expected)) text += line + "\n";
        EXPECT_EQ(run.out, text);
        CliRun dos = run_tml(arguments + Keys{"--dos"});
        ASSERT_EQ(dos.status, 0) << dos.err;
        EXPECT_EQ(dos.out, report_file_bytes(expected_lines(r.expected)));
    }
    TempHome home;
    write_van(false);
    CliRun refused = run_tml({"report", "cost", "--home", home.path(), "--paid", "A"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("takes no --paid"), std::string::npos) << refused.err;
}

// A vehicle counted in km and litres: the same figures under captions of km, litres and
// L/100 km, every other line as the miles' report has it.
TEST(CostReportCommand, AMetricVehiclesCaptionsAreKmAndLitres) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TempHome home;
        write_van(c.with_policy);
        // The logs hold the same numbers as in the miles runs: nothing is converted, the readings
        // count as km as they stand.
        write_bytes(home.file("UNITS.CFG"), "VAN-2 = metric\n");
        std::vector<std::string> arguments = {"report", "cost", "--home", home.path()};
        if (!c.with_policy) arguments = arguments + Keys{"--from", "2026-02-10", "--to", "03-10-26"};
        CliRun run = run_tml(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<std::string> expected = expected_lines(c.expected);
        // The miles fixture is the base, and only the lines that name a unit are replaced. Indexes
        // count from 0, so expected[5] is the report's sixth line.
        expected[0] = "                              ** COST PER KM **";
        if (c.with_policy) {
            expected[5] = "   ODOMETER:     1,000.0   TO     2,100.0      KM DRIVEN =     1,100.0";
            // 45.0 litres over 1,100 km.
            expected[6] = "   LITRES:          45.0   AVG-L/100KM =  4.1";
        } else {
            // With 1,600.0 at both ends the distance is 0, so the average stays blank and
            // expected[30] carries the notice.
            expected[5] = "   ODOMETER:     1,600.0   TO     1,600.0      KM DRIVEN =         0.0";
            expected[6] = "   LITRES:           0.0   AVG-L/100KM =";
            expected[30] = "   NO KM DRIVEN IN THIS PERIOD: NO COST PER KM";
        }
        expected[8] = "                                        COST    PER KM";
        std::string text;
        for (const std::string& line : expected) text += line + "\n";
        EXPECT_EQ(run.out, text);
    }
}

// Lays the line over 80 blanks to compare it with a whole screen row: 5 characters get 75 blanks
// behind them. A line of more than 80 is not cut, so its comparison fails.
std::string padded(const std::string& line) {
    std::string row(80, ' ');
    row.replace(0, line.size(), line);
    return row;
}

TEST(CostReportScreen, ShowsTheCostsThenTheCodesOnTwoScreens) {
    TempHome home;
    write_van(true);
    PausingTerminal terminal({keys::enter, "S", keys::f10});
    expect_back_at_report_menu(run_tlgtm_with(terminal));
    ASSERT_EQ(terminal.pauses.size(), 2u);
    const std::vector<std::string> lines = expected_lines("cost_whole_period.txt");

    // Screen 1: the head, the figures and the costs, rows 1-19, then the loan legend.
    for (int row = 1; row <= 19; ++row)
        EXPECT_EQ(screen_row_text(terminal.pauses[0], row), padded(lines[row - 1])) << "row " << row;
    // Row 20 jumps to lines[29]: lines[19] to lines[27], the codes with their head, are kept for
    // the second screen.
    EXPECT_EQ(screen_row_text(terminal.pauses[0], 20), padded(lines[29]));
    EXPECT_EQ(screen_row_text(terminal.pauses[0], 21), padded(""));
    // Screen 2: the same head, the codes under their column heads.
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(screen_row_text(terminal.pauses[1], row), padded(lines[row - 1])) << "row " << row;
    EXPECT_EQ(screen_row_text(terminal.pauses[1], 6), padded(lines[19]));
    // The column heads over the costs, lines[8] and lines[9], appear again above the eight code
    // lines, which fill rows 10 to 17 from lines[20] to lines[27].
    EXPECT_EQ(screen_row_text(terminal.pauses[1], 8), padded(lines[8]));
    EXPECT_EQ(screen_row_text(terminal.pauses[1], 9), padded(lines[9]));
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(screen_row_text(terminal.pauses[1], 10 + code), padded(lines[20 + code])) << "code " << code;

    // Colours: the title in 11, the period in 15, the amounts in 2.
    const Screen& first = terminal.pauses[0];
    EXPECT_EQ(attr_foreground(first.cells[0][30].attr), 11);
    EXPECT_EQ(attr_foreground(first.cells[3][3].attr), 15);
    EXPECT_EQ(attr_foreground(first.cells[10][40].attr), 2);
    EXPECT_FALSE(file_exists(home.file("REPORT.CPM")));
}

TEST(CostReportOptions, DefaultToTheWholePeriodOfBothLogs) {
    TempHome home;
    write_vehicle("VAN-2", "S1");
    write_fuel_log("VAN-2.GAS", fuel_2026());
    // Maintenance from before the first fill-up to after the last.
    write_maint_log("VAN-2.MNT", {
                                     {' ', ' ', "12-15-25", "000900", "INSPECTION", "00040.00", "000.00", " 40", "AJ "},
                                     {' ', ' ', "05-02-26", "002200", "WASH", "00010.00", "000.00", " 10", "A  "},
                                 });
    // With no keys the run ends at its first wait for one, which leaves the options screen in the
    // console to be read.
    ScriptedTerminal terminal(std::vector<std::string>{});
    Console console(terminal);
    run_scripted(run_tlgtm, console);
    EXPECT_EQ(cells_text(console, 1, 54, 76), "  PRINT COST PER MILE  ");
    EXPECT_EQ(cells_text(console, 4, 1, 27), "FROM: 12-15-25 TO: 05-02-26");
    // Only the dates: no code selections on this report.
    EXPECT_EQ(row_text(console, 7), std::string(80, ' '));
}

// The options screen's title names the vehicle's distance, right-aligned as in miles; the
// bar stays in the cells the shorter title leaves.
TEST(CostReportOptions, TheTitleIsInTheVehiclesDistance) {
    struct Case {
        const char* units;
        std::string cells_54_76;
    };
    // The 23 cells hold two blanks, the title and two blanks. KM is two letters shorter than MILE,
    // so the title starts two cells later and the bar's 0xDF fills columns 54 and 55.
    const std::vector<Case> cases = {
        {"", "  PRINT COST PER MILE  "},
        {"VAN-2 = uk\n", "  PRINT COST PER MILE  "},
        {"VAN-2 = metric\n", "\xDF\xDF  PRINT COST PER KM  "},
        {"VAN-2 = electric-metric\n", "\xDF\xDF  PRINT COST PER KM  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        TempHome home;
        write_vehicle("VAN-2", "S1");
        write_fuel_log("VAN-2.GAS", fuel_2026());
        write_bytes(home.file("UNITS.CFG"), c.units);
        ScriptedTerminal terminal(std::vector<std::string>{});
        Console console(terminal);
        run_scripted(run_tlgtm, console);
        EXPECT_EQ(cells_text(console, 1, 54, 76), c.cells_54_76);
        // Column 55: the bar's colour beside the shorter title, else the title's.
        const bool bar_beside = c.cells_54_76[0] == '\xDF';
        // Index 49 is column 50, in the bar left of either title; index 58 is column 59, inside
        // both titles.
        EXPECT_EQ(console.screen.cells[0][54].attr, console.screen.cells[0][bar_beside ? 49 : 58].attr);
        EXPECT_EQ(cells_text(console, 4, 1, 6), "FROM: ");
    }
}

TEST(CostReportMenu, ShiftF1HandsTheRequestS1ToTheReportGenerator) {
    TempHome home;
    write_vehicle("VAN-2", "  ");
    const std::string before = read_bytes(home.file("TML.CTL"));
    ScriptedTerminal terminal({keys::shift_f1});
    Console console(terminal);
    ProgramRun run = run_scripted(run_tlmenu, console);
    EXPECT_EQ(run.outcome, ProgramRun::handed_over) << run.error;
    EXPECT_EQ(run.target, "TLGTM.EXE");
    std::string after = read_bytes(home.file("TML.CTL"));
    // The request takes the two bytes at offset 247. It was blank before the run, so S1 can only
    // come from Shift+F1; the bytes before 247 and from 249 on have to stay as they were.
    EXPECT_EQ(after.substr(247, 2), "S1");
    EXPECT_EQ(after.substr(0, 247), before.substr(0, 247));
    EXPECT_EQ(after.substr(249), before.substr(249));
}

}  // namespace
