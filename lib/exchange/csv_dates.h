// The logs' dates (MM-DD-YY, two-digit years) and the dates of CSV files. Two-digit years
// go through the suite's century window: 80-99 are 1980-1999, 00-79 are 2000-2079.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// An 8-character MM-DD-YY as the date field takes it: month 01-12, day 01-31, at most 30
// in April, June, September and November, at most 29 in February (any year).
bool valid_log_date(std::string_view date);
// "1986-01-05" for "01-05-86"; nothing when the text is not a valid log date.
std::optional<std::string> iso_date(std::string_view log_date);
// The year with its century, from the two digits of a log date.
int window_year(int two_digit_year);

enum class DateOrder { mdy, dmy, ymd };

// A date of a CSV file as MM-DD-YY: YYYY-MM-DD always (a time after it is ignored), other
// dates of numbers separated by "/", "-" or "." in the given order, with a four-digit
// year or a two-digit one; the year must lie in 1980-2079. Nothing for anything else.
std::optional<std::string> log_date_from_text(std::string_view text, DateOrder order);
