// The report generator's frame: start-up with the report request, REPORT MENU #1, the
// report options screen, the destination and printer questions, and the finish that
// returns to the menu. The reports are the rows of report_kinds.cpp; their bodies are in
// files of their own. What each screen holds is worked out here as a list of texts, and
// its questions and the options' form as descriptions; the screen kit draws and runs them,
// called from run_tlgtm and run_report alone.
#include <span>

#include "files/vehicle_units.h"
#include "reports.h"
#include "screen/screen_parts.h"

#include "program/program.h"

namespace {

// The frame every screen of the report generator stands in: the title bar with the vehicle,
// the work area between the bars, the help rows under them, the question line and the
// columns of the messages that refuse what was typed.
namespace frame_layout {
constexpr int title_row = 1;
constexpr int name_column = 5;  // " NAME " on the title bar
constexpr int name_width = 8;
constexpr int lower_bar_row = 19;
constexpr int first_work_row = 3, last_work_row = 18;
// Rows 21-24 keep column 80 untouched: a character there would scroll the screen.
constexpr int first_help_row = 21, last_help_row = 24, help_width = 79;
constexpr int question_row = 16, question_column = 2;
constexpr int destination_answer_column = 49;  // after "... OR FILE (F): "
constexpr int printer_answer_column = 26;      // after "IS PRINTER READY (Y/N): "
constexpr int date_message_column = 32;
constexpr int slot_message_column = 29;
constexpr int answer_message_column = 32;
}  // namespace frame_layout

// REPORT MENU #1: its title on the bar, its heading, the logs' reports in a column and the
// way back beside the last of them.
namespace menu_layout {
constexpr int title_column = 60;
constexpr int heading_row = 5, heading_column = 29;
constexpr int key_column = 12, text_column = 17;
constexpr int return_row = 13, return_key_column = 50, return_text_column = 55;
}  // namespace menu_layout

// The options screen: FROM and TO on one row, under them the code selections in columns
// (a slot to type in, its text to the right), and the loan choices at the far right with
// their labels.
namespace options_layout {
constexpr int dates_row = 4;
constexpr int from_label_column = 1, from_column = 7;
constexpr int to_label_column = 16, to_column = 20;
constexpr int first_code_row = 7;  // the first code of every column
constexpr int paid_label_column = 1, paid_column = 14, paid_text_column = 18;
constexpr int travel_label_column = 1, travel_column = 16, travel_text_column = 20;
constexpr int maint_label_column = 36, maint_column = 50, maint_text_column = 54;
constexpr int loan_column = 71, loan_label_column = 73;
constexpr int loan_rows[3] = {7, 9, 12};       // all, loans only, not loans
constexpr int loan_label_second_column = 75;   // "ONLY" and "LOANS" on the row under their choice
constexpr int help_column = 2, field_help_column = 59;
}  // namespace options_layout

using frame_layout::answer_message_column, frame_layout::date_message_column, frame_layout::slot_message_column;

// What every screen of the generator writes: a text at its place, its line ended.
ScreenText line_at(int row, int column, int colour, std::string_view text) {
    return {row, column, colour, std::string(text)};
}

void add_work_area_blanked(ScreenTexts& texts) {
    add_blank_rows(texts, frame_layout::first_work_row, frame_layout::last_work_row, screen_columns);
}

void add_help_rows_blanked(ScreenTexts& texts) {
    add_blank_rows(texts, frame_layout::first_help_row, frame_layout::last_help_row, frame_layout::help_width);
}

void close_open_files(TlgtmState& state) {
    if (state.log.is_open()) close_file(state.log);
    if (state.report_file.is_open()) close_report_file(state.report_file);
    if (state.control.is_open()) close_file(state.control);
}

// ---- start-up and REPORT MENU #1 ----

// Record 1 and the company of TML.CTL, and the report the menu asked for there, if any.
// The request is cleared before anything is drawn, so that it is used only once even when
// this run ends in a failure. The clearing reaches the disk here, before the first screen,
// so that going back to the menu after a report finds the control file clean; a request
// already clear is left as it is.
void read_request(TlgtmState& state) {
    state.drive = read_data_drive();
    open_control_file(state.control, state.drive);
    state.company = read_company_record(state.control);
    std::string request = read_report_request(state.control);
    if (request != "  ") {
        write_report_request(state.control, "  ");
        flush_file(state.control);
    }
    state.vehicle = read_control_record(state.control, 1);
    state.report = report_kind(request);
    state.mode = state.report ? TlgtmState::Mode::report : TlgtmState::Mode::start;
}

ScreenTexts frame_texts(const TlgtmState& state) {
    // Shown as the log programs show it: a control byte of a damaged field is a blank.
    using namespace frame_layout;
    const std::string name = shown_text(state.vehicle.name);
    ScreenTexts texts;
    add_bar(texts, title_row, 1, screen_columns, upper_half_block);
    texts.push_back(line_at(title_row, name_column, colour::caption, " " + name + " "));
    add_bar(texts, lower_bar_row, 1, screen_columns, lower_half_block);
    // The bar resumes right after the name: exactly one blank follows it.
    const int name_start = name_column + 1;
    size_t first_blank = name.find(' ', 1);
    if (first_blank != std::string::npos && first_blank < name_width)
        add_bar(texts, title_row, name_start + static_cast<int>(first_blank) + 1, name_start + name_width,
                upper_half_block);
    return texts;
}

// A key label is shown only for a report of the table that answers that key here.
bool menu_key_answers(Key key) {
    for (const ReportKind& kind : report_kinds())
        if (kind.menu_key == key) return true;
    return false;
}

// The logs' reports, one a row.
struct MenuItem {
    int row;
    Key key;
    const char* label;
    const char* text;
};
constexpr MenuItem menu_items[] = {
    {9, Key::f1, "F1", "FUEL-LOG"},
    {11, Key::f2, "F2", "TRAVEL-LOG"},
    {13, Key::f3, "F3", "MAINT/ACCESS/MISC-LOG"},
};

ScreenTexts report_menu_texts() {
    using namespace menu_layout;
    ScreenTexts texts = {line_at(frame_layout::title_row, title_column, colour::title, "  PRINT REPORTS  "),
                         line_at(heading_row, heading_column, colour::heading, "**  REPORT MENU #1  **")};
    for (const MenuItem& item : menu_items) {
        if (menu_key_answers(item.key)) texts.push_back(line_at(item.row, key_column, colour::highlight, item.label));
        texts.push_back(line_at(item.row, text_column, colour::normal, item.text));
    }
    texts.push_back(line_at(return_row, return_key_column, colour::highlight, "F10"));
    texts.push_back(line_at(return_row, return_text_column, colour::normal, "RETURN TO REPORT MENU"));
    return texts;
}

// The common end of every report, of Esc in the options and of "N" to the printer: the
// files closed, and the screen's work area and help rows blanked for the menu.
ScreenTexts finish(TlgtmState& state) {
    if (state.log.is_open()) close_file(state.log);
    if (state.report_file.is_open()) close_report_file(state.report_file);
    state.mode = TlgtmState::Mode::start;
    state.message.shown = false;
    ScreenTexts texts;
    add_work_area_blanked(texts);
    add_help_rows_blanked(texts);
    return texts;
}

// ---- the report options screen ----

struct OptionSlot {
    enum Kind { from, to, paid, maint, loan, travel } kind;
    int index = 0;
    Field field;
};

Field selection_field(int row, int column, std::string accepted) {
    Field field = code_field(row, column, slot_message_column);
    field.positions = {CodePosition{std::move(accepted), "* INVALID CHARACTER *", slot_message_column, ""}};
    field.keep_cursor_on_leave = true;
    return field;
}

std::vector<OptionSlot> option_slots(const ReportKind& report) {
    using namespace options_layout;
    std::vector<OptionSlot> slots;
    Field from = date_field(dates_row, from_column, "", date_message_column);
    from.keep_cursor_on_leave = true;
    Field to = date_field(dates_row, to_column, "", date_message_column);
    to.keep_cursor_on_leave = true;
    slots.push_back({OptionSlot::from, 0, from});
    slots.push_back({OptionSlot::to, 0, to});
    if (report.groups.paid)
        for (int i = 0; i < 6; ++i)
            slots.push_back({OptionSlot::paid, i, selection_field(first_code_row + i, paid_column, " ABCDEF")});
    if (report.groups.travel)
        for (int i = 0; i < 4; ++i)
            slots.push_back({OptionSlot::travel, i, selection_field(first_code_row + i, travel_column, " ABCD")});
    if (report.groups.maint_and_loans) {
        for (int i = 0; i < 8; ++i)
            slots.push_back({OptionSlot::maint, i, selection_field(first_code_row + i, maint_column, " GHIJKLMN")});
        for (int i = 0; i < 3; ++i)
            slots.push_back({OptionSlot::loan, i, selection_field(loan_rows[i], loan_column, " Y")});
    }
    return slots;
}

std::vector<Field> slot_fields(const std::vector<OptionSlot>& slots) {
    std::vector<Field> fields;
    for (const OptionSlot& slot : slots) fields.push_back(slot.field);
    return fields;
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

// With every loan choice typed away the report lists all records: each showing of the
// values puts the "Y" of ALL back.
void settle_loan_choice(ReportOptions& options, const ReportKind& report) {
    if (!report.groups.maint_and_loans) return;
    if (options.loan[0] == ' ' && options.loan[1] == ' ' && options.loan[2] == ' ')
        options.loan[loan_all] = 'Y';
}

ScreenTexts option_value_texts(const ReportOptions& options, const ReportKind& report) {
    using namespace options_layout;
    const int value_colour = colour::normal;
    ScreenTexts texts = {line_at(dates_row, from_column, value_colour, home_date(shown_text(options.from))),
                         line_at(dates_row, to_column, value_colour, home_date(shown_text(options.to)))};
    auto add_codes = [&](int column, std::span<const char> codes) {
        for (size_t i = 0; i < codes.size(); ++i)
            texts.push_back(
                line_at(first_code_row + static_cast<int>(i), column, value_colour, std::string(1, codes[i])));
    };
    if (report.groups.paid) add_codes(paid_column, options.paid);
    if (report.groups.travel) add_codes(travel_column, options.travel);
    if (!report.groups.maint_and_loans) return texts;
    add_codes(maint_column, options.maint);
    for (int i = 0; i < 3; ++i)
        texts.push_back(line_at(loan_rows[i], loan_column, value_colour, std::string(1, options.loan[i])));
    return texts;
}

// A column of code slots' labels from the first code row: the column's name and "=" on the
// first, "=" under it on the others, and each code's stored text to the right.
void add_code_labels(ScreenTexts& texts, int label_column, std::string_view first_label, int text_column,
                     std::span<const std::string> codes) {
    const std::string other_label = std::string(first_label.size() - 2, ' ') + "= ";
    for (size_t i = 0; i < codes.size(); ++i) {
        const int row = options_layout::first_code_row + static_cast<int>(i);
        texts.push_back(line_at(row, label_column, colour::highlight, i == 0 ? first_label : other_label));
        texts.push_back(line_at(row, text_column, colour::highlight, shown_text(codes[i])));
    }
}

// The report's title on row 1 in the vehicle's distance, right-aligned as the others.
ScreenText title_text(const TlgtmState& state, const ReportKind& report) {
    std::string title = report.title;
    int column = report.title_column;
    if (report.km_title && units_info(vehicle_units(state.drive, state.vehicle.name)).km) {
        column += static_cast<int>(title.size()) - static_cast<int>(std::string_view(report.km_title).size());
        title = report.km_title;
    }
    return line_at(frame_layout::title_row, column, colour::title, title);
}

// The options screen without its values: the help rows, the report's title, the labels
// and each code's text.
ScreenTexts options_screen_texts(const TlgtmState& state, const ReportKind& report) {
    using namespace options_layout;
    const int row_1 = frame_layout::first_help_row, row_2 = frame_layout::first_help_row + 1;
    const int label_colour = colour::highlight;
    ScreenTexts texts;
    add_work_area_blanked(texts);
    add_help_rows_blanked(texts);
    texts.push_back(line_at(row_1, field_help_column, colour::help, "Home = PREVIOUS FIELD"));
    texts.push_back(line_at(row_2, field_help_column, colour::help, "End  = NEXT FIELD"));
    texts.push_back(line_at(row_2, help_column, colour::help, "Enter = CONTINUE REPORT"));
    texts.push_back(line_at(row_1, help_column, colour::help, "Esc   = RETURN TO REPORT MENU #1"));
    if (report.bar_cell_before_title)
        texts.push_back(line_at(frame_layout::title_row, report.title_column - 1, colour::bar,
                                std::string(1, static_cast<char>(upper_half_block))));
    texts.push_back(title_text(state, report));
    texts.push_back(line_at(dates_row, from_label_column, label_colour, "FROM: "));
    texts.push_back(line_at(dates_row, to_label_column, label_colour, "TO: "));

    if (report.groups.paid)
        add_code_labels(texts, paid_label_column, "PAID CODES:    = ", paid_text_column, state.vehicle.paid);
    if (report.groups.travel)
        add_code_labels(texts, travel_label_column, "TRAVEL CODES:    = ", travel_text_column, state.vehicle.travel);
    if (report.groups.maint_and_loans) {
        add_code_labels(texts, maint_label_column, "MAINT CODES:    = ", maint_text_column, state.vehicle.maint);
        texts.push_back(line_at(loan_rows[loan_all], loan_label_column, label_colour, "= ALL"));
        texts.push_back(line_at(loan_rows[loans_only], loan_label_column, label_colour, "= LOANS"));
        texts.push_back(line_at(loan_rows[loans_only] + 1, loan_label_second_column, label_colour, "ONLY"));
        texts.push_back(line_at(loan_rows[not_loans], loan_label_column, label_colour, "=  NOT"));
        texts.push_back(line_at(loan_rows[not_loans] + 1, loan_label_second_column, label_colour, "LOANS"));
    }
    return texts;
}

// A report of no options shows only its title over the blanked work area.
ScreenTexts title_texts(const TlgtmState& state, const ReportKind& report) {
    ScreenTexts texts;
    add_work_area_blanked(texts);
    texts.push_back(title_text(state, report));
    return texts;
}

// ---- destination and printer ----

char as_capital(char key) { return key >= 'a' ? static_cast<char>(key - 32) : key; }

// REPORT.GAS or REPORT.MNT would be the log of a vehicle named REPORT: such a vehicle
// (only possible in old files) cannot have its report written to a file.
bool file_would_replace_log(const TlgtmState& state) { return current_vehicle_name(state.vehicle) == "REPORT"; }

// Keys outside the answers beep and show the message, which stays until the report starts.
KeyQuestion destination_question(const TlgtmState& state, const ReportKind& report) {
    using namespace frame_layout;
    KeyQuestion question{.row = question_row,
                         .column = destination_answer_column,
                         .message_column = answer_message_column,
                         .message = "* P, S, OR F *",
                         .answers = "PpSsFf",
                         .prompt = "PRINT TO PRINTER (P), SCREEN (S), OR FILE (F): ",
                         .prompt_column = question_column,
                         .check = {}};
    if (file_would_replace_log(state))
        question.check = [refusal = std::string(report.file_refusal)](char answer) -> std::optional<Refusal> {
            if (as_capital(answer) != 'F') return std::nullopt;
            return Refusal{refusal, centred_column(refusal)};
        };
    return question;
}

const KeyQuestion printer_question{.row = frame_layout::question_row,
                                   .column = frame_layout::printer_answer_column,
                                   .message_column = answer_message_column,
                                   .prompt = "IS PRINTER READY (Y/N): ",
                                   .prompt_column = frame_layout::question_column,
                                   .blanks_row = true,
                                   .check = {}};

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

ReportTexts vehicle_texts(const TlgtmState& state) {
    ReportTexts texts = report_texts(state.vehicle, state.company);
    texts.units = vehicle_units(state.drive, state.vehicle.name);
    return texts;
}

// One report from its options to its last line: the options screen (for a report that has
// options), the destination and printer questions, then the report on the printer, the
// screen or its report file. The way back to the menu is the caller's.
void run_report(Console& console, TlgtmState& state, const ReportKind& report) {
    state.options = ReportOptions{};
    if (!log_available(state, report)) return;
    report.defaults(state.log, state.options);
    close_file(state.log);

    if (report.asks_options) {
        // After the last field the values are shown again and editing goes round to FROM.
        const std::vector<OptionSlot> slots = option_slots(report);
        const auto show_values = [&] {
            settle_loan_choice(state.options, report);
            draw_texts(console, option_value_texts(state.options, report));
        };
        const auto store = [&](int i, const std::string& value) { store_completed(state.options, slots[i], value); };
        draw_texts(console, options_screen_texts(state, report));
        show_values();
        if (run_round_form(console, state.message, slot_fields(slots), store, show_values) == FieldResult::cancelled)
            return;
        show_values();
        confirm_options(state.options);
    } else {
        draw_texts(console, title_texts(state, report));
    }
    ScreenTexts help_rows;
    add_help_rows_blanked(help_rows);
    draw_texts(console, help_rows);

    const char destination = as_capital(ask_question(console, state.message, destination_question(state, report)));
    state.options.destination = destination;
    if (destination == 'P' && as_capital(ask_question(console, state.message, printer_question)) != 'Y') return;

    const ReportTexts texts = vehicle_texts(state);
    const ReportInput input{state.log, state.options, texts, state.drive, state.vehicle};
    if (destination == 'P') write_message(console, state.message, report.printing_message, report.printing_column);
    if (destination == 'F') {
        write_message(console, state.message, report.creating_message, report.creating_column);
        open_report_file(state.report_file, std::string(1, state.drive) + ":" + report.report_file);
    }
    open_log(state, report);
    if (destination == 'P') {
        report.print(console.printer, PrintedOn::printer, input);
        console.printer.finish();
    }
    if (destination == 'S') report.show(console, input);
    if (destination == 'F') report.print(state.report_file, PrintedOn::report_file, input);
}

}  // namespace

void run_tlgtm(Console& console) {
    TlgtmState state;
    start_program(console);
    for (;;) {
        if (state.mode == TlgtmState::Mode::start) {
            close_open_files(state);
            console.set_text_mode();
            console.set_colour(colour::normal, colour::black);
            console.show_cursor(false);
            read_request(state);
            draw_texts(console, frame_texts(state));
            console.set_colour(colour::normal);
            if (state.mode == TlgtmState::Mode::start) {
                draw_texts(console, report_menu_texts());
                state.mode = TlgtmState::Mode::menu;
                if (!state.pending_message.empty()) {
                    show_message(console, state.message, state.pending_message,
                                 centred_column(state.pending_message));
                    state.pending_message.clear();
                }
            }
        }
        if (state.mode == TlgtmState::Mode::report) {
            run_report(console, state, *state.report);
            draw_texts(console, finish(state));
            continue;
        }
        if (state.mode == TlgtmState::Mode::leave) {
            close_open_files(state);
            console.set_colour(colour::heading, colour::black);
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
