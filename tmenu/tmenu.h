// The main menu: the suite's starting screen, from which the vehicle manager, the two logs
// and the report menu are started, and from which the user leaves for the shell.
#pragma once

#include <string>

#include "screen/console.h"
#include "files/record_file.h"

struct MenuState {
    char drive = 0;            // the data drive from TDRIVE.CTL
    RecordFile control;        // TML.CTL, held (and locked) until the hand-over
    std::string vehicle;       // the current vehicle, empty when none is selected
};

void run_tmenu(Console& console);
