// tml stats: one row per vehicle of plain figures, the costs and costs per mile from the
// cost-per-mile computation, as CSV and as a table.
#include <gtest/gtest.h>

#include "cli_support.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

struct StatsHome {
    TempHome home;
    StatsHome() {
        write_van_and_new_truck(home);
        // Two years of fill-ups: 30 MPG in the first, 20 in the 12 months to the last.
        add_slot(6, "CAR");
        write_fuel_log(home.file("CAR.GAS"),
                       {{"06-01-97", "001300.0", "010.0", 'Y', " 30", "010.00", 'A', ""},
                        {"06-01-98", "001500.0", "010.0", 'Y', " 20", "010.00", 'A', ""},
                        {"07-01-98", "001700.0", "010.0", 'Y', " 20", "010.00", 'A', ""}});
        write_bytes(home.file("CAR.MNT"), placeholder_record());
    }
};

const char* const header =
    "vehicle,first_date,last_date,miles,gallons,mpg,mpg_12_months,fuel_cost,maintenance_cost,loans_counted,"
    "loans_not_counted,insurance_cost,fuel_per_mile,all_per_mile\r\n";

TEST(StatsCommand, OneCsvRowPerVehicleWithItsFiguresAndCostsPerMile) {
    StatsHome h;
    CliRun run = run_tml({"stats", "--csv", "--home", h.home.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(header) +
                           // 1150 miles on 47 gallons; maintenance without the deleted record and
                           // the loans; the loan marked "*" counts in all costs per mile, "#" not.
                           "VAN-2,1999-01-05,2000-01-04,1150.0,47.0,24.5,24.5,61.25,101133.54,300.00,450.00,"
                           "0.00,0.053,88.256\r\n"
                           "TRUCK,,,0.0,0.0,,,0.00,0.00,0.00,0.00,0.00,,\r\n"
                           "CAR,1997-06-01,1998-07-01,700.0,30.0,23.3,20.0,30.00,0.00,0.00,0.00,0.00,0.043,0.043\r\n");
}

TEST(StatsCommand, ATableForTheTerminalAndOneVehicleWhenNamed) {
    StatsHome h;
    CliRun run = run_tml({"stats", "--wide", "--home", h.home.path(), "--vehicle", "car"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = text_lines(run.out, false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 27), "VEHICLE  FIRST       LAST  ");
    EXPECT_EQ(lines[1].substr(0, 31), "CAR      1997-06-01  1998-07-01");
    EXPECT_NE(lines[1].find("  23.3     20.0  "), std::string::npos) << lines[1];
    CliRun none = run_tml({"stats", "--wide", "--home", h.home.path(), "--vehicle", "TRUCK"});
    EXPECT_NE(text_lines(none.out, false)[1].find("0.0    -        -  0.00"), std::string::npos) << none.out;
}

// Without --wide the table fits 80 columns: the columns that fit, the vehicle, its miles,
// MPG and cost per mile first, in the CSV's order.
TEST(StatsCommand, TheTableFitsEightyColumnsUnlessWide) {
    StatsHome h;
    CliRun narrow = run_tml({"stats", "--home", h.home.path()});
    ASSERT_EQ(narrow.status, 0) << narrow.err;
    std::vector<std::string> lines = text_lines(narrow.out, false);
    ASSERT_EQ(lines.size(), 4u);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(lines[0], "VEHICLE  LAST         MILES   MPG  MPG 12M   FUEL      MAINT  FUEL/MI  ALL/MI");
    EXPECT_EQ(lines[1], "VAN-2    2000-01-04  1150.0  24.5     24.5  61.25  101133.54    0.053  88.256");
    CliRun wide = run_tml({"stats", "--wide", "--home", h.home.path()});
    std::vector<std::string> wide_lines = text_lines(wide.out, false);
    ASSERT_EQ(wide_lines.size(), 4u);
    EXPECT_GT(wide_lines[1].size(), 80u);
    EXPECT_EQ(wide_lines[0].substr(0, 27), "VEHICLE  FIRST       LAST  ");
}

// An exact half is rounded away from zero, as the reports' pictures round it: 250.0 miles
// on 1.6 gallons is 156.25 MPG, 156.3 in tml stats and in the cost-per-mile report alike.
TEST(StatsCommand, AHalfIsRoundedAsTheCostReportRoundsIt) {
    StatsHome h;
    add_slot(7, "VAN-3");
    write_fuel_log(h.home.file("VAN-3.GAS"), {{"03-01-99", "001250.0", "001.6", 'Y', " 156.25", "004.25", 'A', ""}});
    write_bytes(h.home.file("VAN-3.MNT"), placeholder_record());
    CliRun csv = run_tml({"stats", "--csv", "--home", h.home.path(), "--vehicle", "VAN-3"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, std::string(header) +
                           "VAN-3,1999-03-01,1999-03-01,250.0,1.6,156.3,156.3,4.25,0.00,0.00,0.00,0.00,0.017,0.017\r\n");
    CliRun table = run_tml({"stats", "--home", h.home.path(), "--vehicle", "VAN-3"});
    EXPECT_NE(table.out.find("  156.3  "), std::string::npos) << table.out;
    CliRun report = run_tml({"report", "cost", "--home", h.home.path(), "--vehicle", "VAN-3"});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find("AVG-MPG =156.3"), std::string::npos) << report.out;
}

}  // namespace
