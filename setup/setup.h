// The drive setup: asks for the data drive letter and rewrites the drive file TDRIVE.CTL of
// the current directory. It only rewrites an existing drive file and starts no other
// program.
#pragma once

#include <string>

#include "core/currency.h"
#include "core/date_order.h"
#include "screen/console.h"
#include "screen/field_entry.h"

struct SetupState {
    std::string letter;   // the typed drive letter, at most one character
    MessageLine message;  // the invalid-character message, on row 19
    DateOrder dates = DateOrder::mdy;  // the home's, chosen with "/" beside the drive
    Currency currency = Currency::dollar;  // the home's, chosen with "$" beside the drive
};

void run_setup(Console& console);
