// Files that are not what the suite expects in their place (a FIFO, a device, a link, a
// second name of someone else's file, a huge configuration) are refused at once with the
// suite's message instead of hanging, being read without end or being written through;
// a printer job that fails leaves nothing of itself; names with escape bytes reach the
// terminal only as code page characters.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/errors.h"
#include "files/file_syscalls.h"
#include "files/home.h"
#include "files/printer.h"
#include "files/record_file.h"
#include "files/report_file.h"
#include "core/cp437.h"
#include "test_support.h"

namespace {

std::string message_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const TmlError& e) {
        return e.what();
    } catch (const SuiteNotice& e) {
        return std::string("notice: ") + e.what();
    }
    return "no error";
}

TEST(OutsideFiles, FifoOrDeviceInPlaceOfAFileIsBadFileNumberWithoutWaiting) {
    TempHome home;
    ASSERT_EQ(::mkfifo(home.file("REPORT.GAS").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(home.file("PRINTER.TXT").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(home.file("VAN.GAS").c_str(), 0600), 0);
    // Each of these would wait in open for a reader or writer that never comes.
    EXPECT_EQ(message_of([] {
                  ReportFile report;
                  open_report_file(report, "C:REPORT.GAS");
              }),
              "Bad file number");
    EXPECT_EQ(message_of([&] { open_printer(home.config()); }), "Bad file number");
    EXPECT_EQ(message_of([] {
                  RecordFile log;
                  open_record_file(log, "C:VAN.GAS", 128);
              }),
              "Bad file number");

    std::filesystem::remove(home.file("TML.CFG"));
    ASSERT_EQ(::mkfifo(home.file("TML.CFG").c_str(), 0600), 0);
    EXPECT_EQ(message_of([] { read_suite_config(); }), "Bad file number");
    // A link to a device (the terminal, /dev/zero) is not followed.
    std::filesystem::remove(home.file("TML.CFG"));
    std::filesystem::create_symlink("/dev/zero", home.file("TML.CFG"));
    EXPECT_EQ(message_of([] { read_suite_config(); }), "Bad file number");
}

TEST(OutsideFiles, ConfigurationOver64KiBIsRefusedWithWhatToDo) {
    TempHome home;
    write_bytes(home.file("TML.CFG"), "C = .\n" + std::string(64 * 1024, '#') + "\n");
    std::string said = message_of([] { read_suite_config(); });
    EXPECT_NE(said.find("larger than 64 KiB"), std::string::npos) << said;
    EXPECT_NE(said.find("start \"tml\""), std::string::npos) << said;
    // Just under the limit is read as usual.
    write_bytes(home.file("TML.CFG"), "C = .\n#" + std::string(60 * 1024, 'x') + "\n");
    EXPECT_EQ(read_suite_config().drive_dirs['C' - 'A'], home.path());
}

TEST(OutsideFiles, EmptyConfigurationIsTheHomeAsDriveC) {
    TempHome home;
    home.write_config("");
    EXPECT_EQ(home.config().drive_dirs['C' - 'A'], home.path());
    EXPECT_EQ(resolve_dos_name("C:TML.CTL"), home.path() + "/TML.CTL");
}

// A report or printer file that is a second name of another file (a hard link to a file
// outside the home) is refused, and the other file is not touched.
TEST(OutsideFiles, ReportOrPrinterFileWithASecondNameIsRefused) {
    TempHome home;
    TempHome outside_home;  // another directory, standing for a file elsewhere
    const std::string victim = outside_home.file("VICTIM.TXT");
    write_bytes(victim, "precious");
    std::filesystem::current_path(home.path());
    ASSERT_EQ(::link(victim.c_str(), home.file("REPORT.GAS").c_str()), 0);
    ASSERT_EQ(::link(victim.c_str(), home.file("PRINTER.TXT").c_str()), 0);
    // The first home in use again, standing in for the second one's.
    Home first(home.config());
    EXPECT_EQ(message_of([] {
                  ReportFile report;
                  open_report_file(report, "C:REPORT.GAS");
                  report.write_text("OVERWRITTEN");
                  close_report_file(report);
              }),
              "Bad file number");
    EXPECT_EQ(message_of([&] {
                  auto printer = open_printer(home.config());
                  printer->send("PRINTED\r\n");
                  printer->finish();
              }),
              "Bad file number");
    EXPECT_EQ(read_bytes(victim), "precious");
    // A report file of its own is still written over as before.
    std::filesystem::remove(home.file("REPORT.GAS"));
    write_bytes(home.file("REPORT.GAS"), std::string(500, 'o'));
    ReportFile report;
    open_report_file(report, "C:REPORT.GAS");
    report.write_text("NEW");
    close_report_file(report);
    EXPECT_EQ(read_bytes(home.file("REPORT.GAS")), std::string("NEW\x1a", 4));
}

int printer_writes;
ssize_t full_disk_after_one_line(int fd, const void* buffer, size_t count) {
    if (++printer_writes == 1) return ::write(fd, buffer, count);
    // The disk takes part of the next line, then is full.
    if (printer_writes == 2 && count > 10) return ::write(fd, buffer, 10);
    errno = ENOSPC;
    return -1;
}

// A job that fails half-way (a full disk) leaves the printer file as it was before the
// job, so the next page does not start part-way down.
TEST(OutsideFiles, FailedPrintJobIsCutBackToTheFilesLengthBeforeIt) {
    TempHome home;
    const std::string earlier = "EARLIER JOB\r\n\f";
    write_bytes(home.file("PRINTER.TXT"), earlier);
    printer_writes = 0;
    FileSyscalls calls = real_file_syscalls();
    calls.write = full_disk_after_one_line;
    {
        ScopedFileSyscalls disk(calls);
        std::string said = message_of([&] {
            auto printer = open_printer(home.config());
            printer->send("LINE ONE OF THE FORM\r\n");
            printer->send("LINE TWO OF THE FORM, LONGER\r\n");
            printer->finish();
        });
        EXPECT_EQ(said, "Device Fault");
    }
    EXPECT_EQ(read_bytes(home.file("PRINTER.TXT")), earlier);
    // A job that goes through is appended whole.
    auto printer = open_printer(home.config());
    printer->send("NEXT\r\n");
    printer->finish();
    EXPECT_EQ(read_bytes(home.file("PRINTER.TXT")), earlier + "NEXT\r\n");
}

// A printer command that does not finish within its bound is ended, and the job is
// "Device Fault" instead of "PRINTING ... PLEASE WAIT" for ever. (The bound is 60 s; the
// test gives the command a short one.)
TEST(OutsideFiles, PrinterCommandThatHangsIsEndedAsDeviceFault) {
    TempHome home;
    SuiteConfig config = home.config();
    config.printer = "| sleep 30";
    const auto started = std::chrono::steady_clock::now();
    std::string said = message_of([&] {
        auto printer = open_printer(config, std::chrono::milliseconds(300));
        printer->send("A LINE\r\n");
        printer->finish();
    });
    EXPECT_EQ(said, "Device Fault");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "the command was not ended";
    // A command that finishes in time prints as before.
    config.printer = "| cat";
    auto printer = open_printer(config, std::chrono::milliseconds(20000));
    printer->send("A LINE\r\n");
    EXPECT_NO_THROW(printer->finish());
    EXPECT_EQ(printer_command_limit, std::chrono::milliseconds(60000));
}

TEST(OutsideFiles, OutsideTextsCarryNoControlByteToTheTerminal) {
    const std::string evil = "/home/u/\x1b]52;c;ZXZpbA==\x07/\x9b" "31m\r";
    for (bool utf8 : {true, false}) {
        std::string shown = outside_text("No TDRIVE.CTL in " + evil + ": this is not a home.\n", utf8);
        for (unsigned char c : shown) {
            EXPECT_FALSE(c < 32 && c != '\n') << "control byte " << static_cast<int>(c);
            EXPECT_NE(c, 127);
            if (!utf8) {
                EXPECT_LT(c, 128);
            }
        }
        EXPECT_NE(shown.find("No TDRIVE.CTL in /home/u/"), std::string::npos);
        EXPECT_NE(shown.find("]52;c;ZXZpbA=="), std::string::npos);
    }
    // In UTF-8 every byte from 128 up is its code page character, never a C1 control.
    EXPECT_EQ(outside_text("\x9b", true), "\xC2\xA2");
}

// The launcher's notices print the home's name through the code page too.
TEST(OutsideFiles, LauncherNoticeShowsAnEscapeInTheHomesNameAsACharacter) {
    TempHome home;
    write_bytes(home.file("AFILE"), "x");
    // A home below a plain file cannot be made: tml says so, naming the home.
    const std::string bad_home = home.file("AFILE") + "/\x1b]52;c;ZXZpbA==\x07";
    std::string command = std::string(TML_BIN_DIR) + "/tml --home '" + bad_home + "' 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string said;
    char chunk[512];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, out)) said.append(chunk, n);
    EXPECT_NE(::pclose(out), 0);
    EXPECT_NE(said.find("]52;c;ZXZpbA=="), std::string::npos) << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
    EXPECT_EQ(said.find('\x07'), std::string::npos) << said;
}

}  // namespace
