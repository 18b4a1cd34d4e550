#include "maint.h"

#include <algorithm>
#include <vector>

#include "files/control_files.h"
#include "files/vehicle_units.h"
#include "files/journal.h"
#include "screen/field_entry.h"
#include "program/log_browser.h"
#include "files/maint_log_file.h"
#include "core/dates.h"
#include "core/numbers.h"
#include "screen/print_form.h"
#include "program/program.h"
#include "files/record_file.h"
#include "screen/screen_parts.h"

namespace {

using namespace browse_layout;

// The page's columns: a row, the maintenance form and a record shown for change line up.
namespace maint_layout {
constexpr int record_column = 1, date_column = 7, odometer_column = 17, description_column = 25, cost_column = 50,
              tax_column = 60, total_column = 67, codes_column = 78;
constexpr int deleted_mark_column = 4;  // the "*" of a deleted record, under REC
constexpr int loan_legend_column = 57;  // the loan codes' legend, one to a row
constexpr int paid_codes = 6, maint_codes = 8;
}  // namespace maint_layout
using namespace maint_layout;

// One row of the page, and what a change or hide date starts from: where the record lies
// in the log (0 for an empty row) and the record as read.
using PageSlot = RecordSlot<MaintRecord>;

struct MaintState : LogBook<PageSlot> {
    using LogBook::LogBook;
    bool hide_date = false;       // Shift+F1 asked for a hide date rather than a change
    Units units = Units::us;      // the vehicle's: what its odometers count
};

// The browse screen's frame: the display title, and help lines down to row 25.
const BrowseFrame frame{54, "  DISPLAY MAINTENANCE  ", 25};

bool all_blank(const std::string& text) { return shown_text(text).find_first_not_of(' ') == std::string::npos; }

// ---- Drawing ----

void clear_entry_line(Console& con) { blank_row_keeping_cursor(con, entry_row); }

void draw_static_screen(MaintState& s) {
    Console& con = s.con;
    draw_title_bar(con, title_bar_name(s.current.record.name));
    std::string headings = " REC    DATE   ODOMETER     DESCRIPTION              COST    TAX     TOTAL  CODE";
    headings.replace(headings.find("ODOMETER"), 8, odometer_caption(s.units));
    draw_column_headings(con, headings,
                         {{2, 4}, {7, 14}, {16, 23}, {25, 48}, {53, 58}, {61, 65}, {69, 75}, {77, 80}});
    draw_lower_bar(con);
    con.set_colour(colour::normal);
}

// A number of the page, or as many blanks as its picture when it is 0.
void write_amount_at(Console& con, int row, int column, int colour, const char* picture, double value) {
    if (value == 0)
        con.write_at(row, column, colour, std::string(std::string_view(picture).size(), ' '));
    else
        write_number_at(con, row, column, colour, picture, value);
}

std::string shown_date(const PageSlot& slot) {
    return slot.record.hidden == 'Y' ? std::string(8, ' ') : home_date(shown_text(slot.record.date));
}

// A record's cells on a page row: its number in number_colour, the rest in colour; cost,
// tax and total of 0 as blanks unless zeros_shown (the odometer's 0 is always blank).
void draw_record_cells(Console& con, int row, const PageSlot& slot, int number_colour, int colour, bool zeros_shown) {
    auto amount = [&](int column, const char* picture, double value) {
        if (zeros_shown)
            write_number_at(con, row, column, colour, picture, value);
        else
            write_amount_at(con, row, column, colour, picture, value);
    };
    write_number_at(con, row, record_column, number_colour, "####", slot.record.number);
    con.write_at(row, date_column, colour, shown_date(slot));
    write_amount_at(con, row, odometer_column, colour, "######", slot.record.odometer_value());
    con.write_at(row, description_column, colour, shown_text(slot.record.description));
    amount(cost_column, "#####,.##", slot.record.cost_value());
    amount(tax_column, "###.##", slot.record.tax_value());
    amount(total_column, "#####,.##", slot.record.total_value());
    con.write_at(row, codes_column, colour, shown_text(slot.record.codes));
}

// One row of the page, rewritten in full: a deleted record is a blank row with a "*".
void draw_slot(MaintState& s, int k) {
    Console& con = s.con;
    const PageSlot& slot = s.page.slots[k];
    const int row = slot_row(k);
    con.write_at(row, 1, colour::normal, std::string(screen_columns, ' '));
    if (slot.record.deleted()) {
        con.write_at(row, deleted_mark_column, colour::normal, "*");
        return;
    }
    draw_record_cells(con, row, slot, colour::heading, colour::normal, false);
}

// The chosen record's row while a delete asks for confirmation (and again after it), its
// amounts shown also when they are 0.
void draw_chosen_row(MaintState& s, int k, int colour) {
    draw_record_cells(s.con, slot_row(k), s.page.slots[k], colour, colour, true);
}

// Reads the page ending with record bottom into the slots from the top and shows it. Rows
// below a short page keep what they held.
void load_page(MaintState& s, long bottom) {
    show_page(s.con, s.page, bottom, [&](long n) { return PageSlot{n, read_maint_record(s.files.log, n)}; },
              [&](int k) { draw_slot(s, k); });
}

// Change, hide date and delete have nothing to work on until the first record is added.
bool log_holds_only_placeholder(MaintState& s) {
    return maint_record_count(s.files.log) == 1 && read_maint_record(s.files.log, 1).placeholder();
}

// ---- Code legends (the code lists' places, rows 21-24) ----

void clear_legends(Console& con) {
    for (int row = first_help_row; row <= legend_row(maint_codes - 1); ++row)
        write_keeping_cursor(con, row, legend_area_column, con.screen.foreground, std::string(legend_area_width, ' '));
}

void draw_code_legend(Console& con, const std::string* texts, int count, char first_letter) {
    for (int i = 0; i < count; ++i) {
        if (all_blank(texts[i])) continue;
        std::string label = std::string(1, static_cast<char>(first_letter + i)) + " = " + shown_text(texts[i]);
        write_keeping_cursor(con, legend_row(i), legend_column(i), colour::highlight, label);
    }
}

void draw_loan_legend(Console& con) {
    write_keeping_cursor(con, help_row(1), loan_legend_column, colour::highlight, "+ = NOT LOAN");
    write_keeping_cursor(con, help_row(2), loan_legend_column, colour::highlight, "* = LOAN - CPM INCLUDE");
    write_keeping_cursor(con, help_row(3), loan_legend_column, colour::highlight, "# = LOAN - CPM EXCLUDE");
}

// The legend of the code position the cursor is on: paid, maintenance or loan.
void draw_legend_for(MaintState& s, int position) {
    clear_legends(s.con);
    if (position == 0) draw_code_legend(s.con, s.current.record.paid, paid_codes, 'A');
    if (position == 1) draw_code_legend(s.con, s.current.record.maint, maint_codes, 'G');
    if (position == 2) draw_loan_legend(s.con);
}

// ---- The maintenance form of the entry line ----

enum FormField { f_date, f_odometer, f_description, f_cost, f_tax, f_codes };

// Date, odometer, description, cost (with its drawn ","), tax and the three codes.
std::vector<Field> maintenance_form(const std::string& default_date) {
    Field date = date_field(entry_row, date_column, default_date, 2);
    Field odometer = digits_field(entry_row, odometer_column, 6, 14);
    odometer.tab_completes = true;
    odometer.tab_value = "000000";
    Field description = text_field(entry_row, description_column, 24, 25);
    description.completes_when_full = true;
    description.beep_when_full = false;
    description.enter = EnterKey::refused;
    description.tab_completes = true;
    Field cost = decimal_field(entry_row, cost_column, 5, 2, 47);
    cost.drawn_cell = 3;
    cost.drawn_char = ',';
    cost.tab_completes = true;
    cost.tab_value = "00000.00";
    Field tax = decimal_field(entry_row, tax_column, 3, 2, 58);
    tax.tab_completes = true;
    tax.tab_value = "000.00";
    Field codes = code_field(entry_row, codes_column, 71);
    codes.positions = {{std::string(maint_code_letters::paid), "* A - F *", 71, ""},
                       {std::string(maint_code_letters::maint), "* G - N *", 71, ""},
                       {std::string(maint_code_letters::loan), " +  *  # ", 71, "+"}};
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

void draw_add_help(Console& con) {
    write_keeping_cursor(con, help_row(1), help_column, colour::help, "Esc = CANCEL ADD  ");
}

// One record typed and written as record number: false on Esc.
bool add_record(MaintState& s, long number) {
    Console& con = s.con;
    std::vector<Field> form = maintenance_form(read_maint_record(s.files.log, s.page.records).date);
    bool write_help_shown = false;
    form[f_codes].on_position = [&](int position) {
        if (position == 3) {
            clear_legends(con);
            write_keeping_cursor(con, help_row(1), help_column, colour::help, "Esc   = CANCEL ADD");
            write_keeping_cursor(con, help_row(2), help_column, colour::help, "Enter = WRITE ADD");
            write_help_shown = true;
            return;
        }
        // Reopened by a Backspace: Enter no longer writes, so its help goes.
        if (write_help_shown) {
            clear_help_area(con, frame);
            draw_add_help(con);
            write_help_shown = false;
        }
        draw_legend_for(s, position);
    };
    form[f_codes].on_leave = [&](FieldResult result) {
        clear_legends(con);
        if (result == FieldResult::back) {
            clear_help_area(con, frame);
            draw_add_help(con);
        }
    };
    for (const Field& f : form) draw_mask(con, f);
    con.flush_keys();
    draw_add_help(con);

    std::vector<std::string> values;
    if (run_entry_form(con, s.message, form, values) != FieldResult::written) return false;
    write_maint_record(s.files.log, number, record_from_values(values));
    return true;
}

void add_maintenance(MaintState& s) {
    add_records(s.con, s.message, frame, s.page,
                {.title = {58, "  ADD MAINTENANCE  "},
                 .full_notice = {12, "* MAINTENANCE LOG IS FULL - NO MORE RECORDS CAN BE ADDED *"},
                 .count = [&] { return maint_record_count(s.files.log); },
                 .next_number = [&](long) { return new_maint_record_number(s.files.log); },
                 .load = [&](long bottom) { load_page(s, bottom); },
                 .add_one = [&](long number) { return add_record(s, number); }});
}

// ---- The record-number prompt ----

// The slot of the record typed at the prompt, or 0 on Esc. The record must be on the page;
// with refuse_deleted (delete, hide date) it must not be a deleted one.
int ask_record_number(MaintState& s, bool refuse_deleted) {
    return ask_record_slot(s.con, s.message, [&](long n) {
        for (int k = 1; n != 0 && k <= page_slots; ++k) {
            const PageSlot& slot = s.page.slots[k];
            if (slot.position == 0 || slot.record.number != n) continue;
            return refuse_deleted && slot.record.deleted() ? 0 : k;
        }
        return 0;
    });
}

// ---- Change (F2) and hide date (Shift+F1) ----

void draw_change_title(Console& con) { show_command_title(con, frame, 55, "  CHANGE MAINTENANCE  "); }

void draw_home_end_help(Console& con) {
    write_keeping_cursor(con, help_row(1), paging_help_column, colour::help, "Home = LEFT  1 FIELD");
    write_keeping_cursor(con, help_row(2), paging_help_column, colour::help, "End  = RIGHT 1 FIELD");
}

void show_record_on_entry_line(Console& con, const PageSlot& slot) {
    con.move_cursor(entry_row, 1);
    const int shown_colour = colour::highlight;
    write_number_at(con, entry_row, record_column, shown_colour, "####", slot.record.number);
    con.write_at(entry_row, date_column, shown_colour, home_date(shown_text(slot.record.date)));
    write_amount_at(con, entry_row, odometer_column, shown_colour, "######", slot.record.odometer_value());
    con.write_at(entry_row, description_column, shown_colour, shown_text(slot.record.description));
    write_number_at(con, entry_row, cost_column, shown_colour, "#####,.##", slot.record.cost_value());
    write_number_at(con, entry_row, tax_column, shown_colour, "###.##", slot.record.tax_value());
    con.write_at(entry_row, codes_column, shown_colour, shown_text(slot.record.codes));
}

// Runs the change editor on the record of slot k; false on Esc.
bool edit_record(MaintState& s, const PageSlot& slot, std::vector<std::string>& committed) {
    Console& con = s.con;
    show_record_on_entry_line(con, slot);
    draw_home_end_help(con);
    write_keeping_cursor(con, help_row(1), help_column, colour::help, "Esc   = CANCEL CHANGE");
    write_keeping_cursor(con, help_row(2), help_column, colour::help, "Enter = WRITE CHANGE");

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

Next change_records(MaintState& s) {
    Console& con = s.con;
    if (log_holds_only_placeholder(s)) return Next::stay;
    for (;;) {
        draw_change_title(con);
        con.set_colour(colour::help);
        clear_help_area(con, frame);
        write_keeping_cursor(con, help_row(1), help_column, colour::help, "Esc = CANCEL CHANGE");
        std::vector<std::string> committed(6);

        // Hide date takes only live records: a deleted one written back would be live again.
        const int k = ask_record_number(s, s.hide_date);
        if (k == 0) break;
        const PageSlot slot = s.page.slots[k];
        if (!s.hide_date && !edit_record(s, slot, committed)) {
            clear_entry_line(con);
            clear_message(con, s.message);
            continue;
        }
        // A deleted record keeps the description stored in it, now live again.
        const std::vector<std::string> prior = {slot.record.date,
                                                number_to_text(slot.record.odometer_value()),
                                                slot.record.description,
                                                number_to_text(slot.record.cost_value()),
                                                number_to_text(slot.record.tax_value()),
                                                slot.record.codes};
        {
            // One record, but through the journal all the same: a record torn by a crash
            // in the middle of its write comes back whole.
            Journal change(data_directory_of(s.files.log));
            write_maint_record(s.files.log, slot.position,
                               record_from_values(kept_or_committed(prior, committed)), s.hide_date ? 'Y' : ' ');
            change.commit();
        }
        load_page(s, s.page.bottom());
        clear_entry_line(con);
        clear_message(con, s.message);
    }
    con.show_cursor(false);
    return Next::redraw;
}

// ---- Delete (F3) ----

Next delete_record(MaintState& s) {
    Console& con = s.con;
    if (log_holds_only_placeholder(s)) return Next::stay;
    show_command_title(con, frame, 55, "  DELETE MAINTENANCE  ");
    con.set_colour(colour::help);
    clear_help_area(con, frame);
    write_keeping_cursor(con, help_row(1), help_column, colour::help, "Esc = CANCEL DELETE");
    const int k = ask_record_number(s, true);
    if (k == 0) {
        con.show_cursor(false);
        return Next::redraw;
    }
    draw_chosen_row(s, k, colour::highlight);
    con.set_colour(colour::prompt);
    write_keeping_cursor(con, help_row(1), help_column, colour::help, "Esc   = CANCEL DELETE");
    write_keeping_cursor(con, help_row(2), help_column, colour::help, "Enter = WRITE DELETE");
    if (!ask_are_you_sure(con, s.message)) {
        con.set_colour(colour::normal);
        draw_chosen_row(s, k, colour::normal);
        return Next::redraw;
    }
    mark_maint_deleted(s.files.log, s.page.slots[k].position);
    return Next::reload;
}

// ---- Print form (F9) ----

void print_form(MaintState& s) {
    print_form_question(s.con, s.message, frame, "* PRINTING MAINTENANCE FORM - PLEASE WAIT *",
                        [&](TextOutput& printer) {
                            write_maint_form(printer, s.current.company.name, s.current.record.name, s.current.record.paid,
                                             s.current.record.maint, s.units);
                        });
}

// ---- Start and exit ----

void start_up(MaintState& s) {
    s.current = start_log_program(s.con, s.files);
    s.units = vehicle_units(s.current.drive, s.current.record.name);
    draw_static_screen(s);
    open_vehicle_log(s.con, s.message, s.files, s.current, ".MNT", "MAINTENANCE-LOG");
}

// ---- Commands ----

// Shift+F1 is a change that writes only the hide-date flag.
Next hide_date(MaintState& s) {
    s.hide_date = true;
    const Next next = change_records(s);
    s.hide_date = false;
    return next;
}

const std::vector<Command<MaintState>> commands = {
    {Key::f1, {21, 2, "F1  = ADD"}, [](MaintState& s) { add_maintenance(s); return Next::redraw; }},
    {Key::f2, {22, 2, "F2  = CHANGE"}, change_records},
    {Key::f3, {23, 2, "F3  = DELETE"}, delete_record},
    {Key::f9, {24, 2, "F9  = PRINT FORM"}, [](MaintState& s) { print_form(s); return Next::redraw; }},
    {Key::shift_f1, {21, 34, "SF1  = HIDE DATE"}, hide_date},
};

}  // namespace

// ---- Pure pieces ----

void write_maint_form(TextOutput& out, const std::string& company, const std::string& vehicle,
                      const std::string (&paid_texts)[6], const std::string (&maint_texts)[8], Units units) {
    write_form_head(out, 23, "** MAINTENANCE/ACCESSORIES/MISC.-LOG **", company, vehicle);
    std::string headings = "|  DATE   | ODOMETER |       DESCRIPTION        |   COST   |   TAX   | CODE |";
    headings.replace(headings.find("ODOMETER"), 8, odometer_caption(units));
    write_ruled_table(out, {"|=========|==========|==========================|==========|=========|======|",
                            headings,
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
    run_browser(s, frame, commands, [&] { return maint_record_count(s.files.log); },
                [&](long bottom) { load_page(s, bottom); });
}
