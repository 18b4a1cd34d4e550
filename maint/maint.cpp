#include "maint.h"

#include <algorithm>
#include <vector>

#include "files/control_files.h"
#include "screen/field_entry.h"
#include "program/log_program.h"
#include "files/maint_log_file.h"
#include "core/numbers.h"
#include "screen/print_form.h"
#include "program/program.h"
#include "files/record_file.h"
#include "screen/screen_parts.h"

namespace {

constexpr int entry_row = 16;
constexpr int page_rows = 10;

// What one row of the page shows, and what a change or hide date starts from.
struct PageSlot {
    long position = 0;  // where the record lies in the log; 0 for an empty slot
    int record = 0;     // the record's own number, as shown and as typed at the prompt
    bool deleted = false;
    char hidden = ' ';
    std::string date = std::string(8, ' ');
    double odometer = 0;
    std::string description = std::string(24, ' ');
    double cost = 0, tax = 0, total = 0;
    std::string codes = std::string(3, ' ');
};

struct MaintState {
    explicit MaintState(Console& c) : con(c) {}
    Console& con;
    MessageLine message;
    char drive = 0;
    std::string vehicle;          // 8 characters, blank-padded, as in record 1
    std::string paid_texts[6];    // 15 characters each
    std::string maint_texts[8];   // 13 characters each
    std::string company;          // 40 characters
    LogProgramFiles files;
    std::string state;
    bool hide_date = false;       // Shift+F1 asked for a hide date rather than a change
    long n = 0;                   // record count
    long base = 0;                // the record just before the top row of the page
    PageSlot slots[page_rows + 1];  // slots[1..10] on rows 5..14
};

bool all_blank(const std::string& text) { return shown_text(text).find_first_not_of(' ') == std::string::npos; }

// ---- Drawing ----

void clear_page_rows(Console& con) {
    blank_rows(con, 5, entry_row, 80);
}

// Short of column 80 on rows 24 and 25, which would scroll the screen.
void clear_help_area(Console& con) {
    for (int row = 21; row <= 24; ++row) write_keeping_cursor(con, row, 1, con.screen.foreground, std::string(79, ' '));
    write_keeping_cursor(con, 25, 1, con.screen.foreground, std::string(40, ' '));
}

void clear_entry_line(Console& con) { blank_row_keeping_cursor(con, entry_row); }

void clear_message_line(MaintState& s) {
    blank_row_keeping_cursor(s.con, message_row);
    s.message.shown = false;
}

void draw_static_screen(MaintState& s) {
    Console& con = s.con;
    draw_bar(con, 1, 1, 80, upper_half_block);
    std::string name = shown_text(s.vehicle);
    name.erase(name.find_last_not_of(' ') + 1);
    con.write_at(1, 5, 3, " " + name + " ");
    con.write_at(3, 1, 7,
                 " REC    DATE   ODOMETER     DESCRIPTION              COST    TAX     TOTAL  CODE");
    static const int underlines[][2] = {{2, 4},   {7, 14},  {16, 23}, {25, 48},
                                        {53, 58}, {61, 65}, {69, 75}, {77, 80}};
    for (const auto& u : underlines)
        con.write_at(4, u[0], 7, std::string(static_cast<size_t>(u[1] - u[0] + 1), static_cast<char>(double_rule)));
    draw_bar(con, 19, 1, 80, lower_half_block);
    con.set_colour(2);
}

void draw_display_title(Console& con) { con.write_at(1, 54, 12, "  DISPLAY MAINTENANCE  "); }

void draw_help_lines(Console& con) {
    write_keeping_cursor(con, 21, 2, 11, "F1  = ADD");
    write_keeping_cursor(con, 22, 2, 11, "F2  = CHANGE");
    write_keeping_cursor(con, 23, 2, 11, "F3  = DELETE");
    write_keeping_cursor(con, 24, 2, 11, "F9  = PRINT FORM");
    write_keeping_cursor(con, 25, 2, 11, "F10 = RETURN TO MAIN MENU");
    write_keeping_cursor(con, 21, 34, 11, "SF1  = HIDE DATE");
    write_keeping_cursor(con, 21, 60, 11, "PgUp = BACK 10  ");
    write_keeping_cursor(con, 22, 60, 11, "PgDn = FORWARD 10 ");
    write_keeping_cursor(con, 23, 60, 11, "Home = TOP OF FILE");
    write_keeping_cursor(con, 24, 60, 11, "End  = END OF FILE");
}

// A number of the page, or as many blanks as its picture when it is 0.
void write_amount_at(Console& con, int row, int column, int colour, const char* picture, double value) {
    if (value == 0)
        con.write_at(row, column, colour, std::string(std::string_view(picture).size(), ' '));
    else
        write_number_at(con, row, column, colour, picture, value);
}

std::string shown_date(const PageSlot& slot) {
    return slot.hidden == 'Y' ? std::string(8, ' ') : shown_text(slot.date);
}

// One row of the page, rewritten in full: a deleted record is a blank row with a "*".
void draw_slot(MaintState& s, int k) {
    Console& con = s.con;
    const PageSlot& slot = s.slots[k];
    const int row = k + 4;
    con.write_at(row, 1, 2, std::string(80, ' '));
    if (slot.deleted) {
        con.write_at(row, 4, 2, "*");
        return;
    }
    write_number_at(con, row, 1, 7, "####", slot.record);
    con.write_at(row, 7, 2, shown_date(slot));
    write_amount_at(con, row, 17, 2, "######", slot.odometer);
    con.write_at(row, 25, 2, shown_text(slot.description));
    write_amount_at(con, row, 50, 2, "#####,.##", slot.cost);
    write_amount_at(con, row, 60, 2, "###.##", slot.tax);
    write_amount_at(con, row, 67, 2, "#####,.##", slot.total);
    con.write_at(row, 78, 2, shown_text(slot.codes));
}

// The chosen record's row while a delete asks for confirmation (and again after it), its
// amounts shown also when they are 0.
void draw_chosen_row(MaintState& s, int k, int colour) {
    Console& con = s.con;
    const PageSlot& slot = s.slots[k];
    const int row = k + 4;
    write_number_at(con, row, 1, colour, "####", slot.record);
    con.write_at(row, 7, colour, shown_date(slot));
    write_amount_at(con, row, 17, colour, "######", slot.odometer);
    con.write_at(row, 25, colour, shown_text(slot.description));
    write_number_at(con, row, 50, colour, "#####,.##", slot.cost);
    write_number_at(con, row, 60, colour, "###.##", slot.tax);
    write_number_at(con, row, 67, colour, "#####,.##", slot.total);
    con.write_at(row, 78, colour, shown_text(slot.codes));
}

PageSlot slot_from_record(long position, const MaintRecord& rec) {
    PageSlot slot;
    slot.position = position;
    slot.record = rec.number;
    slot.deleted = rec.deleted();
    slot.hidden = rec.hidden;
    slot.date = rec.date;
    slot.odometer = rec.odometer_value();
    slot.description = rec.description;
    slot.cost = rec.cost_value();
    slot.tax = rec.tax_value();
    slot.total = rec.total_value();
    slot.codes = rec.codes;
    return slot;
}

// Reads the page ending with record bottom into the slots from the top and shows it. Rows
// below a short page keep what they held.
void load_page(MaintState& s, long bottom) {
    PageSpan span = page_span(bottom);
    for (PageSlot& slot : s.slots) slot = PageSlot{};
    long position = bottom;
    for (long k = span.rows; k >= 1; --k, --position)
        s.slots[k] = slot_from_record(position, read_maint_record(s.files.log, position));
    s.base = span.base;
    for (int k = 1; k <= page_rows && s.slots[k].position > 0; ++k) draw_slot(s, k);
    s.con.set_colour(2);
}

void show_last_page(MaintState& s) {
    s.n = maint_record_count(s.files.log);
    load_page(s, s.n);
}

void reload_current_page(MaintState& s) {
    int last = page_rows;
    while (last > 1 && s.slots[last].position == 0) --last;
    load_page(s, s.slots[last].position);
}

void show_browse_screen(MaintState& s) {
    Console& con = s.con;
    if (s.state == "AF10") {
        s.state = "D   ";
        draw_display_title(con);
        clear_entry_line(con);
        clear_help_area(con);
        draw_help_lines(con);
        con.set_colour(2);
        return;
    }
    s.state = "D   ";
    clear_page_rows(con);
    clear_help_area(con);
    draw_display_title(con);
    draw_help_lines(con);
    show_last_page(s);
}

// Change, hide date and delete have nothing to work on until the first record is added.
bool log_holds_only_placeholder(MaintState& s) {
    return maint_record_count(s.files.log) == 1 && read_maint_record(s.files.log, 1).placeholder();
}

// ---- Code legends (rows 21-24) ----

void clear_legends(Console& con) {
    for (int row = 21; row <= 24; ++row) write_keeping_cursor(con, row, 40, con.screen.foreground, std::string(40, ' '));
}

void draw_code_legend(Console& con, const std::string* texts, int count, char first_letter) {
    static const int rows[8] = {21, 21, 22, 22, 23, 23, 24, 24};
    static const int columns[8] = {41, 61, 41, 61, 41, 61, 41, 61};
    for (int i = 0; i < count; ++i) {
        if (all_blank(texts[i])) continue;
        std::string label = std::string(1, static_cast<char>(first_letter + i)) + " = " + shown_text(texts[i]);
        write_keeping_cursor(con, rows[i], columns[i], 15, label);
    }
}

void draw_loan_legend(Console& con) {
    write_keeping_cursor(con, 21, 57, 15, "+ = NOT LOAN");
    write_keeping_cursor(con, 22, 57, 15, "* = LOAN - CPM INCLUDE");
    write_keeping_cursor(con, 23, 57, 15, "# = LOAN - CPM EXCLUDE");
}

// The legend of the code position the cursor is on: paid, maintenance or loan.
void draw_legend_for(MaintState& s, int position) {
    clear_legends(s.con);
    if (position == 0) draw_code_legend(s.con, s.paid_texts, 6, 'A');
    if (position == 1) draw_code_legend(s.con, s.maint_texts, 8, 'G');
    if (position == 2) draw_loan_legend(s.con);
}

// ---- The maintenance form of the entry line ----

enum FormField { f_date, f_odometer, f_description, f_cost, f_tax, f_codes };

// Date, odometer, description, cost (with its drawn ","), tax and the three codes.
std::vector<Field> maintenance_form(const std::string& default_date) {
    Field date = date_field(entry_row, 7, default_date, 2);
    Field odometer = digits_field(entry_row, 17, 6, 14);
    odometer.tab_completes = true;
    odometer.tab_value = "000000";
    Field description = text_field(entry_row, 25, 24, 25);
    description.completes_when_full = true;
    description.beep_when_full = false;
    description.enter = EnterKey::refused;
    description.tab_completes = true;
    Field cost = decimal_field(entry_row, 50, 5, 2, 47);
    cost.drawn_cell = 3;
    cost.drawn_char = ',';
    cost.tab_completes = true;
    cost.tab_value = "00000.00";
    Field tax = decimal_field(entry_row, 60, 3, 2, 58);
    tax.tab_completes = true;
    tax.tab_value = "000.00";
    Field codes = code_field(entry_row, 78, 71);
    codes.positions = {{"ABCDEFabcdef ", "* A - F *", 71, ""},
                       {"GHIJKLMNghijklmn ", "* G - N *", 71, ""},
                       {"+*# ", " +  *  # ", 71, "+"}};
    codes.width = 3;
    codes.completes_when_full = false;
    codes.enter = EnterKey::writes_when_full;
    codes.backspace_in_change = true;
    return {date, odometer, description, cost, tax, codes};
}

MaintRecord record_from_values(const std::vector<std::string>& v) {
    MaintRecord rec;
    rec.date = v[f_date];
    rec.odometer = v[f_odometer];
    rec.description = v[f_description];
    rec.cost = v[f_cost];
    rec.tax = v[f_tax];
    rec.codes = v[f_codes];
    return rec;
}

// ---- Add (F1) ----

void draw_add_title(Console& con) {
    draw_bar(con, 1, 54, 57, upper_half_block);
    con.write_at(1, 58, 12, "  ADD MAINTENANCE  ");
}

void draw_add_help(Console& con) { write_keeping_cursor(con, 21, 2, 11, "Esc = CANCEL ADD  "); }

void add_records(MaintState& s) {
    Console& con = s.con;
    draw_add_title(con);
    con.set_colour(2);
    clear_help_area(con);
    s.state = "A   ";
    for (;;) {
        s.n = maint_record_count(s.files.log);
        const std::string default_date = read_maint_record(s.files.log, s.n).date;
        // After each written record the page ends with the last record.
        if (s.n > page_rows && s.slots[page_rows].position != s.n) {
            clear_page_rows(con);
            load_page(s, s.n);
        } else if (s.n <= page_rows && s.state == "AY  ") {
            clear_page_rows(con);
            load_page(s, s.n);
        }
        if (s.state == "AY  ") {
            s.state = "A   ";
            continue;
        }
        const long number = new_maint_record_number(s.files.log);
        if (number > max_log_records) {
            // Record numbers are 2-byte integers: a further record could not be numbered.
            show_message(con, s.message, "* MAINTENANCE LOG IS FULL - NO MORE RECORDS CAN BE ADDED *", 12);
            con.wait_key();
            clear_message(con, s.message);
            break;
        }

        std::vector<Field> form = maintenance_form(default_date);
        bool write_help_shown = false;
        form[f_codes].on_position = [&](int position) {
            if (position == 3) {
                clear_legends(con);
                write_keeping_cursor(con, 21, 2, 11, "Esc   = CANCEL ADD");
                write_keeping_cursor(con, 22, 2, 11, "Enter = WRITE ADD");
                write_help_shown = true;
                return;
            }
            // Reopened by a Backspace: Enter no longer writes, so its help goes.
            if (write_help_shown) {
                clear_help_area(con);
                draw_add_help(con);
                write_help_shown = false;
            }
            draw_legend_for(s, position);
        };
        form[f_codes].on_leave = [&](FieldResult result) {
            clear_legends(con);
            if (result == FieldResult::back) {
                clear_help_area(con);
                draw_add_help(con);
            }
        };
        for (const Field& f : form) draw_mask(con, f);
        con.flush_keys();
        draw_add_help(con);

        std::vector<std::string> values;
        if (run_entry_form(con, s.message, form, values) != FieldResult::written) break;
        write_maint_record(s.files.log, number, record_from_values(values));
        clear_help_area(con);
        clear_entry_line(con);
        s.state = "AY  ";
    }
    s.base = s.n - page_rows;
    con.show_cursor(false);
    s.state = "AF10";
}

// ---- The record-number prompt ----

// The slot of the record typed at the prompt, or 0 on Esc. The record must be on the page;
// with refuse_deleted (delete, hide date) it must not be a deleted one.
int ask_record_number(MaintState& s, bool refuse_deleted) {
    Console& con = s.con;
    con.set_colour(6);
    con.move_cursor(entry_row, 2);
    con.flush_keys();
    con.write_line("ENTER RECORD NUMBER: ");
    const Field number = digits_field(entry_row, 23, 4, 14);
    for (;;) {
        draw_mask(con, number);
        std::string typed;
        if (enter_field(con, s.message, number, typed, true) == FieldResult::cancelled) return 0;
        const long n = static_cast<long>(text_to_number(typed));
        for (int k = 1; n != 0 && k <= page_rows; ++k) {
            const PageSlot& slot = s.slots[k];
            if (slot.position == 0 || slot.record != n) continue;
            if (refuse_deleted && slot.deleted) break;
            clear_entry_line(con);
            clear_message(con, s.message);
            return k;
        }
        show_message(con, s.message, "* INVALID RECORD NUMBER *", 14);
    }
}

// ---- Change (F2) and hide date (Shift+F1) ----

void draw_change_title(Console& con) {
    draw_bar(con, 1, 54, 54, upper_half_block);
    con.write_at(1, 55, 12, "  CHANGE MAINTENANCE  ");
}

void draw_home_end_help(Console& con) {
    write_keeping_cursor(con, 21, 60, 11, "Home = LEFT  1 FIELD");
    write_keeping_cursor(con, 22, 60, 11, "End  = RIGHT 1 FIELD");
}

void show_record_on_entry_line(Console& con, const PageSlot& slot) {
    con.move_cursor(entry_row, 1);
    write_number_at(con, entry_row, 1, 15, "####", slot.record);
    con.write_at(entry_row, 7, 15, shown_text(slot.date));
    write_amount_at(con, entry_row, 17, 15, "######", slot.odometer);
    con.write_at(entry_row, 25, 15, shown_text(slot.description));
    write_number_at(con, entry_row, 50, 15, "#####,.##", slot.cost);
    write_number_at(con, entry_row, 60, 15, "###.##", slot.tax);
    con.write_at(entry_row, 78, 15, shown_text(slot.codes));
}

// Runs the change editor on the record of slot k; false on Esc.
bool edit_record(MaintState& s, const PageSlot& slot, std::vector<std::string>& committed) {
    Console& con = s.con;
    show_record_on_entry_line(con, slot);
    draw_home_end_help(con);
    write_keeping_cursor(con, 21, 2, 11, "Esc   = CANCEL CHANGE");
    write_keeping_cursor(con, 22, 2, 11, "Enter = WRITE CHANGE");

    std::vector<Field> form = maintenance_form("00-00-00");
    form[f_codes].on_position = [&](int position) {
        if (position < 3) {
            draw_legend_for(s, position);
            return;
        }
        clear_legends(con);
        draw_home_end_help(con);
    };
    form[f_codes].on_leave = [&](FieldResult) {
        clear_legends(con);
        draw_home_end_help(con);
    };
    return run_change_form(con, s.message, form, committed) == FieldResult::finished;
}

void change_records(MaintState& s) {
    Console& con = s.con;
    if (log_holds_only_placeholder(s)) {
        s.state = "D   ";
        s.hide_date = false;
        return;
    }
    for (;;) {
        draw_change_title(con);
        con.set_colour(11);
        clear_help_area(con);
        write_keeping_cursor(con, 21, 2, 11, "Esc = CANCEL CHANGE");
        s.state = "C   ";
        std::vector<std::string> committed(6);

        // Hide date takes only live records: a deleted one written back would be live again.
        const int k = ask_record_number(s, s.hide_date);
        if (k == 0) break;
        const PageSlot slot = s.slots[k];
        if (!s.hide_date && !edit_record(s, slot, committed)) {
            clear_entry_line(con);
            clear_message(con, s.message);
            continue;
        }
        // A deleted record keeps the description stored in it, now live again.
        const std::vector<std::string> prior = {slot.date,
                                                number_to_text(slot.odometer),
                                                slot.description,
                                                number_to_text(slot.cost),
                                                number_to_text(slot.tax),
                                                slot.codes};
        write_maint_record(s.files.log, slot.position, record_from_values(kept_or_committed(prior, committed)),
                           s.hide_date ? 'Y' : ' ');
        reload_current_page(s);
        clear_entry_line(con);
        clear_message(con, s.message);
    }
    con.show_cursor(false);
    s.state = "AF10";
}

// ---- Delete (F3) ----

void draw_delete_title(Console& con) {
    draw_bar(con, 1, 54, 54, upper_half_block);
    con.write_at(1, 55, 12, "  DELETE MAINTENANCE  ");
}

void delete_record(MaintState& s) {
    Console& con = s.con;
    if (log_holds_only_placeholder(s)) {
        s.state = "D   ";
        return;
    }
    draw_delete_title(con);
    con.set_colour(11);
    clear_help_area(con);
    write_keeping_cursor(con, 21, 2, 11, "Esc = CANCEL DELETE");
    const int k = ask_record_number(s, true);
    if (k == 0) {
        con.show_cursor(false);
        s.state = "AF10";
        return;
    }
    draw_chosen_row(s, k, 15);
    con.set_colour(6);
    write_message(con, s.message, "** ARE YOU SURE? **", 30, 6);
    con.beep();
    con.beep();
    write_keeping_cursor(con, 21, 2, 11, "Esc   = CANCEL DELETE");
    write_keeping_cursor(con, 22, 2, 11, "Enter = WRITE DELETE");
    std::string key;
    while (key != keys::esc && key != keys::enter) key = con.read_key();
    clear_message_line(s);
    if (key == keys::esc) {
        s.state = "AF10";
        con.set_colour(2);
        draw_chosen_row(s, k, 2);
        return;
    }
    mark_maint_deleted(s.files.log, s.slots[k].position);
    s.state = "RF10";
}

// ---- Print form (F9) ----

void print_form(MaintState& s) {
    Console& con = s.con;
    draw_bar(con, 1, 54, 62, upper_half_block);
    con.write_at(1, 63, 12, "  PRINT FORM  ");
    con.flush_keys();
    clear_help_area(con);
    con.set_colour(6);
    con.move_cursor(entry_row, 2);
    con.write_line("IS PRINTER READY (Y/N): ");
    con.beep();
    con.beep();
    const char answer = ask_yes_no(con, s.message, entry_row, 26, 32);
    if (answer == 'Y' || answer == 'y') {
        clear_entry_line(con);
        clear_message_line(s);
        write_message(con, s.message, "* PRINTING MAINTENANCE FORM - PLEASE WAIT *", 20);
        con.present();
        write_maint_form(con.printer, s.company, s.vehicle, s.paid_texts, s.maint_texts);
        con.printer.finish();
        clear_message_line(s);
    } else {
        clear_message_line(s);
        clear_entry_line(con);
    }
    s.state = "AF10";
}

// ---- Start and exit ----

void start_up(MaintState& s) {
    const CurrentVehicle vehicle = start_log_program(s.con, s.files);
    s.drive = vehicle.drive;
    s.company = vehicle.company.name;
    s.vehicle = vehicle.record.name;
    for (int i = 0; i < 6; ++i) s.paid_texts[i] = vehicle.record.paid[i];
    for (int i = 0; i < 8; ++i) s.maint_texts[i] = vehicle.record.maint[i];
    draw_static_screen(s);
    open_vehicle_log(s.con, s.message, s.files, vehicle, ".MNT", "MAINTENANCE-LOG");
}

}  // namespace

// ---- Pure pieces ----

std::optional<long> page_key_bottom(char scan, long n, long base, long first, long last) {
    switch (scan) {
    case 'I':  // PgUp; from near the top it goes to the first full page
        if (first == 1) return std::nullopt;
        return n > 9 && base < 10 ? 10 : base;
    case 'Q':  // PgDn
        if (n < 11 || last == n) return std::nullopt;
        return std::min(base + 20, n);
    case 'G':  // Home
        if (first == 1) return std::nullopt;
        return 10;
    case 'O':  // End
        if (n < 11 || last == n) return std::nullopt;
        return n;
    default:
        return std::nullopt;
    }
}

PageSpan page_span(long bottom) {
    PageSpan span;
    span.rows = std::clamp<long>(bottom, 0, page_rows);
    span.base = bottom - span.rows;
    return span;
}

void write_maint_form(TextOutput& out, const std::string& company, const std::string& vehicle,
                      const std::string (&paid_texts)[6], const std::string (&maint_texts)[8]) {
    write_form_head(out, 23, "** MAINTENANCE/ACCESSORIES/MISC.-LOG **", company, vehicle);
    write_ruled_table(out, {"|=========|==========|==========================|==========|=========|======|",
                            "|  DATE   | ODOMETER |       DESCRIPTION        |   COST   |   TAX   | CODE |",
                            "|         |          |                          |          |         |      |",
                            "|---------|----------|--------------------------|----------|---------|------|"});
    write_blank_lines(out, 1);
    out.write_line("** PAID & MAINTENANCE CODES **");
    write_blank_lines(out, 2);
    write_paid_code_lines(out, "        PAID ", "             ", paid_texts);
    write_blank_lines(out, 2);
    // G-J and K-N, the maintenance texts at columns 25, 43 and 61 after the first.
    for (int line = 0; line < 2; ++line) {
        const int g = line * 4;
        out.write_text(line == 0 ? "MAINT " : "      ");
        const int columns[3] = {25, 43, 61};
        for (int j = 0; j < 4; ++j) {
            if (j > 0) out.tab_to(columns[j - 1]);
            out.write_text(std::string(1, static_cast<char>('G' + g + j)) + " = ");
            out.write_text(shown_text(maint_texts[g + j]));
        }
        out.new_line();
    }
    write_blank_lines(out, 5);
}

void run_tmaint(Console& console) {
    MaintState s(console);
    start_up(s);
    show_browse_screen(s);
    for (;;) {
        if (s.state == "AF10") {
            s.hide_date = false;
            show_browse_screen(s);
        } else if (s.state == "RF10") {
            show_browse_screen(s);
        } else if (s.state == "DF1 ") {
            add_records(s);
            continue;
        } else if (s.state == "DF2 ") {
            change_records(s);
            continue;
        } else if (s.state == "DF3 ") {
            delete_record(s);
            continue;
        } else if (s.state == "DF9 ") {
            print_form(s);
            continue;
        } else if (s.state == "DF10") {
            leave_log_program(s.con, s.files);
        }
        const std::string key = console.read_key();
        if (key.size() != 2) continue;
        switch (key[1]) {
        case ';': s.state = "DF1 "; break;
        case '<': s.state = "DF2 "; break;
        case 'T':
            s.state = "DF2 ";
            s.hide_date = true;
            break;
        case '=': s.state = "DF3 "; break;
        case 'C': s.state = "DF9 "; break;
        case 'D': s.state = "DF10"; break;
        case 'I':
        case 'Q':
        case 'G':
        case 'O': {
            if (s.state != "D   ") break;
            auto bottom = page_key_bottom(key[1], s.n, s.base, s.slots[1].position,
                                          s.slots[page_rows].position);
            if (!bottom) break;
            clear_page_rows(console);
            load_page(s, *bottom);
            break;
        }
        default:
            break;
        }
    }
}
