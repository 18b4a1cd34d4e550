// Typed keys: what a key code read from the console (one character, or character 0 and the
// scan character; see keys:: in console.h) stands for, so that programs name keys instead
// of comparing scan characters.
#pragma once

#include <string>
#include <string_view>

enum class Key {
    none,       // no key (the empty code of a poll)
    character,  // an ordinary character: a letter, digit, blank, control character
    enter,
    esc,
    backspace,
    tab,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    shift_f1, shift_f2, shift_f3, shift_f4, shift_f5, shift_f6, shift_f7, shift_f8,
    shift_f9, shift_f10, shift_f11, shift_f12,
    home, end, up, down, page_up, page_down, left, right, insert, del,
    other_extended,  // character 0 and a scan character the suite gives no meaning
};

// The key a code stands for.
Key classify_key(std::string_view code);
// The code of a named key (the inverse of classify_key); empty for none, character and
// other_extended.
std::string key_code(Key key);
// Whether the key arrives as character 0 and a scan character (function and cursor keys).
bool is_extended_key(Key key);
// Whether the key is one of the four that page a log: PgUp, PgDn, Home, End.
bool is_paging_key(Key key);
