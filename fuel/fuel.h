// The fuel-log program: the current vehicle's fill-ups ten to a page, adding and changing
// them with the miles-per-gallon bookkeeping, the totals display and the blank print form.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/units.h"
#include "screen/console.h"
#include "files/fuel_log_file.h"
#include "ledger/mpg_chart.h"

void run_tfuel(Console& console);

// ---- Pure pieces, tested on their own ----

// The figures of the totals display.
struct FuelDisplayTotals {
    double total_miles = 0, total_gallons = 0, total_cost = 0;
    double average_miles = 0, average_gallons = 0, average_cost = 0, average_mpg = 0;
};

// One pass over records 1 to N of an open log; the average economy in the vehicle's unit.
FuelDisplayTotals compute_totals(RecordFile& log, Units units = Units::us);

// The blank fuel-log form, one page of 66 lines.
void write_fuel_form(TextOutput& out, const std::string& company, const std::string& vehicle,
                     const std::string (&paid_texts)[6], Units units = Units::us);

// ---- The MPG chart (Shift+F2) ----

// Two steps a row on rows 3-17.
constexpr int mpg_graph_steps = 30;
// The newest full fills that fit beside the scale's labels (78 while the top has two digits).
MpgChart fuel_graph_chart(const std::vector<MpgPoint>& points);
// The chart on rows 2-22 of a screen whose rows 2-18 and 20-24 are blank: the scale's three
// values on the left, the bars (code page full and lower-half blocks, a clipped bar's top
// in colour 12), the average as a line where no bar covers its row, the first and last
// dates on row 18, the average and the way back on the help rows. At least one point.
void draw_mpg_graph(Console& console, const MpgChart& chart, Units units = Units::us);
