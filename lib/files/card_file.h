// The four record-card books of a vehicle: identification and registration "<name>.IDR"
// (1280-byte records), insurance "<name>.INS" (1408), loan or lease "<name>.LON" (1408)
// and tires "<name>.TIR" (256). The vehicle manager creates each with record 1 as a
// placeholder: "1", the record number 1 (2-byte integer) and one blank, zero bytes after.
// The first card added replaces it; later cards follow it. Every card carries its own
// number; a deleted card keeps its place with status "D". Numbers are stored as text in
// the shape they were typed in (the text form of a double is read as well); dates are
// MM-DD-YY. Bytes that no field covers stay zero.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "files/record_file.h"

// How a field's text is typed and stored. Numbers are typed with a fixed number of digits
// (leading zeros kept, the point in a fixed place) and stored so, with one blank after.
enum class CardShape {
    text,     // characters blank to "z", blank-padded
    date,     // MM-DD-YY, or blanks for no date
    digits,   // integer digits, e.g. "001986" then a blank
    decimal,  // integer digits, ".", decimal digits, e.g. "000123.45" then a blank
    letter    // one code letter
};

struct CardFieldLayout {
    std::string_view name;  // as exported and shown in the layout tables
    FieldSlice at;
    CardShape shape = CardShape::text;
    int integer_digits = 0;  // digits and decimal: how the number is typed
    int decimal_digits = 0;
};

struct CardLayout {
    std::string_view book;       // "IDENTIFICATION/REGISTRATION"
    std::string_view extension;  // ".IDR"
    int record_length = 0;
    std::vector<CardFieldLayout> fields;  // in record order, after the status and the number
};

namespace card_field {
constexpr FieldSlice status{0, 1};
constexpr FieldSlice record_number{1, 3};
}  // namespace card_field

constexpr char card_live = ' ';
constexpr char card_deleted = 'D';
constexpr char card_placeholder = '1';
constexpr int card_note_lines = 8;
constexpr int card_note_width = 60;

// Field indices of each book, in the order of its layout.
namespace ident {
enum Field : int {
    year, make, model, body, colour, vin, plate, state, title_number, registration_number,
    registration_expires, purchase_date, price, seller, purchase_odometer, engine,
    transmission, tire_size, oil_type, oil_capacity, key_code, paint_code, note_1,
    field_count = note_1 + card_note_lines
};
}  // namespace ident

constexpr int coverage_lines = 10;
namespace insure {
enum Field : int {
    company, agent, phone, policy, period_from, period_to, premium, payments_a_year,
    coverage_1,  // then limit, deductible and premium; four fields a line, ten lines
    note_1 = coverage_1 + 4 * coverage_lines,
    field_count = note_1 + card_note_lines
};
// The four fields of coverage line k (0-9).
constexpr int coverage(int k) { return coverage_1 + 4 * k; }
constexpr int limit(int k) { return coverage_1 + 4 * k + 1; }
constexpr int deductible(int k) { return coverage_1 + 4 * k + 2; }
constexpr int line_premium(int k) { return coverage_1 + 4 * k + 3; }
}  // namespace insure

namespace loan {
enum Field : int {
    kind, lender, phone, account, amount, down_payment, apr, term, first_payment,
    monthly_payment, residual, lease_miles, excess_charge, note_1,
    field_count = note_1 + card_note_lines
};
}  // namespace loan

namespace tire {
enum Field : int {
    date, odometer, position, action, brand, model, size, dot_code, tread, pressure, cost,
    paid, notes, field_count
};
}  // namespace tire

const CardLayout& identification_layout();
const CardLayout& insurance_layout();
const CardLayout& loan_layout();
const CardLayout& tire_layout();

// One record of a card book, texts at their full width as stored.
struct Card {
    char status = card_live;
    int number = 0;
    std::vector<std::string> values;  // one per layout field

    bool deleted() const { return status == card_deleted; }
    bool placeholder() const { return status == card_placeholder; }
    // Neither deleted nor the placeholder of an empty book.
    bool live() const { return !deleted() && !placeholder(); }
    // The field's value as a number (0 for blanks or zero bytes).
    double number_at(int field) const;
    // The field's text without trailing blanks, zero and control bytes as blanks.
    std::string text_at(int field) const;
};

// A card of blank fields (what a new card starts from).
Card blank_card(const CardLayout& layout);

// "d:" + the vehicle name up to its first blank + the book's extension.
std::string card_book_name(char drive_letter, std::string_view vehicle_name, const CardLayout& layout);

enum class CardBookOpen { opened, missing, empty };
// Opens an existing book for reading and writing; a missing file, or one without a whole
// first record, is reported and not created (nothing is left open then).
CardBookOpen open_card_book(RecordFile& file, std::string_view name, const CardLayout& layout);

// The number of whole records, at most the largest 2-byte record number.
long card_record_count(const RecordFile& file);
Card read_card(RecordFile& file, const CardLayout& layout, long n);
// 1 while the book holds only its placeholder, else the record count + 1.
long new_card_number(RecordFile& file);
// Record n as a live card numbered n: the status, the number and every field from the
// card (blank-padded, cut to the width); bytes no field covers keep what record n held
// (zero bytes for a new record). One write of one record.
void write_card(RecordFile& file, const CardLayout& layout, long n, const Card& card);
// Status "D", all else as stored.
void mark_card_deleted(RecordFile& file, long n);
// The positions of the live cards, in record order.
std::vector<long> live_card_positions(RecordFile& file);

// ---- Dates ----

// The cards' dates are the suite's calendar dates (core/dates.h: Date, parse_date_text,
// date_text): MM-DD-YY through the century window, months added and days counted as a
// calendar does.
// YYYYMMDD through the century window; 0 for no date (blanks, zero bytes or anything that
// parse_date_text does not take as a date), so it sorts first.
long card_date_key(std::string_view text);
long card_date_key(const Date& date);
