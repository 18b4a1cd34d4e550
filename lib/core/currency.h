// The home's currency ("currency = " in TML.CFG): the dollar (the default), the pound, or
// none. The euro has no character in code page 437: its amounts are written without a
// symbol and its code stands in the report headings. Currencies whose ordinary fill-up
// costs more than the fuel log's 999.99 (yen, won) are not offered.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

enum class Currency { dollar, pound, none, euro };

constexpr char pound_sign = '\x9C';  // code page 437

// "$", "usd", "£" (as UTF-8 or the code page's byte), "gbp", "none", "eur", "€"; nothing
// for another word.
std::optional<Currency> currency_named(std::string_view word);
// An amount formatted with a "$" picture, in the currency: "$" becomes the pound sign or,
// without a symbol, a blank, so that the amount keeps its width and column.
std::string in_currency(std::string amount, Currency currency);
// What a column heading says of the currency: "($)", "(\x9C)", "" or "EUR" ("COST ($)",
// "COST EUR").
std::string currency_heading(Currency currency);

// The currency of the home in use ("currency = " of its TML.CFG), set by the Home while it
// lives; the dollar until a home says otherwise.
Currency home_currency();
void set_home_currency(Currency currency);
// An amount of a "$" picture in the home's currency.
inline std::string home_amount(std::string amount) { return in_currency(std::move(amount), home_currency()); }
// The currency's sign in UTF-8 for outputs outside the code page (the SVG chart): "$", "£",
// "€", or nothing.
const char* currency_sign_utf8(Currency currency);
