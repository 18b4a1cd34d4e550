// The due list: when each scheduled service and each open reminder of a vehicle falls due,
// and which are overdue or due soon. One computation serves the service program's list,
// its printout, the MAINTENANCE/REMINDER report, `tml report due` and the main menu's
// "SERVICE DUE: n".
//
// The rule. A service was last done at the latest live maintenance record with its
// maintenance code (either case); with none, at the beginning record (the fuel log's record
// 1, dated by the first fill-up as the reports date it). Next due = the last odometer plus
// the interval's miles, the last date plus its months. The vehicle's current odometer is
// the highest reading in its fuel, maintenance and travel logs. A line is OVERDUE when the
// current odometer or today has reached either next due value, DUE SOON when the miles
// left are at most a tenth of the miles interval or the next due date is at most one month
// away, otherwise so many miles and days are left. A reminder is due at its own date and
// odometer, DUE SOON within one month or within a tenth of the miles from where the
// vehicle stood when the reminder was written to its due odometer.
//
// The pace. A line due at an odometer also gets the day the vehicle will reach it at its
// recent pace: the miles a day from the last reading on or before 90 days ago (or the
// first reading, when the logs are younger) to today, the odometer taken as the highest
// reading dated on or before each day. A vehicle that stood still has no pace, nor one
// with fewer than two dated readings. A line whose projected day is at most a month away
// is DUE SOON as well.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/units.h"
#include "files/fuel_log_file.h"
#include "files/log_digest.h"
#include "files/maint_log_file.h"
#include "files/service_book_file.h"
#include "files/travel_log_file.h"

// ---- What the logs tell ----

// The facts of the logs (LastDone, OdometerReading, LogFacts) are gathered, and kept in
// the vehicle's digest, by files/log_digest.h.

// The pace of readings taken one at a time, in any order, as a few figures (see "The pace"
// above): the longest logs give some 98,000 readings.
class PaceTally {
public:
    PaceTally() = default;
    explicit PaceTally(const Date& today);
    explicit PaceTally(const PaceReadings& readings) : readings_(readings) {}
    void take(const OdometerReading& reading) { readings_.take(reading); }
    // Nothing without two readings up to today on different days or without miles driven.
    std::optional<double> miles_per_day() const;

private:
    PaceReadings readings_;
};

struct VehicleHistory : LogFacts {
    PaceTally pace;                       // of the dated readings of every log
    std::optional<double> miles_per_day;  // the recent pace, once worked out
};

// Record k of the fuel log (1 the beginning record, 2 the first fill-up).
void take_fuel_record(VehicleHistory& history, long k, const FuelRecord& record);
// Record n of the maintenance log: deleted records and the placeholder are passed over.
void take_maint_record(VehicleHistory& history, long n, const MaintRecord& record);
// A reading of another log (a trip's end).
void take_odometer(VehicleHistory& history, double odometer);
// A live trip of the travel log: its end is a reading of its day.
void take_trip(VehicleHistory& history, const TravelRecord& trip);

// The days the recent pace is measured over.
constexpr int pace_days = 90;
// The miles a day of the readings up to today (see "The pace" above); nothing without
// two readings on different days or without miles driven.
std::optional<double> recent_miles_per_day(const std::vector<OdometerReading>& readings, const Date& today);

// What the logs of the vehicle that exist tell (a missing log tells nothing): from the
// vehicle's digest while it is current, else from the logs themselves.
VehicleHistory read_vehicle_history(char drive_letter, std::string_view vehicle_name, const Date& today);

// ---- The rule ----

enum class DueKind { service, reminder, registration, insurance };
enum class DueState { overdue, due_soon, later, open };  // open: nothing to count from

struct DueItem {
    DueKind kind = DueKind::service;
    long position = 0;  // the record in its book
    char code = ' ';    // maintenance code of a service, as stored
    std::string text;
    double interval_miles = 0;
    int interval_months = 0;
    bool last_from_log = false;  // last done at a maintenance record, not the beginning
    std::optional<Date> last_date;
    std::optional<double> last_odometer;
    std::optional<Date> next_date;
    std::optional<double> next_odometer;
    std::optional<double> miles_left;
    std::optional<long> days_left;
    std::optional<Date> projected_date;  // when the pace reaches next_odometer
    DueState state = DueState::open;
    bool date_decides = false;  // the state comes from the date (the miles say no worse)
};

DueItem service_due(const ServiceLine& line, const VehicleHistory& history, const Date& today);
DueItem reminder_due(const Reminder& reminder, double current_odometer, const Date& today,
                     std::optional<double> miles_per_day = std::nullopt);
// A date of a record card that falls due (registration expiry, insurance renewal); the
// text says what runs out ("REGISTRATION EXPIRES ABC123").
DueItem dated_due(DueKind kind, std::string text, const Date& due, const Date& today);

// Most urgent first: OVERDUE, DUE SOON, then the others, then those with nothing to count
// from; within each, those whose date decides their state by the days left (the longest
// overdue first), then the others by the miles left; services before reminders, then in
// book order.
void sort_due_list(std::vector<DueItem>& items);
// How many are OVERDUE or DUE SOON.
int count_due(const std::vector<DueItem>& items);

// "OVERDUE", "DUE SOON", "1,200 MILES AND 45 DAYS LEFT", "45 DAYS LEFT", or blank; the
// distance left in the vehicle's units ("1,200 KM AND 45 DAYS LEFT").
std::string due_state_text(const DueItem& item, Units units = Units::us);

// ---- A vehicle's list ----

struct DueList {
    Date today;
    VehicleHistory history;
    std::vector<DueItem> items;  // sorted
    Units units = Units::us;     // the vehicle's: what its odometers and intervals count
};

// The services of "<name>.SRV", the open reminders of "<name>.REM", the registration
// expiry of the identification card and the renewal of the insurance policy against the
// vehicle's logs and today's date. A missing schedule or reminder book is "File not
// found"; missing cards add nothing.
DueList read_due_list(char drive_letter, std::string_view vehicle_name);
// How many are due, read for the main menu: nothing when either book is missing or no
// vehicle is named.
std::optional<int> service_due_count(char drive_letter, std::string_view vehicle_name);
