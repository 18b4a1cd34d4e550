// The MAINTENANCE/REMINDER report: the vehicle's due list, worked out as the service
// program works it out, printed in pages of 66 lines or shown a screen at a time.
#include "reports.h"
#include "ledger/due_list.h"
#include "report/due_report.h"

namespace {

constexpr int first_screen_row = 6;
constexpr int last_screen_row = 22;
// The head of each screen: the title and the vehicle, the date the list is worked out for,
// and the column headings with their rule.
constexpr int title_row = 1, as_of_row = 2, heading_row = 4, heading_rule_row = 5;

DueList due_list_of(const ReportInput& in) { return read_due_list(in.drive, current_vehicle_name(in.vehicle)); }

void show_head(Console& console, const DueList& list, const ReportTexts& texts) {
    console.clear_screen();
    console.write_at(title_row, 1, report_colour::title, "** MAINTENANCE/REMINDER **");
    console.write_at(title_row, report_page::vehicle_column, report_colour::title, texts.vehicle);
    console.write_at(as_of_row, 1, report_colour::heading, due_as_of_line(list));
    console.write_at(heading_row, 1, report_colour::heading, due_heading_line());
    console.write_at(heading_rule_row, 1, report_colour::heading, due_heading_rule());
}

}  // namespace

void print_reminder_report(TextOutput& out, PrintedOn, const ReportInput& in) {
    print_due_report(out, due_list_of(in), in.texts.company, in.texts.vehicle);
}

void show_reminder_report(Console& console, const ReportInput& in) {
    DueList list = due_list_of(in);
    show_head(console, list, in.texts);
    int row = first_screen_row;
    for (const DueItem& item : list.items) {
        if (row + 1 > last_screen_row) {
            console.pause_loops(3000);
            show_head(console, list, in.texts);
            row = first_screen_row;
        }
        const StyledLines lines = due_item_report_lines(item, list.units);
        show_listing_line(console, row, lines[0]);
        show_listing_line(console, row + 1, lines[1]);
        row += 2;
    }
    show_listing_line(console, row, due_closing_line(list));
    console.pause_loops(4000);
    console.clear_screen();
}
