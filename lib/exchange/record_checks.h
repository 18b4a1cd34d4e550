// The checks a log record must pass, whatever writes it: a screen's form, tml import of
// every format, tml check and its repair, and the commands that add records. The screens'
// field kinds give a typed record this shape by construction; a record that comes from a
// file is held to the same rules here, so that nothing can store what a screen could not.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"

// A number field as the programs write one: blanks, an optional "-", digits with at most
// one point, blanks to the end (the typed shape "012345.6" and the converted one
// " 12345.6" both).
bool number_field_reads(std::string_view field);

// A field as a finding shows it: its bytes in quotes, trailing blanks left off; a field of
// zero bytes (never written) said so.
std::string field_in_quotes(std::string_view field);

// What is wrong with fuel record k's fields (1 is the beginning record, whose date, MPG
// and codes are never written), each said as "odometer \"01#301\" does not read as a
// number"; nothing for a sound record. The order of the odometers and the MPG belong to
// the log as a whole and are checked there.
std::vector<std::string> fuel_record_faults(const FuelRecord& record, long k);
// The same for a maintenance record that is not the placeholder: status, date-hidden
// flag, date, the numbers, total = cost + tax, and the three code positions (paid A-F,
// maintenance G-N, loan "+", "*" or "#", each or a blank).
std::vector<std::string> maint_record_faults(const MaintRecord& record);
