// A book of the tml format brought back: into an empty book (the fuel log's beginning
// record only, or another book's placeholder) a file whose rows are records 1, 2, 3 ... in
// order restores the book whole, byte for byte, whatever its dates, statuses and figures;
// into a book that holds records, the records of the file that it lacks are added after
// its own. The fuel and maintenance logs add through the checks of import.h instead, which
// compute the MPG of the fill-ups they add.
#pragma once

#include <string>
#include <vector>

#include "exchange/book_csv.h"
#include "exchange/csv.h"
#include "exchange/import.h"

struct BookRecord {
    int line = 0;
    std::string bytes;  // the whole record
};

struct BookFile {
    const TmlBook* book = nullptr;
    std::vector<BookRecord> records;  // in file order, numbered as the file numbers them
    LineNotes problems;
    // Rows 1, 2, 3 ... in order: the file is a whole book, fit to restore one.
    bool whole_book() const;
};

// The rows after the header line of the book's tml format, the guard tml export puts
// before a cell a spreadsheet would take for a formula taken off. Rows beyond the 32,767
// records a book holds are refused, not kept.
BookFile read_tml_book(const TmlBook& book, const ImportText& text);

// What the book's screens would not have written in record k: for the two logs the
// checks of every record that comes in (record_checks.h), for the other books a status
// that is neither live, deleted nor the placeholder, a date that is no date (a trip must
// have one), a figure that does not read as a number, a trip that ends below its start.
std::vector<std::string> book_record_faults(const TmlBook& book, std::string_view record, long k);

// Whether the book holds no records of its own: nothing, the fuel log's beginning record
// only, or a placeholder only.
bool book_is_empty(const TmlBook& book, RecordFile& file);

struct BookPlan {
    bool restore = false;
    std::vector<BookRecord> records;  // renumbered to where they go
    std::vector<long> positions;
    std::vector<int> skipped;         // lines already in the book, and placeholders
    LineNotes problems;
    std::vector<LineNote> warnings;
    bool empty() const { return records.empty(); }
};

// A restore when the book is empty and the file whole (and may_restore); else the records
// the book lacks (the same bytes but for the record number), after its own.
// The file's records move into the plan.
BookPlan plan_book_import(BookFile file, RecordFile& book, bool may_restore = true);

// Writes the plan as one journalled change.
void write_book_import(const BookPlan& plan, RecordFile& book);
