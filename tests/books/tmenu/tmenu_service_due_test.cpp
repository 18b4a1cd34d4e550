// The main menu's notice of services due: "SERVICE DUE: n" at the right of the status line
// while the selected vehicle has services or reminders overdue or due soon, counted afresh
// at every start of the menu (every program hands back to a new start of it).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "service_fixtures.h"
#include "tmenu.h"

namespace {

using namespace service_test;

struct TmenuServiceDueTest : ::testing::Test {
    ServiceHome van;
    void SetUp() override {
        oil_changed_at_12600(van);
        van.schedule({{'G', "OIL CHANGE", 3000, 0}});
    }
    // Row 24 of the menu as drawn by a fresh start.
    std::string status_row() {
        ScriptedTerminal terminal;
        Console con{terminal};
        ProgramRun r = run_scripted(run_tmenu, con);
        EXPECT_EQ(r.outcome, ProgramRun::script_ended);
        colour = fg_at(con, 24, 58);
        return row_text(con, 24);
    }
    int colour = 0;
};

std::string status_with(const std::string& note) {
    std::string row(80, ' ');
    row.replace(2, 17, "SELECTED VEHICLE:");
    row.replace(21, 3, "VAN");
    row.replace(43, 6, "DRIVE:");
    row.replace(51, 1, "C");
    row.replace(57, note.size(), note);
    return row;
}

TEST_F(TmenuServiceDueTest, TheNoticeAppearsAndGoesWithTheData) {
    // The oil was changed 5,000 miles ago on a 3,000-mile schedule.
    EXPECT_EQ(status_row(), status_with("SERVICE DUE: 1"));
    EXPECT_EQ(colour, 12);

    // A reminder whose day has come makes two.
    van.reminders({{"RENEW PARKING PERMIT", "05-31-24", 0, 0}});
    EXPECT_EQ(status_row(), status_with("SERVICE DUE: 2"));

    // The oil changed again and the reminder done: nothing is due, and nothing is said.
    van.maint({{"01-10-24", "012600", "OIL CHANGE", "AG "}, {"05-25-24", "017500", "OIL CHANGE", "ag "}});
    write_bytes(van.home.file("VAN.REM"), book_placeholder());
    EXPECT_EQ(status_row(), status_with(""));
}

TEST_F(TmenuServiceDueTest, AReminderByTheOdometerCountsTheReadingOfAFillUpAddedSince) {
    // Books that ask nothing of the logs: no schedule, a reminder by its date alone.
    write_bytes(van.home.file("VAN.SRV"), book_placeholder());
    EXPECT_EQ(status_row(), status_with(""));
    van.reminders({{"RENEW PARKING PERMIT", "05-31-24", 0, 0}});
    EXPECT_EQ(status_row(), status_with("SERVICE DUE: 1"));

    // A timing belt due at 20,000, noted at 10,000: 2,400 miles left at 17,600 is not yet
    // within its tenth; a fill-up at 19,100 leaves 900, and it is due soon.
    write_bytes(van.home.file("VAN.REM"), book_placeholder());
    van.reminders({{"TIMING BELT", "", 20000, 10000}});
    EXPECT_EQ(status_row(), status_with(""));
    van.fuel({{"01-05-24", "010200.0"}, {"05-20-24", "017600.0"}, {"05-28-24", "019100.0"}});
    EXPECT_EQ(status_row(), status_with("SERVICE DUE: 1"));
}

TEST_F(TmenuServiceDueTest, NothingIsSaidWhenABookIsMissing) {
    std::remove(van.home.file("VAN.SRV").c_str());
    EXPECT_EQ(status_row(), status_with(""));
    EXPECT_FALSE(file_exists(van.home.file("VAN.SRV")));

    van.schedule({{'G', "OIL CHANGE", 3000, 0}});
    std::remove(van.home.file("VAN.REM").c_str());
    EXPECT_EQ(status_row(), status_with(""));
    EXPECT_FALSE(file_exists(van.home.file("VAN.REM")));
}

}  // namespace
