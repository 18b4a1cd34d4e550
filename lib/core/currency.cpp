/*
 * Keeps the one currency setting of the process and turns it into text. Amounts arrive already
 * formatted with "$", and in_currency swaps that sign byte for byte, while words, headings and
 * UTF-8 signs come from fixed choices per currency.
 */
#include "core/currency.h"

#include <cctype>

namespace {
Currency currency_of_home = Currency::dollar;
}

Currency home_currency() { return currency_of_home; }
void set_home_currency(Currency currency) { currency_of_home = currency; }

std::optional<Currency> currency_named(std::string_view word) {
    std::string folded;
    // tolower needs a value in unsigned char range, and the bytes of a UTF-8 sign may be negative
    // as char.
    for (char c : word) folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (folded == "$" || folded == "usd" || folded == "dollar") return Currency::dollar;
    if (folded == "\xC2\xA3" || folded == std::string(1, pound_sign) || folded == "gbp" || folded == "pound")
        return Currency::pound;
    if (folded == "none") return Currency::none;
    if (folded == "eur" || folded == "\xE2\x82\xAC" || folded == "euro") return Currency::euro;
    return std::nullopt;
}

std::string in_currency(std::string amount, Currency currency) {
    if (currency == Currency::dollar) return amount;
    // One byte replaces one byte: "$12.50" becomes " 12.50" for the euro and for none, so columns
    // stay aligned.
    for (char& c : amount)
        if (c == '$') c = currency == Currency::pound ? pound_sign : ' ';
    return amount;
}

std::string currency_heading(Currency currency) {
    switch (currency) {
    case Currency::dollar: return "($)";
    case Currency::pound: return std::string("(") + pound_sign + ")";
    case Currency::none: return "";
    case Currency::euro: return "EUR";
    }
    return "($)";
}

const char* currency_sign_utf8(Currency currency) {
    switch (currency) {
    case Currency::dollar: return "$";
    case Currency::pound: return "\xC2\xA3";
    case Currency::none: return "";
    case Currency::euro: return "\xE2\x82\xAC";
    }
    return "$";
}
