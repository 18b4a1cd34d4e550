#include "files/card_file.h"

#include "files/journal.h"

#include <algorithm>

#include "core/errors.h"
#include "core/numbers.h"
#include "files/books.h"
#include "files/log_file.h"

namespace {

// Cards are numbered with the 2-byte record number, as the logs are.
constexpr long max_card_records = 32767;
constexpr int first_field_offset = 4;  // after the status and the record number

// A field before it has a place: lay_out works out the offset from the widths of the drafts ahead
// of it. The digit counts stay 0 for text, dates and letters.
struct FieldDraft {
    std::string_view name;
    CardShape shape;
    int width;  // text and date; numbers and letters take theirs from the digits
    int integer_digits = 0;
    int decimal_digits = 0;
};

FieldDraft text(std::string_view name, int width) { return {name, CardShape::text, width}; }
FieldDraft date(std::string_view name) { return {name, CardShape::date, 8}; }
FieldDraft letter(std::string_view name) { return {name, CardShape::letter, 1}; }
// The typed digits and one blank, so that the text form of a double (sign blank, digits)
// of the largest typed value fits as well.
FieldDraft digits(std::string_view name, int count) { return {name, CardShape::digits, count + 1, count}; }
// Digits, point, digits and one blank: 6 and 2 make 10 bytes, room for "000123.45" and its blank.
// The digit counts are passed on as well, because the width shown on a sheet comes from them and
// leaves the blank out.
FieldDraft decimal(std::string_view name, int integers, int decimals) {
    return {name, CardShape::decimal, integers + 1 + decimals + 1, integers, decimals};
}

constexpr std::string_view note_names[card_note_lines] = {"note 1", "note 2", "note 3", "note 4",
                                                         "note 5", "note 6", "note 7", "note 8"};

// Called after the other fields of a book, so that the notes take the indices from note_1 to the
// end, as the enums in the header expect.
void add_notes(std::vector<FieldDraft>& drafts) {
    for (std::string_view name : note_names) drafts.push_back(text(name, card_note_width));
}

// Fields follow one another from byte 4; the rest of the record is unused.
CardLayout lay_out(std::string_view name, BookKind kind, const std::vector<FieldDraft>& drafts) {
    const Book& book = book_of(kind);
    const int record_length = book.record_length;
    CardLayout layout{name, book.extension, record_length, {}};
    int offset = first_field_offset;
    for (const FieldDraft& d : drafts) {
        layout.fields.push_back({d.name, {offset, d.width}, d.shape, d.integer_digits, d.decimal_digits});
        offset += d.width;
    }
    if (offset > record_length) throw TmlError("Illegal function call");
    return layout;
}

CardLayout make_identification() {
    std::vector<FieldDraft> d = {
        digits("year", 4),        text("make", 16),          text("model", 16),
        text("body", 12),         text("colour", 12),        text("vin", 17),
        text("plate", 10),        text("state", 4),          text("title number", 20),
        text("registration number", 20), date("registration expires"), date("purchase date"),
        decimal("price", 6, 2),   text("seller", 30),        digits("purchase odometer", 6),
        text("engine", 20),       text("transmission", 20),  text("tire size", 16),
        text("oil type", 12),     decimal("oil capacity", 2, 1), text("key code", 10),
        text("paint code", 10)};
    add_notes(d);
    return lay_out("IDENTIFICATION/REGISTRATION", BookKind::identification, d);
}

CardLayout make_insurance() {
    std::vector<FieldDraft> d = {text("company", 30), text("agent", 30),  text("phone", 14),
                                 text("policy", 20),  date("period from"), date("period to"),
                                 decimal("premium", 5, 2), digits("payments a year", 2)};
    static const std::string_view line_names[coverage_lines][4] = {
        {"coverage 1", "limit 1", "deductible 1", "premium 1"},
        {"coverage 2", "limit 2", "deductible 2", "premium 2"},
        {"coverage 3", "limit 3", "deductible 3", "premium 3"},
        {"coverage 4", "limit 4", "deductible 4", "premium 4"},
        {"coverage 5", "limit 5", "deductible 5", "premium 5"},
        {"coverage 6", "limit 6", "deductible 6", "premium 6"},
        {"coverage 7", "limit 7", "deductible 7", "premium 7"},
        {"coverage 8", "limit 8", "deductible 8", "premium 8"},
        {"coverage 9", "limit 9", "deductible 9", "premium 9"},
        {"coverage 10", "limit 10", "deductible 10", "premium 10"}};
    for (const auto& names : line_names) {
        d.push_back(text(names[0], 20));
        d.push_back(text(names[1], 12));
        d.push_back(digits(names[2], 5));
        d.push_back(decimal(names[3], 4, 2));
    }
    add_notes(d);
    return lay_out("INSURANCE", BookKind::insurance, d);
}

CardLayout make_loan() {
    std::vector<FieldDraft> d = {
        letter("loan or lease"),  text("lender", 30),        text("phone", 14),
        text("account", 20),      decimal("amount financed", 6, 2), decimal("down payment", 6, 2),
        decimal("apr", 2, 3),     digits("term months", 3),  date("first payment"),
        decimal("monthly payment", 5, 2), decimal("residual", 6, 2), digits("lease miles a year", 6),
        decimal("excess mile charge", 1, 2)};
    add_notes(d);
    return lay_out("LOAN/LEASE", BookKind::loan, d);
}

CardLayout make_tire() {
    std::vector<FieldDraft> d = {
        date("date"),           digits("odometer", 6), text("position", 3), text("action", 7),
        text("brand", 16),      text("model", 16),     text("size", 16),    text("dot code", 13),
        digits("tread", 2),     digits("pressure", 3), decimal("cost", 4, 2), letter("paid code"),
        text("notes", 40)};
    return lay_out("TIRES", BookKind::tires, d);
}

std::string cleaned(std::string_view stored) {
    std::string out(stored);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    // Control bytes became blanks above, so trailing zero bytes go too. For a text of blanks alone
    // find_last_not_of gives npos, and npos + 1 wraps to 0, which erases the whole string.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

}  // namespace

// Pass the reference on rather than a copy: card_face recognises a book by the address of its
// layout object.
const CardLayout& identification_layout() {
    static const CardLayout layout = make_identification();
    return layout;
}
const CardLayout& insurance_layout() {
    static const CardLayout layout = make_insurance();
    return layout;
}
const CardLayout& loan_layout() {
    static const CardLayout layout = make_loan();
    return layout;
}
const CardLayout& tire_layout() {
    static const CardLayout layout = make_tire();
    return layout;
}

// An index outside the values gives 0, just as a blank field does, so the caller cannot tell the
// two apart.
double Card::number_at(int field) const {
    if (field < 0 || static_cast<size_t>(field) >= values.size()) return 0;
    return text_to_number(values[field]);
}

std::string Card::text_at(int field) const {
    if (field < 0 || static_cast<size_t>(field) >= values.size()) return {};
    return cleaned(values[field]);
}

Card blank_card(const CardLayout& layout) {
    Card card;
    for (const CardFieldLayout& f : layout.fields) card.values.push_back(std::string(f.at.width, ' '));
    return card;
}

std::string card_book_name(char drive_letter, std::string_view vehicle_name, const CardLayout& layout) {
    return log_file_name(drive_letter, vehicle_name, layout.extension);
}

CardBookOpen open_card_book(RecordFile& file, std::string_view name, const CardLayout& layout) {
    if (!open_existing_record_file(file, name, layout.record_length)) return CardBookOpen::missing;
    // A file shorter than one record counts as none (1279 / 1280 is 0). A book with only its
    // placeholder still has one record and counts as opened.
    if (card_record_count(file) < 1) {
        close_file(file);
        return CardBookOpen::empty;
    }
    return CardBookOpen::opened;
}

long card_record_count(const RecordFile& file) {
    // A file longer than the largest record number (a damaged file system, a sparse file)
    // is read no further, so that no walk through the book can run for ever.
    return std::min(file_length(file) / file.record_length, max_card_records);
}

// The number comes from the record's own bytes, not from n. Deleted cards and the placeholder are
// returned like the others, so the caller has to ask live().
Card read_card(RecordFile& file, const CardLayout& layout, long n) {
    read_record(file, n);
    Card card;
    card.status = file.buffer[card_field::status.offset];
    card.number = bytes_to_int16(field_text(file, card_field::record_number));
    for (const CardFieldLayout& f : layout.fields) card.values.push_back(field_text(file, f.at));
    return card;
}

// Only a lone first record can be a placeholder to replace. Deleted cards are not reused: three
// records with the second deleted give 4. A full book gives 32768, which write_card refuses.
long new_card_number(RecordFile& file) {
    long n = card_record_count(file);
    if (n == 0) return 1;
    read_record(file, n);
    if (n == 1 && file.buffer[card_field::status.offset] == card_placeholder) return 1;
    return n + 1;
}

void write_card(RecordFile& file, const CardLayout& layout, long n, const Card& card) {
    if (n > max_card_records) throw TmlError("Overflow");
    std::string number = log_number_field(n, card_field::record_number.width);
    // Record n is read first so that the bytes no field covers stay its own.
    read_record(file, n);
    set_field(file, card_field::status, std::string(1, card_live));
    set_field(file, card_field::record_number, number);
    for (size_t i = 0; i < layout.fields.size(); ++i)
        set_field(file, layout.fields[i].at, i < card.values.size() ? card.values[i] : std::string());
    // A card spans several sectors of the disk (1,280 or 1,408 bytes): a power cut while
    // it is written could leave half an old card and half a new one, which reads as one
    // card, or a book a part-card longer. Like every write of more than a sector it goes
    // through the journal; within a change already under way it is kept by that one.
    if (journal_in_progress()) {
        write_record(file, n);
        return;
    }
    Journal change(data_directory_of(file));
    change.keep_record(file, n);
    write_record(file, n);
    change.commit();
}

void mark_card_deleted(RecordFile& file, long n) {
    // The whole buffer is written back, so without this read the fields of another record could
    // land in record n.
    read_record(file, n);
    set_field(file, card_field::status, std::string(1, card_deleted));
    write_record(file, n);
}

// Looks at the status byte alone and copies no fields. The count is taken once, before the loop,
// and positions start at 1.
std::vector<long> live_card_positions(RecordFile& file) {
    std::vector<long> positions;
    const long count = card_record_count(file);
    ScanReads scan(file);
    for (long n = 1; n <= count; ++n) {
        read_record(file, n);
        char status = file.buffer[card_field::status.offset];
        if (status != card_deleted && status != card_placeholder) positions.push_back(n);
    }
    return positions;
}

// ---- Dates ----

long card_date_key(const Date& date) { return date.year * 10000L + date.month * 100L + date.day; }

// March 5, 1987 gives 1987 * 10000 + 3 * 100 + 5 = 19870305, so comparing keys as plain numbers
// puts dates in calendar order.
long card_date_key(std::string_view text) {
    std::optional<Date> date = parse_date_text(text);
    return date ? card_date_key(*date) : 0;
}
