// The two screen reports for a period inside the log and for stored texts holding control
// bytes: which rows a maintenance listing fills with and without a filter, where the "="
// line comes, and that no byte of a record can clear the screen, move the cursor or beep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;


struct ScreenRun {
    PausingTerminal terminal;
    Console console{terminal};
    ProgramRun run;
    explicit ScreenRun(const std::vector<std::string>& keys) : terminal(keys) { run = run_scripted(run_tlgtm, console); }
    std::string row(size_t pause, int r) const { return screen_row_text(terminal.pauses.at(pause), r); }
};

std::string padded(const std::string& line) {
    std::string row(80, ' ');
    row.replace(0, line.size(), line);
    return row;
}

// FROM 03-01-99 and TO 12-31-99 over the small maintenance log: records 1 and 2 (the
// deleted one) lie before FROM, record 7 after TO.
const std::vector<std::string> period_keys = typed("030199") + typed("123199");

// A row of the listing as the screen shows it: the items at their columns, so an amount
// with "%" runs on up to the codes at column 77.
std::string listed_row(const std::string& file_line) {
    if (file_line.size() <= 79) return padded(file_line);
    return padded(file_line.substr(0, 75) + " " + file_line.substr(file_line.size() - 3));
}

TEST(MaintScreenReport, WithoutAFilterTheRecordAfterToLeavesAnEmptyRowBeforeTheRule) {
    TempHome home;
    write_vehicle("VAN-2", "F3");
    write_maint_log(home.file("VAN-2.MNT"), small_maint_log());
    ScreenRun g(period_keys + Keys{keys::enter, "S", keys::f10});
    EXPECT_EQ(g.run.outcome, ProgramRun::handed_over) << g.run.error;
    ASSERT_EQ(g.terminal.pauses.size(), 2u);
    std::vector<std::string> file = expected_lines("maint_from_to_inside.txt");
    // Rows 5-8: records 3 to 6 (record 3's date hidden); nothing for the records before FROM.
    for (int r = 5; r <= 8; ++r) EXPECT_EQ(g.row(0, r), listed_row(file[r])) << "row " << r;
    EXPECT_EQ(g.row(0, 9), padded(""));
    EXPECT_EQ(g.row(0, 10), padded(" " + std::string(78, '=')));
    EXPECT_EQ(g.row(0, 11), padded(""));
    // The totals screen shows this period.
    EXPECT_EQ(g.row(1, 3), padded("03-01-99 TO 12-31-99"));
    EXPECT_EQ(g.row(1, 5), padded(file[24]));
}

TEST(MaintScreenReport, UnderALoanFilterNeitherTheDeletedNorTheLaterRecordTakesARow) {
    TempHome home;
    write_vehicle("VAN-2", "F3");
    write_maint_log(home.file("VAN-2.MNT"), small_maint_log());
    // Home from FROM to NOT LOANS, again to LOANS ONLY: "Y" there.
    ScreenRun g({keys::home, keys::home, "Y", keys::enter, "S", keys::f10});
    EXPECT_EQ(g.run.outcome, ProgramRun::handed_over) << g.run.error;
    ASSERT_EQ(g.terminal.pauses.size(), 2u);
    std::vector<std::string> file = expected_lines("maint_loans_only.txt");
    EXPECT_EQ(g.row(0, 5), listed_row(file[5]));  // record 3, its date still hidden
    EXPECT_EQ(g.row(0, 6), listed_row(file[6]));  // record 5
    EXPECT_EQ(g.row(0, 7), padded(" " + std::string(78, '=')));
    EXPECT_EQ(g.row(0, 8), padded(""));
}

// Control bytes in stored fields take the place of blanks on the screen: a form feed would
// clear the listing, a carriage return or line feed move the rest of the row, a bell beep.
// Each one stands where the fixture logs have a blank, so the rows read as the report files.
TEST(ScreenReports, ControlBytesOfLogFieldsShowAsBlanks) {
    const struct {
        const char* what;
        const char* request;
        void (*write_log)(const TempHome&);  // the small log with control bytes in its texts
        const char* report_file;
        std::string title;
        int last_row;  // of the listing, the "=" rule under it
        int rule_width;
        std::string (*shown)(const std::string&);  // a report file line as the screen shows it
    } cases[] = {
        {"fuel", "F1",
         [](const TempHome& home) {
             std::vector<Fill> fills = small_fuel_log();
             fills[0].comments = "FIRST\fFILL";
             fills[1].comments = "PARTIAL\r\n";
             fills[3].comments = "NO\aCODE";
             write_fuel_log(home.file("VAN-2.GAS"), fills);
         },
         "fuel_all_codes.txt", "** FUEL-LOG **", 10, 76, padded},
        {"maintenance", "F3",
         [](const TempHome& home) {
             std::vector<Entry> entries = small_maint_log();
             entries[0].description = "OIL\fCHANGE";
             entries[3].description = "WIPER\rBLADES\a";
             entries[4].codes = "\nJ#";
             write_maint_log(home.file("VAN-2.MNT"), entries);
         },
         "maint_no_filter.txt", "** MAINTENANCE/ACCESSORIES/MISCELLANEOUS-LOG **", 11, 78, listed_row},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        write_vehicle("VAN-2", c.request);
        c.write_log(home);
        ScreenRun g({keys::enter, "S", keys::f10});
        EXPECT_EQ(g.run.outcome, ProgramRun::handed_over) << g.run.error;
        ASSERT_EQ(g.terminal.pauses.size(), 2u);
        std::vector<std::string> file = expected_lines(c.report_file);
        EXPECT_EQ(g.row(0, 1).substr(0, c.title.size()), c.title);
        for (int r = 3; r <= c.last_row; ++r) EXPECT_EQ(g.row(0, r), c.shown(file[r])) << "row " << r;
        EXPECT_EQ(g.row(0, c.last_row + 1), padded(" " + std::string(c.rule_width, '=')));
        EXPECT_EQ(g.terminal.beeps, 2);  // the destination question's only
    }
}

}  // namespace
