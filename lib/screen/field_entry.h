// Field entry: every value a user types goes into a field, a fixed run of cells on one row,
// drawn as a shaded mask and filled one key at a time (no line input). Keys are checked as
// they arrive; refusals beep and show a message on the message line (row 18 unless the
// program's MessageLine says otherwise) which stays exactly until the next key. The log
// programs and the report generator build their forms from the field descriptions below;
// the vehicle manager and the drive setup run single fields with the options of Field.
//
// Two modes:
//  - entry mode (a new record): run_entry_form visits the fields in order with enter_field;
//    Backspace in an empty field walks back into the previous one, Esc abandons the form,
//    and the form is written with Enter in the field that writes it (the comments of a
//    fill-up, the codes of a maintenance record). Keys are waited for (wait_key_code) and
//    classified (screen/keys.h); a function or cursor key is refused like any character.
//  - change mode (an existing record): the old values stay on screen; run_change_form (or
//    change_field directly) polls read_key; Home and End move between fields, Enter ends
//    the edit from any field, Esc abandons it, and a field's new value counts only once the
//    field has been typed in full (its "committed" value, see change_field).
//
// How a form is run, entry mode (the fuel log's add):
//     std::vector<Field> form = {date_field(16, 6, default_date, 2), ...};
//     form[1].check = [&](const std::string& odo) -> std::optional<Refusal> {
//         if (text_to_number(odo) <= last_odometer)
//             return Refusal{"* PLEASE ENTER ODOMETER AGAIN *", 9};
//         return std::nullopt;
//     };
//     form[5].on_enter = [&] { show_paid_list(state); };
//     form[5].on_leave = [&](FieldResult) { remove_paid_list(state); };
//     for (const Field& f : form) draw_mask(console, f);
//     std::vector<std::string> values;
//     if (run_entry_form(console, state.message, form, values) == FieldResult::written)
//         ... values[i] holds what was typed into field i, separators included ...
// A field whose check refuses its finished value is redrawn as its mask, the refusal's
// message is shown (with its beep) and the field starts again empty (or, where the refusal
// names an earlier field, that one does, the fields between redrawn empty too).
//
// How a form is run, change mode (the fuel log's change):
//     std::vector<std::string> committed(form.size());       // all empty: nothing retyped
//     auto check = [&](const std::vector<std::string>& committed) -> std::optional<FormRefusal> {
//         auto values = kept_or_committed(old_values, committed);
//         if (!odometer_between(values[1])) return FormRefusal{1, "* PLEASE ENTER ODOMETER AGAIN *", 9};
//         return std::nullopt;
//     };
//     if (run_change_form(console, state.message, form, committed, 0, check) == FieldResult::finished)
//         ... kept_or_committed(old_values, committed) are the record's new values ...
// A refusal from the check shows its message and resumes editing at the named field; the
// committed values of the other fields stay.
//
// Per-field hooks (all optional; each runs with the cursor position, its visibility and the
// colour saved and restored around it, so a hook may draw anywhere):
//  - on_enter: the form starts editing the field (also when Backspace or Home comes back
//    into it, and when a failed check of a change form resumes there);
//  - on_leave(result): the field has given a result and the form moves away from it (or
//    ends); not called when a field merely restarts after a refused value;
//  - on_position(p): code fields only; the cursor has arrived at position p (0-based) of
//    the field: when the field starts or restarts (p = 0), after a code is typed, and after
//    a Backspace removed one. p equals the width when every position is filled. This is
//    where the maintenance log swaps its paid, maintenance and loan legends;
//  - check(value): entry mode, the finished value of a completed field (see above);
//  - on_typed(length), on_removed(length): any kind, both modes; a character was taken, or
//    a Backspace took characters back (the vehicle name's help lines follow them).
// In entry mode a field's on_enter runs before its first on_position.
//
// The message flag: MessageLine is owned by the program's state struct and passed to every
// call; it lives across fields, forms and questions, so a message shown by one field is
// cleared by the next key of whatever field or question comes next.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "core/cp437.h"

constexpr unsigned char shade_char = medium_shade;
constexpr int shade_colour = colour::prompt;
constexpr int typed_colour = colour::highlight;
constexpr int message_colour = colour::message;
constexpr int message_row = 18;

// The message line and its flag ("Y" while a message stands that the next key clears).
// Row 18 in colour 13 unless the program's screen says otherwise.
struct MessageLine {
    bool shown = false;
    int row = message_row;
    int colour = message_colour;  // the drive setup, which sets no colours, writes in 7
    // Each message first blanks the whole row, so that a longer one before it leaves no tail
    // (the vehicle name's messages differ in length and do not all vanish at the next key).
    bool blanks_row_first = false;
};

// Beep, then the message on the line's row from the column (in the line's colour unless
// told otherwise); the flag is set and the cursor and colour are left as they were.
void show_message(Console& console, MessageLine& line, std::string_view text, int column,
                  std::optional<int> colour = std::nullopt);
// The same without the beep (notices such as "* PRINTING FUEL-LOG FORM - PLEASE WAIT *").
void write_message(Console& console, MessageLine& line, std::string_view text, int column,
                   std::optional<int> colour = std::nullopt);
// Beep and a message that the next key leaves standing (the flag is not set): it stays
// until another message replaces it or the caller clears the line ("* VEHICLE NOT FOUND -
// PLEASE ENTER AGAIN *" while the name is typed again).
// beeps and colour: the vehicle manager's "NO ACTIVE VEHICLES FOUND" sounds three, and its
// "20 VEHICLE MAXIMUM REACHED" none, in the help colour.
void show_standing_message(Console& console, MessageLine& line, std::string_view text, int column,
                           int beeps = 1, std::optional<int> colour = std::nullopt);
// When a message is shown: the row blanked, flag cleared, cursor and colour kept.
void clear_message(Console& console, MessageLine& line);

enum class FieldKind { date, decimal, flag, code, text, digits };

// What a field (or a form) ended with. Entry mode gives completed, back, cancelled,
// written, and with the options below kept and exit_char; change mode gives completed,
// previous, next, finished, cancelled.
enum class FieldResult { completed, back, cancelled, written, previous, next, finished, kept, exit_char };

// What Enter does in entry mode.
enum class EnterKey {
    refused,          // a refused character like any other (beep and the field's message)
    writes,           // the form is written, whatever the field holds (the fuel comments)
    writes_when_full,  // written once every position is filled, refused before
    writes_unless_empty,  // written once something is typed, refused in the empty field
    // Written when every position is filled; before that the result is kept: the field
    // showed an old value, and it stays (the vehicle manager's changed odometer).
    writes_when_full_else_keeps,
};

// A refused finished value: its message and the message's column on row 18. A value
// refused for what an earlier field holds too (miles or months, both empty) names that
// field: the entry starts again there, every field from it on emptied.
struct Refusal {
    std::string message;
    int column = 1;
    int restart_field = -1;  // -1: the refused field itself
};

// One position of a code field: the keys it takes and how it refuses the others.
struct CodePosition {
    std::string accepted;         // every accepted key; a blank here means "no code"
    std::string message;          // rejection message of this position
    int message_column = 1;
    std::string stored_as_blank;  // keys that store and show a blank (the loan "+")
};

struct Field {
    int row = 1;
    int column = 1;    // first cell
    int width = 1;     // characters of the value, separators included
    FieldKind kind = FieldKind::text;
    // Date: the default date whose characters a blank takes in entry mode (a position
    // whose default character is not a digit gives "0"), as typed (in date_order). Fixed
    // when the form starts.
    std::string default_date;
    // Date: the order its cells are shown and typed in (the home's, from date_field). The
    // forms give the value as the files keep it (MM-DD-YY): run_entry_form's values and
    // its checks, change_field's committed value.
    DateOrder date_order = DateOrder::mdy;
    // Decimal: integer and decimal digits; width = integer_digits + 1 + decimal_digits.
    int integer_digits = 0;
    int decimal_digits = 0;
    // Where the rejection message starts on row 18, and its text (set by the makers below
    // to the kind's own message).
    int message_column = 1;
    std::string message;

    // ---- options beyond the plain kinds ----
    // Code fields: one entry per position (width = positions.size()); each position's
    // message replaces the field's. Empty: every position takes "A"-"F", "a"-"f" and blank.
    std::vector<CodePosition> positions;
    // A mask cell that is only drawn (the maintenance cost's ","): 1-based cell number on
    // screen, 0 for none. The value holds nothing for it and the cursor skips it, so the
    // field covers width + 1 cells.
    int drawn_cell = 0;
    char drawn_char = ',';
    // When the value reaches the width: true gives completed (moving on); false keeps the
    // field waiting, cursor hidden, for Enter, Backspace or Esc (and in change mode Home,
    // End), refusing other keys with a beep alone.
    bool completes_when_full = true;
    // Sound a beep when a waiting field becomes full (the fuel comments).
    bool beep_when_full = false;
    EnterKey enter = EnterKey::refused;
    // Entry mode: Tab completes the field with tab_value, or, when tab_value is empty, with
    // what was typed padded with blanks to the width. The screen is not redrawn.
    bool tab_completes = false;
    std::string tab_value;
    // Change mode: Backspace also works in a flag or code field (the maintenance codes);
    // while every position is filled it only beeps.
    bool backspace_in_change = false;
    // Change mode: Home, End, Enter and Esc leave the cursor visible (the report options,
    // where only a completed field hides it).
    bool keep_cursor_on_leave = false;
    // Text fields: the characters taken (empty: blank to "z"), and whether lower-case
    // letters become capitals before the test (the vehicle name: "0"-"9", "-", "A"-"Z").
    std::string accepted;
    bool capitals = false;
    // Esc and Backspace are refused characters instead of leaving or taking back (the
    // beginning odometer cannot be cancelled; the drive letter takes only a capital).
    bool esc_refused = false;
    bool backspace_refused = false;
    // Entry mode: a character that ends the field at once, whatever it holds, with result
    // exit_char and the cursor as it is (the vehicle name's "@" for the global defaults).
    char exit_char = 0;
    // Further characters that end the field as exit_char does (the setup's date order and
    // currency keys); on_exit_key is told which one was typed, exit_char too.
    std::string more_exit_chars;
    std::function<void(char key)> on_exit_key;
    // Entry mode over an old value on screen: the first character typed shades the rest of
    // the field, as change mode does.
    bool wipes_shown_value = false;
    // Change mode: the first character does not shade the rest of the field; what is typed
    // overwrites the old value from the start and the rest of it stays on screen (the
    // vehicle manager's new vehicle, whose texts start from the global ones).
    bool keeps_shown_rest = false;
    // Change mode, text: the committed value is the text as typed at every length, once a
    // key was typed (an empty one means the text was typed away); the caller tells an
    // untouched field by on_typed and on_removed.
    bool commits_any_length = false;
    // Backspace leaves the cursor shown or hidden as it was, unless a separator goes with
    // the character: a field filled to its width stays without a cursor while it is taken
    // back (the vehicle manager's fields). Otherwise every Backspace shows it.
    bool backspace_keeps_cursor = false;
    // The colour of the mask's shade, and of typed characters and separators.
    int mask_colour = shade_colour;
    int echo_colour = typed_colour;

    // ---- hooks (see the top of this file) ----
    std::function<void()> on_enter;
    std::function<void(FieldResult)> on_leave;
    std::function<void(int position)> on_position;
    std::function<std::optional<Refusal>(const std::string& value)> check;
    // Any kind, both modes: a character was taken (length: the value's length after it and
    // its separator), or a Backspace took characters back (also when a form's Backspace
    // comes back into the field). Help lines that follow what is typed are drawn here.
    std::function<void(int length)> on_typed;
    std::function<void(int length)> on_removed;
};

// Makers with each kind's width, mask and message ("* INVALID DATE *", "* INVALID
// CHARACTER *", "* Y OR N *", "* A - F *"). A date field is typed in the order of the home
// in use; its default date is given as stored (MM-DD-YY).
Field date_field(int row, int column, std::string_view default_date, int message_column);
// A date field's value as the files keep it, and a kept one as the field shows it (other
// kinds' values as they are).
std::string stored_value(const Field& field, const std::string& value);
std::string shown_value(const Field& field, const std::string& stored);
Field decimal_field(int row, int column, int integer_digits, int decimal_digits, int message_column);
Field flag_field(int row, int column, int message_column);
Field code_field(int row, int column, int message_column);
// Enter writes the form; the field waits when full, with a beep.
Field text_field(int row, int column, int width, int message_column);
Field digits_field(int row, int column, int width, int message_column);

// Screen column of the value's character at index (0-based), skipping a drawn-only cell.
int field_cell_column(const Field& field, int index);

// The field's cells as shade in colour 6, its separators (and drawn-only cell) in colour 15.
void draw_mask(Console& console, const Field& field);

// The date check on a date typed so far: how many characters must be taken back (0 when
// the text may stand). A day above the month's last day in February takes back both day
// digits; every other failure the last character. Years are not checked; the 29th of
// February is accepted in any year.
int date_check(std::string_view typed);
// The same check on a date typed in the home's order (day first: DD-MM-YY; year first:
// YY-MM-DD): the day and the month each refused in their own cells.
int date_check(std::string_view typed, DateOrder order);

// Entry mode, one field. buffer: what the field holds so far (not empty when Backspace
// came back from the next field); on completed it holds the finished value (the Tab value
// after a Tab). first_in_form: Backspace in the empty field beeps instead of giving back.
// Runs the field's on_position hook but not on_enter, on_leave or check.
FieldResult enter_field(Console& console, MessageLine& line, const Field& field,
                        std::string& buffer, bool first_in_form);

// Entry mode, a form. The caller draws the masks first. values is resized to the fields
// and holds what was typed into each; the result is written (Enter in a writing field, or
// the last field completed) or cancelled (Esc: nothing is to be stored). The cursor is
// hidden at the end.
FieldResult run_entry_form(Console& console, MessageLine& line, const std::vector<Field>& fields,
                           std::vector<std::string>& values);

// Change mode, one field whose old value is on screen. committed: the field's committed
// value, cleared by the first key that is not Home, End, Enter, Esc or a Backspace the
// field takes (date, decimal, digits and text fields take it; a flag or code field refuses
// it unless backspace_in_change) and set when the value is typed in full. A text field's committed value instead follows its text
// as characters are typed or taken back: the text when it holds 2 characters or more, else
// empty (a refused key changes nothing). first_in_form / last_in_form: Home / End there
// beep and restart the field instead of giving previous / next; a form that goes round
// its ends (run_round_form, the report options) passes false for both and walks itself.
// Runs the field's on_position hook but not on_enter or on_leave.
FieldResult change_field(Console& console, MessageLine& line, const Field& field,
                         std::string& committed, bool first_in_form, bool last_in_form);

// A change form's check of the finished values: the field to resume at and its message.
struct FormRefusal {
    int field = 0;
    std::string message;
    int column = 1;
};
using ChangeCheck = std::function<std::optional<FormRefusal>(const std::vector<std::string>& committed)>;

// Change mode, a form, starting at field start: completed and next move right, previous
// left; the result is finished (Enter, and the check passed) or cancelled (Esc). committed
// is resized to the fields and kept across calls; the caller empties it for a new record.
FieldResult run_change_form(Console& console, MessageLine& line, const std::vector<Field>& fields,
                            std::vector<std::string>& committed, int start = 0,
                            const ChangeCheck& check = {});

// The values a change writes: each field's committed value, or its old value where the
// field was not typed in full.
std::vector<std::string> kept_or_committed(const std::vector<std::string>& old_values,
                                           const std::vector<std::string>& committed);

// A shaded answer cell at row, column, waiting (wait_key) for "Y", "y", "N" or "n", which
// is echoed and returned. Other keys beep and show "* Y OR N *" at message_column; that
// message stays until the caller clears it.
char ask_yes_no(Console& console, MessageLine& line, int row, int column, int message_column);

// A question answered by one key in a shaded cell, with its options: the answers it takes
// ("Y", "y", "N" and "n" unless told), how a refusal sounds and shows, and for the report
// generator's questions the prompt before the cell and the row blanked around it.
struct KeyQuestion {
    int row = 1, column = 1;  // the answer cell
    int message_column = 1;
    std::string message = "* Y OR N *";
    int refusal_beeps = 1;    // the vehicle manager's fuel-log question sounds two
    bool next_key_clears = false;  // a refusal's message goes at the next key
    std::string answers = "YyNn";
    // Asked aloud: keys typed ahead are dropped, the prompt is written on the answer's row
    // from prompt_column in the prompt colour (its line ended) and two beeps sound.
    std::string prompt;
    int prompt_column = 1;
    // The row is blanked in black before the question and again after the answer, the
    // cursor kept where it stands.
    bool blanks_row = false;
    // An answer taken but refused for what it would do: its message (with its beep), and
    // the question is asked again without its prompt.
    std::function<std::optional<Refusal>(char answer)> check;
};
using YesNoQuestion = KeyQuestion;
// The answer as typed (a lower-case letter stays one).
char ask_question(Console& console, MessageLine& line, const KeyQuestion& question);
char ask_yes_no(Console& console, MessageLine& line, const YesNoQuestion& question);

// Change mode, a form that goes round its ends (the report options): Home in the first
// field goes to the last, End in the last field or its completion back to the first, and
// there on_round runs (the form shows its values again). Each visit of a field starts with
// nothing committed; on_completed gets the value of a field typed in full. The result is
// finished (Enter in any field) or cancelled (Esc); the cursor is left as the field left it.
using CompletedValue = std::function<void(int field, const std::string& value)>;
FieldResult run_round_form(Console& console, MessageLine& line, const std::vector<Field>& fields,
                           const CompletedValue& on_completed, const std::function<void()>& on_round);
