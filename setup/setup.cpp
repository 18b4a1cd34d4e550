#include "setup.h"

#include <string>

#include "files/control_files.h"
#include "program/program.h"
#include "files/home.h"
#include "files/record_file.h"
#include "files/suite_lock.h"
#include "program/file_listing.h"
#include "screen/cp437.h"

namespace {

constexpr int prompt_row = 18;
constexpr int field_column = 22;
constexpr int message_row = 19;

void save_cursor(SetupState& state, Console& console) {
    state.saved_row = console.cursor_row();
    state.saved_column = console.cursor_column();
}

void restore_cursor(const SetupState& state, Console& console) {
    console.move_cursor(state.saved_row, state.saved_column);
}

void draw_prompt(SetupState& state, Console& console) {
    console.move_cursor(prompt_row, 2);
    console.flush_keys();
    console.write_line("   ENTER THE DRIVE: ");
    state.message_shown = false;
    state.field_length = 1;
    state.letter.clear();
    console.move_cursor(prompt_row, field_column);
    console.show_cursor(true);
    console.write_line(std::string(1, static_cast<char>(medium_shade)));
    console.move_cursor(prompt_row, field_column);
    console.show_cursor(true);
}

void clear_message(SetupState& state, Console& console) {
    save_cursor(state, console);
    console.move_cursor(message_row, 1);
    console.write_line(std::string(screen_columns, ' '));
    state.message_shown = false;
    restore_cursor(state, console);
}

void show_invalid_character(SetupState& state, Console& console) {
    save_cursor(state, console);
    console.move_cursor(message_row, 9);
    console.write_line("* INVALID CHARACTER - VALID CHARACTERS ARE:  A - Z (CAPS) *");
    console.beep();
    state.message_shown = true;
    restore_cursor(state, console);
}

// The only way out is a capital letter; whether such a drive exists is not asked.
void read_drive_letter(SetupState& state, Console& console) {
    while (static_cast<int>(state.letter.size()) < state.field_length) {
        char key = console.wait_key();
        if (state.message_shown) clear_message(state, console);
        if (key < 'A' || key > 'Z') {
            show_invalid_character(state, console);
            continue;
        }
        state.letter = std::string(1, key);
        console.write_line(state.letter);
    }
    console.beep();
    console.show_cursor(false);
}

// TDRIVE.CTL names the drive every other program works on: it is rewritten only under the
// same lock as theirs, on the control file of the drive it names now. A drive file that
// names no usable drive leaves nothing to lock (and no program can be running on it).
void lock_the_current_drive() {
    char letter = read_drive_file();
    if (letter < 'A' || letter > 'Z') return;
    const std::string& directory = suite_config().drive_dirs[letter - 'A'];
    if (directory.empty()) return;
    hold_suite_lock(directory + "/TML.CTL");
}

}  // namespace

void run_setup(Console& console) {
    SetupState state;
    start_program(console);
    console.clear_screen();
    console.show_cursor(false);
    // The probe: a missing drive file ends the program with "File not found" before the
    // prompt, so that no drive file is ever made here.
    list_files(console, "TDRIVE.CTL");
    lock_the_current_drive();
    draw_prompt(state, console);
    read_drive_letter(state, console);
    write_drive_file(state.letter[0]);
    console.clear_screen();
    console.flush_keys();
    end_program(console);
}
