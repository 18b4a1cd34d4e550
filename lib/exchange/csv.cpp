#include "exchange/csv.h"

#include "core/numbers.h"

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
    if (cell[0] == '\'') return formula_start(cell.substr(1));
    if (std::string_view("=+-@\t\r").find(cell[0]) == std::string_view::npos) return false;
    return !read_strict_number(cell, true);
}

}  // namespace

std::string csv_guarded(std::string_view cell) {
    return formula_start(cell) ? "'" + std::string(cell) : std::string(cell);
}

std::string csv_unguarded(std::string_view cell) {
    if (!cell.empty() && cell[0] == '\'' && formula_start(cell.substr(1))) return std::string(cell.substr(1));
    return std::string(cell);
}

void CsvWriter::row(const std::vector<std::string>& cells) {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) text_ += ',';
        text_ += csv_field(guard_formulas_ ? csv_guarded(cells[i]) : cells[i]);
    }
    text_ += "\r\n";
    ++rows_;
    if (sink_ && text_.size() >= 64 * 1024) finish();
}

void CsvWriter::finish() {
    if (!sink_ || text_.empty()) return;
    sink_(text_);
    text_.clear();
}

std::vector<CsvRow> read_csv(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string cell;
    int line = 1;
    row.line = 1;
    bool in_quotes = false, quoted_cell = false, row_has_content = false, quoted_row = false;
    int quote_line = 0;
    auto end_cell = [&]() {
        row.cells.push_back(cell);
        cell.clear();
        quoted_cell = false;
    };
    auto end_row = [&]() {
        end_cell();
        // A line of blanks (a spreadsheet's leftover) holds no row either.
        bool only_blanks = !quoted_row;
        for (const std::string& c : row.cells)
            if (c.find_first_not_of(" \t") != std::string::npos) only_blanks = false;
        if (row_has_content && !only_blanks) rows.push_back(row);
        quoted_row = false;
        row = CsvRow{};
        row_has_content = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_quotes) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    in_quotes = false;
                }
            } else {
                if (c == '\n') ++line;
                cell += c;
            }
            continue;
        }
        if (c == '"' && cell.empty() && !quoted_cell) {
            in_quotes = quoted_cell = row_has_content = quoted_row = true;
            quote_line = line;
        } else if (c == ',') {
            row_has_content = true;
            end_cell();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        } else if (c == '\n' || c == '\r') {
            end_row();
            ++line;
            row.line = line;
        } else {
            row_has_content = true;
            cell += c;
        }
    }
    if (in_quotes) throw CsvError{quote_line, "a quoted field is not closed"};
    end_row();
    return rows;
}
