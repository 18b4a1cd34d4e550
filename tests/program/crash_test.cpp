// Every change that writes more than one record or file, killed at each of its writes in
// turn (k = 1, 2, ... until it completes), before the write, half-way through it and by a
// real SIGKILL: the program started again starts normally, and the files are then exactly
// as before the change or exactly as after it, byte for byte.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "files/books.h"
#include "files/card_file.h"
#include "files/service_book_file.h"
#include "files/travel_log_file.h"
#include "cli_support.h"
#include "crash_kills.h"
#include "fault_homes.h"
#include "fuel.h"
#include "launcher.h"
#include "files/journal.h"
#include "files/log_digest.h"
#include "files/suite_lock.h"
#include "ledger/units_change.h"
#include "maint.h"
#include "test_support.h"
#include "vehmgr.h"

namespace {

using namespace fault_homes;
using crash_kills::Death;
using crash_kills::Ended;
using Snapshot = std::map<std::string, std::string>;

struct Operation {
    const char* what;
    ProgramFunction program;
    Keys keys;
};

const Operation operations[] = {
    {"adding a vehicle and its nine files", run_tvehmgr,
     Keys{keys::f2} + typed("TRUCK") + Keys{keys::enter, keys::enter, keys::enter, keys::enter} + typed("0012345") +
         Keys{keys::enter, keys::f10}},
    // Record 3 (a partial fill) gets 5.0 gallons, which moves the MPG of the full fill after it.
    {"a fuel change and its MPG", run_tfuel,
     Keys{keys::f2} + typed("0003") + Keys{keys::end, keys::end} + typed("0050") + Keys{keys::enter}},
    // Record 3 made a full fill: its own MPG and the next full fill's both move.
    {"a partial fill changed to a full one", run_tfuel,
     Keys{keys::f2} + typed("0003") + Keys{keys::end, keys::end, keys::end} + typed("Y") + Keys{keys::enter}},
    {"a maintenance change", run_tmaint, Keys{keys::f2} + typed("0001") + Keys{keys::end, keys::end} +
                                             typed("NEW BRAKES") + Keys{keys::enter}},
    {"the company name and the global texts", run_tvehmgr,
     Keys{keys::f9, "@"} + typed("NEW COMPANY") + Keys{keys::end} + typed("CASH") + Keys{keys::enter} +
         typed("OIL") + Keys{keys::enter, keys::end} + typed("TRIP") + Keys{keys::enter, keys::f10}},
};

// Runs the program on the keys; anything but a failure is a run that went as the user
// expects.
bool run_program_on(ProgramFunction program, const Keys& keys, std::string* screen = nullptr) {
    ScriptedTerminal terminal(keys);
    Console console(terminal);
    ProgramRun run = run_scripted(program, console);
    if (screen) *screen = screen_text(console);
    return run.outcome != ProgramRun::failed;
}

// The program started again with no key: it must come up on its screen, not on an error.
void expect_starts_normally(ProgramFunction program, const std::string& where) {
    std::string screen;
    EXPECT_TRUE(run_program_on(program, {}, &screen)) << where << "\n" << screen;
    EXPECT_EQ(screen.find(" at address "), std::string::npos) << where << "\n" << screen;
}

// The home's files but the logs' digests ("<vehicle>.HST"): a digest names the inode and
// the times of the logs it was made from, which no two homes share, so its bytes differ
// from one home to the next. What it says is checked apart, by digests_tell_the_logs.
Snapshot records_of(const std::string& dir) {
    Snapshot files = snapshot(dir);
    std::erase_if(files, [](const auto& entry) { return entry.first.ends_with(".HST"); });
    return files;
}

// No digest the next program finds claims to be current for logs it does not describe
// (the due count would then be wrong), and once the change completed, the vehicle whose
// logs it wrote has its digest made again.
void expect_digests_tell_the_logs(const std::string& dir, const Snapshot& before, bool completed,
                                  const std::string& where) {
    std::set<std::string> vehicles;
    for (const auto& [path, bytes] : snapshot(dir))
        if (path.ends_with(".HST")) vehicles.insert(path.substr(0, path.size() - 4));
    const Snapshot now = records_of(dir);
    std::set<std::string> written;
    for (const std::string& path : changed_paths(before, now))
        if (path.ends_with(".GAS") || path.ends_with(".MNT") || path.ends_with(".TRV"))
            written.insert(path.substr(0, path.size() - 4));
    for (const std::string& vehicle : vehicles)
        EXPECT_NE(check_log_digest('C', vehicle), DigestState::wrong) << where << ": " << vehicle;
    if (!completed) return;
    for (const std::string& vehicle : written)
        EXPECT_EQ(check_log_digest('C', vehicle), DigestState::current) << where << ": " << vehicle;
}

Snapshot state_after(const Operation& op) {
    VanHome home;
    const Snapshot before = records_of(home.home.path());
    EXPECT_EQ(crash_kills::run_killed_at(1 << 30, Death::before_call,
                                         [&] {
                                             if (!run_program_on(op.program, op.keys)) throw 1;
                                         }),
              Ended::completed);
    expect_starts_normally(op.program, "after the whole change");
    expect_digests_tell_the_logs(home.home.path(), before, true, "after the whole change");
    return records_of(home.home.path());
}

TEST(CrashTest, EveryMultiWriteChangeKilledAtEachWriteLeavesTheOldOrTheNewFiles) {
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.what);
        const Snapshot after = state_after(op);
        for (Death death : {Death::before_call, Death::torn_write, Death::sigkill}) {
            int olds = 0, news = 0;
            for (int k = 1;; ++k) {
                ASSERT_LT(k, 400) << "the change never completed";
                VanHome home;
                const Snapshot before = records_of(home.home.path());
                ASSERT_NE(before, after) << "the change changes nothing";
                Ended ended = crash_kills::run_killed_at(k, death, [&] {
                    if (!run_program_on(op.program, op.keys)) throw 1;
                });
                ASSERT_NE(ended, Ended::failed) << "k = " << k;
                const std::string where = "k = " + std::to_string(k) + ", death " + std::to_string(static_cast<int>(death));
                expect_starts_normally(op.program, where);
                expect_digests_tell_the_logs(home.home.path(), before, ended == Ended::completed, where);
                const Snapshot now = records_of(home.home.path());
                if (now == before) {
                    ++olds;
                } else {
                    EXPECT_EQ(changed_paths(after, now), std::vector<std::string>{}) << where;
                    ++news;
                }
                if (ended == Ended::completed) break;
            }
            EXPECT_GT(olds, 1);
            EXPECT_GE(news, 1);
        }
    }
}

// tml's changes of many records (an import, a repair), each kept in the journal as one
// stretch before its records are written: killed at each write, the next tml finds the old
// logs or the new ones.
struct CommandChange {
    const char* what;
    void (*prepare)(const VanHome& home);
    std::vector<std::string> arguments;  // after the command's name, before --home
};

void write_fill_ups(const VanHome& home) {
    write_bytes(home.data("FILLS.CSV"),
                "Date,Odometer,FuelConsumed,Cost,IsFillToFull\n"
                "02/01/1986,1400,10,15.00,True\n"
                "02/08/1986,1500,4,6.00,False\n"
                "02/15/1986,1650,11,16.50,True\n");
}

// Records 2 and 4 with MPGs the rule does not give, in a vehicle with all its files, so
// that nothing else is found.
void spoil_mpgs(const VanHome& home) {
    for (const Book& book : vehicle_books)
        if (book.kind != BookKind::fuel && book.kind != BookKind::maintenance)
            write_bytes(home.data("VAN" + std::string(book.extension)),
                        std::string(static_cast<size_t>(book.record_length), '\0'));
    std::string log = read_bytes(home.data("VAN.GAS"));
    log.replace(128 + 31, 8, "      12");
    log.replace(3 * 128 + 31, 8, "      20");
    write_bytes(home.data("VAN.GAS"), log);
}

const CommandChange command_changes[] = {
    {"tml import of three fill-ups", write_fill_ups, {"import", "FILLS.CSV", "--vehicle", "VAN"}},
    {"tml check --repair of two MPGs", spoil_mpgs, {"check", "--repair"}},
};

CliRun run_command(const CommandChange& change, const VanHome& home) {
    std::vector<std::string> arguments = change.arguments;
    if (arguments[0] == "import") arguments[1] = home.data(arguments[1]);
    arguments.insert(arguments.end(), {"--home", home.home.path()});
    return run_tml(arguments);
}

TEST(CrashTest, ImportAndRepairKilledAtEachWriteLeaveTheOldOrTheNewLogs) {
    for (const CommandChange& change : command_changes) {
        SCOPED_TRACE(change.what);
        Snapshot after;
        {
            VanHome home;
            change.prepare(home);
            CliRun run = run_command(change, home);
            ASSERT_EQ(run.status, 0) << run.out << run.err;
            after = records_of(home.home.path());
        }
        for (Death death : {Death::before_call, Death::torn_write, Death::sigkill}) {
            int olds = 0, news = 0;
            for (int k = 1;; ++k) {
                ASSERT_LT(k, 400) << "the change never completed";
                VanHome home;
                change.prepare(home);
                const Snapshot before = records_of(home.home.path());
                ASSERT_NE(before, after) << "the change changes nothing";
                Ended ended = crash_kills::run_killed_at(k, death, [&] {
                    if (run_command(change, home).status != 0) throw 1;
                });
                ASSERT_NE(ended, Ended::failed) << "k = " << k;
                const std::string where = "k = " + std::to_string(k) + ", death " + std::to_string(static_cast<int>(death));
                // The next tml to open the drive puts back a change left half done.
                CliRun next = run_tml({"report", "fuel", "--home", home.home.path()});
                EXPECT_EQ(next.status, 0) << where << "\n" << next.err;
                expect_digests_tell_the_logs(home.home.path(), before, ended == Ended::completed, where);
                const Snapshot now = records_of(home.home.path());
                if (now == before) {
                    ++olds;
                } else {
                    EXPECT_EQ(changed_paths(after, now), std::vector<std::string>{}) << where;
                    ++news;
                }
                if (ended == Ended::completed) break;
            }
            EXPECT_GT(olds, 1);
            EXPECT_GE(news, 1);
        }
    }
}

// The first start of tml, killed at each of its writes: the next start makes the home
// exactly as an uninterrupted first start does.
TEST(CrashTest, FirstStartKilledAtEachWriteIsMadeWholeByTheNextStart) {
    TempHome base(false);
    const std::string clean_home = base.file("clean");
    prepare_home(clean_home);
    release_suite_lock();
    const Snapshot whole = snapshot(clean_home);
    ASSERT_EQ(whole.size(), 3u);
    for (Death death : {Death::before_call, Death::torn_write, Death::sigkill}) {
        for (int k = 1;; ++k) {
            ASSERT_LT(k, 200);
            const std::string home = base.file("home" + std::to_string(static_cast<int>(death)) + "-" + std::to_string(k));
            Ended ended = crash_kills::run_killed_at(k, death, [&] { prepare_home(home); });
            ASSERT_NE(ended, Ended::failed) << "k = " << k;
            prepare_home(home);
            release_suite_lock();
            EXPECT_EQ(snapshot(home), whole) << "k = " << k << ", death " << static_cast<int>(death);
            if (ended == Ended::completed) break;
        }
    }
    std::filesystem::current_path(base.path());
}

// What an earlier first start cut short by a full disk left: an empty TML.CFG, an empty
// or cut TDRIVE.CTL, a cut TML.CTL. tml completes each, and keeps what a user wrote.
TEST(CrashTest, TmlCompletesAHomeCutShortAndKeepsWhatIsThere) {
    TempHome base(false);
    const std::string clean_home = base.file("clean");
    prepare_home(clean_home);
    release_suite_lock();
    const Snapshot whole = snapshot(clean_home);
    struct Cut {
        const char* file;
        size_t length;
    };
    for (const Cut& cut : {Cut{"TML.CFG", 0}, Cut{"TML.CFG", 40}, Cut{"TDRIVE.CTL", 0}, Cut{"TDRIVE.CTL", 3},
                           Cut{"TML.CTL", 16 * 256}, Cut{"TML.CTL", 0}}) {
        const std::string home = base.file(std::string("cut-") + cut.file + std::to_string(cut.length));
        std::filesystem::create_directory(home);
        for (const auto& [name, bytes] : whole) write_bytes(home + "/" + name, bytes);
        write_bytes(home + "/" + cut.file, whole.at(cut.file).substr(0, cut.length));
        prepare_home(home);
        release_suite_lock();
        EXPECT_EQ(snapshot(home), whole) << cut.file << " cut at " << cut.length;
    }
    // A drive file naming drive D and a configuration of the user's own stay as they are.
    const std::string own = base.file("own");
    std::filesystem::create_directories(own + "/d");
    std::string drive = whole.at("TDRIVE.CTL");
    drive[4] = 'D';
    write_bytes(own + "/TDRIVE.CTL", drive);
    write_bytes(own + "/TML.CFG", "C = .\nD = d\n");
    prepare_home(own);
    release_suite_lock();
    EXPECT_EQ(read_bytes(own + "/TDRIVE.CTL"), drive);
    EXPECT_EQ(read_bytes(own + "/TML.CFG"), "C = .\nD = d\n");
    EXPECT_EQ(read_bytes(own + "/d/TML.CTL"), whole.at("TML.CTL"));
    std::filesystem::current_path(base.path());
}

}  // namespace

namespace {

// VAN in miles and US gallons with the longest fuel log, 32,767 records: the beginning
// record and 32,766 fill-ups, every third one partial.
std::string longest_us_log() {
    std::string bytes(128, '\0');
    bytes.replace(1, 4, number_bytes(1));
    bytes.replace(13, 9, "000100.0 ");
    bytes[30] = 'Y';
    for (int k = 2; k <= 32767; ++k) {
        std::string record(128, '\0');
        record[0] = ' ';
        record.replace(1, 4, number_bytes(k));
        char fields[64];
        std::snprintf(fields, sizeof fields, "01-02-27%06d.0 %05.1f   %c", 100 + 18 * (k - 1), 1.0 + k % 9,
                      k % 3 == 0 ? 'N' : 'Y');
        record.replace(5, 26, fields);
        record.replace(31, 8, k % 3 == 0 ? std::string(8, '\0') : std::string(" 18     "));
        record.replace(39, 9, "010.00  A");
        bytes += record;
    }
    return bytes;
}

// VAN's other books, each with a distance the change converts: a trip, a service every
// 5,000 miles, a reminder due at 15,000 and a set of tires put on at 12,000.
void write_other_books() {
    RecordFile travel;
    open_record_file(travel, "C:VAN.TRV", 128);
    TravelRecord trip;
    trip.date = "01-02-27";
    trip.start = "001000.0";
    trip.end = "001100.5";
    trip.code = 'A';
    write_travel_record(travel, 1, trip);
    close_file(travel);
    RecordFile schedule;
    open_record_file(schedule, "C:VAN.SRV", service_record_length);
    ServiceLine oil;
    oil.code = 'G';
    oil.miles = "05000 ";
    oil.months = "06 ";
    write_service_line(schedule, 1, oil);
    close_file(schedule);
    RecordFile reminders;
    open_record_file(reminders, "C:VAN.REM", service_record_length);
    write_reminder(reminders, 1, typed_reminder("BRAKE PADS", "        ", "015000", 12000));
    close_file(reminders);
    RecordFile tires;
    open_record_file(tires, "C:VAN.TIR", tire_layout().record_length);
    Card set = blank_card(tire_layout());
    set.values[tire::odometer] = "012000 ";
    set.values[tire::action] = "INSTALL";
    write_card(tires, tire_layout(), 1, set);
    close_file(tires);
}

void change_van_to_metric() {
    UnitsChange change = plan_units_change('C', "VAN", Units::us, Units::metric);
    if (change.refusal) throw 1;
    apply_units_change(change, 'C', "VAN");
}

}  // namespace

// Converting a vehicle of 32,767 fill-ups and a record in each of its other books from US
// to metric, killed at each of its writes in turn (the logs are written a block of records
// at a time, so every write is tried): once the next program has opened the drive, the
// logs, the books and UNITS.CFG are the old ones or the new ones, byte for byte.
TEST(CrashTest, ChangingTheUnitsOfTheLongestLogKilledAtEachWriteLeavesTheOldOrTheNewLogs) {
    const std::string log = longest_us_log();
    auto prepare = [&](const TempHome& home) {
        write_bytes(home.file("VAN.GAS"), log);
        write_bytes(home.file("VAN.MNT"), std::string(1, '1') + " " + number_bytes(1) + std::string(122, '\0'));
        write_other_books();
    };
    Snapshot before, after;
    {
        TempHome home;
        prepare(home);
        before = records_of(home.path());
        change_van_to_metric();
        expect_digests_tell_the_logs(home.path(), before, true, "after the whole change");
        after = records_of(home.path());
        ASSERT_NE(before, after);
        EXPECT_EQ(read_bytes(home.file("VAN.GAS")).substr(13, 9), "000160.9 ");
        EXPECT_EQ(read_bytes(home.file("VAN.TRV")).substr(13, 18), "001609.3 001771.1 ");
        EXPECT_EQ(read_bytes(home.file("VAN.SRV")).substr(30, 6), "08047 ");
        EXPECT_EQ(read_bytes(home.file("VAN.REM")).substr(53, 7), "024140 ");
    }
    for (Death death : {Death::before_call, Death::torn_write, Death::sigkill}) {
        int olds = 0, news = 0;
        for (int k = 1;; ++k) {
            ASSERT_LT(k, 400) << "the change never completed";
            TempHome home;
            prepare(home);
            Ended ended = crash_kills::run_killed_at(k, death, change_van_to_metric);
            ASSERT_NE(ended, Ended::failed) << "k = " << k;
            const std::string where = "k = " + std::to_string(k) + ", death " + std::to_string(static_cast<int>(death));
            // What every program does first on opening the drive.
            recover_journal(home.path());
            expect_digests_tell_the_logs(home.path(), before, ended == Ended::completed, where);
            const Snapshot now = records_of(home.path());
            if (now == before) {
                ++olds;
            } else {
                // The whole logs are too long to print: the names of the files that differ.
                EXPECT_EQ(changed_paths(after, now), std::vector<std::string>{}) << where;
                ++news;
            }
            if (ended == Ended::completed) break;
        }
        EXPECT_GT(olds, 1);
        EXPECT_GE(news, 1);
    }
}
