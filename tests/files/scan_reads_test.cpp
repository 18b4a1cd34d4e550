// Scans of long logs (the fuel totals, the report listings) read their records in blocks
// through ScanReads. A scan must see exactly the bytes that reading record by record
// sees, in any order, beyond the end of the file and after its own writes, and it must
// really save the system calls it exists for.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/errors.h"
#include "files/file_syscalls.h"
#include "files/record_file.h"
#include "test_support.h"

namespace {

constexpr int length = 128;

// Record n of the test file: its number in every byte pattern, so that a record from the
// wrong place or a shifted slice shows at once.
std::string record_bytes(long n) {
    std::string bytes(length, '\0');
    for (int i = 0; i < length; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((n * 7 + i) % 251 + 1);
    return bytes;
}

// records whole records and a trailing part of `tail` bytes.
std::string file_of(long records, int tail = 0) {
    std::string bytes;
    for (long n = 1; n <= records; ++n) bytes += record_bytes(n);
    bytes += record_bytes(records + 1).substr(0, static_cast<size_t>(tail));
    return bytes;
}

// VAN.GAS of `records` whole records, written into the home and opened.
void open_log_of(const TempHome& home, RecordFile& file, long records) {
    write_bytes(home.file("VAN.GAS"), file_of(records));
    open_record_file(file, "C:VAN.GAS", length);
}

long preads = 0;
bool fail_reads = false;

ssize_t counted_pread(int fd, void* buffer, size_t count, off_t offset) {
    ++preads;
    if (fail_reads) {
        errno = EIO;
        return -1;
    }
    return real_file_syscalls().pread(fd, buffer, count, offset);
}

FileSyscalls counting_disk() {
    FileSyscalls calls = real_file_syscalls();
    calls.pread = counted_pread;
    return calls;
}

// What record n reads as one record at a time.
std::string single_read(RecordFile& file, long n) {
    read_record(file, n);
    return file.buffer;
}

TEST(ScanReads, EveryOrderReadsTheSameBytesAsSingleReads) {
    TempHome home(false);
    write_bytes(home.file("VAN.GAS"), file_of(150, 40));
    auto up = [](long from, long to) {
        std::vector<long> order;
        for (long n = from; n <= to; ++n) order.push_back(n);
        return order;
    };
    auto down = [](long from, long to) {
        std::vector<long> order;
        for (long n = from; n >= to; --n) order.push_back(n);
        return order;
    };
    struct Case {
        const char* what;
        std::vector<long> order;
    } cases[] = {
        {"upward over the whole file, the part record and beyond the end", up(1, 160)},
        {"downward from beyond the end to record 1", down(160, 1)},
        {"downward across block edges from the middle", down(100, 2)},
        {"the totals: down from the last record a little, then 1, then up", {151, 150, 149, 1, 2, 3, 4, 65, 66, 150}},
        {"the report average: down while reading each record twice", {150, 150, 149, 149, 148, 148, 70, 69, 68}},
        {"jumps both ways and repeats", {5, 5, 140, 3, 151, 64, 65, 1, 200, 129, 128, 127, 2}},
    };
    RecordFile file;
    open_record_file(file, "C:VAN.GAS", length);
    for (const Case& c : cases) {
        std::vector<std::string> expected;
        for (long n : c.order) expected.push_back(single_read(file, n));
        ScanReads scan(file);
        for (size_t i = 0; i < c.order.size(); ++i) {
            read_record(file, c.order[i]);
            ASSERT_EQ(file.buffer, expected[i]) << c.what << ": record " << c.order[i] << " (read " << i + 1 << ")";
        }
    }
    // Beyond the end the scan sees zero bytes; the part record is its bytes and zeros.
    ScanReads scan(file);
    read_record(file, 155);
    EXPECT_EQ(file.buffer, std::string(length, '\0'));
    read_record(file, 151);
    EXPECT_EQ(file.buffer, record_bytes(151).substr(0, 40) + std::string(length - 40, '\0'));
    close_file(file);
    EXPECT_EQ(read_bytes(home.file("VAN.GAS")), file_of(150, 40)) << "a scan changed the file";
}

TEST(ScanReads, ALongScanTakesABlockPerSystemCallAndAPageStillReadsOnlyItsRecords) {
    TempHome home(false);
    RecordFile file;
    open_log_of(home, file, 1000);
    ScopedFileSyscalls disk(counting_disk());
    {
        ScanReads scan(file);
        preads = 0;
        for (long n = 1; n <= 1000; ++n) read_record(file, n);
        // A block per 64 records; the one that meets the end of the file looks once more.
        EXPECT_LE(preads, (1000 + 63) / 64 + 1) << "upward scan";
        preads = 0;
        for (long n = 1000; n >= 1; --n) read_record(file, n);
        EXPECT_LE(preads, (1000 + 63) / 64 + 1) << "downward scan";
        EXPECT_GE(preads, 2) << "a block must not hold the whole log";
    }
    // Once the scan is over, a page of ten records is ten reads of one record each.
    preads = 0;
    for (long n = 1000; n > 990; --n) {
        read_record(file, n);
        EXPECT_EQ(file.buffer, record_bytes(n));
    }
    EXPECT_EQ(preads, 10);
    close_file(file);
}

TEST(ScanReads, RecordsWrittenDuringAScanAreReadBackAsWritten) {
    TempHome home(false);
    RecordFile file;
    open_log_of(home, file, 100);
    ScanReads scan(file);
    read_record(file, 10);  // the block now holds records 10 onwards
    file.buffer = std::string(length, 'W');
    write_record(file, 11);
    read_record(file, 11);
    EXPECT_EQ(file.buffer, std::string(length, 'W'));
    read_record(file, 12);
    EXPECT_EQ(file.buffer, record_bytes(12));
    // A record appended past the end, where the block had zero bytes.
    read_record(file, 95);
    file.buffer = std::string(length, 'A');
    write_record(file, 101);
    read_record(file, 101);
    EXPECT_EQ(file.buffer, std::string(length, 'A'));
    EXPECT_EQ(file_length(file), 101 * length);
    close_file(file);
}

TEST(ScanReads, AFileReopenedDuringAScanIsReadAfresh) {
    TempHome home(false);
    RecordFile file;
    open_log_of(home, file, 100);
    ScanReads scan(file);
    read_record(file, 1);
    close_file(file);
    write_bytes(home.file("VAN.GAS"), std::string(100 * length, 'N'));
    open_record_file(file, "C:VAN.GAS", length);
    read_record(file, 2);
    EXPECT_EQ(file.buffer, std::string(length, 'N'));
    close_file(file);
}

TEST(ScanReads, AnUnreadableBlockIsDiskMediaErrorAndTheBufferStays) {
    TempHome home(false);
    RecordFile file;
    open_log_of(home, file, 200);
    ScopedFileSyscalls disk(counting_disk());
    ScanReads scan(file);
    read_record(file, 1);
    fail_reads = true;
    try {
        read_record(file, 100);
        ADD_FAILURE() << "read";
    } catch (const TmlError& e) {
        EXPECT_STREQ(e.what(), "Disk Media Error");
    }
    EXPECT_EQ(file.buffer, record_bytes(1));
    // Records of the block read before the failure are still there; later ones read again.
    read_record(file, 2);
    EXPECT_EQ(file.buffer, record_bytes(2));
    fail_reads = false;
    read_record(file, 100);
    EXPECT_EQ(file.buffer, record_bytes(100));
    close_file(file);
}

}  // namespace
