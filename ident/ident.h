// The identification and registration cards of the selected vehicle ("<name>.IDR"): the
// year, make and model, VIN and plate, title and registration with its expiry date, the
// purchase, the engine and running gear, key and paint codes, and eight note lines.
#pragma once

#include "screen/console.h"

void run_tident(Console& console);
