// A number as another tracker's export writes it, brought to the strict reading of
// numbers: what trackers really write around a number is taken off by name (a currency
// symbol or code before or after it, thousands separators in their places, a decimal
// comma), and anything else refuses the cell ("1O.50", "0x10", "1e1", "1,2,3").
#pragma once

#include <optional>
#include <string_view>

// How the file marks its decimals: with a point, with a comma, or unknown, in which case
// one comma not followed by a group of exactly three digits is a decimal comma
// ("12,5", while "106,421" is a reading of 106421).
enum class DecimalMark { unknown, point, comma };

std::optional<double> tracker_number(std::string_view cell, DecimalMark mark = DecimalMark::unknown,
                                     bool sign_allowed = false);
