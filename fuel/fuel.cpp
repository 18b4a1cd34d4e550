#include "fuel.h"

#include <cmath>

#include "files/control_files.h"
#include "core/errors.h"
#include "screen/field_entry.h"
#include "program/log_program.h"
#include "core/numbers.h"
#include "screen/print_form.h"
#include "program/program.h"
#include "files/record_file.h"
#include "screen/screen_parts.h"

namespace {

constexpr int entry_row = 16;
// A changed last record must stay below this: 999999.9 as a single, held in a double.
constexpr double last_odometer_bound = 999999.875;

// What one row of the page shows.
struct PageSlot {
    long record = 0;  // 0: never loaded
    std::string date;
    double odometer = 0, gallons = 0, mpg = 0, cost = 0;
    char fill = ' ';
    char paid = ' ';
    std::string comments;
};

struct FuelState {
    explicit FuelState(Console& c) : con(c) {}
    Console& con;
    MessageLine message;
    char drive = 0;
    std::string vehicle;          // 8 characters, blank-padded, as in record 1
    std::string paid_texts[6];    // 15 characters each
    std::string company;          // 40 characters
    LogProgramFiles files;
    std::string log_name;
    std::string state;
    long n = 0;
    PageSlot slots[11];           // slots[1..10] on rows 5..14
    long p = 0;
    long k = 0;
};

// ---- Drawing ----

void clear_page_rows(Console& con) { blank_rows(con, 5, 16, 80); }

// 79 blanks, so that row 24 never scrolls the screen.
void clear_help_rows(Console& con) { blank_rows(con, 21, 24, 79); }

void draw_title_bar(FuelState& s) {
    Console& con = s.con;
    draw_bar(con, 1, 1, 80, upper_half_block);
    con.write_at(1, 5, 3, " " + s.vehicle + " ");
    // The bar closes in on a short name so that it sits in a box with one blank each side.
    std::size_t blank = s.vehicle.find(' ');
    if (blank != std::string::npos) {
        int p = static_cast<int>(blank) + 1;
        draw_bar(con, 1, 6 + p, 14, upper_half_block);
    }
}

void draw_static_screen(FuelState& s) {
    Console& con = s.con;
    draw_title_bar(s);
    con.write_at(3, 1, 7,
                 " REC   DATE    ODOMETER   # GAL   FLL   MPG     COST    PAID     COMMENTS");
    static const int underlines[][2] = {{1, 4},   {6, 13},  {16, 23}, {27, 31}, {35, 37},
                                        {41, 44}, {48, 53}, {57, 60}, {63, 80}};
    for (const auto& u : underlines)
        con.write_at(4, u[0], 7, std::string(static_cast<size_t>(u[1] - u[0] + 1), static_cast<char>(double_rule)));
    draw_bar(con, 19, 1, 80, lower_half_block);
    con.set_colour(2);
}

void draw_display_title(Console& con) { con.write_at(1, 57, 12, "  DISPLAY FUEL-LOG  "); }

void draw_help_lines(Console& con) {
    con.write_at(21, 2, 11, "F1  = ADD");
    con.write_at(22, 2, 11, "F2  = CHANGE");
    con.write_at(23, 2, 11, "F9  = PRINT FORM");
    con.write_at(24, 2, 11, "F10 = RETURN TO MAIN MENU");
    con.write_at(21, 34, 11, "SF1 = AMPG");
    con.write_at(21, 60, 11, "PgUp = BACK 10  ");
    con.write_at(22, 60, 11, "PgDn = FORWARD 10 ");
    con.write_at(23, 60, 11, "Home = TOP OF FILE");
    con.write_at(24, 60, 11, "End  = END OF FILE");
    con.set_colour(2);
}

void draw_slot(FuelState& s, int r) {
    Console& con = s.con;
    const PageSlot& slot = s.slots[r];
    int row = 4 + r;
    write_number_at(con, row, 1, 7, "####", static_cast<double>(slot.record));
    con.write_at(row, 6, 2, slot.date);
    write_number_at(con, row, 16, 2, "######.#", slot.odometer);
    if (slot.record == 1) {
        // The beginning record has only its date and odometer.
        con.write_at(row, 27, 2, std::string(53, ' '));
        return;
    }
    write_number_at(con, row, 27, 2, "###.#", slot.gallons);
    con.write_at(row, 36, 2, std::string(1, slot.fill));
    if (slot.mpg == 0)
        con.write_at(row, 40, 2, "     ");
    else
        write_number_at(con, row, 40, 2, "###.#", slot.mpg);
    write_number_at(con, row, 48, 2, "###.##", slot.cost);
    con.write_at(row, 58, 2, std::string(1, slot.paid));
    con.write_at(row, 63, 2, slot.comments);
}

PageSlot slot_from_record(long k, const FuelRecord& rec) {
    PageSlot slot;
    slot.record = k;
    slot.date = rec.date;
    slot.odometer = rec.odometer_value();
    slot.gallons = rec.gallons_value();
    slot.mpg = rec.mpg_value();
    slot.cost = rec.cost_value();
    slot.fill = rec.fill;
    slot.paid = rec.paid;
    slot.comments = rec.comments;
    return slot;
}

// Reads records P, P-1, ... into slots k down to 1 and shows the page.
void load_page(FuelState& s) {
    for (long r = s.k; r >= 1; --r) {
        if (s.p >= 1)
            s.slots[r] = slot_from_record(s.p, read_fuel_record(s.files.log, s.p));
        else
            s.slots[r] = PageSlot{};
        --s.p;
    }
    for (int r = 1; r <= 10; ++r) {
        if (s.slots[r].record <= 0) break;
        draw_slot(s, r);
    }
    s.con.set_colour(2);
}

void full_load(FuelState& s) {
    s.n = fuel_record_count(s.files.log);
    s.p = s.n;
    s.k = std::min<long>(s.n, 10);
    load_page(s);
}

void show_display(FuelState& s) {
    Console& con = s.con;
    if (s.state == "AF10") {
        s.state = "D   ";
        draw_display_title(con);
        blank_row_keeping_cursor(con, entry_row);
        clear_help_rows(con);
        draw_help_lines(con);
        return;
    }
    s.state = "D   ";
    clear_page_rows(con);
    clear_help_rows(con);
    draw_display_title(con);
    draw_help_lines(con);
    full_load(s);
}

void reopen_log(FuelState& s) {
    if (!open_fuel_log(s.files.log, s.log_name)) throw TmlError("File not found");
}

// ---- Totals (Shift+F1) ----

void show_totals(FuelState& s) {
    Console& con = s.con;
    s.state = "D   ";
    FuelDisplayTotals t = compute_totals(s.files.log);
    s.n = fuel_record_count(s.files.log);
    con.move_cursor(21, 1);
    auto label = [&](int colour, const char* text) {
        con.set_colour(colour);
        con.write_text(text);
    };
    auto number = [&](const char* picture, double value) {
        con.set_colour(11);
        con.write_number(format_picture(picture, value));
    };
    label(12, "   TOTAL:  ");
    label(6, " MILES = ");
    number("######.#", t.total_miles);
    label(6, "     GALLONS = ");
    number("#####,.#", t.total_gallons);
    label(6, "     COST = ");
    number("$$####,.##", t.total_cost);
    con.new_line();
    con.write_line(" ");
    label(12, "    AMPG:  ");
    label(6, " MILES = ");
    number("######.#", t.average_miles);
    label(6, "     GALLONS = ");
    number("#####,.#", t.average_gallons);
    label(6, "     COST = ");
    number("$$####,.##", t.average_cost);
    con.new_line();
    label(6, "            AVERAGE MILES PER GALLON = ");
    number("###.#", t.average_mpg);
    con.pause_loops(4000);
    clear_help_rows(con);
    draw_help_lines(con);
}

// ---- Paid-code list ----

constexpr int paid_list_rows[6] = {21, 21, 22, 22, 23, 23};
constexpr int paid_list_columns[6] = {41, 61, 41, 61, 41, 61};

void show_paid_list(FuelState& s) {
    Console& con = s.con;
    int r = con.cursor_row(), c = con.cursor_column();
    for (int i = 0; i < 6; ++i) {
        if (s.paid_texts[i].find_first_not_of(' ') == std::string::npos) continue;
        std::string label = std::string(1, static_cast<char>('A' + i)) + " = " + s.paid_texts[i];
        con.write_at(paid_list_rows[i], paid_list_columns[i], 15, label);
    }
    con.move_cursor(r, c);
}

void remove_paid_list(FuelState& s) {
    Console& con = s.con;
    int r = con.cursor_row(), c = con.cursor_column();
    for (int row = 21; row <= 23; ++row) {
        con.move_cursor(row, 40);
        con.write_text(std::string(40, ' '));
    }
    con.move_cursor(r, c);
}

// ---- The fill-up form ----

enum FormField { f_date, f_odometer, f_gallons, f_fill, f_cost, f_paid, f_comments };

std::vector<Field> fill_up_form(const std::string& default_date) {
    return {date_field(entry_row, 6, default_date, 2),
            decimal_field(entry_row, 16, 6, 1, 14),
            decimal_field(entry_row, 27, 3, 1, 14),
            flag_field(entry_row, 36, 32),
            decimal_field(entry_row, 48, 3, 2, 42),
            code_field(entry_row, 58, 55),
            text_field(entry_row, 63, 18, 60)};
}

void draw_form_masks(Console& con, const std::vector<Field>& form) {
    for (int i = static_cast<int>(form.size()) - 1; i >= 0; --i) draw_mask(con, form[i]);
}

FuelRecord record_from_values(const std::vector<std::string>& v) {
    FuelRecord rec;
    rec.date = v[f_date];
    rec.odometer = v[f_odometer];
    rec.gallons = v[f_gallons];
    rec.fill = v[f_fill].empty() ? 'N' : v[f_fill][0];
    rec.cost = v[f_cost];
    rec.paid = v[f_paid].empty() ? ' ' : v[f_paid][0];
    rec.comments = v[f_comments];
    return rec;
}

// The stored MPG of a full fill. Gallons summing to 0 (only in a damaged or edited log)
// give no MPG, the eight zero bytes of a partial fill, instead of a division by zero.
std::string mpg_field(double miles, double gallons) {
    if (gallons == 0) return double_zero_bytes();
    return mpg_text(miles / gallons);
}

// The base of a new fill-up's MPG: the last full fill (the beginning record at the
// latest) and the gallons of the partial fills after it.
struct MpgBase {
    double odometer = 0;
    double partial_gallons = 0;
};

MpgBase find_add_base(RecordFile& log, long n) {
    MpgBase base;
    long j = n;
    FuelRecord rec = read_fuel_record(log, j);
    // An edited log may lack the beginning record's "Y": record 1 ends the search anyway.
    while (j > 1 && !rec.full_fill()) {
        base.partial_gallons += rec.gallons_value();
        rec = read_fuel_record(log, --j);
    }
    base.odometer = rec.odometer_value();
    return base;
}

void add_fill_ups(FuelState& s) {
    Console& con = s.con;
    draw_bar(con, 1, 57, 60, upper_half_block);
    con.write_at(1, 61, 12, "  ADD FUEL-LOG  ");
    con.set_colour(2);
    clear_help_rows(con);
    s.state = "A   ";
    for (;;) {
        s.n = fuel_record_count(s.files.log);
        FuelRecord last = read_fuel_record(s.files.log, s.n);
        double last_odometer = last.odometer_value();
        std::string default_date = s.n == 1 ? "00-00-00" : last.date;
        MpgBase base = find_add_base(s.files.log, s.n);

        // Bring the page up to date so that the last record is on screen.
        if (s.n > 10 && s.slots[10].record != s.n) {
            clear_page_rows(con);
            s.p = s.n;
            s.k = 10;
            load_page(s);
        } else if (s.n < 11 && s.state == "AY  ") {
            clear_page_rows(con);
            s.p = s.n;
            s.k = s.n;
            load_page(s);
        }
        if (s.state == "AY  ") {
            s.state = "A   ";
            continue;
        }
        // Record numbers are 2-byte integers: a log of 32767 records cannot number another
        // fill-up. Said before any typing, with the page already showing the last record.
        if (s.n >= max_log_records) {
            show_message(con, s.message, "* FUEL LOG IS FULL - NO MORE FILL-UPS CAN BE ADDED *", 14);
            con.wait_key();
            clear_message(con, s.message);
            break;
        }

        std::vector<Field> form = fill_up_form(default_date);
        form[f_odometer].check = [&](const std::string& v) -> std::optional<Refusal> {
            if (text_to_number(v) <= last_odometer) return Refusal{"* PLEASE ENTER ODOMETER AGAIN *", 9};
            return std::nullopt;
        };
        form[f_gallons].check = [](const std::string& v) -> std::optional<Refusal> {
            if (v == "000.0") return Refusal{"* PLEASE ENTER GALLONS AGAIN *", 14};
            return std::nullopt;
        };
        form[f_cost].check = [](const std::string& v) -> std::optional<Refusal> {
            if (v == "000.00") return Refusal{"* PLEASE ENTER COST AGAIN *", 39};
            return std::nullopt;
        };
        form[f_paid].on_enter = [&] { show_paid_list(s); };
        form[f_paid].on_leave = [&](FieldResult) { remove_paid_list(s); };
        form[f_comments].on_enter = [&] {
            con.write_at(21, 2, 11, "Esc   = CANCEL ADD");
            con.write_at(22, 2, 11, "Enter = WRITE ADD");
        };
        form[f_comments].on_leave = [&](FieldResult result) {
            if (result != FieldResult::back) return;
            clear_help_rows(con);
            con.write_at(21, 2, 11, "Esc = CANCEL ADD  ");
        };
        draw_form_masks(con, form);
        con.flush_keys();
        con.write_at(21, 2, 11, "Esc = CANCEL ADD  ");

        std::vector<std::string> values;
        if (run_entry_form(con, s.message, form, values) != FieldResult::written) break;

        FuelRecord rec = record_from_values(values);
        if (rec.full_fill()) {
            double miles = text_to_number(rec.odometer) - base.odometer;
            double gallons = text_to_number(rec.gallons) + base.partial_gallons;
            rec.mpg = mpg_field(miles, gallons);
        } else {
            rec.mpg = double_zero_bytes();
        }
        write_fuel_record(s.files.log, s.n + 1, rec);
        clear_help_rows(con);
        blank_row_keeping_cursor(con, entry_row);
        s.state = "AY  ";
    }
    // Esc: the load pointer that belongs to a page ending at record N.
    s.p = s.n - 10;
    con.show_cursor(false);
    s.state = "AF10";
    close_file(s.files.log);
}

// ---- Change ----

// Sets the MPG of a full fill from its stretch and writes it back; its other fields keep
// the shape in which they were stored.
void rewrite_mpg(RecordFile& log, long k, double base_odometer, double gallons) {
    FuelRecord rec = read_fuel_record(log, k);
    set_field(log, fuel_field::mpg, mpg_field(rec.odometer_value() - base_odometer, gallons));
    write_record(log, k);
}

// A change of record rn moves the MPG of the full fill closing its stretch and of the
// full fill after that one.
void recompute_mpg(RecordFile& log, long rn, long n) {
    long b = rn - 1;
    FuelRecord base = read_fuel_record(log, b);
    while (b > 1 && (base.fill == 'N' || base.fill == 'n')) base = read_fuel_record(log, --b);
    double base_odometer = base.odometer_value();
    for (int rewrites = 0; rewrites < 2; ++rewrites) {
        double gallons = 0;
        long j = b + 1;
        for (; j <= n; ++j) {
            FuelRecord rec = read_fuel_record(log, j);
            gallons += rec.gallons_value();
            if (rec.full_fill()) break;
        }
        if (j > n) return;
        rewrite_mpg(log, j, base_odometer, gallons);
        b = j;
        base_odometer = read_fuel_record(log, j).odometer_value();
    }
}

bool record_on_page(const FuelState& s, long rn) {
    if (s.n < 11 && rn >= 2 && rn <= 10) return s.slots[rn].record == rn;
    return s.slots[1].record <= rn && rn <= s.slots[10].record && rn != 1;
}

void draw_change_help(Console& con) {
    con.write_at(21, 60, 11, "Home = LEFT  1 FIELD");
    con.write_at(22, 60, 11, "End  = RIGHT 1 FIELD");
}

void show_record_values(Console& con, const PageSlot& slot) {
    write_number_at(con, entry_row, 1, 15, "####", static_cast<double>(slot.record));
    con.write_at(entry_row, 6, 15, slot.date);
    write_number_at(con, entry_row, 16, 15, "######.#", slot.odometer);
    write_number_at(con, entry_row, 27, 15, "###.#", slot.gallons);
    con.write_at(entry_row, 36, 15, std::string(1, slot.fill));
    write_number_at(con, entry_row, 48, 15, "###.##", slot.cost);
    con.write_at(entry_row, 58, 15, std::string(1, slot.paid));
    con.write_at(entry_row, 63, 15, slot.comments);
}

// The record number prompt; 0 on Esc. Keys typed ahead are dropped once, before the
// prompt; a refused number only starts the field again.
long ask_record_number(FuelState& s) {
    Console& con = s.con;
    con.set_colour(6);
    con.flush_keys();
    con.write_at(entry_row, 2, 6, "ENTER RECORD NUMBER: ");
    const Field number = digits_field(entry_row, 23, 4, 14);
    for (;;) {
        draw_mask(con, number);
        std::string typed;
        if (enter_field(con, s.message, number, typed, true) == FieldResult::cancelled) return 0;
        long rn = static_cast<long>(text_to_number(typed));
        if (record_on_page(s, rn)) return rn;
        show_message(con, s.message, "* INVALID RECORD NUMBER *", 14);
    }
}

void change_fill_ups(FuelState& s) {
    Console& con = s.con;
    for (;;) {
        int r = con.cursor_row(), c = con.cursor_column();
        draw_bar(con, 1, 57, 57, upper_half_block);
        con.write_at(1, 58, 12, "  CHANGE FUEL-LOG  ");
        clear_help_rows(con);
        con.write_at(21, 2, 11, "Esc = CANCEL CHANGE");
        con.move_cursor(r, c);
        s.state = "C   ";

        long rn = ask_record_number(s);
        if (rn == 0) break;
        blank_row_keeping_cursor(con, entry_row);
        clear_message(con, s.message);
        int slot_index = 1;
        while (slot_index < 10 && s.slots[slot_index].record != rn) ++slot_index;
        const PageSlot slot = s.slots[slot_index];
        show_record_values(con, slot);
        draw_change_help(con);
        con.write_at(21, 2, 11, "Esc   = CANCEL CHANGE");
        con.write_at(22, 2, 11, "Enter = WRITE CHANGE");

        s.n = fuel_record_count(s.files.log);
        std::vector<std::string> old_values = {slot.date,
                                               number_to_text(slot.odometer),
                                               number_to_text(slot.gallons),
                                               std::string(1, slot.fill),
                                               number_to_text(slot.cost),
                                               std::string(1, slot.paid),
                                               slot.comments};
        double lower = read_fuel_record(s.files.log, rn - 1).odometer_value();
        double upper = rn >= s.n ? last_odometer_bound : read_fuel_record(s.files.log, rn + 1).odometer_value();

        std::vector<Field> form = fill_up_form("00-00-00");
        form[f_paid].on_enter = [&] { show_paid_list(s); };
        // The list covers the Home/End help lines; they come back when the edit moves on
        // to another field, not when Enter or Esc leaves the form from the paid field.
        form[f_paid].on_leave = [&](FieldResult result) {
            remove_paid_list(s);
            if (result == FieldResult::previous || result == FieldResult::next ||
                result == FieldResult::completed)
                draw_change_help(con);
        };
        auto check = [&](const std::vector<std::string>& committed) -> std::optional<FormRefusal> {
            auto values = kept_or_committed(old_values, committed);
            double odometer = text_to_number(values[f_odometer]);
            if (!(odometer > lower && odometer < upper))
                return FormRefusal{f_odometer, "* PLEASE ENTER ODOMETER AGAIN *", 9};
            if (committed[f_gallons] == "000.0") return FormRefusal{f_gallons, "* PLEASE ENTER GALLONS AGAIN *", 14};
            if (committed[f_cost] == "000.00") return FormRefusal{f_cost, "* PLEASE ENTER COST AGAIN *", 39};
            return std::nullopt;
        };
        std::vector<std::string> committed(form.size());
        FieldResult result = run_change_form(con, s.message, form, committed, 0, check);
        if (result == FieldResult::finished) {
            FuelRecord rec = record_from_values(kept_or_committed(old_values, committed));
            rec.mpg = double_zero_bytes();
            write_fuel_record(s.files.log, rn, rec);
            recompute_mpg(s.files.log, rn, s.n);
            long last = 10;
            while (last > 1 && s.slots[last].record <= 0) --last;
            s.p = s.slots[last].record;
            s.k = std::min<long>(s.p, 10);
            load_page(s);
        }
        blank_row_keeping_cursor(con, entry_row);
        clear_message(con, s.message);
    }
    con.show_cursor(false);
    s.state = "AF10";
    close_file(s.files.log);
}

// ---- Print form (F9) ----

void print_form(FuelState& s) {
    Console& con = s.con;
    draw_bar(con, 1, 57, 62, upper_half_block);
    con.write_at(1, 63, 12, "  PRINT FORM  ");
    con.flush_keys();
    clear_help_rows(con);
    con.write_at(entry_row, 2, 6, "IS PRINTER READY (Y/N): ");
    con.beep();
    con.beep();
    char answer = ask_yes_no(con, s.message, entry_row, 26, 32);
    if (answer == 'Y' || answer == 'y') {
        blank_row_keeping_cursor(con, entry_row);
        clear_message(con, s.message);
        write_message(con, s.message, "* PRINTING FUEL-LOG FORM - PLEASE WAIT *", 20);
        con.present();
        write_fuel_form(con.printer, s.company, s.vehicle, s.paid_texts);
        con.printer.finish();
        clear_message(con, s.message);
    } else {
        clear_message(con, s.message);
        blank_row_keeping_cursor(con, entry_row);
    }
    s.state = "AF10";
    close_file(s.files.log);
}

// ---- Start and exit ----

void start_up(FuelState& s) {
    const CurrentVehicle vehicle = start_log_program(s.con, s.files);
    s.drive = vehicle.drive;
    s.company = vehicle.company.name;
    s.vehicle = vehicle.record.name;
    for (int i = 0; i < 6; ++i) s.paid_texts[i] = vehicle.record.paid[i];
    draw_static_screen(s);
    open_vehicle_log(s.con, s.message, s.files, vehicle, ".GAS", "FUEL-LOG");
    s.log_name = s.files.log.name;  // each command closes the log; the main loop reopens it
}

}  // namespace

// ---- Pure pieces ----

std::optional<PageLoad> page_key_load(char scan, long n, long p, long first, long last) {
    switch (scan) {
    case 'I':  // PgUp
        if (first == 1) return std::nullopt;
        return PageLoad{n > 9 && p < 10 ? 10 : p, 10};
    case 'Q':  // PgDn
        if (n < 11 || last == n) return std::nullopt;
        return PageLoad{std::min(p + 20, n), 10};
    case 'G':  // Home
        if (first == 1) return std::nullopt;
        return PageLoad{10, 10};
    case 'O':  // End
        if (n < 11 || last == n) return std::nullopt;
        return PageLoad{n, 10};
    default:
        return std::nullopt;
    }
}

double miles_per_gallon(double miles, double gallons) {
    if (gallons == 0 || !std::isfinite(miles / gallons)) return 0;
    return miles / gallons;
}

FuelDisplayTotals compute_totals(RecordFile& log) {
    ScanReads scan(log);
    FuelDisplayTotals t;
    long n = fuel_record_count(log);
    long l = n;
    while (l > 1 && !read_fuel_record(log, l).full_fill()) --l;
    double begin = read_fuel_record(log, 1).odometer_value();
    double last_odometer = begin, full_fill_odometer = begin;
    for (long j = 2; j <= n; ++j) {
        FuelRecord rec = read_fuel_record(log, j);
        last_odometer = rec.odometer_value();
        t.total_gallons += rec.gallons_value();
        t.total_cost += rec.cost_value();
        if (j <= l) {
            full_fill_odometer = rec.odometer_value();
            t.average_gallons += rec.gallons_value();
            t.average_cost += rec.cost_value();
        }
    }
    t.total_miles = last_odometer - begin;
    if (t.total_miles == 0) return FuelDisplayTotals{};
    if (l == 1) {
        t.average_gallons = t.average_cost = 0;
        return t;
    }
    t.average_miles = full_fill_odometer - begin;
    t.average_mpg = miles_per_gallon(t.average_miles, t.average_gallons);
    return t;
}

void write_fuel_form(TextOutput& out, const std::string& company, const std::string& vehicle,
                     const std::string (&paid_texts)[6]) {
    write_form_head(out, 34, "** FUEL-LOG **", company, vehicle);
    write_ruled_table(out, {"|=========|============|========|======|==========|=======|==================|",
                            "|  DATE   |  ODOMETER  | # GAL  | FILL |   COST   | PAID  |    COMMENTS      |",
                            "|         |            |        |      |          |       |                  |",
                            "|---------|------------|--------|------|----------|-------|------------------|"});
    write_blank_lines(out, 2);
    write_paid_code_lines(out, "   PAID CODES:  ", "                ", paid_texts);
    write_blank_lines(out, 11);
}

void run_tfuel(Console& console) {
    FuelState s(console);
    start_up(s);
    show_display(s);
    for (;;) {
        if (s.state == "AF10") {
            reopen_log(s);
            show_display(s);
        } else if (s.state == "DF1 ") {
            add_fill_ups(s);
            continue;
        } else if (s.state == "DF2 ") {
            change_fill_ups(s);
            continue;
        } else if (s.state == "DF9 ") {
            print_form(s);
            continue;
        } else if (s.state == "DF10") {
            leave_log_program(s.con, s.files);
        }
        std::string key = console.read_key();
        if (key.size() != 2) continue;
        switch (key[1]) {
        case ';': s.state = "DF1 "; break;
        case '<': s.state = "DF2 "; break;
        case 'C': s.state = "DF9 "; break;
        case 'D': s.state = "DF10"; break;
        case 'T':
            clear_help_rows(console);
            show_totals(s);
            break;
        case 'I':
        case 'Q':
        case 'G':
        case 'O': {
            if (s.state != "D   ") break;
            auto load = page_key_load(key[1], s.n, s.p, s.slots[1].record, s.slots[10].record);
            if (!load) break;
            clear_page_rows(console);
            s.p = load->p;
            s.k = load->k;
            load_page(s);
            break;
        }
        default:
            break;
        }
    }
}
