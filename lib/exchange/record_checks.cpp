/*
 * Lists in words what is wrong with a fuel or maintenance record, without changing it. Both fault
 * functions add a sentence for each failed test and carry on, so a record can have several
 * findings and an empty list means that it passed. number_field_reads judges the numeric fields,
 * and field_in_quotes makes the offending bytes visible in the messages.
 */
#include "exchange/record_checks.h"

#include <cctype>

#include "core/dates.h"
#include "exchange/text_code.h"

namespace {

std::string one(char c) { return std::string(1, c); }

// A view made from a literal ends before its terminator, so a zero byte is never among the allowed
// characters.
bool in(char c, std::string_view allowed) { return allowed.find(c) != std::string_view::npos; }

// A total as a finding shows it: the number without the blanks around it.
std::string bare(std::string_view field) {
    size_t a = field.find_first_not_of(' '), b = field.find_last_not_of(' ');
    return a == std::string_view::npos ? "" : std::string(field.substr(a, b - a + 1));
}

}  // namespace

bool number_field_reads(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    if (i < field.size() && field[i] == '-') ++i;
    bool digit = false, point = false;
    // Stops at the first character that cannot continue the number, including a second point. The
    // loop after it accepts only blanks, so "1.2.3" and "12 34" fail while "5." passes; "-" or "."
    // alone fails for want of a digit.
    for (; i < field.size(); ++i) {
        char c = field[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    for (; i < field.size(); ++i)
        if (field[i] != ' ') return false;
    return digit;
}

std::string field_in_quotes(std::string_view field) {
    if (!field.empty() && field.find_first_not_of('\0') == std::string_view::npos) return "of zero bytes";
    // One character is always kept, so a blank flag shows as " " and not as empty quotes.
    std::string_view kept = field;
    while (kept.size() > 1 && kept.back() == ' ') kept.remove_suffix(1);
    return "\"" + cp437_to_utf8(kept) + "\"";
}

std::vector<std::string> fuel_record_faults(const FuelRecord& r, long k) {
    std::vector<std::string> faults;
    if (!number_field_reads(r.odometer))
        faults.push_back("odometer " + field_in_quotes(r.odometer) + " does not read as a number");
    // The beginning record leaves here with only its odometer and fill flag tested.
    if (k == 1) {
        if (!r.full_fill()) faults.push_back("the beginning record's fill flag is not \"Y\"");
        return faults;
    }
    if (!valid_log_date(r.date)) faults.push_back("date " + field_in_quotes(r.date) + " does not read as a date");
    if (!number_field_reads(r.gallons))
        faults.push_back("gallons " + field_in_quotes(r.gallons) + " do not read as a number");
    if (!number_field_reads(r.cost)) faults.push_back("cost " + field_in_quotes(r.cost) + " does not read as a number");
    if (!in(r.fill, "YyNn")) faults.push_back("fill flag " + field_in_quotes(one(r.fill)) + " is neither Y nor N");
    if (!in(r.paid, "ABCDEFabcdef "))
        faults.push_back("paid code " + field_in_quotes(one(r.paid)) + " is neither A-F nor blank");
    return faults;
}

std::vector<std::string> maint_record_faults(const MaintRecord& r) {
    std::vector<std::string> faults;
    if (r.status != ' ' && r.status != 'D')
        faults.push_back("status " + field_in_quotes(one(r.status)) + " is neither live nor deleted");
    if (r.hidden != ' ' && r.hidden != 'Y')
        faults.push_back("date-hidden flag " + field_in_quotes(one(r.hidden)) + " is neither Y nor blank");
    if (r.deleted() && r.hidden == 'Y') faults.push_back("a deleted record with its date hidden");
    if (!valid_log_date(r.date)) faults.push_back("date " + field_in_quotes(r.date) + " does not read as a date");
    // The members named text refer to r's own fields, so nothing is copied.
    struct {
        const char* name;
        const std::string& text;
    } numbers[] = {{"odometer", r.odometer}, {"cost", r.cost}, {"tax", r.tax}, {"total", r.total}};
    bool all_read = true;
    for (const auto& number : numbers)
        if (!number_field_reads(number.text)) {
            all_read = false;
            faults.push_back(std::string(number.name) + " " + field_in_quotes(number.text) + " does not read as a number");
        }
    // The sum is compared only when all the numbers read; otherwise one bad field would bring a
    // second, misleading finding about the total.
    if (all_read && !total_text_is(r.total, r.cost, r.tax))
        faults.push_back("total " + bare(r.total) + " is not cost + tax (" + bare(total_text(r.cost, r.tax)) + ")");
    const char* const positions[] = {"ABCDEFabcdef ", "GHIJKLMNghijklmn ", "+*# "};
    const char* const names[] = {"paid code", "maintenance code", "loan code"};
    const char* const allowed[] = {"A-F", "G-N", "\"+\", \"*\", \"#\""};
    for (size_t i = 0; i < 3; ++i) {
        // A codes field shorter than three counts as zero bytes in the missing places, and those
        // are faults: "A" alone gives findings for the maintenance and loan codes.
        char c = i < r.codes.size() ? r.codes[i] : '\0';
        if (!in(c, positions[i]) || c == '\0')
            faults.push_back(std::string(names[i]) + " " + field_in_quotes(one(c)) + " is neither " + allowed[i] +
                             " nor blank");
    }
    return faults;
}
