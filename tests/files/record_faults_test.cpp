// Disks that fail: the message the user sees for each refusal, and what is left on disk.
// A failing call is put in place of the real one at the Nth write, so a full or broken
// disk is reproduced exactly without one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/errors.h"
#include "files/file_syscalls.h"
#include "files/record_file.h"
#include "files/report_file.h"
#include "test_support.h"

namespace {

// What the fake disk does: pass `good_writes` writes, then refuse one with `error` after
// taking `partial` bytes of it for real; every call after that passes again.
struct FaultPlan {
    // With 0, the value a fresh plan has, the very first write meets the fault.
    int good_writes = 0;
    int error = 0;
    // Takes effect only when smaller than the write it meets, and is set to 0 once used, so the
    // refusal follows on the next call.
    ssize_t partial = 0;
    // failing_pwrite counts here only the writes it lets pass before the fault; short_pwrite
    // counts each of its calls.
    int writes = 0;
    int truncates = 0;
    bool fired = false;
};
// The replacement calls get only the arguments of the real ones, so their state lives here. A test
// assigns a fresh FaultPlan before using it, since counts and fired would otherwise carry over
// from the test before.
FaultPlan plan;

ssize_t failing_pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    // The fault strikes once. Whatever is written afterwards to put the old bytes back must reach
    // the disk, or the tests could not tell a restored file from a damaged one.
    if (plan.fired) return ::pwrite(fd, buffer, count, offset);
    if (plan.writes < plan.good_writes) {
        ++plan.writes;
        return ::pwrite(fd, buffer, count, offset);
    }
    // A short write is a success to its caller, so fired stays false here. With partial 50 and a
    // record of 128 bytes, 50 go to the disk and 50 is returned; the call for the remaining 78
    // finds partial at 0 and is refused.
    if (plan.partial > 0 && static_cast<size_t>(plan.partial) < count) {
        // A short write: the disk takes part of the record and refuses the rest.
        ssize_t n = ::pwrite(fd, buffer, static_cast<size_t>(plan.partial), offset);
        plan.partial = 0;
        return n;
    }
    plan.fired = true;
    // A return of 0 sets no errno: the caller has to treat a write without progress as a failure
    // by itself, or it would try forever.
    if (plan.error == 0) return 0;
    errno = plan.error;
    return -1;
}

int counting_ftruncate(int fd, off_t length) {
    // The cut is really made; the count lets a test show that none was asked for.
    ++plan.truncates;
    return ::ftruncate(fd, length);
}

FileSyscalls failing_writes() {
    FileSyscalls calls = real_file_syscalls();
    calls.pwrite = failing_pwrite;
    calls.ftruncate = counting_ftruncate;
    return calls;
}

// One letter fills the whole record, so a mixed or misplaced record shows in a comparison. Record
// 1 is all 'b', record 9 all 'j'; numbers 26 apart give the same bytes.
std::string record_of(int n) { return std::string(128, static_cast<char>('a' + n % 26)); }

struct WriteFault {
    int error;
    const char* message;
};

// The error 0 of the last entry makes failing_pwrite return 0 instead of -1.
const WriteFault write_faults[] = {
    {ENOSPC, "Disk full"},          {EFBIG, "Disk full"},
    {EDQUOT, "Too many files"},     {EROFS, "Disk Write Protect"},
    {EACCES, "Disk Write Protect"}, {EPERM, "Disk Write Protect"},
    {EIO, "Device I/O Error"},      {EINVAL, "Device I/O Error"},
    {0, "Device I/O Error"},  // a write that takes nothing and names no error
};

// Appends records 1..5 with the fault at the Nth write; returns the message.
std::string append_five(RecordFile& file) {
    // Stops at the first refusal: with three good writes, records 1 to 3 are stored, record 4
    // fails and record 5 is not tried.
    for (int n = 1; n <= 5; ++n) {
        file.buffer = record_of(n);
        try {
            write_record(file, n);
        } catch (const TmlError& e) {
            return e.what();
        }
    }
    return "no error";
}

TEST(RecordFaults, AFailedAppendLeavesEveryEarlierRecordAndTheOldLength) {
    for (const WriteFault& fault : write_faults) {
        // Refused outright, or after 50 bytes have landed. In the second case the file has grown
        // from 384 to 434 bytes and must be cut back to 384.
        for (ssize_t partial : {ssize_t{0}, ssize_t{50}}) {
            TempHome home(false);
            RecordFile file;
            open_record_file(file, "C:VAN.GAS", 128);
            plan = FaultPlan{};
            plan.good_writes = 3;
            plan.error = fault.error;
            plan.partial = partial;
            std::string message;
            {
                // Only the appends run on the failing disk; the file is opened before this block,
                // and measured and closed after it.
                ScopedFileSyscalls disk(failing_writes());
                message = append_five(file);
            }
            std::string what = std::string(std::strerror(fault.error)) + ", partial " + std::to_string(partial);
            EXPECT_EQ(message, fault.message) << what;
            EXPECT_EQ(file_length(file), 3 * 128) << what;
            close_file(file);
            std::string bytes = read_bytes(home.file("VAN.GAS"));
            EXPECT_EQ(bytes, record_of(1) + record_of(2) + record_of(3)) << what;
        }
    }
}

TEST(RecordFaults, AFailedRewriteInPlaceKeepsTheOldRecord) {
    TempHome home(false);
    write_bytes(home.file("VAN.MNT"), record_of(1) + record_of(2) + record_of(3));
    RecordFile file;
    open_record_file(file, "C:VAN.MNT", 128);
    // No record_of gives an 'X', so a single byte left over from the failed rewrite would be seen.
    file.buffer.assign(128, 'X');
    plan = FaultPlan{};
    plan.error = EIO;
    // The first 64 bytes of record 2 are really overwritten before the error, so the old record
    // survives only if it is written back.
    plan.partial = 64;
    {
        ScopedFileSyscalls disk(failing_writes());
        try {
            write_record(file, 2);
            ADD_FAILURE() << "written";
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), "Device I/O Error");
        }
    }
    // The file was not lengthened, so nothing needs cutting; the half-written record
    // has its old bytes back.
    EXPECT_EQ(plan.truncates, 0);
    close_file(file);
    EXPECT_EQ(read_bytes(home.file("VAN.MNT")), record_of(1) + record_of(2) + record_of(3));
}

// VAN.GAS holding record 1 alone, opened.
void open_log_of_record_1(const TempHome& home, RecordFile& file) {
    write_bytes(home.file("VAN.GAS"), record_of(1));
    open_record_file(file, "C:VAN.GAS", 128);
}

TEST(RecordFaults, AFailedWriteBeyondAGapCutsTheFileBack) {
    TempHome home(false);
    RecordFile file;
    open_log_of_record_1(home, file);
    // Record 9 begins at byte 8 * 128 = 1024, while the file ends at 128. A partly taken write
    // leaves the file longer, with a gap before the new bytes, so both have to go.
    file.buffer = record_of(9);
    plan = FaultPlan{};
    plan.error = ENOSPC;
    plan.partial = 100;
    {
        ScopedFileSyscalls disk(failing_writes());
        EXPECT_THROW(write_record(file, 9), TmlError);
    }
    EXPECT_EQ(file_length(file), 128);
    close_file(file);
    EXPECT_EQ(read_bytes(home.file("VAN.GAS")), record_of(1));
}

ssize_t short_pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    // The disk takes at most 50 bytes at a time but takes them all in the end.
    ++plan.writes;
    return ::pwrite(fd, buffer, count < 50 ? count : 50, offset);
}

TEST(RecordFaults, AShortWriteIsCompleted) {
    TempHome home(false);
    RecordFile file;
    open_record_file(file, "C:VAN.GAS", 128);
    plan = FaultPlan{};
    FileSyscalls calls = real_file_syscalls();
    calls.pwrite = short_pwrite;
    {
        ScopedFileSyscalls disk(calls);
        file.buffer = record_of(1);
        write_record(file, 1);
        file.buffer = record_of(2);
        write_record(file, 2);
    }
    // Each record of 128 bytes takes three writes, of 50, 50 and 28 bytes.
    EXPECT_EQ(plan.writes, 6);
    close_file(file);
    EXPECT_EQ(read_bytes(home.file("VAN.GAS")), record_of(1) + record_of(2));
}

ssize_t failing_pread(int, void*, size_t, off_t) {
    errno = EIO;
    return -1;
}

TEST(RecordFaults, AnUnreadableDiskIsDiskMediaErrorAndTheBufferStays) {
    TempHome home(false);
    RecordFile file;
    open_log_of_record_1(home, file);
    // Differs from record 1 on the disk, so a buffer cleared or filled by the failed read would
    // not compare equal at the end.
    file.buffer = record_of(7);
    FileSyscalls calls = real_file_syscalls();
    calls.pread = failing_pread;
    ScopedFileSyscalls disk(calls);
    try {
        read_record(file, 1);
        ADD_FAILURE() << "read";
    } catch (const TmlError& e) {
        EXPECT_STREQ(e.what(), "Disk Media Error");
    }
    EXPECT_EQ(file.buffer, record_of(7));
}

int failing_fdatasync(int) {
    errno = EIO;
    return -1;
}

int closes = 0;
int counting_close(int fd) {
    ++closes;
    // The descriptor is really closed, so counting leaks none.
    return ::close(fd);
}

TEST(RecordFaults, AFailedFlushOnClosingIsReportedAndEveryFileIsStillClosed) {
    TempHome home(false);
    // Two files, because a close that gave up at the first failed flush would leave the second one
    // open.
    RecordFile a, b;
    open_record_file(a, "C:A.GAS", 128);
    open_record_file(b, "C:B.GAS", 128);
    // Written, so that closing flushes them.
    write_record(a, 1);
    write_record(b, 1);
    FileSyscalls calls = real_file_syscalls();
    calls.fdatasync = failing_fdatasync;
    calls.close = counting_close;
    closes = 0;
    {
        ScopedFileSyscalls disk(calls);
        try {
            close_all_files();
            ADD_FAILURE() << "closed quietly";
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), "Device I/O Error");
        }
    }
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(a.is_open());
    EXPECT_FALSE(b.is_open());
    // With both files closed there is nothing left to flush or report, so a second call must not
    // throw.
    close_all_files();
}

int flushes = 0;
int counting_fdatasync(int fd) {
    ++flushes;
    return ::fdatasync(fd);
}

// The real disk with every flush to the device counted in flushes, from 0.
FileSyscalls with_counted_flushes() {
    FileSyscalls calls = real_file_syscalls();
    calls.fdatasync = counting_fdatasync;
    return calls;
}
// Counts for as long as it lives. The tests declare it before the opens they measure, so that
// directory flushes are counted too.
struct CountedFlushes {
    ScopedFileSyscalls disk{with_counted_flushes()};
    CountedFlushes() { flushes = 0; }
};

TEST(RecordFaults, ClosingFlushesToTheDeviceAndCreatingFlushesTheDirectory) {
    TempHome home(false);
    // The file exists beforehand, so opening it creates no directory entry and the count stays at
    // 0 until the close.
    write_bytes(home.file("A.GAS"), "");
    CountedFlushes counted;
    RecordFile file;
    open_record_file(file, "C:A.GAS", 128);
    write_record(file, 1);
    // Writing a record does not flush by itself.
    EXPECT_EQ(flushes, 0);
    close_file(file);
    EXPECT_EQ(flushes, 1);
    // A new file: its directory entry is flushed at once, its records at closing.
    open_record_file(file, "C:B.GAS", 128);
    EXPECT_EQ(flushes, 2);
    write_record(file, 1);
    close_file(file);
    EXPECT_EQ(flushes, 3);
    // A file only read has nothing of the program's to flush.
    open_record_file(file, "C:B.GAS", 128);
    read_record(file, 1);
    close_file(file);
    EXPECT_EQ(flushes, 3);
    ReportFile report;
    open_report_file(report, "C:REPORT.GAS");
    report.write_line("AB");
    close_report_file(report);
    // Two more for a new report: one for its directory entry and one for its bytes.
    EXPECT_EQ(flushes, 5);
    // Replacing an existing report creates no directory entry.
    open_report_file(report, "C:REPORT.GAS");
    close_report_file(report);
    // The close flushes the report even though no line was written to it.
    EXPECT_EQ(flushes, 6);
}

TEST(RecordFaults, AFlushBeforeClosingLeavesTheCloseNothingToFlushUntilTheNextWrite) {
    // Not a vehicle's log, whose digest would be removed (and the removal flushed) at the
    // first write after the digest was made.
    TempHome home(false);
    write_bytes(home.file("A.DAT"), "");
    CountedFlushes counted;
    RecordFile file;
    open_record_file(file, "C:A.DAT", 4);
    // Nothing has been written since the file was opened, so this must not reach the device.
    flush_file(file);
    EXPECT_EQ(flushes, 0);
    file.buffer = "ABCD";
    write_record(file, 1);
    flush_file(file);
    EXPECT_EQ(flushes, 1);
    EXPECT_TRUE(file.is_open());
    EXPECT_EQ(read_bytes(home.file("A.DAT")), "ABCD");
    close_file(file);
    EXPECT_EQ(flushes, 1);
    // A record written after the flush is flushed by the close again.
    open_record_file(file, "C:A.DAT", 4);
    read_record(file, 1);
    // Puts back the bytes just read; even an unchanged record counts as a write to be flushed.
    write_record(file, 1);
    flush_file(file);
    file.buffer = "EFGH";
    write_record(file, 2);
    close_file(file);
    // One from the first opening, one from the flush_file after record 1 was rewritten, and one
    // from the close after record 2.
    EXPECT_EQ(flushes, 3);
    EXPECT_EQ(read_bytes(home.file("A.DAT")), "ABCDEFGH");
}

TEST(RecordFaults, AFailedFlushIsReportedAndTheCloseFlushesAgain) {
    TempHome home(false);
    RecordFile file;
    open_record_file(file, "C:A.GAS", 128);
    write_record(file, 1);
    FileSyscalls calls = real_file_syscalls();
    calls.fdatasync = failing_fdatasync;
    {
        ScopedFileSyscalls disk(calls);
        try {
            flush_file(file);
            ADD_FAILURE() << "flushed quietly";
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), "Device I/O Error");
        }
        // A failed flush neither closes the file nor marks its record as flushed.
        EXPECT_TRUE(file.is_open());
    }
    // The failing call is gone by now, so the flush made by the close succeeds and is counted from
    // 0.
    CountedFlushes counted;
    close_file(file);
    EXPECT_EQ(flushes, 1);
}

int open_error = 0;
int failing_open(const char*, int, mode_t) {
    errno = open_error;
    return -1;
}

TEST(RecordFaults, OpeningFailuresAsTheUserReadsThem) {
    struct Case {
        int error;
        const char* message;
    } cases[] = {
        {EMFILE, "Too many files"}, {ENFILE, "Too many files"},   {ENOSPC, "Disk full"},
        {EROFS, "Disk Write Protect"}, {EACCES, "Disk Write Protect"}, {ENOENT, "Disk not Ready"},
        {ELOOP, "Bad file number"},  {EIO, "Device I/O Error"},
    };
    TempHome home(false);
    FileSyscalls calls = real_file_syscalls();
    calls.open = failing_open;
    for (const Case& c : cases) {
        open_error = c.error;
        ScopedFileSyscalls disk(calls);
        RecordFile file;
        try {
            open_record_file(file, "C:VAN.GAS", 128);
            ADD_FAILURE() << std::strerror(c.error);
        } catch (const TmlError& e) {
            EXPECT_STREQ(e.what(), c.message) << std::strerror(c.error);
        }
        // A failed open must not leave the RecordFile looking usable.
        EXPECT_FALSE(file.is_open());
    }
}

// The direction matters for some errors only: EACCES is "Disk Write Protect" when writing but
// "Disk Media Error" when reading, while ENOSPC reads the same both ways.
TEST(RecordFaults, ErrorTableForReadingAndWriting) {
    struct Case {
        int error;
        const char* writing;
        const char* reading;
    } cases[] = {
        {ENOSPC, "Disk full", "Disk full"},
        {EROFS, "Disk Write Protect", "Disk Write Protect"},
        {EIO, "Device I/O Error", "Disk Media Error"},
        {EMFILE, "Too many files", "Too many files"},
        {ENFILE, "Too many files", "Too many files"},
        {EDQUOT, "Too many files", "Too many files"},
        {ENOENT, "Disk not Ready", "Disk not Ready"},
        {ENOTDIR, "Disk not Ready", "Disk not Ready"},
        {EACCES, "Disk Write Protect", "Disk Media Error"},
        {EPERM, "Disk Write Protect", "Disk Media Error"},
        {EBADMSG, "Device I/O Error", "Disk Media Error"},
    };
    for (const Case& c : cases) {
        for (bool writing : {true, false}) {
            try {
                raise_io_error(c.error, writing);
            } catch (const TmlError& e) {
                EXPECT_STREQ(e.what(), writing ? c.writing : c.reading) << std::strerror(c.error);
                // Each text must also be one that is_suite_message recognises as the suite's own.
                EXPECT_TRUE(is_suite_message(e.what())) << e.what();
            }
        }
    }
}

TEST(RecordFaults, AReportOnAFullDiskIsDiskFull) {
    TempHome home(false);
    ReportFile report;
    open_report_file(report, "C:REPORT.GAS");
    plan = FaultPlan{};
    plan.good_writes = 1;
    plan.error = ENOSPC;
    ScopedFileSyscalls disk(failing_writes());
    // The report gathers text and writes it out in blocks of this size. The first text sends one
    // block of 65536 bytes and keeps 200 back; the second fills the next block, whose write is
    // refused.
    const size_t write_size = 64 * 1024;
    report.write_text(std::string(write_size + 200, 'r'));  // the first write goes out
    try {
        report.write_text(std::string(write_size, 'r'));
        ADD_FAILURE() << "second write made";
    } catch (const TmlError& e) {
        EXPECT_STREQ(e.what(), "Disk full");
    }
    // The failed write itself closes the report.
    EXPECT_FALSE(report.is_open());
    EXPECT_THROW(report.write_text("more"), TmlError) << "nothing more goes to a failed report";
    // The fault has fired, so the disk takes writes again: if this close still sent the held text,
    // it would show up in the file compared below.
    close_report_file(report);
    EXPECT_EQ(read_bytes(home.file("REPORT.GAS")), std::string(write_size, 'r'))
        << "what reached the disk stays, and the refused write left nothing";
}

}  // namespace
