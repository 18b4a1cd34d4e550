// The maintenance log: placeholder, records, deletion marks and stored totals, checked on
// the bytes of the file.
#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "files/maint_log_file.h"
#include "core/numbers.h"
#include "files/record_file.h"
#include "test_support.h"

namespace {

// Record length that the tests open the log with. Every offset below counts from the start of one
// record; the fields fill bytes 0 to 72 and leave 73 to 127 unused.
constexpr int L = 128;

// Expected image of a placeholder: status "1", a blank hidden flag, record number 1 in bytes 2 to
// 5, and zero bytes in place of every field.
std::string placeholder_bytes() {
    std::string r(L, '\0');
    r[0] = '1';
    r[1] = ' ';
    r.replace(2, 4, number_bytes(1));
    return r;
}

// A record's fields as they lie in the file, each as wide as its field.
struct StoredFields {
    const char *date, *odometer, *description, *cost, *tax, *total, *codes;
};
// Builds the expected image of one record field by field. Each text must be exactly as wide as its
// field, because replace puts in the whole text: a date of 7 characters at offset 6 would pull
// every later field one byte forward and shorten the record.
std::string stored_bytes(int n, char status, char hidden, const StoredFields& f, char unused = '\0') {
    std::string r(L, unused);
    r[0] = status;
    r[1] = hidden;
    r.replace(2, 4, number_bytes(n));
    r.replace(6, 8, f.date);
    r.replace(14, 7, f.odometer);
    r.replace(21, 24, f.description);
    r.replace(45, 9, f.cost);
    r.replace(54, 7, f.tax);
    r.replace(61, 9, f.total);
    r.replace(70, 3, f.codes);
    return r;
}

// A maintenance record in the typed shape, with a marker in the unused bytes 73-127.
std::string entry_bytes(int n, char status, char unused = '\0') {
    // The total is the sum in its stored form: 45.50 + 3.64 gives " 49.14   ", with a blank for
    // the sign and blanks up to nine characters.
    return stored_bytes(n, status, ' ',
                        {"05-06-24", "012345 ", "OIL AND FILTER          ", "00045.50 ", "003.64 ", " 49.14   ", "AG*"},
                        unused);
}

// Input whose texts do not match their field widths, so a write has to pad or cut them: the
// odometer has 6 characters for 7 bytes, and the cost 8 for 9.
MaintRecord an_entry() {
    MaintRecord r;
    r.date = "07-08-24";
    r.odometer = "012500";
    r.description = "NEW TYRES ALL FOUR ROUND AND BALANCED";  // cut to 24
    r.cost = "00300.00";
    r.tax = "024.00";
    r.codes = "bh#";
    // Must never reach the file: the write works out the total itself, 300.00 + 24.00, stored as "
    // 324     ".
    r.total = "ignored";
    return r;
}

// What an_entry() must look like once written as record n. The status is blank, and the unused
// bytes are zero.
std::string an_entry_bytes(int n, char hidden = ' ') {
    return stored_bytes(n, ' ', hidden,
                        {"07-08-24", "012500 ", "NEW TYRES ALL FOUR ROUND", "00300.00 ", "024.00 ", " 324     ", "bh#"});
}

// The same log under two names: path is the real file, for reading and planting raw bytes, and
// name is the drive form the suite's own calls take. home is declared first because path is
// initialised from it.
struct MaintLogTest : ::testing::Test {
    TempHome home;
    std::string path = home.file("VAN-2.MNT");
    const std::string name = maint_log_name('C', "VAN-2   ");

    // Opens the log as the maintenance-log program does.
    void open_log(RecordFile& file) { ASSERT_TRUE(open_maint_log(file, name)); }
};

// Trailing blanks of the vehicle name are dropped before the extension goes on. A name of blanks
// only, or one with a dot in it, throws instead of giving a file name.
TEST(MaintLogName, IsTheDriveTheNameAndMnt) {
    EXPECT_EQ(maint_log_name('B', "VAN-2   "), "B:VAN-2.MNT");
    EXPECT_EQ(maint_log_name('C', "X"), "C:X.MNT");
    EXPECT_THROW(maint_log_name('C', "        "), TmlError);
    EXPECT_THROW(maint_log_name('C', "A.B     "), TmlError);
}

TEST_F(MaintLogTest, OpeningAMissingOrRecordlessLogCreatesNothing) {
    RecordFile file;
    EXPECT_FALSE(open_maint_log(file, name));
    EXPECT_FALSE(file_exists(path));
    // 100 bytes are less than one record of 128, so the log counts as having none. Opening must
    // return false, leave the file closed and keep its length.
    write_bytes(path, std::string(100, '\0'));
    EXPECT_FALSE(open_maint_log(file, name));
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(read_bytes(path).size(), 100u);
}

TEST_F(MaintLogTest, PlaceholderOfANewVehicle) {
    RecordFile file;
    open_record_file(file, name, L);
    write_placeholder_record(file);
    close_file(file);
    EXPECT_EQ(read_bytes(path), placeholder_bytes());

    RecordFile log;
    open_log(log);
    EXPECT_EQ(maint_record_count(log), 1);
    MaintRecord p = read_maint_record(log, 1);
    EXPECT_TRUE(p.placeholder());
    EXPECT_FALSE(p.deleted());
    EXPECT_EQ(p.number, 1);
    // The length is given because a plain "" would be an empty string and not equal to eight zero
    // bytes.
    EXPECT_EQ(p.date, std::string(8, '\0'));
    EXPECT_EQ(p.codes, std::string(3, '\0'));
    EXPECT_EQ(p.odometer_value(), 0);
    EXPECT_EQ(p.cost_value(), 0);
    EXPECT_EQ(p.tax_value(), 0);
    EXPECT_EQ(p.total_value(), 0);
}

TEST_F(MaintLogTest, ReAddingAVehicleRewritesOnlyRecord1AsAPlaceholder) {
    std::string old = entry_bytes(1, ' ', 'x') + entry_bytes(2, ' ') + entry_bytes(3, 'D');
    write_bytes(path, old);
    RecordFile file;
    open_record_file(file, name, L);
    read_record(file, 1);  // whatever the buffer held, the placeholder is zero after byte 5
    write_placeholder_record(file);
    close_file(file);
    std::string bytes = read_bytes(path);
    EXPECT_EQ(record_of(bytes, 1), placeholder_bytes());
    EXPECT_EQ(bytes.substr(L), old.substr(L));

    RecordFile log;
    open_log(log);
    // The count comes from the file's three records, not from the placeholder in record 1. With
    // records 2 and 3 still behind it, the placeholder is not reused and the next number is 4.
    EXPECT_EQ(maint_record_count(log), 3);
    EXPECT_EQ(new_maint_record_number(log), 4);
}

TEST_F(MaintLogTest, FirstAddReplacesThePlaceholderAndTheSecondAppends) {
    write_bytes(path, placeholder_bytes());
    RecordFile file;
    open_log(file);
    long n = new_maint_record_number(file);
    EXPECT_EQ(n, 1);
    write_maint_record(file, n, an_entry());
    // Read while the log is still open, so the record has to be in the file as soon as the write
    // returns, not only after close_file.
    EXPECT_EQ(read_bytes(path), an_entry_bytes(1));

    // Record 1 now has a blank status, so it no longer passes for a placeholder and the next entry
    // goes behind it.
    n = new_maint_record_number(file);
    EXPECT_EQ(n, 2);
    write_maint_record(file, n, an_entry());
    close_file(file);
    std::string bytes = read_bytes(path);
    ASSERT_EQ(bytes.size(), 2u * L);
    EXPECT_EQ(record_of(bytes, 1), an_entry_bytes(1));
    EXPECT_EQ(record_of(bytes, 2), an_entry_bytes(2));
    // The number is stored low byte first in two bytes, followed by two blanks. The explicit
    // length 4 keeps the zero byte from ending the text.
    EXPECT_EQ(record_of(bytes, 2).substr(2, 4), std::string("\x02\x00  ", 4));
}

// A deleted record keeps its place and still counts. Only status "1" frees record 1 for reuse, so
// "D" sends the next entry to record 2.
TEST_F(MaintLogTest, ALogWhoseOnlyRecordWasDeletedAppendsRecord2) {
    write_bytes(path, entry_bytes(1, 'D'));
    RecordFile file;
    open_log(file);
    EXPECT_EQ(maint_record_count(file), 1);
    EXPECT_EQ(new_maint_record_number(file), 2);
}

TEST_F(MaintLogTest, OnlyAPlaceholderInRecord1OfAOneRecordLogIsReused) {
    struct Case {
        const char* what;
        std::string bytes;
        long next;
    };
    std::string lying_placeholder = placeholder_bytes();  // a "1" in the last of two records
    // The next number follows from whole records in the file, not from the numbers stored in them:
    // two records both numbered 1 still give 3. A partial tail does not count: 128 + 60 bytes hold
    // one whole record, so the next is 2 and its write covers the 60 stray bytes.
    const Case cases[] = {
        {"placeholder", placeholder_bytes(), 1},
        {"live record", entry_bytes(1, ' '), 2},
        {"other status", entry_bytes(1, '7'), 2},
        {"placeholder last of two", entry_bytes(1, ' ') + lying_placeholder, 3},
        {"hole of zeros", entry_bytes(1, ' ') + std::string(L, '\0') + entry_bytes(3, ' '), 4},
        {"numbered wrongly", entry_bytes(1, ' ') + entry_bytes(1, ' '), 3},
        {"partial tail", entry_bytes(1, ' ') + std::string(60, 'p'), 2},
    };
    for (const Case& c : cases) {
        write_bytes(path, c.bytes);
        RecordFile file;
        open_log(file);
        long n = new_maint_record_number(file);
        EXPECT_EQ(n, c.next) << c.what;
        write_maint_record(file, n, an_entry());
        close_file(file);
        std::string after = read_bytes(path);
        // The file must end exactly with the new record; for the partial tail that is 2 * 128 =
        // 256 bytes, with nothing left over.
        EXPECT_EQ(after.size(), static_cast<size_t>(c.next * L)) << c.what;
        EXPECT_EQ(after.substr(0, (c.next - 1) * L), c.bytes.substr(0, (c.next - 1) * L)) << c.what;
        EXPECT_EQ(record_of(after, c.next), an_entry_bytes(static_cast<int>(c.next))) << c.what;
    }
}

TEST_F(MaintLogTest, RewriteKeepsTheRecordsOwnUnusedBytesAndSetsTheHiddenFlag) {
    write_bytes(path, entry_bytes(1, 'D', 'u') + entry_bytes(2, ' ', 'v'));
    RecordFile file;
    open_log(file);
    // Brings record 2 with its "v" bytes through the file's buffer first, so that any of them
    // carried into record 1 would show up in the comparison.
    read_record(file, 2);
    MaintRecord r = read_maint_record(file, 1);
    // Record 1 was marked "D", yet the expected image has a blank status: writing a record makes
    // it live again. The hidden flag comes from the last argument, not from the record read.
    write_maint_record(file, 1, r, 'Y');
    close_file(file);
    std::string expected = entry_bytes(1, ' ', 'u');
    expected[1] = 'Y';
    std::string bytes = read_bytes(path);
    EXPECT_EQ(record_of(bytes, 1), expected);
    EXPECT_EQ(record_of(bytes, 2), entry_bytes(2, ' ', 'v'));
}

// The last record is full of "v" in its unused bytes. A new record must not inherit them, unlike a
// rewrite, which keeps what its own record held.
TEST_F(MaintLogTest, AnAddedRecordHasZeroUnusedBytesWhateverTheLastRecordHeld) {
    write_bytes(path, entry_bytes(1, ' ', 'v'));
    RecordFile file;
    open_log(file);
    long n = new_maint_record_number(file);
    ASSERT_EQ(n, 2);
    write_maint_record(file, n, an_entry());
    close_file(file);
    EXPECT_EQ(record_of(read_bytes(path), 2), an_entry_bytes(2));
}

TEST_F(MaintLogTest, MarkDeletedChangesStatusAndHiddenFlagOnly) {
    std::string hidden = entry_bytes(2, ' ', 'h');
    hidden[1] = 'Y';
    write_bytes(path, entry_bytes(1, ' ') + hidden);
    RecordFile file;
    open_log(file);
    // Loads the other record before the mark, so marking record 2 has to work on record 2's own
    // bytes and not on whatever was read last.
    read_record(file, 1);
    mark_maint_deleted(file, 2);
    close_file(file);
    std::string expected = hidden;
    expected[0] = 'D';
    expected[1] = ' ';
    std::string bytes = read_bytes(path);
    EXPECT_EQ(record_of(bytes, 2), expected);
    EXPECT_EQ(record_of(bytes, 1), entry_bytes(1, ' '));
}

// The same number may lie in the file zero-filled, as typed, or with a leading blank for the sign,
// as converted. Both shapes must read back as equal values.
TEST_F(MaintLogTest, TypedAndConvertedShapesReadAlike) {
    write_bytes(path, placeholder_bytes());
    RecordFile file;
    open_log(file);
    struct Case {
        const char *odometer, *cost, *tax;
        double odometer_value, cost_value, tax_value;
    };
    const Case cases[] = {
        {"001234", "00012.50", "001.25", 1234, 12.5, 1.25},
        {" 1234", " 12.5", " 1.25", 1234, 12.5, 1.25},
        {"000000", "00000.00", "000.00", 0, 0, 0},
        {" 0", " 0", " 0", 0, 0, 0},
        {"999999", "99999.99", "999.99", 999999, 99999.99, 999.99},
        {" 999999", " 99999.99", " 999.99", 999999, 99999.99, 999.99},
    };
    for (const Case& c : cases) {
        long n = new_maint_record_number(file);
        MaintRecord r = an_entry();
        r.odometer = c.odometer;
        r.cost = c.cost;
        r.tax = c.tax;
        write_maint_record(file, n, r);
        MaintRecord back = read_maint_record(file, n);
        EXPECT_DOUBLE_EQ(back.odometer_value(), c.odometer_value) << c.odometer;
        EXPECT_DOUBLE_EQ(back.cost_value(), c.cost_value) << c.cost;
        EXPECT_DOUBLE_EQ(back.tax_value(), c.tax_value) << c.tax;
        // The expected sum goes through text as well, since the total is stored as text; 12.5 +
        // 1.25 is compared as 13.75.
        EXPECT_DOUBLE_EQ(back.total_value(), text_to_number(number_to_text(c.cost_value + c.tax_value)))
            << c.cost << " + " << c.tax;
    }
}

TEST(TotalText, IsTheSumInNineCharactersWithAllItsDecimals) {
    struct Case {
        std::string cost, tax, total;
    };
    // The sign blank is given up only when the digits need all nine places, as in 100999.98. Zero
    // decimals at the end are dropped, so 90000.01 + 999.99 gives 91000. Zero bytes or blanks
    // count as 0, and reading stops at a stray letter, so "00012.5X" is 12.5.
    const Case cases[] = {
        {"99999.99", "999.99", "100999.98"},  // ten characters with the sign blank
        {" 99999.99", " 999.99", "100999.98"},
        {"00000.50", "000.00", " .5      "},
        {" .5", "000.00", " .5      "},
        {"00000.00", "000.00", " 0       "},
        {"00123.45", "012.34", " 135.79  "},
        {"00300.00", "024.00", " 324     "},
        {"90000.01", "999.99", " 91000   "},
        {"99999.99", "000.01", " 100000  "},
        {std::string(9, '\0'), std::string(7, ' '), " 0       "},
        {"00012.5X", "001.00", " 13.5    "},
    };
    for (const Case& c : cases) EXPECT_EQ(total_text(c.cost, c.tax), c.total) << c.cost << " + " << c.tax;
}

TEST_F(MaintLogTest, TheLargestCostAndTaxKeepBothDecimalsOfTheirTotal) {
    write_bytes(path, placeholder_bytes());
    RecordFile file;
    open_log(file);
    MaintRecord r = an_entry();
    r.cost = "99999.99";
    r.tax = "999.99";
    write_maint_record(file, 1, r);
    EXPECT_EQ(record_of(read_bytes(path), 1).substr(61, 9), "100999.98");
    EXPECT_DOUBLE_EQ(read_maint_record(file, 1).total_value(), 100999.98);

    // One half plus no tax.
    r.cost = " .5";
    r.tax = "000.00";
    write_maint_record(file, 1, r);
    // The shorter total is filled with blanks to the full width, so no digit of the earlier
    // 100999.98 stays behind it.
    EXPECT_EQ(record_of(read_bytes(path), 1).substr(61, 9), " .5      ");
}

TEST_F(MaintLogTest, TheTotalIsTheSumOfTheTextsAsStored) {
    write_bytes(path, placeholder_bytes());
    RecordFile file;
    open_log(file);
    MaintRecord r = an_entry();
    r.cost = "00100.00";
    // The cut comes before the sum: 100 + 1.509 gives 101.509. Adding the uncut text would give
    // 101.5099, which also fits the field, so the stored total shows which text was used.
    r.tax = "001.5099";  // cut to the tax field's 7 characters: "001.509"
    write_maint_record(file, 1, r);
    MaintRecord back = read_maint_record(file, 1);
    EXPECT_EQ(back.tax, "001.509");
    EXPECT_EQ(back.total, " 101.509 ");
    EXPECT_DOUBLE_EQ(back.total_value(), back.cost_value() + back.tax_value());
}

TEST_F(MaintLogTest, RecordNumbersBeyondTheTwoByteRangeAreRefused) {
    write_bytes(path, placeholder_bytes());
    RecordFile file;
    open_log(file);
    try {
        // The number is refused before anything is written, which the byte comparison at the end
        // confirms: the placeholder is still the whole file.
        write_maint_record(file, max_log_records + 1, an_entry());
        FAIL() << "no error";
    } catch (const TmlError& e) {
        EXPECT_STREQ(e.what(), "Overflow");
    }
    close_file(file);
    EXPECT_EQ(read_bytes(path), placeholder_bytes());
}

}  // namespace
