// The service schedule and reminders: the selected vehicle's due list, most urgent first,
// and the keys that add, change and delete its scheduled services and reminders, mark a
// reminder done and print the list.
#pragma once

#include "screen/console.h"

void run_tremind(Console& console);
