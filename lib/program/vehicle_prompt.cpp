#include "program/vehicle_prompt.h"

#include <string_view>

#include "files/control_files.h"
#include "screen/screen_parts.h"

namespace {

// The prompt's screen: the name field on row 16 after its label, messages on row 18 from
// column 9, help lines on rows 21 and 22 from column 2.
using namespace vehicle_screen;
constexpr int label_column = 2;
constexpr int name_column = 22;
constexpr int name_width = 8;

// The vehicle list: slots 4-15 in the left column, 16-23 in the right one, from row 3.
constexpr int list_row = 3;
constexpr int left_list_column = 2;
constexpr int right_list_column = 12;
constexpr int last_left_slot = 15;

// REPORT.GAS and REPORT.MNT are the report files that every file report replaces, so a
// vehicle of that name would lose its logs to the next report.
constexpr std::string_view reserved_vehicle_name = "REPORT  ";

// The row is blanked in the colour in force, which stays.
void clear_row_keeping_cursor(Console& console, int row) {
    int saved_row = console.cursor_row(), saved_column = console.cursor_column();
    blank_rows(console, row, row, screen_columns);
    console.move_cursor(saved_row, saved_column);
}

// The answers to a typed name stay on the line while the name is typed again.
void show_answer(VehiclePrompt& p, std::string_view text) {
    show_standing_message(p.console, p.message, text, message_column);
}

void show_short_esc_line(Console& console, VehicleOperation operation) {
    clear_vehicle_help_lines(console);
    vehicle_help_line(console, esc_help_row, texts_of(operation).short_esc);
}

void show_typed_help_lines(Console& console, VehicleOperation operation) {
    // The "@" line is longer than the Enter line that replaces it.
    if (operation == VehicleOperation::change) clear_vehicle_help_lines(console);
    vehicle_help_line(console, esc_help_row, texts_of(operation).long_esc);
    vehicle_help_line(console, enter_help_row, texts_of(operation).enter);
}

// The eight-character name field: "0"-"9", "-" and "A"-"Z", lower case taken as capitals,
// Enter once something is typed; "@" asks for the global defaults where they can be
// changed. The help lines follow what is typed.
Field name_field(VehiclePrompt& p) {
    Field f = text_field(prompt_row, name_column, name_width, message_column);
    f.accepted = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    f.capitals = true;
    f.enter = EnterKey::writes_unless_empty;
    f.message = "* INVALID CHARACTER - VALID CHARACTERS ARE:  0-9, -, A-Z (CAPS) *";
    if (p.global_key) f.exit_char = '@';
    f.on_typed = [&p](int) { show_typed_help_lines(p.console, p.operation); };
    f.on_removed = [&p](int length) {
        if (length == 0) show_short_esc_line(p.console, p.operation);
    };
    return f;
}

enum class FieldEnd { typed, cancelled, global_defaults };

FieldEnd run_name_field(VehiclePrompt& p) {
    Console& c = p.console;
    c.set_colour(prompt_colour);
    c.move_cursor(prompt_row, label_column);
    c.flush_keys();
    c.write_line("ENTER VEHICLE NAME: ");
    p.message.shown = false;
    p.typed.clear();
    const Field field = name_field(p);
    draw_mask(c, field);
    switch (enter_field(c, p.message, field, p.typed, true)) {
    case FieldResult::exit_char: return FieldEnd::global_defaults;
    case FieldResult::written: return FieldEnd::typed;
    default: return FieldEnd::cancelled;
    }
}

}  // namespace

void clear_vehicle_help_lines(Console& console) {
    int saved_row = console.cursor_row(), saved_column = console.cursor_column();
    // 79 blanks: a character in column 80 of row 24 would scroll the screen.
    blank_rows(console, first_help_row, last_help_row, screen_columns - 1);
    console.move_cursor(saved_row, saved_column);
}

void vehicle_help_line(Console& console, int row, std::string_view text) {
    int saved_row = console.cursor_row(), saved_column = console.cursor_column();
    console.write_at(row, help_column, help_colour, text);
    console.move_cursor(saved_row, saved_column);
}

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
    int left_row = list_row, right_row = list_row;
    for (int slot : listed_slots(control)) {
        std::string name = read_control_record(control, slot).name;
        if (slot <= last_left_slot)
            console.move_cursor(left_row++, left_list_column);
        else
            console.move_cursor(right_row++, right_list_column);
        // A name left by a damaged or edited file may hold control bytes.
        console.write_text(shown_text(name));
    }
}

NameOutcome run_name_prompt(VehiclePrompt& p) {
    struct BlankedRow {
        MessageLine& line;
        bool before;
        explicit BlankedRow(MessageLine& l) : line(l), before(l.blanks_row_first) {
            line.blanks_row_first = true;
        }
        ~BlankedRow() { line.blanks_row_first = before; }
    } blanked(p.message);
    for (;;) {
        clear_message(p.console, p.message);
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
                show_answer(p, "* REPORT IS RESERVED - PLEASE ENTER A NEW NAME *");
            } else if (active_vehicle_named(p.control, p.name_key)) {
                show_answer(p, "* VEHICLE ALREADY EXISTS - PLEASE ENTER A NEW NAME *");
            } else {
                p.found_slot = lowest_free_slot(p.control);
                if (p.found_slot != 0) return NameOutcome::found;
                show_answer(p, "* VEHICLE NOT FOUND - PLEASE ENTER AGAIN *");
            }
        } else {
            p.found_slot = find_vehicle(p.control, p.name_key);
            if (p.found_slot != 0) return NameOutcome::found;
            show_answer(p, "* VEHICLE NOT FOUND - PLEASE ENTER AGAIN *");
        }
        show_short_esc_line(p.console, p.operation);
    }
}
