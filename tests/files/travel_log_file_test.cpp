// The travel log: the placeholder, trips at their offsets, deletion marks and the
// odometer bounds of a trip, checked on the bytes of the file.
#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "files/record_file.h"
#include "files/travel_log_file.h"
#include "test_support.h"

namespace {

// Runs trips through the travel log calls and compares both the decoded values and the raw
// 128-byte records. A trip starts with its status byte, then a four-byte number, and its fields
// end at byte 87. trip_bytes builds logs that already hold trips, while a_trip and a_trip_bytes
// give one trip as a value and as its expected bytes, so those two must be changed together.
// Opening comes first, since the other calls work on the open RecordFile.
constexpr int L = 128;

// Record 1 as the vehicle manager creates it.
std::string placeholder_bytes() {
    std::string r(L, '\0');
    r[0] = '1';
    r.replace(1, 4, number_bytes(1));
    return r;
}

// A trip as the suite stores it, with a marker in the unused bytes 88-127.
std::string trip_bytes(int n, char status, const std::string& start, const std::string& end, char code,
                       char unused = '\0') {
    // The marker fills the whole record first and the fields then go over bytes 0-87, so it
    // survives only behind them.
    std::string r(L, unused);
    r[0] = status;
    r.replace(1, 4, number_bytes(n));
    r.replace(5, 8, "03-04-25");
    // start and end may have at most 9 characters: the subtraction is unsigned, and a longer text
    // would wrap it to a huge count.
    r.replace(13, 9, start + std::string(9 - start.size(), ' '));
    r.replace(22, 9, end + std::string(9 - end.size(), ' '));
    r[31] = code;
    r.replace(32, 24, "HARBOUR OFFICE          ");
    r.replace(56, 24, "SITE VISIT              ");
    r.replace(80, 8, "004.50  ");
    return r;
}

TravelRecord a_trip() {
    TravelRecord t;
    t.date = "05-06-25";
    t.start = "012345.6";
    t.end = "012400.0";
    t.code = 'b';
    t.destination = "NORTH DEPOT AND THE RIVERSIDE YARD";  // cut to 24
    t.purpose = "DELIVERY";
    t.tolls = "012.75";
    return t;
}

std::string a_trip_bytes(int n) {
    std::string r(L, '\0');
    r[0] = ' ';
    r.replace(1, 4, number_bytes(n));
    r.replace(5, 8, "05-06-25");
    r.replace(13, 9, "012345.6 ");
    r.replace(22, 9, "012400.0 ");
    r[31] = 'b';
    r.replace(32, 24, "NORTH DEPOT AND THE RIVE");
    r.replace(56, 24, "DELIVERY                ");
    r.replace(80, 8, "012.75  ");
    return r;
}

struct TravelLogFile : ::testing::Test {
    TempHome home;
    RecordFile file;
    // A failed ASSERT in here returns from this helper only, and the calling test goes on without
    // an open log.
    void open_with(const std::string& bytes) {
        write_bytes("VAN.TRV", bytes);
        ASSERT_TRUE(open_travel_log(file, "C:VAN.TRV"));
    }
    // This body runs before the members are destroyed, so the log is closed while home still
    // exists, even after a test that stopped at an ASSERT.
    ~TravelLogFile() override {
        if (file.is_open()) close_file(file);
    }
};

TEST_F(TravelLogFile, TheFirstTripReplacesThePlaceholderWithEveryFieldAtItsOffset) {
    open_with(placeholder_bytes());
    ASSERT_EQ(new_travel_record_number(file), 1);
    write_travel_record(file, 1, a_trip());
    EXPECT_EQ(read_bytes("VAN.TRV"), a_trip_bytes(1));
    // The next one is appended as record 2, numbered 2.
    EXPECT_EQ(new_travel_record_number(file), 2);
    write_travel_record(file, 2, a_trip());
    const std::string bytes = read_bytes("VAN.TRV");
    ASSERT_EQ(bytes.size(), 2u * L);
    EXPECT_EQ(record_of(bytes, 2), a_trip_bytes(2));
}

TEST_F(TravelLogFile, ARewriteKeepsTheRecordsUnusedBytes) {
    open_with(trip_bytes(1, ' ', "000100.0", "000150.0", 'A', 'x'));
    // The write replaces the fields but leaves the 40 bytes from 88 to 127 as they were in the
    // file, here the 'x' markers.
    write_travel_record(file, 1, a_trip());
    std::string expected = a_trip_bytes(1);
    expected.replace(88, 40, std::string(40, 'x'));
    EXPECT_EQ(read_bytes("VAN.TRV"), expected);
}

TEST_F(TravelLogFile, ReadsBothNumberShapesAndTheCodeInEitherCase) {
    open_with(trip_bytes(1, ' ', "001234.5", "001300.0", 'c') + trip_bytes(2, ' ', " 1300", " 1333.3", 'D'));
    TravelRecord typed = read_travel_record(file, 1);
    EXPECT_DOUBLE_EQ(typed.start_value(), 1234.5);
    EXPECT_DOUBLE_EQ(typed.miles(), 65.5);
    EXPECT_DOUBLE_EQ(typed.tolls_value(), 4.5);
    EXPECT_EQ(typed.code_slot(), 2);
    EXPECT_EQ(typed.destination, "HARBOUR OFFICE          ");
    TravelRecord converted = read_travel_record(file, 2);
    EXPECT_EQ(converted.number, 2);
    EXPECT_DOUBLE_EQ(converted.start_value(), 1300);
    // 1333.3 has no exact double, so this difference needs a tolerance; 1300.0 - 1234.5 = 65.5
    // above is exact.
    EXPECT_NEAR(converted.miles(), 33.3, 1e-9);
    EXPECT_EQ(converted.code_slot(), 3);
    EXPECT_TRUE(converted.live());
}

TEST(TravelRecordCode, OnlyADInEitherCaseHaveASlot) {
    // '@' and 'E' are the characters just outside 'A' to 'D', so a range check that is off by one
    // at either end would show.
    const struct {
        char code;
        int slot;
    } cases[] = {{'A', 0}, {'a', 0}, {'d', 3}, {'D', 3}, {'E', -1}, {'e', -1}, {' ', -1}, {'\0', -1}, {'@', -1}};
    for (const auto& c : cases) {
        TravelRecord t;
        t.code = c.code;
        EXPECT_EQ(t.code_slot(), c.slot) << int(c.code);
    }
}

TEST_F(TravelLogFile, ADeletedTripKeepsItsPlaceAndItsBytesButTheStatus) {
    open_with(trip_bytes(1, ' ', "000100.0", "000150.0", 'A') + trip_bytes(2, ' ', "000150.0", "000180.0", 'B', 'q'));
    // Only byte 0 of record 2 becomes 'D', and its 'q' filler shows that the unused bytes stay.
    // The record still counts, so the next number is 3 and not 2.
    mark_travel_deleted(file, 2);
    std::string expected = trip_bytes(1, ' ', "000100.0", "000150.0", 'A') +
                           trip_bytes(2, 'D', "000150.0", "000180.0", 'B', 'q');
    EXPECT_EQ(read_bytes("VAN.TRV"), expected);
    EXPECT_FALSE(read_travel_record(file, 2).live());
    EXPECT_EQ(new_travel_record_number(file), 3);
}

TEST_F(TravelLogFile, ThePlaceholderIsNoTripAndALogOfItAloneTakesTheFirstTripAsRecord1) {
    open_with(placeholder_bytes());
    TravelRecord placeholder = read_travel_record(file, 1);
    EXPECT_TRUE(placeholder.placeholder());
    EXPECT_FALSE(placeholder.live());
    EXPECT_EQ(placeholder.number, 1);
    EXPECT_EQ(highest_travel_odometer(file), 0);
    TripBounds bounds = trip_bounds(file, 1);
    EXPECT_EQ(bounds.previous_end, 0);
    EXPECT_FALSE(bounds.has_next);
}

TEST_F(TravelLogFile, ThePlaceholderWrittenAnewIsTheVehicleManagersRecord1) {
    open_with(trip_bytes(1, ' ', "000100.0", "000150.0", 'A', 'z'));
    // Unlike write_travel_record, this clears the unused bytes as well: the 'z' markers are gone
    // afterwards.
    write_travel_placeholder(file);
    EXPECT_EQ(read_bytes("VAN.TRV"), placeholder_bytes());
}

TEST_F(TravelLogFile, BoundsComeFromTheNearestLiveTripsOnEitherSide) {
    open_with(trip_bytes(1, ' ', "000100.0", "000150.0", 'A') + trip_bytes(2, 'D', "000150.0", "000900.0", 'B') +
              trip_bytes(3, ' ', "000200.0", "000250.0", 'C') + trip_bytes(4, 'D', "000260.0", "000270.0", 'D') +
              trip_bytes(5, ' ', "000300.0", "000320.0", 'A'));
    // n need not be a live trip: the deleted trip 4 still gets its bounds from 3 and 5, and 6 is
    // one past the end. For n = 3 the deleted trip 2 is passed over, so the previous end is trip
    // 1's 150 and not 900.
    const struct {
        long n;
        double previous_end;
        bool has_next;
        double next_start;
    } cases[] = {
        {1, 0, true, 200},      // the deleted trip 2 does not bound trip 1
        {3, 150, true, 300},
        {4, 250, true, 300},
        {5, 250, false, 0},
        {6, 320, false, 0},     // a new trip after the last
    };
    for (const auto& c : cases) {
        TripBounds b = trip_bounds(file, c.n);
        EXPECT_EQ(b.previous_end, c.previous_end) << c.n;
        EXPECT_EQ(b.has_next, c.has_next) << c.n;
        if (c.has_next) {
            EXPECT_EQ(b.next_start, c.next_start) << c.n;
        }
    }
    // The deleted trip's end of 900 is no reading the vehicle has reached.
    EXPECT_EQ(highest_travel_odometer(file), 320);
}

TEST(TravelLogOpen, AMissingOrEmptyLogIsRefusedAndNothingIsCreated) {
    TempHome home;
    RecordFile file;
    EXPECT_FALSE(open_travel_log(file, "C:VAN.TRV"));
    EXPECT_FALSE(file_exists("VAN.TRV"));
    EXPECT_FALSE(file.is_open());
    write_bytes("VAN.TRV", "");
    EXPECT_FALSE(open_travel_log(file, "C:VAN.TRV"));
    EXPECT_EQ(read_bytes("VAN.TRV"), "");
    write_bytes("VAN.TRV", std::string(100, '\0'));  // less than one whole record
    EXPECT_FALSE(open_travel_log(file, "C:VAN.TRV"));
}

// The name may come padded with blanks, which are dropped before the extension is added. A name
// with a path in it throws instead of giving a file name.
TEST(TravelLogName, IsTheVehicleNameAndTRVOnTheDataDrive) {
    EXPECT_EQ(travel_log_name('C', "VAN-2   "), "C:VAN-2.TRV");
    EXPECT_EQ(travel_log_name('D', "TRUCK-12"), "D:TRUCK-12.TRV");
    EXPECT_THROW(travel_log_name('C', "../X    "), TmlError);
}

}  // namespace
