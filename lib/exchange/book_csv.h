// Every book of a vehicle in the tml format of CSV, as one table per book: its header and
// the place of each column's field in a record. Exporting a record and reading its row
// back go through the same table, so what `tml export --format tml` writes `tml import`
// rebuilds byte for byte: the record number, the status and every field (cells as in
// log_csv.h: texts without their padding, a field of zero bytes as U+2400, dates as
// YYYY-MM-DD through the century window). Bytes that no column covers are zero in a
// record the suite writes, and zero in a record rebuilt from its row.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/record_file.h"

enum class TmlCellKind {
    number,  // the 2-byte record number (blanks after it), as decimal
    text,    // a field's bytes, one-character fields too
    date     // MM-DD-YY, written as YYYY-MM-DD when it reads as a date
};

struct TmlColumn {
    std::string name;  // as the header line has it
    FieldSlice at;
    TmlCellKind kind = TmlCellKind::text;
    bool figure = false;  // a number as the programs store one, or blanks for none
};

struct TmlBook {
    std::string kind;       // the KIND of tml export and import: "fuel", "maint", "travel", ...
    std::string extension;  // ".GAS"
    std::string what;       // "fuel log": for messages
    int record_length = 128;
    FieldSlice status{0, 1};
    // Record 1 of an empty book: the fuel log's beginning record, which every fuel log
    // has, or the placeholder (status "1") of the others.
    bool first_is_beginning = false;
    std::vector<TmlColumn> columns;  // in header order; the record number is one of them

    std::vector<std::string> header() const;
};

// fuel, maint, travel, schedule, reminders, ident, insurance, tires, loan.
const std::vector<TmlBook>& tml_books();
const TmlBook& tml_book(std::string_view kind);
// The book of a vehicle's file extension (".TRV"); nothing for another.
const TmlBook* tml_book_of_extension(std::string_view extension);
// The book whose header the cells are (case and blanks around names ignored); nothing for
// another header.
const TmlBook* tml_book_of_header(const std::vector<std::string>& cells);

// A record's bytes as its row.
std::vector<std::string> tml_book_row(const TmlBook& book, std::string_view record);

class CsvWriter;
// The header line, then records' rows as tml_book_row has them, written straight into the
// CSV: the export of a long log makes no string for any row or cell.
class TmlRowWriter {
public:
    TmlRowWriter(const TmlBook& book, CsvWriter& csv);
    void header();
    void row(std::string_view record);

private:
    const TmlBook& book_;
    CsvWriter& csv_;
    std::string scratch_;  // a cell that is not the record's own bytes
};
// A row back into a whole record (zero bytes where no column reaches); nothing with *why
// naming the column when a cell does not fit its field.
std::optional<std::string> tml_book_record(const TmlBook& book, const std::vector<std::string>& cells,
                                           std::string* why);
// The record number a record holds (its 2-byte number field).
int tml_record_number(const TmlBook& book, std::string_view record);
