/*
 * Turns records of fixed-width fields into CSV rows and back, driven by one column table per kind
 * of book. make_books builds the tables on first use, and the lookups hand out entries of that one
 * list by kind, extension or header line. tml_book_row and TmlRowWriter cut the fields out of a
 * record by a column's offset and width, and tml_book_record puts them back at the same places. A
 * change to a column therefore alters export, import and header recognition together.
 */
#include "exchange/book_csv.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

#include "core/numbers.h"
#include "exchange/csv.h"
#include "exchange/log_csv.h"
#include "files/books.h"
#include "files/card_file.h"
#include "files/fuel_log_file.h"
#include "files/log_file.h"
#include "files/maint_log_file.h"
#include "files/service_book_file.h"
#include "files/travel_log_file.h"

namespace {

// Blanks inside the name stay, so only case and outer whitespace are forgiven. The casts to
// unsigned char matter because isspace and tolower are undefined for negative char values.
std::string lowered(std::string_view name) {
    size_t a = 0, b = name.size();
    while (a < b && std::isspace(static_cast<unsigned char>(name[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(name[b - 1]))) --b;
    std::string out;
    for (char c : name.substr(a, b - a)) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

TmlColumn number(const char* name, FieldSlice at) { return {name, at, TmlCellKind::number}; }
TmlColumn text(const char* name, FieldSlice at) { return {name, at, TmlCellKind::text}; }
TmlColumn date(const char* name, FieldSlice at) { return {name, at, TmlCellKind::date}; }
// Written and read exactly as a text cell; only the flag sets it apart.
TmlColumn figure(const char* name, FieldSlice at) { return {name, at, TmlCellKind::text, true}; }

TmlBook card_book(const char* kind, const char* what, const CardLayout& layout) {
    TmlBook book{kind, std::string(layout.extension), what, layout.record_length, card_field::status, false, {}};
    // The record number and status come from card_field and are the same for every kind of card;
    // the fields of the layout follow in its own order.
    book.columns = {number("record", card_field::record_number), text("status", card_field::status)};
    for (const CardFieldLayout& field : layout.fields)
        book.columns.push_back({std::string(field.name), field.at,
                                field.shape == CardShape::date ? TmlCellKind::date : TmlCellKind::text,
                                field.shape == CardShape::digits || field.shape == CardShape::decimal});
    return book;
}

// A log or service book: its extension and record length from the table of books.
TmlBook log_book(const char* kind, BookKind of, const char* what, FieldSlice status, bool first_is_beginning,
                 std::vector<TmlColumn> columns) {
    // Extension and record length are taken from the table of books rather than repeated here, so
    // they cannot drift from it.
    return {kind, extension_of(of), what, book_of(of).record_length, status, first_is_beginning, std::move(columns)};
}

// Names and their order are the file format: tml_book_of_header compares them position by
// position, so renaming, moving or adding a column makes files exported before unrecognised. A
// change of case alone does no harm.
std::vector<TmlBook> make_books() {
    namespace f = fuel_field;
    namespace m = maint_field;
    namespace t = travel_field;
    namespace s = service_field;
    namespace r = reminder_field;
    std::vector<TmlBook> books;
    books.push_back(log_book("fuel", BookKind::fuel, "fuel log", f::status, true,
                     {number("record", f::record_number), text("status", f::status), date("date", f::date),
                      text("odometer", f::odometer), text("gallons", f::gallons), text("fill", f::fill),
                      text("mpg", f::mpg), text("cost", f::cost), text("paid", f::paid),
                      text("comments", f::comments)}));
    books.push_back(log_book("maint", BookKind::maintenance, "maintenance log", m::status, false,
                     {number("record", m::record_number), text("status", m::status), text("hidden", m::hidden),
                      date("date", m::date), text("odometer", m::odometer), text("description", m::description),
                      text("cost", m::cost), text("tax", m::tax), text("total", m::total), text("codes", m::codes)}));
    books.push_back(log_book("travel", BookKind::travel, "travel log", t::status, false,
                     {number("record", t::record_number), text("status", t::status), date("date", t::date),
                      figure("start", t::start), figure("end", t::end), text("code", t::code),
                      text("destination", t::destination), text("purpose", t::purpose), figure("tolls", t::tolls)}));
    books.push_back(log_book("schedule", BookKind::schedule, "service schedule", s::status, false,
                     {number("Record", s::record_number), text("Status", s::status), text("Code", s::code),
                      text("Service", s::text), figure("Miles", s::miles), figure("Months", s::months)}));
    books.push_back(log_book("reminders", BookKind::reminders, "reminder book", r::status, false,
                     {number("Record", r::record_number), text("Status", r::status), text("Reminder", r::text),
                      date("DueDate", r::due_date), figure("DueOdometer", r::due_odometer), text("Done", r::done),
                      date("DoneDate", r::done_date), figure("SetOdometer", r::set_odometer)}));
    books.push_back(card_book("ident", "identification cards", identification_layout()));
    books.push_back(card_book("insurance", "insurance cards", insurance_layout()));
    books.push_back(card_book("tires", "tire records", tire_layout()));
    books.push_back(card_book("loan", "loan cards", loan_layout()));
    return books;
}

// Digits only, so a sign or a blank is refused, while leading zeros pass ("0012" is 12). why is
// written without a check and must not be null.
std::optional<int> record_number_of(std::string_view cell, std::string* why) {
    // Five digits at most keep std::stoi within int: "99999" converts and is then refused by the
    // range, and a longer cell never reaches it. A cell that fails here becomes 0 and is refused
    // by the same test.
    bool digits = !cell.empty() && cell.size() <= 5 && cell.find_first_not_of("0123456789") == std::string_view::npos;
    int n = digits ? std::stoi(std::string(cell)) : 0;
    if (n < 1 || n > 32767) {
        *why = "record number \"" + std::string(cell) + "\" is not 1-32767";
        return std::nullopt;
    }
    return n;
}

}  // namespace

std::vector<std::string> TmlBook::header() const {
    std::vector<std::string> names;
    for (const TmlColumn& column : columns) names.push_back(column.name);
    return names;
}

const std::vector<TmlBook>& tml_books() {
    // Built once, at the first call, and never changed, so pointers and references to its books
    // stay valid for the rest of the run.
    static const std::vector<TmlBook> books = make_books();
    return books;
}

const TmlBook& tml_book(std::string_view kind) {
    for (const TmlBook& book : tml_books())
        if (book.kind == kind) return book;
    // An unknown kind counts as an error in the program, not in its input; the lookups by
    // extension and by header return null instead.
    throw std::logic_error("no tml book " + std::string(kind));
}

const TmlBook* tml_book_of_extension(std::string_view extension) {
    for (const TmlBook& book : tml_books())
        if (book.extension == extension) return &book;
    return nullptr;
}

const TmlBook* tml_book_of_header(const std::vector<std::string>& cells) {
    for (const TmlBook& book : tml_books()) {
        // Besides ruling a book out early, equal counts keep the index into book.columns in range
        // below.
        if (cells.size() != book.columns.size()) continue;
        bool same = true;
        for (size_t i = 0; i < cells.size() && same; ++i) same = lowered(cells[i]) == lowered(book.columns[i].name);
        if (same) return &book;
    }
    return nullptr;
}

int tml_record_number(const TmlBook& book, std::string_view record) {
    for (const TmlColumn& column : book.columns)
        if (column.kind == TmlCellKind::number)
            return bytes_to_int16(record.substr(static_cast<size_t>(column.at.offset), 2));
    // Reached only for a book without a number column; 0 lies outside the 1 to 32767 that an
    // imported row may carry.
    return 0;
}

std::vector<std::string> tml_book_row(const TmlBook& book, std::string_view record) {
    std::vector<std::string> row;
    for (const TmlColumn& column : book.columns) {
        // substr throws std::out_of_range when the record ends before the column starts, and gives
        // a shortened field when it ends inside it, so callers should pass whole records.
        std::string_view field = record.substr(static_cast<size_t>(column.at.offset), static_cast<size_t>(column.at.width));
        switch (column.kind) {
        case TmlCellKind::number: row.push_back(std::to_string(bytes_to_int16(field.substr(0, 2)))); break;
        case TmlCellKind::text: row.push_back(tml_cell(field)); break;
        case TmlCellKind::date: row.push_back(tml_date_cell(field)); break;
        }
    }
    return row;
}

// Keeps references to both, so the book and the CSV writer must outlive this object.
TmlRowWriter::TmlRowWriter(const TmlBook& book, CsvWriter& csv) : book_(book), csv_(csv) {}

void TmlRowWriter::header() {
    for (const TmlColumn& column : book_.columns) csv_.cell(column.name);
    csv_.end_row();
}

// Has to give the same cells as tml_book_row; a change to how one of them treats a column kind
// belongs in the other too.
void TmlRowWriter::row(std::string_view record) {
    for (const TmlColumn& column : book_.columns) {
        std::string_view field = record.substr(static_cast<size_t>(column.at.offset), static_cast<size_t>(column.at.width));
        switch (column.kind) {
        case TmlCellKind::number: {
            // A 2-byte integer takes at most six characters ("-32768"), so to_chars cannot run out
            // of room. It writes no closing zero, which is why the cell is cut by length.
            char digits[8];
            auto end = std::to_chars(digits, digits + sizeof digits, bytes_to_int16(field.substr(0, 2))).ptr;
            csv_.cell(std::string_view(digits, static_cast<size_t>(end - digits)));
            break;
        }
        // The view may point into scratch_, which the next cell reuses, so it is passed on at once
        // and not kept.
        case TmlCellKind::text: csv_.cell(tml_cell_view(field, scratch_)); break;
        case TmlCellKind::date: csv_.cell(tml_date_cell_view(field, scratch_)); break;
        }
    }
    csv_.end_row();
}

std::optional<std::string> tml_book_record(const TmlBook& book, const std::vector<std::string>& cells,
                                           std::string* why) {
    // Checked before anything else because the loop below indexes the columns by cell position.
    if (cells.size() != book.columns.size()) {
        *why = std::to_string(cells.size()) + " fields where the " + book.what + " has " +
               std::to_string(book.columns.size());
        return std::nullopt;
    }
    // Starts as zero bytes at full length, so whatever no column covers stays zero.
    std::string record(static_cast<size_t>(book.record_length), '\0');
    for (size_t i = 0; i < cells.size(); ++i) {
        const TmlColumn& column = book.columns[i];
        std::optional<std::string> field;
        switch (column.kind) {
        case TmlCellKind::number:
            // On failure record_number_of has already filled in why, and field stays empty for the
            // common exit below.
            if (std::optional<int> n = record_number_of(cells[i], why))
                field = log_number_field(*n, column.at.width);
            break;
        case TmlCellKind::text:
            field = tml_field(cells[i], static_cast<size_t>(column.at.width), why);
            // Puts the column's name in front of the reason that tml_field left in why.
            if (!field) *why = column.name + ": " + *why;
            break;
        case TmlCellKind::date: field = tml_date_field(cells[i], why); break;
        }
        // The first cell that does not fit ends the row; no partly filled record is returned.
        if (!field) return std::nullopt;
        // Replaces as many bytes as the field has, so the record keeps its length and later
        // offsets stay right.
        record.replace(static_cast<size_t>(column.at.offset), field->size(), *field);
    }
    return record;
}
