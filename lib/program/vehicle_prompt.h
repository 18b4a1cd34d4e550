// The vehicle list and the name prompt with which a vehicle is chosen: the vehicle
// manager's select, add, delete and change defaults, and the report menu's select vehicle.
// The list fills rows 3-14 from the 20 slots of TML.CTL; the prompt asks on row 16, shows
// its messages on row 18 and its help on rows 21-22.
#pragma once

#include <string>
#include <string_view>

#include "files/record_file.h"
#include "screen/console.h"
#include "screen/colours.h"
#include "screen/field_entry.h"

// The prompt's screen, which the vehicle manager's own prompts keep: the prompt line on row
// 16, messages on row 18 from column 9, help on rows 21-24 from column 2 (the Esc line on
// 21, the Enter line on 22).
namespace vehicle_screen {
constexpr int prompt_row = 16;
constexpr int message_column = 9;
constexpr int help_column = 2;
constexpr int esc_help_row = 21;
constexpr int enter_help_row = 22;
constexpr int first_help_row = 21;
constexpr int last_help_row = 24;

constexpr int label_colour = colour::normal;
constexpr int prompt_colour = colour::prompt;
constexpr int help_colour = colour::help;
}  // namespace vehicle_screen

// Blanks the help rows 21-24; the cursor stays where it was.
void clear_vehicle_help_lines(Console& console);
// A help line from column 2; the cursor stays, and the help colour stays in force.
void vehicle_help_line(Console& console, int row, std::string_view text);

enum class VehicleOperation { select, add, remove, change };

enum class NameOutcome {
    cancelled,        // Esc in the name field
    global_defaults,  // "@" while changing defaults
    found,            // found_slot holds the slot the name settled on
};

struct VehiclePrompt {
    VehiclePrompt(Console& c, RecordFile& control_file, VehicleOperation op, MessageLine& line)
        : console(c), control(control_file), operation(op), message(line) {}

    Console& console;
    RecordFile& control;  // TML.CTL, open
    VehicleOperation operation;
    // "@" asks for the global defaults instead of a vehicle (change defaults only).
    bool global_key = false;
    // The program's message line. While the prompt runs, each message blanks the whole row
    // first: the answers to a name differ in length, and some outlive the next key.
    MessageLine& message;
    std::string typed;     // the name typed so far
    std::string name_key;  // the typed name blank-padded to 8
    int found_slot = 0;
};

// The help lines of an operation's name prompt.
struct VehicleOperationTexts {
    const char* short_esc;  // while nothing is typed: "Esc = CANCEL SELECT"
    const char* long_esc;   // once something is typed, with the Enter line
    const char* enter;      // "Enter = SELECT VEHICLE"
};
const VehicleOperationTexts& texts_of(VehicleOperation operation);

// Colour 2, slots 4-15 at column 2 and slots 16-23 at column 12, each from row 3, skipping
// free slots.
void draw_vehicle_list(Console& console, RecordFile& control);

// Asks for names until one settles the operation: an existing vehicle (select, delete,
// change defaults) or a free slot for a new name (add). Esc leaves the screen for the
// caller's own finish step.
NameOutcome run_name_prompt(VehiclePrompt& prompt);

