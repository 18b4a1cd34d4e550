// Report text files: CR LF lines 255 wide, ended by byte 26 with nothing after it, written
// to the disk in 64 KiB writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "files/record_file.h"
#include "files/file_syscalls.h"
#include "files/report_file.h"
#include "test_support.h"

namespace {

// The size of a full write that the tests expect of ReportFile; the expected write lists below are
// computed from it.
constexpr size_t write_size = 64 * 1024;

// Distinguishable bytes, so that a byte out of place or repeated shows.
std::string numbered_text(size_t length) {
    std::string text;
    // The characters run from '!' to 'z', so the text never holds CR, LF or byte 26. Steps of 7
    // give 90 different characters in each row of 90, and i / 90 shifts the next row by one: index
    // 0 gives '!' and index 90 gives '"'.
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('!' + (i * 7 + i / 90) % 90);
    return text;
}

// The size of every write that reaches the disk.
std::vector<size_t> write_sizes;
// Notes the size asked for and then performs the real write, so the file on disk can be checked as
// well. The list is shared by all cases and must be cleared before each.
ssize_t noting_pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    write_sizes.push_back(count);
    return ::pwrite(fd, buffer, count, offset);
}

TEST(ReportFile, OneLineEndedBy26AndNothingAfterIt) {
    TempHome home(false);
    ReportFile report;
    open_report_file(report, "C:REPORT.GAS");
    report.write_line("AB");
    close_report_file(report);
    // write_line supplies the CR LF, and the closing adds the byte 26.
    EXPECT_EQ(read_bytes(home.file("REPORT.GAS")), "AB\r\n\x1a");
    EXPECT_FALSE(report.is_open());
}

TEST(ReportFile, EmptyReportIsTheEndByteAlone) {
    TempHome home(false);
    ReportFile report;
    open_report_file(report, "C:REPORT.MNT");
    close_report_file(report);
    EXPECT_EQ(read_bytes(home.file("REPORT.MNT")), "\x1a");
}

TEST(ReportFile, TextGoesOutIn64KiBWritesAndTheFileEndsRightAfterIts26) {
    // The lengths lie on both sides of 128 and of the write size. With 65535 bytes the end byte
    // completes a single full write; with 65536 it goes out alone as a second write of 1 byte.
    const size_t cases[] = {1, 127, 128, 129, write_size - 1, write_size, write_size + 1,
                            3 * write_size + 300};
    FileSyscalls calls = real_file_syscalls();
    calls.pwrite = noting_pwrite;
    for (size_t length : cases) {
        TempHome home(false);
        const std::string text = numbered_text(length);
        ScopedFileSyscalls disk(calls);
        write_sizes.clear();
        ReportFile report;
        open_report_file(report, "C:REPORT.GAS");
        // In pieces of a line's size, as a report writes it.
        for (size_t at = 0; at < text.size(); at += 81) report.write_text(std::string_view(text).substr(at, 81));
        const size_t whole_writes = length / write_size;
        EXPECT_EQ(read_bytes(home.file("REPORT.GAS")).size(), whole_writes * write_size)
            << length << " bytes: only whole writes are on the disk before the closing";
        close_report_file(report);
        std::string bytes = read_bytes(home.file("REPORT.GAS"));
        ASSERT_EQ(bytes.size(), length + 1) << length << " bytes";
        // Compared inside EXPECT_TRUE so that a failure does not print the whole text, which
        // reaches 196908 bytes.
        EXPECT_TRUE(bytes.compare(0, length, text) == 0) << length << " bytes";
        EXPECT_EQ(bytes.back(), '\x1a') << length << " bytes";
        std::vector<size_t> expected(whole_writes, write_size);
        // The closing writes what is left together with the end byte: for 3 * 65536 + 300 bytes
        // that is 301 after three full writes.
        expected.push_back((length + 1) - whole_writes * write_size);
        if (expected.back() == 0) expected.pop_back();
        EXPECT_EQ(write_sizes, expected) << length << " bytes";
    }
}

TEST(ReportFile, LinesAre255WideWithoutBreaksAndTabCountsRound) {
    TempHome home(false);
    ReportFile report;
    open_report_file(report, "C:REPORT.GAS");
    report.write_text("AB");
    // "AB" leaves the position at column 3, so seven blanks follow and X stands in column 10.
    report.tab_to(10);           // blanks up to column 10
    report.write_text("X");
    // The position is column 11 by now. After the line end, four blanks bring it to column 5.
    report.tab_to(5);            // to the left: a line end first
    report.write_number("1.50");
    report.new_line();
    report.write_text(std::string(300, 'w'));  // no automatic break at 255
    report.new_line();
    // 258 - 255 = 3, so two blanks precede the Y.
    report.tab_to(258);          // 258 counts as column 3
    report.write_text("Y");
    report.tab_to(256);          // column 1 again: left of the position, so a line end
    report.write_text("Z");
    report.new_line();
    close_report_file(report);
    std::string expected = "AB       X\r\n    1.50\r\n" + std::string(300, 'w') + "\r\n  Y\r\nZ\r\n\x1a";
    EXPECT_EQ(read_bytes(home.file("REPORT.GAS")), expected);
}

TEST(ReportFile, ReplacesAnExistingFile) {
    TempHome home(false);
    // The old file is far longer than the new report's 5 bytes, so any old bytes not cut off would
    // show behind the end byte.
    write_bytes(home.file("REPORT.GAS"), std::string(1000, 'o'));
    ReportFile report;
    open_report_file(report, "C:report.gas");
    report.write_line("AB");
    close_report_file(report);
    EXPECT_EQ(read_bytes(home.file("REPORT.GAS")), "AB\r\n\x1a") << "nothing of the old file is left";
}

TEST(ReportFile, LeftOpenItIsEndedByCloseAllFilesOrByItsDestructor) {
    TempHome home(false);
    const std::string expected = "AB\r\n\x1a";
    {
        ReportFile report;
        open_report_file(report, "C:REPORT.GAS");
        report.write_line("AB");
        // Must finish the report as a normal closing does. The destructor then runs on a closed
        // report and must not add a second end byte.
        close_all_files();
        EXPECT_FALSE(report.is_open());
    }
    EXPECT_EQ(read_bytes(home.file("REPORT.GAS")), expected);
    {
        ReportFile report;
        open_report_file(report, "C:REPORT.MNT");
        report.write_line("AB");
    }
    EXPECT_EQ(read_bytes(home.file("REPORT.MNT")), expected);
    // Both reports are destroyed by now, so this must not reach either of them.
    close_all_files();
}

TEST(ReportFile, BadNamesAndLinksAreRefused) {
    TempHome home(false);
    ReportFile report;
    try {
        open_report_file(report, "C:../REPORT.GAS");
        ADD_FAILURE() << "opened";
    } catch (const TmlError& e) {
        EXPECT_STREQ(e.what(), "Bad file number");
    }
    write_bytes(home.file("PRECIOUS.TXT"), "keep");
    // Opening a report replaces what the file held, so following this link would wipe
    // PRECIOUS.TXT.
    ASSERT_EQ(symlink("PRECIOUS.TXT", home.file("REPORT.GAS").c_str()), 0);
    EXPECT_THROW(open_report_file(report, "C:REPORT.GAS"), TmlError);
    EXPECT_FALSE(report.is_open());
    EXPECT_EQ(read_bytes(home.file("PRECIOUS.TXT")), "keep");
}

TEST(ReportFile, WritingToAClosedReportIsRefused) {
    TempHome home(false);
    ReportFile report;
    try {
        // The report was never opened, and the refusal must come at the write itself, not later at
        // a closing.
        report.write_line("AB");
        ADD_FAILURE() << "written";
    } catch (const TmlError& e) {
        EXPECT_STREQ(e.what(), "Bad file number");
    }
}

}  // namespace
