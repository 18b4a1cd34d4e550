/*
 * Runs input fields on the console key by key, singly or as forms. Entry mode carries on from the
 * characters already in its buffer, while change mode starts an empty buffer over the value on the
 * screen and reports through a committed text. Both go through the same steps: judge the key, echo
 * it, test a date, add the separator, then see whether the field is full. The buffer's length is
 * the index of the next character and so decides the cell, the separator and the message. A
 * message stays until the next key, and dates keep the field's own order until they are handed
 * over in stored form.
 */
#include "screen/field_entry.h"

#include <utility>

#include "screen/keys.h"

namespace {

const char* const invalid_date = "* INVALID DATE *";
const char* const invalid_character = "* INVALID CHARACTER *";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A key as a field sees it: what it is, and the character of an ordinary one. Every other
// key has the character 0, so that a key a field does not use is refused like any
// character it does not take.
struct FieldKey {
    Key key;
    char ch;
};

FieldKey field_key(const std::string& code) {
    const Key key = classify_key(code);
    return {key, key == Key::character ? code[0] : '\0'};
}

FieldKey wait_field_key(Console& console) { return field_key(console.wait_key_code()); }

// Change mode polls: read_key may give an empty text, and the loop goes round until a key code is
// there. Entry mode waits in wait_key_code instead.
FieldKey poll_field_key(Console& console) {
    std::string code;
    while (code.empty()) code = console.read_key();
    return field_key(code);
}

// Esc and Backspace as the field takes them: their own keys, or refused characters.
bool is_esc(const Field& field, const FieldKey& k) { return k.key == Key::esc && !field.esc_refused; }
bool is_backspace(const Field& field, const FieldKey& k) {
    return k.key == Key::backspace && !field.backspace_refused;
}

// A drawing hook may move the cursor, hide it or change the colour; the field it
// interrupts carries on exactly where it was.
struct SavedCursor {
    Console& console;
    int row, column, foreground, background;
    bool visible;
    // Building one only reads the console's state; the destructor puts it back, so a local
    // variable covers each way out of its scope.
    explicit SavedCursor(Console& c)
        : console(c), row(c.cursor_row()), column(c.cursor_column()),
          foreground(c.screen.foreground), background(c.screen.background),
          visible(c.screen.cursor_visible) {}
    ~SavedCursor() {
        console.set_colour(foreground, background);
        console.move_cursor(row, column);
        console.show_cursor(visible);
    }
};

template <typename Hook, typename... Args>
void run_hook(Console& console, const Hook& hook, Args&&... args) {
    // Hooks are optional, and one that is not set is skipped before the cursor is saved.
    if (!hook) return;
    SavedCursor saved(console);
    hook(std::forward<Args>(args)...);
}

// The length of a finished value, with its separators but without the drawn-only cell. A code
// field made with width 1 and then given seven positions has the width 7; its own width counts
// only while it has no positions.
int value_width(const Field& field) {
    if (field.kind == FieldKind::code && !field.positions.empty())
        return static_cast<int>(field.positions.size());
    return field.width;
}

bool is_full(const Field& field, const std::string& buffer) {
    return static_cast<int>(buffer.size()) >= value_width(field);
}

// The separator that belongs at a value index (0 for none). Separators are typed by the
// field itself, never by the user.
char separator_at(const Field& field, int index) {
    // The separators stand at the same two indexes in each date order, so the order plays no part
    // here. A decimal with three integer digits has its point at index 3.
    if (field.kind == FieldKind::date && (index == 2 || index == 5)) return '-';
    if (field.kind == FieldKind::decimal && index == field.integer_digits) return '.';
    return 0;
}

// Leaves the cursor behind the cell and the colour changed, so callers place the cursor again or
// hold a SavedCursor.
void put_cell(Console& console, int row, int column, unsigned char ch, int colour) {
    console.move_cursor(row, column);
    console.set_colour(colour);
    char c = static_cast<char>(ch);
    console.write_text(std::string_view(&c, 1));
}

// A separator is drawn in the echo colour from the start and therefore looks the same before and
// after the digits around it are typed.
void draw_mask_cell(Console& console, const Field& field, int index) {
    char separator = separator_at(field, index);
    if (separator != 0)
        put_cell(console, field.row, field_cell_column(field, index), separator, field.echo_colour);
    else
        put_cell(console, field.row, field_cell_column(field, index), shade_char, field.mask_colour);
}

// The mask from a value index to the end of the field, the drawn-only cell included when
// it lies in that stretch.
void draw_mask_from(Console& console, const Field& field, int first_index) {
    for (int i = first_index; i < value_width(field); ++i) draw_mask_cell(console, field, i);
    // The drawn-only cell belongs to no value index, so the loop above passes it by and it needs a
    // step of its own.
    if (field.drawn_cell > 0 && field.drawn_cell > first_index)
        put_cell(console, field.row, field.column + field.drawn_cell - 1,
                 static_cast<unsigned char>(field.drawn_char), field.echo_colour);
}

void place_cursor(Console& console, const Field& field, const std::string& buffer) {
    // A full field has no cell after its last character (the codes end in column 80).
    int index = static_cast<int>(buffer.size());
    if (index >= value_width(field)) index = value_width(field) - 1;
    console.move_cursor(field.row, field_cell_column(field, index));
}

// Needs a buffer with at least one character, and must run before add_separator: it echoes the
// last character, which has to be the one typed. The separator needs no echo because the mask
// draws it.
void echo_last(Console& console, const Field& field, const std::string& buffer) {
    int index = static_cast<int>(buffer.size()) - 1;
    put_cell(console, field.row, field_cell_column(field, index),
             static_cast<unsigned char>(buffer.back()), field.echo_colour);
}

// Takes the last character back and shades its cell; an automatic separator takes the
// character before it along, and keeps showing on screen.
void remove_last(Console& console, const Field& field, std::string& buffer) {
    buffer.pop_back();
    int index = static_cast<int>(buffer.size());
    // From "12-" the first pop leaves "12" and index 2, a separator's place, so the "2" goes too
    // and cell 1 is shaded. From "12-3" only the "3" goes. The test for an empty buffer covers a
    // decimal without integer digits, whose point has no character before it.
    if (separator_at(field, index) != 0 && !buffer.empty()) {
        buffer.pop_back();
        --index;
    }
    draw_mask_cell(console, field, index);
}

// Tells a code field's hook which position comes next; once the code is full the number equals its
// width. Fields of other kinds send nothing, even with the hook set.
void notify_position(Console& console, const Field& field, const std::string& buffer) {
    if (field.kind == FieldKind::code)
        run_hook(console, field.on_position, static_cast<int>(buffer.size()));
}

Refusal refusal_for(const Field& field, int index) {
    if (field.kind == FieldKind::code && !field.positions.empty()) {
        // Each position has its own message; an index past the end takes that of the last
        // position.
        if (index >= static_cast<int>(field.positions.size()))
            index = static_cast<int>(field.positions.size()) - 1;
        const CodePosition& p = field.positions[index];
        return Refusal{p.message, p.message_column};
    }
    return Refusal{field.message, field.message_column};
}

void refuse(Console& console, MessageLine& line, const Field& field, int index) {
    Refusal r = refusal_for(field, index);
    show_message(console, line, r.message, r.column);
}

// The character a key becomes at a value index, or nothing when the field refuses it.
std::optional<char> accepted_char(const Field& field, int index, char key, bool entry_mode) {
    // A key without a character arrives as 0 and is refused by each kind, which is how function
    // keys, and an Enter the field does not use, get the field's message.
    switch (field.kind) {
    case FieldKind::date:
        if (is_digit(key)) return key;
        // In entry mode a blank takes over the default's digit at the same index: with the default
        // "07-15-26" a blank at index 3 becomes "1", and six blanks copy the whole date. In change
        // mode a blank is a "0".
        if (key == ' ') {
            if (!entry_mode) return '0';
            if (index < static_cast<int>(field.default_date.size()) &&
                is_digit(field.default_date[index]))
                return field.default_date[index];
            // A default date that is not a date (the eight zero bytes of a new
            // maintenance log) gives no digit to take; a "0" keeps the text a date.
            return '0';
        }
        return std::nullopt;
    case FieldKind::decimal:
    case FieldKind::digits:
        if (is_digit(key)) return key;
        if (key == ' ') return '0';
        return std::nullopt;
    case FieldKind::flag:
        // The letter keeps the case it was typed in, so whoever reads the value must expect both
        // "y" and "Y".
        if (key == 'Y' || key == 'y' || key == 'N' || key == 'n') return key;
        return std::nullopt;
    case FieldKind::code: {
        if (key == 0) return std::nullopt;
        if (field.positions.empty()) {
            if ((key >= 'A' && key <= 'F') || (key >= 'a' && key <= 'f') || key == ' ') return key;
            return std::nullopt;
        }
        // The index must lie inside the positions. Both callers make sure of it by turning keys
        // away from a full field before they take a character.
        const CodePosition& p = field.positions[index];
        if (p.accepted.find(key) == std::string::npos) return std::nullopt;
        // Reached only by a key that the position accepts, so such a key has to be in both lists.
        // The echo shows a blank as well, because it is drawn from the buffer.
        if (p.stored_as_blank.find(key) != std::string::npos) return ' ';
        return key;
    }
    case FieldKind::text: {
        // Capitals are made before the accepted list is searched, so for such a field the list
        // needs the capitals and not the small letters.
        if (field.capitals && key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
        if (!field.accepted.empty()) {
            if (key != 0 && field.accepted.find(key) != std::string::npos) return key;
            return std::nullopt;
        }
        unsigned char u = static_cast<unsigned char>(key);
        // From the blank up to "z". Braces, bar, tilde and the bytes from 0x80 on are refused
        // unless the field has an accepted list that names them.
        if (u >= 0x20 && u <= 0x7A) return key;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

Field make_field(int row, int column, int width, FieldKind kind, int message_column,
                 std::string message) {
    Field f;
    f.row = row;
    f.column = column;
    f.width = width;
    f.kind = kind;
    f.message_column = message_column;
    f.message = std::move(message);
    return f;
}

// A text commits while it is being typed, not when it is full. One character alone does not count
// unless the field says so: "A" commits an empty text, "AB" commits "AB", and a Backspace to "A"
// empties it again. Other kinds are left alone here.
void update_text_committed(const Field& field, const std::string& buffer, std::string& committed) {
    if (field.kind != FieldKind::text) return;
    committed = buffer.size() >= 2 || field.commits_any_length ? buffer : std::string();
}

}  // namespace

// ---- Message line ----

namespace {

// Writes in the colour in force and moves the cursor; both callers hold a SavedCursor for that
// reason.
void blank_message_row(Console& console, const MessageLine& line) {
    console.move_cursor(line.row, 1);
    console.write_text(std::string(screen_columns, ' '));
}

void draw_message(Console& console, const MessageLine& line, std::string_view text, int column,
                  std::optional<int> colour) {
    SavedCursor saved(console);
    if (line.blanks_row_first) blank_message_row(console, line);
    console.move_cursor(line.row, column);
    console.set_colour(colour.value_or(line.colour));
    console.write_text(text);
    console.new_line();
}

}  // namespace

void write_message(Console& console, MessageLine& line, std::string_view text, int column,
                   std::optional<int> colour) {
    draw_message(console, line, text, column, colour);
    // The flag is what makes the next key's clear_message blank the row.
    line.shown = true;
}

void show_message(Console& console, MessageLine& line, std::string_view text, int column,
                  std::optional<int> colour) {
    console.beep();
    write_message(console, line, text, column, colour);
}

// Does not set the shown flag, so the next key leaves this text standing, unless an earlier
// message had already set the flag.
void show_standing_message(Console& console, MessageLine& line, std::string_view text, int column,
                           int beeps, std::optional<int> colour) {
    for (int i = 0; i < beeps; ++i) console.beep();
    draw_message(console, line, text, column, colour);
}

void clear_message(Console& console, MessageLine& line) {
    // Called after each key, so it must do nothing when no message is up; otherwise it would blank
    // a row that may hold a standing message.
    if (!line.shown) return;
    SavedCursor saved(console);
    blank_message_row(console, line);
    line.shown = false;
}

// ---- Field descriptions ----

Field date_field(int row, int column, std::string_view default_date, int message_column) {
    Field f = make_field(row, column, 8, FieldKind::date, message_column, invalid_date);
    // The order has to be set before the default is converted with it: a blank typed in the field
    // copies the default digit by index, so both must have their digits in the same cells.
    f.date_order = home_date_order();
    f.default_date = shown_date(default_date, f.date_order);
    return f;
}

// Changes dates only. The forms and change_field convert before they hand a value over, but
// enter_field leaves its buffer in the field's own order, so a direct caller has to convert it.
std::string stored_value(const Field& field, const std::string& value) {
    return field.kind == FieldKind::date ? stored_date(value, field.date_order) : value;
}

std::string shown_value(const Field& field, const std::string& stored) {
    return field.kind == FieldKind::date ? shown_date(stored, field.date_order) : stored;
}

Field decimal_field(int row, int column, int integer_digits, int decimal_digits, int message_column) {
    // One more cell for the point: five integer digits and one decimal make a width of 7, with the
    // point at index 5 and the last digit at index 6.
    Field f = make_field(row, column, integer_digits + 1 + decimal_digits, FieldKind::decimal,
                         message_column, invalid_character);
    f.integer_digits = integer_digits;
    f.decimal_digits = decimal_digits;
    return f;
}

Field flag_field(int row, int column, int message_column) {
    return make_field(row, column, 1, FieldKind::flag, message_column, "* Y OR N *");
}

Field code_field(int row, int column, int message_column) {
    return make_field(row, column, 1, FieldKind::code, message_column, "* A - F *");
}

Field text_field(int row, int column, int width, int message_column) {
    Field f = make_field(row, column, width, FieldKind::text, message_column, invalid_character);
    // A text does not end by itself at its last cell: it beeps and waits for Enter. Enter in turn
    // writes a text of whatever length, an empty one included.
    f.completes_when_full = false;
    f.beep_when_full = true;
    f.enter = EnterKey::writes;
    return f;
}

Field digits_field(int row, int column, int width, int message_column) {
    return make_field(row, column, width, FieldKind::digits, message_column, invalid_character);
}

int field_cell_column(const Field& field, int index) {
    int column = field.column + index;
    // The drawn cell is counted from 1 and pushes the characters behind it one column on. With the
    // field in column 10 and drawn_cell 4, indexes 0 to 2 stand in columns 10 to 12, the drawn
    // cell in 13 and index 3 in column 14.
    if (field.drawn_cell > 0 && index + 1 >= field.drawn_cell) ++column;
    return column;
}

void draw_mask(Console& console, const Field& field) {
    SavedCursor saved(console);
    draw_mask_from(console, field, 0);
}

// Gives the number of characters to take back from the end, 0 when the text may stand. It judges
// only the lengths at which a month or day digit has just been typed, separators counted: "13"
// gives 1, "04-31" gives 1 and "02-30" gives 2. The year plays no part, so "02-29" passes whatever
// follows.
int date_check(std::string_view typed) {
    switch (typed.size()) {
    case 1:
        return typed[0] >= '0' && typed[0] <= '1' ? 0 : 1;
    case 2: {
        std::string_view month = typed.substr(0, 2);
        return month >= "01" && month <= "12" ? 0 : 1;
    }
    case 4:
        return typed[3] >= '0' && typed[3] <= '3' ? 0 : 1;
    case 5: {
        std::string_view month = typed.substr(0, 2);
        std::string_view day = typed.substr(3, 2);
        if (day < "01" || day > "31") return 1;
        if ((month == "04" || month == "06" || month == "09" || month == "11") && day > "30")
            return 1;
        // The February rule takes the whole day back: "02-3" could never become a date.
        if (month == "02" && day > "29") return 2;
        return 0;
    }
    default:
        return 0;
    }
}

int date_check(std::string_view typed, DateOrder order) {
    if (order == DateOrder::mdy) return date_check(typed);
    // The day's and the month's cells of the order.
    const size_t day_at = order == DateOrder::dmy ? 0 : 6, month_at = 3;
    const size_t n = typed.size();
    auto cell = [&](size_t at, size_t width) { return typed.substr(at, width); };
    // The first digit alone can already rule a day or month out: no day starts with 4 to 9 and no
    // month with 2 to 9.
    if (n == day_at + 1) return typed[day_at] >= '0' && typed[day_at] <= '3' ? 0 : 1;
    if (n == month_at + 1) return typed[month_at] >= '0' && typed[month_at] <= '1' ? 0 : 1;
    const bool day_done = n >= day_at + 2, month_done = n >= month_at + 2;
    const bool day_now = n == day_at + 2, month_now = n == month_at + 2;
    // Goes on only when a day or month has just got its second digit, so a part that has passed is
    // not refused again while the year is typed.
    if (!day_now && !month_now) return 0;
    if (day_now) {
        std::string_view day = cell(day_at, 2);
        if (day < "01" || day > "31") return 1;
    }
    if (month_now) {
        std::string_view month = cell(month_at, 2);
        if (month < "01" || month > "12") return 1;
    }
    // Day and month are weighed against each other once both are there, whichever came last. Day
    // first, "31-04" gives 1 and leaves "31-0" for another month digit; year first, "26-02-30"
    // gives 2 and leaves "26-02-".
    if (day_done && month_done) {
        std::string_view day = cell(day_at, 2), month = cell(month_at, 2);
        if ((month == "04" || month == "06" || month == "09" || month == "11") && day > "30") return 1;
        // Year first the day comes last and both its digits go, as month first; day first
        // the month came last, and only its last digit goes.
        if (month == "02" && day > "29") return order == DateOrder::ymd ? 2 : 1;
    }
    return 0;
}

// ---- Entry mode ----

namespace {

// False does not end the matter: the caller lets such an Enter run on, and it is kept, beeped at
// or refused like a character the field does not take.
bool enter_writes(const Field& field, const std::string& buffer) {
    switch (field.enter) {
    case EnterKey::refused: return false;
    case EnterKey::writes: return true;
    case EnterKey::writes_when_full:
    case EnterKey::writes_when_full_else_keeps: return is_full(field, buffer);
    case EnterKey::writes_unless_empty: return !buffer.empty();
    }
    return false;
}

// Backspace with something typed: the last character (and a separator before it) goes.
void take_back(Console& console, const Field& field, std::string& buffer) {
    const size_t before = buffer.size();
    remove_last(console, field, buffer);
    place_cursor(console, field, buffer);
    // Two characters gone means that a separator took the digit before it along. The cursor is
    // then shown even in a field that otherwise leaves it as it was.
    const bool separator_went = before - buffer.size() > 1;
    if (!field.backspace_keeps_cursor || separator_went) console.show_cursor(true);
    run_hook(console, field.on_removed, static_cast<int>(buffer.size()));
}

// An ordinary key at the end of the buffer: refused with the field's message (false), or
// taken and echoed, the first character wiping the value shown when wipe says so.
bool take_character(Console& console, MessageLine& line, const Field& field, std::string& buffer,
                    char ch, bool entry_mode, bool wipe) {
    // The buffer's length before the key is the index the key is judged for, and it also picks the
    // message of a code position.
    const int index = static_cast<int>(buffer.size());
    std::optional<char> c = accepted_char(field, index, ch, entry_mode);
    if (!c) {
        refuse(console, line, field, index);
        return false;
    }
    buffer += *c;
    // The old value still stands behind the first character, so the mask is drawn from index 1 and
    // cell 0 is left to the echo. This happens again when everything has been taken back and
    // typing starts anew.
    if (wipe && buffer.size() == 1) draw_mask_from(console, field, 1);
    echo_last(console, field, buffer);
    return true;
}

// A date typed so far that can never become a date: its message; how many characters
// must go (0 when it may stand).
int refused_date(Console& console, MessageLine& line, const Field& field, const std::string& buffer) {
    if (field.kind != FieldKind::date) return 0;
    // Has to run before the separator is added: date_check looks for the lengths 2 and 5, and
    // "13-" with its three characters would pass. Nothing is removed here; entry mode takes back
    // the number returned, change mode starts the field again.
    const int taken = date_check(buffer, field.date_order);
    if (taken > 0) show_message(console, line, field.message, field.message_column);
    return taken;
}

// After a character is taken: the separator that follows it, and the typed hook.
void add_separator(Console& console, const Field& field, std::string& buffer) {
    // The hook gets the length with the separator in it: after the second digit of a date it is
    // told 3, not 2.
    if (char separator = separator_at(field, static_cast<int>(buffer.size()))) buffer += separator;
    run_hook(console, field.on_typed, static_cast<int>(buffer.size()));
}

// Change mode: digits take Backspace as numbers do (the maintenance odometer is a digits
// field); a flag or code field only with its option.
bool takes_backspace_in_change(const Field& field) {
    return field.kind == FieldKind::date || field.kind == FieldKind::decimal ||
           field.kind == FieldKind::digits || field.kind == FieldKind::text ||
           field.backspace_in_change;
}

// A field that has reached its width: the cursor goes, with a beep where the field sounds
// one. True when the field completes by itself.
bool reached_width(Console& console, const Field& field) {
    console.show_cursor(false);
    if (field.beep_when_full) console.beep();
    return field.completes_when_full;
}

}  // namespace

FieldResult enter_field(Console& console, MessageLine& line, const Field& field,
                        std::string& buffer, bool first_in_form) {
    // Draws neither the mask nor what the buffer already holds, so both must be on the screen when
    // the field is entered. A buffer that is not empty is carried on with, as when a form comes
    // back to an earlier field.
    const int width = value_width(field);
    place_cursor(console, field, buffer);
    // Hidden only for a full field that waits for Enter; there is no cell left to type in.
    console.show_cursor(!is_full(field, buffer) || field.completes_when_full);
    notify_position(console, field, buffer);

    for (;;) {
        // Set again for each key, because mask cells drawn since the last one leave their own
        // colour behind.
        console.set_colour(field.echo_colour);
        const FieldKey k = wait_field_key(console);
        clear_message(console, line);

        if (is_esc(field, k)) {
            console.show_cursor(false);
            return FieldResult::cancelled;
        }
        // A letter ends the field typed in either case.
        if (k.key == Key::character &&
            ((field.exit_char != 0 &&
              (k.ch == field.exit_char ||
               (field.exit_char >= 'A' && field.exit_char <= 'Z' && k.ch == field.exit_char + 32))) ||
             (k.ch != 0 && field.more_exit_chars.find(k.ch) != std::string::npos))) {
            // Called directly and not through run_hook, so whatever it does to the cursor or
            // colour stays. It gets the character in the case typed. Exit characters are tested
            // before all typing and can therefore never become part of the value.
            if (field.on_exit_key) field.on_exit_key(k.ch);
            return FieldResult::exit_char;
        }
        if (is_backspace(field, k)) {
            if (buffer.empty()) {
                // No field lies before the first one. run_entry_form counts on this: its index is
                // unsigned, and going back from 0 would wrap it round.
                if (first_in_form) {
                    console.beep();
                    continue;
                }
                return FieldResult::back;
            }
            take_back(console, field, buffer);
            notify_position(console, field, buffer);
            continue;
        }
        const bool full = is_full(field, buffer);
        // Enter must be looked at before the test for a full field, which beeps at whatever key is
        // left.
        if (k.key == Key::enter && enter_writes(field, buffer)) {
            console.show_cursor(false);
            return FieldResult::written;
        }
        // The field is not full here, as a full one has just returned as written. What was typed
        // so far stays in the buffer.
        if (k.key == Key::enter && field.enter == EnterKey::writes_when_full_else_keeps) {
            console.show_cursor(false);
            return FieldResult::kept;
        }
        if (full) {
            // A full field that waits for Enter takes nothing more.
            console.beep();
            console.show_cursor(false);
            continue;
        }
        if (k.key == Key::tab && field.tab_completes) {
            // Without a value of its own Tab fills up with blanks, so "AB" in a field of five
            // becomes "AB" and three blanks; otherwise the typed characters are replaced
            // altogether. The screen is not redrawn for either.
            if (field.tab_value.empty())
                buffer.resize(static_cast<size_t>(width), ' ');
            else
                buffer = field.tab_value;
            console.show_cursor(false);
            return FieldResult::completed;
        }
        if (!take_character(console, line, field, buffer, k.ch, true, field.wipes_shown_value))
            continue;
        if (int taken = refused_date(console, line, field, buffer)) {
            // "02-30" loses two characters and stands at "02-", while "13" loses one and stands at
            // "1". The on_removed hook is not told of these.
            for (int i = 0; i < taken; ++i) remove_last(console, field, buffer);
            place_cursor(console, field, buffer);
            continue;
        }
        add_separator(console, field, buffer);
        notify_position(console, field, buffer);

        if (is_full(field, buffer)) {
            // A field that does not complete by itself stays in the loop without a cursor until
            // Enter, Backspace, Esc or an exit character.
            if (reached_width(console, field)) return FieldResult::completed;
            continue;
        }
        place_cursor(console, field, buffer);
    }
}

namespace {

// The dates of a finished form as the files keep them.
FieldResult stored_values(const std::vector<Field>& fields, std::vector<std::string>& values, FieldResult result) {
    // Done once, on the way out. Inside the form the values must stay as typed, because a
    // Backspace into an earlier field goes on editing them.
    for (size_t k = 0; k < fields.size() && k < values.size(); ++k) values[k] = stored_value(fields[k], values[k]);
    return result;
}

}  // namespace

FieldResult run_entry_form(Console& console, MessageLine& line, const std::vector<Field>& fields,
                           std::vector<std::string>& values) {
    // Whatever the caller left in the values is dropped. The masks are not drawn here at the
    // start, only again after a refusal.
    values.assign(fields.size(), std::string());
    if (fields.empty()) return FieldResult::written;
    const size_t last = fields.size() - 1;
    size_t i = 0;
    run_hook(console, fields[i].on_enter);
    for (;;) {
        const Field& field = fields[i];
        FieldResult result = enter_field(console, line, field, values[i], i == 0);
        switch (result) {
        case FieldResult::completed:
            if (field.check) {
                // The check sees the date in stored form, while the value itself stays in the
                // order typed.
                std::optional<Refusal> refusal = field.check(stored_value(field, values[i]));
                if (refusal) {
                    // A restart field that is negative, or not before this one, means this one.
                    // Refused in field 3 with restart field 1, the fields 1 to 3 are masked and
                    // emptied and entry goes on in field 1.
                    const bool earlier = refusal->restart_field >= 0 && static_cast<size_t>(refusal->restart_field) < i;
                    const size_t restart = earlier ? static_cast<size_t>(refusal->restart_field) : i;
                    for (size_t k = restart; k <= i; ++k) {
                        draw_mask(console, fields[k]);
                        values[k].clear();
                    }
                    show_message(console, line, refusal->message, refusal->column);
                    if (restart != i) {
                        // The hooks run only when the form really moves to another field; the
                        // fields in between get none.
                        run_hook(console, field.on_leave, FieldResult::back);
                        i = restart;
                        run_hook(console, fields[i].on_enter);
                    }
                    continue;
                }
            }
            run_hook(console, field.on_leave, result);
            if (i == last) {
                console.show_cursor(false);
                return stored_values(fields, values, FieldResult::written);
            }
            ++i;
            values[i].clear();
            run_hook(console, fields[i].on_enter);
            break;
        case FieldResult::back:
            run_hook(console, field.on_leave, result);
            --i;
            // A finished field never ends with a separator, so this takes one character.
            if (!values[i].empty()) {
                // The field returned to is usually full, and a full field beeps at each further
                // character. Taking one back makes room: "07-15-26" becomes "07-15-2" with the
                // cursor on its last cell.
                remove_last(console, fields[i], values[i]);
                run_hook(console, fields[i].on_removed, static_cast<int>(values[i].size()));
            }
            run_hook(console, fields[i].on_enter);
            break;
        // Enter or Esc ends the whole form from whichever field it is typed in, so the values of
        // later fields may come back empty.
        case FieldResult::written:
        case FieldResult::cancelled:
            run_hook(console, field.on_leave, result);
            console.show_cursor(false);
            return stored_values(fields, values, result);
        default:
            break;
        }
    }
}

// ---- Change mode ----

FieldResult change_field(Console& console, MessageLine& line, const Field& field,
                         std::string& committed, bool first_in_form, bool last_in_form) {
    const int width = value_width(field);
    const bool backspace_works = takes_backspace_in_change(field);
    std::string buffer;

    // Back to the first cell with nothing typed. The screen keeps what it shows until the next
    // accepted character, and the committed value is not touched.
    auto restart = [&] {
        buffer.clear();
        place_cursor(console, field, buffer);
        console.show_cursor(true);
        notify_position(console, field, buffer);
    };
    restart();

    for (;;) {
        console.set_colour(field.echo_colour);
        const FieldKey k = poll_field_key(console);
        clear_message(console, line);

        // Works at any point of the field. Half a date is not completed by Enter; the caller gets
        // what is committed at that moment.
        if (is_esc(field, k) || k.key == Key::enter) {
            if (!field.keep_cursor_on_leave) console.show_cursor(false);
            return k.key == Key::enter ? FieldResult::finished : FieldResult::cancelled;
        }
        const bool full = is_full(field, buffer);
        if (is_backspace(field, k) && backspace_works) {
            // Completed codes are kept as they are; only Home, Enter or Esc leave them.
            if (buffer.empty() || (full && field.kind != FieldKind::text)) {
                console.beep();
                continue;
            }
            take_back(console, field, buffer);
            // Matters for texts only: in the other kinds the committed value is already empty once
            // something has been typed.
            update_text_committed(field, buffer, committed);
            notify_position(console, field, buffer);
            continue;
        }
        // Home goes back, End on (not from a full code); at the form's ends the field
        // starts again.
        if (k.key == Key::home || (k.key == Key::end && !(full && field.kind != FieldKind::text))) {
            const bool home = k.key == Key::home;
            if (!(home ? first_in_form : last_in_form))
                return home ? FieldResult::previous : FieldResult::next;
            console.beep();
            restart();
            continue;
        }
        if (full) {
            console.beep();
            console.show_cursor(false);
            continue;
        }
        // These kinds commit a whole value or none. The old commitment goes before the key is even
        // judged, so a refused key drops it too, and a new one is made only when the last cell is
        // filled.
        if (field.kind != FieldKind::text) committed.clear();

        // The first character typed wipes the old value off the rest of the field. A
        // refused one leaves the text unchanged, and so its committed value: a description
        // typed on an earlier visit of the field stays in force.
        if (!take_character(console, line, field, buffer, k.ch, false, !field.keeps_shown_rest))
            continue;
        // Entry mode takes back one or two characters here; change mode begins the whole date
        // again.
        if (refused_date(console, line, field, buffer) > 0) {
            restart();
            continue;
        }
        add_separator(console, field, buffer);
        update_text_committed(field, buffer, committed);

        if (static_cast<int>(buffer.size()) >= width) {
            // Committed in stored form, so a form's check and its caller never see the order the
            // date was typed in.
            if (field.kind != FieldKind::text) committed = stored_value(field, buffer);
            console.show_cursor(false);
            notify_position(console, field, buffer);
            if (reached_width(console, field)) return FieldResult::completed;
            continue;
        }
        place_cursor(console, field, buffer);
        notify_position(console, field, buffer);
    }
}

FieldResult run_change_form(Console& console, MessageLine& line, const std::vector<Field>& fields,
                            std::vector<std::string>& committed, int start,
                            const ChangeCheck& check) {
    // Unlike entry, this keeps the commitments passed in and only adds empty ones for missing
    // fields, so a caller can open the form again without losing earlier changes.
    committed.resize(fields.size());
    if (fields.empty()) return FieldResult::finished;
    const int last = static_cast<int>(fields.size()) - 1;
    // Brought into range: with four fields, -1 starts at field 0 and 9 at field 3.
    int i = start < 0 ? 0 : (start > last ? last : start);
    for (;;) {
        const Field& field = fields[i];
        run_hook(console, field.on_enter);
        FieldResult result = change_field(console, line, field, committed[i], i == 0, i == last);
        run_hook(console, field.on_leave, result);
        switch (result) {
        case FieldResult::completed:
        case FieldResult::next:
            // A last field that completes by itself is simply typed again.
            if (i < last) ++i;
            break;
        case FieldResult::previous:
            if (i > 0) --i;
            break;
        case FieldResult::finished:
            if (check) {
                // An empty text means that the field was not changed, so a check that needs full
                // values has to fill in the old ones first. After a refusal the commitments stay
                // and the form goes on in the field named.
                std::optional<FormRefusal> refusal = check(committed);
                if (refusal) {
                    show_message(console, line, refusal->message, refusal->column);
                    i = refusal->field < 0 ? 0 : (refusal->field > last ? last : refusal->field);
                    break;
                }
            }
            console.show_cursor(false);
            return result;
        // No check runs on Esc, and the commitments are not cleared; the caller has to go by the
        // result.
        case FieldResult::cancelled:
            console.show_cursor(false);
            return result;
        default:
            break;
        }
    }
}

std::vector<std::string> kept_or_committed(const std::vector<std::string>& old_values,
                                           const std::vector<std::string>& committed) {
    // The result has the length of the old values. From old "A", "B" and committed "", "C" come
    // "A", "C". An empty commitment can therefore never blank a value, but one made of blanks does
    // replace it.
    std::vector<std::string> values = old_values;
    for (size_t i = 0; i < values.size() && i < committed.size(); ++i)
        if (!committed[i].empty()) values[i] = committed[i];
    return values;
}

// ---- Yes/no question ----

char ask_yes_no(Console& console, MessageLine& line, int row, int column, int message_column) {
    YesNoQuestion question;
    question.row = row;
    question.column = column;
    question.message_column = message_column;
    return ask_yes_no(console, line, question);
}

namespace {

// The question's row blanked in black, the cursor kept (the colour stays black).
void blank_question_row(Console& console, int row) {
    const int cursor_row = console.cursor_row(), cursor_column = console.cursor_column();
    console.set_colour(colour::black);
    console.move_cursor(row, 1);
    console.write_text(std::string(screen_columns, ' '));
    console.move_cursor(cursor_row, cursor_column);
}

char answer_key(Console& console, MessageLine& line, const KeyQuestion& q) {
    for (;;) {
        // Drawn on each turn, so an answer that was echoed and then refused by the check is shaded
        // over before the next key.
        put_cell(console, q.row, q.column, shade_char, shade_colour);
        console.move_cursor(q.row, q.column);
        console.show_cursor(true);
        console.set_colour(typed_colour);
        const FieldKey k = wait_field_key(console);
        if (q.next_key_clears) clear_message(console, line);
        // Compared exactly as typed, so the answers must list a letter in both cases if both are
        // to count.
        if (k.key == Key::character && q.answers.find(k.ch) != std::string::npos) {
            console.write_text(std::string_view(&k.ch, 1));
            console.show_cursor(false);
            const std::optional<Refusal> refusal = q.check ? q.check(k.ch) : std::nullopt;
            if (!refusal) return k.ch;
            show_message(console, line, refusal->message, refusal->column);
            continue;
        }
        // Starts at 1 because show_message sounds one beep itself: 3 gives two here and one there,
        // and 0 or 1 gives just that one.
        for (int i = 1; i < q.refusal_beeps; ++i) console.beep();
        show_message(console, line, q.message, q.message_column);
    }
}

}  // namespace

char ask_question(Console& console, MessageLine& line, const KeyQuestion& q) {
    if (q.blanks_row) blank_question_row(console, q.row);
    if (!q.prompt.empty()) {
        // Keys typed ahead must not answer a question nobody has seen yet. Without a prompt they
        // are kept and may answer.
        console.flush_keys();
        console.write_at(q.row, q.prompt_column, colour::prompt, q.prompt);
        console.new_line();
        console.beep();
        console.beep();
    }
    const char answer = answer_key(console, line, q);
    // Leaves the colour black, so the caller has to set one before it writes again.
    if (q.blanks_row) blank_question_row(console, q.row);
    return answer;
}

char ask_yes_no(Console& console, MessageLine& line, const YesNoQuestion& q) { return ask_question(console, line, q); }

// ---- A form that goes round its ends ----

FieldResult run_round_form(Console& console, MessageLine& line, const std::vector<Field>& fields,
                           const CompletedValue& on_completed, const std::function<void()>& on_round) {
    if (fields.empty()) return FieldResult::finished;
    const int last = static_cast<int>(fields.size()) - 1;
    int i = 0;
    for (;;) {
        const Field& field = fields[i];
        // New on each visit, so a field left by Home or End forgets what was typed; only a
        // completed one passes its value on.
        std::string committed;
        // Home and End never beep here: they go round from the first and last field.
        run_hook(console, field.on_enter);
        const FieldResult result = change_field(console, line, field, committed, false, false);
        run_hook(console, field.on_leave, result);
        switch (result) {
        case FieldResult::completed:
            if (on_completed) on_completed(i, committed);
            [[fallthrough]];
        case FieldResult::next:
            if (i == last) {
                // Called when the form passes from the last field to the first, by completion or
                // End, and not when Home goes from the first to the last.
                if (on_round) on_round();
                i = 0;
            } else {
                ++i;
            }
            break;
        case FieldResult::previous:
            i = i == 0 ? last : i - 1;
            break;
        case FieldResult::finished:
        case FieldResult::cancelled:
            return result;
        default:
            break;
        }
    }
}
