// tml due: the due list of services and reminders, one short line an item, for a shell or
// cron: the exit status says whether anything is OVERDUE or DUE SOON (3) or not (0), and
// --quiet says nothing at all while nothing is. The list is the one computation of the
// service program and the due report (lib/ledger/due_list.h).
#include "core/dates.h"
#include "core/numbers.h"
#include "json_output.h"
#include "kinds.h"
#include "ledger/due_list.h"

namespace {

constexpr int something_due_status = 3;

std::string trimmed(std::string_view text) {
    size_t end = text.find_last_not_of(std::string_view(" \0", 2));
    std::string shown(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
    // A control byte of a damaged record never reaches the terminal or the mail.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return shown;
}

std::string miles_text(double value) {
    std::string text = format_picture("###,###", value);
    return text.substr(text.find_first_not_of(' '));
}

// "VAN-2: OIL CHANGE: DUE SOON, AT 15,600, ABOUT 01-16-27"
std::string due_line(const std::string& vehicle, const DueItem& item, Units units) {
    std::string line = vehicle + ": " + trimmed(item.text) + ":";
    std::string state = due_state_text(item, units);
    line += " " + (state.empty() ? std::string("NOTHING TO COUNT FROM") : state);
    if (item.next_date && item.next_odometer)
        line += ", ON " + home_date(*item.next_date) + " OR AT " + miles_text(*item.next_odometer);
    else if (item.next_date)
        line += ", ON " + home_date(*item.next_date);
    else if (item.next_odometer)
        line += ", AT " + miles_text(*item.next_odometer);
    if (item.projected_date) line += ", ABOUT " + home_date(*item.projected_date);
    return line;
}

const char* kind_name(DueKind kind) {
    switch (kind) {
    case DueKind::service: return "service";
    case DueKind::reminder: return "reminder";
    case DueKind::registration: return "registration";
    case DueKind::insurance: return "insurance";
    }
    return "service";
}

const char* state_name(DueState state) {
    switch (state) {
    case DueState::overdue: return "overdue";
    case DueState::due_soon: return "due_soon";
    case DueState::later: return "later";
    case DueState::open: return "open";
    }
    return "open";
}

Json item_json(const DueItem& item, Units units) {
    Json j;
    j["kind"] = kind_name(item.kind);
    j["record"] = item.kind == DueKind::service || item.kind == DueKind::reminder ? Json(item.position) : Json(nullptr);
    j["code"] = item.kind == DueKind::service && item.code != ' ' ? Json(std::string(1, item.code)) : Json(nullptr);
    j["text"] = json_text(item.text);
    j["interval_miles"] = item.interval_miles > 0 ? Json(item.interval_miles) : Json(nullptr);
    j["interval_months"] = item.interval_months > 0 ? Json(item.interval_months) : Json(nullptr);
    j["last_date"] = json_date(item.last_date);
    j["last_odometer"] = json_number(item.last_odometer, 1);
    j["next_date"] = json_date(item.next_date);
    j["next_odometer"] = json_number(item.next_odometer, 1);
    j["miles_left"] = json_number(item.miles_left, 1);
    j["days_left"] = item.days_left ? Json(*item.days_left) : Json(nullptr);
    j["projected_date"] = json_date(item.projected_date);
    j["state"] = state_name(item.state);
    j["state_text"] = due_state_text(item, units);
    return j;
}

const char* const due_help_text =
    "The services and reminders due, one line each (the list of the service program\n"
    "and of tml report due), most urgent first:\n"
    "  VAN-2: OIL CHANGE: DUE SOON, AT 15,600, ABOUT 01-16-27\n"
    "ABOUT is the day the vehicle reaches the odometer at its pace of the last 90 days.\n"
    "The exit status is 3 when anything is OVERDUE or DUE SOON, 0 when nothing is.\n"
    "\n"
    "  --quiet  print nothing unless something is overdue or due soon (for cron)\n"
    "  --json   the lists as one JSON document (see docs/json.md)\n";

// The books the list is read from, named when one is missing: the vehicle manager makes
// both with the vehicle, so a missing one was lost and the user has to look.
void check_books(Session& session, const Vehicle& vehicle) {
    RecordFile probe;
    for (const std::string& name : {service_book_name(session.drive(), vehicle.name),
                                    reminder_book_name(session.drive(), vehicle.name)}) {
        if (!open_service_book(probe, name))
            throw DataRefusal(session.path_of(name.substr(2)) + ": missing; restore it from a backup");
        close_file(probe);
    }
}

}  // namespace

Json due_vehicle_json(const std::string& vehicle, const DueList& list) {
    Json v;
    v["vehicle"] = vehicle;
    v["odometer"] = json_number(list.history.current_odometer, 1);
    v["miles_per_day"] = json_number(list.history.miles_per_day, 1);
    // The keys keep their names; a vehicle counted in other units says which.
    if (list.units != Units::us) v["units"] = units_info(list.units).setting;
    v["due"] = count_due(list.items);
    Json items = Json::array();
    for (const DueItem& item : list.items) items.push_back(item_json(item, list.units));
    v["items"] = items;
    return v;
}

std::vector<OptionRule> due_command_options() { return {{"--quiet", false, ""}, {"--json", false, ""}}; }

std::string due_command_help() { return due_help_text; }

int run_due_command(const CommandArgs& args, CommandIo& io) {
    if (!args.positional.empty()) throw UsageError("unexpected argument " + args.positional[0]);
    if (args.has("--quiet") && args.has("--json")) throw UsageError("--quiet and --json exclude one another");
    std::unique_ptr<Session> session = Session::open(args);
    std::vector<std::pair<Vehicle, DueList>> lists;
    for (const Vehicle& vehicle : session->vehicles(args)) {
        check_books(*session, vehicle);
        lists.emplace_back(vehicle, read_due_list(session->drive(), vehicle.name));
    }
    int due = 0;
    for (const auto& [vehicle, list] : lists) due += count_due(list.items);
    if (args.has("--json")) {
        Json document;
        document["as_of"] = lists.empty() ? Json(iso_text(today())) : Json(iso_text(lists.front().second.today));
        document["due"] = due;
        Json vehicles = Json::array();
        for (const auto& [vehicle, list] : lists) vehicles.push_back(due_vehicle_json(vehicle.name, list));
        document["vehicles"] = vehicles;
        deliver_json(args, io, document);
    } else if (due > 0 || !args.has("--quiet")) {
        std::string text;
        for (const auto& [vehicle, list] : lists) {
            if (list.items.empty()) text += vehicle.name + ": NO SERVICES SCHEDULED AND NO OPEN REMINDERS\n";
            for (const DueItem& item : list.items) text += due_line(vehicle.name, item, list.units) + "\n";
        }
        deliver_output(args, io, text);
    }
    return due > 0 ? something_due_status : 0;
}
