// The miles per gallon of a fill-up: the one rule by which the fuel log stores it, an
// import plans it and the home check holds a stored field against it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/units.h"
#include "files/fuel_log_file.h"
#include "files/record_file.h"

// The stretch a fill-up closes: the odometer at the last full fill (the beginning record at
// the latest) and the gallons of the partial fills since.
struct MpgStretch {
    double base_odometer = 0;
    std::vector<double> partial_gallons;  // oldest first

    // A partial fill lengthens the stretch; a full fill closes it and the next begins at
    // its odometer.
    void pass(const FuelRecord& record);
};

// The stretch before record k (k >= 2), the records read by `read` going down from k - 1.
// An edited log may lack the beginning record's "Y": record 1 ends the search anyway.
MpgStretch stretch_before(const std::function<FuelRecord(long)>& read, long k);
MpgStretch stretch_before(RecordFile& log, long k);

// What the MPG field of `record` holds after `stretch`: for a full fill the economy in the
// vehicle's unit of the distance since the base on its own fuel plus the partials' (summed
// newest first, as the fuel log adds them up going down from the last fill-up), as
// `mpg_text`; for a partial fill eight zero bytes. Fuel summing to 0 (only in a damaged or
// edited log), or no distance in a per-100 unit, give no economy either, rather than a
// division by zero.
std::string mpg_field(const MpgStretch& stretch, const FuelRecord& record, Units units = Units::us);
// Whether the 8 stored bytes of the MPG field are mpg_field's text and the blanks after it,
// told from the stored digits where they can tell (a check reads every fill-up of a log).
bool mpg_field_holds(std::string_view stored, const MpgStretch& stretch, const FuelRecord& record,
                     Units units = Units::us);
