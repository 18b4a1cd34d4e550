// --json of tml stats, tml list and tml report: one document a JSON reader takes, every field that
// docs/json.md documents present, and the same figures as the CSV and table give.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli_support.h"
#include "files/card_file.h"
#include "files/suite_lock.h"
#include "json_docs.h"
#include "reports_fixtures.h"
#include "test_support.h"
#include "travel_fixtures.h"

namespace {

using namespace report_fixtures;

// A temporary home with three vehicles: the two that write_van_and_new_truck sets up, then CAR.
// Tests find them by position in the "vehicles" array (0 is VAN-2, 2 is CAR), so a vehicle added
// ahead of these breaks the indexes used below. CAR gets no travel log, and the list test relies
// on that.
struct JsonHome {
    TempHome home;
    JsonHome() {
        write_van_and_new_truck(home);
        add_slot(6, "CAR");
        // The list test takes its CAR figures from here: three fill-ups, and the last one's
        // reading of 1700.0 on 07-01-98.
        write_fuel_log(home.file("CAR.GAS"),
                       {{"06-01-97", "001300.0", "010.0", 'Y', " 30", "010.00", 'A', ""},
                        {"06-01-98", "001500.0", "010.0", 'Y', " 20", "010.00", 'A', ""},
                        {"07-01-98", "001700.0", "010.0", 'Y', " 20", "010.00", 'A', ""}});
        // The file exists but holds only the placeholder, which is not counted as a record, so the
        // list test expects 0 for CAR's maintenance and not null.
        write_bytes(home.file("CAR.MNT"), placeholder_record());
    }
};

// Takes the field names from docs/json.md at run time, so documenting a field without giving it
// fails here. The check goes one way: a field that is given but not documented passes.
void expect_documented_fields(const std::string& command, const nlohmann::json& document) {
    std::vector<std::string> fields = documented_json_fields(command);
    // Without this, a heading that no longer matches in the document would give an empty list, and
    // the loop below would pass having checked nothing. The assertion leaves this helper only; the
    // calling test goes on.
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
    // The CSV has one header row more than there are vehicles. Stopping here on a mismatch also
    // makes sure that rows[0] exists and that r - 1 below stays inside the array.
    ASSERT_EQ(document["vehicles"].size() + 1, rows.size());
    std::vector<std::string> names;
    std::stringstream head(rows[0]);
    // A plain split at commas, with no handling of quotes, so the fixture's cells must hold no
    // comma of their own.
    for (std::string cell; std::getline(head, cell, ',');) names.push_back(cell);
    for (size_t r = 1; r < rows.size(); ++r) {
        std::stringstream line(rows[r]);
        const nlohmann::json& vehicle = document["vehicles"][r - 1];
        size_t i = 0;
        // The loop runs over the column names, not over the cells found, so empty columns at the
        // end of a row are compared too.
        for (std::string cell; i < names.size(); ++i) {
            // Once the line is used up getline fails, and on a stream already at its end it leaves
            // the old text in place. Clearing the cell makes a missing column count as empty
            // instead of repeating the one before it.
            if (!std::getline(line, cell, ',')) cell.clear();
            SCOPED_TRACE(names[i] + " of row " + std::to_string(r));
            // The CSV heading serves as the JSON key, so a column renamed in one output only fails
            // here.
            const nlohmann::json& value = vehicle[names[i]];
            // Three cases: an empty cell must be null, not "" or 0; a JSON number is compared by
            // value, so the CSV's 24.50 would equal 24.5; other values must be the same text in
            // both outputs.
            if (cell.empty())
                EXPECT_TRUE(value.is_null()) << value;
            else if (value.is_number())
                EXPECT_DOUBLE_EQ(value.get<double>(), std::stod(cell));
            else
                EXPECT_EQ(value, cell);
        }
    }
    // Two fixed values, since the loop above only shows that both outputs agree, which they would
    // also do if both were wrong. A vehicle with no dates gives null.
    EXPECT_EQ(document["vehicles"][0]["mpg"], 24.5);
    EXPECT_EQ(document["vehicles"][1]["first_date"], nullptr);
}

TEST(JsonOutput, TheRealStatsCommandPipesIntoPythonsJsonTool) {
    JsonHome h;
    // The fixture's writes took the suite's lock for this process; the command is another.
    release_suite_lock();
    // The shell runs this line, so the home's path stands in single quotes; a path with a blank in
    // it stays one argument. The test needs python3 on the PATH.
    std::string command = std::string(TML_BIN_DIR) + "/tml stats --json --home '" + h.home.path() +
                          "' | python3 -m json.tool > /dev/null";
    // A pipeline's status is that of its last command, here Python's. A failing tml still shows,
    // because json.tool refuses empty or broken input.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(JsonOutput, ListNamesEachVehicleWithItsUnitsCountsAndLastReading) {
    JsonHome h;
    CliRun run = run_tml({"list", "--json", "--home", h.home.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    nlohmann::json document = nlohmann::json::parse(run.out);
    expect_documented_fields("list", document);
    // An assertion rather than an expectation, because CAR is read at index 2 next.
    ASSERT_EQ(document["vehicles"].size(), 3u);
    const nlohmann::json& car = document["vehicles"][2];
    EXPECT_EQ(car["vehicle"], "CAR");
    EXPECT_EQ(car["units"], "us");
    EXPECT_EQ(car["distance"], "miles");
    EXPECT_EQ(car["fill_ups"], 3);
    // Zero and null mean different things here: CAR.MNT is present without a counted record, which
    // gives 0, while the travel log is absent, which gives null for the trips.
    EXPECT_EQ(car["maintenance_records"], 0);
    EXPECT_EQ(car["trips"], nullptr);  // no travel log
    EXPECT_EQ(car["last_odometer"], 1700.0);
    // The log holds 07-01-98; JSON gives the date in ISO form with the full year, while the table
    // below keeps the typed form.
    EXPECT_EQ(car["last_date"], "1998-07-01");
    // The table says the same for a reader.
    CliRun table = run_tml({"list", "--home", h.home.path(), "--vehicle", "car"});
    ASSERT_EQ(table.status, 0) << table.err;
    std::vector<std::string> lines = text_lines(table.out, false);
    // The heading and one row: "car" in small letters picked CAR and left out the other two
    // vehicles.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "VEHICLE  UNITS  FILL-UPS  MAINT  TRIPS  SERVICES  REMINDERS  ODOMETER  LAST DATE");
    // The dash is the table's null and stands apart from the 0 under MAINT, just as null and 0 do
    // in the JSON above.
    EXPECT_EQ(lines[1], "CAR      us            3      0      -         -          -    1700.0  07-01-98");
}

TEST(JsonOutput, ReportFuelAndMaintListTheSelectedRecordsWithTheirTotals) {
    JsonHome h;
    for (const char* kind : {"fuel", "maint"}) {
        SCOPED_TRACE(kind);
        CliRun run = run_tml({"report", kind, "--json", "--home", h.home.path()});
        ASSERT_EQ(run.status, 0) << run.err;
        nlohmann::json document = nlohmann::json::parse(run.out);
        EXPECT_EQ(document["kind"], kind);
        expect_documented_fields(std::string("report ") + kind, document);
    }
    // The whole fuel log: the beginning record and every fill-up, and the gallons and miles
    // tml stats counts for the vehicle.
    nlohmann::json fuel = nlohmann::json::parse(run_tml({"report", "fuel", "--json", "--home", h.home.path()}).out);
    // Narrowed to VAN-2, so index 0 below is the same vehicle as index 0 of the fuel report.
    nlohmann::json stats =
        nlohmann::json::parse(run_tml({"stats", "--json", "--home", h.home.path(), "--vehicle", "VAN-2"}).out);
    const nlohmann::json& van = fuel["vehicles"][0];
    EXPECT_EQ(van["vehicle"], "VAN-2");
    EXPECT_EQ(van["records"][0]["record"], 1);
    // The beginning record is listed as record 1 although it has no date, so a reader of the
    // records must accept null there.
    EXPECT_EQ(van["records"][0]["date"], nullptr);
    // The totals come from two different commands over the same log, so a record counted by one
    // and skipped by the other shows up here.
    EXPECT_DOUBLE_EQ(van["totals"]["gallons"].get<double>(), stats["vehicles"][0]["gallons"].get<double>());
    EXPECT_DOUBLE_EQ(van["totals"]["miles"].get<double>(), stats["vehicles"][0]["miles"].get<double>());
    // A selection keeps only its codes, and the totals are the listed records' sums.
    nlohmann::json paid_a =
        nlohmann::json::parse(run_tml({"report", "fuel", "--json", "--paid", "A", "--home", h.home.path()}).out);
    double gallons = 0;
    // An empty selection would sum to zero and pass the loop without one check, so at least one
    // record is required first.
    ASSERT_FALSE(paid_a["vehicles"][0]["records"].empty());
    for (const nlohmann::json& record : paid_a["vehicles"][0]["records"]) {
        EXPECT_EQ(record["paid"], "A") << record;
        gallons += record["gallons"].get<double>();
    }
    // The sum is built up here in floating point and may differ from the command's in its last
    // digits, hence a small tolerance instead of an exact match.
    EXPECT_NEAR(paid_a["vehicles"][0]["totals"]["gallons"].get<double>(), gallons, 1e-9);
    nlohmann::json oil =
        nlohmann::json::parse(run_tml({"report", "maint", "--json", "--codes", "G", "--home", h.home.path()}).out);
    double total = 0;
    // The same guard as for the paid codes: the loop proves something only if at least one G
    // record is listed.
    ASSERT_FALSE(oil["vehicles"][0]["records"].empty());
    for (const nlohmann::json& record : oil["vehicles"][0]["records"]) {
        EXPECT_EQ(record["code"], "G") << record;
        total += record["total"].get<double>();
    }
    EXPECT_NEAR(oil["vehicles"][0]["totals"]["total"].get<double>(), total, 1e-6);
    // The travel report: every live trip of the period, counted in the totals.
    travel_fixtures::write_travel_log(h.home.file("VAN-2.TRV"), travel_fixtures::small_travel_log());
    nlohmann::json travel =
        nlohmann::json::parse(run_tml({"report", "travel", "--json", "--home", h.home.path()}).out);
    expect_documented_fields("report travel", travel);
    const nlohmann::json& trips = travel["vehicles"][0];
    EXPECT_EQ(trips["records"].size(), 6u);  // the deleted trip is not listed
    EXPECT_EQ(trips["totals"]["trips"], 6);
    // Record numbers are those of the log, not places in the list. The third trip listed is record
    // 4, because a record left out keeps its number and the later ones are not counted anew.
    EXPECT_EQ(trips["records"][2]["record"], 4);
    EXPECT_EQ(trips["records"][2]["code"], "C");  // typed "c"
    // JSON and the report file's bytes are two outputs: asking both is a bad command line.
    EXPECT_EQ(run_tml({"report", "loan", "--json", "--dos", "--home", h.home.path()}).status, 2);
}

// A card book of VAN-2 holding the cards, written as the card programs write them.
void write_cards(const TempHome& home, const CardLayout& layout, const std::vector<Card>& cards) {
    // The placeholder has to be on disk, in this layout's record length, before open_card_book can
    // report the book as opened.
    write_bytes(home.file("VAN-2" + std::string(layout.extension)), card_book_placeholder(layout.record_length));
    RecordFile book;
    // A failure here leaves only this helper, with the cards unwritten; the test that built the
    // home then goes on and fails on its counts as well.
    ASSERT_EQ(open_card_book(book, card_book_name('C', "VAN-2", layout), layout), CardBookOpen::opened);
    // The number is asked for anew before each write, so the cards are numbered in the order
    // given. The tire and loan tests rely on it: the second INSTALL, third in its list, is
    // expected as record 3.
    for (const Card& card : cards) write_card(book, layout, new_card_number(book), card);
    close_file(book);
}

// Four values vary and the rest are the same on every card. The paid code and the notes stay
// blank, which the tires test expects back as null and "". Values are typed text with leading
// zeros, as on a screen: "001650" comes out as 1650.
Card tire_record(const std::string& date, const std::string& odometer, const std::string& action,
                 const std::string& cost) {
    Card card = blank_card(tire_layout());
    card.values[tire::date] = date;
    card.values[tire::odometer] = odometer;
    card.values[tire::position] = "ALL";
    card.values[tire::action] = action;
    card.values[tire::brand] = "ROADGRIP";
    card.values[tire::size] = "P195/75R14";
    card.values[tire::tread] = "10";
    card.values[tire::pressure] = "035";
    card.values[tire::cost] = cost;
    return card;
}

// VAN-2's books of early 2026 (the cost-per-mile figures) with a policy of 2026, its
// identification card, its tire history and a loan.
struct CardsHome {
    TempHome home;
    CardsHome() {
        write_vehicle("VAN-2");
        add_slot(4, "VAN-2");
        write_fuel_log(home.file("VAN-2.GAS"), fuel_2026());
        write_maint_log(home.file("VAN-2.MNT"), maint_2026());
        // Only part of the card is filled in. The identification test needs the rest blank, to see
        // an untyped text such as the VIN come out as "" and an untyped number such as the oil
        // capacity as null.
        Card card = blank_card(identification_layout());
        card.values[ident::year] = "2019";
        card.values[ident::make] = "FORD";
        card.values[ident::model] = "TRANSIT";
        card.values[ident::plate] = "TW 4471";
        card.values[ident::registration_expires] = "06-30-26";
        card.values[ident::purchase_date] = "03-15-19";
        card.values[ident::price] = "024500.00";
        card.values[ident::purchase_odometer] = "000012";
        card.values[ident::note_1] = "SPARE KEY AT THE DEPOT";
        write_cards(home, identification_layout(), {card});
        // Two fittings with a rotation between them, which make two sets: the first runs from
        // 1,000 to 1,900, that is 900 miles, and the second from 1,900 on. The rotation at 1,650
        // must neither end a set nor start one.
        write_cards(home, tire_layout(),
                    {tire_record("01-02-26", "001000", "INSTALL", "0420.00"),
                     tire_record("02-15-26", "001650", "ROTATE", "0020.00"),
                     tire_record("03-20-26", "001900", "INSTALL", "0450.00")});
        // The figures divide evenly: 1200.00 over 12 months at a rate of zero is 100.00 a month.
        // The monthly payment is left blank, so the report has to work it out.
        Card loan = blank_card(loan_layout());
        loan.values[loan::kind] = "L";
        loan.values[loan::lender] = "TARNWICK BANK";
        loan.values[loan::amount] = "001200.00";
        loan.values[loan::apr] = "00.000";
        loan.values[loan::term] = "012";
        loan.values[loan::first_payment] = "02-01-26";
        write_cards(home, loan_layout(), {loan});
        Card cover = policy("01-01-26", "12-31-26", "01200.00");
        cover.values[insure::policy] = "POL-445566";
        cover.values[insure::payments_a_year] = "12";
        // Only the first coverage line is typed; the insurance test expects the other lines too,
        // with null for a blank deductible.
        cover.values[insure::coverage(0)] = "COLLISION";
        cover.values[insure::limit(0)] = "ACTUAL CASH";
        cover.values[insure::deductible(0)] = "00500";
        cover.values[insure::line_premium(0)] = "0412.50";
        Card gone = policy("01-01-25", "12-31-25", "01000.00");
        // The policy of 2025 is the deleted card of the insurance test. If it were live, the
        // default range there would begin at 2025-01-01 and a second card would be listed.
        write_policies("C:VAN-2.INS", {cover, gone}, 2);
    }
};

// The figure printed after a label on a report line ("   FUEL    $136.00 ..."), commas and
// the currency sign left out; the nth figure of the line when it has several.
double printed_figure(const std::string& report, const std::string& label, int nth = 0) {
    // The newline ties the label to the start of a line, so a label with fewer leading blanks, or
    // one on the report's very first line, is not found.
    size_t at = report.find("\n" + label);
    EXPECT_NE(at, std::string::npos) << label << " in\n" << report;
    // The expectation above does not stop the function, and the arithmetic below must not run on
    // npos. The -1 matches none of the figures compared, so the caller fails too.
    if (at == std::string::npos) return -1;
    // "at" is the newline before the label, so the text starts after that newline and the label,
    // and runs to the next newline. Figures inside the label are cut away with it and do not count
    // towards nth.
    std::string line = report.substr(at + 1 + label.size(), report.find('\n', at + 1) - at - 1 - label.size());
    std::vector<double> figures;
    std::string digits;
    // The blank added at the end closes a figure that reaches the end of the line; without it the
    // last figure would be lost.
    for (char c : line + " ") {
        // Digits and points collect, a comma is skipped without ending the figure, and any other
        // character ends it: "$1,200.00 " gives 1200. Signs are dropped, and a date such as
        // 01-02-26 would count as three figures, 1, 2 and 26.
        if ((c >= '0' && c <= '9') || c == '.') {
            digits += c;
        } else if (c != ',' && !digits.empty()) {
            figures.push_back(std::stod(digits));
            digits.clear();
        }
    }
    EXPECT_GT(figures.size(), static_cast<size_t>(nth)) << line;
    return figures.size() > static_cast<size_t>(nth) ? figures[static_cast<size_t>(nth)] : -1;
}

TEST(JsonOutput, CostAndCardReportsParseAndHoldEveryDocumentedField) {
    CardsHome h;
    for (const char* kind : {"cost", "ident", "insurance", "tires", "loan"}) {
        SCOPED_TRACE(kind);
        CliRun run = run_tml({"report", kind, "--json", "--home", h.home.path()});
        ASSERT_EQ(run.status, 0) << run.err;
        nlohmann::json document = nlohmann::json::parse(run.out);
        EXPECT_EQ(document["kind"], kind);
        // The home has one vehicle, and each of the five reports must list it exactly once before
        // index 0 is read.
        ASSERT_EQ(document["vehicles"].size(), 1u);
        EXPECT_EQ(document["vehicles"][0]["vehicle"], "VAN-2");
        expect_documented_fields(std::string("report ") + kind, document);
    }
}

TEST(JsonOutput, CostReportGivesThePrintedPagesFigures) {
    CardsHome h;
    const std::string report = run_tml({"report", "cost", "--home", h.home.path()}).out;
    nlohmann::json cost = nlohmann::json::parse(run_tml({"report", "cost", "--json", "--home", h.home.path()}).out);
    const nlohmann::json& van = cost["vehicles"][0];
    EXPECT_EQ(van["from"], "2026-01-05");
    EXPECT_EQ(van["to"], "2026-04-10");
    // The ODOMETER line carries three figures, the start, the end and the miles between them, read
    // as 0, 1 and 2.
    EXPECT_DOUBLE_EQ(van["start_odometer"].get<double>(), printed_figure(report, "   ODOMETER:", 0));
    EXPECT_DOUBLE_EQ(van["end_odometer"].get<double>(), printed_figure(report, "   ODOMETER:", 1));
    EXPECT_DOUBLE_EQ(van["miles"].get<double>(), printed_figure(report, "   ODOMETER:", 2));
    EXPECT_DOUBLE_EQ(van["gallons"].get<double>(), printed_figure(report, "   GALLONS:", 0));
    EXPECT_DOUBLE_EQ(van["average_mpg"].get<double>(), printed_figure(report, "   GALLONS:", 1));
    // The labels keep their blanks and, for loans, the whole wording, since two lines of the page
    // start with LOANS and only the "*" one counts in the cost per mile.
    struct Row {
        const char* label;
        const char* field;
    } rows[] = {{"   FUEL ", "fuel"},
                {"   MAINTENANCE ", "maintenance"},
                {"   LOANS  * INCLUDED IN CPM", "loans"},
                {"   INSURANCE ", "insurance"},
                {"   ALL ", "all"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        // These are compared as equal, not as near, so the JSON must carry the figure as rounded
        // for the page and not the longer one behind it.
        EXPECT_DOUBLE_EQ(van[row.field]["cost"].get<double>(), printed_figure(report, row.label, 0));
        EXPECT_DOUBLE_EQ(van[row.field]["per_mile"].get<double>(), printed_figure(report, row.label, 1));
    }
    EXPECT_DOUBLE_EQ(van["loans_not_counted"].get<double>(), printed_figure(report, "   LOANS  # NOT INCLUDED IN CPM"));
    EXPECT_EQ(van["insurance_cards_found"], true);
    // The figures themselves, as the cost-per-mile computation gives them for these logs:
    // the policy counts for the 96 days of the period.
    EXPECT_EQ(van["miles"], 1100.0);
    EXPECT_EQ(van["fuel"]["cost"], 136.0);
    // January 5 to April 10 with both ends counted is 27 + 28 + 31 + 10 = 96 days. 1200 * 96 / 365
    // is 315.616..., which is 315.62 in cents, so half a cent is allowed.
    EXPECT_NEAR(van["insurance"]["cost"].get<double>(), 1200.0 * 96 / 365, 0.005);
    // Fuel, maintenance, the counted loan payment and insurance, added with the insurance figure
    // as reported. The payment marked "#" is not part of it.
    EXPECT_NEAR(van["all"]["cost"].get<double>(), 136.0 + 102.22 + 300 + van["insurance"]["cost"].get<double>(), 1e-6);
    ASSERT_EQ(van["codes"].size(), 8u);
    EXPECT_EQ(van["codes"][0]["code"], "G");
    EXPECT_EQ(van["codes"][0]["text"], "OIL");
    EXPECT_EQ(van["codes"][0]["cost"], 79.5);
    EXPECT_DOUBLE_EQ(van["codes"][0]["per_mile"].get<double>(), printed_figure(report, "   G = OIL", 1));
    // A period without miles has no cost per mile: null, as the page leaves it out.
    nlohmann::json idle = nlohmann::json::parse(
        run_tml({"report", "cost", "--json", "--from", "02-10-26", "--to", "03-10-26", "--home", h.home.path()}).out);
    // The miles are a true zero and stay a number; the figures that would be divided by them, or
    // by the gallons, are null.
    EXPECT_EQ(idle["vehicles"][0]["miles"], 0.0);
    EXPECT_EQ(idle["vehicles"][0]["fuel"]["per_mile"], nullptr);
    EXPECT_EQ(idle["vehicles"][0]["average_mpg"], nullptr);
}

TEST(JsonOutput, IdentReportGivesTheListedCardsFieldsAsTyped) {
    CardsHome h;
    nlohmann::json ident = nlohmann::json::parse(run_tml({"report", "ident", "--json", "--home", h.home.path()}).out);
    const nlohmann::json& van = ident["vehicles"][0];
    // The default range is the cards' purchase dates.
    EXPECT_EQ(van["from"], "2019-03-15");
    ASSERT_EQ(van["cards"].size(), 1u);
    const nlohmann::json& card = van["cards"][0];
    EXPECT_EQ(card["record"], 1);
    EXPECT_EQ(card["year"], 2019);
    EXPECT_EQ(card["make"], "FORD");
    EXPECT_EQ(card["plate"], "TW 4471");
    // A text never typed is an empty string, whereas a number never typed is null, as for the oil
    // capacity below.
    EXPECT_EQ(card["vin"], "");
    EXPECT_EQ(card["registration_expires"], "2026-06-30");
    EXPECT_EQ(card["purchase_date"], "2019-03-15");
    EXPECT_EQ(card["price"], 24500.0);
    // Typed as "000012": numbers lose their leading zeros, and a whole number stays one.
    EXPECT_EQ(card["purchase_odometer"], 12);
    EXPECT_EQ(card["oil_capacity"], nullptr);  // never typed
    // Every note line is given, blank ones as "", so a note's index is its line on the card.
    ASSERT_EQ(card["notes"].size(), 8u);
    EXPECT_EQ(card["notes"][0], "SPARE KEY AT THE DEPOT");
    EXPECT_EQ(card["notes"][1], "");
    // A card outside the range is not listed, as on the printed report.
    nlohmann::json later = nlohmann::json::parse(
        run_tml({"report", "ident", "--json", "--from", "01-01-20", "--home", h.home.path()}).out);
    // The card was bought on 03-15-19, before the range starts. The vehicle itself stays in the
    // document with an empty list.
    EXPECT_TRUE(later["vehicles"][0]["cards"].empty());
    const std::string printed = run_tml({"report", "ident", "--from", "01-01-20", "--home", h.home.path()}).out;
    EXPECT_NE(printed.find("NO "), std::string::npos) << printed;
}

TEST(JsonOutput, InsuranceReportGivesTheLivePoliciesWithTheirCoverageLines) {
    CardsHome h;
    nlohmann::json insurance =
        nlohmann::json::parse(run_tml({"report", "insurance", "--json", "--home", h.home.path()}).out);
    const nlohmann::json& van = insurance["vehicles"][0];
    // The deleted policy is neither listed nor in the default range.
    EXPECT_EQ(van["from"], "2026-01-01");
    ASSERT_EQ(van["cards"].size(), 1u);
    const nlohmann::json& card = van["cards"][0];
    EXPECT_EQ(card["record"], 1);
    EXPECT_EQ(card["company"], "ACME MUTUAL");
    EXPECT_EQ(card["policy"], "POL-445566");
    EXPECT_EQ(card["period_from"], "2026-01-01");
    EXPECT_EQ(card["period_to"], "2026-12-31");
    EXPECT_EQ(card["premium"], 1200.0);
    EXPECT_EQ(card["payments_a_year"], 12);
    // All coverage lines of the card are given, not just the one that was typed, so the index is
    // the line's place on the card.
    ASSERT_EQ(card["coverages"].size(), 10u);
    // The whole object is compared, so a key added to a coverage line fails here until it is
    // written in. "00500" comes out as 500 and "0412.50" as 412.5.
    EXPECT_EQ(card["coverages"][0],
              nlohmann::json(
                  {{"coverage", "COLLISION"}, {"limit", "ACTUAL CASH"}, {"deductible", 500}, {"premium", 412.5}}));
    EXPECT_EQ(card["coverages"][1]["deductible"], nullptr);
    // The printed report shows the same card and line.
    const std::string printed = run_tml({"report", "insurance", "--home", h.home.path()}).out;
    EXPECT_NE(printed.find(" COLLISION             ACTUAL CASH     500        412.50"), std::string::npos) << printed;
    EXPECT_NE(printed.find("PREMIUM  1200.00  PAYMENTS A YEAR 12"), std::string::npos) << printed;
    EXPECT_EQ(printed.find(" CARD 2"), std::string::npos) << printed;
}

TEST(JsonOutput, TiresReportGivesTheHistoryAndTheMilesOfEachSet) {
    CardsHome h;
    const std::string printed = run_tml({"report", "tires", "--home", h.home.path()}).out;
    nlohmann::json tires = nlohmann::json::parse(run_tml({"report", "tires", "--json", "--home", h.home.path()}).out);
    const nlohmann::json& van = tires["vehicles"][0];
    EXPECT_EQ(van["from"], "2026-01-02");
    ASSERT_EQ(van["records"].size(), 3u);
    EXPECT_EQ(van["records"][1]["record"], 2);
    EXPECT_EQ(van["records"][1]["date"], "2026-02-15");
    EXPECT_EQ(van["records"][1]["odometer"], 1650);
    EXPECT_EQ(van["records"][1]["action"], "ROTATE");
    EXPECT_EQ(van["records"][1]["tread"], 10);
    EXPECT_EQ(van["records"][1]["cost"], 20.0);
    EXPECT_EQ(van["records"][1]["paid_code"], nullptr);
    EXPECT_EQ(van["records"][1]["notes"], "");
    EXPECT_DOUBLE_EQ(van["cost"].get<double>(), printed_figure(printed, " TIRE COSTS:"));
    // The set fitted first ran to the second fitting; the second is on, to the highest
    // reading of the logs (the fuel log's 2,100).
    EXPECT_DOUBLE_EQ(van["current_odometer"].get<double>(), printed_figure(printed, " CURRENT ODOMETER:"));
    EXPECT_EQ(van["current_odometer"], 2100.0);
    // Three records but two sets, because the rotation starts none.
    ASSERT_EQ(van["sets"].size(), 2u);
    const nlohmann::json& first = van["sets"][0];
    EXPECT_EQ(first["record"], 1);
    EXPECT_EQ(first["wheel"], "ALL");
    EXPECT_EQ(first["installed_at"], 1000.0);
    EXPECT_EQ(first["ended_at"], 1900.0);
    // The number of the record that ended the set: the second INSTALL, not the rotation that came
    // between.
    EXPECT_EQ(first["ended_by"], 3);
    EXPECT_EQ(first["still_on"], false);
    // The size P195/75R14 alone reads as three figures, 195, 75 and 14. The readings at the start
    // and the end follow as figures 3 and 4, so the miles are figure 5.
    EXPECT_DOUBLE_EQ(first["miles"].get<double>(), printed_figure(printed, "    1 01-02-26 ALL   ROADGRIP", 5));
    const nlohmann::json& on = van["sets"][1];
    EXPECT_EQ(on["still_on"], true);
    EXPECT_EQ(on["ended_at"], nullptr);
    EXPECT_EQ(on["ended_by"], nullptr);
    // 2,100 less the 1,900 at which the set was fitted.
    EXPECT_EQ(on["miles"], 200.0);
    // A set still on has no end reading, so its miles come one figure earlier than on the line of
    // the first set.
    EXPECT_DOUBLE_EQ(on["miles"].get<double>(), printed_figure(printed, "    3 03-20-26 ALL   ROADGRIP", 4));
}

TEST(JsonOutput, LoanReportGivesTheScheduleThePaymentsMadeAndTheBalance) {
    CardsHome h;
    const std::string printed = run_tml({"report", "loan", "--home", h.home.path()}).out;
    nlohmann::json loan = nlohmann::json::parse(run_tml({"report", "loan", "--json", "--home", h.home.path()}).out);
    const nlohmann::json& van = loan["vehicles"][0];
    // The default range runs to the last payment's due date.
    EXPECT_EQ(van["from"], "2026-02-01");
    // Payment 1 is due in February 2026, so payment 12 falls in January 2027.
    EXPECT_EQ(van["to"], "2027-01-01");
    ASSERT_EQ(van["cards"].size(), 1u);
    const nlohmann::json& card = van["cards"][0];
    EXPECT_EQ(card["loan_or_lease"], "L");
    EXPECT_EQ(card["amount_financed"], 1200.0);
    EXPECT_EQ(card["term_months"], 12);
    EXPECT_EQ(card["monthly_payment"], nullptr);  // not typed: the worked-out one is paid
    // 1,200.00 over 12 months at no interest.
    EXPECT_EQ(card["payment"], 100.0);
    EXPECT_EQ(card["worked_out_payment"], 100.0);
    // With no payment typed there is nothing for the worked-out one to differ from.
    EXPECT_EQ(card["payment_differs"], false);
    EXPECT_DOUBLE_EQ(card["payment"].get<double>(), printed_figure(printed, " MONTHLY PAYMENT:"));
    ASSERT_EQ(card["schedule"].size(), 12u);
    // Numbers count from 1 while the index counts from 0. The first payment is all principal at a
    // rate of zero: 1200.00 - 100.00 leaves 1100.00.
    EXPECT_EQ(card["schedule"][0], nlohmann::json({{"number", 1}, {"due", "2026-02-01"}, {"payment", 100.0},
                                                    {"interest", 0.0}, {"principal", 100.0}, {"balance", 1100.0},
                                                    {"paid", true}}));
    EXPECT_EQ(card["schedule"][11]["balance"], 0.0);
    // The loan payments of the maintenance log from the first payment's month: "*" and "#".
    ASSERT_EQ(card["payments"].size(), 2u);
    // The record number is the one in the maintenance log, not a place in this list.
    EXPECT_EQ(card["payments"][0], nlohmann::json({{"record", 3}, {"date", "2026-02-01"}, {"amount", 300.0},
                                                    {"loan", "counted"}}));
    EXPECT_EQ(card["payments"][1]["loan"], "not_counted");
    EXPECT_EQ(card["schedule"][1]["paid"], true);
    // The marks do not follow the sum paid: 500.00 would cover five payments of 100.00, yet with
    // two payments made the third is still open.
    EXPECT_EQ(card["schedule"][2]["paid"], false);
    EXPECT_DOUBLE_EQ(card["paid"].get<double>(), printed_figure(printed, " PAYMENTS: 2   PAID:"));
    EXPECT_DOUBLE_EQ(card["balance"].get<double>(), printed_figure(printed, " PAYMENTS: 2   PAID:", 1));
    // 300.00 counted in the cost per mile and 200.00 not counted: both kinds pay off the loan.
    EXPECT_EQ(card["paid"], 500.0);
}

}  // namespace
