/*
 * Swaps control bytes for blanks one for one, keeping the length.
 */
#include "core/texts.h"

std::string shown_text(std::string_view text) {
    std::string shown(text);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return shown;
}
