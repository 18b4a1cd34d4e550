// Homes for the fault and damaged-file tests: a vehicle VAN with a fuel log and a
// maintenance log written byte by byte (so that a test can damage any field), key scripts,
// a scripted terminal that can act between two keys (remove a directory, make the disk
// read-only), and snapshots of every file under a directory.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "screen/console.h"
#include "files/control_files.h"
#include "files/record_file.h"
#include "reports_fixtures.h"
#include "screen/scripted_terminal.h"
#include "test_support.h"

namespace fault_homes {

struct Fill {
    int number;  // what the record-number field says
    std::string date, odometer, gallons;
    char fill;
    std::string mpg, cost;
    char paid;
    std::string comments;
};

inline std::string fuel_beginning(const std::string& odometer, int number = 1) {
    std::string record(128, '\0');
    record.replace(1, 4, number_bytes(number));
    put(record, 13, odometer, 9);
    record[30] = 'Y';
    return record;
}

inline std::string fuel_record(const Fill& f) {
    std::string record(128, '\0');
    record[0] = ' ';
    record.replace(1, 4, number_bytes(f.number));
    put(record, 5, f.date, 8);
    put(record, 13, f.odometer, 9);
    put(record, 22, f.gallons, 8);
    record[30] = f.fill;
    if (f.mpg.empty())
        record.replace(31, 8, std::string(8, '\0'));
    else
        put(record, 31, f.mpg, 8);
    put(record, 39, f.cost, 8);
    record[47] = f.paid;
    put(record, 48, f.comments, 18);
    return record;
}

struct Entry {
    char status;
    int number;
    std::string date, odometer, description, cost, tax, total, codes;
};

// The record laid out as the report fixtures lay it out, the date never hidden and the
// record number whatever the entry says.
inline std::string maint_record(const Entry& e) {
    return report_fixtures::maint_record(
        e.number, {e.status, ' ', e.date, e.odometer, e.description, e.cost, e.tax, e.total, e.codes});
}

// A fuel log of N = 4: the beginning record and three fill-ups, the last a full fill.
inline std::string van_fuel_log() {
    return fuel_beginning("001000.0 ") +
           fuel_record({2, "01-05-86", "001100.0", "010.0", 'Y', " 10", "012.50", 'A', "FIRST"}) +
           fuel_record({3, "01-12-86", "001150.0", "004.0", 'N', "", "005.00", ' ', "TOP UP"}) +
           fuel_record({4, "01-20-86", "001300.0", "011.0", 'Y', " 13.3333", "014.00", 'C', "MOTORWAY"});
}

// A maintenance log of N = 3, the middle record deleted.
inline std::string van_maint_log() {
    return maint_record({' ', 1, "01-06-86", "001120 ", "OIL CHANGE", "00025.00 ", "001.50 ", " 26.5", "AG "}) +
           maint_record({'D', 2, "01-15-86", "001200 ", "WIPERS", "00010.00 ", "000.00 ", " 10", "AH "}) +
           maint_record({' ', 3, "02-01-86", "001400 ", "LOAN PAYMENT", "00200.00 ", "000.00 ", " 200", "B *"});
}

// Logs long enough that their reports take several of the report file's 64 KiB writes: the
// beginning record and n - 1 full fills, one a week, and n maintenance records.
inline std::string two_digits(int n) { return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10); }
inline std::string weekly_date(int k) {
    return two_digits(1 + k / 4 % 12) + "-" + two_digits(1 + k % 4 * 7) + "-" + two_digits(k / 48);
}
inline std::string long_fuel_log(int n) {
    std::string log = fuel_beginning("001000.0 ");
    for (int k = 2; k <= n; ++k) {
        std::string odometer = std::to_string(1000 + 10 * k);
        log += fuel_record({k, weekly_date(k), std::string(6 - odometer.size(), '0') + odometer + ".0", "001.0",
                            'Y', " 10", "001.50", 'A', "WEEKLY"});
    }
    return log;
}
inline std::string long_maint_log(int n) {
    std::string log;
    for (int k = 1; k <= n; ++k)
        log += maint_record({' ', k, weekly_date(k), "001120 ", "OIL CHANGE", "00025.00 ", "001.50 ", " 26.5", "AG "});
    return log;
}

// The files of a home laid out as every program of the suite expects them: the current
// vehicle VAN (record 1 and slot 4), its code texts, a company name and the two logs.
// With a drive directory the data drive C is that subdirectory of the home, so that
// everything a program may touch lies under the home and the home's own files (TDRIVE.CTL,
// TML.CFG) lie beside the drive, not in it.
struct VanHome {
    TempHome home;
    std::string drive_dir;  // where C: lies

    explicit VanHome(const std::string& drive_subdir = "") {
        drive_dir = home.path();
        if (!drive_subdir.empty()) {
            drive_dir = home.file(drive_subdir);
            std::filesystem::create_directory(drive_dir);
            std::filesystem::rename(home.file("TML.CTL"), drive_dir + "/TML.CTL");
            home.write_config("C = " + drive_subdir + "\nprinter = PRINTER.TXT\n");
        }
        RecordFile control;
        open_control_file(control, 'C');
        ControlRecord van = read_control_record(control, 4);
        van.status = ' ';
        van.name = "VAN     ";
        for (int i = 0; i < 6; ++i) van.paid[i] = fixed(i == 0 ? "CASH" : i == 2 ? "VISA CARD" : "", 15);
        for (int i = 0; i < 8; ++i) van.maint[i] = fixed(i == 0 ? "OIL" : i == 1 ? "WIPERS" : "", 13);
        write_control_record(control, 4, van);
        select_vehicle(control, 4);
        CompanyRecord company = read_company_record(control);
        company.name = fixed("TARNWICK HAULAGE", 40);
        write_company_record(control, company);
        close_file(control);
        write_bytes(data("VAN.GAS"), van_fuel_log());
        write_bytes(data("VAN.MNT"), van_maint_log());
    }

    std::string data(const std::string& name) const { return drive_dir + "/" + name; }
    std::string bytes(const std::string& name) const { return read_bytes(data(name)); }
    void set(const std::string& name, const std::string& content) const { write_bytes(data(name), content); }

    // Replaces bytes of record n (256-byte records) of TML.CTL.
    void patch_control(int n, size_t offset, const std::string& content) const {
        std::string control = bytes("TML.CTL");
        size_t at = static_cast<size_t>(n - 1) * 256 + offset;
        if (control.size() < at + content.size()) control.resize(at + content.size(), '\0');
        control.replace(at, content.size(), content);
        set("TML.CTL", control);
    }
    void set_request(const std::string& request) const { patch_control(1, 247, request); }
};

// Every entry under a directory, by path relative to it: a file's bytes, a link's target,
// "<dir>" for a directory.
inline std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string relative = std::filesystem::relative(it->path(), dir, ec).string();
        if (it->is_symlink(ec))
            out[relative] = "-> " + std::filesystem::read_symlink(it->path(), ec).string();
        else if (it->is_directory(ec))
            out[relative] = "<dir>";
        else if (it->is_regular_file(ec))
            out[relative] = read_bytes(it->path().string());
        else
            out[relative] = "<special>";
    }
    return out;
}

// The paths whose entries differ between two snapshots (added, removed or changed).
inline std::vector<std::string> changed_paths(const std::map<std::string, std::string>& before,
                                              const std::map<std::string, std::string>& after) {
    std::vector<std::string> out;
    for (const auto& [path, content] : after) {
        auto old = before.find(path);
        if (old == before.end() || old->second != content) out.push_back(path);
    }
    for (const auto& [path, content] : before)
        if (!after.count(path)) out.push_back(path);
    return out;
}

// A scripted keyboard that runs an action just before handing out key number `at` (from
// 0): the moment a user pulls the disk, or an administrator remounts it read-only, while
// the program waits for that key.
class ActingTerminal : public ScriptedTerminal {
public:
    ActingTerminal(Keys keys, size_t at, std::function<void()> action)
        : ScriptedTerminal(std::move(keys)), at_(at), action_(std::move(action)) {}
    std::string next_key(bool wait) override {
        if (!done_ && handed_ == at_) {
            done_ = true;
            action_();
        }
        std::string key = ScriptedTerminal::next_key(wait);
        if (!key.empty()) ++handed_;
        return key;
    }
    size_t keys_handed() const { return handed_; }

private:
    size_t at_;
    std::function<void()> action_;
    size_t handed_ = 0;
    bool done_ = false;
};

// The whole screen as text, rows joined by line ends.
inline std::string screen_text(const Console& console) {
    std::string text;
    for (int row = 1; row <= screen_rows; ++row) text += row_text(console, row) + "\n";
    return text;
}

inline bool on_screen(const Console& console, const std::string& text) {
    return screen_text(console).find(text) != std::string::npos;
}

}  // namespace fault_homes
