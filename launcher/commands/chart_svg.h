// The picture of `tml chart`: a self-contained SVG document (no scripts, no styles or
// images from elsewhere) with the miles per gallon of every full fill over time and the
// monthly fuel and maintenance cost as bars, for a browser to open.
#pragma once

#include <string>
#include <vector>

#include "core/units.h"
#include "ledger/mpg_chart.h"

// The document for a vehicle: its title names the vehicle, the MPG panel uses the scale
// and the average of mpg_chart over every point, the cost panel one pair of bars a month.
// Points whose date is no real date cannot be placed in time and are left out.
// The points' economy is in the vehicle's units, and the panel and its labels say which.
std::string mpg_chart_svg(const std::string& vehicle, const std::vector<MpgPoint>& points,
                          const std::vector<MonthCost>& months, Units units = Units::us);
