// A vehicle's travel log "<name>.TRV": one trip per 128-byte record, in the order of entry.
// Record 1 is a placeholder (status "1") until the first trip replaces it; a deleted trip
// keeps its place with status "D". Numbers are stored as text (the typed shape, the
// converted shape of number_to_text accepted), dates as MM-DD-YY.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "files/log_file.h"
#include "files/record_file.h"

namespace travel_field {
constexpr FieldSlice status{0, 1};
constexpr FieldSlice record_number{1, 4};
constexpr FieldSlice date{5, 8};
constexpr FieldSlice start{13, 9};   // odometer at the start, typed as 000000.0
constexpr FieldSlice end{22, 9};     // odometer at the end
constexpr FieldSlice code{31, 1};    // travel code A-D (a-d as typed)
constexpr FieldSlice destination{32, 24};
constexpr FieldSlice purpose{56, 24};
constexpr FieldSlice tolls{80, 8};   // tolls and parking, typed as 000.00
// Bytes 88-127 are not used: zero bytes in a record the suite writes.
}  // namespace travel_field

constexpr char trip_placeholder_status = '1';
constexpr char trip_deleted_status = 'D';

// Field texts at full width, as stored.
struct TravelRecord {
    char status = ' ';  // " " a trip, "D" deleted, "1" the placeholder of an empty log
    int number = 0;
    std::string date, start, end;
    char code = ' ';
    std::string destination, purpose, tolls;

    double start_value() const;
    double end_value() const;
    double tolls_value() const;
    double miles() const { return end_value() - start_value(); }
    bool deleted() const { return status == trip_deleted_status; }
    bool placeholder() const { return status == trip_placeholder_status; }
    // A trip that counts: neither deleted nor the placeholder.
    bool live() const { return !deleted() && !placeholder(); }
    // The code as a slot 0-3 (A-D, either case), or -1 for anything else.
    int code_slot() const;
};

// "d:" + the name up to its first blank + ".TRV".
std::string travel_log_name(char drive_letter, std::string_view vehicle_name);
// Opens an existing log; false when it is missing or holds no whole record (nothing created).
bool open_travel_log(RecordFile& file, std::string_view name);
// N: the number of whole records (file length / 128).
long travel_record_count(const RecordFile& file);
TravelRecord read_travel_record(RecordFile& file, long n);
// Where the next trip goes: 1 when the log holds only its placeholder (or nothing), else N + 1.
long new_travel_record_number(RecordFile& file);
// Reads record n (zero bytes beyond the end), sets every field (status blank, number n)
// and writes it; bytes 88-127 stay record n's own.
void write_travel_record(RecordFile& file, long n, const TravelRecord& record);
// Status "D", all else as stored.
void mark_travel_deleted(RecordFile& file, long n);
// Record 1 as the vehicle manager makes it: "1", the number 1 and two blanks, zero bytes.
void write_travel_placeholder(RecordFile& file);

// The odometers a trip at position n must stay within: at or above the end of the nearest
// live trip before it (0 when none), and, when a live trip follows, at or below that
// trip's start (has_next false when none does).
struct TripBounds {
    double previous_end = 0;
    bool has_next = false;
    double next_start = 0;
};
TripBounds trip_bounds(RecordFile& file, long n);
// The add form's rules for a new trip, kept by ttravel's form and by tml add trip: the
// start at or above the end of the trip before it, the end above the start; the travel
// code one of A-D (either case, kept as typed).
inline bool trip_start_allowed(double start, const TripBounds& bounds) { return start >= bounds.previous_end; }
inline bool trip_end_allowed(double end, double start) { return end > start; }
constexpr std::string_view trip_code_letters = "ABCDabcd";

// The highest end odometer of the live trips (0 for an empty log): the reading the
// vehicle has reached as far as the travel log knows.
double highest_travel_odometer(RecordFile& file);

// The trips, miles and tolls of the live trips, per travel code and in all (a trip without
// one of the four codes counts in all only).
struct TripCount {
    long trips = 0;
    double miles = 0, tolls = 0;
};
struct TravelLogTotals {
    std::array<TripCount, 4> codes{};
    TripCount all;
    // The share of all miles a code's miles are, in per cent; nothing without miles.
    std::optional<double> share(const TripCount& count) const;
};
TravelLogTotals travel_log_totals(RecordFile& file);
