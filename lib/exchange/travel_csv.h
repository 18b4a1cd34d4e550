// The travel log in the tml format of CSV: every field of every trip, the placeholder and
// deleted trips included, with the cells of log_csv.h (texts without their padding, a
// field of zero bytes as U+2400, dates as YYYY-MM-DD through the century window).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/travel_log_file.h"

// record, status, date, start, end, code, destination, purpose, tolls
const std::vector<std::string>& tml_travel_header();
std::vector<std::string> tml_travel_row(const TravelRecord& record);
// A row back into a trip; nothing with *why set when a cell does not fit its field.
std::optional<TravelRecord> travel_record_from_tml(const std::vector<std::string>& cells, std::string* why);
