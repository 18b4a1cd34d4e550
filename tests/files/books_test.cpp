// Opening a vehicle's book as every reader opens it: by its row of the books table, never
// creating the file, and with nothing left open when the book is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "files/books.h"
#include "files/record_file.h"
#include "test_support.h"

namespace {

struct OpenCase {
    const char* what;
    long bytes;   // the file's length, in records of the book (-1: no file)
    bool extra;   // a part of a record beyond them
};

const OpenCase open_cases[] = {
    {"missing", -1, false},
    {"empty", 0, false},
    {"a part of a record only", 0, true},
    {"one whole record", 1, false},
    {"two records and a part", 2, true},
};

TEST(BooksTest, EveryBookOpensByItsRow) {
    TempHome home;
    for (const Book& book : vehicle_books) {
        for (const OpenCase& c : open_cases) {
            SCOPED_TRACE(std::string(book.extension) + ", " + c.what);
            const std::string name = "VAN" + std::string(book.extension);
            if (c.bytes >= 0)
                write_bytes(home.file(name), std::string(static_cast<size_t>(c.bytes * book.record_length) +
                                                             (c.extra ? book.record_length / 2 : 0),
                                                         'x'));
            // A schedule or reminder book with no line yet is still the vehicle's book.
            const bool service_book = book.kind == BookKind::schedule || book.kind == BookKind::reminders;
            const bool expected = c.bytes >= 1 || (c.bytes == 0 && service_book);
            RecordFile file;
            EXPECT_EQ(open_book(book.kind, file, "C:" + name), expected);
            EXPECT_EQ(file.is_open(), expected);
            if (file.is_open()) {
                EXPECT_EQ(file.record_length, book.record_length);
                close_file(file);
            }
            EXPECT_EQ(file_exists(home.file(name)), c.bytes >= 0) << "a missing book is not created";
            std::remove(home.file(name).c_str());
        }
    }
}

}  // namespace
