// tml report fuel|maint against the report files the report generator writes when driven
// through its menus, on the report fixtures: the same lines, line for line; LF line ends
// and no byte 26 on standard output, the report file's bytes with --dos.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include "cli_support.h"
#include "files/suite_lock.h"
#include "reports.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

// The report file as the menus make it: the options typed, then F (file) and F10.
std::string menu_report_file(const std::string& request, const std::vector<std::string>& option_keys,
                             const TempHome& home, const std::string& file) {
    // The request names the report, F1 for fuel and F3 for maintenance in these tests, and has to
    // be set before the program starts.
    set_request(request);
    ScriptedTerminal terminal(option_keys + Keys{"F", keys::f10});
    Console console(terminal);
    ProgramRun run = run_scripted(run_tlgtm, console);
    // Any other outcome means the keys did not carry the program through to its end, so the report
    // file read next may be missing.
    EXPECT_EQ(run.outcome, ProgramRun::handed_over) << run.error;
    return read_bytes(home.file(file));
}

// The lines of a report file: up to its byte 26, CR LF ends.
std::vector<std::string> report_file_lines(const std::string& bytes) {
    size_t end = bytes.find('\x1a');
    // Only an expectation: with no byte 26 the whole text is still split into lines, and the
    // caller's comparison goes on.
    EXPECT_NE(end, std::string::npos);
    return text_lines(bytes.substr(0, end), true);
}

// One selection stated twice, as keys and as arguments, with the fixture both must produce. The
// two forms have to be kept in step by hand.
struct Case {
    const char* title;
    std::vector<std::string> option_keys;  // on the options screen
    std::vector<std::string> arguments;    // the same options on the command line
    const char* fixture;
};

void check_case(const Case& c, const std::string& kind, const std::string& request, const std::string& file,
                const TempHome& home) {
    SCOPED_TRACE(c.title);
    std::string menu_bytes = menu_report_file(request, c.option_keys, home, file);
    std::vector<std::string> menu_lines = report_file_lines(menu_bytes);
    // The menus' file is held against the fixture first, so a failure here points at the report
    // generator or the fixture, and only what follows is about the command.
    ASSERT_EQ(menu_lines, expected_lines(c.fixture));

    CliRun plain = run_tml(Keys{"report", kind, "--home", home.path()} + c.arguments);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(plain.out.find('\r'), std::string::npos);
    EXPECT_EQ(plain.out.find('\x1a'), std::string::npos);
    ASSERT_EQ(plain.out.back(), '\n');
    std::vector<std::string> lines = text_lines(plain.out, false);
    // Stops on a difference in length, which keeps menu_lines[i] inside its range. The lines are
    // then compared one by one, so that a failure names the line.
    ASSERT_EQ(lines.size(), menu_lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], menu_lines[i]) << "line " << i + 1;

    CliRun dos = run_tml(Keys{"report", kind, "--home", home.path(), "--dos"} + c.arguments);
    ASSERT_EQ(dos.status, 0) << dos.err;
    // Compared with the file as read, not with its lines, so the CR LF ends and byte 26 must be
    // there as well.
    EXPECT_EQ(dos.out, menu_bytes);
}

TEST(ReportCommand, FuelReportEqualsTheMenuMadeReportFile) {
    const std::vector<std::string> enter = {keys::enter};
    // Each END moves one field on from FROM: four of them pass FROM, TO, A and B and stop at C,
    // where a blank deselects it. That is --paid ABDEF on the command line. A date typed in full
    // moves on by itself, so FROM and TO can be typed one after the other.
    const struct {
        std::vector<Fill> log;
        Case c;
    } cases[] = {
        {{}, {"only the beginning record", enter, {}, "fuel_beginning_only.txt"}},
        {small_fuel_log(), {"default options", enter, {}, "fuel_all_codes.txt"}},
        {small_fuel_log(),
         {"code C deselected", {keys::end, keys::end, keys::end, keys::end, " ", keys::enter}, {"--paid", "ABDEF"},
          "fuel_code_c_off.txt"}},
        {small_fuel_log(),
         {"FROM later than every date", typed("063000") + enter, {"--from", "06-30-00"},
          "fuel_from_after_all.txt"}},
        {small_fuel_log(),
         {"FROM and TO, ISO dates on the command line", typed("011599") + typed("021599") + enter,
          {"--from", "1999-01-15", "--to=1999-02-15"}, "fuel_f_equals_l.txt"}},
        {regular_fuel_log(36), {"36 records: the totals start a new page", enter, {}, "fuel_36_records.txt"}},
        {regular_fuel_log(51), {"51 records: page 2", enter, {}, "fuel_51_records.txt"}},
    };
    for (const auto& row : cases) {
        // A new home for each case, so a report file left by the case before cannot be taken for
        // this one's.
        TempHome home;
        write_vehicle("VAN-2");
        write_fuel_log(home.file("VAN-2.GAS"), row.log);
        check_case(row.c, "fuel", "F1", "REPORT.GAS", home);
    }
}

TEST(ReportCommand, MaintReportEqualsTheMenuMadeReportFile) {
    const std::vector<std::string> enter = {keys::enter};
    // Seven ENDs pass FROM, TO and A to E, and stop at F.
    const std::vector<std::string> to_paid_f(7, keys::end);
    // HOME moves back, and from the first field it goes round to the last: one press reaches NOT
    // LOANS, two reach LOANS ONLY. The paid codes in one case are in small letters, which the
    // command must take as well.
    const struct {
        bool placeholder_only;
        std::vector<Entry> log;
        Case c;
    } cases[] = {
        {false, small_maint_log(), {"no filter", enter, {}, "maint_no_filter.txt"}},
        {false, small_maint_log(),
         {"LOANS ONLY", {keys::home, keys::home, "Y", keys::enter}, {"--loans", "only"}, "maint_loans_only.txt"}},
        {false, small_maint_log(), {"NOT LOANS", {keys::home, "Y", keys::enter}, {"--loans", "not"}, "maint_not_loans.txt"}},
        {false, small_maint_log(),
         {"paid F deselected", to_paid_f + Keys{" ", keys::enter}, {"--paid", "abcde"}, "maint_paid_f_off.txt"}},
        {true, {}, {"only the placeholder record", enter, {}, "maint_placeholder_only.txt"}},
        {false, regular_maint_log(23), {"23 body lines", enter, {}, "maint_23_records.txt"}},
        {false, small_maint_log(),
         {"FROM and TO inside the log", typed("030199") + typed("123199") + enter,
          {"--from", "03-01-99", "--to", "12-31-99"}, "maint_from_to_inside.txt"}},
    };
    for (const auto& row : cases) {
        TempHome home;
        write_vehicle("VAN-2");
        if (row.placeholder_only)
            write_bytes(home.file("VAN-2.MNT"), placeholder_record());
        else
            write_maint_log(home.file("VAN-2.MNT"), row.log);
        check_case(row.c, "maint", "F3", "REPORT.MNT", home);
    }
}

// A maintenance-code selection has no menu fixture of its own: it must leave out exactly
// the records whose code is not kept (and blank codes), as the filter of the menus does.
TEST(ReportCommand, CodesSelectionMatchesTheMenusSelection) {
    TempHome home;
    write_vehicle("VAN-2");
    write_maint_log(home.file("VAN-2.MNT"), small_maint_log());
    // Maintenance slots follow FROM, TO and A-F: blank all but G and K.
    std::vector<std::string> keys(9, keys::end);
    // The nine ENDs have passed FROM, TO, the six paid slots and G, which stays as it is. These
    // seven keys deal with the slots from H to N: a blank clears a slot and moves on, and K is
    // stepped over with END so that it stays selected.
    for (std::string slot : {" ", " ", " ", "K", " ", " ", " "}) {
        keys.push_back(slot == "K" ? keys::end : slot);
    }
    keys.push_back(keys::enter);
    std::string menu_bytes = menu_report_file("F3", keys, home, "REPORT.MNT");
    CliRun run = run_tml({"report", "maint", "--home", home.path(), "--codes", "GK"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(text_lines(run.out, false), report_file_lines(menu_bytes));
    // Guards against an empty proof: if the selection dropped nothing, the comparison above would
    // hold even with --codes ignored.
    EXPECT_NE(run.out, run_tml({"report", "maint", "--home", home.path()}).out);
}

TEST(ReportCommand, RefusesBadCommandLinesWithStatus2AndMissingDataWith1) {
    TempHome home;
    write_vehicle("VAN-2");
    // Only the fuel log is written, so the maintenance report below has a vehicle but no data and
    // must end with status 1.
    write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
    // Status 2 is for a command line that cannot be carried out as written, 1 for a proper one
    // whose data is not there. The message is a part of the error text, not the whole.
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    } cases[] = {
        {{"report"}, 2, "name the report"},
        {{"report", "fuel", "--codes", "G"}, 2, "takes no --codes"},
        {{"report", "fuel", "--paid", "AG"}, 2, "--paid AG"},
        {{"report", "fuel", "--from", "13-01-99"}, 2, "--from 13-01-99"},
        {{"report", "fuel", "--from", "2099-01-01"}, 2, "--from 2099-01-01"},
        {{"report", "fuel", "--from"}, 2, "needs a value"},
        {{"report", "maint", "--loans", "some"}, 2, "--loans some"},
        {{"report", "fuel", "--frm", "01-01-99"}, 2, "unknown option --frm"},
        {{"report", "fuel", "extra"}, 2, "unexpected argument extra"},
        {{"report", "fuel", "--vehicle", "VAN-2", "--all"}, 2, "exclude"},
        {{"report", "maint"}, 1, "VAN-2.MNT: missing"},
        {{"report", "fuel", "--vehicle", "TRUCK"}, 1, "no vehicle TRUCK"},
    };
    for (const auto& c : cases) {
        // The home goes in right after the command's name and the case's own arguments follow it,
        // so a case ending in "--from" still ends the line without a value. For "report" alone the
        // rest is empty.
        std::vector<std::string> arguments =
            Keys{c.arguments[0], "--home", home.path()} + Keys(c.arguments.begin() + 1, c.arguments.end());
        SCOPED_TRACE(::testing::PrintToString(arguments));
        CliRun run = run_tml(arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A refused command leaves standard output empty, so no part of a report reaches a file or
        // a pipe.
        EXPECT_EQ(run.out, "");
    }
}

TEST(ReportCommand, RefusesWithTheSuitesNoticeWhileAProgramHoldsTheLock) {
    TempHome home;
    write_vehicle("VAN-2");
    write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
    release_suite_lock();  // as the programs of a test leave it held in this process
    // A lock taken with flock belongs to the opened file, not to the process, so this separate
    // open stands in for another program even though the test holds it itself.
    int fd = open(home.file("TML.CTL").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes the call fail at once if the lock is still held, instead of leaving the test
    // waiting.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    CliRun refused = run_tml({"report", "fuel", "--home", home.path()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("only one may run at a time"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
    // Closing the only descriptor gives the lock up; without it the next command would be refused
    // as well.
    close(fd);
    // --home may also come before the command, as for the interactive suite.
    CliRun after = run_tml({"--home", home.path(), "report", "fuel"});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(text_lines(after.out, false), expected_lines("fuel_all_codes.txt"));
}

TEST(ReportCommand, HelpNamesEveryKindAndTheCommonOptions) {
    CliRun run = run_tml({"report", "--help"});
    EXPECT_EQ(run.status, 0);
    // The blanks after "fuel" and "maint" belong to the text looked for, so a longer word
    // beginning the same way does not satisfy the check.
    for (const char* text : {"Usage: tml report KIND", "fuel ", "maint ", "--dos", "--home DIR", "--vehicle NAME",
                             "--all", "Exit status"})
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

}  // namespace
