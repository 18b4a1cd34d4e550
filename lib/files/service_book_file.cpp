#include "files/service_book_file.h"

#include <algorithm>
#include <cmath>

#include "files/books.h"
#include "core/errors.h"
#include "core/numbers.h"
#include "files/log_file.h"

namespace {

// Opens the book or says "File not found": the readers never create a book, which only
// the vehicle manager makes.
void open_book_or_refuse(RecordFile& file, std::string_view name) {
    if (!open_service_book(file, name)) throw TmlError("File not found");
}

// The fields of a schedule line and of a reminder that they give and take as they stand.
constexpr RecordField<ServiceLine> line_fields[] = {
    {service_field::code, &ServiceLine::code},
    {service_field::text, &ServiceLine::text},
    {service_field::miles, &ServiceLine::miles},
    {service_field::months, &ServiceLine::months},
};
constexpr RecordField<Reminder> reminder_fields[] = {
    {reminder_field::text, &Reminder::text},
    {reminder_field::due_date, &Reminder::due_date},
    {reminder_field::due_odometer, &Reminder::due_odometer},
    {reminder_field::done_date, &Reminder::done_date},
    {reminder_field::set_odometer, &Reminder::set_odometer},
};

// Record n with its own number, status blank, every other field set by fill.
template <typename Fill>
void write_book_record(RecordFile& file, long n, Fill fill) {
    std::string number = log_number_field(n, service_field::record_number.width);
    // Record n is read first so that bytes no field covers stay its own (zero bytes for a
    // record beyond the end of the book).
    read_record(file, n);
    set_field(file, service_field::record_number, number);
    set_field(file, service_field::status, " ");
    fill();
    write_record(file, n);
}

// The live records of a book (the deleted ones and the placeholder left out), in order.
template <typename Record, typename Read>
std::vector<Record> read_live_records(std::string_view name, Read read) {
    RecordFile file;
    open_book_or_refuse(file, name);
    std::vector<Record> records;
    long count = book_record_count(file);
    for (long n = 1; n <= count; ++n) {
        Record record = read(file, n);
        if (record.live()) records.push_back(record);
    }
    close_file(file);
    return records;
}

}  // namespace

double ServiceLine::miles_value() const { return text_to_number(miles); }
double ServiceLine::months_value() const { return text_to_number(months); }
double Reminder::due_odometer_value() const { return text_to_number(due_odometer); }
double Reminder::set_odometer_value() const { return text_to_number(set_odometer); }

std::string service_book_name(char drive_letter, std::string_view vehicle_name) {
    return log_file_name(drive_letter, vehicle_name, book_of(BookKind::schedule).extension);
}

std::string reminder_book_name(char drive_letter, std::string_view vehicle_name) {
    return log_file_name(drive_letter, vehicle_name, book_of(BookKind::reminders).extension);
}

// The schedule and the reminders open alike.
bool open_service_book(RecordFile& file, std::string_view name) { return open_book(BookKind::schedule, file, name); }

long book_record_count(const RecordFile& file) { return whole_log_records(file); }

long new_book_record_number(RecordFile& file) { return next_log_record_number(file, service_field::status); }

ServiceLine read_service_line(RecordFile& file, long n) {
    ServiceLine line = read_log_record(file, n, service_field::status, service_field::record_number, line_fields);
    line.position = n;
    return line;
}

void write_service_line(RecordFile& file, long n, const ServiceLine& line) {
    write_book_record(file, n, [&] {
        set_fields(file, line, line_fields);
    });
}

Reminder read_reminder(RecordFile& file, long n) {
    Reminder reminder =
        read_log_record(file, n, reminder_field::status, reminder_field::record_number, reminder_fields);
    reminder.position = n;
    reminder.done = field_byte(file, reminder_field::done);
    return reminder;
}

void write_reminder(RecordFile& file, long n, const Reminder& reminder) {
    write_book_record(file, n, [&] {
        set_fields(file, reminder, reminder_fields);
        // A done mark typed "y" is stored as "Y"; anything else but "Y" as a blank.
        set_field(file, reminder_field::done, std::string(1, reminder.is_done() ? 'Y' : ' '));
    });
}

void mark_book_record_deleted(RecordFile& file, long n) {
    read_record(file, n);
    set_field(file, service_field::status, "D");
    write_record(file, n);
}

std::vector<ServiceLine> read_service_schedule(std::string_view name) {
    return read_live_records<ServiceLine>(name, read_service_line);
}

std::vector<Reminder> read_reminders(std::string_view name) { return read_live_records<Reminder>(name, read_reminder); }

std::string digits_text(double value, int digits) {
    const double largest = std::pow(10.0, digits) - 1;
    if (!std::isfinite(value) || value < 0) value = 0;
    return typed_number_text(std::min(std::floor(value), largest), digits);
}

bool reminder_has_due(std::string_view due_date, std::string_view due_odometer) {
    return due_date.find_first_not_of(' ') != std::string_view::npos || text_to_number(due_odometer) != 0;
}

Reminder typed_reminder(std::string_view text, std::string_view due_date, std::string_view due_odometer,
                        double current_odometer) {
    Reminder reminder;
    reminder.text = text;
    reminder.due_date = due_date;
    reminder.due_odometer =
        text_to_number(due_odometer) == 0 ? std::string(7, ' ') : digits_text(text_to_number(due_odometer), 6);
    reminder.done_date = std::string(8, ' ');
    reminder.set_odometer = digits_text(current_odometer, 6);
    return reminder;
}

std::string typed_number_text(double value, int digits) {
    double rounded = std::round(value);
    if (!(rounded >= 0) || rounded >= std::pow(10.0, digits)) throw TmlError("Overflow");
    std::string text = std::to_string(static_cast<long long>(rounded));
    return std::string(static_cast<size_t>(digits) - text.size(), '0') + text + " ";
}
