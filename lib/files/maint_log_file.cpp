#include "files/maint_log_file.h"

#include "files/books.h"
#include "core/errors.h"
#include "core/numbers.h"

namespace {

constexpr int total_width = 9;
constexpr char placeholder_status = '1';

// The fields an entry's record gives and takes as they stand.
constexpr RecordField<MaintRecord> maint_fields[] = {
    {maint_field::date, &MaintRecord::date}, {maint_field::odometer, &MaintRecord::odometer},
    {maint_field::description, &MaintRecord::description}, {maint_field::cost, &MaintRecord::cost},
    {maint_field::tax, &MaintRecord::tax}, {maint_field::total, &MaintRecord::total},
    {maint_field::codes, &MaintRecord::codes},
};

}  // namespace

double MaintRecord::odometer_value() const { return text_to_number(odometer); }
double MaintRecord::cost_value() const { return text_to_number(cost); }
double MaintRecord::tax_value() const { return text_to_number(tax); }
double MaintRecord::total_value() const { return text_to_number(total); }

std::string maint_log_name(char drive_letter, std::string_view vehicle_name) {
    return log_file_name(drive_letter, vehicle_name, book_of(BookKind::maintenance).extension);
}

bool open_maint_log(RecordFile& file, std::string_view name) { return open_book(BookKind::maintenance, file, name); }

long maint_record_count(const RecordFile& file) { return whole_log_records(file); }

MaintRecord read_maint_record(RecordFile& file, long n) {
    MaintRecord record = read_log_record(file, n, maint_field::status, maint_field::record_number, maint_fields);
    record.hidden = field_byte(file, maint_field::hidden);
    return record;
}

long new_maint_record_number(RecordFile& file) { return next_log_record_number(file, maint_field::status); }

void set_maint_fields(RecordFile& file, std::string_view number, const MaintRecord& record, char status, char hidden) {
    set_field(file, maint_field::status, std::string(1, status));
    set_field(file, maint_field::hidden, std::string(1, hidden));
    set_field(file, maint_field::record_number, number);
    set_fields(file, record, maint_fields);
}

void write_maint_record(RecordFile& file, long n, const MaintRecord& record, char hidden) {
    std::string number = log_number_field(n, maint_field::record_number.width);
    // Record n is read first so that its unused bytes 73-127 stay its own (zero bytes for a
    // record beyond the end of the log).
    read_record(file, n);
    set_maint_fields(file, number, record, ' ', hidden);
    // The total comes from the cost and tax as stored (cut to their widths), so that it
    // always equals what a reader gets from those two fields.
    set_field(file, maint_field::total,
              total_text(field_text(file, maint_field::cost), field_text(file, maint_field::tax)));
    write_record(file, n);
}

void mark_maint_deleted(RecordFile& file, long n) {
    read_record(file, n);
    set_field(file, maint_field::status, "D");
    set_field(file, maint_field::hidden, " ");
    write_record(file, n);
}

void write_placeholder_record(RecordFile& file) {
    file.buffer.assign(file.record_length, '\0');
    set_field(file, maint_field::status, std::string(1, placeholder_status));
    set_field(file, maint_field::hidden, " ");
    set_field(file, maint_field::record_number, log_number_field(1, maint_field::record_number.width));
    write_record(file, 1);
}

std::string total_text(std::string_view cost_text, std::string_view tax_text) {
    std::string text = number_to_text(text_to_number(cost_text) + text_to_number(tax_text));
    // The largest cost and tax sum to ten characters with the sign blank. Cutting the last
    // decimal would store a total that reads back a cent or more short; the blank carries
    // nothing, so it goes instead.
    if (text.size() > static_cast<size_t>(total_width) && text[0] == ' ') text.erase(0, 1);
    text.resize(total_width, ' ');
    return text;
}

bool total_text_is(std::string_view total, std::string_view cost_text, std::string_view tax_text) {
    // Where number_to_text fits the field, the stored total is it and the blanks after it.
    const size_t end = total.find_last_not_of(' ');
    if (total.size() == static_cast<size_t>(total_width) && end != std::string_view::npos &&
        surely_number_text(total.substr(0, end + 1), text_to_number(cost_text) + text_to_number(tax_text)))
        return true;
    return total == total_text(cost_text, tax_text);
}
