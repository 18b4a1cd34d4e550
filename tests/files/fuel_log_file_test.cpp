// The fuel log: its beginning record, fill-up records, count and stored MPG, checked on the
// bytes of the file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>
#include <string>

#include "core/errors.h"
#include "files/fuel_log_file.h"
#include "core/numbers.h"
#include "files/record_file.h"
#include "test_support.h"

namespace {

// Length of one record of a fuel log. Record 1 is the beginning record and fill-ups follow from
// record 2; record n starts at byte (n - 1) * 128.
constexpr int L = 128;

// The beginning record as the vehicle manager writes it into a new file.
std::string beginning_bytes(const std::string& odometer8) {
    // Byte 0 and the fields not set here stay zero, which tells a beginning record from a fill-up,
    // whose byte 0 is a blank. The odometer text must be exactly 8 characters, or the record would
    // change its length.
    std::string r(L, '\0');
    r.replace(1, 4, number_bytes(1));
    r.replace(13, 9, odometer8 + " ");
    r[30] = 'Y';
    return r;
}

// A fill-up record in the typed shape, with a marker in the unused bytes 66-127.
std::string fillup_bytes(int n, const std::string& odometer9, char fill, char unused = '\0') {
    // The fields lie end to end from byte 0 to byte 65, so the marker survives only in the 62
    // bytes behind them.
    std::string r(L, unused);
    r[0] = ' ';
    r.replace(1, 4, number_bytes(n));
    r.replace(5, 8, "03-14-24");
    r.replace(13, 9, odometer9);
    r.replace(22, 8, "012.3   ");
    r[30] = fill;
    // A full fill has an MPG text; a partial one carries eight zero bytes, which read as no MPG.
    r.replace(31, 8, fill == 'Y' ? " 23.4567" : std::string(8, '\0'));
    r.replace(39, 8, "023.45  ");
    r[47] = 'A';
    r.replace(48, 18, "SHELL ON THE A1   ");
    return r;
}

FuelRecord a_fillup() {
    FuelRecord r;
    r.date = "04-01-24";
    r.odometer = "001500.5";
    r.gallons = "010.0";
    // Small letters for the fill and the payment check that both are stored as given. Status and
    // number are not set here because the write supplies them.
    r.fill = 'y';
    r.mpg = mpg_text(20.25);
    r.cost = "035.10";
    r.paid = 'b';
    r.comments = "MOTORWAY SERVICES AT NIGHT";  // 26 characters, cut to 18
    return r;
}

struct FuelLogTest : ::testing::Test {
    TempHome home;
    // path and name are the same file seen from two sides: the tests read its bytes through path,
    // while the code under test goes through the DOS name on drive C.
    std::string path = home.file("VAN-2.GAS");
    const std::string name = fuel_log_name('C', "VAN-2   ");
};

TEST(FuelLogName, IsTheDriveTheNameUpToItsFirstBlankAndGas) {
    EXPECT_EQ(fuel_log_name('B', "TRUCK-1 "), "B:TRUCK-1.GAS");
    EXPECT_EQ(fuel_log_name('C', "VAN-2"), "C:VAN-2.GAS");
    EXPECT_EQ(fuel_log_name('C', "ABCDEFGH"), "C:ABCDEFGH.GAS");
}

TEST(FuelLogName, OnlyVehicleNamesReachAFileName) {
    const std::string bad_names[] = {"        ", "", "../ETC  ", "A/B     ", std::string(8, '\0'),
                                     std::string("VAN\0    ", 8), "van     "};
    for (const std::string& bad : bad_names) {
        try {
            fuel_log_name('C', bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), "Bad file number");
        }
    }
}

TEST_F(FuelLogTest, OpeningAMissingOrRecordlessLogCreatesNothing) {
    RecordFile file;
    EXPECT_FALSE(open_fuel_log(file, name));
    EXPECT_FALSE(file.is_open());
    EXPECT_FALSE(file_exists(path));
    // These sizes are below 128, so none holds a whole record. The log is refused as if it were
    // missing, and the file's bytes must stay as they are.
    for (size_t size : {0, 1, 127}) {
        write_bytes(path, std::string(size, 'x'));
        EXPECT_FALSE(open_fuel_log(file, name)) << size;
        EXPECT_FALSE(file.is_open());
        EXPECT_EQ(read_bytes(path), std::string(size, 'x'));
    }
    write_bytes(path, beginning_bytes("000100.0"));
    ASSERT_TRUE(open_fuel_log(file, name));
    EXPECT_EQ(fuel_record_count(file), 1);
}

TEST_F(FuelLogTest, BeginningRecordInANewFile) {
    RecordFile file;
    open_record_file(file, name, L);
    write_beginning_record(file, "001234.5");
    close_file(file);
    EXPECT_EQ(read_bytes(path), beginning_bytes("001234.5"));

    RecordFile log;
    ASSERT_TRUE(open_fuel_log(log, name));
    EXPECT_EQ(fuel_record_count(log), 1);
    FuelRecord b = read_fuel_record(log, 1);
    EXPECT_EQ(b.number, 1);
    EXPECT_DOUBLE_EQ(b.odometer_value(), 1234.5);
    EXPECT_TRUE(b.full_fill());
    // The beginning record assigns no date, gallons, MPG or cost. Their bytes are zeros in the new
    // file, and the numbers read from them are 0.
    EXPECT_EQ(b.date, std::string(8, '\0'));
    EXPECT_EQ(b.gallons_value(), 0);
    EXPECT_EQ(b.mpg_value(), 0);
    EXPECT_EQ(b.cost_value(), 0);
}

TEST_F(FuelLogTest, BeginningOdometerAlwaysEndsWithABlank) {
    RecordFile file;
    open_record_file(file, name, L);
    // Ten characters for a field of nine: the first 8 are kept and the ninth byte is a blank, so
    // "0012345.67" is stored as "0012345. ".
    write_beginning_record(file, "0012345.67");
    EXPECT_EQ(field_text(file, fuel_field::odometer), "0012345. ");
    write_beginning_record(file, "1234.5");
    EXPECT_EQ(field_text(file, fuel_field::odometer), "1234.5   ");
    close_file(file);
    EXPECT_EQ(read_bytes(path).substr(13, 9), "1234.5   ");
}

TEST_F(FuelLogTest, BeginningRecordRewriteChangesOffsets1To4And13To21And30Only) {
    std::string old(L, '\0');
    // The values run from 0xA0 to 0xD1, so none is zero or an ASCII character, and a byte that was
    // cleared or blanked by mistake stands out.
    for (int i = 0; i < L; ++i) old[i] = static_cast<char>(0xA0 + i % 50);
    write_bytes(path, old + fillup_bytes(2, "001300.0 ", 'Y'));
    RecordFile file;
    ASSERT_TRUE(open_fuel_log(file, name));
    read_record(file, 1);
    write_beginning_record(file, "000987.6");
    close_file(file);
    std::string expected = old;
    expected.replace(1, 4, number_bytes(1));
    expected.replace(13, 9, "000987.6 ");
    expected[30] = 'Y';
    std::string bytes = read_bytes(path);
    EXPECT_EQ(record_of(bytes, 1), expected);
    EXPECT_EQ(record_of(bytes, 2), fillup_bytes(2, "001300.0 ", 'Y'));
}

TEST_F(FuelLogTest, AppendedRecordLayout) {
    write_bytes(path, beginning_bytes("001234.5"));
    RecordFile file;
    ASSERT_TRUE(open_fuel_log(file, name));
    // Record 1 ends in zeros, and reading it leaves them in the buffer; the unused bytes 66 to 127
    // of the new record are then zeros too.
    read_fuel_record(file, 1);
    append_fuel_record(file, a_fillup());
    EXPECT_EQ(fuel_record_count(file), 2);
    close_file(file);

    std::string expected(L, '\0');
    expected[0] = ' ';
    expected.replace(1, 4, number_bytes(2));
    expected.replace(5, 8, "04-01-24");
    expected.replace(13, 9, "001500.5 ");
    expected.replace(22, 8, "010.0   ");
    expected[30] = 'y';
    expected.replace(31, 8, " 20.25  ");
    expected.replace(39, 8, "035.10  ");
    expected[47] = 'b';
    expected.replace(48, 18, "MOTORWAY SERVICES ");
    std::string bytes = read_bytes(path);
    ASSERT_EQ(bytes.size(), 2u * L);
    EXPECT_EQ(record_of(bytes, 1), beginning_bytes("001234.5"));
    EXPECT_EQ(record_of(bytes, 2), expected);
}

TEST_F(FuelLogTest, UnusedBytesCarryOverFromTheRecordLastRead) {
    write_bytes(path, beginning_bytes("000100.0") + fillup_bytes(2, "000200.0 ", 'Y', 'm'));
    RecordFile file;
    ASSERT_TRUE(open_fuel_log(file, name));
    read_fuel_record(file, 2);
    append_fuel_record(file, a_fillup());
    close_file(file);
    // a_fillup sets no marker: the 62 bytes in record 3 are what reading record 2 left in the
    // buffer. What a caller read last therefore decides the unused bytes of the record it appends.
    EXPECT_EQ(record_of(read_bytes(path), 3).substr(66), std::string(62, 'm'));
}

TEST_F(FuelLogTest, PartialFillStoresEightZeroBytesAndReadsAsNoMpg) {
    write_bytes(path, beginning_bytes("000100.0"));
    RecordFile file;
    ASSERT_TRUE(open_fuel_log(file, name));
    FuelRecord r = a_fillup();
    r.fill = 'N';
    r.mpg = double_zero_bytes();
    append_fuel_record(file, r);
    FuelRecord back = read_fuel_record(file, 2);
    EXPECT_FALSE(back.full_fill());
    EXPECT_EQ(back.mpg, std::string(8, '\0'));
    EXPECT_EQ(back.mpg_value(), 0);
    close_file(file);
    EXPECT_EQ(record_of(read_bytes(path), 2).substr(31, 8), std::string(8, '\0'));
}

TEST_F(FuelLogTest, RewriteNumbersTheRecordByItsPlaceAndMarksItLive) {
    std::string r2 = fillup_bytes(2, "000200.0 ", 'Y');
    std::string r3 = fillup_bytes(3, "000300.0 ", 'N');
    r2[0] = 'Q';
    // The stored number is made to lie. The rewrite must take 2 from its argument and not 77 from
    // r.number, and put a blank in place of the "Q".
    r2.replace(1, 4, number_bytes(77));
    write_bytes(path, beginning_bytes("000100.0") + r2 + r3);
    RecordFile file;
    ASSERT_TRUE(open_fuel_log(file, name));
    FuelRecord r = read_fuel_record(file, 2);
    EXPECT_EQ(r.status, 'Q');
    EXPECT_EQ(r.number, 77);
    // number_to_text gives " 200", with a blank in the place of the sign; padded to 9 it replaces
    // the typed form "000200.0 ".
    r.odometer = number_to_text(r.odometer_value());
    r.comments = "CHANGED";
    write_fuel_record(file, 2, r);
    close_file(file);
    std::string bytes = read_bytes(path);
    std::string expected = fillup_bytes(2, " 200     ", 'Y');
    expected.replace(48, 18, "CHANGED           ");
    EXPECT_EQ(record_of(bytes, 2), expected);
    EXPECT_EQ(record_of(bytes, 3), r3);
    EXPECT_EQ(bytes.size(), 3u * L);
}

// Records are found by their place in the file: an edited number field or a hole of zero
// bytes never makes an add land on an existing record.
TEST_F(FuelLogTest, CountIsTheNumberOfWholeRecords) {
    struct Case {
        const char* what;
        std::string bytes;
        // The count follows from the size alone: a file of 306 bytes, two records and 50 bytes
        // more, counts as 2.
        long count;
    };
    std::string b = beginning_bytes("000100.0");
    std::string lying_last = fillup_bytes(2, "000300.0 ", 'Y');  // third record numbered 2
    const Case cases[] = {
        {"beginning only", b, 1},
        {"three", b + fillup_bytes(2, "000200.0 ", 'Y') + fillup_bytes(3, "000300.0 ", 'Y'), 3},
        {"last numbered 2", b + fillup_bytes(2, "000200.0 ", 'Y') + lying_last, 3},
        {"hole of zeros", b + std::string(L, '\0') + fillup_bytes(3, "000300.0 ", 'Y'), 3},
        {"zero-filled last", b + std::string(L, '\0'), 2},
        {"partial tail", b + fillup_bytes(2, "000200.0 ", 'Y') + std::string(50, 'x'), 2},
    };
    for (const Case& c : cases) {
        write_bytes(path, c.bytes);
        RecordFile file;
        ASSERT_TRUE(open_fuel_log(file, name)) << c.what;
        EXPECT_EQ(fuel_record_count(file), c.count) << c.what;
        append_fuel_record(file, a_fillup());
        close_file(file);
        std::string after = read_bytes(path);
        // The new record goes to place count + 1, over a partial tail if there is one: in the file
        // of 306 bytes it takes bytes 256 to 383 and the file ends at 384.
        ASSERT_EQ(after.size(), static_cast<size_t>((c.count + 1) * L)) << c.what;
        EXPECT_EQ(after.substr(0, c.count * L), c.bytes.substr(0, c.count * L)) << c.what;
        EXPECT_EQ(record_of(after, c.count + 1).substr(1, 4), number_bytes(static_cast<int>(c.count + 1))) << c.what;
    }
}

TEST_F(FuelLogTest, RecordNumbersBeyondTheTwoByteRangeAreRefused) {
    write_bytes(path, beginning_bytes("000100.0"));
    RecordFile file;
    ASSERT_TRUE(open_fuel_log(file, name));
    EXPECT_EQ(max_log_records, 32767);
    try {
        // 32767 is the largest number a signed two-byte integer holds, so 32768 is the first one
        // too high. The refusal must come before any write, as the unchanged file shows at the
        // end.
        write_fuel_record(file, max_log_records + 1, a_fillup());
        FAIL() << "no error";
    } catch (const TmlError& e) {
        EXPECT_STREQ(e.what(), "Overflow");
    }
    EXPECT_THROW(write_fuel_record(file, 0, a_fillup()), TmlError);
    close_file(file);
    EXPECT_EQ(read_bytes(path), beginning_bytes("000100.0"));
}

TEST_F(FuelLogTest, TypedAndConvertedShapesReadAlike) {
    struct Case {
        const char* odometer;
        const char* gallons;
        const char* cost;
        double odometer_value, gallons_value, cost_value;
    };
    // Cases come in pairs with the same values: first the typed form with leading zeros, then the
    // converted form with a blank for the sign and no needless zeros, such as " .1" for 0.1.
    const Case cases[] = {
        {"001234.5 ", "012.3   ", "023.45  ", 1234.5, 12.3, 23.45},
        {" 1234.5  ", " 12.3   ", " 23.45  ", 1234.5, 12.3, 23.45},
        {"999999.9 ", "999.9   ", "999.99  ", 999999.9, 999.9, 999.99},
        {" 999999.9", " 999.9  ", " 999.99 ", 999999.9, 999.9, 999.99},
        {"000000.0 ", "000.1   ", "000.01  ", 0, 0.1, 0.01},
        {" 0       ", " .1     ", " .01    ", 0, 0.1, 0.01},
        {"012000.0 ", "020.0   ", "020.00  ", 12000, 20, 20},
        {" 12000   ", " 20     ", " 20     ", 12000, 20, 20},
    };
    write_bytes(path, beginning_bytes("000000.0"));
    RecordFile file;
    ASSERT_TRUE(open_fuel_log(file, name));
    long k = 1;
    for (const Case& c : cases) {
        FuelRecord r = a_fillup();
        r.odometer = c.odometer;
        r.gallons = c.gallons;
        r.cost = c.cost;
        append_fuel_record(file, r);
        ++k;
        FuelRecord back = read_fuel_record(file, k);
        EXPECT_EQ(back.odometer, c.odometer);
        EXPECT_DOUBLE_EQ(back.odometer_value(), c.odometer_value) << c.odometer;
        EXPECT_DOUBLE_EQ(back.gallons_value(), c.gallons_value) << c.gallons;
        EXPECT_DOUBLE_EQ(back.cost_value(), c.cost_value) << c.cost;
    }
}

TEST(MpgText, IsTheTextFormCutToEightCharacters) {
    struct Case {
        double mpg;
        std::string text;
    };
    // Digits past the eighth character are cut, not rounded: 23.456789 gives " 23.4567", though
    // 23.4568 is nearer. The sign column counts as one of the eight, and negative zero loses its
    // sign.
    const Case cases[] = {
        {23.456789, " 23.4567"},
        {123.45678, " 123.456"},
        {9.8765432, " 9.87654"},
        {20.25, " 20.25"},
        {30, " 30"},
        {0.5, " .5"},
        {0.05, " .05"},
        {1.0 / 120, " .008333"},     // "D" notation would read back 8.33333
        {0.0001234567, " .000123"},
        {1e-9, " .000000"},
        {9999999, " 9999999"},
        {9999999.25, " 9999999"},
        {-9999999.25, "-9999999"},
        {-23.456789, "-23.4567"},
        {-1.0 / 120, "-.008333"},
        {0, " 0"},
        {-0.0, " 0"},
    };
    for (const Case& c : cases) {
        std::string text = mpg_text(c.mpg);
        EXPECT_EQ(text, c.text) << c.mpg;
        EXPECT_LE(text.size(), 8u);
    }
}

TEST(MpgText, SmallValuesReadBackAsTheirLeadingDigits) {
    for (double mpg : {1.0 / 120, 0.0123456789, 0.099999, 0.00999}) {
        // Below 1 the blank and the point leave six decimals, so cutting a positive value can only
        // lower it, and by less than 0.000001: 1/120 reads back as 0.008333.
        double back = text_to_number(mpg_text(mpg));
        EXPECT_LE(back, mpg) << mpg;
        EXPECT_GT(back, mpg - 1e-6) << mpg;
    }
}

// An MPG field said surely to be a value's text is its mpg_text with blanks after it,
// whatever the field holds: the value's own, a neighbour's, the text of a value one last
// digit either side, and values just inside and outside the span of a cut text's last
// digit; nearly every MPG of a log (a quotient of typed figures) is told from its digits.
TEST(MpgText, AFieldSaidSurelyAValuesIsItsStoredText) {
    auto field = [](std::string text) {
        text.resize(8, ' ');
        return text;
    };
    std::mt19937_64 rng(34);
    std::vector<std::pair<std::string, double>> pairs;
    // Keeps the stored text and varies the value: the value itself, the next double on either
    // side, and 1e-12 above and below. Where a value sits on the border between two cut texts,
    // such tiny steps change the right answer.
    auto around = [&](const std::string& stored, double value) {
        for (double v : {value, std::nextafter(value, 0.0), std::nextafter(value, 1e300), value + 1e-12, value - 1e-12})
            pairs.emplace_back(stored, v);
    };
    long quotients = 0, told = 0;
    for (int i = 0; i < 40000; ++i) {
        // This is up to 9999.9 divided by 0.001 to 9.999; the largest quotient is 9,999,900, which
        // still fits in seven digits.
        const double mpg = static_cast<double>(rng() % 100000) / 10 / (static_cast<double>(1 + rng() % 9999) / 1000);
        const std::string stored = field(mpg_text(mpg));
        ++quotients;
        told += surely_mpg_text(stored, mpg);
        around(stored, mpg);
        // These steps move the last digit of texts with four decimals down to none, so the field
        // holds a neighbour's text while the value stays the same.
        for (double step : {1e-4, 1e-3, 1e-2, 0.1, 1.0}) {
            around(field(mpg_text(mpg + step)), mpg);
            around(field(mpg_text(mpg - step)), mpg);
        }
        // The ends of a cut text's span: 25.3456 takes 25.3456 and up to 25.3457.
        const double cut = text_to_number(stored);
        for (double end : {cut, cut + 1e-4, cut + 1e-3, cut + 1e-2, cut + 0.1, cut + 1})
            around(stored, end);
    }
    for (const auto& [stored, mpg] : {std::pair<std::string, double>{" 99.9999", 100.0}, {" 99.9999", 99.99995},
                                      {" 1.00000", 1.0}, {"  1", 1.0}, {" 1      ", 1.0}, {" 0      ", 0.0},
                                      {"01.23456", 1.23456}, {std::string(8, '\0'), 0.0}})
        around(stored, mpg);
    for (const auto& [stored, mpg] : pairs)
        if (surely_mpg_text(stored, mpg)) {
            // The check goes one way: a yes must be right, but a no is allowed for any pair.
            ASSERT_EQ(stored, field(mpg_text(mpg))) << mpg;
        }
    // This keeps a function that says no to everything from passing: of the 40000 quotients more
    // than 39600 must be told.
    EXPECT_GT(told, quotients * 99 / 100);
}

TEST(MpgText, ValuesThatEightCharactersCannotHoldAreStoredAsNoMpg) {
    // 9999999.9999999999 is read as the double 1e7, since doubles of that size lie about 2e-9
    // apart. Ten million needs eight digits, which makes nine characters with the sign column.
    for (double mpg : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), 1e7, 12345678.9, 1e300, -1e7,
                       -12345678.9, 9999999.9999999999}) {
        EXPECT_EQ(mpg_text(mpg), std::string(8, '\0')) << mpg;
    }
}

}  // namespace
