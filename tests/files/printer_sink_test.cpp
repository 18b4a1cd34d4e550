// The printer of TML.CFG: a file the printed lines are appended to, or a command that gets
// them on its stdin, started without a shell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "core/errors.h"
#include "files/file_syscalls.h"
#include "files/record_file.h"
#include "program/program.h"
#include "screen/scripted_terminal.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

void use_printer(TempHome& home, const std::string& setting) {
    home.write_config("C = .\nprinter = " + setting + "\n");
}

std::string finish_error(Printer& printer) {
    try {
        printer.finish();
    } catch (const TmlError& e) {
        return e.what();
    }
    return "no error";
}

// The error a line sent to the printer ends in, "printed" when there is none.
std::string write_line_error(Printer& printer) {
    try {
        printer.write_line("X");
    } catch (const TmlError& e) {
        return e.what();
    }
    return "printed";
}

// A console whose printer is the one of TML.CFG, as every program's is.
struct PrinterConsole {
    PrinterConsole() { connect_printer(console, Home::current().config()); }
    ScriptedTerminal terminal;
    Console console{terminal};
};

TEST(PrinterSink, AFileIsAppendedToLineByLine) {
    TempHome home(false);
    write_bytes(home.file("PRINTER.TXT"), "earlier job\r\n");
    PrinterConsole screen;
    Printer& printer = screen.console.printer;
    printer.write_text("AB");
    // Held in memory until the line ends.
    EXPECT_EQ(read_bytes(home.file("PRINTER.TXT")), "earlier job\r\n");
    printer.new_line();
    EXPECT_EQ(read_bytes(home.file("PRINTER.TXT")), "earlier job\r\nAB\r\n");
    printer.write_text("CD");
    printer.finish();
    EXPECT_EQ(read_bytes(home.file("PRINTER.TXT")), "earlier job\r\nAB\r\nCD");
    // A second job goes on after the first.
    printer.write_line("EF");
    printer.finish();
    EXPECT_EQ(read_bytes(home.file("PRINTER.TXT")), "earlier job\r\nAB\r\nCDEF\r\n");
}

TEST(PrinterSink, TheFileLiesInTheHomeWhereverTheProgramIsNow) {
    TempHome home(false);
    fs::create_directory(home.file("sub"));
    use_printer(home, "LPT.TXT");
    fs::current_path(home.file("sub"));
    PrinterConsole screen;
    screen.console.printer.write_line("X");
    screen.console.printer.finish();
    fs::current_path(home.path());
    EXPECT_EQ(read_bytes(home.file("LPT.TXT")), "X\r\n");
    EXPECT_FALSE(fs::exists(home.file("sub/LPT.TXT")));
}

// The console prints on the printer of the configuration it was given at the start, built
// here without a TML.CFG; a Home made later does not move it.
TEST(PrinterSink, TheConsolePrintsOnThePrinterOfTheConfigurationItWasGiven) {
    TempHome home(false);
    SuiteConfig config = default_suite_config(home.path());
    config.printer = "OWN.TXT";
    ScriptedTerminal terminal;
    Console console(terminal);
    connect_printer(console, config);
    Home later(default_suite_config(home.path()));
    console.printer.write_line("X");
    console.printer.finish();
    EXPECT_EQ(read_bytes(home.file("OWN.TXT")), "X\r\n");
    EXPECT_FALSE(fs::exists(home.file("PRINTER.TXT")));
}

TEST(PrinterSink, ALinkedPrinterFileIsADeviceFault) {
    TempHome home(false);
    write_bytes(home.file("PRECIOUS.TXT"), "keep");
    ASSERT_EQ(symlink("PRECIOUS.TXT", home.file("PRINTER.TXT").c_str()), 0);
    PrinterConsole screen;
    EXPECT_EQ(write_line_error(screen.console.printer), "Device Fault");
    EXPECT_EQ(read_bytes(home.file("PRECIOUS.TXT")), "keep");
}

ssize_t refused_write(int, const void*, size_t) {
    errno = EIO;
    return -1;
}

TEST(PrinterSink, AWriteErrorIsADeviceFault) {
    TempHome home(false);
    FileSyscalls calls = real_file_syscalls();
    calls.write = refused_write;
    ScopedFileSyscalls disk(calls);
    PrinterConsole screen;
    EXPECT_EQ(write_line_error(screen.console.printer), "Device Fault");
}

TEST(PrinterSink, ACommandGetsTheBytesOnItsStdinWithoutAShell) {
    TempHome home(false);
    // Under a shell ">SHELL.TXT" would be a redirection; run directly, tee gets it as a
    // file name of its own.
    use_printer(home, "| tee OUT.TXT >SHELL.TXT $HOME");
    PrinterConsole screen;
    Printer& printer = screen.console.printer;
    printer.write_line("LINE ONE");
    printer.write_text("END");
    EXPECT_EQ(finish_error(printer), "no error");
    EXPECT_EQ(read_bytes(home.file("OUT.TXT")), "LINE ONE\r\nEND");
    EXPECT_EQ(read_bytes(home.file(">SHELL.TXT")), "LINE ONE\r\nEND");
    EXPECT_EQ(read_bytes(home.file("$HOME")), "LINE ONE\r\nEND");
    EXPECT_FALSE(fs::exists(home.file("SHELL.TXT")));
}

TEST(PrinterSink, ACommandThatFailsOrCannotStartIsADeviceFault) {
    for (const char* setting : {"| false", "| /nonexistent/printer-command", "|", "| tml-no-such-command-here"}) {
        TempHome home(false);
        use_printer(home, setting);
        PrinterConsole screen;
        Printer& printer = screen.console.printer;
        std::string message;
        try {
            printer.write_line("X");
            message = finish_error(printer);
        } catch (const TmlError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, "Device Fault") << setting;
    }
}

TEST(PrinterSink, ACommandThatStopsReadingIsADeviceFaultNotASignal) {
    TempHome home(false);
    use_printer(home, "| true");
    PrinterConsole screen;
    Printer& printer = screen.console.printer;
    // Far more than a pipe holds: the writes run into the closed pipe.
    std::string message = "no error";
    try {
        for (int i = 0; i < 20000; ++i) printer.write_line(std::string(60, 'p'));
        message = finish_error(printer);
    } catch (const TmlError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "Device Fault");
}

}  // namespace
