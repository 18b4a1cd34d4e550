// The maintenance-log program: the current vehicle's maintenance, accessory and expense
// records ten to a page; adding, changing, hiding the date of and deleting them; and the
// blank maintenance form on the printer.
#pragma once

#include <optional>
#include <string>

#include "screen/console.h"

void run_tmaint(Console& console);

// ---- Pure pieces, tested on their own ----

// The bottom record of the page a paging key (scan character "I" PgUp, "Q" PgDn, "G" Home,
// "O" End) loads, or nothing when the key does nothing. n: record count; base: the record
// just before the first row of the page on screen (0 when it starts at record 1); first /
// last: the records in the top and bottom rows (0 for an empty row).
std::optional<long> page_key_bottom(char scan, long n, long base, long first, long last);

// The rows a page ending with record bottom fills (the first ones from the top) and the
// record before its first row.
struct PageSpan {
    long rows = 0;
    long base = 0;
};
PageSpan page_span(long bottom);

// The blank maintenance form, one page of 66 lines: the company name, the vehicle name
// (8 characters) and the texts of the paid codes A-F and the maintenance codes G-N.
void write_maint_form(TextOutput& out, const std::string& company, const std::string& vehicle,
                      const std::string (&paid_texts)[6], const std::string (&maint_texts)[8]);
