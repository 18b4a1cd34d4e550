#include "program/vehicle_prompt.h"

#include <string_view>

#include "files/control_files.h"
#include "screen/screen_parts.h"

namespace {

constexpr char esc = 27;
constexpr char enter = 13;
constexpr char backspace = 8;

constexpr int prompt_row = 16;
constexpr int message_row = 18;
constexpr int name_width = 8;

constexpr int label_colour = 2;
constexpr int prompt_colour = 6;
constexpr int help_colour = 11;
constexpr int message_colour = 13;
constexpr int value_colour = 15;

// REPORT.GAS and REPORT.MNT are the report files that every file report replaces, so a
// vehicle of that name would lose its logs to the next report.
constexpr std::string_view reserved_vehicle_name = "REPORT  ";

void write_blanks(Console& console, int row, int count) {
    console.move_cursor(row, 1);
    console.write_text(std::string(count, ' '));
}

void clear_row_keeping_cursor(Console& console, int row) {
    int saved_row = console.cursor_row(), saved_column = console.cursor_column();
    write_blanks(console, row, screen_columns);
    console.move_cursor(saved_row, saved_column);
}

void clear_help_lines(Console& console) {
    int saved_row = console.cursor_row(), saved_column = console.cursor_column();
    // 79 blanks: a character in column 80 of row 24 would scroll the screen.
    for (int row = 21; row <= 24; ++row) write_blanks(console, row, screen_columns - 1);
    console.move_cursor(saved_row, saved_column);
}

void help_line(Console& console, int row, std::string_view text) {
    int saved_row = console.cursor_row(), saved_column = console.cursor_column();
    console.write_at(row, 2, help_colour, text);
    console.move_cursor(saved_row, saved_column);
}

void show_message(VehiclePrompt& p, std::string_view text, bool vanishes) {
    int saved_row = p.console.cursor_row(), saved_column = p.console.cursor_column();
    // A longer message before this one must not leave its tail on the line ("ME *").
    write_blanks(p.console, message_row, screen_columns);
    p.console.write_at(message_row, 9, message_colour, text);
    p.console.beep();
    if (vanishes) p.message.shown = true;
    p.console.move_cursor(saved_row, saved_column);
}

void clear_message_if_pending(VehiclePrompt& p) {
    if (!p.message.shown) return;
    clear_row_keeping_cursor(p.console, message_row);
    p.message.shown = false;
}

void show_short_esc_line(Console& console, VehicleOperation operation) {
    clear_help_lines(console);
    help_line(console, 21, texts_of(operation).short_esc);
}

void show_typed_help_lines(Console& console, VehicleOperation operation) {
    // The "@" line is longer than the Enter line that replaces it.
    if (operation == VehicleOperation::change) clear_help_lines(console);
    help_line(console, 21, texts_of(operation).long_esc);
    help_line(console, 22, texts_of(operation).enter);
}

bool refused_name_character(char ch) {
    return ch < '-' || ch > 'Z' || (ch > '9' && ch < 'A') || (ch > '-' && ch < '0');
}

// Takes the last character back and shades its cell again.
void delete_name_character(VehiclePrompt& p) {
    Console& c = p.console;
    if (p.typed.size() == name_width) c.show_cursor(true);
    if (p.typed.size() == 1) show_short_esc_line(c, p.operation);
    p.typed.pop_back();
    c.set_colour(prompt_colour);
    c.move_cursor(0, c.cursor_column() - 1);
    c.write_text(std::string(1, static_cast<char>(medium_shade)));
    c.move_cursor(0, c.cursor_column() - 1);
    c.set_colour(value_colour);
}

enum class FieldEnd { typed, cancelled, global_defaults };

// The eight-character name field of row 16.
FieldEnd run_name_field(VehiclePrompt& p) {
    Console& c = p.console;
    c.set_colour(prompt_colour);
    c.move_cursor(prompt_row, 2);
    c.flush_keys();
    c.write_line("ENTER VEHICLE NAME: ");
    p.message.shown = false;
    p.typed.clear();
    c.move_cursor(prompt_row, 22);
    c.show_cursor(true);
    c.set_colour(prompt_colour);
    c.write_text(std::string(name_width, static_cast<char>(medium_shade)));
    c.move_cursor(prompt_row, 22);
    c.show_cursor(true);
    for (;;) {
        c.set_colour(value_colour);
        char ch = c.wait_key();
        clear_message_if_pending(p);
        if (ch == esc) {
            c.show_cursor(false);
            return FieldEnd::cancelled;
        }
        if (ch == '@' && p.global_key) return FieldEnd::global_defaults;
        if (ch == enter && !p.typed.empty()) {
            c.show_cursor(false);
            return FieldEnd::typed;
        }
        if (ch == backspace) {
            if (p.typed.empty())
                c.beep();
            else
                delete_name_character(p);
            continue;
        }
        if (p.typed.size() == name_width) {
            c.beep();
            c.show_cursor(false);
            continue;
        }
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (refused_name_character(ch)) {
            show_message(p, "* INVALID CHARACTER - VALID CHARACTERS ARE:  0-9, -, A-Z (CAPS) *", true);
            continue;
        }
        p.typed += ch;
        c.write_text(std::string(1, ch));
        show_typed_help_lines(c, p.operation);
        if (p.typed.size() == name_width) {
            c.beep();
            c.show_cursor(false);
        }
    }
}

}  // namespace

const VehicleOperationTexts& texts_of(VehicleOperation operation) {
    static const VehicleOperationTexts select{"Esc = CANCEL SELECT", "Esc   = CANCEL SELECT", "Enter = SELECT VEHICLE"};
    static const VehicleOperationTexts add{"Esc = CANCEL ADD", "Esc   = CANCEL ADD", "Enter = ADD NEW VEHICLE"};
    static const VehicleOperationTexts remove{"Esc = CANCEL DELETE", "Esc   = CANCEL DELETE",
                                              "Enter = DELETE VEHICLE"};
    static const VehicleOperationTexts change{"Esc = CANCEL CHANGE", "Esc   = CANCEL CHANGE",
                                              "Enter = CHANGE DEFAULTS"};
    switch (operation) {
    case VehicleOperation::select: return select;
    case VehicleOperation::add: return add;
    case VehicleOperation::remove: return remove;
    case VehicleOperation::change: break;
    }
    return change;
}

void draw_vehicle_list(Console& console, RecordFile& control) {
    console.set_colour(label_colour);
    int left_row = 3, right_row = 3;
    for (int slot : listed_slots(control)) {
        std::string name = read_control_record(control, slot).name;
        if (slot <= 15)
            console.move_cursor(left_row++, 2);
        else
            console.move_cursor(right_row++, 12);
        // A name left by a damaged or edited file may hold control bytes.
        console.write_text(shown_text(name));
    }
}

NameOutcome run_name_prompt(VehiclePrompt& p) {
    for (;;) {
        clear_message_if_pending(p);
        FieldEnd end = run_name_field(p);
        clear_row_keeping_cursor(p.console, prompt_row);
        if (end == FieldEnd::global_defaults) return NameOutcome::global_defaults;
        if (end == FieldEnd::cancelled) {
            p.console.show_cursor(false);
            return NameOutcome::cancelled;
        }
        p.name_key = p.typed;
        p.name_key.resize(name_width, ' ');
        // The messages below stay while the name is typed again.
        if (p.operation == VehicleOperation::add) {
            if (p.name_key == reserved_vehicle_name) {
                show_message(p, "* REPORT IS RESERVED - PLEASE ENTER A NEW NAME *", false);
            } else if (active_vehicle_named(p.control, p.name_key)) {
                show_message(p, "* VEHICLE ALREADY EXISTS - PLEASE ENTER A NEW NAME *", false);
            } else {
                p.found_slot = lowest_free_slot(p.control);
                if (p.found_slot != 0) return NameOutcome::found;
                show_message(p, "* VEHICLE NOT FOUND - PLEASE ENTER AGAIN *", false);
            }
        } else {
            p.found_slot = find_vehicle(p.control, p.name_key);
            if (p.found_slot != 0) return NameOutcome::found;
            show_message(p, "* VEHICLE NOT FOUND - PLEASE ENTER AGAIN *", false);
        }
        show_short_esc_line(p.console, p.operation);
    }
}
