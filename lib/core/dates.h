// Dates as the logs store them, MM-DD-YY with two-digit years, and the century window by
// which every program compares them: years 80-99 are the 1900s, 00-79 the 2000s.
#pragma once

#include <cstdint>
#include <string_view>

// The key by which dates are compared: YYYYMMDD, so that a log running from 1999 into
// 2000 keeps its order. A date of zero bytes or blanks gives 0 and so sorts before every
// real date.
std::int64_t date_key(std::string_view date);

