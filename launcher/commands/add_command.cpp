// tml add KIND: one record typed on the command line instead of into a program's form. The
// options are turned into the texts the form's fields would hold for the same keys (the
// digits with their point placed, Y or N, the letter of a code), held to the form's own
// rules (lib/ledger/fill_up.h), made into the record the program makes, MPG and all,
// written as one change of the journal under the suite's lock, and printed as the line
// tml report shows for it.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

#include "core/dates.h"
#include "core/numbers.h"
#include "exchange/log_csv.h"
#include "exchange/record_checks.h"
#include "exchange/record_checks.h"
#include "files/books.h"
#include "files/fuel_log_file.h"
#include "files/journal.h"
#include "files/log_file.h"
#include "files/service_book_file.h"
#include "ledger/due_list.h"
#include "report/due_report.h"
#include "files/travel_log_file.h"
#include "files/maint_log_file.h"
#include "files/vehicle_units.h"
#include "kinds.h"
#include "ledger/fill_up.h"
#include "reports.h"

namespace {

// A value that the form would refuse: exit status 1, nothing written.
[[noreturn]] void refuse(const std::string& option, const std::string& value, const std::string& allowed) {
    throw DataRefusal(option + " " + value + ": " + allowed);
}

std::string required(const CommandArgs& args, const std::string& option) {
    if (!args.has(option)) throw UsageError("give " + option + " (see tml add --help)");
    return args.value(option);
}

// The option's number as the field's digits would be typed: integer digits with leading
// zeros, the point, every decimal ("12345.6" in a 6 + 1 field is "012345.6"). A number as
// read_strict_number takes it, with no more digits than the field has.
std::string typed_digits(const std::string& option, const std::string& value, int integer_digits,
                         int decimal_digits) {
    const std::string nines(static_cast<size_t>(integer_digits), '9');
    const std::string allowed =
        decimal_digits == 0
            ? "a whole number of 0 to " + nines
            : "a number of 0 to " + nines + "." + std::string(static_cast<size_t>(decimal_digits), '9') +
                  ", at most " + std::to_string(decimal_digits) + (decimal_digits == 1 ? " decimal" : " decimals");
    // The suite's one strict reading of a number from outside: digits and one point, no
    // sign, no exponent, no stray letter.
    if (!read_strict_number(value)) refuse(option, value, allowed);
    size_t point = value.find('.');
    std::string whole = value.substr(0, point), fraction = point == std::string::npos ? "" : value.substr(point + 1);
    size_t lead = whole.find_first_not_of('0');
    whole = lead == std::string::npos ? "" : whole.substr(lead);
    if (whole.size() > static_cast<size_t>(integer_digits) || fraction.size() > static_cast<size_t>(decimal_digits))
        refuse(option, value, allowed);
    std::string digits = std::string(static_cast<size_t>(integer_digits) - whole.size(), '0') + whole;
    if (decimal_digits == 0) return digits;
    return digits + "." + fraction + std::string(static_cast<size_t>(decimal_digits) - fraction.size(), '0');
}

// --date as the date field takes it: MM-DD-YY in the home's order (DD-MM-YY day first,
// YY-MM-DD year first; the date check of field entry) or YYYY-MM-DD of 1980-2079; today
// when not given.
std::string typed_date(const CommandArgs& args) {
    if (!args.has("--date")) return date_text(today());
    std::string given = args.value("--date");
    if (std::string stored = home_stored_date(given); valid_log_date(stored)) return stored;
    std::optional<std::string> iso = given.size() == 10 ? log_date_from_text(given, DateOrder::ymd) : std::nullopt;
    if (!iso) refuse("--date", given, std::string("a date ") + date_picture(home_date_order()) + " or YYYY-MM-DD (1980-2079)");
    return *iso;
}

// The command line's faults are told before the home is opened, when its date order is not
// known yet: a date some order takes passes here, to be read by typed_date once it is.
void check_typed_date(const CommandArgs& args) {
    if (!args.has("--date")) return;
    for (DateOrder order : {DateOrder::mdy, DateOrder::dmy, DateOrder::ymd})
        if (valid_log_date(stored_date(args.value("--date"), order))) return;
    typed_date(args);
}

// A text field takes the characters blank to "z" and no more than its width.
std::string typed_text(const CommandArgs& args, const std::string& option, size_t width) {
    std::string given = args.value(option);
    for (char c : given)
        if (c < ' ' || c > 'z')
            refuse(option, "\"" + given + "\"", "up to " + std::to_string(width) +
                                                    " characters of blank to z (letters, digits and ! to @, no { | } ~ "
                                                    "or accented letters)");
    if (given.size() > width) refuse(option, "\"" + given + "\"", "at most " + std::to_string(width) + " characters");
    return given;
}

std::string trimmed(std::string text) {
    size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// A code as a letter of first..last (either case, kept as given, as the field keeps it) or
// as one of the vehicle's code texts (its letter); nothing given is a blank.
std::string typed_code(const CommandArgs& args, const std::string& option, char first,
                       const std::vector<std::string>& texts) {
    if (!args.has(option)) return " ";
    std::string given = args.value(option);
    if (given.size() == 1) {
        char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(given[0])));
        if (upper >= first && upper < first + static_cast<char>(texts.size())) return given;
    }
    auto folded = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    std::string named;
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string text = trimmed(texts[i]);
        if (!text.empty() && folded(text) == folded(given)) return std::string(1, static_cast<char>(first + i));
        if (!text.empty()) named += std::string(named.empty() ? "" : ", ") + static_cast<char>(first + i) + " " + text;
    }
    std::string letters = std::string(1, first) + "-" + static_cast<char>(first + texts.size() - 1);
    refuse(option, given, "a letter " + letters + (named.empty() ? "" : " or one of the vehicle's texts: " + named));
}

// The checks every record must pass whoever writes it (those of tml check and tml import):
// a record the options made that fails one is a fault of this command, said as such rather
// than written.
void refuse_faults(const std::vector<std::string>& faults) {
    if (faults.empty()) return;
    std::string text;
    for (const std::string& fault : faults) text += (text.empty() ? "" : "; ") + fault;
    throw DataRefusal("the record would not pass tml check: " + text);
}

Vehicle the_vehicle(Session& session, const CommandArgs& args) {
    if (args.all) throw UsageError("a record is added to one vehicle: --vehicle NAME, not --all");
    return session.vehicles(args).front();
}

// ---- fuel ----

int add_fill_up(const CommandArgs& args, CommandIo& io) {
    // The command line's own faults first, whatever the records hold.
    TypedFillUp typed;
    check_typed_date(args);
    typed.odometer = typed_digits("--odometer", required(args, "--odometer"), 6, 1);
    typed.fuel = typed_digits("--fuel", required(args, "--fuel"), 3, 1);
    typed.fill = args.has("--partial") ? "N" : "Y";
    typed.cost = typed_digits("--cost", required(args, "--cost"), 3, 2);
    typed.comments = typed_text(args, "--comment", fuel_field::comments.width);
    if (!fuel_keeps_rule(typed.fuel)) refuse("--fuel", args.value("--fuel"), "more than 0 (at least 0.1)");
    if (!cost_keeps_rule(typed.cost)) refuse("--cost", args.value("--cost"), "more than 0 (at least 0.01)");

    std::unique_ptr<Session> session = Session::open(args);
    typed.date = typed_date(args);
    Vehicle vehicle = the_vehicle(*session, args);
    typed.paid = typed_code(args, "--paid", 'A', {std::begin(vehicle.record.paid), std::end(vehicle.record.paid)});
    RecordFile log;
    const std::string name = fuel_log_name(session->drive(), vehicle.name);
    if (!open_fuel_log(log, name))
        throw DataRefusal(session->path_of(vehicle.name + extension_of(BookKind::fuel)) + ": missing or holds no whole record");
    const long n = fuel_record_count(log);
    if (n + 1 > max_log_records)
        throw DataRefusal(session->path_of(vehicle.name + extension_of(BookKind::fuel)) + ": the fuel log is full (32,767 records)");
    const FillUpStart start = read_fill_up_start(log, n);
    if (!odometer_keeps_rule(typed.odometer, start))
        refuse("--odometer", args.value("--odometer"),
               "must be above the log's last reading " + plain_number(start.last_odometer, 1, true));
    FuelRecord record = fill_up_record(typed, start, vehicle_units(session->drive(), vehicle.name));
    // The checks every record of a log passes, whatever writes it (those of tml import and
    // tml check): the typed shape keeps them, and nothing else may reach the log.
    for (const std::string& fault : fuel_record_faults(record, n + 1))
        throw DataRefusal(session->path_of(vehicle.name + ".GAS") + " record " + std::to_string(n + 1) + ": " + fault);
    {
        Journal change(data_directory_of(log));
        write_fuel_record(log, n + 1, record);
        change.commit();
    }
    std::string line = fuel_report_line(log, n + 1);
    close_file(log);
    io.out << trimmed(line) << "\n";
    return 0;
}

// ---- maintenance ----

// A code position's letter as given (kept in its case, as the form keeps it) when the
// position takes it, or the letter of one of the vehicle's texts for the position's
// codes; a blank when not given.
char position_code(const CommandArgs& args, const std::string& option, std::string_view accepted, char first,
                   const std::vector<std::string>& texts) {
    if (!args.has(option)) return ' ';
    std::string given = args.value(option);
    if (given.size() == 1 && given != " " && accepted.find(given[0]) != std::string_view::npos) return given[0];
    return typed_code(args, option, first, texts)[0];
}

// The loan position: "+" (stored as a blank, as the form stores it) or none, "*" counted
// in the cost per mile, "#" left out of it; also by name.
char loan_code(const CommandArgs& args) {
    if (!args.has("--loan")) return ' ';
    std::string given = args.value("--loan");
    if (given == "+" || given == "none") return ' ';
    if (given == "*" || given == "counted") return '*';
    if (given == "#" || given == "not-counted") return '#';
    refuse("--loan", given, "none (or +), counted (or *) or not-counted (or #)");
}

int add_maintenance(const CommandArgs& args, CommandIo& io) {
    MaintRecord record;
    check_typed_date(args);
    // A field left with Tab holds its zeros, as one not given here.
    record.odometer = typed_digits("--odometer", args.value("--odometer", "0"), 6, 0);
    record.description = typed_text(args, "--description", maint_field::description.width);
    record.description.resize(maint_field::description.width, ' ');
    record.cost = typed_digits("--cost", args.value("--cost", "0"), 5, 2);
    record.tax = typed_digits("--tax", args.value("--tax", "0"), 3, 2);

    std::unique_ptr<Session> session = Session::open(args);
    record.date = typed_date(args);
    Vehicle vehicle = the_vehicle(*session, args);
    record.codes = {position_code(args, "--paid", maint_code_letters::paid, 'A',
                                  {std::begin(vehicle.record.paid), std::end(vehicle.record.paid)}),
                    position_code(args, "--code", maint_code_letters::maint, 'G',
                                  {std::begin(vehicle.record.maint), std::end(vehicle.record.maint)}),
                    loan_code(args)};
    RecordFile log;
    if (!open_maint_log(log, maint_log_name(session->drive(), vehicle.name)))
        throw DataRefusal(session->path_of(vehicle.name + ".MNT") + ": missing or holds no whole record");
    const long number = new_maint_record_number(log);
    if (number > max_log_records)
        throw DataRefusal(session->path_of(vehicle.name + ".MNT") + ": the maintenance log is full (32,767 records)");
    {
        // The total is the one write_maint_record stores: cost plus tax as typed.
        MaintRecord checked = record;
        checked.total = total_text(record.cost, record.tax);
        checked.hidden = args.has("--hidden") ? 'Y' : ' ';
        refuse_faults(maint_record_faults(checked));
    }
    {
        Journal change(data_directory_of(log));
        write_maint_record(log, number, record, args.has("--hidden") ? 'Y' : ' ');
        change.commit();
    }
    std::string line = maint_report_line(log, number);
    close_file(log);
    io.out << trimmed(line) << "\n";
    return 0;
}

// ---- trip ----

int add_trip(const CommandArgs& args, CommandIo& io) {
    TravelRecord trip;
    check_typed_date(args);
    std::optional<std::string> start;
    if (args.has("--start")) start = typed_digits("--start", args.value("--start"), 6, 1);
    trip.end = typed_digits("--end", required(args, "--end"), 6, 1);
    trip.destination = typed_text(args, "--destination", travel_field::destination.width);
    trip.destination.resize(travel_field::destination.width, ' ');
    trip.purpose = typed_text(args, "--purpose", travel_field::purpose.width);
    trip.purpose.resize(travel_field::purpose.width, ' ');
    trip.tolls = typed_digits("--tolls", args.value("--tolls", "0"), 3, 2);
    required(args, "--code");

    std::unique_ptr<Session> session = Session::open(args);
    trip.date = typed_date(args);
    Vehicle vehicle = the_vehicle(*session, args);
    std::vector<std::string> texts(std::begin(vehicle.record.travel), std::end(vehicle.record.travel));
    trip.code = position_code(args, "--code", trip_code_letters, 'A', texts);
    if (trip.code == ' ') refuse("--code", args.value("--code"), "a letter A-D or one of the vehicle's travel texts");
    RecordFile log;
    if (!open_travel_log(log, travel_log_name(session->drive(), vehicle.name)))
        throw DataRefusal(session->path_of(vehicle.name + ".TRV") + ": missing or holds no whole record");
    const long number = new_travel_record_number(log);
    if (number > max_log_records)
        throw DataRefusal(session->path_of(vehicle.name + ".TRV") + ": the travel log is full (32,767 records)");
    const TripBounds bounds = trip_bounds(log, number);
    // Without --start the trip starts where the last one ended, as Tab takes it.
    char previous[32];
    std::snprintf(previous, sizeof previous, "%08.1f", bounds.previous_end);
    trip.start = start ? *start : std::string(previous);
    if (!trip_start_allowed(text_to_number(trip.start), bounds))
        refuse("--start", args.value("--start"),
               "must be at or above the last trip's end " + plain_number(bounds.previous_end, 1, true));
    if (!trip_end_allowed(text_to_number(trip.end), text_to_number(trip.start)))
        refuse("--end", args.value("--end"), "must be above the start " + plain_number(text_to_number(trip.start), 1, true));
    {
        Journal change(data_directory_of(log));
        write_travel_record(log, number, trip);
        change.commit();
    }
    TravelRecord written = read_travel_record(log, number);
    close_file(log);
    for (const std::string& line : trip_report_lines(written)) io.out << trimmed(line) << "\n";
    return 0;
}

// ---- reminder ----

int add_reminder(const CommandArgs& args, CommandIo& io) {
    std::string text = typed_text(args, "--text", 40);
    text.resize(40, ' ');
    required(args, "--text");
    // The due date as --date of the other records, told under its own name.
    CommandArgs dated = args;
    if (args.has("--due-date")) dated.options["--date"] = args.value("--due-date");
    auto due_date_typed = [&](bool home_open) {
        std::string due_date(8, ' ');
        if (!args.has("--due-date")) return due_date;
        try {
            if (home_open)
                due_date = typed_date(dated);
            else
                check_typed_date(dated);
        } catch (const DataRefusal&) {
            refuse("--due-date", args.value("--due-date"),
                   std::string("a date ") + date_picture(home_date_order()) + " or YYYY-MM-DD (1980-2079)");
        }
        return due_date;
    };
    due_date_typed(false);
    const std::string due_odometer = typed_digits("--due-odometer", args.value("--due-odometer", "0"), 6, 0);
    // A date that passed is a due date, whichever order reads it.
    if (!args.has("--due-date") && !reminder_has_due(std::string(8, ' '), due_odometer))
        throw DataRefusal("--due-date, --due-odometer: give one or both (a reminder falls due on a date, at a reading "
                          "or at whichever comes first)");

    std::unique_ptr<Session> session = Session::open(args);
    const std::string due_date = due_date_typed(true);
    Vehicle vehicle = the_vehicle(*session, args);
    const std::string book = reminder_book_name(session->drive(), vehicle.name);
    RecordFile file;
    if (!open_service_book(file, book))
        throw DataRefusal(session->path_of(vehicle.name + ".REM") + ": missing; restore it from a backup");
    const long number = new_book_record_number(file);
    if (number > max_log_records)
        throw DataRefusal(session->path_of(vehicle.name + ".REM") + ": the reminder book is full (32,767 records)");
    // Where the vehicle stands now, as tremind's list has it.
    const double current = read_vehicle_history(session->drive(), vehicle.name, today()).current_odometer;
    {
        Journal change(data_directory_of(file));
        write_reminder(file, number, typed_reminder(text, due_date, due_odometer, current));
        change.commit();
    }
    close_file(file);
    // The reminder as the due list shows it.
    DueList list = read_due_list(session->drive(), vehicle.name);
    for (const DueItem& item : list.items) {
        if (item.kind != DueKind::reminder || item.position != number) continue;
        DueLines lines = due_item_lines(item, list.units);
        io.out << lines.first << "\n" << lines.second << "\n";
    }
    return 0;
}

struct AddKind {
    const char* name;
    const char* synopsis;
    int (*add)(const CommandArgs& args, CommandIo& io);
    std::vector<std::string> options;
};

const std::vector<AddKind>& add_kinds() {
    static const std::vector<AddKind> table = {
        {"fuel", "fuel --odometer N --fuel N --cost N [--date DATE] [--partial] [--paid CODE] [--comment TEXT]",
         add_fill_up, {"--date", "--odometer", "--fuel", "--cost", "--partial", "--paid", "--comment"}},
        {"trip", "", add_trip,
         {"--date", "--start", "--end", "--code", "--destination", "--purpose", "--tolls"}},
        {"reminder", "", add_reminder, {"--text", "--due-date", "--due-odometer"}},
        {"maintenance", "", add_maintenance,
         {"--date", "--odometer", "--description", "--cost", "--tax", "--paid", "--code", "--loan", "--hidden"}},
    };
    return table;
}

const char* const add_help_text =
    "One record added to the end of a log, checked by the rules of the program's own\n"
    "form and written as that program writes it (the MPG of a full fill by the fuel\n"
    "log's rule); the record is then printed as tml report lists it. Numbers are in\n"
    "the vehicle's units, with at most the decimals the field has. A value the form\n"
    "would refuse is named with what is allowed; the exit status is then 1 and\n"
    "nothing is written.\n"
    "\n"
    "Kinds:\n"
    "  fuel --odometer N --fuel N --cost N [--date DATE] [--partial] [--paid CODE]\n"
    "       [--comment TEXT]\n"
    "       a fill-up: odometer above the last one (0-999999.9), fuel 0.1-999.9,\n"
    "       cost 0.01-999.99, a full fill unless --partial, the paid code A-F or its\n"
    "       text (VISA), a comment of up to 18 characters\n"
    "  maintenance [--odometer N] [--description TEXT] [--cost N] [--tax N]\n"
    "       [--paid CODE] [--code CODE] [--loan none|counted|not-counted] [--hidden]\n"
    "       a maintenance, accessory or expense record: odometer whole (miles or\n"
    "       km, 0-999999, none when not given), description of up to 24 characters,\n"
    "       cost 0-99999.99 and tax 0-999.99 (total = cost + tax), paid code A-F and\n"
    "       maintenance code G-N (a letter or the vehicle's text), a loan payment\n"
    "       counted (*) or not counted (#) in the cost per mile, its date hidden\n"
    "       on the screens and reports\n"
    "  trip --end N --code CODE [--start N] [--destination TEXT] [--purpose TEXT]\n"
    "       [--tolls N]\n"
    "       a trip: start (the last trip's end when not given) and end odometers\n"
    "       (0-999999.9, the end above the start), travel code A-D or its text,\n"
    "       destination and purpose of up to 24 characters each, tolls 0-999.99\n"
    "  reminder --text TEXT [--due-date DATE] [--due-odometer N]\n"
    "       a reminder of up to 40 characters, due on a date, at a reading (whole\n"
    "       miles or km, 0-999999) or both; printed as the due list shows it\n"
    "\n"
    "  --date DATE     MM-DD-YY in the home's order or YYYY-MM-DD (1980-2079);\n"
    "                  today when not given\n";

}  // namespace

std::vector<OptionRule> add_command_options() {
    return {{"--date", true, ""},    {"--odometer", true, ""},    {"--fuel", true, ""},  {"--cost", true, ""},
            {"--partial", false, ""}, {"--paid", true, ""},      {"--comment", true, ""}, {"--description", true, ""},
            {"--tax", true, ""},     {"--code", true, ""},        {"--loan", true, ""},  {"--hidden", false, ""},
            {"--start", true, ""},   {"--end", true, ""},         {"--destination", true, ""},
            {"--purpose", true, ""}, {"--tolls", true, ""},       {"--text", true, ""},
            {"--due-date", true, ""}, {"--due-odometer", true, ""}};
}

std::string add_command_help() { return add_help_text; }

int run_add_command(const CommandArgs& args, CommandIo& io) {
    if (args.positional.empty()) throw UsageError("name what to add: tml add fuel|maintenance|trip|reminder (see --help)");
    if (args.positional.size() > 1) throw UsageError("unexpected argument " + args.positional[1]);
    for (const AddKind& kind : add_kinds()) {
        if (args.positional[0] != kind.name) continue;
        for (const auto& given : args.options)
            if (std::find(kind.options.begin(), kind.options.end(), given.first) == kind.options.end())
                throw UsageError(std::string("tml add ") + kind.name + " takes no " + given.first);
        return kind.add(args, io);
    }
    throw UsageError("cannot add " + args.positional[0] + " (see --help for the kinds)");
}
