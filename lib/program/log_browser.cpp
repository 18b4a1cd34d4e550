/*
 * Carries a log program from start-up to hand-over and supplies the page arithmetic, frame drawing
 * and prompts that the templates in the header call. start_log_program comes first, because
 * open_vehicle_log builds the log's name from the drive and control record it returns. Start-up
 * refusals and F10 both end in leave_log_program, which does not return. While browsing,
 * paging_bottom picks the bottom record and page_span tells LogPage::load how many rows to fill.
 * The prompts share the entry row and the message row, so one has to finish before the next
 * begins.
 */
#include "program/log_browser.h"

#include <algorithm>

#include "core/numbers.h"
#include "files/log_file.h"
#include "program/program.h"

namespace {

// Blanks up to column 79 only: a character in column 80 of row 24 scrolls the screen, and
// row 25 is blanked no further than its help reaches.
constexpr int help_width = screen_columns - 1;
constexpr int last_row_help_width = 40;

// The record-number prompt and the printer question, on the entry line.
constexpr int record_number_column = 23;
constexpr int record_number_message_column = 14;
constexpr int printing_notice_column = 20;
constexpr int are_you_sure_column = 30;

}  // namespace

// ---- Start and leave ----

void refuse_to_start(Console& console, MessageLine& message, LogProgramFiles& files, const std::string& text) {
    show_message(console, message, text, centred_column(text));
    console.wait_key();
    leave_log_program(console, files);
}

CurrentVehicle start_log_program(Console& console, LogProgramFiles& files) {
    start_program(console);
    console.set_text_mode();
    console.set_colour(colour::normal, colour::black);
    console.show_cursor(false);
    CurrentVehicle vehicle;
    vehicle.drive = read_data_drive();
    // The drive must be known before the control file can be opened, and both reads below need
    // that file open.
    open_control_file(files.control, vehicle.drive);
    vehicle.company = read_company_record(files.control);
    vehicle.record = read_control_record(files.control, 1);
    return vehicle;
}

void open_vehicle_log(Console& console, MessageLine& message, LogProgramFiles& files,
                      const CurrentVehicle& vehicle, const std::string& extension,
                      const std::string& label, int record_length) {
    const std::string name = current_vehicle_name(vehicle.record);
    // refuse_to_start does not return, so the code below can count on a name and, after the next
    // check, on an open log.
    if (name.empty()) refuse_to_start(console, message, files, "* NO VEHICLE SELECTED - PRESS ANY KEY *");
    // Neither a missing nor an empty log is created or written: both lack the first record
    // that every page and computation starts from.
    const std::string file = name + extension;
    if (!open_existing_record_file(files.log, log_file_name(vehicle.drive, name, extension), record_length))
        refuse_to_start(console, message, files, "* " + label + " FILE " + file + " NOT FOUND - PRESS ANY KEY *");
    // A file shorter than one record counts as empty: with the default length of 128, 127 bytes
    // are refused and 128 accepted.
    if (file_length(files.log) < record_length)
        refuse_to_start(console, message, files, "* " + label + " FILE " + file + " IS EMPTY - PRESS ANY KEY *");
}

// Also reached when no vehicle is selected and the log was never opened, so close_file has to
// accept such a file. hand_over must not return, since this function is declared noreturn.
void leave_log_program(Console& console, LogProgramFiles& files) {
    close_file(files.log);
    close_file(files.control);
    console.set_colour(colour::heading, colour::black);
    console.clear_screen();
    console.flush_keys();
    console.flush_keys();
    hand_over(console, "TMENU.EXE");
}

// ---- The screen's rows ----

void draw_title_bar(Console& console, std::string_view name) {
    draw_bar(console, browse_layout::title_row, 1, screen_columns, upper_half_block);
    console.write_at(browse_layout::title_row, browse_layout::name_column, colour::caption,
                     " " + std::string(name) + " ");
}

std::string title_bar_name(const std::string& stored) {
    std::string name = shown_text(stored);
    // For an all-blank name find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // text is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

void draw_column_headings(Console& console, std::string_view headings, std::initializer_list<RuleSpan> rules) {
    console.write_at(browse_layout::heading_row, 1, colour::heading, headings);
    // Both ends are included: first 5 and last 12 draw 8 characters.
    for (const RuleSpan& rule : rules)
        console.write_at(browse_layout::underline_row, rule.first, colour::heading,
                         std::string(static_cast<size_t>(rule.last - rule.first + 1), static_cast<char>(double_rule)));
}

void draw_lower_bar(Console& console) {
    draw_bar(console, browse_layout::lower_bar_row, 1, screen_columns, lower_half_block);
}

// ---- The page ----

PageSpan page_span(long bottom, int slots) {
    PageSpan span;
    // With 10 slots, bottom 23 gives 10 rows and base 13 (records 14 to 23); bottom 4 gives 4 rows
    // and base 0. Bottom 0, an empty log, gives no rows.
    span.rows = std::clamp<long>(bottom, 0, slots);
    span.base = bottom - span.rows;
    return span;
}

std::optional<long> paging_bottom(Key key, long records, long base, long first, long last, int slots) {
    const bool at_top = first == 1;
    // On a short page the bottom slot is empty and last is 0, so comparing last with records would
    // miss the end; the count settles that case.
    const bool at_end = records <= slots || last == records;
    switch (key) {
    case Key::page_up:  // from near the top it goes to the first full page
        if (at_top) return std::nullopt;
        // With 35 records and 10 slots, base 25 loads the page ending at 25, then base 15 the one
        // ending at 15. That leaves base 5, too few for a full page, so the next press gives 10
        // and shows records 1 to 10.
        return records > slots - 1 && base < slots ? slots : base;
    case Key::page_down:
        if (at_end) return std::nullopt;
        // The next page ends two page lengths after base: base 0 gives 20. Near the end it is cut
        // to the last record, so base 20 of 35 records gives 35 and the page overlaps the one
        // before. With one slot, base 2 (card 3) gives 4.
        return std::min(base + 2L * slots, records);
    case Key::home:
        if (at_top) return std::nullopt;
        return slots;
    case Key::end:
        if (at_end) return std::nullopt;
        return records;
    default:
        return std::nullopt;
    }
}

// ---- The browse screen's frame ----

void clear_help_area(Console& console, const BrowseFrame& frame) {
    for (int row = browse_layout::first_help_row; row <= frame.last_help_row; ++row)
        write_keeping_cursor(console, row, 1, console.screen.foreground,
                             std::string(row == screen_rows ? last_row_help_width : help_width, ' '));
}

// Called before a page is loaded, because LogPage::load draws filled slots only and a short page
// would leave old rows standing below it.
void clear_page_rows(Console& console) {
    blank_rows(console, browse_layout::first_slot_row, browse_layout::entry_row, screen_columns);
}

// Nothing to the right of the new title is redrawn, so it has to reach the display title's end or
// the tail of that title stays visible.
void show_command_title(Console& console, const BrowseFrame& frame, int column, std::string_view text) {
    // A title that starts left of the display title's column has no bar before it.
    if (column > frame.title_column)
        draw_bar(console, browse_layout::title_row, frame.title_column, column - 1, upper_half_block);
    console.write_at(browse_layout::title_row, column, colour::title, text);
}

void draw_help_lines(Console& console, const std::vector<HelpLine>& helps) {
    // The default frame serves only for its paging texts; its title and rows are not used in
    // drawing help.
    draw_help_lines(console, helps, BrowseFrame{});
}

void draw_help_lines(Console& console, const std::vector<HelpLine>& helps, const BrowseFrame& frame) {
    using namespace browse_layout;
    for (const HelpLine& line : helps) write_keeping_cursor(console, line.row, line.column, colour::help, line.text);
    int row = first_help_row;
    for (std::string_view text : frame.paging_help)
        write_keeping_cursor(console, row++, paging_help_column, colour::help, text);
    console.set_colour(colour::normal);
}

int ask_record_slot(Console& console, MessageLine& message, const std::function<int(long)>& slot_for) {
    using namespace browse_layout;
    console.set_colour(colour::prompt);
    console.flush_keys();
    console.write_at(entry_row, prompt_column, colour::prompt, "ENTER RECORD NUMBER: ");
    // The prompt's 21 characters start at column 2, so the field begins right after them at column
    // 23.
    const Field number = digits_field(entry_row, record_number_column, 4, record_number_message_column);
    for (;;) {
        draw_mask(console, number);
        std::string typed;
        // Esc returns without blanking the prompt here; a command that answers Next::redraw or
        // Next::reload has the entry line blanked by the browser.
        if (enter_field(console, message, number, typed, true) == FieldResult::cancelled) return 0;
        const int slot = slot_for(static_cast<long>(text_to_number(typed)));
        if (slot != 0) {
            blank_row_keeping_cursor(console, entry_row);
            clear_message(console, message);
            return slot;
        }
        show_message(console, message, "* INVALID RECORD NUMBER *", record_number_message_column);
    }
}

bool ask_are_you_sure(Console& console, MessageLine& message) {
    write_message(console, message, "** ARE YOU SURE? **", are_you_sure_column, colour::prompt);
    console.beep();
    console.beep();
    Key key = Key::none;
    while (key != Key::esc && key != Key::enter) key = classify_key(console.read_key());
    clear_message(console, message);
    return key == Key::enter;
}

bool book_is_full(Console& console, MessageLine& message, long next_number, std::string_view notice,
                  int column) {
    // The highest number itself may still be used; only the one after it is refused.
    if (next_number <= max_log_records) return false;
    show_message(console, message, notice, column);
    console.wait_key();
    clear_message(console, message);
    return true;
}

void print_form_question(Console& console, MessageLine& message, const BrowseFrame& frame,
                         std::string_view notice, const std::function<void(TextOutput&)>& print) {
    using namespace browse_layout;
    show_command_title(console, frame, 63, "  PRINT FORM  ");
    // Keys typed before the question must not be taken as its answer.
    console.flush_keys();
    clear_help_area(console, frame);
    console.write_at(entry_row, prompt_column, colour::prompt, "IS PRINTER READY (Y/N): ");
    console.beep();
    console.beep();
    const char answer = ask_yes_no(console, message, entry_row, printer_answer_column, printer_message_column);
    if (answer == 'Y' || answer == 'y') {
        blank_row_keeping_cursor(console, entry_row);
        clear_message(console, message);
        write_message(console, message, notice, printing_notice_column);
        // Brings the notice to the screen before print starts, since it is cleared again as soon
        // as the printer has finished.
        console.present();
        print(console.printer);
        console.printer.finish();
        clear_message(console, message);
    } else {
        clear_message(console, message);
        blank_row_keeping_cursor(console, entry_row);
    }
}
