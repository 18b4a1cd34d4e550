// What the vehicles' logs share: 128-byte records addressed by position, numbered with a
// 2-byte record number, in a file named after the vehicle.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/numbers.h"
#include "files/record_file.h"

constexpr int log_record_length = 128;
// Record numbers are stored as 2-byte integers: a log cannot grow beyond this.
constexpr long max_log_records = 32767;

// "d:" + the vehicle name up to its first blank + the extension. A stem that is not a
// vehicle name (1-8 of "0"-"9", "-", "A"-"Z") is "Bad file number".
std::string log_file_name(char drive_letter, std::string_view vehicle_name, std::string_view extension);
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

// Where a field of a record stands and which member holds it: a one-character field in a
// char, a text field at full width in a string. One table per record serves both its
// reading and its writing.
template <typename Record>
struct RecordField {
    constexpr RecordField(FieldSlice s, std::string Record::*t) : slice(s), text(t) {}
    constexpr RecordField(FieldSlice s, char Record::*b) : slice(s), byte(b) {}
    FieldSlice slice;
    std::string Record::*text = nullptr;
    char Record::*byte = nullptr;
};

// The fields of the table from the buffer into the record.
template <typename Record, std::size_t N>
void read_fields(const RecordFile& file, Record& record, const RecordField<Record> (&fields)[N]) {
    for (const RecordField<Record>& f : fields) {
        if (f.text)
            record.*f.text = field_text(file, f.slice);
        else
            record.*f.byte = field_byte(file, f.slice);
    }
}

// Record k read: its status, its 2-byte record number and the fields of the table.
template <typename Record, std::size_t N>
Record read_log_record(RecordFile& file, long k, FieldSlice status, FieldSlice number,
                       const RecordField<Record> (&fields)[N]) {
    read_record(file, k);
    Record record;
    record.status = field_byte(file, status);
    record.number = bytes_to_int16(field_text(file, number));
    read_fields(file, record, fields);
    return record;
}

// The fields of the table from the record into the buffer.
template <typename Record, std::size_t N>
void set_fields(RecordFile& file, const Record& record, const RecordField<Record> (&fields)[N]) {
    for (const RecordField<Record>& f : fields)
        set_field(file, f.slice, f.text ? std::string_view(record.*f.text) : std::string_view(&(record.*f.byte), 1));
}
