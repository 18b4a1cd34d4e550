/*
 * Writes cells as CSV text and reads CSV text back into cells. On the way out, cell appends to a
 * buffer and end_row closes the line, handing the buffer to the sink once it is full enough; with
 * a sink, finish must be called at the end or the remaining rows are lost. On the way in, next
 * runs a small state machine over the bytes that peek and get take from blocks filled by the
 * source. The guard functions and the writer all rely on formula_start, so a change there affects
 * both directions.
 */
#include "exchange/csv.h"

#include <algorithm>
#include <cstring>

#include "core/numbers.h"

// The cell say "hi" becomes "say ""hi""" with its outer quotes.
std::string csv_field(std::string_view cell) {
    bool quote = cell.find_first_of(",\"\r\n") != std::string_view::npos ||
                 (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
    if (!quote) return std::string(cell);
    std::string out = "\"";
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

namespace {

bool formula_start(std::string_view cell) {
    if (cell.empty()) return false;
    // Looking past leading apostrophes keeps the guard reversible: '=A1 is written as ''=A1 and
    // comes back as '=A1, while 'tis is left alone.
    if (cell[0] == '\'') return formula_start(cell.substr(1));
    if (std::string_view("=+-@\t\r").find(cell[0]) == std::string_view::npos) return false;
    return !read_strict_number(cell, true);
}

}  // namespace

std::string csv_guarded(std::string_view cell) {
    return formula_start(cell) ? "'" + std::string(cell) : std::string(cell);
}

std::string csv_unguarded(std::string_view cell) {
    // Takes off one apostrophe at most, and only where csv_guarded would have put it.
    if (!cell.empty() && cell[0] == '\'' && formula_start(cell.substr(1))) return std::string(cell.substr(1));
    return std::string(cell);
}

namespace {

constexpr size_t sink_piece = 64 * 1024;

bool needs_quotes(std::string_view cell) {
    for (char c : cell)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
    return false;
}

}  // namespace

CsvWriter::CsvWriter(std::function<void(std::string_view)> sink) : sink_(std::move(sink)) {
    // A piece and the row that takes it over the mark: the text is never moved.
    text_.resize(sink_piece + 4096);
}

// Doubling keeps copies rare as the text grows; the other size covers a cell longer than the
// buffer. The text may move, so a pointer from room holds only until room is called again.
void CsvWriter::grow(size_t n) { text_.resize(std::max(2 * text_.size(), used_ + n + 4096)); }

void CsvWriter::row(const std::vector<std::string>& cells) {
    for (const std::string& c : cells) cell(c);
    end_row();
}

// As csv_field(csv_guarded(cell)) would make it: the guard's "'" is never a blank, so a
// guarded cell is quoted for a blank at its end only. The cell is written in room made
// for its longest form (every byte a doubled quote).
void CsvWriter::cell(std::string_view c) {
    // The four extra bytes are the comma, the guard and the two outer quotes.
    char* const start = room(2 * c.size() + 4);
    char* out = start;
    if (row_started_) *out++ = ',';
    // Set for an empty cell too, so that the next one still gets its comma.
    row_started_ = true;
    const char first = c.empty() ? '\0' : c.front();
    bool guard = false;
    // The first byte rules out most ordinary text before formula_start, which may have to parse a
    // number.
    if (guard_formulas_) switch (first) {
        case '\'': case '=': case '+': case '-': case '@': case '\t': case '\r': guard = formula_start(c); break;
        default: break;
        }
    const bool quote = needs_quotes(c) || (!c.empty() && ((!guard && first == ' ') || c.back() == ' '));
    if (quote) *out++ = '"';
    if (guard) *out++ = '\'';
    if (quote) {
        for (char ch : c) {
            *out++ = ch;
            if (ch == '"') *out++ = '"';
        }
        *out++ = '"';
    } else if (!c.empty()) {
        std::memcpy(out, c.data(), c.size());
        out += c.size();
    }
    used_ += static_cast<size_t>(out - start);
}

void CsvWriter::end_row() {
    char* out = room(2);
    out[0] = '\r';
    out[1] = '\n';
    used_ += 2;
    row_started_ = false;
    ++rows_;
    // Tested at the end of a row only, so a piece sent from here ends with a whole row and may be
    // longer than 64 KiB.
    if (sink_ && used_ >= sink_piece) finish();
}

void CsvWriter::finish() {
    if (!sink_ || used_ == 0) return;
    sink_(text());
    // The room is used again for the next piece, so the sink must not hold on to the view it was
    // given.
    used_ = 0;
}

CsvReader::CsvReader(Source source) : source_(std::move(source)), block_(64 * 1024, '\0') {}

int CsvReader::peek() {
    if (at_ == filled_) {
        if (ended_) return -1;
        filled_ = source_(block_.data(), block_.size());
        at_ = 0;
        if (filled_ == 0) {
            ended_ = true;
            return -1;
        }
    }
    // Through unsigned char, a byte of 0xFF is 255 and cannot be mistaken for the -1 of the end.
    return static_cast<unsigned char>(block_[at_]);
}

int CsvReader::get() {
    int c = peek();
    if (c >= 0) ++at_;
    return c;
}

bool CsvReader::next(CsvRow& row) {
    if (!started_) {
        started_ = true;
        // The mark's three bytes may come in more than one block from a pipe.
        while (filled_ < 3 && !ended_) {
            // Adds to the bytes already there. A file of fewer than three bytes leaves the loop
            // through ended_, and its bytes are still read.
            size_t n = source_(block_.data() + filled_, block_.size() - filled_);
            if (n == 0) ended_ = true;
            filled_ += n;
        }
        if (std::string_view(block_.data(), filled_).substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
    }
    std::string cell;
    for (;;) {
        row.cells.clear();
        // Taken before the row is read, because line ends inside quotes move line_ on.
        row.line = line_;
        cell.clear();
        bool in_quotes = false, quoted_cell = false, row_has_content = false, quoted_row = false;
        int quote_line = 0;
        bool at_end = false;
        size_t row_bytes = 0;
        for (;;) {
            int c = get();
            // A row is held whole while it is read: one without end (a quote never
            // closed, a file of no line ends) would be the whole file.
            if (++row_bytes > max_row_bytes)
                throw CsvError{row.line, "a line longer than 1 MiB, which no tracker writes: is it a CSV file?"};
            if (in_quotes) {
                if (c < 0) throw CsvError{quote_line, "a quoted field is not closed"};
                if (c == '"') {
                    // peek may fetch the next block here, so a doubled quote split between two
                    // blocks still reads as one quote.
                    if (peek() == '"') {
                        cell += '"';
                        get();
                    } else {
                        in_quotes = false;
                    }
                } else {
                    // Only the line feed counts, so a CR LF inside quotes is one line; both bytes
                    // stay in the cell.
                    if (c == '\n') ++line_;
                    cell += static_cast<char>(c);
                }
                continue;
            }
            if (c < 0) {
                at_end = true;
                break;
            }
            // A quote opens a field only at its start: ab"c keeps its quote as text, and "a"b
            // reads as ab.
            if (c == '"' && cell.empty() && !quoted_cell) {
                in_quotes = quoted_cell = row_has_content = quoted_row = true;
                quote_line = line_;
            } else if (c == ',') {
                row_has_content = true;
                row.cells.push_back(cell);
                cell.clear();
                quoted_cell = false;
            } else if (c == '\r' && peek() == '\n') {
                // The line feed that follows ends the row, so CR LF counts once; a CR alone ends
                // the row in the next branch.
                continue;
            } else if (c == '\n' || c == '\r') {
                ++line_;
                break;
            } else {
                row_has_content = true;
                cell += static_cast<char>(c);
            }
        }
        // No comma follows the last cell, so it is added here: a line of "a," gives two cells, the
        // second empty.
        row.cells.push_back(cell);
        // A line of blanks (a spreadsheet's leftover) holds no row either.
        bool only_blanks = !quoted_row;
        for (const std::string& c : row.cells)
            if (c.find_first_not_of(" \t") != std::string::npos) only_blanks = false;
        // A row of "" alone is kept because it was quoted, while one of commas only is dropped. A
        // last line without a line end is returned here, and the next call gives false.
        if (row_has_content && !only_blanks) return true;
        if (at_end) return false;
    }
}

std::vector<CsvRow> read_csv(std::string_view text) {
    // The lambda shortens its own copy of the view at each call; once that is empty it returns 0,
    // which ends the reading.
    CsvReader reader([text](char* block, size_t size) mutable {
        size_t n = std::min(size, text.size());
        text.copy(block, n);
        text.remove_prefix(n);
        return n;
    });
    std::vector<CsvRow> rows;
    CsvRow row;
    while (reader.next(row)) rows.push_back(row);
    return rows;
}
