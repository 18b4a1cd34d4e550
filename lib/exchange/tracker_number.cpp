/*
 * Strips what surrounds a tracker's number and rewrites the rest as plain digits with a point.
 * tracker_number removes blanks, a currency and a permitted minus sign, settles which mark is the
 * decimal one, checks the grouping of the whole part, and then hands the result to
 * read_strict_number. The helpers do not check for digits, so stray letters travel as far as that
 * last call.
 */
#include "exchange/tracker_number.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/numbers.h"

namespace {

// The currencies the trackers' exports are seen with, as a symbol or an ISO code; a
// longer name before the shorter one it ends in ("US$" before "$").
constexpr std::string_view currencies[] = {
    "US$", "CA$", "AU$", "NZ$", "R$", "$", "\u20ac", "\u00a3", "\u00a5", "\u20b9", "\u20bd", "\u20ba", "\u20a9",
    "z\u0142", "K\u010d", "kr", "Fr.", "CHF", "USD", "EUR", "GBP", "CAD", "AUD", "NZD", "BRL", "PLN", "SEK",
    "NOK", "DKK", "CZK", "HUF", "JPY", "INR", "RUB", "TRY", "ZAR", "MXN", "KRW"};

bool same_letters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Blanks, and the no-break spaces that locales put between an amount and its currency.
std::string_view without_blanks(std::string_view text) {
    // Returns a count of bytes, not characters: the two no-break spaces take two and three bytes
    // in UTF-8.
    auto blank_at_start = [&]() -> size_t {
        if (!text.empty() && (text[0] == ' ' || text[0] == '\t')) return 1;
        if (text.substr(0, 2) == "\u00a0") return 2;
        if (text.substr(0, 3) == "\u202f") return 3;
        return 0;
    };
    auto blank_at_end = [&]() -> size_t {
        if (!text.empty() && (text.back() == ' ' || text.back() == '\t')) return 1;
        if (text.size() >= 2 && text.substr(text.size() - 2) == "\u00a0") return 2;
        if (text.size() >= 3 && text.substr(text.size() - 3) == "\u202f") return 3;
        return 0;
    };
    for (size_t n; (n = blank_at_start()) > 0;) text.remove_prefix(n);
    for (size_t n; (n = blank_at_end()) > 0;) text.remove_suffix(n);
    return text;
}

// The text without one currency before or after it.
std::string_view without_currency(std::string_view text) {
    for (std::string_view c : currencies) {
        // The text must be longer than the currency, so a cell of "USD" alone stays as it is. One
        // call takes off one currency: "$5 USD" becomes "5 USD".
        if (text.size() > c.size() && same_letters(text.substr(0, c.size()), c))
            return without_blanks(text.substr(c.size()));
        if (text.size() > c.size() && same_letters(text.substr(text.size() - c.size()), c))
            return without_blanks(text.substr(0, text.size() - c.size()));
    }
    return text;
}

// Digits grouped by the separator in threes after a first group of one to three:
// "1,234,567". The digits alone, or nothing when a group is out of place.
std::optional<std::string> ungrouped(std::string_view text, char separator) {
    std::string digits;
    size_t group = 0, groups = 0;
    for (char c : text) {
        if (c == separator) {
            // The first group needs one to three characters and later ones exactly three:
            // "1,23,456" fails at its second comma, where the group holds two.
            if ((groups == 0 && (group == 0 || group > 3)) || (groups > 0 && group != 3)) return std::nullopt;
            ++groups;
            group = 0;
            continue;
        }
        digits += c;
        ++group;
    }
    // The last group has no separator after it, so it is checked here. Text without separators may
    // have any length.
    if (groups > 0 && group != 3) return std::nullopt;
    return digits;
}

}  // namespace

std::optional<double> tracker_number(std::string_view cell, DecimalMark mark, bool sign_allowed) {
    std::string_view text = without_currency(without_blanks(cell));
    bool negative = false;
    if (sign_allowed && !text.empty() && text[0] == '-') {
        negative = true;
        // A second pass after the sign lets both "$-5" and "-$5" through.
        text = without_currency(without_blanks(text.substr(1)));
    }
    size_t comma = text.rfind(','), point = text.rfind('.');
    bool has_comma = comma != std::string_view::npos, has_point = point != std::string_view::npos;
    if (mark == DecimalMark::unknown) {
        // With both marks present, the later one is the decimal: "1.234,50" has a decimal comma.
        // Several commas without a point are separators, as in "1,234,567", and a point without
        // commas is the decimal, so "1.234" is not read as thousands.
        if (has_comma && has_point)
            mark = comma > point ? DecimalMark::comma : DecimalMark::point;
        else if (has_comma)
            mark = std::count(text.begin(), text.end(), ',') == 1 && text.size() - comma - 1 != 3 ? DecimalMark::comma
                                                                                               : DecimalMark::point;
        else
            mark = DecimalMark::point;
    }
    const char decimal = mark == DecimalMark::comma ? ',' : '.';
    const char separator = mark == DecimalMark::comma ? '.' : ',';
    size_t at = text.rfind(decimal);
    std::string_view whole = text.substr(0, at), fraction;
    if (at != std::string_view::npos) fraction = text.substr(at + 1);
    // Refuses a separator after the decimal mark and a second decimal mark. With the mark given as
    // a point, "1.234,567" fails because its fraction holds a comma.
    if (fraction.find_first_of(".,") != std::string_view::npos || whole.find(decimal) != std::string_view::npos)
        return std::nullopt;
    std::optional<std::string> digits = ungrouped(whole, separator);
    if (!digits) return std::nullopt;
    // The number is rebuilt with a point whatever the file's mark was: "1.234,50" becomes
    // "1234.50".
    std::string number = *digits;
    if (at != std::string_view::npos) number += "." + std::string(fraction);
    std::optional<double> value = read_strict_number(number);
    if (value && negative) *value = -*value;
    return value;
}
