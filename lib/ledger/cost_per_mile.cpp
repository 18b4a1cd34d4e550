/*
 * Works out what a vehicle cost over a date range by having each book add its share to one
 * CostPerMile. compute_cost_per_mile settles the range and its keys first, since the scans of the
 * fuel log, the maintenance log and the policy cards all filter by them. The fuel scan alone sets
 * the miles, so the per-mile figures are divided out only after the books have been gone through.
 * vehicle_cost_per_mile wraps this for a vehicle by name, opening the books and passing nullptr
 * for one that does not open.
 */
#include "ledger/cost_per_mile.h"

#include <algorithm>

#include "core/dates.h"
#include "core/numbers.h"
#include "files/card_file.h"
#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"
#include "files/vehicle_units.h"
#include "ledger/economy.h"

namespace {

// Gives the slot in CostPerMile::codes, 0 to 7, taking both cases alike: 'G' gives 0, 'h' gives 1,
// 'N' gives 7. Another character gives -1, which the caller must test before indexing.
int maint_code_index(char code) {
    if (code >= 'G' && code <= 'N') return code - 'G';
    if (code >= 'g' && code <= 'n') return code - 'g';
    return -1;
}

// With no miles the optional stays empty, so a missing figure is not mistaken for a cost of 0 and
// nothing is divided by zero.
void per_mile(CostItem& item, double miles) {
    if (miles > 0) item.per_mile = item.cost / miles;
}

// The whole-log scans read blocks of 512 records and take the figures straight from each
// record's bytes: tml stats and the cost screens go through every record of the longest
// logs more than once.
constexpr int scan_block_records = 512;

// Works in two passes: the first reads dates to find the records start to end, the second adds up
// the figures between them. The record at start gives only the opening odometer; its own gallons
// and cost were spent before the range.
void add_fuel(CostPerMile& result, RecordFile& log, Units units) {
    ScanReads reads(log, scan_block_records);
    const long count = fuel_record_count(log);
    if (count < 1) return;
    result.fuel_log_found = true;
    // The beginning record has no date of its own: it stands before every range.
    long start = 1, end = 1;
    for (long k = 2; k <= count; ++k) {
        // Only the date decides the range: no number of the record is read for it.
        read_record(log, k);
        std::int64_t key = date_key(std::string_view(log.buffer).substr(static_cast<size_t>(fuel_field::date.offset),
                                                                        static_cast<size_t>(fuel_field::date.width)));
        // The log is kept in date order: the first record after TO ends it, as in the
        // fuel report.
        if (key > result.to_key) break;
        // Moves start up to the latest record dated before FROM. As end follows k, a range without
        // a fill-up leaves start and end equal.
        if (key < result.from_key) start = k;
        end = k;
    }
    const FuelFigures first = read_fuel_figures(log, start);
    result.start_odometer = first.odometer;
    result.end_odometer = result.start_odometer;
    // No fill-up in the range: the odometers stay equal and the miles, gallons and fuel cost stay
    // 0.
    if (end == start) return;

    // The average runs from the first full fill at or after the start (the tank's level is
    // known only there) to the last full fill of the range.
    long first_full = first.full_fill() ? start : 0, last_full = 0;
    double first_full_odometer = first.odometer, gallons_after_first_full = 0;
    double gallons_at_last_full = 0, last_full_odometer = 0;
    for (long k = start + 1; k <= end; ++k) {
        const FuelFigures record = read_fuel_figures(log, k);
        double gallons = record.gallons;
        result.gallons += gallons;
        result.fuel.cost += record.cost;
        ++result.fill_ups;
        // Added before the full-fill test below, so the fill that becomes first_full is left out:
        // its fuel replaced what was burned before that point.
        if (first_full != 0) gallons_after_first_full += gallons;
        if (record.full_fill()) {
            if (first_full == 0) {
                first_full = k;
                first_full_odometer = record.odometer;
            } else {
                last_full = k;
                last_full_odometer = record.odometer;
                // Keeps the tally as it stood at this full fill, so partial fills after it do not
                // count. With a full fill at 1000, then 5 gallons at 1100, a full 7 at 1240 and a
                // partial 4 at 1300, the average takes 240 miles over 12 gallons.
                gallons_at_last_full = gallons_after_first_full;
            }
        }
        if (k == end) result.end_odometer = record.odometer;
    }
    double miles = result.end_odometer - result.start_odometer;
    result.miles = miles > 0 ? miles : 0;
    double full_miles = last_full_odometer - first_full_odometer;
    if (last_full != 0 && gallons_at_last_full > 0 && full_miles > 0)
        result.average_mpg = economy(full_miles, gallons_at_last_full, units);
}

void add_maintenance(CostPerMile& result, RecordFile& log) {
    ScanReads reads(log, scan_block_records);
    const long count = maint_record_count(log);
    if (count < 1) return;
    result.maint_log_found = true;
    // The view points into the log's buffer, so it describes the record last read and must be used
    // before the next read_record.
    auto field = [&log](FieldSlice slice) {
        return std::string_view(log.buffer).substr(static_cast<size_t>(slice.offset), static_cast<size_t>(slice.width));
    };
    // Every record is looked at: a cost dated inside the range counts wherever it stands.
    for (long n = 1; n <= count; ++n) {
        read_record(log, n);
        const char status = log.buffer[static_cast<size_t>(maint_field::status.offset)];
        if (status == 'D' || status == '1') continue;  // deleted, or the placeholder
        std::int64_t key = date_key(field(maint_field::date));
        if (key < result.from_key || key > result.to_key) continue;
        double amount = text_to_number(field(maint_field::cost)) + text_to_number(field(maint_field::tax));
        const std::string_view codes = field(maint_field::codes);
        switch (codes[2]) {
        case '*': result.loans.cost += amount; break;
        case '#': result.loans_not_counted += amount; break;
        default: {
            result.maintenance.cost += amount;
            // A code outside G to N still counts in the maintenance cost but in no slot, so the
            // codes can add up to less than the maintenance figure.
            int code = maint_code_index(codes[1]);
            if (code >= 0) result.codes[code].cost += amount;
        }
        }
    }
}

// The premium of one policy card falling within the range [from, to], both days included.
double policy_cost_in_range(const Card& card, const Date& from, const Date& to) {
    std::optional<Date> start = parse_date_text(card.values[insure::period_from]);
    double premium = card.number_at(insure::premium);
    // The negated test also turns away a premium that is not a number.
    if (!start || !(premium > 0)) return 0;
    const Date year_later = add_months(*start, 12);
    Date end = parse_date_text(card.values[insure::period_to]).value_or(year_later);
    long policy_days = days_between(*start, end);
    if (policy_days <= 0) return 0;
    // Compared by date and not by day count: a policy year holding February 29 has 366 days and
    // would otherwise cost more than its premium.
    bool one_year = card_date_key(end) == card_date_key(year_later);
    double policy_cost = one_year ? premium : premium * static_cast<double>(policy_days) / 365;
    // Days counted from the policy's start: the policy holds days [0, policy_days), the
    // range [first, last + 1).
    long first = days_between(*start, from);
    long after_last = days_between(*start, to) + 1;
    // For a policy of 365 days from 01-01-23 at 730 and a range of 01-31-23 to 02-09-23, first is
    // 30 and after_last is 40: 10 days are shared, which cost 20. A range outside the policy gives
    // 0 or less.
    long shared = std::min(policy_days, after_last) - std::max(0L, first);
    if (shared <= 0) return 0;
    return policy_cost * static_cast<double>(shared) / static_cast<double>(policy_days);
}

void add_insurance(CostPerMile& result, RecordFile& book) {
    const CardLayout& layout = insurance_layout();
    std::optional<Date> from = parse_date_text(result.from);
    std::optional<Date> to = parse_date_text(result.to);
    for (long n : live_card_positions(book)) {
        // Set for a live card even when it adds no cost, so the flag tells of cards and not of an
        // amount.
        result.insurance_cards_found = true;
        if (from && to) result.insurance.cost += policy_cost_in_range(read_card(book, layout, n), *from, *to);
    }
}

// The flag must match the log passed, as it picks the reader for the record.
std::string date_of(RecordFile& log, long n, bool fuel) {
    return fuel ? read_fuel_record(log, n).date : read_maint_record(log, n).date;
}

}  // namespace

// Reads only the first and last dated positions of each log, not the records between. A date whose
// key is 0 is passed over.
DateRange whole_period(RecordFile* fuel_log, RecordFile* maint_log) {
    DateRange range;
    std::int64_t from_key = 0, to_key = 0;
    auto consider = [&](const std::string& date, bool as_from) {
        std::int64_t key = date_key(date);
        if (key == 0) return;
        if (as_from && (from_key == 0 || key < from_key)) {
            from_key = key;
            range.from = date.substr(0, 8);
        }
        if (!as_from && key > to_key) {
            to_key = key;
            range.to = date.substr(0, 8);
        }
    };
    if (fuel_log != nullptr) {
        long count = fuel_record_count(*fuel_log);
        // Record 1 carries no date, so a fuel log needs a second record to add to the period. With
        // exactly two, record 2 serves as both ends.
        if (count >= 2) {
            consider(date_of(*fuel_log, 2, true), true);
            consider(date_of(*fuel_log, count, true), false);
        }
    }
    if (maint_log != nullptr) {
        long count = maint_record_count(*maint_log);
        if (count >= 1) {
            consider(date_of(*maint_log, 1, false), true);
            consider(date_of(*maint_log, count, false), false);
        }
    }
    // A single dated record makes a period of one day.
    if (range.from.empty()) range.from = range.to;
    if (range.to.empty()) range.to = range.from;
    return range;
}

CostPerMile compute_cost_per_mile(RecordFile* fuel_log, RecordFile* maint_log, RecordFile* insurance_book,
                                  std::string_view from, std::string_view to, Units units) {
    CostPerMile result;
    // Only the end left empty is filled from the logs; one that was given is kept as typed.
    if (from.empty() || to.empty()) {
        DateRange period = whole_period(fuel_log, maint_log);
        result.from = from.empty() ? period.from : std::string(from);
        result.to = to.empty() ? period.to : std::string(to);
    } else {
        result.from = from;
        result.to = to;
    }
    result.from_key = date_key(result.from);
    result.to_key = date_key(result.to);

    if (fuel_log != nullptr) add_fuel(result, *fuel_log, units);
    if (maint_log != nullptr) add_maintenance(result, *maint_log);
    if (insurance_book != nullptr) add_insurance(result, *insurance_book);

    result.all.cost = result.fuel.cost + result.maintenance.cost + result.loans.cost + result.insurance.cost;
    for (CostItem* item : {&result.fuel, &result.maintenance, &result.loans, &result.insurance, &result.all})
        per_mile(*item, result.miles);
    for (CostItem& item : result.codes) per_mile(item, result.miles);
    return result;
}

CostPerMile vehicle_cost_per_mile(char drive_letter, std::string_view vehicle_name, std::string_view from,
                                  std::string_view to) {
    RecordFile fuel, maint, insurance;
    bool have_fuel = open_fuel_log(fuel, fuel_log_name(drive_letter, vehicle_name));
    bool have_maint = open_maint_log(maint, maint_log_name(drive_letter, vehicle_name));
    bool have_insurance = open_card_book(insurance, card_book_name(drive_letter, vehicle_name, insurance_layout()),
                                         insurance_layout()) == CardBookOpen::opened;
    // The books must stay open until this returns, as it reads them through the pointers. The
    // result holds its own values and outlives the closing.
    CostPerMile result = compute_cost_per_mile(have_fuel ? &fuel : nullptr, have_maint ? &maint : nullptr,
                                               have_insurance ? &insurance : nullptr, from, to,
                                               vehicle_units(drive_letter, vehicle_name));
    if (have_fuel) close_file(fuel);
    if (have_maint) close_file(maint);
    if (have_insurance) close_file(insurance);
    return result;
}
