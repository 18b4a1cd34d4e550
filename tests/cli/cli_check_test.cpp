// tml check [--repair]: the faults of a home's files found by file and record, and the
// ones that can be mended without guessing mended as one change.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "cli_support.h"
#include "files/books.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

// Two vehicles with every file the vehicle manager makes, nothing wrong in any of them.
struct CheckHome {
    TempHome home;
    CheckHome() {
        write_van_and_new_truck(home);
        // Record 1 of each as the vehicle manager writes it: "1" and the record number 1.
        for (const std::string name : {"VAN-2", "TRUCK"})
            for (const Book& book : vehicle_books) {
                if (book.first != FirstRecord::numbered) continue;
                std::string record(static_cast<size_t>(book.record_length), '\0');
                record[static_cast<size_t>(book.one.offset)] = '1';
                record.replace(static_cast<size_t>(book.number.offset), static_cast<size_t>(book.number.width),
                               number_bytes(1).substr(0, static_cast<size_t>(book.number.width)));
                write_bytes(home.file(name + std::string(book.extension)), record);
            }
    }
    CliRun check(bool repair = false) const {
        std::vector<std::string> arguments = {"check", "--home", home.path()};
        if (repair) arguments.push_back("--repair");
        return run_tml(arguments);
    }
    // Changes bytes of a file at an offset.
    void patch(const std::string& name, size_t offset, const std::string& bytes) const {
        std::string content = read_bytes(home.file(name));
        content.replace(offset, bytes.size(), bytes);
        write_bytes(home.file(name), content);
    }
};

TEST(CheckCommand, AHomeWithNothingWrongSaysSo) {
    CheckHome h;
    CliRun run = h.check();
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, h.home.path() + ": nothing is wrong\n");
}

// A home that the other users of the machine can read is said on standard error; it is
// no fault of the records, so the exit status stays.
TEST(CheckCommand, AHomeOthersCanReadIsWarnedOf) {
    CheckHome h;
    ASSERT_EQ(::chmod(h.home.path().c_str(), 0755), 0);
    CliRun run = h.check();
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.err.find("tml check: warning: " + h.home.path() + " (mode 0755) can be read by other users"),
              std::string::npos)
        << run.err;
    ASSERT_EQ(::chmod(h.home.path().c_str(), 0700), 0);
    EXPECT_EQ(h.check().err, "");
}

TEST(CheckCommand, FindsEachFaultByFileAndRecord) {
    const struct {
        const char* title;
        std::function<void(const CheckHome&)> damage;
        std::string line;  // after the home's path and "/"
    } cases[] = {
        {"a stored MPG off the rule", [](const CheckHome& h) { h.patch("VAN-2.GAS", 3 * 128 + 31, " 30     "); },
         "VAN-2.GAS record 4: stored MPG 30 differs from the fuel log's rule: 23.3333 (--repair mends it)"},
        {"a partial fill with an MPG", [](const CheckHome& h) { h.patch("VAN-2.GAS", 2 * 128 + 31, " 12     "); },
         "VAN-2.GAS record 3: stored MPG 12 differs from the fuel log's rule: none (--repair mends it)"},
        {"an odometer that does not rise", [](const CheckHome& h) { h.patch("VAN-2.GAS", 2 * 128 + 13, "001200.0"); },
         "VAN-2.GAS record 3: odometer 1200 does not rise above record 2's 1250"},
        {"a fuel date that does not read", [](const CheckHome& h) { h.patch("VAN-2.GAS", 4 * 128 + 5, "02-30-99"); },
         "VAN-2.GAS record 5: date \"02-30-99\" does not read as a date"},
        {"gallons that do not read", [](const CheckHome& h) { h.patch("VAN-2.GAS", 1 * 128 + 22, "01O.0"); },
         "VAN-2.GAS record 2: gallons \"01O.0\" do not read as a number"},
        {"a trailing part", [](const CheckHome& h) { h.patch("VAN-2.GAS", 6 * 128, std::string(10, 'x')); },
         "VAN-2.GAS: length 778 bytes: 10 bytes after the last whole record"},
        {"a record number that is not the position",
         [](const CheckHome& h) { h.patch("VAN-2.MNT", 2 * 128 + 2, number_bytes(9)); },
         "VAN-2.MNT record 3: record number 9 at position 3"},
        {"a maintenance cost that does not read", [](const CheckHome& h) { h.patch("VAN-2.MNT", 45, "00A25.00"); },
         "VAN-2.MNT record 1: cost \"00A25.00\" does not read as a number"},
        {"a total that is not cost + tax", [](const CheckHome& h) { h.patch("VAN-2.MNT", 61, " 27      "); },
         "VAN-2.MNT record 1: total 27 is not cost + tax (26.5)"},
        {"a card torn by a power cut", [](const CheckHome& h) { h.patch("VAN-2.INS", 1408, std::string(128, 'x')); },
         "VAN-2.INS: length 1536 bytes: 128 bytes after the last whole record of 1408"},
        {"a tire book cut short", [](const CheckHome& h) { write_bytes(h.home.file("TRUCK.TIR"), std::string(200, '\0')); },
         "TRUCK.TIR: length 200 bytes: 200 bytes after the last whole record of 256"},
        {"a missing file", [](const CheckHome& h) { std::filesystem::remove(h.home.file("TRUCK.TIR")); },
         "TRUCK.TIR: missing"},
        {"a missing fuel log", [](const CheckHome& h) { std::filesystem::remove(h.home.file("TRUCK.GAS")); },
         "TRUCK.GAS: missing"},
        {"a maintenance log without its placeholder", [](const CheckHome& h) { write_bytes(h.home.file("TRUCK.MNT"), ""); },
         "TRUCK.MNT: holds no record: the placeholder record is missing (--repair mends it)"},
        // The other books, record by record, as their screens would write them.
        {"a trip that ends below its start",
         [](const CheckHome& h) {
             std::string trip(128, '\0');
             trip[0] = ' ';
             trip.replace(1, 4, number_bytes(1));
             put(trip, 5, "03-01-99", 8);
             put(trip, 13, "000150.0", 9);
             put(trip, 22, "000100.0", 9);
             put(trip, 80, "000.00", 8);
             write_bytes(h.home.file("VAN-2.TRV"), trip);
         },
         "VAN-2.TRV record 1: the trip ends at 100, below its start 150"},
        {"a schedule interval that does not read",
         [](const CheckHome& h) {
             std::string line(128, '\0');
             line.replace(0, 4, number_bytes(1));
             line[4] = ' ';
             line[5] = 'G';
             put(line, 6, "OIL CHANGE", 24);
             put(line, 30, "03O00", 6);
             put(line, 36, "06", 3);
             write_bytes(h.home.file("VAN-2.SRV"), line);
         },
         "VAN-2.SRV record 1: Miles \"03O00\" does not read as a number"},
        {"a reminder of a status no screen writes", [](const CheckHome& h) { h.patch("VAN-2.REM", 4, "Q"); },
         "VAN-2.REM record 1: status \"Q\" is not one the reminder book writes"},
        {"a tire record numbered out of place",
         [](const CheckHome& h) {
             std::string second(256, '\0');
             second[0] = ' ';
             second.replace(1, 3, number_bytes(5).substr(0, 3));
             h.patch("TRUCK.TIR", 256, second);
         },
         "TRUCK.TIR record 2: record number 5 at position 2"},
        // (A control file cut short is no fault the check can meet: opening the drive
        // completes it, slots past the cut free, as every program of the suite does.)
        {"two active slots of one name", [](const CheckHome& h) { h.patch("TML.CTL", 4 * 256 + 5, "VAN-2   "); },
         "TML.CTL record 5: a second active slot named VAN-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        CheckHome h;
        c.damage(h);
        CliRun run = h.check();
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find(h.home.path() + "/" + c.line + "\n"), std::string::npos) << run.out;
    }
}

// Over three partials the gallons summed newest first (as the fuel log adds a fill-up) give
// 31.9999, oldest first 32: only the fuel log's text is right.
TEST(CheckCommand, AStoredMpgIsHeldToTheOneSummationTheFuelLogUses) {
    for (const auto& [stored, faults] : {std::pair{" 31.9999", false}, std::pair{" 32", true}}) {
        SCOPED_TRACE(stored);
        CheckHome h;
        write_fuel_log(h.home.file("VAN-2.GAS"), {{"01-01-86", "001100.0", "014.1", 'N', "", "014.10", ' ', ""},
                                                  {"01-02-86", "001200.0", "004.3", 'N', "", "004.30", ' ', ""},
                                                  {"01-03-86", "001300.0", "014.2", 'N', "", "014.20", ' ', ""},
                                                  {"01-04-86", "002241.6", "006.2", 'Y', stored, "010.00", ' ', ""}});
        CliRun run = h.check();
        if (faults) {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.out.find("VAN-2.GAS record 5: stored MPG 32 differs from the fuel log's rule: 31.9999"),
                      std::string::npos)
                << run.out;
        } else {
            EXPECT_EQ(run.status, 0) << run.out;
        }
    }
}

TEST(CheckCommand, RepairMendsMpgControlFileAndPlaceholderAsOneChange) {
    CheckHome h;
    const std::string gas = read_bytes(h.home.file("VAN-2.GAS"));
    const std::string control = read_bytes(h.home.file("TML.CTL"));
    h.patch("VAN-2.GAS", 3 * 128 + 31, " 30     ");
    h.patch("VAN-2.GAS", 5 * 128 + 31, " 99     ");
    write_bytes(h.home.file("TML.CTL"), control.substr(0, 16 * 256));
    write_bytes(h.home.file("TRUCK.MNT"), "");

    CliRun repaired = h.check(true);
    EXPECT_EQ(repaired.status, 0) << repaired.out;
    // The cut control file is completed by opening the drive, as every program does,
    // before the check reads it; the other mends are the check's own.
    for (const std::string& said : {"mended " + h.home.file("VAN-2.GAS") + " record 4: MPG 23.3333 (was 30)",
                                   "mended " + h.home.file("VAN-2.GAS") + " record 6: MPG 25 (was 99)",
                                   "mended " + h.home.file("TRUCK.MNT") + " record 1: placeholder record written"})
        EXPECT_NE(repaired.out.find(said), std::string::npos) << said << "\n" << repaired.out;
    // Mended to the very bytes they had: the rule's MPG, the first state, the placeholder.
    EXPECT_EQ(read_bytes(h.home.file("VAN-2.GAS")), gas);
    EXPECT_EQ(read_bytes(h.home.file("TML.CTL")), control);
    EXPECT_EQ(read_bytes(h.home.file("TRUCK.MNT")), placeholder_record());
    EXPECT_FALSE(file_exists(h.home.file("TML.JNL")));
    EXPECT_EQ(h.check().status, 0);
}

TEST(CheckCommand, WithoutRepairNothingIsWritten) {
    CheckHome h;
    h.patch("VAN-2.GAS", 3 * 128 + 31, " 30     ");
    std::string before = read_bytes(h.home.file("VAN-2.GAS"));
    EXPECT_EQ(h.check().status, 1);
    EXPECT_EQ(read_bytes(h.home.file("VAN-2.GAS")), before);
}

}  // namespace
