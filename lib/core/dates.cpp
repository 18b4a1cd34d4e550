/*
 * Reads, writes, compares and reorders dates whose stored form is the text MM-DD-YY. Calendar
 * arithmetic goes through Date and a count of days, while sorting can use date_key on the text
 * directly. CSV input is brought to the stored form by log_date_from_text, and iso_date goes the
 * other way. Two values are shared by the whole process: the fixed date that today prefers to the
 * clock, and the home's field order, which home_date and home_stored_date apply.
 */
#include "core/dates.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/numbers.h"

namespace {

std::optional<Date> fixed_today;
DateOrder order_of_home = DateOrder::mdy;

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A month and a day as the date field takes them: the 29th of February in any year.
bool day_fits(int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    if ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30) return false;
    return month != 2 || day <= 29;
}

// Reads text[at] and text[at + 1] unchecked, so the caller must have tested the length. The value
// is written only on success.
bool two_digits(std::string_view text, size_t at, int& value) {
    char a = text[at], b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    value = (a - '0') * 10 + (b - '0');
    return true;
}

bool digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// A date read from a CSV file, as the logs store it: only what two-digit years can name.
std::optional<std::string> stored_date(int year, int month, int day) {
    // date_text drops the century, so a year outside the window would come back as another one:
    // 1979 would be stored as 79 and read as 2079. The -1 that marks an unusable year is refused
    // here too.
    if (year < 1980 || year > 2079 || !day_fits(month, day)) return std::nullopt;
    return date_text(Date{year, month, day});
}

}  // namespace

// Expects 0-99: 79 gives 2079 and 80 gives 1980.
int window_year(int two_digit_year) { return two_digit_year < 80 ? 2000 + two_digit_year : 1900 + two_digit_year; }

// ---- MM-DD-YY as the records hold it ----

bool valid_log_date(std::string_view date) { return date.size() == 8 && parse_date_text(date).has_value(); }

std::optional<Date> parse_date_text(std::string_view text) {
    // The length test comes first because the separators and digits after it are read by fixed
    // position. Longer text is accepted and its tail ignored; callers that need an exact date test
    // for 8 characters themselves.
    if (text.size() < 8 || text[2] != '-' || text[5] != '-') return std::nullopt;
    int month = 0, day = 0, year = 0;
    if (!two_digits(text, 0, month) || !two_digits(text, 3, day) || !two_digits(text, 6, year)) return std::nullopt;
    if (!day_fits(month, day)) return std::nullopt;
    return Date{window_year(year), month, day};
}

std::string date_text(const Date& date) {
    // Every real date is three fields of two digits, written as they are: a chart of the
    // longest log names some 11,000 days. Anything else takes printf's reading.
    const int fields[3] = {date.month % 100, date.day % 100, date.year % 100};
    // A remainder keeps the sign of its dividend, so a negative field would give characters that
    // are not digits; such dates go to snprintf. Its longest result, three signed pairs and two
    // dashes, is 11 characters and fits the buffer.
    if (fields[0] >= 0 && fields[1] >= 0 && fields[2] >= 0) {
        std::string text(8, '-');
        for (int f = 0; f < 3; ++f) {
            text[static_cast<size_t>(3 * f)] = static_cast<char>('0' + fields[f] / 10);
            text[static_cast<size_t>(3 * f + 1)] = static_cast<char>('0' + fields[f] % 10);
        }
        return text;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d", date.month % 100, date.day % 100, date.year % 100);
    return text;
}

std::int64_t date_key(std::string_view date) {
    // Nearly every stored date is six digits around its two separators: read them as they
    // stand. Anything else (blanks, zero bytes, damage) takes the general reading below,
    // which gives the same key for plain digits.
    auto digit = [&](std::size_t i) { return i < date.size() && date[i] >= '0' && date[i] <= '9'; };
    // Neither the separators nor the ranges are checked here, so the key orders texts and does not
    // prove them dates. "03-15-24" gives 240315 and then 20240315; "01-02-85" gives 19850102,
    // which sorts before it.
    if (digit(0) && digit(1) && digit(3) && digit(4) && digit(6) && digit(7)) {
        auto at = [&](std::size_t i) { return static_cast<std::int64_t>(date[i] - '0'); };
        std::int64_t year = at(6) * 10 + at(7);
        std::int64_t yymmdd = year * 10000 + (at(0) * 10 + at(1)) * 100 + at(3) * 10 + at(4);
        // All zeros would otherwise become 20000000 and pass for a date in 2000; 0 sorts before
        // every real key.
        if (yymmdd == 0) return 0;
        return (year < 80 ? 20000000 : 19000000) + yymmdd;
    }
    // Padding to 8 characters keeps the three substr calls below within the text when the field is
    // short or empty.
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

// ---- The calendar ----

int days_in_month(int year, int month) {
    // The month indexes the table directly and must be 1-12.
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap_year(year) ? 29 : days[month - 1];
}

long day_number(const Date& date) {
    // Days from the civil calendar (H. Hinnant's days_from_civil).
    int day = date.day > days_in_month(date.year, date.month) ? days_in_month(date.year, date.month) : date.day;
    // Years are counted from March, which puts the leap day at the end of the year: January and
    // February belong to the year before.
    long y = date.year - (date.month <= 2 ? 1 : 0);
    // Division truncates toward zero, so 399 is taken off first to round a negative year down to
    // its 400-year era.
    long era = (y >= 0 ? y : y - 399) / 400;
    long year_of_era = y - era * 400;
    long month_index = date.month > 2 ? date.month - 3 : date.month + 9;
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31
    // for April, 61 for May.
    long day_of_year = (153 * month_index + 2) / 5 + day - 1;
    long day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // An era has 146097 days, and 719468 is the distance from 1 March of year 0 to 1 January 1970,
    // which therefore gives 0.
    return era * 146097 + day_of_era - 719468;
}

Date add_months(const Date& date, int months) {
    // Months are counted in one number from year 0, so a change of year needs no case of its own:
    // January 2024 less one month is 24287, which is 2023 with remainder 11, December.
    long index = static_cast<long>(date.year) * 12 + (date.month - 1) + months;
    Date later;
    later.year = static_cast<int>(index >= 0 ? index / 12 : (index - 11) / 12);
    later.month = static_cast<int>(index - static_cast<long>(later.year) * 12) + 1;
    int last = days_in_month(later.year, later.month);
    // 31 January 2024 plus one month is 29 February. The lost days do not return, so adding two
    // months at once gives 31 March, but adding one twice gives 29 March.
    later.day = date.day > last ? last : date.day;
    return later;
}

Date add_days(const Date& date, long days) {
    // The civil date of a day number (H. Hinnant's civil_from_days).
    long z = day_number(date) + days + 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long day_of_era = z - era * 146097;
    // The corrections take out the leap days before dividing by 365. The last term matters on the
    // final day of an era, 146096, which would otherwise count as year 400 instead of 399.
    long year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    long month_index = (5 * day_of_year + 2) / 153;
    Date later;
    later.day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
    later.month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
    later.year = static_cast<int>(year_of_era + era * 400 + (later.month <= 2 ? 1 : 0));
    return later;
}

Date day_after(const Date& date) {
    // The 29th of February in a common year fails this test and moves on to 1 March, the same
    // answer add_days gives for one day.
    if (date.day < days_in_month(date.year, date.month)) return Date{date.year, date.month, date.day + 1};
    if (date.month < 12) return Date{date.year, date.month + 1, 1};
    return Date{date.year + 1, 1, 1};
}

// Compares day numbers, so the 29th and the 28th of February in a common year are neither before
// the other, although == tells them apart.
bool date_before(const Date& a, const Date& b) { return day_number(a) < day_number(b); }

Date today() {
    if (fixed_today) return *fixed_today;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // struct tm counts years from 1900 and months from 0.
    return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void set_today(std::optional<Date> date) { fixed_today = date; }

// ---- Dates of CSV files ----

std::optional<std::string> iso_date(std::string_view log_date) {
    std::string iso(10, '0');
    // The string already has its 10 characters, which iso_date_chars overwrites in place.
    if (!iso_date_chars(log_date, iso.data())) return std::nullopt;
    return iso;
}

bool iso_date_chars(std::string_view log_date, char* out) {
    // Writes exactly 10 characters to out with no terminating zero, and nothing when it returns
    // false.
    std::optional<Date> date = log_date.size() == 8 ? parse_date_text(log_date) : std::nullopt;
    if (!date) return false;
    // The window's years are 1980-2079: always four digits.
    out[0] = static_cast<char>('0' + date->year / 1000);
    out[1] = static_cast<char>('0' + date->year / 100 % 10);
    out[2] = static_cast<char>('0' + date->year / 10 % 10);
    out[3] = static_cast<char>('0' + date->year % 10);
    out[4] = '-';
    // Month and day are copied from the text, so "02-29-23" becomes 2023-02-29 and is not moved to
    // the 28th.
    out[5] = log_date[0];
    out[6] = log_date[1];
    out[7] = '-';
    out[8] = log_date[3];
    out[9] = log_date[4];
    return true;
}

std::optional<std::string> log_date_from_text(std::string_view text, DateOrder order) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // A time of day after the date (" 10:42", "T10:42:00Z") belongs to no log field.
    size_t cut = text.find_first_of(" T");
    // The shortest date, such as "1/2/24", has 6 characters, so an earlier blank or T cannot
    // follow a whole date. It stays in the text and fails the digit test below.
    if (cut != std::string_view::npos && cut >= 6) text = text.substr(0, cut);
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Runs one step past the end so that the last part is pushed as well. Separators may be mixed,
    // and two in a row leave an empty part, which is refused below.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '/' || text[i] == '-' || text[i] == '.') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() != 3) return std::nullopt;
    for (std::string_view part : parts)
        if (!digits(part) || part.size() > 4) return std::nullopt;
    // stoi throws on text without digits or too large for an int; the tests above have left one to
    // four digits.
    auto number = [](std::string_view part) { return std::stoi(std::string(part)); };
    auto year_of = [&](std::string_view part) -> int {
        if (part.size() == 4) return number(part);
        if (part.size() == 2) return window_year(number(part));
        // One or three digits name no year; stored_date turns -1 into no date.
        return -1;
    };
    // An ISO date is read as one whatever the order asked for.
    if (parts[0].size() == 4 && text[4] == '-') return stored_date(number(parts[0]), number(parts[1]), number(parts[2]));
    // A leading year with other separators counts only in year-first order: 2024/03/05 is refused
    // under mdy, while 2024-03-05 was taken above.
    if (parts[0].size() > 2 && order != DateOrder::ymd) return std::nullopt;
    // The same "03/04/24" is stored as 03-04-24 under mdy, 04-03-24 under dmy and 04-24-03 under
    // ymd.
    switch (order) {
    case DateOrder::mdy:
        if (parts[0].size() > 2 || parts[1].size() > 2) return std::nullopt;
        return stored_date(year_of(parts[2]), number(parts[0]), number(parts[1]));
    case DateOrder::dmy:
        if (parts[0].size() > 2 || parts[1].size() > 2) return std::nullopt;
        return stored_date(year_of(parts[2]), number(parts[1]), number(parts[0]));
    case DateOrder::ymd:
        if (parts[1].size() > 2 || parts[2].size() > 2) return std::nullopt;
        return stored_date(year_of(parts[0]), number(parts[1]), number(parts[2]));
    }
    return std::nullopt;
}

std::optional<DateOrder> date_order_named(std::string_view word) {
    // The words must match exactly, in lower case; date_order_word gives the same ones back.
    if (word == "mdy") return DateOrder::mdy;
    if (word == "dmy") return DateOrder::dmy;
    if (word == "ymd") return DateOrder::ymd;
    return std::nullopt;
}

const char* date_order_word(DateOrder order) {
    switch (order) {
    case DateOrder::mdy: return "mdy";
    case DateOrder::dmy: return "dmy";
    case DateOrder::ymd: return "ymd";
    }
    return "mdy";
}

namespace {

// Looks at the length and dashes but not the digits, so a blank field with its dashes in place is
// reordered like a date.
bool date_shaped(std::string_view text) { return text.size() == 8 && text[2] == '-' && text[5] == '-'; }

}  // namespace

std::string shown_date(std::string_view stored, DateOrder order) {
    // Text of another shape is passed through unchanged, so blank or damaged fields show as they
    // are stored.
    if (order == DateOrder::mdy || !date_shaped(stored)) return std::string(stored);
    std::string_view mm = stored.substr(0, 2), dd = stored.substr(3, 2), yy = stored.substr(6, 2);
    if (order == DateOrder::dmy) return std::string(dd) + "-" + std::string(mm) + "-" + std::string(yy);
    return std::string(yy) + "-" + std::string(mm) + "-" + std::string(dd);
}

// Undoes shown_date for the same order. Day-first is a plain swap both ways, but year-first is a
// rotation: "24-03-15" has to become "03-15-24".
std::string stored_date(std::string_view shown, DateOrder order) {
    if (order == DateOrder::mdy || !date_shaped(shown)) return std::string(shown);
    std::string_view a = shown.substr(0, 2), b = shown.substr(3, 2), c = shown.substr(6, 2);
    if (order == DateOrder::dmy) return std::string(b) + "-" + std::string(a) + "-" + std::string(c);
    return std::string(b) + "-" + std::string(c) + "-" + std::string(a);
}

DateOrder home_date_order() { return order_of_home; }
void set_home_date_order(DateOrder order) { order_of_home = order; }
std::string home_date(std::string_view stored) { return shown_date(stored, order_of_home); }
std::string home_stored_date(std::string_view shown) { return stored_date(shown, order_of_home); }

// The fields stand in the order shown_date writes them, so the two must change together.
const char* date_picture(DateOrder order) {
    switch (order) {
    case DateOrder::mdy: return "MM-DD-YY";
    case DateOrder::dmy: return "DD-MM-YY";
    case DateOrder::ymd: return "YY-MM-DD";
    }
    return "MM-DD-YY";
}
