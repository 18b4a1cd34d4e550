/*
 * Runs the screen of a card book, which shows one side of one card at a time and lets the user
 * add, change, delete, turn over and print cards. run_card_program opens the vehicle's book and
 * hands the key table to a Browser; paging goes through load_card. A command works on the card
 * held in the page, and unless it refuses at once it ends in show_card_screen, which reads the
 * card again and redraws everything. The side shown is kept in CardProgram, so it outlasts paging.
 * Forms, drawing and storing all follow the places of card_face, and their order ties a typed
 * value to its field.
 */
#include "program/card_kit.h"

#include <algorithm>
#include <array>

#include "core/numbers.h"
#include "files/log_file.h"
#include "screen/keys.h"
#include "screen/screen_parts.h"

namespace {

using namespace browse_layout;

// The rows every card book draws its card on, and their colours.
namespace card_layout {
constexpr int status_row = 2;   // "CARD 3" from the status column, the side shown at the right
constexpr int status_column = 2;
constexpr int side_column = 74;  // "FRONT" or "NOTES"
constexpr int first_card_row = 3;
constexpr int last_card_row = 17;
constexpr int label_colour = colour::heading;
constexpr int stored_colour = colour::normal;
constexpr int status_colour = colour::caption;
constexpr int field_message_column = 30;  // a field's refusals, below the card
constexpr int card_last_help_row = 24;
}  // namespace card_layout
using namespace card_layout;

// The state the commands share. The page is made for a single card, and book is a reference, so
// the layout passed to run_card_program must outlive the program.
struct CardProgram : LogBook<CardSlot> {
    CardProgram(Console& c, const CardBookLayout& b) : LogBook(c), book(b) { page = LogPage<CardSlot>(1); }
    const CardBookLayout& book;
    CardSide side = CardSide::front;
};

const CardLayout& layout_of(const CardProgram& s) { return s.book.layout(); }

const CardSlot& shown(const CardProgram& s) { return s.page.slots[1]; }

// A card is there to change, turn or print when the book holds more than its placeholder.
bool card_shown(const CardProgram& s) { return shown(s).position > 0 && !shown(s).record.placeholder(); }

void blank_card_rows(Console& con) {
    for (int row = status_row; row <= last_card_row; ++row)
        con.write_at(row, 1, stored_colour, std::string(screen_columns, ' '));
}

void draw_labels(CardProgram& s) {
    for (const FacePlace& place : card_face(layout_of(s), s.side))
        if (!place.label.empty()) s.con.write_at(place.row, place.column, label_colour, place.label);
}

// The row is blanked first, because a shorter text would leave the end of a longer one standing:
// "CARD 4" drawn over "CARD 3   ** DELETED **".
void draw_status(CardProgram& s, std::string_view what) {
    s.con.write_at(status_row, 1, stored_colour, std::string(screen_columns, ' '));
    s.con.write_at(status_row, status_column, status_colour, what);
    const std::string side = s.side == CardSide::front ? "FRONT" : "NOTES";
    s.con.write_at(status_row, side_column, status_colour, side);
}

void draw_card(CardProgram& s) {
    Console& con = s.con;
    blank_card_rows(con);
    const CardSlot& slot = shown(s);
    // The placeholder is a record too, so it is caught here before its number and values could be
    // drawn as a card.
    if (!card_shown(s)) {
        draw_status(s, "NO CARDS YET - F1 = ADD A CARD");
        draw_labels(s);
        con.set_colour(stored_colour);
        return;
    }
    std::string what = "CARD " + std::to_string(slot.record.number);
    if (slot.record.deleted()) what += "   ** DELETED **";
    draw_status(s, what);
    draw_labels(s);
    const CardLayout& layout = layout_of(s);
    for (const FacePlace& place : card_face(layout, s.side)) {
        // A place with a negative field is only a label and has no value to index.
        if (place.field < 0) continue;
        const CardFieldLayout& field = layout.fields[static_cast<size_t>(place.field)];
        con.write_at(place.row, value_column(place), stored_colour,
                     shown_value(field, slot.record.values[static_cast<size_t>(place.field)]));
    }
    // The annotation is optional and left out on the notes side and on deleted cards. It comes
    // after the values, so what it writes is not overdrawn by them.
    if (s.side == CardSide::front && slot.record.live() && s.book.annotate) s.book.annotate(con, slot.record);
    con.set_colour(stored_colour);
}

void load_card(CardProgram& s, long position) {
    show_page(s.con, s.page, position,
              [&](long n) { return CardSlot{n, read_card(s.files.log, layout_of(s), n)}; },
              [&](int) { draw_card(s); });
}

// ---- the browse screen ----

Next add_card(CardProgram& s);
Next change_card(CardProgram& s);
Next delete_card(CardProgram& s);
Next turn_card(CardProgram& s);
Next print_card(CardProgram& s);

// One table serves both the help lines and the Browser's keys, so the two cannot disagree. The
// commands are declared ahead of it because the table names them, while they reach the table again
// through show_card_screen.
const std::vector<Command<CardProgram>>& card_commands() {
    static const std::vector<Command<CardProgram>> commands = {
        {Key::f1, {21, 2, "F1 = ADD CARD"}, add_card},
        {Key::f2, {22, 2, "F2 = CHANGE THIS SIDE"}, change_card},
        {Key::f3, {23, 2, "F3 = DELETE CARD"}, delete_card},
        {Key::f4, {21, 30, "F4 = TURN CARD OVER"}, turn_card},
        {Key::f9, {22, 30, "F9 = PRINT CARD"}, print_card},
    };
    return commands;
}

const std::array<std::string_view, 4> card_paging_help = {"PgUp = PREVIOUS CARD", "PgDn = NEXT CARD",
                                                          "Home = FIRST CARD", "End  = LAST CARD"};

// The whole screen again on the card shown (after a command that used the card rows).
void show_card_screen(CardProgram& s, long position) {
    Console& con = s.con;
    const BrowseFrame& frame = s.book.frame;
    draw_title_bar(con, title_bar_name(s.current.record.name));
    con.write_at(title_row, frame.title_column, colour::title, frame.title);
    clear_help_area(con, frame);
    draw_help_lines(con, help_lines(frame, card_commands()), frame);
    // Counted again on each redraw, since an add may have made the book longer, and before the
    // clamp that uses it: position 9 in a book of 7 shows card 7. The clamp needs a count of at
    // least 1.
    s.page.records = card_record_count(s.files.log);
    load_card(s, std::clamp(position, 1L, s.page.records));
}

// Takes the place of the browse help while a command runs; show_card_screen puts the browse help
// back.
void show_help(Console& con, const BrowseFrame& frame, const std::vector<std::string_view>& lines) {
    clear_help_area(con, frame);
    int row = first_help_row;
    for (std::string_view line : lines) write_keeping_cursor(con, row++, help_column, colour::help, line);
}

std::vector<std::string> stored_values(const Card& card) { return card.values; }

// The values a form gives for its places, written into the card's values.
void take_form_values(const CardLayout& layout, CardSide side, const std::vector<std::string>& form_values,
                      std::vector<std::string>& values) {
    // i counts the places that have a field, in the order card_side_form adds them. If a face
    // holds a bare label, then field 4, then field 2, form_values[0] goes to values[4] and
    // form_values[1] to values[2].
    size_t i = 0;
    for (const FacePlace& place : card_face(layout, side)) {
        if (place.field < 0) continue;
        // When the form gives fewer values than the side has fields, the remaining fields keep
        // what values already held.
        if (i < form_values.size()) values[static_cast<size_t>(place.field)] = form_values[i];
        ++i;
    }
    (void)layout;
}

void write_and_show(CardProgram& s, long n, std::vector<std::string> values) {
    std::string notice;
    // The book's own hook sees the values of the whole card, both sides, and must run before they
    // are moved into the card.
    if (s.book.complete) notice = s.book.complete(values);
    Card card;
    card.values = std::move(values);
    write_card(s.files.log, layout_of(s), n, card);
    show_card_screen(s, n);
    // The notice waits until the redraw is done, so that it is the last thing put on the screen.
    if (!notice.empty()) show_message(s.con, s.message, notice, centred_column(notice));
}

// ---- commands ----

// A command's title at the right end of row 1 (ending at column 79), over the display title.
void show_title(CardProgram& s, std::string_view title) {
    const int title_column = s.book.frame.title_column;
    // "  ADD CARD  " has 12 characters, so it starts at 80 - 12 = 68 and ends at 79. A title too
    // long for the space starts at the title column and not to the left of it.
    const int column = std::max(title_column, screen_columns - static_cast<int>(title.size()));
    draw_bar(s.con, title_row, title_column, screen_columns - 1, upper_half_block);
    show_command_title(s.con, s.book.frame, column, title);
}

Next add_card(CardProgram& s) {
    Console& con = s.con;
    const BrowseFrame& frame = s.book.frame;
    // Noted before the form runs, so that a cancelled add returns to the card that was shown.
    const long back_to = shown(s).position;
    s.side = CardSide::front;
    show_title(s, "  ADD CARD  ");
    show_help(con, frame, {"Tab   = NEXT FIELD", "Enter = WRITE CARD (IN A TEXT FIELD)", "Esc   = CANCEL ADD"});
    blank_card_rows(con);
    draw_status(s, "NEW CARD");
    draw_labels(s);
    std::vector<Field> form = card_side_form(s.book, CardSide::front);
    for (const Field& f : form) draw_mask(con, f);
    std::vector<std::string> typed;
    if (run_entry_form(con, s.message, form, typed) != FieldResult::written) {
        show_card_screen(s, back_to);
        return Next::stay;
    }
    // The form covers the front only. Starting from a blank card gives the fields of the notes
    // side a value as well.
    std::vector<std::string> values = blank_card(layout_of(s)).values;
    take_form_values(layout_of(s), CardSide::front, typed, values);
    // The number is asked for only once the form is written, so a cancelled add leaves the book as
    // it was.
    write_and_show(s, new_card_number(s.files.log), std::move(values));
    return Next::stay;
}

Next change_card(CardProgram& s) {
    Console& con = s.con;
    if (!card_shown(s)) {
        show_message(con, s.message, "* NO CARD TO CHANGE - F1 = ADD A CARD *", 21);
        return Next::stay;
    }
    const BrowseFrame& frame = s.book.frame;
    const long n = shown(s).position;
    show_title(s, "  CHANGE CARD  ");
    show_help(con, frame, {"Home  = PREVIOUS FIELD", "End   = NEXT FIELD", "Enter = WRITE CHANGE", "Esc   = CANCEL CHANGE"});
    std::vector<Field> form = card_side_form(s.book, s.side);
    // Collected with the same walk and the same test as card_side_form, so that an index means the
    // same field in old_values, form and committed.
    std::vector<std::string> old_values;
    for (const FacePlace& place : card_face(layout_of(s), s.side))
        if (place.field >= 0) old_values.push_back(shown(s).record.values[static_cast<size_t>(place.field)]);
    std::vector<std::string> committed(form.size());
    if (run_change_form(con, s.message, form, committed) != FieldResult::finished) {
        show_card_screen(s, n);
        return Next::stay;
    }
    // Starts from all the values of the card, because the form holds one side only and write_card
    // stores both: a change on the front must carry the notes along.
    std::vector<std::string> values = stored_values(shown(s).record);
    take_form_values(layout_of(s), s.side, kept_or_committed(old_values, committed), values);
    write_and_show(s, n, std::move(values));
    return Next::stay;
}

Next delete_card(CardProgram& s) {
    Console& con = s.con;
    if (!card_shown(s) || shown(s).record.deleted()) {
        show_message(con, s.message, "* NO CARD TO DELETE *", 30);
        return Next::stay;
    }
    const BrowseFrame& frame = s.book.frame;
    const long n = shown(s).position;
    show_title(s, "  DELETE CARD  ");
    show_help(con, frame, {"Esc   = CANCEL DELETE", "Enter = WRITE DELETE"});
    if (ask_are_you_sure(con, s.message)) mark_card_deleted(s.files.log, n);
    // Redrawn after either answer: a refusal gets the browse title and help back, and a deleted
    // card stays at its position, now read again with its new status.
    show_card_screen(s, n);
    return Next::stay;
}

// Only the view changes, nothing is stored. It works in an empty book too, where draw_card shows
// the labels of the other side.
Next turn_card(CardProgram& s) {
    s.side = s.side == CardSide::front ? CardSide::back : CardSide::front;
    show_card_screen(s, shown(s).position);
    return Next::stay;
}

Next print_card(CardProgram& s) {
    Console& con = s.con;
    const BrowseFrame& frame = s.book.frame;
    const long n = shown(s).position;
    // Without a card there is nothing to choose between, so the question is skipped and a blank
    // card is printed.
    bool blank = !card_shown(s);
    if (!blank) {
        show_title(s, "  PRINT CARD  ");
        clear_help_area(con, frame);
        write_keeping_cursor(con, help_row(1), help_column, colour::help, "Esc = CANCEL PRINT");
        con.write_at(entry_row, 1, stored_colour, std::string(screen_columns, ' '));
        con.write_at(entry_row, prompt_column, colour::prompt, "PRINT THIS CARD (C) OR A BLANK CARD (B): ");
        // Drops keys typed ahead, so that an earlier keystroke cannot answer the question.
        con.flush_keys();
        for (;;) {
            const std::string code = con.read_key();
            if (code.empty()) continue;
            const Key key = classify_key(code);
            if (key == Key::esc) {
                show_card_screen(s, n);
                return Next::stay;
            }
            if (code == "C" || code == "c") break;
            if (code == "B" || code == "b") {
                blank = true;
                break;
            }
            show_message(con, s.message, "* C OR B *", 34);
        }
    }
    const Card card = shown(s).record;
    SheetHead head{s.book.print_title, s.current.company.name, s.current.record.name, ""};
    print_form_question(con, s.message, frame, s.book.print_notice, [&](TextOutput& printer) {
        // A null card asks for the blank form. The lines are made inside the callback, so only
        // when print_form_question calls it.
        print_sheet_pages(printer, head, {card_sheet_lines(layout_of(s), blank ? nullptr : &card)});
    });
    show_card_screen(s, n);
    return Next::stay;
}

// Turns one place of a card into an entry field, put at the same value_column where draw_card
// writes the stored value. Text returns early with its own Tab and full-field rules; the other
// shapes share the Tab rule at the end.
Field field_of(const CardBookLayout& book, const FacePlace& place, const CardFieldLayout& layout) {
    const int row = place.row, column = value_column(place);
    Field field;
    switch (layout.shape) {
    case CardShape::text:
        field = text_field(row, column, layout.at.width, field_message_column);
        // Every text of a card moves on when full or on Tab; Enter writes the card.
        field.completes_when_full = true;
        field.beep_when_full = false;
        field.tab_completes = true;
        return field;
    case CardShape::date:
        field = date_field(row, column, "00-00-00", field_message_column);
        break;
    case CardShape::digits:
        field = digits_field(row, column, layout.integer_digits, field_message_column);
        break;
    case CardShape::decimal:
        field = decimal_field(row, column, layout.integer_digits, layout.decimal_digits, field_message_column);
        break;
    case CardShape::letter:
        field = code_field(row, column, field_message_column);
        // The letters allowed and the refusal for others come from the book, so a letter field
        // needs both set there.
        field.positions = {CodePosition{book.letters, book.letters_message, field_message_column, ""}};
        break;
    }
    // Tab leaves a field that is not known blank (no date, no number).
    field.tab_completes = true;
    // The blanks cover the width as shown on the screen, so a date left with Tab counts as blank
    // and not as the mask's zeros.
    field.tab_value = std::string(static_cast<size_t>(shown_width(layout)), ' ');
    return field;
}

}  // namespace

BrowseFrame card_frame(int title_column, std::string_view title) {
    return BrowseFrame{title_column, title, card_last_help_row, card_paging_help};
}

// The fields come in the order of the face with bare labels left out; take_form_values counts on
// exactly this order.
std::vector<Field> card_side_form(const CardBookLayout& book, CardSide side) {
    std::vector<Field> form;
    const CardLayout& layout = book.layout();
    for (const FacePlace& place : card_face(layout, side))
        if (place.field >= 0) form.push_back(field_of(book, place, layout.fields[static_cast<size_t>(place.field)]));
    return form;
}

// With 4 and 2 digits, 1234 cents split into 12 and 34 and become "0012.34", and 5 cents become
// "0000.05"; without the padding of the fraction they would read as 50. A negative amount gives
// zero. The whole part is padded but never cut, so 1234567 cents give "12345.67", wider than the
// field.
std::string typed_money(long long cents, int integer_digits, int decimal_digits) {
    if (cents < 0) cents = 0;
    long long scale = 1;
    for (int i = 0; i < decimal_digits; ++i) scale *= 10;
    std::string whole = std::to_string(cents / scale), fraction = std::to_string(cents % scale);
    if (static_cast<int>(whole.size()) < integer_digits) whole.insert(0, static_cast<size_t>(integer_digits) - whole.size(), '0');
    if (static_cast<int>(fraction.size()) < decimal_digits)
        fraction.insert(0, static_cast<size_t>(decimal_digits) - fraction.size(), '0');
    return whole + "." + fraction;
}

void run_card_program(Console& console, const CardBookLayout& book) {
    CardProgram s(console, book);
    s.current = start_log_program(s.con, s.files);
    open_vehicle_log(s.con, s.message, s.files, s.current, std::string(book.layout().extension), book.label,
                     book.layout().record_length);
    draw_lower_bar(console);
    // The count doubles as the position of the last record, so the program opens on the newest
    // card.
    show_card_screen(s, card_record_count(s.files.log));
    // The Browser gets the count as a function and not as a number, because an add changes it
    // while the Browser runs. The lambdas refer to s, which lives until run returns.
    Browser<CardProgram, CardSlot> browser{s, s.page, book.frame, card_commands(),
                                           [&] { return card_record_count(s.files.log); },
                                           [&](long bottom) { load_card(s, bottom); }};
    browser.run(s.con, s.files);
}
