/*
 * Converts between MM-DD-YY text and Date values, and does date arithmetic on two linear scales:
 * day counts for comparing, month counts for shifting. A parsed February 29 may fall in a common
 * year, so day_number and add_months each clamp the day themselves. A date stored by set_today
 * overrides the clock in today().
 */
#include "core/calendar.h"

#include <cstdio>
#include <ctime>

namespace {

std::optional<Date> fixed_today;

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1-12, since it indexes the table unchecked.
int days_in_month(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

// The caller guarantees that at + 1 lies inside text; value stays unchanged on failure.
bool two_digits(std::string_view text, size_t at, int& value) {
    char a = text[at], b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    value = (a - '0') * 10 + (b - '0');
    return true;
}

}  // namespace

std::optional<Date> parse_date_text(std::string_view text) {
    if (text.size() < 8 || text[2] != '-' || text[5] != '-') return std::nullopt;
    int month = 0, day = 0, year = 0;
    if (!two_digits(text, 0, month) || !two_digits(text, 3, day) || !two_digits(text, 6, year)) return std::nullopt;
    if (month < 1 || month > 12 || day < 1) return std::nullopt;
    int full_year = year < 80 ? 2000 + year : 1900 + year;
    // The date entry takes the 29th of February in any year.
    int last_day = month == 2 ? 29 : days_in_month(full_year, month);
    if (day > last_day) return std::nullopt;
    return Date{full_year, month, day};
}

std::string date_text(const Date& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d", date.month % 100, date.day % 100, date.year % 100);
    return text;
}

long day_number(const Date& date) {
    // Days from the civil calendar (H. Hinnant's days_from_civil).
    int day = date.day > days_in_month(date.year, date.month) ? days_in_month(date.year, date.month) : date.day;
    // Years are counted from March, putting the leap day last: January 2000 belongs to year 1999.
    long y = date.year - (date.month <= 2 ? 1 : 0);
    long era = (y >= 0 ? y : y - 399) / 400;
    long year_of_era = y - era * 400;
    long month_index = date.month > 2 ? date.month - 3 : date.month + 9;
    // Days since March 1: April 1 has month_index 1, so 155 / 5 + 0 = 31.
    long day_of_year = (153 * month_index + 2) / 5 + day - 1;
    long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

Date add_months(const Date& date, int months) {
    long index = static_cast<long>(date.year) * 12 + (date.month - 1) + months;
    Date later;
    // Division truncates toward zero, so a negative index is lowered by 11 first: -1 gives year
    // -1, month 12.
    later.year = static_cast<int>(index >= 0 ? index / 12 : (index - 11) / 12);
    later.month = static_cast<int>(index - static_cast<long>(later.year) * 12) + 1;
    int last = days_in_month(later.year, later.month);
    later.day = date.day > last ? last : date.day;
    return later;
}

// February 28 and 29 of a common year share a day number, so neither is before the other.
bool date_before(const Date& a, const Date& b) { return day_number(a) < day_number(b); }

Date today() {
    if (fixed_today) return *fixed_today;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void set_today(std::optional<Date> date) { fixed_today = date; }
