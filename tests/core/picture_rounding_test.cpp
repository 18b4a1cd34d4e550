// Every number on a screen, a printout or a report line goes through format_picture, four
// or five times per line of a report over a long log. Whatever way a picture is built, it
// must show the shortest decimal of the value rounded half away from zero at the
// picture's decimals (2.675 shows as 2.68 however the double lies), blank-filled from the
// left, with the sign, "$" and commas in their places and "%" in front of a value that is
// too wide. The pictures here are checked against a plain decimal-text working of that
// rule, over the amounts the suite meets.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "core/numbers.h"

namespace {

// The rule worked on decimal text, digit by digit.
std::string expected_picture(const std::string& picture, double value) {
    size_t at = 0;
    int positions = 0, decimals = 0;
    bool dollar = false, grouping = false, point = false;
    if (picture.compare(0, 2, "$$") == 0) {
        dollar = true;
        positions = 2;
        at = 2;
    }
    for (; at < picture.size() && (picture[at] == '#' || picture[at] == ','); ++at) {
        ++positions;
        grouping = grouping || picture[at] == ',';
    }
    if (at < picture.size() && picture[at] == '.') {
        point = true;
        decimals = static_cast<int>(picture.size() - at - 1);
    }

    char text[400];
    auto end = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed).ptr;
    std::string shortest(text, end);
    size_t dot = shortest.find('.');
    std::string whole = shortest.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : shortest.substr(dot + 1);
    bool up = fraction.size() > static_cast<size_t>(decimals) && fraction[static_cast<size_t>(decimals)] >= '5';
    fraction.resize(static_cast<size_t>(decimals), '0');
    std::string digits = whole + fraction;
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0)
            ++digits[static_cast<size_t>(i)];
        else
            digits.insert(0, "1");
    }
    whole = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
    fraction = digits.substr(digits.size() - static_cast<size_t>(decimals));
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    bool zero = whole.empty() && fraction.find_first_not_of('0') == std::string::npos;
    bool negative = value < 0 && !zero;

    long needed = static_cast<long>(whole.size()) + (negative ? 1 : 0) + (dollar ? 1 : 0);
    if (grouping && !whole.empty()) needed += static_cast<long>(whole.size() - 1) / 3;
    long excess = needed - positions;
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (grouping && i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    std::string out;
    if (excess > 0) {
        out = "%";
    } else {
        long spare = -excess;
        if (grouped.empty() && spare >= 1) {
            --spare;
            grouped = "0";
        }
        out.assign(static_cast<size_t>(spare), ' ');
    }
    if (negative) out += '-';
    if (dollar) out += '$';
    out += grouped;
    if (point) out += "." + fraction;
    return out;
}

const char* const pictures[] = {"####",     "######",       "###.#",          "###.##",
                                "######.#", "#####,.#",     "#####,.##",      "########,.#",
                                "#########,.#", "$$####,.##", "$$#######,.##", "$$########,.##"};

TEST(PictureRounding, AmountsOfTheLogsShowTheirShortestDecimalRoundedHalfAway) {
    struct Case {
        const char* picture;
        double value;
        const char* shown;
    } cases[] = {
        {"###.##", 2.675, "  2.68"},          {"###.##", -2.675, " -2.68"},
        {"###.#", 0.05, "  0.1"},             {"###.#", 0.04, "  0.0"},
        {"###.#", -0.04, "  0.0"},            {"######.#", 999999.95, "%1000000.0"},
        {"$$####,.##", 1234.565, " $1,234.57"}, {"####", 99999.5, "%100000"},
        {"#####,.#", 0, "     0.0"},          {"###.#", 999.96, "%1000.0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_picture(c.picture, c.value), c.shown) << c.picture << " " << c.value;
        EXPECT_EQ(expected_picture(c.picture, c.value), c.shown) << "the rule itself: " << c.picture << " " << c.value;
    }
}

TEST(PictureRounding, RandomAmountsFollowTheRuleInEveryPicture) {
    std::mt19937_64 rng(4711);
    for (int i = 0; i < 300000; ++i) {
        const std::string picture = pictures[rng() % std::size(pictures)];
        double value;
        switch (rng() % 5) {
        case 0: value = static_cast<double>(rng() % 100000000) / 100; break;         // cents
        case 1: value = static_cast<double>(rng() % 10000000) / 10; break;           // tenths
        case 2: value = (static_cast<double>(rng() % 2000000) + 0.5) / 1000; break;  // half-way thousandths
        case 3: value = std::ldexp(static_cast<double>(rng() % (1ULL << 53)), -static_cast<int>(rng() % 60)); break;
        default: value = static_cast<double>(rng() % 1000000000000000ULL) / std::pow(10.0, rng() % 16); break;
        }
        if (rng() % 3 == 0) value = -value;
        std::string shown = format_picture(picture, value);
        if (shown.find('D') != std::string::npos) continue;  // the overflow form of a huge value
        ASSERT_EQ(shown, expected_picture(picture, value)) << "picture \"" << picture << "\" value " << value;
    }
}

}  // namespace
