// The tire records of the selected vehicle ("<name>.TIR"), ten to a page as a log: date,
// odometer, wheel position, what was done (INSTALL, ROTATE, REMOVE, REPAIR, INSPECT),
// brand, model, size, DOT code, tread depth, pressure, cost, paid code and a note. F1
// adds, F2 changes, F3 deletes a record; F9 prints a blank tire form.
#pragma once

#include <string>

#include "screen/console.h"

void run_ttires(Console& console);

// The wheel positions and the actions a tire record takes (either case, blanks around).
bool tire_position_known(const std::string& text);
bool tire_action_known(const std::string& text);
