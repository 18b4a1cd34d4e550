// Stored texts as the screens, printouts and report files show them.
#pragma once

#include <string>
#include <string_view>

// Zero bytes (fields never assigned, such as the beginning record's paid code and comments)
// and other control bytes of a stored text as blanks, so that no byte of a record can move
// the cursor, clear the screen, sound the bell or break a printed line.
std::string shown_text(std::string_view text);
