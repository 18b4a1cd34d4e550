// The home and its drives: DOS names ("C:TML.CTL", "TDRIVE.CTL") taken apart and checked,
// the drive letters that TML.CFG maps onto directories of this machine, and the printer
// setting of the same file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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
// The directory a drive letter stands for; 0 is the current directory ("."). An unmapped
// letter or a missing directory is "Disk not Ready".
std::string drive_directory(char drive);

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
