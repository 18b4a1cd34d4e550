/*
 * Turns log fields into CSV cells and CSV rows back into records. On the way out, tml_cell_view
 * and tml_date_cell_view do the work, and tml_cell and tml_date_cell copy their result into a
 * string. On the way in, fuel_record_from_tml and maint_record_from_tml check the number of cells,
 * then convert them in turn and stop at the first failure, so that *why describes one fault.
 * tml_field decides whether a text fits; its callers here put the column's name before its
 * message. plain_number and plain_text go one way only, since they drop detail that cannot be
 * recovered.
 */
#include "exchange/log_csv.h"

#include <cmath>
#include <cstdio>

#include "core/dates.h"
#include "core/numbers.h"
#include "exchange/text_code.h"

namespace {

// Three bytes in UTF-8, so only_nulls steps through a cell by this size and not by single chars.
const std::string null_cell = "\u2400";

// True for one or more null symbols and nothing else. An empty cell is false, so tml_field makes
// blanks of it and not zero bytes.
bool only_nulls(std::string_view cell) {
    if (cell.empty() || cell.size() % null_cell.size() != 0) return false;
    for (size_t i = 0; i < cell.size(); i += null_cell.size())
        if (cell.substr(i, null_cell.size()) != null_cell) return false;
    return true;
}

std::optional<int> record_number(std::string_view cell, std::string* why) {
    // Five characters at most keep n at or below 99999, so the sum below cannot overflow. Leading
    // zeros count towards the five: "00012" reads as 12, "000012" is refused.
    if (cell.empty() || cell.size() > 5) {
        *why = "record number \"" + std::string(cell) + "\" is not 1-32767";
        return std::nullopt;
    }
    int n = 0;
    for (char c : cell) {
        if (c < '0' || c > '9') {
            *why = "record number \"" + std::string(cell) + "\" is not 1-32767";
            return std::nullopt;
        }
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 32767) {
        *why = "record number " + std::string(cell) + " is not 1-32767";
        return std::nullopt;
    }
    return n;
}

}  // namespace

std::optional<char> tml_byte_field(std::string_view cell, const char* column, std::string* why) {
    std::optional<std::string> field = tml_field(cell, 1, why);
    if (!field) {
        *why = std::string(column) + ": " + *why;
        return std::nullopt;
    }
    // Index 0 exists because tml_field returns exactly one byte here: an empty cell gives a blank,
    // the null symbol a zero byte.
    return (*field)[0];
}

// The fields before the failing one have already been overwritten when this returns false, so the
// caller has to drop the record, as both readers below do.
bool read_tml_texts(std::initializer_list<TmlText> texts, std::string* why) {
    for (const TmlText& t : texts) {
        std::optional<std::string> field = tml_field(t.cell, static_cast<size_t>(t.slice.width), why);
        if (!field) {
            *why = std::string(t.column) + ": " + *why;
            return false;
        }
        *t.field = *field;
    }
    return true;
}

const std::vector<std::string>& tml_fuel_header() {
    static const std::vector<std::string> header = {"record", "status", "date", "odometer", "gallons",
                                                    "fill", "mpg", "cost", "paid", "comments"};
    return header;
}

const std::vector<std::string>& tml_maint_header() {
    static const std::vector<std::string> header = {"record", "status", "hidden", "date", "odometer",
                                                    "description", "cost", "tax", "total", "codes"};
    return header;
}

std::string tml_cell(std::string_view field) {
    std::string scratch;
    return std::string(tml_cell_view(field, scratch));
}

std::string_view tml_cell_view(std::string_view field, std::string& scratch) {
    std::string_view kept = field;
    while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
    // Printable ASCII is its own UTF-8, and holds no zero byte.
    bool plain = true;
    // Where char is signed, bytes from 0x80 up are negative and fall under the first comparison;
    // where it is unsigned, the second catches them. Either way they go on to be converted.
    for (char c : kept)
        if (c < 0x20 || c > 0x7E) {
            plain = false;
            break;
        }
    if (plain) return kept;
    // An empty field has already returned as plain. The whole field is tested, not the trimmed
    // view, and any width shrinks to a single symbol because tml_field restores the width.
    if (field.find_first_not_of('\0') == std::string_view::npos) return null_cell;
    scratch.clear();
    append_cp437_as_utf8(scratch, kept);
    // Zero bytes followed by blanks: one blank stays, so that it does not read as a field
    // of zero bytes only.
    if (only_nulls(scratch)) scratch += ' ';
    return scratch;
}

std::optional<std::string> tml_field(std::string_view cell, size_t width, std::string* why) {
    // The number of symbols does not matter: one symbol for a field of width 8 gives eight zero
    // bytes. Symbols mixed with other text are converted one for one further down.
    if (only_nulls(cell)) return std::string(width, '\0');
    bool unmapped = false;
    std::string bytes = utf8_to_cp437(cell, &unmapped);
    if (unmapped) {
        *why = "\"" + std::string(cell) + "\" has a character code page 437 does not have";
        return std::nullopt;
    }
    // The length is measured after conversion, so a character of two or three UTF-8 bytes takes
    // one place in the field.
    if (bytes.size() > width) {
        *why = "\"" + std::string(cell) + "\" is longer than its field (" + std::to_string(width) + ")";
        return std::nullopt;
    }
    bytes.resize(width, ' ');
    return bytes;
}

std::string tml_date_cell(std::string_view date) {
    std::string scratch;
    return std::string(tml_date_cell_view(date, scratch));
}

std::string_view tml_date_cell_view(std::string_view date, std::string& scratch) {
    // iso_date_chars writes straight into the buffer, so the ten characters of YYYY-MM-DD must
    // exist beforehand. The date must not itself be a view of scratch, which is overwritten here.
    scratch.resize(10);
    if (iso_date_chars(date, scratch.data())) return scratch;
    return tml_cell_view(date, scratch);
}

std::optional<std::string> tml_date_field(std::string_view cell, std::string* why) {
    // The shape alone decides: ten bytes with hyphens in these places are taken as a date, and a
    // failure is final. Anything else is kept as raw text of up to 8 bytes, which lets a field
    // that never read as a date return unchanged.
    if (cell.size() == 10 && cell[4] == '-' && cell[7] == '-') {
        std::optional<std::string> date = log_date_from_text(cell, DateOrder::ymd);
        if (!date) *why = "date " + std::string(cell) + " is not a date of 1980-2079";
        return date;
    }
    std::optional<std::string> field = tml_field(cell, 8, why);
    if (!field) *why = "date: " + *why;
    return field;
}

std::optional<FuelRecord> fuel_record_from_tml(const std::vector<std::string>& c, std::string* why) {
    if (c.size() != tml_fuel_header().size()) {
        *why = std::to_string(c.size()) + " fields where the fuel log has " + std::to_string(tml_fuel_header().size());
        return std::nullopt;
    }
    FuelRecord r;
    // Each step runs only if the one before it gave a value, so *why keeps the first failure and
    // the single test of date covers all three.
    std::optional<int> number = record_number(c[0], why);
    std::optional<char> status = number ? tml_byte_field(c[1], "status", why) : std::nullopt;
    std::optional<std::string> date = status ? tml_date_field(c[2], why) : std::nullopt;
    if (!date) return std::nullopt;
    r.number = *number;
    r.status = *status;
    r.date = *date;
    // The list holds references to the cells and pointers into r, both of which outlive the call.
    if (!read_tml_texts({{c[3], &r.odometer, fuel_field::odometer, "odometer"},
                         {c[4], &r.gallons, fuel_field::gallons, "gallons"},
                         {c[6], &r.mpg, fuel_field::mpg, "mpg"},
                         {c[7], &r.cost, fuel_field::cost, "cost"},
                         {c[9], &r.comments, fuel_field::comments, "comments"}},
                        why))
        return std::nullopt;
    std::optional<char> fill = tml_byte_field(c[5], "fill", why);
    std::optional<char> paid = fill ? tml_byte_field(c[8], "paid", why) : std::nullopt;
    if (!paid) return std::nullopt;
    r.fill = *fill;
    r.paid = *paid;
    return r;
}

// Only the fit of each cell is tested here. Whether the values agree, such as the total with cost
// and tax, is a matter for maint_record_faults.
std::optional<MaintRecord> maint_record_from_tml(const std::vector<std::string>& c, std::string* why) {
    if (c.size() != tml_maint_header().size()) {
        *why = std::to_string(c.size()) + " fields where the maintenance log has " +
               std::to_string(tml_maint_header().size());
        return std::nullopt;
    }
    MaintRecord r;
    std::optional<int> number = record_number(c[0], why);
    std::optional<char> status = number ? tml_byte_field(c[1], "status", why) : std::nullopt;
    std::optional<char> hidden = status ? tml_byte_field(c[2], "hidden", why) : std::nullopt;
    std::optional<std::string> date = hidden ? tml_date_field(c[3], why) : std::nullopt;
    if (!date) return std::nullopt;
    r.number = *number;
    r.status = *status;
    r.hidden = *hidden;
    r.date = *date;
    if (!read_tml_texts({{c[4], &r.odometer, maint_field::odometer, "odometer"},
                         {c[5], &r.description, maint_field::description, "description"},
                         {c[6], &r.cost, maint_field::cost, "cost"},
                         {c[7], &r.tax, maint_field::tax, "tax"},
                         {c[8], &r.total, maint_field::total, "total"},
                         {c[9], &r.codes, maint_field::codes, "codes"}},
                        why))
        return std::nullopt;
    return r;
}

std::string plain_number(double value, int decimals, bool keep_decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = text;
    // Without a point there are no decimals to trim, and "10" would shrink to "1".
    if (!keep_decimals && out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    // A small negative value can round to zero: -0.001 with two decimals prints as "-0.00", is
    // trimmed to "-0" and ends as "0".
    if (out == "-0") out = "0";
    return out;
}

std::string plain_text(std::string_view field) {
    std::string shown(field);
    // Blanks replace the control bytes before the trimming, so a field of zero bytes comes out
    // empty, where tml_cell would give the null symbol.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return cp437_to_utf8(shown);
}
