// The logs in CSV: the tml format (every field of every record, enough to rebuild the log
// byte for byte in its fields) and the rows other trackers read.
//
// A field of the tml format is its bytes as code page 437 text in UTF-8 with the blanks
// that pad it to its width left off; a field of zero bytes only (a field never assigned,
// such as the beginning record's date or a partial fill's MPG) is the one character
// U+2400 (the symbol for null). Dates that read as dates are YYYY-MM-DD through the
// century window; record numbers are decimal.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"

// The header lines of the tml format; they also tell an imported file's log.
const std::vector<std::string>& tml_fuel_header();
const std::vector<std::string>& tml_maint_header();

std::string tml_cell(std::string_view field);
// The same cell without a string made for it: the field's own bytes where they are their
// UTF-8 (printable ASCII), else made in scratch. Good until scratch or the field changes.
std::string_view tml_cell_view(std::string_view field, std::string& scratch);
// A cell back into a field of the width; nothing when it does not fit (*why says how).
std::optional<std::string> tml_field(std::string_view cell, size_t width, std::string* why);
std::string tml_date_cell(std::string_view date);
std::string_view tml_date_cell_view(std::string_view date, std::string& scratch);
std::optional<std::string> tml_date_field(std::string_view cell, std::string* why);
// A one-character field's cell: its byte, or nothing with *why naming the column.
std::optional<char> tml_byte_field(std::string_view cell, const char* column, std::string* why);
// A text cell and the record's field it goes back into.
struct TmlText {
    const std::string& cell;
    std::string* field;
    FieldSlice slice;  // where the field stands in the record: its width is the most it takes
    const char* column;
};
// Each cell into its field; false at the first that does not fit, *why naming its column.
bool read_tml_texts(std::initializer_list<TmlText> texts, std::string* why);

// A row back into a record; nothing with *why set when a cell does not fit its field.
std::optional<FuelRecord> fuel_record_from_tml(const std::vector<std::string>& cells, std::string* why);
std::optional<MaintRecord> maint_record_from_tml(const std::vector<std::string>& cells, std::string* why);

// A number as plain decimal text for other trackers: at most the given decimals, trailing
// zeros dropped ("12555.5", "10", "0.5"); with keep_decimals, exactly that many ("6.00").
std::string plain_number(double value, int decimals, bool keep_decimals = false);
// A text field as shown: zero bytes and control bytes as blanks, trailing blanks left off,
// in UTF-8.
std::string plain_text(std::string_view field);
