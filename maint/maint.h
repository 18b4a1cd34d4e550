// The maintenance-log program: the current vehicle's maintenance, accessory and expense
// records ten to a page; adding, changing, hiding the date of and deleting them; and the
// blank maintenance form on the printer.
#pragma once

#include <string>

#include "core/units.h"
#include "screen/console.h"

void run_tmaint(Console& console);

// ---- Pure pieces, tested on their own ----

// The blank maintenance form, one page of 66 lines: the company name, the vehicle name
// (8 characters) and the texts of the paid codes A-F and the maintenance codes G-N; the
// odometer's column headed in the vehicle's distance.
void write_maint_form(TextOutput& out, const std::string& company, const std::string& vehicle,
                      const std::string (&paid_texts)[6], const std::string (&maint_texts)[8],
                      Units units = Units::us);
