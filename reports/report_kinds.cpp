// The table of the reports this program makes: one row per request the report menu can
// send. A new report is its row here and its bodies in a file of its own.
#include "files/service_book_file.h"
#include "reports.h"

namespace {

void fuel_defaults(RecordFile& log, ReportOptions& options) {
    // The first fill-up is record 2 (zero bytes when there is none).
    long count = fuel_record_count(log);
    options.from = read_fuel_record(log, 2).date;
    options.to = read_fuel_record(log, count).date;
}

void maint_defaults(RecordFile& log, ReportOptions& options) {
    // The maintenance log has no header record.
    long count = maint_record_count(log);
    options.from = read_maint_record(log, 1).date;
    options.to = read_maint_record(log, count).date;
}

void print_fuel(TextOutput& out, PrintedOn, const ReportInput& in) {
    print_fuel_report(out, in.log, in.options, in.texts);
}
void show_fuel(Console& console, const ReportInput& in) { show_fuel_report(console, in.log, in.options, in.texts); }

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

void print_cost(TextOutput& out, PrintedOn, const ReportInput& in) {
    print_cost_report(out, in.log, in.options, in.texts);
}
void show_cost(Console& console, const ReportInput& in) { show_cost_report(console, in.log, in.options, in.texts); }

// The due list is worked out for today: it has no period.
void no_defaults(RecordFile&, ReportOptions&) {}

// The schedule is the report's file; the reminders beside it must be there too.
bool open_schedule(RecordFile& file, std::string_view name) {
    std::string reminders(name);
    reminders.replace(reminders.size() - 3, 3, "REM");
    RecordFile probe;
    if (!open_service_book(probe, reminders)) return false;
    close_file(probe);
    return open_service_book(file, name);
}

}  // namespace

const std::vector<ReportKind>& report_kinds() {
    static const std::vector<ReportKind> kinds = {
        {"F1", Key::f1, "  PRINT FUEL-LOG  ", 59, true, {.paid = true}, ".GAS", open_fuel_log,
         "* NO FUEL-LOG RECORDS: ", fuel_defaults, "* PRINTING FUEL-LOG REPORT - PLEASE WAIT *", 19,
         "* CREATING REPORT.GAS FILE - PLEASE WAIT *", 19, "REPORT.GAS",
         "* REPORT.GAS WOULD REPLACE THIS VEHICLE'S FUEL LOG - CHOOSE P OR S *", print_fuel, show_fuel},
        {"F3", Key::f3, "  PRINT MAINT/ACCESS/MISC-LOG  ", 46, false, {.paid = true, .maint_and_loans = true},
         ".MNT", open_maint_log, "* NO MAINT-LOG RECORDS: ", maint_defaults,
         "* PRINTING MAINT/ACCESS/MISC-LOG REPORT - PLEASE WAIT *", 12,
         "* CREATING REPORT.MNT FILE - PLEASE WAIT *", 19, "REPORT.MNT",
         "* REPORT.MNT WOULD REPLACE THIS VEHICLE'S MAINT LOG - CHOOSE P OR S *", print_maint, show_maint},
        {"F2", Key::f2, "  PRINT TRAVEL-LOG  ", 57, true, {.travel = true}, ".TRV", open_travel_log,
         "* NO TRAVEL-LOG RECORDS: ", travel_defaults, "* PRINTING TRAVEL-LOG REPORT - PLEASE WAIT *", 18,
         "* CREATING REPORT.TRV FILE - PLEASE WAIT *", 19, "REPORT.TRV",
         "* REPORT.TRV WOULD REPLACE THIS VEHICLE'S TRAVEL LOG - CHOOSE P OR S *", print_travel, show_travel},
        // Reached from the report menu only; the fuel log gives the miles, the maintenance log
        // and the policy cards beside it the other costs.
        {"S1", Key::none, "  PRINT COST PER MILE  ", 54, false, {}, ".GAS", open_fuel_log, "* NO FUEL-LOG RECORDS: ",
         cost_defaults, "* PRINTING COST-PER-MILE REPORT - PLEASE WAIT *", 17,
         "* CREATING REPORT.CPM FILE - PLEASE WAIT *", 19, "REPORT.CPM",
         "* NO REPORT FILE FOR A VEHICLE NAMED REPORT - CHOOSE P OR S *", print_cost, show_cost},

        {"F8", Key::none, "  PRINT MAINTENANCE/REMINDER  ", 47, false, {}, ".SRV", open_schedule,
         "* NO SERVICE SCHEDULE: ", no_defaults, "* PRINTING MAINTENANCE/REMINDER REPORT - PLEASE WAIT *", 13,
         "* CREATING REPORT.DUE FILE - PLEASE WAIT *", 19, "REPORT.DUE",
         "* A VEHICLE NAMED REPORT CANNOT HAVE ITS REPORT IN A FILE - CHOOSE P OR S *", print_reminder_report,
         show_reminder_report, false},
        identification_report_kind(),
        insurance_report_kind(),
        tire_report_kind(),
        loan_report_kind(),
    };
    return kinds;
}

const ReportKind* report_kind(std::string_view request) {
    for (const ReportKind& kind : report_kinds())
        if (request == kind.request) return &kind;
    return nullptr;
}
