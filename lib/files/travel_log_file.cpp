/*
 * Reads, writes and sums the trips of a travel log, with each record passing through the one
 * buffer of its RecordFile. The writers load record n into that buffer, lay fields over it and
 * write it back, so a read must come first or bytes of another record would be stored. A new trip
 * takes its position from new_travel_record_number and then goes to write_travel_record. The
 * bounds and the totals walk the records by number and pass over deleted trips and the
 * placeholder.
 */
#include "files/travel_log_file.h"

#include <algorithm>

#include "files/books.h"
#include "core/numbers.h"

namespace {

// The fields a trip's record gives and takes as they stand.
constexpr RecordField<TravelRecord> travel_fields[] = {
    {travel_field::date, &TravelRecord::date}, {travel_field::start, &TravelRecord::start},
    {travel_field::end, &TravelRecord::end}, {travel_field::code, &TravelRecord::code},
    {travel_field::destination, &TravelRecord::destination}, {travel_field::purpose, &TravelRecord::purpose},
    {travel_field::tolls, &TravelRecord::tolls},
};

}  // namespace

double TravelRecord::start_value() const { return text_to_number(start); }
double TravelRecord::end_value() const { return text_to_number(end); }
double TravelRecord::tolls_value() const { return text_to_number(tolls); }

// "C" and "c" both give 2. The -1 has to be tested before the slot is used as an index, as
// travel_log_totals does.
int TravelRecord::code_slot() const {
    if (code >= 'A' && code <= 'D') return code - 'A';
    if (code >= 'a' && code <= 'd') return code - 'a';
    return -1;
}

std::string travel_log_name(char drive_letter, std::string_view vehicle_name) {
    return log_file_name(drive_letter, vehicle_name, book_of(BookKind::travel).extension);
}

bool open_travel_log(RecordFile& file, std::string_view name) { return open_book(BookKind::travel, file, name); }

long travel_record_count(const RecordFile& file) { return whole_log_records(file); }

TravelRecord read_travel_record(RecordFile& file, long n) {
    return read_log_record(file, n, travel_field::status, travel_field::record_number, travel_fields);
}

// A deleted record 1 is not the placeholder, so a log holding only that gives 2: places of deleted
// trips are not used again.
long new_travel_record_number(RecordFile& file) {
    long n = travel_record_count(file);
    if (n == 0) return 1;
    if (n == 1 && read_travel_record(file, 1).placeholder()) return 1;
    return n + 1;
}

void write_travel_record(RecordFile& file, long n, const TravelRecord& record) {
    std::string number = log_number_field(n, travel_field::record_number.width);
    // Record n is read first so that its unused bytes stay its own (zero bytes for a record
    // beyond the end, and for the placeholder the first trip replaces).
    read_record(file, n);
    // The blank status is what turns the placeholder, or whatever stood at n, into a live trip.
    set_field(file, travel_field::status, " ");
    set_field(file, travel_field::record_number, number);
    set_fields(file, record, travel_fields);
    write_record(file, n);
}

void mark_travel_deleted(RecordFile& file, long n) {
    read_record(file, n);
    set_field(file, travel_field::status, std::string(1, trip_deleted_status));
    write_record(file, n);
}

// The whole buffer is zeroed first, so nothing of a record read earlier gets into record 1.
void write_travel_placeholder(RecordFile& file) {
    file.buffer.assign(file.record_length, '\0');
    set_field(file, travel_field::status, std::string(1, trip_placeholder_status));
    set_field(file, travel_field::record_number, log_number_field(1, travel_field::record_number.width));
    write_record(file, 1);
}

// Record n itself is left out of both walks, so a trip being changed is not held against its own
// old odometers. With five records, the third deleted, n = 4 takes the end of trip 2 and the start
// of trip 5.
TripBounds trip_bounds(RecordFile& file, long n) {
    TripBounds bounds;
    const long count = travel_record_count(file);
    // For a new trip n is count + 1, so this starts at the last record and the walk after it finds
    // nothing.
    for (long k = std::min(n - 1, count); k >= 1; --k) {
        TravelRecord trip = read_travel_record(file, k);
        if (trip.live()) {
            bounds.previous_end = trip.end_value();
            break;
        }
    }
    for (long k = n + 1; k <= count; ++k) {
        TravelRecord trip = read_travel_record(file, k);
        if (trip.live()) {
            bounds.has_next = true;
            bounds.next_start = trip.start_value();
            break;
        }
    }
    return bounds;
}

double highest_travel_odometer(RecordFile& file) {
    // Read for every count of what is due: the end odometer taken from the bytes, no texts.
    ScanReads scan(file, 512);
    double highest = 0;
    const long count = travel_record_count(file);
    for (long k = 1; k <= count; ++k) {
        read_record(file, k);
        char status = file.buffer[static_cast<size_t>(travel_field::status.offset)];
        // The same rule as TravelRecord::live(), repeated on the raw byte; the two must change
        // together.
        if (status == trip_deleted_status || status == trip_placeholder_status) continue;
        // This view points into the buffer and holds only until the next read_record.
        std::string_view end = std::string_view(file.buffer).substr(static_cast<size_t>(travel_field::end.offset),
                                                                   static_cast<size_t>(travel_field::end.width));
        highest = std::max(highest, text_to_number(end));
    }
    return highest;
}

std::optional<double> TravelLogTotals::share(const TripCount& count) const {
    // Written as "not above zero" so that a zero, a negative or a NaN total gives no share.
    // Otherwise 250 of 1000 miles gives 25.
    if (!(all.miles > 0)) return std::nullopt;
    return count.miles / all.miles * 100;
}

TravelLogTotals travel_log_totals(RecordFile& file) {
    ScanReads scan(file);
    TravelLogTotals totals;
    const long count = travel_record_count(file);
    for (long k = 1; k <= count; ++k) {
        TravelRecord trip = read_travel_record(file, k);
        if (!trip.live()) continue;
        const double miles = trip.miles(), tolls = trip.tolls_value();
        totals.all.trips += 1;
        totals.all.miles += miles;
        totals.all.tolls += tolls;
        if (int slot = trip.code_slot(); slot >= 0) {
            totals.codes[slot].trips += 1;
            totals.codes[slot].miles += miles;
            totals.codes[slot].tolls += tolls;
        }
    }
    return totals;
}
