// What a vehicle's fuel, maintenance and travel logs tell the due list, and the digest of it
// kept beside them in "<name>.HST", so that the main menu's "SERVICE DUE: n" and the due
// list need not read some 98,000 records on every return.
//
// The facts: the highest reading of any log, the beginning record's odometer and the date
// of the first fill-up, and per maintenance code G-N the record it was last done at (see
// "Last done" in ledger/due_list.h). The pace asks, for whatever day today is, the highest
// reading dated on or before a day; the digest therefore holds every day with a dated
// reading and the highest reading dated on or before it, in order of the days.
//
// The digest is only ever a copy. It names the size, times and inode of each log as it was
// when the digest was made from it, and is used only while all three still match and its
// checksum holds; otherwise the logs themselves are read. Every write of a log through
// write_record first removes the digest, and makes the removal durable, so that no crash
// can leave a digest behind that claims to be current for logs it does not describe. The
// digest is made again when the change commits (inside the change, so that the journal
// takes it back with the logs) or, for a write outside a change, when the log is closed.
// A log changed by another program (an older version, an editor) changes its size or its
// times, and the digest no longer matches.
//
// Layout of "<name>.HST" (little-endian): "TMLHST01"; the number of days (4 bytes); the
// checksum of everything after it (8); three stamps (fuel, maintenance, travel: exists 1,
// size 8, mtime and ctime as seconds and nanoseconds 8 each, inode 8); the highest reading,
// the beginning odometer (doubles, 8 each); the first fill-up's date (4: YYYYMMDD, 0 for
// none); eight last-done records (found 1, date 4, odometer 8, record 8); then per day its
// date (4) and the highest reading up to it (8).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"

struct RecordFile;

struct LastDone {
    bool found = false;
    std::optional<Date> date;
    double odometer = 0;  // 0: the record gives no reading
    long order = 0;       // the record's place in the log
};

// Where the vehicle stood on a day, by a record of any log.
struct OdometerReading {
    Date date;
    double odometer = 0;
};

struct LogFacts {
    double current_odometer = 0;  // the highest reading of any log
    double beginning_odometer = 0;
    std::optional<Date> beginning_date;
    std::array<LastDone, 8> last_done{};  // maintenance codes G-N
};

// What a record gives, from its field texts, taken into the facts; the dated reading it
// makes, if any, is returned for the pace.
// Record k of the fuel log (1 the beginning record, 2 the first fill-up).
std::optional<OdometerReading> take_fuel_fields(LogFacts& facts, long k, std::string_view odometer,
                                                std::string_view date);
// Record n of the maintenance log: deleted records and the placeholder give nothing.
std::optional<OdometerReading> take_maint_fields(LogFacts& facts, long n, char status, std::string_view odometer,
                                                 std::string_view codes, std::string_view date);
// A trip of the travel log: its end is a reading of its day, unless it is deleted or the
// placeholder.
std::optional<OdometerReading> take_trip_fields(LogFacts& facts, char status, std::string_view end,
                                                std::string_view date);
// A number read from a record, or 0 where it holds no usable one (an exponent beyond any
// reading, a negative value).
double usable_reading(double value);
// A key that orders real days as the calendar does, made without counting days.
inline long day_order(const Date& date) { return (static_cast<long>(date.year) * 16 + date.month) * 32 + date.day; }

// The readings of the days the pace looks at, for one today: the earliest day with a
// reading (its highest reading that day), the latest day on or before the window's start
// and the latest day up to today (each with the highest reading up to it). Readings of
// days after today are left out.
class PaceReadings {
public:
    PaceReadings() = default;
    PaceReadings(const Date& today, const Date& window_start);
    void take(const OdometerReading& reading);

    const Date& today() const { return today_; }
    long readings() const { return readings_; }
    double highest() const { return highest_; }
    // The window's start, else the earliest day, with the highest reading up to it.
    std::optional<OdometerReading> from() const;

private:
    Date today_;
    long today_key_ = 0, window_start_key_ = 0;
    long readings_ = 0;  // dated up to today
    double highest_ = 0;
    std::optional<Date> start_day_;
    long start_key_ = 0;
    double start_highest_ = 0;
    std::optional<Date> first_day_;
    long first_key_ = 0;
    double first_highest_ = 0;
};

struct LogHistory {
    LogFacts facts;
    PaceReadings pace;
};

// "d:<name>.HST".
std::string log_digest_name(char drive_letter, std::string_view vehicle_name);
// The vehicle's facts and pace readings: from its digest when that is current, otherwise
// from the logs that exist (a missing log tells nothing). Nothing is written.
LogHistory read_log_history(char drive_letter, std::string_view vehicle_name, const Date& today,
                            const Date& window_start);

enum class DigestState { current, missing, stale, wrong };

// The days of the dated readings, each with its highest reading.
class DayHighs {
public:
    void take(const OdometerReading& reading);
    // False when a reading lies outside the years the dates can hold (1980-2079).
    bool complete() const { return !unplaced_; }
    // Each day with a reading in order, with the highest reading up to it; the count.
    template <typename Sink>
    std::uint32_t each(Sink&& sink) const;
    // The same days one at a time, for holding them against a digest as it is read.
    class Walk {
    public:
        explicit Walk(const DayHighs& days) : days_(days) {}
        // The next day with its highest reading up to it; nothing after the last.
        std::optional<OdometerReading> next();

    private:
        const DayHighs& days_;
        size_t slot_ = 0;
        double reached_ = 0;
    };

private:
    std::vector<double> highest_;  // by day from 01-01-80, 31 to a month
    bool unplaced_ = false;
};

// What the logs say, gathered record by record by a reader that goes through them anyway
// (tml check), to be held against the digest without reading them again. Records are
// taken as the logs are read through, the beginning record and the placeholders included.
class DigestWitness {
public:
    void fuel(long k, std::string_view odometer, std::string_view date);
    void maint(long n, char status, std::string_view odometer, std::string_view codes, std::string_view date);
    void trip(char status, std::string_view end, std::string_view date);
    // The digest against what was taken: the logs as they are now.
    DigestState state(char drive_letter, std::string_view vehicle_name) const;

private:
    LogFacts facts_;
    DayHighs days_;
};

// Whether the digest is there, made from the logs as they are, and says what they say.
DigestState check_log_digest(char drive_letter, std::string_view vehicle_name);
// Makes the digest from the logs as they are now (inside the change under way, if one is).
// False when it cannot be written; it is then absent, and readers read the logs.
bool write_log_digest(char drive_letter, std::string_view vehicle_name);

// For record files: before a write of a vehicle's log, its digest goes; when the change
// commits or the log is closed, it is made again.
void before_log_write(const RecordFile& file);
// Before a file is closed: the inode of a log whose digest this program removed.
std::optional<std::uint64_t> log_closing(const RecordFile& file);
void after_log_close(const RecordFile& file, std::uint64_t inode);
// Every digest this program removed in the directory, made again (a change commits).
void remake_log_digests(const std::string& directory);
