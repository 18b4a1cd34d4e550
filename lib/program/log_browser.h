// The log browser: what every book that shows a vehicle's log a page at a time is built
// on (the fuel log and the maintenance log; a travel log or a card book the same way). A
// book is its layout and its command table; the kit owns the rest:
//   - start and leave: the screen started, the control file and the current vehicle read,
//     the vehicle's log opened (or the refusal when there is none), and the hand-over back
//     to the main menu;
//   - the page: ten slots on rows 5-14, loaded from the bottom record up, and the one
//     paging rule of PgUp, PgDn, Home and End;
//   - the command loop: a key read, the paging keys acted on, any other key looked up in
//     the book's command table, whose handler says what comes next;
//   - the browse screen's frame: the display title, the help lines of the commands and of
//     the paging keys, the entry line (row 16) and the message line (row 18);
//   - the record-number prompt and the printer question.
// A card book is a browser whose page holds one record (page_slots of its own: 1).
// See docs/screen-kit.md.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/control_files.h"
#include "files/record_file.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/field_entry.h"
#include "screen/keys.h"
#include "screen/screen_parts.h"

// ---- Start and leave ----

struct LogProgramFiles {
    RecordFile control;
    RecordFile log;
};

struct CurrentVehicle {
    char drive = 0;
    CompanyRecord company;
    ControlRecord record;  // record 1 of the control file: name and code texts
};

// The common start of a log program: screen cleared, colour 2 on 0, cursor hidden; the
// data drive read, the control file opened, its company and current-vehicle records read.
CurrentVehicle start_log_program(Console& console, LogProgramFiles& files);

// Opens the current vehicle's log ("<name><extension>", e.g. ".GAS") for browsing. With
// no vehicle selected, or the log missing or empty, says so on the message line, waits
// for a key and goes back to the main menu; no file is created. label names the log in
// the message ("FUEL-LOG"); a card book gives its own record length.
void open_vehicle_log(Console& console, MessageLine& message, LogProgramFiles& files,
                      const CurrentVehicle& vehicle, const std::string& extension,
                      const std::string& label, int record_length = 128);

// A program that cannot start: the text centred on the message line, a key waited for, and
// back to the main menu.
[[noreturn]] void refuse_to_start(Console& console, MessageLine& message, LogProgramFiles& files,
                                  const std::string& text);

// The closing steps of a log program and the hand-over to the main menu.
[[noreturn]] void leave_log_program(Console& console, LogProgramFiles& files);

// ---- The screen's rows ----

namespace browse_layout {
constexpr int title_row = 1;
constexpr int name_column = 5;      // the vehicle's name in the title bar
constexpr int heading_row = 3;      // the column headings
constexpr int underline_row = 4;    // their double rules
constexpr int first_slot_row = 5;   // slot k on row 4 + k
constexpr int slot_row(int k) { return first_slot_row + k - 1; }
constexpr int entry_row = 16;       // prompts, forms and questions
constexpr int lower_bar_row = 19;
constexpr int first_help_row = 21;
constexpr int help_column = 2;      // the commands' help, rows 21-25
constexpr int paging_help_column = 60;  // also the field keys' help while a change covers it
constexpr int prompt_column = 2;    // a prompt or question on the entry line
// "IS PRINTER READY (Y/N): ": the answer's cell, and where its refusal starts on row 18.
constexpr int printer_answer_column = 26;
constexpr int printer_message_column = 32;
// The help line of a command's help area: 1 on row 21 to 5 on row 25.
constexpr int help_row(int line) { return first_help_row + line - 1; }
// The code lists shown while a code is typed: two to a row from row 21, at columns 41 and
// 61, over the right half of the help area (blanked from column 40).
constexpr int legend_area_column = 40;
constexpr int legend_area_width = 40;
constexpr int legend_row(int index) { return first_help_row + index / 2; }
constexpr int legend_column(int index) { return index % 2 == 0 ? 41 : 61; }
}  // namespace browse_layout

// Row 1: the title bar, with the vehicle's name one blank either side at column 5.
void draw_title_bar(Console& console, std::string_view name);
// A stored vehicle name as the title bar shows it: safe to show, trailing blanks dropped.
std::string title_bar_name(const std::string& stored);
// The first and last column of a column's double rule on row 4.
struct RuleSpan {
    int first;
    int last;
};
// Row 3: the column headings; row 4: a double rule under each column; both in colour 7.
void draw_column_headings(Console& console, std::string_view headings, std::initializer_list<RuleSpan> rules);
// Row 19: the lower bar.
void draw_lower_bar(Console& console);

constexpr int page_slots = 10;

// ---- The page ----

// The rows a page ending with record bottom fills (the first ones from the top) and the
// record before its first row.
struct PageSpan {
    long rows = 0;
    long base = 0;
};
PageSpan page_span(long bottom, int slots = page_slots);

// The bottom record of the page a paging key loads, or nothing when the key does nothing:
// PgUp the ten before (from near the top the first full page), PgDn the ten after (at most
// to the end), Home the first page, End the last. records: the log's record count; base:
// the record just before the top row (0 when the page starts at record 1); first / last:
// the records in the top and bottom rows (0 for an empty row).
std::optional<long> paging_bottom(Key key, long records, long base, long first, long last,
                                  int slots = page_slots);

// A book's row: where the record lies in the log (0 for an empty row) and the record as read.
template <typename Record>
struct RecordSlot {
    long position = 0;
    Record record;
};

// The slots of a page. Slot is the book's row: default-constructible, with a `long
// position` (where the record lies in the log; 0 for an empty slot).
template <typename Slot>
struct LogPage {
    // A card book's page holds one record: LogPage(1).
    explicit LogPage(int slot_count = page_slots) : slots(static_cast<size_t>(slot_count) + 1) {}

    long records = 0;  // the log's record count when it was last counted
    long base = 0;     // the record just before the top row
    std::vector<Slot> slots;  // [1..slot_count]; [0] unused

    int size() const { return static_cast<int>(slots.size()) - 1; }
    long first() const { return slots[1].position; }
    long last() const { return slots[size()].position; }
    // The record in the lowest filled slot (the page's bottom).
    long bottom() const {
        int k = size();
        while (k > 1 && slots[k].position == 0) --k;
        return slots[k].position;
    }
    // The slot showing a record, 0 when it is not on the page.
    int slot_of(long position) const {
        for (int k = 1; k <= size(); ++k)
            if (position != 0 && slots[k].position == position) return k;
        return 0;
    }
    // Reads the page ending with record bottom into the slots from the top (read(position)
    // gives a slot) and draws every filled slot from the top (draw(k)); the rest are
    // emptied and left as they stand on screen.
    template <typename Read, typename Draw>
    void load(long bottom, Read read, Draw draw) {
        PageSpan span = page_span(bottom, size());
        for (Slot& slot : slots) slot = Slot{};
        long position = bottom;
        for (long k = span.rows; k >= 1; --k, --position) slots[static_cast<size_t>(k)] = read(position);
        base = span.base;
        for (int k = 1; k <= size() && slots[k].position > 0; ++k) draw(k);
    }
};

// The page ending with record bottom loaded and drawn (see LogPage::load); the colour is
// left at the page colour.
template <typename Slot, typename Read, typename Draw>
void show_page(Console& console, LogPage<Slot>& page, long bottom, Read read, Draw draw) {
    page.load(bottom, read, draw);
    console.set_colour(colour::normal);
}

// What every book's state starts with: the console and its message line, the control file
// and the log, the current vehicle's texts and the page.
template <typename Slot>
struct LogBook {
    explicit LogBook(Console& c) : con(c) {}
    Console& con;
    MessageLine message;
    LogProgramFiles files;
    CurrentVehicle current;  // the company (name) and the current vehicle (name, code texts)
    LogPage<Slot> page;      // slots 1..10 on rows 5..14
};

// ---- The command table ----

// A line of the help area: its place and text ("F1  = ADD" at row 21, column 2).
struct HelpLine {
    int row = 0;
    int column = browse_layout::help_column;
    std::string_view text;
};

// What follows a command.
enum class Next {
    stay,    // back to the keys, the screen as the command left it
    redraw,  // the display title, the entry line and the help lines again; the page kept
    reload,  // the whole browse screen again, with the log's last page
    leave,   // the closing steps and back to the main menu
};

// One command of a book: its key, its help line (drawn at row, column in the help colour
// while the browse screen shows) and what it does.
template <typename Book>
struct Command {
    Key key;
    HelpLine help;
    Next (*run)(Book& book);
};

// ---- The browse screen's frame ----

// What the kit draws of a book's browse screen.
struct BrowseFrame {
    int title_column;        // where "  DISPLAY ...  " starts; the commands' titles end it
    std::string_view title;  // "  DISPLAY FUEL-LOG  "
    int last_help_row;       // the lowest row the help lines use (24 or 25)
    // The paging keys' help at column 60, rows 21-24 (a card book pages card by card).
    std::array<std::string_view, 4> paging_help = {"PgUp = BACK 10  ", "PgDn = FORWARD 10 ",
                                                   "Home = TOP OF FILE", "End  = END OF FILE"};
};

// The help area (rows 21 up to the frame's last help row) blanked, 79 columns wide and 40
// on row 25, so that nothing scrolls; the cursor stays.
void clear_help_area(Console& console, const BrowseFrame& frame);
// The page rows and the entry line blanked (rows 5-16).
void clear_page_rows(Console& console);
// A command's title in row 1: the bar from the display title's column up to it, then the
// title ("  ADD FUEL-LOG  ") in the title colour.
void show_command_title(Console& console, const BrowseFrame& frame, int column, std::string_view text);
// The help lines of the commands and of the paging keys; the colour is left at 2.
void draw_help_lines(Console& console, const std::vector<HelpLine>& helps);
// The same with the frame's own paging help.
void draw_help_lines(Console& console, const std::vector<HelpLine>& helps, const BrowseFrame& frame);

// The record-number prompt on the entry line: "ENTER RECORD NUMBER: " and a four-digit
// field. slot_for(n) gives the slot of record number n, or 0 when n may not be chosen
// ("* INVALID RECORD NUMBER *", and the field starts again). Keys typed ahead are dropped
// once, before the prompt. The chosen slot, with the entry line and the message cleared;
// 0 on Esc.
int ask_record_slot(Console& console, MessageLine& message, const std::function<int(long)>& slot_for);

// The printer question of a print form: the command title "  PRINT FORM  ", "IS PRINTER
// READY (Y/N): " with two beeps, and on "Y" the notice on the message line while print
// writes the form to the printer. The entry line and the message are cleared either way.
void print_form_question(Console& console, MessageLine& message, const BrowseFrame& frame,
                         std::string_view notice, const std::function<void(TextOutput&)>& print);

// The question before a delete: "** ARE YOU SURE? **" on the message line in the prompt
// colour with two beeps, then keys read until Esc or Enter; the message cleared. True on
// Enter. The book draws its help lines ("Enter = WRITE DELETE") before asking.
bool ask_are_you_sure(Console& console, MessageLine& message);

// Record numbers are 2-byte integers: a book of 32767 records cannot number another. With
// next_number beyond that, the notice is said on the message line before any typing, a key
// is waited for and the message cleared; true then, and the adding ends.
bool book_is_full(Console& console, MessageLine& message, long next_number, std::string_view notice,
                  int column);

// ---- The command loop ----

// While records are added: the page ending with the last record, shown again when the
// last record is not on it, or a short page after a record was just written.
template <typename Slot, typename Load>
void keep_last_record_shown(Console& console, const LogPage<Slot>& page, bool just_written, Load load) {
    const long n = page.records;
    if ((n > page.size() && page.last() != n) || (n <= page.size() && just_written)) {
        clear_page_rows(console);
        load(n);
    }
}

// What a book gives the step that adds records one after another (add_records).
struct RecordAdding {
    // A text and the column where it starts on its row.
    struct Placed {
        int column;
        std::string_view text;
    };
    Placed title;        // the command's title on row 1: {61, "  ADD FUEL-LOG  "}
    Placed full_notice;  // on the message line when the book cannot number another record
    std::function<long()> count;  // the log's records
    // The number the next record takes, when it is not the one after the last (a book whose
    // placeholder the first record replaces).
    std::function<long(long records)> next_number = nullptr;
    std::function<void(long bottom)> load;  // the page ending with record bottom
    // With the log's count, before the page is brought to the last record: what the next
    // form starts from, read at the point where it always was (a record written keeps the
    // unused bytes of the record read last, so the reads keep their order).
    std::function<void(long records)> prepare = nullptr;
    // One record: its form drawn and typed, then the record written and true; false on Esc.
    // page.records is the log's count while it runs.
    std::function<bool(long number)> add_one;
    // After a record is written, the help area blanked: the form's rows blanked for the
    // next one (the entry line when not given).
    std::function<void()> clear_form = nullptr;
};

// Adds records until Esc or a full book: the command's title, the help area blanked; then
// for each record the page brought to the log's last record (keep_last_record_shown), the
// full-book notice (book_is_full), the book's form (add_one). Paging goes on afterwards from
// a page ending at the last record; the cursor is hidden.
template <typename Slot>
void add_records(Console& console, MessageLine& message, const BrowseFrame& frame, LogPage<Slot>& page,
                 const RecordAdding& adding) {
    show_command_title(console, frame, adding.title.column, adding.title.text);
    console.set_colour(colour::normal);
    clear_help_area(console, frame);
    long& n = page.records;
    bool written = false;  // a record was just written: the page shows it first
    for (;;) {
        n = adding.count();
        if (adding.prepare) adding.prepare(n);
        keep_last_record_shown(console, page, written, adding.load);
        if (written) {
            written = false;
            continue;
        }
        const long number = adding.next_number ? adding.next_number(n) : n + 1;
        // Said with the page already showing the last record.
        if (book_is_full(console, message, number, adding.full_notice.text, adding.full_notice.column)) break;
        if (!adding.add_one(number)) break;
        clear_help_area(console, frame);
        if (adding.clear_form)
            adding.clear_form();
        else
            blank_row_keeping_cursor(console, browse_layout::entry_row);
        written = true;
    }
    page.base = n - page.size();
    console.show_cursor(false);
}

// The help lines of a book's commands and of F10, which every book has: back to the main
// menu, on the lowest help row.
template <typename Book>
std::vector<HelpLine> help_lines(const BrowseFrame& frame, const std::vector<Command<Book>>& commands) {
    std::vector<HelpLine> out;
    for (const Command<Book>& c : commands)
        if (!c.help.text.empty()) out.push_back(c.help);
    out.push_back({frame.last_help_row, browse_layout::help_column, "F10 = RETURN TO MAIN MENU"});
    return out;
}

// A book's browse screen over its page: the kit draws the frame and pages, the book loads
// and draws its rows (load(bottom) reads the page ending with record bottom into the
// page's slots and draws them) and counts its records.
template <typename Book, typename Slot>
struct Browser {
    Book& book;
    LogPage<Slot>& page;
    const BrowseFrame& frame;
    const std::vector<Command<Book>>& commands;  // F10 is the kit's own
    std::function<long()> count;
    std::function<void(long bottom)> load;

    std::vector<HelpLine> helps() const { return help_lines(frame, commands); }
    void draw_title(Console& console) const {
        console.write_at(browse_layout::title_row, frame.title_column, colour::title, frame.title);
    }
    // The whole browse screen: page rows and help cleared, title, help, the last page.
    void show(Console& console) const {
        clear_page_rows(console);
        clear_help_area(console, frame);
        draw_title(console);
        draw_help_lines(console, helps(), frame);
        page.records = count();
        load(page.records);
    }
    // After a command: the title, the entry line and the help again; the page stays.
    void redraw(Console& console) const {
        draw_title(console);
        blank_row_keeping_cursor(console, browse_layout::entry_row);
        clear_help_area(console, frame);
        draw_help_lines(console, helps(), frame);
    }
    // Shows the browse screen and reads keys until a command leaves.
    [[noreturn]] void run(Console& console, LogProgramFiles& files) const {
        show(console);
        for (;;) {
            const Key key = classify_key(console.read_key());
            if (is_paging_key(key)) {
                if (auto bottom = paging_bottom(key, page.records, page.base, page.first(), page.last(), page.size())) {
                    clear_page_rows(console);
                    load(*bottom);
                }
                continue;
            }
            if (key == Key::f10) leave_log_program(console, files);
            const Command<Book>* command = nullptr;
            for (const Command<Book>& c : commands)
                if (c.key == key) command = &c;
            if (!command) continue;
            switch (command->run(book)) {
            case Next::stay: break;
            case Next::redraw: redraw(console); break;
            case Next::reload: show(console); break;
            case Next::leave: leave_log_program(console, files);
            }
        }
    }
};

// Runs a book that has started (its log open): the browse screen and its keys until F10.
template <typename Book>
[[noreturn]] void run_browser(Book& book, const BrowseFrame& frame, const std::vector<Command<Book>>& commands,
                              std::function<long()> count, std::function<void(long bottom)> load) {
    Browser<Book, typename decltype(book.page.slots)::value_type> browser{
        book, book.page, frame, commands, std::move(count), std::move(load)};
    browser.run(book.con, book.files);
}
