/*
 * Turns a record card into text, then sets finished text on pages. Tables place each field on the
 * front or back; card_face picks one by layout, card_side_lines draws its labels and values into
 * rows, and card_sheet_lines joins both sides under a number line. print_sheet_pages takes blocks
 * of lines and writes them to the output as it goes. The field numbers in the tables index both
 * layout.fields and card->values, so enums and layouts must keep the same order.
 */
#include "files/card_sheets.h"

#include "core/dates.h"

#include "core/numbers.h"

namespace {

constexpr int page_lines = 66;
constexpr int head_lines = 6;
constexpr int foot_lines = 4;  // blank lines under the body: the printer's bottom margin
constexpr int first_face_row = 3;
constexpr int last_face_row = 17;
constexpr int line_width = 79;

// The using directive stays inside the function because the field enums share names: phone stands
// in both insure and loan, and would be ambiguous at file scope.
std::vector<FacePlace> identification_front() {
    using namespace ident;
    return {
        {3, 2, "YEAR", year},                  {3, 14, "MAKE", make},
        {3, 39, "MODEL", model},               {4, 2, "BODY", body},
        {4, 39, "COLOUR", colour},             {5, 2, "VIN", vin},
        {5, 39, "PLATE", plate},               {5, 62, "STATE", state},
        {7, 2, "TITLE NUMBER", title_number},  {8, 2, "REGISTRATION NUMBER", registration_number},
        {8, 47, "EXPIRES", registration_expires},
        {10, 2, "PURCHASED", purchase_date},   {10, 25, "PRICE", price},
        {10, 47, "ODOMETER", purchase_odometer},
        {11, 2, "SELLER", seller},
        {13, 2, "ENGINE", engine},             {13, 39, "TRANSMISSION", transmission},
        {14, 2, "TIRE SIZE", tire_size},       {15, 2, "OIL TYPE", oil_type},
        {15, 39, "OIL CAPACITY", oil_capacity}, {16, 2, "KEY CODE", key_code},
        {16, 39, "PAINT CODE", paint_code},
    };
}

std::vector<FacePlace> insurance_front() {
    using namespace insure;
    std::vector<FacePlace> places = {
        {3, 2, "COMPANY", company},         {3, 42, "AGENT", agent},
        {4, 2, "PHONE", phone},             {4, 42, "POLICY", policy},
        {5, 2, "PERIOD FROM", period_from}, {5, 23, "TO", period_to},
        {5, 42, "PREMIUM", premium},        {5, 60, "PAYMENTS A YEAR", payments_a_year},
        {7, 2, "COVERAGE", -1},             {7, 24, "LIMIT", -1},
        {7, 38, "DEDUCTIBLE", -1},          {7, 50, "PREMIUM", -1},
    };
    // Ten lines from row 8 end at row 17, which is last_face_row, so a larger coverage_lines would
    // need a taller face. The empty labels let the values start right under their headings.
    for (int k = 0; k < coverage_lines; ++k) {
        places.push_back({8 + k, 2, "", coverage(k)});
        places.push_back({8 + k, 24, "", limit(k)});
        places.push_back({8 + k, 38, "", deductible(k)});
        places.push_back({8 + k, 50, "", line_premium(k)});
    }
    return places;
}

std::vector<FacePlace> loan_front() {
    using namespace loan;
    return {
        {3, 2, "LOAN OR LEASE", kind},          {3, 20, "(L = LOAN, E = LEASE)", -1},
        {4, 2, "LENDER", lender},               {4, 42, "PHONE", phone},
        {5, 2, "ACCOUNT", account},
        {7, 2, "AMOUNT FINANCED", amount},      {7, 42, "DOWN PAYMENT", down_payment},
        {8, 2, "APR", apr},                     {8, 42, "TERM IN MONTHS", term},
        {9, 2, "FIRST PAYMENT", first_payment},
        {10, 2, "MONTHLY PAYMENT", monthly_payment},
        {11, 2, "RESIDUAL/BALLOON", residual},
        {13, 2, "LEASE MILES A YEAR", lease_miles}, {13, 42, "EXCESS-MILE CHARGE", excess_charge},
    };
}

// The eight note lines of the back, under their heading.
std::vector<FacePlace> notes_back(int note_1) {
    std::vector<FacePlace> places = {{3, 2, "NOTES", -1}};
    static constexpr std::string_view labels[card_note_lines] = {"1", "2", "3", "4", "5", "6", "7", "8"};
    for (int i = 0; i < card_note_lines; ++i) places.push_back({5 + i, 4, labels[i], note_1 + i});
    return places;
}

// Columns count from 1; a smaller one would wrap round in size_t. The line grows with blanks to
// reach the text, and what already stands there is overwritten, not pushed right.
void put(std::string& line, int column, std::string_view text) {
    size_t at = static_cast<size_t>(column - 1);
    if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
}

std::string trimmed(std::string line) {
    // On a line of blanks find_last_not_of returns npos, and npos + 1 is 0, so the line becomes
    // empty.
    line.erase(line.find_last_not_of(' ') + 1);
    if (static_cast<int>(line.size()) > line_width) line.resize(line_width);
    return line;
}

std::string centred(std::string_view text) {
    // A title of 15 characters starts at column (80 - 15) / 2 + 1 = 33. From 82 characters on the
    // result drops below 1, which put cannot take, hence the clamp.
    int column = (80 - static_cast<int>(text.size())) / 2 + 1;
    std::string line;
    put(line, column < 1 ? 1 : column, text);
    return line;
}

void write_printed(TextOutput& out, const std::string& line) { out.write_line(line.empty() ? " " : line); }

}  // namespace

// "YEAR" at column 2 puts its value at 2 + 4 + 1 = 7.
int value_column(const FacePlace& place) {
    return place.label.empty() ? place.column : place.column + static_cast<int>(place.label.size()) + 1;
}

const std::vector<FacePlace>& card_face(const CardLayout& layout, CardSide side) {
    static const std::vector<FacePlace> ident_front = identification_front();
    static const std::vector<FacePlace> ident_back = notes_back(ident::note_1);
    static const std::vector<FacePlace> insure_front = insurance_front();
    static const std::vector<FacePlace> insure_back = notes_back(insure::note_1);
    static const std::vector<FacePlace> loan_front_places = loan_front();
    static const std::vector<FacePlace> loan_back = notes_back(loan::note_1);
    static const std::vector<FacePlace> none;
    const bool front = side == CardSide::front;
    // Layouts are told apart by address, so callers must pass the object its accessor returns: a
    // copy with equal contents gets the empty table.
    if (&layout == &identification_layout()) return front ? ident_front : ident_back;
    if (&layout == &insurance_layout()) return front ? insure_front : insure_back;
    if (&layout == &loan_layout()) return front ? loan_front_places : loan_back;
    return none;
}

// A number shows one cell less than it is stored in, leaving out the trailing blank: the price
// takes 6 + 1 + 2 = 9 of its 10 bytes.
int shown_width(const CardFieldLayout& field) {
    switch (field.shape) {
    case CardShape::digits: return field.integer_digits;
    case CardShape::decimal: return field.integer_digits + 1 + field.decimal_digits;
    case CardShape::letter: return 1;
    case CardShape::date: return 8;
    case CardShape::text: break;
    }
    return field.at.width;
}

std::string number_picture(const CardFieldLayout& field) {
    if (field.shape == CardShape::digits) return std::string(static_cast<size_t>(field.integer_digits), '#');
    if (field.shape == CardShape::decimal)
        return std::string(static_cast<size_t>(field.integer_digits), '#') + "." +
               std::string(static_cast<size_t>(field.decimal_digits), '#');
    return {};
}

std::string shown_value(const CardFieldLayout& field, std::string_view stored) {
    const size_t width = static_cast<size_t>(shown_width(field));
    std::string shown;
    if (field.shape == CardShape::digits || field.shape == CardShape::decimal) {
        double value = text_to_number(stored);
        // A zero leaves shown empty, and the resize below makes it blanks. A result wider than the
        // picture is replaced by a lone "%".
        if (value != 0) shown = format_picture(number_picture(field), value);
        // A value wider than its picture (written by hand into the file) keeps its digits
        // rather than its width: cut, it would show a different number.
        if (shown.size() > width) shown = "%";
    } else {
        shown = std::string(stored.substr(0, width));
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
    }
    // Padding comes first so that home_date gets eight characters even from a shorter text.
    shown.resize(width, ' ');
    if (field.shape == CardShape::date) return home_date(shown);
    return shown;
}

std::vector<std::string> card_side_lines(const CardLayout& layout, CardSide side, const Card* card) {
    // Row 3 is index 0. Neither row nor field number is checked below: places must stay within
    // rows 3-17, and the card needs a value for each layout field, as read_card and blank_card
    // give it.
    std::vector<std::string> rows(static_cast<size_t>(last_face_row - first_face_row + 1));
    for (const FacePlace& place : card_face(layout, side)) {
        std::string& line = rows[static_cast<size_t>(place.row - first_face_row)];
        if (!place.label.empty()) put(line, place.column, place.label);
        if (place.field < 0) continue;
        const CardFieldLayout& field = layout.fields[static_cast<size_t>(place.field)];
        std::string value = card ? shown_value(field, card->values[static_cast<size_t>(place.field)])
                                 : std::string(static_cast<size_t>(shown_width(field)), '_');
        put(line, value_column(place), value);
    }
    // Trimming first lets rows of blank values count as empty and drop off the end. Empty rows in
    // between stay, so the identification front, rows 3 to 16, gives 14 lines.
    for (std::string& line : rows) line = trimmed(line);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

// An identification sheet has 2 + 14 + 1 + 10 = 27 lines, so two with a blank between fill 55 of a
// page's 56 body lines. Two blank insurance sheets of 28 would need 57.
std::vector<std::string> card_sheet_lines(const CardLayout& layout, const Card* card) {
    std::vector<std::string> lines;
    lines.push_back(card ? " CARD " + std::to_string(card->number) : " CARD");
    lines.push_back("");
    for (std::string& line : card_side_lines(layout, CardSide::front, card)) lines.push_back(std::move(line));
    lines.push_back("");
    for (std::string& line : card_side_lines(layout, CardSide::back, card)) lines.push_back(std::move(line));
    return lines;
}

int sheet_body_lines(const SheetHead&) { return page_lines - head_lines - foot_lines; }

void print_sheet_pages(TextOutput& out, const SheetHead& head, const std::vector<std::vector<std::string>>& blocks) {
    const int body = sheet_body_lines(head);
    int used = 0;
    bool page_open = false;
    // Must write exactly head_lines lines, since the body size and the padding count on it; an
    // empty subtitle therefore still takes its line.
    auto start_page = [&] {
        write_printed(out, "");
        write_printed(out, trimmed(centred(head.title)));
        write_printed(out, "");
        std::string names = head.company;
        // An 8-character vehicle fills columns 70-77; a company longer than 69 characters is
        // overwritten from there.
        put(names, 70, head.vehicle);
        write_printed(out, trimmed(names));
        write_printed(out, trimmed(head.subtitle.empty() ? std::string() : centred(head.subtitle)));
        write_printed(out, "");
        used = 0;
        page_open = true;
    };
    auto end_page = [&] {
        for (int line = head_lines + used + 1; line <= page_lines; ++line) write_printed(out, "");
        page_open = false;
    };
    for (const std::vector<std::string>& block : blocks) {
        const int size = static_cast<int>(block.size());
        if (!page_open) start_page();
        // A block that fits on a page of its own is not split; a separating blank line
        // goes between blocks on one page.
        const int needed = size + (used > 0 ? 1 : 0);
        // With 30 lines used, a block of 25 still fits (30 + 26 = 56) and one of 26 moves on. A
        // block longer than a page starts where it is, as a fresh page would not hold it either.
        if (used > 0 && used + needed > body && size <= body) {
            end_page();
            start_page();
        }
        if (used > 0) {
            write_printed(out, "");
            ++used;
        }
        for (const std::string& line : block) {
            if (used == body) {
                end_page();
                start_page();
            }
            write_printed(out, trimmed(line));
            ++used;
        }
    }
    // Without blocks one page with only the head is printed. Otherwise the last page is still open
    // here and gets its padding.
    if (!page_open) start_page();
    end_page();
}
