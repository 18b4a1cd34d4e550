/*
 * Works out fuel economy, choosing the divisor by the unit and testing it before dividing.
 */
#include "ledger/economy.h"

#include <cmath>

std::optional<double> economy(double distance, double volume, Units units) {
    const UnitsInfo& info = units_info(units);
    double value = 0;
    if (info.per_100) {
        if (distance == 0) return std::nullopt;
        value = 100 * volume / distance;
    } else {
        if (units == Units::uk) volume /= litres_per_imperial_gallon;
        if (volume == 0) return std::nullopt;
        value = distance / volume;
    }
    // The zero tests miss a NaN input and a quotient that overflows on a tiny divisor.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}
