// Where each vehicle's units are kept: UNITS.CFG on the data drive, a text file of the
// suite's own beside TML.CTL, one line a vehicle ("VAN-2 = metric"), "#" starting a
// comment. The record layouts have no room for it and keep their bytes. A vehicle without
// a line is a US vehicle, so a home that never had another unit has no such file.
#pragma once

#include <string>
#include <string_view>

#include "core/units.h"

constexpr const char* units_file_name = "UNITS.CFG";

// The units of the vehicle (its 8-byte name, trailing blanks or not) on the drive. A line
// naming a unit the suite does not know is a notice that says which line to mend.
Units vehicle_units(char drive, std::string_view vehicle_name);
// Writes the vehicle's units into the file, through the current journal when there is one
// (a vehicle's slot, files and units are one change). US takes the vehicle's line out; a
// home that has no file and only US vehicles gets none.
void set_vehicle_units(char drive, std::string_view vehicle_name, Units units);

// The file's text with the vehicle's line set (or taken out for US), other lines kept.
std::string units_file_with(std::string_view text, std::string_view vehicle_name, Units units);
// The units a file's text gives the vehicle.
Units units_in_file(std::string_view text, std::string_view vehicle_name);
