// The books the vehicle manager keeps for each vehicle, one row a book: the file's
// extension, its record length, what record 1 of a new vehicle's book holds and how the
// book is opened. The vehicle manager, the home check, export, the record-card layouts and
// every reader that opens a book read them here.
#pragma once

#include <string>
#include <string_view>

#include "files/record_file.h"

enum class BookKind { fuel, maintenance, travel, tires, insurance, loan, identification, reminders, schedule };

// What record 1 of a new vehicle's book holds.
enum class FirstRecord {
    beginning,    // the fuel log's beginning record: the beginning odometer (written by the fuel log's own code)
    placeholder,  // the maintenance log's placeholder record
    numbered      // "1" and the record number 1 at the row's places, zero bytes elsewhere
};

struct Book {
    BookKind kind;
    std::string_view extension;  // ".GAS"
    int record_length;
    FirstRecord first;
    FieldSlice one{0, 1};     // numbered: where the "1" stands
    FieldSlice number{1, 3};  // numbered: the record number (a 2-byte integer, then blanks)
    // A service book opens with no whole record in it (a schedule of no line yet is still
    // the vehicle's schedule); a log or a card book without one is as good as missing.
    bool opens_without_records = false;
};

// In the order the vehicle manager creates them and the home check lists them.
inline constexpr Book vehicle_books[] = {
    {.kind = BookKind::fuel, .extension = ".GAS", .record_length = 128, .first = FirstRecord::beginning},
    {.kind = BookKind::maintenance, .extension = ".MNT", .record_length = 128, .first = FirstRecord::placeholder},
    {.kind = BookKind::travel, .extension = ".TRV", .record_length = 128, .first = FirstRecord::numbered,
     .number = {1, 4}},
    {.kind = BookKind::tires, .extension = ".TIR", .record_length = 256, .first = FirstRecord::numbered},
    {.kind = BookKind::insurance, .extension = ".INS", .record_length = 1408, .first = FirstRecord::numbered},
    {.kind = BookKind::loan, .extension = ".LON", .record_length = 1408, .first = FirstRecord::numbered},
    {.kind = BookKind::identification, .extension = ".IDR", .record_length = 1280, .first = FirstRecord::numbered},
    {.kind = BookKind::reminders, .extension = ".REM", .record_length = 128, .first = FirstRecord::numbered,
     .one = {4, 1}, .number = {0, 4}, .opens_without_records = true},
    {.kind = BookKind::schedule, .extension = ".SRV", .record_length = 128, .first = FirstRecord::numbered,
     .one = {4, 1}, .number = {0, 4}, .opens_without_records = true},
};

constexpr const Book& book_of(BookKind kind) {
    for (const Book& book : vehicle_books)
        if (book.kind == kind) return book;
    return vehicle_books[0];
}

// The extension as a text to build a file name with: ".GAS".
inline std::string extension_of(BookKind kind) { return std::string(book_of(kind).extension); }

// Opens an existing book of that kind at name (never creating one): false, with nothing
// left open, when the file is missing or, for a book that needs one, holds no whole record.
bool open_book(BookKind kind, RecordFile& file, std::string_view name);
