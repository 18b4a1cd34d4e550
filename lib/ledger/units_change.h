// A vehicle's units changed after it has records: every stored distance and volume of its
// books converted into the new units and its line of UNITS.CFG rewritten, as one journalled
// change. The fuel log's odometers (the beginning one too) and fuel, each full fill's
// economy worked out again by the fuel log's rule in the new unit; the maintenance log's
// odometers; each trip's start and end; the schedule's intervals; the reminders' due and
// set odometers; the tire records' odometers and the purchase odometer of the
// identification cards. Converting there and back may round in the last stored digit (a
// tenth of a km or litre, a whole km or mile where the field keeps whole ones).
#pragma once

#include <optional>
#include <string>

#include "core/units.h"

struct UnitsChange {
    Units from = Units::us, to = Units::us;
    long fuel_records = 0;   // records of the fuel log that change, the beginning one included
    long maint_records = 0;  // maintenance records that hold an odometer
    // Live records of the other books that hold a distance.
    long travel_records = 0, schedule_records = 0, reminder_records = 0, tire_records = 0, card_records = 0;
    // Why the change cannot be made, said to the user ("ODOMETER 999999.9 MILES WOULD
    // BE 1609343.8 KM"); nothing when it can.
    std::optional<std::string> refusal;
    // The books as they become (empty: no such book, or none of its records changes).
    std::string fuel_bytes, maint_bytes, travel_bytes, schedule_bytes, reminder_bytes, tire_bytes, card_bytes;
    long records() const {
        return fuel_records + maint_records + travel_records + schedule_records + reminder_records + tire_records +
               card_records;
    }
};

// The change of the vehicle's logs on the drive from one unit to another, worked out and
// checked against what the record fields can hold; nothing is written.
UnitsChange plan_units_change(char drive, const std::string& vehicle_name, Units from, Units to);

// Writes the planned logs and the vehicle's new units as one change.
void apply_units_change(const UnitsChange& change, char drive, const std::string& vehicle_name);
