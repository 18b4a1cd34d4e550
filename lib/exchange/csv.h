// Comma-separated values as RFC 4180 has them: fields separated by commas, a field in
// double quotes when it holds a comma, a quote, a line end or blanks at either end, quotes
// inside doubled; lines end CR LF (LF alone is read as well). Texts are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CsvWriter {
public:
    void row(const std::vector<std::string>& cells);
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// One field as it goes into a line.
std::string csv_field(std::string_view cell);

struct CsvRow {
    int line = 0;  // the line of the file the row starts on, from 1
    std::vector<std::string> cells;
};

// The rows of a CSV text; a UTF-8 byte-order mark at the start is dropped and lines that
// are empty or hold only blanks and commas are left out. A quoted field left open at the
// end of the text is an error naming the line it began on (CsvError).
std::vector<CsvRow> read_csv(std::string_view text);

struct CsvError {
    int line;
    std::string what;
};
