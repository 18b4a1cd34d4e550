// Randomised checks of the number texts and pictures over many values: stored texts read
// back as the same double, pictures keep their width and show the value they were given,
// and field bytes of any kind read as a finite number. The generator has a fixed seed so
// that a failure repeats; every failure prints its input.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/numbers.h"

namespace {

std::string shown(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

std::string printable(const std::string& bytes) {
    std::string out;
    char code[8];
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
        }
    }
    return out;
}

// A double written with 1 to max_digits significant digits and a decimal exponent in
// [low, high], such as a user could have typed or a report could have summed.
double random_decimal(std::mt19937_64& rng, int max_digits, int low, int high) {
    for (;;) {
        int count = std::uniform_int_distribution<int>(1, max_digits)(rng);
        std::string text(1, static_cast<char>('1' + rng() % 9));
        for (int i = 1; i < count; ++i) text += static_cast<char>('0' + rng() % 10);
        text += "e" + std::to_string(std::uniform_int_distribution<int>(low, high)(rng));
        double value = 0;
        auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (result.ec != std::errc() || value == 0 || std::isinf(value)) continue;
        return rng() % 2 ? -value : value;
    }
}

double random_finite_bits(std::mt19937_64& rng) {
    for (;;) {
        std::uint64_t bits = rng();
        double value;
        static_assert(sizeof value == sizeof bits);
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) return value;
    }
}

const std::vector<std::string> suite_pictures = {
    "####",       "######",       "###.#",         "###.##",       "######.#",
    "#####,.#",   "#####,.##",    "########,.#",   "#########,.#", "$$####,.##",
    "$$#######,.##", "$$########,.##"};

int decimals_of(const std::string& picture) {
    std::size_t point = picture.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(picture.size() - point - 1);
}

// The number a pictured text stands for, its commas and "$" left out.
double value_shown(const std::string& pictured) {
    std::string plain;
    for (char c : pictured)
        if (c != ',' && c != '$' && c != '%') plain += c;
    return text_to_number(plain);
}

TEST(NumbersRandom, StoredTextsReadBackAsTheSameDouble) {
    std::mt19937_64 rng(1985);
    for (int i = 0; i < 100000; ++i) {
        double value = i % 4 == 0 ? random_decimal(rng, 16, -325, 308)
                                  : random_decimal(rng, 16, -20, 20);
        std::string text = number_to_text(value);
        ASSERT_EQ(text_to_number(text), value) << "value " << shown(value) << " text \"" << text << "\"";
        ASSERT_TRUE(text[0] == ' ' || text[0] == '-') << "text \"" << text << "\"";
        ASSERT_NE(text.back(), ' ') << "text \"" << text << "\"";
    }
}

TEST(NumbersRandom, StoredTextsOfAnyDoubleKeepSixteenDigits) {
    std::mt19937_64 rng(1986);
    for (int i = 0; i < 50000; ++i) {
        double value = random_finite_bits(rng);
        std::string text = number_to_text(value);
        double back = text_to_number(text);
        ASSERT_LE(std::fabs(back - value), std::fabs(value) * 1e-15)
            << "value " << shown(value) << " text \"" << text << "\"";
        int digits = 0;
        for (char c : text.substr(0, text.find('D')))
            if (c >= '0' && c <= '9') ++digits;
        ASSERT_LE(digits, 16) << "text \"" << text << "\"";
    }
}

// The sixteen digits of a stored text, as the exact binary value rounds them (a dropped 5
// or more carries): every digit of the value written out, then rounded by hand.
std::string sixteen_exact_digits(double magnitude) {
    char buffer[800];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 770);
    std::string text(buffer, result.ptr);
    std::string digits = text.substr(0, 1) + text.substr(2, text.find('e') - 2);
    int exponent = std::stoi(text.substr(text.find('e') + 1));
    bool up = digits[16] >= '5';
    digits.resize(16);
    for (int i = 15; up && i >= 0; --i) {
        if (digits[static_cast<size_t>(i)] == '9') {
            digits[static_cast<size_t>(i)] = '0';
        } else {
            ++digits[static_cast<size_t>(i)];
            up = false;
        }
    }
    if (up) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++exponent;
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return digits + "e" + std::to_string(exponent);
}

// The same digits read back from a stored text ("-12.5", " 1.25D-18").
std::string digits_of_text(const std::string& text) {
    std::string mantissa = text.substr(0, text.find('D'));
    int exponent = text.find('D') == std::string::npos ? 0 : std::stoi(text.substr(text.find('D') + 1));
    std::string digits;
    int point = -1;
    for (char c : mantissa) {
        if (c == '.') point = static_cast<int>(digits.size());
        else if (c >= '0' && c <= '9') digits += c;
    }
    if (point < 0) point = static_cast<int>(digits.size());
    size_t first = digits.find_first_not_of('0');
    exponent += point - 1 - static_cast<int>(first);
    digits = digits.substr(first);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return digits + "e" + std::to_string(exponent);
}

// Values whose 17th digit and beyond lie at or just beside a half of the sixteenth (where
// rounding twice would go wrong), MPGs of every odometer and gallon texts, and any bits.
TEST(NumbersRandom, StoredTextsRoundTheExactValueAtTheSixteenthDigit) {
    std::mt19937_64 rng(1987);
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i) {
        // 16 random digits then a 5: the decimal lies on the half; its nearest double and
        // the doubles on either side of it fall on both sides of the half.
        std::string text(1, static_cast<char>('1' + rng() % 9));
        for (int k = 1; k < 16; ++k) text += static_cast<char>('0' + rng() % 10);
        text += "5e" + std::to_string(std::uniform_int_distribution<int>(-30, 30)(rng));
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        values.insert(values.end(), {value, std::nextafter(value, 0.0), std::nextafter(value, 1e300)});
        double miles = static_cast<double>(rng() % 100000) / 10, gallons = static_cast<double>(1 + rng() % 9999) / 10;
        values.push_back(miles / gallons);
        values.push_back(std::fabs(random_finite_bits(rng)));
    }
    // Exact halves: 2^-k has a 5 as its last digit; 17 digits of it make a tie at the 16th.
    for (int k = 1; k < 1074; ++k) values.push_back(std::ldexp(1.0, -k) * 3);
    for (double value : values) {
        if (value == 0 || !std::isfinite(value) || value > 1e300) continue;
        ASSERT_EQ(digits_of_text(number_to_text(value)), sixteen_exact_digits(value)) << "value " << shown(value);
    }
}

TEST(NumbersRandom, PicturesKeepTheirWidthAndShowTheValue) {
    std::mt19937_64 rng(1987);
    for (int i = 0; i < 100000; ++i) {
        const std::string& picture = suite_pictures[i % suite_pictures.size()];
        double value;
        switch (rng() % 4) {
        case 0: value = random_decimal(rng, 8, -4, 8); break;    // everyday amounts
        case 1: value = std::round(random_decimal(rng, 9, 0, 7)) / 100; break;  // cents
        case 2: value = random_decimal(rng, 16, -10, 12); break;
        default: value = random_finite_bits(rng); break;
        }
        std::string pictured = format_picture(picture, value);
        std::string context = "picture \"" + picture + "\" value " + shown(value) +
                              " gives \"" + pictured + "\"";
        ASSERT_FALSE(pictured.empty()) << context;
        if (pictured[0] != '%') {
            ASSERT_EQ(pictured.size(), picture.size()) << context;
        } else if (pictured.find('D') == std::string::npos) {
            // "%" and the digits without blanks: at most four characters too many.
            ASSERT_GE(pictured.size(), picture.size() + 2) << context;
            ASSERT_LE(pictured.size(), picture.size() + 5) << context;
            ASSERT_EQ(pictured.find(' '), std::string::npos) << context;
        } else {
            ASSERT_LE(std::fabs(value_shown(pictured) - value), std::fabs(value) * 1e-15) << context;
            ASSERT_GE(std::fabs(value), 999.5) << context;
            continue;
        }
        ASSERT_NE(pictured.back(), ' ') << context;
        double half_unit = 0.5 * std::pow(10.0, -decimals_of(picture));
        double slack = std::fabs(value) * 1e-15;
        ASSERT_LE(std::fabs(value_shown(pictured) - value), half_unit + slack) << context;
        ASSERT_EQ(pictured.find('-') != std::string::npos, value_shown(pictured) < 0) << context;
    }
}

TEST(NumbersRandom, AnyFieldBytesReadAsAFiniteNumber) {
    std::mt19937_64 rng(1988);
    const std::string alphabet = "0123456789012345678901234567890123456789..--++  EeDdHhOo&&AFfxZ\t\n";
    for (int i = 0; i < 100000; ++i) {
        std::string text;
        int length = static_cast<int>(rng() % 24);
        for (int k = 0; k < length; ++k)
            text += rng() % 20 == 0 ? static_cast<char>(rng() % 256)
                                    : alphabet[rng() % alphabet.size()];
        std::string context = "text \"" + printable(text) + "\"";
        double value = text_to_number(text);
        ASSERT_TRUE(std::isfinite(value)) << context;
        // A character that cannot continue a number changes nothing behind the end.
        ASSERT_EQ(text_to_number(text + "X"), value) << context;
        // Blanks are ignored wherever they stand, and case does not matter.
        std::string spaced = text;
        spaced.insert(rng() % (spaced.size() + 1), 1, ' ');
        ASSERT_EQ(text_to_number(spaced), value) << context << " with a blank inserted";
        std::string lower = text;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        ASSERT_EQ(text_to_number(lower), value) << context << " in lower case";
    }
}

// A field's text pictured straight from its digits is its value pictured: for the typed
// and converted shapes of the logs, for damaged bytes of any kind, and at the rounding
// edges (a 5 after the last shown digit, carries through nines, values too wide).
TEST(NumbersRandom, APictureOfAFieldTextIsThePictureOfItsValue) {
    // The field of eight zero bytes is spelt with its length: a plain literal would end at its
    // first zero byte.
    const std::string edges[] = {"012555.5", "000.0", "00000.00", "002.675", " 2.675", "-0", "-000.05", "999.95",
                           "99999.995", "9999999.95", " .05", " 1.25D-18", "&H10", "1E3", "",
                           std::string(8, '\0'), "12 34.5", "1.2.3", "+7", "123456789012345",
                           "1234567890123456", "0.000000000000001", "99999999999999.9"};
    for (const std::string& picture : suite_pictures)
        for (const std::string& text : edges) {
            ASSERT_EQ(format_picture_of_text(picture, text), format_picture(picture, text_to_number(text)))
                << picture << " of \"" << printable(text) << "\"";
        }
    std::mt19937_64 rng(2026);
    const std::string alphabet = "0123456789012345678901234567890123456789012345678901234567890123456789.. -+";
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        int length = 1 + static_cast<int>(rng() % 17);
        for (int k = 0; k < length; ++k)
            text += rng() % 50 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
        const std::string& picture = suite_pictures[rng() % suite_pictures.size()];
        ASSERT_EQ(format_picture_of_text(picture, text), format_picture(picture, text_to_number(text)))
            << picture << " of \"" << printable(text) << "\"";
    }
}

TEST(NumbersRandom, RoundingToIntegersStaysWithinHalfAndGoesAwayOnHalves) {
    std::mt19937_64 rng(1989);
    for (int i = 0; i < 100000; ++i) {
        double value = std::uniform_real_distribution<double>(-33000, 33000)(rng);
        if (i % 3 == 0) value = std::floor(value) + 0.5;
        std::string context = "value " + shown(value);
        if (value >= 32767.5 || value <= -32768.5) {
            ASSERT_THROW(round_to_int(value), TmlError) << context;
            continue;
        }
        int result = round_to_int(value);
        ASSERT_LE(std::fabs(result - value), 0.5) << context;
        if (std::fabs(result - value) == 0.5) {
            ASSERT_GT(std::fabs(result), std::fabs(value)) << context;
        }
    }
}

// A stored text said surely to be a value's is its number_to_text, whatever the text: the
// value's own text, a neighbour's, a decimal of up to 15 digits whose nearest double's
// sixteen digits are another (just under a power of ten, say), and the texts of sums of
// amounts as a log holds them, of which nearly every one is told from its digits.
TEST(NumbersRandom, ATextSaidSurelyAValuesIsItsStoredText) {
    std::mt19937_64 rng(2027);
    std::vector<std::pair<std::string, double>> pairs;
    auto with_neighbours = [&](const std::string& text, double value) {
        for (double v : {value, std::nextafter(value, 0.0), std::nextafter(value, 1e300),
                         std::nextafter(std::nextafter(value, 0.0), 0.0)})
            pairs.emplace_back(text, v);
    };
    long sums = 0, sums_told = 0;
    for (int i = 0; i < 40000; ++i) {
        // A decimal typed as a log holds it, read as a double.
        std::string typed(1, rng() % 8 == 0 ? '-' : ' ');
        const int integer_digits = static_cast<int>(rng() % 7), fraction_digits = static_cast<int>(rng() % 9);
        for (int k = 0; k < integer_digits; ++k) typed += static_cast<char>((k == 0 ? '1' : '0') + rng() % (k == 0 ? 9 : 10));
        if (fraction_digits > 0) {
            typed += '.';
            for (int k = 0; k < fraction_digits; ++k) typed += static_cast<char>('0' + rng() % 10);
            while (typed.back() == '0') typed.back() = static_cast<char>('1' + rng() % 9);
        }
        if (typed.size() < 2 || typed.back() == '.') continue;
        const double value = text_to_number(typed);
        with_neighbours(typed, value);
        with_neighbours(number_to_text(value), value);
        // A total: two amounts of cents added in doubles.
        const double sum = static_cast<double>(rng() % 10000000) / 100 + static_cast<double>(rng() % 100000) / 100;
        const std::string stored = number_to_text(sum);
        ++sums;
        sums_told += surely_number_text(stored, sum);
        with_neighbours(stored, sum);
        const double quotient = static_cast<double>(rng() % 100000) / 10 / (static_cast<double>(1 + rng() % 9999) / 1000);
        with_neighbours(number_to_text(quotient), quotient);
    }
    // Fifteen digits just under a power of ten, and fewer: their nearest doubles' sixteen
    // digits may end in another digit.
    for (std::string nines : {" 9.99999999999999", " 99999.9999999999", " .999999999999999", " 999999999999999",
                              " 9.9999999999999", " .0999999999999999", " 1", " 10", " 100000", " .1", " .001"})
        with_neighbours(nines, text_to_number(nines));
    // Texts that are no stored text of anything.
    for (std::string odd : {" 0", " 0.5", " 1.50", " 1.", " .", "  1", " 1 ", "+1", " 1e5", " 1D5", " 12345678901234567"})
        with_neighbours(odd, text_to_number(odd));
    for (const auto& [text, value] : pairs)
        if (surely_number_text(text, value)) {
            ASSERT_EQ(text, number_to_text(value)) << "value " << shown(value);
        }
    EXPECT_GT(sums_told, sums * 95 / 100);
}

}  // namespace

