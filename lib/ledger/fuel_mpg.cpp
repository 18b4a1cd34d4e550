/*
 * Keeps the odometer of the last full fill and the partial fills since, and makes or checks an MPG
 * field from them. A stretch comes either from pass, fed records oldest first, or from
 * stretch_before, which searches backwards. Both mpg_field and mpg_field_holds then go through
 * field_economy.
 */
#include "ledger/fuel_mpg.h"

#include <algorithm>

#include "core/numbers.h"
#include "ledger/economy.h"

void MpgStretch::pass(const FuelRecord& record) {
    if (record.full_fill()) {
        base_odometer = record.odometer_value();
        partial_gallons.clear();
    } else {
        partial_gallons.push_back(record.gallons_value());
    }
}

MpgStretch stretch_before(const std::function<FuelRecord(long)>& read, long k) {
    MpgStretch stretch;
    long j = k - 1;
    FuelRecord record = read(j);
    // Record 1 ends the walk whatever its fill, and its gallons are not counted; for k = 2 the
    // loop does not run.
    while (j > 1 && !record.full_fill()) {
        stretch.partial_gallons.push_back(record.gallons_value());
        record = read(--j);
    }
    // Collected newest first, but pass appends oldest first.
    std::reverse(stretch.partial_gallons.begin(), stretch.partial_gallons.end());
    stretch.base_odometer = record.odometer_value();
    return stretch;
}

MpgStretch stretch_before(RecordFile& log, long k) {
    return stretch_before([&](long j) { return read_fuel_record(log, j); }, k);
}

namespace {

// The economy the field stands for; nothing for a partial fill, or where there is none.
std::optional<double> field_economy(const MpgStretch& stretch, const FuelRecord& record, Units units) {
    if (!record.full_fill()) return std::nullopt;
    double partial = 0;
    // A floating-point sum depends on its order, and another order could change the last digit of
    // the text.
    for (auto g = stretch.partial_gallons.rbegin(); g != stretch.partial_gallons.rend(); ++g) partial += *g;
    double volume = record.gallons_value() + partial;
    return economy(record.odometer_value() - stretch.base_odometer, volume, units);
}

}  // namespace

std::string mpg_field(const MpgStretch& stretch, const FuelRecord& record, Units units) {
    std::optional<double> value = field_economy(stretch, record, units);
    if (!value) return double_zero_bytes();
    return mpg_text(*value);
}

bool mpg_field_holds(std::string_view stored, const MpgStretch& stretch, const FuelRecord& record, Units units) {
    // A yes from the digits settles it; a no does not, so the text is built and compared below.
    if (std::optional<double> value = field_economy(stretch, record, units); value && surely_mpg_text(stored, *value))
        return true;
    std::string rule = mpg_field(stretch, record, units);
    rule.resize(stored.size(), ' ');
    return stored == rule;
}
