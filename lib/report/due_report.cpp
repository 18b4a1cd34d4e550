/*
 * Turns a list of due services and reminders into text: a two-line entry for an item, the same
 * entry with colours, and a printed report in pages of 66 lines. Lines are built by column:
 * printable cleans stored text, fitted limits numbers, and put places the result. The printed
 * report takes its entries from the styled lines, so a change to due_item_lines shows in both.
 * Paging counts lines itself and relies on two lines an item.
 */
#include "report/due_report.h"

#include "core/numbers.h"

namespace {

constexpr int page_length = 66;
// Must equal the number of lines write_page_head writes, or the page ends drift.
constexpr int header_lines = 7;
constexpr int last_body_line = page_length - 2;  // the page ends with two blank lines at least

const std::string title = "** MAINTENANCE/REMINDER **";

// Zero bytes (fields never assigned) and other control bytes of a stored text as blanks,
// so that no byte of a record can move the cursor or break a printed line.
std::string printable(std::string_view text, size_t width) {
    // Cuts to width but does not pad; a shorter text stays short.
    std::string shown(text.substr(0, width));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = ' ';
    return shown;
}

// Columns count from 1, so column must be at least 1. The line grows with blanks as needed, and
// text already there is overwritten: "MO" at column 4 of an empty line gives three blanks and
// "MO".
void put(std::string& line, int column, std::string_view text) {
    size_t at = static_cast<size_t>(column - 1);
    if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
}

std::string trimmed(std::string line) {
    // A line of blanks alone becomes empty.
    size_t last = line.find_last_not_of(' ');
    line.erase(last == std::string::npos ? 0 : last + 1);
    return line;
}

// A number in its column's width: one too wide for it (only from a damaged record) shows
// as stars, so that no line grows past its columns and no printed page past 66 lines.
std::string fitted(std::string_view picture, double value) {
    std::string text = format_picture(picture, value);
    // A "%" in the result counts as too wide, as does extra length; "###,###" then gives seven
    // stars.
    if (text.size() > picture.size() || text.find('%') != std::string::npos) return std::string(picture.size(), '*');
    return text;
}

std::string odometer_text(double value) { return fitted("###,###", value); }

// The columns of a page line.
constexpr size_t line_width = 79;

std::string within_line(std::string line) {
    if (line.size() > line_width) line.resize(line_width);
    return line;
}

void write_page_head(TextOutput& out, const DueList& list, std::string_view company, std::string_view vehicle) {
    out.tab_to(28);
    out.write_line(title);
    std::string names = printable(company, 40);
    // Eight characters from column 72 end at column 79, the line width.
    put(names, 72, printable(vehicle, 8));
    out.write_line(trimmed(names));
    out.write_line(" ");
    out.write_line(due_as_of_line(list));
    out.write_line(" ");
    out.write_line(due_heading_line());
    out.write_line(due_heading_rule());
}

// Here line is the number of lines already written on the page, so 63 adds three blank ones.
void fill_to_page_end(TextOutput& out, int line) {
    for (; line < page_length; ++line) out.write_line(" ");
}

}  // namespace

DueLines due_item_lines(const DueItem& item, Units units) {
    std::string first;
    if (item.kind == DueKind::service) {
        put(first, due_code_column, printable(std::string(1, item.code), 1));
        put(first, due_text_column, printable(item.text, 24));
        // An interval of zero or less leaves its columns blank. The number takes six columns, so
        // the unit at +7 follows one blank.
        if (item.interval_miles > 0) {
            put(first, due_miles_column, fitted("##,###", item.interval_miles));
            put(first, due_miles_column + 7, distance_abbreviation(units));
        }
        if (item.interval_months > 0) {
            put(first, due_months_column, fitted("##", item.interval_months));
            put(first, due_months_column + 3, "MO");
        }
        if (item.last_date) put(first, due_last_date_column, home_date(*item.last_date));
        if (item.last_odometer) put(first, due_last_odometer_column, odometer_text(*item.last_odometer));
    } else {
        // A reminder fills no interval or last-done columns, so its text may run to 40 characters
        // instead of 24.
        put(first, due_text_column, printable(item.text, 40));
    }
    if (item.next_date) put(first, due_next_date_column, home_date(*item.next_date));
    if (item.next_odometer) put(first, due_next_odometer_column, odometer_text(*item.next_odometer));

    // "ABOUT " is six characters long, so starting six columns early puts the projected date
    // exactly under the next due date.
    std::string second;
    put(second, due_state_column, due_state_text(item, units));
    // Under the next due date: the day the recent pace reaches the next due odometer.
    if (item.projected_date) put(second, due_next_date_column - 6, "ABOUT " + home_date(*item.projected_date));
    // Cutting comes before trimming, since the cut can leave blanks at the end.
    return {trimmed(within_line(first)), trimmed(within_line(second))};
}

int due_state_colour(DueState state) {
    switch (state) {
    case DueState::overdue: return 12;   // light red
    case DueState::due_soon: return 14;  // yellow
    default: return colour::normal;
    }
}

StyledLines due_item_report_lines(const DueItem& item, Units units) {
    const DueLines lines = due_item_lines(item, units);
    StyledLine first{.spans = {{.text = lines.first, .colour = colour::normal, .screen_column = 1}}};
    StyledLine second{.spans = {{.text = lines.second, .colour = due_state_colour(item.state), .screen_column = 1}}};
    // An empty second line gets a blank span and still counts as one of the item's two lines.
    if (lines.second.empty()) second.spans.push_back({.text = " "});
    return {std::move(first), std::move(second)};
}

StyledLine due_closing_line(const DueList& list) {
    if (list.items.empty())
        return {.spans = {{.text = "NO SERVICES SCHEDULED AND NO OPEN REMINDERS", .colour = colour::normal,
                           .screen_column = 1}}};
    const size_t count = list.items.size();
    return {.spans = {{.text = "** END OF LIST: " + std::to_string(count) + (count == 1 ? " ITEM **" : " ITEMS **")}}};
}

std::string due_heading_line() {
    std::string line;
    put(line, due_code_column, "CD");
    put(line, due_text_column, "SERVICE / REMINDER");
    put(line, due_miles_column, "EVERY");
    put(line, due_last_date_column, "LAST DONE");
    put(line, due_next_date_column, "NEXT DUE");
    return line;
}

std::string due_heading_rule() {
    // The columns are those due_item_lines uses, and 24 matches its limit for a service's text.
    std::string line;
    put(line, due_code_column, "==");
    put(line, due_text_column, std::string(24, '='));
    put(line, due_miles_column, std::string(15, '='));
    put(line, due_last_date_column, std::string(16, '='));
    put(line, due_next_date_column, std::string(16, '='));
    return line;
}

std::string due_as_of_line(const DueList& list) {
    std::string line = "AS OF " + home_date(list.today) + "   ODOMETER " + odometer_text(list.history.current_odometer);
    int due = count_due(list.items);
    line += "   " + std::to_string(due) + " OVERDUE OR DUE SOON";
    return within_line(line);
}

// Expects the output to stand at the top of a page and leaves it at a page end. An empty list
// still prints one page, with the head and the closing line.
void print_due_report(TextOutput& out, const DueList& list, std::string_view company, std::string_view vehicle) {
    size_t next = 0;
    for (;;) {
        write_page_head(out, list, company, vehicle);
        int line = header_lines;
        while (next < list.items.size() && line + 2 <= last_body_line) {
            print_lines(out, due_item_report_lines(list.items[next++], list.units));
            line += 2;
        }
        if (next < list.items.size()) {
            fill_to_page_end(out, line);
            continue;
        }
        // The closing line needs a blank line before it.
        if (line + 2 > last_body_line) {
            fill_to_page_end(out, line);
            write_page_head(out, list, company, vehicle);
            line = header_lines;
        }
        out.write_line(" ");
        print_lines(out, {due_closing_line(list)});
        // The 2 counts the blank line and the closing line just written.
        fill_to_page_end(out, line + 2);
        return;
    }
}
