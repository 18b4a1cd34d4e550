// tml stats: plain figures, one row per vehicle, as a table or as CSV. The costs and the
// cost per mile come from the cost-per-mile computation the report menu uses. Each
// vehicle's figures are in its own units (km, litres, L/100 km for a metric one).

#include <algorithm>

#include "core/dates.h"
#include "core/numbers.h"
#include "exchange/csv.h"
#include "exchange/log_csv.h"
#include "ledger/cost_per_mile.h"
#include "files/fuel_log_file.h"
#include "files/vehicle_units.h"
#include "json_output.h"
#include "kinds.h"

namespace {

struct VehicleStats {
    std::string name;
    Units units = Units::us;           // its figures are in these
    CostPerMile whole;                 // the whole period of both logs
    std::optional<double> mpg_year;    // the 12 months that end with the last fill-up
};

// The date a year before a MM-DD-YY date, plus a day: the first day of the 12 months
// that end on it (at the earliest 01-01-80, the first day two-digit years can name).
std::string year_before(const std::string& date) {
    if (!valid_log_date(date)) return date;
    Date first = day_after(add_months(*parse_date_text(date), -12));
    // Two-digit years start in 1980: a year before that is the window's first day.
    if (first.year < 1980) return "01-01-80";
    return date_text(first);
}

VehicleStats vehicle_stats(Session& session, const Vehicle& vehicle) {
    VehicleStats stats;
    stats.name = vehicle.name;
    stats.units = vehicle_units(session.drive(), vehicle.name);
    stats.whole = vehicle_cost_per_mile(session.drive(), vehicle.name);
    RecordFile fuel;
    if (open_fuel_log(fuel, fuel_log_name(session.drive(), vehicle.name))) {
        std::string last = read_fuel_record(fuel, fuel_record_count(fuel)).date;
        if (fuel_record_count(fuel) > 1 && date_key(last) != 0)
            stats.mpg_year =
                compute_cost_per_mile(&fuel, nullptr, nullptr, year_before(last), last, stats.units).average_mpg;
        close_file(fuel);
    }
    return stats;
}

std::string date_cell(const std::string& date) {
    std::optional<std::string> iso = iso_date(date);
    return iso ? *iso : "";
}

// A figure as the reports picture it (core/numbers' format_picture: halves away from
// zero), so that tml stats and REPORT.CPM show the same digits: 156.25 MPG is 156.3 in both.
std::string figure(double value, int decimals) {
    std::string picture(12, '#');
    if (decimals > 0) picture += "." + std::string(static_cast<size_t>(decimals), '#');
    std::string text = format_picture(picture, value);
    size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

std::string maybe(const std::optional<double>& value, int decimals) { return value ? figure(*value, decimals) : ""; }

const std::vector<std::string>& columns() {
    static const std::vector<std::string> names = {
        "vehicle",   "first_date", "last_date",     "miles",         "gallons",
        "mpg",       "mpg_12_months", "fuel_cost",  "maintenance_cost", "loans_counted",
        "loans_not_counted", "insurance_cost", "fuel_per_mile", "all_per_mile"};
    return names;
}

std::vector<std::string> row_of(const VehicleStats& s) {
    const CostPerMile& c = s.whole;
    return {s.name,
            date_cell(c.from),
            date_cell(c.to),
            figure(c.miles, 1),
            figure(c.gallons, 1),
            maybe(c.average_mpg, 1),
            maybe(s.mpg_year, 1),
            figure(c.fuel.cost, 2),
            figure(c.maintenance.cost, 2),
            figure(c.loans.cost, 2),
            figure(c.loans_not_counted, 2),
            figure(c.insurance.cost, 2),
            maybe(c.fuel.per_mile, 3),
            maybe(c.all.per_mile, 3)};
}

// The same figures as one JSON object, under the CSV's names: numbers as numbers (rounded
// as the table rounds them), dates ISO, a figure that cannot be had null.
Json json_of(const VehicleStats& s) {
    const CostPerMile& c = s.whole;
    Json j;
    j["vehicle"] = s.name;
    j["first_date"] = json_log_date(c.from);
    j["last_date"] = json_log_date(c.to);
    j["miles"] = json_number(c.miles, 1);
    j["gallons"] = json_number(c.gallons, 1);
    j["mpg"] = json_number(c.average_mpg, 1);
    j["mpg_12_months"] = json_number(s.mpg_year, 1);
    j["fuel_cost"] = json_number(c.fuel.cost, 2);
    j["maintenance_cost"] = json_number(c.maintenance.cost, 2);
    j["loans_counted"] = json_number(c.loans.cost, 2);
    j["loans_not_counted"] = json_number(c.loans_not_counted, 2);
    j["insurance_cost"] = json_number(c.insurance.cost, 2);
    j["fuel_per_mile"] = json_number(c.fuel.per_mile, 3);
    j["all_per_mile"] = json_number(c.all.per_mile, 3);
    // The keys keep their names; a vehicle kept in other units says which.
    if (s.units != Units::us) j["units"] = units_info(s.units).setting;
    return j;
}

// The table for a terminal: the CSV's columns under short heads, right-aligned numbers.
// It fits 80 columns unless wide: the columns are taken in the order of what a user looks
// at first (the vehicle, its miles, MPG and cost per mile, then the costs, the dates...)
// while they fit, and shown in the CSV's order.
std::string table(const std::vector<VehicleStats>& all, bool wide) {
    std::vector<std::string> heads = {"VEHICLE", "FIRST",   "LAST",  "MILES",   "GALLONS", "MPG",    "MPG 12M",
                                      "FUEL",    "MAINT",   "LOANS*", "LOANS#", "INSUR",   "FUEL/MI", "ALL/MI"};
    // The heads name the units the figures are in: those of every vehicle listed when
    // they share them, else each row names its own in a column of its own.
    const bool one_units = std::all_of(all.begin(), all.end(), [&](const VehicleStats& s) { return s.units == all.front().units; });
    if (!all.empty() && one_units && all.front().units != Units::us) {
        const UnitsInfo& info = units_info(all.front().units);
        const std::string per = std::string("/") + distance_abbreviation(info.units);
        heads[3] = info.distance;
        heads[4] = info.volume;
        heads[5] = info.economy;
        heads[6] = std::string(info.economy) + " 12M";
        heads[12] = "FUEL" + per;
        heads[13] = "ALL" + per;
    } else if (!one_units) {
        heads[3] = "DISTANCE";
        heads[4] = "FUEL BOUGHT";
        heads[5] = "ECONOMY";
        heads[6] = "ECON 12M";
        heads[12] = "FUEL/DIST";
        heads[13] = "ALL/DIST";
        heads.push_back("UNITS");
    }
    constexpr size_t screen_width = 80;
    std::vector<size_t> priority = {0, 3, 5, 13, 7, 8, 2, 6, 12, 4, 1, 11, 9, 10};
    if (!one_units) priority.insert(priority.begin() + 1, 14);
    std::vector<std::vector<std::string>> rows = {heads};
    for (const VehicleStats& s : all) {
        std::vector<std::string> row = row_of(s);
        if (!one_units) row.push_back(units_info(s.units).setting);
        // assign, not = "-": g++ 12 takes the inlined copy of a literal here for an
        // overlapping one and warns.
        for (std::string& cell : row)
            if (cell.empty()) cell.assign(1, '-');
        rows.push_back(row);
    }
    std::vector<size_t> widths(heads.size(), 0);
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    std::vector<bool> shown(heads.size(), wide);
    if (!wide) {
        size_t used = 0;
        for (size_t i : priority) {
            size_t more = widths[i] + (used == 0 ? 0 : 2);
            if (used + more > screen_width) continue;
            shown[i] = true;
            used += more;
        }
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            if (!shown[i]) continue;
            std::string pad(widths[i] - row[i].size(), ' ');
            if (!line.empty()) line += "  ";
            // Names, dates and units read from the left, figures from the right.
            line += i < 3 || i == 14 ? row[i] + pad : pad + row[i];
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    return text;
}

const char* const stats_help_text =
    "Plain figures of every active vehicle (or of --vehicle NAME), one row each: the\n"
    "first and last date of its logs, the miles the odometer ran, the gallons bought,\n"
    "the lifetime MPG (odometers and gallons from the first full fill to the last), the\n"
    "MPG of the 12 months that end with the last fill-up, the fuel cost, the maintenance\n"
    "cost, loan payments counted (*) and not counted (#) in the cost per mile, insurance\n"
    "premiums, and the cost per mile of fuel and of all costs. A figure that cannot be\n"
    "had (no miles, no two full fills) is \"-\" (empty in CSV). Figures are rounded as\n"
    "the reports round them (a half away from zero). The table fits 80 columns, showing\n"
    "the columns that fit, the vehicle, miles, MPG and cost per mile first.\n"
    "Each vehicle's figures are in its own units: the heads name them (KM, LITRES,\n"
    "L/100KM) when every vehicle listed shares them, else a UNITS column gives each\n"
    "row's. CSV and JSON keep their names and add a units column (CSV, when any\n"
    "vehicle is not in US units) or key (JSON, for such a vehicle).\n"
    "\n"
    "  --wide  the table with every column, however wide\n"
    "  --csv   the same as CSV with a header line\n"
    "  --json  the same as one JSON document (see docs/json.md)\n";

}  // namespace

std::vector<OptionRule> stats_command_options() {
    return {{"--csv", false, ""}, {"--json", false, ""}, {"--wide", false, ""}};
}

std::string stats_command_help() { return stats_help_text; }

int run_stats_command(const CommandArgs& args, CommandIo& io) {
    if (!args.positional.empty()) throw UsageError("unexpected argument " + args.positional[0]);
    if (args.has("--csv") && args.has("--json")) throw UsageError("--csv and --json exclude one another");
    std::unique_ptr<Session> session = Session::open(args);
    // A table of vehicles: every active one unless a single one is named.
    CommandArgs chosen = args;
    if (chosen.vehicle.empty()) chosen.all = true;
    std::vector<VehicleStats> all;
    for (const Vehicle& vehicle : session->vehicles(chosen)) all.push_back(vehicle_stats(*session, vehicle));
    if (args.has("--json")) {
        Json vehicles = Json::array();
        for (const VehicleStats& s : all) vehicles.push_back(json_of(s));
        deliver_json(args, io, Json{{"vehicles", vehicles}});
    } else if (args.has("--csv")) {
        // A home of US vehicles gets the columns it always had; with any other vehicle
        // every row names its units in a last column.
        const bool units_column =
            std::any_of(all.begin(), all.end(), [](const VehicleStats& s) { return s.units != Units::us; });
        CsvWriter csv;
        std::vector<std::string> names = columns();
        if (units_column) names.push_back("units");
        csv.row(names);
        for (const VehicleStats& s : all) {
            std::vector<std::string> row = row_of(s);
            if (units_column) row.push_back(units_info(s.units).setting);
            csv.row(row);
        }
        deliver_output(args, io, std::string(csv.text()));
    } else {
        deliver_output(args, io, table(all, args.has("--wide")));
    }
    return 0;
}
