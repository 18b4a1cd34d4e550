#include "tmenu.h"

#include <string>

#include "files/control_files.h"
#include "program/program.h"

namespace {

constexpr unsigned char upper_half_block = 223;
constexpr unsigned char lower_half_block = 220;

struct MenuChoice {
    char scan;
    const char* program;
    const char* loading_message;
};

constexpr MenuChoice choices[] = {
    {';', "TVEHMGR.EXE", "LOADING VEHICLE MANAGER PROGRAM - PLEASE WAIT"},
    {'<', "TFUEL.EXE", "LOADING FUEL-LOG PROGRAM - PLEASE WAIT"},
    {'=', "TMAINT.EXE", "LOADING MAINT/ACCESS/MISC-LOG PROGRAM - PLEASE WAIT"},
    {'>', "TLMENU.EXE", "LOADING REPORT MENU PROGRAM - PLEASE WAIT"},
};
constexpr char exit_scan = 'D';  // F10

void draw_bar(Console& console, int row, unsigned char block) {
    console.set_colour(1);
    for (int column = 1; column <= screen_columns; ++column) {
        console.move_cursor(row, column);
        console.write_line(std::string(1, static_cast<char>(block)));
    }
}

void draw_item(Console& console, int row, const char* key, const char* text) {
    console.write_at(row, 12, 15, key);
    console.new_line();
    console.write_at(row, 17, 2, text);
    console.new_line();
}

void draw_menu(Console& console) {
    draw_bar(console, 1, upper_half_block);
    console.write_at(1, 31, 3, " Pelor Software ");
    console.new_line();
    draw_bar(console, 22, lower_half_block);
    console.write_at(2, 29, 3, "Tarnwick Motor Ledger");
    console.new_line();
    console.write_at(4, 31, 7, "**  MAIN MENU  **");
    console.new_line();
    draw_item(console, 6, "F1", "VEHICLE MANAGER");
    draw_item(console, 8, "F2", "FUEL-LOG");
    draw_item(console, 10, "F3", "MAINT/ACCESS/MISC-LOG");
    draw_item(console, 12, "F4", "REPORTS");
    draw_item(console, 16, "F10", "EXIT TO SHELL");
    console.write_at(20, 22, 11, "PRESS THE FUNCTION KEY OF YOUR CHOICE");
    console.new_line();
}

// Row 24 is written without line ends: a line end there would scroll the menu.
void draw_status_line(const MenuState& state, Console& console) {
    console.write_at(24, 14, 3, "SELECTED VEHICLE:");
    console.write_at(24, 33, 15, state.vehicle.empty() ? "NO VEHICLE SELECTED" : state.vehicle);
    console.write_at(24, 56, 3, "DRIVE:");
    console.write_at(24, 64, 15, std::string(1, state.drive));
}

void open_files(MenuState& state) {
    state.drive = read_data_drive();
    open_control_file(state.control, state.drive);
    state.vehicle = current_vehicle_name(read_control_record(state.control, 1));
}

[[noreturn]] void start_choice(Console& console, const MenuChoice& choice) {
    console.set_colour(7, 0);
    console.flush_keys();
    console.clear_screen();
    console.set_colour(6);
    console.move_cursor(12, 10);
    console.write_line(choice.loading_message);
    console.show_cursor(false);
    hand_over(console, choice.program);
}

[[noreturn]] void exit_to_shell(Console& console) {
    console.set_colour(7, 0);
    console.flush_keys();
    console.clear_screen();
    end_program(console);
}

}  // namespace

void run_tmenu(Console& console) {
    MenuState state;
    start_program(console);
    console.set_text_mode();
    console.show_cursor(false);
    draw_menu(console);
    open_files(state);
    draw_status_line(state, console);
    for (;;) {
        std::string key = console.read_key();
        // Ordinary keys (and no key at all) are passed over silently.
        if (key.size() != 2) continue;
        if (key[1] == exit_scan) exit_to_shell(console);
        for (const MenuChoice& choice : choices)
            if (key[1] == choice.scan) start_choice(console, choice);
        console.beep();
    }
}
