// Damaged and hostile files met by every program that reads them: a drive file whose drive
// byte is not a letter, a control file cut short or naming a vehicle with "/", ".." or
// control bytes, logs of odd lengths, wrong record numbers, garbage numbers and dates, and
// links or directories where a data file should be. The outcome is the suite's own
// behaviour or a clear error line and a clean end: never a crash, a hang, a file written
// outside the drive's directory or a record written over another one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "core/errors.h"
#include "fault_homes.h"
#include "launcher.h"
#include "maint.h"
#include "reportmenu.h"
#include "setup.h"
#include "files/suite_lock.h"
#include "tmenu.h"
#include "vehmgr.h"

#include "reports.h"

#include "fuel.h"

namespace {

using namespace fault_homes;

// ---- What each program is made to do with the files ----

// A visit reads everything the program reads at its start and on its main screens.
struct Visit {
    const char* name;
    ProgramFunction program;
    std::string request;  // left in record 1 for the report generator
    Keys keys;
    ProgramRun::Outcome outcome;              // how the visit ends with sound files
    std::set<std::string> writes;             // files (relative to the home) it may change
};

const Visit visits[] = {
    {"tmenu", run_tmenu, "  ", {}, ProgramRun::script_ended, {}},
    {"tvehmgr", run_tvehmgr, "  ", {keys::f1, keys::esc, keys::f3, keys::esc, keys::f10},
     ProgramRun::handed_over, {}},
    {"tfuel", run_tfuel, "  ",
     {keys::page_up, keys::home, keys::page_down, keys::end, keys::shift_f1, keys::f10}, ProgramRun::handed_over, {}},
    {"tmaint", run_tmaint, "  ", {keys::page_up, keys::home, keys::page_down, keys::end, keys::f10},
     ProgramRun::handed_over, {}},
    {"tlmenu", run_tlmenu, "  ", {keys::shift_f4}, ProgramRun::ended, {"data/TML.CTL"}},
    {"tlgtm fuel to screen", run_tlgtm, "F1", {keys::enter, "S"}, ProgramRun::script_ended, {"data/TML.CTL"}},
    {"tlgtm fuel to file", run_tlgtm, "F1", {keys::enter, "F"}, ProgramRun::script_ended,
     {"data/TML.CTL", "data/REPORT.GAS"}},
    {"tlgtm maint to screen", run_tlgtm, "F3", {keys::enter, "S"}, ProgramRun::script_ended, {"data/TML.CTL"}},
    {"tlgtm maint to file", run_tlgtm, "F3", {keys::enter, "F"}, ProgramRun::script_ended,
     {"data/TML.CTL", "data/REPORT.MNT"}},
};

struct Damage {
    const char* what;
    std::function<void(const VanHome&)> apply;
    std::vector<std::string> only;   // visits it applies to (by name prefix); empty: all
    const char* failure;             // every visit fails with this; nullptr: visits end as usual
    std::map<std::string, std::string> shown;  // visit name prefix -> text on its last screen
    std::set<std::string> writes;    // further files that may change
};

bool applies(const Damage& d, const Visit& v) {
    if (d.only.empty()) return true;
    for (const std::string& prefix : d.only)
        if (std::string(v.name).rfind(prefix, 0) == 0) return true;
    return false;
}

// Names in a directory that hold the word every hostile name carries.
std::set<std::string> evil_entries(const std::string& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().filename().string().find("EVIL") != std::string::npos) out.insert(entry.path().string());
    return out;
}

void run_case(const Damage& damage, const Visit& visit) {
    SCOPED_TRACE(std::string(damage.what) + " / " + visit.name);
    VanHome home("data");
    if (visit.request != "  ") home.set_request(visit.request);
    damage.apply(home);
    const std::string parent = std::filesystem::path(home.home.path()).parent_path().string();
    const std::set<std::string> evil_before = evil_entries(parent);
    const auto before = snapshot(home.home.path());

    ScriptedTerminal terminal(visit.keys);
    Console console(terminal);
    ProgramRun run;
    try {
        run = run_scripted(visit.program, console);
    } catch (const SuiteNotice& notice) {
        ADD_FAILURE() << "notice: " << notice.what();
        return;
    }

    if (damage.failure) {
        EXPECT_EQ(run.outcome, ProgramRun::failed);
        EXPECT_EQ(run.error, damage.failure);
        EXPECT_TRUE(on_screen(console, std::string(damage.failure) + " at address ")) << screen_text(console);
    } else {
        EXPECT_EQ(run.outcome, visit.outcome) << "error: " << run.error << "\n" << screen_text(console);
    }
    // What the user saw last: the screen as the program last showed it while waiting for
    // a key (a hand-over clears it afterwards), or the screen at the end.
    Console seen(terminal);
    seen.screen = terminal.last_presented;
    for (const auto& [prefix, text] : damage.shown) {
        if (std::string(visit.name).rfind(prefix, 0) != 0) continue;
        EXPECT_TRUE(on_screen(seen, text) || on_screen(console, text))
            << "not shown: " << text << "\n" << screen_text(seen);
    }

    const auto after = snapshot(home.home.path());
    for (const std::string& path : changed_paths(before, after)) {
        if (damage.failure && path == "data/TML.CTL" && visit.request != "  " && after.count(path)) {
            // The report generator clears the request before anything can fail; nothing
            // else of the control file may change.
            std::string expected = before.at(path);
            expected.replace(247, 2, "  ");
            EXPECT_EQ(after.at(path), expected) << "the control file changed beyond its request";
            continue;
        }
        bool allowed = !damage.failure && (visit.writes.count(path) || damage.writes.count(path));
        EXPECT_TRUE(allowed) << path << " changed";
    }
    EXPECT_EQ(evil_entries(parent), evil_before) << "a file appeared beside the home";
    EXPECT_EQ(evil_entries("/"), std::set<std::string>{});
}

// ---- Damaged records ----

std::string with_byte(std::string bytes, size_t at, char c) {
    if (bytes.size() <= at) bytes.resize(at + 1, '\0');
    bytes[at] = c;
    return bytes;
}

void set_drive_byte(const VanHome& home, char c) {
    write_bytes(home.home.file("TDRIVE.CTL"), with_byte(read_bytes(home.home.file("TDRIVE.CTL")), 4, c));
}

void set_current_name(const VanHome& home, const std::string& name8) { home.patch_control(1, 5, name8); }

std::string fuel_log_with(const std::vector<Fill>& fills) {
    std::string log = fuel_beginning("001000.0 ");
    for (const Fill& f : fills) log += fuel_record(f);
    return log;
}

std::string maint_log_with(const std::vector<Entry>& entries) {
    std::string log;
    for (const Entry& e : entries) log += maint_record(e);
    return log;
}

// A fuel log whose numeric fields hold what a hand editor or a broken disk may leave.
std::string garbage_numbers_fuel_log() {
    return fuel_log_with({
        {2, "01-05-86", "1E300", "1E300", 'Y', "1E300", "-1E300", 'A', "HUGE"},
        {3, "01-06-86", "ABC", "&HFFFF", 'N', "", "9D999", 'B', "LETTERS"},
        {4, "01-07-86", "-1E300", "-.5", 'y', "-1E300", "&O777", 'c', "NEGATIVE"},
        {5, "01-08-86", "\xff\xff\xff\xff\xff\xff\xff\xff\xff", "1D-300", 'Y', "\x01\x02", "1E+", 'Z', "BYTES"},
        {6, "01-09-86", "999999.9", "0", 'Y', "99999999", "0", '\0', "ZERO GALLONS"},
    });
}

std::string garbage_numbers_maint_log() {
    return maint_log_with({
        {' ', 1, "01-06-86", "1E300", "HUGE", "1E300", "1E300", "1E300", "AG*"},
        {' ', 2, "01-07-86", "-1E300", "NEGATIVE", "-1E300", "1E300", "-1E300", "\xff\xfe\xfd"},
        {' ', 3, "01-08-86", "ABC", "LETTERS", "&HFFFF", "9D999", "X", "zz#"},
        {'?', 4, "01-09-86", "\x01\x02", "\x07\x08\x1b[2J", "1D-300", ".", "", "\0\0\0"},
    });
}

std::string dates_fuel_log() {
    return fuel_log_with({
        {2, std::string(8, '\0'), "001100.0", "010.0", 'Y', " 10", "010.00", 'A', "ZERO DATE"},
        {3, "99-99-99", "001200.0", "010.0", 'Y', " 10", "010.00", 'A', "NO SUCH DAY"},
        {4, "AB-CD-EF", "001300.0", "010.0", 'Y', " 10", "010.00", 'A', "LETTERS"},
        {5, std::string("\0\0-\0\0-\0\0", 8), "001400.0", "010.0", 'Y', " 10", "010.00", 'A', "ZEROS AND DASHES"},
        {6, "12-31-9D", "001500.0", "010.0", 'Y', " 10", "010.00", 'A', "EXPONENT YEAR"},
    });
}

std::string dates_maint_log() {
    return maint_log_with({
        {' ', 1, std::string(8, '\0'), "001100 ", "ZERO DATE", "00010.00 ", "000.00 ", " 10", "AG "},
        {' ', 2, "99-99-99", "001200 ", "NO SUCH DAY", "00010.00 ", "000.00 ", " 10", "AG "},
        {' ', 3, "1E-30-99", "001300 ", "EXPONENT", "00010.00 ", "000.00 ", " 10", "AG "},
        {' ', 4, "&H-FF-FF", "001400 ", "HEX", "00010.00 ", "000.00 ", " 10", "AG "},
    });
}

// Record-number fields that say anything but the record's place.
std::string renumbered(std::string log, const std::vector<int>& numbers, size_t field_offset) {
    for (size_t i = 0; i < numbers.size() && (i + 1) * 128 <= log.size(); ++i)
        log.replace(i * 128 + field_offset, 2, number_bytes(numbers[i]).substr(0, 2));
    return log;
}

TEST(HostileFiles, EveryProgramMeetsDamagedFilesWithItsOwnBehaviourOrAClearError) {
    const std::vector<std::string> readers = {"tmenu", "tvehmgr", "tfuel", "tmaint", "tlmenu", "tlgtm"};
    const std::vector<std::string> fuel_readers = {"tfuel", "tlgtm fuel"};
    const std::vector<std::string> maint_readers = {"tmaint", "tlgtm maint"};
    const std::vector<std::string> current_vehicle_readers = {"tmenu", "tfuel", "tmaint", "tlgtm"};
    const std::vector<Damage> damages = {
        // ---- TDRIVE.CTL ----
        {"drive byte zero", [](const VanHome& h) { set_drive_byte(h, '\0'); }, readers, "Bad file number", {}, {}},
        {"drive byte slash", [](const VanHome& h) { set_drive_byte(h, '/'); }, readers, "Bad file number", {}, {}},
        {"drive byte point", [](const VanHome& h) { set_drive_byte(h, '.'); }, readers, "Bad file number", {}, {}},
        {"drive byte digit", [](const VanHome& h) { set_drive_byte(h, '1'); }, readers, "Bad file number", {}, {}},
        {"drive byte blank", [](const VanHome& h) { set_drive_byte(h, ' '); }, readers, "Bad file number", {}, {}},
        {"drive byte 255", [](const VanHome& h) { set_drive_byte(h, '\xff'); }, readers, "Bad file number", {}, {}},
        {"drive byte a letter not mapped", [](const VanHome& h) { set_drive_byte(h, 'Q'); }, readers,
         "Disk not Ready", {}, {}},
        {"drive file empty", [](const VanHome& h) { write_bytes(h.home.file("TDRIVE.CTL"), ""); }, readers,
         "Bad file number", {}, {}},
        {"drive file of three bytes",
         [](const VanHome& h) { write_bytes(h.home.file("TDRIVE.CTL"), std::string("\x01\x00 ", 3)); }, readers,
         "Bad file number", {}, {}},
        {"drive file a directory",
         [](const VanHome& h) {
             std::filesystem::remove(h.home.file("TDRIVE.CTL"));
             std::filesystem::create_directory(h.home.file("TDRIVE.CTL"));
         },
         readers, "Bad file number", {}, {}},
        {"drive file a link to a file elsewhere",
         [](const VanHome& h) {
             std::filesystem::rename(h.home.file("TDRIVE.CTL"), h.home.file("ELSEWHERE"));
             std::filesystem::create_symlink(h.home.file("ELSEWHERE"), h.home.file("TDRIVE.CTL"));
         },
         readers, "Bad file number", {}, {}},

        // ---- TML.CTL ----
        {"control file empty", [](const VanHome& h) { h.set("TML.CTL", ""); }, {"tmenu", "tvehmgr", "tfuel", "tmaint"},
         nullptr, {{"tfuel", "NO VEHICLE SELECTED"}, {"tmenu", "NO VEHICLE SELECTED"}}, {"data/TML.CTL"}},
        {"control file of one record and a part", [](const VanHome& h) { h.set("TML.CTL", h.bytes("TML.CTL").substr(0, 300)); },
         {}, nullptr, {{"tfuel", "MOTORWAY"}}, {"data/TML.CTL"}},
        {"control file cut inside record 1", [](const VanHome& h) { h.set("TML.CTL", h.bytes("TML.CTL").substr(0, 100)); },
         {}, nullptr, {{"tfuel", "MOTORWAY"}, {"tmenu", "VAN"}}, {"data/TML.CTL"}},
        {"control file of 7 bytes", [](const VanHome& h) { h.set("TML.CTL", h.bytes("TML.CTL").substr(0, 7)); }, {},
         nullptr, {{"tfuel", "NO VEHICLE SELECTED"}, {"tmenu", "NO VEHICLE SELECTED"}}, {"data/TML.CTL"}},
        {"current vehicle ../EVIL", [](const VanHome& h) { set_current_name(h, "../EVIL "); }, {}, nullptr,
         {{"tfuel", "NO VEHICLE SELECTED"}, {"tmaint", "NO VEHICLE SELECTED"}, {"tmenu", "NO VEHICLE SELECTED"}},
         {}},
        {"current vehicle /EVIL", [](const VanHome& h) { set_current_name(h, "/EVIL   "); }, current_vehicle_readers,
         nullptr, {{"tfuel", "NO VEHICLE SELECTED"}}, {}},
        {"current vehicle EV/IL", [](const VanHome& h) { set_current_name(h, "EV/IL   "); }, current_vehicle_readers,
         nullptr, {{"tmaint", "NO VEHICLE SELECTED"}}, {}},
        {"current vehicle ..", [](const VanHome& h) { set_current_name(h, "..      "); }, current_vehicle_readers,
         nullptr, {{"tfuel", "NO VEHICLE SELECTED"}}, {}},
        {"current vehicle C:EVIL", [](const VanHome& h) { set_current_name(h, "C:EVIL  "); }, current_vehicle_readers,
         nullptr, {{"tfuel", "NO VEHICLE SELECTED"}}, {}},
        {"current vehicle with a control byte", [](const VanHome& h) { set_current_name(h, "EV\x01IL   "); }, {},
         nullptr, {{"tfuel", "NO VEHICLE SELECTED"}}, {}},
        {"current vehicle with an escape sequence", [](const VanHome& h) { set_current_name(h, "\x1b[2JEVIL"); }, {},
         nullptr, {{"tmaint", "NO VEHICLE SELECTED"}}, {}},
        {"current vehicle in lower case", [](const VanHome& h) { set_current_name(h, "evil    "); },
         current_vehicle_readers, nullptr, {{"tfuel", "NO VEHICLE SELECTED"}}, {}},
        {"current vehicle padded with zero bytes", [](const VanHome& h) { set_current_name(h, std::string("EVIL\0\0\0\0", 8)); },
         current_vehicle_readers, nullptr, {{"tfuel", "NO VEHICLE SELECTED"}}, {}},
        {"a slot named ../EVIL and one with control bytes",
         [](const VanHome& h) {
             h.patch_control(5, 3, std::string(" \0../EVIL ", 10));
             h.patch_control(6, 3, std::string(" \0\x07\x08\x1b\r\n\x0c\x01\x02", 10));
         },
         {"tvehmgr"}, nullptr, {}, {}},
        {"report request of stray bytes", [](const VanHome& h) { h.set_request(std::string("\xff\0", 2)); }, {"tlgtm"},
         nullptr, {{"tlgtm", "REPORT MENU #1"}}, {}},
        {"control file a directory",
         [](const VanHome& h) {
             std::filesystem::remove(h.data("TML.CTL"));
             std::filesystem::create_directory(h.data("TML.CTL"));
         },
         readers, "Bad file number", {}, {}},
        {"control file a link to a file outside the drive",
         [](const VanHome& h) {
             std::filesystem::rename(h.data("TML.CTL"), h.home.file("OUTSIDE.CTL"));
             std::filesystem::create_symlink(h.home.file("OUTSIDE.CTL"), h.data("TML.CTL"));
         },
         readers, "Bad file number", {}, {}},

        // ---- the logs ----
        {"logs with a trailing part of a record",
         [](const VanHome& h) {
             h.set("VAN.GAS", h.bytes("VAN.GAS") + std::string(77, 'x'));
             h.set("VAN.MNT", h.bytes("VAN.MNT") + std::string(50, '\xff'));
         },
         {}, nullptr, {{"tfuel", "MOTORWAY"}, {"tmaint", "LOAN PAYMENT"}}, {}},
        {"logs shorter than one record",
         [](const VanHome& h) {
             h.set("VAN.GAS", h.bytes("VAN.GAS").substr(0, 50));
             h.set("VAN.MNT", h.bytes("VAN.MNT").substr(0, 127));
         },
         {"tfuel", "tmaint", "tlgtm"}, nullptr,
         {{"tfuel", "VAN.GAS"}, {"tmaint", "VAN.MNT"}}, {}},
        {"last record number 0", [](const VanHome& h) {
             h.set("VAN.GAS", renumbered(h.bytes("VAN.GAS"), {1, 2, 3, 0}, 1));
             h.set("VAN.MNT", renumbered(h.bytes("VAN.MNT"), {1, 2, 0}, 2));
         },
         {}, nullptr, {{"tfuel", "MOTORWAY"}}, {}},
        {"last record number negative", [](const VanHome& h) {
             h.set("VAN.GAS", renumbered(h.bytes("VAN.GAS"), {1, 2, 3, -7}, 1));
             h.set("VAN.MNT", renumbered(h.bytes("VAN.MNT"), {1, 2, -32768}, 2));
         },
         {}, nullptr, {{"tfuel", "MOTORWAY"}}, {}},
        {"last record number far beyond the file", [](const VanHome& h) {
             h.set("VAN.GAS", renumbered(h.bytes("VAN.GAS"), {1, 2, 3, 32767}, 1));
             h.set("VAN.MNT", renumbered(h.bytes("VAN.MNT"), {1, 2, 30000}, 2));
         },
         {}, nullptr, {{"tfuel", "MOTORWAY"}}, {}},
        {"numeric fields of garbage and 1E300",
         [](const VanHome& h) {
             h.set("VAN.GAS", garbage_numbers_fuel_log());
             h.set("VAN.MNT", garbage_numbers_maint_log());
         },
         {}, nullptr, {{"tfuel", "ZERO GALLONS"}, {"tmaint", "LETTERS"}}, {}},
        {"dates of zero bytes and garbage",
         [](const VanHome& h) {
             h.set("VAN.GAS", dates_fuel_log());
             h.set("VAN.MNT", dates_maint_log());
         },
         {}, nullptr, {{"tfuel", "EXPONENT YEAR"}, {"tmaint", "HEX"}}, {}},
        {"logs of zero bytes only",
         [](const VanHome& h) {
             h.set("VAN.GAS", std::string(3 * 128, '\0'));
             h.set("VAN.MNT", std::string(3 * 128, '\0'));
         },
         {}, nullptr, {}, {}},
        {"logs that are directories",
         [](const VanHome& h) {
             std::filesystem::remove(h.data("VAN.GAS"));
             std::filesystem::create_directory(h.data("VAN.GAS"));
             std::filesystem::remove(h.data("VAN.MNT"));
             std::filesystem::create_directory(h.data("VAN.MNT"));
         },
         {"tfuel", "tmaint", "tlgtm"}, "Bad file number", {}, {}},
        {"logs that are links to files outside the drive",
         [](const VanHome& h) {
             std::filesystem::rename(h.data("VAN.GAS"), h.home.file("OUTSIDE.GAS"));
             std::filesystem::create_symlink(h.home.file("OUTSIDE.GAS"), h.data("VAN.GAS"));
             std::filesystem::rename(h.data("VAN.MNT"), h.home.file("OUTSIDE.MNT"));
             std::filesystem::create_symlink("../OUTSIDE.MNT", h.data("VAN.MNT"));
         },
         {"tfuel", "tmaint", "tlgtm"}, "Bad file number", {}, {}},
        {"logs that are pipes",
         [](const VanHome& h) {
             std::filesystem::remove(h.data("VAN.GAS"));
             std::filesystem::remove(h.data("VAN.MNT"));
             ASSERT_EQ(mkfifo(h.data("VAN.GAS").c_str(), 0644), 0);
             ASSERT_EQ(mkfifo(h.data("VAN.MNT").c_str(), 0644), 0);
         },
         {"tfuel", "tmaint", "tlgtm"}, "Bad file number", {}, {}},
        {"report files that are links to a file outside the drive",
         [](const VanHome& h) {
             write_bytes(h.home.file("OUTSIDE.TXT"), "keep me");
             std::filesystem::create_symlink(h.home.file("OUTSIDE.TXT"), h.data("REPORT.GAS"));
             std::filesystem::create_symlink("../OUTSIDE.TXT", h.data("REPORT.MNT"));
         },
         {"tlgtm fuel to file", "tlgtm maint to file"}, "Bad file number", {}, {}},
    };
    for (const Damage& damage : damages)
        for (const Visit& visit : visits)
            if (applies(damage, visit)) run_case(damage, visit);
}

TEST(HostileFiles, DriveSetupRewritesADamagedDriveFileAndRefusesALinkOrDirectory) {
    struct Case {
        const char* what;
        std::function<void(const VanHome&)> apply;
        ProgramRun::Outcome outcome;
        const char* error;
    } cases[] = {
        {"drive byte zero", [](const VanHome& h) { set_drive_byte(h, '\0'); }, ProgramRun::ended, ""},
        {"drive byte slash", [](const VanHome& h) { set_drive_byte(h, '/'); }, ProgramRun::ended, ""},
        {"drive file of three bytes",
         [](const VanHome& h) { write_bytes(h.home.file("TDRIVE.CTL"), std::string("\x01\x00 ", 3)); },
         ProgramRun::ended, ""},
        {"drive file a directory",
         [](const VanHome& h) {
             std::filesystem::remove(h.home.file("TDRIVE.CTL"));
             std::filesystem::create_directory(h.home.file("TDRIVE.CTL"));
         },
         ProgramRun::failed, "File not found"},
        {"drive file a link to a file elsewhere",
         [](const VanHome& h) {
             write_bytes(h.home.file("ELSEWHERE"), "keep me");
             std::filesystem::remove(h.home.file("TDRIVE.CTL"));
             std::filesystem::create_symlink(h.home.file("ELSEWHERE"), h.home.file("TDRIVE.CTL"));
         },
         ProgramRun::failed, "File not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VanHome home("data");
        c.apply(home);
        const std::string old_drive = read_bytes(home.home.file("TDRIVE.CTL"));
        const auto before = snapshot(home.home.path());
        ScriptedTerminal terminal({"D"});
        Console console(terminal);
        ProgramRun run = run_scripted(run_setup, console);
        EXPECT_EQ(run.outcome, c.outcome);
        EXPECT_EQ(run.error, c.error);
        std::vector<std::string> changed = changed_paths(before, snapshot(home.home.path()));
        if (c.outcome == ProgramRun::ended) {
            EXPECT_EQ(changed, std::vector<std::string>{"TDRIVE.CTL"});
            std::string drive = read_bytes(home.home.file("TDRIVE.CTL"));
            ASSERT_EQ(drive.size(), 128u);
            EXPECT_EQ(drive.substr(0, 5), std::string("\x01\x00  D", 5));
            // Bytes 5-127 keep what they held (zero bytes where the file was short).
            std::string rest = old_drive.size() > 5 ? old_drive.substr(5) : "";
            rest.resize(123, '\0');
            EXPECT_EQ(drive.substr(5), rest);
        } else {
            EXPECT_EQ(changed, std::vector<std::string>{});
        }
    }
}

// ---- Records addressed by their place, whatever their number fields say ----

// Records 2-6 of a fuel log whose number fields disagree with their places, record 5 a
// hole of zero bytes, and 60 bytes of a record after the last whole one: N = 6.
std::string misnumbered_fuel_log() {
    std::string log = fuel_beginning("001000.0 ", 9);
    log += fuel_record({0, "01-05-86", "001100.0", "010.0", 'Y', " 10", "012.50", 'A', "SAYS 0"});
    log += fuel_record({2, "01-12-86", "001150.0", "004.0", 'N', "", "005.00", ' ', "SAYS 2"});
    log += fuel_record({-3, "01-20-86", "001300.0", "011.0", 'Y', " 13.3333", "014.00", 'C', "SAYS -3"});
    log += std::string(128, '\0');
    log += fuel_record({30000, "01-28-86", "001400.0", "009.0", 'N', "", "011.00", 'A', "SAYS 30000"});
    log += std::string(60, 'p');
    return log;
}

// Every record of the log but those listed, as 128-byte slices (the trailing part too).
std::vector<std::string> records_except(const std::string& log, std::set<long> changed) {
    std::vector<std::string> out;
    for (size_t at = 0, k = 1; at < log.size(); at += 128, ++k)
        out.push_back(changed.count(static_cast<long>(k)) ? std::string("<changed>") : log.substr(at, 128));
    return out;
}

struct ProgramOnHome {
    ScriptedTerminal terminal;
    Console con{terminal};
    ProgramRun result;
    ProgramOnHome(ProgramFunction program, const Keys& keys) {
        terminal.add_keys(keys);
        result = run_scripted(program, con);
    }
};

TEST(HostileFiles, AFuelAddLandsAfterTheLastWholeRecordWhateverTheNumbersSay) {
    VanHome home;
    const std::string log = misnumbered_fuel_log();
    home.set("VAN.GAS", log);
    ProgramOnHome run(run_tfuel, Keys{keys::f1} + typed("020186" "0015000" "0100" "Y" "01500" "A" "ADDED") +
                                     Keys{keys::enter, keys::esc, keys::f10});
    EXPECT_EQ(run.result.outcome, ProgramRun::handed_over) << run.result.error;
    const std::string after = home.bytes("VAN.GAS");
    ASSERT_EQ(after.size(), 7u * 128);
    EXPECT_EQ(after.substr(0, 6 * 128), log.substr(0, 6 * 128));
    const std::string added = after.substr(6 * 128, 128);
    EXPECT_EQ(added.substr(0, 13), " " + number_bytes(7) + "02-01-86");
    EXPECT_EQ(added.substr(48, 5), "ADDED");
    // The last full fill is record 4 (at 1300.0), and the partial fills after it give 9.0
    // gallons: 200 miles over 19.0 gallons.
    EXPECT_EQ(added.substr(31, 8), " 10.5263");
}

TEST(HostileFiles, AFuelChangeRewritesTheRecordAtTheRowsPlaceAndOnlyTheMpgOfTheNext) {
    VanHome home;
    const std::string log = misnumbered_fuel_log();
    home.set("VAN.GAS", log);
    // Row 3 shows the record at place 3 (its number field says 2); its gallons become 5.0.
    ProgramOnHome run(run_tfuel, Keys{keys::f2} + typed("0003") + Keys{keys::end, keys::end} + typed("0050") +
                                     Keys{keys::enter, keys::esc, keys::f10});
    EXPECT_EQ(run.result.outcome, ProgramRun::handed_over) << run.result.error;
    const std::string after = home.bytes("VAN.GAS");
    ASSERT_EQ(after.size(), log.size());
    EXPECT_EQ(records_except(after, {3, 4}), records_except(log, {3, 4}));
    const std::string changed = after.substr(2 * 128, 128);
    EXPECT_EQ(changed.substr(1, 4), number_bytes(3));
    EXPECT_EQ(changed.substr(13, 17), " 1150    005.0   ");
    EXPECT_EQ(changed.substr(48, 6), "SAYS 2");
    // Record 4 closes the stretch: only its MPG field moves (200 miles over 16.0 gallons).
    std::string old4 = log.substr(3 * 128, 128), new4 = after.substr(3 * 128, 128);
    EXPECT_EQ(new4.substr(31, 8), " 12.5   ");
    new4.replace(31, 8, old4.substr(31, 8));
    EXPECT_EQ(new4, old4);
}

// A maintenance log whose places 2 and 3 both say record 7, place 1 says 0 and place 4
// says 30000, with a trailing part of a record: N = 4.
std::string misnumbered_maint_log() {
    return maint_record({' ', 0, "01-06-86", "001120 ", "SAYS 0", "00025.00 ", "001.50 ", " 26.5", "AG "}) +
           maint_record({' ', 7, "01-15-86", "001200 ", "FIRST SEVEN", "00010.00 ", "000.00 ", " 10", "AH "}) +
           maint_record({' ', 7, "02-01-86", "001400 ", "SECOND SEVEN", "00200.00 ", "000.00 ", " 200", "B *"}) +
           maint_record({' ', 30000, "02-03-86", "001450 ", "SAYS 30000", "00001.00 ", "000.00 ", " 1", "   "}) +
           std::string(90, 'p');
}

TEST(HostileFiles, MaintenanceWritesGoToThePlaceOfTheRowWhateverTheNumbersSay) {
    struct Case {
        const char* what;
        Keys keys;
        std::set<long> changed;
        size_t length;
        std::function<void(const std::string& after)> check;
    } cases[] = {
        {"add", Keys{keys::f1} + typed("020586" "001500" "ADDED") + Keys{keys::tab} + typed("0001000" "00000" "AG+") +
                    Keys{keys::enter, keys::esc, keys::f10},
         {5}, 5 * 128,
         [](const std::string& after) {
             EXPECT_EQ(after.substr(4 * 128, 6), std::string("  ") + number_bytes(5));
             EXPECT_EQ(after.substr(4 * 128 + 21, 5), "ADDED");
         }},
        {"change of the first row numbered 7",
         Keys{keys::f2} + typed("0007") + Keys{keys::end, keys::end} + typed("CHANGED") +
             Keys{keys::enter, keys::esc, keys::f10},
         {2}, 4 * 128 + 90,
         [](const std::string& after) {
             EXPECT_EQ(after.substr(128 + 2, 4), number_bytes(2));
             EXPECT_EQ(after.substr(128 + 21, 7), "CHANGED");
         }},
        {"delete of the first row numbered 7", Keys{keys::f3} + typed("0007") + Keys{keys::enter, keys::f10}, {2},
         4 * 128 + 90, [](const std::string& after) { EXPECT_EQ(after[128], 'D'); }},
        {"hide date of the first row numbered 7", Keys{keys::shift_f1} + typed("0007") + Keys{keys::esc, keys::f10},
         {2}, 4 * 128 + 90, [](const std::string& after) { EXPECT_EQ(after[128 + 1], 'Y'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VanHome home;
        const std::string log = misnumbered_maint_log();
        home.set("VAN.MNT", log);
        ProgramOnHome run(run_tmaint, c.keys);
        EXPECT_EQ(run.result.outcome, ProgramRun::handed_over) << run.result.error << "\n" << screen_text(run.con);
        const std::string after = home.bytes("VAN.MNT");
        EXPECT_EQ(after.size(), c.length);
        EXPECT_EQ(records_except(after, c.changed), records_except(log, c.changed));
        c.check(after);
    }
}

TEST(HostileFiles, AFuelLogBeyondTheLargestRecordNumberTakesNoMoreFillUps) {
    // Record numbers are 2-byte integers: a log of more records than they can number is
    // shown but gets no record it could not number.
    VanHome home;
    std::string log = fuel_beginning("000000.0 ");
    const std::string filler = fuel_record({1, "01-01-86", "000001.0", "001.0", 'N', "", "001.00", ' ', "MANY"});
    log.reserve(32770 * 128);
    for (long k = 2; k <= 32769; ++k) log += filler;
    home.set("VAN.GAS", log);
    ProgramOnHome run(run_tfuel, {keys::end, keys::f1});
    EXPECT_EQ(run.result.outcome, ProgramRun::script_ended) << run.result.error;
    EXPECT_TRUE(on_screen(run.con, "FUEL LOG IS FULL")) << screen_text(run.con);
    EXPECT_TRUE(on_screen(run.con, "MANY")) << screen_text(run.con);
    EXPECT_EQ(home.bytes("VAN.GAS"), log);
}

TEST(HostileFiles, DateKeysOfDamagedDatesSortWithTheEmptyOnes) {
    // The key reads year, month and day as one number; a damaged field can make that
    // number far larger than any YYMMDD (an exponent), which must not overflow the key.
    struct Case {
        const char* date;
        std::int64_t key;
    } cases[] = {
        {"E7-02-08", 0},          // 08E702
        {"9D-99-99", 0},          // 999D99
        {"E3-00-10", 0},          // 10E300
        {"-1-00-00", 0},          // 00-100
        {"7F-FF-&H", 20032767},   // &H7FFF: a number, if no date
        {"12-31-99", 19991231},
        {"01-01-00", 20000101},
    };
    for (const Case& c : cases) EXPECT_EQ(date_key(c.date), c.key) << c.date;
}

TEST(HostileFiles, TmlPreparingAnExistingHomeNeverWritesThroughADamagedOrLinkedFile) {
    struct Case {
        const char* what;
        std::function<void(const VanHome&)> apply;
        const char* error;
    } cases[] = {
        {"drive byte slash", [](const VanHome& h) { set_drive_byte(h, '/'); }, "Bad file number"},
        {"drive byte of a letter not mapped", [](const VanHome& h) { set_drive_byte(h, 'Q'); }, "Disk not Ready"},
        {"control file a dangling link out of the drive",
         [](const VanHome& h) {
             std::filesystem::remove(h.data("TML.CTL"));
             std::filesystem::create_symlink(h.home.file("EVIL.CTL"), h.data("TML.CTL"));
         },
         "Bad file number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VanHome home("data");
        release_suite_lock();
        c.apply(home);
        const auto before = snapshot(home.home.path());
        try {
            prepare_home(home.home.path());
            ADD_FAILURE() << "prepared";
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        close_all_files();
        EXPECT_EQ(changed_paths(before, snapshot(home.home.path())), std::vector<std::string>{});
    }
}

// Runs the program in a child process that an alarm ends if it takes longer than a user
// would wait; the outcome, or the signal that ended it.
struct TimedRun {
    int outcome = -1;
    int signal = 0;
};

TimedRun run_with_alarm(ProgramFunction program, const Keys& keys, unsigned seconds) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(seconds);
        char outcome = 'X';
        try {
            ScriptedTerminal terminal(keys);
            Console console(terminal);
            outcome = static_cast<char>('0' + run_scripted(program, console).outcome);
        } catch (...) {
        }
        ssize_t ignored = write(fds[1], &outcome, 1);
        (void)ignored;
        _exit(0);
    }
    close(fds[1]);
    char outcome = 0;
    TimedRun run;
    if (read(fds[0], &outcome, 1) == 1 && outcome >= '0' && outcome <= '9') run.outcome = outcome - '0';
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

TEST(HostileFiles, ALogOfAbsurdLengthIsReadNoFurtherThanTheLargestRecordNumber) {
    // A damaged file system can report a log of a terabyte (here a sparse file: a few
    // records and then holes). No program may walk through all its billions of "records":
    // the totals, a change's MPG walk and the reports would never end.
    struct Case {
        const char* what;
        ProgramFunction program;
        std::string request;
        Keys keys;
        ProgramRun::Outcome outcome;
    } cases[] = {
        {"fuel totals", run_tfuel, "  ", {keys::end, keys::shift_f1, keys::f10}, ProgramRun::handed_over},
        {"fuel change", run_tfuel, "  ",
         Keys{keys::home, keys::f2} + typed("0003") + Keys{keys::end, keys::end} + typed("0050") +
             Keys{keys::enter, keys::esc, keys::f10},
         ProgramRun::handed_over},
        {"fuel add refused", run_tfuel, "  ", {keys::f1, " ", keys::f10}, ProgramRun::handed_over},
        {"maintenance browser", run_tmaint, "  ", {keys::home, keys::end, keys::f1, " ", keys::f10},
         ProgramRun::handed_over},
        {"fuel report", run_tlgtm, "F1", {keys::enter, "S"}, ProgramRun::script_ended},
        {"maintenance report", run_tlgtm, "F3", {keys::enter, "F"}, ProgramRun::script_ended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VanHome home;
        if (c.request != "  ") home.set_request(c.request);
        std::filesystem::resize_file(home.data("VAN.GAS"), std::uintmax_t{1} << 40);
        std::filesystem::resize_file(home.data("VAN.MNT"), std::uintmax_t{1} << 40);
        TimedRun run = run_with_alarm(c.program, c.keys, 20);
        EXPECT_EQ(run.signal, 0) << (run.signal == SIGALRM ? "still running after 20 s" : strsignal(run.signal));
        EXPECT_EQ(run.outcome, c.outcome);
        EXPECT_EQ(std::filesystem::file_size(home.data("VAN.GAS")), std::uintmax_t{1} << 40);
    }
}

}  // namespace
