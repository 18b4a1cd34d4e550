// The last step of the economy rule in each unit: a distance over the fuel bought for it
// (the fuel log's rule pools partial fills before this step). MPG, km/L and mi/kWh are
// distance over volume, UK MPG over the litres as imperial gallons; L/100 km and
// kWh/100 km are 100 times the volume over the distance, where lower is better.
#pragma once

#include <optional>

#include "core/units.h"

// The economy of distance on volume, both in the vehicle's units; nothing when the
// divisor is 0 (no fuel, or for a per-100 unit no distance) or the quotient is not finite.
std::optional<double> economy(double distance, double volume, Units units);
