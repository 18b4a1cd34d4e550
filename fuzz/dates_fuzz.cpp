// Dates and record numbers as users type them and as the reports compare them: any key
// sequence into an entry-mode or change-mode date field and into the record-number prompt,
// the date check on any text, and the report generator's date key of any 8 bytes (a
// damaged log's date field). A finished date is always a real MM-DD-YY with its day
// inside the month, a finished record number four digits, and the date keys order real
// dates as the calendar does (years 80-99 before 00-79).
// links: tml_screen tml_reports
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "screen/console.h"
#include "screen/field_entry.h"
#include "core/numbers.h"
#include "reports.h"
#include "screen/scripted_terminal.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "date check failed: %s\n", what);
        std::abort();
    }
}

bool digit(char c) { return c >= '0' && c <= '9'; }

int two(std::string_view text, size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

// MM-DD-YY of digits with the separators in place.
bool date_shape(std::string_view date) {
    if (date.size() != 8 || date[2] != '-' || date[5] != '-') return false;
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (!digit(date[i])) return false;
    return true;
}

// What the date check lets through: a month 01-12 and a day 01-31 that the month has, the
// 29th of February in any year.
bool accepted_date(std::string_view date) {
    if (!date_shape(date)) return false;
    int month = two(date, 0), day = two(date, 3);
    if (month < 1 || month > 12 || day < 1 || day > 31) return false;
    if ((month == 4 || month == 6 || month == 9 || month == 11) && day > 30) return false;
    if (month == 2 && day > 29) return false;
    return true;
}

// Keys from bytes: a zero byte and the byte after it make one extended key.
std::vector<std::string> keys_of(std::string_view bytes) {
    std::vector<std::string> keys;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0' && i + 1 < bytes.size()) {
            keys.push_back(std::string(1, '\0') + bytes[i + 1]);
            ++i;
        } else {
            keys.push_back(std::string(1, bytes[i]));
        }
    }
    return keys;
}

void date_check_on_any_text(std::string_view text) {
    for (size_t n = 0; n <= text.size() && n <= 8; ++n) {
        int back = date_check(text.substr(0, n));
        check(back >= 0 && back <= 2, "date check takes back 0 to 2 characters");
        if (back == 2) check(n == 5 && text.substr(0, 2) == "02", "two taken back only for February");
    }
}

// The field's cells on screen, as typed.
std::string field_cells(const Console& console, int row, int column) {
    std::string cells;
    for (int c = column; c < column + 8; ++c) cells += static_cast<char>(console.screen.cells[row - 1][c - 1].ch);
    return cells;
}

void type_date(const std::string& default_date, std::string_view key_bytes, bool change_mode, bool first) {
    ScriptedTerminal terminal(keys_of(key_bytes));
    Console console(terminal);
    MessageLine line;
    Field field = date_field(16, 6, default_date, 2);
    // The caller draws the mask (its "-" cells) before the field is edited.
    draw_mask(console, field);
    std::string value;
    FieldResult result = FieldResult::cancelled;
    try {
        result = change_mode ? change_field(console, line, field, value, first, !first)
                             : enter_field(console, line, field, value, first);
    } catch (const ScriptEnded&) {
        return;
    }
    if (result != FieldResult::completed) return;
    check(accepted_date(value), "a completed date is a real date");
    check(field_cells(console, 16, 6) == value, "the completed date is what the screen shows");
}

void type_record_number(std::string_view key_bytes) {
    ScriptedTerminal terminal(keys_of(key_bytes));
    Console console(terminal);
    MessageLine line;
    Field field = digits_field(16, 23, 4, 14);
    std::string typed;
    try {
        if (enter_field(console, line, field, typed, true) != FieldResult::completed) return;
    } catch (const ScriptEnded&) {
        return;
    }
    check(typed.size() == 4, "four digits");
    for (char c : typed) check(digit(c), "digits only");
    double n = text_to_number(typed);
    check(n == std::stoi(typed), "the typed record number reads as its digits");
}

std::tuple<int, int, int> calendar(std::string_view date) {
    int year = two(date, 6);
    return {year < 80 ? 2000 + year : 1900 + year, two(date, 0), two(date, 3)};
}

void date_keys(std::string_view a, std::string_view b) {
    std::int64_t ka = date_key(a), kb = date_key(b);
    check(ka >= 0 && kb >= 0, "a date key is never negative");
    if (date_shape(a)) {
        std::int64_t yymmdd = two(a, 6) * 10000 + two(a, 0) * 100 + two(a, 3);
        std::int64_t expected = yymmdd == 0 ? 0 : (two(a, 6) < 80 ? 20000000 : 19000000) + yymmdd;
        check(ka == expected, "the key of a date is its century and YYMMDD");
    }
    if (accepted_date(a) && accepted_date(b)) {
        auto ca = calendar(a), cb = calendar(b);
        check((ca < cb) == (ka < kb) && (ca == cb) == (ka == kb), "keys order dates as the calendar");
    }
    std::string blanks(8, ' '), zeros(8, '\0');
    check(date_key(blanks) == 0 && date_key(zeros) == 0, "an empty date sorts first");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 17 || size > 4096) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const char mode = bytes[0];
    const std::string first_date(bytes.substr(1, 8));
    const std::string second_date(bytes.substr(9, 8));
    const std::string_view keys = bytes.substr(17);

    date_check_on_any_text(first_date);
    date_check_on_any_text(keys.substr(0, 8));
    date_keys(first_date, second_date);
    date_keys(keys.substr(0, 8), first_date);
    type_date(first_date, keys, (mode & 1) != 0, (mode & 2) != 0);
    type_record_number(keys);
    return 0;
}
