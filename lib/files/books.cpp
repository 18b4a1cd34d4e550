/*
 * Uses the kind's record length twice: to open the file and to measure whether record 1 is whole.
 */
#include "files/books.h"

bool open_book(BookKind kind, RecordFile& file, std::string_view name) {
    const Book& book = book_of(kind);
    if (!open_existing_record_file(file, name, book.record_length)) return false;
    if (book.opens_without_records || file_length(file) >= book.record_length) return true;
    close_file(file);
    return false;
}
