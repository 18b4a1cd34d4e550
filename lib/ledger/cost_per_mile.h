// What a vehicle cost to run over a date range, and what each mile cost: fuel from the fuel
// log, maintenance and loan payments from the maintenance log, the insurance premium from
// the policy cards. One computation for the report generator's COST PER MILE, `tml report
// cost` and `tml stats`.
//
// The range runs from FROM to TO, both days included. The miles are those the odometer ran
// from where it stood when FROM began (the last fuel reading dated before FROM, or the
// beginning odometer when there is none) to the last reading dated up to TO; the fuel is the
// fill-ups between those two readings, that is the fuel bought from FROM to TO. The scan of
// the fuel log ends at its first record dated after TO, as the fuel report's does.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/units.h"
#include "files/record_file.h"

// An amount and what it makes per mile; no per-mile figure when no miles were driven.
struct CostItem {
    double cost = 0;
    std::optional<double> per_mile;
};

struct CostPerMile {
    std::string from, to;  // the range as MM-DD-YY texts (the whole period when not given)
    std::int64_t from_key = 0, to_key = 0;
    bool fuel_log_found = false, maint_log_found = false;

    // Fuel log.
    double start_odometer = 0, end_odometer = 0;
    double miles = 0;  // 0 when the readings do not rise
    double gallons = 0;
    long fill_ups = 0;  // fill-ups counted in the gallons
    // Full fill to full fill inside the range; none without two full fills.
    std::optional<double> average_mpg;

    // Costs, each with its cost per mile.
    CostItem fuel;
    CostItem maintenance;    // cost + tax of live records with a blank loan code
    CostItem loans;          // loan payments marked "*": counted
    double loans_not_counted = 0;  // loan payments marked "#": shown, never counted
    CostItem insurance;      // policy premiums, each pro-rated over the days it shares with the range
    bool insurance_cards_found = false;
    CostItem all;            // fuel + maintenance + loans "*" + insurance
    // Maintenance cost by maintenance code G-N (upper or lower case), of the records that
    // make the maintenance cost.
    std::array<CostItem, 8> codes{};

    bool has_miles() const { return miles > 0; }
};

// The default range, the whole period of both logs: from the first fill-up's date or the
// maintenance log's first record's date, whichever is earlier, to the later of the two
// logs' last dates. A log that is not open (nullptr) or holds no dated record adds nothing;
// with no date at all both texts are empty.
struct DateRange {
    std::string from, to;
};
DateRange whole_period(RecordFile* fuel_log, RecordFile* maint_log);

// The computation over open books (any may be nullptr: a vehicle without that book). An
// empty FROM or TO is taken from the whole period.
//
// Insurance: each live policy card with a start date and a premium a year counts for the
// days its period shares with the range. A period runs from its start up to the renewal
// date (one year when that is blank); a policy of one year costs its premium a year, a
// longer or shorter one the premium for its length in days of 365. That cost is shared out
// over the policy's days.
// The average economy is in the vehicle's units (as its distances and volumes are).
CostPerMile compute_cost_per_mile(RecordFile* fuel_log, RecordFile* maint_log, RecordFile* insurance_book,
                                  std::string_view from, std::string_view to, Units units = Units::us);

// The same for a vehicle by name on the data drive: opens its existing logs and its policy
// cards (a missing book is never created; its *_found flag stays false), computes and
// closes them again.
CostPerMile vehicle_cost_per_mile(char drive_letter, std::string_view vehicle_name, std::string_view from = "",
                                  std::string_view to = "");
