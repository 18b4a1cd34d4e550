#include "fuel.h"

#include <cmath>

#include "files/control_files.h"
#include "core/errors.h"
#include "files/journal.h"
#include "screen/field_entry.h"
#include "program/log_browser.h"
#include "core/numbers.h"
#include "screen/print_form.h"
#include "program/program.h"
#include "files/record_file.h"
#include "screen/screen_parts.h"

namespace {

using browse_layout::entry_row;
// A changed last record must stay below this: 999999.9 as a single, held in a double.
constexpr double last_odometer_bound = 999999.875;

// One row of the page: where the fill-up lies (its number; 0 for an empty row) and the
// record as read.
struct PageSlot {
    long position = 0;
    FuelRecord record;
};

struct FuelState : LogBook<PageSlot> {
    using LogBook::LogBook;
    std::string log_name;
    std::vector<HelpLine> helps;  // of the browse screen, drawn again after the totals
};

// The browse screen's frame: the display title, and help lines down to row 24.
const BrowseFrame frame{57, "  DISPLAY FUEL-LOG  ", 24};

// ---- Drawing ----

void draw_title_bar(FuelState& s) {
    Console& con = s.con;
    draw_bar(con, 1, 1, 80, upper_half_block);
    con.write_at(1, 5, 3, " " + s.current.record.name + " ");
    // The bar closes in on a short name so that it sits in a box with one blank each side.
    std::size_t blank = s.current.record.name.find(' ');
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

void draw_slot(FuelState& s, int r) {
    Console& con = s.con;
    const PageSlot& slot = s.page.slots[r];
    int row = 4 + r;
    write_number_at(con, row, 1, 7, "####", static_cast<double>(slot.position));
    con.write_at(row, 6, 2, slot.record.date);
    write_number_at(con, row, 16, 2, "######.#", slot.record.odometer_value());
    if (slot.position == 1) {
        // The beginning record has only its date and odometer.
        con.write_at(row, 27, 2, std::string(53, ' '));
        return;
    }
    write_number_at(con, row, 27, 2, "###.#", slot.record.gallons_value());
    con.write_at(row, 36, 2, std::string(1, slot.record.fill));
    if (slot.record.mpg_value() == 0)
        con.write_at(row, 40, 2, "     ");
    else
        write_number_at(con, row, 40, 2, "###.#", slot.record.mpg_value());
    write_number_at(con, row, 48, 2, "###.##", slot.record.cost_value());
    con.write_at(row, 58, 2, std::string(1, slot.record.paid));
    con.write_at(row, 63, 2, slot.record.comments);
}

// The page ending with record bottom, read and shown.
void load_page(FuelState& s, long bottom) {
    show_page(s.con, s.page, bottom, [&](long k) { return PageSlot{k, read_fuel_record(s.files.log, k)}; },
              [&](int k) { draw_slot(s, k); });
}

void reopen_log(FuelState& s) {
    if (!open_fuel_log(s.files.log, s.log_name)) throw TmlError("File not found");
}

// ---- Totals (Shift+F1) ----

void show_totals(FuelState& s) {
    Console& con = s.con;
    FuelDisplayTotals t = compute_totals(s.files.log);
    s.page.records = fuel_record_count(s.files.log);
    con.move_cursor(21, 1);
    auto label = [&](int colour, const char* text) {
        con.set_colour(colour);
        con.write_text(text);
    };
    auto number = [&](const char* picture, double value) {
        con.set_colour(11);
        con.write_number(format_picture(picture, value));
    };
    auto figures = [&](const char* head, double miles, double gallons, double cost) {
        label(12, head);
        label(6, " MILES = ");
        number("######.#", miles);
        label(6, "     GALLONS = ");
        number("#####,.#", gallons);
        label(6, "     COST = ");
        number("$$####,.##", cost);
        con.new_line();
    };
    figures("   TOTAL:  ", t.total_miles, t.total_gallons, t.total_cost);
    con.write_line(" ");
    figures("    AMPG:  ", t.average_miles, t.average_gallons, t.average_cost);
    label(6, "            AVERAGE MILES PER GALLON = ");
    number("###.#", t.average_mpg);
    con.pause_loops(4000);
    clear_help_area(con, frame);
    draw_help_lines(con, s.helps);
}

// ---- Paid-code list ----

constexpr int paid_list_rows[6] = {21, 21, 22, 22, 23, 23};
constexpr int paid_list_columns[6] = {41, 61, 41, 61, 41, 61};

void show_paid_list(FuelState& s) {
    Console& con = s.con;
    int r = con.cursor_row(), c = con.cursor_column();
    for (int i = 0; i < 6; ++i) {
        if (s.current.record.paid[i].find_first_not_of(' ') == std::string::npos) continue;
        std::string label = std::string(1, static_cast<char>('A' + i)) + " = " + s.current.record.paid[i];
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
    show_command_title(con, frame, 61, "  ADD FUEL-LOG  ");
    con.set_colour(2);
    clear_help_area(con, frame);
    long& n = s.page.records;
    bool written = false;  // a fill-up was just written: the page shows it first
    for (;;) {
        n = fuel_record_count(s.files.log);
        FuelRecord last = read_fuel_record(s.files.log, n);
        double last_odometer = last.odometer_value();
        std::string default_date = n == 1 ? "00-00-00" : last.date;
        MpgBase base = find_add_base(s.files.log, n);

        keep_last_record_shown(con, s.page, written, [&](long bottom) { load_page(s, bottom); });
        if (written) {
            written = false;
            continue;
        }
        // Said with the page already showing the last record.
        if (book_is_full(con, s.message, n + 1, "* FUEL LOG IS FULL - NO MORE FILL-UPS CAN BE ADDED *", 14))
            break;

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
            clear_help_area(con, frame);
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
        write_fuel_record(s.files.log, n + 1, rec);
        clear_help_area(con, frame);
        blank_row_keeping_cursor(con, entry_row);
        written = true;
    }
    // Esc: paging goes on from a page ending at record N.
    s.page.base = n - page_slots;
    con.show_cursor(false);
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

// The slot of a record number typed at the prompt, 0 when it is not on the page or is the
// beginning record.
int slot_to_change(const FuelState& s, long rn) {
    const LogPage<PageSlot>& page = s.page;
    if (page.records <= page_slots && rn >= 2 && rn <= page_slots) return page.slot_of(rn);
    if (!(page.first() <= rn && rn <= page.last() && rn != 1)) return 0;
    int k = 1;
    while (k < page_slots && page.slots[k].position != rn) ++k;
    return k;
}

void draw_change_help(Console& con) {
    con.write_at(21, 60, 11, "Home = LEFT  1 FIELD");
    con.write_at(22, 60, 11, "End  = RIGHT 1 FIELD");
}

void show_record_values(Console& con, const PageSlot& slot) {
    write_number_at(con, entry_row, 1, 15, "####", static_cast<double>(slot.position));
    con.write_at(entry_row, 6, 15, slot.record.date);
    write_number_at(con, entry_row, 16, 15, "######.#", slot.record.odometer_value());
    write_number_at(con, entry_row, 27, 15, "###.#", slot.record.gallons_value());
    con.write_at(entry_row, 36, 15, std::string(1, slot.record.fill));
    write_number_at(con, entry_row, 48, 15, "###.##", slot.record.cost_value());
    con.write_at(entry_row, 58, 15, std::string(1, slot.record.paid));
    con.write_at(entry_row, 63, 15, slot.record.comments);
}

void change_fill_ups(FuelState& s) {
    Console& con = s.con;
    for (;;) {
        int r = con.cursor_row(), c = con.cursor_column();
        show_command_title(con, frame, 58, "  CHANGE FUEL-LOG  ");
        clear_help_area(con, frame);
        con.write_at(21, 2, 11, "Esc = CANCEL CHANGE");
        con.move_cursor(r, c);

        const int k = ask_record_slot(con, s.message, [&](long rn) { return slot_to_change(s, rn); });
        if (k == 0) break;
        const PageSlot slot = s.page.slots[k];
        const long rn = slot.position;
        show_record_values(con, slot);
        draw_change_help(con);
        con.write_at(21, 2, 11, "Esc   = CANCEL CHANGE");
        con.write_at(22, 2, 11, "Enter = WRITE CHANGE");

        const long n = s.page.records = fuel_record_count(s.files.log);
        std::vector<std::string> old_values = {slot.record.date,
                                               number_to_text(slot.record.odometer_value()),
                                               number_to_text(slot.record.gallons_value()),
                                               std::string(1, slot.record.fill),
                                               number_to_text(slot.record.cost_value()),
                                               std::string(1, slot.record.paid),
                                               slot.record.comments};
        double lower = read_fuel_record(s.files.log, rn - 1).odometer_value();
        double upper = rn >= n ? last_odometer_bound : read_fuel_record(s.files.log, rn + 1).odometer_value();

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
            {
                // The changed fill-up and the miles per gallon it moves are one change.
                Journal change(data_directory_of(s.files.log));
                write_fuel_record(s.files.log, rn, rec);
                recompute_mpg(s.files.log, rn, n);
                change.commit();
            }
            load_page(s, s.page.bottom());
        }
        blank_row_keeping_cursor(con, entry_row);
        clear_message(con, s.message);
    }
    con.show_cursor(false);
}

// ---- Print form (F9) ----

void print_form(FuelState& s) {
    print_form_question(s.con, s.message, frame, "* PRINTING FUEL-LOG FORM - PLEASE WAIT *",
                        [&](TextOutput& printer) { write_fuel_form(printer, s.current.company.name, s.current.record.name, s.current.record.paid); });
}

// ---- Start and exit ----

void start_up(FuelState& s) {
    s.current = start_log_program(s.con, s.files);
    draw_static_screen(s);
    open_vehicle_log(s.con, s.message, s.files, s.current, ".GAS", "FUEL-LOG");
    s.log_name = s.files.log.name;  // each command closes the log and opens it again after
}

// ---- MPG chart (Shift+F2) ----

// The chart over the whole screen but its bars; any key brings the page back as it was.
void show_mpg_graph(FuelState& s) {
    Console& con = s.con;
    std::vector<MpgPoint> points = full_fill_points(s.files.log);
    if (points.size() < 2) {
        show_message(con, s.message, "* FEWER THAN TWO FULL FILLS - NO MPG GRAPH *", 19);
        con.wait_key();
        clear_message(con, s.message);
        return;
    }
    const Screen page = con.screen;
    show_command_title(con, frame, 64, "  MPG GRAPH  ");
    blank_rows(con, 2, 18, screen_columns);
    clear_help_area(con, frame);
    draw_mpg_graph(con, fuel_graph_chart(points));
    con.show_cursor(false);
    con.wait_key();
    con.screen = page;
}

// ---- Commands ----

// A command that writes closes the log when it is done, so that what it wrote is on the
// device before the browse screen comes back.
Next after_writing(FuelState& s) {
    close_file(s.files.log);
    reopen_log(s);
    return Next::redraw;
}

const std::vector<Command<FuelState>> commands = {
    {Key::f1, {21, 2, "F1  = ADD"}, [](FuelState& s) { add_fill_ups(s); return after_writing(s); }},
    {Key::f2, {22, 2, "F2  = CHANGE"}, [](FuelState& s) { change_fill_ups(s); return after_writing(s); }},
    {Key::f9, {23, 2, "F9  = PRINT FORM"}, [](FuelState& s) { print_form(s); return after_writing(s); }},
    {Key::shift_f1, {21, 34, "SF1 = AMPG"}, [](FuelState& s) {
         clear_help_area(s.con, frame);
         show_totals(s);
         return Next::stay;
     }},
    {Key::shift_f2, {22, 34, "SF2 = GRAPH"}, [](FuelState& s) {
         show_mpg_graph(s);
         return Next::stay;
     }},
};

}  // namespace

// ---- Pure pieces ----

double miles_per_gallon(double miles, double gallons) {
    if (gallons == 0 || !std::isfinite(miles / gallons)) return 0;
    return miles / gallons;
}

FuelDisplayTotals compute_totals(RecordFile& log) {
    ScanReads scan(log);
    FuelDisplayTotals t;
    long n = fuel_record_count(log);
    long l = n;
    while (l > 1 && !read_fuel_figures(log, l).full_fill()) --l;
    double begin = read_fuel_figures(log, 1).odometer;
    double last_odometer = begin, full_fill_odometer = begin;
    // Each record's figures are read once: the longest log is some 32,000 of them.
    for (long j = 2; j <= n; ++j) {
        FuelFigures rec = read_fuel_figures(log, j);
        last_odometer = rec.odometer;
        t.total_gallons += rec.gallons;
        t.total_cost += rec.cost;
        if (j <= l) {
            full_fill_odometer = rec.odometer;
            t.average_gallons += rec.gallons;
            t.average_cost += rec.cost;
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
    s.helps = help_lines(frame, commands);
    run_browser(s, frame, commands, [&] { return fuel_record_count(s.files.log); },
                [&](long bottom) { load_page(s, bottom); });
}
