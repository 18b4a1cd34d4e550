// The drive file TDRIVE.CTL and the system control file TML.CTL: the current vehicle, the
// company name, the global default code texts, the 20 vehicle slots and the report request.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/record_file.h"

constexpr int control_record_length = 256;
constexpr int first_slot = 4;
constexpr int last_slot = 23;

// Field offsets of the control-record layout (records 1, 3 and 4-23).
namespace control_field {
constexpr FieldSlice record_number{0, 3};
constexpr FieldSlice status{3, 1};
constexpr FieldSlice name{5, 8};
constexpr FieldSlice paid(int i) { return {13 + 15 * i, 15}; }      // A-F, i = 0..5
constexpr FieldSlice maint(int i) { return {103 + 13 * i, 13}; }    // G-N, i = 0..7
constexpr FieldSlice travel(int i) { return {207 + 10 * i, 10}; }   // A-D, i = 0..3
constexpr FieldSlice request{247, 2};
}  // namespace control_field

namespace company_field {
constexpr FieldSlice record_number{0, 3};
constexpr FieldSlice status{3, 1};
constexpr FieldSlice name{5, 40};
}  // namespace company_field

struct ControlRecord {
    int record_number = 0;
    char status = 'D';
    std::string name;           // 8 bytes, blank-padded
    std::string paid[6];        // 15 bytes each
    std::string maint[8];       // 13 bytes each
    std::string travel[4];      // 10 bytes each
    std::string request;        // 2 bytes (record 1 only)
};

struct CompanyRecord {
    int record_number = 2;
    char status = 'D';
    std::string name;           // 40 bytes, blank-padded
};

// TDRIVE.CTL
// Byte 4 of record 1. A missing drive file is not created: "File not found" (program.h
// checks for it first and names it).
char read_drive_file();
// Offsets 0-3 := 01 00 20 20 and offset 4 := the letter "A"-"Z" on record 1 as read, so
// bytes 5-127 keep what they held; an empty file becomes one 128-byte record.
void write_drive_file(char drive_letter);

// "d:TML.CTL".
std::string control_file_name(char drive_letter);
// Opens "d:TML.CTL" and takes the single-instance lock on it, then rolls back a change a
// killed program left in the drive's journal. A missing or empty file is created in its
// first state (records 1-23, every slot free) so that a vehicle can be added at once; a
// file cut short is completed from the cut in the same way, every byte before it kept.
void open_control_file(RecordFile& file, char drive_letter);
// Writes records 1-23 in the first state: each record number, status "D", blank names,
// code texts, request and company name; the reserved byte and the unused bytes are zero.
void initialise_control_file(RecordFile& file);

// The record in the buffer, texts at full width.
ControlRecord control_record_from_buffer(const RecordFile& file);
ControlRecord read_control_record(RecordFile& file, int n);
// Assigns record number n (not record.record_number), status, name and the 18 texts, then
// writes record n; the reserved byte, the request and the unused bytes keep what the
// buffer held.
void write_control_record(RecordFile& file, int n, const ControlRecord& record);
CompanyRecord read_company_record(RecordFile& file);
void write_company_record(RecordFile& file, const CompanyRecord& record);

// Record 1's request bytes: reads record 1, keeps the rest as read.
std::string read_report_request(RecordFile& file);
void write_report_request(RecordFile& file, std::string_view request);

// Slot scans, always 4 to 23 in ascending order.
std::vector<int> listed_slots(RecordFile& file);      // status not "D"
bool any_active_vehicle(RecordFile& file);             // some status " "
int lowest_free_slot(RecordFile& file);                // 0 when all 20 are used
// The first slot not "D" whose 8-byte name equals the name blank-padded to 8; 0 when none.
int find_vehicle(RecordFile& file, std::string_view name);
// Whether an active slot (status " ") holds the name: the duplicate check of adding.
bool active_vehicle_named(RecordFile& file, std::string_view name);

// Copies the slot's name and 18 texts into record 1 as read (number 1, status "D"); its
// reserved byte and bytes 247-255 (a pending report request) keep their content.
void select_vehicle(RecordFile& file, int slot);
// Number, status "D", blank name and texts into the buffer as it stands, written as the slot.
void delete_vehicle(RecordFile& file, int slot);

// 1-8 characters of "0"-"9", "-", "A"-"Z".
bool valid_vehicle_name(std::string_view name);
// The current vehicle's name without trailing blanks, or empty when record 1 names no
// valid vehicle (such a name never reaches a file name).
std::string current_vehicle_name(const ControlRecord& record1);
