#include "travel.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "core/numbers.h"
#include "files/control_files.h"
#include "files/log_file.h"
#include "files/record_file.h"
#include "files/travel_log_file.h"
#include "program/log_browser.h"
#include "program/program.h"
#include "screen/field_entry.h"
#include "screen/print_form.h"
#include "screen/screen_parts.h"

namespace {

using browse_layout::entry_row;
// A trip's form is two rows: the purpose and the tolls go on the row below the entry line.
constexpr int second_entry_row = entry_row + 1;
constexpr double highest_odometer = 999999.9;

// One row of the page: where the trip lies in the log (0 for an empty row) and the record.
struct TripSlot {
    long position = 0;
    TravelRecord trip;
};

struct TravelState : LogBook<TripSlot> {
    using LogBook::LogBook;
};

// The browse screen's frame: the display title, and help lines down to row 25.
const BrowseFrame frame{55, "  DISPLAY TRAVEL-LOG  ", 25};

// Columns of the page and of the form.
constexpr int date_column = 6, start_column = 15, end_column = 24, miles_column = 33, code_column = 42,
              destination_column = 46, purpose_column = 62, tolls_column = 74;
// The page shows the first characters of the two texts; the form and the report all 24.
constexpr size_t destination_shown = 15, purpose_shown = 11;

std::string first_characters(const std::string& text, size_t count) {
    return shown_text(text.substr(0, count));
}

// ---- Drawing ----

void draw_static_screen(TravelState& s) {
    Console& con = s.con;
    draw_bar(con, 1, 1, 80, upper_half_block);
    std::string name = shown_text(s.current.record.name);
    name.erase(name.find_last_not_of(' ') + 1);
    con.write_at(1, 5, 3, " " + name + " ");
    con.write_at(3, 1, 7, " REC   DATE     START      END     MILES  CODE DESTINATION     PURPOSE     TOLLS");
    static const int underlines[][2] = {{1, 4},   {6, 13},  {15, 22}, {24, 31}, {33, 39},
                                        {41, 44}, {46, 60}, {62, 72}, {74, 79}};
    for (const auto& u : underlines)
        con.write_at(4, u[0], 7, std::string(static_cast<size_t>(u[1] - u[0] + 1), static_cast<char>(double_rule)));
    draw_bar(con, 19, 1, 80, lower_half_block);
    con.set_colour(2);
}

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
    const TravelRecord& trip = s.page.slots[k].trip;
    const int row = k + 4;
    con.write_at(row, 1, 2, std::string(80, ' '));
    if (trip.deleted()) {
        con.write_at(row, 4, 2, "*");
        return;
    }
    write_number_at(con, row, 1, 7, "####", s.page.slots[k].position);
    if (trip.placeholder()) return;
    con.write_at(row, date_column, 2, shown_text(trip.date));
    write_number_at(con, row, start_column, 2, "######.#", trip.start_value());
    write_number_at(con, row, end_column, 2, "######.#", trip.end_value());
    write_number_at(con, row, miles_column, 2, "#####.#", trip.miles());
    con.write_at(row, code_column, 2, shown_text(std::string(1, trip.code)));
    con.write_at(row, destination_column, 2, first_characters(trip.destination, destination_shown));
    con.write_at(row, purpose_column, 2, first_characters(trip.purpose, purpose_shown));
    write_positive_at(con, row, tolls_column, 2, "###.##", trip.tolls_value());
}

void load_page(TravelState& s, long bottom) {
    show_page(s.con, s.page, bottom, [&](long n) { return TripSlot{n, read_travel_record(s.files.log, n)}; },
              [&](int k) { draw_slot(s, k); });
}

void clear_form_rows(Console& con) {
    blank_row_keeping_cursor(con, entry_row);
    blank_row_keeping_cursor(con, second_entry_row);
}

// ---- The travel-code list (rows 21-22), shown while the code is typed ----

void show_code_list(TravelState& s) {
    static const int rows[4] = {21, 21, 22, 22};
    static const int columns[4] = {41, 61, 41, 61};
    for (int i = 0; i < 4; ++i) {
        std::string text = shown_text(s.current.record.travel[i]);
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        write_keeping_cursor(s.con, rows[i], columns[i], 15, std::string(1, static_cast<char>('A' + i)) + " = " + text);
    }
}

void remove_code_list(TravelState& s) {
    for (int row = 21; row <= 22; ++row) write_keeping_cursor(s.con, row, 40, s.con.screen.foreground, std::string(40, ' '));
}

// ---- The trip form (rows 16 and 17) ----

enum FormField { f_date, f_start, f_end, f_code, f_destination, f_purpose, f_tolls };

Field text_of_24(int row, int column) {
    Field f = text_field(row, column, 24, 25);
    // Tab ends a shorter text; Enter does not write half a trip.
    f.completes_when_full = true;
    f.beep_when_full = false;
    f.enter = EnterKey::refused;
    f.tab_completes = true;
    return f;
}

std::vector<Field> trip_form(const std::string& default_date) {
    Field code = code_field(entry_row, code_column, 37);
    code.positions = {{"ABCDabcd", "* A - D *", 37, ""}};
    Field tolls = decimal_field(second_entry_row, tolls_column, 3, 2, 60);
    tolls.tab_completes = true;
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
    con.write_at(second_entry_row, 36, 6, "PURPOSE:");
    for (int i = static_cast<int>(form.size()) - 1; i >= 0; --i) draw_mask(con, form[i]);
}

TravelRecord trip_from_values(const std::vector<std::string>& v) {
    TravelRecord trip;
    trip.date = v[f_date];
    trip.start = v[f_start];
    trip.end = v[f_end];
    trip.code = v[f_code].empty() ? ' ' : v[f_code][0];
    trip.destination = v[f_destination];
    trip.purpose = v[f_purpose];
    trip.tolls = v[f_tolls];
    return trip;
}

// An odometer in the shape a field types it: six digits, the point, one digit.
std::string typed_odometer(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%08.1f", value);
    return text;
}

const char* const start_refusal = "* START BELOW THE LAST TRIP'S END - ENTER START AGAIN *";
const char* const end_refusal = "* END NOT ABOVE START - ENTER END AGAIN *";
const char* const next_refusal = "* END ABOVE THE NEXT TRIP'S START - ENTER END AGAIN *";

// ---- Add (F1) ----

// The date of the last live trip: the default date of the next one.
std::string last_trip_date(RecordFile& log) {
    for (long k = travel_record_count(log); k >= 1; --k) {
        TravelRecord trip = read_travel_record(log, k);
        if (trip.live()) return trip.date;
    }
    return "00-00-00";
}

void draw_add_help(Console& con) {
    write_keeping_cursor(con, 21, 2, 11, "Esc = CANCEL ADD    ");
    write_keeping_cursor(con, 22, 2, 11, "Tab = END OF FIELD  ");
}

void add_trips(TravelState& s) {
    Console& con = s.con;
    show_command_title(con, frame, 59, "  ADD TRAVEL-LOG  ");
    con.set_colour(2);
    clear_help_area(con, frame);
    long& n = s.page.records;
    bool written = false;  // a trip was just written: the page shows it first
    for (;;) {
        n = travel_record_count(s.files.log);
        keep_last_record_shown(con, s.page, written, [&](long bottom) { load_page(s, bottom); });
        if (written) {
            written = false;
            continue;
        }
        const long number = new_travel_record_number(s.files.log);
        if (book_is_full(con, s.message, number, "* TRAVEL LOG IS FULL - NO MORE TRIPS CAN BE ADDED *", 15)) break;
        const double previous_end = trip_bounds(s.files.log, number).previous_end;
        std::vector<Field> form = trip_form(last_trip_date(s.files.log));
        // The start is the last trip's end unless another is typed: Tab takes it.
        form[f_start].tab_completes = true;
        form[f_start].tab_value = typed_odometer(previous_end);
        double start = 0;
        form[f_start].check = [&](const std::string& v) -> std::optional<Refusal> {
            if (text_to_number(v) < previous_end) return Refusal{start_refusal, 13};
            start = text_to_number(v);
            return std::nullopt;
        };
        form[f_end].check = [&](const std::string& v) -> std::optional<Refusal> {
            if (!(text_to_number(v) > start)) return Refusal{end_refusal, 20};
            return std::nullopt;
        };
        form[f_start].on_enter = [&] {
            write_keeping_cursor(con, 23, 2, 11, "Tab = START AT " + typed_odometer(previous_end));
        };
        form[f_start].on_leave = [&](FieldResult) { write_keeping_cursor(con, 23, 2, 11, std::string(30, ' ')); };
        form[f_code].on_enter = [&] { show_code_list(s); };
        form[f_code].on_leave = [&](FieldResult) { remove_code_list(s); };
        draw_form(con, form);
        con.flush_keys();
        draw_add_help(con);

        std::vector<std::string> values;
        if (run_entry_form(con, s.message, form, values) != FieldResult::written) break;
        write_travel_record(s.files.log, number, trip_from_values(values));
        clear_help_area(con, frame);
        draw_add_help(con);
        clear_form_rows(con);
        written = true;
    }
    clear_form_rows(con);
    s.page.base = n - page_slots;
    con.show_cursor(false);
}

// ---- Choosing a trip on the page ----

// The slot of a live trip on the page with that record number, or 0.
int ask_trip(TravelState& s) {
    return ask_record_slot(s.con, s.message, [&](long n) {
        for (int k = 1; n != 0 && k <= page_slots; ++k) {
            const TripSlot& slot = s.page.slots[k];
            if (slot.position == n && slot.trip.live()) return k;
        }
        return 0;
    });
}

bool log_holds_no_trip(TravelState& s) {
    return travel_record_count(s.files.log) == 1 && read_travel_record(s.files.log, 1).placeholder();
}

// ---- Change (F2) ----

void show_trip_on_form_rows(Console& con, const TripSlot& slot) {
    const TravelRecord& trip = slot.trip;
    write_number_at(con, entry_row, 1, 15, "####", slot.position);
    con.write_at(entry_row, date_column, 15, shown_text(trip.date));
    write_number_at(con, entry_row, start_column, 15, "######.#", trip.start_value());
    write_number_at(con, entry_row, end_column, 15, "######.#", trip.end_value());
    con.write_at(entry_row, code_column, 15, shown_text(std::string(1, trip.code)));
    con.write_at(entry_row, destination_column, 15, shown_text(trip.destination));
    con.write_at(second_entry_row, 36, 6, "PURPOSE:");
    con.write_at(second_entry_row, destination_column, 15, shown_text(trip.purpose));
    write_number_at(con, second_entry_row, tolls_column, 15, "###.##", trip.tolls_value());
}

void draw_change_help(Console& con) {
    write_keeping_cursor(con, 23, 60, 11, "Home = LEFT  1 FIELD");
    write_keeping_cursor(con, 24, 60, 11, "End  = RIGHT 1 FIELD");
}

Next change_trips(TravelState& s) {
    Console& con = s.con;
    if (log_holds_no_trip(s)) return Next::stay;
    for (;;) {
        show_command_title(con, frame, 56, "  CHANGE TRAVEL-LOG  ");
        clear_help_area(con, frame);
        write_keeping_cursor(con, 21, 2, 11, "Esc = CANCEL CHANGE");
        const int k = ask_trip(s);
        if (k == 0) break;
        const TripSlot slot = s.page.slots[k];
        show_trip_on_form_rows(con, slot);
        draw_change_help(con);
        write_keeping_cursor(con, 21, 2, 11, "Esc   = CANCEL CHANGE");
        write_keeping_cursor(con, 22, 2, 11, "Enter = WRITE CHANGE");

        // The trips on either side keep their odometers: a change stays between them.
        const TripBounds bounds = trip_bounds(s.files.log, slot.position);
        const std::vector<std::string> old_values = {slot.trip.date,
                                                     number_to_text(slot.trip.start_value()),
                                                     number_to_text(slot.trip.end_value()),
                                                     std::string(1, slot.trip.code),
                                                     slot.trip.destination,
                                                     slot.trip.purpose,
                                                     number_to_text(slot.trip.tolls_value())};
        std::vector<Field> form = trip_form("00-00-00");
        form[f_code].on_enter = [&] { show_code_list(s); };
        form[f_code].on_leave = [&](FieldResult) {
            remove_code_list(s);
            write_keeping_cursor(con, 21, 2, 11, "Esc   = CANCEL CHANGE");
            write_keeping_cursor(con, 22, 2, 11, "Enter = WRITE CHANGE");
        };
        auto check = [&](const std::vector<std::string>& committed) -> std::optional<FormRefusal> {
            const std::vector<std::string> values = kept_or_committed(old_values, committed);
            const double start = text_to_number(values[f_start]), end = text_to_number(values[f_end]);
            if (start < bounds.previous_end) return FormRefusal{f_start, start_refusal, 13};
            if (!(end > start)) return FormRefusal{f_end, end_refusal, 20};
            if (bounds.has_next && end > bounds.next_start) return FormRefusal{f_end, next_refusal, 14};
            if (end > highest_odometer) return FormRefusal{f_end, end_refusal, 20};
            return std::nullopt;
        };
        std::vector<std::string> committed(form.size());
        if (run_change_form(con, s.message, form, committed, 0, check) == FieldResult::finished) {
            write_travel_record(s.files.log, slot.position, trip_from_values(kept_or_committed(old_values, committed)));
            load_page(s, s.page.bottom());
        }
        clear_form_rows(con);
        clear_message(con, s.message);
    }
    clear_form_rows(con);
    con.show_cursor(false);
    return Next::redraw;
}

// ---- Delete (F3) ----

Next delete_trip(TravelState& s) {
    Console& con = s.con;
    if (log_holds_no_trip(s)) return Next::stay;
    show_command_title(con, frame, 56, "  DELETE TRAVEL-LOG  ");
    clear_help_area(con, frame);
    write_keeping_cursor(con, 21, 2, 11, "Esc = CANCEL DELETE");
    const int k = ask_trip(s);
    if (k == 0) {
        con.show_cursor(false);
        return Next::redraw;
    }
    show_trip_on_form_rows(con, s.page.slots[k]);
    write_message(con, s.message, "** ARE YOU SURE? **", 30, 6);
    con.beep();
    con.beep();
    write_keeping_cursor(con, 21, 2, 11, "Esc   = CANCEL DELETE");
    write_keeping_cursor(con, 22, 2, 11, "Enter = WRITE DELETE");
    Key key = Key::none;
    while (key != Key::esc && key != Key::enter) key = classify_key(con.read_key());
    clear_message(con, s.message);
    clear_form_rows(con);
    con.show_cursor(false);
    if (key == Key::esc) return Next::redraw;
    mark_travel_deleted(s.files.log, s.page.slots[k].position);
    load_page(s, s.page.bottom());
    return Next::redraw;
}

// ---- Totals (Shift+F1) ----

Next show_totals(TravelState& s) {
    Console& con = s.con;
    const TravelLogTotals totals = travel_log_totals(s.files.log);
    clear_help_area(con, frame);
    // Rows 21-25; nothing reaches column 80, and row 25 has no line end, so nothing scrolls.
    auto line = [&](int row, const std::string& head, const TripCount& count) {
        con.move_cursor(row, 1);
        con.set_colour(12);
        con.write_text(head);
        con.set_colour(6);
        con.write_text("  TRIPS =");
        con.set_colour(11);
        con.write_number(format_picture("#####", static_cast<double>(count.trips)));
        con.set_colour(6);
        con.write_text("  MILES =");
        con.set_colour(11);
        con.write_number(format_picture("#######.#", count.miles));
        std::optional<double> share = totals.share(count);
        con.write_text("  " + (share ? format_picture("###.#", *share) + "%" : std::string(6, ' ')));
        con.set_colour(6);
        con.write_text("  TOLLS =");
        con.set_colour(11);
        con.write_number(format_picture("$$###,.##", count.tolls));
    };
    for (int i = 0; i < 4; ++i)
        line(21 + i, "  " + std::string(1, static_cast<char>('A' + i)) + " = " +
                         first_characters(s.current.record.travel[i] + std::string(10, ' '), 10),
             totals.codes[i]);
    line(25, "  ALL TRIPS     ", totals.all);
    con.pause_loops(4000);
    clear_help_area(con, frame);
    return Next::redraw;
}

// ---- Print form (F9) ----

Next print_form(TravelState& s) {
    print_form_question(s.con, s.message, frame, "* PRINTING TRAVEL-LOG FORM - PLEASE WAIT *", [&](TextOutput& printer) {
        write_travel_form(printer, s.current.company.name, s.current.record.name, s.current.record.travel);
    });
    return Next::redraw;
}

// ---- Start and commands ----

void start_up(TravelState& s) {
    s.current = start_log_program(s.con, s.files);
    draw_static_screen(s);
    open_vehicle_log(s.con, s.message, s.files, s.current, ".TRV", "TRAVEL-LOG");
}

const std::vector<Command<TravelState>> commands = {
    {Key::f1, {21, 2, "F1  = ADD"}, [](TravelState& s) { add_trips(s); return Next::redraw; }},
    {Key::f2, {22, 2, "F2  = CHANGE"}, change_trips},
    {Key::f3, {23, 2, "F3  = DELETE"}, delete_trip},
    {Key::f9, {24, 2, "F9  = PRINT FORM"}, print_form},
    {Key::shift_f1, {21, 34, "SF1 = TOTALS"}, show_totals},
};

}  // namespace

// ---- Pure pieces ----

void write_travel_form(TextOutput& out, const std::string& company, const std::string& vehicle,
                       const std::string (&travel_texts)[4]) {
    write_form_head(out, 33, "** TRAVEL-LOG **", company, vehicle);
    write_ruled_table(out, {"|========|========|========|======|====|================|==============|======|",
                            "|  DATE  | START  |  END   |MILES |CODE|  DESTINATION   |   PURPOSE    |TOLLS |",
                            "|        |        |        |      |    |                |              |      |",
                            "|--------|--------|--------|------|----|----------------|--------------|------|"});
    write_blank_lines(out, 2);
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
    run_browser(s, frame, commands, [&] { return travel_record_count(s.files.log); },
                [&](long bottom) { load_page(s, bottom); });
}
