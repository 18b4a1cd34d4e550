// tml report KIND: the report generator's file report on standard output. The bodies are
// the report generator's own (print_fuel_report, print_maint_report), written to a text
// output that keeps the report file's line rules (255 wide, no fit check, no wrap). For the
// terminal the text is UTF-8 with LF line ends (a pound home's £ and the stored names' own
// letters read right, no control byte of a stored text reaches the terminal); with --dos it is
// exactly the bytes of the report file: code page 437, CR LF and the final byte 26.
#include <algorithm>
#include <cctype>

#include "files/home.h"
#include "files/vehicle_units.h"
#include "core/cp437.h"
#include "core/dates.h"
#include "core/errors.h"
#include "files/log_file.h"
#include "json_output.h"
#include "kinds.h"
#include "reports.h"

namespace {

// The report file's lines, collected in memory for standard output.
class ReportText : public TextOutput {
public:
    explicit ReportText(bool dos) : dos_(dos) {}
    void write_text(std::string_view text) override {
        if (dos_)
            bytes_ += text;
        else
            for (char byte : text) append_terminal_char(static_cast<unsigned char>(byte));
        // Columns count the report's characters, one byte each, whatever their UTF-8 length.
        position_ += static_cast<int>(text.size());
    }
    void write_number(std::string_view pictured) override { write_text(pictured); }
    void new_line() override {
        bytes_ += dos_ ? "\r\n" : "\n";
        position_ = 0;
    }
    void tab_to(int column) override {
        // As in a report file: lines are 255 wide, a column beyond counts round again.
        int target = ((column - 1) % 255 + 255) % 255;
        if (target < position_) new_line();
        if (position_ < target) write_text(std::string(static_cast<size_t>(target - position_), ' '));
    }
    // The report file ends with byte 26 after its last line.
    std::string finish() { return dos_ ? bytes_ + '\x1a' : bytes_; }

private:
    // A code page character as the screen shows it; a field's zero byte as a blank.
    void append_terminal_char(unsigned char code) {
        if (code >= 0x20 && code < 0x7F)
            bytes_ += static_cast<char>(code);
        else if (code == 0)
            bytes_ += ' ';
        else
            append_utf8(bytes_, cp437_to_unicode(code));
    }

    bool dos_;
    std::string bytes_;
    int position_ = 0;
};

const ReportKind& generator_row(const ReportCommandKind& kind) {
    const ReportKind* row = report_kind(kind.request);
    // A row here without its report in the generator is a mistake of the table itself.
    if (!row) throw TmlError(std::string("no report for request ") + kind.request);
    return *row;
}

bool takes_option(const ReportCommandKind& kind, const std::string& option) {
    const OptionGroups& groups = generator_row(kind).groups;
    if (option == "--dos") return true;
    if (option == "--json") return report_has_json(kind) || std::string(kind.request) == "F8";
    if (option == "--from" || option == "--to") return generator_row(kind).asks_options;
    if (option == "--paid") return groups.paid;
    if (option == "--codes" || option == "--loans") return groups.maint_and_loans;
    if (option == "--travel") return groups.travel;
    return false;
}

// The options screen's work without the screen: the defaults of the whole log, then what
// the command line changes, confirmed as Enter confirms them.
ReportOptions command_options(const CommandArgs& args, const ReportKind& row, RecordFile& log) {
    ReportOptions options;
    row.defaults(log, options);
    options.from = report_date_option(args, "--from", options.from);
    options.to = report_date_option(args, "--to", options.to);
    std::string paid = selection_option(args, "--paid", "ABCDEF");
    std::copy(paid.begin(), paid.end(), options.paid.begin());
    std::string codes = selection_option(args, "--codes", "GHIJKLMN");
    std::copy(codes.begin(), codes.end(), options.maint.begin());
    std::string travel = selection_option(args, "--travel", "ABCD");
    std::copy(travel.begin(), travel.end(), options.travel.begin());
    std::string loans = args.value("--loans", "all");
    if (loans == "all")
        options.loan = {'Y', ' ', ' '};
    else if (loans == "only")
        options.loan = {' ', 'Y', ' '};
    else if (loans == "not")
        options.loan = {' ', ' ', 'Y'};
    else
        throw UsageError("--loans " + loans + ": all, only or not");
    confirm_options(options);
    options.destination = 'F';
    return options;
}

// The report's records and totals for one vehicle as JSON, selected as the printed report
// selects them; the due list as tml due --json gives it.
Json report_document(const ReportCommandKind& kind, Session& session, const Vehicle& vehicle,
                     const CommandArgs& args) {
    if (std::string(kind.request) == "F8")
        return due_vehicle_json(vehicle.name, read_due_list(session.drive(), vehicle.name));
    const ReportKind& row = generator_row(kind);
    RecordFile log;
    if (!row.open(log, log_file_name(session.drive(), vehicle.name, row.extension)))
        throw DataRefusal(session.path_of(vehicle.name + std::string(row.extension)) + ": missing or holds no whole record");
    ReportOptions options = command_options(args, row, log);
    ReportTexts texts = report_texts(vehicle.record, session.company());
    texts.units = vehicle_units(session.drive(), vehicle.name);
    Json j = {{"vehicle", vehicle.name}};
    j.update(report_json(kind, log, options, texts, session.drive(), vehicle.name));
    close_file(log);
    return j;
}

void write_report(const ReportCommandKind& kind, Session& session, const Vehicle& vehicle, const CommandArgs& args,
                  TextOutput& out) {
    const ReportKind& row = generator_row(kind);
    RecordFile log;
    if (!row.open(log, log_file_name(session.drive(), vehicle.name, row.extension)))
        throw DataRefusal(session.path_of(vehicle.name + std::string(row.extension)) + ": missing or holds no whole record");
    ReportOptions options = command_options(args, row, log);
    // The generator closes the log after the defaults and opens it again for the body.
    close_file(log);
    row.open(log, log_file_name(session.drive(), vehicle.name, row.extension));
    ReportTexts texts = report_texts(vehicle.record, session.company());
    texts.units = vehicle_units(session.drive(), vehicle.name);
    row.print(out, PrintedOn::report_file, ReportInput{log, options, texts, session.drive(), vehicle.record});
    close_file(log);
}

const char* const report_help_text =
    "The report generator's file report (REPORT.GAS, REPORT.MNT, REPORT.TRV,\n"
    "REPORT.DUE) on standard output: the same pages of 66 lines, the same lines,\n"
    "totals and selection, in UTF-8 with LF line ends and no byte 26. The dates default\n"
    "to the whole log, every code is selected.\n"
    "\n"
    "  --from DATE     the first date (MM-DD-YY in the home's order or YYYY-MM-DD),\n"
    "                  where it has a period\n"
    "  --to DATE       the last date; the listing ends at the first record after it\n"
    "  --dos           exactly the bytes of the report file: code page 437 (a pound\n"
    "                  sign is byte 156), CR LF lines, byte 26\n"
    "  --paid LETTERS  only these paid codes (of ABCDEF), where the report has them\n"
    "  --codes LETTERS only these maintenance codes (of GHIJKLMN), where it has them\n"
    "  --loans all|only|not  every record, loans only, or no loans, where it has them\n"
    "  --travel LETTERS only these travel codes (of ABCD), where the report has them\n"
    "  --json          the listed records and the totals, or the report's figures and\n"
    "                  cards, as one JSON document (see docs/json.md)\n";

}  // namespace

// The reports of tml report: one row per report of the report generator. See kinds.h.
const std::vector<ReportCommandKind>& report_command_kinds() {
    static const std::vector<ReportCommandKind> table = {
        {"fuel", "fill-ups, totals per paid code and the average MPG (REPORT.GAS)", "F1"},
        {"maint", "maintenance, accessories and expenses with their totals (REPORT.MNT)", "F3"},
        {"travel", "trips, and the trips, miles and tolls of each travel code (REPORT.TRV)", "F2"},
        {"cost", "what the period cost, by kind and by maintenance code, and per mile (REPORT.CPM)", "S1"},
        {"due", "services and reminders due, most urgent first, as of today (REPORT.DUE)", "F8"},
        {"ident", "the identification and registration cards (REPORT.IDR)", "F4"},
        {"insurance", "the insurance cards: policies, periods and coverages (REPORT.INS)", "F5"},
        {"tires", "the tire history and the miles each set has run (REPORT.TIR)", "F6"},
        {"loan", "the loan and lease cards with schedule, payments made and balance (REPORT.LON)", "F7"},
    };
    return table;
}

std::string report_date_option(const CommandArgs& args, const std::string& option, const std::string& fallback) {
    if (!args.has(option)) return fallback;
    std::string given = args.value(option);
    // As the report options take it, in the home's order; or ISO.
    if (std::string stored = home_stored_date(given); valid_log_date(stored)) return stored;
    std::optional<std::string> iso = given.size() == 10 ? log_date_from_text(given, DateOrder::ymd) : std::nullopt;
    if (!iso)
        throw UsageError(option + " " + given + ": a date is " + date_picture(home_date_order()) +
                         " or YYYY-MM-DD (1980-2079)");
    return *iso;
}

std::string selection_option(const CommandArgs& args, const std::string& option, const std::string& letters) {
    if (!args.has(option)) return letters;
    std::string slots(letters.size(), ' ');
    for (char c : args.value(option)) {
        char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        size_t at = letters.find(upper);
        if (at == std::string::npos)
            throw UsageError(option + " " + args.value(option) + ": letters of " + letters);
        slots[at] = upper;
    }
    return slots;
}

std::vector<OptionRule> report_command_options() {
    return {{"--from", true, ""}, {"--to", true, ""}, {"--dos", false, ""},
            {"--paid", true, ""}, {"--codes", true, ""}, {"--loans", true, ""}, {"--travel", true, ""},
            {"--json", false, ""}};
}

std::string report_command_help() {
    std::string text = report_help_text;
    text += "\nKinds:\n";
    for (const ReportCommandKind& kind : report_command_kinds()) {
        std::string name = std::string("  ") + kind.name;
        name.resize(std::max<size_t>(name.size() + 1, 10), ' ');
        text += name + kind.summary + "\n";
    }
    return text;
}

int run_report_command(const CommandArgs& args, CommandIo& io) {
    if (args.positional.empty()) throw UsageError("name the report: tml report KIND (see --help)");
    if (args.positional.size() > 1) throw UsageError("unexpected argument " + args.positional[1]);
    const ReportCommandKind* kind = nullptr;
    for (const ReportCommandKind& row : report_command_kinds())
        if (args.positional[0] == row.name) kind = &row;
    if (!kind) throw UsageError("no report " + args.positional[0] + " (see --help for the kinds)");
    for (const auto& given : args.options)
        if (!takes_option(*kind, given.first))
            throw UsageError(std::string("the ") + kind->name + " report takes no " + given.first);
    // The option values are checked before the home is opened: a bad command line is
    // told as such whatever the records hold.
    // The home's date order is not known yet: a date some order takes passes here and is
    // read in the home's own once the home is open.
    for (const char* option : {"--from", "--to"}) {
        if (!args.has(option)) continue;
        const std::string given = args.value(option);
        bool taken = false;
        for (DateOrder order : {DateOrder::mdy, DateOrder::dmy, DateOrder::ymd})
            taken = taken || valid_log_date(stored_date(given, order));
        if (!taken) report_date_option(args, option, "");
    }
    selection_option(args, "--paid", "ABCDEF");
    selection_option(args, "--codes", "GHIJKLMN");
    selection_option(args, "--travel", "ABCD");
    std::string loans = args.value("--loans", "all");
    if (loans != "all" && loans != "only" && loans != "not") throw UsageError("--loans " + loans + ": all, only or not");
    if (args.has("--json") && args.has("--dos")) throw UsageError("--json and --dos exclude one another");
    std::unique_ptr<Session> session = Session::open(args);
    if (args.has("--json")) {
        Json vehicles = Json::array();
        for (const Vehicle& vehicle : session->vehicles(args))
            vehicles.push_back(report_document(*kind, *session, vehicle, args));
        deliver_json(args, io, Json{{"kind", kind->name}, {"vehicles", vehicles}});
        return 0;
    }
    ReportText text(args.has("--dos"));
    for (const Vehicle& vehicle : session->vehicles(args)) write_report(*kind, *session, vehicle, args, text);
    deliver_output(args, io, text.finish());
    return 0;
}
