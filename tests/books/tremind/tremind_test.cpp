// The service program as the user sees it: the due list, most urgent first, and the keys
// that add, change, delete and mark done, checked on the screen and on the bytes of the
// two books.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ledger/due_list.h"
#include "report/due_report.h"
#include "service_fixtures.h"
#include "tremind.h"

namespace {

using namespace service_test;

struct RemindRun {
    ScriptedTerminal terminal;
    Console con{terminal};
    ProgramRun result;
    explicit RemindRun(const Keys& keys) : terminal(keys) { result = run_scripted(run_tremind, con); }
    std::string row(int r) const { return row_text(con, r); }
    int fg(int r, int c) const { return fg_at(con, r, c); }
    int bg(int r, int c) const { return attr_background(con.screen.cells[r - 1][c - 1].attr); }
};

std::string padded(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// A book record: the number, the status and the fields laid from byte 5.
std::string book_record(int n, char status, const std::string& fields) {
    std::string r(128, '\0');
    r[0] = static_cast<char>(n);
    r[2] = ' ';
    r[3] = ' ';
    r[4] = status;
    r.replace(5, fields.size(), fields);
    return r;
}

struct TremindTest : ::testing::Test {
    ServiceHome van;
    void SetUp() override {
        // 17,600 on the odometer; the oil last changed at 12,600.
        oil_tires_and_permit(van);
    }
};

TEST_F(TremindTest, OpensOnTheDueListMostUrgentFirst) {
    RemindRun run({});
    EXPECT_EQ(run.result.outcome, ProgramRun::script_ended);
    const char up = static_cast<char>(223), down = static_cast<char>(220), rule = static_cast<char>(205);
    EXPECT_EQ(run.row(1), std::string(4, up) + " VAN " + std::string(49, up) + "  SERVICE DUE LIST  " + std::string(2, up));
    EXPECT_EQ(run.row(2), at(2, "AS OF 06-01-24   ODOMETER  17,600   2 OVERDUE OR DUE SOON"));
    EXPECT_EQ(run.row(3), at(1, " CD SERVICE / REMINDER       EVERY            LAST DONE        NEXT DUE"));
    EXPECT_EQ(run.row(4), at(65, std::string(16, rule), at(48, std::string(16, rule), at(31, std::string(15, rule),
                          at(6, std::string(24, rule), at(3, std::string(2, rule)))))).substr(1) + " ");
    const std::string expected[] = {
        "\x10G  OIL CHANGE                3,000 MI        01-10-24  12,600           15,600",
        "    OVERDUE",
        "    RENEW PARKING PERMIT                                       06-20-24",
        "    DUE SOON",
        " H  ROTATE TIRES              9,000 MI 12 MO  01-05-24  10,000 01-05-25  19,000",
        "    1,400 MILES AND 218 DAYS LEFT                        ABOUT 07-12-24",
    };
    for (int i = 0; i < 6; ++i) EXPECT_EQ(run.row(5 + i), padded(expected[i], 80)) << "row " << 5 + i;
    for (int r = 11; r <= 18; ++r) EXPECT_EQ(run.row(r), std::string(80, ' ')) << "row " << r;
    EXPECT_EQ(run.row(19), std::string(80, down));
    EXPECT_EQ(run.row(21), at(60, "PgUp = BACK 5", at(30, "F4  = ADD REMINDER", at(2, "F1  = ADD SERVICE"))));
    EXPECT_EQ(run.row(22), at(60, "PgDn = FORWARD 5", at(30, "F5  = MARK DONE", at(2, "F2  = CHANGE"))));
    EXPECT_EQ(run.row(23), at(60, "Home = TOP OF LIST", at(30, "F9  = PRINT LIST", at(2, "F3  = DELETE"))));
    EXPECT_EQ(run.row(24), at(60, "End  = END OF LIST", at(30, "Up/Down = CHOOSE", at(2, "F10 = RETURN TO MAIN MENU"))));

    // The state in its colour; the chosen item on blue, in white, its state a label that
    // reads on the bar: OVERDUE white on red.
    EXPECT_EQ(run.fg(6, 5), 15);
    EXPECT_EQ(run.bg(6, 5), 4);
    EXPECT_EQ(run.bg(6, 11), 4);
    EXPECT_EQ(run.bg(6, 12), 1);
    EXPECT_EQ(run.fg(8, 5), 14);
    EXPECT_EQ(run.fg(10, 5), 2);
    EXPECT_EQ(run.fg(7, 5), 2);
    EXPECT_EQ(run.fg(5, 5), 15);
    for (int c : {1, 40, 80}) {
        EXPECT_EQ(run.bg(5, c), 1) << c;
        EXPECT_EQ(run.bg(6, c), 1) << c;
        EXPECT_EQ(run.bg(7, c), 0) << c;
    }
    EXPECT_EQ(run.fg(1, 59), 12);
    EXPECT_EQ(run.fg(21, 2), 11);
}

// Chosen, DUE SOON is black on brown; left behind, OVERDUE is light red on black again.
TEST_F(TremindTest, TheChosenItemsStateReadsOnTheBar) {
    RemindRun run({keys::down});
    EXPECT_EQ(run.row(8), padded("    DUE SOON", 80));
    for (int c = 5; c <= 12; ++c) {
        EXPECT_EQ(run.fg(8, c), 0) << c;
        EXPECT_EQ(run.bg(8, c), 6) << c;
    }
    EXPECT_EQ(run.bg(8, 13), 1);
    EXPECT_EQ(run.fg(6, 5), 12);
    EXPECT_EQ(run.bg(6, 5), 0);
    // An item with nothing due soon: its state in white on the bar.
    RemindRun third({keys::down, keys::down});
    EXPECT_EQ(third.fg(10, 5), 15);
    EXPECT_EQ(third.bg(10, 5), 1);
}

TEST_F(TremindTest, DownChoosesTheNextItemAndPgDnTurnsThePage) {
    van.schedule({{'K', "COOLANT", 0, 24}, {'L', "BRAKE FLUID", 0, 36}, {'M', "SPARK PLUGS", 30000, 0}});
    RemindRun run({keys::down, keys::down});
    EXPECT_EQ(run.row(5)[0], ' ');
    EXPECT_EQ(run.row(9)[0], '\x10');
    EXPECT_EQ(run.bg(9, 40), 1);
    EXPECT_EQ(run.bg(5, 40), 0);
    // Six items: the sixth alone on the second page, chosen.
    RemindRun paged({keys::page_down});
    EXPECT_EQ(paged.row(5), padded("\x10M  SPARK PLUGS              30,000 MI        01-05-24  10,000           40,000", 80));
    EXPECT_EQ(paged.row(6), padded("    22,400 MILES LEFT                                    ABOUT 03-04-26", 80));
    EXPECT_EQ(paged.row(7), std::string(80, ' '));
    RemindRun back({keys::page_down, keys::up});
    // The order: the oil overdue, the permit due soon, then by the days left (the tires,
    // the coolant, the brake fluid) and the plugs, which count by miles alone.
    EXPECT_EQ(back.row(13).substr(0, 14), "\x10L  BRAKE FLUI");
}

TEST_F(TremindTest, AddAScheduleLine) {
    const std::string before = van.srv();
    RemindRun run(Keys{keys::f1} + typed("k") + typed("COOLANT") + Keys{keys::tab} + typed("00000") + typed("24"));
    EXPECT_EQ(run.result.outcome, ProgramRun::script_ended);
    EXPECT_EQ(van.srv(), before + book_record(3, ' ', "kCOOLANT                 00000 24 "));
    // On the list at its place (after the tires, which have fewer days left), chosen.
    EXPECT_EQ(run.row(11), padded("\x10k  COOLANT                            24 MO  01-05-24  10,000 01-05-26", 80));
    EXPECT_EQ(run.row(12), padded("    583 DAYS LEFT", 80));
}

TEST_F(TremindTest, AScheduleLineNeedsMilesOrMonths) {
    const std::string before = van.srv();
    RemindRun run(Keys{keys::f1} + typed("K") + Keys{keys::tab} + typed("00000") + typed("00"));
    EXPECT_EQ(run.row(18), at(28, "* GIVE MILES OR MONTHS *"));
    EXPECT_EQ(van.srv(), before);
    RemindRun code(Keys{keys::f1} + typed("A"));
    EXPECT_EQ(code.row(18), at(2, "* G - N *"));
}

// A metric vehicle's intervals and distances left are km, in the columns the miles had;
// a schedule line without either asks for km or months.
TEST_F(TremindTest, AMetricVehiclesListIsInKm) {
    write_bytes(van.home.file("UNITS.CFG"), "VAN = metric\n");
    RemindRun run({});
    EXPECT_EQ(run.row(5), padded("\x10G  OIL CHANGE                3,000 KM        01-10-24  12,600           15,600", 80));
    EXPECT_EQ(run.row(9), padded(" H  ROTATE TIRES              9,000 KM 12 MO  01-05-24  10,000 01-05-25  19,000", 80));
    EXPECT_EQ(run.row(10), padded("    1,400 KM AND 218 DAYS LEFT                           ABOUT 07-12-24", 80));
    RemindRun refused(Keys{keys::f1} + typed("K") + Keys{keys::tab} + typed("00000") + typed("00"));
    EXPECT_EQ(refused.row(18), at(29, "* GIVE KM OR MONTHS *"));
}

// After the refusal the entry starts again at the first of the two fields, so what is
// typed next is miles (a due date), not months (an odometer).
TEST_F(TremindTest, AfterMilesOrMonthsAreRefusedTheEntryStartsAgainAtMiles) {
    const std::string before = van.srv();
    RemindRun run(Keys{keys::f1} + typed("G") + typed("OIL CHANGE") + Keys{keys::tab, keys::tab, keys::tab} +
                  typed("03000") + Keys{keys::tab});
    EXPECT_EQ(van.srv(), before + book_record(3, ' ', "G" + padded("OIL CHANGE", 24) + "03000 00 "));
    EXPECT_EQ(run.row(18), padded("", 80)) << "the refusal went with the next key";

    RemindRun refused(Keys{keys::f1} + typed("G") + typed("OIL CHANGE") + Keys{keys::tab, keys::tab, keys::tab});
    EXPECT_EQ(refused.row(18), at(28, "* GIVE MILES OR MONTHS *"));
    EXPECT_EQ(refused.con.screen.row, 16);
    EXPECT_EQ(refused.con.screen.column, 31) << "on the miles field";
    EXPECT_EQ(refused.row(16).substr(30, 5), std::string(5, static_cast<char>(177))) << "miles shown empty again";

    const std::string reminders = van.rem();
    RemindRun reminder(Keys{keys::f4} + typed("NOTHING") + Keys{keys::tab, keys::tab, keys::tab} + typed("070124") +
                       Keys{keys::tab});
    EXPECT_EQ(van.rem().size(), reminders.size() + 128) << "written once the date came";
    EXPECT_EQ(record_of(van.rem(), static_cast<int>(reminders.size() / 128) + 1).substr(45, 8), "07-01-24");
}

TEST_F(TremindTest, AddAReminder) {
    const std::string before = van.rem();
    RemindRun run(Keys{keys::f4} + typed("CHECK THE SPARE") + Keys{keys::tab} + typed("070124") + Keys{keys::tab});
    EXPECT_EQ(run.result.outcome, ProgramRun::script_ended);
    // The vehicle's odometer when it was written is kept at the end.
    EXPECT_EQ(van.rem(), before + book_record(2, ' ', padded("CHECK THE SPARE", 40) + "07-01-24" + "       " + " " +
                                                          "        " + "017600 "));
    EXPECT_EQ(run.row(9), padded("\x10   CHECK THE SPARE                                            07-01-24", 80));
    EXPECT_EQ(run.row(10), padded("    DUE SOON", 80));

    RemindRun by_odometer(Keys{keys::f4} + typed("TIMING BELT") + Keys{keys::tab, keys::tab} + typed("060000"));
    EXPECT_EQ(record_of(van.rem(), 3).substr(45, 31), "        060000  " + std::string(8, ' ') + "017600 ");
    RemindRun neither(Keys{keys::f4} + typed("NOTHING") + Keys{keys::tab, keys::tab, keys::tab});
    EXPECT_EQ(neither.row(18), at(25, "* GIVE A DUE DATE OR ODOMETER *"));
    EXPECT_EQ(van.rem().size(), 3u * 128);
}

TEST_F(TremindTest, NumbersBeyondTheirDigitsAreHeldAtTheLargestTheyShow) {
    // An odometer at 999,999.9 would round to seven digits.
    van.fuel({{"01-05-24", "999999.9"}});
    RemindRun add(Keys{keys::f4} + typed("NEW ENGINE") + Keys{keys::tab} + typed("070124") + Keys{keys::tab});
    EXPECT_EQ(add.result.outcome, ProgramRun::script_ended);
    EXPECT_EQ(record_of(van.rem(), 2).substr(69, 7), "999999 ");
    // A hand-edited line whose miles fill all six bytes of the field: its form shows the
    // five digits the field takes, and Esc leaves the line as it was.
    std::string srv = van.srv();
    srv.replace(30, 6, "999999");
    write_bytes(van.home.file("VAN.SRV"), srv);
    RemindRun change({keys::f2, keys::esc});
    EXPECT_EQ(change.result.outcome, ProgramRun::script_ended);
    EXPECT_EQ(van.srv(), srv);
}

TEST_F(TremindTest, MarkDoneTakesTheReminderOffTheList) {
    const std::string before = van.rem();
    RemindRun run({keys::down, keys::f5});
    std::string expected = before;
    expected[60] = 'Y';
    expected.replace(61, 8, "06-01-24");
    EXPECT_EQ(van.rem(), expected);
    EXPECT_EQ(run.row(7), padded("\x10H  ROTATE TIRES              9,000 MI 12 MO  01-05-24  10,000 01-05-25  19,000", 80));
    EXPECT_EQ(run.row(9), std::string(80, ' '));
    EXPECT_EQ(run.row(2), at(2, "AS OF 06-01-24   ODOMETER  17,600   1 OVERDUE OR DUE SOON"));
    // A service is done by its record in the maintenance log, not by a key here.
    RemindRun service({keys::f5});
    EXPECT_EQ(service.row(18), at(15, "* A SERVICE IS DONE BY ITS RECORD IN THE MAINT LOG *"));
    EXPECT_EQ(van.srv().substr(0, 128), record_of(van.srv(), 1));
}

TEST_F(TremindTest, ChangeAScheduleLine) {
    const std::string before = van.srv();
    RemindRun run({keys::f2, keys::end, keys::end, "0", "5", "1", "0", "0", keys::enter});
    // The months, left as they were, are written in the typed shape: none is "00".
    std::string expected = before;
    expected.replace(30, 9, "05100 00 ");
    EXPECT_EQ(van.srv(), expected);
    // Now due soon, after the permit (which counts by its date), and still chosen; the
    // pace of the fill-ups reaches 17,700 in three days.
    EXPECT_EQ(run.row(7), padded("\x10G  OIL CHANGE                5,100 MI        01-10-24  12,600           17,700", 80));
    EXPECT_EQ(run.row(8), padded("    DUE SOON                                             ABOUT 06-04-24", 80));
    RemindRun cancelled({keys::f2, keys::end, "9", keys::esc});
    EXPECT_EQ(van.srv(), expected);
}

TEST_F(TremindTest, DeleteAfterAreYouSure) {
    const std::string before = van.srv();
    RemindRun asked({keys::down, keys::down, keys::f3});
    EXPECT_EQ(asked.row(18), at(30, "** ARE YOU SURE? **"));
    RemindRun kept({keys::down, keys::down, keys::f3, keys::esc});
    EXPECT_EQ(van.srv(), before);
    RemindRun run({keys::down, keys::down, keys::f3, keys::enter});
    std::string expected = before;
    expected[128 + 4] = 'D';
    EXPECT_EQ(van.srv(), expected);
    EXPECT_EQ(run.row(9), std::string(80, ' '));
}

TEST_F(TremindTest, PrintTheListOnPagesOf66Lines) {
    RemindRun run({keys::f9, "y"});
    LineCollector out;
    print_due_report(out, read_due_list('C', "VAN"), "TARNWICK HAULAGE", "VAN     ");
    std::string expected;
    for (const std::string& line : out.done()) expected += line + "\r\n";
    EXPECT_EQ(van.printed(), expected);
    EXPECT_EQ(out.done().size(), 66u);
    RemindRun not_ready({keys::f9, "n"});
    EXPECT_EQ(van.printed(), expected);
}

TEST_F(TremindTest, F10GoesBackToTheMainMenu) {
    RemindRun run({keys::f10});
    EXPECT_EQ(run.result.outcome, ProgramRun::handed_over);
    EXPECT_EQ(run.result.target, "TMENU.EXE");
}

TEST_F(TremindTest, AnEmptyScheduleIsAnEmptyListAndTakesTheFirstLine) {
    write_bytes(van.home.file("VAN.SRV"), "");
    write_bytes(van.home.file("VAN.REM"), book_placeholder());
    RemindRun empty({});
    EXPECT_EQ(empty.row(5), at(5, "NO SERVICES SCHEDULED AND NO OPEN REMINDERS"));
    RemindRun add(Keys{keys::f1} + typed("G") + typed("OIL") + Keys{keys::tab} + typed("03000") + Keys{keys::tab});
    EXPECT_EQ(van.srv(), book_record(1, ' ', "GOIL                     03000 00 "));
    EXPECT_EQ(add.row(6), padded("    OVERDUE", 80));
}

TEST_F(TremindTest, WithoutItsRemindersTheProgramSaysSoAndCreatesNothing) {
    std::remove(van.home.file("VAN.REM").c_str());
    RemindRun run({"x"});
    EXPECT_EQ(run.result.outcome, ProgramRun::handed_over);
    EXPECT_EQ(run.result.target, "TMENU.EXE");
    EXPECT_FALSE(file_exists(van.home.file("VAN.REM")));
    RemindRun shown({});
    EXPECT_NE(shown.row(18).find("* REMINDER FILE VAN.REM NOT FOUND - PRESS ANY KEY *"), std::string::npos);
}

TEST_F(TremindTest, WithoutItsScheduleTheProgramSaysSoAndCreatesNothing) {
    std::remove(van.home.file("VAN.SRV").c_str());
    RemindRun shown({});
    EXPECT_NE(shown.row(18).find("* SERVICE SCHEDULE FILE VAN.SRV NOT FOUND - PRESS ANY KEY *"), std::string::npos);
    RemindRun run({"x"});
    EXPECT_EQ(run.result.outcome, ProgramRun::handed_over);
    EXPECT_FALSE(file_exists(van.home.file("VAN.SRV")));
}

}  // namespace
