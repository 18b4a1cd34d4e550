// A vehicle's service schedule "<name>.SRV" and its reminders "<name>.REM": 128-byte
// records that carry their own number (the 2-byte integer and two blanks at 0-3) and a
// status at 4: "1" the placeholder of an empty book (record 1 as the vehicle manager
// writes it, replaced by the first add), " " a live record, "D" a deleted one, which
// keeps its place. Numbers are stored as text in the typed shape (digits with leading
// zeros and one blank), and read back in either shape; bytes never assigned are zero.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/record_file.h"

constexpr int service_record_length = 128;

namespace service_field {
constexpr FieldSlice record_number{0, 4};
constexpr FieldSlice status{4, 1};
constexpr FieldSlice code{5, 1};       // maintenance code "G"-"N", stored as typed
constexpr FieldSlice text{6, 24};
constexpr FieldSlice miles{30, 6};     // interval in miles, 5 digits; "00000" or blank: none
constexpr FieldSlice months{36, 3};    // interval in months, 2 digits; "00" or blank: none
}  // namespace service_field

namespace reminder_field {
constexpr FieldSlice record_number{0, 4};
constexpr FieldSlice status{4, 1};
constexpr FieldSlice text{5, 40};
constexpr FieldSlice due_date{45, 8};       // MM-DD-YY, blanks: no due date
constexpr FieldSlice due_odometer{53, 7};   // 6 digits; "000000" or blank: no due odometer
constexpr FieldSlice done{60, 1};           // "Y" done, blank open
constexpr FieldSlice done_date{61, 8};      // the day it was marked done
constexpr FieldSlice set_odometer{69, 7};   // the vehicle's odometer when it was written
}  // namespace reminder_field

// Texts at full width, as stored.
struct ServiceLine {
    long position = 0;  // where the record lies in the book
    int number = 0;
    char status = ' ';
    char code = ' ';
    std::string text = std::string(24, ' ');
    std::string miles, months;

    double miles_value() const;
    double months_value() const;
    bool live() const { return status != 'D' && status != '1'; }
};

struct Reminder {
    long position = 0;
    int number = 0;
    char status = ' ';
    std::string text = std::string(40, ' ');
    std::string due_date, due_odometer;
    char done = ' ';
    std::string done_date, set_odometer;

    double due_odometer_value() const;
    double set_odometer_value() const;
    bool live() const { return status != 'D' && status != '1'; }
    bool is_done() const { return done == 'Y' || done == 'y'; }
};

// "d:" + the vehicle name + ".SRV" / ".REM".
std::string service_book_name(char drive_letter, std::string_view vehicle_name);
std::string reminder_book_name(char drive_letter, std::string_view vehicle_name);

// Opens an existing book; false (nothing open, nothing created) when it is missing. A
// book without a whole record is an empty book, as is one holding only its placeholder.
bool open_service_book(RecordFile& file, std::string_view name);
// The number of whole records, at most the largest record number.
long book_record_count(const RecordFile& file);
// 1 when the book holds only its placeholder, else N + 1.
long new_book_record_number(RecordFile& file);

ServiceLine read_service_line(RecordFile& file, long n);
// Record n with number n, status blank and the line's fields; bytes 39-127 stay record
// n's own (zero bytes for a new record).
void write_service_line(RecordFile& file, long n, const ServiceLine& line);

Reminder read_reminder(RecordFile& file, long n);
// Record n with number n, status blank and every field of the reminder.
void write_reminder(RecordFile& file, long n, const Reminder& reminder);

// Status "D", all else as read.
void mark_book_record_deleted(RecordFile& file, long n);

// The live records of a book, in file order (none for an empty book). A missing book is
// "File not found"; nothing is created.
std::vector<ServiceLine> read_service_schedule(std::string_view name);
std::vector<Reminder> read_reminders(std::string_view name);

// Texts in the typed shape: the digits with leading zeros and one blank ("03000 ").
std::string typed_number_text(double value, int digits);
// The same for a value held within what the digits can show (a damaged record's value, an
// odometer at 999,999.9): whole, at least 0, at most all nines.
std::string digits_text(double value, int digits);

// A new reminder as tremind's add form makes it from what was typed (the text of up to 40,
// the due date MM-DD-YY or blanks, the due odometer's six digits, zeros for none), and
// where the vehicle stands now: a tenth of the miles from there to the due odometer is its
// warning of DUE SOON. tml add reminder makes it the same way.
Reminder typed_reminder(std::string_view text, std::string_view due_date, std::string_view due_odometer,
                        double current_odometer);
// The form's rule: a reminder needs a due date, a due odometer or both
// ("* GIVE A DUE DATE OR ODOMETER *").
bool reminder_has_due(std::string_view due_date, std::string_view due_odometer);
