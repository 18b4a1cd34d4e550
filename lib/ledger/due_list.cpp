#include "ledger/due_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/errors.h"
#include "core/numbers.h"
#include "ledger/card_figures.h"
#include "files/control_files.h"
#include "files/travel_log_file.h"
#include "files/vehicle_units.h"

namespace {

double usable(double value) { return usable_reading(value); }

int code_index(char code) {
    if (code >= 'a' && code <= 'z') code = static_cast<char>(code - 'a' + 'A');
    return code >= 'G' && code <= 'N' ? code - 'G' : -1;
}

int rank(DueState state) { return static_cast<int>(state); }

DueState worse(DueState a, DueState b) { return rank(a) < rank(b) ? a : b; }

// What one measure (miles or days) says: reached, within its warning, or later.
DueState state_of(double left, double warning) {
    if (left <= 0) return DueState::overdue;
    if (left <= warning) return DueState::due_soon;
    return DueState::later;
}

DueState date_state(const Date& due, const Date& today, long& days_left) {
    days_left = days_between(today, due);
    if (days_left <= 0) return DueState::overdue;
    if (!date_before(today, add_months(due, -1))) return DueState::due_soon;
    return DueState::later;
}

// The day the vehicle reaches the item's next odometer at its pace, and DUE SOON when that
// is at most a month away. An item already overdue needs no day; one the pace would reach
// beyond the century window gets none.
void project_by_pace(DueItem& item, std::optional<double> miles_per_day, const Date& today) {
    if (!miles_per_day || !(*miles_per_day > 0) || !item.miles_left || !(*item.miles_left > 0)) return;
    if (item.state == DueState::overdue) return;
    double days = std::ceil(*item.miles_left / *miles_per_day - 1e-9);
    Date last_day{2079, 12, 31};
    if (!(days <= static_cast<double>(days_between(today, last_day)))) return;
    item.projected_date = add_days(today, static_cast<long>(days));
    if (item.state == DueState::later && !date_before(today, add_months(*item.projected_date, -1)))
        item.state = DueState::due_soon;
}

std::string grouped(double value) {
    std::string text = format_picture("########,", value);
    return text.substr(text.find_first_not_of(' '));
}

}  // namespace

void take_fuel_record(VehicleHistory& history, long k, const FuelRecord& record) {
    if (auto r = take_fuel_fields(history, k, record.odometer, record.date)) history.pace.take(*r);
}

void take_maint_record(VehicleHistory& history, long n, const MaintRecord& record) {
    if (auto r = take_maint_fields(history, n, record.status, record.odometer, record.codes, record.date))
        history.pace.take(*r);
}

void take_odometer(VehicleHistory& history, double odometer) {
    history.current_odometer = std::max(history.current_odometer, usable(odometer));
}

void take_trip(VehicleHistory& history, const TravelRecord& trip) {
    if (auto r = take_trip_fields(history, trip.status, trip.end, trip.date)) history.pace.take(*r);
}

PaceTally::PaceTally(const Date& today) : readings_(today, add_days(today, -pace_days)) {}

std::optional<double> PaceTally::miles_per_day() const {
    if (readings_.readings() < 2) return std::nullopt;
    // The pace runs from the last day with a reading on or before the window's start (the
    // first day with one when none is that old) to today. The odometer a day had reached is
    // the highest reading dated on or before it, so that a record typed out of order does
    // not run the pace backwards, and a day counts all its readings.
    std::optional<OdometerReading> from = readings_.from();
    if (!from) return std::nullopt;
    long days = days_between(from->date, readings_.today());
    double miles = readings_.highest() - from->odometer;
    if (days <= 0 || !(miles > 0)) return std::nullopt;
    return miles / static_cast<double>(days);
}

std::optional<double> recent_miles_per_day(const std::vector<OdometerReading>& readings, const Date& today) {
    PaceTally tally(today);
    for (const OdometerReading& reading : readings) tally.take(reading);
    return tally.miles_per_day();
}

VehicleHistory read_vehicle_history(char drive_letter, std::string_view vehicle_name, const Date& today) {
    LogHistory logs = read_log_history(drive_letter, vehicle_name, today, add_days(today, -pace_days));
    VehicleHistory history;
    static_cast<LogFacts&>(history) = logs.facts;
    history.pace = PaceTally(logs.pace);
    return history;
}

DueItem service_due(const ServiceLine& line, const VehicleHistory& history, const Date& today) {
    DueItem item;
    item.kind = DueKind::service;
    item.position = line.position;
    item.code = line.code;
    item.text = line.text;
    // Wider intervals than the fields hold come only from a damaged record.
    item.interval_miles = std::min(std::floor(usable(line.miles_value())), 999999.0);
    item.interval_months = static_cast<int>(std::min(std::floor(usable(line.months_value())), 999.0));

    int index = code_index(line.code);
    if (index >= 0 && history.last_done[index].found) {
        const LastDone& done = history.last_done[index];
        item.last_from_log = true;
        item.last_date = done.date;
        // A maintenance record whose odometer was skipped tells no reading.
        if (done.odometer > 0) item.last_odometer = done.odometer;
    } else {
        item.last_date = history.beginning_date;
        item.last_odometer = history.beginning_odometer;
    }

    if (item.interval_miles > 0 && item.last_odometer) {
        item.next_odometer = *item.last_odometer + item.interval_miles;
        item.miles_left = *item.next_odometer - history.current_odometer;
        item.state = state_of(*item.miles_left, item.interval_miles / 10);
    }
    if (item.interval_months > 0 && item.last_date) {
        item.next_date = add_months(*item.last_date, item.interval_months);
        long days = 0;
        DueState by_date = date_state(*item.next_date, today, days);
        item.days_left = days;
        item.state = item.miles_left ? worse(item.state, by_date) : by_date;
        item.date_decides = by_date == item.state;
    }
    project_by_pace(item, history.miles_per_day, today);
    return item;
}

DueItem reminder_due(const Reminder& reminder, double current_odometer, const Date& today,
                     std::optional<double> miles_per_day) {
    DueItem item;
    item.kind = DueKind::reminder;
    item.position = reminder.position;
    item.text = reminder.text;
    double due_odometer = usable(reminder.due_odometer_value());
    if (due_odometer > 0) {
        item.next_odometer = due_odometer;
        item.miles_left = due_odometer - current_odometer;
        double span = due_odometer - usable(reminder.set_odometer_value());
        item.state = state_of(*item.miles_left, span > 0 ? span / 10 : 0);
    }
    if (std::optional<Date> due = parse_date_text(reminder.due_date)) {
        item.next_date = due;
        long days = 0;
        DueState by_date = date_state(*due, today, days);
        item.days_left = days;
        item.state = item.miles_left ? worse(item.state, by_date) : by_date;
        item.date_decides = by_date == item.state;
    }
    project_by_pace(item, miles_per_day, today);
    return item;
}

DueItem dated_due(DueKind kind, std::string text, const Date& due, const Date& today) {
    DueItem item;
    item.kind = kind;
    item.text = std::move(text);
    item.next_date = due;
    long days = 0;
    item.state = date_state(due, today, days);
    item.days_left = days;
    item.date_decides = true;
    return item;
}

void sort_due_list(std::vector<DueItem>& items) {
    constexpr double none = std::numeric_limits<double>::infinity();
    std::stable_sort(items.begin(), items.end(), [&](const DueItem& a, const DueItem& b) {
        if (a.state != b.state) return rank(a.state) < rank(b.state);
        // An item overdue by its miles is ordered by its miles, whatever its date says.
        double a_days = a.date_decides ? static_cast<double>(*a.days_left) : none;
        double b_days = b.date_decides ? static_cast<double>(*b.days_left) : none;
        if (a_days != b_days) return a_days < b_days;
        double a_miles = a.miles_left.value_or(none), b_miles = b.miles_left.value_or(none);
        if (a_miles != b_miles) return a_miles < b_miles;
        if (a.kind != b.kind) return static_cast<int>(a.kind) < static_cast<int>(b.kind);
        return a.position < b.position;
    });
}

int count_due(const std::vector<DueItem>& items) {
    return static_cast<int>(std::count_if(items.begin(), items.end(), [](const DueItem& item) {
        return item.state == DueState::overdue || item.state == DueState::due_soon;
    }));
}

std::string due_state_text(const DueItem& item, Units units) {
    switch (item.state) {
    case DueState::overdue: return "OVERDUE";
    case DueState::due_soon: return "DUE SOON";
    case DueState::open: return "";
    case DueState::later: break;
    }
    std::string text;
    if (item.miles_left) text = distance_count(grouped(*item.miles_left), *item.miles_left, units);
    if (item.days_left) {
        if (!text.empty()) text += " AND ";
        text += grouped(static_cast<double>(*item.days_left)) + (*item.days_left == 1 ? " DAY" : " DAYS");
    }
    return text + " LEFT";
}

namespace {

// Whether a line of the books is worked out against the logs: a service with an interval
// of miles or months (its last time and the miles since), a reminder due at an odometer.
// The others fall due by their dates alone, or never.
bool books_need_logs(const std::vector<ServiceLine>& lines, const std::vector<Reminder>& reminders) {
    for (const ServiceLine& line : lines)
        if (std::floor(usable(line.miles_value())) > 0 || std::floor(usable(line.months_value())) > 0) return true;
    for (const Reminder& reminder : reminders)
        if (!reminder.is_done() && usable(reminder.due_odometer_value()) > 0) return true;
    return false;
}

// The list, with the logs read only when a line needs them or the caller wants the
// vehicle's history as well.
DueList collect_due_list(char drive_letter, std::string_view vehicle_name, bool with_history) {
    DueList list;
    list.today = today();
    std::vector<ServiceLine> lines = read_service_schedule(service_book_name(drive_letter, vehicle_name));
    std::vector<Reminder> reminders = read_reminders(reminder_book_name(drive_letter, vehicle_name));
    if (with_history || books_need_logs(lines, reminders)) {
        list.history = read_vehicle_history(drive_letter, vehicle_name, list.today);
        list.history.miles_per_day = list.history.pace.miles_per_day();
    }
    for (const ServiceLine& line : lines) list.items.push_back(service_due(line, list.history, list.today));
    for (const Reminder& reminder : reminders)
        if (!reminder.is_done())
            list.items.push_back(
                reminder_due(reminder, list.history.current_odometer, list.today, list.history.miles_per_day));
    // The registration and the insurance policy run out on a date of their own cards.
    auto join_card = [&](DueKind kind, const std::optional<CardDueDate>& due) {
        if (due) list.items.push_back(dated_due(kind, due->what, Date{due->due.year, due->due.month, due->due.day}, list.today));
    };
    join_card(DueKind::registration, registration_expiry(drive_letter, vehicle_name));
    join_card(DueKind::insurance, insurance_renewal(drive_letter, vehicle_name));
    sort_due_list(list.items);
    return list;
}

}  // namespace

DueList read_due_list(char drive_letter, std::string_view vehicle_name) {
    DueList list = collect_due_list(drive_letter, vehicle_name, true);
    // Only a list that is shown names its distances; the menu's count needs no units.
    list.units = vehicle_units(drive_letter, vehicle_name);
    return list;
}

std::optional<int> service_due_count(char drive_letter, std::string_view vehicle_name) {
    if (!valid_vehicle_name(vehicle_name)) return std::nullopt;
    RecordFile probe;
    for (const std::string& name : {service_book_name(drive_letter, vehicle_name),
                                    reminder_book_name(drive_letter, vehicle_name)}) {
        if (!open_service_book(probe, name)) return std::nullopt;
        close_file(probe);
    }
    // A vehicle whose books ask nothing of its logs (the empty books of a new vehicle, say)
    // is counted without reading its logs through.
    return count_due(collect_due_list(drive_letter, vehicle_name, false).items);
}
