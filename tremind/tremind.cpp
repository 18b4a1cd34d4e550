/*
 * Shows what is due on the current vehicle, five items to a page, and lets the user add, change,
 * delete, mark done and print. start_up opens the two books that run_tremind then works on. The
 * list is worked out anew by reload_list, so a command writes to a book and has the list rebuilt
 * instead of editing list items. Commands find their item through the selected index and report
 * back with a Next value, which tells the key loop how much of the screen to restore. The page
 * start and the selected index are kept in step by move_choice and reload_list, the page start
 * being a multiple of five.
 */
#include "tremind.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/numbers.h"
#include "files/control_files.h"
#include "files/log_file.h"
#include "files/service_book_file.h"
#include "program/log_browser.h"
#include "program/program.h"
#include "screen/field_entry.h"
#include "screen/keys.h"
#include "screen/screen_parts.h"
#include "ledger/due_list.h"
#include "report/due_report.h"

namespace {

using namespace browse_layout;

// The due list is not a log in record order but a list worked out from two books and the
// logs, so the page holds items, two rows each, and the user picks one with the cursor
// keys instead of typing a record number.
constexpr int items_per_page = 5;
constexpr int as_of_row = 2;     // "AS OF ..." from the as-of column, above the headings
constexpr int as_of_column = 2;
constexpr int selected_background = 1;
// On the blue bar of the chosen item light red and yellow are hard to read: the state
// stands there as a label of its own, white on red or black on brown, and the rest of the
// row in white.
struct Label {
    int foreground, background;
};
constexpr Label overdue_label{15, 4};
constexpr Label due_soon_label{0, 6};
constexpr char marker = '\x10';  // the code page's right-pointing triangle

// The title starts at column 59 and is 20 characters long, so it ends at column 78; show_title
// works from these two figures.
const BrowseFrame frame{59, "  SERVICE DUE LIST  ", 24};

struct RemindSlot {
    long position = 0;
};

// Both books stay open from start_up until the program is left. list is empty until the first
// reload_list, and the forms take their units and current odometer from it, so that load must come
// before the first command.
struct RemindState : LogBook<RemindSlot> {
    using LogBook::LogBook;
    RecordFile reminders;  // the .REM book; files.log is the .SRV book
    DueList list;
    int top = 0;       // the list's item in the page's first place
    int selected = 0;  // the item the commands act on
};

using Book = RemindState;

std::string vehicle_name(const RemindState& s) { return current_vehicle_name(s.current.record); }

const DueItem* selected_item(const RemindState& s) {
    if (s.list.items.empty()) return nullptr;
    return &s.list.items[static_cast<size_t>(s.selected)];
}

// ---- Drawing ----

void draw_static_screen(RemindState& s) {
    // The title bar shows the vehicle's name, so s.current must be filled before this runs. The
    // rule under the headings arrives with '=' characters, which are exchanged here for the
    // screen's double line.
    Console& con = s.con;
    draw_title_bar(con, vehicle_name(s));
    con.write_at(heading_row, 1, colour::heading, due_heading_line());
    std::string rule = due_heading_rule();
    std::replace(rule.begin(), rule.end(), '=', static_cast<char>(double_rule));
    con.write_at(underline_row, 1, colour::heading, rule);
    draw_lower_bar(con);
    con.set_colour(colour::normal);
}

// Needs a freshly read list, since the line is made from it. The row is blanked first so that a
// shorter line leaves nothing of the old one behind.
void draw_as_of_line(RemindState& s) {
    blank_row_keeping_cursor(s.con, as_of_row);
    s.con.write_at(as_of_row, as_of_column, colour::caption, due_as_of_line(s.list));
}

// Row 24 at column 30 is free for the Up/Down line because the command table uses rows 21 to 23 in
// that column.
const std::vector<HelpLine> paging_help = {
    {21, paging_help_column, "PgUp = BACK 5"},
    {22, paging_help_column, "PgDn = FORWARD 5"},
    {23, paging_help_column, "Home = TOP OF LIST"},
    {24, paging_help_column, "End  = END OF LIST"},
    {24, 30, "Up/Down = CHOOSE"},
};

void draw_item(RemindState& s, int index) {
    Console& con = s.con;
    const DueItem& item = s.list.items[static_cast<size_t>(index)];
    // Two rows to an item: with top at 5, item 7 starts four rows below the first slot. The index
    // must lie on the current page, or the item lands outside the list's area.
    const int row = first_slot_row + 2 * (index - s.top);
    const bool chosen = index == s.selected;
    const int background = chosen ? selected_background : 0;
    DueLines lines = due_item_lines(item, s.list.units);
    // Padding to the full screen width carries the bar's background to the edge and overwrites
    // what stood in the row before. It also makes sure there is a first character for the marker
    // to replace.
    lines.first.resize(screen_columns, ' ');
    lines.second.resize(screen_columns, ' ');
    if (chosen) lines.first[0] = marker;
    con.set_colour(chosen ? colour::highlight : colour::normal, background);
    con.move_cursor(row, 1);
    con.write_text(lines.first);
    con.move_cursor(row + 1, 1);
    if (!chosen) {
        con.set_colour(due_state_colour(item.state), background);
        con.write_text(lines.second);
    } else {
        con.set_colour(colour::highlight, background);
        con.write_text(lines.second);
        if (item.state == DueState::overdue || item.state == DueState::due_soon) {
            const Label label = item.state == DueState::overdue ? overdue_label : due_soon_label;
            // The label runs from the state column to the last character that is not a blank, so
            // the state has to be the last text in this row. For a blank row find_last_not_of
            // gives npos, which wraps to 0 when 1 is added, and the test below then writes no
            // label.
            const size_t end = lines.second.find_last_not_of(' ') + 1;
            const size_t start = static_cast<size_t>(due_state_column - 1);
            con.set_colour(label.foreground, label.background);
            con.move_cursor(row + 1, due_state_column);
            if (end > start) con.write_text(std::string_view(lines.second).substr(start, end - start));
        }
    }
    con.set_colour(colour::normal, colour::black);
}

void draw_page(RemindState& s) {
    // Blanks the ten rows of the page before drawing, because a last page with fewer than five
    // items would otherwise keep rows of the page shown before.
    blank_rows(s.con, first_slot_row, first_slot_row + 2 * items_per_page - 1, screen_columns);
    if (s.list.items.empty()) {
        s.con.write_at(first_slot_row, due_text_column, colour::normal, "NO SERVICES SCHEDULED AND NO OPEN REMINDERS");
        return;
    }
    // One past the last item on the page: with 12 items and top at 10 this is 12, so two items are
    // drawn.
    const int last = std::min(static_cast<int>(s.list.items.size()), s.top + items_per_page);
    for (int index = s.top; index < last; ++index) draw_item(s, index);
    s.con.set_colour(colour::normal, colour::black);
}

// The list worked out again from the books and the logs; the choice stays at its place in
// the list, on the page that shows it.
void reload_list(RemindState& s) {
    s.list = read_due_list(s.current.drive, vehicle_name(s));
    const int count = static_cast<int>(s.list.items.size());
    // The inner max keeps the upper bound at 0 for an empty list, as clamp needs a bound that is
    // not below the lower one. If the last of 11 items goes, selected falls from 10 to 9.
    s.selected = std::clamp(s.selected, 0, std::max(0, count - 1));
    // The page moves when the choice is no longer on it: selected 9 with top still at 10 gives 9 /
    // 5 * 5 = 5. Whole-number division keeps top a multiple of five.
    if (s.selected < s.top || s.selected >= s.top + items_per_page) s.top = s.selected / items_per_page * items_per_page;
    draw_as_of_line(s);
    draw_page(s);
}

// ---- Choosing and paging ----

// Up and Down move the choice (and the page with it); PgUp, PgDn, Home and End turn the
// page and choose its first item.
bool move_choice(RemindState& s, Key key) {
    const int count = static_cast<int>(s.list.items.size());
    // False means the key was not used here, and the caller goes on to look for a command. A
    // movement key that changes nothing, such as Up on the first item, still returns true.
    if (count == 0) return false;
    // First item of the last page: 12 items give 11 / 5 * 5 = 10, and 10 items give 9 / 5 * 5 = 5.
    // Taking 1 from the count keeps a full last page from being followed by an empty one.
    const int last_top = (count - 1) / items_per_page * items_per_page;
    int selected = s.selected, top = s.top;
    switch (key) {
    case Key::up: selected = std::max(0, selected - 1); break;
    case Key::down: selected = std::min(count - 1, selected + 1); break;
    case Key::page_up: top = std::max(0, top - items_per_page); selected = top; break;
    case Key::page_down: top = std::min(last_top, top + items_per_page); selected = top; break;
    case Key::home: top = 0; selected = 0; break;
    case Key::end: top = last_top; selected = top; break;
    default: return false;
    }
    // These two lines matter for Up and Down, which change selected alone: Down from item 4 to 5
    // turns top from 0 to 5, and Up from 5 to 4 turns it back to 0.
    if (selected < top) top = selected / items_per_page * items_per_page;
    if (selected >= top + items_per_page) top = selected / items_per_page * items_per_page;
    const bool page_turned = top != s.top;
    const int before = s.selected;
    s.selected = selected;
    s.top = top;
    // A turned page is drawn whole. On the same page just two items change their look, and both
    // are drawn after s.selected is set, because draw_item reads it to decide which one gets the
    // bar.
    if (page_turned) {
        draw_page(s);
    } else if (before != selected) {
        draw_item(s, before);
        draw_item(s, selected);
    }
    return true;
}

// ---- Forms on the entry line ----

Field interval_digits(int column, int width, int message_column) {
    // Tab fills in zeros to the field's width, such as 00000 for miles. Zero stands for no value
    // given, which all_zero tests in the checks of the forms.
    Field f = digits_field(entry_row, column, width, message_column);
    f.tab_completes = true;
    f.tab_value = std::string(static_cast<size_t>(width), '0');
    return f;
}

// Code, service, miles and months, in the columns of the list.
std::vector<Field> service_form() {
    Field code = code_field(entry_row, due_code_column, 2);
    // The code must be one of the letters G to N, in either case; service_from passes the letter
    // on as it was typed.
    code.positions = {{"GHIJKLMNghijklmn", "* G - N *", 2, ""}};
    Field text = text_field(entry_row, due_text_column, 24, 2);
    text.completes_when_full = true;
    text.beep_when_full = false;
    text.enter = EnterKey::refused;
    text.tab_completes = true;
    // The order of the fields is shared with service_from, service_values and the checks, which
    // use the same indexes: 0 code, 1 text, 2 miles, 3 months.
    return {code, text, interval_digits(due_miles_column + 1, 5, 20), interval_digits(due_months_column, 2, 30)};
}

// Text, due date and due odometer, in the columns of the list.
std::vector<Field> reminder_form(const std::string& default_date) {
    Field text = text_field(entry_row, due_text_column, 40, 2);
    text.completes_when_full = true;
    text.beep_when_full = false;
    text.enter = EnterKey::refused;
    text.tab_completes = true;
    Field date = date_field(entry_row, due_next_date_column, default_date, 40);
    date.tab_completes = true;
    // Tab leaves eight blanks for a reminder without a date; the odometer must then give the due
    // point.
    date.tab_value = std::string(8, ' ');
    // Here the order is 0 text, 1 date, 2 odometer, on which reminder_values and both reminder
    // commands depend.
    return {text, date, interval_digits(due_next_odometer_column + 1, 6, 50)};
}

// A service needs an interval of the vehicle's distance, of months or both.
Refusal no_interval(const RemindState& s) {
    // The last number is the index of the miles field in the service form, to which the entry goes
    // back. The KM text is shorter and so starts one column further right.
    if (units_info(s.list.units).km) return {"* GIVE KM OR MONTHS *", 29, 2};
    return {"* GIVE MILES OR MONTHS *", 28, 2};
}
const char* const no_due = "* GIVE A DUE DATE OR ODOMETER *";

bool all_zero(const std::string& digits) { return text_to_number(digits) == 0; }


// Takes the values in the order of service_form. The numbers go through text_to_number and
// digits_text, so they are stored in one layout however they were typed.
ServiceLine service_from(const std::vector<std::string>& v) {
    ServiceLine line;
    line.code = v[0].empty() ? ' ' : v[0][0];
    line.text = v[1];
    line.miles = digits_text(text_to_number(v[2]), 5);
    line.months = digits_text(text_to_number(v[3]), 2);
    return line;
}

// The values a service line shows in its form.
std::vector<std::string> service_values(const ServiceLine& line) {
    // Cut to the field's width so that the digits fit the entry field exactly. The text is padded
    // to 24 for the same reason, and 24 must follow the width given in service_form.
    auto digits = [](double value, int width) { return digits_text(value, width).substr(0, static_cast<size_t>(width)); };
    std::string text = shown_text(line.text);
    text.resize(24, ' ');
    return {std::string(1, line.code), text, digits(line.miles_value(), 5), digits(line.months_value(), 2)};
}

// The lengths 40, 8 and 6 match the fields of reminder_form, and the values stand in that form's
// order.
std::vector<std::string> reminder_values(const Reminder& reminder) {
    std::string text = shown_text(reminder.text);
    text.resize(40, ' ');
    std::string date = shown_text(reminder.due_date);
    date.resize(8, ' ');
    std::string odometer = digits_text(reminder.due_odometer_value(), 6).substr(0, 6);
    return {text, date, odometer};
}

// Both vectors must run in the same order, with at least one value for each field, since values is
// indexed by the form's size.
void draw_values(Console& con, const std::vector<Field>& form, const std::vector<std::string>& values) {
    for (size_t i = 0; i < form.size(); ++i)
        con.write_at(entry_row, form[i].column, colour::normal, shown_value(form[i], values[i]));
}

// A command's title ends where the display title ends (column 78), so that none of it is
// left over.
void show_title(RemindState& s, std::string_view title) {
    // The title column 59 plus 20 characters gives 79. A ten-character title such as "  CHANGE  "
    // therefore starts at column 69 and ends at 78.
    const int display_end = frame.title_column + static_cast<int>(frame.title.size());  // just past it
    show_command_title(s.con, frame, display_end - static_cast<int>(title.size()), title);
}

void begin_command(RemindState& s, std::string_view title, std::string_view esc_help) {
    show_title(s, title);
    clear_help_area(s.con, frame);
    write_keeping_cursor(s.con, help_row(1), help_column, colour::help, esc_help);
    // Keys typed ahead are dropped so that they are not taken as input to the form or as the
    // answer to the question that follows.
    s.con.flush_keys();
}

// The book is full when a further record could not be numbered.
bool book_full(RemindState& s, long number) {
    return book_is_full(s.con, s.message, number, "* THE BOOK IS FULL - NO MORE RECORDS CAN BE ADDED *", 15);
}

// Kind and position are compared together because services and reminders are numbered in separate
// books and can share a number. Without a match the choice stays as it was. The page is neither
// moved nor drawn here, so callers return Next::reload to have reload_list do it.
void choose_position(RemindState& s, DueKind kind, long position) {
    for (size_t i = 0; i < s.list.items.size(); ++i)
        if (s.list.items[i].kind == kind && s.list.items[i].position == position) s.selected = static_cast<int>(i);
}

// ---- Commands ----

Next add_service(Book& s) {
    begin_command(s, "  ADD SERVICE  ", "Esc = CANCEL ADD");
    std::vector<Field> form = service_form();
    std::vector<std::string> values;
    // The check captures values by reference and reads the miles entered before the months, so
    // values must outlive the form. It sits on the last field because the miles alone cannot show
    // whether an interval is missing.
    form[3].check = [&](const std::string& months) -> std::optional<Refusal> {
        // Miles is the first of the two: the entry starts again there.
        if (all_zero(values[2]) && all_zero(months)) return no_interval(s);
        return std::nullopt;
    };
    for (const Field& f : form) draw_mask(s.con, f);
    FieldResult result = run_entry_form(s.con, s.message, form, values);
    blank_row_keeping_cursor(s.con, entry_row);
    if (result != FieldResult::written) return Next::redraw;
    // The number is taken once the form is complete, so a cancelled add leaves the book untouched.
    const long number = new_book_record_number(s.files.log);
    if (book_full(s, number)) return Next::redraw;
    write_service_line(s.files.log, number, service_from(values));
    // The new item's place is unknown until the list has been worked out again, so the list is
    // read before choose_position looks for the record. Next::reload then brings up the page that
    // holds it.
    reload_list(s);
    choose_position(s, DueKind::service, number);
    return Next::reload;
}

Next add_reminder(Book& s) {
    begin_command(s, "  ADD REMINDER  ", "Esc = CANCEL ADD");
    std::vector<Field> form = reminder_form(date_text(today()));
    std::vector<std::string> values;
    // A date or an odometer is enough, so the test waits for the last field. A refusal sends the
    // entry back to field 1, the date.
    form[2].check = [&](const std::string& odometer) -> std::optional<Refusal> {
        if (!reminder_has_due(values[1], odometer)) return Refusal{no_due, 25, 1};
        return std::nullopt;
    };
    for (const Field& f : form) draw_mask(s.con, f);
    FieldResult result = run_entry_form(s.con, s.message, form, values);
    blank_row_keeping_cursor(s.con, entry_row);
    if (result != FieldResult::written) return Next::redraw;
    const long number = new_book_record_number(s.reminders);
    if (book_full(s, number)) return Next::redraw;
    // The current odometer comes from the list's history, as last read by reload_list.
    write_reminder(s.reminders, number, typed_reminder(values[0], values[1], values[2], s.list.history.current_odometer));
    reload_list(s);
    choose_position(s, DueKind::reminder, number);
    return Next::reload;
}

// Card dates are kept on their cards, not here.
bool refuse_card_item(RemindState& s, const DueItem& item) {
    // Returns true once the refusal is on the screen. Callers then return Next::stay, which draws
    // nothing, so the message stands until the next key clears it.
    if (item.kind != DueKind::registration && item.kind != DueKind::insurance) return false;
    const char* text = item.kind == DueKind::registration ? "* CHANGE IT ON THE IDENTIFICATION CARD *"
                                                          : "* CHANGE IT ON THE INSURANCE CARD *";
    show_message(s.con, s.message, text, 22);
    return true;
}

Next change_item(Book& s) {
    const DueItem* item = selected_item(s);
    if (!item) return Next::stay;
    if (refuse_card_item(s, *item)) return Next::stay;
    // Copied out of the item because reload_list below replaces the list that item points into,
    // and choose_position needs both afterwards.
    const DueKind kind = item->kind;
    const long position = item->position;
    begin_command(s, "  CHANGE  ", "Esc = CANCEL CHANGE");
    write_keeping_cursor(s.con, help_row(2), help_column, colour::help, "Enter = WRITE CHANGE");
    write_keeping_cursor(s.con, help_row(3), help_column, colour::help, "Home/End = PREVIOUS/NEXT FIELD");
    std::vector<Field> form;
    std::vector<std::string> old_values;
    ChangeCheck check;
    if (kind == DueKind::service) {
        form = service_form();
        old_values = service_values(read_service_line(s.files.log, position));
        check = [&](const std::vector<std::string>& committed) -> std::optional<FormRefusal> {
            // The rule is tested on the old values and the committed ones taken together, so that
            // an interval already in the record counts when just the text is changed. The same
            // merge after the form gives what is written.
            std::vector<std::string> v = kept_or_committed(old_values, committed);
            if (all_zero(v[2]) && all_zero(v[3])) return FormRefusal{2, no_interval(s).message, no_interval(s).column};
            return std::nullopt;
        };
    } else {
        form = reminder_form(date_text(today()));
        old_values = reminder_values(read_reminder(s.reminders, position));
        check = [&](const std::vector<std::string>& committed) -> std::optional<FormRefusal> {
            std::vector<std::string> v = kept_or_committed(old_values, committed);
            if (!reminder_has_due(v[1], v[2])) return FormRefusal{1, no_due, 25};
            return std::nullopt;
        };
    }
    draw_values(s.con, form, old_values);
    std::vector<std::string> committed(form.size());
    FieldResult result = run_change_form(s.con, s.message, form, committed, 0, check);
    blank_row_keeping_cursor(s.con, entry_row);
    s.con.show_cursor(false);
    if (result != FieldResult::finished) return Next::redraw;
    std::vector<std::string> v = kept_or_committed(old_values, committed);
    if (kind == DueKind::service) {
        write_service_line(s.files.log, position, service_from(v));
    } else {
        // The record is read again and three of its fields replaced, so that the rest of it, such
        // as the done mark and its date, is written back as it was.
        Reminder reminder = read_reminder(s.reminders, position);
        reminder.text = v[0];
        reminder.due_date = v[1];
        // An odometer of zero means none was given and is stored as blanks, not as zeros.
        reminder.due_odometer = all_zero(v[2]) ? std::string(7, ' ') : digits_text(text_to_number(v[2]), 6);
        write_reminder(s.reminders, position, reminder);
    }
    reload_list(s);
    choose_position(s, kind, position);
    return Next::reload;
}

Next delete_item(Book& s) {
    const DueItem* item = selected_item(s);
    if (!item) return Next::stay;
    if (refuse_card_item(s, *item)) return Next::stay;
    const DueKind kind = item->kind;
    const long position = item->position;
    begin_command(s, "  DELETE  ", "Esc   = CANCEL DELETE");
    write_keeping_cursor(s.con, help_row(2), help_column, colour::help, "Enter = WRITE DELETE");
    if (!ask_are_you_sure(s.con, s.message)) return Next::redraw;
    // The kind picks the book, since the position alone does not tell which of the two it belongs
    // to.
    mark_book_record_deleted(kind == DueKind::service ? s.files.log : s.reminders, position);
    // No item is chosen by record here: the index stays, so the next item moves up into the
    // choice. After the last of three is deleted, index 2 becomes 1.
    reload_list(s);
    return Next::reload;
}

Next mark_done(Book& s) {
    const DueItem* item = selected_item(s);
    if (!item) return Next::stay;
    if (refuse_card_item(s, *item)) return Next::stay;
    if (item->kind == DueKind::service) {
        // A service is done when the maintenance log says so.
        show_message(s.con, s.message, "* A SERVICE IS DONE BY ITS RECORD IN THE MAINT LOG *", 15);
        return Next::stay;
    }
    Reminder reminder = read_reminder(s.reminders, item->position);
    reminder.done = 'Y';
    reminder.done_date = date_text(today());
    write_reminder(s.reminders, item->position, reminder);
    reload_list(s);
    // Title and help were not replaced by this command, and the list has just been drawn, so there
    // is nothing left for the key loop to restore.
    return Next::stay;
}

Next print_list(Book& s) {
    show_title(s, "  PRINT LIST  ");
    s.con.flush_keys();
    clear_help_area(s.con, frame);
    s.con.write_at(entry_row, prompt_column, colour::prompt, "IS PRINTER READY (Y/N): ");
    s.con.beep();
    s.con.beep();
    const char answer = ask_yes_no(s.con, s.message, entry_row, printer_answer_column, printer_message_column);
    blank_row_keeping_cursor(s.con, entry_row);
    clear_message(s.con, s.message);
    if (answer == 'Y' || answer == 'y') {
        write_message(s.con, s.message, "* PRINTING SERVICE DUE LIST - PLEASE WAIT *", 19);
        // Puts the message on the screen before the printing starts, so that the user sees it
        // during the wait.
        s.con.present();
        // The report is made from a list read at this moment, not from the one on the screen.
        // s.list stays as it is, which is why a redraw without a reload is enough afterwards.
        print_due_report(s.con.printer, read_due_list(s.current.drive, vehicle_name(s)), s.current.company.name,
                         s.current.record.name);
        s.con.printer.finish();
        clear_message(s.con, s.message);
    }
    return Next::redraw;
}

// The table serves both the help area and the key loop, so a new entry gives a command its key and
// its help line together. F10 is handled in run_tremind itself.
const std::vector<Command<Book>> commands = {
    {Key::f1, {21, 2, "F1  = ADD SERVICE"}, add_service},
    {Key::f2, {22, 2, "F2  = CHANGE"}, change_item},
    {Key::f3, {23, 2, "F3  = DELETE"}, delete_item},
    {Key::f4, {21, 30, "F4  = ADD REMINDER"}, add_reminder},
    {Key::f5, {22, 30, "F5  = MARK DONE"}, mark_done},
    {Key::f9, {23, 30, "F9  = PRINT LIST"}, print_list},
};

void draw_browse_help(RemindState& s) {
    // The kit's paging help speaks of pages of ten records; this page holds five items.
    clear_help_area(s.con, frame);
    for (const HelpLine& line : help_lines(frame, commands))
        write_keeping_cursor(s.con, line.row, line.column, colour::help, line.text);
    for (const HelpLine& line : paging_help) write_keeping_cursor(s.con, line.row, line.column, colour::help, line.text);
    s.con.set_colour(colour::normal, colour::black);
}

void draw_browse_title(RemindState& s) {
    // The bar is drawn first and runs to the screen's edge, covering a command's title before the
    // program's own is written over it.
    draw_bar(s.con, title_row, frame.title_column, screen_columns, upper_half_block);
    s.con.write_at(title_row, frame.title_column, colour::title, frame.title);
    s.con.set_colour(colour::normal, colour::black);
}

// start_up relies on this not coming back: it goes straight on to use the vehicle's name and the
// opened books.
[[noreturn]] void refuse_to_start(RemindState& s, const std::string& text) {
    refuse_to_start(s.con, s.message, s.files, text);
}

void start_up(RemindState& s) {
    // Fills s.current, from which the title bar, the vehicle's name and the drive for both books
    // are taken, so it has to come first.
    s.current = start_log_program(s.con, s.files);
    draw_static_screen(s);
    const std::string name = vehicle_name(s);
    if (name.empty()) refuse_to_start(s, "* NO VEHICLE SELECTED - PRESS ANY KEY *");
    // Neither book is created here: only the vehicle manager makes them. An empty book
    // (its placeholder alone, or no whole record) is a list with nothing in it.
    if (!open_service_book(s.files.log, service_book_name(s.current.drive, name)))
        refuse_to_start(s, "* SERVICE SCHEDULE FILE " + name + ".SRV NOT FOUND - PRESS ANY KEY *");
    if (!open_service_book(s.reminders, reminder_book_name(s.current.drive, name)))
        refuse_to_start(s, "* REMINDER FILE " + name + ".REM NOT FOUND - PRESS ANY KEY *");
}

}  // namespace

void run_tremind(Console& console) {
    RemindState s(console);
    start_up(s);
    draw_browse_title(s);
    draw_browse_help(s);
    reload_list(s);
    for (;;) {
        const Key key = classify_key(console.read_key());
        // Input that stands for no key is passed over before the message is cleared, so a message
        // stays up until a real key is pressed.
        if (key == Key::none) continue;
        clear_message(console, s.message);
        if (move_choice(s, key)) continue;
        if (key == Key::f10) {
            // The reminder book is closed here because leave_log_program is handed s.files, which
            // holds the service book but not this one.
            close_file(s.reminders);
            leave_log_program(console, s.files);
        }
        const Command<Book>* command = nullptr;
        for (const Command<Book>& c : commands)
            if (c.key == key) command = &c;
        if (!command) continue;
        // After stay the screen is left as the command made it. After redraw the title, help and
        // page come back from the list in memory, as for a cancelled command; after reload the
        // list is read again because a book has changed.
        switch (command->run(s)) {
        case Next::stay: break;
        case Next::redraw:
            draw_browse_title(s);
            draw_browse_help(s);
            draw_page(s);
            break;
        case Next::reload:
            draw_browse_title(s);
            draw_browse_help(s);
            reload_list(s);
            break;
        case Next::leave:
            close_file(s.reminders);
            leave_log_program(console, s.files);
        }
    }
}
