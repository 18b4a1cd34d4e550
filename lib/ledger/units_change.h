// A vehicle's units changed after it has records: every stored distance and volume of its
// fuel log (the beginning odometer too) and every odometer of its maintenance log converted
// into the new units, each full fill's economy worked out again by the fuel log's rule in
// the new unit, and its line of UNITS.CFG, as one journalled change. Converting there and
// back may round in the last stored digit (a tenth of a km or litre, a whole km in the
// maintenance log).
#pragma once

#include <optional>
#include <string>

#include "core/units.h"

struct UnitsChange {
    Units from = Units::us, to = Units::us;
    long fuel_records = 0;   // records of the fuel log that change, the beginning one included
    long maint_records = 0;  // maintenance records that hold an odometer
    // Why the change cannot be made, said to the user ("ODOMETER 999999.9 MILES WOULD
    // BE 1609343.8 KM"); nothing when it can.
    std::optional<std::string> refusal;
    std::string fuel_bytes, maint_bytes;  // the logs as they become (empty: no such log)
    long records() const { return fuel_records + maint_records; }
};

// The change of the vehicle's logs on the drive from one unit to another, worked out and
// checked against what the record fields can hold; nothing is written.
UnitsChange plan_units_change(char drive, const std::string& vehicle_name, Units from, Units to);

// Writes the planned logs and the vehicle's new units as one change.
void apply_units_change(const UnitsChange& change, char drive, const std::string& vehicle_name);
