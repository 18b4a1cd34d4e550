/*
 * Shows a vehicle's trips a page at a time and lets the user add, change, delete and total them or
 * print a blank form. run_ttravel builds one TravelState that start_up fills, and run_browser then
 * starts the commands in the table, which work on that same state. Typed values travel as texts in
 * FormField order, are checked against the bounds trip_bounds gives for the neighbouring trips,
 * become a TravelRecord in trip_from_values and are written by record number. After a change or a
 * deletion load_page reads the page again from the log, so the screen follows the log and not the
 * form.
 */
#include "travel.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "core/currency.h"
#include "core/dates.h"
#include "core/numbers.h"
#include "files/control_files.h"
#include "files/log_file.h"
#include "files/record_file.h"
#include "files/travel_log_file.h"
#include "files/vehicle_units.h"
#include "program/log_browser.h"
#include "program/program.h"
#include "screen/field_entry.h"
#include "screen/print_form.h"
#include "screen/screen_parts.h"

namespace {

using namespace browse_layout;
// The largest reading that six digits and one decimal can show, which is the shape of the start
// and end fields and of the "######.#" pictures.
constexpr double highest_odometer = 999999.9;

// One row of the page: where the trip lies in the log (0 for an empty row) and the trip.
using TripSlot = RecordSlot<TravelRecord>;

// The slots hold the page as last read. Commands take a trip's position from there and use it as
// the record number when they write.
struct TravelState : LogBook<TripSlot> {
    using LogBook::LogBook;
    // Keeps this default until start_up has read the vehicle's own; the column headings, the
    // totals and the printed form all take their distance wording from it.
    Units units = Units::us;  // the vehicle's: what its odometers and trips count
};

// The browse screen's frame: the display title, and help lines on rows 21-24 as in the
// other logs (the totals alone use row 25 too).
const BrowseFrame frame{55, "  DISPLAY TRAVEL-LOG  ", 24};

// The page's columns: a row, the trip form and a trip shown for change line up.
namespace travel_layout {
// A trip's form is two rows: the purpose and the tolls go on the row below the entry line.
constexpr int second_entry_row = entry_row + 1;
constexpr int record_column = 1;
constexpr int deleted_mark_column = 4;  // the "*" of a deleted trip, under REC
// These must agree with the heading spans in draw_static_screen. An odometer at 15 fills eight
// places to 22; the destination's 15 characters from 46 end at 60, the purpose's 11 from 62 end at
// 72, and the tolls "###.##" from 74 end at 79.
constexpr int date_column = 6, start_column = 15, end_column = 24, miles_column = 33, code_column = 42,
              destination_column = 46, purpose_column = 62, tolls_column = 74;
// Its eight characters from column 36 end at 43, clear of the purpose field, which on the form
// begins at destination_column, 46.
constexpr int purpose_label_column = 36;  // "PURPOSE:" before the purpose, on the form's second row
// The page shows the first characters of the two texts; the form and the report all 24.
constexpr size_t destination_shown = 15, purpose_shown = 11;
// The codes run from A to D. The number bounds the loops over the vehicle's travel texts and over
// the totals by code, and 'A' + i turns an index into its letter.
constexpr int travel_codes = 4;
// The text takes 23 places, 15 before the odometer and 8 for it, so 30 blanks cover it whole.
constexpr int start_help_width = 30;  // "Tab = START AT 001234.5" and blanks to cover it
}  // namespace travel_layout
using namespace travel_layout;

// The cut comes before the conversion for the screen, so count is in stored characters. A text
// shorter than count is taken whole.
std::string first_characters(const std::string& text, size_t count) {
    return shown_text(text.substr(0, count));
}

// ---- Drawing ----

void draw_static_screen(TravelState& s) {
    Console& con = s.con;
    draw_title_bar(con, title_bar_name(s.current.record.name));
    draw_column_headings(con,
                         distance_caption(" REC   DATE     START      END     MILES  CODE DESTINATION     PURPOSE     TOLLS",
                                          s.units),
                         {{1, 4}, {6, 13}, {15, 22}, {24, 31}, {33, 39}, {41, 44}, {46, 60}, {62, 72}, {74, 79}});
    draw_lower_bar(con);
    con.set_colour(colour::normal);
}

// A value of zero or less is written as blanks, as many as the picture has characters: tolls of 0
// with "###.##" give six blanks, which also wipe out whatever stood there.
void write_positive_at(Console& con, int row, int column, int colour, const char* picture, double value) {
    if (value > 0)
        write_number_at(con, row, column, colour, picture, value);
    else
        con.write_at(row, column, colour, std::string(std::string_view(picture).size(), ' '));
}

// One row of the page, rewritten in full: a deleted trip is a blank row with a "*", the
// placeholder of an empty log its record number alone.
void draw_slot(TravelState& s, int k) {
    Console& con = s.con;
    const TravelRecord& trip = s.page.slots[k].record;
    const int row = slot_row(k);
    const int row_colour = colour::normal;
    // Blanking the row first lets the early returns below leave nothing of the trip that stood
    // here before.
    con.write_at(row, 1, row_colour, std::string(screen_columns, ' '));
    if (trip.deleted()) {
        con.write_at(row, deleted_mark_column, row_colour, "*");
        return;
    }
    // Comes before the placeholder test, because the one row of an empty log still shows its
    // record number.
    write_number_at(con, row, record_column, colour::heading, "####", s.page.slots[k].position);
    if (trip.placeholder()) return;
    con.write_at(row, date_column, row_colour, home_date(shown_text(trip.date)));
    write_number_at(con, row, start_column, row_colour, "######.#", trip.start_value());
    write_number_at(con, row, end_column, row_colour, "######.#", trip.end_value());
    write_number_at(con, row, miles_column, row_colour, "#####.#", trip.miles());
    con.write_at(row, code_column, row_colour, shown_text(std::string(1, trip.code)));
    con.write_at(row, destination_column, row_colour, first_characters(trip.destination, destination_shown));
    con.write_at(row, purpose_column, row_colour, first_characters(trip.purpose, purpose_shown));
    write_positive_at(con, row, tolls_column, row_colour, "###.##", trip.tolls_value());
}

// Reads the records from the log anew for the page that ends at bottom. After a write, callers
// pass the present bottom, so the user stays on the same page while the changed row is refreshed.
void load_page(TravelState& s, long bottom) {
    show_page(s.con, s.page, bottom, [&](long n) { return TripSlot{n, read_travel_record(s.files.log, n)}; },
              [&](int k) { draw_slot(s, k); });
}

// Both rows have to go together, since the purpose and the tolls stand on the second one.
void clear_form_rows(Console& con) {
    blank_row_keeping_cursor(con, entry_row);
    blank_row_keeping_cursor(con, second_entry_row);
}

// ---- The travel-code list (rows 21-22), shown while the code is typed ----

void show_code_list(TravelState& s) {
    for (int i = 0; i < travel_codes; ++i) {
        std::string text = shown_text(s.current.record.travel[i]);
        // A code without a text is left out, and its place stays empty because row and column
        // follow from i: with B blank, C still stands where it always does.
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        write_keeping_cursor(s.con, legend_row(i), legend_column(i), colour::highlight,
                             std::string(1, static_cast<char>('A' + i)) + " = " + text);
    }
}

// Blanks the list area on every row a code can occupy, whether or not a text was shown there, so
// it needs no record of what show_code_list wrote.
void remove_code_list(TravelState& s) {
    for (int row = first_help_row; row <= legend_row(travel_codes - 1); ++row)
        write_keeping_cursor(s.con, row, legend_area_column, s.con.screen.foreground, std::string(legend_area_width, ' '));
}

// ---- The trip form (rows 16 and 17) ----

enum FormField { f_date, f_start, f_end, f_code, f_destination, f_purpose, f_tolls };

// The destination and the purpose share this field; both take 24 characters, though the page shows
// fewer of them.
Field text_of_24(int row, int column) {
    Field f = text_field(row, column, 24, 25);
    // Tab ends a shorter text; Enter does not write half a trip.
    f.completes_when_full = true;
    f.beep_when_full = false;
    f.enter = EnterKey::refused;
    f.tab_completes = true;
    return f;
}

// The fields must stand in the order of FormField: callers hang their checks on form[f_start] and
// the like, and trip_from_values reads the values by the same indexes. Adding and changing both
// start from this form and add their own rules to it.
std::vector<Field> trip_form(const std::string& default_date) {
    Field code = code_field(entry_row, code_column, 37);
    code.positions = {{std::string(trip_code_letters), "* A - D *", 37, ""}};
    Field tolls = decimal_field(second_entry_row, tolls_column, 3, 2, 60);
    tolls.tab_completes = true;
    // Tab fills in zero tolls in the field's own shape, three digits and two decimals, so a trip
    // without tolls needs no digits typed.
    tolls.tab_value = "000.00";
    return {date_field(entry_row, date_column, default_date, 2),
            decimal_field(entry_row, start_column, 6, 1, 14),
            decimal_field(entry_row, end_column, 6, 1, 14),
            code,
            text_of_24(entry_row, destination_column),
            text_of_24(second_entry_row, destination_column),
            tolls};
}

void draw_form(Console& con, const std::vector<Field>& form) {
    con.write_at(second_entry_row, purpose_label_column, colour::prompt, "PURPOSE:");
    // The size is cast to int because an unsigned index counting down would never fall below 0,
    // and the loop would not end.
    for (int i = static_cast<int>(form.size()) - 1; i >= 0; --i) draw_mask(con, form[i]);
}

// Expects a value for each FormField. Numbers stay texts here; callers do the range checks before
// they come to this point.
TravelRecord trip_from_values(const std::vector<std::string>& v) {
    TravelRecord trip;
    trip.date = v[f_date];
    trip.start = v[f_start];
    trip.end = v[f_end];
    // An empty code becomes a blank, as the first character of an empty string would be a zero
    // byte and would go into the record.
    trip.code = v[f_code].empty() ? ' ' : v[f_code][0];
    trip.destination = v[f_destination];
    trip.purpose = v[f_purpose];
    trip.tolls = v[f_tolls];
    return trip;
}

// An odometer in the shape a field types it: six digits, the point, one digit.
std::string typed_odometer(double value) {
    char text[32];
    // The width 8 counts the point and the decimal: 1234.5 becomes "001234.5" and 0 becomes
    // "000000.0".
    std::snprintf(text, sizeof text, "%08.1f", value);
    return text;
}

// The start and end refusals serve both adding and changing; the one about the next trip is for
// changing alone.
const char* const start_refusal = "* START BELOW THE LAST TRIP'S END - ENTER START AGAIN *";
const char* const end_refusal = "* END NOT ABOVE START - ENTER END AGAIN *";
const char* const next_refusal = "* END ABOVE THE NEXT TRIP'S START - ENTER END AGAIN *";

// ---- Add (F1) ----

// The date of the last live trip: the default date of the next one.
std::string last_trip_date(RecordFile& log) {
    // Searches backwards from the end of the log and passes over records that are not live, so
    // deleting the newest trip makes the date of the one before it the default.
    for (long k = travel_record_count(log); k >= 1; --k) {
        TravelRecord trip = read_travel_record(log, k);
        if (trip.live()) return trip.date;
    }
    // Reached when the log has no live trip at all.
    return "00-00-00";
}

void draw_add_help(Console& con) {
    write_keeping_cursor(con, help_row(1), help_column, colour::help, "Esc = CANCEL ADD    ");
    write_keeping_cursor(con, help_row(2), help_column, colour::help, "Tab = END OF FIELD  ");
}

// One trip typed and written as record number: false on Esc.
bool add_trip(TravelState& s, long number) {
    Console& con = s.con;
    // Taken for the number the new trip will get, before anything is typed. The closures below
    // refer to it and to start, so both must outlive the form's run.
    const TripBounds bounds = trip_bounds(s.files.log, number);
    const double previous_end = bounds.previous_end;
    std::vector<Field> form = trip_form(last_trip_date(s.files.log));
    // The start is the last trip's end unless another is typed: Tab takes it.
    form[f_start].tab_completes = true;
    // The offered start is in the shape the field itself types: a last end of 1234.5 is offered as
    // "001234.5".
    form[f_start].tab_value = typed_odometer(previous_end);
    // Carries the accepted start from the start field's check to the end field's check, which has
    // no other way to see it.
    double start = 0;
    form[f_start].check = [&](const std::string& v) -> std::optional<Refusal> {
        if (!trip_start_allowed(text_to_number(v), bounds)) return Refusal{start_refusal, 13};
        // Set only after the start has been allowed, so a refused entry never becomes the measure
        // for the end.
        start = text_to_number(v);
        return std::nullopt;
    };
    form[f_end].check = [&](const std::string& v) -> std::optional<Refusal> {
        if (!trip_end_allowed(text_to_number(v), start)) return Refusal{end_refusal, 20};
        return std::nullopt;
    };
    // The way to take the last end, on the help line below the adding's own two.
    form[f_start].on_enter = [&] {
        write_keeping_cursor(con, help_row(3), help_column, colour::help, "Tab = START AT " + typed_odometer(previous_end));
    };
    form[f_start].on_leave = [&](FieldResult) {
        write_keeping_cursor(con, help_row(3), help_column, colour::help, std::string(start_help_width, ' '));
    };
    form[f_code].on_enter = [&] { show_code_list(s); };
    form[f_code].on_leave = [&](FieldResult) { remove_code_list(s); };
    draw_form(con, form);
    con.flush_keys();
    draw_add_help(con);

    std::vector<std::string> values;
    // Any result but written returns before the log is touched, so a cancelled form leaves no
    // half-filled record behind.
    if (run_entry_form(con, s.message, form, values) != FieldResult::written) return false;
    write_travel_record(s.files.log, number, trip_from_values(values));
    return true;
}

// add_records runs the adding, and these callbacks give it the travel log's part. The number it
// passes to next_number is ignored: new_travel_record_number finds the place from the log itself.
void add_trips(TravelState& s) {
    add_records(s.con, s.message, frame, s.page,
                {.title = {59, "  ADD TRAVEL-LOG  "},
                 .full_notice = {15, "* TRAVEL LOG IS FULL - NO MORE TRIPS CAN BE ADDED *"},
                 .count = [&] { return travel_record_count(s.files.log); },
                 .next_number = [&](long) { return new_travel_record_number(s.files.log); },
                 .load = [&](long bottom) { load_page(s, bottom); },
                 .add_one = [&](long number) { return add_trip(s, number); },
                 // The adding's help stays up between trips.
                 .clear_form = [&] {
                     draw_add_help(s.con);
                     clear_form_rows(s.con);
                 }});
    clear_form_rows(s.con);
}

// ---- Choosing a trip on the page ----

// The slot of a live trip on the page with that record number, or 0.
int ask_trip(TravelState& s) {
    // Looks only at the page on the screen, so a live trip elsewhere in the log gives 0 just as an
    // unknown number does. Slots count from 1, which leaves 0 free to mean none.
    return ask_record_slot(s.con, s.message, [&](long n) {
        // The test for 0 is needed because empty rows have position 0 and would otherwise match a
        // typed 0.
        for (int k = 1; n != 0 && k <= page_slots; ++k) {
            const TripSlot& slot = s.page.slots[k];
            if (slot.position == n && slot.record.live()) return k;
        }
        return 0;
    });
}

// An empty log still has one record, the placeholder, so a count of 1 alone does not tell. A log
// of three deleted trips does not pass as empty: its count is 3, and the user is still asked for a
// number that no live trip will match.
bool log_holds_no_trip(TravelState& s) {
    return travel_record_count(s.files.log) == 1 && read_travel_record(s.files.log, 1).placeholder();
}

// ---- Change (F2) ----

void show_trip_on_form_rows(Console& con, const TripSlot& slot) {
    // Uses the columns of trip_form, so the old values stand where the new ones are typed. Both
    // texts appear in full here, and tolls of zero are written as a number, where the page leaves
    // them blank.
    const TravelRecord& trip = slot.record;
    const int shown_colour = colour::highlight;
    write_number_at(con, entry_row, record_column, shown_colour, "####", slot.position);
    con.write_at(entry_row, date_column, shown_colour, home_date(shown_text(trip.date)));
    write_number_at(con, entry_row, start_column, shown_colour, "######.#", trip.start_value());
    write_number_at(con, entry_row, end_column, shown_colour, "######.#", trip.end_value());
    con.write_at(entry_row, code_column, shown_colour, shown_text(std::string(1, trip.code)));
    con.write_at(entry_row, destination_column, shown_colour, shown_text(trip.destination));
    con.write_at(second_entry_row, purpose_label_column, colour::prompt, "PURPOSE:");
    con.write_at(second_entry_row, destination_column, shown_colour, shown_text(trip.purpose));
    write_number_at(con, second_entry_row, tolls_column, shown_colour, "###.##", trip.tolls_value());
}

// Separate from draw_change_help because these two lines share their rows with the code list and
// have to be written again once it is gone.
void draw_change_write_help(Console& con) {
    write_keeping_cursor(con, help_row(1), help_column, colour::help, "Esc   = CANCEL CHANGE");
    write_keeping_cursor(con, help_row(2), help_column, colour::help, "Enter = WRITE CHANGE");
}

void draw_change_help(Console& con) {
    // Below the code list, which may come up over rows 21-22 while the code is changed.
    write_keeping_cursor(con, help_row(3), paging_help_column, colour::help, "Home = LEFT  1 FIELD");
    write_keeping_cursor(con, help_row(4), paging_help_column, colour::help, "End  = RIGHT 1 FIELD");
}

// Changes one trip after another until ask_trip gives 0. On an empty log it returns before drawing
// anything, so the browser's screen can stay as it is.
Next change_trips(TravelState& s) {
    Console& con = s.con;
    if (log_holds_no_trip(s)) return Next::stay;
    for (;;) {
        show_command_title(con, frame, 56, "  CHANGE TRAVEL-LOG  ");
        clear_help_area(con, frame);
        write_keeping_cursor(con, help_row(1), help_column, colour::help, "Esc = CANCEL CHANGE");
        const int k = ask_trip(s);
        if (k == 0) break;
        const TripSlot slot = s.page.slots[k];
        show_trip_on_form_rows(con, slot);
        draw_change_help(con);
        draw_change_write_help(con);

        // The trips on either side keep their odometers: a change stays between them.
        const TripBounds bounds = trip_bounds(s.files.log, slot.position);
        // In FormField order and as texts, so that kept_or_committed can put them together with
        // what was typed. The numbers go through number_to_text because text_to_number reads them
        // back in the check.
        const std::vector<std::string> old_values = {slot.record.date,
                                                     number_to_text(slot.record.start_value()),
                                                     number_to_text(slot.record.end_value()),
                                                     std::string(1, slot.record.code),
                                                     slot.record.destination,
                                                     slot.record.purpose,
                                                     number_to_text(slot.record.tolls_value())};
        std::vector<Field> form = trip_form("00-00-00");
        form[f_code].on_enter = [&] { show_code_list(s); };
        form[f_code].on_leave = [&](FieldResult) {
            remove_code_list(s);
            // Taking the list away blanks part of the rows where these help lines stand.
            draw_change_write_help(con);
        };
        // Start and end are judged together on the merged values, since a change to one can break
        // its relation to the other left as it was. For a trip from 1000.0 to 1200.0, typing only
        // a new end of 950.0 is refused against the kept start. The index in the refusal names the
        // field at fault.
        auto check = [&](const std::vector<std::string>& committed) -> std::optional<FormRefusal> {
            const std::vector<std::string> values = kept_or_committed(old_values, committed);
            const double start = text_to_number(values[f_start]), end = text_to_number(values[f_end]);
            if (!trip_start_allowed(start, bounds)) return FormRefusal{f_start, start_refusal, 13};
            if (!trip_end_allowed(end, start)) return FormRefusal{f_end, end_refusal, 20};
            // The end may equal the next trip's start: with that at 1250.0, an end of 1250.0
            // passes and 1250.1 is refused. The last trip has no such limit.
            if (bounds.has_next && end > bounds.next_start) return FormRefusal{f_end, next_refusal, 14};
            if (end > highest_odometer) return FormRefusal{f_end, end_refusal, 20};
            return std::nullopt;
        };
        // Starts with an empty text for each field. The check and the write both merge it with
        // old_values first, so neither uses it raw.
        std::vector<std::string> committed(form.size());
        if (run_change_form(con, s.message, form, committed, 0, check) == FieldResult::finished) {
            // Written back under its own number, so the order of the log and the numbers of the
            // other trips do not change.
            write_travel_record(s.files.log, slot.position, trip_from_values(kept_or_committed(old_values, committed)));
            load_page(s, s.page.bottom());
        }
        // Done after a cancelled change as well as a written one, so the next round asks for a
        // number over clean form rows.
        clear_form_rows(con);
        clear_message(con, s.message);
    }
    clear_form_rows(con);
    con.show_cursor(false);
    return Next::redraw;
}

// ---- Delete (F3) ----

Next delete_trip(TravelState& s) {
    // Unlike changing, this handles one trip and then returns to the browser.
    Console& con = s.con;
    if (log_holds_no_trip(s)) return Next::stay;
    show_command_title(con, frame, 56, "  DELETE TRAVEL-LOG  ");
    clear_help_area(con, frame);
    write_keeping_cursor(con, help_row(1), help_column, colour::help, "Esc = CANCEL DELETE");
    const int k = ask_trip(s);
    if (k == 0) {
        con.show_cursor(false);
        return Next::redraw;
    }
    show_trip_on_form_rows(con, s.page.slots[k]);
    write_keeping_cursor(con, help_row(1), help_column, colour::help, "Esc   = CANCEL DELETE");
    write_keeping_cursor(con, help_row(2), help_column, colour::help, "Enter = WRITE DELETE");
    const bool sure = ask_are_you_sure(con, s.message);
    // Clears the form before looking at the answer, so yes and no leave the same screen.
    clear_form_rows(con);
    con.show_cursor(false);
    if (!sure) return Next::redraw;
    // The record is marked and keeps its place, so later trips keep their numbers. The reload then
    // draws its row as a lone "*".
    mark_travel_deleted(s.files.log, s.page.slots[k].position);
    load_page(s, s.page.bottom());
    return Next::redraw;
}

// ---- Totals (Shift+F1) ----

Next show_totals(TravelState& s) {
    Console& con = s.con;
    // Worked out from the log and not from the page, so trips on other pages count too.
    const TravelLogTotals totals = travel_log_totals(s.files.log);
    clear_help_area(con, frame);
    // Rows 21-25; nothing reaches column 80, and row 25 has no line end, so nothing scrolls.
    auto line = [&](int row, const std::string& head, const TripCount& count) {
        con.move_cursor(row, 1);
        con.set_colour(colour::title);
        con.write_text(head);
        con.set_colour(colour::prompt);
        con.write_text("  TRIPS =");
        con.set_colour(colour::help);
        con.write_number(format_picture("#####", static_cast<double>(count.trips)));
        con.set_colour(colour::prompt);
        con.write_text(distance_caption("  MILES =", s.units));
        con.set_colour(colour::help);
        con.write_number(format_picture("#######.#", count.miles));
        std::optional<double> share = totals.share(count);
        // When there is no share to give, six blanks stand in for the five places of "###.#" and
        // the percent sign, which keeps the tolls in line with the other rows.
        con.write_text("  " + (share ? format_picture("###.#", *share) + "%" : std::string(6, ' ')));
        con.set_colour(colour::prompt);
        con.write_text("  TOLLS =");
        con.set_colour(colour::help);
        con.write_number(home_amount(format_picture("$$###,.##", count.tolls)));
    };
    // A line a code, its text's first ten characters as its head; then all trips.
    for (int i = 0; i < travel_codes; ++i)
        line(help_row(1 + i), "  " + std::string(1, static_cast<char>('A' + i)) + " = " +
                                  first_characters(s.current.record.travel[i] + std::string(10, ' '), 10),
             totals.codes[i]);
    // This head has 16 characters, as the code lines do: two blanks, the letter, " = " and ten
    // characters of text. A different length would push its figures out of line.
    line(help_row(5), "  ALL TRIPS     ", totals.all);
    con.pause_loops(4000);
    clear_help_area(con, frame);
    // Row 25 is below the help: blanked whole, short of column 80.
    write_keeping_cursor(con, help_row(5), 1, con.screen.foreground, std::string(screen_columns - 1, ' '));
    return Next::redraw;
}

// ---- Print form (F9) ----

Next print_form(TravelState& s) {
    // The form is written inside this callback. It passes plain values, not the state, so
    // write_travel_form depends on nothing of the screen or the log.
    print_form_question(s.con, s.message, frame, "* PRINTING TRAVEL-LOG FORM - PLEASE WAIT *", [&](TextOutput& printer) {
        write_travel_form(printer, s.current.company.name, s.current.record.name, s.current.record.travel, s.units);
    });
    return Next::redraw;
}

// ---- Start and commands ----

void start_up(TravelState& s) {
    // The order matters: the current drive and vehicle name are needed to find the units, and the
    // name and units to draw the title and headings. The log is opened last, over a finished
    // frame.
    s.current = start_log_program(s.con, s.files);
    s.units = vehicle_units(s.current.drive, s.current.record.name);
    draw_static_screen(s);
    open_vehicle_log(s.con, s.message, s.files, s.current, ".TRV", "TRAVEL-LOG");
}

// Each entry joins a key, the row, column and text of its help line, and the function to run.
// add_trips returns nothing, so its lambda supplies the redraw.
const std::vector<Command<TravelState>> commands = {
    {Key::f1, {21, 2, "F1  = ADD"}, [](TravelState& s) { add_trips(s); return Next::redraw; }},
    {Key::f2, {22, 2, "F2  = CHANGE"}, change_trips},
    {Key::f3, {23, 2, "F3  = DELETE"}, delete_trip},
    {Key::f9, {22, 34, "F9  = PRINT FORM"}, print_form},
    {Key::shift_f1, {21, 34, "SF1 = TOTALS"}, show_totals},
};

}  // namespace

// ---- Pure pieces ----

void write_travel_form(TextOutput& out, const std::string& company, const std::string& vehicle,
                       const std::string (&travel_texts)[4], Units units) {
    write_form_head(out, 33, "** TRAVEL-LOG **", company, vehicle);
    // The strings must stay equally long for the bars to stand under each other: cells of 8, 8, 8,
    // 6, 4, 16, 14 and 6 with nine bars make 79 characters.
    write_ruled_table(out, {"|========|========|========|======|====|================|==============|======|",
                            distance_caption("|  DATE  | START  |  END   |MILES |CODE|  DESTINATION   |   PURPOSE    |TOLLS |",
                                             units),
                            "|        |        |        |      |    |                |              |      |",
                            "|--------|--------|--------|------|----|----------------|--------------|------|"});
    write_blank_lines(out, 2);
    // Two codes to a line: the first takes texts 0 and 1 as A and B, the second texts 2 and 3 as C
    // and D. The second line opens with 18 blanks, the length of the "TRAVEL CODES" head, so C
    // stands under A.
    for (int line = 0; line < 2; ++line) {
        out.write_text(line == 0 ? "   TRAVEL CODES:  " : "                  ");
        out.write_text(std::string(1, static_cast<char>('A' + 2 * line)) + " = " + shown_text(travel_texts[2 * line]));
        out.tab_to(38);
        out.write_text(std::string(1, static_cast<char>('B' + 2 * line)) + " = " +
                       shown_text(travel_texts[2 * line + 1]));
        out.new_line();
    }
    write_blank_lines(out, 11);
}

void run_ttravel(Console& console) {
    TravelState s(console);
    start_up(s);
    // The count is passed as a function because adding makes the log longer while the browser
    // runs. Both closures refer to s, which lives until the browser returns.
    run_browser(s, frame, commands, [&] { return travel_record_count(s.files.log); },
                [&](long bottom) { load_page(s, bottom); });
}
