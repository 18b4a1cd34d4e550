// Record files on a temporary home: the bytes on disk after opening, reading, setting
// fields and writing, and the failures a program meets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/errors.h"
#include "files/record_file.h"
#include "test_support.h"

namespace {

// How many descriptors of this process are open on the file.
int descriptors_on(const std::string& path) {
    int count = 0;
    std::error_code ec;
    // The links in /proc/self/fd hold resolved absolute paths, so the path is made canonical
    // before it is compared. A temporary directory reached through a symbolic link would otherwise
    // match no descriptor.
    std::string target = std::filesystem::canonical(path, ec).string();
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code link_ec;
        if (std::filesystem::read_symlink(entry.path(), link_ec).string() == target) ++count;
    }
    return count;
}

// Turns the outcome of an action into text that can be compared in one line. The action is a plain
// function pointer, so only lambdas without captures fit and the file is handed over as an
// argument. Exceptions other than TmlError pass through and fail the test.
std::string error_of(void (*action)(RecordFile&), RecordFile& file) {
    try {
        action(file);
    } catch (const TmlError& e) {
        return e.what();
    }
    return "no error";
}

TEST(RecordFile, MissingFileIsCreatedEmptyAndReadsAsZeroBytes) {
    TempHome home(false);
    RecordFile file;
    open_record_file(file, "C:FRESH.GAS", 128);
    EXPECT_TRUE(file_exists(home.file("FRESH.GAS")));
    EXPECT_EQ(file_length(file), 0);
    // Opening alone must size the buffer to one record of zero bytes, before any read.
    EXPECT_EQ(file.buffer, std::string(128, '\0'));
    read_record(file, 1);
    EXPECT_EQ(file.buffer, std::string(128, '\0'));
    read_record(file, 7);
    EXPECT_EQ(file.buffer, std::string(128, '\0'));
    // Reading beyond the end does not lengthen the file.
    EXPECT_EQ(file_length(file), 0);
    close_file(file);
    EXPECT_EQ(read_bytes(home.file("FRESH.GAS")), "");
}

TEST(RecordFile, WritingWithoutReadingWritesTheFieldsAndZeroBytes) {
    TempHome home(false);
    RecordFile file;
    open_record_file(file, "C:NEW.MNT", 128);
    // The widths become consecutive slices: 3 bytes at offset 0, 1 byte at offset 3 and 8 bytes at
    // offset 4.
    auto fields = define_fields({3, 1, 8});
    set_field(file, fields[1], "D");
    set_field(file, fields[2], "VAN");
    write_record(file, 1);
    // On disk as soon as write_record returns, before closing.
    std::string expected(128, '\0');
    // The 9 bytes are the one-byte field "D" followed by "VAN" and five blanks. Bytes 0 to 2
    // belong to the field that is never set and stay zero, as do bytes 12 to 127.
    expected.replace(3, 9, "DVAN     ");
    EXPECT_EQ(read_bytes(home.file("NEW.MNT")), expected);
    close_file(file);
    EXPECT_EQ(read_bytes(home.file("NEW.MNT")), expected);
}

TEST(RecordFile, SetFieldPadsWithBlanksAndCutsAtTheWidth) {
    TempHome home(false);
    RecordFile file;
    open_record_file(file, "C:F.TMP", 16);
    // The field under test is the middle one, so a store that runs over on either side shows in a
    // neighbour.
    auto fields = define_fields({4, 4, 4});
    struct Case {
        std::string text;
        std::string stored;
    } cases[] = {
        {"AB", "AB  "},
        {"ABCDEF", "ABCD"},
        {"", "    "},
        {"WXYZ", "WXYZ"},
        {std::string("\x01\x00", 2), std::string("\x01\x00  ", 4)},  // a 2-byte integer 1
    };
    for (const Case& c : cases) {
        // Refilled for each case, so that neither the padding nor the neighbours can pass on bytes
        // left by the case before.
        file.buffer.assign(16, 'x');
        set_field(file, fields[1], c.text);
        EXPECT_EQ(field_text(file, fields[1]), c.stored) << "text " << c.text;
        // The neighbouring fields are not touched.
        EXPECT_EQ(field_text(file, fields[0]), "xxxx") << "text " << c.text;
        EXPECT_EQ(field_text(file, fields[2]), "xxxx") << "text " << c.text;
    }
}

TEST(RecordFile, TwoByteIntegerInAFourByteFieldReachesTheFile) {
    TempHome home(false);
    RecordFile file;
    open_record_file(file, "C:INT.CTL", 128);
    auto fields = define_fields({4, 1});
    // The length is given because the constructor would otherwise stop at the zero byte and store
    // one byte instead of two.
    set_field(file, fields[0], std::string("\x01\x00", 2));
    set_field(file, fields[1], "C");
    write_record(file, 1);
    close_file(file);
    std::string expected(128, '\0');
    // Bytes 2 and 3 are blanks, not zeros: set_field pads a binary value like any text, so only
    // the first two bytes carry the integer.
    expected.replace(0, 5, std::string("\x01\x00  C", 5));
    EXPECT_EQ(read_bytes(home.file("INT.CTL")), expected);
}

TEST(RecordFile, FieldTextIsTheWholeSliceWithZeroBytes) {
    TempHome home(false);
    // 6 bytes and 122 fillers make exactly one record of 128.
    write_bytes(home.file("OLD.GAS"), std::string("AB\0\0 Z", 6) + std::string(122, 'q'));
    RecordFile file;
    open_record_file(file, "C:OLD.GAS", 128);
    read_record(file, 1);
    EXPECT_EQ(field_text(file, {0, 6}), std::string("AB\0\0 Z", 6));
    // A second field list over the same buffer.
    auto second = define_fields({5, 1});
    // Widths 5 and 1 put the second field at offset 5, the last byte of the six-byte slice read
    // above.
    EXPECT_EQ(field_text(file, second[1]), "Z");
}

TEST(RecordFile, LengthCountsWholeRecordsAndRecordsLieAtTheirOffsets) {
    TempHome home(false);
    RecordFile file;
    open_record_file(file, "C:LOG.GAS", 128);
    for (long n = 1; n <= 3; ++n) {
        // Fills record n with its own digit, '1' to '3', so a record at the wrong offset is
        // recognisable.
        file.buffer.assign(128, static_cast<char>('0' + n));
        write_record(file, n);
    }
    EXPECT_EQ(file_length(file), 384);
    EXPECT_EQ(file_length(file) / 128, 3);
    // Record 2 rewritten in place; the others keep their bytes.
    file.buffer.assign(128, 'x');
    // Record n starts at byte (n - 1) * 128, so this must replace bytes 128 to 255 and nothing
    // else.
    write_record(file, 2);
    close_file(file);
    EXPECT_EQ(read_bytes(home.file("LOG.GAS")),
              std::string(128, '1') + std::string(128, 'x') + std::string(128, '3'));

    // A second object starts with its own buffer, so what it shows must come from the disk.
    // Reading 3 before 1 checks that the number alone decides the position.
    RecordFile again;
    open_record_file(again, "C:LOG.GAS", 128);
    read_record(again, 3);
    EXPECT_EQ(again.buffer, std::string(128, '3'));
    read_record(again, 1);
    EXPECT_EQ(again.buffer, std::string(128, '1'));
}

TEST(RecordFile, LongRecordsAndAPartialLastRecord) {
    TempHome home(false);
    // A file that ends inside record 2: the missing bytes read as zero bytes.
    write_bytes(home.file("TML.CTL"), std::string(256, 'a') + std::string(100, 'b'));
    RecordFile file;
    open_record_file(file, "c:tml.ctl", 256);
    read_record(file, 2);
    // Record 2 starts at byte 256 and the file ends at 356, which leaves 100 bytes to read and 156
    // to fill with zeros.
    EXPECT_EQ(file.buffer, std::string(100, 'b') + std::string(156, '\0'));
    // The length is the true byte count and is not rounded up to a whole record.
    EXPECT_EQ(file_length(file), 356);
}

TEST(RecordFile, RecordNumberZeroOrBelowIsRefused) {
    TempHome home(false);
    RecordFile file;
    open_record_file(file, "C:R.GAS", 128);
    for (long n : {0L, -1L, -70000L}) {
        try {
            read_record(file, n);
            ADD_FAILURE() << "read of record " << n;
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), "Bad record number");
        }
        try {
            write_record(file, n);
            ADD_FAILURE() << "write of record " << n;
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), "Bad record number");
        }
    }
    close_file(file);
    // The refusal must come before anything reaches the disk, so the file is as empty as when it
    // was created.
    EXPECT_EQ(read_bytes(home.file("R.GAS")), "");
}

TEST(RecordFile, RecordNumbersBeyondSixteenBitsAreAddressed) {
    TempHome home(false);
    RecordFile file;
    open_record_file(file, "C:BIG.GAS", 128);
    file.buffer.assign(128, 'z');
    // Record 40000 starts at byte 39999 * 128 = 5119872, and writing it makes the file 5120000
    // bytes long. The number is above 32767, the largest signed 16-bit value.
    write_record(file, 40000L);
    EXPECT_EQ(file_length(file), 40000L * 128);
    // This record was never written and lies in the gap before record 40000, which reads as zero
    // bytes.
    read_record(file, 39999L);
    EXPECT_EQ(file.buffer, std::string(128, '\0'));
    read_record(file, 40000L);
    EXPECT_EQ(file.buffer, std::string(128, 'z'));
}

TEST(RecordFile, OpenExistingCreatesNothing) {
    TempHome home(false);
    RecordFile file;
    // A missing file is an ordinary answer here, false without an exception, and the object stays
    // closed.
    EXPECT_FALSE(open_existing_record_file(file, "C:NONE.MNT", 128));
    EXPECT_FALSE(file.is_open());
    EXPECT_FALSE(file_exists(home.file("NONE.MNT")));
    // The test does not write this file itself, so it relies on TempHome having put it there. The
    // name also shows that the drive prefix may be left out.
    EXPECT_TRUE(open_existing_record_file(file, "TDRIVE.CTL", 128));
    read_record(file, 1);
    EXPECT_EQ(file.buffer[4], 'C');
}

TEST(RecordFile, TheSameFileUnderTwoNumbersHasTwoBuffers) {
    TempHome home(false);
    RecordFile writer, reader;
    open_record_file(writer, "C:TWO.GAS", 128);
    open_record_file(reader, "C:TWO.GAS", 128);
    writer.buffer.assign(128, 'w');
    write_record(writer, 1);
    // The reader was opened before the write and must still see the record, since each read goes
    // to the shared file.
    read_record(reader, 1);
    EXPECT_EQ(reader.buffer, std::string(128, 'w'));
    // Changes the reader's buffer only; nothing is written, and the writer's buffer must not
    // follow.
    set_field(reader, {0, 1}, "r");
    EXPECT_EQ(writer.buffer, std::string(128, 'w'));
}

TEST(RecordFile, CloseAllFilesClosesEveryOpenFileAndTheDestructorCloses) {
    TempHome home(false);
    RecordFile a, b;
    open_record_file(a, "C:A.GAS", 128);
    open_record_file(b, "C:B.GAS", 128);
    close_all_files();
    EXPECT_FALSE(a.is_open());
    EXPECT_FALSE(b.is_open());
    // Closed files are refused, not written to some stale descriptor.
    EXPECT_EQ(error_of([](RecordFile& f) { write_record(f, 1); }, a), "Bad file number");
    // With nothing left open, a second call must do no harm.
    close_all_files();

    EXPECT_EQ(descriptors_on(home.file("A.GAS")), 0);
    EXPECT_EQ(descriptors_on(home.file("B.GAS")), 0);
    {
        RecordFile scoped;
        open_record_file(scoped, "C:S.GAS", 128);
        EXPECT_EQ(descriptors_on(home.file("S.GAS")), 1);
    }
    // The descriptor went back to the system, and the registry forgot the file: closing
    // everything later touches no dead object.
    EXPECT_EQ(descriptors_on(home.file("S.GAS")), 0);
    close_all_files();
}

TEST(RecordFile, ReopeningUnderTheSameNumberClosesTheOldFile) {
    TempHome home(false);
    RecordFile file;
    open_record_file(file, "C:ONE.GAS", 128);
    // The file is still open on ONE.GAS. Opening again must release that descriptor and resize the
    // buffer from 128 to 256 bytes.
    open_record_file(file, "C:TWO.GAS", 256);
    EXPECT_EQ(file.record_length, 256);
    EXPECT_EQ(file.buffer, std::string(256, '\0'));
    EXPECT_EQ(descriptors_on(home.file("ONE.GAS")), 0);
    EXPECT_EQ(descriptors_on(home.file("TWO.GAS")), 1);
    close_all_files();
    EXPECT_EQ(descriptors_on(home.file("TWO.GAS")), 0);
    EXPECT_FALSE(file.is_open());
}

TEST(RecordFile, DataFileThatIsALinkIsRefused) {
    TempHome home(false);
    write_bytes(home.file("TARGET.TXT"), "keep");
    // The link target is relative and is resolved in the link's own directory, so it names the
    // TARGET.TXT just written.
    ASSERT_EQ(symlink("TARGET.TXT", home.file("LINK.GAS").c_str()), 0);
    RecordFile file;
    EXPECT_THROW(open_record_file(file, "C:LINK.GAS", 128), TmlError);
    EXPECT_FALSE(file.is_open());
    // A link throws here too, unlike a missing file, for which this function returns false.
    EXPECT_THROW(open_existing_record_file(file, "C:LINK.GAS", 128), TmlError);
    EXPECT_EQ(read_bytes(home.file("TARGET.TXT")), "keep");
    // A dangling link is not followed to create its target either.
    ASSERT_EQ(symlink("ELSEWHERE.TXT", home.file("DANGLE.GAS").c_str()), 0);
    EXPECT_THROW(open_record_file(file, "C:DANGLE.GAS", 128), TmlError);
    EXPECT_FALSE(file_exists(home.file("ELSEWHERE.TXT")));
}

TEST(RecordFile, DirectoryInPlaceOfADataFileIsRefused) {
    TempHome home(false);
    ASSERT_EQ(mkdir(home.file("DIR.GAS").c_str(), 0755), 0);
    RecordFile file;
    EXPECT_THROW(open_record_file(file, "C:DIR.GAS", 128), TmlError);
    // A failed opening must leave the object closed, not half open on the directory.
    EXPECT_FALSE(file.is_open());
}

TEST(RecordFile, NameIsUpperCaseOnDiskAndTrailingBlanksOfTheNamePartDoNotCount) {
    TempHome home(false);
    RecordFile file;
    open_record_file(file, "c:van1    .gas", 128);
    file.buffer.assign(128, 'v');
    write_record(file, 1);
    close_file(file);
    EXPECT_TRUE(file_exists(home.file("VAN1.GAS")));
    // This can only hold on a file system that tells upper and lower case apart.
    EXPECT_FALSE(file_exists(home.file("van1.gas")));
    RecordFile same;
    open_record_file(same, "C:VAN1.GAS", 128);
    // One record long proves that both spellings reached the same file; a newly created one would
    // have length 0.
    EXPECT_EQ(file_length(same), 128);
}

}  // namespace
