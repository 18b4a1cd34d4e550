#include "setup.h"

#include <string>

#include "files/control_files.h"
#include "program/program.h"
#include "files/home.h"
#include "files/record_file.h"
#include "files/suite_lock.h"
#include "program/file_listing.h"
#include "screen/field_entry.h"

namespace {

// The setup's screen, all in colour 7 on 0 (it sets no colours): the listing on row 1, the
// prompt on row 18 with its one-cell field at column 22, the refusal on row 19.
constexpr int prompt_row = 18;
constexpr int prompt_column = 2;
constexpr int field_column = 22;
constexpr int message_row = 19;
constexpr int message_column = 9;
constexpr int setup_colour = 7;

// The drive letter: one capital, which completes the field with a beep. Every other key,
// Enter, Esc and Backspace among them, is refused: there is no way to cancel.
Field drive_field() {
    Field f = text_field(prompt_row, field_column, 1, message_column);
    f.accepted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    f.message = "* INVALID CHARACTER - VALID CHARACTERS ARE:  A - Z (CAPS) *";
    f.enter = EnterKey::refused;
    f.esc_refused = true;
    f.backspace_refused = true;
    f.completes_when_full = true;
    f.beep_when_full = true;
    f.mask_colour = setup_colour;
    f.echo_colour = setup_colour;
    return f;
}

// Whether such a drive exists is not asked.
void read_drive_letter(SetupState& state, Console& console) {
    console.move_cursor(prompt_row, prompt_column);
    console.flush_keys();
    console.write_line("   ENTER THE DRIVE: ");
    state.message.row = message_row;
    state.message.colour = setup_colour;
    state.letter.clear();
    const Field field = drive_field();
    draw_mask(console, field);
    enter_field(console, state.message, field, state.letter, true);
}

// TDRIVE.CTL names the drive every other program works on: it is rewritten only under the
// same lock as theirs, on the control file of the drive it names now. A drive file that
// names no usable drive leaves nothing to lock (and no program can be running on it).
void lock_the_current_drive(const SuiteConfig& config) {
    char letter = read_drive_file();
    if (letter < 'A' || letter > 'Z') return;
    const std::string& directory = config.drive_dirs[letter - 'A'];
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
    lock_the_current_drive(Home::current().config());
    read_drive_letter(state, console);
    write_drive_file(state.letter[0]);
    console.clear_screen();
    console.flush_keys();
    end_program(console);
}
