// Code page 437, the character set of the screen cells: each code's Unicode character, its
// ASCII stand-in for terminals outside a UTF-8 locale, and the way back from Unicode for
// typed characters.
#pragma once

#include <string>
#include <string_view>

// The shade of field masks and answer cells.
constexpr unsigned char medium_shade = 177;

// The Unicode character a code page 437 code shows as (0 shows as a blank).
char32_t cp437_to_unicode(unsigned char code);
// The code page 437 code of a Unicode character among codes 128-255, or 0 when there is none.
unsigned char cp437_from_unicode(char32_t code_point);
// The ASCII stand-in of a code page 437 code where the locale is not UTF-8 (always 32-126).
char cp437_to_ascii(unsigned char code);
// Appends the UTF-8 bytes of a Unicode character.
void append_utf8(std::string& out, char32_t code_point);
// The bytes that show a cell's character: UTF-8 or the ASCII stand-in. Never a control byte.
std::string cell_glyph(unsigned char code, bool utf8);

// A text from outside (a path, a name, a file's bytes) as it may go to the terminal outside
// the screen model, in a notice on the normal screen: printable ASCII and line ends as they
// are, every other byte as its code page 437 character, so that no escape sequence of a
// directory name reaches the terminal.
std::string outside_text(std::string_view text, bool utf8);
// Whether the user's locale is UTF-8 (the block characters can be shown).
bool outside_locale_is_utf8();
