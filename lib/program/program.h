// Program start-up, hand-over and end. A program is a function of a Console; hand_over and
// end_program unwind out of it (as HandOver / EndProgram) to the runner, which closes the
// files and then replaces the process or exits. Tests run the same function against a
// scripted terminal and look at what it threw.
#pragma once

#include <string>
#include <string_view>

#include "files/home.h"
#include "screen/console.h"

// The frame the main menu and the report menu share: the maker's name on the top bar, the
// suite's name under it, the menu's heading on row 4 and the lower bar on row 22.
namespace menu_frame {
constexpr int top_bar_row = 1;
constexpr int maker_row = 1, maker_column = 31;
constexpr int suite_row = 2, suite_column = 29;
constexpr int heading_row = 4;
constexpr int lower_bar_row = 22;
}  // namespace menu_frame
void draw_menu_frame(Console& console, std::string_view heading, int heading_column);

struct HandOver {
    std::string program;  // "TMENU.EXE"
};

struct EndProgram {};

// Gives the console's printer the printer the configuration names, opened at the first
// printed byte of each print job. run_program does it for every program, with the
// configuration of the home it starts in.
void connect_printer(Console& console, const SuiteConfig& config);

// The common start: screen cleared, cursor at 1,1 and visible, colours 7 on 0.
void start_program(Console& console);

// Adds ".EXE" when the name has none; an invalid name is "Bad file number". Closes every
// file (flushed to the device) and throws HandOver.
[[noreturn]] void hand_over(Console& console, std::string_view program_name);
// Closes every file and throws EndProgram.
[[noreturn]] void end_program(Console& console);

// The suite's error line on the screen: a line end, the message (or "Unprintable error"
// for a failure outside the table), " at address ", two groups of four hex digits, two
// line ends. Closes every file.
void show_fatal_error(Console& console, const std::string& message);

// The error line itself, without the line ends around it, as it is also printed on the
// normal screen once the terminal is restored: "File not found at address 8C1E:0F3A".
std::string fatal_error_line(const std::string& message);

// The executable's name for a suite program name ("TLGTM.EXE" -> "tlgtm").
std::string executable_for(std::string_view program_name);

// Where the suite's executables lie. run_program sets it to the directory of the running
// executable; once set, hand_over fails with "File not found" for a program that is not
// there, before any file is closed. Empty (the default) skips that check.
void set_program_directory(const std::string& directory);

using ProgramFunction = void (*)(Console&);

// What main() of every program calls: the real terminal, the program's Home made of the
// TML.CFG of the current directory, the program, and then the hand-over (execv of the
// sibling executable), the end, or fatal_error.
int run_program(int argc, char** argv, ProgramFunction program);

// The data drive letter from TDRIVE.CTL in the current directory. A missing drive file is
// not created: the program ends with a message that names it and says how to make it.
char read_data_drive();
