// The drive setup: asks for the data drive letter and rewrites the drive file TDRIVE.CTL of
// the current directory. It only rewrites an existing drive file and starts no other
// program.
#pragma once

#include <string>

#include "screen/console.h"

struct SetupState {
    std::string letter;          // the typed drive letter, at most one character
    int field_length = 1;
    bool message_shown = false;  // the invalid-character message is on row 19
    int saved_row = 0;           // the cursor while a message line is written
    int saved_column = 0;
};

void run_setup(Console& console);
