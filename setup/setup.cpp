#include "setup.h"

#include <optional>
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
// The home's date order on row 21 and its currency on row 22: "/" and "$" while the drive
// is asked for offer the next one.
constexpr int dates_row = 21;
constexpr char dates_key = '/';
constexpr int currency_row = 22;
constexpr char currency_key = '$';

const char* date_order_shown(DateOrder order) {
    switch (order) {
    case DateOrder::mdy: return "MM-DD-YY (MONTH FIRST)";
    case DateOrder::dmy: return "DD-MM-YY (DAY FIRST)  ";
    case DateOrder::ymd: return "YY-MM-DD (YEAR FIRST) ";
    }
    return "";
}

// Each as wide as the others, so that the next one covers the last.
const char* currency_shown(Currency currency) {
    switch (currency) {
    case Currency::dollar: return "$ (DOLLAR)         ";
    case Currency::pound: return "\x9C (POUND)          ";
    case Currency::none: return "NONE               ";
    case Currency::euro: return "EUR (EURO)         ";
    }
    return "";
}

Currency next_currency(Currency currency) {
    switch (currency) {
    case Currency::dollar: return Currency::pound;
    case Currency::pound: return Currency::none;
    case Currency::none: return Currency::euro;
    case Currency::euro: return Currency::dollar;
    }
    return Currency::dollar;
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
    field.more_exit_chars = {dates_key, currency_key};
    char pressed = 0;
    field.on_exit_key = [&pressed](char key) { pressed = key; };
    // A dollar, month-first home sees each line once its key is pressed: its screen stays as
    // it was.
    bool dates_shown = state.dates != DateOrder::mdy;
    bool currency_shown_now = state.currency != Currency::dollar;
    for (;;) {
        if (dates_shown) {
            console.move_cursor(dates_row, prompt_column);
            console.write_text(std::string("   DATES: ") + date_order_shown(state.dates) + "   / = CHANGE");
        }
        if (currency_shown_now) {
            console.move_cursor(currency_row, prompt_column);
            console.write_text(std::string("   CURRENCY: ") + currency_shown(state.currency) + "   $ = CHANGE");
        }
        draw_mask(console, field);
        if (enter_field(console, state.message, field, state.letter, true) != FieldResult::exit_char) return;
        if (pressed == currency_key) {
            currency_shown_now = true;
            state.currency = next_currency(state.currency);
        } else {
            dates_shown = true;
            state.dates = state.dates == DateOrder::mdy ? DateOrder::dmy
                          : state.dates == DateOrder::dmy ? DateOrder::ymd
                                                          : DateOrder::mdy;
        }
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
    state.currency = Home::current().config().currency;
    const DateOrder had_dates = state.dates;
    const Currency had_currency = state.currency;
    read_drive_letter(state, console);
    // Only a setting changed rewrites its line: one written "currency = £" stays so.
    const bool dates_changed = state.dates != had_dates;
    const bool currency_changed = state.currency != had_currency;
    if (dates_changed || currency_changed)
        write_config_settings(dates_changed ? std::optional<DateOrder>(state.dates) : std::nullopt,
                              currency_changed ? std::optional<Currency>(state.currency) : std::nullopt);
    write_drive_file(state.letter[0]);
    console.clear_screen();
    console.flush_keys();
    end_program(console);
}
