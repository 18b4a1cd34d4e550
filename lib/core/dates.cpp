#include "core/dates.h"

#include <cmath>
#include <string>

#include "core/numbers.h"

std::int64_t date_key(std::string_view date) {
    // Nearly every stored date is six digits around its two separators: read them as they
    // stand. Anything else (blanks, zero bytes, damage) takes the general reading below,
    // which gives the same key for plain digits.
    auto digit = [&](std::size_t i) { return i < date.size() && date[i] >= '0' && date[i] <= '9'; };
    if (digit(0) && digit(1) && digit(3) && digit(4) && digit(6) && digit(7)) {
        auto at = [&](std::size_t i) { return static_cast<std::int64_t>(date[i] - '0'); };
        std::int64_t year = at(6) * 10 + at(7);
        std::int64_t yymmdd = year * 10000 + (at(0) * 10 + at(1)) * 100 + at(3) * 10 + at(4);
        if (yymmdd == 0) return 0;
        return (year < 80 ? 20000000 : 19000000) + yymmdd;
    }
    std::string padded(date.substr(0, 8));
    padded.resize(8, ' ');
    // Year, month and day read together as YYMMDD, as the log programs always compared them.
    std::string yymmdd = padded.substr(6, 2) + padded.substr(0, 2) + padded.substr(3, 2);
    double n = text_to_number(yymmdd);
    // Six characters of digits make at most 999999; a larger value comes from a damaged
    // field (an exponent, a hexadecimal form), is no date, and sorts with the empty ones
    // rather than overflowing the key.
    if (!(n > 0) || n > 999999) return 0;
    auto yymmdd_value = static_cast<std::int64_t>(std::llround(n));
    std::int64_t year = yymmdd_value / 10000;
    std::int64_t century = year < 80 ? 20000000 : 19000000;
    return century + yymmdd_value;
}
