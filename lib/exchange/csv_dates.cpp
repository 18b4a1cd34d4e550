/*
 * Checks the logs' eight-character dates and converts between them and the dates of CSV files.
 * Going out, a log date is validated, given its century and rearranged. Coming in, a text is
 * trimmed, cut at a time of day, split at its separators and ordered, and then one builder checks
 * the range and writes the log's form. A text that fails on the way gives an empty result, not an
 * exception.
 */
#include "exchange/csv_dates.h"

#include <cctype>
#include <vector>

namespace {

bool digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool day_fits(int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    if ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30) return false;
    // No year is passed in, so February 29 fits whatever the year.
    return month != 2 || day <= 29;
}

std::string two(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

// The year is tested with its century, before that is dropped: 1986, 1, 5 gives "01-05-86", while
// 1886 is refused and does not turn into the same text.
std::optional<std::string> make(int year, int month, int day) {
    if (year < 1980 || year > 2079 || !day_fits(month, day)) return std::nullopt;
    return two(month) + "-" + two(day) + "-" + two(year % 100);
}

}  // namespace

int window_year(int two_digit_year) { return two_digit_year < 80 ? 2000 + two_digit_year : 1900 + two_digit_year; }

bool valid_log_date(std::string_view date) {
    // The length comes first, since the fixed positions read after it need eight characters.
    if (date.size() != 8 || date[2] != '-' || date[5] != '-') return false;
    if (!digits(date.substr(0, 2)) || !digits(date.substr(3, 2)) || !digits(date.substr(6, 2))) return false;
    return day_fits(std::stoi(std::string(date.substr(0, 2))), std::stoi(std::string(date.substr(3, 2))));
}

std::optional<std::string> iso_date(std::string_view log_date) {
    if (!valid_log_date(log_date)) return std::nullopt;
    int year = window_year(std::stoi(std::string(log_date.substr(6, 2))));
    return std::to_string(year) + "-" + std::string(log_date.substr(0, 2)) + "-" + std::string(log_date.substr(3, 2));
}

std::optional<std::string> log_date_from_text(std::string_view text, DateOrder order) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    // A time of day after the date (" 10:42", "T10:42:00Z") belongs to no log field.
    size_t cut = text.find_first_of(" T");
    // The shortest date, "1-5-86", has six characters, so a blank or T before that cannot start a
    // time; the text then stays whole and fails the digit test.
    if (cut != std::string_view::npos && cut >= 6) text = text.substr(0, cut);
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Runs one step past the end so that the last part is closed too. Two separators in a row give
    // an empty part, which is refused below.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '/' || text[i] == '-' || text[i] == '.') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() != 3) return std::nullopt;
    for (std::string_view part : parts)
        if (!digits(part) || part.size() > 4) return std::nullopt;
    // Parts have one to four digits by now, so the conversion can neither fail nor overflow.
    auto number = [](std::string_view part) { return std::stoi(std::string(part)); };
    auto year_of = [&](std::string_view part) -> int {
        if (part.size() == 4) return number(part);
        if (part.size() == 2) return window_year(number(part));
        // A year of one or three digits; -1 is out of range for make, which then returns nothing.
        return -1;
    };
    // An ISO date is read as one whatever the order asked for.
    if (parts[0].size() == 4 && text[4] == '-') return make(number(parts[0]), number(parts[1]), number(parts[2]));
    // With a four-digit year in front and another separator, as in 1986/01/05, the text is read
    // only under ymd.
    if (parts[0].size() > 2 && order != DateOrder::ymd) return std::nullopt;
    // "5/1/86" becomes 05-01-86 under mdy and 01-05-86 under dmy.
    switch (order) {
    case DateOrder::mdy:
        if (parts[0].size() > 2 || parts[1].size() > 2) return std::nullopt;
        return make(year_of(parts[2]), number(parts[0]), number(parts[1]));
    case DateOrder::dmy:
        if (parts[0].size() > 2 || parts[1].size() > 2) return std::nullopt;
        return make(year_of(parts[2]), number(parts[1]), number(parts[0]));
    case DateOrder::ymd:
        if (parts[1].size() > 2 || parts[2].size() > 2) return std::nullopt;
        return make(year_of(parts[0]), number(parts[1]), number(parts[2]));
    }
    return std::nullopt;
}
