// The MAINTENANCE/REMINDER report: the vehicle's due list, worked out as the service
// program works it out, printed in pages of 66 lines or shown a screen at a time.
#include "reports.h"
#include "service/due_list.h"
#include "service/due_report.h"

namespace {

constexpr int first_screen_row = 6;
constexpr int last_screen_row = 22;

DueList due_list_of(const ReportInput& in) { return read_due_list(in.drive, current_vehicle_name(in.vehicle)); }

int state_colour(DueState state) {
    switch (state) {
    case DueState::overdue: return 12;
    case DueState::due_soon: return 14;
    default: return 2;
    }
}

void show_head(Console& console, const DueList& list, const ReportTexts& texts) {
    console.clear_screen();
    console.write_at(1, 1, 11, "** MAINTENANCE/REMINDER **");
    console.write_at(1, 72, 11, texts.vehicle);
    console.write_at(2, 1, 15, due_as_of_line(list));
    console.write_at(4, 1, 15, due_heading_line());
    console.write_at(5, 1, 15, due_heading_rule());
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
        DueLines lines = due_item_lines(item);
        console.write_at(row, 1, 2, lines.first);
        console.write_at(row + 1, 1, state_colour(item.state), lines.second);
        row += 2;
    }
    if (list.items.empty()) console.write_at(row, 1, 2, "NO SERVICES SCHEDULED AND NO OPEN REMINDERS");
    console.pause_loops(4000);
    console.clear_screen();
}
