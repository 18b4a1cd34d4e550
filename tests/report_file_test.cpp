// Report text files: CR LF lines 255 wide, written in 128-byte blocks, ended by byte 26
// and the last block whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/errors.h"
#include "files/record_file.h"
#include "files/report_file.h"
#include "test_support.h"

namespace {

// 128 distinguishable bytes, so that leftovers of a block are recognisable as filler.
std::string numbered_block() {
    std::string block;
    // The remainder keeps the codes between 33 ('!') and 122 ('z'), so no text byte can be taken
    // for the 26, a zero byte or a line end. From i = 90 the series starts again at '!'.
    for (int i = 0; i < 128; ++i) block += static_cast<char>('!' + i % 90);
    return block;
}

TEST(ReportFile, OneLineIsOneBlockEndedBy26AndZeroBytes) {
    TempHome home(false);
    ReportFile report;
    open_report_file(report, "C:REPORT.GAS");
    report.write_line("AB");
    close_report_file(report);
    // Four bytes of line and the 26 make 5, and 123 zero bytes fill the block to 128.
    std::string expected = "AB\r\n\x1a" + std::string(123, '\0');
    EXPECT_EQ(read_bytes(home.file("REPORT.GAS")), expected);
    EXPECT_FALSE(report.is_open());
}

TEST(ReportFile, EmptyReportIsTheEndByteAndFiller) {
    TempHome home(false);
    ReportFile report;
    open_report_file(report, "C:REPORT.MNT");
    close_report_file(report);
    EXPECT_EQ(read_bytes(home.file("REPORT.MNT")), "\x1a" + std::string(127, '\0'));
}

TEST(ReportFile, BlocksGoOutAsTheyFillAndTheLastBlockKeepsTheLeftovers) {
    struct Case {
        int text_bytes;        // bytes written before closing (no line end)
        long length_before;    // length on disk before closing
        long length_after;
    } cases[] = {
        {127, 0, 128},   // the 26 fills the first block exactly
        {128, 128, 256}, // the 26 starts a block of its own
        {130, 128, 256},
        {300, 256, 384},
    };
    for (const Case& c : cases) {
        TempHome home(false);
        std::string text;
        while (static_cast<int>(text.size()) < c.text_bytes) text += numbered_block();
        text.resize(static_cast<size_t>(c.text_bytes));
        ReportFile report;
        open_report_file(report, "C:REPORT.GAS");
        report.write_text(text);
        // Only whole blocks have reached the disk here: of 300 bytes, 256 are in the file and 44
        // still wait in the report's buffer.
        EXPECT_EQ(static_cast<long>(read_bytes(home.file("REPORT.GAS")).size()), c.length_before)
            << c.text_bytes << " bytes";
        close_report_file(report);
        std::string bytes = read_bytes(home.file("REPORT.GAS"));
        // This has to be an ASSERT, because the checks below index into the bytes by the expected
        // length.
        ASSERT_EQ(static_cast<long>(bytes.size()), c.length_after) << c.text_bytes << " bytes";
        EXPECT_EQ(bytes.substr(0, text.size()), text) << c.text_bytes << " bytes";
        EXPECT_EQ(bytes[text.size()], '\x1a') << c.text_bytes << " bytes";
        // After the 26: what the previous block left in those places, or zero bytes in the
        // first block.
        size_t end = text.size() + 1;
        // For 300 bytes the 26 stands at offset 300, and offsets 301 to 383 must repeat text[173]
        // to text[255]. For 127 bytes the 26 is the last byte and the loop has nothing to check.
        for (size_t i = end; i < bytes.size(); ++i) {
            char filler = i < 128 ? '\0' : text[i - 128];
            ASSERT_EQ(bytes[i], filler) << c.text_bytes << " bytes, offset " << i;
        }
    }
}

TEST(ReportFile, LinesAre255WideWithoutBreaksAndTabCountsRound) {
    TempHome home(false);
    ReportFile report;
    open_report_file(report, "C:REPORT.GAS");
    report.write_text("AB");
    // "AB" leaves the position at column 3, so seven blanks follow and the X lands in column 10
    // itself.
    report.tab_to(10);           // blanks up to column 10
    report.write_text("X");
    report.tab_to(5);            // to the left: a line end first
    report.write_number("1.50");
    report.new_line();
    report.write_text(std::string(300, 'w'));  // no automatic break at 255
    report.new_line();
    report.tab_to(258);          // 258 counts as column 3
    report.write_text("Y");
    // 256 - 255 = 1, while the position after the Y is column 4.
    report.tab_to(256);          // column 1 again: left of the position, so a line end
    report.write_text("Z");
    report.new_line();
    close_report_file(report);
    std::string expected = "AB       X\r\n    1.50\r\n" + std::string(300, 'w') + "\r\n  Y\r\nZ\r\n";
    std::string bytes = read_bytes(home.file("REPORT.GAS"));
    // The expected text is 332 bytes long, so the 26 is at offset 332 and the file ends at 384.
    // The strict comparison makes sure that the byte at that offset exists before it is read.
    ASSERT_GT(bytes.size(), expected.size());
    EXPECT_EQ(bytes.substr(0, expected.size()), expected);
    EXPECT_EQ(bytes[expected.size()], '\x1a');
    EXPECT_EQ(bytes.size() % 128, 0u);
}

TEST(ReportFile, ReplacesAnExistingFile) {
    TempHome home(false);
    // The old file is longer than the new one, so any part of it that survived the opening would
    // show after the first 128 bytes.
    write_bytes(home.file("REPORT.GAS"), std::string(1000, 'o'));
    ReportFile report;
    open_report_file(report, "C:report.gas");
    report.write_line("AB");
    close_report_file(report);
    EXPECT_EQ(read_bytes(home.file("REPORT.GAS")), "AB\r\n\x1a" + std::string(123, '\0'));
}

TEST(ReportFile, LeftOpenItIsEndedByCloseAllFilesOrByItsDestructor) {
    TempHome home(false);
    const std::string expected = "AB\r\n\x1a" + std::string(123, '\0');
    {
        ReportFile report;
        open_report_file(report, "C:REPORT.GAS");
        report.write_line("AB");
        // The report is not passed in, yet it must end up closed. The file is read only after the
        // destructor has run as well, so a second ending written by it would be noticed.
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
    // The second report no longer exists at this point, so this call must not reach for it.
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
    // The link's target is relative and so resolves beside the link, to PRECIOUS.TXT. Opening
    // through the link would empty or overwrite that file, which the last check rules out.
    ASSERT_EQ(symlink("PRECIOUS.TXT", home.file("REPORT.GAS").c_str()), 0);
    EXPECT_THROW(open_report_file(report, "C:REPORT.GAS"), TmlError);
    EXPECT_FALSE(report.is_open());
    EXPECT_EQ(read_bytes(home.file("PRECIOUS.TXT")), "keep");
}

TEST(ReportFile, WritingToAClosedReportIsRefused) {
    TempHome home(false);
    ReportFile report;
    try {
        report.write_line("AB");
        // Reached only if nothing was thrown; without it a write that succeeds silently would pass
        // the test.
        ADD_FAILURE() << "written";
    } catch (const TmlError& e) {
        EXPECT_STREQ(e.what(), "Bad file number");
    }
}

}  // namespace
