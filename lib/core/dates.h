// The suite's dates. The logs and cards store MM-DD-YY with two-digit years, read through
// one century window: 80-99 are 1980-1999, 00-79 are 2000-2079. Here are the dates as
// texts (the records' MM-DD-YY, the key by which the programs compare them), as calendar
// dates (days between them, months added, month ends, today) and as CSV files write them.
#pragma once

#include "core/date_order.h"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct Date {
    int year = 2000;  // with its century
    int month = 1;    // 1-12
    int day = 1;      // 1-31
    friend bool operator==(const Date&, const Date&) = default;
};

// The year with its century, from the two digits of a stored date.
int window_year(int two_digit_year);

// ---- MM-DD-YY as the records hold it ----

// An 8-character MM-DD-YY as the date field takes it: month 01-12, day 01-31, at most 30
// in April, June, September and November, at most 29 in February (any year).
bool valid_log_date(std::string_view date);
// A date text MM-DD-YY (the first 8 characters); nothing when it is no date (blanks, zero
// bytes, a month outside 1-12, a day outside the month; the 29th of February is taken in
// any year, as the date entry takes it, and counts as the 28th where the year has none).
std::optional<Date> parse_date_text(std::string_view text);
// MM-DD-YY.
std::string date_text(const Date& date);

// The key by which dates are compared: YYYYMMDD, so that a log running from 1999 into
// 2000 keeps its order. A date of zero bytes or blanks gives 0 and so sorts before every
// real date.
std::int64_t date_key(std::string_view date);

// ---- The calendar ----

// The last day of a month: 28 to 31.
int days_in_month(int year, int month);
// Days from 1 January 1970; the 29th of February of a common year as the 28th.
long day_number(const Date& date);
inline long days_between(const Date& from, const Date& to) { return day_number(to) - day_number(from); }
// Whole calendar months later (or earlier); a day beyond the new month's end is its last day.
Date add_months(const Date& date, int months);
// So many days later (or earlier), through month and year ends.
Date add_days(const Date& date, long days);
// The next day; after a month's last day (or a day beyond it), the first of the next month.
Date day_after(const Date& date);
bool date_before(const Date& a, const Date& b);

// Today, from the system clock (local time) unless a test has fixed it.
Date today();
// Fixes the date today() gives; nothing gives the clock back.
void set_today(std::optional<Date> date);

// ---- Dates of CSV files ----

// "1986-01-05" for "01-05-86"; nothing when the text is not a valid log date.
std::optional<std::string> iso_date(std::string_view log_date);
// The same as its ten characters written at out; false, nothing written, for no valid date.
bool iso_date_chars(std::string_view log_date, char* out);


// ---- The home's date order at the edges ----
// The files keep MM-DD-YY; a day-first home shows and takes DD-MM-YY, a year-first one
// YY-MM-DD, in the same eight cells with the separators in their places.

// "mdy", "dmy", "ymd" and back; nothing for another word.
std::optional<DateOrder> date_order_named(std::string_view word);
const char* date_order_word(DateOrder order);
// A stored MM-DD-YY as the home shows it, and a shown (typed) one as the file keeps it;
// any text that is not eight characters with its two separators stays as it is.
std::string shown_date(std::string_view stored, DateOrder order);
std::string stored_date(std::string_view shown, DateOrder order);

// The order of the home in use ("dates = " of its TML.CFG): the Home sets it while it lives,
// so that every screen, paper and command output writes its dates one way. Month first
// until a home says otherwise.
DateOrder home_date_order();
void set_home_date_order(DateOrder order);
// A stored MM-DD-YY as the home in use shows it, and a typed one as the files keep it.
std::string home_date(std::string_view stored);
std::string home_stored_date(std::string_view shown);
inline std::string home_date(const Date& date) { return home_date(date_text(date)); }
// The picture of a date in the home's order: "MM-DD-YY", "DD-MM-YY" or "YY-MM-DD".
const char* date_picture(DateOrder order);

// A date of a CSV file as MM-DD-YY: YYYY-MM-DD always (a time after it is ignored), other
// dates of numbers separated by "/", "-" or "." in the given order, with a four-digit
// year or a two-digit one; the year must lie in 1980-2079. Nothing for anything else.
std::optional<std::string> log_date_from_text(std::string_view text, DateOrder order);
