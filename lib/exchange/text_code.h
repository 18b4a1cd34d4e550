// The records' bytes (code page 437) as UTF-8 text and back, for the CSV files that other
// trackers and spreadsheets read.
#pragma once

#include <string>
#include <string_view>

// Every byte as its code page 437 character: 1-31 and 127 as their graphic characters,
// 128-255 as the letters and lines of the code page, and the zero byte of a field never
// assigned as U+2400 (the symbol for null), so that the text maps back byte for byte.
std::string cp437_to_utf8(std::string_view bytes);
// The same, added to the end of out.
void append_cp437_as_utf8(std::string& out, std::string_view bytes);

// UTF-8 text as code page 437 bytes, the inverse of cp437_to_utf8. A character the code
// page does not have becomes "?" and sets *unmapped; so does a byte that is not UTF-8.
std::string utf8_to_cp437(std::string_view text, bool* unmapped = nullptr);

// The number of characters of a UTF-8 text.
size_t utf8_length(std::string_view text);
