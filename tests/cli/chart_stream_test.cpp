// tml chart on a long log: the picture goes out in pieces of at most 64 KiB as it is made,
// never held whole, and is the same document, byte for byte, as the one made from the full
// fills held in memory; the scale stops at twice the median of the values.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "chart_svg.h"
#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"
#include "files/record_file.h"
#include "ledger/mpg_chart.h"
#include "test_support.h"

namespace {

// A fuel log of n fill-ups over some nine years, a fifth of them partial, and a few typed
// out of order (a date before the one above it), as a long real log has.
void write_long_log(int n) {
    RecordFile log;
    open_record_file(log, "C:VAN.GAS", log_record_length);
    write_beginning_record(log, "010000.0");
    std::mt19937 random(7);
    double odometer = 10000;
    for (int k = 0; k < n; ++k) {
        odometer += 150 + static_cast<double>(random() % 300);
        const int day = k % 97 == 50 ? k - 3 : k;
        Date date = add_days(Date{2016, 1, 4}, day);
        FuelRecord record;
        record.date = date_text(date);
        char text[32];
        std::snprintf(text, sizeof text, "%08.1f ", odometer);
        record.odometer = text;
        std::snprintf(text, sizeof text, "%07.3f ", 6 + static_cast<double>(random() % 9000) / 1000);
        record.gallons = text;
        record.fill = k % 5 == 2 ? 'N' : 'Y';
        record.cost = "0030.00 ";
        append_fuel_record(log, record);
    }
    close_file(log);
}

TEST(ChartStream, TheLongestPictureGoesOutInPiecesAndIsTheDocumentOfThePointsInMemory) {
    TempHome home;
    write_long_log(3000);
    RecordFile fuel;
    ASSERT_TRUE(open_fuel_log(fuel, "C:VAN.GAS"));
    const std::vector<MpgPoint> points = full_fill_points(fuel);
    const ChartFills fills = chart_fills([&](const std::function<void(const MpgPoint&)>& take) {
        for_each_full_fill(fuel, Units::us, take);
    });
    const std::vector<MonthCost> months = monthly_costs(&fuel, nullptr);
    close_file(fuel);
    ASSERT_GT(points.size(), 2000u);

    std::string streamed;
    size_t pieces = 0, largest = 0;
    write_mpg_chart_svg("VAN", fills, months, Units::us, [&](std::string_view piece) {
        streamed += piece;
        ++pieces;
        largest = std::max(largest, piece.size());
    });
    const std::string whole = mpg_chart_svg("VAN", points, months);
    EXPECT_EQ(streamed, whole);
    EXPECT_GT(whole.size(), 300'000u);
    EXPECT_GT(pieces, whole.size() / (64 * 1024));
    // A piece is flushed once it reaches 64 KiB: at most one element more.
    EXPECT_LT(largest, 64u * 1024 + 1024);
}

// The scale runs from the lowest value to the highest within twice the median (the mean of
// the two middle values of an even count), whole numbers an even step apart.
TEST(ChartStream, TheScaleStopsAtTwiceTheMedianOfTheValuesInAnyOrder) {
    struct Case {
        std::vector<double> values;
        int bottom, middle, top;
    } cases[] = {
        // Median 16 (12 and 20): 35 is beyond 32 and left out.
        {{35, 10, 20, 12}, 10, 15, 20},
        // Median 20: 33 is within 40, 100 is not; 10-33 widened to an even 10-34.
        {{100, 33, 10, 20, 12}, 10, 22, 34},
        // One value: a step either side, widened to even.
        {{25.4}, 24, 26, 28},
        // Never below 0: the span is kept.
        {{0.6, 0.4}, 0, 2, 4},
    };
    for (const Case& c : cases) {
        const MpgScale scale = mpg_scale(c.values);
        EXPECT_EQ(scale.bottom, c.bottom) << c.values.size() << " values from " << c.values[0];
        EXPECT_EQ(scale.middle, c.middle) << c.values.size() << " values from " << c.values[0];
        EXPECT_EQ(scale.top, c.top) << c.values.size() << " values from " << c.values[0];
    }
}

// A coordinate is written as the exact "%.1f" of its value: halves to even on the value
// the double holds, whether it lies a hair either side of a half or on one, and the
// negative and far-off ones of a log that runs backwards.
TEST(ChartStream, ACoordinateIsTheExactTenthOfItsValue) {
    std::vector<double> values = {0.0, -0.0, 0.05, 0.15, 0.25, 2.5, 0.45, 89.95, 919.95, 1e6, 1e7 + 0.05,
                                  -3.25, -0.04, 1e300, std::nextafter(0.25, 1.0), std::nextafter(0.25, 0.0),
                                  std::nextafter(504.05, 0.0), std::nextafter(504.05, 1e9), 329.9999999999};
    std::mt19937 random(11);
    for (int i = 0; i < 200000; ++i) {
        const double tenths = static_cast<double>(random() % 100000);
        // Halves and their neighbours, and values anywhere between.
        values.push_back((tenths + 0.5) / 10);
        values.push_back(std::nextafter((tenths + 0.5) / 10, 0.0));
        values.push_back(static_cast<double>(random()) / 4294967296.0 * 10000);
    }
    for (double value : values) {
        char exact[400], fast[400];
        const char* exact_end = std::to_chars(exact, exact + sizeof exact, value, std::chars_format::fixed, 1).ptr;
        const char* fast_end = put_coordinate(fast, value);
        ASSERT_EQ(std::string_view(fast, static_cast<size_t>(fast_end - fast)),
                  std::string_view(exact, static_cast<size_t>(exact_end - exact)))
            << value;
    }
}

}  // namespace
