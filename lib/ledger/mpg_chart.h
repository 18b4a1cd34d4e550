// The numbers behind the miles-per-gallon chart: one point per full fill, the scale and
// the bar heights, the average; and the monthly fuel and maintenance cost. The fuel log's
// chart screen and the SVG of `tml chart` draw the same numbers.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/units.h"
#include "files/record_file.h"

// A full fill and the fuel that went into its miles: from the previous full fill (the
// beginning record at the latest) to this one, partial fills in between included.
struct MpgPoint {
    long record = 0;
    std::string date;       // MM-DD-YY as stored
    std::int64_t key = 0;   // date_key of the date
    double miles = 0, gallons = 0;
    double mpg = 0;         // the economy in the vehicle's unit, computed afresh from the odometers
};

// Every full fill of the log from record 2 on, oldest first. A fill whose miles or gallons
// are not above 0 (a damaged record) has no MPG and gives no point; the fuel in it still
// counts towards the next point. With `last`, only the newest that many: a screen's chart
// shows some 78 of a log's up to 32,766, and holds no more than it shows.
std::vector<MpgPoint> full_fill_points(RecordFile& fuel_log, Units units = Units::us,
                                       size_t last = std::numeric_limits<size_t>::max());
// The same points handed to take one at a time, oldest first, none of them held; the log
// read block_records at a time (fewer for a reader that holds much else meanwhile).
void for_each_full_fill(RecordFile& fuel_log, Units units, const std::function<void(const MpgPoint&)>& take,
                        int block_records = 512);

// The scale of a chart of these values (in any order; at least one): see mpg_chart.
struct MpgScale {
    int bottom = 0, middle = 0, top = 0;
};
MpgScale mpg_scale(const std::vector<double>& values);

struct MpgChart {
    std::vector<MpgPoint> points;  // the points shown, oldest first (the newest on the right)
    // The scale: whole numbers, the middle halfway, top - bottom even and at least 2.
    int bottom = 0, middle = 0, top = 0;
    int steps = 0;             // the height of a full bar
    std::vector<int> heights;  // one per point, 1..steps
    std::vector<bool> clipped; // the point lies above the top (drawn at full height)
    double average = 0;        // the miles over the gallons of the points shown
    int average_height = 0;    // the average on the same scale, 0..steps
};

// The newest max_points points on a scale of steps steps. The scale runs from the lowest
// MPG shown to the highest that is no more than twice the median, so that one slip of the
// pen (a fill-up typed without its partial fills before it) does not flatten every other
// bar; a point above it is clipped. Each point is at least one step high. No points: an
// empty chart.
MpgChart mpg_chart(const std::vector<MpgPoint>& all_points, int max_points, int steps);

// Fuel and maintenance cost of one calendar month.
struct MonthCost {
    int year = 0, month = 0;  // four-digit year through the century window
    double fuel = 0;          // the fill-ups dated in the month
    double maintenance = 0;   // cost + tax of live maintenance records with a blank loan code
};

// Every month from the first to the last dated record of the two logs, months without a
// record included (either log may be nullptr). Undated records are passed over.
std::vector<MonthCost> monthly_costs(RecordFile* fuel_log, RecordFile* maint_log);
