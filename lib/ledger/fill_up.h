// A new fill-up at the end of the fuel log: what it starts from and the rules it must keep,
// the same whether it is typed into tfuel's add form or given to tml add fuel. The field
// kinds of the form (a date of the date check, digits with their point placed, Y or N, a
// paid code A-F or blank, a comment of blank to z) give the typed texts their shape; these
// are the rules beyond the shape, and the record the typed texts make.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/units.h"
#include "files/fuel_log_file.h"
#include "files/record_file.h"
#include "ledger/fuel_mpg.h"

// What the next fill-up after record n starts from: the last one's odometer and date and
// the stretch its MPG closes. Read before anything else of the log: a written fill-up
// keeps the unused bytes (66-127) of the record read last, here the base of the stretch.
struct FillUpStart {
    double last_odometer = 0;
    std::string default_date;  // the date field's default: the last fill-up's, "00-00-00" after the beginning record
    MpgStretch stretch;
};
FillUpStart read_fill_up_start(RecordFile& log, long n);

// The rules a typed field must keep beyond its shape.
enum class FillUpRule {
    odometer_above_last,  // above the last reading of the log ("* PLEASE ENTER ODOMETER AGAIN *")
    some_fuel,            // not 000.0 ("* PLEASE ENTER GALLONS AGAIN *")
    some_cost,            // not 000.00 ("* PLEASE ENTER COST AGAIN *")
};
// Whether the odometer as typed ("012345.6") keeps its rule.
bool odometer_keeps_rule(std::string_view typed, const FillUpStart& start);
// Whether the fuel (3 + 1 digits) and the cost (3 + 2) as typed are more than nothing.
bool fuel_keeps_rule(std::string_view typed);
bool cost_keeps_rule(std::string_view typed);

// The form's typed texts: date MM-DD-YY, odometer 6 + 1 digits, fuel 3 + 1, fill "Y"/"N"
// as typed (either case), cost 3 + 2, paid code as typed or blank, comment up to 18.
struct TypedFillUp {
    std::string date, odometer, fuel, fill, cost, paid, comments;
};
// The record of the typed texts, its MPG field left empty.
FuelRecord fuel_record_as_typed(const TypedFillUp& typed);
// The record the typed fill-up makes, its MPG field by the one MPG rule in the vehicle's
// units.
FuelRecord fill_up_record(const TypedFillUp& typed, const FillUpStart& start, Units units);
