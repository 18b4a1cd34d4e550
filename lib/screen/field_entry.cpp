#include "screen/field_entry.h"

#include <utility>

namespace {

constexpr char esc_key = 27;
constexpr char enter_key = 13;
constexpr char backspace_key = 8;
constexpr char tab_key = 9;

const char* const invalid_date = "* INVALID DATE *";
const char* const invalid_character = "* INVALID CHARACTER *";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A drawing hook may move the cursor, hide it or change the colour; the field it
// interrupts carries on exactly where it was.
struct SavedCursor {
    Console& console;
    int row, column, foreground, background;
    bool visible;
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
    if (!hook) return;
    SavedCursor saved(console);
    hook(std::forward<Args>(args)...);
}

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
    if (field.kind == FieldKind::date && (index == 2 || index == 5)) return '-';
    if (field.kind == FieldKind::decimal && index == field.integer_digits) return '.';
    return 0;
}

void put_cell(Console& console, int row, int column, unsigned char ch, int colour) {
    console.move_cursor(row, column);
    console.set_colour(colour);
    char c = static_cast<char>(ch);
    console.write_text(std::string_view(&c, 1));
}

void draw_mask_cell(Console& console, const Field& field, int index) {
    char separator = separator_at(field, index);
    if (separator != 0)
        put_cell(console, field.row, field_cell_column(field, index), separator, typed_colour);
    else
        put_cell(console, field.row, field_cell_column(field, index), shade_char, shade_colour);
}

// The mask from a value index to the end of the field, the drawn-only cell included when
// it lies in that stretch.
void draw_mask_from(Console& console, const Field& field, int first_index) {
    for (int i = first_index; i < value_width(field); ++i) draw_mask_cell(console, field, i);
    if (field.drawn_cell > 0 && field.drawn_cell > first_index)
        put_cell(console, field.row, field.column + field.drawn_cell - 1,
                 static_cast<unsigned char>(field.drawn_char), typed_colour);
}

void place_cursor(Console& console, const Field& field, const std::string& buffer) {
    // A full field has no cell after its last character (the codes end in column 80).
    int index = static_cast<int>(buffer.size());
    if (index >= value_width(field)) index = value_width(field) - 1;
    console.move_cursor(field.row, field_cell_column(field, index));
}

void echo_last(Console& console, const Field& field, const std::string& buffer) {
    int index = static_cast<int>(buffer.size()) - 1;
    put_cell(console, field.row, field_cell_column(field, index),
             static_cast<unsigned char>(buffer.back()), typed_colour);
}

// Takes the last character back and shades its cell; an automatic separator takes the
// character before it along, and keeps showing on screen.
void remove_last(Console& console, const Field& field, std::string& buffer) {
    buffer.pop_back();
    int index = static_cast<int>(buffer.size());
    if (separator_at(field, index) != 0 && !buffer.empty()) {
        buffer.pop_back();
        --index;
    }
    draw_mask_cell(console, field, index);
}

void notify_position(Console& console, const Field& field, const std::string& buffer) {
    if (field.kind == FieldKind::code)
        run_hook(console, field.on_position, static_cast<int>(buffer.size()));
}

Refusal refusal_for(const Field& field, int index) {
    if (field.kind == FieldKind::code && !field.positions.empty()) {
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
    switch (field.kind) {
    case FieldKind::date:
        if (is_digit(key)) return key;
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
        if (key == 'Y' || key == 'y' || key == 'N' || key == 'n') return key;
        return std::nullopt;
    case FieldKind::code: {
        if (key == 0) return std::nullopt;
        if (field.positions.empty()) {
            if ((key >= 'A' && key <= 'F') || (key >= 'a' && key <= 'f') || key == ' ') return key;
            return std::nullopt;
        }
        const CodePosition& p = field.positions[index];
        if (p.accepted.find(key) == std::string::npos) return std::nullopt;
        if (p.stored_as_blank.find(key) != std::string::npos) return ' ';
        return key;
    }
    case FieldKind::text: {
        unsigned char u = static_cast<unsigned char>(key);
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

void update_text_committed(const Field& field, const std::string& buffer, std::string& committed) {
    if (field.kind != FieldKind::text) return;
    committed = buffer.size() >= 2 ? buffer : std::string();
}

}  // namespace

// ---- Message line ----

void write_message(Console& console, MessageLine& line, std::string_view text, int column,
                   int colour) {
    SavedCursor saved(console);
    console.move_cursor(message_row, column);
    console.set_colour(colour);
    console.write_text(text);
    console.new_line();
    line.shown = true;
}

void show_message(Console& console, MessageLine& line, std::string_view text, int column,
                  int colour) {
    console.beep();
    write_message(console, line, text, column, colour);
}

void clear_message(Console& console, MessageLine& line) {
    if (!line.shown) return;
    SavedCursor saved(console);
    console.move_cursor(message_row, 1);
    console.write_text(std::string(screen_columns, ' '));
    line.shown = false;
}

// ---- Field descriptions ----

Field date_field(int row, int column, std::string default_date, int message_column) {
    Field f = make_field(row, column, 8, FieldKind::date, message_column, invalid_date);
    f.default_date = std::move(default_date);
    return f;
}

Field decimal_field(int row, int column, int integer_digits, int decimal_digits, int message_column) {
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
    if (field.drawn_cell > 0 && index + 1 >= field.drawn_cell) ++column;
    return column;
}

void draw_mask(Console& console, const Field& field) {
    SavedCursor saved(console);
    draw_mask_from(console, field, 0);
}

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

// ---- Entry mode ----

FieldResult enter_field(Console& console, MessageLine& line, const Field& field,
                        std::string& buffer, bool first_in_form) {
    const int width = value_width(field);
    place_cursor(console, field, buffer);
    console.show_cursor(!is_full(field, buffer) || field.completes_when_full);
    notify_position(console, field, buffer);

    for (;;) {
        console.set_colour(typed_colour);
        char key = console.wait_key();
        clear_message(console, line);

        if (key == esc_key) {
            console.show_cursor(false);
            return FieldResult::cancelled;
        }
        if (key == backspace_key) {
            if (buffer.empty()) {
                if (first_in_form) {
                    console.beep();
                    continue;
                }
                return FieldResult::back;
            }
            remove_last(console, field, buffer);
            place_cursor(console, field, buffer);
            console.show_cursor(true);
            notify_position(console, field, buffer);
            continue;
        }
        const bool full = is_full(field, buffer);
        if (key == enter_key && (field.enter == EnterKey::writes ||
                                 (field.enter == EnterKey::writes_when_full && full))) {
            console.show_cursor(false);
            return FieldResult::written;
        }
        if (full) {
            // A full field that waits for Enter takes nothing more.
            console.beep();
            console.show_cursor(false);
            continue;
        }
        if (key == tab_key && field.tab_completes) {
            if (field.tab_value.empty())
                buffer.resize(static_cast<size_t>(width), ' ');
            else
                buffer = field.tab_value;
            console.show_cursor(false);
            return FieldResult::completed;
        }
        const int index = static_cast<int>(buffer.size());
        std::optional<char> c = accepted_char(field, index, key, true);
        if (!c) {
            refuse(console, line, field, index);
            continue;
        }
        buffer += *c;
        echo_last(console, field, buffer);

        if (field.kind == FieldKind::date) {
            int take_back = date_check(buffer);
            if (take_back > 0) {
                show_message(console, line, field.message, field.message_column);
                for (int i = 0; i < take_back; ++i) remove_last(console, field, buffer);
                place_cursor(console, field, buffer);
                continue;
            }
        }
        if (char separator = separator_at(field, static_cast<int>(buffer.size())))
            buffer += separator;
        notify_position(console, field, buffer);

        if (is_full(field, buffer)) {
            console.show_cursor(false);
            if (field.completes_when_full) return FieldResult::completed;
            if (field.beep_when_full) console.beep();
            continue;
        }
        place_cursor(console, field, buffer);
    }
}

FieldResult run_entry_form(Console& console, MessageLine& line, const std::vector<Field>& fields,
                           std::vector<std::string>& values) {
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
                std::optional<Refusal> refusal = field.check(values[i]);
                if (refusal) {
                    draw_mask(console, field);
                    show_message(console, line, refusal->message, refusal->column);
                    values[i].clear();
                    continue;
                }
            }
            run_hook(console, field.on_leave, result);
            if (i == last) {
                console.show_cursor(false);
                return FieldResult::written;
            }
            ++i;
            values[i].clear();
            run_hook(console, fields[i].on_enter);
            break;
        case FieldResult::back:
            run_hook(console, field.on_leave, result);
            --i;
            // A finished field never ends with a separator, so this takes one character.
            if (!values[i].empty()) remove_last(console, fields[i], values[i]);
            run_hook(console, fields[i].on_enter);
            break;
        case FieldResult::written:
        case FieldResult::cancelled:
            run_hook(console, field.on_leave, result);
            console.show_cursor(false);
            return result;
        default:
            break;
        }
    }
}

// ---- Change mode ----

FieldResult change_field(Console& console, MessageLine& line, const Field& field,
                         std::string& committed, bool first_in_form, bool last_in_form) {
    const int width = value_width(field);
    // Digits take Backspace as numbers do: the maintenance odometer is a digits field.
    const bool backspace_works = field.kind == FieldKind::date ||
                                 field.kind == FieldKind::decimal ||
                                 field.kind == FieldKind::digits ||
                                 field.kind == FieldKind::text || field.backspace_in_change;
    std::string buffer;

    auto restart = [&] {
        buffer.clear();
        place_cursor(console, field, buffer);
        console.show_cursor(true);
        notify_position(console, field, buffer);
    };
    restart();

    for (;;) {
        console.set_colour(typed_colour);
        std::string key;
        while (key.empty()) key = console.read_key();
        clear_message(console, line);
        const char ch = key[0];
        // The extended-key memory: the scan character of this key, when it is one.
        const char scan = (ch == 0 && key.size() >= 2) ? key[1] : 0;

        if (ch == esc_key || ch == enter_key) {
            if (!field.keep_cursor_on_leave) console.show_cursor(false);
            return ch == esc_key ? FieldResult::cancelled : FieldResult::finished;
        }
        const bool full = is_full(field, buffer);
        if (ch == backspace_key && backspace_works) {
            // Completed codes are kept as they are; only Home, Enter or Esc leave them.
            if (buffer.empty() || (full && field.kind != FieldKind::text)) {
                console.beep();
                continue;
            }
            remove_last(console, field, buffer);
            update_text_committed(field, buffer, committed);
            place_cursor(console, field, buffer);
            console.show_cursor(true);
            notify_position(console, field, buffer);
            continue;
        }
        if (scan == 'G') {
            if (!first_in_form) return FieldResult::previous;
            console.beep();
            restart();
            continue;
        }
        if (scan == 'O' && !(full && field.kind != FieldKind::text)) {
            if (!last_in_form) return FieldResult::next;
            console.beep();
            restart();
            continue;
        }
        if (full) {
            console.beep();
            console.show_cursor(false);
            continue;
        }
        if (field.kind != FieldKind::text) committed.clear();

        const int index = static_cast<int>(buffer.size());
        std::optional<char> c = accepted_char(field, index, ch, false);
        if (!c) {
            // The text is unchanged, and so is its committed value: a description typed
            // on an earlier visit of the field stays in force.
            refuse(console, line, field, index);
            continue;
        }
        buffer += *c;
        // The first character typed wipes the old value off the rest of the field.
        if (buffer.size() == 1) draw_mask_from(console, field, 1);
        echo_last(console, field, buffer);

        if (field.kind == FieldKind::date && date_check(buffer) > 0) {
            show_message(console, line, field.message, field.message_column);
            restart();
            continue;
        }
        if (char separator = separator_at(field, static_cast<int>(buffer.size())))
            buffer += separator;
        update_text_committed(field, buffer, committed);

        if (static_cast<int>(buffer.size()) >= width) {
            if (field.kind != FieldKind::text) committed = buffer;
            console.show_cursor(false);
            notify_position(console, field, buffer);
            if (field.completes_when_full) return FieldResult::completed;
            if (field.beep_when_full) console.beep();
            continue;
        }
        place_cursor(console, field, buffer);
        notify_position(console, field, buffer);
    }
}

FieldResult run_change_form(Console& console, MessageLine& line, const std::vector<Field>& fields,
                            std::vector<std::string>& committed, int start,
                            const ChangeCheck& check) {
    committed.resize(fields.size());
    if (fields.empty()) return FieldResult::finished;
    const int last = static_cast<int>(fields.size()) - 1;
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
                std::optional<FormRefusal> refusal = check(committed);
                if (refusal) {
                    show_message(console, line, refusal->message, refusal->column);
                    i = refusal->field < 0 ? 0 : (refusal->field > last ? last : refusal->field);
                    break;
                }
            }
            console.show_cursor(false);
            return result;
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
    std::vector<std::string> values = old_values;
    for (size_t i = 0; i < values.size() && i < committed.size(); ++i)
        if (!committed[i].empty()) values[i] = committed[i];
    return values;
}

// ---- Yes/no question ----

char ask_yes_no(Console& console, MessageLine& line, int row, int column, int message_column) {
    for (;;) {
        put_cell(console, row, column, shade_char, shade_colour);
        console.move_cursor(row, column);
        console.show_cursor(true);
        console.set_colour(typed_colour);
        char key = console.wait_key();
        if (key == 'Y' || key == 'y' || key == 'N' || key == 'n') {
            console.write_text(std::string_view(&key, 1));
            console.show_cursor(false);
            return key;
        }
        show_message(console, line, "* Y OR N *", message_column);
    }
}
