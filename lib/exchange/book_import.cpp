/*
 * Brings the rows of a CSV file back into a book of fixed-length records in three steps:
 * read_tml_book turns rows into record bytes, plan_book_import decides where each record goes, and
 * write_book_import writes the plan under a journal. Planning only reads the book, so its problems
 * and warnings can be shown before a byte changes. The positions come from the book's length at
 * that moment, so nothing may be added to the book between planning and writing. The findings of
 * book_record_faults are warnings in a restore but problems in an addition.
 */
#include "exchange/book_import.h"

#include <algorithm>
#include <set>

#include "core/dates.h"
#include "core/numbers.h"
#include "exchange/log_csv.h"
#include "exchange/record_checks.h"
#include "files/journal.h"
#include "files/log_file.h"

namespace {

char status_of(const TmlBook& book, const std::string& bytes) {
    return bytes[static_cast<size_t>(book.status.offset)];
}

// In a book whose first record is a beginning, a '1' status does not make a placeholder.
bool placeholder(const TmlBook& book, const std::string& bytes) {
    return !book.first_is_beginning && status_of(book, bytes) == '1';
}

// The record without its number: two records that differ only there are the same record.
std::string unnumbered(const TmlBook& book, std::string bytes) {
    // Blanks of the same width keep the offsets of the later columns true.
    for (const TmlColumn& column : book.columns)
        if (column.kind == TmlCellKind::number)
            bytes.replace(static_cast<size_t>(column.at.offset), static_cast<size_t>(column.at.width),
                          static_cast<size_t>(column.at.width), ' ');
    return bytes;
}

std::string renumbered(const TmlBook& book, std::string bytes, long n) {
    for (const TmlColumn& column : book.columns)
        if (column.kind == TmlCellKind::number)
            bytes.replace(static_cast<size_t>(column.at.offset), static_cast<size_t>(column.at.width),
                          log_number_field(n, column.at.width));
    return bytes;
}

}  // namespace

// The bytes must be a whole record, since fields are cut at fixed offsets. An empty list means no
// fault; a fuel or maintenance record that cannot be parsed gives the parser's reason alone.
std::vector<std::string> book_record_faults(const TmlBook& book, std::string_view bytes, long k) {
    std::vector<std::string> found;
    std::string why;
    // The two logs are held to the checks of every way a record comes in.
    if (book.kind == "fuel") {
        if (std::optional<FuelRecord> r = fuel_record_from_tml(tml_book_row(book, bytes), &why))
            return fuel_record_faults(*r, k);
        return {why};
    }
    if (book.kind == "maint") {
        std::optional<MaintRecord> r = maint_record_from_tml(tml_book_row(book, bytes), &why);
        if (!r) return {why};
        return r->placeholder() ? found : maint_record_faults(*r);
    }
    const char status = bytes[static_cast<size_t>(book.status.offset)];
    // A zero byte is a fault too: the std::string holds just the three characters, without the
    // literal's closing zero.
    if (std::string(" D1").find(status) == std::string::npos)
        found.push_back("status " + field_in_quotes(std::string(1, status)) + " is not one the " + book.what +
                        " writes");
    if (status == '1') return found;  // the placeholder's fields are never written
    for (const TmlColumn& column : book.columns) {
        std::string_view field = bytes.substr(static_cast<size_t>(column.at.offset), static_cast<size_t>(column.at.width));
        // The length is given because the zero byte would otherwise end the literal at once and
        // leave nothing to match.
        bool none = field.find_first_not_of(std::string_view("\0 ", 2)) == std::string_view::npos;
        // A trip must have its date; a card's and a reminder's dates may be left blank.
        bool needed = book.kind == "travel" && status == ' ';
        if (column.kind == TmlCellKind::date && (none ? needed : !valid_log_date(field)))
            found.push_back(column.name + " " + field_in_quotes(field) + " is not a date");
        if (column.figure && !none && !number_field_reads(field))
            found.push_back(column.name + " " + field_in_quotes(field) + " does not read as a number");
    }
    // Compared only when the checks above found nothing, so that no unreadable figure enters the
    // comparison. A start of 1200 with an end of 1150 is a fault; equal figures pass.
    if (book.kind == "travel" && status == ' ' && found.empty()) {
        double start = text_to_number(bytes.substr(13, 9)), end = text_to_number(bytes.substr(22, 9));
        if (start > end)
            found.push_back("the trip ends at " + plain_number(end, 1) + ", below its start " + plain_number(start, 1));
    }
    return found;
}

namespace {

// The division drops a part record at the end: 250 bytes in records of 100 count as 2.
long records_in(const TmlBook& book, RecordFile& file) {
    return std::min<long>(file_length(file) / book.record_length, max_log_records);
}

}  // namespace

bool BookFile::whole_book() const {
    if (records.empty()) return false;
    // Numbers 1, 2, 4 fail at the third record, and a file that starts at 2 fails at once.
    for (size_t i = 0; i < records.size(); ++i)
        if (tml_record_number(*book, records[i].bytes) != static_cast<int>(i + 1)) return false;
    return true;
}

BookFile read_tml_book(const TmlBook& book, const ImportText& text) {
    BookFile file;
    file.book = &book;
    CsvReader rows = text.rows();
    CsvRow row;
    // The flag falls after the first row the reader returns, so blank lines above the header do
    // not use it up.
    for (bool header = true; rows.next(row); header = false) {
        if (header) continue;
        for (std::string& cell : row.cells) cell = csv_unguarded(cell);
        std::string why;
        std::optional<std::string> bytes = tml_book_record(book, row.cells, &why);
        if (!bytes)
            file.problems.push_back({row.line, why});
        else if (file.records.size() >= static_cast<size_t>(max_log_records))
            file.problems.push_back({row.line, "the " + book.what + " holds 32,767 records and the file brings more: "
                                               "import it in parts"});
        else
            file.records.push_back({row.line, std::move(*bytes)});
    }
    return file;
}

// Reads record 1 into file.buffer when the answer depends on its bytes, so what the buffer held
// before is lost.
bool book_is_empty(const TmlBook& book, RecordFile& file) {
    long count = records_in(book, file);
    if (count == 0) return true;
    if (count > 1) return false;
    if (book.first_is_beginning) return true;
    read_record(file, 1);
    return placeholder(book, file.buffer) || file.buffer.find_first_not_of('\0') == std::string::npos;
}

BookPlan plan_book_import(BookFile file, RecordFile& book_file, bool may_restore) {
    const TmlBook& book = *file.book;
    BookPlan plan;
    plan.problems = file.problems;
    // One unusable row is enough to stop here, with no records in the plan.
    if (!plan.problems.empty()) return plan;
    const long count = records_in(book, book_file);
    if (may_restore && book_is_empty(book, book_file) && file.whole_book()) {
        // The user's own copy of the book comes back as it was: what the screens would not
        // have written is said, not refused, since refusing would lose it.
        plan.restore = true;
        for (size_t i = 0; i < file.records.size(); ++i) {
            const BookRecord& record = file.records[i];
            for (const std::string& fault : book_record_faults(book, record.bytes, static_cast<long>(i + 1)))
                plan.warnings.push_back({record.line, fault + ": restored as the file holds it"});
            plan.positions.push_back(static_cast<long>(i + 1));
        }
        // Moved only after the loop, which reads the records through references.
        plan.records = std::move(file.records);
        return plan;
    }
    std::set<std::string> known;
    bool empty = book_is_empty(book, book_file);
    if (!empty) {
        ScanReads scan(book_file);
        for (long n = 1; n <= count; ++n) {
            read_record(book_file, n);
            known.insert(unnumbered(book, book_file.buffer));
        }
    }
    // An empty book is filled from record 1, over its placeholder, but a beginning record keeps
    // its place. A book of 40 records goes on at 41, one with its beginning record only at 2.
    long next = empty ? 1 : count + 1;
    if (book.first_is_beginning) next = std::max(next, 2L);
    for (const BookRecord& record : file.records) {
        // The insert also remembers the file's own records, so a row repeated in the file is
        // skipped the second time even when the book lacked it.
        if (placeholder(book, record.bytes) || !known.insert(unnumbered(book, record.bytes)).second) {
            plan.skipped.push_back(record.line);
            continue;
        }
        // A faulty record still takes a position below, so the records after it are checked under
        // the numbers that follow.
        for (const std::string& fault : book_record_faults(book, record.bytes, next))
            plan.problems.push_back({record.line, fault});
        // With 32,766 records in the book, the first new one gets 32,767 and the second is
        // refused. The counter then stays put, so each further new record gets its own note.
        if (next > max_log_records) {
            plan.problems.push_back({record.line, "the " + book.what + " would pass its 32,767 records"});
            continue;
        }
        plan.records.push_back({record.line, renumbered(book, record.bytes, next)});
        plan.positions.push_back(next++);
    }
    return plan;
}

// Does not look at plan.problems: the caller must do so first, since a plan with problems may
// still hold records.
void write_book_import(const BookPlan& plan, RecordFile& book) {
    if (plan.empty()) return;
    // The positions run on without a gap: one range of old bytes in the journal, then the
    // records in blocks.
    const long first = plan.positions.front();
    const size_t length = static_cast<size_t>(book.record_length);
    Journal change(data_directory_of(book));
    // The old bytes must be kept before the first write replaces them. Position 41 in records of
    // 100 bytes starts at byte 4,000.
    change.keep(book.path, static_cast<off_t>(first - 1) * book.record_length, plan.records.size() * length);
    std::string bytes;
    long at = first;
    for (const BookRecord& record : plan.records) {
        bytes += record.bytes;
        if (bytes.size() >= 64 * 1024) {
            write_records(book, at, bytes);
            // Counts on the block holding whole records: those of 100 bytes pass the mark at 656
            // records, or 65,600 bytes.
            at += static_cast<long>(bytes.size() / length);
            bytes.clear();
        }
    }
    if (!bytes.empty()) write_records(book, at, bytes);
    // Comes after the last block, so that all the blocks are one change.
    change.commit();
}
