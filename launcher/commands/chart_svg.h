// The picture of `tml chart`: a self-contained SVG document (no scripts, no styles or
// images from elsewhere) with the miles per gallon of every full fill over time and the
// monthly fuel and maintenance cost as bars, for a browser to open.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/units.h"
#include "ledger/mpg_chart.h"

// The document for a vehicle: its title names the vehicle, the MPG panel uses the scale
// and the average of mpg_chart over every point, the cost panel one pair of bars a month.
// Points whose date is no real date cannot be placed in time and are left out.
// The points' economy is in the vehicle's units, and the panel and its labels say which.
std::string mpg_chart_svg(const std::string& vehicle, const std::vector<MpgPoint>& points,
                          const std::vector<MonthCost>& months, Units units = Units::us);

// The full fills as the chart places them, in as few figures as it draws them from: the day
// of each dated point (counted from 01-01-80, the first day the dates can hold; a log
// typed out of order may run backwards) and its economy, and the miles and fuel of them
// all for the average.
struct ChartFills {
    std::vector<std::uint16_t> days;
    std::vector<double> mpgs;
    double miles = 0, gallons = 0;
};
// From the points each_point hands on, one at a time (for_each_full_fill over a log), of
// which there are at most most.
ChartFills chart_fills(const std::function<void(const std::function<void(const MpgPoint&)>&)>& each_point,
                       size_t most = 0);
// A coordinate of the picture with one decimal, as printf's "%.1f" writes it (both round
// the exact value, a half to even), at out, which has room for 400 characters; the end of
// what was written.
char* put_coordinate(char* out, double value);

// The same document as mpg_chart_svg, handed to write a piece at a time.
void write_mpg_chart_svg(const std::string& vehicle, const ChartFills& fills, const std::vector<MonthCost>& months,
                         Units units, const std::function<void(std::string_view)>& write);
