// The digest of a vehicle's logs ("<vehicle>.HST"), from which the main menu and the due
// list count what is due without reading the logs: after every kind of write it tells
// what the logs tell, a writer killed at any of its writes leaves none that tells
// otherwise, and one the logs have moved away from is not read.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli_support.h"
#include "crash_kills.h"
#include "files/journal.h"
#include "files/log_digest.h"
#include "files/maint_log_file.h"
#include "files/travel_log_file.h"
#include "ledger/due_list.h"
#include "report/due_report.h"
#include "service_fixtures.h"

namespace {

using namespace service_test;

// What the due list tells: the main menu's count and the printed list.
struct Told {
    std::optional<int> count;
    std::vector<std::string> lines;
    friend bool operator==(const Told&, const Told&) = default;
};

Told told() {
    LineCollector out;
    print_due_report(out, read_due_list('C', "VAN"), "TARNWICK HAULAGE", "VAN");
    return {service_due_count('C', "VAN"), out.done()};
}

struct DigestHome : ::testing::Test {
    ServiceHome van;
    void SetUp() override {
        van.fuel({{"01-05-24", "010200.0"}, {"05-20-24", "012000.0"}});
        van.maint({{"01-10-24", "010500", "OIL AND FILTER", "AG "}});
        van.schedule({{'G', "OIL AND FILTER", 3000, 0}, {'H', "ROTATE TIRES", 7500, 12}});
        van.reminders({{"TIMING BELT", "", 14000, 10000}});
        RecordFile trips;
        open_record_file(trips, "C:VAN.TRV", log_record_length);
        write_travel_placeholder(trips);
        close_file(trips);
    }
    std::string digest() const { return van.home.file("VAN.HST"); }
    // What the logs themselves tell, with the digest out of the way.
    Told told_by_logs() const {
        const std::string aside = van.home.file("ASIDE");
        const bool had = std::filesystem::exists(digest());
        if (had) std::filesystem::rename(digest(), aside);
        Told logs = told();
        if (had) std::filesystem::rename(aside, digest());
        return logs;
    }
};

FuelRecord fill(const std::string& date, const std::string& odometer) {
    FuelRecord record;
    record.date = date;
    record.odometer = odometer + " ";
    record.gallons = "010.000 ";
    record.fill = 'Y';
    record.cost = "0030.00 ";
    return record;
}

MaintRecord job(const std::string& date, const std::string& odometer, const std::string& codes) {
    MaintRecord record;
    record.date = date;
    record.odometer = odometer + " ";
    record.description = "WORK";
    record.cost = "00025.00 ";
    record.tax = "001.50 ";
    record.codes = codes;
    return record;
}

TravelRecord trip(const std::string& date, const std::string& start, const std::string& end) {
    TravelRecord record;
    record.date = date;
    record.start = start + " ";
    record.end = end + " ";
    record.code = 'A';
    record.destination = "DEPOT";
    record.purpose = "DELIVERY";
    record.tolls = "000.00 ";
    return record;
}

// Opens a log, lets the write have it, closes it (the way each program leaves its log).
void with_log(const char* name, const std::function<void(RecordFile&)>& write) {
    RecordFile log;
    open_record_file(log, name, log_record_length);
    write(log);
    close_file(log);
}

struct Write {
    const char* what;
    std::function<void(const DigestHome&)> write;
};

const Write writes[] = {
    {"a fill-up appended within a tenth of the oil change's miles",
     [](const DigestHome&) { with_log("C:VAN.GAS", [](RecordFile& log) { append_fuel_record(log, fill("05-25-24", "013300.0")); }); }},
    {"that fill-up's odometer changed lower",
     [](const DigestHome&) { with_log("C:VAN.GAS", [](RecordFile& log) { write_fuel_record(log, 4, fill("05-25-24", "012100.0")); }); }},
    {"the oil change done at a maintenance record",
     [](const DigestHome&) {
         with_log("C:VAN.MNT", [](RecordFile& log) { write_maint_record(log, new_maint_record_number(log), job("05-26-24", "013600", "AG ")); });
     }},
    {"a trip past the timing belt's odometer",
     [](const DigestHome&) {
         with_log("C:VAN.TRV", [](RecordFile& log) { write_travel_record(log, new_travel_record_number(log), trip("05-27-24", "013600", "014100")); });
     }},
    {"the maintenance record deleted",
     [](const DigestHome&) { with_log("C:VAN.MNT", [](RecordFile& log) { mark_maint_deleted(log, 2); }); }},
    {"the trip deleted", [](const DigestHome&) { with_log("C:VAN.TRV", [](RecordFile& log) { mark_travel_deleted(log, 1); }); }},
    {"a journalled change of two logs",
     [](const DigestHome& home) {
         RecordFile gas, mnt;
         open_record_file(gas, "C:VAN.GAS", log_record_length);
         open_record_file(mnt, "C:VAN.MNT", log_record_length);
         Journal change(home.van.home.path());
         append_fuel_record(gas, fill("05-30-24", "016400.0"));
         write_maint_record(mnt, new_maint_record_number(mnt), job("05-30-24", "016400", "AH "));
         change.commit();
         close_file(gas);
         close_file(mnt);
     }},
    {"tml add fuel",
     [](const DigestHome& home) {
         CliRun run = run_tml({"add", "fuel", "--date", "2024-05-31", "--odometer", "16600", "--fuel", "10",
                               "--cost", "30", "--home", home.van.home.path()});
         ASSERT_EQ(run.status, 0) << run.err;
     }},
    {"tml import of fill-ups",
     [](const DigestHome& home) {
         write_bytes(home.van.home.file("FILLS.CSV"), "Date,Odometer,FuelConsumed,Cost,IsFillToFull\n"
                                                      "05/31/2024,16700,10,30.00,True\n"
                                                      "06/01/2024,19500,10,30.00,True\n");
         CliRun run = run_tml({"import", home.van.home.file("FILLS.CSV"), "--vehicle", "VAN", "--home", home.van.home.path()});
         ASSERT_EQ(run.status, 0) << run.err << run.out;
     }},
};

TEST_F(DigestHome, AfterEveryKindOfWriteTheCountFromTheDigestIsTheCountFromTheLogs) {
    ASSERT_EQ(check_log_digest('C', "VAN"), DigestState::current);
    std::set<std::optional<int>> counts{told().count};
    for (const Write& w : writes) {
        SCOPED_TRACE(w.what);
        w.write(*this);
        // The writer made the digest again, and it tells what the logs tell.
        EXPECT_EQ(check_log_digest('C', "VAN"), DigestState::current);
        const Told by_digest = told();
        EXPECT_EQ(by_digest, told_by_logs());
        counts.insert(by_digest.count);
    }
    // The writes move the count (none of the comparisons above is of two empty lists).
    EXPECT_GE(counts.size(), 3u);
}

TEST_F(DigestHome, ALogChangedByAnotherProgramOrATornDigestIsNotRead) {
    const Told before = told();
    // An editor (or an older version of the suite) gives a fill-up a higher odometer in
    // place: the log keeps its length.
    std::string gas = read_bytes(van.home.file("VAN.GAS"));
    const size_t odometer = 2 * log_record_length + static_cast<size_t>(fuel_field::odometer.offset);
    gas.replace(odometer, 8, "013450.0");
    write_bytes(van.home.file("VAN.GAS"), gas);
    EXPECT_EQ(check_log_digest('C', "VAN"), DigestState::stale);
    const Told after = told();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, told_by_logs());
    // The oil change has 50 miles left; at the pace the timing belt comes within a month.
    EXPECT_EQ(after.count, 2);

    // A digest cut short (a power cut while it was written) is no digest either.
    with_log("C:VAN.GAS", [](RecordFile& log) { write_fuel_record(log, 3, fill("05-20-24", "012000.0")); });
    ASSERT_EQ(check_log_digest('C', "VAN"), DigestState::current);
    std::string bytes = read_bytes(digest());
    write_bytes(digest(), bytes.substr(0, bytes.size() - 5));
    EXPECT_EQ(check_log_digest('C', "VAN"), DigestState::stale);
    EXPECT_EQ(told(), before);
    // Nor is one with a byte changed.
    bytes[bytes.size() - 3] ^= 0x40;
    write_bytes(digest(), bytes);
    EXPECT_EQ(check_log_digest('C', "VAN"), DigestState::stale);
    EXPECT_EQ(told(), before);
}

// tml check holds the digest against what the logs say as it reads them for their own
// checks: a digest that names the logs as they are but tells another highest reading, or
// a maintenance record the logs do not have, is wrong.
TEST_F(DigestHome, ADigestThatSaysOtherThanTheLogsIsWrong) {
    auto witness_of_logs = [](const std::string& changed_odometer, bool extra_job) {
        DigestWitness witness;
        RecordFile log;
        EXPECT_TRUE(open_fuel_log(log, "C:VAN.GAS"));
        for (long k = 1; k <= fuel_record_count(log); ++k) {
            FuelRecord r = read_fuel_record(log, k);
            if (k == 3 && !changed_odometer.empty()) r.odometer = changed_odometer;
            witness.fuel(k, r.odometer, r.date);
        }
        close_file(log);
        EXPECT_TRUE(open_maint_log(log, "C:VAN.MNT"));
        for (long n = 1; n <= maint_record_count(log); ++n) {
            MaintRecord r = read_maint_record(log, n);
            witness.maint(n, r.status, r.odometer, r.codes, r.date);
        }
        if (extra_job) witness.maint(maint_record_count(log) + 1, ' ', "011000 ", "AH ", "02-01-24");
        close_file(log);
        EXPECT_TRUE(open_travel_log(log, "C:VAN.TRV"));
        for (long n = 1; n <= travel_record_count(log); ++n) {
            TravelRecord r = read_travel_record(log, n);
            witness.trip(r.status, r.end, r.date);
        }
        close_file(log);
        return witness.state('C', "VAN");
    };
    EXPECT_EQ(witness_of_logs("", false), DigestState::current);
    EXPECT_EQ(witness_of_logs("012500.0 ", false), DigestState::wrong);
    EXPECT_EQ(witness_of_logs("", true), DigestState::wrong);

    CliRun run = run_tml({"check", "--home", van.home.path()});
    EXPECT_EQ(run.out.find(".HST"), std::string::npos) << run.out;
}

// The writers killed at each of their writes in turn (before it, half-way through it, by
// SIGKILL): what the next program counts is what the logs say, whatever the moment.
TEST_F(DigestHome, AWriterKilledAtAnyWriteLeavesACountThatMatchesTheLogs) {
    const std::string dir = van.home.path();
    struct Killed {
        const char* what;
        std::function<void()> write;
    } killed[] = {
        {"a fill-up appended", [] { with_log("C:VAN.GAS", [](RecordFile& log) { append_fuel_record(log, fill("05-25-24", "013300.0")); }); }},
        {"a journalled change of two logs",
         [dir] {
             RecordFile gas, mnt;
             open_record_file(gas, "C:VAN.GAS", log_record_length);
             open_record_file(mnt, "C:VAN.MNT", log_record_length);
             Journal change(dir);
             write_fuel_record(gas, 3, fill("05-20-24", "013350.0"));
             write_maint_record(mnt, new_maint_record_number(mnt), job("05-21-24", "013350", "AH "));
             change.commit();
             close_file(gas);
             close_file(mnt);
         }},
    };
    const std::string gas = read_bytes(van.home.file("VAN.GAS")), mnt = read_bytes(van.home.file("VAN.MNT"));
    const std::string hst = read_bytes(digest());
    for (const Killed& k : killed) {
        SCOPED_TRACE(k.what);
        for (crash_kills::Death death :
             {crash_kills::Death::before_call, crash_kills::Death::torn_write, crash_kills::Death::sigkill}) {
            std::set<std::optional<int>> counts;
            for (int at = 1;; ++at) {
                ASSERT_LT(at, 100) << "the write never completed";
                write_bytes(van.home.file("VAN.GAS"), gas);
                write_bytes(van.home.file("VAN.MNT"), mnt);
                write_bytes(digest(), hst);
                // The copies are the logs as another program left them: a digest made now
                // is current for them.
                ASSERT_TRUE(write_log_digest('C', "VAN"));
                crash_kills::Ended ended = crash_kills::run_killed_at(at, death, k.write);
                ASSERT_NE(ended, crash_kills::Ended::failed) << "at " << at;
                recover_journal(dir);
                const std::string where = "killed at write " + std::to_string(at);
                EXPECT_NE(check_log_digest('C', "VAN"), DigestState::wrong) << where;
                const Told now = told();
                EXPECT_EQ(now, told_by_logs()) << where;
                counts.insert(now.count);
                if (ended == crash_kills::Ended::completed) {
                    EXPECT_EQ(check_log_digest('C', "VAN"), DigestState::current);
                    break;
                }
            }
            // Both the count before the write and the one after it were met.
            EXPECT_EQ(counts.size(), 2u);
        }
    }
}

}  // namespace
