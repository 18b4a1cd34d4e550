// tml import: the round trip through the tml format, sample files of every tracker the
// tests build (litres and kilometres, day-first dates, a duplicate row, bad rows), the
// checks that refuse a whole file and leave the logs byte for byte as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "cli_support.h"
#include "core/numbers.h"
#include "files/file_syscalls.h"
#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"
#include "files/service_book_file.h"
#include "files/travel_log_file.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

// A vehicle as the vehicle manager adds it: an active slot with the code texts, a fuel log
// of its beginning record and a maintenance log of its placeholder.
void add_vehicle(const TempHome& home, int slot, const std::string& name, const std::string& beginning = "000500.0") {
    add_slot(slot, name);
    write_bytes(home.file(name + ".GAS"), beginning_record(beginning));
    write_bytes(home.file(name + ".MNT"), placeholder_record());
}

struct ImportHome {
    TempHome home;
    ImportHome() {
        write_vehicle("VAN-2");
        add_vehicle(home, 4, "VAN-2");
        write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
        write_maint_log(home.file("VAN-2.MNT"), small_maint_log());
        add_vehicle(home, 5, "TRUCK");
    }
    std::string file(const std::string& name, const std::string& text) const {
        write_bytes(home.file(name), text);
        return home.file(name);
    }
    CliRun import(const std::string& path, std::vector<std::string> more = {}) const {
        std::vector<std::string> arguments = {"import", path, "--home", home.path(), "--vehicle", "TRUCK"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return run_tml(arguments);
    }
};

// Every record of a log as the suite's own calls read it back.
template <typename Record>
std::vector<Record> log_records(const std::string& path, bool (*open)(RecordFile&, std::string_view),
                                long (*count)(const RecordFile&), Record (*read)(RecordFile&, long)) {
    RecordFile log;
    EXPECT_TRUE(open(log, "C:" + path.substr(path.rfind('/') + 1)));
    std::vector<Record> records;
    for (long k = 1; k <= count(log); ++k) records.push_back(read(log, k));
    close_file(log);
    return records;
}
std::vector<FuelRecord> fuel_records(const std::string& path) {
    return log_records(path, open_fuel_log, fuel_record_count, read_fuel_record);
}
std::vector<MaintRecord> maint_records(const std::string& path) {
    return log_records(path, open_maint_log, maint_record_count, read_maint_record);
}

void expect_same_fuel(const FuelRecord& a, const FuelRecord& b, size_t k) {
    SCOPED_TRACE("fuel record " + std::to_string(k + 1));
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.odometer, b.odometer);
    EXPECT_EQ(a.gallons, b.gallons);
    EXPECT_EQ(a.fill, b.fill);
    EXPECT_EQ(a.mpg, b.mpg);
    EXPECT_EQ(a.cost, b.cost);
    EXPECT_EQ(a.paid, b.paid);
    EXPECT_EQ(a.comments, b.comments);
}

void expect_same_maint(const MaintRecord& a, const MaintRecord& b, size_t k) {
    SCOPED_TRACE("maintenance record " + std::to_string(k + 1));
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.hidden, b.hidden);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.odometer, b.odometer);
    EXPECT_EQ(a.description, b.description);
    EXPECT_EQ(a.cost, b.cost);
    EXPECT_EQ(a.tax, b.tax);
    EXPECT_EQ(a.total, b.total);
    EXPECT_EQ(a.codes, b.codes);
}

TEST(ImportCommand, RoundTripThroughTheTmlFormatRebuildsBothLogs) {
    ImportHome h;
    for (const std::string kind : {"fuel", "maint"}) {
        SCOPED_TRACE(kind);
        CliRun first = run_tml({"export", kind, "--home", h.home.path(), "--vehicle", "VAN-2"});
        ASSERT_EQ(first.status, 0) << first.err;
        std::string csv = h.file(kind + ".csv", first.out);
        CliRun imported = h.import(csv);
        ASSERT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(imported.err, "");
        CliRun second = run_tml({"export", kind, "--home", h.home.path(), "--vehicle", "TRUCK"});
        ASSERT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(second.out, first.out);
    }
    std::vector<FuelRecord> old_fuel = fuel_records(h.home.file("VAN-2.GAS"));
    std::vector<FuelRecord> new_fuel = fuel_records(h.home.file("TRUCK.GAS"));
    ASSERT_EQ(new_fuel.size(), old_fuel.size());
    for (size_t k = 0; k < old_fuel.size(); ++k) expect_same_fuel(new_fuel[k], old_fuel[k], k);
    std::vector<MaintRecord> old_maint = maint_records(h.home.file("VAN-2.MNT"));
    std::vector<MaintRecord> new_maint = maint_records(h.home.file("TRUCK.MNT"));
    ASSERT_EQ(new_maint.size(), old_maint.size());
    for (size_t k = 0; k < old_maint.size(); ++k) expect_same_maint(new_maint[k], old_maint[k], k);
    // Nothing beyond the fields differs either: the unused bytes are zero in both.
    EXPECT_EQ(read_bytes(h.home.file("TRUCK.GAS")), read_bytes(h.home.file("VAN-2.GAS")));
    EXPECT_EQ(read_bytes(h.home.file("TRUCK.MNT")), read_bytes(h.home.file("VAN-2.MNT")));
}

TEST(ImportCommand, ImportingAFileTwiceAddsNothing) {
    ImportHome h;
    std::string csv = h.file("fuel.csv", run_tml({"export", "fuel", "--home", h.home.path()}).out);
    ASSERT_EQ(h.import(csv).status, 0);
    std::string after_first = read_bytes(h.home.file("TRUCK.GAS"));
    CliRun again = h.import(csv);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("added 0 fill-ups and 0 maintenance records; skipped 6 already in the log (lines 2-7)"),
              std::string::npos)
        << again.out;
    EXPECT_EQ(read_bytes(h.home.file("TRUCK.GAS")), after_first);
}

std::string fuel_text(const FuelRecord& r) {
    return r.date + "|" + r.odometer + "|" + r.gallons + "|" + r.fill + "|" + r.mpg + "|" + r.cost + "|" + r.paid +
           "|" + r.comments;
}

// The fill-ups of TRUCK after the beginning record, as "date|odometer|gallons|fill|mpg|cost|paid|comments".
std::vector<std::string> truck_fills(const ImportHome& h) {
    std::vector<std::string> rows;
    std::vector<FuelRecord> records = fuel_records(h.home.file("TRUCK.GAS"));
    for (size_t k = 1; k < records.size(); ++k) {
        EXPECT_EQ(records[k].number, static_cast<int>(k + 1));
        rows.push_back(fuel_text(records[k]));
    }
    return rows;
}

std::string zeros(size_t n) { return std::string(n, '\0'); }

// The three fill-ups every fuel sample holds, as the fuel log stores them: 10000.0 miles
// and 10.0 gallons full (MPG from the beginning odometer 500.0), 10100.0 and 5.0 partial,
// 10300.0 and 10.0 full (MPG over both stretches: 300 / 15).
std::vector<std::string> sample_fills(const std::string& cost1, char paid1, const std::string& comments1) {
    return {
        "01-10-23|010000.0 |010.0   |Y| 950    |" + cost1 + "|" + std::string(1, paid1) + "|" + fixed(comments1, 18),
        "01-20-23|010100.0 |005.0   |N|" + zeros(8) + "|022.50  | |" + fixed("", 18),
        "02-01-23|010300.0 |010.0   |Y| 20     |045.00  | |" + fixed("", 18),
    };
}

TEST(ImportCommand, SampleFilesOfEveryTrackerGiveTheExpectedFillUps) {
    const struct {
        const char* title;
        std::string text;
        std::vector<std::string> options;
        std::string cost1;
        char paid1;
        std::string comments1;
    } cases[] = {
        {"LubeLogger in litres and kilometres, a tag naming paid code A",
         "Date,Odometer,Litres,Cost,IsFillToFull,MissedFuelUp,Notes,Tags\r\n"
         "2023-01-10,16093.44,37.85411784,45.00,True,False,first,CASH\r\n"
         "2023-01-20,16254.3744,18.92705892,22.50,False,False,,\r\n"
         "2023-02-01,16576.2432,37.85411784,45.00,True,False,,\r\n",
         {},
         "045.00  ",
         'A',
         "first"},
        {"LubeLogger's own export in miles, US dates",
         "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags\n"
         "01/10/2023,10000,10,45.00,0,True,False,\"first, with a comma\",visa\n"
         "01/20/2023,10100,5,22.50,0,False,False,,\n"
         "02/01/2023,10300,10,45.00,20,True,False,,\n",
         {},
         "045.00  ",
         'B',
         "first, with a comm"},
        {"LubeLogger's other names: Odo, Gallons, Total Cost",
         "date,odo,gallons,total cost,isfilltofull,notes,tags\n"
         "2023-01-10,10000,10,45.00,true,first,Cash\n"
         "2023-01-20,10100,5,22.50,false,,\n"
         "2023-02-01,10300,10,45.00,true,,\n",
         {},
         "045.00  ",
         'A',
         "first"},
        {"LubeLogger's FuelConsumed in litres and kilometres, said by --units",
         "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags\n"
         "2023-01-10,16093.44,37.85411784,45.00,0,True,False,,\n"
         "2023-01-20,16254.3744,18.92705892,22.50,0,False,False,,\n"
         "2023-02-01,16576.2432,37.85411784,45.00,0,True,False,,\n",
         {"--units", "metric"},
         "045.00  ",
         ' ',
         ""},
        {"Fuelly in km and litres, day-first dates, price per litre",
         "car_name, model, l/100km, odometer, km, litres, price, city_percentage, fuelup_date, date_added, tags, "
         "notes, missed_fuelup, partial_fuelup, latitude, longitude, brand\n"
         "Van,Transit,0,16093.44,0,37.85411784,1.20,50,10/01/2023,10/01/2023,,full one,0,0,0,0,Shell\n"
         "Van,Transit,0,16254.3744,160.9,18.92705892,1.1887610,50,20/01/2023,20/01/2023,,,0,1,0,0,Shell\n"
         "Van,Transit,0,16576.2432,321.9,37.85411784,1.1887610,50,01/02/2023,01/02/2023,,,0,0,0,0,Shell\n",
         {"--date-order", "dmy"},
         "045.42  ",
         ' ',
         "full one"},
        {"aCar with its units on every row",
         "\"Vehicle\",\"Date\",\"Time\",\"Odometer Reading\",\"Distance Unit\",\"Volume\",\"Volume Unit\","
         "\"Price per Unit\",\"Total Cost\",\"Payment\",\"Partial Fill-Up?\",\"Previously Missed Fill-Ups?\",\"Notes\"\n"
         "\"Van\",\"01/10/2023\",\"08:00\",\"10000\",\"mi\",\"10\",\"gal (US)\",\"4.5\",\"45.00\",\"Cash\",\"No\",\"No\",\"\"\n"
         "\"Van\",\"01/20/2023\",\"08:00\",\"16254.3744\",\"km\",\"18.92705892\",\"L\",\"1.19\",\"22.50\",\"\",\"Yes\",\"No\",\"\"\n"
         "\"Van\",\"02/01/2023\",\"08:00\",\"10300\",\"mi\",\"10\",\"gal (US)\",\"4.5\",\"45.00\",\"\",\"No\",\"No\",\"\"\n",
         {},
         "045.00  ",
         'A',
         ""},
        {"Drivvo's refuelling section in km and litres, ISO dates with a time",
         "##Refuelling\n"
         "\"Odometer (km)\",\"Date\",\"Fuel\",\"Price / L\",\"Total cost\",\"Volume\",\"Filled tank completely\"\n"
         "\"16093.44\",\"2023-01-10 08:00:00\",\"Gasoline\",\"1.19\",\"45,00\",\"37,85411784\",\"Yes\"\n"
         "\"16254.3744\",\"2023-01-20 08:00:00\",\"Gasoline\",\"1.19\",\"22,50\",\"18,92705892\",\"No\"\n"
         "\"16576.2432\",\"2023-02-01 08:00:00\",\"Gasoline\",\"1.19\",\"45,00\",\"37,85411784\",\"Yes\"\n"
         "##Income\n"
         "\"Date\",\"Value\"\n"
         "\"2023-01-15\",\"100\"\n",
         {},
         "045.00  ",
         ' ',
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ImportHome h;
        CliRun run = h.import(h.file("sample.csv", c.text), c.options);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("TRUCK: added 3 fill-ups and 0 maintenance records"), std::string::npos) << run.out;
        EXPECT_EQ(truck_fills(h), sample_fills(c.cost1, c.paid1, c.comments1));
    }
}

// Over three partials the gallons summed newest first give 31.9999, oldest first 32: an
// import stores what the fuel log stores when the same fill-ups are typed.
TEST(ImportCommand, AFullFillAfterThreePartialsTakesTheFuelLogsMpg) {
    ImportHome h;
    std::string path = h.file("three.csv",
                              "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags\n"
                              "01/01/1986,600,14.1,14.10,0,False,False,,\n"
                              "01/02/1986,700,4.3,4.30,0,False,False,,\n"
                              "01/03/1986,800,14.2,14.20,0,False,False,,\n"
                              "01/04/1986,1741.6,6.2,10.00,0,True,False,,\n");
    // Dates of 1-12 only read two ways: the order is said.
    CliRun run = h.import(path, {"--date-order", "mdy"});
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<std::string> rows = truck_fills(h);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].substr(0, 38), "01-04-86|001741.6 |006.2   |Y| 31.9999") << rows[3];
}

// The order of a file's dates comes from the file: a day above 12 in the first or second
// place, or a four-digit year first, decides it for every row; a file that cannot decide,
// or mixes two orders, is refused with one line that says which --date-order to give.
TEST(ImportCommand, TheFilesDatesDecideTheirOrder) {
    const std::string header = "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags\n";
    auto rows = [&](const char* d1, const char* d2, const char* d3) {
        return header + d1 + ",10000,10,45.00,0,True,False,,\n" + d2 + ",10100,5,22.50,0,False,False,,\n" + d3 +
               ",10300,10,45.00,0,True,False,,\n";
    };
    const struct {
        const char* title;
        std::string text;
        std::vector<std::string> options;
        std::vector<std::string> dates;  // as stored; empty: refused
        std::string refusal;             // the one line on standard error
    } cases[] = {
        {"a day above 12 on the last row: every row day first", rows("03/01/2023", "05/01/2023", "13/01/2023"), {},
         {"01-03-23", "01-05-23", "01-13-23"}, ""},
        {"a day above 12 in the second place: month first", rows("01/03/2023", "01/05/2023", "01/13/2023"), {},
         {"01-03-23", "01-05-23", "01-13-23"}, ""},
        {"a four-digit year first with slashes", rows("2023/01/03", "2023/01/05", "2023/02/01"), {},
         {"01-03-23", "01-05-23", "02-01-23"}, ""},
        {"ISO dates and days that read the same either way", rows("2023-01-03", "2023-01-05", "02.02.2023"), {},
         {"01-03-23", "01-05-23", "02-02-23"}, ""},
        {"undecidable: told by --date-order", rows("03/01/2023", "05/01/2023", "07/01/2023"), {"--date-order", "dmy"},
         {"01-03-23", "01-05-23", "01-07-23"}, ""},
        {"undecidable", rows("03/01/2023", "05/01/2023", "07/01/2023"), {}, {},
         "line 2: the date \"03/01/2023\" reads as two different days and no date of the file tells "
         "which: import again with --date-order mdy (month first) or --date-order dmy (day first)"},
        {"two orders in one file", rows("13/01/2023", "01/20/2023", "01/21/2023"), {}, {},
         "line 3: the dates are in two orders: \"13/01/2023\" (line 2) is day first, \"01/20/2023\" "
         "(line 3) month first; mend the file's dates, then import it again (--date-order mdy, dmy or ymd says "
         "which order to read)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ImportHome h;
        std::string before = read_bytes(h.home.file("TRUCK.GAS"));
        CliRun run = h.import(h.file("dates.csv", c.text), c.options);
        if (c.dates.empty()) {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, h.home.file("dates.csv") + " " + c.refusal + "\n");
            EXPECT_EQ(read_bytes(h.home.file("TRUCK.GAS")), before);
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<FuelRecord> records = fuel_records(h.home.file("TRUCK.GAS"));
        ASSERT_EQ(records.size(), 4u);
        for (size_t k = 0; k < 3; ++k) EXPECT_EQ(records[k + 1].date, c.dates[k]) << k;
    }
}

// A fill-up dated before the one of the reading below it is kept where its odometer puts
// it, as the fuel log keeps readings in odometer order, and named in a warning.
TEST(ImportCommand, ADateOutOfOrderAmongRisingReadingsIsKeptWithAWarning) {
    ImportHome h;
    std::string text =
        "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags\n"
        "2023-01-10,10000,10,45.00,0,True,False,,\n"
        "2023-01-20,10100,5,22.50,0,False,False,,\n";
    ASSERT_EQ(h.import(h.file("one.csv", text)).status, 0);
    CliRun run = h.import(h.file("two.csv", "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,"
                                            "Notes,Tags\n2023-01-15,10300,10,45.00,0,True,False,,\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, h.home.file("two.csv") +
                           " line 2: dated 01-15-23, before 01-20-23 of a lower reading: kept in odometer order, as "
                           "the fuel log keeps it\n");
    std::vector<FuelRecord> records = fuel_records(h.home.file("TRUCK.GAS"));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[3].date, "01-15-23");
    EXPECT_EQ(records[3].mpg, fixed(" 20", 8));
}

TEST(ImportCommand, ServiceFilesGiveMaintenanceRecords) {
    const struct {
        const char* title;
        std::string text;
        std::vector<std::string> options;
    } cases[] = {
        {"LubeLogger services",
         "Date,Description,Cost,Notes,Odometer,Tags\n"
         "2023-03-01,Oil change,45.5,,10500,OIL\n"
         "2023-03-01,Oil filter,12,,10500,\n",
         {}},
        {"Fuelly services",
         "car_name, model, odometer, price, service_date, date_added, tags, service_type, sub_service_types, notes, "
         "latitude, longitude\n"
         "Van,Transit,10500,45.50,03/01/2023,03/01/2023,oil,Oil change,,,0,0\n"
         "Van,Transit,10500,12.00,03/01/2023,03/01/2023,,Oil filter,,,0,0\n",
         // 03/01 reads as two days, and no other date of the file tells which.
         {"--date-order", "mdy"}},
        {"Drivvo's service section in km",
         "##Service\n"
         "\"Odometer (km)\",\"Date\",\"Total cost\",\"Type\",\"Notes\"\n"
         "\"16898.112\",\"2023-03-01\",\"45,50\",\"Oil change\",\"\"\n"
         "\"16898.112\",\"2023-03-01\",\"12,00\",\"Oil filter\",\"\"\n",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ImportHome h;
        CliRun run = h.import(h.file("services.csv", c.text), c.options);
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<MaintRecord> records = maint_records(h.home.file("TRUCK.MNT"));
        ASSERT_EQ(records.size(), 2u);
        // The first replaces the placeholder; the same day and reading with another
        // description is another record.
        EXPECT_EQ(records[0].status, ' ');
        EXPECT_EQ(records[0].number, 1);
        EXPECT_EQ(records[0].date, "03-01-23");
        EXPECT_EQ(records[0].odometer, "010500 ");
        EXPECT_EQ(records[0].description, fixed("Oil change", 24));
        EXPECT_EQ(records[0].cost, "00045.50 ");
        EXPECT_EQ(records[0].tax, "000.00 ");
        EXPECT_EQ(records[0].total, fixed(" 45.5", 9));
        EXPECT_EQ(records[0].codes[0], ' ');
        EXPECT_EQ(records[0].codes[2], ' ');
        EXPECT_EQ(records[1].number, 2);
        EXPECT_EQ(records[1].description, fixed("Oil filter", 24));
        EXPECT_EQ(records[1].total, fixed(" 12", 9));
    }
    ImportHome h;
    h.import(h.file("services.csv", cases[0].text));
    // A tag that names a maintenance-code text becomes that code.
    EXPECT_EQ(maint_records(h.home.file("TRUCK.MNT"))[0].codes, " G ");
}

TEST(ImportCommand, ADuplicateRowIsSkippedAndAMissedFillUpIsImportedWithAWarning) {
    ImportHome h;
    std::string text =
        "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags\n"
        "2023-01-10,10000,10,45.00,0,True,False,,\n"
        "2023-01-20,10100,5,22.50,0,False,False,,\n"
        "2023-01-10,10000,10,45.00,0,True,False,,\n"
        "2023-02-01,10300,10,45.00,0,True,True,,\n";
    CliRun run = h.import(h.file("dup.csv", text));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("added 3 fill-ups and 0 maintenance records; skipped 1 already in the log (lines 4)"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("dup.csv line 5: follows a missed fill-up"), std::string::npos) << run.err;
    EXPECT_EQ(truck_fills(h).size(), 3u);
}

TEST(ImportCommand, OneBadRowRefusesTheWholeFileListingEveryBadLine) {
    ImportHome h;
    std::string before_gas = read_bytes(h.home.file("TRUCK.GAS"));
    std::string before_mnt = read_bytes(h.home.file("TRUCK.MNT"));
    std::string text =
        "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags\n"
        "2023-01-10,10000,10,45.00,0,True,False,,\n"          // good
        "2023-13-10,10100,5,22.50,0,False,False,,\n"          // month 13
        "2023-01-25,9990,5,22.50,0,False,False,,\n"           // below the reading before it
        "2023-01-26,10200,0.01,22.50,0,True,False,,\n"        // no gallons
        "2023-01-27,10300,10,1000.00,0,True,False,,\n"        // beyond the cost field
        "1979-12-31,100,10,1.00,0,True,False,,\n"             // before 1980
        "2023-01-28,10400,10,4.00,0,maybe,False,,\n";         // not yes or no
    CliRun run = h.import(h.file("bad.csv", text));
    EXPECT_EQ(run.status, 1);
    for (const char* line : {"bad.csv line 3: date", "bad.csv line 4: odometer 9990 is not above line 2's reading 10000",
                             "bad.csv line 5: fuel 0 gal", "bad.csv line 6: cost 1000.00", "bad.csv line 7: date",
                             "bad.csv line 8: \"maybe\"", "6 bad lines; nothing was written"})
        EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
    EXPECT_EQ(run.err.find("line 2:"), std::string::npos) << run.err;
    EXPECT_EQ(read_bytes(h.home.file("TRUCK.GAS")), before_gas);
    EXPECT_EQ(read_bytes(h.home.file("TRUCK.MNT")), before_mnt);
}

// Hostile cells, each in a file of its own: the row is refused with its line and field,
// the file with it, and nothing is written. A number is digits, one point and what the
// tracker writes around it by name; a tml-format row is held to the checks of every record.
TEST(ImportCommand, HostileCellsRefuseTheFileNamingTheLineAndField) {
    const std::string lube_fuel = "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags\n";
    const std::string lube_service = "Date,Odometer,Description,Cost,Notes,Tags\n";
    // Rows added to a log (a file that is not the whole book from its record 1, which
    // restores an empty book as it stands, said line by line).
    const std::string tml_fuel = "record,status,date,odometer,gallons,fill,mpg,cost,paid,comments\n"
                                 "7, ,2023-01-05,009000.0,010.0,Y,\u2400,020.00, ,\n";
    const std::string tml_maint = "record,status,hidden,date,odometer,description,cost,tax,total,codes\n";
    struct Case {
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        {lube_fuel + "2023-01-10,10000,10,1O.50,0,True,False,,\n", "line 2: cost \"1O.50\" is not a number"},
        {lube_fuel + "2023-01-10,1e308,10,10.50,0,True,False,,\n", "line 2: odometer \"1e308\" is not a number"},
        {lube_fuel + "2023-01-10,20" + std::string(1, '\0') + "00,10,10.50,0,True,False,,\n",
         "line 2: odometer \"20"},
        {lube_fuel + "2023-01-10,10000,10,0x10,0,True,False,,\n", "line 2: cost \"0x10\" is not a number"},
        {lube_fuel + "2023-01-10,10000,10,1e1,0,True,False,,\n", "line 2: cost \"1e1\" is not a number"},
        {lube_fuel + "2023-01-10,10000,10,\"1,2,3\",0,True,False,,\n", "line 2: cost \"1,2,3\" is not a number"},
        {lube_service + "2023-01-10,10000,Oil,4O.00,,\n", "line 2: cost \"4O.00\" is not a number"},
        {lube_fuel + "2023-01-10,10000,10,10.50,0,True,False,,\n2023-01-12,Odometer,1,1,0,True,False,,\n",
         "line 3: odometer \"Odometer\" is not a number"},
        {"Date,Odometer,Odometer,FuelConsumed,Cost\n2023-01-10,1,10000,10,10.50\n",
         "line 1: column Odometer appears twice"},
        {tml_fuel + "8, ,2023-01-10,01#301,010.0,Y,\u2400,020.00, ,\n",
         "line 3: odometer \"01#301\" does not read as a number"},
        {tml_fuel + "8, ,2-03,010000.0,010.0,Y,\u2400,020.00, ,\n", "line 3: date \"2-03\" does not read as a date"},
        {tml_fuel + "8, ,2022-02-,010000.0,010.0,Y,\u2400,020.00, ,\n",
         "line 3: date \"2022-02-\" does not read as a date"},
        {tml_fuel + "8, ,2023-01-10,010000.0,010.0,Y,\u2400,00N10.00, ,\n",
         "line 3: cost \"00N10.00\" does not read as a number"},
        {tml_fuel + "8, ,2023-01-10,010000.0,010.0,Q,\u2400,020.00, ,\n",
         "line 3: fill flag \"Q\" is neither Y nor N"},
        {tml_maint + "4, , ,2023-01-10,010000,Oil,00040.00,002.00,00045.00,   \n",
         "line 2: total 00045.00 is not cost + tax (42)"},
        {tml_maint + "4, , ,2023-01-10,010000,Oil,00040.00,002.00, 42,Z  \n",
         "line 2: paid code \"Z\" is neither A-F nor blank"},
    };
    for (const Case& c : cases) {
        ImportHome h;
        std::string before_gas = read_bytes(h.home.file("TRUCK.GAS"));
        std::string before_mnt = read_bytes(h.home.file("TRUCK.MNT"));
        CliRun run = h.import(h.file("bad.csv", c.text));
        EXPECT_EQ(run.status, 1) << c.says;
        EXPECT_NE(run.err.find("bad.csv " + c.says), std::string::npos) << c.says << "\n" << run.err;
        EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << c.says << "\n" << run.err;
        EXPECT_EQ(read_bytes(h.home.file("TRUCK.GAS")), before_gas) << c.says;
        EXPECT_EQ(read_bytes(h.home.file("TRUCK.MNT")), before_mnt) << c.says;
    }
}

// What is no file to import is refused before a byte is read (a FIFO would wait for a
// writer for ever, /dev/zero never ends), and a file of very many bad rows says the
// first twenty and how many more.
TEST(ImportCommand, OnlyARegularFileIsReadAndBadLinesAreCappedAtTwenty) {
    ImportHome h;
    ASSERT_EQ(::mkfifo(h.home.file("fifo.csv").c_str(), 0600), 0);
    std::filesystem::create_directory(h.home.file("dir.csv"));
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {h.home.file("fifo.csv"), h.home.file("fifo.csv") + ": Bad file number: it is a FIFO"},
        {h.home.file("dir.csv"), h.home.file("dir.csv") + ": Bad file number: it is a directory"},
        {"/dev/zero", "/dev/zero: Bad file number: it is a device"},
    };
    for (const auto& c : cases) {
        CliRun run = h.import(c.path);
        EXPECT_EQ(run.status, 1) << c.path;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    std::string text = "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags\n";
    for (int i = 0; i < 1000; ++i) text += "2023-01-10,x" + std::to_string(i) + ",10,10.50,0,True,False,,\n";
    CliRun run = h.import(h.file("many.csv", text));
    EXPECT_EQ(run.status, 1);
    size_t lines = 0;
    for (char c : run.err) lines += c == '\n';
    EXPECT_EQ(lines, 22u) << run.err;
    EXPECT_NE(run.err.find("many.csv: 980 more not shown\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("1000 bad lines; nothing was written"), std::string::npos) << run.err;
}

// Comments and descriptions a spreadsheet would take for formulas are exported behind a
// "'" in both formats, and the tml format's import takes it off again: the logs come back
// byte for byte.
TEST(ImportCommand, FormulaCellsAreGuardedOnExportAndComeBackExact) {
    TempHome home;
    std::vector<Fill> fills = small_fuel_log();
    const char* comments[] = {"=HYPERLINK(\"x\")", "+1+cmd|'/C", "-2+3", "@SUM(A1)", "'=ALREADY"};
    for (size_t i = 0; i < 5; ++i) fills[i].comments = comments[i];
    std::vector<Entry> entries = small_maint_log();
    entries[0].description = "=1+1";
    write_vehicle("VAN-2");
    add_slot(4, "VAN-2");
    write_fuel_log(home.file("VAN-2.GAS"), fills);
    write_maint_log(home.file("VAN-2.MNT"), entries);
    add_slot(5, "TRUCK");
    write_bytes(home.file("TRUCK.GAS"), beginning_record("000500.0"));
    write_bytes(home.file("TRUCK.MNT"), placeholder_record());
    for (const char* format : {"tml", "lubelogger"}) {
        CliRun fuel = run_tml({"export", "fuel", "--home", home.path(), "--vehicle", "VAN-2", "--format", format});
        ASSERT_EQ(fuel.status, 0) << fuel.err;
        for (const char* cell : {",\"'=HYPERLINK(\"\"x\"\")\"", ",'+1+cmd|'/C", ",'-2+3", ",'@SUM(A1)", ",''=ALREADY"})
            EXPECT_NE(fuel.out.find(cell), std::string::npos) << format << " " << cell << "\n" << fuel.out;
        CliRun maint = run_tml({"export", "maint", "--home", home.path(), "--vehicle", "VAN-2", "--format", format});
        EXPECT_NE(maint.out.find(",'=1+1"), std::string::npos) << format << "\n" << maint.out;
    }
    for (const std::string kind : {"fuel", "maint"}) {
        CliRun out = run_tml({"export", kind, "--home", home.path(), "--vehicle", "VAN-2"});
        write_bytes(home.file(kind + ".csv"), out.out);
        CliRun in = run_tml({"import", home.file(kind + ".csv"), "--home", home.path(), "--vehicle", "TRUCK"});
        ASSERT_EQ(in.status, 0) << in.err;
    }
    EXPECT_EQ(read_bytes(home.file("TRUCK.GAS")), read_bytes(home.file("VAN-2.GAS")));
    EXPECT_EQ(read_bytes(home.file("TRUCK.MNT")), read_bytes(home.file("VAN-2.MNT")));
}

// A file whose numbers use a decimal comma ("40,5") reads every number so, also the one
// that alone could be a thousands separator ("1,859" a price per litre of 1.859).
TEST(ImportCommand, AFileOfDecimalCommasReadsEveryNumberSo) {
    ImportHome h;
    std::string text =
        "\"Date\",\"Odometer Reading\",\"Distance Unit\",\"Volume\",\"Volume Unit\",\"Price per Unit\",\"Total Cost\"\n"
        "\"01/10/2023\",\"10000\",\"mi\",\"40,5\",\"gal (US)\",\"1,859\",\"\"\n";
    CliRun run = h.import(h.file("comma.csv", text), {"--format", "acar", "--units", "us", "--date-order", "mdy"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<FuelRecord> records = fuel_records(h.home.file("TRUCK.GAS"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].gallons, "040.5   ");
    EXPECT_EQ(records[1].cost, "075.29  ");
}

// What trackers really write around a number is taken off by name, and the same cell
// without it reads the same.
TEST(ImportCommand, CurrenciesSeparatorsAndDecimalCommasAreRead) {
    ImportHome h;
    std::string text =
        "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags\n"
        "2023-01-10,\"10,000\",10,$79.78,0,True,False,,\n"
        "2023-01-20,\"10,421\",\"12,5\",\u20ac58.19,0,True,False,,\n"
        "2023-01-30,\"10,800.5\",9.5,58.19 EUR,0,True,False,,\n";
    CliRun run = h.import(h.file("good.csv", text), {"--units", "us"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<FuelRecord> records = fuel_records(h.home.file("TRUCK.GAS"));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].odometer, "010000.0 ");
    EXPECT_EQ(records[1].cost, "079.78  ");
    EXPECT_EQ(records[2].odometer, "010421.0 ");
    EXPECT_EQ(records[2].gallons, "012.5   ");
    EXPECT_EQ(records[2].cost, "058.19  ");
    EXPECT_EQ(records[3].odometer, "010800.5 ");
    EXPECT_EQ(records[3].cost, "058.19  ");
}

TEST(ImportCommand, AReadingBelowTheLogsLastIsRefused) {
    ImportHome h;
    // VAN-2's last reading is 2150.0 on 01-04-00.
    std::string text =
        "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags\n"
        "2000-02-01,2100,10,15.00,0,True,False,,\n";
    std::string before = read_bytes(h.home.file("VAN-2.GAS"));
    CliRun run = run_tml({"import", h.file("low.csv", text), "--home", h.home.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("low.csv line 2: odometer 2100 is not above the log's last reading 2150"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(read_bytes(h.home.file("VAN-2.GAS")), before);
}

TEST(ImportCommand, TheLogsRecordLimitIsKept) {
    ImportHome h;
    std::vector<Fill> fills;
    for (int k = 2; k <= 32766; ++k)
        fills.push_back({"01-01-99", std::to_string(100000 + k) + ".0", "010.0", 'N', "", "010.00", 'A', ""});
    write_fuel_log(h.home.file("TRUCK.GAS"), fills);
    std::string before = read_bytes(h.home.file("TRUCK.GAS"));
    std::string text =
        "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags\n"
        "2023-01-10,200000,10,45.00,0,True,False,,\n"
        "2023-01-11,200100,10,45.00,0,True,False,,\n";
    CliRun run = h.import(h.file("more.csv", text));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("more.csv line 3: the fuel log would pass its 32,767 records"), std::string::npos)
        << run.err;
    EXPECT_EQ(read_bytes(h.home.file("TRUCK.GAS")), before);
}

TEST(ImportCommand, DryRunPrintsWhatWouldBeAddedAndWritesNothing) {
    ImportHome h;
    std::string text =
        "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags\n"
        "2023-01-10,10000,10,45.00,0,True,False,,\n"
        "2023-01-20,10100,5,22.50,0,False,False,,\n";
    std::string before = read_bytes(h.home.file("TRUCK.GAS"));
    CliRun run = h.import(h.file("dry.csv", text), {"--dry-run"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "line 2: TRUCK.GAS record 2, 01-10-23, 10000 mi, 10 gal full, $45.00\n"
              "line 3: TRUCK.GAS record 3, 01-20-23, 10100 mi, 5 gal partial, $22.50\n"
              "TRUCK: would add 2 fill-ups and 0 maintenance records\n");
    EXPECT_EQ(read_bytes(h.home.file("TRUCK.GAS")), before);
}

// Both logs in one file: the write is one change. A disk that fails at any one of the
// import's writes or flushes leaves both logs as they were (or, once the change stood,
// both as after), and the next import completes it.
int calls_left = 0;
ssize_t failing_pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    if (--calls_left == 0) {
        errno = EIO;
        return -1;
    }
    return real_file_syscalls().pwrite(fd, buffer, count, offset);
}
int failing_fdatasync(int fd) {
    if (--calls_left == 0) {
        errno = EIO;
        return -1;
    }
    return real_file_syscalls().fdatasync(fd);
}

TEST(ImportCommand, AFailingWriteLeavesBothLogsAsTheyWere) {
    const std::string text =
        "##Refuelling\n"
        "\"Odometer (mi)\",\"Date\",\"Total cost\",\"Volume\",\"Price / gal\",\"Filled tank completely\"\n"
        "\"10000\",\"2023-01-10\",\"45.00\",\"10\",\"4.5\",\"Yes\"\n"
        "\"10100\",\"2023-01-20\",\"22.50\",\"5\",\"4.5\",\"No\"\n"
        "##Service\n"
        "\"Odometer (mi)\",\"Date\",\"Total cost\",\"Type\"\n"
        "\"10050\",\"2023-01-15\",\"45.50\",\"Oil change\"\n"
        "\"10050\",\"2023-01-15\",\"12.00\",\"Oil filter\"\n";
    std::string after_gas, after_mnt;
    {
        ImportHome h;
        CliRun run = h.import(h.file("both.csv", text));
        ASSERT_EQ(run.status, 0) << run.err;
        after_gas = read_bytes(h.home.file("TRUCK.GAS"));
        after_mnt = read_bytes(h.home.file("TRUCK.MNT"));
        ASSERT_EQ(after_gas.size(), 3u * 128);
        ASSERT_EQ(after_mnt.size(), 2u * 128);
    }
    bool completed = false;
    for (int k = 1; k < 200 && !completed; ++k) {
        SCOPED_TRACE("failing call " + std::to_string(k));
        ImportHome h;
        std::string path = h.file("both.csv", text);
        std::string before_gas = read_bytes(h.home.file("TRUCK.GAS"));
        std::string before_mnt = read_bytes(h.home.file("TRUCK.MNT"));
        CliRun run;
        {
            FileSyscalls failing = real_file_syscalls();
            failing.pwrite = failing_pwrite;
            failing.fdatasync = failing_fdatasync;
            calls_left = k;
            ScopedFileSyscalls scoped(failing);
            run = h.import(path);
        }
        std::string gas = read_bytes(h.home.file("TRUCK.GAS")), mnt = read_bytes(h.home.file("TRUCK.MNT"));
        if (run.status == 0) {
            completed = true;
            EXPECT_EQ(gas, after_gas);
            EXPECT_EQ(mnt, after_mnt);
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("Device I/O Error"), std::string::npos) << run.err;
        // Both logs as before, or (a flush failing once the change stood) both as after.
        bool as_before = gas == before_gas && mnt == before_mnt;
        bool as_after = gas == after_gas && mnt == after_mnt;
        EXPECT_TRUE(as_before || as_after);
        EXPECT_FALSE(file_exists(h.home.file("TML.JNL")));
        CliRun again = h.import(path);
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(read_bytes(h.home.file("TRUCK.GAS")), after_gas);
        EXPECT_EQ(read_bytes(h.home.file("TRUCK.MNT")), after_mnt);
    }
    EXPECT_TRUE(completed);
}

std::string fixture(const std::string& name) { return read_bytes(std::string(TML_FIXTURES) + "/import/" + name); }

std::string maint_text(const MaintRecord& r) {
    return r.status + std::string("|") + r.date + "|" + r.odometer + "|" + r.description + "|" + r.cost + "|" + r.tax +
           "|" + r.codes;
}

// aCar's whole export as aCar 5.4.3 writes it (export version 11; the sections and their
// columns as an aCar user's export shows them in AdamJHowell/MileageTracker's README):
// Metadata with its own date pattern, here d/M/yyyy, so that 10/1/2023 is the 10th of
// January although no day of the van's rows passes 12; Vehicles with their units; the
// Fill-Up Records and Event Records of two vehicles; Trip Records, passed over.
// Odometers carry thousands commas, costs a currency sign.
TEST(ImportCommand, AnACarExportIsReadWholeForTheVehicleChosen) {
    ImportHome h;
    const std::string path = h.file("acar.csv", fixture("acar_whole.csv"));
    std::string before_gas = read_bytes(h.home.file("TRUCK.GAS")), before_mnt = read_bytes(h.home.file("TRUCK.MNT"));
    CliRun unchosen = h.import(path);
    EXPECT_EQ(unchosen.status, 1);
    EXPECT_EQ(unchosen.err, path + " line 1: the aCar file holds the vehicles Van and Altima: name the one to import "
                                   "with --file-vehicle NAME\n");
    EXPECT_EQ(read_bytes(h.home.file("TRUCK.GAS")), before_gas);
    EXPECT_EQ(read_bytes(h.home.file("TRUCK.MNT")), before_mnt);

    // The van in kilometres and litres: 16,093.44 km is 10000.0 miles, 37.854 L 10.0
    // gallons; 16,254.37 km and 18.93 L a partial fill of 5.0 gallons at 10100.0 miles;
    // 16,576.24 km and 37.85 L 10.0 gallons at 10300.0, after a missed fill-up. MPG 950
    // from the beginning odometer 500, then 300 miles over 15 gallons.
    CliRun van = h.import(path, {"--file-vehicle", "van"});
    ASSERT_EQ(van.status, 0) << van.err;
    EXPECT_EQ(van.out, "TRUCK: added 3 fill-ups and 2 maintenance records\n");
    EXPECT_NE(van.err.find(path + " line 15: follows a missed fill-up"), std::string::npos) << van.err;
    EXPECT_EQ(truck_fills(h), (std::vector<std::string>{
                                  "01-10-23|010000.0 |010.0   |Y| 950    |045.00  |A|" + fixed("first tank", 18),
                                  "01-12-23|010100.0 |005.0   |N|" + zeros(8) + "|022.50  | |" + fixed("", 18),
                                  "02-01-23|010300.0 |010.0   |Y| 20     |045.00  | |" + fixed("", 18),
                              }));
    // The events in date order: parking on the 11th at 16,100 km (10004 miles), the oil
    // and filter on the 20th at 16,898.11 km (10500), its tag OIL the maintenance code G.
    std::vector<MaintRecord> records = maint_records(h.home.file("TRUCK.MNT"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(maint_text(records[0]), " |01-11-23|010004 |" + fixed("Parking", 24) + "|00003.00 |000.00 |   ");
    EXPECT_EQ(maint_text(records[1]),
              " |01-20-23|010500 |" + fixed("Engine Oil, Oil Filter", 24) + "|00045.50 |000.00 | G ");

    // The other vehicle, in miles and US gallons, into a vehicle of its own.
    ImportHome other;
    CliRun altima = other.import(other.file("acar.csv", fixture("acar_whole.csv")), {"--file-vehicle", "Altima"});
    ASSERT_EQ(altima.status, 0) << altima.err;
    std::vector<std::string> fills = truck_fills(other);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].substr(0, 30), "03-05-23|106421.0 |020.1   |Y|");
    std::vector<MaintRecord> services = maint_records(other.home.file("TRUCK.MNT"));
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(maint_text(services[0]),
              " |05-14-22|093600 |" + fixed("Engine Oil, Oil Filter", 24) + "|00022.00 |000.00 |   ");
    // Without --file-vehicle, the file's vehicle of the suite's vehicle's name.
    ImportHome named;
    std::string text = fixture("acar_whole.csv");
    for (size_t at = text.find("\"Altima\""); at != std::string::npos; at = text.find("\"Altima\"", at))
        text.replace(at, 8, "\"Truck\"");
    CliRun truck = named.import(named.file("acar.csv", text));
    ASSERT_EQ(truck.status, 0) << truck.err;
    EXPECT_EQ(truck_fills(named).size(), 1u);
    CliRun missing = other.import(other.file("acar.csv", fixture("acar_whole.csv")), {"--file-vehicle", "Bus"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("holds the vehicles Van and Altima, not Bus"), std::string::npos) << missing.err;
}

// LubeLogger's other files, each as its exporter writes it: service records (repairs and
// upgrades share their shape) and tax records into the maintenance log, the tax in its
// own field; odometer records into the travel log as trips from the reading before;
// reminders into the reminder book, due by date, by odometer or both.
TEST(ImportCommand, LubeLoggersOtherFilesGoIntoTheirBooks) {
    ImportHome h;
    // The books a vehicle has from the vehicle manager: the travel log's and the reminder
    // book's placeholders.
    std::string trip_placeholder(128, '\0'), reminder_placeholder(128, '\0');
    trip_placeholder[0] = '1';
    trip_placeholder.replace(1, 4, number_bytes(1));
    reminder_placeholder.replace(0, 4, number_bytes(1));
    reminder_placeholder[4] = '1';
    write_bytes(h.home.file("TRUCK.TRV"), trip_placeholder);
    write_bytes(h.home.file("TRUCK.REM"), reminder_placeholder);

    // 13/01/2023 makes the file day first, so 02/03/2023 is the 2nd of March.
    CliRun service = h.import(h.file("service.csv", fixture("lubelogger_service.csv")));
    ASSERT_EQ(service.status, 0) << service.err;
    CliRun tax = h.import(h.file("tax.csv", fixture("lubelogger_tax.csv")));
    ASSERT_EQ(tax.status, 0) << tax.err;
    std::vector<MaintRecord> records = maint_records(h.home.file("TRUCK.MNT"));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(maint_text(records[0]), " |01-13-23|010500 |" + fixed("Oil change", 24) + "|00045.50 |000.00 | G ");
    EXPECT_EQ(maint_text(records[1]), " |03-02-23|011020 |" + fixed("Brake pads front", 24) + "|00120.00 |000.00 |   ");
    EXPECT_EQ(maint_text(records[2]), " |04-01-23|000000 |" + fixed("Vehicle tax", 24) + "|00000.00 |180.00 |   ");
    EXPECT_EQ(records[2].total, total_text(records[2].cost, records[2].tax));

    CliRun odometer = h.import(h.file("odometer.csv", fixture("lubelogger_odometer.csv")));
    ASSERT_EQ(odometer.status, 0) << odometer.err;
    EXPECT_EQ(odometer.out, "TRUCK: added 2 records to TRUCK.TRV\n");
    RecordFile travel;
    ASSERT_TRUE(open_travel_log(travel, "C:TRUCK.TRV"));
    ASSERT_EQ(travel_record_count(travel), 2);
    TravelRecord first = read_travel_record(travel, 1), second = read_travel_record(travel, 2);
    close_file(travel);
    EXPECT_EQ(first.status, ' ');
    EXPECT_EQ(first.date + "|" + first.start + "|" + first.end + "|" + first.purpose + "|" + first.tolls,
              "01-05-23|010000.0 |010250.0 |" + fixed("Delivery round", 24) + "|000.00  ");
    EXPECT_EQ(second.date + "|" + second.start + "|" + second.end, "01-09-23|010250.0 |010400.0 ");

    CliRun reminders = h.import(h.file("reminders.csv", fixture("lubelogger_reminders.csv")));
    ASSERT_EQ(reminders.status, 0) << reminders.err;
    std::vector<Reminder> book = read_reminders("C:TRUCK.REM");
    ASSERT_EQ(book.size(), 3u);
    auto text_of = [](const Reminder& r) { return r.text + "|" + r.due_date + "|" + r.due_odometer; };
    EXPECT_EQ(text_of(book[0]), fixed("Rotate tires", 40) + "|        |015000 ");
    EXPECT_EQ(text_of(book[1]), fixed("Renew registration", 40) + "|06-30-23|       ");
    EXPECT_EQ(text_of(book[2]), fixed("Timing belt", 40) + "|01-31-24|060000 ");

    // A second import of each adds nothing.
    for (const char* name : {"service.csv", "tax.csv", "odometer.csv", "reminders.csv"}) {
        std::string before_mnt = read_bytes(h.home.file("TRUCK.MNT")), before_trv = read_bytes(h.home.file("TRUCK.TRV")),
                    before_rem = read_bytes(h.home.file("TRUCK.REM"));
        CliRun again = h.import(h.home.file(name));
        EXPECT_EQ(again.status, 0) << name << again.err;
        EXPECT_EQ(read_bytes(h.home.file("TRUCK.MNT")), before_mnt) << name;
        EXPECT_EQ(read_bytes(h.home.file("TRUCK.TRV")), before_trv) << name;
        EXPECT_EQ(read_bytes(h.home.file("TRUCK.REM")), before_rem) << name;
    }
    // A tax the tax field cannot hold refuses the file.
    CliRun big = h.import(h.file("big.csv", "Id,Date,Description,Notes,Cost,Tags\n1,2023-05-01,Emissions fee,,1200.00,\n"));
    EXPECT_EQ(big.status, 1);
    EXPECT_NE(big.err.find("big.csv line 2: tax 1200.00 is not 0-999.99, what the tax field holds"), std::string::npos)
        << big.err;
}

// Fuelio's export of a van (tests/fixtures/import/README.md says whose files give its
// shape): kilometres and litres as its vehicle says (DistUnit 0, FuelUnit 0), dates in its
// ImportCSVDateFormat dd.MM.yyyy, so 10.01.2023 is the 10th of January though no day
// passes 12. The figures are the aCar van's: 10000.0, 10100.0 (partial) and 10300.0 miles
// after a missed fill-up, MPG 950 and 20; its costs in date order into the maintenance log,
// the untitled one under its category's name, the income left out.
TEST(ImportCommand, AFuelioExportGivesItsFillUpsAndCosts) {
    ImportHome h;
    const std::string path = h.file("fuelio.csv", fixture("fuelio.csv"));
    CliRun run = h.import(path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "TRUCK: added 3 fill-ups and 2 maintenance records\n");
    EXPECT_NE(run.err.find(path + " line 9: follows a missed fill-up"), std::string::npos) << run.err;
    EXPECT_EQ(truck_fills(h), (std::vector<std::string>{
                                  "01-10-23|010000.0 |010.0   |Y| 950    |045.00  | |" + fixed("first tank", 18),
                                  "01-12-23|010100.0 |005.0   |N|" + zeros(8) + "|022.50  | |" + fixed("", 18),
                                  "02-01-23|010300.0 |010.0   |Y| 20     |045.00  | |" + fixed("", 18),
                              }));
    std::vector<MaintRecord> records = maint_records(h.home.file("TRUCK.MNT"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(maint_text(records[0]), " |01-11-23|010004 |" + fixed("Parking", 24) + "|00003.00 |000.00 |   ");
    EXPECT_EQ(maint_text(records[1]), " |01-20-23|010500 |" + fixed("Oil and filter", 24) + "|00045.50 |000.00 |   ");
    CliRun again = h.import(path);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("added 0 fill-ups and 0 maintenance records"), std::string::npos) << again.out;
}

// "-" reads standard input, whose format is said: it has no name and no header a user
// could look at first.
TEST(ImportCommand, StandardInputIsReadWithItsFormatSaid) {
    ImportHome h;
    const std::string text =
        "Date,Odometer,FuelConsumed,Cost,FuelEconomy,IsFillToFull,MissedFuelUp,Notes,Tags\n"
        "2023-01-10,10000,10,45.00,0,True,False,,\n";
    CliRun run = run_tml({"import", "-", "--format", "lubelogger", "--home", h.home.path(), "--vehicle", "TRUCK"}, text);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "TRUCK: added 1 fill-up and 0 maintenance records\n");
    EXPECT_EQ(truck_fills(h).size(), 1u);
    std::string before = read_bytes(h.home.file("TRUCK.GAS"));
    CliRun unsaid = run_tml({"import", "-", "--home", h.home.path(), "--vehicle", "TRUCK"}, text);
    EXPECT_EQ(unsaid.status, 2);
    EXPECT_NE(unsaid.err.find("standard input has no name to tell its format by: say it with --format"),
              std::string::npos)
        << unsaid.err;
    CliRun bad = run_tml({"import", "-", "--format", "lubelogger", "--home", h.home.path(), "--vehicle", "TRUCK"},
                         "Date,Odometer,FuelConsumed,Cost\n13/13/2023,1,1,1\n");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("standard input line 2: date"), std::string::npos) << bad.err;
    EXPECT_EQ(read_bytes(h.home.file("TRUCK.GAS")), before);
}

// Standard input is read once, yet a file's dates are read in the order its last row may
// be the first to tell: what came in is read again from its start, not asked for twice.
TEST(ImportCommand, StandardInputIsReadAgainForTheOrderItsLastDateTells) {
    ImportHome h;
    std::string text = "Date,Odometer,FuelConsumed,Cost,IsFillToFull\n";
    // More than one block of input, every day 1-12 but the last.
    for (int i = 0; i < 3000; ++i)
        text += "0" + std::to_string(1 + i / 375) + "/02/2023," + std::to_string(10000 + i) + ",10,45.00,True\n";
    text += "13/02/2023,13000,10,45.00,True\n";
    CliRun run = run_tml({"import", "-", "--format", "lubelogger", "--home", h.home.path(), "--vehicle", "TRUCK"}, text);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<FuelRecord> fills = fuel_records(h.home.file("TRUCK.GAS"));
    ASSERT_EQ(fills.size(), 3002u);
    EXPECT_EQ(fills[1].date, "02-01-23");
    EXPECT_EQ(fills[1].odometer, "010000.0 ");
    EXPECT_EQ(fills.back().date, "02-13-23");
}

TEST(ImportCommand, RefusesBadCommandLines) {
    ImportHome h;
    std::string csv = h.file("x.csv", "Date,Odometer,FuelConsumed,Cost\n");
    for (const auto& more : std::vector<std::vector<std::string>>{
             {"--format", "excel"}, {"--units", "imperial"}, {"--date-order", "dym"}, {"--all"}}) {
        CliRun run = run_tml(
            [&] {
                std::vector<std::string> a = {"import", csv, "--home", h.home.path()};
                a.insert(a.end(), more.begin(), more.end());
                return a;
            }());
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(more) << run.err;
    }
    CliRun unknown = h.import(h.file("y.csv", "Name,Value\nx,1\n"));
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("y.csv line 1: no format reads this header"), std::string::npos) << unknown.err;
    CliRun wrong = h.import(csv, {"--format", "fuelly"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("not a Fuelly header"), std::string::npos) << wrong.err;
}

// A file that is not of the named format: the tracker by its own name with its article,
// and the first line that format is read from.
TEST(ImportCommand, AWrongFormatNamesTheTrackerAndTheLineItReads) {
    ImportHome h;
    std::string csv = h.file("x.csv", "Name,Value\nx,1\n");
    struct Row {
        const char* format;
        std::string says;
    } rows[] = {
        {"acar", "x.csv line 1: not an aCar header: it reads a first line of columns Date, Odometer Reading and "
                 "Volume; "},
        {"lubelogger", "not a LubeLogger header: it reads a first line of columns Date, Odometer and FuelConsumed, "
                       "or Date, Odometer, Description and Cost; "},
        {"tml", "not a tml header: it reads a first line record,status,date,odometer,gallons,fill,mpg,cost,paid,"
                "comments or record,status,hidden,date,"},
        {"drivvo", "not a Drivvo header: it reads a first line beginning with ##"},
    };
    for (const Row& row : rows) {
        CliRun run = h.import(csv, {"--format", row.format});
        EXPECT_EQ(run.status, 1) << row.format;
        EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("not a acar"), std::string::npos);
    }
}

}  // namespace
