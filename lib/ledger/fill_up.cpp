/*
 * Judges typed fill-up texts and makes a record of them; the start read from the log gives the
 * odometer to beat and the stretch behind the MPG field.
 */
#include "ledger/fill_up.h"

#include "core/numbers.h"

FillUpStart read_fill_up_start(RecordFile& log, long n) {
    FuelRecord last = read_fuel_record(log, n);
    FillUpStart start;
    start.last_odometer = last.odometer_value();
    start.default_date = n == 1 ? "00-00-00" : last.date;
    // Goes last, so that the log's buffer is left on the base record of the stretch.
    start.stretch = stretch_before(log, n + 1);
    return start;
}

bool odometer_keeps_rule(std::string_view typed, const FillUpStart& start) {
    return text_to_number(typed) > start.last_odometer;
}

// Compares text, not value, so it counts on the full 3 + 1 digits: "0.0" would pass.
bool fuel_keeps_rule(std::string_view typed) { return typed != "000.0"; }

bool cost_keeps_rule(std::string_view typed) { return typed != "000.00"; }

FuelRecord fuel_record_as_typed(const TypedFillUp& typed) {
    FuelRecord rec;
    rec.date = typed.date;
    rec.odometer = typed.odometer;
    rec.gallons = typed.fuel;
    rec.fill = typed.fill.empty() ? 'N' : typed.fill[0];
    rec.cost = typed.cost;
    rec.paid = typed.paid.empty() ? ' ' : typed.paid[0];
    rec.comments = typed.comments;
    return rec;
}

FuelRecord fill_up_record(const TypedFillUp& typed, const FillUpStart& start, Units units) {
    FuelRecord rec = fuel_record_as_typed(typed);
    rec.mpg = mpg_field(start.stretch, rec, units);
    return rec;
}
