// The table of the reports this program makes: one row per request the report menu can
// send. A new report is its row here and its bodies in a file of its own.
#include "files/books.h"
#include "files/service_book_file.h"
#include "reports.h"

namespace {

// Proposes the whole log as the period, by position and not by comparing dates: the first and last
// records give FROM and TO. The count serves as the last record's number, so it includes record 1:
// a count of 12 means fill-ups 2 to 12.
void fuel_defaults(RecordFile& log, ReportOptions& options) {
    // The first fill-up is record 2 (zero bytes when there is none).
    long count = fuel_record_count(log);
    options.from = read_fuel_record(log, 2).date;
    options.to = read_fuel_record(log, count).date;
}

// run_report calls this with the log open and closes it straight after, so only the two dates may
// be kept from it. They go into the options form as its starting values, which the user can
// change.
void maint_defaults(RecordFile& log, ReportOptions& options) {
    // The maintenance log has no header record.
    long count = maint_record_count(log);
    options.from = read_maint_record(log, 1).date;
    // Without a header the count is itself the number of the last entry: a count of 12 means
    // entries 1 to 12.
    options.to = read_maint_record(log, count).date;
}

// The unnamed PrintedOn is there because the table's print entry has one signature for all
// reports; this report prints alike on the printer and in a file.
void print_fuel(TextOutput& out, PrintedOn, const ReportInput& in) {
    print_fuel_report(out, in.log, in.options, in.texts);
}
void show_fuel(Console& console, const ReportInput& in) { show_fuel_report(console, in.log, in.options, in.texts); }

// Passes on where the output goes, which the fuel, travel and cost reports do not take.
void print_maint(TextOutput& out, PrintedOn where, const ReportInput& in) {
    print_maint_report(out, where, in.log, in.options, in.texts);
}
void show_maint(Console& console, const ReportInput& in) { show_maint_report(console, in.log, in.options, in.texts); }

void print_travel(TextOutput& out, PrintedOn, const ReportInput& in) {
    print_travel_report(out, in.log, in.options, in.texts);
}
void show_travel(Console& console, const ReportInput& in) {
    show_travel_report(console, in.log, in.options, in.texts);
}

// Only the fuel log arrives open in in.log, since that is the file this report's row opens.
void print_cost(TextOutput& out, PrintedOn, const ReportInput& in) {
    print_cost_report(out, in.log, in.options, in.texts);
}
void show_cost(Console& console, const ReportInput& in) { show_cost_report(console, in.log, in.options, in.texts); }

// The due list is worked out for today: it has no period.
void no_defaults(RecordFile&, ReportOptions&) {}

// The schedule is the report's file; the reminders beside it must be there too.
bool open_schedule(RecordFile& file, std::string_view name) {
    // The name must end in a three-letter extension, which is swapped for REM while drive and
    // vehicle stay as they are. With fewer than three characters the position would wrap and
    // replace would throw std::out_of_range.
    std::string reminders(name);
    reminders.replace(reminders.size() - 3, 3, "REM");
    // The probe only tests that the reminders open, and is closed before the schedule is opened.
    // If it fails, file is left untouched and the caller gets the same false as for a lacking
    // schedule.
    RecordFile probe;
    if (!open_service_book(probe, reminders)) return false;
    close_file(probe);
    return open_service_book(file, name);
}

}  // namespace

// Built on the first call and kept until the program ends. Callers hold pointers to its rows, as
// run_tlgtm does in state.report, so the vector must stay constant and be returned by reference.
const std::vector<ReportKind>& report_kinds() {
    // Requests and menu keys must each be unique: report_kind takes the first row with a request,
    // while the menu loop keeps the last row with a key. Key::none leaves a row reachable by its
    // request alone. The titles written out here end in column 76, so title_column is 77 less the
    // length: "  PRINT FUEL-LOG  " has 18 characters and starts at 59. A km_title needs no column,
    // as title_text shifts it: 54 + 23 - 21 gives 56.
    static const std::vector<ReportKind> kinds = {
        {.request = "F1", .menu_key = Key::f1, .title = "  PRINT FUEL-LOG  ", .title_column = 59,
         .bar_cell_before_title = true, .groups = {.paid = true}, .extension = book_of(BookKind::fuel).extension,
         .open = open_fuel_log, .missing = "* NO FUEL-LOG RECORDS: ", .defaults = fuel_defaults,
         .printing_message = "* PRINTING FUEL-LOG REPORT - PLEASE WAIT *", .printing_column = 19,
         .creating_message = "* CREATING REPORT.GAS FILE - PLEASE WAIT *", .creating_column = 19,
         .report_file = "REPORT.GAS",
         .file_refusal = "* REPORT.GAS WOULD REPLACE THIS VEHICLE'S FUEL LOG - CHOOSE P OR S *", .print = print_fuel,
         .show = show_fuel},
        {.request = "F3", .menu_key = Key::f3, .title = "  PRINT MAINT/ACCESS/MISC-LOG  ", .title_column = 46,
         .bar_cell_before_title = false, .groups = {.paid = true, .maint_and_loans = true},
         .extension = book_of(BookKind::maintenance).extension, .open = open_maint_log,
         .missing = "* NO MAINT-LOG RECORDS: ", .defaults = maint_defaults,
         .printing_message = "* PRINTING MAINT/ACCESS/MISC-LOG REPORT - PLEASE WAIT *", .printing_column = 12,
         .creating_message = "* CREATING REPORT.MNT FILE - PLEASE WAIT *", .creating_column = 19,
         .report_file = "REPORT.MNT",
         .file_refusal = "* REPORT.MNT WOULD REPLACE THIS VEHICLE'S MAINT LOG - CHOOSE P OR S *", .print = print_maint,
         .show = show_maint},
        {.request = "F2", .menu_key = Key::f2, .title = "  PRINT TRAVEL-LOG  ", .title_column = 57,
         .bar_cell_before_title = true, .groups = {.travel = true}, .extension = book_of(BookKind::travel).extension,
         .open = open_travel_log, .missing = "* NO TRAVEL-LOG RECORDS: ", .defaults = travel_defaults,
         .printing_message = "* PRINTING TRAVEL-LOG REPORT - PLEASE WAIT *", .printing_column = 18,
         .creating_message = "* CREATING REPORT.TRV FILE - PLEASE WAIT *", .creating_column = 19,
         .report_file = "REPORT.TRV",
         .file_refusal = "* REPORT.TRV WOULD REPLACE THIS VEHICLE'S TRAVEL LOG - CHOOSE P OR S *",
         .print = print_travel, .show = show_travel},
        // Reached from the report menu only; the fuel log gives the miles, the maintenance log
        // and the policy cards beside it the other costs.
        {.request = "S1", .menu_key = Key::none, .title = "  PRINT COST PER MILE  ", .title_column = 54,
         .km_title = "  PRINT COST PER KM  ",
         .bar_cell_before_title = false, .groups = {}, .extension = book_of(BookKind::fuel).extension,
         .open = open_fuel_log, .missing = "* NO FUEL-LOG RECORDS: ", .defaults = cost_defaults,
         .printing_message = "* PRINTING COST-PER-MILE REPORT - PLEASE WAIT *", .printing_column = 17,
         .creating_message = "* CREATING REPORT.CPM FILE - PLEASE WAIT *", .creating_column = 19,
         .report_file = "REPORT.CPM",
         .file_refusal = "* NO REPORT FILE FOR A VEHICLE NAMED REPORT - CHOOSE P OR S *", .print = print_cost,
         .show = show_cost},

        {.request = "F8", .menu_key = Key::none, .title = "  PRINT MAINTENANCE/REMINDER  ", .title_column = 47,
         .bar_cell_before_title = false, .groups = {}, .extension = book_of(BookKind::schedule).extension,
         .open = open_schedule, .missing = "* NO SERVICE SCHEDULE: ", .defaults = no_defaults,
         .printing_message = "* PRINTING MAINTENANCE/REMINDER REPORT - PLEASE WAIT *", .printing_column = 13,
         .creating_message = "* CREATING REPORT.DUE FILE - PLEASE WAIT *", .creating_column = 19,
         .report_file = "REPORT.DUE",
         .file_refusal = "* A VEHICLE NAMED REPORT CANNOT HAVE ITS REPORT IN A FILE - CHOOSE P OR S *",
         .print = print_reminder_report, .show = show_reminder_report, .asks_options = false},
        identification_report_kind(),
        insurance_report_kind(),
        tire_report_kind(),
        loan_report_kind(),
    };
    return kinds;
}

// Compares the whole request, so case and blanks count. The pointer stays valid because the table
// is never rebuilt.
const ReportKind* report_kind(std::string_view request) {
    for (const ReportKind& kind : report_kinds())
        if (request == kind.request) return &kind;
    // No match is a normal result: read_request takes the null as "no report asked for" and the
    // report menu is shown.
    return nullptr;
}
