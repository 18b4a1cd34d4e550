// The report generator's frame: start-up with the report request, REPORT MENU #1, the
// report options screen, the destination and printer questions, and the finish that
// returns to the menu. The reports are the rows of report_kinds.cpp; their bodies are in
// files of their own.
#include "reports.h"
#include "screen/screen_parts.h"

#include "program/program.h"

namespace {

constexpr int date_message_column = 32;
constexpr int slot_message_column = 29;
constexpr int answer_message_column = 32;

void put_char_at(Console& console, int row, int column, unsigned char ch) {
    console.move_cursor(row, column);
    console.write_line(std::string(1, static_cast<char>(ch)));
}

void clear_rows(Console& console, int first, int last, int width) {
    console.set_colour(0);
    for (int row = first; row <= last; ++row) {
        console.move_cursor(row, 1);
        console.write_text(std::string(width, ' '));
    }
}

// Rows 21-24 keep column 80 untouched: a character there would scroll the screen.
void clear_help_rows(Console& console) { clear_rows(console, 21, 24, 79); }

void write_line_at(Console& console, int row, int column, int colour, std::string_view text) {
    console.write_at(row, column, colour, text);
    console.new_line();
}

void close_open_files(TlgtmState& state) {
    if (state.log.is_open()) close_file(state.log);
    if (state.report_file.is_open()) close_report_file(state.report_file);
    if (state.control.is_open()) close_file(state.control);
}

// ---- start-up and REPORT MENU #1 ----

void draw_frame(Console& console, const TlgtmState& state) {
    // Shown as the log programs show it: a control byte of a damaged field is a blank.
    const std::string name = shown_text(state.vehicle.name);
    draw_bar(console, 1, 1, screen_columns, upper_half_block);
    console.set_colour(3);
    console.move_cursor(1, 5);
    console.write_line(" " + name + " ");
    draw_bar(console, 19, 1, screen_columns, lower_half_block);
    // The bar resumes right after the name: exactly one blank follows it.
    size_t first_blank = name.find(' ', 1);
    if (first_blank != std::string::npos && first_blank < 8)
        draw_bar(console, 1, static_cast<int>(first_blank) + 7, 14, upper_half_block);
    console.set_colour(2);
}

// A key label is shown only for a report of the table that answers that key here.
bool menu_key_answers(Key key) {
    for (const ReportKind& kind : report_kinds())
        if (kind.menu_key == key) return true;
    return false;
}

void draw_report_menu(Console& console) {
    write_line_at(console, 1, 60, 12, "  PRINT REPORTS  ");
    write_line_at(console, 5, 29, 7, "**  REPORT MENU #1  **");
    if (menu_key_answers(Key::f1)) write_line_at(console, 9, 12, 15, "F1");
    write_line_at(console, 9, 17, 2, "FUEL-LOG");
    if (menu_key_answers(Key::f2)) write_line_at(console, 11, 12, 15, "F2");
    write_line_at(console, 11, 17, 2, "TRAVEL-LOG");
    if (menu_key_answers(Key::f3)) write_line_at(console, 13, 12, 15, "F3");
    write_line_at(console, 13, 17, 2, "MAINT/ACCESS/MISC-LOG");
    write_line_at(console, 13, 50, 15, "F10");
    write_line_at(console, 13, 55, 2, "RETURN TO REPORT MENU");
}

int centred_column(std::string_view text) {
    int column = (screen_columns - static_cast<int>(text.size())) / 2 + 1;
    return column < 1 ? 1 : column;
}

void start_up(Console& console, TlgtmState& state) {
    console.set_text_mode();
    console.set_colour(2, 0);
    console.show_cursor(false);
    state.drive = read_data_drive();
    open_control_file(state.control, state.drive);
    state.company = read_company_record(state.control);
    // The request is cleared before anything is drawn, so that it is used only once even
    // when this run ends in a failure.
    std::string request = read_report_request(state.control);
    write_report_request(state.control, "  ");
    state.vehicle = read_control_record(state.control, 1);
    state.report = report_kind(request);
    state.mode = state.report ? TlgtmState::Mode::report : TlgtmState::Mode::start;

    draw_frame(console, state);
    if (state.mode == TlgtmState::Mode::start) {
        draw_report_menu(console);
        state.mode = TlgtmState::Mode::menu;
        if (!state.pending_message.empty()) {
            show_message(console, state.message, state.pending_message,
                         centred_column(state.pending_message));
            state.pending_message.clear();
        }
    }
}

// The common end of every report, of Esc in the options and of "N" to the printer.
void finish(Console& console, TlgtmState& state) {
    if (state.log.is_open()) close_file(state.log);
    if (state.report_file.is_open()) close_report_file(state.report_file);
    state.mode = TlgtmState::Mode::start;
    clear_rows(console, 3, 18, screen_columns);
    clear_help_rows(console);
    state.message.shown = false;
}

// ---- the report options screen ----

struct OptionSlot {
    enum Kind { from, to, paid, maint, loan, travel } kind;
    int index = 0;
    Field field;
};

constexpr int paid_first_row = 7, paid_column = 14;
constexpr int maint_first_row = 7, maint_column = 50;
constexpr int loan_column = 71;
constexpr int loan_rows[3] = {7, 9, 12};
constexpr int travel_first_row = 7, travel_column = 16, travel_text_column = 20;

Field selection_field(int row, int column, std::string accepted) {
    Field field = code_field(row, column, slot_message_column);
    field.positions = {CodePosition{std::move(accepted), "* INVALID CHARACTER *", slot_message_column, ""}};
    field.keep_cursor_on_leave = true;
    return field;
}

std::vector<OptionSlot> option_slots(const ReportKind& report) {
    std::vector<OptionSlot> slots;
    Field from = date_field(4, 7, "", date_message_column);
    from.keep_cursor_on_leave = true;
    Field to = date_field(4, 20, "", date_message_column);
    to.keep_cursor_on_leave = true;
    slots.push_back({OptionSlot::from, 0, from});
    slots.push_back({OptionSlot::to, 0, to});
    if (report.groups.paid)
        for (int i = 0; i < 6; ++i)
            slots.push_back({OptionSlot::paid, i, selection_field(paid_first_row + i, paid_column, " ABCDEF")});
    if (report.groups.travel)
        for (int i = 0; i < 4; ++i)
            slots.push_back({OptionSlot::travel, i, selection_field(travel_first_row + i, travel_column, " ABCD")});
    if (report.groups.maint_and_loans) {
        for (int i = 0; i < 8; ++i)
            slots.push_back({OptionSlot::maint, i, selection_field(maint_first_row + i, maint_column, " GHIJKLMN")});
        for (int i = 0; i < 3; ++i)
            slots.push_back({OptionSlot::loan, i, selection_field(loan_rows[i], loan_column, " Y")});
    }
    return slots;
}

// A typed letter that is not the slot's own is shown but not kept: a slot either selects
// its own code or nothing.
void store_completed(ReportOptions& options, const OptionSlot& slot, const std::string& value) {
    char c = value.empty() ? ' ' : value[0];
    switch (slot.kind) {
    case OptionSlot::from: options.from = value; break;
    case OptionSlot::to: options.to = value; break;
    case OptionSlot::paid:
        if (c == ' ' || c == "ABCDEF"[slot.index]) options.paid[slot.index] = c;
        break;
    case OptionSlot::maint:
        if (c == ' ' || c == "GHIJKLMN"[slot.index]) options.maint[slot.index] = c;
        break;
    case OptionSlot::travel:
        if (c == ' ' || c == "ABCD"[slot.index]) options.travel[slot.index] = c;
        break;
    case OptionSlot::loan:
        // The loan choices exclude one another.
        options.loan = {' ', ' ', ' '};
        options.loan[slot.index] = c;
        break;
    }
}

void draw_option_values(Console& console, ReportOptions& options, const ReportKind& report) {
    write_line_at(console, 4, 7, 2, shown_text(options.from));
    write_line_at(console, 4, 20, 2, shown_text(options.to));
    if (report.groups.paid)
        for (int i = 0; i < 6; ++i)
            write_line_at(console, paid_first_row + i, paid_column, 2, std::string(1, options.paid[i]));
    if (report.groups.travel)
        for (int i = 0; i < 4; ++i)
            write_line_at(console, travel_first_row + i, travel_column, 2, std::string(1, options.travel[i]));
    if (!report.groups.maint_and_loans) return;
    for (int i = 0; i < 8; ++i)
        write_line_at(console, maint_first_row + i, maint_column, 2, std::string(1, options.maint[i]));
    if (options.loan[0] == ' ' && options.loan[1] == ' ' && options.loan[2] == ' ')
        options.loan[loan_all] = 'Y';
    for (int i = 0; i < 3; ++i) write_line_at(console, loan_rows[i], loan_column, 2, std::string(1, options.loan[i]));
}

void draw_options_screen(Console& console, TlgtmState& state, const ReportKind& report) {
    clear_rows(console, 3, 18, screen_columns);
    clear_help_rows(console);
    write_line_at(console, 21, 59, 11, "Home = PREVIOUS FIELD");
    write_line_at(console, 22, 59, 11, "End  = NEXT FIELD");
    write_line_at(console, 22, 2, 11, "Enter = CONTINUE REPORT");
    write_line_at(console, 21, 2, 11, "Esc   = RETURN TO REPORT MENU #1");
    if (report.bar_cell_before_title) {
        console.set_colour(1);
        put_char_at(console, 1, report.title_column - 1, upper_half_block);
    }
    write_line_at(console, 1, report.title_column, 12, report.title);
    write_line_at(console, 4, 1, 15, "FROM: ");
    write_line_at(console, 4, 16, 15, "TO: ");

    if (report.groups.paid)
        for (int i = 0; i < 6; ++i) {
            write_line_at(console, paid_first_row + i, 1, 15, i == 0 ? "PAID CODES:    = " : "               = ");
            write_line_at(console, paid_first_row + i, 18, 15, shown_text(state.vehicle.paid[i]));
        }
    if (report.groups.travel)
        for (int i = 0; i < 4; ++i) {
            write_line_at(console, travel_first_row + i, 1, 15,
                          i == 0 ? "TRAVEL CODES:    = " : "                 = ");
            write_line_at(console, travel_first_row + i, travel_text_column, 15, shown_text(state.vehicle.travel[i]));
        }
    if (report.groups.maint_and_loans) {
        for (int i = 0; i < 8; ++i) {
            write_line_at(console, maint_first_row + i, 36, 15,
                          i == 0 ? "MAINT CODES:    = " : "                = ");
            write_line_at(console, maint_first_row + i, 54, 15, shown_text(state.vehicle.maint[i]));
        }
        write_line_at(console, 7, 73, 15, "= ALL");
        write_line_at(console, 9, 73, 15, "= LOANS");
        write_line_at(console, 10, 75, 15, "ONLY");
        write_line_at(console, 12, 73, 15, "=  NOT");
        write_line_at(console, 13, 75, 15, "LOANS");
    }
    draw_option_values(console, state.options, report);
}

// Visits the option fields until Enter (true) or Esc (false). After the last field the
// values are shown again and editing goes back to FROM.
bool edit_options(Console& console, TlgtmState& state, const ReportKind& report) {
    std::vector<OptionSlot> slots = option_slots(report);
    const int last = static_cast<int>(slots.size()) - 1;
    int i = 0;
    for (;;) {
        std::string committed;
        // Home and End never beep here: they wrap round from the first and last field.
        FieldResult result = change_field(console, state.message, slots[i].field, committed, false, false);
        switch (result) {
        case FieldResult::completed:
            store_completed(state.options, slots[i], committed);
            [[fallthrough]];
        case FieldResult::next:
            if (i == last) {
                draw_option_values(console, state.options, report);
                i = 0;
            } else {
                ++i;
            }
            break;
        case FieldResult::previous:
            i = i == 0 ? last : i - 1;
            break;
        case FieldResult::finished:
            draw_option_values(console, state.options, report);
            return true;
        case FieldResult::cancelled:
            return false;
        default:
            break;
        }
    }
}

// ---- destination and printer ----

// A shaded answer cell read with wait_key; keys outside the answers beep and show the
// message, which stays until the report starts.
char ask_answer(Console& console, TlgtmState& state, int column, std::string_view answers,
                std::string_view refusal) {
    for (;;) {
        console.set_colour(shade_colour);
        put_char_at(console, 16, column, shade_char);
        console.move_cursor(16, column);
        console.show_cursor(true);
        console.set_colour(typed_colour);
        char key = console.wait_key();
        if (key != 0 && answers.find(key) != std::string_view::npos) {
            console.write_text(std::string(1, key));
            console.show_cursor(false);
            return key >= 'a' ? static_cast<char>(key - 32) : key;
        }
        show_message(console, state.message, refusal, answer_message_column);
    }
}

void ask_question(Console& console, std::string_view question) {
    console.flush_keys();
    write_line_at(console, 16, 2, 6, question);
    console.beep();
    console.beep();
}

void clear_question_row(Console& console) {
    int row = console.cursor_row(), column = console.cursor_column();
    clear_rows(console, 16, 16, screen_columns);
    console.move_cursor(row, column);
}

// REPORT.GAS or REPORT.MNT would be the log of a vehicle named REPORT: such a vehicle
// (only possible in old files) cannot have its report written to a file.
bool file_would_replace_log(const TlgtmState& state) { return current_vehicle_name(state.vehicle) == "REPORT"; }

char ask_destination(Console& console, TlgtmState& state, const ReportKind& report) {
    ask_question(console, "PRINT TO PRINTER (P), SCREEN (S), OR FILE (F): ");
    for (;;) {
        char destination = ask_answer(console, state, 49, "PpSsFf", "* P, S, OR F *");
        if (destination != 'F' || !file_would_replace_log(state)) return destination;
        std::string refusal = report.file_refusal;
        show_message(console, state.message, refusal, centred_column(refusal));
    }
}

bool printer_ready(Console& console, TlgtmState& state) {
    clear_question_row(console);
    ask_question(console, "IS PRINTER READY (Y/N): ");
    char answer = ask_answer(console, state, 26, "YyNn", "* Y OR N *");
    clear_question_row(console);
    return answer == 'Y';
}

// ---- running a report ----

std::string log_name(const TlgtmState& state, const ReportKind& report) {
    return log_file_name(state.drive, state.vehicle.name, report.extension);
}

bool open_log(TlgtmState& state, const ReportKind& report) { return report.open(state.log, log_name(state, report)); }

// A report needs a selected vehicle and a file with at least one record; otherwise the
// user is told so on REPORT MENU #1 and no file is opened or created.
bool log_available(TlgtmState& state, const ReportKind& report) {
    if (current_vehicle_name(state.vehicle).empty()) {
        state.pending_message = "* NO VEHICLE SELECTED - SELECT ONE IN THE VEHICLE MANAGER *";
        return false;
    }
    if (!open_log(state, report)) {
        state.pending_message = report.missing + log_name(state, report) + " IS MISSING OR EMPTY *";
        return false;
    }
    return true;
}

void produce_report(Console& console, TlgtmState& state, const ReportKind& report) {
    const ReportTexts texts = report_texts(state.vehicle, state.company);
    const ReportInput input{state.log, state.options, texts, state.drive, state.vehicle};
    switch (state.options.destination) {
    case 'P':
        write_message(console, state.message, report.printing_message, report.printing_column);
        open_log(state, report);
        report.print(console.printer, PrintedOn::printer, input);
        console.printer.finish();
        break;
    case 'S':
        open_log(state, report);
        report.show(console, input);
        break;
    case 'F':
        write_message(console, state.message, report.creating_message, report.creating_column);
        open_report_file(state.report_file, std::string(1, state.drive) + ":" + report.report_file);
        open_log(state, report);
        report.print(state.report_file, PrintedOn::report_file, input);
        break;
    }
}

void run_report(Console& console, TlgtmState& state, const ReportKind& report) {
    state.options = ReportOptions{};
    if (!log_available(state, report)) {
        finish(console, state);
        return;
    }
    report.defaults(state.log, state.options);
    close_file(state.log);

    if (report.asks_options) {
        draw_options_screen(console, state, report);
        if (!edit_options(console, state, report)) {
            finish(console, state);
            return;
        }
        confirm_options(state.options);
    } else {
        clear_rows(console, 3, 18, screen_columns);
        write_line_at(console, 1, report.title_column, 12, report.title);
    }
    clear_help_rows(console);

    state.options.destination = ask_destination(console, state, report);
    if (state.options.destination == 'P' && !printer_ready(console, state)) {
        finish(console, state);
        return;
    }
    produce_report(console, state, report);
    finish(console, state);
}

}  // namespace

void run_tlgtm(Console& console) {
    TlgtmState state;
    start_program(console);
    start_up(console, state);
    for (;;) {
        if (state.mode == TlgtmState::Mode::report) run_report(console, state, *state.report);
        if (state.mode == TlgtmState::Mode::start) {
            close_open_files(state);
            start_up(console, state);
            continue;
        }
        if (state.mode == TlgtmState::Mode::leave) {
            close_open_files(state);
            console.set_colour(7, 0);
            console.clear_screen();
            console.flush_keys();
            console.flush_keys();
            hand_over(console, "TLMENU.EXE");
        }
        const Key key = classify_key(console.read_key());
        if (key == Key::none) continue;
        clear_message(console, state.message);
        for (const ReportKind& kind : report_kinds()) {
            if (kind.menu_key != Key::none && kind.menu_key == key) {
                state.mode = TlgtmState::Mode::report;
                state.report = &kind;
            }
        }
        if (key == Key::f10) state.mode = TlgtmState::Mode::leave;
    }
}
