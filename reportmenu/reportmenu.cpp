#include "reportmenu.h"

#include "files/control_files.h"
#include "program/program.h"
#include "program/vehicle_prompt.h"
#include "screen/keys.h"
#include "screen/screen_parts.h"

namespace {

constexpr int key_colour = 15;
constexpr int item_colour = 2;

// What a chosen item does without leaving the menu (the select of a vehicle).
using InPlaceAction = void (*)(Console&, TlmenuState&);
void select_vehicle_here(Console& console, TlmenuState& state);

enum class Choice { report, main_menu, exit, in_place };

// One row per item of the menu. An item whose book is not built yet (built false) shows
// its title without a key, and its key beeps as any key without an action does; building
// the book is setting built and, for an in-place item, naming its action.
struct MenuItem {
    int row;
    int key_column;     // the key label, 12 on the left and 50 on the right
    const char* label;  // "F1", "SF3"
    Key key;
    int text_column;
    const char* text;
    Choice choice;
    bool built;
    const char* request;  // carried to the report generator in record 1
    const char* message;  // the loading message of the hand-over
    InPlaceAction in_place = nullptr;
};

constexpr MenuItem menu_items[] = {
    {6, 12, "F1", Key::f1, 17, "FUEL-LOG", Choice::report, true, "F1",
     "LOADING FUEL-LOG REPORT PROGRAM - PLEASE WAIT"},
    {6, 50, "SF1", Key::shift_f1, 56, "COST PER MILE", Choice::report, true, "S1",
     "LOADING COST PER MILE REPORT PROGRAM - PLEASE WAIT"},
    {8, 12, "F2", Key::f2, 17, "TRAVEL-LOG", Choice::report, true, "F2",
     "LOADING TRAVEL-LOG REPORT PROGRAM - PLEASE WAIT"},
    {8, 50, "SF2", Key::shift_f2, 56, "SELECT VEHICLE", Choice::in_place, true, "", "", select_vehicle_here},
    {10, 12, "F3", Key::f3, 17, "MAINT/ACCESS/MISC-LOG", Choice::report, true, "F3",
     "LOADING MAINT/ACCESS/MISC REPORT PROGRAM - PLEASE WAIT"},
    {10, 50, "SF3", Key::shift_f3, 56, "RETURN TO MAIN MENU", Choice::main_menu, true, "  ",
     "LOADING MAIN MENU PROGRAM - PLEASE WAIT"},
    {12, 12, "F4", Key::f4, 17, "IDENTIFICATION/REGISTRATION", Choice::report, true, "F4",
     "LOADING IDENTIFICATION/REGISTRATION REPORT PROGRAM - PLEASE WAIT"},
    {12, 50, "SF4", Key::shift_f4, 56, "EXIT TO DOS", Choice::exit, true, "  ", ""},
    {14, 12, "F5", Key::f5, 17, "INSURANCE", Choice::report, true, "F5",
     "LOADING INSURANCE REPORT PROGRAM - PLEASE WAIT"},
    {16, 12, "F6", Key::f6, 17, "TIRES", Choice::report, true, "F6",
     "LOADING TIRES REPORT PROGRAM - PLEASE WAIT"},
    {18, 12, "F7", Key::f7, 17, "LOAN/LEASE", Choice::report, true, "F7",
     "LOADING LOAN/LEASE REPORT PROGRAM - PLEASE WAIT"},
    {20, 12, "F8", Key::f8, 17, "MAINTENANCE/REMINDER", Choice::report, true, "F8",
     "LOADING MAINTENANCE/REMINDER REPORT PROGRAM - PLEASE WAIT"},
};

void draw_menu(Console& console) {
    draw_bar(console, 1, 1, screen_columns, upper_half_block);
    console.set_colour(3);
    console.move_cursor(1, 31);
    console.write_line(" Pelor Software ");
    draw_bar(console, 22, 1, screen_columns, lower_half_block);
    console.write_at(2, 29, 3, "Tarnwick Motor Ledger");
    console.new_line();
    console.write_at(4, 30, 7, "**  REPORT MENU  **");
    console.new_line();
    for (const MenuItem& item : menu_items) {
        if (item.built) {
            console.write_at(item.row, item.key_column, key_colour, item.label);
            console.new_line();
        }
        console.write_at(item.row, item.text_column, item_colour, item.text);
        console.new_line();
    }
}

void open_files(TlmenuState& state) {
    state.drive = read_data_drive();
    open_control_file(state.control, state.drive);
    read_record(state.control, 1);
    state.vehicle = field_text(state.control, control_field::name);
}

void draw_status_line(Console& console, const TlmenuState& state) {
    // Row 24: nothing here may end with a line end or reach column 80, or the screen scrolls.
    console.write_at(24, 19, 3, "SELECTED VEHICLE:");
    // Control bytes of a damaged field would clear or scroll the screen: they show as blanks.
    console.write_at(24, 38, 15, shown_text(state.vehicle));
    console.write_at(24, 51, 3, "DRIVE:");
    console.write_at(24, 59, 15, std::string(1, state.drive));
}

// Record 1 goes back exactly as it was read but for the request: the vehicle manager's
// copy of the current vehicle must survive the trip through the report generator.
void write_request(TlmenuState& state, std::string_view request) {
    set_field(state.control, control_field::request, request);
    write_record(state.control, 1);
}

[[noreturn]] void report_hand_over(Console& console, TlmenuState& state, std::string_view request,
                                   std::string_view message, std::string_view program) {
    console.set_colour(7, 0);
    // Keys typed ahead of the menu key are dropped here; keys typed while the loading
    // message shows are left for the next program.
    console.flush_keys();
    console.clear_screen();
    console.write_at(12, 10, 6, message);
    console.new_line();
    console.show_cursor(false);
    write_request(state, request);
    hand_over(console, program);
}

[[noreturn]] void exit_to_shell(Console& console, TlmenuState& state) {
    console.set_colour(7, 0);
    console.flush_keys();
    console.clear_screen();
    write_request(state, "  ");
    end_program(console);
}

void draw_whole_menu(Console& console, const TlmenuState& state) {
    console.set_colour(7, 0);
    console.clear_screen();
    draw_menu(console);
    draw_status_line(console, state);
}

// The vehicle manager's select on a screen of its own: the vehicle list and the name
// prompt, record 1 written the same way, then the menu again with the vehicle chosen (or
// the old one after Esc) on its status line.
void select_vehicle_here(Console& console, TlmenuState& state) {
    console.set_colour(7, 0);
    console.clear_screen();
    draw_bar(console, 1, 1, screen_columns, upper_half_block);
    draw_bar(console, 19, 1, screen_columns, lower_half_block);
    console.write_at(1, 59, 12, "  SELECT VEHICLE  ");
    if (!any_active_vehicle(state.control)) {
        for (int i = 0; i < 3; ++i) console.beep();
        console.write_at(18, 30, 13, "NO ACTIVE VEHICLES FOUND");
        console.pause_loops(3000);
        // Keys typed at the notice were not meant for the menu.
        console.flush_keys();
    } else {
        console.write_at(21, 2, 11, texts_of(VehicleOperation::select).short_esc);
        draw_vehicle_list(console, state.control);
        VehiclePrompt prompt(console, state.control, VehicleOperation::select);
        if (run_name_prompt(prompt) == NameOutcome::found) select_vehicle(state.control, prompt.found_slot);
    }
    // The buffer holds record 1 again, as the hand-over's request writes it back.
    read_record(state.control, 1);
    state.vehicle = field_text(state.control, control_field::name);
    console.show_cursor(false);
    draw_whole_menu(console, state);
}

}  // namespace

void run_tlmenu(Console& console) {
    TlmenuState state;
    start_program(console);
    console.set_text_mode();
    console.show_cursor(false);
    draw_menu(console);
    open_files(state);
    draw_status_line(console, state);

    for (;;) {
        const Key key = classify_key(console.read_key());
        // Only function keys choose; typed letters are passed over without a sound.
        if (!is_extended_key(key)) continue;
        const MenuItem* chosen = nullptr;
        for (const MenuItem& item : menu_items)
            if (item.built && item.key == key) chosen = &item;
        if (!chosen) {
            console.beep();
            continue;
        }
        switch (chosen->choice) {
        case Choice::report:
            report_hand_over(console, state, chosen->request, chosen->message, "TLGTM.EXE");
        case Choice::main_menu:
            report_hand_over(console, state, chosen->request, chosen->message, "TMENU.EXE");
        case Choice::exit:
            exit_to_shell(console, state);
        case Choice::in_place:
            chosen->in_place(console, state);
            break;
        }
    }
}
