// The one strict reading of a number from outside, and what a tracker's reader takes off
// around it by name before: a table of cells with what each reads as, or that it is none.
#include <gtest/gtest.h>

#include <optional>

#include "core/numbers.h"
#include "exchange/tracker_number.h"

namespace {

// The flag admits one leading minus and nothing else: "-3.25" reads with it and is refused without
// it, while "--1" and a bare "-" are refused even with it.
TEST(StrictNumber, DigitsOnePointAndASignWhereAllowed) {
    struct Case {
        const char* text;
        bool sign;
        std::optional<double> value;
    };
    // An empty value means refused. A point may stand first or last, so ".5" and "5." read, but
    // "." has no digit. Exponents, hex, "inf" and "nan" are what strtod would accept, so a reading
    // handed straight to it fails here.
    const Case cases[] = {
        {"12.50", false, 12.5}, {"0", false, 0},          {".5", false, 0.5},      {"5.", false, 5},
        {"-3.25", true, -3.25}, {"-3.25", false, {}},     {"", false, {}},         {".", false, {}},
        {"1O.50", false, {}},   {"1e1", false, {}},       {"1e308", false, {}},    {"0x10", false, {}},
        {"1.2.3", false, {}},   {" 12", false, {}},       {"12 ", false, {}},      {"+12", false, {}},
        {"inf", false, {}},     {"nan", false, {}},       {"--1", true, {}},       {"-", true, {}},
        {"1,5", false, {}},     {"&H10", false, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(read_strict_number(c.text, c.sign), c.value) << c.text;
}

TEST(TrackerNumber, WhatTrackersWriteAroundANumberIsTakenOffByName) {
    struct Case {
        const char* cell;
        DecimalMark mark;
        std::optional<double> value;
    };
    // With the mark unknown the digits decide: "106,421" has three after its comma and reads as
    // thousands, "12,5" has one and reads as 12.5. A known comma mark turns "1,859" into 1.859 and
    // "1.234" into 1234. Where both marks occur the last is the decimal one, so "R$ 1.234,56" is
    // 1234.56; uneven groups such as "12,34,567" are refused.
    const Case cases[] = {
        {"$79.78", DecimalMark::unknown, 79.78},
        {"\u20ac58.19", DecimalMark::unknown, 58.19},
        {"58,19 \u20ac", DecimalMark::unknown, 58.19},
        {"58.19 EUR", DecimalMark::unknown, 58.19},
        {"usd 12", DecimalMark::unknown, 12},
        {"R$ 1.234,56", DecimalMark::unknown, 1234.56},
        {"106,421", DecimalMark::unknown, 106421},
        {"1,234,567.8", DecimalMark::unknown, 1234567.8},
        {"12,5", DecimalMark::unknown, 12.5},
        {"1,859", DecimalMark::comma, 1.859},
        {"1.234", DecimalMark::comma, 1234},
        {"1.234", DecimalMark::unknown, 1.234},
        {"  42  ", DecimalMark::unknown, 42},
        {"1O.50", DecimalMark::unknown, {}},
        {"4O.00", DecimalMark::unknown, {}},
        {"0x10", DecimalMark::unknown, {}},
        {"1e1", DecimalMark::unknown, {}},
        {"1e308", DecimalMark::unknown, {}},
        {"1,2,3", DecimalMark::unknown, {}},
        {"12,34,567", DecimalMark::unknown, {}},
        {"1,234.5.6", DecimalMark::unknown, {}},
        {"$$12", DecimalMark::unknown, {}},
        {"$", DecimalMark::unknown, {}},
        {"12 apples", DecimalMark::unknown, {}},
        {"-5", DecimalMark::unknown, {}},
        {"=1+2", DecimalMark::unknown, {}},
    };
    // Optionals compare exactly, without a tolerance, so the double returned must be the very one
    // the literal gives.
    for (const Case& c : cases) EXPECT_EQ(tracker_number(c.cell, c.mark), c.value) << c.cell;
}

}  // namespace
