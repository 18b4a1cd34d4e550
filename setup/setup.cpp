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
// The home's date order on row 21: "/" while the drive is asked for offers the next one.
constexpr int dates_row = 21;
constexpr char dates_key = '/';

const char* date_order_shown(DateOrder order) {
    switch (order) {
    case DateOrder::mdy: return "MM-DD-YY (MONTH FIRST)";
    case DateOrder::dmy: return "DD-MM-YY (DAY FIRST)  ";
    case DateOrder::ymd: return "YY-MM-DD (YEAR FIRST) ";
    }
    return "";
}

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
    Field field = drive_field();
    field.exit_char = dates_key;
    // A month-first home sees the line once "/" is pressed: its screen stays as it was.
    bool shown = state.dates != DateOrder::mdy;
    for (;;) {
        if (shown) {
            console.move_cursor(dates_row, prompt_column);
            console.write_text(std::string("   DATES: ") + date_order_shown(state.dates) + "   / = CHANGE");
        }
        draw_mask(console, field);
        if (enter_field(console, state.message, field, state.letter, true) != FieldResult::exit_char) return;
        shown = true;
        state.dates = state.dates == DateOrder::mdy ? DateOrder::dmy
                      : state.dates == DateOrder::dmy ? DateOrder::ymd
                                                      : DateOrder::mdy;
    }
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
    state.dates = Home::current().config().date_order;
    const DateOrder had = state.dates;
    read_drive_letter(state, console);
    if (state.dates != had) write_config_date_order(state.dates);
    write_drive_file(state.letter[0]);
    console.clear_screen();
    console.flush_keys();
    end_program(console);
}
