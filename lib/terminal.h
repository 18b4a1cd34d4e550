// The real terminal: ncursesw renders the screen model and decodes key sequences.
// This header keeps curses out of everything else.
#pragma once

#include <memory>
#include <string>

#include "console.h"

// Starts curses on the controlling terminal (raw keys, no echo, hidden keypad quirks).
std::unique_ptr<Terminal> open_real_terminal();
// Leaves curses; with keep_screen the last picture stays (hand-over), otherwise the
// terminal is returned as it was found.
void close_real_terminal(bool keep_screen);
