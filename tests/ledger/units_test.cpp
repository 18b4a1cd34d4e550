// A vehicle's units: the economy of a fill in each unit against hand-worked values, the
// conversion factors, and the settings file that keeps each vehicle's units.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "core/currency.h"
#include "core/dates.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "core/units.h"
#include "files/card_file.h"
#include "files/fuel_log_file.h"
#include "files/service_book_file.h"
#include "files/travel_log_file.h"
#include "files/home.h"
#include "screen/field_entry.h"
#include "files/journal.h"
#include "ledger/mpg_chart.h"
#include "files/record_file.h"
#include "files/vehicle_units.h"
#include "files/maint_log_file.h"
#include "ledger/economy.h"
#include "ledger/fuel_mpg.h"
#include "ledger/units_change.h"
#include "test_support.h"

namespace {

// The economy of one full fill's stretch, worked by hand, and as the page shows it.
struct EconomyCase {
    Units units;
    double distance, volume;
    std::optional<double> expected;
    const char* shown;  // "###.#"
};

TEST(Economy, EachUnitAgainstHandWorkedValues) {
    const EconomyCase cases[] = {
        {Units::us, 290, 19.0, 15.263157894736842, " 15.3"},
        {Units::metric, 600, 42.0, 7.0, "  7.0"},
        {Units::metric_kml, 600, 42.0, 14.285714285714286, " 14.3"},
        // 372.8 x 4.54609 = 1694.782352 mile-litres per gallon, over 45.4 L.
        {Units::uk, 372.8, 45.4, 37.33000775, " 37.3"},
        {Units::electric_us, 250, 80, 3.125, "  3.1"},
        {Units::electric_metric, 400, 64, 16.0, " 16.0"},
        // No fuel has no economy in any unit; no distance none per 100 and 0 per volume.
        {Units::us, 100, 0, std::nullopt, ""},
        {Units::uk, 100, 0, std::nullopt, ""},
        {Units::metric, 0, 40, std::nullopt, ""},
        {Units::electric_metric, 0, 40, std::nullopt, ""},
        {Units::metric_kml, 0, 40, 0.0, "  0.0"},
    };
    for (const EconomyCase& c : cases) {
        SCOPED_TRACE(std::string(units_info(c.units).setting) + " " + std::to_string(c.distance) + " on " +
                     std::to_string(c.volume));
        std::optional<double> got = economy(c.distance, c.volume, c.units);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_NEAR(*got, *c.expected, 1e-6);
        EXPECT_EQ(format_picture("###.#", *got), c.shown);
    }
}

// The chart's points pool the partial fills into the next full fill in every unit, and a
// missed fill (a full fill's fuel that was never logged) shows as the stretch's figure.
TEST(Economy, TheChartPoolsPartialFillsInTheVehiclesUnit) {
    TempHome home;
    RecordFile log;
    open_record_file(log, "C:CAR.GAS", 128);
    write_beginning_record(log, "010000.0");
    struct Fill {
        const char* odometer;
        const char* volume;
        char fill;
    };
    // 300 km on a partial 20 L, then 300 km more and 22 L to fill: 42 L over 600 km.
    // Then 500 km on 40 L, full.
    const Fill fills[] = {{"010300.0", "020.0", 'N'}, {"010600.0", "022.0", 'Y'}, {"011100.0", "040.0", 'Y'}};
    long k = 2;
    for (const Fill& f : fills) {
        FuelRecord r;
        r.date = "01-02-27";
        r.odometer = f.odometer;
        r.gallons = f.volume;
        r.fill = f.fill;
        r.cost = "050.00";
        r.mpg = double_zero_bytes();
        write_fuel_record(log, k++, r);
    }
    struct Expected {
        Units units;
        double first, second;
    };
    for (const Expected& e : {Expected{Units::metric, 7.0, 8.0}, Expected{Units::metric_kml, 600.0 / 42, 12.5}}) {
        SCOPED_TRACE(units_info(e.units).setting);
        std::vector<MpgPoint> points = full_fill_points(log, e.units);
        ASSERT_EQ(points.size(), 2u);
        EXPECT_NEAR(points[0].mpg, e.first, 1e-9);
        EXPECT_NEAR(points[1].mpg, e.second, 1e-9);
    }
    close_file(log);
}

// The stored economy of a full fill, by the fuel log's one rule, on the same fills in every
// unit: 300 on a partial 20.0, then 300 more and 22.0 to fill, so 42.0 over 600 (miles or
// km as the unit counts). A partial fill stores no economy in any unit.
TEST(Economy, TheStoredEconomyPoolsPartialFillsInEveryUnit) {
    // Pooled: 42.0 over 600; alone (no partial before it): the full fill's 22.0 over 600.
    const struct {
        Units units;
        double pooled, alone;
    } cases[] = {
        {Units::us, 14.285714, 27.272727},               // MPG
        {Units::uk, 64.944143, 123.984273},              // x 4.54609: miles per imperial gallon
        {Units::metric, 7.0, 3.666667},                  // L/100 km
        {Units::metric_kml, 14.285714, 27.272727},       // km/L
        {Units::electric_us, 14.285714, 27.272727},      // mi/kWh
        {Units::electric_metric, 7.0, 3.666667},         // kWh/100 km
    };
    MpgStretch pooled;
    pooled.base_odometer = 10000;
    FuelRecord partial;
    partial.odometer = "010300.0";
    partial.gallons = "020.0";
    partial.fill = 'n';
    pooled.pass(partial);
    MpgStretch alone;
    alone.base_odometer = 10000;
    FuelRecord full;
    full.odometer = "010600.0";
    full.gallons = "022.0";
    full.fill = 'Y';
    for (const auto& c : cases) {
        SCOPED_TRACE(units_info(c.units).setting);
        EXPECT_EQ(mpg_field(pooled, partial, c.units), double_zero_bytes());
        const std::string stored = mpg_field(pooled, full, c.units);
        EXPECT_NEAR(text_to_number(stored), c.pooled, 1e-3) << stored;
        const std::string single = mpg_field(alone, full, c.units);
        EXPECT_NEAR(text_to_number(single), c.alone, 1e-3) << single;
    }
}

TEST(Units, ConversionFactors) {
    EXPECT_DOUBLE_EQ(distance_factor(Units::us, Units::metric), 1.609344);
    EXPECT_DOUBLE_EQ(distance_factor(Units::metric, Units::uk), 1 / 1.609344);
    EXPECT_DOUBLE_EQ(distance_factor(Units::metric, Units::metric_kml), 1);
    EXPECT_DOUBLE_EQ(*volume_factor(Units::us, Units::metric), 3.785411784);
    EXPECT_DOUBLE_EQ(*volume_factor(Units::metric, Units::us), 1 / 3.785411784);
    EXPECT_DOUBLE_EQ(*volume_factor(Units::uk, Units::metric), 1);
    EXPECT_DOUBLE_EQ(*volume_factor(Units::electric_us, Units::electric_metric), 1);
    EXPECT_FALSE(volume_factor(Units::us, Units::electric_us).has_value());
    EXPECT_FALSE(volume_factor(Units::electric_metric, Units::metric).has_value());
}

TEST(Units, SettingWordsReadBackInAnyCase) {
    for (Units u : all_units) {
        EXPECT_EQ(parse_units(units_info(u).setting), u);
        std::string upper = units_info(u).setting;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(parse_units(upper), u);
    }
    EXPECT_FALSE(parse_units("imperial").has_value());
    EXPECT_FALSE(parse_units("").has_value());
}

// ---- The settings file ----

TEST(VehicleUnitsFile, LinesAreSetAndTakenOutKeepingTheRest) {
    const std::string text = "# mine\nVAN = metric\nCAR = uk   # the old one\n";
    EXPECT_EQ(units_in_file(text, "VAN     "), Units::metric);
    EXPECT_EQ(units_in_file(text, "car"), Units::uk);
    EXPECT_EQ(units_in_file(text, "BUS"), Units::us);
    EXPECT_EQ(units_file_with(text, "VAN", Units::metric_kml), "# mine\nCAR = uk   # the old one\nVAN = metric-kml\n");
    EXPECT_EQ(units_file_with(text, "CAR     ", Units::us), "# mine\nVAN = metric\n");
    EXPECT_EQ(units_file_with("", "BUS", Units::electric_us), "BUS = electric\n");
}

TEST(VehicleUnitsFile, AnUnknownUnitIsANoticeNamingTheLine) {
    try {
        units_in_file("# x\nVAN = furlongs\n", "VAN");
        FAIL() << "no notice";
    } catch (const SuiteNotice& notice) {
        EXPECT_EQ(std::string(notice.what()),
                  "UNITS.CFG line 2: \"furlongs\" is not a unit of the suite.\n"
                  "Write one of us, uk, metric, metric-kml, electric, electric-metric.");
    }
    // Another vehicle's bad line does not stop this one.
    EXPECT_EQ(units_in_file("VAN = furlongs\nCAR = metric\n", "CAR"), Units::metric);
}

TEST(VehicleUnitsFile, AHomeOfUsVehiclesGetsNoFile) {
    TempHome home;
    set_vehicle_units('C', "VAN     ", Units::us);
    EXPECT_FALSE(file_exists(home.file("UNITS.CFG")));
    EXPECT_EQ(vehicle_units('C', "VAN     "), Units::us);

    set_vehicle_units('C', "VAN     ", Units::metric);
    set_vehicle_units('C', "CAR", Units::uk);
    EXPECT_EQ(vehicle_units('C', "VAN"), Units::metric);
    EXPECT_EQ(vehicle_units('C', "CAR     "), Units::uk);
    set_vehicle_units('C', "VAN", Units::us);
    EXPECT_EQ(vehicle_units('C', "VAN"), Units::us);
    EXPECT_EQ(read_bytes(home.file("UNITS.CFG")),
              "# The units of each vehicle: us, uk, metric, metric-kml, electric or electric-metric.\nCAR = uk\n");
}

// Written inside a change that fails, the file is put back as it was.
TEST(VehicleUnitsFile, AChangeThatFailsPutsTheFileBack) {
    TempHome home;
    set_vehicle_units('C', "VAN", Units::metric_kml);
    const std::string before = read_bytes(home.file("UNITS.CFG"));
    try {
        Journal change(".");
        set_vehicle_units('C', "VAN", Units::us);
        set_vehicle_units('C', "LORRY", Units::electric_metric);
        throw TmlError("Disk full");
    } catch (const TmlError&) {
    }
    EXPECT_EQ(read_bytes(home.file("UNITS.CFG")), before);
}

}  // namespace

namespace {

// ---- Changing a vehicle's units ----

// VAN in miles and US gallons: a full fill, a partial, a full fill; two maintenance
// records and the placeholder's place taken by the first.
struct UsVan {
    TempHome home;
    UsVan(const char* beginning = "001000.0") {
        RecordFile log;
        open_record_file(log, "C:VAN.GAS", 128);
        write_beginning_record(log, beginning);
        struct Fill {
            const char *odometer, *gallons;
            char fill;
        };
        long k = 2;
        for (const Fill& f : {Fill{"001300.0", "010.0", 'Y'}, Fill{"001400.0", "004.0", 'N'}, Fill{"001600.0", "006.0", 'Y'}}) {
            FuelRecord r;
            r.date = "01-02-27";
            r.odometer = f.odometer;
            r.gallons = f.gallons;
            r.fill = f.fill;
            r.cost = "030.00";
            r.mpg = f.fill == 'Y' ? " 30" : double_zero_bytes();
            write_fuel_record(log, k++, r);
        }
        close_file(log);
        RecordFile maint;
        open_record_file(maint, "C:VAN.MNT", 128);
        for (long n = 1; n <= 2; ++n) {
            MaintRecord m;
            m.date = "01-03-27";
            m.odometer = n == 1 ? "012000 " : "000000 ";
            m.description = "OIL";
            m.cost = "00025.00 ";
            m.tax = "001.50 ";
            m.total = " 26.5";
            m.codes = "AG ";
            write_maint_record(maint, n, m);
        }
        close_file(maint);
    }
};

TEST(UnitsChange, UsToMetricConvertsEveryDistanceAndVolumeAndWorksOutTheEconomyAgain) {
    UsVan van;
    UnitsChange change = plan_units_change('C', "VAN", Units::us, Units::metric);
    ASSERT_FALSE(change.refusal) << *change.refusal;
    EXPECT_EQ(change.fuel_records, 4);
    EXPECT_EQ(change.maint_records, 1);  // the second has no reading
    apply_units_change(change, 'C', "VAN");
    const std::string gas = read_bytes(van.home.file("VAN.GAS"));
    struct Expected {
        long k;
        const char *odometer, *volume, *economy;
    };
    // 1000, 1300, 1400, 1600 miles are 1609.3, 2092.1, 2253.1, 2575.0 km; 10, 4, 6 gallons
    // 37.9, 15.1, 22.7 L. 482.8 km on 37.9 L is 7.850 L/100 km; 482.9 km on 37.8 L 7.828.
    for (const Expected& e : {Expected{1, "001609.3 ", nullptr, nullptr}, Expected{2, "002092.1 ", "037.9   ", " 7.85004"},
                              Expected{3, "002253.1 ", "015.1   ", nullptr}, Expected{4, "002575.0 ", "022.7   ", " 7.82770"}}) {
        SCOPED_TRACE(e.k);
        std::string record = record_of(gas, e.k);
        EXPECT_EQ(record.substr(13, 9), e.odometer);
        if (e.volume) {
            EXPECT_EQ(record.substr(22, 8), e.volume);
        }
        if (e.k == 3) {
            EXPECT_EQ(record.substr(31, 8), double_zero_bytes());
        }
        if (e.economy) {
            EXPECT_EQ(record.substr(31, 8), e.economy);
        }
    }
    const std::string mnt = read_bytes(van.home.file("VAN.MNT"));
    EXPECT_EQ(record_of(mnt, 1).substr(14, 7), "019312 ");
    EXPECT_EQ(record_of(mnt, 2).substr(14, 7), "000000 ");
    EXPECT_EQ(vehicle_units('C', "VAN"), Units::metric);
}

// There and back rounds in the last stored digit at most.
TEST(UnitsChange, ThereAndBackRoundsInTheLastDigitAtMost) {
    UsVan van;
    const std::string before = read_bytes(van.home.file("VAN.GAS"));
    apply_units_change(plan_units_change('C', "VAN", Units::us, Units::metric), 'C', "VAN");
    apply_units_change(plan_units_change('C', "VAN", Units::metric, Units::us), 'C', "VAN");
    const std::string after = read_bytes(van.home.file("VAN.GAS"));
    for (long k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(text_to_number(record_of(after, k).substr(13, 9)), text_to_number(record_of(before, k).substr(13, 9)),
                    0.11);
    }
    EXPECT_EQ(vehicle_units('C', "VAN"), Units::us);
}

// VAN's other books: three trips (the second deleted), a schedule line by miles and one by
// months alone, a reminder due at an odometer and one due on a date, a set of tires put on
// at 12,000 and the purchase odometer of its identification card.
void write_other_books(const char* oil_every = "05000 ") {
    RecordFile travel;
    open_record_file(travel, "C:VAN.TRV", 128);
    struct Trip {
        const char *start, *end;
    };
    long k = 1;
    for (const Trip& t : {Trip{"001000.0", "001100.5"}, Trip{"900000.0", "900001.0"}, Trip{"001100.5", "001200.0"}}) {
        TravelRecord trip;
        trip.date = "01-02-27";
        trip.start = t.start;
        trip.end = t.end;
        trip.code = 'A';
        trip.destination = "DEPOT";
        trip.purpose = "STOCK";
        trip.tolls = "001.50";
        write_travel_record(travel, k++, trip);
    }
    mark_travel_deleted(travel, 2);
    close_file(travel);

    RecordFile schedule;
    open_record_file(schedule, "C:VAN.SRV", service_record_length);
    ServiceLine oil;
    oil.code = 'G';
    oil.text = "OIL AND FILTER";
    oil.miles = oil_every;
    oil.months = "06 ";
    write_service_line(schedule, 1, oil);
    ServiceLine wipers;
    wipers.code = 'H';
    wipers.text = "WIPERS";
    wipers.miles = "00000 ";
    wipers.months = "12 ";
    write_service_line(schedule, 2, wipers);
    close_file(schedule);

    RecordFile reminders;
    open_record_file(reminders, "C:VAN.REM", service_record_length);
    write_reminder(reminders, 1, typed_reminder("BRAKE PADS", "        ", "015000", 12000));
    write_reminder(reminders, 2, typed_reminder("MOT", "03-01-27", "000000", 0));
    close_file(reminders);

    RecordFile tires;
    open_record_file(tires, "C:VAN.TIR", tire_layout().record_length);
    Card set = blank_card(tire_layout());
    set.values[tire::date] = "01-02-27";
    set.values[tire::odometer] = "012000 ";
    set.values[tire::position] = "ALL";
    set.values[tire::action] = "INSTALL";
    write_card(tires, tire_layout(), 1, set);
    close_file(tires);

    RecordFile ident;
    open_record_file(ident, "C:VAN.IDR", identification_layout().record_length);
    Card card = blank_card(identification_layout());
    card.values[ident::purchase_odometer] = "000050 ";
    write_card(ident, identification_layout(), 1, card);
    close_file(ident);
}

// Every distance of the other books is converted in the same change; what holds none
// (an interval of months alone, a reminder by date) and a deleted trip keep their bytes.
TEST(UnitsChange, TheOtherBooksDistancesAreConvertedWithTheLogs) {
    UsVan van;
    write_other_books();
    const std::string travel_before = read_bytes(van.home.file("VAN.TRV"));
    const std::string schedule_before = read_bytes(van.home.file("VAN.SRV"));
    const std::string reminders_before = read_bytes(van.home.file("VAN.REM"));
    UnitsChange change = plan_units_change('C', "VAN", Units::us, Units::metric);
    ASSERT_FALSE(change.refusal) << *change.refusal;
    EXPECT_EQ(change.travel_records, 2);
    EXPECT_EQ(change.schedule_records, 1);
    EXPECT_EQ(change.reminder_records, 1);
    EXPECT_EQ(change.tire_records, 1);
    EXPECT_EQ(change.card_records, 1);
    EXPECT_EQ(change.records(), 4 + 1 + 2 + 1 + 1 + 1 + 1);
    apply_units_change(change, 'C', "VAN");

    // 1000.0, 1100.5 and 1200.0 miles are 1609.3, 1771.1 and 1931.2 km.
    const std::string travel = read_bytes(van.home.file("VAN.TRV"));
    EXPECT_EQ(record_of(travel, 1).substr(13, 18), "001609.3 001771.1 ");
    EXPECT_EQ(record_of(travel, 2), record_of(travel_before, 2));
    EXPECT_EQ(record_of(travel, 3).substr(13, 18), "001771.1 001931.2 ");
    EXPECT_EQ(record_of(travel, 3).substr(80, 8), record_of(travel_before, 3).substr(80, 8));  // tolls are money

    // The schedule's bytes: every 5,000 miles is every 8,047 km; the rest as it was.
    const std::string schedule = read_bytes(van.home.file("VAN.SRV"));
    std::string expected_schedule = schedule_before;
    expected_schedule.replace(30, 6, "08047 ");
    EXPECT_EQ(schedule, expected_schedule);

    // Due at 15,000 set at 12,000 miles: 24,140 and 19,312 km.
    const std::string reminders = read_bytes(van.home.file("VAN.REM"));
    EXPECT_EQ(record_of(reminders, 1).substr(53, 7), "024140 ");
    EXPECT_EQ(record_of(reminders, 1).substr(69, 7), "019312 ");
    EXPECT_EQ(record_of(reminders, 2), record_of(reminders_before, 2));

    RecordFile tires;
    ASSERT_EQ(open_card_book(tires, "C:VAN.TIR", tire_layout()), CardBookOpen::opened);
    EXPECT_EQ(read_card(tires, tire_layout(), 1).values[tire::odometer], "019312 ");
    close_file(tires);
    RecordFile ident;
    ASSERT_EQ(open_card_book(ident, "C:VAN.IDR", identification_layout()), CardBookOpen::opened);
    EXPECT_EQ(read_card(ident, identification_layout(), 1).values[ident::purchase_odometer], "000080 ");
    close_file(ident);

    // And back: the schedule is every 5,000 miles again.
    apply_units_change(plan_units_change('C', "VAN", Units::metric, Units::us), 'C', "VAN");
    EXPECT_EQ(read_bytes(van.home.file("VAN.SRV")), schedule_before);
}

// Between two units of the same distance (US and UK miles) the other books stay as they are.
TEST(UnitsChange, MilesToMilesLeavesTheOtherBooksAlone) {
    UsVan van;
    write_other_books();
    const std::string schedule_before = read_bytes(van.home.file("VAN.SRV"));
    UnitsChange change = plan_units_change('C', "VAN", Units::us, Units::uk);
    EXPECT_EQ(change.records(), 4 + 1);
    apply_units_change(change, 'C', "VAN");
    EXPECT_EQ(read_bytes(van.home.file("VAN.SRV")), schedule_before);
}

TEST(UnitsChange, WhatTheFieldsCannotHoldIsRefusedAndNothingIsWritten) {
    {
        // Every 70,000 miles is every 112,654 km: past the interval's five digits.
        UsVan van;
        write_other_books("70000 ");
        const std::string before = read_bytes(van.home.file("VAN.SRV"));
        UnitsChange change = plan_units_change('C', "VAN", Units::us, Units::metric);
        ASSERT_TRUE(change.refusal);
        EXPECT_EQ(*change.refusal, "SERVICE 1: 70000 MILES WOULD BE 112654 KM");
        EXPECT_EQ(read_bytes(van.home.file("VAN.SRV")), before);
    }
    {
        // 621,400 miles is 1,000,046.4 km: past the odometer field.
        UsVan van("621400.0");
        const std::string before = read_bytes(van.home.file("VAN.GAS"));
        UnitsChange change = plan_units_change('C', "VAN", Units::us, Units::metric);
        ASSERT_TRUE(change.refusal);
        EXPECT_EQ(*change.refusal, "ODOMETER 621400.0 MILES WOULD BE 1000046.4 KM");
        EXPECT_EQ(read_bytes(van.home.file("VAN.GAS")), before);
    }
    UsVan van;
    UnitsChange change = plan_units_change('C', "VAN", Units::us, Units::electric_us);
    ASSERT_TRUE(change.refusal);
    EXPECT_EQ(*change.refusal, "GALLONS CANNOT BE CONVERTED INTO KWH");
}

}  // namespace

namespace {

// ---- The home's date order ----

// The date check in each order, on what is typed so far: how many characters go back.
TEST(DateOrderCheck, EachOrderRefusesItsDayAndMonthInTheirOwnCells) {
    struct Case {
        DateOrder order;
        const char* typed;
        int taken;
    } cases[] = {
        {DateOrder::dmy, "3", 0},        {DateOrder::dmy, "4", 1},        {DateOrder::dmy, "31", 0},
        {DateOrder::dmy, "32", 1},       {DateOrder::dmy, "00", 1},       {DateOrder::dmy, "31-0", 0},
        {DateOrder::dmy, "31-2", 1},     {DateOrder::dmy, "31-01", 0},    {DateOrder::dmy, "31-13", 1},
        {DateOrder::dmy, "31-04", 1},    {DateOrder::dmy, "30-04", 0},    {DateOrder::dmy, "30-02", 1},
        {DateOrder::dmy, "29-02", 0},    {DateOrder::dmy, "02-3", 1},     {DateOrder::dmy, "31-01-2", 0},
        {DateOrder::ymd, "9", 0},        {DateOrder::ymd, "99", 0},       {DateOrder::ymd, "27-1", 0},
        {DateOrder::ymd, "27-2", 1},     {DateOrder::ymd, "27-13", 1},    {DateOrder::ymd, "27-02-3", 0},
        {DateOrder::ymd, "27-02-30", 2}, {DateOrder::ymd, "27-04-31", 1}, {DateOrder::ymd, "27-01-31", 0},
        {DateOrder::ymd, "27-01-4", 1},  {DateOrder::mdy, "3", 1},        {DateOrder::mdy, "02-30", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(date_check(c.typed, c.order), c.taken) << date_order_word(c.order) << " " << c.typed;
}

TEST(DateOrderCheck, ShownAndStoredDatesAndTheLineOfTmlCfg) {
    EXPECT_EQ(shown_date("01-31-27", DateOrder::dmy), "31-01-27");
    EXPECT_EQ(shown_date("01-31-27", DateOrder::ymd), "27-01-31");
    EXPECT_EQ(shown_date("01-31-27", DateOrder::mdy), "01-31-27");
    EXPECT_EQ(stored_date("31-01-27", DateOrder::dmy), "01-31-27");
    EXPECT_EQ(stored_date("27-01-31", DateOrder::ymd), "01-31-27");
    // What is not a date (a record's zero bytes, a blank) is left as it is.
    EXPECT_EQ(shown_date(std::string(8, '\0'), DateOrder::dmy), std::string(8, '\0'));

    const std::string cfg = "C = .   # the home\nprinter = PRINTER.TXT\n";
    EXPECT_EQ(config_text_with_dates(cfg, DateOrder::dmy),
              cfg + "dates = dmy    # day-first (dmy) or year-first (ymd) dates\n");
    EXPECT_EQ(config_text_with_dates(cfg + "Dates = ymd\n", DateOrder::mdy), cfg);
    EXPECT_EQ(parse_suite_config(cfg + "dates = DMY\n", "/h").date_order, DateOrder::dmy);
    EXPECT_EQ(parse_suite_config(cfg + "dates = sideways\n", "/h").date_order, DateOrder::mdy);
    EXPECT_EQ(parse_suite_config(cfg, "/h").date_order, DateOrder::mdy);
}

}  // namespace

namespace {

// ---- The home's currency ----

TEST(HomeCurrency, NamesAndAmounts) {
    EXPECT_EQ(currency_named("\xC2\xA3"), Currency::pound);  // as typed into TML.CFG in UTF-8
    EXPECT_EQ(currency_named("GBP"), Currency::pound);
    EXPECT_EQ(currency_named("$"), Currency::dollar);
    EXPECT_EQ(currency_named("none"), Currency::none);
    EXPECT_EQ(currency_named("EUR"), Currency::euro);
    EXPECT_FALSE(currency_named("JPY").has_value());  // a fill-up in yen does not fit the field
    const std::string amount = format_picture("$$####,.##", 1234.5);
    EXPECT_EQ(amount, " $1,234.50");
    EXPECT_EQ(in_currency(amount, Currency::dollar), " $1,234.50");
    EXPECT_EQ(in_currency(amount, Currency::pound), " \x9C" "1,234.50");
    EXPECT_EQ(in_currency(amount, Currency::none), "  1,234.50");
    EXPECT_EQ(in_currency(amount, Currency::euro), "  1,234.50");
    EXPECT_EQ(parse_suite_config("currency = \xC2\xA3\n", "/h").currency, Currency::pound);
    EXPECT_EQ(parse_suite_config("currency = yen\n", "/h").currency, Currency::dollar);
}

}  // namespace
