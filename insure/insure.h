// The insurance cards of the selected vehicle ("<name>.INS"): company, agent and policy,
// the period and its premium, ten coverage lines and eight note lines.
#pragma once

#include "screen/console.h"

void run_tinsure(Console& console);
