// Record files: fixed-length records addressed from 1, fixed-width fields over one record
// buffer, written at once with pwrite. Also the report text files (CR LF lines, final byte
// 26, 128-byte blocks), the file listing of the drive setup, and the DOS names and drive
// letters that TML.CFG maps onto directories.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"

// A slice of the record buffer.
struct FieldSpec {
    int offset;
    int width;
};

// Lays consecutive fields from byte 0 upward; the widths add up to at most the record length.
std::vector<FieldSpec> define_fields(std::initializer_list<int> widths);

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

    // While a ScanReads runs: consecutive records read with one system call.
    struct ScanBlock {
        long first = 0;  // record number of the first record held; 0: none
        long count = 0;
        std::string bytes;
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

void set_field(RecordFile& file, FieldSpec field, std::string_view text);
std::string field_text(const RecordFile& file, FieldSpec field);
long file_length(const RecordFile& file);
// Flushes the file to the device and closes it.
void close_file(RecordFile& file);
// Every record file still open (hand-over, end, fatal error).
void close_all_files();

// A report text file: created anew, lines end CR LF, width 255 (no fit check, no wrap);
// closing writes byte 26 and the last 128-byte block whole.
class ReportFile : public TextOutput {
public:
    ReportFile() = default;
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;
    ~ReportFile() override;
    void write_text(std::string_view text) override;
    void write_number(std::string_view pictured) override;
    void new_line() override;
    void tab_to(int column) override;
    bool is_open() const { return fd_ >= 0; }

private:
    friend void open_report_file(ReportFile& file, std::string_view dos_name);
    friend void close_report_file(ReportFile& file);
    void put(char c);
    void flush_block();
    int fd_ = -1;
    long written_ = 0;    // bytes of whole blocks already in the file
    std::string block_;   // the 128-byte block being filled
    int used_ = 0;        // bytes of block_ in use
    int position_ = 0;    // 0-based position on the current line
};

void open_report_file(ReportFile& file, std::string_view dos_name);
void close_report_file(ReportFile& file);

// Writes the matching files of the current directory to the screen as "NAME    .EXT"
// entries; no match is "File not found".
void list_files(Console& console, std::string_view name);

// ---- DOS names and drives ----

// The place on this machine of a DOS name ("C:TML.CTL" or "TDRIVE.CTL" for the current
// directory). An invalid name is "Bad file number"; an unmapped drive letter or a missing
// directory is "Disk not Ready".
std::string resolve_dos_name(std::string_view dos_name);
// Whether the name is a valid DOS file name (drive part optional).
bool valid_dos_name(std::string_view dos_name);

// TML.CFG of the current directory: drive letters and the printer. Read once per program.
struct SuiteConfig {
    std::string home;             // the current directory when TML.CFG was read
    std::string drive_dirs[26];   // absolute directories; empty: not mapped
    std::string printer = "PRINTER.TXT";  // a file appended to, or "| command"
};
const SuiteConfig& suite_config();
// The settings of a TML.CFG text; relative directories lie under home. Lines that are not
// "letter = directory" or "printer = ..." are left out.
SuiteConfig parse_suite_config(std::string_view text, const std::string& home);
// Forgets what was read, so that a test can change the home between runs.
void reload_suite_config();

// Maps errno of a failed system call to the suite's message.
[[noreturn]] void raise_io_error(int error_number, bool writing);
