// Report text files: created anew, CR LF lines, ended by byte 26.
#pragma once

#include <string>
#include <string_view>

#include "core/text_output.h"

// A report text file: created anew, lines end CR LF, width 255 (no fit check, no wrap);
// closing writes byte 26, and the file ends right after it. The text is collected in
// memory and goes to the disk in writes of 64 KiB (the last one at closing): a report over
// the longest log is some 3 MB, and a system call per 128-byte block was most of its time.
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
    void put_blanks(int count);
    void flush_buffer();
    int fd_ = -1;
    long written_ = 0;    // bytes already in the file
    std::string buffer_;  // the next write being filled
    size_t used_ = 0;     // bytes of buffer_ in use
    int position_ = 0;    // 0-based position on the current line
};

void open_report_file(ReportFile& file, std::string_view dos_name);
void close_report_file(ReportFile& file);

// Every report file still open (part of close_all_files).
void close_all_report_files();
