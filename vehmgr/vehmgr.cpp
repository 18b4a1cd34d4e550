#include "vehmgr.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <vector>

#include "files/books.h"
#include "files/control_files.h"
#include "files/fuel_log_file.h"
#include "files/journal.h"
#include "files/maint_log_file.h"
#include "files/vehicle_units.h"
#include "ledger/units_change.h"
#include "program/log_browser.h"
#include "core/numbers.h"
#include "program/program.h"
#include "program/vehicle_prompt.h"
#include "screen/keys.h"
#include "screen/screen_parts.h"

namespace {

// ---- The vehicle manager's screen ----
// Row 1 the bar (an operation's heading written over part of it), 3 an entry screen's
// title, 3-16 the work area, 16 the prompt line, 18 the message line, 19 the lower bar,
// 21-24 the command and help lines.
using namespace vehicle_screen;  // the prompt line 16, the messages (from column 9), the help lines
constexpr int top_bar_row = 1;
constexpr int lower_bar_row = 19;
constexpr int work_first_row = 3;
constexpr int work_last_row = 16;
constexpr int title_row = 3;
constexpr int title_column = 26;
constexpr int prompt_column = 2;
constexpr int notice_column = 30;  // "NO ACTIVE VEHICLES FOUND", "20 VEHICLE MAXIMUM REACHED"
constexpr int field_help_column = 59;
// The columns of the bar that an operation's heading covers, given back by the title screen.
constexpr int heading_first_column = 53;
constexpr int heading_last_column = 76;
// An entry screen's "VEHICLE NAME: " line.
constexpr int vehicle_name_row = 6;
constexpr int vehicle_name_column = 18;

constexpr int heading_colour = colour::title;
constexpr int value_colour = colour::highlight;
constexpr int start_colour = colour::normal;

// A message that would be written and wiped before the screen is ever shown stays up
// this long (about two seconds) before the title screen comes back.
constexpr int notice_loops = 3000;

using Operation = VehicleOperation;

constexpr const char* global_help = " @  = CHANGE GLOBAL DEFAULTS (COMPANY & CODES)";

// ---- Screen steps shared by the operations ----

void clear_work_area(TvehmgrState& s) {
    blank_rows(s.console, work_first_row, work_last_row, screen_columns);
}

// Blanks whole rows; the cursor stays where it was.
void clear_rows(TvehmgrState& s, std::initializer_list<int> rows) {
    Console& c = s.console;
    const int row = c.cursor_row(), column = c.cursor_column();
    for (int r : rows) blank_rows(c, r, r, screen_columns);
    c.move_cursor(row, column);
}

// The message line is blanked whatever stands on it: the notices that outlive the next key
// as well as the messages that do not.
void clear_message_line(TvehmgrState& s) {
    clear_rows(s, {s.message.row});
    s.message.shown = false;
}

void field_help(TvehmgrState& s) {
    s.console.write_at(esc_help_row, field_help_column, help_colour, "Home = PREVIOUS FIELD");
    s.console.write_at(enter_help_row, field_help_column, help_colour, "End  = NEXT     FIELD");
}

// An operation's heading over the top bar.
struct Heading {
    int column;
    const char* text;
};
constexpr Heading select_heading{59, "  SELECT VEHICLE  "};
constexpr Heading add_heading{53, "  ADD NEW VEHICLE  "};
constexpr Heading delete_heading{53, "  DELETE VEHICLE  "};
constexpr Heading change_heading{58, "  CHANGE DEFAULTS  "};

void write_heading(TvehmgrState& s, const Heading& heading) {
    s.console.write_at(top_bar_row, heading.column, heading_colour, heading.text);
}

// The title of an entry screen and the vehicle it is for.
void write_entry_title(TvehmgrState& s, std::string_view title) {
    s.console.write_at(title_row, title_column, label_colour, title);
}

void write_vehicle_name(TvehmgrState& s) {
    s.console.write_at(vehicle_name_row, vehicle_name_column, label_colour, "VEHICLE NAME: ");
    s.console.set_colour(value_colour);
    s.console.write_text(s.name_key);
}

void finish_operation(TvehmgrState& s) {
    s.mode = TvehmgrState::Mode::finished;
    s.global_mode = false;
    clear_work_area(s);
    clear_message_line(s);
    clear_vehicle_help_lines(s.console);
}

// ---- Title screen ----

struct ScreenText {
    int row, column, colour;
    const char* text;
};

constexpr int edition_colour = 4;
constexpr ScreenText title_texts[] = {
    {5, 35, colour::caption, "Pelor Software"},
    {7, 32, colour::help, "Tarnwick Motor Ledger"},
    {9, 35, edition_colour, "  * TML 20 *  "},
    {12, 37, colour::normal, "Version 1.2"},
    {13, 24, colour::normal, "Fuel & maintenance for 20 vehicles"},
    {14, 33, colour::normal, "F10 to main menu"},
    {21, 2, help_colour, "F1 = SELECT VEHICLE FOR USE"},
    {22, 2, help_colour, "F2 = ADD NEW VEHICLE"},
    {23, 2, help_colour, "F3 = DELETE VEHICLE"},
    {21, 55, help_colour, "F9  = CHANGE DEFAULTS"},
    {22, 55, help_colour, "F10 = RETURN TO MAIN MENU"},
};

void draw_frame(TvehmgrState& s) {
    draw_bar(s.console, top_bar_row, 1, screen_columns, upper_half_block);
    draw_bar(s.console, lower_bar_row, 1, screen_columns, lower_half_block);
    s.console.set_colour(start_colour);
}

void draw_title_screen(TvehmgrState& s) {
    if (s.mode == TvehmgrState::Mode::finished) {
        s.mode = TvehmgrState::Mode::title;
        // The operation's heading goes; the border underneath comes back.
        draw_bar(s.console, top_bar_row, heading_first_column, heading_last_column, upper_half_block);
    }
    for (const ScreenText& t : title_texts) s.console.write_at(t.row, t.column, t.colour, t.text);
}

// ---- Control file ----

CodeTexts texts_of_record(const ControlRecord& record) {
    CodeTexts texts;
    for (int i = 0; i < 6; ++i) texts.paid[i] = record.paid[i];
    for (int i = 0; i < 8; ++i) texts.maint[i] = record.maint[i];
    for (int i = 0; i < 4; ++i) texts.travel[i] = record.travel[i];
    return texts;
}

ControlRecord record_of(char status, std::string_view name, const CodeTexts& texts) {
    ControlRecord record;
    record.status = status;
    record.name = std::string(name);
    for (int i = 0; i < 6; ++i) record.paid[i] = texts.paid[i];
    for (int i = 0; i < 8; ++i) record.maint[i] = texts.maint[i];
    for (int i = 0; i < 4; ++i) record.travel[i] = texts.travel[i];
    return record;
}

void read_company_and_global_texts(TvehmgrState& s) {
    s.company = read_company_record(s.control).name;
    s.global_texts = texts_of_record(read_control_record(s.control, 3));
}

// Record n is read first so that the bytes no field covers stay the record's own.
void write_slot(TvehmgrState& s, int n, char status, std::string_view name, const CodeTexts& texts) {
    read_record(s.control, n);
    write_control_record(s.control, n, record_of(status, name, texts));
}

// ---- Vehicle list and name prompt ----

// The shared vehicle list and name prompt, with this program's finish step on Esc and its
// global-defaults flag on "@".
void draw_vehicle_list(TvehmgrState& s) { draw_vehicle_list(s.console, s.control); }

NameOutcome run_name_prompt(TvehmgrState& s, Operation operation) {
    VehiclePrompt prompt(s.console, s.control, operation, s.message);
    prompt.global_key = s.mode == TvehmgrState::Mode::changing;
    NameOutcome outcome = run_name_prompt(prompt);
    s.name_key = prompt.name_key;
    s.found_slot = prompt.found_slot;
    if (outcome == NameOutcome::global_defaults) s.global_mode = true;
    if (outcome == NameOutcome::cancelled) finish_operation(s);
    return outcome;
}

// The pause of a notice that the finish step would otherwise wipe unseen. Keys typed
// meanwhile were typed at a notice, not at the title screen: they are dropped rather than
// acted on afterwards (an F3 there would start a delete).
void show_notice_for_a_while(TvehmgrState& s) {
    s.console.pause_loops(notice_loops);
    s.console.flush_keys();
}

// Three beeps and a message that the finish step would otherwise wipe unseen.
void show_no_active_vehicles(TvehmgrState& s) {
    show_standing_message(s.console, s.message, "NO ACTIVE VEHICLES FOUND", notice_column, 3);
}

// ---- Code texts entry ----

enum class EntryMode { creating, changing_vehicle, changing_global };

EntryMode entry_mode(const TvehmgrState& s) {
    if (s.mode == TvehmgrState::Mode::creating) return EntryMode::creating;
    return s.global_mode ? EntryMode::changing_global : EntryMode::changing_vehicle;
}

struct TextField {
    const char* label;
    int row, label_column, value_column, width;
};

// Index 0 is the company name, 1-6 paid A-F, 7-14 maintenance G-N, 15-18 travel A-D.
constexpr TextField text_fields[] = {
    {"COMPANY NAME:  ", 7, 9, 24, 40},
    {"PAID-CODE A: ", 9, 10, 23, 15},   {"PAID-CODE B: ", 9, 42, 55, 15},
    {"PAID-CODE C: ", 11, 10, 23, 15},  {"PAID-CODE D: ", 11, 42, 55, 15},
    {"PAID-CODE E: ", 13, 10, 23, 15},  {"PAID-CODE F: ", 13, 42, 55, 15},
    {"MAINT-CODE G: ", 9, 10, 24, 13},  {"MAINT-CODE H: ", 9, 42, 56, 13},
    {"MAINT-CODE I: ", 11, 10, 24, 13}, {"MAINT-CODE J: ", 11, 42, 56, 13},
    {"MAINT-CODE K: ", 13, 10, 24, 13}, {"MAINT-CODE L: ", 13, 42, 56, 13},
    {"MAINT-CODE M: ", 15, 10, 24, 13}, {"MAINT-CODE N: ", 15, 42, 56, 13},
    {"TRAVEL-CODE A: ", 9, 10, 25, 10}, {"TRAVEL-CODE B: ", 9, 45, 60, 10},
    {"TRAVEL-CODE C: ", 11, 10, 25, 10}, {"TRAVEL-CODE D: ", 11, 45, 60, 10},
};

std::string& working_text(TvehmgrState& s, int field) {
    if (field == 0) return s.working_company;
    if (field <= 6) return s.working.paid[field - 1];
    if (field <= 14) return s.working.maint[field - 7];
    return s.working.travel[field - 15];
}

bool all_blanks(const std::string& text, int width) {
    return static_cast<int>(text.size()) == width && text.find_first_not_of(' ') == std::string::npos;
}

// A code text as a field: changing replaces the whole text, so the first character shades
// the rest of the old one; a new vehicle's texts start from the global ones, which typing
// overwrites from the start. What was typed is the text, at any length, once a key was
// typed; a field left untouched keeps its text.
Field code_text_field(const TvehmgrState& s, const TextField& t) {
    Field f = text_field(t.row, t.value_column, t.width, message_column);
    f.keeps_shown_rest = s.mode != TvehmgrState::Mode::changing;
    f.commits_any_length = true;
    f.backspace_keeps_cursor = true;
    return f;
}

void draw_text_field(TvehmgrState& s, int field) {
    const TextField& t = text_fields[field];
    Console& c = s.console;
    c.write_at(t.row, t.label_column, label_colour, t.label);
    const std::string& text = working_text(s, field);
    if (all_blanks(text, t.width)) {
        draw_mask(c, code_text_field(s, t));
    } else {
        c.move_cursor(t.row, t.value_column);
        c.set_colour(value_colour);
        c.write_text(shown_text(text));
    }
}

enum class PageEnd { next_page, cancelled };

// One page of fields: Home and End go round the ring, Enter ends the page from any field,
// Esc cancels the whole entry.
PageEnd edit_page(TvehmgrState& s, const std::vector<int>& ring) {
    size_t at = 0;
    for (;;) {
        Field field = code_text_field(s, text_fields[ring[at]]);
        bool typed_in = false;
        field.on_typed = field.on_removed = [&typed_in](int) { typed_in = true; };
        std::string typed;
        const FieldResult result = change_field(s.console, s.message, field, typed, false, false);
        if (typed_in) working_text(s, ring[at]) = typed;
        switch (result) {
        case FieldResult::cancelled: finish_operation(s); return PageEnd::cancelled;
        case FieldResult::finished: return PageEnd::next_page;
        case FieldResult::previous: at = (at + ring.size() - 1) % ring.size(); break;
        case FieldResult::next: at = (at + 1) % ring.size(); break;
        default: break;
        }
    }
}

std::vector<int> field_range(int first, int last) {
    std::vector<int> ring;
    for (int i = first; i <= last; ++i) ring.push_back(i);
    return ring;
}

// The three pages of code texts (fields of text_fields), and the rows they leave.
struct TextPage {
    int first, last;
};
constexpr TextPage text_pages[] = {{1, 6}, {7, 14}, {15, 18}};
constexpr int company_field = 0;  // first on page 1 while the global defaults are changed
constexpr std::initializer_list<int> field_rows = {9, 11, 13, 15};
constexpr std::initializer_list<int> company_rows = {6, 7, 8};

// Returns false when Esc cancelled it (the finish step ran).
bool run_code_texts_entry(TvehmgrState& s) {
    Console& c = s.console;
    const EntryMode mode = entry_mode(s);
    static const char* const titles[] = {"** CREATING CONTROL FILE **", "** CHANGING CONTROL FILE **",
                                         "** CHANGE GLOBAL DEFAULTS **"};
    write_entry_title(s, titles[static_cast<int>(mode)]);
    if (mode == EntryMode::changing_global) {
        const TextField& company = text_fields[company_field];
        c.write_at(company.row, company.label_column, label_colour, company.label);
        // The company value is never shaded, even when blank.
        c.write_at(company.row, company.value_column, value_colour, shown_text(s.company));
    } else {
        write_vehicle_name(s);
    }
    if (mode == EntryMode::changing_vehicle) {
        s.working = texts_of_record(read_control_record(s.control, s.found_slot));
    } else {
        s.working = s.global_texts;
        s.working_company = s.company;
    }

    for (size_t p = 0; p < std::size(text_pages); ++p) {
        const TextPage& page = text_pages[p];
        if (p > 0) clear_rows(s, field_rows);
        if (p == 1 && mode == EntryMode::changing_global) clear_rows(s, company_rows);
        for (int field = page.first; field <= page.last; ++field) draw_text_field(s, field);
        field_help(s);
        std::vector<int> ring = field_range(page.first, page.last);
        if (p == 0 && mode == EntryMode::changing_global) ring.insert(ring.begin(), company_field);
        if (edit_page(s, ring) == PageEnd::cancelled) return false;
    }
    return true;
}

// ---- Beginning odometer entry ----

// Row 9: the label from column 10, six digits, the point and one digit from column 30;
// its refusals from column 14 of the message line.
constexpr int odometer_row = 9;
constexpr int odometer_label_column = 10;
constexpr int odometer_column = 30;
constexpr int odometer_digits = 6;
constexpr int odometer_decimals = 1;
constexpr int odometer_width = odometer_digits + 1 + odometer_decimals;
constexpr int odometer_message_column = 14;
// A new vehicle's units, under its odometer: "U" while the odometer is typed offers the
// next unit, and the odometer is typed again in it.
constexpr int units_row = 11;
constexpr char units_key = 'U';

// There is no way to cancel: Esc is a refused character. A complete value waits for Enter
// and brings its Enter line; in a new vehicle's, taking a digit back takes the line away.
// Changing: the stored value shows until the first digit, and an Enter before the value
// is complete keeps it.
Field odometer_field(TvehmgrState& s, bool creating, const char* enter_help) {
    Field f = decimal_field(odometer_row, odometer_column, odometer_digits, odometer_decimals,
                            odometer_message_column);
    f.completes_when_full = false;
    f.esc_refused = true;
    f.backspace_keeps_cursor = true;
    f.enter = creating ? EnterKey::writes_when_full : EnterKey::writes_when_full_else_keeps;
    f.wipes_shown_value = !creating;
    f.on_typed = [&s, enter_help](int length) {
        if (length == odometer_width) vehicle_help_line(s.console, enter_help_row, enter_help);
    };
    if (creating)
        f.on_removed = [&s](int length) {
            if (length == odometer_width - 1) clear_vehicle_help_lines(s.console);
        };
    return f;
}

// Six digits, the point, one digit, into odometer_text. In changing mode an Enter before
// the text is complete keeps the stored odometer: the result is then false. With retry the
// entry starts again after a refused value, saying so.
FieldResult run_odometer_field(TvehmgrState& s, bool creating, const std::string& stored, bool retry) {
    Console& c = s.console;
    clear_work_area(s);
    clear_vehicle_help_lines(s.console);
    write_entry_title(s, creating ? "** CREATING FUEL-LOG FILE **" : "** CHANGING FUEL-LOG FILE **");
    write_vehicle_name(s);
    c.write_at(odometer_row, odometer_label_column, label_colour, "BEGINNING ODOMETER: ");
    const char* enter_help = creating ? "Enter = ADD NEW VEHICLE" : "Enter = CHANGE DEFAULTS";
    Field field = odometer_field(s, creating, enter_help);
    {
        const UnitsInfo& units = units_info(s.units);
        c.write_at(units_row, odometer_label_column, label_colour, "UNITS: ");
        c.write_at(units_row, odometer_column, value_colour,
                   std::string(units.title) + " (" + units.distance + ", " + units.volume + ", " + units.economy + ")");
        c.write_text("  ");
        c.set_colour(label_colour);
        c.write_text("U = CHANGE");
        field.exit_char = units_key;
    }
    draw_mask(c, field);
    if (!creating) {
        // A missing fuel log reads as zero bytes; they show as blanks.
        c.write_at(odometer_row, odometer_column, value_colour, shown_text(stored));
        vehicle_help_line(s.console, enter_help_row, enter_help);
        s.message.shown = false;
    }
    s.odometer_text.clear();
    if (retry) show_message(c, s.message, "* PLEASE ENTER ODOMETER AGAIN *", message_column);
    return enter_field(c, s.message, field, s.odometer_text, true);
}

bool run_odometer_entry(TvehmgrState& s, bool creating, const std::string& stored, bool retry) {
    for (;;) {
        FieldResult result = run_odometer_field(s, creating, stored, retry);
        if (result != FieldResult::exit_char) return result == FieldResult::written;
        // The next unit; the odometer is typed again in it.
        auto at = std::find(std::begin(all_units), std::end(all_units), s.units);
        s.units = std::next(at) == std::end(all_units) ? all_units[0] : *std::next(at);
        retry = false;
    }
}

// ---- The vehicle's files ----

void create_vehicle_files(TvehmgrState& s) {
    for (const Book& book : vehicle_books) {
        RecordFile file;
        open_record_file(file, log_file_name(s.drive, s.name_key, book.extension), book.record_length);
        switch (book.first) {
        case FirstRecord::beginning:
            // Fill-ups left from a deleted vehicle of this name stay; only record 1 is new.
            write_beginning_record(file, s.odometer_text);
            break;
        case FirstRecord::placeholder:
            // A maintenance log left from a deleted vehicle of this name keeps its record 1:
            // it may be a real entry, and the placeholder would overwrite it.
            if (file_length(file) < book.record_length) write_placeholder_record(file);
            break;
        case FirstRecord::numbered:
            set_field(file, book.one, "1");
            set_field(file, book.number, log_number_field(1, book.number.width));
            write_record(file, 1);
            break;
        }
        close_file(file);
    }
}

// ---- Operations ----

void run_select(TvehmgrState& s) {
    clear_work_area(s);
    clear_vehicle_help_lines(s.console);
    write_heading(s, select_heading);
    if (!any_active_vehicle(s.control)) {
        show_no_active_vehicles(s);
        show_notice_for_a_while(s);
        finish_operation(s);
        return;
    }
    s.mode = TvehmgrState::Mode::selecting;
    vehicle_help_line(s.console, esc_help_row, texts_of(Operation::select).short_esc);
    draw_vehicle_list(s);
    if (run_name_prompt(s, Operation::select) == NameOutcome::found) {
        select_vehicle(s.control, s.found_slot);
        finish_operation(s);
    }
}

void run_add(TvehmgrState& s) {
    read_company_and_global_texts(s);
    clear_work_area(s);
    clear_vehicle_help_lines(s.console);
    write_heading(s, add_heading);
    vehicle_help_line(s.console, esc_help_row, texts_of(Operation::add).short_esc);
    if (lowest_free_slot(s.control) == 0) {
        // No beep, in the help colour: a limit, not a refusal.
        show_standing_message(s.console, s.message, "20 VEHICLE MAXIMUM REACHED", notice_column, 0, help_colour);
        show_notice_for_a_while(s);
        finish_operation(s);
        return;
    }
    s.mode = TvehmgrState::Mode::creating;
    draw_vehicle_list(s);
    if (run_name_prompt(s, Operation::add) != NameOutcome::found) return;
    clear_rows(s, {title_row, title_row + 1});
    clear_message_line(s);
    clear_work_area(s);
    if (!run_code_texts_entry(s)) return;
    s.units = Units::us;
    run_odometer_entry(s, true, {}, false);
    {
        // The slot and the nine files stand or fall together: a vehicle is never active
        // without its logs.
        Journal change(data_directory_of(s.control));
        write_slot(s, s.found_slot, ' ', s.name_key, s.working);
        create_vehicle_files(s);
        set_vehicle_units(s.drive, s.name_key, s.units);
        change.commit();
    }
    finish_operation(s);
}

void run_delete(TvehmgrState& s) {
    clear_work_area(s);
    clear_vehicle_help_lines(s.console);
    write_heading(s, delete_heading);
    if (!any_active_vehicle(s.control)) {
        show_no_active_vehicles(s);
        show_notice_for_a_while(s);
        finish_operation(s);
        return;
    }
    vehicle_help_line(s.console, esc_help_row, texts_of(Operation::remove).short_esc);
    draw_vehicle_list(s);
    if (run_name_prompt(s, Operation::remove) == NameOutcome::found) {
        delete_vehicle(s.control, s.found_slot);
        finish_operation(s);
    }
}

void change_global_defaults(TvehmgrState& s) {
    clear_vehicle_help_lines(s.console);
    vehicle_help_line(s.console, esc_help_row, texts_of(Operation::change).long_esc);
    vehicle_help_line(s.console, enter_help_row, texts_of(Operation::change).enter);
    clear_rows(s, {title_row, title_row + 1});
    clear_message_line(s);
    clear_work_area(s);
    if (!run_code_texts_entry(s)) return;
    {
        // The company name and the global texts are one change.
        Journal change(data_directory_of(s.control));
        CompanyRecord company = read_company_record(s.control);
        company.status = 'D';
        company.name = s.working_company;
        write_company_record(s.control, company);
        write_slot(s, 3, 'D', "", s.working);
        change.commit();
    }
    s.global_mode = false;
    finish_operation(s);
}

// Asks "CHANGE FUEL-LOG FILE (Y/N): " until one of Y, y, N, n is typed; any other key
// sounds two beeps and "* INVALID CHARACTER *", which the next key clears.
constexpr int fuel_log_answer_column = 30;

char ask_change_fuel_log(TvehmgrState& s) {
    s.console.write_at(prompt_row, prompt_column, prompt_colour, "CHANGE FUEL-LOG FILE (Y/N): ");
    s.message.shown = false;
    YesNoQuestion question;
    question.row = prompt_row;
    question.column = fuel_log_answer_column;
    question.message_column = message_column;
    question.message = "* INVALID CHARACTER *";
    question.refusal_beeps = 2;
    question.next_key_clears = true;
    return ask_yes_no(s.console, s.message, question);
}

void change_odometer_only(TvehmgrState& s);

// Row 13: how many records a change of units converts.
constexpr int units_change_row = 13;

// The vehicle's logs converted from its stored units into the ones chosen, once the count
// is shown and the change confirmed; a change the record fields cannot hold is refused.
void change_units(TvehmgrState& s, Units from) {
    Console& c = s.console;
    const UnitsChange change = plan_units_change(s.drive, s.name_key, from, s.units);
    const UnitsInfo& to = units_info(s.units);
    c.write_at(units_change_row, odometer_label_column, label_colour,
               std::to_string(change.records()) + (change.records() == 1 ? " RECORD" : " RECORDS") + " CONVERTED FROM " +
                   units_info(from).title + " TO " + to.title);
    if (change.refusal) {
        show_message(c, s.message, "* " + *change.refusal + " *", message_column);
        c.wait_key();
        clear_message(c, s.message);
        return;
    }
    clear_vehicle_help_lines(c);
    vehicle_help_line(c, esc_help_row, "Esc   = KEEP THE UNITS");
    vehicle_help_line(c, enter_help_row, "Enter = CONVERT THE RECORDS");
    if (ask_are_you_sure(c, s.message)) apply_units_change(change, s.drive, s.name_key);
}

// The beginning odometer of the vehicle's fuel log and its units: "U" beside the odometer
// offers the next unit, as when the vehicle was added, and a new one converts the logs.
void change_beginning_odometer(TvehmgrState& s) {
    const Units stored_units = vehicle_units(s.drive, s.name_key);
    s.units = stored_units;
    change_odometer_only(s);
    if (s.units != stored_units) change_units(s, stored_units);
}

// The beginning odometer, rewritten only when a new value is typed (in the units the
// vehicle had). Only the record number, the odometer and the fill flag of record 1 change.
void change_odometer_only(TvehmgrState& s) {
    RecordFile log;
    open_record_file(log, fuel_log_name(s.drive, s.name_key), log_record_length);
    // Readings rise strictly from record to record, so a new beginning must stay below
    // the first fill-up.
    const bool has_fill_ups = file_length(log) >= 2 * log_record_length;
    double first_fill_up = 0;
    if (has_fill_ups) first_fill_up = read_fuel_record(log, 2).odometer_value();
    read_record(log, 1);
    const std::string stored = field_text(log, fuel_field::odometer);
    bool retry = false;
    for (;;) {
        if (!run_odometer_entry(s, false, stored, retry)) {
            close_file(log);
            return;
        }
        if (!has_fill_ups || text_to_number(s.odometer_text) < first_fill_up) break;
        retry = true;  // the message of the new entry carries the beep
    }
    write_beginning_record(log, s.odometer_text);
    close_file(log);
}

void change_vehicle_defaults(TvehmgrState& s) {
    clear_rows(s, {title_row, title_row + 1});
    clear_message_line(s);
    clear_work_area(s);
    if (!run_code_texts_entry(s)) return;
    // The texts are stored whatever the answer to the fuel-log question.
    write_slot(s, s.found_slot, ' ', s.name_key, s.working);
    clear_rows(s, {title_row});
    clear_work_area(s);
    clear_vehicle_help_lines(s.console);
    if (char answer = ask_change_fuel_log(s); answer == 'Y' || answer == 'y') {
        clear_message_line(s);
        change_beginning_odometer(s);
    }
    finish_operation(s);
}

void run_change_defaults(TvehmgrState& s) {
    read_company_and_global_texts(s);
    s.global_mode = false;
    clear_work_area(s);
    clear_vehicle_help_lines(s.console);
    write_heading(s, change_heading);
    // The message stays: the global defaults can be changed without any vehicle.
    if (!any_active_vehicle(s.control)) show_no_active_vehicles(s);
    vehicle_help_line(s.console, esc_help_row, texts_of(Operation::change).short_esc);
    vehicle_help_line(s.console, enter_help_row, global_help);
    draw_vehicle_list(s);
    switch (run_name_prompt(s, Operation::change)) {
    case NameOutcome::cancelled: return;
    case NameOutcome::global_defaults: change_global_defaults(s); return;
    case NameOutcome::found: change_vehicle_defaults(s); return;
    }
}

[[noreturn]] void leave_for_main_menu(TvehmgrState& s) {
    close_file(s.control);
    s.console.clear_screen();
    s.console.set_colour(colour::heading, colour::black);  // the colours a program leaves in
    s.console.flush_keys();
    s.console.show_cursor(false);
    hand_over(s.console, "TMENU.EXE");
}

void start_vehicle_manager(TvehmgrState& s) {
    Console& c = s.console;
    c.set_text_mode();
    c.set_colour(start_colour, colour::black);
    c.show_cursor(false);
    draw_frame(s);
    s.drive = read_data_drive();
    // A missing or empty control file starts in its first state: every slot free.
    open_control_file(s.control, s.drive);
    read_company_and_global_texts(s);
}

// The title screen's commands: the key, the mode it starts and the operation. Select and
// delete bring the title screen back at once; after add and change defaults a command key
// typed ahead starts its operation before the title screen is drawn again.
struct VehmgrCommand {
    Key key;
    TvehmgrState::Mode mode;
    void (*run)(TvehmgrState& s);
    bool title_at_once;
};

const VehmgrCommand commands[] = {
    {Key::f1, TvehmgrState::Mode::selecting, run_select, true},
    {Key::f2, TvehmgrState::Mode::adding, run_add, false},
    {Key::f3, TvehmgrState::Mode::deleting, run_delete, true},
    {Key::f9, TvehmgrState::Mode::changing, run_change_defaults, false},
    {Key::f10, TvehmgrState::Mode::leaving, leave_for_main_menu, false},
};

void run_command_loop(TvehmgrState& s) {
    for (;;) {
        if (s.mode == TvehmgrState::Mode::finished) {
            draw_title_screen(s);
        } else {
            for (const VehmgrCommand& command : commands) {
                if (command.mode != s.mode) continue;
                command.run(s);
                if (command.title_at_once) draw_title_screen(s);
                break;
            }
        }
        const Key key = classify_key(s.console.read_key());
        for (const VehmgrCommand& command : commands)
            if (command.key == key) s.mode = command.mode;
    }
}

}  // namespace

void run_tvehmgr(Console& console) {
    start_program(console);
    TvehmgrState state(console);
    start_vehicle_manager(state);
    draw_title_screen(state);
    run_command_loop(state);
}
