// A home's way of writing dates and money in what tml prints: the report bodies (the same
// lines the printer gets), the list, the due list and the dates a command line gives. JSON
// keeps its ISO dates and plain numbers whatever the home writes.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli_support.h"
#include "reports_fixtures.h"
#include "service_fixtures.h"
#include "travel_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

struct WritingHome {
    TempHome home;
    explicit WritingHome(const std::string& config_lines) {
        write_vehicle("VAN");
        add_slot(4, "VAN");
        write_fuel_log(home.file("VAN.GAS"), small_fuel_log());
        write_maint_log(home.file("VAN.MNT"), small_maint_log());
        travel_fixtures::write_travel_texts();
        travel_fixtures::write_travel_log(home.file("VAN.TRV"), travel_fixtures::small_travel_log());
        home.write_config("C = .\nprinter = PRINTER.TXT\n" + config_lines);
    }
    CliRun tml(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin() + 1, {"--home", home.path()});
        return run_tml(arguments);
    }
};

bool has_line(const std::string& text, const std::string& line) {
    std::vector<std::string> lines = text_lines(text, false);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The printed report's money column and its totals: the pound in the dollar's cell, the
// euro without a symbol and named in the heading, which keeps its columns.
TEST(HomeWriting, TheMaintenanceReportInPoundsAndInEuros) {
    struct Case {
        const char* config;
        std::string heading, grand_total;
    };
    const std::vector<Case> cases = {
        {"", "   DATE    ODOMETER      DESCRIPTION              COST     TAX     TOTAL   CODE",
         "** GRAND TOTAL: Cost =   $100,875.99  Tax =    $1,007.55  Total =   $101,883.54"},
        {"currency = GBP\n", "   DATE    ODOMETER      DESCRIPTION              COST     TAX     TOTAL   CODE",
         "** GRAND TOTAL: Cost =   \x9C" "100,875.99  Tax =    \x9C" "1,007.55  Total =   \x9C" "101,883.54"},
        {"currency = EUR\n", "   DATE    ODOMETER      DESCRIPTION          COST EUR     TAX     TOTAL   CODE",
         "** GRAND TOTAL: Cost =    100,875.99  Tax =     1,007.55  Total =    101,883.54"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        WritingHome h(c.config);
        CliRun run = h.tml({"report", "maint", "--vehicle", "VAN", "--dos"});
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<std::string> lines = text_lines(run.out, true);
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), c.heading) != lines.end()) << run.out;
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), c.grand_total) != lines.end()) << run.out;
    }
}

// The dates of the report's lines, of its period and of tml list in the home's order; the
// JSON keeps ISO dates.
TEST(HomeWriting, ReportAndListDatesFollowTheHomesOrder) {
    struct Case {
        const char* config;
        std::string first_line, period, list_row;
    };
    const std::vector<Case> cases = {
        {"", " 01-10-99    12000   OIL CHANGE                   25.00    1.50     26.50   AG ", "01-10-99 TO 01-03-00",
         "VAN      us            5      6      6         -          -   14200.0  02-03-25"},
        {"dates = dmy\n", " 10-01-99    12000   OIL CHANGE                   25.00    1.50     26.50   AG ",
         "10-01-99 TO 03-01-00", "VAN      us            5      6      6         -          -   14200.0  03-02-25"},
        {"dates = ymd\n", " 99-01-10    12000   OIL CHANGE                   25.00    1.50     26.50   AG ",
         "99-01-10 TO 00-01-03", "VAN      us            5      6      6         -          -   14200.0  25-02-03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        WritingHome h(c.config);
        CliRun report = h.tml({"report", "maint", "--vehicle", "VAN"});
        ASSERT_EQ(report.status, 0) << report.err;
        EXPECT_TRUE(has_line(report.out, c.first_line)) << report.out;
        EXPECT_TRUE(has_line(report.out, c.period)) << report.out;
        CliRun list = h.tml({"list"});
        ASSERT_EQ(list.status, 0) << list.err;
        EXPECT_TRUE(has_line(list.out, c.list_row)) << list.out;
        CliRun json = h.tml({"report", "maint", "--vehicle", "VAN", "--json"});
        ASSERT_EQ(json.status, 0) << json.err;
        EXPECT_NE(json.out.find("\"1999-01-10\""), std::string::npos);
    }
}

// A date on the command line is typed as the date field takes it, in the home's order.
TEST(HomeWriting, CommandLineDatesAreInTheHomesOrder) {
    WritingHome h("dates = dmy\n");
    CliRun from = h.tml({"report", "maint", "--vehicle", "VAN", "--from", "20-05-99"});
    ASSERT_EQ(from.status, 0) << from.err;
    EXPECT_TRUE(has_line(from.out, "20-05-99 TO 03-01-00")) << from.out;
    EXPECT_FALSE(has_line(from.out, " 12-04-99    13100   WIPER BLADES                 12.00    0.72     12.72   ai "));

    CliRun added = h.tml({"add", "maintenance", "--vehicle", "VAN", "--date", "31-01-27", "--description", "WASH"});
    ASSERT_EQ(added.status, 0) << added.err;
    const std::string log = read_bytes(h.home.file("VAN.MNT"));
    EXPECT_EQ(record_of(log, static_cast<long>(log.size() / 128)).substr(6, 8), "01-31-27");

    // Month first is no date here: month 31.
    CliRun refused = h.tml({"add", "maintenance", "--vehicle", "VAN", "--date", "01-31-27", "--description", "WASH"});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find("--date 01-31-27: a date DD-MM-YY or YYYY-MM-DD (1980-2079)"), std::string::npos)
        << refused.err;
}

// What an import would add is told in the home's order and currency.
TEST(HomeWriting, AnImportsDryRunTellsDatesAndAmountsAsTheHomeWritesThem) {
    WritingHome h("dates = dmy\ncurrency = GBP\n");
    write_bytes(h.home.file("dry.csv"),
                "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags\n"
                "2000-01-31,2400,10,45.00,0,True,False,,\n");
    CliRun run = h.tml({"import", h.home.file("dry.csv"), "--vehicle", "VAN", "--dry-run"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("VAN.GAS record 7, 31-01-00, 2400 mi, 10 gal full, \xC2\xA3" "45.00\n"), std::string::npos)
        << run.out;
}

// The due list of tml due and of the due report (the screen's and the paper's lines) on a
// day-first home: today is 06-01-24, the permit due on 06-20-24.
TEST(HomeWriting, TheDueListsDatesAreDayFirst) {
    service_test::ServiceHome van;
    van.reminders({{"RENEW PARKING PERMIT", "06-20-24", 0, 0}});
    van.home.write_config("C = .\nprinter = PRINTER.TXT\ndates = dmy\n");
    CliRun due = run_tml({"due", "--home", van.home.path()});
    EXPECT_NE(due.out.find("VAN: RENEW PARKING PERMIT: "), std::string::npos) << due.out << due.err;
    EXPECT_NE(due.out.find(", ON 20-06-24"), std::string::npos) << due.out;
    CliRun report = run_tml({"report", "due", "--home", van.home.path()});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find("AS OF 01-06-24"), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("20-06-24"), std::string::npos) << report.out;
    EXPECT_EQ(report.out.find("06-20-24"), std::string::npos) << report.out;
}

// The travel and cost-per-mile reports: in euros their money columns are named "TOLLS EUR"
// and "COST EUR" in the blanks before the word, the amounts without a symbol; in pounds the
// amounts carry the pound in the dollar's cell (in UTF-8 on standard output).
TEST(HomeWriting, TheTravelAndCostReportsInEurosAndPounds) {
    struct Case {
        const char* config;
        const char* kind;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"currency = EUR\n", "travel",
         {"   DATE      START      END     MILES  CODE DESTINATION / PURPOSE  TOLLS EUR",
          "   CODE             TRIPS         MILES   SHARE      TOLLS EUR",
          "   ALL TRIPS            6         400.1  100.0%          35.50"}},
        {"currency = GBP\n", "travel",
         {"   DATE      START      END     MILES  CODE DESTINATION / PURPOSE      TOLLS",
          "   ALL TRIPS            6         400.1  100.0%         \xC2\xA3" "35.50"}},
        {"currency = EUR\n", "cost",
         {"                                    COST EUR    PER MILE",
          "   FUEL                                61.25       0.053"}},
        {"currency = GBP\n", "cost",
         {"                                        COST    PER MILE",
          "   FUEL                               \xC2\xA3" "61.25      \xC2\xA3" "0.053"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.config);
        WritingHome h(c.config);
        CliRun run = h.tml({"report", c.kind, "--vehicle", "VAN"});
        ASSERT_EQ(run.status, 0) << run.err;
        for (const std::string& line : c.lines) EXPECT_TRUE(has_line(run.out, line)) << line << "\n" << run.out;
    }
}

// For the terminal the report is UTF-8: the pound sign and a stored text's code page letters
// as their characters, and no escape byte of a stored text. With --dos the same report is the
// report file's code page bytes.
TEST(HomeWriting, TheReportOnStandardOutputIsUtf8AndWithDosTheFilesBytes) {
    WritingHome h("currency = GBP\n");
    std::vector<report_fixtures::Entry> log = small_maint_log();
    log[0].description = std::string("CAF\x82 WASH\x1B[2J");
    write_maint_log(h.home.file("VAN.MNT"), log);

    CliRun terminal = h.tml({"report", "maint", "--vehicle", "VAN"});
    ASSERT_EQ(terminal.status, 0) << terminal.err;
    EXPECT_TRUE(has_line(terminal.out, " 01-10-99    12000   CAF\xC3\xA9 WASH [2J                25.00    1.50     26.50   AG "))
        << terminal.out;
    EXPECT_TRUE(has_line(terminal.out, "** GRAND TOTAL: Cost =   \xC2\xA3" "100,875.99  Tax =    \xC2\xA3"
                                       "1,007.55  Total =   \xC2\xA3" "101,883.54"))
        << terminal.out;
    EXPECT_EQ(terminal.out.find('\x1B'), std::string::npos);
    EXPECT_EQ(terminal.out.find('\x9C'), std::string::npos);
    EXPECT_EQ(terminal.out.find('\r'), std::string::npos);
    EXPECT_EQ(terminal.out.find('\x1A'), std::string::npos);

    CliRun dos = h.tml({"report", "maint", "--vehicle", "VAN", "--dos"});
    ASSERT_EQ(dos.status, 0) << dos.err;
    std::vector<std::string> dos_lines = text_lines(dos.out, true);
    EXPECT_TRUE(std::find(dos_lines.begin(), dos_lines.end(),
                          " 01-10-99    12000   CAF\x82 WASH [2J                25.00    1.50     26.50   AG ") !=
                dos_lines.end())
        << dos.out;
    EXPECT_TRUE(std::find(dos_lines.begin(), dos_lines.end(),
                          "** GRAND TOTAL: Cost =   \x9C" "100,875.99  Tax =    \x9C" "1,007.55  Total =   \x9C"
                          "101,883.54") != dos_lines.end())
        << dos.out;
    EXPECT_EQ(dos.out.back(), '\x1A');
}

// A dollar home's report of plain ASCII is the report file's text, byte for byte, only with
// LF line ends and without the final byte 26.
TEST(HomeWriting, AnAsciiReportOnStandardOutputIsTheFilesText) {
    WritingHome h("");
    for (const char* kind : {"fuel", "maint", "travel", "cost"}) {
        SCOPED_TRACE(kind);
        CliRun terminal = h.tml({"report", kind, "--vehicle", "VAN"});
        CliRun dos = h.tml({"report", kind, "--vehicle", "VAN", "--dos"});
        ASSERT_EQ(terminal.status, 0) << terminal.err;
        ASSERT_EQ(dos.status, 0) << dos.err;
        ASSERT_FALSE(dos.out.empty());
        ASSERT_EQ(dos.out.back(), '\x1A');
        std::string text = dos.out.substr(0, dos.out.size() - 1);
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
        EXPECT_EQ(terminal.out, text);
    }
}

}  // namespace
