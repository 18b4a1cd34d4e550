// A vehicle's fuel log "<name>.GAS": record 1 the beginning odometer, then one record per
// fill-up. Records are addressed by position; N is the number of whole records.
#pragma once

#include <string>
#include <string_view>

#include "files/log_file.h"
#include "files/record_file.h"

namespace fuel_field {
constexpr FieldSlice status{0, 1};
constexpr FieldSlice record_number{1, 4};
constexpr FieldSlice date{5, 8};
constexpr FieldSlice odometer{13, 9};
constexpr FieldSlice gallons{22, 8};
constexpr FieldSlice fill{30, 1};
constexpr FieldSlice mpg{31, 8};
constexpr FieldSlice cost{39, 8};
constexpr FieldSlice paid{47, 1};
constexpr FieldSlice comments{48, 18};
}  // namespace fuel_field

// Field texts at full width, as stored.
struct FuelRecord {
    char status = ' ';
    int number = 0;
    std::string date, odometer, gallons;
    char fill = 'N';
    std::string mpg, cost;
    char paid = ' ';
    std::string comments;

    double odometer_value() const;
    double gallons_value() const;
    double mpg_value() const;
    double cost_value() const;
    bool full_fill() const { return fill == 'Y' || fill == 'y'; }
};

// What the whole-log scans add up (the totals, the report's average MPG), read straight
// from the record's bytes without building its texts: the same values as the FuelRecord's.
// The date stays valid until the next record is read.
struct FuelFigures {
    std::string_view date;
    double odometer = 0, gallons = 0, cost = 0;
    char fill = 'N';
    bool full_fill() const { return fill == 'Y' || fill == 'y'; }
};

// ---- The fuel log ----

// "d:" + the name up to its first blank + ".GAS".
std::string fuel_log_name(char drive_letter, std::string_view vehicle_name);
// Opens an existing log; false when it is missing or holds no whole record (nothing created).
bool open_fuel_log(RecordFile& file, std::string_view name);
// N: the number of whole records (file length / 128).
long fuel_record_count(const RecordFile& file);
FuelRecord read_fuel_record(RecordFile& file, long k);
FuelFigures read_fuel_figures(RecordFile& file, long k);
// Writes every field of the record into the buffer (bytes 66-127 keep what it held) and
// the buffer as record k, numbered k, status blank.
void write_fuel_record(RecordFile& file, long k, const FuelRecord& record);
void append_fuel_record(RecordFile& file, const FuelRecord& record);  // as record N + 1
// Every field into the buffer as the record gives it, with the stored record number and
// the status given; nothing read or written.
void set_fuel_fields(RecordFile& file, std::string_view number, const FuelRecord& record, char status);
// Record 1: number 1, the odometer text, fill "Y"; only offsets 1-4, 13-21 and 30 assigned.
void write_beginning_record(RecordFile& file, std::string_view odometer_text);
// The stored MPG text: number_to_text cut to 8 characters, in fixed notation where that
// would be "D" notation (values below 0.1); 0 is " 0"; a value that 8 characters cannot
// hold (non-finite, or its sign and integer digits wider than 8: about 10 million or more)
// is eight zero bytes, read as no MPG.
std::string mpg_text(double mpg);
// Whether the 8 stored bytes are mpg_text(mpg) and the blanks after it, decided on the
// stored digits: true only when they are; false when they are not or when the digits
// cannot tell (the caller then writes the text to compare).
bool surely_mpg_text(std::string_view stored, double mpg);
