// Fixture logs and expected report files for the report generator's tests: the vehicle
// VAN-2 with its code texts, other vehicles in their slots, small fuel and maintenance logs
// written field by field at the offsets of the log layouts, VAN-2's books of early 2026
// with its insurance policy cards (the cost-per-mile figures), a run of the report
// generator against a scripted keyboard, and the expected report files under
// fixtures/reports (LF lines there; a report file's bytes are CR LF lines and byte 26 last).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/card_file.h"
#include "files/control_files.h"
#include "files/record_file.h"
#include "reports.h"
#include "test_support.h"

namespace report_fixtures {

// Record 1 of TML.CTL names the vehicle and its code texts; record 2 the company.
inline void write_vehicle(const std::string& name = "VAN-2", const std::string& request = "  ") {
    RecordFile control;
    open_control_file(control, 'C');
    ControlRecord record = read_control_record(control, 1);
    record.name = fixed(name, 8);
    const char* paid[6] = {"CASH", "VISA", "CHECK", "", "FLEET CARD", "COMPANY ACCOUNT"};
    const char* maint[8] = {"OIL", "TIRES", "WIPERS", "INSURANCE", "ENGINE", "BATTERY", "", "BODY WORK"};
    for (int i = 0; i < 6; ++i) record.paid[i] = fixed(paid[i], 15);
    for (int i = 0; i < 8; ++i) record.maint[i] = fixed(maint[i], 13);
    write_control_record(control, 1, record);
    write_report_request(control, request);
    CompanyRecord company = read_company_record(control);
    company.name = fixed("TARNWICK HAULAGE LTD", 40);
    write_company_record(control, company);
    close_file(control);
}

// Another vehicle in a slot of TML.CTL, active, with VAN-2's code texts.
inline void add_slot(int slot, const std::string& name) {
    RecordFile control;
    open_control_file(control, 'C');
    ControlRecord record = read_control_record(control, 1);
    record.status = ' ';
    record.name = fixed(name, 8);
    write_control_record(control, slot, record);
    close_file(control);
}

inline void set_request(const std::string& request) {
    RecordFile control;
    open_control_file(control, 'C');
    write_report_request(control, request);
    close_file(control);
}

// ---- fuel log ----

struct Fill {
    std::string date, odometer, gallons;
    char fill;
    std::string mpg, cost;
    char paid;
    std::string comments;
};

// The beginning record as the vehicle manager writes it: number, odometer, "Y", and zero
// bytes everywhere else (so its paid code and comments are zero bytes).
inline std::string beginning_record(const std::string& odometer) {
    std::string record(128, '\0');
    record.replace(1, 4, number_bytes(1));
    put(record, 13, odometer, 9);
    record[30] = 'Y';
    return record;
}

inline std::string fuel_record(int number, const Fill& f) {
    std::string record(128, '\0');
    record[0] = ' ';
    record.replace(1, 4, number_bytes(number));
    put(record, 5, f.date, 8);
    put(record, 13, f.odometer, 9);
    put(record, 22, f.gallons, 8);
    record[30] = f.fill;
    // A partial fill keeps the eight zero bytes of no MPG.
    if (f.fill == 'Y' || f.fill == 'y') put(record, 31, f.mpg, 8);
    put(record, 39, f.cost, 8);
    record[47] = f.paid;
    put(record, 48, f.comments, 18);
    return record;
}

inline void write_fuel_log(const std::string& path, const std::vector<Fill>& fills,
                           const std::string& beginning_odometer = "001000.0") {
    std::string bytes = beginning_record(beginning_odometer);
    int number = 2;
    for (const Fill& f : fills) bytes += fuel_record(number++, f);
    write_bytes(path, bytes);
}

// Six records across the turn of the year 1999-2000: a partial fill, a lower-case paid
// code, a blank paid code and paid code C twice.
inline std::vector<Fill> small_fuel_log() {
    return {
        {"01-05-99", "001250.0", "010.0", 'Y', " 25", "012.50", 'A', "FIRST FILL"},
        {"01-20-99", "001400.0", "005.0", 'N', "", "006.25", 'b', "PARTIAL"},
        {"02-10-99", "001600.0", "010.0", 'Y', " 23.3333", "013.00", 'C', ""},
        {"12-28-99", "001900.0", "012.0", 'Y', " 25", "015.00", ' ', "NO CODE"},
        {"01-04-00", "002150.0", "010.0", 'Y', " 25", "014.50", 'C', "NEW YEAR"},
    };
}

inline std::string two(int n) {
    std::string s = std::to_string(n);
    return n < 10 ? "0" + s : s;
}

// The beginning record and records - 1 fill-ups of 10 gallons every 100 miles in 1998,
// paid A to F in turn.
inline std::vector<Fill> regular_fuel_log(int records) {
    std::vector<Fill> fills;
    for (int k = 2; k <= records; ++k) {
        std::string date = two(1 + (k - 2) / 28) + "-" + two(1 + (k - 2) % 28) + "-98";
        std::string odometer = std::to_string(1000 + 100 * (k - 1));
        odometer = std::string(6 - odometer.size(), '0') + odometer + ".0";
        fills.push_back({date, odometer, "010.0", 'Y', " 10", "012.00", "ABCDEF"[(k - 2) % 6],
                         "FILL " + std::to_string(k)});
    }
    return fills;
}

// ---- maintenance log ----

struct Entry {
    char status, hidden;
    std::string date, odometer, description, cost, tax, total, codes;
};

inline std::string maint_record(int number, const Entry& e) {
    std::string record(128, '\0');
    record[0] = e.status;
    record[1] = e.hidden;
    record.replace(2, 4, number_bytes(number));
    put(record, 6, e.date, 8);
    put(record, 14, e.odometer, 7);
    put(record, 21, e.description, 24);
    put(record, 45, e.cost, 9);
    put(record, 54, e.tax, 7);
    put(record, 61, e.total, 9);
    put(record, 70, e.codes, 3);
    return record;
}

inline void write_maint_log(const std::string& path, const std::vector<Entry>& entries) {
    std::string bytes;
    int number = 1;
    for (const Entry& e : entries) bytes += maint_record(number++, e);
    write_bytes(path, bytes);
}

// The placeholder of a new vehicle's log: "1", a blank, the number 1, zero bytes.
inline std::string placeholder_record() {
    std::string record(128, '\0');
    record[0] = '1';
    record[1] = ' ';
    record.replace(2, 4, number_bytes(1));
    return record;
}

// Seven records across the turn of the year: a deleted one, a hidden date, lower-case
// codes, a blank paid code, both loan marks and a total of 100000 and more.
inline std::vector<Entry> small_maint_log() {
    return {
        {' ', ' ', "01-10-99", "012000", "OIL CHANGE", "00025.00", "001.50", " 26.5", "AG "},
        {'D', ' ', "02-15-99", "012500", "TIRES", "00400.00", "024.00", " 424", "BH*"},
        {' ', 'Y', "03-01-99", "000000", "LOAN PAYMENT", "00300.00", "000.00", " 300", "C *"},
        {' ', ' ', "04-12-99", "013100", "WIPER BLADES", "00012.00", "000.72", " 12.72", "ai "},
        {' ', ' ', "05-20-99", "013500", "INSURANCE", "00450.00", "000.00", " 450", " J#"},
        {' ', ' ', "12-30-99", "014000", "ENGINE REBUILD", "99999.99", "999.99", "100999.98", "DK "},
        {' ', ' ', "01-03-00", "014200", "BATTERY", "00089.00", "005.34", " 94.34", "EL "},
    };
}

// Records 1 to n in 1997, 10.00 and 0.50 tax each, paid and maintenance codes in turn.
inline std::vector<Entry> regular_maint_log(int records) {
    std::vector<Entry> entries;
    for (int k = 1; k <= records; ++k) {
        std::string date = two(1 + (k - 1) / 28) + "-" + two(1 + (k - 1) % 28) + "-97";
        std::string odometer = std::to_string(10000 + 100 * k);
        odometer = std::string(6 - odometer.size(), '0') + odometer;
        std::string codes = {"ABCDEF"[k % 6], "GHIJKLMN"[k % 8], ' '};
        entries.push_back({' ', ' ', date, odometer, "SERVICE " + std::to_string(k), "00010.00", "000.50",
                           " 10.5", codes});
    }
    return entries;
}

// VAN-2 in slots 1 and 4 with the small fuel and maintenance logs, and TRUCK in slot 5 as
// the vehicle manager makes a new vehicle: the beginning record and the placeholder.
inline void write_van_and_new_truck(const TempHome& home) {
    write_vehicle("VAN-2");
    add_slot(4, "VAN-2");
    write_fuel_log(home.file("VAN-2.GAS"), small_fuel_log());
    write_maint_log(home.file("VAN-2.MNT"), small_maint_log());
    add_slot(5, "TRUCK");
    write_bytes(home.file("TRUCK.GAS"), beginning_record("000500.0"));
    write_bytes(home.file("TRUCK.MNT"), placeholder_record());
}

// ---- VAN-2's books of early 2026, for the cost per mile ----

// Five fill-ups in 2026 from a beginning odometer of 1000: a partial fill on 01-19 and a
// lower-case fill flag on the last.
inline std::vector<Fill> fuel_2026() {
    return {
        {"01-05-26", "001250.0", "010.0", 'Y', " 25", "030.00", 'A', ""},
        {"01-19-26", "001400.0", "005.0", 'N', "", "015.00", 'B', "PARTIAL"},
        {"02-02-26", "001600.0", "010.0", 'Y', " 23.3333", "031.00", 'A', ""},
        {"03-20-26", " 1900", "012.0", 'Y', " 25", " 36", 'a', "CONVERTED SHAPE"},
        {"04-10-26", "002100.0", "008.0", 'y', " 25", "024.00", ' ', ""},
    };
}

// Maintenance: codes G and I, in either case; a deleted record; a "*" loan; a "#" loan
// that also carries a maintenance code; a record with no code at all.
inline std::vector<Entry> maint_2026() {
    return {
        {' ', ' ', "01-10-26", "001300", "OIL CHANGE", "00025.00", "001.50", " 26.5", "AG "},
        {'D', ' ', "01-20-26", "001420", "TIRES", "00400.00", "024.00", " 424", "BH "},
        {' ', ' ', "02-01-26", "000000", "LOAN PAYMENT", "00300.00", "000.00", " 300", "C *"},
        {' ', 'Y', "02-15-26", "001650", "WIPER BLADES", "00012.00", "000.72", " 12.72", "ai "},
        {' ', ' ', "03-01-26", "000000", "LEASE PAYMENT", "00200.00", "000.00", " 200", " h#"},
        {' ', ' ', "03-25-26", "001950", "OIL AND FILTER", " 50", " 3", " 53", "bg "},
        {' ', ' ', "04-05-26", "002050", "CAR WASH", "00010.00", "000.00", " 10", "   "},
    };
}

// The placeholder of a new card book: "1", the number 1, a blank, zero bytes.
inline std::string card_book_placeholder(int record_length) {
    std::string r(static_cast<size_t>(record_length), '\0');
    r[0] = '1';
    r[1] = 1;
    r[3] = ' ';
    return r;
}

// A policy card of ACME MUTUAL: its period and its premium a year as typed.
inline Card policy(const std::string& from, const std::string& to, const std::string& premium) {
    Card card = blank_card(insurance_layout());
    card.values[insure::company] = "ACME MUTUAL";
    card.values[insure::period_from] = from;
    card.values[insure::period_to] = to;
    card.values[insure::premium] = premium;
    return card;
}

inline void write_policies(const std::string& dos_name, const std::vector<Card>& cards, long deleted = 0) {
    RecordFile book;
    open_record_file(book, dos_name, insurance_layout().record_length);
    long n = 1;
    for (const Card& card : cards) write_card(book, insurance_layout(), n++, card);
    if (deleted != 0) mark_card_deleted(book, deleted);
    close_file(book);
}

// ---- the report generator ----

// tlgtm run against a scripted keyboard until the script ends or it hands over.
inline ProgramRun run_with_keys(const std::vector<std::string>& keys) {
    ScriptedTerminal terminal(keys);
    Console console(terminal);
    return run_scripted(run_tlgtm, console);
}

// tlgtm run against a scripted keyboard, keeping the screen of every timed pause (the
// screen report's pages are seen only while they pause).
struct GeneratorRun {
    PausingTerminal terminal;
    Console console{terminal};
    ProgramRun run;
    explicit GeneratorRun(const std::vector<std::string>& keys) : terminal(keys) {
        run = run_scripted(run_tlgtm, console);
    }
    std::string row(int r) const { return row_text(console, r); }
    std::string pause_row(size_t pause, int r) const { return screen_row_text(terminal.pauses.at(pause), r); }
    int pause_fg(size_t pause, int r, int c) const {
        return attr_foreground(terminal.pauses.at(pause).cells[r - 1][c - 1].attr);
    }
};

// ---- expected output ----

inline std::vector<std::string> expected_lines(const std::string& name) {
    std::ifstream in(std::string(TML_FIXTURES) + "/reports/" + name);
    EXPECT_TRUE(in.good()) << "missing fixture " << name;
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

inline std::string crlf_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A report file: the lines and byte 26, the file's last byte.
inline std::string report_file_bytes(const std::vector<std::string>& lines) { return crlf_text(lines) + '\x1a'; }

// The text of a report file up to its byte 26, as lines without their CR LF.
inline std::vector<std::string> lines_of_report_file(const std::string& bytes) {
    std::string text = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Compares line by line, so that a failure names the first line that differs.
inline void expect_same_lines(const std::string& actual, const std::string& expected, const std::string& what) {
    if (actual == expected) return;
    std::istringstream a(actual), e(expected);
    std::string la, le;
    for (int line = 1;; ++line) {
        bool more_a = static_cast<bool>(std::getline(a, la));
        bool more_e = static_cast<bool>(std::getline(e, le));
        if (!more_a && !more_e) break;
        if (!more_a || !more_e || la != le) {
            ADD_FAILURE() << what << ": line " << line << "\n  actual:   [" << (more_a ? la : "(end)")
                          << "]\n  expected: [" << (more_e ? le : "(end)") << "]";
            return;
        }
    }
    ADD_FAILURE() << what << ": differs";
}

}  // namespace report_fixtures
