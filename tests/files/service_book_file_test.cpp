// The service schedule and the reminders on the bytes of their files: the vehicle
// manager's record 1 as an empty book, the first add replacing it, appends, deletion marks,
// both number shapes, and a missing book refused without being created.
#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "files/service_book_file.h"
#include "test_support.h"

namespace {

// Writes service lines and reminders through the book calls and compares the file's raw bytes with
// 128-byte records built by hand, then reads them back. A record opens with a four-byte number and
// a status byte: '1' for the placeholder, blank for a live record, 'D' for a deleted one. Adding
// follows a fixed order: open the book, ask for the next record number, write that record, and ask
// again before adding another.
constexpr int L = 128;

// Record 1 as the vehicle manager writes it for a new vehicle.
std::string placeholder_bytes() {
    std::string r(L, '\0');
    r.replace(0, 4, number_bytes(1));
    r[4] = '1';
    return r;
}

std::string service_bytes(int n, char status, char code, const std::string& text, const std::string& miles,
                          const std::string& months) {
    // Starting from NULs leaves bytes 39 to 127 at zero, as a new record has them. miles must be
    // exactly 6 characters and months exactly 3, because any other length would shift the bytes
    // behind it and change the record length.
    std::string r(L, '\0');
    r.replace(0, 4, number_bytes(n));
    r[4] = status;
    r[5] = code;
    std::string padded = text;
    padded.resize(24, ' ');
    r.replace(6, 24, padded);
    r.replace(30, 6, miles);
    r.replace(36, 3, months);
    return r;
}

ServiceLine oil_change() {
    ServiceLine line;
    line.code = 'G';
    line.text = "OIL AND FILTER";
    line.miles = typed_number_text(3000, 5);
    line.months = typed_number_text(6, 2);
    return line;
}

Reminder permit() {
    Reminder reminder;
    reminder.text = "RENEW THE PARKING PERMIT AT THE TOWN HALL, ROOM 4";  // cut to 40
    reminder.due_date = "03-31-25";
    reminder.due_odometer = std::string(7, ' ');
    reminder.set_odometer = typed_number_text(12345, 6);
    return reminder;
}

struct ServiceBookTest : ::testing::Test {
    TempHome home;
    std::string srv = home.file("VAN.SRV");
    std::string rem = home.file("VAN.REM");
};

TEST_F(ServiceBookTest, TheVehicleManagersRecordIsAnEmptyBook) {
    write_bytes(srv, placeholder_bytes());
    write_bytes(rem, placeholder_bytes());
    EXPECT_TRUE(read_service_schedule("C:VAN.SRV").empty());
    EXPECT_TRUE(read_reminders("C:VAN.REM").empty());
    // A book without a whole record is just as empty.
    write_bytes(srv, "");
    EXPECT_TRUE(read_service_schedule("C:VAN.SRV").empty());
    EXPECT_EQ(read_bytes(rem), placeholder_bytes());
}

TEST_F(ServiceBookTest, TheFirstLineReplacesThePlaceholderAndTheNextIsAppended) {
    write_bytes(srv, placeholder_bytes());
    RecordFile file;
    ASSERT_TRUE(open_service_book(file, "C:VAN.SRV"));
    // The placeholder counts as a free place, so the first number is 1 and the write goes over it.
    long n = new_book_record_number(file);
    EXPECT_EQ(n, 1);
    write_service_line(file, n, oil_change());
    // Compared while the file is still open, so the write has to reach the file without waiting
    // for close_file.
    EXPECT_EQ(read_bytes(srv), service_bytes(1, ' ', 'G', "OIL AND FILTER", "03000 ", "06 "));

    ServiceLine tires;
    tires.code = 'h';
    tires.text = "ROTATE THE TIRES AND CHECK THE PRESSURE";
    tires.miles = typed_number_text(7500, 5);
    tires.months = std::string(3, ' ');
    n = new_book_record_number(file);
    EXPECT_EQ(n, 2);
    write_service_line(file, n, tires);
    close_file(file);
    EXPECT_EQ(read_bytes(srv), service_bytes(1, ' ', 'G', "OIL AND FILTER", "03000 ", "06 ") +
                                   service_bytes(2, ' ', 'h', "ROTATE THE TIRES AND CHE", "07500 ", "   "));

    std::vector<ServiceLine> lines = read_service_schedule("C:VAN.SRV");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].position, 2);
    EXPECT_EQ(lines[1].code, 'h');
    EXPECT_EQ(lines[1].miles_value(), 7500);
    EXPECT_EQ(lines[1].months_value(), 0);
}

TEST_F(ServiceBookTest, AReminderOnItsBytes) {
    write_bytes(rem, placeholder_bytes());
    RecordFile file;
    ASSERT_TRUE(open_service_book(file, "C:REM.REM") == false);
    ASSERT_TRUE(open_service_book(file, "C:VAN.REM"));
    write_reminder(file, new_book_record_number(file), permit());
    close_file(file);
    std::string expected(L, '\0');
    // Number in 0-3, status in 4, text in 5-44, due date in 45-52, due odometer in 53-59, set
    // odometer in 69-75. The blanks at 60-68 are written too; otherwise the placeholder's NULs
    // would remain there.
    expected.replace(0, 4, number_bytes(1));
    expected.replace(4, 1, " ");
    expected.replace(5, 40, "RENEW THE PARKING PERMIT AT THE TOWN HAL");
    expected.replace(45, 8, "03-31-25");
    expected.replace(53, 7, "       ");
    expected.replace(60, 1, " ");
    expected.replace(61, 8, std::string(8, ' '));
    expected.replace(69, 7, "012345 ");
    EXPECT_EQ(read_bytes(rem), expected);
    EXPECT_FALSE(file_exists(home.file("REM.REM")));

    std::vector<Reminder> reminders = read_reminders("C:VAN.REM");
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_EQ(reminders[0].due_date, "03-31-25");
    EXPECT_EQ(reminders[0].set_odometer_value(), 12345);
    EXPECT_FALSE(reminders[0].is_done());
}

TEST_F(ServiceBookTest, ADeletedRecordKeepsItsPlaceAndIsNotRead) {
    std::string first = service_bytes(1, ' ', 'G', "OIL", "03000 ", "06 ");
    std::string second = service_bytes(2, ' ', 'H', "TIRES", "07500 ", "   ");
    second[100] = 'x';  // bytes of no field are kept by every write
    write_bytes(srv, first + second);
    RecordFile file;
    ASSERT_TRUE(open_service_book(file, "C:VAN.SRV"));
    // Marking changes byte 4 from blank to 'D' and nothing else, so record 2 still starts at byte
    // 128 and is still reported as position 2.
    mark_book_record_deleted(file, 1);
    write_service_line(file, 2, oil_change());
    close_file(file);
    first[4] = 'D';
    std::string rewritten = service_bytes(2, ' ', 'G', "OIL AND FILTER", "03000 ", "06 ");
    rewritten[100] = 'x';
    EXPECT_EQ(read_bytes(srv), first + rewritten);
    std::vector<ServiceLine> lines = read_service_schedule("C:VAN.SRV");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].position, 2);
    // A book whose only line was deleted is not empty: the next line goes after it.
    write_bytes(srv, service_bytes(1, 'D', 'G', "OIL", "03000 ", "06 "));
    ASSERT_TRUE(open_service_book(file, "C:VAN.SRV"));
    EXPECT_EQ(new_book_record_number(file), 2);
    close_file(file);
}

TEST_F(ServiceBookTest, NumbersAreReadInEitherShape) {
    // The first line has blanks where leading zeros would be; the second has NULs in both number
    // fields, which read as 0.
    write_bytes(srv, service_bytes(1, ' ', 'G', "OIL", " 3000 ", " 6 ") +
                         service_bytes(2, ' ', 'G', "OIL", std::string(6, '\0'), std::string(3, '\0')));
    std::vector<ServiceLine> lines = read_service_schedule("C:VAN.SRV");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].miles_value(), 3000);
    EXPECT_EQ(lines[0].months_value(), 6);
    EXPECT_EQ(lines[1].miles_value(), 0);
    EXPECT_EQ(lines[1].months_value(), 0);
}

TEST_F(ServiceBookTest, AMissingBookIsRefusedAndNotCreated) {
    // The plus turns each lambda into a plain function pointer, because two lambdas have different
    // types and the list needs one. ADD_FAILURE lets the loop go on, so the second reader is tried
    // even if the first fails.
    for (auto read : {+[] { read_service_schedule("C:VAN.SRV"); }, +[] { read_reminders("C:VAN.REM"); }}) {
        try {
            read();
            ADD_FAILURE() << "a missing book was read";
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), "File not found");
        }
    }
    EXPECT_FALSE(file_exists(srv));
    EXPECT_FALSE(file_exists(rem));
}

// The second argument counts digits and the blank comes on top, so 3000 with 5 fills the six bytes
// of the miles field. 100000 needs one digit more than 5 and throws instead of being cut.
TEST(TypedNumberText, DigitsWithLeadingZerosAndOneBlank) {
    EXPECT_EQ(typed_number_text(3000, 5), "03000 ");
    EXPECT_EQ(typed_number_text(0, 2), "00 ");
    EXPECT_EQ(typed_number_text(999999, 6), "999999 ");
    EXPECT_THROW(typed_number_text(100000, 5), TmlError);
}

}  // namespace
