// Number fields are read millions of times in a scan of a long log, through a short cut
// for texts of up to 15 digits. Whatever way a text is read, its value must be the double
// nearest to the decimal it spells (as the C library's strtod, correctly rounded, finds
// it), in both stored shapes, with signs, blanks, points and exponents anywhere allowed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "core/numbers.h"

namespace {

// The same text without the blanks the reader skips, with "D" as "E" for strtod.
double nearest(const std::string& text) {
    std::string plain;
    for (char c : text) {
        if (c == ' ') continue;
        plain += (c == 'D' || c == 'd') ? 'E' : c;
    }
    return std::strtod(plain.c_str(), nullptr);
}

bool same_double(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string digits(std::mt19937_64& rng, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + rng() % 10);
    return text;
}

TEST(FieldNumberReading, TypedAndConvertedShapesReadAsTheNearestDouble) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"012345.6 ", 12345.6},   {" 12345.6 ", 12345.6},     {"999999.9", 999999.9},
        {"000.1", 0.1},           {"023.45", 23.45},          {" .5", 0.5},
        {"00000.00 ", 0},         {"-3", -3},                 {" 2.675", 2.675},
        {"999999999999999", 999999999999999.0},               {"1E22", 1e22},
        {"1E-22", 1e-22},         {"123456789012345E7", 1.23456789012345e21},
        {"9007199254740993", 9007199254740992.0},            {"0.000000000000000000000123", 1.23e-22},
    };
    for (const Case& c : cases) EXPECT_TRUE(same_double(text_to_number(c.text), c.value)) << "\"" << c.text << "\"";
}

TEST(FieldNumberReading, BlanksPointsAndZeroBytesAsTheReaderTakesThem) {
    struct Case {
        std::string text;
        double value;
    } cases[] = {
        {"1 2.5", 12.5},
        {" -  5", -5},
        {"1.2.3", 1.2},
        {std::string("12\0\0\0", 5), 12},
        {std::string(8, '\0'), 0},
        {"        ", 0},
        {"+.5", 0.5},
        {"-000.00", 0},
        {"000000000000000000001.5", 1.5},
        {".0000000000000000000001", 1e-22},
        {".00000000000000000000001", 1e-23},
        {"1234567890123456", 1234567890123456.0},
        {"12345678901234567", 12345678901234568.0},
        {"12-31-99", 12},
        {"7E", 7},
        {"&H10", 16},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same_double(text_to_number(c.text), c.value)) << "\"" << c.text << "\" read as " << text_to_number(c.text);
}

TEST(FieldNumberReading, RandomDecimalsOfEveryLengthReadAsTheNearestDouble) {
    std::mt19937_64 rng(2024);
    for (int i = 0; i < 200000; ++i) {
        // 1 to 18 digits with the point anywhere: the short cut's range and just beyond.
        int count = 1 + static_cast<int>(rng() % 18);
        std::string number = digits(rng, count);
        size_t point = rng() % (number.size() + 1);
        if (rng() % 4 != 0) number.insert(point, ".");
        std::string text;
        switch (rng() % 4) {
        case 0: text = " " + number; break;                      // converted shape
        case 1: text = number + "  "; break;                     // typed, blank-padded
        case 2: text = "-" + number; break;
        default: text = number + "E" + std::to_string(static_cast<int>(rng() % 61) - 30); break;
        }
        double expected = nearest(text);
        double value = text_to_number(text);
        // A value that is zero is read as plain 0, never -0.
        if (expected == 0) {
            ASSERT_TRUE(same_double(value, 0.0)) << "\"" << text << "\"";
            continue;
        }
        ASSERT_TRUE(same_double(value, expected))
            << "\"" << text << "\" read as " << value << ", nearest double " << expected;
    }
}

}  // namespace
