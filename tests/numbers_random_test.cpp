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

}  // namespace
