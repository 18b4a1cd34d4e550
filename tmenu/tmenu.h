// The main menu: the suite's starting screen, from which the vehicle manager, the logs and
// books of the vehicle and the report menu are started, and from which the user leaves for
// the shell.
#pragma once

#include <string>

#include "screen/console.h"
#include "files/record_file.h"

struct MenuState {
    char drive = 0;            // the data drive from TDRIVE.CTL
    RecordFile control;        // TML.CTL, held (and locked) until the hand-over
    std::string vehicle;       // the current vehicle, empty when none is selected
    // Shown at the right of the status line (row 24) in colour 12 when not empty, such as
    // the number of services due; cut at column 79.
    std::string status_note;
};

constexpr int status_note_column = 58;
constexpr int status_note_colour = 12;

// Row 24: the selected vehicle, the data drive and the status note.
void draw_menu_status_line(const MenuState& state, Console& console);

void run_tmenu(Console& console);
