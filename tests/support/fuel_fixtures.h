// Fixtures of the fuel-log tests that go through the suite's own writers: the current
// vehicle VAN with the paid-code texts A CASH and C VISA CARD, and its log VAN.GAS written
// by write_fuel_record from fill-ups given as they are typed.
#pragma once

#include <string>
#include <vector>

#include "files/control_files.h"
#include "files/fuel_log_file.h"
#include "files/record_file.h"
#include "test_support.h"

namespace fuel_fixtures {

struct Fill {
    const char* date;
    const char* odometer;
    const char* gallons;
    char fill;
    const char* cost;
    char paid;
    const char* comments;
};

// Paid code A is CASH and C is VISA CARD; every other text blank.
inline void give_cash_and_visa(ControlRecord& record) {
    for (auto& t : record.paid) t = std::string(15, ' ');
    record.paid[0] = "CASH           ";
    record.paid[2] = "VISA CARD      ";
}

// VAN.GAS from its beginning odometer and the fills after it; a full fill stores the MPG
// " 20" whatever its figures, a partial fill the zero bytes of none.
inline void write_van_fuel_log(const std::vector<Fill>& fills, const char* beginning = "001000.0") {
    RecordFile log;
    open_record_file(log, "C:VAN.GAS", 128);
    write_beginning_record(log, beginning);
    long k = 2;
    for (const Fill& f : fills) {
        FuelRecord rec;
        rec.date = f.date;
        rec.odometer = f.odometer;
        rec.gallons = f.gallons;
        rec.fill = f.fill;
        rec.cost = f.cost;
        rec.paid = f.paid;
        rec.comments = f.comments;
        rec.mpg = f.fill == 'Y' ? " 20" : double_zero_bytes();
        write_fuel_record(log, k++, rec);
    }
    close_file(log);
}

}  // namespace fuel_fixtures
