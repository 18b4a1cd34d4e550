#include "reportmenu.h"

#include "files/control_files.h"
#include "program/program.h"
#include "program/vehicle_prompt.h"
#include "screen/colours.h"
#include "screen/keys.h"
#include "screen/screen_parts.h"

namespace {

// Where the report menu stands in the menus' frame: its heading, the items in two columns,
// the status line, the loading message, and the vehicle select's screen.
namespace menu_layout {
constexpr int heading_column = 30;
constexpr int left_key = 12, left_text = 17;    // the logs' and the books' reports
constexpr int right_key = 50, right_text = 56;  // cost per mile, the select and the ways out
constexpr int status_row = 24;
constexpr int vehicle_label_column = 19, vehicle_column = 38;
constexpr int drive_label_column = 51, drive_column = 59;
constexpr int loading_row = 12, loading_column = 10;
}  // namespace menu_layout

// The select's own screen: the vehicle manager's bars and list between them.
namespace select_layout {
constexpr int top_bar_row = 1;
constexpr int lower_bar_row = 19;
constexpr int title_row = 1, title_column = 59;
constexpr int notice_row = 18, notice_column = 30;
constexpr int help_row = 21, help_column = 2;
}  // namespace select_layout

using menu_layout::left_key, menu_layout::left_text, menu_layout::right_key, menu_layout::right_text;

// What a chosen item does without leaving the menu (the select of a vehicle).
using InPlaceAction = void (*)(Console&, TlmenuState&);
void select_vehicle_here(Console& console, TlmenuState& state);

enum class Choice { report, main_menu, exit, in_place };

// One row per item of the menu. An item whose book is not built yet (built false) shows
// its title without a key, and its key beeps as any key without an action does; building
// the book is setting built and, for an in-place item, naming its action.
struct MenuItem {
    int row;
    int key_column;     // the key label, left_key or right_key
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
    {6, left_key, "F1", Key::f1, left_text, "FUEL-LOG", Choice::report, true, "F1",
     "LOADING FUEL-LOG REPORT PROGRAM - PLEASE WAIT"},
    {6, right_key, "SF1", Key::shift_f1, right_text, "COST PER MILE", Choice::report, true, "S1",
     "LOADING COST PER MILE REPORT PROGRAM - PLEASE WAIT"},
    {8, left_key, "F2", Key::f2, left_text, "TRAVEL-LOG", Choice::report, true, "F2",
     "LOADING TRAVEL-LOG REPORT PROGRAM - PLEASE WAIT"},
    {8, right_key, "SF2", Key::shift_f2, right_text, "SELECT VEHICLE", Choice::in_place, true, "", "",
     select_vehicle_here},
    {10, left_key, "F3", Key::f3, left_text, "MAINT/ACCESS/MISC-LOG", Choice::report, true, "F3",
     "LOADING MAINT/ACCESS/MISC REPORT PROGRAM - PLEASE WAIT"},
    {10, right_key, "SF3", Key::shift_f3, right_text, "RETURN TO MAIN MENU", Choice::main_menu, true, "  ",
     "LOADING MAIN MENU PROGRAM - PLEASE WAIT"},
    {12, left_key, "F4", Key::f4, left_text, "IDENTIFICATION/REGISTRATION", Choice::report, true, "F4",
     "LOADING IDENTIFICATION/REGISTRATION REPORT PROGRAM - PLEASE WAIT"},
    {12, right_key, "SF4", Key::shift_f4, right_text, "EXIT TO DOS", Choice::exit, true, "  ", ""},
    {14, left_key, "F5", Key::f5, left_text, "INSURANCE", Choice::report, true, "F5",
     "LOADING INSURANCE REPORT PROGRAM - PLEASE WAIT"},
    {16, left_key, "F6", Key::f6, left_text, "TIRES", Choice::report, true, "F6",
     "LOADING TIRES REPORT PROGRAM - PLEASE WAIT"},
    {18, left_key, "F7", Key::f7, left_text, "LOAN/LEASE", Choice::report, true, "F7",
     "LOADING LOAN/LEASE REPORT PROGRAM - PLEASE WAIT"},
    {20, left_key, "F8", Key::f8, left_text, "MAINTENANCE/REMINDER", Choice::report, true, "F8",
     "LOADING MAINTENANCE/REMINDER REPORT PROGRAM - PLEASE WAIT"},
};

void draw_menu(Console& console) {
    draw_menu_frame(console, "**  REPORT MENU  **", menu_layout::heading_column);
    for (const MenuItem& item : menu_items) {
        if (item.built) {
            console.write_at(item.row, item.key_column, colour::highlight, item.label);
            console.new_line();
        }
        console.write_at(item.row, item.text_column, colour::normal, item.text);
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
    using namespace menu_layout;
    console.write_at(status_row, vehicle_label_column, colour::caption, "SELECTED VEHICLE:");
    // Control bytes of a damaged field would clear or scroll the screen: they show as blanks.
    console.write_at(status_row, vehicle_column, colour::highlight, shown_text(state.vehicle));
    console.write_at(status_row, drive_label_column, colour::caption, "DRIVE:");
    console.write_at(status_row, drive_column, colour::highlight, std::string(1, state.drive));
}

// Record 1 goes back exactly as it was read but for the request: the vehicle manager's
// copy of the current vehicle must survive the trip through the report generator.
void write_request(TlmenuState& state, std::string_view request) {
    set_field(state.control, control_field::request, request);
    write_record(state.control, 1);
}

[[noreturn]] void report_hand_over(Console& console, TlmenuState& state, std::string_view request,
                                   std::string_view message, std::string_view program) {
    console.set_colour(colour::heading, colour::black);
    // Keys typed ahead of the menu key are dropped here; keys typed while the loading
    // message shows are left for the next program.
    console.flush_keys();
    console.clear_screen();
    console.write_at(menu_layout::loading_row, menu_layout::loading_column, colour::prompt, message);
    console.new_line();
    console.show_cursor(false);
    write_request(state, request);
    hand_over(console, program);
}

[[noreturn]] void exit_to_shell(Console& console, TlmenuState& state) {
    console.set_colour(colour::heading, colour::black);
    console.flush_keys();
    console.clear_screen();
    write_request(state, "  ");
    end_program(console);
}

void draw_whole_menu(Console& console, const TlmenuState& state) {
    console.set_colour(colour::heading, colour::black);
    console.clear_screen();
    draw_menu(console);
    draw_status_line(console, state);
}

// The vehicle manager's select on a screen of its own: the vehicle list and the name
// prompt, record 1 written the same way, then the menu again with the vehicle chosen (or
// the old one after Esc) on its status line.
void select_vehicle_here(Console& console, TlmenuState& state) {
    using namespace select_layout;
    console.set_colour(colour::heading, colour::black);
    console.clear_screen();
    draw_bar(console, top_bar_row, 1, screen_columns, upper_half_block);
    draw_bar(console, lower_bar_row, 1, screen_columns, lower_half_block);
    console.write_at(title_row, title_column, colour::title, "  SELECT VEHICLE  ");
    if (!any_active_vehicle(state.control)) {
        for (int i = 0; i < 3; ++i) console.beep();
        console.write_at(notice_row, notice_column, colour::message, "NO ACTIVE VEHICLES FOUND");
        console.pause_loops(3000);
        // Keys typed at the notice were not meant for the menu.
        console.flush_keys();
    } else {
        console.write_at(help_row, help_column, colour::help, texts_of(VehicleOperation::select).short_esc);
        draw_vehicle_list(console, state.control);
        MessageLine message;
        VehiclePrompt prompt(console, state.control, VehicleOperation::select, message);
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
