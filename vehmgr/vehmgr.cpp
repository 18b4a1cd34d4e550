#include "vehmgr.h"

#include <initializer_list>
#include <string_view>
#include <vector>

#include "files/control_files.h"
#include "files/fuel_log_file.h"
#include "files/journal.h"
#include "files/maint_log_file.h"
#include "core/numbers.h"
#include "program/program.h"
#include "program/vehicle_prompt.h"
#include "screen/keys.h"
#include "screen/screen_parts.h"

namespace {


constexpr char esc = 27;
constexpr char enter = 13;
constexpr char backspace = 8;

constexpr int message_row = 18;
constexpr int prompt_row = 16;

// Colours of the vehicle manager's screens.
constexpr int label_colour = 2;
constexpr int prompt_colour = 6;
constexpr int help_colour = 11;
constexpr int heading_colour = 12;
constexpr int message_colour = 13;
constexpr int value_colour = 15;

// A message that would be written and wiped before the screen is ever shown stays up
// this long (about two seconds) before the title screen comes back.
constexpr int notice_loops = 3000;

using Operation = VehicleOperation;

constexpr const char* global_help = " @  = CHANGE GLOBAL DEFAULTS (COMPANY & CODES)";

// ---- Screen steps shared by the operations ----

void save_cursor(TvehmgrState& s) {
    s.saved_row = s.console.cursor_row();
    s.saved_column = s.console.cursor_column();
}

void restore_cursor(TvehmgrState& s) { s.console.move_cursor(s.saved_row, s.saved_column); }

void write_blanks(Console& console, int row, int count) {
    console.move_cursor(row, 1);
    console.write_text(std::string(count, ' '));
}

void clear_work_area(TvehmgrState& s) {
    for (int row = 3; row <= 16; ++row) write_blanks(s.console, row, screen_columns);
}

void clear_rows(TvehmgrState& s, std::initializer_list<int> rows) {
    save_cursor(s);
    for (int row : rows) write_blanks(s.console, row, screen_columns);
    restore_cursor(s);
}

void clear_message_line(TvehmgrState& s) {
    clear_rows(s, {message_row});
    s.message.shown = false;
}

void clear_help_lines(TvehmgrState& s) {
    save_cursor(s);
    // 79 blanks: a character in column 80 of row 24 would scroll the screen.
    for (int row = 21; row <= 24; ++row) write_blanks(s.console, row, screen_columns - 1);
    restore_cursor(s);
}

void shade_field(TvehmgrState& s) {
    s.console.set_colour(prompt_colour);
    s.console.write_text(std::string(s.field_width, static_cast<char>(medium_shade)));
}

void help_line(TvehmgrState& s, int row, std::string_view text) {
    save_cursor(s);
    s.console.write_at(row, 2, help_colour, text);
    restore_cursor(s);
}

void field_help(TvehmgrState& s) {
    s.console.write_at(21, 59, help_colour, "Home = PREVIOUS FIELD");
    s.console.write_at(22, 59, help_colour, "End  = NEXT     FIELD");
}

void show_message(TvehmgrState& s, int column, std::string_view text, bool vanishes) {
    save_cursor(s);
    s.console.write_at(message_row, column, message_colour, text);
    s.console.beep();
    if (vanishes) s.message.shown = true;
    restore_cursor(s);
}

void clear_message_if_pending(TvehmgrState& s) {
    if (s.message.shown) clear_message_line(s);
}

void write_heading(TvehmgrState& s, int column, std::string_view heading) {
    s.console.write_at(1, column, heading_colour, heading);
}

void finish_operation(TvehmgrState& s) {
    s.mode = TvehmgrState::Mode::finished;
    s.global_mode = false;
    clear_work_area(s);
    clear_message_line(s);
    clear_help_lines(s);
}

// Removes the character before the cursor from an entry field and shades its cell again.
void unshade_last_cell(TvehmgrState& s) {
    Console& c = s.console;
    c.set_colour(prompt_colour);
    c.move_cursor(0, c.cursor_column() - 1);
    c.write_text(std::string(1, static_cast<char>(medium_shade)));
    c.move_cursor(0, c.cursor_column() - 1);
    c.set_colour(value_colour);
}


// ---- Title screen ----

void draw_frame(TvehmgrState& s) {
    draw_bar(s.console, 1, 1, screen_columns, upper_half_block);
    draw_bar(s.console, 19, 1, screen_columns, lower_half_block);
    s.console.set_colour(label_colour);
}

void draw_title_screen(TvehmgrState& s) {
    if (s.mode == TvehmgrState::Mode::finished) {
        s.mode = TvehmgrState::Mode::title;
        // The operation's heading goes; the border underneath comes back.
        draw_bar(s.console, 1, 53, 76, upper_half_block);
    }
    Console& c = s.console;
    c.write_at(5, 35, 3, "Pelor Software");
    c.write_at(7, 32, 11, "Tarnwick Motor Ledger");
    c.write_at(9, 35, 4, "  * TML 20 *  ");
    c.write_at(12, 37, 2, "Version 1.2");
    c.write_at(13, 24, 2, "Fuel & maintenance for 20 vehicles");
    c.write_at(14, 33, 2, "F10 to main menu");
    c.write_at(21, 2, help_colour, "F1 = SELECT VEHICLE FOR USE");
    c.write_at(22, 2, help_colour, "F2 = ADD NEW VEHICLE");
    c.write_at(23, 2, help_colour, "F3 = DELETE VEHICLE");
    c.write_at(21, 55, help_colour, "F9  = CHANGE DEFAULTS");
    c.write_at(22, 55, help_colour, "F10 = RETURN TO MAIN MENU");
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
    VehiclePrompt prompt(s.console, s.control, operation);
    prompt.global_key = s.mode == TvehmgrState::Mode::changing;
    NameOutcome outcome = run_name_prompt(prompt);
    s.message.shown = prompt.message.shown;
    s.field_width = 8;
    s.typed = prompt.typed;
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
    for (int i = 0; i < 3; ++i) s.console.beep();
    s.console.write_at(message_row, 30, message_colour, "NO ACTIVE VEHICLES FOUND");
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

void draw_text_field(TvehmgrState& s, int field) {
    const TextField& f = text_fields[field];
    Console& c = s.console;
    c.write_at(f.row, f.label_column, label_colour, f.label);
    c.move_cursor(f.row, f.value_column);
    const std::string& text = working_text(s, field);
    if (all_blanks(text, f.width)) {
        s.field_width = f.width;
        shade_field(s);
    } else {
        c.set_colour(value_colour);
        c.write_text(shown_text(text));
    }
}

enum class PageEnd { next_page, cancelled };

// One page of fields: Home and End go round the ring, Enter ends the page from any field,
// Esc cancels the whole entry.
PageEnd edit_page(TvehmgrState& s, const std::vector<int>& ring) {
    Console& c = s.console;
    const bool changing = s.mode == TvehmgrState::Mode::changing;
    size_t at = 0;
    for (;;) {
        const TextField& f = text_fields[ring[at]];
        std::string& text = working_text(s, ring[at]);
        s.field_width = f.width;
        s.typed.clear();
        c.move_cursor(f.row, f.value_column);
        c.show_cursor(true);
        bool moved = false;
        while (!moved) {
            c.set_colour(value_colour);
            std::string key;
            while (key.empty()) key = c.read_key();
            clear_message_if_pending(s);
            const Key typed_key = classify_key(key);
            const char ch = key[0];
            if (typed_key == Key::esc) {
                c.show_cursor(false);
                finish_operation(s);
                return PageEnd::cancelled;
            }
            if (typed_key == Key::enter) {
                c.show_cursor(false);
                return PageEnd::next_page;
            }
            if (typed_key == Key::backspace) {
                if (s.typed.empty()) {
                    c.beep();
                } else {
                    s.typed.pop_back();
                    text = s.typed;
                    unshade_last_cell(s);
                }
                continue;
            }
            if (typed_key == Key::home || typed_key == Key::end) {
                at = typed_key == Key::home ? (at + ring.size() - 1) % ring.size() : (at + 1) % ring.size();
                moved = true;
                continue;
            }
            if (static_cast<int>(s.typed.size()) == f.width) {
                c.beep();
                continue;
            }
            if (typed_key != Key::character || ch < ' ' || ch > 'z') {
                show_message(s, 9, "* INVALID CHARACTER *", true);
                continue;
            }
            s.typed += ch;
            text = s.typed;
            c.write_text(std::string(1, ch));
            if (changing && s.typed.size() == 1) {
                // Changing replaces the whole text, so the rest of the old one goes at once.
                c.move_cursor(f.row, f.value_column);
                shade_field(s);
                c.move_cursor(f.row, f.value_column);
                c.set_colour(value_colour);
                c.write_text(s.typed);
            }
            if (static_cast<int>(s.typed.size()) == f.width) {
                c.beep();
                c.show_cursor(false);
            }
        }
    }
}

std::vector<int> field_range(int first, int last) {
    std::vector<int> ring;
    for (int i = first; i <= last; ++i) ring.push_back(i);
    return ring;
}

// The three pages of code texts. Returns false when Esc cancelled it (the finish step ran).
bool run_code_texts_entry(TvehmgrState& s) {
    Console& c = s.console;
    const EntryMode mode = entry_mode(s);
    static const char* const titles[] = {"** CREATING CONTROL FILE **", "** CHANGING CONTROL FILE **",
                                         "** CHANGE GLOBAL DEFAULTS **"};
    c.write_at(3, 26, label_colour, titles[static_cast<int>(mode)]);
    if (mode == EntryMode::changing_global) {
        c.write_at(7, 9, label_colour, "COMPANY NAME:  ");
        c.write_at(7, 24, value_colour, shown_text(s.company));
    } else {
        c.write_at(6, 18, label_colour, "VEHICLE NAME: ");
        c.set_colour(value_colour);
        c.write_text(s.name_key);
    }
    if (mode == EntryMode::changing_vehicle) {
        s.working = texts_of_record(read_control_record(s.control, s.found_slot));
    } else {
        s.working = s.global_texts;
        s.working_company = s.company;
    }

    for (int field = 1; field <= 6; ++field) draw_text_field(s, field);
    field_help(s);
    std::vector<int> page1 = field_range(1, 6);
    if (mode == EntryMode::changing_global) page1.insert(page1.begin(), 0);
    if (edit_page(s, page1) == PageEnd::cancelled) {
        c.show_cursor(false);
        return false;
    }
    clear_rows(s, {9, 11, 13, 15});

    if (mode == EntryMode::changing_global) clear_rows(s, {6, 7, 8});
    for (int field = 7; field <= 14; ++field) draw_text_field(s, field);
    field_help(s);
    if (edit_page(s, field_range(7, 14)) == PageEnd::cancelled) {
        c.show_cursor(false);
        return false;
    }
    clear_rows(s, {9, 11, 13, 15});

    for (int field = 15; field <= 18; ++field) draw_text_field(s, field);
    field_help(s);
    return edit_page(s, field_range(15, 18)) == PageEnd::next_page;
}

// ---- Beginning odometer entry ----

void remove_odometer_characters(TvehmgrState& s, bool creating) {
    Console& c = s.console;
    const size_t length = s.odometer_text.size();
    if (length == 8 && creating) clear_help_lines(s);
    if (length == 7) {
        // The point goes with the sixth digit: the point's own cell keeps showing ".".
        s.odometer_text.resize(5);
        c.move_cursor(9, 36);
        c.show_cursor(true);
    } else {
        s.odometer_text.pop_back();
    }
    unshade_last_cell(s);
}

// Six digits, the point, one digit. In changing mode an Enter before the text is complete
// keeps the stored odometer: the result is then false. With retry the entry starts again
// after a refused value, saying so.
bool run_odometer_entry(TvehmgrState& s, bool creating, const std::string& stored, bool retry) {
    Console& c = s.console;
    clear_work_area(s);
    clear_help_lines(s);
    c.write_at(3, 26, label_colour, creating ? "** CREATING FUEL-LOG FILE **" : "** CHANGING FUEL-LOG FILE **");
    c.write_at(6, 18, label_colour, "VEHICLE NAME: ");
    c.set_colour(value_colour);
    c.write_text(s.name_key);
    c.write_at(9, 10, label_colour, "BEGINNING ODOMETER: ");
    s.field_width = 8;
    c.move_cursor(9, 30);
    shade_field(s);
    c.write_at(9, 36, value_colour, ".");
    const char* enter_help = creating ? "Enter = ADD NEW VEHICLE" : "Enter = CHANGE DEFAULTS";
    if (!creating) {
        // A missing fuel log reads as zero bytes; they show as blanks.
        c.write_at(9, 30, value_colour, shown_text(stored));
        help_line(s, 22, enter_help);
        s.message.shown = false;
    }
    s.odometer_text.clear();
    c.move_cursor(9, 30);
    c.show_cursor(true);
    if (retry) show_message(s, 9, "* PLEASE ENTER ODOMETER AGAIN *", true);
    for (;;) {
        c.set_colour(value_colour);
        char ch = c.wait_key();
        clear_message_if_pending(s);
        if (ch == enter && !creating && s.odometer_text.size() < 8) {
            c.show_cursor(false);
            return false;
        }
        if (ch == enter && s.odometer_text.size() == 8) {
            c.show_cursor(false);
            return true;
        }
        if (ch == backspace) {
            if (s.odometer_text.empty())
                c.beep();
            else
                remove_odometer_characters(s, creating);
            continue;
        }
        if (s.odometer_text.size() == 8) {
            c.beep();
            c.show_cursor(false);
            continue;
        }
        if (!(ch >= '0' && ch <= '9') && ch != ' ') {
            show_message(s, 14, "* INVALID CHARACTER *", true);
            continue;
        }
        if (ch == ' ') ch = '0';
        s.odometer_text += ch;
        c.write_text(std::string(1, ch));
        if (!creating && s.odometer_text.size() == 1) {
            c.move_cursor(9, 30);
            shade_field(s);
            c.write_at(9, 36, value_colour, ".");
            c.write_at(9, 30, value_colour, s.odometer_text);
            c.move_cursor(9, 31);
        }
        if (s.odometer_text.size() == 6) {
            s.odometer_text += '.';
            c.move_cursor(9, 37);
            c.show_cursor(true);
        }
        if (s.odometer_text.size() == 8) {
            c.show_cursor(false);
            help_line(s, 22, enter_help);
        }
    }
}

// ---- The vehicle's files ----

// Record 1 of the seven files that only the vehicle manager writes: a "1" and the record
// number 1 (a 2-byte integer and blanks) at fixed places.
struct SideFile {
    const char* extension;
    int record_length;
    FieldSlice one;
    FieldSlice number;
};

constexpr SideFile side_files[] = {
    {".TRV", 128, {0, 1}, {1, 4}},
    {".TIR", 256, {0, 1}, {1, 3}},
    {".INS", 1408, {0, 1}, {1, 3}},
    {".LON", 1408, {0, 1}, {1, 3}},
    {".IDR", 1280, {0, 1}, {1, 3}},
    {".REM", 128, {4, 1}, {0, 4}},
    {".SRV", 128, {4, 1}, {0, 4}},
};

void create_vehicle_files(TvehmgrState& s) {
    RecordFile file;
    open_record_file(file, fuel_log_name(s.drive, s.name_key), log_record_length);
    // Fill-ups left from a deleted vehicle of this name stay; only record 1 is new.
    write_beginning_record(file, s.odometer_text);
    close_file(file);

    open_record_file(file, maint_log_name(s.drive, s.name_key), log_record_length);
    // A maintenance log left from a deleted vehicle of this name keeps its record 1: it
    // may be a real entry, and the placeholder would overwrite it.
    if (file_length(file) < log_record_length) write_placeholder_record(file);
    close_file(file);

    for (const SideFile& side : side_files) {
        open_record_file(file, log_file_name(s.drive, s.name_key, side.extension), side.record_length);
        set_field(file, side.one, "1");
        set_field(file, side.number, log_number_field(1, side.number.width));
        write_record(file, 1);
        close_file(file);
    }
}

// ---- Operations ----

void run_select(TvehmgrState& s) {
    clear_work_area(s);
    clear_help_lines(s);
    write_heading(s, 59, "  SELECT VEHICLE  ");
    if (!any_active_vehicle(s.control)) {
        show_no_active_vehicles(s);
        show_notice_for_a_while(s);
        finish_operation(s);
        return;
    }
    s.mode = TvehmgrState::Mode::selecting;
    help_line(s, 21, texts_of(Operation::select).short_esc);
    draw_vehicle_list(s);
    if (run_name_prompt(s, Operation::select) == NameOutcome::found) {
        select_vehicle(s.control, s.found_slot);
        finish_operation(s);
    }
}

void run_add(TvehmgrState& s) {
    read_company_and_global_texts(s);
    clear_work_area(s);
    clear_help_lines(s);
    write_heading(s, 53, "  ADD NEW VEHICLE  ");
    help_line(s, 21, texts_of(Operation::add).short_esc);
    if (lowest_free_slot(s.control) == 0) {
        s.console.write_at(message_row, 30, help_colour, "20 VEHICLE MAXIMUM REACHED");
        show_notice_for_a_while(s);
        finish_operation(s);
        return;
    }
    s.mode = TvehmgrState::Mode::creating;
    draw_vehicle_list(s);
    if (run_name_prompt(s, Operation::add) != NameOutcome::found) return;
    clear_rows(s, {3, 4});
    clear_message_line(s);
    clear_work_area(s);
    if (!run_code_texts_entry(s)) return;
    run_odometer_entry(s, true, {}, false);
    {
        // The slot and the nine files stand or fall together: a vehicle is never active
        // without its logs.
        Journal change(data_directory_of(s.control));
        write_slot(s, s.found_slot, ' ', s.name_key, s.working);
        create_vehicle_files(s);
        change.commit();
    }
    finish_operation(s);
}

void run_delete(TvehmgrState& s) {
    clear_work_area(s);
    clear_help_lines(s);
    write_heading(s, 53, "  DELETE VEHICLE  ");
    if (!any_active_vehicle(s.control)) {
        show_no_active_vehicles(s);
        show_notice_for_a_while(s);
        finish_operation(s);
        return;
    }
    help_line(s, 21, texts_of(Operation::remove).short_esc);
    draw_vehicle_list(s);
    if (run_name_prompt(s, Operation::remove) == NameOutcome::found) {
        delete_vehicle(s.control, s.found_slot);
        finish_operation(s);
    }
}

void change_global_defaults(TvehmgrState& s) {
    clear_help_lines(s);
    help_line(s, 21, texts_of(Operation::change).long_esc);
    help_line(s, 22, texts_of(Operation::change).enter);
    clear_rows(s, {3, 4});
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

// Asks "CHANGE FUEL-LOG FILE (Y/N): " until one of Y, y, N, n is typed.
char ask_change_fuel_log(TvehmgrState& s) {
    Console& c = s.console;
    c.write_at(prompt_row, 2, prompt_colour, "CHANGE FUEL-LOG FILE (Y/N): ");
    s.message.shown = false;
    s.field_width = 1;
    c.move_cursor(prompt_row, 30);
    c.show_cursor(true);
    shade_field(s);
    c.move_cursor(prompt_row, 30);
    for (;;) {
        c.set_colour(value_colour);
        char ch = c.wait_key();
        clear_message_if_pending(s);
        if (ch == 'Y' || ch == 'y' || ch == 'N' || ch == 'n') {
            c.write_text(std::string(1, ch));
            c.show_cursor(false);
            return ch;
        }
        c.beep();
        show_message(s, 9, "* INVALID CHARACTER *", true);
    }
}

// The beginning odometer of the vehicle's fuel log, rewritten only when a new value is
// typed. Only the record number, the odometer and the fill flag of record 1 change.
void change_beginning_odometer(TvehmgrState& s) {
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
    clear_rows(s, {3, 4});
    clear_message_line(s);
    clear_work_area(s);
    if (!run_code_texts_entry(s)) return;
    // The texts are stored whatever the answer to the fuel-log question.
    write_slot(s, s.found_slot, ' ', s.name_key, s.working);
    clear_rows(s, {3});
    clear_work_area(s);
    clear_help_lines(s);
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
    clear_help_lines(s);
    write_heading(s, 58, "  CHANGE DEFAULTS  ");
    // The message stays: the global defaults can be changed without any vehicle.
    if (!any_active_vehicle(s.control)) show_no_active_vehicles(s);
    help_line(s, 21, texts_of(Operation::change).short_esc);
    help_line(s, 22, global_help);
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
    s.console.set_colour(7, 0);
    s.console.flush_keys();
    s.console.show_cursor(false);
    hand_over(s.console, "TMENU.EXE");
}

void start_vehicle_manager(TvehmgrState& s) {
    Console& c = s.console;
    c.set_text_mode();
    c.set_colour(2, 0);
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
