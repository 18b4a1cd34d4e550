// Report text files: created anew, CR LF lines, the final byte 26 and whole 128-byte
// blocks.
#pragma once

#include <string>
#include <string_view>

#include "core/text_output.h"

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

// Every report file still open (part of close_all_files).
void close_all_report_files();
