// The cost-per-mile computation on small logs: which readings bound the miles, which
// fill-ups and maintenance records count, loans of both kinds, lower-case codes, deleted
// records and ranges without miles.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "files/card_file.h"
#include "ledger/cost_per_mile.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

// Absolute tolerance of 1e-9, enough to absorb the rounding of cents summed as doubles; the label
// is printed on failure, since many figures are checked per case.
void near(const std::string& what, double actual, double expected) {
    EXPECT_NEAR(actual, expected, 1e-9) << what;
}

// Presence is compared before value. ASSERT returns from this helper only, so a mismatch never
// reaches the dereference below and the test goes on to its next figure.
void near(const std::string& what, const std::optional<double>& actual, std::optional<double> expected) {
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (expected) {
        EXPECT_NEAR(*actual, *expected, 1e-9) << what;
    }
}

TEST(CostPerMile, RangesOverSmallLogs) {
    TempHome home;
    write_fuel_log(home.file("VAN-2.GAS"), fuel_2026());
    write_maint_log(home.file("VAN-2.MNT"), maint_2026());
    const std::optional<double> none;

    // The rows fill this struct by position, so a new field has to go into every row at the same
    // place. from and to are the arguments; shown_from and shown_to are the dates the result
    // reports, which differ only where the arguments are empty.
    struct Case {
        const char* what;
        std::string from, to;
        std::string shown_from, shown_to;
        double start, end, miles, gallons, fuel;
        std::optional<double> mpg;
        double maint, loans, not_counted, code_g, code_h, code_i;
    } cases[] = {
        {"whole period: from the beginning odometer, every fill-up", "", "", "01-05-26", "04-10-26",
         1000, 2100, 1100, 45, 136, 1100.0 / 45, 26.5 + 12.72 + 53 + 10, 300, 200, 79.5, 0, 12.72},
        {"starts between two fill-ups: from the reading before it", "01-10-26", "02-28-26", "01-10-26", "02-28-26",
         1250, 1600, 350, 15, 46, 350.0 / 15, 26.5 + 12.72, 300, 0, 26.5, 0, 12.72},
        {"starts after a partial fill: the average from the next full fill", "01-20-26", "03-31-26", "01-20-26",
         "03-31-26", 1400, 1900, 500, 22, 67, 300.0 / 12, 12.72 + 53, 300, 200, 53, 0, 12.72},
        {"a fill-up dated FROM is inside the range", "02-02-26", "02-02-26", "02-02-26", "02-02-26",
         1400, 1600, 200, 10, 31, none, 0, 0, 0, 0, 0, 0},
        {"no fill-up in the range: no miles", "02-10-26", "03-10-26", "02-10-26", "03-10-26",
         1600, 1600, 0, 0, 0, none, 12.72, 0, 200, 0, 0, 12.72},
        {"before every record: the beginning odometer alone", "01-01-25", "12-31-25", "01-01-25", "12-31-25",
         1000, 1000, 0, 0, 0, none, 0, 0, 0, 0, 0, 0},
        {"FROM after TO: nothing", "04-01-26", "01-01-26", "04-01-26", "01-01-26",
         1000, 1000, 0, 0, 0, none, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CostPerMile cpm = vehicle_cost_per_mile('C', "VAN-2", c.from, c.to);
        EXPECT_TRUE(cpm.fuel_log_found);
        EXPECT_TRUE(cpm.maint_log_found);
        // Empty bounds become the earliest and latest dates of the logs together: here both come
        // from the fuel log, as the maintenance records run only from 01-10-26 to 04-05-26.
        EXPECT_EQ(cpm.from, c.shown_from);
        EXPECT_EQ(cpm.to, c.shown_to);
        // The miles start from the last reading before FROM, or from the beginning odometer of
        // 1000 if there is none. For FROM 01-10-26 that reading is 1250, so 1600 at the end gives
        // 350 miles.
        near("start odometer", cpm.start_odometer, c.start);
        near("end odometer", cpm.end_odometer, c.end);
        near("miles", cpm.miles, c.miles);
        near("gallons", cpm.gallons, c.gallons);
        near("fuel cost", cpm.fuel.cost, c.fuel);
        // The average needs a full fill at both ends, so its miles can be fewer than the range's.
        // From 01-20-26 the start reading of 1400 is a partial fill, so it runs from 1600 to 1900
        // on 12 gallons: 25 MPG, though the range has 500 miles and 22 gallons.
        near("average MPG", cpm.average_mpg, c.mpg);
        near("maintenance", cpm.maintenance.cost, c.maint);
        near("loans counted", cpm.loans.cost, c.loans);
        // These loans are reported but stay out of the total below; over the whole period 300 is
        // counted and 200 is not.
        near("loans not counted", cpm.loans_not_counted, c.not_counted);
        // The codes array runs from G at index 0 to N at index 7. Over the whole period G collects
        // two records, 26.50 and 53.00, making 79.50.
        near("code G", cpm.codes[0].cost, c.code_g);
        near("code H (only on a loan)", cpm.codes[1].cost, c.code_h);
        near("code I", cpm.codes[2].cost, c.code_i);
        for (int i = 3; i < 8; ++i) near("codes J-N", cpm.codes[i].cost, 0);
        // Insurance is left out of the sum because this test writes no policy file.
        const double all = c.fuel + c.maint + c.loans;
        near("all", cpm.all.cost, all);

        // Each cost per mile is its cost over the miles, and there is none without miles.
        auto expected_per_mile = [&](double cost) {
            return c.miles > 0 ? std::optional<double>(cost / c.miles) : std::nullopt;
        };
        near("fuel per mile", cpm.fuel.per_mile, expected_per_mile(c.fuel));
        near("maintenance per mile", cpm.maintenance.per_mile, expected_per_mile(c.maint));
        near("loans per mile", cpm.loans.per_mile, expected_per_mile(c.loans));
        // A cost of zero over real miles is a figure of 0, not an absent one; only a range without
        // miles leaves it empty.
        near("insurance per mile", cpm.insurance.per_mile, expected_per_mile(0));
        near("all per mile", cpm.all.per_mile, expected_per_mile(all));
        near("code G per mile", cpm.codes[0].per_mile, expected_per_mile(c.code_g));
        near("code N per mile", cpm.codes[7].per_mile, expected_per_mile(0));
        EXPECT_EQ(cpm.has_miles(), c.miles > 0);
    }
}

TEST(CostPerMile, NewVehicleHasNoMilesAndNoDates) {
    TempHome home;
    // A log without fill-ups still carries its beginning odometer, which is why both readings
    // below are 1000 and the miles are 0.
    write_fuel_log(home.file("NEW.GAS"), {});
    write_bytes(home.file("NEW.MNT"), placeholder_record());
    CostPerMile cpm = vehicle_cost_per_mile('C', "NEW");
    EXPECT_TRUE(cpm.fuel_log_found);
    EXPECT_TRUE(cpm.maint_log_found);
    // With no dated record in either log there is nothing to fill the empty bounds from, so they
    // stay empty.
    EXPECT_EQ(cpm.from, "");
    EXPECT_EQ(cpm.to, "");
    EXPECT_EQ(cpm.miles, 0);
    EXPECT_EQ(cpm.start_odometer, 1000);
    EXPECT_EQ(cpm.end_odometer, 1000);
    // The placeholder's zero-byte codes are no loan and no cost.
    EXPECT_EQ(cpm.maintenance.cost, 0);
    EXPECT_EQ(cpm.loans.cost, 0);
    EXPECT_FALSE(cpm.all.per_mile.has_value());
    EXPECT_FALSE(cpm.average_mpg.has_value());
}

TEST(CostPerMile, MissingLogsAreNotCreated) {
    TempHome home;
    write_maint_log(home.file("VAN-2.MNT"), maint_2026());
    CostPerMile cpm = vehicle_cost_per_mile('C', "VAN-2");
    EXPECT_FALSE(cpm.fuel_log_found);
    EXPECT_TRUE(cpm.maint_log_found);
    // Asking for the cost must only read: a missing log is reported by its flag and no empty file
    // is left behind.
    EXPECT_FALSE(file_exists(home.file("VAN-2.GAS")));
    // The period is the maintenance log's alone.
    EXPECT_EQ(cpm.from, "01-10-26");
    EXPECT_EQ(cpm.to, "04-05-26");
    EXPECT_NEAR(cpm.maintenance.cost, 102.22, 1e-9);
    // The 102.22 spent is still reported, but without a fuel log there are no miles to divide it
    // by.
    EXPECT_FALSE(cpm.maintenance.per_mile.has_value());

    CostPerMile nothing = vehicle_cost_per_mile('C', "TRUCK");
    EXPECT_FALSE(nothing.fuel_log_found);
    EXPECT_FALSE(nothing.maint_log_found);
    EXPECT_FALSE(file_exists(home.file("TRUCK.MNT")));
}

TEST(CostPerMile, WholePeriodSpansTheTurnOfTheCentury) {
    TempHome home;
    // Fuel from 1999 into 2000, maintenance starting earlier and ending earlier.
    write_fuel_log(home.file("OLD.GAS"), {
                                             {"12-20-99", "001100.0", "005.0", 'Y', " 20", "005.00", 'A', ""},
                                             {"01-10-00", "001200.0", "005.0", 'Y', " 20", "005.00", 'A', ""},
                                         });
    write_maint_log(home.file("OLD.MNT"), {
                                              {' ', ' ', "11-30-99", "001050", "CHECK", "00010.00", "000.00", " 10", "AG "},
                                              {' ', ' ', "12-31-99", "001150", "CHECK", "00010.00", "000.00", " 10", "AG "},
                                          });
    CostPerMile cpm = vehicle_cost_per_mile('C', "OLD");
    // Compared as text, 01-10-00 would sort before 11-30-99. The dates have to be ordered with 99
    // as the year before 00, giving a start from the maintenance log and an end from the fuel log.
    EXPECT_EQ(cpm.from, "11-30-99");
    EXPECT_EQ(cpm.to, "01-10-00");
    // Counted from the beginning odometer of 1000 to 1200, not from the first fill-up at 1100.
    EXPECT_EQ(cpm.miles, 200);
    // Two fill-ups at 5.00 and two maintenance records at 10.00 make 30.00, or 0.15 a mile.
    EXPECT_NEAR(*cpm.all.per_mile, 30.0 / 200, 1e-12);
}

TEST(CostPerMile, InsurancePremiumsShareOutOverTheDaysOfTheRange) {
    TempHome home;
    write_fuel_log(home.file("VAN-2.GAS"), fuel_2026());
    write_maint_log(home.file("VAN-2.MNT"), maint_2026());
    write_policies("C:VAN-2.INS", {
                                      // A year's policy: its premium a year.
                                      policy("01-01-26", "01-01-27", "001200.00"),
                                      // Deleted: not counted.
                                      policy("01-01-26", "01-01-27", "009999.00"),
                                      // Half a year (184 days) before it, at 1000 a year.
                                      policy("07-01-25", "01-01-26", "001000.00"),
                                      // No renewal date: a year from its start.
                                      policy("06-01-26", "        ", " 365"),
                                      // No start date, or no premium: nothing to share out.
                                      policy("        ", "01-01-27", "000500.00"),
                                      policy("01-01-26", "01-01-27", "         "),
                                  },
                   2);
    // Both ends of the range count as days, while a policy's renewal date belongs to the next
    // policy. So 12-31-25 to 01-01-26 takes one day at 1000 / 365 and one at 1200 / 365, and
    // 06-01-26 to 12-31-26 is 214 days at 365 / 365, or 214.00.
    struct Case {
        const char* what;
        std::string from, to;
        double insurance;
    } cases[] = {
        {"the whole year of the first policy, the new one's first 214 days", "01-01-26", "12-31-26",
         1200 + 214},
        {"February: 28 of 365 days", "02-01-26", "02-28-26", 1200.0 * 28 / 365},
        {"December 2025: 31 of the half year's days", "12-01-25", "12-31-25", 1000.0 * 31 / 365},
        {"one day on each side of the renewal", "12-31-25", "01-01-26", 1000.0 / 365 + 1200.0 / 365},
        {"before every policy", "01-01-24", "12-31-24", 0},
        {"FROM after TO", "03-01-26", "02-01-26", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CostPerMile cpm = vehicle_cost_per_mile('C', "VAN-2", c.from, c.to);
        // The flag tells of the policy file, not of the range: it holds even for 2024, where no
        // policy applies and the cost is 0.
        EXPECT_TRUE(cpm.insurance_cards_found);
        EXPECT_NEAR(cpm.insurance.cost, c.insurance, 1e-9);
        EXPECT_NEAR(cpm.all.cost, cpm.fuel.cost + cpm.maintenance.cost + cpm.loans.cost + c.insurance, 1e-9);
        if (cpm.has_miles()) {
            ASSERT_TRUE(cpm.insurance.per_mile.has_value());
            EXPECT_NEAR(*cpm.insurance.per_mile, c.insurance / cpm.miles, 1e-12);
        } else {
            // Premiums accrue by days, not miles, so December 2025 costs about 84.93 and still has
            // no cost per mile.
            EXPECT_FALSE(cpm.insurance.per_mile.has_value());
        }
    }
    // The whole period of the logs, 01-05-26 to 04-10-26, is 96 days of the first policy.
    CostPerMile whole = vehicle_cost_per_mile('C', "VAN-2");
    EXPECT_NEAR(whole.insurance.cost, 1200.0 * 96 / 365, 1e-9);
    // Fuel, maintenance, the counted loan and about 315.62 of insurance come to 853.84, or some
    // 0.776 a mile.
    EXPECT_NEAR(*whole.all.per_mile, (136 + 102.22 + 300 + 1200.0 * 96 / 365) / 1100, 1e-12);
}

TEST(CostPerMile, AnEmptyPolicyBookIsNoInsurance) {
    TempHome home;
    write_fuel_log(home.file("VAN-2.GAS"), fuel_2026());
    std::string placeholder(1408, '\0');
    placeholder[0] = '1';
    placeholder[1] = 1;
    placeholder[3] = ' ';
    write_bytes(home.file("VAN-2.INS"), placeholder);
    CostPerMile cpm = vehicle_cost_per_mile('C', "VAN-2");
    // Unlike the maintenance log, whose placeholder alone counts as a log found, a policy file
    // holding only its placeholder counts as no cards.
    EXPECT_FALSE(cpm.insurance_cards_found);
    EXPECT_EQ(cpm.insurance.cost, 0);
    // The file must come through the reading byte for byte unchanged.
    EXPECT_EQ(read_bytes(home.file("VAN-2.INS")), placeholder);
}

}  // namespace
