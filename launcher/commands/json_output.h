// What the --json output of every subcommand shares: one JSON document on standard
// output, numbers as numbers, dates as ISO texts (YYYY-MM-DD), a figure that cannot be had
// as null. The documents are built with nlohmann's JSON library (Debian's
// nlohmann-json3-dev); their fields are listed in docs/json.md.
#pragma once

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "command.h"
#include "core/dates.h"
#include "exchange/text_code.h"

using Json = nlohmann::ordered_json;

// "2027-01-04".
inline std::string iso_text(const Date& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

inline Json json_date(const std::optional<Date>& date) { return date ? Json(iso_text(*date)) : Json(nullptr); }

// A MM-DD-YY text of a record as an ISO date, null when it is no date.
inline Json json_log_date(std::string_view text) { return json_date(parse_date_text(text)); }

// A stored text without the blanks and zero bytes that pad it, in Unicode.
inline Json json_text(std::string_view stored) {
    size_t end = stored.find_last_not_of(std::string_view(" \0", 2));
    return cp437_to_utf8(stored.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// A figure rounded as the table shows it (miles to a tenth, money to the cent), so that a
// script reads the same number a person does; null when it cannot be had.
inline Json json_number(const std::optional<double>& value, int decimals) {
    if (!value) return nullptr;
    double scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    return std::round(*value * scale) / scale;
}

// The document, indented for a reader and ended by a line end; texts that are not UTF-8
// (the records' code page 437 above 127) are replaced, never a broken document.
inline void deliver_json(const CommandArgs& args, CommandIo& io, const Json& document) {
    deliver_output(args, io, document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}
