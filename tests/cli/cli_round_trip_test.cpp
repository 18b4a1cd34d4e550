// The tml format as a backup: every book of a vehicle exported, imported into a new
// vehicle's empty books and exported again gives the same CSV and the same record bytes,
// whatever the books hold (dates out of order, deleted records, fields never written,
// MPG that is not the rule's, characters beyond ASCII). A second import adds nothing.
#include <gtest/gtest.h>

#include <random>

#include "cli_support.h"
#include "core/numbers.h"
#include "exchange/book_csv.h"
#include "files/card_file.h"
#include "reports_fixtures.h"
#include "test_support.h"

namespace {

using namespace report_fixtures;

const char* const kinds[] = {"fuel", "maint", "travel", "schedule", "reminders", "ident", "insurance", "tires", "loan"};

// The first record of a book as the vehicle manager makes it: the fuel log's beginning
// record, the maintenance log's placeholder, the others' placeholders.
std::string first_record(const TmlBook& book) {
    if (book.kind == "fuel") return beginning_record("000500.0");
    if (book.kind == "maint") return placeholder_record();
    if (book.kind == "travel") {
        std::string r(128, '\0');
        r[0] = '1';
        r.replace(1, 4, number_bytes(1));
        return r;
    }
    if (book.kind == "schedule" || book.kind == "reminders") {
        std::string r(128, '\0');
        r.replace(0, 4, number_bytes(1));
        r[4] = '1';
        return r;
    }
    return card_book_placeholder(book.record_length);
}

class RandomBook {
public:
    explicit RandomBook(unsigned seed) : random_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // Any day of the century window, in no order.
    std::string date() {
        int year = below(100), month = 1 + below(12), day = 1 + below(28);
        return two(month) + "-" + two(day) + "-" + two(year);
    }

    // Printable text of code page 437 with blanks, commas, quotes, "é" and "£" in it.
    std::string text(int width) {
        static const std::string letters = std::string("ABCXYZ019 ,\".-/") + '\x82' + '\x9c';
        std::string t;
        int length = below(width + 1);
        for (int i = 0; i < length; ++i) t += letters[static_cast<size_t>(below(static_cast<int>(letters.size())))];
        t.resize(static_cast<size_t>(width), ' ');
        return t;
    }

    // A sound record (sound): its figures numbers, its dates dates, as the book's screens
    // write them; otherwise any bytes its fields can hold.
    std::string record(const TmlBook& book, long n, double& odometer, bool sound = false) {
        std::string r(static_cast<size_t>(book.record_length), '\0');
        for (const TmlColumn& column : book.columns) {
            const size_t at = static_cast<size_t>(column.at.offset), width = static_cast<size_t>(column.at.width);
            std::string field;
            if (column.kind == TmlCellKind::number) {
                field = number_bytes(static_cast<int>(n)).substr(0, width);
                field.resize(width, ' ');
            } else if (column.name == "status" || column.name == "Status") {
                field = book.kind == "fuel" ? " " : below(4) == 0 ? "D" : " ";
            } else if (column.kind == TmlCellKind::date) {
                int pick = sound ? 7 : below(8);
                field = pick == 0 ? std::string(8, ' ') : pick == 1 ? std::string(8, '\0') : date();
            } else if (sound && column.figure && !(book.kind == "travel" && column.name != "tolls")) {
                // Digits with leading zeros and one blank, as the figures are typed.
                field = std::to_string(below(1000));
                field = std::string(width - 1 - std::min(width - 1, field.size()), '0') + field.substr(0, width - 1) + " ";
            } else if ((book.kind == "fuel" && column.name == "odometer") ||
                       (sound && book.kind == "travel" && (column.name == "start" || column.name == "end"))) {
                odometer += 0.1 * (1 + below(5000));
                char text[16];
                std::snprintf(text, sizeof text, "%08.1f ", odometer);
                field = text;
            } else if (below(10) == 0) {
                field = std::string(width, '\0');  // never written, as a partial fill's MPG
            } else {
                field = text(static_cast<int>(width));
            }
            r.replace(at, width, field);
        }
        return r;
    }

    // Record 1 as the vehicle manager makes it, then records 2 .. n.
    std::string book_bytes(const TmlBook& book, int records, bool sound = false) {
        std::string bytes;
        double odometer = 500;
        for (long n = 1; n <= records; ++n) {
            // A book of one placeholder only stays the vehicle manager's record; so does
            // the fuel log's beginning record.
            if (n == 1 && (records == 1 || book.kind == "fuel"))
                bytes += first_record(book);
            else
                bytes += record(book, n, odometer, sound);
        }
        return bytes;
    }

private:
    std::mt19937 random_;
};

struct Homes {
    TempHome home;
    Homes() {
        write_vehicle("VAN-2");
        add_slot(4, "VAN-2");
        add_slot(5, "TRUCK");
    }
};

CliRun export_book(const Homes& h, const std::string& kind, const std::string& vehicle) {
    return run_tml({"export", kind, "--home", h.home.path(), "--vehicle", vehicle});
}

TEST(TmlRoundTrip, EveryBookComesBackByteForByteIntoAnEmptyVehicle) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        RandomBook random(seed);
        Homes h;
        for (const char* kind : kinds) {
            const TmlBook& book = tml_book(kind);
            SCOPED_TRACE(std::string(kind) + ", seed " + std::to_string(seed));
            // Seed 1 holds the books as a new vehicle has them.
            int records = seed == 1 ? 1 : 2 + random.below(40);
            write_bytes(h.home.file("VAN-2" + book.extension), random.book_bytes(book, records));
            write_bytes(h.home.file("TRUCK" + book.extension), first_record(book));

            CliRun first = export_book(h, kind, "VAN-2");
            ASSERT_EQ(first.status, 0) << first.err;
            std::string csv = h.home.file(std::string(kind) + ".csv");
            write_bytes(csv, first.out);
            CliRun imported = run_tml({"import", csv, "--home", h.home.path(), "--vehicle", "TRUCK"});
            ASSERT_EQ(imported.status, 0) << imported.err;
            EXPECT_EQ(imported.out, "TRUCK: restored TRUCK" + book.extension + " whole, " + std::to_string(records) +
                                        (records == 1 ? " record\n" : " records\n"));
            CliRun second = export_book(h, kind, "TRUCK");
            ASSERT_EQ(second.status, 0) << second.err;
            EXPECT_EQ(second.out, first.out);
            std::string restored = read_bytes(h.home.file("TRUCK" + book.extension));
            EXPECT_EQ(restored, read_bytes(h.home.file("VAN-2" + book.extension)));

            // The same file again finds every record in the book already.
            CliRun again = run_tml({"import", csv, "--home", h.home.path(), "--vehicle", "TRUCK"});
            EXPECT_EQ(again.status, 0) << again.err;
            EXPECT_EQ(read_bytes(h.home.file("TRUCK" + book.extension)), restored);
        }
    }
}

// A book that holds records takes the records of a file that it lacks after its own,
// numbered on from its last; the placeholder and the records it has are skipped.
TEST(TmlRoundTrip, AFileAddsToABookThatHoldsRecordsWhatItLacks) {
    RandomBook random(7);
    Homes h;
    for (const char* kind : {"travel", "schedule", "reminders", "tires"}) {
        SCOPED_TRACE(kind);
        const TmlBook& book = tml_book(kind);
        std::string van = random.book_bytes(book, 6, true);
        write_bytes(h.home.file("VAN-2" + book.extension), van);
        std::string csv = h.home.file(std::string(kind) + ".csv");
        write_bytes(csv, export_book(h, kind, "VAN-2").out);
        // TRUCK holds records 2 and 3 of VAN-2's book, as its records 1 and 2.
        const size_t length = static_cast<size_t>(book.record_length);
        auto numbered = [&](std::string record, int n) {
            // The record number is every book's first column.
            record.replace(static_cast<size_t>(book.columns[0].at.offset), 2, number_bytes(n).substr(0, 2));
            return record;
        };
        write_bytes(h.home.file("TRUCK" + book.extension),
                    numbered(van.substr(length, length), 1) + numbered(van.substr(2 * length, length), 2));
        CliRun run = run_tml({"import", csv, "--home", h.home.path(), "--vehicle", "TRUCK"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "TRUCK: added 4 records to TRUCK" + book.extension +
                               "; skipped 2 already in the book or placeholders (lines 3-4)\n");
        std::string truck = read_bytes(h.home.file("TRUCK" + book.extension));
        ASSERT_EQ(truck.size(), 6 * length);
        for (int n : {1, 4, 5, 6}) {
            SCOPED_TRACE(n);
            int at = n == 1 ? 3 : n;  // VAN-2's record 1 comes after TRUCK's two
            EXPECT_EQ(truck.substr(static_cast<size_t>(at - 1) * length, length),
                      numbered(van.substr(static_cast<size_t>(n - 1) * length, length), at));
        }
    }
}

}  // namespace
