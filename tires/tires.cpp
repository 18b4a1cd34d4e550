/*
 * Runs the tire log of the current vehicle: a page of records, with commands to add, change and
 * delete them and to print a blank form. run_ttires sets up one TireState, which the commands
 * share, and hands the browser the command table; a command returns a Next to tell the browser how
 * to go on. The table of places ties the screen together: it gives the list columns, the entry
 * fields and the order of typed values, which values_from_form puts back into card order.
 */
#include "tires.h"

#include <algorithm>
#include <cctype>

#include "core/numbers.h"
#include "files/card_file.h"
#include "files/card_sheets.h"
#include "files/vehicle_units.h"
#include "program/log_browser.h"
#include "screen/screen_parts.h"

namespace {

using namespace browse_layout;

// The form: the page's columns on row 15, model, size and DOT code on row 16, the note on
// row 17.
namespace tire_screen {
constexpr int form_row = 15;
constexpr int detail_row = 16;
constexpr int note_row = 17;
constexpr int message_column = 30;
constexpr int record_column = 1;
constexpr int deleted_mark_column = 4;  // the "*" of a deleted record, under REC
// The page shows the size last, its first characters to column 79.
constexpr int size_column = 68;
constexpr size_t size_shown = 12;
}  // namespace tire_screen
using namespace tire_screen;

using TireSlot = RecordSlot<Card>;

struct TireState : LogBook<TireSlot> {
    using LogBook::LogBook;
    // Set once by run_ttires before the headings are drawn; the headings and the printed form both
    // read it.
    Units units = Units::us;  // the vehicle's: what its odometers count
};

const BrowseFrame frame{59, "  DISPLAY TIRES  ", 24};

// Where each field stands: the row, the column of its value, and a label before it.
struct TirePlace {
    // Index into the layout's fields and into Card::values, which need not follow the order of the
    // table below.
    int field;
    int row;
    int column;
    const char* label;  // drawn in front of the value on the form's detail rows
};

// The order is the order of the entry fields, and other code counts on it: position must stay at
// index 2 and action at 3, where tire_form, add_tire and change_tire look for them. Entries on
// form_row also serve as list columns in draw_slot, so moving one moves both.
constexpr TirePlace places[] = {
    {tire::date, form_row, 6, ""},        {tire::odometer, form_row, 15, ""},
    {tire::position, form_row, 22, ""},   {tire::action, form_row, 26, ""},
    {tire::brand, form_row, 34, ""},      {tire::tread, form_row, 51, ""},
    {tire::pressure, form_row, 54, ""},   {tire::cost, form_row, 58, ""},
    {tire::paid, form_row, 66, ""},       {tire::model, detail_row, 8, "MODEL"},
    {tire::size, detail_row, 31, "SIZE"}, {tire::dot_code, detail_row, 53, "DOT"},
    {tire::notes, note_row, 8, "NOTES"},
};

// Drops blanks and raises case, so "lf " padded to its field compares as "LF". The cast to
// unsigned char is needed because toupper is undefined for other negative values.
std::string folded(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The words must be given in capitals without blanks, as only the text is folded. An empty or
// blank text matches none of them.
bool one_of(const std::string& text, std::initializer_list<const char*> words) {
    const std::string word = folded(text);
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == w; });
}

const CardFieldLayout& field_layout_of(int field) { return tire_layout().fields[static_cast<size_t>(field)]; }

std::string value_of(const Card& card, int field) { return shown_value(field_layout_of(field), card.values[static_cast<size_t>(field)]); }

void draw_headings(TireState& s) {
    Console& con = s.con;
    draw_title_bar(con, title_bar_name(s.current.record.name));
    // The odometer's six cells name km for a vehicle counted in km.
    std::string headings = " REC   DATE    ODOM. POS ACTION  BRAND            TR PSI    COST C SIZE";
    // Both captions are six characters long, so the replacement leaves the columns to the right of
    // it, and the ranges listed below, where they were.
    if (units_info(s.units).km) headings.replace(headings.find(" ODOM."), 6, "ODO KM");
    draw_column_headings(con, headings,
                         {{2, 4}, {6, 13}, {15, 20}, {22, 24}, {26, 32}, {34, 49}, {51, 52}, {54, 56}, {58, 64},
                          {66, 66}, {68, 79}});
    draw_lower_bar(con);
    con.set_colour(colour::normal);
}

// Slots are redrawn in place, so the whole row is blanked first; otherwise a deleted record or a
// placeholder would leave parts of the earlier one standing.
void draw_slot(TireState& s, int k) {
    Console& con = s.con;
    const TireSlot& slot = s.page.slots[static_cast<size_t>(k)];
    const int row = slot_row(k);
    con.write_at(row, 1, colour::normal, std::string(screen_columns, ' '));
    // Tested before the number is written, so a deleted record shows neither number nor values,
    // just its mark.
    if (slot.record.deleted()) {
        con.write_at(row, deleted_mark_column, colour::normal, "*");
        return;
    }
    // The placeholder of an empty book shows its number alone, as the other logs show it.
    write_number_at(con, row, record_column, colour::heading, "####", slot.position);
    if (slot.record.placeholder()) return;
    // The form's first row stands in the page's columns.
    for (const TirePlace& p : places)
        if (p.row == form_row) con.write_at(row, p.column, colour::normal, value_of(slot.record, p.field));
    // The size belongs to detail_row in the table, so the loop above passes it over and it is
    // written here, cut to the room left.
    con.write_at(row, size_column, colour::normal, value_of(slot.record, tire::size).substr(0, size_shown));
}

// Gives show_page the two steps it needs: reading record n of the file, and drawing slot k. The
// slot keeps n as its position, which change and delete later use to write to the same record.
void load_page(TireState& s, long bottom) {
    show_page(s.con, s.page, bottom,
              [&](long n) { return TireSlot{n, read_card(s.files.log, tire_layout(), n)}; },
              [&](int k) { draw_slot(s, k); });
}

void clear_form_rows(Console& con) {
    for (int row = form_row; row <= note_row; ++row) blank_row_keeping_cursor(con, row);
}

// Builds one field for each entry of places, in the same order, with its kind and widths taken
// from the card layout. The add and change forms both use it, so a rule set here holds for both.
std::vector<Field> tire_form() {
    std::vector<Field> form;
    for (const TirePlace& p : places) {
        const CardFieldLayout& layout = field_layout_of(p.field);
        Field f;
        switch (layout.shape) {
        case CardShape::text:
            f = text_field(p.row, p.column, layout.at.width, message_column);
            f.completes_when_full = true;
            f.beep_when_full = false;
            f.tab_completes = true;
            break;
        case CardShape::date: f = date_field(p.row, p.column, "00-00-00", message_column); break;
        case CardShape::digits: f = digits_field(p.row, p.column, layout.integer_digits, message_column); break;
        case CardShape::decimal:
            f = decimal_field(p.row, p.column, layout.integer_digits, layout.decimal_digits, message_column);
            break;
        case CardShape::letter:
            f = code_field(p.row, p.column, message_column);
            // Takes A to F in either case, or a blank for no code.
            f.positions = {CodePosition{"ABCDEFabcdef ", "* A - F *", message_column, ""}};
            break;
        }
        if (layout.shape != CardShape::text) {
            f.tab_completes = true;
            // The blanks are as wide as the shown value, which can differ from the typed digits
            // alone, for instance by a decimal point or date dashes.
            f.tab_value = std::string(static_cast<size_t>(shown_width(layout)), ' ');
        }
        form.push_back(f);
    }
    // The wheel and what was done are words of their own lists; they are checked when
    // finished, so Enter does not write the record from them.
    form[2].enter = EnterKey::refused;
    form[2].check = [](const std::string& v) -> std::optional<Refusal> {
        if (tire_position_known(v)) return std::nullopt;
        return Refusal{"* LF RF LR RR SP ALL *", message_column};
    };
    form[3].enter = EnterKey::refused;
    form[3].check = [](const std::string& v) -> std::optional<Refusal> {
        if (tire_action_known(v)) return std::nullopt;
        return Refusal{"* INSTALL ROTATE REMOVE REPAIR INSPECT *", 21};
    };
    return form;
}

// A label ends one blank before its value: MODEL has five letters and its value stands at column
// 8, so it starts at 8 - 5 - 1 = 2.
void draw_form_labels(Console& con) {
    for (const TirePlace& p : places)
        if (*p.label)
            con.write_at(p.row, p.column - static_cast<int>(std::string_view(p.label).size()) - 1, colour::heading,
                         p.label);
}

// The area is cleared first because the lists differ in length: change goes from one line to four,
// delete from one to two.
void show_help(Console& con, std::initializer_list<const char*> lines) {
    clear_help_area(con, frame);
    int row = first_help_row;
    for (const char* line : lines) write_keeping_cursor(con, row++, help_column, colour::help, line);
}

// Puts typed[i], which is in form order, at the card index of that entry. Whatever has no entry in
// places, or lies beyond the end of typed, keeps the value passed in: blank for a new card, the
// old one for a change.
std::vector<std::string> values_from_form(const std::vector<std::string>& typed, std::vector<std::string> values) {
    for (size_t i = 0; i < std::size(places) && i < typed.size(); ++i)
        values[static_cast<size_t>(places[i].field)] = typed[i];
    return values;
}

Next add_tire(TireState& s) {
    Console& con = s.con;
    show_command_title(con, frame, 64, "  ADD TIRES  ");
    show_help(con, {"Tab   = NEXT FIELD", "Enter = WRITE RECORD (IN A TEXT FIELD)", "Esc   = CANCEL ADD"});
    clear_form_rows(con);
    draw_form_labels(con);
    std::vector<Field> form = tire_form();
    for (const Field& f : form) draw_mask(con, f);
    std::vector<std::string> typed;
    const FieldResult result = run_entry_form(con, s.message, form, typed);
    clear_form_rows(con);
    // A cancelled form leaves before anything is written to the file.
    if (result != FieldResult::written) return Next::reload;
    // Enter in brand or model can write before the wheel and the action are typed: a
    // record that says neither where nor what is refused.
    if (!tire_position_known(typed[2]) || !tire_action_known(typed[3])) {
        show_message(con, s.message, "* POSITION AND ACTION ARE NEEDED - NOT WRITTEN *", 17);
        return Next::redraw;
    }
    Card card;
    card.values = values_from_form(typed, blank_card(tire_layout()).values);
    // The number is asked for at the moment of writing, after all refusals, so a refused or
    // cancelled add never requests one.
    write_card(s.files.log, tire_layout(), new_card_number(s.files.log), card);
    return Next::reload;
}

// Finds the slot on the current page that holds record n, or 0 for none; slots count from 1, so 0
// is free to mean that. Empty slots and the placeholder never match. Delete passes true and so
// cannot pick a record already deleted, while change passes false and can.
int slot_of_record(TireState& s, long n, bool refuse_deleted) {
    for (int k = 1; n != 0 && k <= s.page.size(); ++k) {
        const TireSlot& slot = s.page.slots[static_cast<size_t>(k)];
        if (slot.position == 0 || slot.record.placeholder() || slot.record.number != n) continue;
        return refuse_deleted && slot.record.deleted() ? 0 : k;
    }
    return 0;
}

// The count is tested first, so slot 1 is looked at only when there is a record.
bool only_placeholder(TireState& s) {
    return s.page.records == 1 && s.page.slots[1].record.placeholder();
}

Next change_tire(TireState& s) {
    Console& con = s.con;
    if (only_placeholder(s)) return Next::stay;
    show_command_title(con, frame, 61, "  CHANGE TIRES  ");
    show_help(con, {"Esc = CANCEL CHANGE"});
    const int k = ask_record_slot(con, s.message, [&](long n) { return slot_of_record(s, n, false); });
    if (k == 0) return Next::redraw;
    // A copy, so the old values and the position stay fixed while the form is in use.
    const TireSlot slot = s.page.slots[static_cast<size_t>(k)];
    show_help(con, {"Home  = PREVIOUS FIELD", "End   = NEXT FIELD", "Enter = WRITE CHANGE", "Esc   = CANCEL CHANGE"});
    clear_form_rows(con);
    draw_form_labels(con);
    std::vector<std::string> old_values;
    for (const TirePlace& p : places) {
        // Collected in the order of places, to match committed index by index when the two are
        // merged.
        old_values.push_back(slot.record.values[static_cast<size_t>(p.field)]);
        con.write_at(p.row, p.column, colour::highlight, value_of(slot.record, p.field));
    }
    std::vector<Field> form = tire_form();
    std::vector<std::string> committed(form.size());
    // Judges the record as it would be written, old values included. Changing just the cost passes
    // if the stored position and action are known; if the stored position is not, the change is
    // refused at field 2 until it is corrected.
    auto check = [&](const std::vector<std::string>& c) -> std::optional<FormRefusal> {
        const std::vector<std::string> v = kept_or_committed(old_values, c);
        if (!tire_position_known(v[2])) return FormRefusal{2, "* LF RF LR RR SP ALL *", message_column};
        if (!tire_action_known(v[3])) return FormRefusal{3, "* INSTALL ROTATE REMOVE REPAIR INSPECT *", 21};
        return std::nullopt;
    };
    const FieldResult result = run_change_form(con, s.message, form, committed, 0, check);
    clear_form_rows(con);
    if (result == FieldResult::finished) {
        // A fresh Card that takes over the values alone; the other members of the old card are not
        // copied.
        Card card;
        card.values = values_from_form(kept_or_committed(old_values, committed), slot.record.values);
        write_card(s.files.log, tire_layout(), slot.position, card);
    }
    // Read again after a cancel too, so the page shows what the file holds, at the same place in
    // the log.
    load_page(s, s.page.bottom());
    return Next::redraw;
}

Next delete_tire(TireState& s) {
    Console& con = s.con;
    if (only_placeholder(s)) return Next::stay;
    show_command_title(con, frame, 61, "  DELETE TIRES  ");
    show_help(con, {"Esc = CANCEL DELETE"});
    const int k = ask_record_slot(con, s.message, [&](long n) { return slot_of_record(s, n, true); });
    if (k == 0) return Next::redraw;
    // The place in the file, not the slot index k, is what mark_card_deleted needs.
    const long position = s.page.slots[static_cast<size_t>(k)].position;
    show_help(con, {"Esc   = CANCEL DELETE", "Enter = WRITE DELETE"});
    if (ask_are_you_sure(con, s.message)) mark_card_deleted(s.files.log, position);
    load_page(s, s.page.bottom());
    return Next::redraw;
}

// The blank form: the head, the columns of the page and twenty ruled lines to fill in.
void write_tire_form(TextOutput& out, const TireState& s) {
    SheetHead head{"** TIRES **", s.current.company.name, s.current.record.name, ""};
    // The caption starts at column 12 and POS must stand at 22 over its rule, so the caption has
    // to be eight characters wide to keep the headings in line.
    std::vector<std::string> lines = {
        "   DATE    " + std::string(odometer_caption(s.units)) + "  POS  ACTION   BRAND / MODEL / SIZE         TREAD  PSI     COST",
        " ========  ========  ===  =======  ===========================  =====  ===  =======",
    };
    // Twenty pairs of a blank and a ruled line make 40; with two lines of headings and two at the
    // foot the sheet has 44.
    for (int i = 0; i < 20; ++i) {
        lines.push_back("");
        lines.push_back(" ________  ________  ___  _______  ___________________________  _____  ___  _______");
    }
    lines.push_back("");
    lines.push_back(" POS: LF RF LR RR SP ALL     ACTION: INSTALL ROTATE REMOVE REPAIR INSPECT");
    print_sheet_pages(out, head, {lines});
}

Next print_tire_form(TireState& s) {
    print_form_question(s.con, s.message, frame, "* PRINTING TIRES FORM - PLEASE WAIT *",
                        [&](TextOutput& printer) { write_tire_form(printer, s); });
    return Next::redraw;
}

// The caption must name the key it stands beside, as nothing here ties the two together.
const std::vector<Command<TireState>> commands = {
    {Key::f1, {21, 2, "F1  = ADD"}, add_tire},
    {Key::f2, {22, 2, "F2  = CHANGE"}, change_tire},
    {Key::f3, {23, 2, "F3  = DELETE"}, delete_tire},
    {Key::f9, {21, 30, "F9  = PRINT FORM"}, print_tire_form},
};

}  // namespace

// Case and blanks do not count, so a padded field value can be passed as it is; an empty one is
// unknown.
bool tire_position_known(const std::string& text) { return one_of(text, {"LF", "RF", "LR", "RR", "SP", "ALL"}); }

bool tire_action_known(const std::string& text) {
    return one_of(text, {"INSTALL", "ROTATE", "REMOVE", "REPAIR", "INSPECT"});
}

// The order matters: start_log_program supplies the drive and vehicle name that vehicle_units
// needs, and the headings need both the name and the units. The log has to be open before the
// browser counts or loads records. The lambdas refer to s, which lives until the browser returns.
void run_ttires(Console& console) {
    TireState s(console);
    s.current = start_log_program(s.con, s.files);
    s.units = vehicle_units(s.current.drive, s.current.record.name);
    draw_headings(s);
    open_vehicle_log(s.con, s.message, s.files, s.current, ".TIR", "TIRES", tire_layout().record_length);
    run_browser(s, frame, commands, [&] { return card_record_count(s.files.log); },
                [&](long bottom) { load_page(s, bottom); });
}
