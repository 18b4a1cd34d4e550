// The due list as lines: two lines an item (what is due and when; how it stands), the same
// on the service program's screen, its printout, the MAINTENANCE/REMINDER report and
// `tml report due`; and the printed report itself, in pages of exactly 66 lines.
#pragma once

#include <string>
#include <string_view>

#include "core/text_output.h"
#include "ledger/due_list.h"
#include "report/styled_lines.h"

// Columns of the first line (1-based): code 2, text 5 (a reminder's 40 characters run to
// 44), the interval 30-44, last done 47-62, next due 64-79. The second line holds the
// state from column 5.
constexpr int due_code_column = 2;
constexpr int due_text_column = 5;
constexpr int due_miles_column = 30;
constexpr int due_months_column = 40;
constexpr int due_last_date_column = 47;
constexpr int due_last_odometer_column = 56;
constexpr int due_next_date_column = 64;
constexpr int due_next_odometer_column = 73;
constexpr int due_state_column = 5;

struct DueLines {
    std::string first, second;  // without trailing blanks
};
// An item's two lines, its interval and the distance left in the vehicle's units.
DueLines due_item_lines(const DueItem& item, Units units = Units::us);

// The colour of an item's state line on the screen, in the service program's list and the
// report alike: overdue light red, due soon yellow, else the listing's.
int due_state_colour(DueState state);
// The report's body, for paper and screen alike. An item's two lines, each from column 1,
// the second in its state's colour; a line with nothing on it is a blank on paper, and
// the screen only reaches its row.
StyledLines due_item_report_lines(const DueItem& item, Units units);
// The line that closes the list: "NO SERVICES SCHEDULED AND NO OPEN REMINDERS" on paper and
// screen, or "** END OF LIST: n ITEMS **" on paper alone.
StyledLine due_closing_line(const DueList& list);

// " CD SERVICE / REMINDER ... NEXT DUE" and its rule of "=".
std::string due_heading_line();
std::string due_heading_rule();
// "AS OF 12-25-26   ODOMETER  15,700   2 OVERDUE OR DUE SOON"
std::string due_as_of_line(const DueList& list);

// The report: on every page the title, the company and the vehicle, the date and odometer
// it was worked out for and the headings, then two lines an item (an item is never split
// over two pages); every page is 66 lines.
void print_due_report(TextOutput& out, const DueList& list, std::string_view company, std::string_view vehicle);
