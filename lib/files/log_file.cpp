#include "files/log_file.h"

#include <algorithm>

#include "core/errors.h"
#include "core/numbers.h"
#include "files/control_files.h"

std::string log_file_name(char drive_letter, std::string_view vehicle_name, std::string_view extension) {
    std::string_view stem = vehicle_name.substr(0, vehicle_name.find(' '));
    // Only a vehicle name reaches a file name: anything else read from the control file
    // (a path, a control byte) is refused before it can name a file.
    if (!valid_vehicle_name(stem)) throw TmlError("Bad file number");
    return std::string(1, drive_letter) + ":" + std::string(stem) + std::string(extension);
}

long whole_log_records(const RecordFile& file) {
    // No record of the suite lies beyond the largest number a record can carry: a longer
    // file (a damaged file system, a sparse file) is read no further, so that no walk
    // through the log (the totals, an MPG rewrite, a report) can run for ever.
    return std::min(file_length(file) / log_record_length, max_log_records);
}

std::string log_number_field(long n, int width) {
    if (n < 1) throw TmlError("Bad record number");
    if (n > max_log_records) throw TmlError("Overflow");
    std::string text = int16_to_bytes(static_cast<int>(n));
    text.resize(width, ' ');
    return text;
}

long next_log_record_number(RecordFile& file, FieldSlice status) {
    long n = whole_log_records(file);
    if (n == 0) return 1;
    read_record(file, n);
    if (n == 1 && field_byte(file, status) == '1') return 1;
    return n + 1;
}
