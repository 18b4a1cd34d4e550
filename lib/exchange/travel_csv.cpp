/*
 * Turns travel records into rows of CSV cells and back, using the cell functions shared with the
 * fuel and maintenance logs. Reading checks the number of cells, then the record number, the
 * status, the date and the code, and last the texts. The first failure ends it with a message in
 * why and no record. The header, the row and the reader must agree on the order of the columns,
 * since cells are found by position.
 */
#include "exchange/travel_csv.h"

#include "exchange/log_csv.h"

namespace {

std::optional<int> record_number(const std::string& cell, std::string* why) {
    // std::stoi throws on text without digits and on numbers too large for an int, so it is
    // reached only with one to five digits.
    bool digits = !cell.empty() && cell.size() <= 5 && cell.find_first_not_of("0123456789") == std::string::npos;
    // A refused cell becomes 0, which the range test below rejects, so one message serves for both
    // bad text and bad numbers.
    int n = digits ? std::stoi(cell) : 0;
    if (n < 1 || n > 32767) {
        *why = "record number \"" + cell + "\" is not 1-32767";
        return std::nullopt;
    }
    return n;
}

}  // namespace

const std::vector<std::string>& tml_travel_header() {
    static const std::vector<std::string> header = {"record", "status", "date", "start", "end",
                                                    "code", "destination", "purpose", "tolls"};
    return header;
}

// The cells follow tml_travel_header. One-character fields are made into strings first, because
// tml_cell takes text.
std::vector<std::string> tml_travel_row(const TravelRecord& r) {
    return {std::to_string(r.number),   tml_cell(std::string(1, r.status)), tml_date_cell(r.date),
            tml_cell(r.start),          tml_cell(r.end),                    tml_cell(std::string(1, r.code)),
            tml_cell(r.destination),    tml_cell(r.purpose),                tml_cell(r.tolls)};
}

std::optional<TravelRecord> travel_record_from_tml(const std::vector<std::string>& c, std::string* why) {
    if (c.size() != tml_travel_header().size()) {
        *why = std::to_string(c.size()) + " fields where the travel log has " + std::to_string(tml_travel_header().size());
        return std::nullopt;
    }
    TravelRecord r;
    std::optional<int> number = record_number(c[0], why);
    std::optional<char> status = number ? tml_byte_field(c[1], "status", why) : std::nullopt;
    std::optional<std::string> date = status ? tml_date_field(c[2], why) : std::nullopt;
    // Each cell is read only if the one before it passed, so a missing code means that some step
    // failed and why holds that step's message. The code is column 5 but is checked before start
    // and end.
    std::optional<char> code = date ? tml_byte_field(c[5], "code", why) : std::nullopt;
    if (!code) return std::nullopt;
    r.number = *number;
    r.status = *status;
    r.date = *date;
    r.code = *code;
    // Column 5 is left out of this list because its single character is already decoded.
    if (!read_tml_texts({{c[3], &r.start, travel_field::start, "start"},
                         {c[4], &r.end, travel_field::end, "end"},
                         {c[6], &r.destination, travel_field::destination, "destination"},
                         {c[7], &r.purpose, travel_field::purpose, "purpose"},
                         {c[8], &r.tolls, travel_field::tolls, "tolls"}},
                        why))
        return std::nullopt;
    return r;
}
