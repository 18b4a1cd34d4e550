// Fixtures of the maintenance-log program tests: a home whose current vehicle is VAN, its
// log VAN.MNT written byte by byte, and a run of the program against a scripted keyboard.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "screen/console.h"
#include "files/control_files.h"
#include "maint.h"
#include "core/numbers.h"
#include "files/record_file.h"
#include "test_support.h"

namespace maint_test {

// One record of a fixture log, texts as they lie in the file (cut or blank-padded to the
// field). total: empty for the typed sum of cost and tax.
struct Entry {
    char status = ' ';
    char hidden = ' ';
    std::string date = "01-02-86";
    std::string odometer = "012000";
    std::string description = "OIL CHANGE";
    std::string cost = "00020.00";
    std::string tax = "001.50";
    std::string codes = "AG ";
    std::string total;
    int number = 0;  // 0: the record's position
};

// A live record with its six typed fields as they lie in the file.
inline Entry entry(std::string date, std::string odometer, std::string description, std::string cost,
                   std::string tax, std::string codes) {
    Entry e;
    e.date = std::move(date);
    e.odometer = std::move(odometer);
    e.description = std::move(description);
    e.cost = std::move(cost);
    e.tax = std::move(tax);
    e.codes = std::move(codes);
    return e;
}

// The 128 bytes of a record as the program writes them.
inline std::string record_bytes(const Entry& e, long position) {
    std::string rec(128, '\0');
    int number = e.number ? e.number : static_cast<int>(position);
    std::string head;
    head += e.status;
    head += e.hidden;
    head += static_cast<char>(number & 0xFF);
    head += static_cast<char>((number >> 8) & 0xFF);
    head += "  ";
    std::string total = e.total;
    if (total.empty()) total = number_to_text(text_to_number(e.cost) + text_to_number(e.tax));
    std::string body = head + fixed(e.date, 8) + fixed(e.odometer, 7) + fixed(e.description, 24) +
                       fixed(e.cost, 9) + fixed(e.tax, 7) + fixed(total, 9) + fixed(e.codes, 3);
    rec.replace(0, body.size(), body);
    return rec;
}

// The placeholder record of a new vehicle.
inline std::string placeholder_bytes() {
    std::string rec(128, '\0');
    rec[0] = '1';
    rec[1] = ' ';
    rec[2] = 1;
    rec[4] = ' ';
    rec[5] = ' ';
    return rec;
}

// Records 1 to count, each its own odometer and description.
inline std::vector<Entry> entries(int count) {
    std::vector<Entry> out;
    for (int i = 1; i <= count; ++i) {
        Entry e;
        char buf[16];
        std::snprintf(buf, sizeof buf, "%06d", 1000 * i);
        e.odometer = buf;
        e.description = "JOB " + std::to_string(i);
        out.push_back(e);
    }
    return out;
}

struct MaintHome {
    TempHome home;
    // An empty list: the log holds only the placeholder.
    explicit MaintHome(const std::vector<Entry>& log = {}) {
        RecordFile control;
        open_control_file(control, 'C');
        ControlRecord current = read_control_record(control, 1);
        current.name = "VAN     ";
        for (auto& t : current.paid) t = std::string(15, ' ');
        for (auto& t : current.maint) t = std::string(13, ' ');
        current.paid[0] = "CASH           ";
        current.paid[2] = "VISA CARD      ";
        current.paid[5] = "ACCOUNT        ";
        current.maint[0] = "ENGINE       ";
        current.maint[1] = "TYRES        ";
        current.maint[7] = "INSURANCE    ";
        write_control_record(control, 1, current);
        CompanyRecord company;
        company.name = "TARNWICK HAULAGE";
        write_company_record(control, company);
        close_file(control);
        write_log(log);
    }
    void write_log(const std::vector<Entry>& log) {
        std::string bytes;
        if (log.empty()) bytes = placeholder_bytes();
        for (size_t i = 0; i < log.size(); ++i) bytes += record_bytes(log[i], static_cast<long>(i + 1));
        write_bytes(home.file("VAN.MNT"), bytes);
    }
    std::string mnt() const { return read_bytes(home.file("VAN.MNT")); }
    std::string record(long n) const { return mnt().substr((n - 1) * 128, 128); }
    std::string printed() const { return read_bytes(home.file("PRINTER.TXT")); }
};

struct MaintRun {
    FlushWatchingTerminal terminal;
    Console con{terminal};
    ProgramRun result;
    explicit MaintRun(const std::vector<std::string>& keys) {
        terminal.add_keys(keys);
        result = run_scripted(run_tmaint, con);
    }
    std::string row(int r) const { return row_text(con, r); }
    std::string cells(int r, int first, int last) const { return cells_text(con, r, first, last); }
    int fg(int r, int c) const { return fg_at(con, r, c); }
    // The record numbers shown on rows 5-14, 0 for a row without one.
    std::vector<int> shown() const {
        std::vector<int> out;
        for (int r = 5; r <= 14; ++r) {
            std::string cells = row(r).substr(0, 4);
            out.push_back(cells.find_first_not_of(" *") == std::string::npos ? 0 : std::stoi(cells));
        }
        return out;
    }
};

inline std::vector<int> range(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    while (out.size() < 10) out.push_back(0);
    return out;
}

// An 80-column screen row made of texts at their columns.
inline std::string row_of(const std::vector<std::pair<int, std::string>>& texts) {
    std::string row(80, ' ');
    for (const auto& [column, text] : texts) row.replace(static_cast<size_t>(column - 1), text.size(), text);
    return row.substr(0, 80);
}

const std::string shade(1, '\xB1');
inline std::string shades(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += shade;
    return s;
}

}  // namespace maint_test
