// tml due: the due list as short lines for a shell or cron, its exit status (3 while
// anything is OVERDUE or DUE SOON, 0 when nothing is), --quiet and --json, on the service
// fixtures' van (today 06-01-24).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_support.h"
#include "json_docs.h"
#include "service_fixtures.h"
#include "tremind.h"

namespace {

using namespace service_test;

// Runs tml due on the van's home and gives back its status, output and error text. The extra
// arguments go after the home, so a test can add an option or a stray word without repeating the
// rest.
CliRun due(ServiceHome& van, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"due", "--home", van.home.path()};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return run_tml(arguments);
}

// The same schedule line is read before and after a second oil change, so the change of status
// comes from the maintenance log alone.
TEST(DueCommand, ExitsThreeWhileTheOilChangeIsOverdueAndNoughtOnceItIsLogged) {
    ServiceHome van;
    oil_changed_at_12600(van);  // 17,600 on the odometer
    // 3,000 miles and no months: due at 12,600 + 3,000 = 15,600, which the odometer has passed by
    // 2,000.
    van.schedule({{'G', "OIL CHANGE", 3000, 0}});
    CliRun overdue = due(van);
    EXPECT_EQ(overdue.status, 3) << overdue.err;
    EXPECT_EQ(overdue.out, "VAN: OIL CHANGE: OVERDUE, AT 15,600\n");
    // --quiet keeps the lines of items that are due, so with one overdue item the two outputs are
    // equal.
    EXPECT_EQ(due(van, {"--quiet"}).out, overdue.out);

    // The later entry moves the base of the interval to 17,600, so the next change is at 20,600,
    // the whole 3,000 miles away.
    van.maint({{"01-10-24", "012600", "OIL CHANGE", "AG "}, {"05-25-24", "017600", "OIL CHANGE", "AG "}});
    CliRun done = due(van);
    EXPECT_EQ(done.status, 0) << done.err;
    // rfind with position 0 tests for a prefix. The projected date after ABOUT hangs on the pace
    // of the fuel log and is left open here.
    EXPECT_EQ(done.out.rfind("VAN: OIL CHANGE: 3,000 MILES LEFT, AT 20,600, ABOUT ", 0), 0u) << done.out;
    CliRun quiet = due(van, {"--quiet"});
    EXPECT_EQ(quiet.status, 0);
    // With nothing due --quiet leaves both streams empty, so a cron job has nothing to mail.
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
}

// Filled every 6 days for 120 days at 50 miles a day, up to 14,900 today; the oil was
// changed at 12,500, so 15,500 is 600 miles off: twelve days at that pace.
void fifty_miles_a_day_600_short(ServiceHome& van) {
    // Gives 21 fill-ups, from 8,900 miles 120 days ago to 14,900 today.
    std::vector<Fill> fills;
    for (long ago = 120; ago >= 0; ago -= 6) {
        double odometer = 14900 - 50.0 * static_cast<double>(ago);
        // The reading is typed in tenths without its point: 14,900.0 becomes the seven digits
        // 0149000.
        fills.push_back({date_text(add_days(Date{2024, 6, 1}, -ago)), typed_number_text(odometer * 10, 7)});
    }
    // Puts the point before the tenths digit, 0149000 to 014900.0, the eight characters of a fuel
    // log's odometer.
    for (Fill& fill : fills) fill.odometer.insert(6, ".");
    van.fuel(fills);
    // April 14 is 48 days before June 1, and 48 x 50 = 2,400 miles below 14,900 is 12,500. An
    // entry off that line would bend the pace and with it the projected date.
    van.maint({{"04-14-24", "012500", "OIL CHANGE", "AG "}});  // on its day at that pace
    van.schedule({{'G', "OIL CHANGE", 3000, 0}});
}

// 600 miles left at 50 a day are 12 days, so June 1 becomes June 13.
TEST(DueCommand, FiftyMilesADaySixHundredShortIsProjectedTwelveDaysAheadAndDueSoon) {
    ServiceHome van;
    fifty_miles_a_day_600_short(van);
    CliRun run = due(van);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.out, "VAN: OIL CHANGE: DUE SOON, AT 15,500, ABOUT 06-13-24\n");
}

TEST(DueCommand, JsonHoldsEveryDocumentedFieldWithNumbersAsNumbersAndIsoDates) {
    ServiceHome van;
    fifty_miles_a_day_600_short(van);
    // Due 49 days after June 1, too far off to count as due. It shows that the counts leave out
    // items that are merely listed.
    van.reminders({{"RENEW PARKING PERMIT", "07-20-24", 0, 0}});
    CliRun run = due(van, {"--json"});
    EXPECT_EQ(run.status, 3) << run.err;
    nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["as_of"], "2024-06-01");
    // Two items are listed below but the oil change alone is due, in the total as in the vehicle's
    // own count.
    EXPECT_EQ(document["due"], 1);
    ASSERT_EQ(document["vehicles"].size(), 1u);
    const nlohmann::json& vehicle = document["vehicles"][0];
    EXPECT_EQ(vehicle["vehicle"], "VAN");
    EXPECT_EQ(vehicle["odometer"], 14900.0);
    EXPECT_EQ(vehicle["miles_per_day"], 50.0);
    EXPECT_EQ(vehicle["due"], 1);
    ASSERT_EQ(vehicle["items"].size(), 2u);
    const nlohmann::json& oil = vehicle["items"][0];
    // The whole object is compared, so a missing field, an extra one or a number sent as a string
    // fails. The zero months of the schedule come out as null, and next_date with them; the date
    // worked out from the pace has its own field.
    const nlohmann::json expected_oil = {
        {"kind", "service"},       {"record", 1},
        {"code", "G"},             {"text", "OIL CHANGE"},
        {"interval_miles", 3000.0}, {"interval_months", nullptr},
        {"last_date", "2024-04-14"}, {"last_odometer", 12500.0},
        {"next_date", nullptr},    {"next_odometer", 15500.0},
        {"miles_left", 600.0},     {"days_left", nullptr},
        {"projected_date", "2024-06-13"}, {"state", "due_soon"},
        {"state_text", "DUE SOON"},
    };
    EXPECT_EQ(oil, expected_oil);
    const nlohmann::json& permit = vehicle["items"][1];
    EXPECT_EQ(permit["kind"], "reminder");
    // A reminder has no service code, and the field is there as null rather than left out.
    EXPECT_EQ(permit["code"], nullptr);
    EXPECT_EQ(permit["next_date"], "2024-07-20");
    EXPECT_EQ(permit["days_left"], 49);
    EXPECT_EQ(permit["state"], "later");
    EXPECT_EQ(permit["state_text"], "49 DAYS LEFT");
    std::vector<std::string> fields = documented_json_fields("due");
    // Without this an empty list of documented fields would let the loop below pass with nothing
    // checked.
    ASSERT_GT(fields.size(), 10u);
    for (const std::string& field : fields) EXPECT_TRUE(json_holds(document, json_path(field))) << field;
}

TEST(DueCommand, ErrorsExitOneAndABadCommandLineTwo) {
    ServiceHome van;
    // The run fails on the missing schedule book instead of taking it for a vehicle with nothing
    // due.
    std::remove(van.home.file("VAN.SRV").c_str());
    CliRun missing = due(van);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "tml due: " + van.home.file("VAN.SRV") + ": missing; restore it from a backup\n");
    // --quiet and --json exclude each other. Like the stray word below, this is an error of the
    // command line and not of the files, hence 2.
    EXPECT_EQ(due(van, {"--quiet", "--json"}).status, 2);
    EXPECT_EQ(due(van, {"extra"}).status, 2);
}

// tml add reminder against tremind's F4: the same reminders typed into the form and given
// on the command line leave the same bytes in VAN.REM; a reminder with neither a date nor
// an odometer is refused by both.
TEST(AddReminder, GivesByteForByteTheRemindersTremindWritesForTheSameTyping) {
    ServiceHome van;
    oil_changed_at_12600(van);  // 17,600 on the odometer: where the vehicle stands when added
    // Kept so that the command line can start from the same bytes as the form did.
    const std::string before = van.rem();
    {
        // Two tabs after the first text pass over the due date to the odometer. The second
        // reminder fills the date and leaves the odometer empty, so each kind of reminder is typed
        // once.
        ScriptedTerminal terminal(Keys{keys::f4} + typed("TIMING BELT") + Keys{keys::tab, keys::tab} + typed("060000") +
                                  Keys{keys::f4} + typed("CHECK THE SPARE") + Keys{keys::tab} + typed("070124") +
                                  Keys{keys::tab} + Keys{keys::f10});
        Console console(terminal);
        run_scripted(run_tremind, console);
    }
    const std::string by_tremind = van.rem();
    ASSERT_EQ(by_tremind.size(), 2u * 128);
    // Takes the form's two reminders out again; otherwise the command line would add a third and a
    // fourth.
    write_bytes(van.home.file("VAN.REM"), before);
    // Given as 60000 where the form was typed 060000: the stored bytes must not depend on the
    // leading zero.
    CliRun belt = run_tml({"add", "reminder", "--home", van.home.path(), "--text", "TIMING BELT", "--due-odometer",
                           "60000"});
    ASSERT_EQ(belt.status, 0) << belt.err;
    // 60,000 less the 17,600 on the odometer leaves 42,400.
    EXPECT_EQ(belt.out, "    TIMING BELT                                                          60,000\n"
                        "    42,400 MILES LEFT                                    ABOUT 09-27-27\n");
    CliRun spare = run_tml({"add", "reminder", "--home", van.home.path(), "--text", "CHECK THE SPARE", "--due-date",
                            "2024-07-01"});
    ASSERT_EQ(spare.status, 0) << spare.err;
    // One comparison covers both records, so the two reminders must be added in the order they
    // were typed.
    EXPECT_EQ(van.rem(), by_tremind);

    std::string message;
    {
        // Three tabs go from the text past both due fields with nothing typed in them, which
        // brings up the refusal.
        ScriptedTerminal terminal(Keys{keys::f4} + typed("NOTHING") + Keys{keys::tab, keys::tab, keys::tab});
        Console console(terminal);
        run_scripted(run_tremind, console);
        // The screen is read inside the block, while the console still exists.
        message = row_text(console, 18);
    }
    EXPECT_NE(message.find("* GIVE A DUE DATE OR ODOMETER *"), std::string::npos) << message;
    CliRun neither = run_tml({"add", "reminder", "--home", van.home.path(), "--text", "NOTHING"});
    EXPECT_EQ(neither.status, 1);
    EXPECT_EQ(neither.err, "tml add: --due-date, --due-odometer: give one or both (a reminder falls due on a date, "
                           "at a reading or at whichever comes first)\n");
    // Checked after both refusals, so a record written by either the form or the command would
    // show.
    EXPECT_EQ(van.rem(), by_tremind);
}

}  // namespace
