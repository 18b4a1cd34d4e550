// The home and its drives: DOS names ("C:TML.CTL", "TDRIVE.CTL") taken apart and checked,
// the drive letters that TML.CFG maps onto directories of this machine, the printer
// setting of the same file, and the Home a program resolves its names in.
#pragma once

#include <optional>

#include "core/currency.h"
#include "core/date_order.h"
#include <string>
#include <string_view>
#include <utility>

// A name as the suite writes it, taken apart: the drive letter (0 for none), the name part
// without its trailing blanks and the extension, both upper case.
struct DosName {
    char drive = 0;
    std::string stem;
    std::string extension;
    std::string file_name() const { return extension.empty() ? stem : stem + "." + extension; }
};

// The parts of a DOS name; nothing for a name DOS would refuse. With wildcards, "*" and "?"
// are allowed (a listing's pattern).
std::optional<DosName> parse_dos_name(std::string_view text, bool wildcards = false);
// Whether the name is a valid DOS file name (drive part optional).
bool valid_dos_name(std::string_view dos_name);

// What TML.CFG says: the directories of the drive letters and the printer.
struct SuiteConfig {
    std::string home;             // the directory TML.CFG lies in, where a relative printer file lies
    std::string drive_dirs[26];   // absolute directories; empty: not mapped
    std::string printer = "PRINTER.TXT";  // a file appended to, or "| command"
    // The order the home shows and takes dates in ("dates = dmy"); the files keep MM-DD-YY.
    DateOrder date_order = DateOrder::mdy;
    Currency currency = Currency::dollar;  // "currency = £", "none", "EUR"
};
// The settings of a TML.CFG text; relative directories lie under home. Lines that are not
// "letter = directory" or "printer = ..." are left out.
SuiteConfig parse_suite_config(std::string_view text, const std::string& home);
// A home without TML.CFG, or with an empty one (a first start cut short on a full disk):
// drive C is the home itself and the printer is PRINTER.TXT.
SuiteConfig default_suite_config(const std::string& home);
// TML.CFG of the current directory, read now. A program's start-up reads it once and makes
// the program's Home of it; nothing else in the suite reads it. A FIFO, device or link in
// its place is "Bad file number"; a file over 64 KiB is a notice that says what to do.
SuiteConfig read_suite_config();

// A TML.CFG text with its "dates = " line saying the order (added at the end when it has
// none; month first, the default, takes the line out), every other line as it was.
std::string config_text_with_dates(std::string_view text, DateOrder order);
// The same for the "currency = " line (the dollar, the default, takes it out).
std::string config_text_with_currency(std::string_view text, Currency currency);
// TML.CFG of the current directory with the settings given rewritten so (a setting not
// given keeps its line), whole or not at all (a new file renamed over the old one).
void write_config_settings(std::optional<DateOrder> order, std::optional<Currency> currency);

// The directory a drive letter stands for in a configuration; 0 is the current directory
// ("."). An unmapped letter or a missing directory is "Disk not Ready".
std::string drive_directory(const SuiteConfig& config, char drive);
// The same in the configuration of the home in use (Home::current).
std::string drive_directory(char drive);

// The place on this machine of a DOS name ("C:TML.CTL" or "TDRIVE.CTL" for the current
// directory). An invalid name is "Bad file number"; an unmapped drive letter or a missing
// directory is "Disk not Ready".
std::string resolve_dos_name(const SuiteConfig& config, std::string_view dos_name);
// The same in the configuration of the home in use: what the record and report files open.
std::string resolve_dos_name(std::string_view dos_name);

// The home a program works in: the configuration by which DOS names with a drive letter
// are resolved while it lives. Its owner is the program's start-up (run_program for the
// suite's programs; prepare_home and each subcommand's session for tml), which reads
// TML.CFG once, makes the Home and keeps it for the program's run; a test makes one of a
// SuiteConfig it builds. A Home made while another lives stands in for it until it ends
// (they end in the reverse order of their making).
class Home {
public:
    explicit Home(SuiteConfig config);
    ~Home();
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;

    const SuiteConfig& config() const { return config_; }
    // Other settings from now on, for a test that changes them half-way; the Homes made
    // inside this one's life stay as they are.
    void reconfigure(SuiteConfig config);

    // The home in use. Outside any Home's life there is none, and asking for it is a fault
    // of the program (std::logic_error), not a configuration read behind its back.
    static const Home& current();

private:
    SuiteConfig config_;
    Home* outer_;
};
