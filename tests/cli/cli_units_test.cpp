// A vehicle kept in km and litres through tml's subcommands: the report in its units, the
// LubeLogger export in them and back into a second metric vehicle byte for byte, a file
// that says its units converted into the vehicle's, and tml check holding the stored
// L/100 km against the rule in the vehicle's unit.
#include <gtest/gtest.h>

#include "cli_support.h"
#include "files/card_file.h"
#include "files/fuel_log_file.h"
#include "files/record_file.h"
#include "reports_fixtures.h"
#include "travel_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

// 300 km on a partial 20 L, 300 km more on 22 L to fill (42 L over 600 km: 7 L/100 km),
// then 500 km on 40 L (8 L/100 km), as the fuel log stores them.
std::vector<Fill> metric_fills() {
    return {{"01-04-27", "001300.0", "020.0", 'N', "", "025.00", 'A', ""},
            {"01-05-27", "001600.0", "022.0", 'Y', " 7", "027.50", 'A', ""},
            {"01-06-27", "002100.0", "040.0", 'Y', " 8", "050.00", 'C', "LONG"}};
}

// VAN with its fill-ups and CAR with none, both metric.
struct MetricHome {
    TempHome home;
    MetricHome(const std::string& car_units = "metric") {
        write_vehicle("VAN");
        add_slot(4, "VAN");
        add_slot(5, "CAR");
        write_fuel_log(home.file("VAN.GAS"), metric_fills());
        write_fuel_log(home.file("CAR.GAS"), {});
        for (const char* name : {"VAN.MNT", "CAR.MNT"}) write_bytes(home.file(name), placeholder_record());
        write_bytes(home.file("UNITS.CFG"), "VAN = metric\nCAR = " + car_units + "\n");
    }
    CliRun tml(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin() + 1, {"--home", home.path()});
        return run_tml(arguments);
    }
};

TEST(MetricVehicle, TheFuelReportIsInKmLitresAndLitresPer100Km) {
    MetricHome h;
    CliRun run = h.tml({"report", "fuel", "--vehicle", "VAN"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = text_lines(run.out, false);
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("   DATE     ODOMETER   LITRE  FULL L/100KM COST ($)  PAID      COMMENTS        ")) << run.out;
    EXPECT_TRUE(has(" 01-05-27     1600.0    22.0    Y     7.0    27.50     A                     ")) << run.out;
    EXPECT_TRUE(has("** GRAND TOTAL: Km    =     1,100.0  Litres  =       82.0  Cost =       $102.50")) << run.out;
    EXPECT_TRUE(has("   FOR AVERAGE: Km    =     1,100.0  Litres  =       82.0  Cost =       $102.50")) << run.out;
    EXPECT_TRUE(has("   AVG-L/100KM:   7.5")) << run.out;
}

TEST(MetricVehicle, ALubeLoggerExportImportsIntoASecondMetricVehicleByteForByte) {
    MetricHome h;
    const std::string csv = h.home.file("van.csv");
    CliRun out = h.tml({"export", "fuel", "--vehicle", "VAN", "--format", "lubelogger", "-o", csv});
    ASSERT_EQ(out.status, 0) << out.err;
    // The export is in the vehicle's own km, litres and L/100 km.
    std::vector<std::string> rows = text_lines(read_bytes(csv), true);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2], "2027-01-05,1600,22,27.50,7,True,False,,CASH");
    CliRun in = h.tml({"import", csv, "--vehicle", "CAR"});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(read_bytes(h.home.file("CAR.GAS")), read_bytes(h.home.file("VAN.GAS")));
}

// A file that names its units is converted into the vehicle's: aCar's km and litres stay as
// they are in a metric vehicle and become miles in a UK one.
TEST(MetricVehicle, AFileThatSaysItsUnitsIsConvertedIntoTheVehicles) {
    const std::string acar =
        "\"Vehicle\",\"Date\",\"Time\",\"Odometer Reading\",\"Distance Unit\",\"Volume\",\"Volume Unit\","
        "\"Price per Unit\",\"Total Cost\",\"Payment\",\"Partial Fill-Up?\",\"Previously Missed Fill-Ups?\",\"Notes\"\n"
        "\"Car\",\"01/25/2027\",\"08:00\",\"3218.688\",\"km\",\"45.4\",\"L\",\"1.5\",\"68.10\",\"\",\"No\",\"No\",\"\"\n";
    struct Case {
        const char* units;
        const char* odometer;
        const char* volume;
    };
    for (const Case& c : {Case{"metric", "003218.7 ", "045.4   "}, Case{"uk", "002000.0 ", "045.4   "},
                          Case{"us", "002000.0 ", "012.0   "}}) {
        SCOPED_TRACE(c.units);
        MetricHome h(c.units);
        write_bytes(h.home.file("car.csv"), acar);
        CliRun in = h.tml({"import", h.home.file("car.csv"), "--vehicle", "CAR"});
        ASSERT_EQ(in.status, 0) << in.err;
        std::string record = record_of(read_bytes(h.home.file("CAR.GAS")), 2);
        EXPECT_EQ(record.substr(13, 9), c.odometer);
        EXPECT_EQ(record.substr(22, 8), c.volume);
    }
}

TEST(MetricVehicle, TmlCheckHoldsTheStoredEconomyAgainstTheVehiclesUnit) {
    MetricHome h;
    CliRun run = h.tml({"check"});
    EXPECT_EQ(run.out.find("MPG"), std::string::npos) << run.out;
    // The same log in a US vehicle's name has wrong MPGs: the rule of its unit tells.
    write_bytes(h.home.file("UNITS.CFG"), "CAR = metric\n");
    CliRun us = h.tml({"check"});
    EXPECT_NE(us.out.find("VAN.GAS record 3: stored MPG 7 differs from the fuel log's rule: 14.2857"), std::string::npos)
        << us.out;
}

// A home in euros: the code page has no euro, so the amounts go without a symbol and the
// cost column's heading names the currency.
TEST(MetricVehicle, AHomeInEurosNamesItsCurrencyInTheHeading) {
    MetricHome h;
    h.home.write_config("C = .\nprinter = PRINTER.TXT\ncurrency = EUR\n");
    CliRun run = h.tml({"report", "fuel", "--vehicle", "VAN"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = text_lines(run.out, false);
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("   DATE     ODOMETER   LITRE  FULL L/100KM COST EUR  PAID      COMMENTS        ")) << run.out;
    EXPECT_TRUE(has("** GRAND TOTAL: Km    =     1,100.0  Litres  =       82.0  Cost =        102.50")) << run.out;
}

// tml chart and tml stats give the economy in the vehicle's unit: L/100 km for VAN.
TEST(MetricVehicle, TheChartAndTheStatsAreInLitresPer100Km) {
    MetricHome h;
    CliRun chart = h.tml({"chart", "--vehicle", "VAN"});
    ASSERT_EQ(chart.status, 0) << chart.err;
    EXPECT_NE(chart.out.find(">Litres per 100 km of every full fill (lower is better)<"), std::string::npos);
    EXPECT_NE(chart.out.find("VAN: litres per 100 km and monthly costs"), std::string::npos);
    EXPECT_NE(chart.out.find("01-05-27: 7.0 L/100KM"), std::string::npos);
    EXPECT_EQ(chart.out.find("MPG"), std::string::npos);

    CliRun stats = h.tml({"stats", "--vehicle", "VAN", "--csv"});
    ASSERT_EQ(stats.status, 0) << stats.err;
    std::vector<std::string> rows = text_lines(stats.out, true);
    if (rows.size() < 2) rows = text_lines(stats.out, false);
    ASSERT_GE(rows.size(), 2u) << stats.out;
    // 1,100 km on 82 L from the beginning record to the last full fill: 7.45 L/100 km,
    // over the whole period and over its last 12 months.
    EXPECT_EQ(rows[1].substr(0, rows[1].find(",", rows[1].find(",", rows[1].find(",", rows[1].find(",") + 1) + 1) + 1)),
              "VAN,2027-01-04,2027-01-06,1100.0") << stats.out;
    EXPECT_NE(rows[1].find(",82.0,7.5,7.5,"), std::string::npos) << stats.out;
}

// The stats table heads its figures in the vehicles' units when they share them; with
// vehicles in different units a UNITS column says each row's. CSV and JSON keep their
// names and say the units besides.
TEST(MetricVehicle, TheStatsNameTheUnitsTheirFiguresAreIn) {
    MetricHome h;
    CliRun one = h.tml({"stats", "--wide"});
    ASSERT_EQ(one.status, 0) << one.err;
    std::vector<std::string> lines = text_lines(one.out, false);
    ASSERT_EQ(lines.size(), 3u) << one.out;
    EXPECT_EQ(lines[0].substr(0, 69),
              "VEHICLE  FIRST       LAST            KM  LITRES  L/100KM  L/100KM 12M") << one.out;
    EXPECT_NE(lines[0].find("FUEL/KM  ALL/KM"), std::string::npos) << one.out;
    EXPECT_EQ(lines[0].find("MILES"), std::string::npos) << one.out;

    MetricHome mixed("uk");
    CliRun both = mixed.tml({"stats", "--wide"});
    ASSERT_EQ(both.status, 0) << both.err;
    lines = text_lines(both.out, false);
    ASSERT_EQ(lines.size(), 3u) << both.out;
    EXPECT_NE(lines[0].find("DISTANCE  FUEL BOUGHT  ECONOMY  ECON 12M"), std::string::npos) << both.out;
    EXPECT_EQ(lines[0].substr(lines[0].size() - 7), "  UNITS") << both.out;
    EXPECT_EQ(lines[1].substr(lines[1].size() - 6), "metric") << both.out;
    EXPECT_EQ(lines[2].substr(lines[2].size() - 2), "uk") << both.out;

    CliRun csv = mixed.tml({"stats", "--csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::vector<std::string> rows = text_lines(csv.out, true);
    ASSERT_EQ(rows.size(), 3u) << csv.out;
    EXPECT_EQ(rows[0].substr(0, 30), "vehicle,first_date,last_date,m");
    EXPECT_EQ(rows[0].substr(rows[0].size() - 19), ",all_per_mile,units") << csv.out;
    EXPECT_EQ(rows[2].substr(rows[2].size() - 3), ",uk") << csv.out;

    CliRun json = mixed.tml({"stats", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"units\": \"metric\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"miles\": 1100.0"), std::string::npos) << json.out;
}

// The travel and tire reports of a metric vehicle head their distances in km.
TEST(MetricVehicle, TheTravelAndTireReportsSayKm) {
    MetricHome h;
    travel_fixtures::write_travel_log(h.home.file("VAN.TRV"), travel_fixtures::small_travel_log());
    RecordFile tires;
    open_record_file(tires, "C:VAN.TIR", tire_layout().record_length);
    Card set = blank_card(tire_layout());
    set.values[tire::date] = "01-04-27";
    set.values[tire::odometer] = "001300 ";
    set.values[tire::position] = "ALL";
    set.values[tire::action] = "INSTALL";
    write_card(tires, tire_layout(), 1, set);
    close_file(tires);

    CliRun travel = h.tml({"report", "travel", "--vehicle", "VAN"});
    ASSERT_EQ(travel.status, 0) << travel.err;
    EXPECT_NE(travel.out.find("   DATE      START      END        KM  CODE DESTINATION / PURPOSE      TOLLS\n"),
              std::string::npos) << travel.out;
    EXPECT_NE(travel.out.find("   CODE             TRIPS            KM   SHARE          TOLLS\n"), std::string::npos)
        << travel.out;
    EXPECT_EQ(travel.out.find("MILES"), std::string::npos) << travel.out;

    CliRun tire = h.tml({"report", "tires", "--vehicle", "VAN"});
    ASSERT_EQ(tire.status, 0) << tire.err;
    EXPECT_NE(tire.out.find(" KM OF EACH SET\n"), std::string::npos) << tire.out;
    EXPECT_NE(tire.out.find("ODOM. KM"), std::string::npos) << tire.out;
    EXPECT_EQ(tire.out.find("MILES"), std::string::npos) << tire.out;
    CliRun json = h.tml({"report", "tires", "--vehicle", "VAN", "--json"});
    EXPECT_NE(json.out.find("\"units\": \"metric\""), std::string::npos) << json.out;
}

// The cost report's JSON keeps its keys and names the units its figures are in.
TEST(MetricVehicle, ReportJsonSaysTheUnits) {
    MetricHome h;
    CliRun cost = h.tml({"report", "cost", "--vehicle", "VAN", "--json"});
    ASSERT_EQ(cost.status, 0) << cost.err;
    EXPECT_NE(cost.out.find("\"units\": \"metric\""), std::string::npos) << cost.out;
    EXPECT_NE(cost.out.find("\"average_mpg\": 7.5"), std::string::npos) << cost.out;
    CliRun fuel = h.tml({"report", "fuel", "--vehicle", "VAN", "--json"});
    ASSERT_EQ(fuel.status, 0) << fuel.err;
    EXPECT_NE(fuel.out.find("\"units\": \"metric\""), std::string::npos) << fuel.out;
    EXPECT_NE(fuel.out.find("\"average_mpg\": 7.5"), std::string::npos) << fuel.out;
}

}  // namespace
