// The numbers of the MPG chart: the points of a fuel log, the scale and the bar heights, the
// average; and the monthly costs of the SVG chart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"
#include "ledger/mpg_chart.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

// Points of 10 gallons each, numbered from record 2, with the given MPG.
std::vector<MpgPoint> points_of(const std::vector<double>& mpgs) {
    std::vector<MpgPoint> points;
    long record = 2;
    for (double mpg : mpgs) {
        MpgPoint p;
        p.record = record++;
        p.gallons = 10;
        p.miles = mpg * 10;
        p.mpg = mpg;
        points.push_back(p);
    }
    return points;
}

TEST(MpgChart, ScaleAndBarHeights) {
    std::vector<double> two_hundred;
    for (int i = 0; i < 200; ++i) two_hundred.push_back(i < 122 ? 40 : 20 + i % 10);
    struct Case {
        const char* what;
        std::vector<double> mpgs;
        int bottom, middle, top;
        std::vector<int> heights;  // of the first points shown (all of them when short)
        std::vector<bool> clipped;
        double average;
        int average_height;
        size_t shown;
        long first_record;
    } cases[] = {
        {"one fill-up: a scale of two around it", {25}, 24, 25, 26, {15}, {false}, 25, 15, 1, 2},
        {"equal values: the bars stand at the middle", {25, 25, 25}, 24, 25, 26, {15, 15, 15},
         {false, false, false}, 25, 15, 3, 2},
        {"a rise of less than two: whole numbers around it, an even span", {24.3, 24.9}, 23, 25, 27,
         {10, 14}, {false, false}, 24.6, 12, 2, 2},
        {"from the lowest to the highest, the lowest one step high", {18.0, 28.0, 23.0}, 18, 23, 28,
         {1, 30, 15}, {false, false, false}, 23, 15, 3, 2},
        {"a huge outlier is clipped instead of flattening the rest", {24, 26, 25, 500, 25}, 24, 25, 26,
         {1, 30, 15, 30, 15}, {false, false, false, true, false}, 120, 30, 5, 2},
        // The 122 oldest fills (40 MPG) are not shown and do not widen the scale.
        {"200 fills: the newest 78 show", two_hundred, 20, 25, 30, {6, 9, 12, 15, 18, 21, 24, 27, 1, 3},
         {false, false, false, false, false, false, false, false, false, false}, 1919.0 / 78, 14, 78, 124},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MpgChart chart = mpg_chart(points_of(c.mpgs), 78, 30);
        EXPECT_EQ(chart.bottom, c.bottom);
        EXPECT_EQ(chart.middle, c.middle);
        EXPECT_EQ(chart.top, c.top);
        EXPECT_EQ(chart.steps, 30);
        ASSERT_EQ(chart.points.size(), c.shown);
        ASSERT_EQ(chart.heights.size(), c.shown);
        EXPECT_EQ(chart.points.front().record, c.first_record);
        EXPECT_EQ(chart.points.back().record, static_cast<long>(c.mpgs.size()) + 1);
        for (size_t i = 0; i < c.heights.size(); ++i) {
            EXPECT_EQ(chart.heights[i], c.heights[i]) << "point " << i;
            EXPECT_EQ(chart.clipped[i], c.clipped[i]) << "point " << i;
        }
        EXPECT_NEAR(chart.average, c.average, 1e-9);
        EXPECT_EQ(chart.average_height, c.average_height);
    }
}

TEST(MpgChart, NoPointsIsAnEmptyChart) {
    MpgChart chart = mpg_chart({}, 78, 30);
    EXPECT_TRUE(chart.points.empty());
    EXPECT_TRUE(chart.heights.empty());
    EXPECT_EQ(chart.average, 0);
}

TEST(MpgChart, PointsOfAFuelLog) {
    TempHome home;
    std::vector<Fill> fills = fuel_2026();
    // A damaged full fill without gallons: no point, its miles go to the next full fill.
    fills.push_back({"04-20-26", "002200.0", "000.0", 'Y', "", "000.00", 'A', "NO GALLONS"});
    fills.push_back({"04-30-26", "002300.0", "008.0", 'Y', " 25", "024.00", 'A', ""});
    write_fuel_log(home.file("VAN-2.GAS"), fills);
    RecordFile log;
    ASSERT_TRUE(open_fuel_log(log, "C:VAN-2.GAS"));
    std::vector<MpgPoint> points = full_fill_points(log);
    close_file(log);
    struct Expected {
        long record;
        const char* date;
        double miles, gallons, mpg;
    } expected[] = {
        {2, "01-05-26", 250, 10, 25},          // from the beginning odometer
        {4, "02-02-26", 350, 15, 350.0 / 15},  // the partial fill's gallons included
        {5, "03-20-26", 300, 12, 25},          // a converted-shape odometer
        {6, "04-10-26", 200, 8, 25},           // a lower-case fill flag
        {8, "04-30-26", 200, 8, 25},
    };
    ASSERT_EQ(points.size(), std::size(expected));
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(expected[i].date);
        EXPECT_EQ(points[i].record, expected[i].record);
        EXPECT_EQ(points[i].date, expected[i].date);
        EXPECT_NEAR(points[i].miles, expected[i].miles, 1e-9);
        EXPECT_NEAR(points[i].gallons, expected[i].gallons, 1e-9);
        EXPECT_NEAR(points[i].mpg, expected[i].mpg, 1e-9);
    }
}

// The screen's chart asks for the newest points only: they are the newest of all the
// points, the same in every figure, however few are asked for.
TEST(MpgChart, TheNewestPointsAreTheLastOfAllThePoints) {
    TempHome home;
    write_fuel_log(home.file("VAN-2.GAS"), fuel_2026());
    RecordFile log;
    ASSERT_TRUE(open_fuel_log(log, "C:VAN-2.GAS"));
    const std::vector<MpgPoint> all = full_fill_points(log);
    ASSERT_GE(all.size(), 4u);
    for (size_t last : {size_t{0}, size_t{1}, size_t{2}, all.size() - 1, all.size(), all.size() + 5}) {
        SCOPED_TRACE(last);
        std::vector<MpgPoint> newest = full_fill_points(log, Units::us, last);
        const size_t kept = std::min(last, all.size());
        ASSERT_EQ(newest.size(), kept);
        for (size_t i = 0; i < kept; ++i) {
            const MpgPoint& want = all[all.size() - kept + i];
            EXPECT_EQ(newest[i].record, want.record);
            EXPECT_EQ(newest[i].date, want.date);
            EXPECT_EQ(newest[i].miles, want.miles);
            EXPECT_EQ(newest[i].gallons, want.gallons);
            EXPECT_EQ(newest[i].mpg, want.mpg);
        }
    }
    close_file(log);
}

TEST(MpgChart, MonthlyCostsRunFromTheFirstMonthToTheLast) {
    TempHome home;
    write_fuel_log(home.file("VAN-2.GAS"), fuel_2026());
    std::vector<Entry> entries = maint_2026();
    entries.push_back({' ', ' ', "06-02-26", "002400", "TIRES", "00300.00", "018.00", " 318", "AH "});
    write_maint_log(home.file("VAN-2.MNT"), entries);
    RecordFile fuel, maint;
    ASSERT_TRUE(open_fuel_log(fuel, "C:VAN-2.GAS"));
    ASSERT_TRUE(open_maint_log(maint, "C:VAN-2.MNT"));
    std::vector<MonthCost> months = monthly_costs(&fuel, &maint);
    close_file(fuel);
    close_file(maint);
    struct Expected {
        int year, month;
        double fuel, maintenance;
    } expected[] = {
        {2026, 1, 45, 26.5},      // the deleted record and the loan are not maintenance
        {2026, 2, 31, 12.72},
        {2026, 3, 36, 53},        // the "#" loan is not either
        {2026, 4, 24, 10},
        {2026, 5, 0, 0},          // a month without a record
        {2026, 6, 0, 318},
    };
    ASSERT_EQ(months.size(), std::size(expected));
    for (size_t i = 0; i < months.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(months[i].year, expected[i].year);
        EXPECT_EQ(months[i].month, expected[i].month);
        EXPECT_NEAR(months[i].fuel, expected[i].fuel, 1e-9);
        EXPECT_NEAR(months[i].maintenance, expected[i].maintenance, 1e-9);
    }
    EXPECT_TRUE(monthly_costs(nullptr, nullptr).empty());
}

}  // namespace
