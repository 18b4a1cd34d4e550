// The vehicle manager: choosing the vehicle the log and report programs work on, adding
// vehicles (with their nine files) and deleting them, and setting the company name and the
// code texts, for one vehicle or as the defaults of vehicles added later.
#pragma once

#include <string>

#include "core/units.h"
#include "screen/console.h"
#include "files/record_file.h"
#include "screen/field_entry.h"

// The 18 code texts of a control record, each at most its field's width.
struct CodeTexts {
    std::string paid[6];     // A-F, 15 each
    std::string maint[8];    // G-N, 13 each
    std::string travel[4];   // A-D, 10 each
};

struct TvehmgrState {
    explicit TvehmgrState(Console& c) : console(c) {}

    Console& console;
    // Which operation is requested or running.
    enum class Mode {
        title,            // the title screen shows, keys are read
        finished,         // an operation ended; the title screen comes back
        selecting,
        adding,           // a new vehicle's name is asked for
        creating,         // a new vehicle's texts and odometer are typed
        deleting,
        changing,         // change defaults, for a vehicle or the global ones
        leaving,          // back to the main menu
    };
    Mode mode = Mode::title;
    bool global_mode = false;  // the global defaults are being changed
    // A message stands that the next key clears.
    MessageLine message;
    char drive = 0;
    RecordFile control;       // TML.CTL, open from start-up to the hand-over

    std::string company;      // company record, 40 bytes
    CodeTexts global_texts;   // global-defaults record

    // Working values of the entry screens.
    std::string working_company;
    CodeTexts working;
    std::string odometer_text;  // six digits, the point, one digit once complete
    Units units = Units::us;    // a new vehicle's, chosen beside its odometer

    int found_slot = 0;       // the slot the name prompt settled on
    std::string name_key;     // the typed name blank-padded to 8
};

void run_tvehmgr(Console& console);
