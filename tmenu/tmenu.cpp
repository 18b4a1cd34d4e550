#include "tmenu.h"

#include <optional>
#include <string>

#include "files/control_files.h"
#include "program/program.h"
#include "ledger/due_list.h"
#include "screen/colours.h"
#include "screen/keys.h"
#include "screen/screen_parts.h"

namespace {

// Where the main menu stands in the menus' frame: its heading, the items in two columns, the
// line asking for a key, and the loading message of a hand-over.
namespace menu_layout {
constexpr int heading_column = 31;
constexpr int left_key = 12, left_text = 17;     // the original four books
constexpr int right_key = 45, right_text = 50;   // the newer books
constexpr int exit_row = 16;                     // under the left column
constexpr int choice_row = 20, choice_column = 22;
constexpr int loading_row = 12, loading_column = 10;
constexpr int status_row = 24;
constexpr int vehicle_label_column = 3, vehicle_column = 22;
constexpr int drive_label_column = 44, drive_column = 52;
}  // namespace menu_layout

// One row per item. The suite's books stand in two columns, as on the report menu: the
// original four on the left, the newer books on the right. An item whose program is not
// built yet (built false) shows its title without a key, and its key beeps as any key
// without an action does; building the program is setting built.
struct MenuItem {
    int row;
    int key_column;
    const char* label;  // "F1", "SF1"
    Key key;
    int text_column;
    const char* text;
    bool built;
    const char* program;
    const char* loading_message;
};

using menu_layout::left_key, menu_layout::left_text, menu_layout::right_key, menu_layout::right_text;

constexpr MenuItem menu_items[] = {
    {6, left_key, "F1", Key::f1, left_text, "VEHICLE MANAGER", true, "TVEHMGR.EXE",
     "LOADING VEHICLE MANAGER PROGRAM - PLEASE WAIT"},
    {8, left_key, "F2", Key::f2, left_text, "FUEL-LOG", true, "TFUEL.EXE", "LOADING FUEL-LOG PROGRAM - PLEASE WAIT"},
    {10, left_key, "F3", Key::f3, left_text, "MAINT/ACCESS/MISC-LOG", true, "TMAINT.EXE",
     "LOADING MAINT/ACCESS/MISC-LOG PROGRAM - PLEASE WAIT"},
    {12, left_key, "F4", Key::f4, left_text, "REPORTS", true, "TLMENU.EXE",
     "LOADING REPORT MENU PROGRAM - PLEASE WAIT"},
    {6, right_key, "F5", Key::f5, right_text, "TRAVEL-LOG", true, "TTRAVEL.EXE",
     "LOADING TRAVEL-LOG PROGRAM - PLEASE WAIT"},
    {8, right_key, "F6", Key::f6, right_text, "SERVICE/REMINDERS", true, "TREMIND.EXE",
     "LOADING SERVICE/REMINDERS PROGRAM - PLEASE WAIT"},
    {10, right_key, "F7", Key::f7, right_text, "TIRES", true, "TTIRES.EXE", "LOADING TIRES PROGRAM - PLEASE WAIT"},
    {12, right_key, "F8", Key::f8, right_text, "IDENTIFICATION/REGISTRATION", true, "TIDENT.EXE",
     "LOADING IDENTIFICATION/REGISTRATION PROGRAM - PLEASE WAIT"},
    {14, right_key, "F9", Key::f9, right_text, "INSURANCE", true, "TINSURE.EXE",
     "LOADING INSURANCE PROGRAM - PLEASE WAIT"},
    {16, right_key, "SF1", Key::shift_f1, right_text, "LOAN/LEASE", true, "TLOAN.EXE",
     "LOADING LOAN/LEASE PROGRAM - PLEASE WAIT"},
};
constexpr Key exit_key = Key::f10;

void draw_item(Console& console, int row, int key_column, const char* key, int text_column, const char* text) {
    if (key) {
        console.write_at(row, key_column, colour::highlight, key);
        console.new_line();
    }
    console.write_at(row, text_column, colour::normal, text);
    console.new_line();
}

void draw_menu(Console& console) {
    using namespace menu_layout;
    draw_menu_frame(console, "**  MAIN MENU  **", heading_column);
    for (const MenuItem& item : menu_items)
        draw_item(console, item.row, item.key_column, item.built ? item.label : nullptr, item.text_column, item.text);
    draw_item(console, exit_row, left_key, "F10", left_text, "EXIT TO SHELL");
    console.write_at(choice_row, choice_column, colour::help, "PRESS THE FUNCTION KEY OF YOUR CHOICE");
    console.new_line();
}

void open_files(MenuState& state) {
    state.drive = read_data_drive();
    open_control_file(state.control, state.drive);
    state.vehicle = current_vehicle_name(read_control_record(state.control, 1));
    // Counted once a start: every program hands back to a new start of the menu, so a
    // service done or a reminder marked done a moment ago no longer counts.
    std::optional<int> due = service_due_count(state.drive, state.vehicle);
    if (due && *due > 0) state.status_note = "SERVICE DUE: " + std::to_string(*due);
}

[[noreturn]] void start_choice(Console& console, const MenuItem& choice) {
    console.set_colour(colour::heading, colour::black);
    console.flush_keys();
    console.clear_screen();
    console.set_colour(colour::prompt);
    console.move_cursor(menu_layout::loading_row, menu_layout::loading_column);
    console.write_line(choice.loading_message);
    console.show_cursor(false);
    hand_over(console, choice.program);
}

[[noreturn]] void exit_to_shell(Console& console) {
    console.set_colour(colour::heading, colour::black);
    console.flush_keys();
    console.clear_screen();
    end_program(console);
}

}  // namespace

// Row 24 is written without line ends: a line end there would scroll the menu. Its right
// end, from column status_note_column, is left for a note about the vehicle.
void draw_menu_status_line(const MenuState& state, Console& console) {
    using namespace menu_layout;
    console.write_at(status_row, vehicle_label_column, colour::caption, "SELECTED VEHICLE:");
    console.write_at(status_row, vehicle_column, colour::highlight,
                     state.vehicle.empty() ? "NO VEHICLE SELECTED" : state.vehicle);
    console.write_at(status_row, drive_label_column, colour::caption, "DRIVE:");
    console.write_at(status_row, drive_column, colour::highlight, std::string(1, state.drive));
    if (!state.status_note.empty())
        console.write_at(status_row, status_note_column, status_note_colour,
                         state.status_note.substr(0, screen_columns - status_note_column));
}

void run_tmenu(Console& console) {
    MenuState state;
    start_program(console);
    console.set_text_mode();
    console.show_cursor(false);
    draw_menu(console);
    open_files(state);
    draw_menu_status_line(state, console);
    for (;;) {
        const Key key = classify_key(console.read_key());
        // Ordinary keys (and no key at all) are passed over silently.
        if (!is_extended_key(key)) continue;
        if (key == exit_key) exit_to_shell(console);
        for (const MenuItem& item : menu_items)
            if (item.built && key == item.key) start_choice(console, item);
        console.beep();
    }
}
