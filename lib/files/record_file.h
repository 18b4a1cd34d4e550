// Record files: fixed-length records addressed from 1 under a DOS name, fixed-width fields
// over one record buffer, written at once with pwrite.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_io.h"
#include "files/home.h"

// A slice of the record buffer.
struct FieldSlice {
    int offset;
    int width;
};

// Lays consecutive fields from byte 0 upward; the widths add up to at most the record length.
std::vector<FieldSlice> define_fields(std::initializer_list<int> widths);

struct RecordFile {
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile();

    int fd = -1;
    int record_length = 0;
    std::string buffer;  // record_length bytes: zero after opening, then the last record read
    std::string name;    // the DOS name it was opened under
    std::string path;    // where it lies on this machine
    bool is_open() const { return fd >= 0; }
    // A record was written since the file was opened: closing flushes it to the device. A
    // file only read is closed without a flush, which would wait on the disk for nothing.
    bool written = false;

    // While a ScanReads runs: consecutive records read with one system call.
    struct ScanBlock {
        long first = 0;  // record number of the first record held; 0: none
        long count = 0;
        std::string bytes;
        std::string spare;  // the next block is read here, so a failed read keeps this one
    };
    ScanBlock scan_block;
    int scan_block_records = 0;  // 0: every read_record is a read of its own
    long last_read = 0;          // the record read last
};

// Opens for reading and writing, creating a missing file; the buffer holds zero bytes.
void open_record_file(RecordFile& file, std::string_view dos_name, int record_length);
// Opens an existing file only; returns false (and opens nothing) when it is missing.
bool open_existing_record_file(RecordFile& file, std::string_view dos_name, int record_length);
// Record n (from 1) into the buffer; bytes beyond the end read as zero bytes.
void read_record(RecordFile& file, long n);
// The buffer as record n, written at once.
void write_record(RecordFile& file, long n);
// Consecutive records from record first on (bytes a whole number of records long),
// written with one call: an import of thousands of records writes them in blocks.
void write_records(RecordFile& file, long first, std::string_view bytes);
// A scan through many records of a file in order, upward or downward (the fuel totals,
// the report listings and their averages). While one lives, read_record takes the records
// from blocks of consecutive records, each block read with one system call, so that
// scanning a long log costs a few hundred reads instead of one per record. The bytes read
// are the same; writing a record, or opening or closing the file, drops the block. (A
// write through another opening of the same file is not seen by a running scan: scans
// only read.) Browsing a page reads its records one by one and never over-reads.
class ScanReads {
public:
    explicit ScanReads(RecordFile& file, int block_records = 64);
    ~ScanReads();
    ScanReads(const ScanReads&) = delete;
    ScanReads& operator=(const ScanReads&) = delete;

private:
    RecordFile& file_;
    int saved_;
};

void set_field(RecordFile& file, FieldSlice field, std::string_view text);
std::string field_text(const RecordFile& file, FieldSlice field);
long file_length(const RecordFile& file);
// Flushes the file to the device when a record was written to it, and closes it.
void close_file(RecordFile& file);
// Flushes what was written so far to the device now, so that a later close of the file
// finds nothing to flush; the file stays open.
void flush_file(RecordFile& file);
// Every record file and report file still open (hand-over, end, fatal error).
void close_all_files();
