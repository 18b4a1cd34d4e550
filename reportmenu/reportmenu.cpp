#include "reportmenu.h"

#include "files/control_files.h"
#include "program/program.h"
#include "screen/screen_parts.h"

namespace {

// Item texts of the menu; those without a key are titles of reports this suite does not
// have, shown so that the menu reads like the rest of the family's menus.
struct MenuText {
    int row;
    int column;
    int colour;
    const char* text;
};

constexpr int key_colour = 15;
constexpr int item_colour = 2;

constexpr MenuText menu_texts[] = {
    {6, 12, key_colour, "F1"},
    {6, 17, item_colour, "FUEL-LOG"},
    {6, 56, item_colour, "COST PER MILE"},
    {8, 17, item_colour, "TRAVEL-LOG"},
    {8, 56, item_colour, "SELECT VEHICLE"},
    {10, 12, key_colour, "F3"},
    {10, 17, item_colour, "MAINT/ACCESS/MISC-LOG"},
    {10, 50, key_colour, "SF3"},
    {10, 56, item_colour, "RETURN TO MAIN MENU"},
    {12, 17, item_colour, "IDENTIFICATION/REGISTRATION"},
    {12, 50, key_colour, "SF4"},
    {12, 56, item_colour, "EXIT TO DOS"},
    {14, 17, item_colour, "INSURANCE"},
    {16, 17, item_colour, "TIRES"},
    {18, 17, item_colour, "LOAN/LEASE"},
    {20, 17, item_colour, "MAINTENANCE/REMINDER"},
};

void draw_bar(Console& console, int row, unsigned char ch) {
    console.set_colour(1);
    for (int column = 1; column <= screen_columns; ++column) {
        console.move_cursor(row, column);
        console.write_line(std::string(1, static_cast<char>(ch)));
    }
}

void draw_menu(Console& console) {
    draw_bar(console, 1, 223);
    console.set_colour(3);
    console.move_cursor(1, 31);
    console.write_line(" Pelor Software ");
    draw_bar(console, 22, 220);
    console.write_at(2, 29, 3, "Tarnwick Motor Ledger");
    console.new_line();
    console.write_at(4, 30, 7, "**  REPORT MENU  **");
    console.new_line();
    for (const MenuText& item : menu_texts) {
        console.write_at(item.row, item.column, item.colour, item.text);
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
        std::string key = console.read_key();
        // Only function keys choose; typed letters (a "V" would look like Shift+F3's scan
        // character) are passed over without a sound.
        if (key.size() != 2) continue;
        switch (key[1]) {
        case ';':
            report_hand_over(console, state, "F1", "LOADING FUEL-LOG REPORT PROGRAM - PLEASE WAIT",
                             "TLGTM.EXE");
        case '=':
            report_hand_over(console, state, "F3",
                             "LOADING MAINT/ACCESS/MISC REPORT PROGRAM - PLEASE WAIT", "TLGTM.EXE");
        case 'V':
            report_hand_over(console, state, "  ", "LOADING MAIN MENU PROGRAM - PLEASE WAIT",
                             "TMENU.EXE");
        case 'W':
            exit_to_shell(console, state);
        default:
            console.beep();
        }
    }
}
