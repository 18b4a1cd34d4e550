#include "program/program.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>

#include "files/control_files.h"
#include "core/errors.h"
#include "files/printer.h"
#include "files/record_file.h"
#include "files/suite_lock.h"
#include "screen/colours.h"
#include "core/cp437.h"
#include "screen/screen_parts.h"
#include "screen/terminal.h"

namespace {

// Set once by run_program; the runner's own setting, not state of any program.
std::string& program_directory() {
    static std::string directory;
    return directory;
}

// The two groups after " at address ". There is no code segment to point at, so the
// groups are a fixed digest of the failure's own text: the same failure always shows the
// same address, which is what a user can quote when reporting it.
std::string address_of(const std::string& message) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : message) {
        hash ^= c;
        hash *= 16777619u;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(hash >> 16),
                  static_cast<unsigned>(hash & 0xFFFF));
    return text;
}

// The name part after any drive, e.g. "TMENU.EXE" of "C:TMENU.EXE".
std::string_view without_drive(std::string_view name) {
    if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
    return name;
}

std::string running_executable_directory(const char* argv0) {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::filesystem::path exe;
    if (n > 0) {
        exe = std::string(path, static_cast<size_t>(n));
    } else {
        std::error_code ec;
        exe = std::filesystem::absolute(argv0 ? argv0 : "", ec);
    }
    return exe.parent_path().string();
}

std::string sibling_path(const std::string& program) {
    return program_directory() + "/" + executable_for(program);
}

bool is_executable(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

// The suite's error line on the screen and, once the terminal is back as it was found,
// the same line on the normal screen.
int fail(Console& console, const std::string& message, const std::string& cause = {}) {
    show_fatal_error(console, message);
    console.present();
    close_real_terminal(false);
    std::printf("%s\n", fatal_error_line(message).c_str());
    std::fflush(stdout);
    if (!cause.empty() && !is_suite_message(message)) std::fprintf(stderr, "(%s)\n", outside_text(cause, outside_locale_is_utf8()).c_str());
    return 1;
}

[[noreturn]] void start_next_program(Console& console, const std::string& program) {
    std::string path = sibling_path(program);
    console.present();
    close_real_terminal(true);
    pass_suite_lock_on();
    // Nothing but the files on disk passes: no arguments, the home is the current directory.
    char* const next_argv[] = {path.data(), nullptr};
    execv(path.c_str(), next_argv);
    int err = errno;
    // The terminal is still raw and on the suite's screen: put it back before the error
    // line goes to the normal screen.
    close_real_terminal(false);
    std::string message = (err == ENOMEM || err == E2BIG) ? "Out of memory" : "File not found";
    std::printf("%s\n", fatal_error_line(message).c_str());
    std::fflush(stdout);
    std::_Exit(1);
}

}  // namespace

void connect_printer(Console& console, const SuiteConfig& config) {
    console.printer.set_opener([config] { return open_printer(config); });
}

void start_program(Console& console) {
    console.set_text_mode();
    console.set_colour(7, 0);
    console.clear_screen();
    console.move_cursor(1, 1);
    console.show_cursor(true);
}

void hand_over(Console& console, std::string_view program_name) {
    std::string name(program_name);
    if (without_drive(name).find('.') == std::string_view::npos) name += ".EXE";
    if (!valid_dos_name(name)) throw TmlError("Bad file number");
    if (!program_directory().empty() && !is_executable(sibling_path(name)))
        throw TmlError("File not found");
    close_all_files();
    console.new_line();
    throw HandOver{name};
}

void end_program(Console& console) {
    close_all_files();
    console.show_cursor(true);
    throw EndProgram{};
}

// While one failure is being reported, a second one from closing (the disk still full)
// must not escape: the first message is the one the user needs, and every record that was
// written is already on disk.
static void close_files_after_failure() {
    try {
        close_all_files();
    } catch (const std::exception&) {
    }
}

std::string fatal_error_line(const std::string& message) {
    std::string shown = is_suite_message(message) ? message : "Unprintable error";
    return shown + " at address " + address_of(message);
}

void show_fatal_error(Console& console, const std::string& message) {
    console.new_line();
    console.write_text(fatal_error_line(message));
    console.new_line();
    console.new_line();
    console.show_cursor(true);
    close_files_after_failure();
}

std::string executable_for(std::string_view program_name) {
    std::string_view name = without_drive(program_name);
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    std::string executable;
    for (char c : name) executable += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return executable;
}

void set_program_directory(const std::string& directory) { program_directory() = directory; }

char read_data_drive() {
    std::error_code ec;
    if (!std::filesystem::exists(resolve_dos_name("TDRIVE.CTL"), ec)) {
        std::string here = std::filesystem::current_path(ec).string();
        throw SuiteNotice(
            "No TDRIVE.CTL in " + here + ": this is not a Tarnwick Motor Ledger home.\n"
            "TDRIVE.CTL names the drive that holds the records. Start the suite with \"tml\",\n"
            "which creates its home with TDRIVE.CTL, or make this directory a home with\n"
            "\"tml --home " + here + "\". (\"tsetup\" changes the drive in an existing\n"
            "TDRIVE.CTL; it does not create one.)");
    }
    return read_drive_file();
}

int run_program(int argc, char** argv, ProgramFunction program) {
    (void)argc;
    std::unique_ptr<Terminal> terminal;
    try {
        terminal = open_real_terminal();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", outside_text(e.what(), outside_locale_is_utf8()).c_str());
        return 1;
    }
    set_program_directory(running_executable_directory(argv ? argv[0] : nullptr));
    Console console(*terminal);
    try {
        // The one reading of TML.CFG: the program's names and its printer are those of the
        // home as it was when the program started.
        Home home(read_suite_config());
        connect_printer(console, home.config());
        program(console);
        close_all_files();
        close_real_terminal(false);
        return 0;
    } catch (const HandOver& next) {
        start_next_program(console, next.program);
    } catch (const EndProgram&) {
        console.present();
        close_real_terminal(false);
        return 0;
    } catch (const TmlError& e) {
        return fail(console, e.what());
    } catch (const SuiteNotice& notice) {
        close_files_after_failure();
        close_real_terminal(false);
        // The notice may name a directory: its bytes go out through the code page.
        std::fprintf(stderr, "%s\n", outside_text(notice.what(), outside_locale_is_utf8()).c_str());
        return 1;
    } catch (const std::bad_alloc&) {
        return fail(console, "Out of memory");
    } catch (const std::exception& e) {
        return fail(console, e.what(), e.what());
    } catch (...) {
        return fail(console, "", "an unknown failure");
    }
}

void draw_menu_frame(Console& console, std::string_view heading, int heading_column) {
    using namespace menu_frame;
    draw_bar(console, top_bar_row, 1, screen_columns, upper_half_block);
    console.write_at(maker_row, maker_column, colour::caption, " Pelor Software ");
    console.new_line();
    draw_bar(console, lower_bar_row, 1, screen_columns, lower_half_block);
    console.write_at(suite_row, suite_column, colour::caption, "Tarnwick Motor Ledger");
    console.new_line();
    console.write_at(heading_row, heading_column, colour::heading, heading);
    console.new_line();
}
