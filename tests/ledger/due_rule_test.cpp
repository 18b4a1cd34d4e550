// The due rule: when a scheduled service or a reminder falls due, fed with the records of
// the vehicle's logs as they lie in them, one row per case.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/dates.h"
#include "ledger/due_list.h"

namespace {

// These tests work the due rule in memory: record texts go through the take_ functions into a
// VehicleHistory, service_due or reminder_due makes a DueItem from the history or the current
// odometer, and its state, dates and text are compared with a table row. Further tests cover the
// order of a list, the miles driven a day, the day projected from them, and the calendar
// underneath. The pace is handed to the due rule as a value, so each can be tested alone. A date
// text that cannot be read marks the test as failed, and the test goes on with a default Date.
Date date_of(const char* text) {
    std::optional<Date> date = parse_date_text(text);
    EXPECT_TRUE(date) << text;
    return date.value_or(Date{});
}

std::string shown(const std::optional<Date>& date) { return date ? date_text(*date) : "none"; }
std::string shown(const std::optional<double>& value) { return value ? std::to_string(static_cast<long>(*value)) : "none"; }

// The switch has no default; a value outside the four states falls through to the "?", which
// matches no expected name.
const char* state_name(DueState state) {
    switch (state) {
    case DueState::overdue: return "OVERDUE";
    case DueState::due_soon: return "DUE SOON";
    case DueState::later: return "later";
    case DueState::open: return "open";
    }
    return "?";
}

// The fields hold the log's own text, blanks and leading zeros included, so reading that text is
// tested too. Status D marks a deleted record.
struct MaintEntry {
    const char* date;
    const char* odometer;
    const char* codes;
    char status = ' ';
};

// The vehicle of every case: beginning odometer 10000, first fill-up on 01-05-24.
VehicleHistory history_of(const std::vector<MaintEntry>& entries, const char* highest_fill_odometer) {
    VehicleHistory history;
    FuelRecord beginning;
    beginning.odometer = " 10000";
    // Record 1 is the beginning record and gives the odometer 10,000 without a date. The first
    // fill-up supplies 01-05-24, so a service never done counts from that day at 10,000, not at
    // 10,200.
    take_fuel_record(history, 1, beginning);
    FuelRecord first;
    first.date = "01-05-24";
    first.odometer = "010200.0 ";
    take_fuel_record(history, 2, first);
    FuelRecord last;
    last.date = "01-06-24";
    // This sets the current odometer unless a maintenance record reads higher. The day a case runs
    // on comes from the case, not from this fill-up.
    last.odometer = highest_fill_odometer;
    take_fuel_record(history, 3, last);
    long n = 0;
    for (const MaintEntry& entry : entries) {
        MaintRecord record;
        record.status = entry.status;
        record.date = entry.date;
        record.odometer = entry.odometer;
        record.codes = entry.codes;
        // Numbers run from 1, and here record 1 is already a real entry, unlike in the fuel log.
        take_maint_record(history, ++n, record);
    }
    return history;
}

// Miles and months are the schedule's text, where blank or zero means no interval of that kind. An
// expected "none" means that the item has no such date or odometer.
struct ServiceCase {
    const char* what;
    char code;
    const char* miles;
    const char* months;
    std::vector<MaintEntry> maint;
    const char* highest_fill;
    const char* today;
    DueState state;
    const char* last_date;
    const char* last_odometer;
    const char* next_date;
    const char* next_odometer;
    const char* state_text;
};

// Most rows turn on 12,600 + 3,000 = 15,600 miles or 01-10-24 plus 6 months = 07-10-24, whichever
// is reached first. A tenth of 3,000 is 300, so 15,300 is due soon, while 15,299 still has 301
// miles left. By date, 06-10-24 is due soon, 06-09-24 counts 31 days, and the due day itself is
// overdue. A record with a zero odometer gives no due odometer, so even a reading of 99,000 leaves
// the months to decide.
const std::vector<ServiceCase> service_cases = {
    {"miles only, overdue", 'G', "03000 ", "00 ", {{"01-10-24", "012600 ", "AG "}}, "016000.0 ", "02-01-24",
     DueState::overdue, "01-10-24", "12600", "none", "15600", "OVERDUE"},
    {"miles only, left", 'G', "03000 ", "", {{"01-10-24", "012600 ", "AG "}}, "013000.0 ", "02-01-24",
     DueState::later, "01-10-24", "12600", "none", "15600", "2,600 MILES LEFT"},
    {"months only, left", 'G', "", "06 ", {{"01-10-24", "012600 ", " G "}}, "013000.0 ", "03-01-24",
     DueState::later, "01-10-24", "12600", "07-10-24", "none", "131 DAYS LEFT"},
    {"months only, the due day reached", 'G', "00000 ", "06 ", {{"01-10-24", "012600 ", " G "}}, "013000.0 ",
     "07-10-24", DueState::overdue, "01-10-24", "12600", "07-10-24", "none", "OVERDUE"},
    {"both, the miles first", 'G', "03000 ", "06 ", {{"01-10-24", "012600 ", "AG "}}, "015700.0 ", "03-01-24",
     DueState::overdue, "01-10-24", "12600", "07-10-24", "15600", "OVERDUE"},
    {"both, the months first", 'G', "03000 ", "06 ", {{"01-10-24", "012600 ", "AG "}}, "013000.0 ", "08-01-24",
     DueState::overdue, "01-10-24", "12600", "07-10-24", "15600", "OVERDUE"},
    {"both, neither near", 'G', "03000 ", "06 ", {{"01-10-24", "012600 ", "AG "}}, "013000.0 ", "03-01-24",
     DueState::later, "01-10-24", "12600", "07-10-24", "15600", "2,600 MILES AND 131 DAYS LEFT"},
    {"no record with the code: the beginning record", 'H', "05000 ", "12 ", {{"01-10-24", "012600 ", "AG "}},
     "013000.0 ", "03-01-24", DueState::later, "01-05-24", "10000", "01-05-25", "15000",
     "2,000 MILES AND 310 DAYS LEFT"},
    {"a lower-case code in the log", 'G', "03000 ", "", {{"01-10-24", "012600 ", "ag "}}, "015700.0 ", "02-01-24",
     DueState::overdue, "01-10-24", "12600", "none", "15600", "OVERDUE"},
    {"a lower-case code in the schedule", 'g', "03000 ", "", {{"01-10-24", "012600 ", "AG "}}, "015700.0 ",
     "02-01-24", DueState::overdue, "01-10-24", "12600", "none", "15600", "OVERDUE"},
    {"a deleted record ignored", 'G', "03000 ", "06 ",
     {{"01-10-24", "012600 ", "AG "}, {"02-20-24", "014900 ", "AG ", 'D'}}, "015400.0 ", "03-01-24",
     DueState::due_soon, "01-10-24", "12600", "07-10-24", "15600", "DUE SOON"},
    {"the latest of several records", 'G', "03000 ", "", {{"02-20-24", "014900 ", "AG "}, {"01-10-24", "012600 ", "AG "}},
     "015000.0 ", "03-01-24", DueState::later, "02-20-24", "14900", "none", "17900", "2,900 MILES LEFT"},
    {"a tenth of the miles left: DUE SOON", 'G', "03000 ", "", {{"01-10-24", "012600 ", "AG "}}, "015300.0 ",
     "02-01-24", DueState::due_soon, "01-10-24", "12600", "none", "15600", "DUE SOON"},
    {"one mile more than a tenth left", 'G', "03000 ", "", {{"01-10-24", "012600 ", "AG "}}, "015299.0 ",
     "02-01-24", DueState::later, "01-10-24", "12600", "none", "15600", "301 MILES LEFT"},
    {"one mile short of the due odometer", 'G', "03000 ", "", {{"01-10-24", "012600 ", "AG "}}, "015599.0 ",
     "02-01-24", DueState::due_soon, "01-10-24", "12600", "none", "15600", "DUE SOON"},
    {"one month before the due date: DUE SOON", 'G', "", "06 ", {{"01-10-24", "012600 ", "AG "}}, "013000.0 ",
     "06-10-24", DueState::due_soon, "01-10-24", "12600", "07-10-24", "none", "DUE SOON"},
    {"a day more than a month before", 'G', "", "06 ", {{"01-10-24", "012600 ", "AG "}}, "013000.0 ", "06-09-24",
     DueState::later, "01-10-24", "12600", "07-10-24", "none", "31 DAYS LEFT"},
    {"the day before the due date", 'G', "", "06 ", {{"01-10-24", "012600 ", "AG "}}, "013000.0 ", "07-09-24",
     DueState::due_soon, "01-10-24", "12600", "07-10-24", "none", "DUE SOON"},
    {"across the century window: the later year is 00", 'G', "", "06 ",
     {{"01-05-00", "050500 ", "AG "}, {"12-20-99", "050000 ", "AG "}}, "051000.0 ", "03-01-00", DueState::later,
     "01-05-00", "50500", "07-05-00", "none", "126 DAYS LEFT"},
    {"a due date in the next century", 'G', "", "06 ", {{"11-15-99", "050000 ", "AG "}}, "051000.0 ", "01-10-00",
     DueState::later, "11-15-99", "50000", "05-15-00", "none", "126 DAYS LEFT"},
    {"a month end carried to a shorter month", 'G', "", "01 ", {{"01-31-24", "012600 ", "AG "}}, "013000.0 ",
     "02-01-24", DueState::due_soon, "01-31-24", "12600", "02-29-24", "none", "DUE SOON"},
    {"no interval: nothing to count", 'G', "", "", {{"01-10-24", "012600 ", "AG "}}, "099000.0 ", "02-01-24",
     DueState::open, "01-10-24", "12600", "none", "none", ""},
    {"a record without an odometer counts by months only", 'G', "03000 ", "06 ",
     {{"01-10-24", "000000 ", "AG "}}, "099000.0 ", "03-01-24", DueState::later, "01-10-24", "none", "07-10-24",
     "none", "131 DAYS LEFT"},
};

TEST(DueRule, ScheduledServices) {
    for (const ServiceCase& c : service_cases) {
        SCOPED_TRACE(c.what);
        ServiceLine line;
        line.code = c.code;
        line.miles = c.miles;
        line.months = c.months;
        // The history is given no pace, so only the tenth and the month decide; with one, 301
        // miles left could be due soon by its projected day.
        DueItem item = service_due(line, history_of(c.maint, c.highest_fill), date_of(c.today));
        EXPECT_STREQ(state_name(item.state), state_name(c.state));
        EXPECT_EQ(shown(item.last_date), c.last_date);
        EXPECT_EQ(shown(item.last_odometer), c.last_odometer);
        EXPECT_EQ(shown(item.next_date), c.next_date);
        EXPECT_EQ(shown(item.next_odometer), c.next_odometer);
        EXPECT_EQ(due_state_text(item), c.state_text);
    }
}

TEST(DueRule, CurrentOdometerIsTheHighestReadingOfAnyLog) {
    // The maintenance reading of 18,000 beats the fill-up at 15,000, and the deleted record's
    // 30,000 is passed over.
    VehicleHistory history = history_of({{"01-10-24", "018000 ", "AG "}, {"01-11-24", "030000 ", "AH ", 'D'}}, "015000.0 ");
    EXPECT_EQ(history.current_odometer, 18000);
    take_odometer(history, 18500);
    EXPECT_EQ(history.current_odometer, 18500);
    // A lower reading does not pull the odometer back, so the order in which the logs are taken
    // does not change the result.
    take_odometer(history, 100);
    EXPECT_EQ(history.current_odometer, 18500);
}

// The set odometer is the reading when the reminder was written. The distance from it to the due
// odometer stands in for a service's interval when the tenth is taken.
struct ReminderCase {
    const char* what;
    const char* due_date;
    const char* due_odometer;
    const char* set_odometer;
    double current;
    const char* today;
    DueState state;
    const char* state_text;
};

// From 15,000 to 20,000 is 5,000 miles, a tenth of which is 500: at 19,500 the reminder is due
// soon, at 19,499 it has 501 miles left. A blank date and a zero odometer set no limit, which
// leaves it open with an empty state text.
const std::vector<ReminderCase> reminder_cases = {
    {"a date, far off", "12-01-24", "", "", 20000, "06-01-24", DueState::later, "183 DAYS LEFT"},
    {"a date within a month", "12-01-24", "", "", 20000, "11-01-24", DueState::due_soon, "DUE SOON"},
    {"a date reached", "12-01-24", "", "", 20000, "12-01-24", DueState::overdue, "OVERDUE"},
    {"an odometer reached", "", "020000 ", "015000 ", 20000, "06-01-24", DueState::overdue, "OVERDUE"},
    {"an odometer within a tenth of the miles since it was written", "", "020000 ", "015000 ", 19500, "06-01-24",
     DueState::due_soon, "DUE SOON"},
    {"an odometer further off", "", "020000 ", "015000 ", 19499, "06-01-24", DueState::later, "501 MILES LEFT"},
    {"both, the date first", "07-01-24", "030000 ", "015000 ", 20000, "06-15-24", DueState::due_soon, "DUE SOON"},
    {"neither date nor odometer", "        ", "000000 ", "", 20000, "06-01-24", DueState::open, ""},
};

TEST(DueRule, Reminders) {
    for (const ReminderCase& c : reminder_cases) {
        SCOPED_TRACE(c.what);
        Reminder reminder;
        reminder.due_date = c.due_date;
        reminder.due_odometer = c.due_odometer;
        reminder.set_odometer = c.set_odometer;
        DueItem item = reminder_due(reminder, c.current, date_of(c.today));
        EXPECT_STREQ(state_name(item.state), state_name(c.state));
        EXPECT_EQ(due_state_text(item), c.state_text);
    }
}

// Among the overdue, those counted in days come before those counted in miles, and within each
// kind the furthest over leads: 31 days, 7 days, 2,000 miles, 100 miles. Items still to come run
// from the nearest to the furthest, and an open one goes last.
TEST(DueRule, MostUrgentFirst) {
    Date today = date_of("06-01-24");
    std::vector<DueItem> items = {
        dated_due(DueKind::reminder, "LATER", date_of("12-01-24"), today),
        dated_due(DueKind::reminder, "OVERDUE A WEEK", date_of("05-25-24"), today),
        dated_due(DueKind::reminder, "DUE SOON", date_of("06-20-24"), today),
        dated_due(DueKind::reminder, "OVERDUE A MONTH", date_of("05-01-24"), today),
        dated_due(DueKind::reminder, "SOONER LATER", date_of("09-01-24"), today),
    };
    Reminder by_miles;
    by_miles.text = "OVERDUE BY MILES";
    by_miles.due_odometer = "010000 ";
    items.push_back(reminder_due(by_miles, 12000, today));
    // Just past its odometer, its date far off: the miles decide, and 100 miles over is
    // less urgent than 2,000.
    Reminder just_over;
    just_over.text = "JUST OVER BY MILES";
    just_over.due_odometer = "011900 ";
    just_over.due_date = "12-01-24";
    items.push_back(reminder_due(just_over, 12000, today));
    Reminder nothing;
    nothing.text = "NOTHING TO COUNT";
    // It goes in at the front, so that only the sort can bring it to the end.
    items.insert(items.begin(), reminder_due(nothing, 12000, today));
    sort_due_list(items);
    std::vector<std::string> order;
    for (const DueItem& item : items) order.push_back(item.text);
    EXPECT_EQ(order, (std::vector<std::string>{"OVERDUE A MONTH", "OVERDUE A WEEK", "OVERDUE BY MILES",
                                                "JUST OVER BY MILES", "DUE SOON", "SOONER LATER", "LATER",
                                                "NOTHING TO COUNT"}));
    EXPECT_EQ(count_due(items), 5);
}

// Readings every `every` days from `from_days_ago` to `to_days_ago` (inclusive, when it
// falls on the step) at `miles_a_day`, starting at `odometer`.
std::vector<OdometerReading> driven(const Date& today, long from_days_ago, long to_days_ago, long every,
                                    double miles_a_day, double odometer) {
    std::vector<OdometerReading> readings;
    // The oldest reading comes first. For example, driven(today, 100, 10, 10, 45, 5000) begins 100
    // days ago at 5,000 and ends ten days ago at 5,000 + 45 * 90 = 9,050. The step must be above
    // zero or the loop would not end.
    for (long ago = from_days_ago; ago >= to_days_ago; ago -= every)
        readings.push_back({add_days(today, -ago), odometer + miles_a_day * static_cast<double>(from_days_ago - ago)});
    return readings;
}

std::vector<OdometerReading> joined(std::vector<OdometerReading> a, const std::vector<OdometerReading>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The pace starts at the last reading on or before the day 90 days back, or at the first reading
// of a younger log. The miles since then are divided by the days up to today, not up to the latest
// reading.
TEST(DuePace, MilesADayOverTheLast90Days) {
    const Date today = date_of("01-04-27");
    struct Case {
        const char* what;
        std::vector<OdometerReading> readings;
        std::optional<double> miles_per_day;
    };
    // With the last reading ten days ago, 9,050 - 5,450 = 3,600 miles over 90 days give 40 a day,
    // not 45. After 120 days parked the starting reading is also the last, so there are no miles
    // and no pace. Two readings on one day leave no days to divide by and give none either.
    const std::vector<Case> cases = {
        {"a steady 50 miles a day, filled every 7 days for a year", driven(today, 364, 0, 7, 50, 10000), 50.0},
        // The readings from 91 days ago on: 91 days at 50 miles, counted from the last
        // reading before the window (95 days ago), 95 days.
        {"the window starts at the last reading before it",
         joined(driven(today, 300, 95, 5, 10, 10000), driven(today, 94, 0, 1, 50, 12050 + 50)), (12050 + 50 + 94 * 50 - 12050) / 95.0},
        {"logs younger than 90 days: the whole history", driven(today, 30, 0, 3, 40, 5000), 40.0},
        // 80 days at 45 miles over the 90 days from the reading on the window's first day.
        {"the last reading ten days ago: the days since count as standing still", driven(today, 100, 10, 10, 45, 5000),
         40.0},
        {"a long idle spell: parked for the last 120 days", driven(today, 400, 120, 8, 50, 10000), std::nullopt},
        {"an idle spell inside the window", joined(driven(today, 200, 60, 10, 50, 10000), {{add_days(today, -10), 17500}}),
         (17500 - (10000 + 110 * 50.0)) / 90},
        {"one reading only", {{add_days(today, -20), 15000}}, std::nullopt},
        {"no reading", {}, std::nullopt},
        {"two readings on one day", {{today, 15000}, {today, 15050}}, std::nullopt},
        {"a record typed with a lower odometer does not run the pace backwards",
         {{add_days(today, -60), 10000}, {add_days(today, -30), 11500}, {add_days(today, -20), 9000}, {today, 13000}},
         50.0},
        {"a reading dated after today is left out",
         {{add_days(today, -60), 10000}, {today, 13000}, {add_days(today, 30), 20000}}, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<double> pace = recent_miles_per_day(c.readings, today);
        // Fatal, so that neither optional is read below when only one of them holds a value.
        ASSERT_EQ(pace.has_value(), c.miles_per_day.has_value()) << (pace ? *pace : 0);
        if (pace) {
            EXPECT_NEAR(*pace, *c.miles_per_day, 1e-9);
        }
    }
}

// The miles left divided by the pace give the projected day. A line is due soon when that day is
// within a month or when the miles left are within a tenth of the interval.
TEST(DuePace, ProjectedDateOfALineDueByMiles) {
    const Date today = date_of("01-04-27");
    struct Case {
        const char* what;
        const char* highest_fill;  // the current odometer; the oil was changed at 12,600
        std::optional<double> miles_per_day;
        DueState state;
        const char* projected;
    };
    // From 01-04-27, 31 days lead to 02-04-27, just a month ahead, and 32 to 02-05-27, which is
    // later. At 15,400 the 200 miles left are within the tenth of 300, so the line is due soon
    // although its projected day is 200 days off. At 0.01 miles a day, 2,900 miles take 290,000
    // days, far past 2079, so no day is given.
    const std::vector<Case> cases = {
        // 600 miles short of 15,600: at 50 a day twelve days, within the month.
        {"50 miles a day, 600 miles short", "015000.0 ", 50, DueState::due_soon, "01-16-27"},
        {"a projected day a month ahead", "015000.0 ", 600.0 / 31, DueState::due_soon, "02-04-27"},
        {"a projected day a day later than that", "015000.0 ", 600.0 / 32, DueState::later, "02-05-27"},
        {"no pace: no projected day", "015000.0 ", std::nullopt, DueState::later, "none"},
        {"within a tenth already: due soon by the miles", "015400.0 ", 1, DueState::due_soon, "07-23-27"},
        {"overdue: no day to project", "015700.0 ", 50, DueState::overdue, "none"},
        {"beyond the century window: none", "012700.0 ", 0.01, DueState::later, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceLine line;
        line.code = 'G';
        line.miles = "03000 ";
        VehicleHistory history = history_of({{"01-10-24", "012600 ", "AG "}}, c.highest_fill);
        // The pace is set after the logs are taken, so the one used is the case's own.
        history.miles_per_day = c.miles_per_day;
        DueItem item = service_due(line, history, today);
        EXPECT_STREQ(state_name(item.state), state_name(c.state));
        EXPECT_EQ(shown(item.projected_date), c.projected);
    }
    // A reminder due at an odometer is projected in the same way.
    Reminder belt;
    belt.due_odometer = "015600 ";
    belt.set_odometer = "005000 ";
    // A tenth of 15,600 - 5,000 is 1,060, so 600 miles left is due soon even without a pace; the
    // projected date is what shows the pace at work.
    DueItem item = reminder_due(belt, 15000, today, 50.0);
    EXPECT_STREQ(state_name(item.state), "DUE SOON");
    EXPECT_EQ(shown(item.projected_date), "01-16-27");
}

// Years 80 to 99 are read as the 1900s and 00 to 79 as the 2000s. The 29th of February is taken in
// a common year too, as 1985 shows, but the 30th is refused.
TEST(Calendar, DatesThroughTheCenturyWindow) {
    struct Case {
        // A view carries its own length and so can hold the eight zero bytes below; a plain C
        // string would end at the first.
        std::string_view text;
        std::optional<Date> date;
    };
    const Case cases[] = {
        {"01-05-80", Date{1980, 1, 5}}, {"12-31-99", Date{1999, 12, 31}}, {"01-01-00", Date{2000, 1, 1}},
        {"06-15-79", Date{2079, 6, 15}}, {"02-29-85", Date{1985, 2, 29}}, {"02-30-24", std::nullopt},
        {"13-01-24", std::nullopt},      {"00-10-24", std::nullopt},      {"04-31-24", std::nullopt},
        {"        ", std::nullopt},      {std::string_view("\0\0\0\0\0\0\0\0", 8), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_date_text(c.text), c.date);
    }
    EXPECT_EQ(days_between(date_of("12-31-99"), date_of("01-01-00")), 1);
    EXPECT_EQ(days_between(date_of("02-28-00"), date_of("03-01-00")), 2);  // 2000 is a leap year
    // A day that the target month lacks becomes that month's last day, counting forward or back.
    EXPECT_EQ(add_months(date_of("08-31-99"), 6), (Date{2000, 2, 29}));
    EXPECT_EQ(add_months(date_of("03-31-24"), -1), (Date{2024, 2, 29}));
    EXPECT_EQ(date_text(Date{2000, 2, 29}), "02-29-00");
    // The day after: over a month's end, a year's end, and from the 29th of February of a
    // common year (which the date entry takes) to the 1st of March.
    const std::pair<Date, Date> days_after[] = {
        {{1999, 1, 30}, {1999, 1, 31}}, {{1999, 4, 30}, {1999, 5, 1}}, {{1999, 12, 31}, {2000, 1, 1}},
        {{2000, 2, 28}, {2000, 2, 29}}, {{2000, 2, 29}, {2000, 3, 1}}, {{1999, 2, 28}, {1999, 3, 1}},
        {{1999, 2, 29}, {1999, 3, 1}},
    };
    for (const auto& [day, next] : days_after) EXPECT_EQ(day_after(day), next) << date_text(day);
    // Days added over month, year and century ends, and back.
    EXPECT_EQ(add_days(date_of("01-04-27"), 12), (Date{2027, 1, 16}));
    EXPECT_EQ(add_days(date_of("12-25-99"), 7), (Date{2000, 1, 1}));
    EXPECT_EQ(add_days(date_of("02-20-24"), 10), (Date{2024, 3, 1}));
    EXPECT_EQ(add_days(date_of("03-01-00"), -1), (Date{2000, 2, 29}));
    // This is the first day of the 90-day window in the pace tests above.
    EXPECT_EQ(add_days(date_of("01-04-27"), -90), (Date{2026, 10, 6}));
}

TEST(Calendar, TodayComesFromTheClockUnlessFixed) {
    set_today(Date{1999, 12, 31});
    EXPECT_EQ(today(), (Date{1999, 12, 31}));
    // A fixed day holds until it is changed, so the empty value also gives the clock back to
    // whatever runs next in this process.
    set_today(std::nullopt);
    // Only a lower bound can be checked, since the clock's day differs from run to run.
    EXPECT_GE(today().year, 2024);
}

}  // namespace
