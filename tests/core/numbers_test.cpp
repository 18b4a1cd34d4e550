// Numbers as records store them and as screens, printouts and report files show them.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/numbers.h"

namespace {

// The double as a text that shows every bit, for the failure messages of the tables.
std::string shown(double value) {
    // Seventeen significant digits are enough to tell two different doubles apart, so 2.675 prints
    // as 2.6749999999999998. The longest such text has 24 characters, a sign, 17 digits, a point
    // and an exponent like e-308, so it fits the buffer with its closing zero.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Bytes as hex pairs, so that zero bytes and blanks show in a failure.
std::string hex(const std::string& bytes) {
    std::string out;
    // Room for two hex digits, the blank and the closing zero.
    char pair[4];
    // The loop variable must be unsigned: where plain char is signed, byte FF would widen to a
    // negative int and print as a run of F digits instead of "FF".
    for (unsigned char c : bytes) {
        // The blank follows the last byte too, so the expected texts of the integer tests end in
        // one, as in "01 00 ".
        std::snprintf(pair, sizeof pair, "%02X ", c);
        out += pair;
    }
    return out;
}

// The suite's message of the error an operation raised, or "" when it raised none.
template <typename F>
std::string error_of(F operation) {
    // Only a TmlError is turned into text; another exception type passes through and fails the
    // test. An operation that raises nothing gives "", which differs from the messages the tests
    // expect, so a missing error fails as well.
    try {
        operation();
    } catch (const TmlError& error) {
        return error.what();
    }
    return "";
}

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Numbers, PicturesShowValuesAsTheScreensAndReportsDo) {
    struct Row {
        const char* picture;
        double value;
        const char* expected;
    };
    // What counts as too wide is the part before the point. 12345678 in "####" is four characters
    // over and stays in plain digits, 123456789 is five over and changes to the D form. Here 1e23
    // shows as 1D+23, because a picture starts from the shortest decimal, while number_to_text
    // works from the exact binary value and gives 9.999999999999999D+22.
    const std::vector<Row> rows = {
        // Every picture of the suite with its documented examples.
        {"####", 7, "   7"},
        {"####", 1234, "1234"},
        {"####", 12345, "%12345"},
        {"######", 250, "   250"},
        {"###.#", 12.34, " 12.3"},
        {"###.#", 0.05, "  0.1"},
        {"###.#", -1.5, " -1.5"},
        {"###.##", 0.5, "  0.50"},
        {"###.##", 23.456, " 23.46"},
        {"###.##", 1234.5, "%1234.50"},
        {"######.#", 12345.67, " 12345.7"},
        {"#####,.#", 12345.6, "12,345.6"},
        {"#####,.#", 123.4, "   123.4"},
        {"#####,.##", 1234.5, " 1,234.50"},
        {"#####,.##", -1234.5, "-1,234.50"},
        {"########,.#", 1234567.8, "1,234,567.8"},
        {"########,.#", 5230.25, "    5,230.3"},
        {"#########,.#", 12345678.9, "12,345,678.9"},
        {"#########,.#", 987.6, "       987.6"},
        {"$$####,.##", 12.5, "    $12.50"},
        {"$$####,.##", 1234.5, " $1,234.50"},
        {"$$####,.##", 0.5, "     $0.50"},
        {"$$#######,.##", 1234567.25, "$1,234,567.25"},
        {"$$########,.##", -98.76, "       -$98.76"},
        // Rounding on the decimal the value stands for, half away from zero.
        {"###.##", 999.995, "%1000.00"},
        {"#####,.##", 0, "     0.00"},
        {"###.#", 9.95, " 10.0"},
        {"###.##", 2.675, "  2.68"},
        {"###.##", 12.1 + 0.2, " 12.30"},
        {"###.##", 1.005, "  1.01"},
        {"###.##", -2.675, " -2.68"},
        {"####", 0.5, "   1"},
        {"####", 2.5, "   3"},
        {"####", -0.5, "  -1"},
        {"####", 0.4, "   0"},
        {"###.#", 999.95, "%1000.0"},
        {"######.#", 99999.95, "100000.0"},
        // A value that rounds to zero carries no sign.
        {"###.#", -0.04, "  0.0"},
        {"#####,.##", -0.001, "     0.00"},
        // No spare position left for the "0" before the point.
        {"###.##", -99.5, "-99.50"},
        {"$$####,.##", -0.5, "    -$0.50"},
        {"$$####,.##", 12345.5, "$12,345.50"},
        {"$$.##", -0.5, "-$.50"},
        {".##", 0.5, ".50"},
        {"#.#", -0.5, "-.5"},
        {"#.#", 0.04, "0.0"},
        {"$$", 0.4, "$0"},
        {"###.", 12.5, " 13."},
        // Up to four characters too many: "%" and the number without blanks.
        {"$$####,.##", 123456.5, "%$123,456.50"},
        {"#####,.##", 999999.995, "%1,000,000.00"},
        {"#####,.##", 100000, "%100,000.00"},
        {"####", -1234, "%-1234"},
        {"####", 12345678, "%12345678"},
        // More than four too many: "%" and the number in exponential notation.
        {"####", 123456789, "%1.23456789D+08"},
        {"###.#", -123456789, "%-1.23456789D+08"},
        {"#####,.##", 1e300, "%1D+300"},
        {"$$####,.##", -1.5e20, "%-1.5D+20"},
        {"####", 1e23, "%1D+23"},
        {"###.##", 12345678901234567.0, "%1.234567890123457D+16"},
        // Garbage from a damaged record must still show.
        {"###.##", inf, "%1.797693134862316D+308"},
        {"###.##", -inf, "%-1.797693134862316D+308"},
        {"###.##", nan, "  0.00"},
        {"###.##", 1e-300, "  0.00"},
        {"####", DBL_MAX, "%1.797693134862316D+308"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(format_picture(row.picture, row.value), row.expected)
            << "picture \"" << row.picture << "\" value " << shown(row.value);
}

TEST(Numbers, PictureThatIsNotNumericIsRefused) {
    // The first two have no digit position at all, though ".##" is accepted above because it has
    // decimals. The others break the order of the parts: a foreign character, a second point, "$$"
    // after "#", a comma behind the point, a single "$".
    for (const char* picture : {"", ".", "##x#", "#.#.#", "#$$", "##.,#", "$#"})
        EXPECT_EQ(error_of([&] { format_picture(picture, 1); }), "Illegal function call")
            << "picture \"" << picture << "\"";
}

// A number that is not negative gets a blank where the "-" would stand, and there is no "0" before
// the point. Negative zero counts as zero and gets the blank too.
TEST(Numbers, NumberTextsAreSixteenDigitsFixedOrD) {
    struct Row {
        double value;
        const char* expected;
    };
    // Fixed form is used while sixteen digits can hold the number, otherwise the D form. 1E-16
    // needs sixteen decimals and stays fixed, 1.5E-16 would need seventeen and becomes 1.5D-16; in
    // the same way 1E16 has seventeen digits and becomes 1D+16.
    const std::vector<Row> rows = {
        {0, " 0"},
        {-0.0, " 0"},
        {0.25, " .25"},
        {-0.25, "-.25"},
        {1234567890123456.0, " 1234567890123456"},
        {12345678901234567.0, " 1.234567890123457D+16"},
        {1.25e-18, " 1.25D-18"},
        {12.5, " 12.5"},
        {-3, "-3"},
        {0.05, " .05"},
        {1234567.8, " 1234567.8"},
        {1e16, " 1D+16"},
        {1e17, " 1D+17"},
        {12345.6, " 12345.6"},
        {20.0, " 20"},
        {0.5, " .5"},
        {23.456789012345678, " 23.45678901234568"},
        {999999.9, " 999999.9"},
        {999.99, " 999.99"},
        // The exact value of these doubles lies below the decimal; sixteen digits hide it.
        {0.1, " .1"},
        {0.3, " .3"},
        {0.1 + 0.2, " .3"},
        {12.1 + 0.2, " 12.3"},
        {1.0 / 3, " .3333333333333333"},
        {2.0 / 3, " .6666666666666666"},
        // Exactly half way after the sixteenth digit goes up.
        {1234567890123456.5, " 1234567890123457"},
        {-1234567890123456.5, "-1234567890123457"},
        // Rounding is on the exact binary value: 1e23 lies just below it.
        {1e23, " 9.999999999999999D+22"},
        {1e-16, " .0000000000000001"},
        {1.5e-16, " 1.5D-16"},
        {0.0000123, " .0000123"},
        {-1e300, "-1D+300"},
        {5e-324, " 4.940656458412465D-324"},
        {DBL_MAX, " 1.797693134862316D+308"},
        {inf, " 1.797693134862316D+308"},
        {-inf, "-1.797693134862316D+308"},
        {nan, " 0"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(number_to_text(row.value), row.expected) << "value " << shown(row.value);
}

TEST(Numbers, FieldTextsReadAsNumbers) {
    using namespace std::string_literals;
    // This is exactly 1 plus 2 to the power -53, written out in full, so that not even its last
    // digit is rounded away before the tie is decided.
    const std::string midpoint = "1.00000000000000011102230246251565404236316680908203125";
    struct Row {
        std::string text;
        double expected;
    };
    // Blanks, tabs and line ends are skipped wherever they stand, and reading stops at the first
    // character that does not fit, keeping what came before: "12.5.3" gives 12.5 and "1E" gives 1.
    // After "&", H means hexadecimal, and O or no letter means octal, so "&17" is 8 + 7 = 15 and
    // "&18" stops at the 8. Such values are signed 16-bit numbers, hence -1 for "&HFFFF". The long
    // rows need digits and exponent weighed together: 1 with a thousand zeros and E-1000 is 1, not
    // an overflow.
    const std::vector<Row> rows = {
        {" 1 2 . 5 ", 12.5},
        {"12.5.3", 12.5},
        {"-", 0},
        {"1E3", 1000},
        {std::string(8, '\0'), 0},
        {"", 0},
        {"        ", 0},
        {"1d3", 1000},
        {"1.5E-2", 0.015},
        {"2.5D+1", 25},
        {"-12.5", -12.5},
        {"+7", 7},
        {"\t3\n4", 34},
        {"1 E 3", 1000},
        {"12A", 12},
        {"12-", 12},
        {".5", 0.5},
        {"5.", 5},
        {"1E", 1},
        {"1E+", 1},
        {"E5", 0},
        {".", 0},
        {"12\0"s "34", 12},
        {"851231", 851231},
        {" 20      ", 20},
        {" 23.4567", 23.4567},
        {" 1.234567890123457D+16", 12345678901234570.0},
        {" 1.25D-18", 1.25e-18},
        {"-.25", -0.25},
        {"00012.50", 12.5},
        {"&HFF", 255},
        {"&hff", 255},
        {"& H 1 0", 16},
        {"&H7FFF", 32767},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&HFFFFF", -1},
        {"&HG", 0},
        {"&O17", 15},
        {"&o777", 511},
        {"&17", 15},
        {"&18", 1},
        {"&", 0},
        {"-&H10", 0},
        // Exponents far beyond any double, and digits beyond any precision.
        {"1E400", DBL_MAX},
        {"-1E400", -DBL_MAX},
        {"1E-400", 0},
        {"1E99999999999999999999", DBL_MAX},
        {"0E99999", 0},
        {"1" + std::string(400, '0'), DBL_MAX},
        {"." + std::string(399, '0') + "1E400", 1},
        {"1" + std::string(1000, '0') + "E-1000", 1},
        {"." + std::string(1000, '9') , 1},
        // Half way between 1 and the next double goes to even; a digit far behind decides.
        {midpoint, 1},
        {midpoint + std::string(900, '0') + "1", std::nextafter(1.0, 2.0)},
    };
    // The comparison is exact, without a tolerance, so a result that is one bit off the nearest
    // double fails.
    for (const Row& row : rows)
        EXPECT_EQ(text_to_number(row.text), row.expected) << "text \"" << row.text << "\"";
    // The table cannot catch this, because -0.0 == 0 is true; only the sign bit tells the two
    // apart.
    EXPECT_FALSE(std::signbit(text_to_number("-0"))) << "a field of -0 reads as 0";
    EXPECT_FALSE(std::signbit(text_to_number("-1E-400")));
}

TEST(Numbers, RoundingToIntegersGoesHalfAwayFromZero) {
    struct Row {
        double value;
        int expected;
    };
    // 0.49999999999999994 is the largest double below one half. Adding 0.5 to it gives exactly 1.0
    // in double arithmetic, so rounding by "add a half and cut" would wrongly return 1.
    const std::vector<Row> rows = {
        {-32768.4, -32768}, {2.5, 3},      {-2.5, -3},         {0.5, 1},
        {-0.5, -1},         {0.49999999999999994, 0}, {1.4999999999999998, 1},
        {-0.4, 0},          {32767.4, 32767}, {7, 7},           {-1.6, -2},
    };
    for (const Row& row : rows)
        EXPECT_EQ(round_to_int(row.value), row.expected) << "value " << shown(row.value);
    // The range is checked on the rounded value: 32767.4 is accepted above, while 32767.5 would
    // become 32768 and overflows. NaN compares false with everything, so a plain "too large or too
    // small" test would let it through; it must raise the error too.
    for (double value : {32767.5, -32768.5, 40000.0, 1e300, inf, -inf, nan})
        EXPECT_EQ(error_of([&] { round_to_int(value); }), "Overflow") << "value " << shown(value);
}

TEST(Numbers, TwoByteIntegersAreLowByteFirst) {
    struct Row {
        std::string bytes;
        int value;
    };
    // Texts with a zero byte are given with their length, since a string built from a bare literal
    // ends at the first zero. Only the first two bytes count, so the blanks in the first row
    // change nothing. 34 12 reads as 0x34 + 0x12 * 256 = 0x1234.
    const std::vector<Row> rows = {
        {std::string("\x01\x00\x20\x20", 4), 1},
        {std::string("\x00\x00", 2), 0},
        {"\xFF\xFF", -1},
        {std::string("\x00\x80", 2), -32768},
        {"\xFF\x7F", 32767},
        {"\x34\x12", 0x1234},
        {std::string(8, '\0'), 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(bytes_to_int16(row.bytes), row.value) << "bytes " << hex(row.bytes);
    // Fewer than two bytes are an error, not a zero.
    for (const std::string& bytes : {std::string(), std::string("\x01")})
        EXPECT_EQ(error_of([&] { bytes_to_int16(bytes); }), "Illegal function call")
            << "bytes " << hex(bytes);

    EXPECT_EQ(hex(int16_to_bytes(1)), "01 00 ");
    EXPECT_EQ(hex(int16_to_bytes(-1)), "FF FF ");
    // 300 is 1 * 256 + 44, and 44 is 2C, the low byte that goes first.
    EXPECT_EQ(hex(int16_to_bytes(300)), "2C 01 ");
    EXPECT_EQ(hex(int16_to_bytes(-32768)), "00 80 ");
    // 65535 would fit two bytes as FF FF, but those read back as -1, so it is refused instead of
    // wrapped.
    for (int value : {32768, -32769, 65535})
        EXPECT_EQ(error_of([&] { int16_to_bytes(value); }), "Overflow") << "value " << value;
    // The counter is an int because it must reach 32768 to end the loop, which a 16-bit counter
    // could not hold. ASSERT stops at the first mismatch, where EXPECT could report 65536 of them.
    for (int value = -32768; value <= 32767; ++value)
        ASSERT_EQ(bytes_to_int16(int16_to_bytes(value)), value);
}

TEST(Numbers, DoubleZeroIsEightZeroBytesThatReadAsZero) {
    EXPECT_EQ(double_zero_bytes(), std::string(8, '\0'));
    // Zero bytes hold no digit, so the text reader gives 0 for a field filled with them, and a
    // caller need not tell this form from typed text.
    EXPECT_EQ(text_to_number(double_zero_bytes()), 0);
}

TEST(Numbers, SinglesRoundToNearestTiesToEven) {
    struct Row {
        double value;
        double expected;
    };
    // From 16777216, which is 2 to the power 24, singles lie 2 apart. 16777219 is half way between
    // 16777218 and 16777220 and goes up to the latter, so ties do not simply go down. The value
    // near 3.4E38 is the largest single and must pass unchanged, and one too small for a single
    // becomes 0 without an error.
    const std::vector<Row> rows = {
        {0.1, 0.100000001490116119384765625},
        {16777216, 16777216},
        {16777217, 16777216},  // half way: to the even neighbour
        {16777219, 16777220},
        {16777218, 16777218},
        {-16777217, -16777216},
        {12345.6789, 12345.6787109375},
        {3.4028234663852886e38, 3.4028234663852886e38},
        {1e-50, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(to_single(row.value), row.expected) << "value " << shown(row.value);
    // Infinity is an error here, while number_to_text and format_picture show it as the largest
    // double.
    for (double value : {3.5e38, -1e39, 1e300, inf})
        EXPECT_EQ(error_of([&] { to_single(value); }), "Overflow") << "value " << shown(value);
}

}  // namespace
