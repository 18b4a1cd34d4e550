// The due list on the machine's own clock, not a fixed day: reminders due yesterday, today,
// on the last day still within a month of today, and the day after that. Whatever day the
// test runs, the first two are OVERDUE, the third DUE SOON and the fourth counts its days
// left. The date check runs it on month ends, leap days and the turn of the year, where "a
// month" is shortest or longest.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "cli_support.h"
#include "service_fixtures.h"

namespace {

using namespace service_test;

// The calendar worked out here on its own, so that the test does not check the due list's
// month arithmetic against itself.
bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int month_length(int year, int month) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap_year(year) ? 29 : lengths[month - 1];
}

Date following_day(Date day) {
    if (day.day < month_length(day.year, day.month)) return {day.year, day.month, day.day + 1};
    if (day.month < 12) return {day.year, day.month + 1, 1};
    return {day.year + 1, 1, 1};
}

Date preceding_day(Date day) {
    if (day.day > 1) return {day.year, day.month, day.day - 1};
    if (day.month > 1) return {day.year, day.month - 1, month_length(day.year, day.month - 1)};
    return {day.year - 1, 12, 31};
}

// The last due date that is at most one month away: the same day of the next month; from
// the last day of a month, or a day the next month lacks, the next month's last day.
Date last_date_due_soon(Date day) {
    Date next = day.month < 12 ? Date{day.year, day.month + 1, 1} : Date{day.year + 1, 1, 1};
    int next_length = month_length(next.year, next.month);
    bool month_end = day.day == month_length(day.year, day.month);
    next.day = month_end || day.day > next_length ? next_length : day.day;
    return next;
}

int days_from(Date from, Date to) {
    int days = 0;
    for (; !(from == to); from = following_day(from)) ++days;
    return days;
}

std::string mmddyy(Date day) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d", day.month, day.day, day.year % 100);
    return text;
}

Date clock_day() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// The state line under a reminder's line in the report: the line after the first one that
// holds the text.
std::string state_under(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return lines[i + 1];
    return "(no line " + text + ")";
}

std::string trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST(DueWindowOnTheClock, TheMonthBeforeADueDateCountsFromToday) {
    ServiceHome van;
    set_today(std::nullopt);
    const Date day = clock_day();
    const Date edge = last_date_due_soon(day);
    const Date beyond = following_day(edge);
    van.reminders({{"RENEW PARKING PERMIT", mmddyy(preceding_day(day))},
                   {"RENEW DRIVING LICENCE", mmddyy(day)},
                   {"PAY ROAD TAX", mmddyy(edge)},
                   {"RENEW BREAKDOWN COVER", mmddyy(beyond)}});

    CliRun run = run_tml({"report", "due", "--home", van.home.path()});
    if (!(clock_day() == day)) GTEST_SKIP() << "midnight passed while the report ran";
    ASSERT_EQ(run.status, 0) << run.err;

    const std::vector<std::string> lines = text_lines(run.out, false);
    SCOPED_TRACE("today " + mmddyy(day) + ", the last day due soon " + mmddyy(edge) + "\n" + run.out);
    bool dated = false;
    for (const std::string& line : lines)
        dated = dated || line.rfind("AS OF " + mmddyy(day) + "   ODOMETER  10,000   3 OVERDUE OR DUE SOON", 0) == 0;
    EXPECT_TRUE(dated) << "the list is dated today and counts three";
    EXPECT_EQ(trimmed(state_under(lines, "RENEW PARKING PERMIT")), "OVERDUE");
    EXPECT_EQ(trimmed(state_under(lines, "RENEW DRIVING LICENCE")), "OVERDUE");
    EXPECT_EQ(trimmed(state_under(lines, "PAY ROAD TAX")), "DUE SOON");
    EXPECT_EQ(trimmed(state_under(lines, "RENEW BREAKDOWN COVER")),
              std::to_string(days_from(day, beyond)) + " DAYS LEFT");
}

}  // namespace
