// --json of tml stats and tml list: one document a JSON reader takes, every field that
// docs/json.md documents present, and the same figures as the CSV and table give.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli_support.h"
#include "files/suite_lock.h"
#include "json_docs.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

// A home with three vehicles: the two of write_van_and_new_truck, then CAR in slot 6, which both
// commands are expected to list in that order.
struct JsonHome {
    TempHome home;
    JsonHome() {
        write_van_and_new_truck(home);
        add_slot(6, "CAR");
        // The last row supplies the expected last reading of CAR: "001700.0" becomes 1700.0 and
        // "07-01-98" becomes 1998-07-01.
        write_fuel_log(home.file("CAR.GAS"),
                       {{"06-01-97", "001300.0", "010.0", 'Y', " 30", "010.00", 'A', ""},
                        {"06-01-98", "001500.0", "010.0", 'Y', " 20", "010.00", 'A', ""},
                        {"07-01-98", "001700.0", "010.0", 'Y', " 20", "010.00", 'A', ""}});
        // A maintenance log holding just a placeholder counts 0 records. No trip log is written,
        // and that gives null instead of 0.
        write_bytes(home.file("CAR.MNT"), placeholder_record());
    }
};

// Takes the field list from the documentation, so a field documented but not output fails.
void expect_documented_fields(const std::string& command, const nlohmann::json& document) {
    std::vector<std::string> fields = documented_json_fields(command);
    // Without this lower bound an empty field list would let the loop pass having checked nothing.
    // The assertion leaves this helper only; the calling test goes on.
    ASSERT_GT(fields.size(), 3u) << "docs/json.md documents no fields of tml " << command;
    for (const std::string& field : fields) EXPECT_TRUE(json_holds(document, json_path(field))) << field;
}

TEST(JsonOutput, StatsGivesTheCsvFiguresAsNumbersWithEveryDocumentedField) {
    JsonHome h;
    CliRun csv = run_tml({"stats", "--csv", "--home", h.home.path()});
    CliRun json = run_tml({"stats", "--json", "--home", h.home.path()});
    ASSERT_EQ(json.status, 0) << json.err;
    nlohmann::json document = nlohmann::json::parse(json.out);
    expect_documented_fields("stats", document);
    // Cell by cell against the CSV: a number is the same number, an empty cell is null.
    std::vector<std::string> rows = text_lines(csv.out, true);
    // The CSV has one header row more than there are vehicles, so row r belongs to vehicle r - 1.
    ASSERT_EQ(document["vehicles"].size() + 1, rows.size());
    std::vector<std::string> names;
    // The header cells serve as the JSON keys below. Cells are split at plain commas, so the
    // fixture must not produce a quoted cell with a comma in it.
    std::stringstream head(rows[0]);
    for (std::string cell; std::getline(head, cell, ',');) names.push_back(cell);
    for (size_t r = 1; r < rows.size(); ++r) {
        std::stringstream line(rows[r]);
        const nlohmann::json& vehicle = document["vehicles"][r - 1];
        size_t i = 0;
        for (std::string cell; i < names.size(); ++i) {
            // A row may run out of cells before the names do, as when its last cell is empty.
            // Clearing is needed because a getline that starts at the end of the stream leaves the
            // previous cell's text in place.
            if (!std::getline(line, cell, ',')) cell.clear();
            SCOPED_TRACE(names[i] + " of row " + std::to_string(r));
            // vehicle is const, so this lookup cannot add a missing name as null; the name has to
            // be there.
            const nlohmann::json& value = vehicle[names[i]];
            if (cell.empty())
                EXPECT_TRUE(value.is_null()) << value;
            else if (value.is_number())
                EXPECT_DOUBLE_EQ(value.get<double>(), std::stod(cell));
            else
                EXPECT_EQ(value, cell);
        }
    }
    // Fixed values, so that a mistake the CSV and the JSON share would still be noticed.
    EXPECT_EQ(document["vehicles"][0]["mpg"], 24.5);
    EXPECT_EQ(document["vehicles"][1]["first_date"], nullptr);
}

TEST(JsonOutput, TheRealStatsCommandPipesIntoPythonsJsonTool) {
    JsonHome h;
    // The fixture's writes took the suite's lock for this process; the command is another.
    release_suite_lock();
    std::string command = std::string(TML_BIN_DIR) + "/tml stats --json --home '" + h.home.path() +
                          "' | python3 -m json.tool > /dev/null";
    // The status is that of python3, the last command of the pipe. Should tml print nothing or
    // broken text, the JSON tool fails on it.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(JsonOutput, ListNamesEachVehicleWithItsUnitsCountsAndLastReading) {
    JsonHome h;
    CliRun run = run_tml({"list", "--json", "--home", h.home.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json document = nlohmann::json::parse(run.out);
    expect_documented_fields("list", document);
    ASSERT_EQ(document["vehicles"].size(), 3u);
    // CAR was added last, so it is the third entry.
    const nlohmann::json& car = document["vehicles"][2];
    EXPECT_EQ(car["vehicle"], "CAR");
    EXPECT_EQ(car["units"], "us");
    EXPECT_EQ(car["distance"], "miles");
    EXPECT_EQ(car["fill_ups"], 3);
    EXPECT_EQ(car["maintenance_records"], 0);
    EXPECT_EQ(car["trips"], nullptr);  // no travel log
    EXPECT_EQ(car["last_odometer"], 1700.0);
    EXPECT_EQ(car["last_date"], "1998-07-01");
    // The table says the same for a reader.
    CliRun table = run_tml({"list", "--home", h.home.path(), "--vehicle", "car"});
    ASSERT_EQ(table.status, 0) << table.err;
    std::vector<std::string> lines = text_lines(table.out, false);
    // One heading and one vehicle: the lower-case "car" selects CAR and leaves the other two out.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "VEHICLE  UNITS  FILL-UPS  MAINT  TRIPS  SERVICES  REMINDERS  ODOMETER  LAST DATE");
    // The table keeps the distinction the JSON makes: 0 for a log without real records, "-" where
    // the JSON has null.
    EXPECT_EQ(lines[1], "CAR      us            3      0      -         -          -    1700.0  07-01-98");
}

}  // namespace
