// The drive file and the system control file, checked on the bytes of the files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/control_files.h"
#include "core/errors.h"
#include "files/record_file.h"
#include "test_support.h"

namespace {

// Length of one record of the control file. Records count from 1 with nothing between them, so
// record n starts at byte (n - 1) * 256 and 23 records make 5888 bytes.
constexpr int L = 256;

// Record 9 is bytes 2048 to 2303. If the file ends inside the record the result is shorter; if it
// ends before the record, substr throws.
std::string record_of(const std::string& bytes, int n) { return bytes.substr((n - 1) * L, L); }

// The first state as a user's installation holds it, built byte by byte from the layout.
std::string first_state_record(int n) {
    std::string r(L, '\0');
    r[0] = static_cast<char>(n);
    r[1] = 0;
    r[2] = ' ';
    r[3] = 'D';
    // Record 2 holds the company name instead of a vehicle, so only its 40 name bytes, 5 to 44,
    // are blanks and the rest stays zero.
    if (n == 2) {
        r.replace(5, 40, std::string(40, ' '));
    } else {
        // The count is 8 for the name, 6 texts of 15, 8 of 13, 4 of 10 and 2 for the request: 8 +
        // 90 + 104 + 40 + 2 = 244. Bytes 249 to 255 stay zero.
        r.replace(5, 244, std::string(244, ' '));  // name, 18 texts, request: bytes 5-248
    }
    return r;
}

std::string first_state_file() {
    std::string bytes;
    for (int n = 1; n <= 23; ++n) bytes += first_state_record(n);
    return bytes;
}

// A vehicle slot as the vehicle manager leaves it, with recognisable bytes everywhere.
std::string slot_bytes(int n, char status, const std::string& name, char fill) {
    // Byte 4 and bytes 13 to 255 keep the fill character, so a write that strays into them shows
    // up in a comparison.
    std::string r(L, fill);
    r[0] = static_cast<char>(n);
    r[1] = 0;
    r[2] = ' ';
    r[3] = status;
    std::string padded = name;
    // resize both pads and cuts, so the name is exactly 8 bytes and the replacement cannot change
    // the record's length.
    padded.resize(8, ' ');
    r.replace(5, 8, padded);
    return r;
}

struct ControlFileTest : ::testing::Test {
    // home must stay ahead of path: members are initialised in the order they are declared, and
    // path's initialiser calls home.file.
    TempHome home{false};
    std::string path = home.file("TML.CTL");

    // TML.CTL in its first state with some records replaced.
    void write_control(const std::vector<std::pair<int, std::string>>& records) {
        std::string bytes = first_state_file();
        // A replacement record must be exactly L bytes long; another length would shift every
        // record after it.
        for (const auto& [n, r] : records) bytes.replace((n - 1) * L, L, r);
        write_bytes(path, bytes);
    }
};

TEST_F(ControlFileTest, MissingControlFileIsCreatedInItsFirstState) {
    ASSERT_FALSE(file_exists(path));
    RecordFile file;
    open_control_file(file, 'C');
    close_file(file);
    std::string bytes = read_bytes(path);
    // The size is asserted before the loop because record_of throws on a missing record. Going
    // record by record lets a failure name the wrong one.
    ASSERT_EQ(bytes.size(), 23u * L);
    for (int n = 1; n <= 23; ++n) EXPECT_EQ(record_of(bytes, n), first_state_record(n)) << "record " << n;
}

TEST_F(ControlFileTest, EmptyControlFileIsInitialised) {
    write_bytes(path, "");
    RecordFile file;
    open_control_file(file, 'C');
    // Records 1 to 3 also carry status "D" in the first state, yet the answer is 4: the scan for a
    // free slot must start behind them.
    EXPECT_EQ(lowest_free_slot(file), 4);
    EXPECT_FALSE(any_active_vehicle(file));
    close_file(file);
    EXPECT_EQ(read_bytes(path), first_state_file());
}

TEST_F(ControlFileTest, ExistingControlFileIsNotRewrittenOnOpening) {
    std::string bytes = first_state_file();
    bytes.replace(3 * L, L, slot_bytes(4, ' ', "VAN-2", 'q'));
    write_bytes(path, bytes);
    RecordFile file;
    open_control_file(file, 'C');
    close_file(file);
    EXPECT_EQ(read_bytes(path), bytes);
}

// A control file cut short (a first start killed while it wrote the 23 records) is
// completed from the cut: every byte before it stays, the rest is the first state, so the
// slots past the cut are free for new vehicles.
TEST_F(ControlFileTest, TruncatedControlFileIsCompletedFromTheCut) {
    // The lengths cut inside record 1 (1 and 7), record 2 (300) and the vehicle's record 4 (778),
    // exactly at a record end (1024 and 4096), inside record 17 (4173) and one byte short of the
    // full 5888.
    for (size_t cut : {1ul, 7ul, 300ul, 256ul * 3 + 10, 256ul * 4, 256ul * 16, 256ul * 16 + 77, 256ul * 23 - 1}) {
        std::string full = first_state_file();
        // An active vehicle in slot 4 and a name in record 1: data that must stay.
        full.replace(3 * L, L, slot_bytes(4, ' ', "VAN", ' '));
        full.replace(5, 8, "VAN     ");
        write_bytes(path, full.substr(0, cut));
        RecordFile file;
        open_control_file(file, 'C');
        std::string expected = first_state_file();
        expected.replace(0, cut, full, 0, cut);
        // A cut record that is not in its first state reads on as before: zero bytes.
        const size_t start = cut / L * L;
        // Cut at 7, record 1 has kept "VA" where the first state has blanks, so its bytes 7 to 255
        // are expected as zeros. Cut at 300, the 44 kept bytes of record 2 equal the first state,
        // so the rest is the first state's: one last blank at byte 44, then zeros.
        if (cut % L != 0 && full.compare(start, cut - start, first_state_file(), start, cut - start) != 0)
            expected.replace(cut, L - cut % L, std::string(L - cut % L, '\0'));
        EXPECT_EQ(read_bytes(path), expected) << "cut at " << cut;
        // Every slot past the cut is free: the 20 vehicles fit.
        int free_slots = 0;
        for (int slot = first_slot; slot <= last_slot; ++slot)
            if (read_control_record(file, slot).status == 'D') ++free_slots;
        // The status of slot 4 is byte 3 * 256 + 3 = 771 and survives only when more than 771
        // bytes do. From the cut at 778 on the vehicle holds its slot and 19 are free; at 300 or
        // less all 20 are.
        EXPECT_EQ(free_slots, cut > 3 * L + 3 ? 19 : 20) << "cut at " << cut;
        close_file(file);
    }
}

TEST_F(ControlFileTest, FieldsLieAtTheirOffsetsAndAreCutToTheirWidths) {
    write_control({});
    RecordFile file;
    open_control_file(file, 'C');
    ControlRecord r;
    r.status = ' ';
    r.name = "TRUCK-1";
    const char* paid[6] = {"CASH", "CHECK", "VISA CARD 12345", "AMEX CARD 1234567", "E", "F"};
    const char* maint[8] = {"OIL CHANGE", "TYRES", "BRAKES", "BODY WORK 123", "K", "L", "M", "N-LONGER-THAN-13"};
    const char* travel[4] = {"BUSINESS", "PERSONAL", "COMMUTE123", "D-TOO-LONG-TEXT"};
    for (int i = 0; i < 6; ++i) r.paid[i] = paid[i];
    for (int i = 0; i < 8; ++i) r.maint[i] = maint[i];
    for (int i = 0; i < 4; ++i) r.travel[i] = travel[i];
    r.request = "F3";  // not written by a control-record write
    // Record 9 is loaded before the write so that the bytes the write does not assign are record
    // 9's own: zeros at byte 4 and from 249, blanks for the request.
    read_record(file, 9);
    write_control_record(file, 9, r);
    close_file(file);

    std::string rec = record_of(read_bytes(path), 9);
    struct Expect {
        int offset;
        std::string bytes;
    };
    // The explicit length is needed because a string built from the bare literal would end at the
    // zero byte and leave one byte to compare.
    std::string number = std::string("\x09\x00 ", 3);
    const Expect table[] = {
        {0, number},
        {3, " "},
        {4, std::string(1, '\0')},
        {5, "TRUCK-1 "},
        {13, "CASH           "},
        {28, "CHECK          "},
        {43, "VISA CARD 12345"},  // exactly 15: no blank
        {58, "AMEX CARD 12345"},  // 17 cut to 15
        {73, "E              "},
        {88, "F              "},
        {103, "OIL CHANGE   "},
        {116, "TYRES        "},
        {129, "BRAKES       "},
        {142, "BODY WORK 123"},  // exactly 13
        {155, "K            "},
        {168, "L            "},
        {181, "M            "},
        {194, "N-LONGER-THAN"},
        {207, "BUSINESS  "},
        {217, "PERSONAL  "},
        {227, "COMMUTE123"},  // exactly 10
        {237, "D-TOO-LONG"},
        {247, "  "},
        {249, std::string(7, '\0')},
    };
    // covered is the end of the previous field. Each entry must start there, for example at 13
    // after the 8 name bytes from 5, and the last must end at 256, so no byte of the record goes
    // unchecked.
    int covered = 0;
    for (const Expect& e : table) {
        EXPECT_EQ(rec.substr(e.offset, e.bytes.size()), e.bytes) << "offset " << e.offset;
        EXPECT_EQ(e.offset, covered) << "table gap before " << e.offset;
        covered = e.offset + static_cast<int>(e.bytes.size());
    }
    EXPECT_EQ(covered, L);

    RecordFile again;
    open_control_file(again, 'C');
    ControlRecord back = read_control_record(again, 9);
    EXPECT_EQ(back.record_number, 9);
    EXPECT_EQ(back.status, ' ');
    EXPECT_EQ(back.name, "TRUCK-1 ");
    EXPECT_EQ(back.paid[2], "VISA CARD 12345");
    EXPECT_EQ(back.paid[3], "AMEX CARD 12345");
    EXPECT_EQ(back.maint[0], "OIL CHANGE   ");
    EXPECT_EQ(back.travel[3], "D-TOO-LONG");
    EXPECT_EQ(back.request, "  ");
}

TEST_F(ControlFileTest, ControlRecordWriteKeepsTheBytesItDoesNotAssign) {
    write_control({{7, slot_bytes(7, ' ', "OLD", 'k')}});
    RecordFile file;
    open_control_file(file, 'C');
    ControlRecord r = read_control_record(file, 7);
    r.name = "NEW";
    write_control_record(file, 7, r);
    close_file(file);
    std::string before = slot_bytes(7, ' ', "OLD", 'k');
    std::string after = record_of(read_bytes(path), 7);
    EXPECT_EQ(after.substr(5, 8), "NEW     ");
    EXPECT_EQ(after.substr(0, 5), before.substr(0, 5));
    // From byte 13 on two cases are compared at once: the 18 texts, which are read and written
    // back unchanged, and bytes 247 to 255, which the write leaves out.
    EXPECT_EQ(after.substr(13), before.substr(13));
}

TEST_F(ControlFileTest, CompanyNameOfFortyCharactersFillsBytes5To44) {
    std::string company = first_state_record(2);
    company.replace(45, 211, std::string(211, 'u'));  // leftovers in the unused bytes
    write_control({{2, company}});
    RecordFile file;
    open_control_file(file, 'C');
    CompanyRecord c = read_company_record(file);
    EXPECT_EQ(c.record_number, 2);
    EXPECT_EQ(c.status, 'D');
    EXPECT_EQ(c.name, std::string(40, ' '));
    c.name = "TARNWICK HAULAGE AND MOTOR LEDGER CO 123";
    ASSERT_EQ(c.name.size(), 40u);
    write_company_record(file, c);
    close_file(file);
    std::string rec = record_of(read_bytes(path), 2);
    EXPECT_EQ(rec.substr(0, 5), std::string("\x02\x00 D\x00", 5));
    EXPECT_EQ(rec.substr(5, 40), c.name);
    EXPECT_EQ(rec.substr(45), std::string(211, 'u'));

    RecordFile again;
    open_control_file(again, 'C');
    CompanyRecord longer;
    longer.name = c.name + "XYZ";
    read_record(again, 2);
    write_company_record(again, longer);
    EXPECT_EQ(read_company_record(again).name, c.name);
    CompanyRecord shorter;
    // A short name after a full one checks that the other 36 bytes are blanked and nothing of the
    // longer name stays.
    shorter.name = "ACME";
    write_company_record(again, shorter);
    EXPECT_EQ(read_company_record(again).name, "ACME" + std::string(36, ' '));
}

TEST_F(ControlFileTest, SelectionCopiesNameAndTextsAndKeepsBytes4And247To255) {
    std::string r1(L, 'z');
    r1[0] = 1;
    r1[1] = 0;
    r1[2] = ' ';
    r1[3] = 'D';
    r1[4] = 'R';
    r1.replace(247, 9, "F1pending");
    std::string slot = slot_bytes(6, ' ', "VAN-2", 't');
    // Neighbouring bytes get different letters, so a copy shifted by one byte or taken from the
    // wrong field cannot compare equal.
    for (int i = 13; i < 247; ++i) slot[i] = static_cast<char>('A' + i % 26);
    write_control({{1, r1}, {6, slot}});
    RecordFile file;
    open_control_file(file, 'C');
    // The buffer holds something else when the selection starts.
    read_record(file, 12);
    select_vehicle(file, 6);
    close_file(file);

    std::string bytes = read_bytes(path);
    std::string rec = record_of(bytes, 1);
    EXPECT_EQ(rec.substr(0, 4), std::string("\x01\x00 D", 4));
    EXPECT_EQ(rec[4], 'R');
    // The 242 bytes from 5 are the name and the 18 texts, 8 + 90 + 104 + 40. They end at byte 246,
    // just ahead of the request.
    EXPECT_EQ(rec.substr(5, 242), slot.substr(5, 242));
    EXPECT_EQ(rec.substr(247), "F1pending");
    EXPECT_EQ(record_of(bytes, 6), slot);
    for (int n = 2; n <= 23; ++n) {
        if (n == 6) continue;
        EXPECT_EQ(record_of(bytes, n), first_state_record(n)) << "record " << n;
    }

    RecordFile again;
    open_control_file(again, 'C');
    EXPECT_EQ(read_report_request(again), "F1");
    EXPECT_EQ(current_vehicle_name(read_control_record(again, 1)), "VAN-2");
}

TEST_F(ControlFileTest, DeletionBlanksNameAndTextsOnly) {
    std::string slot = slot_bytes(5, ' ', "VAN-2", 'w');
    write_control({{5, slot}});
    RecordFile file;
    open_control_file(file, 'C');
    select_vehicle(file, 5);
    // Record 1 now carries the same name, since the selection copied it there, but the answer must
    // be the slot's number, which delete_vehicle is given next.
    int found = find_vehicle(file, "VAN-2");
    ASSERT_EQ(found, 5);
    delete_vehicle(file, found);
    close_file(file);

    std::string bytes = read_bytes(path);
    std::string rec = record_of(bytes, 5);
    EXPECT_EQ(rec.substr(0, 4), std::string("\x05\x00 D", 4));
    EXPECT_EQ(rec[4], slot[4]);
    EXPECT_EQ(rec.substr(5, 242), std::string(242, ' '));
    EXPECT_EQ(rec.substr(247), slot.substr(247));
    // The current vehicle keeps naming the deleted one.
    EXPECT_EQ(record_of(bytes, 1).substr(5, 8), "VAN-2   ");
}

TEST_F(ControlFileTest, ReportRequestChangesOnlyBytes247And248OfRecord1) {
    std::string r1(L, 'p');
    r1[0] = 1;
    r1[1] = 0;
    write_control({{1, r1}});
    RecordFile file;
    open_control_file(file, 'C');
    EXPECT_EQ(read_report_request(file), "pp");
    // Record 4 is now the one last read. The request must still go to record 1, and the last
    // comparison shows that records 2 to 23 have not changed.
    read_record(file, 4);
    write_report_request(file, "F3");
    EXPECT_EQ(read_report_request(file), "F3");
    write_report_request(file, "  ");
    EXPECT_EQ(read_report_request(file), "  ");
    write_report_request(file, "F1");
    close_file(file);
    std::string expected = r1;
    expected.replace(247, 2, "F1");
    std::string bytes = read_bytes(path);
    EXPECT_EQ(record_of(bytes, 1), expected);
    EXPECT_EQ(bytes.substr(L), first_state_file().substr(L));
}

TEST_F(ControlFileTest, SlotScansFollowTheStatusOfEachSlot) {
    write_control({{4, slot_bytes(4, ' ', "A1", ' ')},
                   {5, slot_bytes(5, 'X', "ODD", ' ')},
                   {6, slot_bytes(6, ' ', "B2", ' ')},
                   {9, slot_bytes(9, 'D', "GHOST", ' ')}});
    RecordFile file;
    open_control_file(file, 'C');
    // Slot 5 is listed because its status is something other than "D"; slot 9 is left out in spite
    // of its name because its status is "D".
    std::vector<int> expected_list{4, 5, 6};
    EXPECT_EQ(listed_slots(file), expected_list);
    EXPECT_TRUE(any_active_vehicle(file));
    EXPECT_EQ(lowest_free_slot(file), 7);
    EXPECT_EQ(find_vehicle(file, "B2"), 6);
    EXPECT_EQ(find_vehicle(file, "ODD"), 5);         // not "D": found when selecting
    EXPECT_FALSE(active_vehicle_named(file, "ODD"));  // but not an active duplicate
    EXPECT_TRUE(active_vehicle_named(file, "A1"));
    EXPECT_EQ(find_vehicle(file, "GHOST"), 0);        // a freed slot is never found
    EXPECT_EQ(find_vehicle(file, "b2"), 0);           // byte for byte
    EXPECT_EQ(find_vehicle(file, "B"), 0);
    EXPECT_EQ(find_vehicle(file, "B2 "), 6);          // the key is blank-padded anyway
    EXPECT_EQ(find_vehicle(file, "B2       X"), 0);   // longer than the field
    EXPECT_EQ(find_vehicle(file, ""), 0);

    // Only a "D" slot is free: with 20 used slots nothing can be added.
    for (int n = 7; n <= 23; ++n) {
        // The loop takes the 17 slots from 7 to 23, slot 9 with its leftover name included; with
        // 4, 5 and 6 in use that makes 20.
        ControlRecord r;
        r.status = ' ';
        r.name = "V" + std::to_string(n);
        write_control_record(file, n, r);
    }
    EXPECT_EQ(lowest_free_slot(file), 0);
    delete_vehicle(file, 6);
    EXPECT_EQ(lowest_free_slot(file), 6);
}

TEST_F(ControlFileTest, AddingAfterADeletionReusesTheLowestFreeSlot) {
    write_control({});
    RecordFile file;
    open_control_file(file, 'C');
    for (int n = 4; n <= 10; ++n) {
        ControlRecord r;
        r.status = ' ';
        r.name = "CAR" + std::to_string(n);
        // Each write takes its slot before the next pass looks, so the answer moves up by one per
        // vehicle: 4 for CAR4, up to 10 for CAR10.
        ASSERT_EQ(lowest_free_slot(file), n);
        write_control_record(file, lowest_free_slot(file), r);
    }
    delete_vehicle(file, find_vehicle(file, "CAR5"));
    EXPECT_EQ(lowest_free_slot(file), 5);
    EXPECT_EQ(find_vehicle(file, "CAR5"), 0);
    EXPECT_EQ(find_vehicle(file, "CAR6"), 6);
}

TEST(VehicleName, ValidNames) {
    // The accepted names have 1 to 8 characters out of capital letters, digits and the hyphen. A
    // name still padded with blanks is refused, so a field from a record has to be trimmed first.
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"VAN-2", true}, {"A", true}, {"-", true}, {"0", true}, {"ABCDEFGH", true}, {"12345678", true},
        {"", false}, {"ABCDEFGHI", false}, {"van", false}, {"VAN 2", false}, {"VAN.2", false},
        {"VAN/2", false}, {"..", false}, {"@", false}, {std::string("A\0B", 3), false},
        {"VAN-2   ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(valid_vehicle_name(c.name), c.valid) << "'" << c.name << "'";
}

TEST(VehicleName, CurrentVehicleNameDropsTrailingBlanksAndRefusesAnythingElse) {
    struct Case {
        std::string field;
        std::string name;
    };
    const Case cases[] = {
        {"VAN-2   ", "VAN-2"},
        {"ABCDEFGH", "ABCDEFGH"},
        {"        ", ""},
        {std::string(8, '\0'), ""},
        {"VAN 2   ", ""},
        {" VAN    ", ""},
        {"../ETC  ", ""},
        {"van-2   ", ""},
        {std::string("VAN\0    ", 8), ""},
    };
    for (const Case& c : cases) {
        ControlRecord r;
        r.name = c.field;
        // Only blanks at the end are dropped, and what is left must be a valid name: "VAN 2   "
        // becomes "VAN 2", which fails for its inner blank and gives the empty string.
        EXPECT_EQ(current_vehicle_name(r), c.name) << "'" << c.field << "'";
    }
}

struct DriveFileTest : ::testing::Test {
    TempHome home{false};
    std::string path = home.file("TDRIVE.CTL");
};

TEST_F(DriveFileTest, ReadsTheLetterAtOffset4) {
    std::string bytes(128, '\0');
    bytes.replace(0, 5, std::string("\x01\x00  F", 5));
    write_bytes(path, bytes);
    EXPECT_EQ(read_drive_file(), 'F');
}

TEST_F(DriveFileTest, MissingDriveFileIsNotCreatedByReading) {
    // A new home already holds a drive file, which has to go first.
    std::remove(path.c_str());
    try {
        read_drive_file();
        FAIL() << "no error";
    } catch (const TmlError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_FALSE(file_exists(path));
}

TEST_F(DriveFileTest, WritingKeepsBytes5To127) {
    std::string bytes(128, '\0');
    // Each of the 128 bytes gets its own value from 0x80 to 0xFF, so a lost, moved or cleared byte
    // shows.
    for (int i = 0; i < 128; ++i) bytes[i] = static_cast<char>(0x80 + i);
    write_bytes(path, bytes);
    write_drive_file('D');
    std::string expected = bytes;
    expected.replace(0, 5, std::string("\x01\x00  D", 5));
    EXPECT_EQ(read_bytes(path), expected);
    EXPECT_EQ(read_drive_file(), 'D');
}

TEST_F(DriveFileTest, EmptyDriveFileBecomesOneRecord) {
    write_bytes(path, "");
    write_drive_file('C');
    EXPECT_EQ(read_bytes(path), std::string("\x01\x00  C", 5) + std::string(123, '\0'));
}

TEST_F(DriveFileTest, OnlyCapitalLettersAreWritten) {
    std::string before = read_bytes(path);
    // '[' stands directly behind 'Z' in ASCII and tests the upper edge of the range; the small 'c'
    // must be refused rather than turned into a capital.
    for (char c : {'c', '1', ':', '\0', '['}) {
        EXPECT_THROW(write_drive_file(c), TmlError) << int(c);
    }
    EXPECT_EQ(read_bytes(path), before);
}

}  // namespace
