// tml list: the vehicles of the home, one line each: their units, how many records each
// book holds, and the last odometer and date their logs know. For a script, --json.
#include <algorithm>

#include "core/numbers.h"
#include "files/fuel_log_file.h"
#include "files/maint_log_file.h"
#include "files/service_book_file.h"
#include "files/travel_log_file.h"
#include "files/vehicle_units.h"
#include "json_output.h"
#include "kinds.h"
#include "ledger/due_list.h"

namespace {

// What one vehicle contributes to the output, gathered once and then rendered by either table() or
// the JSON branch of run_list_command. The optional counts keep a missing book apart from an empty
// one: the first shows as "-" or null, the second as 0.
struct VehicleSummary {
    std::string name;
    Units units = Units::us;
    std::optional<long> fill_ups, maintenance, trips, services, reminders;  // nothing: the book is missing
    double odometer = 0;
    std::optional<Date> last_date;
};

// One RecordFile serves the books in turn, so each block closes it before the next open. A book
// that fails to open leaves its count unset and the summary goes on with the others.
VehicleSummary summary_of(Session& session, const Vehicle& vehicle) {
    const char drive = session.drive();
    VehicleSummary s;
    s.name = vehicle.name;
    s.units = vehicle_units(drive, vehicle.name);
    // The last date of the logs: the latest date of a fill-up, a live maintenance record or
    // a live trip.
    auto take_date = [&](std::string_view text) {
        // A text that is no date is passed over, and only a strictly later date replaces the one
        // held, so the books can be read in any order.
        std::optional<Date> date = parse_date_text(text);
        if (date && (!s.last_date || date_before(*s.last_date, *date))) s.last_date = date;
    };
    RecordFile log;
    if (open_fuel_log(log, fuel_log_name(drive, vehicle.name))) {
        ScanReads reads(log);
        const long count = fuel_record_count(log);
        // A log of 13 records gives 12 fill-ups. The loop below starts at record 2 for the same
        // reason, so the date of record 1 is not taken.
        s.fill_ups = count - 1;  // record 1 is the beginning odometer
        for (long k = 2; k <= count; ++k) take_date(read_fuel_record(log, k).date);
        close_file(log);
    }
    // The live records of a log, each one's date taken; the log is closed after.
    auto count_live = [&](long (*record_count)(const RecordFile&), auto read, auto live) {
        // Works on the captured log, which the caller must have opened just before with the
        // matching open function.
        ScanReads reads(log);
        long count = 0;
        for (long n = 1, records = record_count(log); n <= records; ++n) {
            auto record = read(log, n);
            // This test comes before take_date, so a record that isn't live affects neither the
            // count nor the last date.
            if (!live(record)) continue;
            ++count;
            take_date(record.date);
        }
        close_file(log);
        return count;
    };
    if (open_maint_log(log, maint_log_name(drive, vehicle.name)))
        s.maintenance = count_live(maint_record_count, read_maint_record, [](const MaintRecord& record) {
            return !record.deleted() && !record.placeholder();
        });
    if (open_travel_log(log, travel_log_name(drive, vehicle.name)))
        s.trips = count_live(travel_record_count, read_travel_record,
                             [](const TravelRecord& trip) { return trip.live(); });
    if (open_service_book(log, service_book_name(drive, vehicle.name))) {
        // The open only tells whether the book is there. The reader below takes the book's name,
        // not this handle, so the handle is closed first.
        close_file(log);
        s.services = static_cast<long>(read_service_schedule(service_book_name(drive, vehicle.name)).size());
    }
    if (open_service_book(log, reminder_book_name(drive, vehicle.name))) {
        close_file(log);
        std::vector<Reminder> all = read_reminders(reminder_book_name(drive, vehicle.name));
        // A book whose reminders are all done gives 0, not a missing count.
        s.reminders = std::count_if(all.begin(), all.end(), [](const Reminder& r) { return !r.is_done(); });
    }
    // The odometer is the due list's current odometer: the highest reading of the logs.
    s.odometer = read_vehicle_history(drive, vehicle.name, today()).current_odometer;
    return s;
}

Json count_json(const std::optional<long>& count) { return count ? Json(*count) : Json(nullptr); }

std::string count_cell(const std::optional<long>& count) { return count ? std::to_string(*count) : "-"; }

std::string table(const std::vector<VehicleSummary>& all) {
    std::vector<std::vector<std::string>> rows = {
        {"VEHICLE", "UNITS", "FILL-UPS", "MAINT", "TRIPS", "SERVICES", "REMINDERS", "ODOMETER", "LAST DATE"}};
    for (const VehicleSummary& s : all) {
        // The blanks that pad the picture are cut off below, so the column is as wide as its
        // longest reading or its heading, not as wide as the picture.
        std::string odometer = format_picture("#######.#", s.odometer);
        rows.push_back({s.name, units_info(s.units).setting, count_cell(s.fill_ups), count_cell(s.maintenance),
                        count_cell(s.trips), count_cell(s.services), count_cell(s.reminders),
                        odometer.substr(odometer.find_first_not_of(' ')),
                        s.last_date ? home_date(*s.last_date) : "-"});
    }
    // The heading row is measured too, so a column is at least as wide as its title and an empty
    // vehicle list still gives a heading line.
    std::vector<size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            // The subtraction is unsigned but cannot wrap, as widths[i] is the largest size in
            // column i.
            std::string pad(widths[i] - row[i].size(), ' ');
            // Names read from the left, counts and readings from the right.
            line += i < 2 || i == row.size() - 1 ? row[i] + pad : pad + row[i];
            if (i + 1 < row.size()) line += "  ";
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    return text;
}

const char* const list_help_text =
    "The active vehicles (or --vehicle NAME), one line each: the units its records\n"
    "are kept in, the fill-ups, the live maintenance records, the trips, the\n"
    "scheduled services and the open reminders it holds (\"-\" for a missing book), and\n"
    "the highest odometer of its logs with the last date they know.\n"
    "\n"
    "  --json  the same as one JSON document (see docs/json.md)\n";

}  // namespace

std::vector<OptionRule> list_command_options() { return {{"--json", false, ""}}; }

std::string list_command_help() { return list_help_text; }

// Every vehicle is summarised before anything is delivered, so an exception while reading one
// leaves no partial list on the output.
int run_list_command(const CommandArgs& args, CommandIo& io) {
    if (!args.positional.empty()) throw UsageError("unexpected argument " + args.positional[0]);
    std::unique_ptr<Session> session = Session::open(args);
    std::vector<VehicleSummary> all;
    if (args.vehicle.empty()) {
        for (const Vehicle& vehicle : session->active_vehicles()) all.push_back(summary_of(*session, vehicle));
    } else {
        for (const Vehicle& vehicle : session->vehicles(args)) all.push_back(summary_of(*session, vehicle));
    }
    if (!args.has("--json")) {
        deliver_output(args, io, table(all));
        return 0;
    }
    // Made an array explicitly because a default Json is null: with no vehicles the document holds
    // [] instead.
    Json vehicles = Json::array();
    for (const VehicleSummary& s : all) {
        Json v;
        v["vehicle"] = s.name;
        v["units"] = units_info(s.units).setting;
        v["distance"] = distance_key(s.units);
        v["fill_ups"] = count_json(s.fill_ups);
        v["maintenance_records"] = count_json(s.maintenance);
        v["trips"] = count_json(s.trips);
        v["services"] = count_json(s.services);
        v["open_reminders"] = count_json(s.reminders);
        // Rounded to a tenth like the table's reading: 12345.67 becomes 12345.7.
        v["last_odometer"] = json_number(s.odometer, 1);
        // ISO here whatever the home's date order, while the table writes the same date through
        // home_date.
        v["last_date"] = json_date(s.last_date);
        vehicles.push_back(v);
    }
    deliver_json(args, io, Json{{"vehicles", vehicles}});
    return 0;
}
