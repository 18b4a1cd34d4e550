// What the vehicles' logs share: 128-byte records addressed by position, numbered with a
// 2-byte record number, in a file named after the vehicle.
#pragma once

#include <string>
#include <string_view>

#include "files/record_file.h"

constexpr int log_record_length = 128;
// Record numbers are stored as 2-byte integers: a log cannot grow beyond this.
constexpr long max_log_records = 32767;

// "d:" + the vehicle name up to its first blank + the extension. A stem that is not a
// vehicle name (1-8 of "0"-"9", "-", "A"-"Z") is "Bad file number".
std::string log_file_name(char drive_letter, std::string_view vehicle_name, std::string_view extension);
// Opens an existing 128-byte log; false (nothing open, nothing created) when it is missing
// or holds no whole record.
bool open_log_file(RecordFile& file, std::string_view name);
// Records are addressed by position: the number of whole records (a trailing part ignored),
// at most max_log_records.
long whole_log_records(const RecordFile& file);
// The 2-byte record number and blanks to the width; "Overflow" beyond max_log_records.
std::string log_number_field(long n, int width);
// A one-character field (a status, a flag, a code) as it stands in the buffer.
inline char field_byte(const RecordFile& file, FieldSlice field) { return file.buffer[field.offset]; }
// Where the next record goes in a log whose record 1 is a placeholder (status "1") until the
// first entry replaces it: 1 when the log holds nothing or only its placeholder, else N + 1.
// The last record is read in any case: it leaves the buffer as the log programs expect
// after a count (the last record's date is the default of a new entry).
long next_log_record_number(RecordFile& file, FieldSlice status);
