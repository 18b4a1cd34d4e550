// The MAINTENANCE/REMINDER report as the user gets it: from the report menu's request "F8"
// through the report generator to REPORT.DUE, the printer and the screen, and from
// `tml report due`; and both books through `tml export`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_support.h"
#include "reports.h"
#include "ledger/due_list.h"
#include "report/due_report.h"
#include "service_fixtures.h"

namespace {

using namespace service_test;


// Runs the reminder report for VAN through the report generator and the tml command, on books that
// SetUp writes anew for each test. The generator tests put the request F8 into the control file,
// then run with keys for the destination. Output is compared with printed_lines, which prints the
// due list with the report's own code; that only shows that the destinations agree, so wording and
// layout are held by the literal texts in the file and screen tests.
struct ReminderReportTest : ::testing::Test {
    ServiceHome van;
    void SetUp() override {
        oil_tires_and_permit(van);
    }
    void request(const std::string& code) {
        RecordFile control;
        open_control_file(control, 'C');
        write_report_request(control, code);
        close_file(control);
    }
    // The report's lines as the due list prints them, each ended CR LF.
    std::string printed_lines() {
        // Reads the books at the moment of the call, so the home has to hold the same data as
        // during the run it is compared with.
        LineCollector out;
        print_due_report(out, read_due_list('C', "VAN"), "TARNWICK HAULAGE", "VAN     ");
        std::string text;
        for (const std::string& line : out.done()) text += line + "\r\n";
        return text;
    }
};

TEST_F(ReminderReportTest, RequestF8GoesStraightToTheDestinationAndWritesReportDue) {
    request("F8");
    PausingTerminal terminal;
    Console con{terminal};
    ProgramRun run = run_scripted(run_tlgtm, con);
    EXPECT_EQ(run.outcome, ProgramRun::script_ended);
    EXPECT_EQ(row_text(con, 1).substr(46, 30), "  PRINT MAINTENANCE/REMINDER  ");
    EXPECT_EQ(row_text(con, 16).substr(1, 47), "PRINT TO PRINTER (P), SCREEN (S), OR FILE (F): ");
    EXPECT_EQ(row_text(con, 4), std::string(80, ' '));  // no FROM and TO: the list has no period

    request("F8");
    // A lower-case f is accepted too. No key follows it, so the run ends waiting at the menu that
    // is checked below.
    PausingTerminal to_file({"f"});
    Console file_con{to_file};
    run_scripted(run_tlgtm, file_con);
    std::string bytes = read_bytes(van.home.file("REPORT.DUE"));
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\x1a');
    // The closing 0x1A is the DOS end-of-file mark and no part of the lines.
    EXPECT_EQ(bytes.substr(0, bytes.size() - 1), printed_lines());
    // Last done at 12,600 plus 3,000 miles gives 15,600; the odometer stands at 17,600, so the
    // change is overdue.
    EXPECT_NE(bytes.find(" G  OIL CHANGE                3,000 MI        01-10-24  12,600           15,600\r\n"
                         "    OVERDUE\r\n"),
              std::string::npos);
    // Back on REPORT MENU #1 afterwards.
    expect_screen(file_con, 2, R"(



                            **  REPORT MENU #1  **



           F1   FUEL-LOG

           F2   TRAVEL-LOG

           F3   MAINT/ACCESS/MISC-LOG            F10  RETURN TO REPORT MENU





)");
}

TEST_F(ReminderReportTest, ToThePrinterInPagesOf66Lines) {
    request("F8");
    PausingTerminal terminal({"P", "y"});
    Console con{terminal};
    run_scripted(run_tlgtm, con);
    std::string printed = van.printed();
    EXPECT_EQ(printed, printed_lines());
    size_t lines = 0;
    // Steps over both bytes of each line end; 66 of them make one full page.
    for (size_t at = printed.find("\r\n"); at != std::string::npos; at = printed.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 66u);
}

TEST_F(ReminderReportTest, OnTheScreenWithTheStateInItsColour) {
    request("F8");
    PausingTerminal terminal({"s"});
    Console con{terminal};
    run_scripted(run_tlgtm, con);
    ASSERT_EQ(terminal.pauses.size(), 1u);
    const Screen& shown = terminal.pauses[0];
    // As of 06-01-24 with 17,600 on the odometer, the tires are next due at 10,000 + 9,000 =
    // 19,000, which leaves 1,400 miles, or 12 months after 01-05-24, which leaves 218 days.
    expect_screen(shown, 1, R"(
** MAINTENANCE/REMINDER **                                             VAN
AS OF 06-01-24   ODOMETER  17,600   2 OVERDUE OR DUE SOON

 CD SERVICE / REMINDER       EVERY            LAST DONE        NEXT DUE
 == ======================== ===============  ================ ================
 G  OIL CHANGE                3,000 MI        01-10-24  12,600           15,600
    OVERDUE
    RENEW PARKING PERMIT                                       06-20-24
    DUE SOON
 H  ROTATE TIRES              9,000 MI 12 MO  01-05-24  10,000 01-05-25  19,000
    1,400 MILES AND 218 DAYS LEFT                        ABOUT 07-12-24

)");
    // Cells count from 0: cells[6][4] is the O of OVERDUE in row 7, cells[8][4] the D of DUE SOON
    // in row 9.
    EXPECT_EQ(attr_foreground(shown.cells[6][4].attr), 12);
    EXPECT_EQ(attr_foreground(shown.cells[8][4].attr), 14);
    EXPECT_EQ(attr_foreground(shown.cells[10][4].attr), 2);  // a later item in the listing's colour
}

TEST_F(ReminderReportTest, WithoutItsBooksTheReportIsRefusedOnReportMenu1) {
    std::remove(van.home.file("VAN.REM").c_str());
    request("F8");
    PausingTerminal terminal;
    Console con{terminal};
    ProgramRun run = run_scripted(run_tlgtm, con);
    EXPECT_EQ(run.outcome, ProgramRun::script_ended);
    EXPECT_NE(row_text(con, 18).find("NO SERVICE SCHEDULE: C:VAN.SRV IS MISSING OR EMPTY"), std::string::npos)
        << row_text(con, 18);
    EXPECT_FALSE(file_exists(van.home.file("VAN.REM")));
    EXPECT_FALSE(file_exists(van.home.file("REPORT.DUE")));
}

TEST_F(ReminderReportTest, TmlReportDueWritesTheSameLines) {
    CliRun run = run_tml({"report", "due", "--home", van.home.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string expected = printed_lines();
    std::string lf;
    // Standard output has LF line ends and no 0x1A, so dropping the CRs is all the difference.
    for (char c : expected)
        if (c != '\r') lf += c;
    EXPECT_EQ(run.out, lf);
    // The list has no period, so --from is refused with status 2 and nothing reaches standard
    // output.
    CliRun refused = run_tml({"report", "due", "--from", "01-01-24", "--home", van.home.path()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
}

TEST_F(ReminderReportTest, TmlExportCarriesBothBooks) {
    CliRun schedule = run_tml({"export", "schedule", "--home", van.home.path()});
    EXPECT_EQ(schedule.status, 0) << schedule.err;
    // The miles keep their five digits with leading zeros, and OIL CHANGE has no months, so that
    // field is empty.
    EXPECT_EQ(schedule.out,
              "Record,Status,Code,Service,Miles,Months\r\n"
              "1,,G,OIL CHANGE,03000,\r\n"
              "2,,H,ROTATE TIRES,09000,12\r\n");
    CliRun reminders = run_tml({"export", "reminders", "--home", van.home.path()});
    EXPECT_EQ(reminders.status, 0) << reminders.err;
    // The permit has a due date but no due odometer; the date is exported as year-month-day,
    // unlike in the report.
    EXPECT_EQ(reminders.out,
              "Record,Status,Reminder,DueDate,DueOdometer,Done,DoneDate,SetOdometer\r\n"
              "1,,RENEW PARKING PERMIT,2024-06-20,,,,000000\r\n");
}

}  // namespace
