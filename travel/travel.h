// The travel-log program: the current vehicle's trips ten to a page with the miles of
// each; adding, changing and deleting trips; the totals per travel code; and the blank
// travel-log form on the printer.
#pragma once

#include <string>

#include "core/units.h"
#include "screen/console.h"

void run_ttravel(Console& console);

// ---- Pure pieces, tested on their own ----

// The blank travel-log form, one page of 66 lines: the company name, the vehicle name (8
// characters) and the four travel-code texts; the trips' column headed in the vehicle's
// distance.
void write_travel_form(TextOutput& out, const std::string& company, const std::string& vehicle,
                       const std::string (&travel_texts)[4], Units units = Units::us);
