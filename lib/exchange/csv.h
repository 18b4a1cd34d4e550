// Comma-separated values as RFC 4180 has them: fields separated by commas, a field in
// double quotes when it holds a comma, a quote, a line end or blanks at either end, quotes
// inside doubled; lines end CR LF (LF alone is read as well). Texts are UTF-8.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Rows as CSV lines. Without a sink the text is kept whole (text()); with one, it goes to
// the sink 64 KiB at a time and the rest at finish(), so that a log of any length is
// written in the memory of a short one.
class CsvWriter {
public:
    CsvWriter() = default;
    explicit CsvWriter(std::function<void(std::string_view)> sink);
    void row(const std::vector<std::string>& cells);
    // The same line a cell at a time, each cell quoted and guarded straight into the text:
    // a long log's rows are written without a string made for any cell or row.
    void cell(std::string_view cell);
    void end_row();
    void finish();
    std::string_view text() const { return std::string_view(text_.data(), used_); }
    bool any_rows() const { return rows_ > 0; }
    // Every cell from now on through csv_guarded: for files a spreadsheet will open (the
    // exports).
    void guard_formulas() { guard_formulas_ = true; }

private:
    bool guard_formulas_ = false;
    std::function<void(std::string_view)> sink_;
    // Room for n more bytes at the end of the text, which they are written to in place.
    char* room(size_t n) {
        if (used_ + n > text_.size()) grow(n);
        return text_.data() + used_;
    }
    void grow(size_t n);

    // The text is its first used_ bytes; the rest is room already made.
    std::string text_;
    size_t used_ = 0;
    long rows_ = 0;
    bool row_started_ = false;
};

// One field as it goes into a line.
std::string csv_field(std::string_view cell);

// A text cell that a spreadsheet would take for a formula (one that starts with "=", "+",
// "-", "@", a tab or a carriage return, such as =HYPERLINK(...) or -2+3) gets a leading
// "'", the usual guard; so does one that already starts with "'" before such a start, so
// that csv_unguarded gives every cell back exactly. A number ("-3.5") is no formula and
// stays as it is.
std::string csv_guarded(std::string_view cell);
std::string csv_unguarded(std::string_view cell);

struct CsvRow {
    int line = 0;  // the line of the file the row starts on, from 1
    std::vector<std::string> cells;
};

// The rows of CSV bytes one at a time, as they come in blocks from a file or a pipe: the
// memory of a row, whatever the length of the file. A UTF-8 byte-order mark at the start
// is dropped and lines that are empty or hold only blanks and commas are left out. A
// quoted field left open at the end is an error naming the line it began on (CsvError),
// and so is a row longer than max_row_bytes.
class CsvReader {
public:
    static constexpr size_t max_row_bytes = 1024 * 1024;
    // Fills the block it is given with the next bytes and says how many; 0 at the end.
    using Source = std::function<size_t(char* block, size_t size)>;
    explicit CsvReader(Source source);
    // The next row into row; false at the end.
    bool next(CsvRow& row);

private:
    int get();
    int peek();
    Source source_;
    std::string block_;
    size_t at_ = 0, filled_ = 0;
    bool started_ = false, ended_ = false;
    int line_ = 1;
};

// Every row of a CSV text, as CsvReader reads them.
std::vector<CsvRow> read_csv(std::string_view text);

struct CsvError {
    int line;
    std::string what;
};
