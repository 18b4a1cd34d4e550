// Calendar dates of the suite's MM-DD-YY texts: the two-digit year read through the
// century window (80-99 the 1900s, 00-79 the 2000s), months added as a calendar does,
// days counted between dates, and today's date from the clock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct Date {
    int year = 2000;  // with its century
    int month = 1;    // 1-12
    int day = 1;      // 1-31
    friend bool operator==(const Date&, const Date&) = default;
};

// A date text MM-DD-YY (the first 8 characters); nothing when it is no date (blanks, zero
// bytes, a month outside 1-12, a day outside the month; the 29th of February is taken in
// any year, as the date entry takes it, and counts as the 28th where the year has none).
std::optional<Date> parse_date_text(std::string_view text);
// MM-DD-YY.
std::string date_text(const Date& date);

// Days from 1 January 1970; the 29th of February of a common year as the 28th.
long day_number(const Date& date);
inline long days_between(const Date& from, const Date& to) { return day_number(to) - day_number(from); }
// Whole calendar months later (or earlier); a day beyond the new month's end is its last day.
Date add_months(const Date& date, int months);
bool date_before(const Date& a, const Date& b);

// Today, from the system clock (local time) unless a test has fixed it.
Date today();
// Fixes the date today() gives; nothing gives the clock back.
void set_today(std::optional<Date> date);
