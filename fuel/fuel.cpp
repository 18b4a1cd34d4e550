#include "fuel.h"

#include <cmath>

#include "files/control_files.h"
#include "core/currency.h"
#include "core/dates.h"
#include "files/vehicle_units.h"
#include "ledger/economy.h"
#include "core/errors.h"
#include "files/journal.h"
#include "screen/field_entry.h"
#include "program/log_browser.h"
#include "core/numbers.h"
#include "screen/print_form.h"
#include "program/program.h"
#include "files/record_file.h"
#include "ledger/fill_up.h"
#include "ledger/fuel_mpg.h"
#include "screen/screen_parts.h"

namespace {

using namespace browse_layout;

// The page's columns: a row, the fill-up form and a fill-up shown for change line up.
namespace fuel_layout {
constexpr int record_column = 1, date_column = 6, odometer_column = 16, gallons_column = 27, fill_column = 36,
              mpg_column = 40, cost_column = 48, paid_column = 58, comments_column = 63;
// The blank after a full eight-character name in the title bar: the bar closes in on a
// shorter name up to here.
constexpr int name_box_end = name_column + 9;
}  // namespace fuel_layout
using namespace fuel_layout;

// A changed last record must stay below this: 999999.9 as a single, held in a double.
constexpr double last_odometer_bound = 999999.875;

// Records to a read when the totals scan the whole log (64 KiB).
constexpr int totals_block_records = 512;

// One row of the page: where the fill-up lies (its number; 0 for an empty row) and the
// record as read.
using PageSlot = RecordSlot<FuelRecord>;

struct FuelState : LogBook<PageSlot> {
    using LogBook::LogBook;
    std::string log_name;
    Units units = Units::us;      // the vehicle's: its odometer, fuel and economy
    std::vector<HelpLine> helps;  // of the browse screen, drawn again after the totals
    std::string average_help;     // Shift+F1's help in the vehicle's economy: "SF1 = AMPG"
};

// The browse screen's frame: the display title, and help lines down to row 24.
const BrowseFrame frame{57, "  DISPLAY FUEL-LOG  ", 24};

// ---- Drawing ----

void draw_name_box(FuelState& s) {
    Console& con = s.con;
    // The stored name as it stands, its trailing blanks inside the box.
    draw_title_bar(con, s.current.record.name);
    // The bar closes in on a short name so that it sits in a box with one blank each side.
    std::size_t blank = s.current.record.name.find(' ');
    if (blank != std::string::npos) {
        int p = static_cast<int>(blank) + 1;
        draw_bar(con, title_row, name_column + 1 + p, name_box_end, upper_half_block);
    }
}

void draw_static_screen(FuelState& s) {
    Console& con = s.con;
    draw_name_box(s);
    const UnitsInfo& units = units_info(s.units);
    std::string headings = " REC   DATE    ODOMETER   # GAL   FLL   MPG     COST    PAID     COMMENTS";
    headings.replace(gallons_column - 1, 5, units.volume_column);
    headings.replace(mpg_column - 2, 8, units.economy_column);
    draw_column_headings(con, headings,
                         {{1, 4}, {6, 13}, {16, 23}, {27, 31}, {35, 37},
                          {units.economy_rule_first, units.economy_rule_last}, {48, 53}, {57, 60}, {63, 80}});
    draw_lower_bar(con);
    con.set_colour(colour::normal);
}

void draw_slot(FuelState& s, int r) {
    Console& con = s.con;
    const PageSlot& slot = s.page.slots[r];
    const int row = slot_row(r);
    const int row_colour = colour::normal;
    write_number_at(con, row, record_column, colour::heading, "####", static_cast<double>(slot.position));
    con.write_at(row, date_column, row_colour, home_date(slot.record.date));
    write_number_at(con, row, odometer_column, row_colour, "######.#", slot.record.odometer_value());
    if (slot.position == 1) {
        // The beginning record has only its date and odometer (the rest blank to column 79).
        con.write_at(row, gallons_column, row_colour, std::string(screen_columns - gallons_column, ' '));
        return;
    }
    write_number_at(con, row, gallons_column, row_colour, "###.#", slot.record.gallons_value());
    con.write_at(row, fill_column, row_colour, std::string(1, slot.record.fill));
    if (slot.record.mpg_value() == 0)
        con.write_at(row, mpg_column, row_colour, "     ");
    else
        write_number_at(con, row, mpg_column, row_colour, "###.#", slot.record.mpg_value());
    write_number_at(con, row, cost_column, row_colour, "###.##", slot.record.cost_value());
    con.write_at(row, paid_column, row_colour, std::string(1, slot.record.paid));
    con.write_at(row, comments_column, row_colour, slot.record.comments);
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
    FuelDisplayTotals t = compute_totals(s.files.log, s.units);
    const UnitsInfo& units = units_info(s.units);
    // The labels keep their widths in every unit, so the figures stay in their columns.
    auto padded_label = [](std::string text, size_t width) {
        text.resize(std::max(text.size(), width), ' ');
        return text;
    };
    const std::string distance_label = " " + padded_label(units.distance, 5) + " = ";
    const std::string volume_label = "     " + padded_label(units.volume, 7) + " = ";
    s.page.records = fuel_record_count(s.files.log);
    // Over the help area, line after line from its first row.
    con.move_cursor(first_help_row, 1);
    auto label = [&](int colour, const char* text) {
        con.set_colour(colour);
        con.write_text(text);
    };
    auto number = [&](const char* picture, double value) {
        con.set_colour(colour::help);
        con.write_number(format_picture(picture, value));
    };
    auto figures = [&](const char* head, double miles, double gallons, double cost) {
        label(colour::title, head);
        label(colour::prompt, distance_label.c_str());
        number("######.#", miles);
        label(colour::prompt, volume_label.c_str());
        number("#####,.#", gallons);
        label(colour::prompt, "     COST = ");
        con.set_colour(colour::help);
        con.write_number(home_amount(format_picture("$$####,.##", cost)));
        con.new_line();
    };
    figures("   TOTAL:  ", t.total_miles, t.total_gallons, t.total_cost);
    con.write_line(" ");
    figures(s.units == Units::us ? "    AMPG:  " : "    AVG:   ", t.average_miles, t.average_gallons, t.average_cost);
    label(colour::prompt, ("            AVERAGE " + std::string(units.economy_long) + " = ").c_str());
    number("###.#", t.average_mpg);
    con.pause_loops(4000);
    clear_help_area(con, frame);
    draw_help_lines(con, s.helps);
}

// ---- Paid-code list (the code lists' places, rows 21-23) ----

constexpr int paid_codes = 6;

void show_paid_list(FuelState& s) {
    Console& con = s.con;
    int r = con.cursor_row(), c = con.cursor_column();
    for (int i = 0; i < paid_codes; ++i) {
        if (s.current.record.paid[i].find_first_not_of(' ') == std::string::npos) continue;
        std::string label = std::string(1, static_cast<char>('A' + i)) + " = " + s.current.record.paid[i];
        con.write_at(legend_row(i), legend_column(i), colour::highlight, label);
    }
    con.move_cursor(r, c);
}

void remove_paid_list(FuelState& s) {
    Console& con = s.con;
    int r = con.cursor_row(), c = con.cursor_column();
    for (int row = first_help_row; row <= legend_row(paid_codes - 1); ++row) {
        con.move_cursor(row, legend_area_column);
        con.write_text(std::string(legend_area_width, ' '));
    }
    con.move_cursor(r, c);
}

// ---- The fill-up form ----

enum FormField { f_date, f_odometer, f_gallons, f_fill, f_cost, f_paid, f_comments };

std::vector<Field> fill_up_form(const std::string& default_date) {
    return {date_field(entry_row, date_column, default_date, 2),
            decimal_field(entry_row, odometer_column, 6, 1, 14),
            decimal_field(entry_row, gallons_column, 3, 1, 14),
            flag_field(entry_row, fill_column, 32),
            decimal_field(entry_row, cost_column, 3, 2, 42),
            code_field(entry_row, paid_column, 55),
            text_field(entry_row, comments_column, 18, 60)};
}

void draw_form_masks(Console& con, const std::vector<Field>& form) {
    for (int i = static_cast<int>(form.size()) - 1; i >= 0; --i) draw_mask(con, form[i]);
}

TypedFillUp typed_from_values(const std::vector<std::string>& v) {
    return {v[f_date], v[f_odometer], v[f_gallons], v[f_fill], v[f_cost], v[f_paid], v[f_comments]};
}

FuelRecord record_from_values(const std::vector<std::string>& v) {
    return fuel_record_as_typed(typed_from_values(v));
}

// One fill-up typed and written as record number: false on Esc.
bool add_fill_up(FuelState& s, const FillUpStart& start, long number) {
    Console& con = s.con;
    std::vector<Field> form = fill_up_form(start.default_date);
    form[f_odometer].check = [&](const std::string& v) -> std::optional<Refusal> {
        if (!odometer_keeps_rule(v, start)) return Refusal{"* PLEASE ENTER ODOMETER AGAIN *", 9};
        return std::nullopt;
    };
    const std::string volume_again = std::string("* PLEASE ENTER ") + units_info(s.units).volume + " AGAIN *";
    form[f_gallons].check = [&](const std::string& v) -> std::optional<Refusal> {
        if (!fuel_keeps_rule(v)) return Refusal{volume_again, 14};
        return std::nullopt;
    };
    form[f_cost].check = [](const std::string& v) -> std::optional<Refusal> {
        if (!cost_keeps_rule(v)) return Refusal{"* PLEASE ENTER COST AGAIN *", 39};
        return std::nullopt;
    };
    form[f_paid].on_enter = [&] { show_paid_list(s); };
    form[f_paid].on_leave = [&](FieldResult) { remove_paid_list(s); };
    form[f_comments].on_enter = [&] {
        con.write_at(help_row(1), help_column, colour::help, "Esc   = CANCEL ADD");
        con.write_at(help_row(2), help_column, colour::help, "Enter = WRITE ADD");
    };
    form[f_comments].on_leave = [&](FieldResult result) {
        if (result != FieldResult::back) return;
        clear_help_area(con, frame);
        con.write_at(help_row(1), help_column, colour::help, "Esc = CANCEL ADD  ");
    };
    draw_form_masks(con, form);
    con.flush_keys();
    con.write_at(help_row(1), help_column, colour::help, "Esc = CANCEL ADD  ");

    std::vector<std::string> values;
    if (run_entry_form(con, s.message, form, values) != FieldResult::written) return false;

    write_fuel_record(s.files.log, number, fill_up_record(typed_from_values(values), start, s.units));
    return true;
}

void add_fill_ups(FuelState& s) {
    FillUpStart start;
    add_records(s.con, s.message, frame, s.page,
                {.title = {61, "  ADD FUEL-LOG  "},
                 .full_notice = {14, "* FUEL LOG IS FULL - NO MORE FILL-UPS CAN BE ADDED *"},
                 .count = [&] { return fuel_record_count(s.files.log); },
                 .load = [&](long bottom) { load_page(s, bottom); },
                 .prepare = [&](long records) { start = read_fill_up_start(s.files.log, records); },
                 .add_one = [&](long number) { return add_fill_up(s, start, number); }});
}

// ---- Change ----

// A change of record rn moves the MPG of the full fill closing its stretch and of the
// full fill after that one; their other fields keep the shape in which they were stored.
void recompute_mpg(RecordFile& log, long rn, long n, Units units) {
    long j = rn;
    for (int rewrites = 0; rewrites < 2; ++rewrites, ++j) {
        while (j <= n && !read_fuel_record(log, j).full_fill()) ++j;
        if (j > n) return;
        MpgStretch stretch = stretch_before(log, j);
        set_field(log, fuel_field::mpg, mpg_field(stretch, read_fuel_record(log, j), units));
        write_record(log, j);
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
    con.write_at(help_row(1), paging_help_column, colour::help, "Home = LEFT  1 FIELD");
    con.write_at(help_row(2), paging_help_column, colour::help, "End  = RIGHT 1 FIELD");
}

void show_record_values(Console& con, const PageSlot& slot) {
    const int shown_colour = colour::highlight;
    write_number_at(con, entry_row, record_column, shown_colour, "####", static_cast<double>(slot.position));
    con.write_at(entry_row, date_column, shown_colour, home_date(slot.record.date));
    write_number_at(con, entry_row, odometer_column, shown_colour, "######.#", slot.record.odometer_value());
    write_number_at(con, entry_row, gallons_column, shown_colour, "###.#", slot.record.gallons_value());
    con.write_at(entry_row, fill_column, shown_colour, std::string(1, slot.record.fill));
    write_number_at(con, entry_row, cost_column, shown_colour, "###.##", slot.record.cost_value());
    con.write_at(entry_row, paid_column, shown_colour, std::string(1, slot.record.paid));
    con.write_at(entry_row, comments_column, shown_colour, slot.record.comments);
}

void change_fill_ups(FuelState& s) {
    Console& con = s.con;
    for (;;) {
        int r = con.cursor_row(), c = con.cursor_column();
        show_command_title(con, frame, 58, "  CHANGE FUEL-LOG  ");
        clear_help_area(con, frame);
        con.write_at(help_row(1), help_column, colour::help, "Esc = CANCEL CHANGE");
        con.move_cursor(r, c);

        const int k = ask_record_slot(con, s.message, [&](long rn) { return slot_to_change(s, rn); });
        if (k == 0) break;
        const PageSlot slot = s.page.slots[k];
        const long rn = slot.position;
        show_record_values(con, slot);
        draw_change_help(con);
        con.write_at(help_row(1), help_column, colour::help, "Esc   = CANCEL CHANGE");
        con.write_at(help_row(2), help_column, colour::help, "Enter = WRITE CHANGE");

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
            if (!fuel_keeps_rule(committed[f_gallons]))
                return FormRefusal{f_gallons, std::string("* PLEASE ENTER ") + units_info(s.units).volume + " AGAIN *", 14};
            if (!cost_keeps_rule(committed[f_cost])) return FormRefusal{f_cost, "* PLEASE ENTER COST AGAIN *", 39};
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
                recompute_mpg(s.files.log, rn, n, s.units);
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
                        [&](TextOutput& printer) { write_fuel_form(printer, s.current.company.name, s.current.record.name, s.current.record.paid,
                                                        s.units);
                        });
}

// ---- Start and exit ----

void start_up(FuelState& s) {
    s.current = start_log_program(s.con, s.files);
    s.units = vehicle_units(s.current.drive, s.current.record.name);
    draw_static_screen(s);
    open_vehicle_log(s.con, s.message, s.files, s.current, ".GAS", "FUEL-LOG");
    s.log_name = s.files.log.name;  // each command closes the log and opens it again after
}

// ---- MPG chart (Shift+F2) ----

// The chart over the whole screen but its bars; any key brings the page back as it was.
void show_mpg_graph(FuelState& s) {
    Console& con = s.con;
    // No chart on the screen shows more points than it has columns.
    std::vector<MpgPoint> points = full_fill_points(s.files.log, s.units, screen_columns - 2);
    if (points.size() < 2) {
        show_message(con, s.message, "* FEWER THAN TWO FULL FILLS - NO MPG GRAPH *", 19);
        con.wait_key();
        clear_message(con, s.message);
        return;
    }
    const Screen page = con.screen;
    show_command_title(con, frame, 64, s.units == Units::us ? "  MPG GRAPH  " : "  GRAPH  ");
    blank_rows(con, title_row + 1, lower_bar_row - 1, screen_columns);
    clear_help_area(con, frame);
    draw_mpg_graph(con, fuel_graph_chart(points), s.units);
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

FuelDisplayTotals compute_totals(RecordFile& log, Units units) {
    // The totals read the whole log while the user waits for them: 64 KiB to a read takes
    // an eighth of the system calls of the usual scan block and keeps the block in cache.
    ScanReads scan(log, totals_block_records);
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
    t.average_mpg = economy(t.average_miles, t.average_gallons, units).value_or(0);
    return t;
}

void write_fuel_form(TextOutput& out, const std::string& company, const std::string& vehicle,
                     const std::string (&paid_texts)[6], Units units) {
    write_form_head(out, 34, "** FUEL-LOG **", company, vehicle);
    // The fuel's column is headed in the vehicle's volume.
    std::string headings = "|  DATE   |  ODOMETER  | # GAL  | FILL |   COST   | PAID  |    COMMENTS      |";
    if (const UnitsInfo& info = units_info(units); units != Units::us)
        headings.replace(headings.find(" # GAL  "), 8, info.electric ? "  KWH   " : " LITRES ");
    write_ruled_table(out, {"|=========|============|========|======|==========|=======|==================|",
                            headings,
                            "|         |            |        |      |          |       |                  |",
                            "|---------|------------|--------|------|----------|-------|------------------|"});
    write_blank_lines(out, 2);
    write_paid_code_lines(out, "   PAID CODES:  ", "                ", paid_texts);
    write_blank_lines(out, 11);
}

void run_tfuel(Console& console) {
    FuelState s(console);
    start_up(s);
    // The table is the same for every vehicle but for the name of the average it shows.
    s.average_help = s.units == Units::us ? "SF1 = AMPG" : std::string("SF1 = AVG ") + units_info(s.units).economy;
    std::vector<Command<FuelState>> vehicle_commands = commands;
    for (Command<FuelState>& command : vehicle_commands)
        if (command.key == Key::shift_f1) command.help.text = s.average_help;
    s.helps = help_lines(frame, vehicle_commands);
    run_browser(s, frame, vehicle_commands, [&] { return fuel_record_count(s.files.log); },
                [&](long bottom) { load_page(s, bottom); });
}
