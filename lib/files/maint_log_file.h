// A vehicle's maintenance log "<name>.MNT": no header record; record 1 is a placeholder
// (status "1") until the first entry replaces it. Deleted records keep their place.
#pragma once

#include <string>
#include <string_view>

#include "files/log_file.h"
#include "files/record_file.h"

namespace maint_field {
constexpr FieldSlice status{0, 1};
constexpr FieldSlice hidden{1, 1};
constexpr FieldSlice record_number{2, 4};
constexpr FieldSlice date{6, 8};
constexpr FieldSlice odometer{14, 7};
constexpr FieldSlice description{21, 24};
constexpr FieldSlice cost{45, 9};
constexpr FieldSlice tax{54, 7};
constexpr FieldSlice total{61, 9};
constexpr FieldSlice codes{70, 3};
}  // namespace maint_field

// What each position of the codes field takes, in the maintenance form and wherever else a
// record is made: the paid code A-F, the maintenance code G-N (either case, kept as
// typed), the loan code ("+" not a loan, "*" a payment counted in the cost per mile, "#"
// one left out), each or a blank.
namespace maint_code_letters {
constexpr std::string_view paid = "ABCDEFabcdef ";
constexpr std::string_view maint = "GHIJKLMNghijklmn ";
constexpr std::string_view loan = "+*# ";
}  // namespace maint_code_letters

struct MaintRecord {
    char status = ' ';     // " " live, "D" deleted, "1" placeholder
    char hidden = ' ';     // "Y" date hidden
    int number = 0;
    std::string date, odometer, description, cost, tax, total, codes;

    double odometer_value() const;
    double cost_value() const;
    double tax_value() const;
    double total_value() const;
    bool deleted() const { return status == 'D'; }
    bool placeholder() const { return status == '1'; }
};

std::string maint_log_name(char drive_letter, std::string_view vehicle_name);
// Opens an existing log; false when it is missing or holds no whole record (nothing created).
bool open_maint_log(RecordFile& file, std::string_view name);
// N: the number of whole records (file length / 128).
long maint_record_count(const RecordFile& file);
MaintRecord read_maint_record(RecordFile& file, long n);
// 1 when the log holds only its placeholder, else N + 1. Leaves the last record in the buffer.
long new_maint_record_number(RecordFile& file);
// Reads record n, fills all ten fields (status blank, the hidden flag given, number n,
// total from the cost and tax as stored) and writes record n; bytes 73-127 stay record n's
// own (zero bytes for a new record).
void write_maint_record(RecordFile& file, long n, const MaintRecord& record, char hidden = ' ');
// Every field into the buffer as the record gives it (the total as it stands), with the
// stored record number, status and hidden flag given; nothing read or written.
void set_maint_fields(RecordFile& file, std::string_view number, const MaintRecord& record, char status, char hidden);
// Status "D", hidden flag blank, all else as read.
void mark_maint_deleted(RecordFile& file, long n);
// Record 1 as a placeholder: "1", blank, the number 1 and two blanks, zero bytes after.
void write_placeholder_record(RecordFile& file);
// number_to_text(cost + tax) in 9 characters; a longer text drops its sign blank first.
std::string total_text(std::string_view cost_text, std::string_view tax_text);
// Whether a stored total is total_text(cost_text, tax_text), mostly told on its own digits.
bool total_text_is(std::string_view total, std::string_view cost_text, std::string_view tax_text);
